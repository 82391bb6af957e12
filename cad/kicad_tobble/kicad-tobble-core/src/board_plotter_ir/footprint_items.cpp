#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/footprint_items.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_justify.hpp"

namespace kicad {
namespace {

int clamp_byte(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
}

}  // namespace

std::string_view footprint_layer_class(std::string_view layer) {
  if (layer.ends_with(".Cu")) return "copper";
  if (layer.ends_with(".SilkS")) return "silkscreen";
  if (layer.ends_with(".Mask")) return "soldermask";
  if (layer.ends_with(".Paste")) return "paste";
  if (layer.ends_with(".Fab")) return "fab";
  if (layer == "Edge.Cuts") return "board-outline";
  if (layer.ends_with(".Courtyard")) return "courtyard";
  if (layer == "DRILLS") return "drill";
  if (layer.ends_with(".User") || layer.starts_with("User.")) return "user";
  return "other";
}

FootprintItemMeta build_footprint_item_meta(const FootprintIdentity& footprint,
                                            const FootprintTextSource& source) {
  std::string fallback = "footprint";
  if (footprint.uuid && !footprint.uuid->empty()) {
    fallback = *footprint.uuid;
  } else if (!footprint.library_link.empty()) {
    fallback = footprint.library_link;
  }
  const std::string& identity_owner =
      source.owner && !source.owner->empty() ? *source.owner : fallback;
  FootprintItemMeta meta;
  meta.sub_index = source.sub_index;
  meta.footprint_reference = footprint.reference.value_or(std::string());
  meta.footprint_uuid = footprint.uuid.value_or(std::string());
  meta.parent_uuid = meta.footprint_uuid;
  meta.footprint_library_link = footprint.library_link;
  meta.item_kind = source.item_kind;
  meta.source_form = source.source_form;
  if (!source.layer.empty()) {
    meta.layer = source.layer;
    meta.layer_class = std::string(footprint_layer_class(source.layer));
  }
  meta.source_role = source.source_role;
  meta.property_name = source.property_name;
  meta.text_kind = source.text_kind;
  meta.aux_name = source.aux_name;
  meta.ordinal = source.ordinal;
  meta.identity = identity_owner + ":" + source.item_kind + ":" + std::to_string(source.ordinal);
  if (source.sub_index) meta.identity += ":" + std::to_string(*source.sub_index);
  meta.owner = source.owner ? *source.owner : meta.identity;
  meta.source_form_copy = source.source_form;
  meta.label = source.label;
  return meta;
}

PlotResult<void> charge_item_metadata(const FootprintItemMeta& meta, BoardPlotterBudget& budget) {
  std::uint64_t sum = 0;
  bool overflow = false;
  auto add = [&](const std::string& text) {
    overflow |= __builtin_add_overflow(sum, text.size(), &sum);
  };
  for (const std::string* text :
       {&meta.footprint_reference, &meta.footprint_uuid, &meta.parent_uuid,
        &meta.footprint_library_link, &meta.item_kind, &meta.source_form, &meta.identity,
        &meta.owner, &meta.source_form_copy, &meta.label, &meta.source_role}) {
    add(*text);
  }
  for (const auto* optional :
       {&meta.layer, &meta.layer_class, &meta.property_name, &meta.text_kind, &meta.aux_name}) {
    if (*optional) add(**optional);
  }
  if (overflow) return std::unexpected(plot_limit_error(kMetadataBytesLimit));
  return budget.charge_metadata_bytes(sum);
}

std::string footprint_text_color(const std::optional<pcb_file::TypedTextColor>& color) {
  // A NaN alpha counts as visible and gives alpha 0.
  if (!color || !(color->alpha > 0 || std::isnan(color->alpha))) return "#000000";
  const double a = color->alpha;
  const double scaled = std::nearbyint(a <= 1 ? a * 255 : a);
  int alpha = 0;
  if (!std::isnan(scaled)) alpha = static_cast<int>(std::clamp(scaled, 0.0, 255.0));
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", clamp_byte(color->red),
                clamp_byte(color->green), clamp_byte(color->blue), alpha);
  return text;
}

PlotResult<FootprintTextAttributes> make_footprint_text_attributes(
    std::string text, const FootprintTextRequest& request) {
  const auto& effects = request.effects;
  TextJustify justify = parse_justify_words(effects.justify);
  FootprintTextAttributes out;
  out.h_justify = justify.horizontal == 3 ? request.default_h_justify : justify.horizontal;
  out.v_justify = justify.vertical == 3 ? request.default_v_justify : justify.vertical;
  auto x = mm_to_plot_nm_or(request.x);
  if (!x) return std::unexpected(x.error());
  auto y = mm_to_plot_nm_or(request.y);
  if (!y) return std::unexpected(y.error());
  out.color = footprint_text_color(effects.font.color);
  auto size_a = mm_to_plot_nm_or(effects.font.height);
  if (!size_a) return std::unexpected(size_a.error());
  auto size_b = mm_to_plot_nm_or(effects.font.width);
  if (!size_b) return std::unexpected(size_b.error());
  if (effects.font.thickness) {
    auto thickness = mm_to_plot_nm_or(*effects.font.thickness);
    if (!thickness) return std::unexpected(thickness.error());
    out.thickness_nm = *thickness;
  }
  out.text = std::move(text);
  out.face = effects.font.face.value_or(std::string());
  out.layer = request.layer;
  out.x_nm = *x;
  out.y_nm = *y;
  out.angle = request.angle;
  out.size_a_nm = *size_a;
  out.size_b_nm = *size_b;
  out.italic = effects.font.italic;
  out.bold = effects.font.bold;
  out.mirror =
      std::find(effects.justify.begin(), effects.justify.end(), "mirror") != effects.justify.end();
  out.caller_flag = request.caller_flag;
  return out;
}

}  // namespace kicad
