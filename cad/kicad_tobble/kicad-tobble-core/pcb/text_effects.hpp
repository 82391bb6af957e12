#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_attribute_readers.hpp"

// The appearance of board and footprint texts.
namespace kicad::pcb_file {

// Texts share their layer, colour and flag readers with the plotter (kicad::read_text_layer,
// kicad::read_text_color, kicad::read_form_flag).
using TypedTextColor = kicad::TextColor;

struct TypedFont {
  std::optional<std::string> face;
  double height = 1.27;
  double width = 1.27;
  std::optional<double> thickness;
  bool bold = false;
  bool italic = false;
  std::optional<double> line_spacing;
  std::optional<TypedTextColor> color;
  friend bool operator==(const TypedFont&, const TypedFont&) = default;
};

// A text without an "effects" form gets the default record (1.27 by 1.27, no span).
struct TypedTextEffects {
  TypedFont font;
  std::vector<std::string> justify;
  bool hide = false;
  std::optional<std::string> href;
  std::optional<sexpr::ByteSpan> span;
  friend bool operator==(const TypedTextEffects&, const TypedTextEffects&) = default;
};
using KicadTextEffects = TypedTextEffects;

Read<std::optional<TypedTextEffects>> read_text_effects_form(std::string_view source,
                                                             const Forms& children,
                                                             const PcbReadLimits& limits);

}  // namespace kicad::pcb_file
