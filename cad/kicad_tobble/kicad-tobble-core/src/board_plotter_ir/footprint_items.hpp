#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_effects.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_plotter_ir.hpp"

// Footprint items: the descriptive record of each drawn footprint text, its layer class and
// metadata charge, and the attributes of its text operation.
namespace kicad {

struct FootprintTextSource {
  std::optional<std::uint64_t> sub_index;
  std::string source_role;
  std::optional<std::string> property_name;
  std::optional<std::string> text_kind;
  std::optional<std::string> aux_name;
  std::string source_form;
  std::string item_kind;
  std::string label;
  std::string layer;
  std::optional<std::string> owner;
  std::uint64_t ordinal = 0;
};

// What a footprint item copies of its footprint.
struct FootprintIdentity {
  std::optional<std::string> reference;
  std::optional<std::string> uuid;
  std::string library_link;
};

FootprintItemMeta build_footprint_item_meta(const FootprintIdentity& footprint,
                                            const FootprintTextSource& source);
std::string_view footprint_layer_class(std::string_view layer);
PlotResult<void> charge_item_metadata(const FootprintItemMeta& meta, BoardPlotterBudget& budget);

struct FootprintTextAttributes {
  std::string text;
  std::string color;
  std::string face;
  std::string layer;
  std::int64_t x_nm = 0;
  std::int64_t y_nm = 0;
  double angle = 0;
  std::int64_t size_a_nm = 0;
  std::int64_t size_b_nm = 0;
  std::int64_t thickness_nm = 0;
  std::uint8_t italic = 0;
  std::uint8_t bold = 0;
  std::uint8_t mirror = 0;
  std::uint8_t caller_flag = 0;
  std::uint8_t h_justify = 0;
  std::uint8_t v_justify = 0;
};

struct FootprintTextRequest {
  std::string layer;
  double x = 0;
  double y = 0;
  double angle = 0;
  pcb_file::TypedTextEffects effects;
  std::uint8_t default_h_justify = 0;
  std::uint8_t default_v_justify = 2;
  std::uint8_t caller_flag = 0;
};

PlotResult<FootprintTextAttributes> make_footprint_text_attributes(
    std::string text, const FootprintTextRequest& request);

// "#RRGGBBAA" of a text colour, "#000000" without one or with alpha 0 or less.
std::string footprint_text_color(const std::optional<pcb_file::TypedTextColor>& color);

}  // namespace kicad
