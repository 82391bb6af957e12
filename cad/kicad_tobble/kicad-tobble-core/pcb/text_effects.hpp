#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

// The appearance of board and footprint texts, and the layer and flag readers texts share.
namespace kicad::pcb {

struct TypedTextColor {
  std::int64_t red = 0;
  std::int64_t green = 0;
  std::int64_t blue = 0;
  double alpha = 0;
  friend bool operator==(const TypedTextColor&, const TypedTextColor&) = default;
};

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
// Exactly four atoms (integers red, green, blue and a number alpha); fewer gives none.
Read<std::optional<TypedTextColor>> read_color_form(std::string_view source, const Forms& children,
                                                    std::uint64_t budget);

struct TextLayer {
  std::string layer = "F.SilkS";
  bool knockout = false;
};
// The first "layer" child (at most min(budget, 8) atoms): its name and a bare "knockout".
Read<TextLayer> read_text_layer_form(std::string_view source, const Forms& children,
                                     std::uint64_t budget);

// A bare word among the atoms is true; else a child of that name is true when empty or
// "yes", false otherwise; else absent.
Read<std::optional<bool>> read_flag_atom_or_child(std::string_view source, const Tokens& atoms,
                                                  const Forms& children, std::string_view name);

}  // namespace kicad::pcb
