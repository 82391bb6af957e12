#include "data_models/model_ops/pcb/authoring/board_items.hpp"

#include <cmath>
#include <utility>

#include "base/unicode_space.hpp"
#include "data_models/model_ops/geom/semantic/ring_path_validation.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/model_ops/pcb/authoring/batches.hpp"
#include "data_models/model_ops/pcb/authoring/pours.hpp"

namespace pcb::authoring {

namespace {

std::unexpected<BoardAuthoringError> refused(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

const PcbLayerDefinition* find_layer(const PcbBoardBuilder& board, const UuidV7& id) {
  const auto& registry = board.board.construction.layer_registry;
  if (!registry) return nullptr;
  for (const PcbLayerDefinition& layer : *registry) {
    if (layer.id == id) return &layer;
  }
  return nullptr;
}

AuthoringStatus check_copper_layer_and_net(PcbBoardBuilder& board, const UuidV7& layer,
                                           const std::optional<UuidV7>& net) {
  const PcbLayerDefinition* definition = find_layer(board, layer);
  if (!definition || !layer_counts_as_copper(*definition)) {
    return std::unexpected(
        BoardAuthoringError::about(BoardAuthoringError::Kind::LayerNotCopper, layer));
  }
  if (net && !board.net_position(*net)) {
    return std::unexpected(
        BoardAuthoringError::about(BoardAuthoringError::Kind::NetNotRegistered, *net));
  }
  return {};
}

bool accepted(const geom::GeomValue& value) {
  return geom::semantic::validate_geometry(value).has_value();
}

template <class Feature>
void append_feature(PcbBoardBuilder& board, Feature feature) {
  if (!board.board.features) board.board.features.emplace();
  board.board.features->push_back(std::move(feature));
}

}  // namespace

// One check for every copper area, so pads, regions and pours refuse alike.
AuthoringResult<geom::GeomArea2D> check_copper_area(geom::GeomArea2D area) {
  return pcb::pours::validate_copper_area(std::move(area));
}

AuthoringResult<geom::GeomArea2D> check_graphic_area(geom::GeomArea2D area) {
  return validate_graphic_area(std::move(area));
}

AuthoringResult<UuidV7> add_copper_path(PcbBoardBuilder& board, CopperPathRequest request) {
  TARN_TRY_STATUS(check_copper_layer_and_net(board, request.layer, request.net));
  if (request.width_nm < 1) return refused("route width must be positive");
  if (!geom::semantic::validate_ring_or_path(request.path.points, request.path.segs, false)) {
    return refused("invalid route path");
  }
  const UuidV7 id = board.allocator().next();
  append_feature(board,
                 PcbBoardCopperPath{.geom = {.cap = geom::GeomSweptPathCap::round,
                                             .join = geom::GeomSweptPathJoin::round,
                                             .path = std::move(request.path),
                                             .width = request.width_nm},
                                    .id = id,
                                    .layer_ref = request.layer,
                                    .mask_paste_policy = std::move(request.mask_paste_policy),
                                    .metadata = std::move(request.metadata),
                                    .native_ctx = std::move(request.native_ctx),
                                    .net_ref = request.net,
                                    .passthrough = std::move(request.passthrough)});
  return id;
}

AuthoringResult<UuidV7> add_copper_arc(PcbBoardBuilder& board, CopperArcRequest request) {
  TARN_TRY_STATUS(check_copper_layer_and_net(board, request.layer, request.net));
  if (request.width_nm < 1) return refused("route width must be positive");
  if (!accepted(geom::GeomValue(request.arc))) return refused("invalid route arc");
  const UuidV7 id = board.allocator().next();
  append_feature(board, PcbBoardCopperArc{.geom = request.arc,
                                          .id = id,
                                          .layer_ref = request.layer,
                                          .line_width_nm = request.width_nm,
                                          .mask_paste_policy = std::move(request.mask_paste_policy),
                                          .metadata = std::move(request.metadata),
                                          .native_ctx = std::move(request.native_ctx),
                                          .net_ref = request.net,
                                          .owner_type = "board",
                                          .passthrough = std::move(request.passthrough)});
  return id;
}

AuthoringResult<UuidV7> add_copper_region(PcbBoardBuilder& board, CopperRegionRequest request) {
  TARN_TRY_STATUS(check_copper_layer_and_net(board, request.layer, request.net));
  auto area = check_copper_area(std::move(request.area));
  if (!area) return std::unexpected(std::move(area).error());
  const UuidV7 id = board.allocator().next();
  append_feature(board,
                 PcbBoardCopperRegion{.id = id,
                                      .layer_ref = request.layer,
                                      .mask_paste_policy = std::move(request.mask_paste_policy),
                                      .metadata = std::move(request.metadata),
                                      .native_ctx = std::move(request.native_ctx),
                                      .net_ref = request.net,
                                      .owner_type = "board",
                                      .passthrough = std::move(request.passthrough),
                                      .region = std::move(*area)});
  return id;
}

AuthoringResult<UuidV7> add_board_graphic_area(PcbBoardBuilder& board, GraphicAreaRequest request) {
  if (!find_layer(board, request.layer)) {
    return refused("graphic layer does not resolve on this board");
  }
  auto area = check_graphic_area(std::move(request.area));
  if (!area) return std::unexpected(std::move(area).error());
  const UuidV7 id = board.allocator().next();
  if (!board.board.graphics) board.board.graphics.emplace();
  board.board.graphics->push_back(
      PcbBoardGraphicArea{.geom = std::move(*area),
                          .id = id,
                          .layer_ref = request.layer,
                          .metadata = std::move(request.metadata),
                          .native_ctx = std::move(request.native_ctx),
                          .owner_type = "board",
                          .passthrough = std::move(request.passthrough)});
  return id;
}

AuthoringResult<AuthoringHandle> bind_board_text(PcbBoardBuilder& board, const UuidV7& layer,
                                                 TextRequest request) {
  if (!find_layer(board, layer)) return refused("text layer does not resolve on this board");
  const auto& binding = request.binding;
  std::optional<std::pair<UuidV7, PcbComponentFieldKind>> component_field;
  if (const auto* designator = std::get_if<PcbDesignatorBinding>(&binding)) {
    component_field.emplace(designator->comp_ref, PcbComponentFieldKind::refdes);
  } else if (const auto* value = std::get_if<PcbValueBinding>(&binding)) {
    component_field.emplace(value->comp_ref, PcbComponentFieldKind::value);
  } else if (std::holds_alternative<PcbLocalFieldBinding>(binding) ||
             std::holds_alternative<PcbLocalParameterBinding>(binding)) {
    return refused("local text bindings belong to reusable footprints, not boards");
  } else if (std::holds_alternative<PcbCommentBinding>(binding) ||
             std::holds_alternative<PcbDesignParameterBinding>(binding)) {
    return refused("comment and design-parameter text authoring is not supported yet");
  }
  if (component_field) {
    const std::optional<std::size_t> position = board.component_position(component_field->first);
    if (!position) return refused("text component binding does not resolve on this board");
    const auto& rows = (*board.board.components)[*position].field_display;
    std::size_t matching = 0;
    if (rows) {
      for (const PcbComponentFieldDisplay& row : *rows) {
        matching += row.kind == component_field->second ? 1 : 0;
      }
    }
    if (matching != 1)
      return refused("component-bound text requires one matching field-display row");
  }
  if (!std::isfinite(request.placement.rot_deg)) {
    return std::unexpected(BoardAuthoringError::non_finite_rotation());
  }
  const UuidV7 id = board.allocator().next();
  if (!board.board.text) board.board.text.emplace();
  board.board.text->push_back(PcbBoardText{.binding = std::move(request.binding),
                                           .id = id,
                                           .layer_ref = layer,
                                           .layout = std::move(request.layout),
                                           .metadata = std::move(request.metadata),
                                           .native_ctx = std::move(request.native_ctx),
                                           .owner_type = "board",
                                           .passthrough = std::move(request.passthrough),
                                           .placement = request.placement,
                                           .style = std::move(request.style),
                                           .visible = request.visible});
  return AuthoringHandle{.id = id, .owner = board.board_id()};
}

AuthoringResult<AuthoringHandle> add_footprint_text(PcbFootprintBuilder& footprint,
                                                    PcbLayerKey layer_key, TextRequest request) {
  const auto& binding = request.binding;
  if (std::holds_alternative<PcbDesignatorBinding>(binding) ||
      std::holds_alternative<PcbCommentBinding>(binding) ||
      std::holds_alternative<PcbValueBinding>(binding) ||
      std::holds_alternative<PcbDesignParameterBinding>(binding)) {
    return refused("reusable-footprint text cannot bind to a board component or design parameter");
  }
  if (!std::isfinite(request.placement.rot_deg)) {
    return std::unexpected(BoardAuthoringError::non_finite_rotation());
  }
  const UuidV7 id = footprint.allocator().next();
  PcbFootprintDefinition& definition = footprint.definition;
  if (!definition.text) definition.text.emplace();
  definition.text->push_back(PcbLocalText{.binding = std::move(request.binding),
                                          .id = id,
                                          .layer_key = std::move(layer_key),
                                          .layout = std::move(request.layout),
                                          .metadata = std::move(request.metadata),
                                          .native_ctx = std::move(request.native_ctx),
                                          .passthrough = std::move(request.passthrough),
                                          .placement = request.placement,
                                          .style = std::move(request.style),
                                          .visible = request.visible});
  return AuthoringHandle{.id = id, .owner = definition.id};
}

AuthoringResult<std::optional<std::string>> resolve_embedded_font_uri(
    const GfxTextStyle& style, std::span<const PcbEmbeddedFile> board_files,
    std::span<const PcbEmbeddedFile> footprint_files) {
  const auto* truetype = std::get_if<gfx::GfxFontTrueType>(&style.font);
  constexpr std::string_view kScheme = "embed://";
  if (!truetype || !truetype->file_uri || !truetype->file_uri->starts_with(kScheme)) {
    return std::nullopt;
  }
  const std::string_view wanted = std::string_view(*truetype->file_uri).substr(kScheme.size());
  const PcbEmbeddedFile* match = nullptr;
  std::size_t matches = 0;
  for (const std::span<const PcbEmbeddedFile> files : {board_files, footprint_files}) {
    for (const PcbEmbeddedFile& file : files) {
      if (file.id.format_lower_hyphenated() != wanted) continue;
      match = &file;
      ++matches;
    }
  }
  if (matches > 1) {
    return refused("embedded font URI must resolve exactly once in its board/footprint scope");
  }
  if (!match || !match->hash) return std::nullopt;
  constexpr std::string_view kPrefix = "sha256:";
  std::string_view hash = match->hash->text();
  if (hash.starts_with(kPrefix)) hash.remove_prefix(kPrefix.size());
  return std::string(hash);
}

AuthoringResult<UuidV7> realize_footprint_text(PcbFootprintBuilder& footprint,
                                               const AuthoringHandle& text,
                                               TextRealizationRequest input,
                                               const FootprintTextFingerprint& fingerprint) {
  PcbFootprintDefinition& definition = footprint.definition;
  if (!(text.owner == definition.id)) return refused("text handle belongs to another footprint");
  const PcbLocalText* record = nullptr;
  if (definition.text) {
    for (const PcbLocalText& candidate : *definition.text) {
      if (candidate.id == text.id) record = &candidate;
    }
  }
  if (!record) return refused("text owner does not resolve in this footprint");
  const bool copper = is_copper_layer_key(record->layer_key.text());
  if (base::is_blank(input.gen_key)) {
    return refused("text realization requires a generator identity");
  }
  if (definition.realizations) {
    for (const PcbLocalRealization& existing : *definition.realizations) {
      if (existing.gen_key != input.gen_key || !existing.input_refs) continue;
      for (const UuidV7& ref : *existing.input_refs) {
        if (ref == text.id) return refused("text already has a realization from this generator");
      }
    }
  }
  auto fragments =
      validate_text_fragments(std::move(input.fragments), record->style.text_composite);
  if (!fragments) return std::unexpected(std::move(fragments).error());
  const std::span<const PcbEmbeddedFile> own_files =
      definition.embedded_files ? std::span<const PcbEmbeddedFile>(*definition.embedded_files)
                                : std::span<const PcbEmbeddedFile>();
  auto font = resolve_embedded_font_uri(record->style, {}, own_files);
  if (!font) return std::unexpected(std::move(font).error());
  std::optional<PcbRealizationInputFingerprint> input_fingerprint;
  if (input.presented_text) {
    auto checked =
        PcbRealizationInputFingerprint::check_pattern(fingerprint(*record, input, *font));
    if (!checked) authoring_invariant_failure("text realization fingerprint is a sha256 text");
    input_fingerprint = std::move(*checked);
  }
  const UuidV7 id = footprint.allocator().next();
  std::vector<PcbLocalRealizationFragment> geom = collect_footprint_text_fragments(
      footprint.allocator(), std::move(*fragments), record->layer_key, copper);
  if (!definition.realizations) definition.realizations.emplace();
  definition.realizations->push_back(
      PcbLocalRealization{.gen_key = std::move(input.gen_key),
                          .generator_version = std::move(input.generator_version),
                          .geom = std::move(geom),
                          .id = id,
                          .input_fingerprint = std::move(input_fingerprint),
                          .input_refs = std::vector<UuidV7>{text.id},
                          .metadata = std::move(input.metadata),
                          .native_ctx = std::move(input.native_ctx),
                          .passthrough = std::move(input.passthrough),
                          .presented_text = std::move(input.presented_text)});
  return id;
}

}  // namespace pcb::authoring
