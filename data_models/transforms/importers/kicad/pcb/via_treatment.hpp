#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The surface treatment of a KiCad via (tenting, covering and plugging per side, capping and
// filling of the barrel) as the canonical via treatment and the outer-layer policies of its
// padstack.
namespace kicad_import::vias {

// Which board surfaces the via's span reaches.
struct SurfaceReach {
  bool top = false;
  bool bottom = false;
  friend bool operator==(const SurfaceReach&, const SurfaceReach&) = default;
};

// The effective flags of one via; each is already false on a side the span does not reach.
struct ViaTreatmentFlags {
  bool tenting_top = false;
  bool tenting_bottom = false;
  bool covering_top = false;
  bool covering_bottom = false;
  bool plugging_top = false;
  bool plugging_bottom = false;
  bool filling = false;
  bool capping = false;
  std::int64_t mask_margin_nm = 0;
  friend bool operator==(const ViaTreatmentFlags&, const ViaTreatmentFlags&) = default;
};

// The warning for treatment fields the source sets on surfaces the span does not reach (they are
// not mapped); nothing when there are none. `index` is the via's position among the board's vias.
std::optional<pcb::PcbImportDiagnostic> non_surface_treatment_diagnostic(
    const kicad::pcb_file::TypedVia& via, std::uint64_t index, SurfaceReach reach);

struct ViaSurfaceTreatment {
  std::vector<pcb::PcbPadstackOuterLayer> outer_layers;
  std::optional<pcb::PcbViaTreatment> treatment;
};

// The outer layers of the via padstack and the treatment of its via stack (absent without any
// feature).
ViaSurfaceTreatment via_surface_treatment(const ViaTreatmentFlags& flags, SurfaceReach reach);

// One policy per reached surface, top before bottom.
std::vector<pcb::PcbPadstackOuterLayer> via_outer_layers(SurfaceReach reach,
                                                         const ViaTreatmentFlags& flags);

}  // namespace kicad_import::vias
