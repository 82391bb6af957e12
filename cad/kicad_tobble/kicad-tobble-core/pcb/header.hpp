#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/setup/setup.hpp"

// The board's header forms and setup settings, read on demand from the top-level forms.
namespace kicad::pcb {

struct PcbGeneralSettings {
  std::string generator = "pcbnew";
  std::string generator_version = "10.0";
  std::string paper = "A4";
  std::int64_t version = 20260206;
  double thickness = 1.6;
  double pad_to_mask_clearance = 0;
  double pad_to_paste_clearance = 0;
  double pad_to_paste_clearance_ratio = 0;
  bool legacy_teardrops = false;
  bool embedded_fonts = false;
  friend bool operator==(const PcbGeneralSettings&, const PcbGeneralSettings&) = default;
};

struct PcbPaper {
  std::string size = "A4";
  std::optional<double> width;
  std::optional<double> height;
  bool portrait = false;
  std::optional<sexpr::ByteSpan> span;
};

Read<PcbGeneralSettings> read_pcb_general_settings(const TypedPcbDocument& document);
Read<PcbPaper> read_pcb_paper(const TypedPcbDocument& document);
// Strict: exactly one numeric atom, no default.
Read<std::optional<double>> read_board_thickness(const TypedPcbDocument& document);
// Needs the setup family.
Read<std::optional<Point2>> read_effective_aux_origin(const TypedPcbDocument& document);
// Absent when the setup family was not requested or the board has no setup form.
Read<std::optional<setup::TypedPcbSetup>> read_board_setup(const TypedPcbDocument& document);

}  // namespace kicad::pcb
