#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"

// Attributes that KiCad text items carry as child forms or bare tokens: the layer with its
// knockout marker, an RGBA colour and yes/no flags.
namespace kicad {

struct TextLayer {
  std::string layer;
  bool knockout = false;

  friend bool operator==(const TextLayer&, const TextLayer&) = default;
};

struct TextColor {
  std::int64_t red = 0;
  std::int64_t green = 0;
  std::int64_t blue = 0;
  double alpha = 0;

  friend bool operator==(const TextColor&, const TextColor&) = default;
};

// The first "layer" child; "F.SilkS" without knockout when there is none or it is empty.
pcb_file::Read<TextLayer> read_text_layer(std::string_view source, const pcb_file::Forms& children,
                                          std::uint64_t atom_limit);
// The first "color" child with four atoms (integers red, green, blue and a number alpha).
pcb_file::Read<std::optional<TextColor>> read_text_color(std::string_view source,
                                                         const pcb_file::Forms& children,
                                                         std::uint64_t atom_limit);
// A bare token equal to the name, else the first child form of that name (no atom or "yes"
// true, other words false), else absent.
pcb_file::Read<std::optional<bool>> read_form_flag(std::string_view source,
                                                   const pcb_file::Tokens& atoms,
                                                   const pcb_file::Forms& children,
                                                   std::string_view name);

}  // namespace kicad
