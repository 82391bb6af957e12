#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// What a pad looks like on one copper layer, from its own fields or from a padstack row.
namespace kicad::pcb_file {

// Refers to texts and lists of the pad it was built from; lives no longer than the pad.
struct PadLayerShape {
  std::optional<double> clearance;
  std::optional<double> thermal_bridge_width;
  std::optional<double> thermal_gap;
  std::optional<std::int64_t> zone_connect;
  std::string_view shape;
  const std::vector<std::string>* chamfer = nullptr;
  std::string_view anchor;
  const std::vector<TypedPadPrimitive>* primitives = nullptr;
  geom::FloatPoint2D size;
  geom::FloatPoint2D offset;
  geom::FloatPoint2D rect_delta;
  double roundrect_rratio = 0;
  double chamfer_ratio = 0;
  const TypedPadOptions* options = nullptr;
  double thermal_spoke_angle = 0;
};
using KicadPadLayerGeometry = PadLayerShape;

// F.Cu, B.Cu, Inner, or In<1..62>.Cu (one leading "+" and leading zeros allowed).
bool is_copper_layer_selector(std::string_view name);
inline bool is_copper_or_inner_selector(std::string_view name) {
  return is_copper_layer_selector(name);
}

const TypedPadstackRow* find_padstack_row_with_inner_fallback(
    const TypedPadstackRow* found, std::string_view mode,
    const std::vector<TypedPadstackRow>& rows);

// The pad's own geometry (it always describes F.Cu).
PadLayerShape pad_level_layer_shape(const TypedPad& pad);
// A row's geometry, or the pad's own without a row.
PadLayerShape effective_padstack_layer_shape(const TypedPadstackRow* row, const TypedPad& pad);

// The pad's geometry on `layer`; refuses padstacks whose meaning would depend on row order
// and selectors the mode does not allow. Errors carry no location.
Read<PadLayerShape> resolve_padstack_layer_shape(const TypedPad& pad, std::string_view layer);
inline Read<PadLayerShape> read_padstack_mode_rows(const TypedPad& pad, std::string_view layer) {
  return resolve_padstack_layer_shape(pad, layer);
}

}  // namespace kicad::pcb_file
