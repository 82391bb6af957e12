#include "data_models/model_ops/pcb/authoring/validators.hpp"

#include <cmath>
#include <set>
#include <string_view>
#include <utility>

#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_allocator.hpp"

namespace pcb::authoring {

namespace {

bool accepted(const geom::GeomValue& value) {
  return geom::semantic::validate_geometry(value).has_value();
}

AuthoringStatus check_land(const PcbPadstackLand& land) {
  if (land.thermal_spoke_angle_deg && !std::isfinite(*land.thermal_spoke_angle_deg)) {
    return std::unexpected(BoardAuthoringError::non_finite_rotation());
  }
  if (!accepted(geom::GeomValue(land.area))) {
    return std::unexpected(BoardAuthoringError::invalid_geometry("invalid padstack land geometry"));
  }
  if (land.xform) {
    const geom::GeomAffine2D& t = *land.xform;
    for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) {
      if (!std::isfinite(v)) {
        return std::unexpected(BoardAuthoringError::refused("invalid padstack land transform"));
      }
    }
    const double det = t.a * t.d - t.b * t.c;
    if (!std::isfinite(det) || std::fabs(det) <= 1e-12) {
      return std::unexpected(BoardAuthoringError::refused("singular padstack land transform"));
    }
  }
  return {};
}

AuthoringStatus finite_rotation(double rot_deg) {
  if (std::isfinite(rot_deg)) return {};
  return std::unexpected(BoardAuthoringError::non_finite_rotation());
}

AuthoringStatus check_cut(const PadstackCutRequest& cut) {
  if (const auto* drill = std::get_if<DrillCutRequest>(&cut)) {
    if (drill->dia_nm < 1) {
      return std::unexpected(
          BoardAuthoringError::invalid_geometry("drill diameter must be positive"));
    }
    return {};
  }
  if (const auto* slot = std::get_if<SlotCutRequest>(&cut)) {
    if (!(slot->tool_diameter_nm > 0 && slot->tool_diameter_nm < slot->length_nm)) {
      return std::unexpected(BoardAuthoringError::invalid_geometry(
          "slot length must exceed its positive tool diameter; use a round cut when equal"));
    }
    return finite_rotation(slot->rot_deg);
  }
  if (const auto* square = std::get_if<SquareCutRequest>(&cut)) {
    if (square->side_nm < 1) {
      return std::unexpected(
          BoardAuthoringError::invalid_geometry("square cut side must be positive"));
    }
    return finite_rotation(square->rot_deg);
  }
  const auto& routed = std::get<RoutedCutRequest>(cut);
  if (routed.tool_diameter_nm && *routed.tool_diameter_nm < 1) {
    return std::unexpected(BoardAuthoringError::invalid_geometry(
        "routed cut tool diameter must be positive when present"));
  }
  if (!accepted(geom::GeomValue(routed.path))) {
    return std::unexpected(BoardAuthoringError::invalid_geometry("invalid routed cut path"));
  }
  return finite_rotation(routed.rot_deg);
}

std::string_view side_name(PcbSurfaceSide side) { return json::enum_text(side); }

PcbLayerKey local_copper_key(std::string_view text) {
  auto key = PcbLayerKey::check_pattern(text);
  if (!key) authoring_invariant_failure("canonical local copper key");
  return std::move(*key);
}

}  // namespace

AuthoringStatus validate_padstack(const PadstackRequest& request) {
  if (!request.cut && request.layers.empty()) {
    return std::unexpected(BoardAuthoringError::refused("padstack requires a land or cut"));
  }
  std::set<std::string, std::less<>> selectors;
  for (const PadstackLandRequest& layer : request.layers) {
    const std::string& key =
        std::visit([](const auto& entry) -> const std::string& { return entry.layer_key.text(); },
                   layer.as_variant());
    if (!selectors.insert(key).second) {
      return std::unexpected(BoardAuthoringError::refused("duplicate padstack land selector"));
    }
    if (const auto* land = std::get_if<PcbPadstackLand>(&layer)) TARN_TRY_STATUS(check_land(*land));
  }
  if (request.cut) TARN_TRY_STATUS(check_cut(*request.cut));
  std::set<std::string_view> sides;
  for (const PcbPadstackOuterLayer& policy : request.outer_layers) {
    if (!sides.insert(side_name(policy.side)).second) {
      return std::unexpected(BoardAuthoringError::refused("duplicate padstack outer policy side"));
    }
    if (policy.solder_paste_margin_ratio && !std::isfinite(*policy.solder_paste_margin_ratio)) {
      return std::unexpected(BoardAuthoringError::refused("paste margin ratio must be finite"));
    }
  }
  return {};
}

PcbLocalPadstackCut build_padstack_cut(const PadstackCutRequest& cut, std::string cut_key) {
  auto key = PcbDottedKey::check_pattern(cut_key);
  if (!key) authoring_invariant_failure("allocated cut key must be canonical");
  PcbLayerKey top = local_copper_key("copper.top");
  PcbLayerKey bottom = local_copper_key("copper.bottom");
  if (const auto* drill = std::get_if<DrillCutRequest>(&cut)) {
    if (drill->dia_nm < 1)
      authoring_invariant_failure("authoring precondition requires positive nanometres");
    return PcbLocalDrillCut{.cut_key = std::move(*key),
                            .dia_nm = drill->dia_nm,
                            .process = drill->process,
                            .start_layer_key = std::move(top),
                            .stop_layer_key = std::move(bottom)};
  }
  if (const auto* slot = std::get_if<SlotCutRequest>(&cut)) {
    return PcbLocalSlotCut{.cut_key = std::move(*key),
                           .length_nm = slot->length_nm,
                           .process = slot->process,
                           .rot_deg = slot->rot_deg,
                           .start_layer_key = std::move(top),
                           .stop_layer_key = std::move(bottom),
                           .tool_diameter_nm = slot->tool_diameter_nm};
  }
  if (const auto* square = std::get_if<SquareCutRequest>(&cut)) {
    return PcbLocalSquareCut{.cut_key = std::move(*key),
                             .process = square->process,
                             .rot_deg = square->rot_deg,
                             .side_nm = square->side_nm,
                             .start_layer_key = std::move(top),
                             .stop_layer_key = std::move(bottom)};
  }
  const auto& routed = std::get<RoutedCutRequest>(cut);
  return PcbLocalRoutedCut{.cut_key = std::move(*key),
                           .path = routed.path,
                           .process = routed.process,
                           .rot_deg = routed.rot_deg,
                           .start_layer_key = std::move(top),
                           .stop_layer_key = std::move(bottom),
                           .tool_diameter_nm = routed.tool_diameter_nm};
}

AuthoringResult<std::vector<PcbPadstackLayerKey>> padstack_keys_from_copper_keys(
    const std::vector<std::string>& copper_keys) {
  std::vector<PcbPadstackLayerKey> keys;
  keys.reserve(copper_keys.size());
  for (const std::string& text : copper_keys) {
    auto key = PcbPadstackLayerKey::check_pattern(text);
    if (!key) {
      return std::unexpected(BoardAuthoringError::refused("copper layer key is not padstack-safe"));
    }
    keys.push_back(std::move(*key));
  }
  return keys;
}

AuthoringResult<std::vector<TextFragmentDraft>> validate_text_fragments(
    std::vector<TextFragmentDraft> fragments, gfx::GfxComposite text_composite) {
  for (const TextFragmentDraft& fragment : fragments) {
    // Only a knockout text clears; its glyphs and its style must both say so.
    if ((fragment.composite == gfx::GfxComposite::clear) !=
        (text_composite == gfx::GfxComposite::clear)) {
      return std::unexpected(
          BoardAuthoringError::refused("text fragment composite differs from its text style"));
    }
    if (fragment.purpose != PcbRealizationPurpose::glyph &&
        fragment.purpose != PcbRealizationPurpose::textFill &&
        fragment.purpose != PcbRealizationPurpose::textStroke) {
      return std::unexpected(
          BoardAuthoringError::refused("fragment purpose is not a text purpose"));
    }
    const bool valid =
        std::visit([](const auto& geometry) { return accepted(geom::GeomValue(geometry)); },
                   fragment.geometry);
    if (!valid) {
      return std::unexpected(
          BoardAuthoringError::invalid_geometry("invalid text realization geometry"));
    }
  }
  return fragments;
}

AuthoringResult<geom::GeomArea2D> validate_graphic_area(geom::GeomArea2D area) {
  if (!accepted(geom::GeomValue(area))) {
    return std::unexpected(BoardAuthoringError::invalid_geometry("invalid graphic area"));
  }
  return area;
}

AuthoringResult<geom::GeomSweptPath2D> validate_graphic_swept_path(geom::GeomSweptPath2D path,
                                                                   bool copper_bound) {
  if (copper_bound && path.width < 1) {
    return std::unexpected(
        BoardAuthoringError::invalid_geometry("copper-bound graphic width must be positive"));
  }
  if (!accepted(geom::GeomValue(path))) {
    return std::unexpected(BoardAuthoringError::invalid_geometry("invalid graphic swept path"));
  }
  return path;
}

}  // namespace pcb::authoring
