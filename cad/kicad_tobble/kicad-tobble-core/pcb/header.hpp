#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/general_settings.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/setup/setup.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// The board's header forms and setup settings, read on demand from the top-level forms.
namespace kicad::pcb_file {

struct PcbPaper {
  std::string size = "A4";
  std::optional<double> width;
  std::optional<double> height;
  bool portrait = false;
  std::optional<sexpr::ByteSpan> span;
};

// The document's one reading of its header settings; a document that carries none (one not
// built by the board reader) is read on each call.
Read<PcbGeneralSettings> read_pcb_general_settings(const TypedPcbDocument& document);
// Reads the header forms of the document, whatever it carries.
Read<PcbGeneralSettings> read_pcb_header_forms(const TypedPcbDocument& document);
Read<PcbPaper> read_pcb_paper(const TypedPcbDocument& document);
// Strict: exactly one numeric atom, no default.
Read<std::optional<double>> read_board_thickness(const TypedPcbDocument& document);
// Needs the setup family.
Read<std::optional<geom::FloatPoint2D>> read_effective_aux_origin(const TypedPcbDocument& document);
// Absent when the setup family was not requested or the board has no setup form.
Read<std::optional<setup::TypedPcbSetup>> read_board_setup(const TypedPcbDocument& document);

}  // namespace kicad::pcb_file
