#include "data_models/transforms/importers/kicad/pcb/pads.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "data_models/transforms/importers/kicad/pcb/pad_admission.hpp"
#include "data_models/transforms/importers/kicad/pcb/units.hpp"

namespace kicad_import::pads {

namespace {

KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}

base::JsonValue string_array(std::span<const std::string> texts) {
  base::JsonArray elements;
  elements.reserve(texts.size());
  for (const std::string& text : texts) elements.push_back(base::JsonValue::string(text));
  return base::JsonValue::array(std::move(elements));
}

ImportResult<std::optional<std::int64_t>> optional_nm(const std::optional<double>& millimetres) {
  if (!millimetres) return std::optional<std::int64_t>();
  auto value = mm_to_nm(*millimetres);
  if (!value) return std::unexpected(std::move(value).error());
  return std::optional<std::int64_t>(*value);
}

// The facts of the source pad that no canonical member holds.
ImportResult<pcb::JsonMap> source_context(const kicad::pcb_file::TypedPad& pad) {
  pcb::JsonMap context;
  context.emplace("source_cad", base::JsonValue::string("kicad"));
  context.emplace("pad_type", base::JsonValue::string(pad.kind));
  context.emplace("layers", string_array(pad.layers));
  if (pad.uuid) context.emplace("uuid", base::JsonValue::string(*pad.uuid));
  if (pad.remove_unused_layers) {
    context.emplace("remove_unused_layers", base::JsonValue::boolean(*pad.remove_unused_layers));
  }
  if (pad.keep_end_layers) {
    context.emplace("keep_end_layers", base::JsonValue::boolean(*pad.keep_end_layers));
  }
  if (pad.zone_connect)
    context.emplace("zone_connect", base::JsonValue::integer(*pad.zone_connect));
  if (pad.zone_layer_connections) {
    context.emplace("zone_layer_connections", string_array(pad.zone_layer_connections->layers));
  }
  if (pad.pinfunction) context.emplace("pin_function", base::JsonValue::string(*pad.pinfunction));
  if (pad.pintype) context.emplace("pin_type", base::JsonValue::string(*pad.pintype));
  if (pad.die_length) {
    auto die = mm_to_nm(*pad.die_length);
    if (!die) return std::unexpected(std::move(die).error());
    context.emplace("die_length_nm", base::JsonValue::integer(*die));
  }
  if (pad.shape == "custom") {
    auto sx = mm_to_nm(pad.size.x);
    if (!sx) return std::unexpected(std::move(sx).error());
    auto sy = mm_to_nm(pad.size.y);
    if (!sy) return std::unexpected(std::move(sy).error());
    std::int64_t polygon_width = 0;
    if (!pad.custom.primitives.empty() && pad.custom.primitives.front().width) {
      auto width = mm_to_nm(*pad.custom.primitives.front().width);
      if (!width) return std::unexpected(std::move(width).error());
      polygon_width = *width;
    }
    const auto& options = pad.custom.options;
    base::JsonObject anchor = {
        {"size_x_nm", base::JsonValue::integer(*sx)},
        {"size_y_nm", base::JsonValue::integer(*sy)},
        {"clearance",
         base::JsonValue::string(options && options->clearance ? *options->clearance : "outline")},
        {"anchor",
         base::JsonValue::string(options && options->anchor ? *options->anchor : "circle")},
        {"polygon_width_nm", base::JsonValue::integer(polygon_width)}};
    context.emplace("custom_pad_anchor", base::JsonValue::object(std::move(anchor)));
  }
  return context;
}

ImportResult<PadLandSettings> land_settings(const kicad::pcb_file::TypedPad& pad,
                                            const kicad::pcb_file::TypedFootprint& footprint) {
  PadLandSettings settings;
  auto clearance = optional_nm(pad.clearance ? pad.clearance : footprint.clearance);
  if (!clearance) return std::unexpected(std::move(clearance).error());
  settings.clearance_nm = *clearance;
  auto gap = optional_nm(pad.thermal_gap);
  if (!gap) return std::unexpected(std::move(gap).error());
  settings.thermal_gap_nm = *gap;
  auto spoke = optional_nm(pad.thermal_bridge_width);
  if (!spoke) return std::unexpected(std::move(spoke).error());
  settings.thermal_spoke_width_nm = *spoke;
  settings.thermal_spoke_angle_deg = pad.thermal_bridge_angle;
  return settings;
}

// The lands' selectors when the pad has no copper selector: a pure paste recipe for an undrilled
// pad, none for a bare hole.
ImportResult<std::vector<std::string>> non_copper_selectors(const kicad::pcb_file::TypedPad& pad,
                                                            bool drilled, bool mirrored) {
  std::vector<std::string> selectors;
  if (drilled) {
    if (!pad.layers.empty()) {
      return std::unexpected(unsupported(
          "drilled pad with mask/paste membership requires canonical aperture geometry"));
    }
    return selectors;
  }
  const std::string top = mirrored ? "solderpaste.bottom" : "solderpaste.top";
  const std::string bottom = mirrored ? "solderpaste.top" : "solderpaste.bottom";
  const auto add = [&](const std::string& selector) {
    if (std::find(selectors.begin(), selectors.end(), selector) == selectors.end()) {
      selectors.push_back(selector);
    }
  };
  for (const std::string& name : pad.layers) {
    if (name == "F.Paste") {
      add(top);
    } else if (name == "B.Paste") {
      add(bottom);
    } else if (name == "*.Paste") {
      add("solderpaste.top");
      add("solderpaste.bottom");
    } else {
      return std::unexpected(unsupported("non-copper undrilled pad layer " + name +
                                         "; only pure paste recipes are supported"));
    }
  }
  return selectors;
}

}  // namespace

ImportResult<std::vector<std::string>> pad_copper_selectors(std::span<const std::string> layers,
                                                            bool mirrored,
                                                            const BoardCopperLayerTable& table) {
  std::vector<std::string> selectors;
  const auto add = [&](std::string selector) -> ImportStatus {
    if (auto checked = pcb::PcbPadstackLayerKey::check_pattern(selector); !checked) {
      return std::unexpected(KicadImportError::invalid_input("pad selector: " + checked.error()));
    }
    if (std::find(selectors.begin(), selectors.end(), selector) == selectors.end()) {
      selectors.push_back(std::move(selector));
    }
    return {};
  };
  const std::string top = mirrored ? "copper.bottom" : "copper.top";
  const std::string bottom = mirrored ? "copper.top" : "copper.bottom";
  for (const std::string& name : layers) {
    if (name == "*.Cu") {
      TARN_TRY_STATUS(add("copper.all"));
    } else if (name == "F.Cu") {
      TARN_TRY_STATUS(add(top));
    } else if (name == "B.Cu") {
      TARN_TRY_STATUS(add(bottom));
    } else if (name == "F&B.Cu") {
      TARN_TRY_STATUS(add("copper.top"));
      TARN_TRY_STATUS(add("copper.bottom"));
    } else if (name.size() < 3 || !name.ends_with(".Cu")) {
      continue;
    } else if (const std::string* selector = import_hashmap::get_by_str(table, name)) {
      TARN_TRY_STATUS(add(*selector));
    } else {
      return std::unexpected(
          KicadImportError::invalid_input("pad copper layer " + name + " absent"));
    }
  }
  return selectors;
}

ImportResult<PadImportResult> import_pad(const kicad::pcb_file::TypedPad& pad,
                                         const kicad::pcb_file::TypedFootprint& footprint,
                                         const PadImportContext& context, bool mirrored) {
  if (pad.backdrill || pad.tertiary_drill || pad.front_post_machining || pad.back_post_machining) {
    return std::unexpected(unsupported("advanced pad machining"));
  }
  auto geometry = pad_geometry_from_source(pad, footprint.at_angle.value_or(0.0), mirrored);
  if (!geometry) return std::unexpected(std::move(geometry).error());
  auto native_ctx = source_context(pad);
  if (!native_ctx) return std::unexpected(std::move(native_ctx).error());
  auto settings = land_settings(pad, footprint);
  if (!settings) return std::unexpected(std::move(settings).error());
  const BoardCopperLayerTable& table = *context.copper_layers;
  auto copper = pad_copper_selectors(pad.layers, mirrored, table);
  if (!copper) return std::unexpected(std::move(copper).error());
  const bool drilled = geometry->cut.has_value();
  std::vector<std::string> selectors = *copper;
  if (selectors.empty()) {
    auto other = non_copper_selectors(pad, drilled, mirrored);
    if (!other) return std::unexpected(std::move(other).error());
    selectors = std::move(*other);
  }

  PadstackDraft draft;
  if (pad.custom.padstack) {
    auto lands =
        padstack_lands::padstack_lands_for_layers(pad, footprint, mirrored, table, selectors);
    if (!lands) return std::unexpected(std::move(lands).error());
    draft.layers = std::move(*lands);
  } else {
    draft.layers.reserve(selectors.size());
    for (const std::string& selector : selectors) {
      draft.layers.push_back(
          pcb::PcbPadstackLand{.area = geometry->area,
                               .clearance_nm = settings->clearance_nm,
                               .layer_key = *pcb::PcbPadstackLayerKey::check_pattern(selector),
                               .thermal_gap_nm = settings->thermal_gap_nm,
                               .thermal_spoke_angle_deg = settings->thermal_spoke_angle_deg,
                               .thermal_spoke_width_nm = settings->thermal_spoke_width_nm,
                               .xform = geometry->xform});
    }
  }
  if (!pad.number.empty()) draft.name = pad.number;
  draft.cut = geometry->cut;
  if (drilled) draft.plating = geometry->plating;
  auto outer = pad_outer_layers(pad, footprint, context.setup, mirrored);
  if (!outer) return std::unexpected(std::move(outer).error());
  draft.outer_layers = std::move(*outer);
  auto implied = source_layers_implied(pad, draft, mirrored, table);
  if (!implied) return std::unexpected(std::move(implied).error());
  if (*implied) native_ctx->erase("layers");
  // The admission checks run now; the content text, which only orders pads that tie on their
  // designator and placement, is written by `fill_content_text` when a footprint needs it.
  if (auto admitted = pcb::authoring::validate_padstack(draft); !admitted) {
    return std::unexpected(KicadImportError::authoring(std::move(admitted).error()));
  }

  PadImportResult result{.geometry = std::move(*geometry),
                         .padstack = std::move(draft),
                         .designator = pad.number,
                         .native_ctx = std::move(*native_ctx),
                         .content_text = std::nullopt};
  result.x_nm = result.geometry.placement.x_nm;
  result.y_nm = result.geometry.placement.y_nm;
  result.rot_deg = result.geometry.placement.rot_deg;
  return result;
}

ImportStatus fill_content_text(PadImportResult& pad) {
  if (pad.content_text) return {};
  auto content = admit_padstack_content(pad.padstack);
  if (!content) return std::unexpected(std::move(content).error());
  pad.content_text = std::move(*content);
  return {};
}

}  // namespace kicad_import::pads
