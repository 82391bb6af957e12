#include "cad/kicad_tobble/kicad-tobble-core/pcb/padstack_shape.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <set>

namespace kicad::pcb_file {
namespace {

KicadSourceError unlocated(std::string_view message) {
  return make_source_error(std::string(message), std::nullopt, source_stage::kStructure,
                           source_kind::kInvalidValue);
}

}  // namespace

bool is_copper_layer_selector(std::string_view name) {
  if (name == "F.Cu" || name == "B.Cu" || name == "Inner") return true;
  if (name.size() < 6 || !name.starts_with("In") || !name.ends_with(".Cu")) return false;
  std::string_view number = name.substr(2, name.size() - 5);
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty()) return false;
  unsigned value = 0;
  for (const char ch : number) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + static_cast<unsigned>(ch - '0');
    if (value > 255) return false;
  }
  return value >= 1 && value <= 62;
}

const TypedPadstackRow* find_padstack_row_with_inner_fallback(
    const TypedPadstackRow* found, std::string_view mode,
    const std::vector<TypedPadstackRow>& rows) {
  if (found) return found;
  if (mode != "front_inner_back") return nullptr;
  for (const TypedPadstackRow& row : rows) {
    if (row.layer == "Inner") return &row;
  }
  return nullptr;
}

PadLayerShape pad_level_layer_shape(const TypedPad& pad) {
  PadLayerShape out;
  out.clearance = pad.clearance;
  out.thermal_bridge_width = pad.thermal_bridge_width;
  out.thermal_gap = pad.thermal_gap;
  out.zone_connect = pad.zone_connect.value_or(-1);
  out.shape = pad.shape;
  out.chamfer = &pad.chamfer;
  const TypedPadOptions* options = pad.custom.options ? &*pad.custom.options : nullptr;
  out.anchor = options && options->anchor ? std::string_view(*options->anchor) : "circle";
  out.primitives = &pad.custom.primitives;
  out.size = pad.size;
  out.offset = pad.drill ? pad.drill->offset : geom::FloatPoint2D{};
  out.rect_delta = pad.rect_delta.value_or(geom::FloatPoint2D{});
  out.roundrect_rratio = pad.roundrect_rratio.value_or(0.25);
  out.chamfer_ratio = pad.chamfer_ratio.value_or(0.2);
  out.options = options;
  if (pad.thermal_bridge_angle) {
    out.thermal_spoke_angle = *pad.thermal_bridge_angle;
  } else {
    const bool round = pad.shape == "circle" || (pad.shape == "custom" && out.anchor == "circle");
    out.thermal_spoke_angle = round ? 45 : 90;
  }
  return out;
}

PadLayerShape effective_padstack_layer_shape(const TypedPadstackRow* row, const TypedPad& pad) {
  if (!row) return pad_level_layer_shape(pad);
  PadLayerShape out;
  out.clearance = row->clearance;
  out.thermal_bridge_width = row->thermal_bridge_width;
  out.thermal_gap = row->thermal_gap;
  out.zone_connect = row->zone_connect;
  out.shape = row->shape ? std::string_view(*row->shape) : "circle";
  out.chamfer = &row->chamfer;
  const TypedPadOptions* options = row->options ? &*row->options : nullptr;
  out.anchor = options && options->anchor ? std::string_view(*options->anchor) : "rect";
  out.primitives = &row->primitives;
  out.size = row->size.value_or(geom::FloatPoint2D{});
  out.offset = row->offset.value_or(geom::FloatPoint2D{});
  out.rect_delta = row->rect_delta.value_or(geom::FloatPoint2D{});
  out.roundrect_rratio = row->roundrect_rratio.value_or(0);
  out.chamfer_ratio = row->chamfer_ratio.value_or(0);
  out.options = options;
  const bool square = out.shape == "roundrect" || out.shape == "oval" || out.shape == "rect" ||
                      (row->chamfer_ratio && *row->chamfer_ratio > 0) || !row->chamfer.empty();
  out.thermal_spoke_angle = square ? 90 : 45;
  return out;
}

Read<PadLayerShape> resolve_padstack_layer_shape(const TypedPad& pad, std::string_view layer) {
  if (!is_copper_layer_selector(layer)) {
    return std::unexpected(unlocated("Expected a concrete copper layer or Inner selector"));
  }
  if (!pad.custom.padstack) return pad_level_layer_shape(pad);
  const TypedPadPadstack& padstack = *pad.custom.padstack;
  if (!padstack.mode) return std::unexpected(unlocated("Padstack mode is absent"));
  const std::string& mode = *padstack.mode;
  const bool custom = mode == "custom";
  if (!custom && mode != "front_inner_back") {
    return std::unexpected(unlocated("Unsupported padstack mode"));
  }
  std::set<std::string_view> seen;
  for (const TypedPadstackRow& row : padstack.rows) {
    if (!seen.insert(row.layer).second) {
      return std::unexpected(
          unlocated("Duplicate padstack rows require ordered source interpretation"));
    }
    if (row.layer == "F.Cu") {
      return std::unexpected(
          unlocated("Explicit F.Cu padstack rows require ordered source interpretation"));
    }
    const bool allowed = custom ? row.layer != "Inner" && is_copper_layer_selector(row.layer)
                                : row.layer == "B.Cu" || row.layer == "Inner";
    if (!allowed) {
      return std::unexpected(unlocated("Unsupported padstack row selector for this mode"));
    }
  }
  if (layer == "F.Cu") return pad_level_layer_shape(pad);
  std::string_view wanted = layer;
  if (custom) {
    if (layer == "Inner") {
      return std::unexpected(unlocated("Custom padstacks require a concrete inner layer"));
    }
  } else if (layer != "B.Cu") {
    wanted = "Inner";
  }
  const TypedPadstackRow* found = nullptr;
  for (const TypedPadstackRow& row : padstack.rows) {
    if (row.layer == wanted) {
      found = &row;
      break;
    }
  }
  found = find_padstack_row_with_inner_fallback(found, mode, padstack.rows);
  return effective_padstack_layer_shape(found, pad);
}

}  // namespace kicad::pcb_file
