#pragma once

#include <cstdint>
#include <optional>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/model_ops/pcb/authoring/validators.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// One KiCad pad as canonical geometry in integer nanometres: its placement in the footprint, its
// copper land (an area about the pad origin and the transform that moves it off the hole, turns
// and mirrors it) and its drill (the padstack cut and the hole). `mirrored` is set for a footprint
// on the back side, whose local X is negated.
namespace kicad_import::pads {

struct PadPlacement {
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  // Relative to the footprint, in [0, period): 180 for shapes a half turn leaves unchanged.
  double rot_deg = 0;
};

struct PadLandShape {
  geom::GeomArea2D area{};
  // Absent means identity; a custom pad always has one.
  std::optional<geom::GeomAffine2D> xform{};
};

// The hole as placed at the pad origin, oriented in the footprint frame.
struct PadHole {
  pcb::PcbHoleProfile profile{};
  double rot_deg = 0;
  pcb::PcbHoleProcess process = pcb::PcbHoleProcess::mechanical;
};

struct PadGeometry {
  std::optional<geom::GeomAffine2D> xform{};
  // A drill or slot cut; absent for a pad without drill.
  std::optional<pcb::authoring::PadstackCutRequest> cut{};
  std::optional<PadHole> hole{};
  // Meaningful only with a cut.
  pcb::PcbHolePlating plating = pcb::PcbHolePlating::plated;
  geom::GeomArea2D area{};
  PadPlacement placement{};
};

ImportResult<PadGeometry> pad_geometry_from_source(const kicad::pcb_file::TypedPad& pad,
                                                   double footprint_angle_deg, bool mirrored);

ImportResult<PadPlacement> pad_placement_from_source(const kicad::pcb_file::TypedPad& pad,
                                                     double footprint_angle_deg, bool mirrored);

// The land of the pad's shape fields moved by the offset (millimetres, the drill's for an ordinary
// pad, the layer definition's for a per-layer padstack).
ImportResult<PadLandShape> pad_land_shape(const kicad::pcb_file::TypedPad& pad, double offset_x_mm,
                                          double offset_y_mm, bool mirrored);

}  // namespace kicad_import::pads
