#include "data_models/model_ops/pcb/authoring/board_text_realization.hpp"

#include <utility>

#include "base/unicode_space.hpp"
#include "data_models/model_ops/pcb/authoring/batches.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/model_ops/pcb/authoring/text_receipt.hpp"

namespace pcb::authoring {

namespace {

std::unexpected<BoardAuthoringError> refuse(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

}  // namespace

std::string board_text_realization_input(const PcbBoardText& text, std::string_view presented_text,
                                         std::string_view gen_key,
                                         const std::optional<std::string>& generator_version,
                                         const std::optional<std::string>& font_digest,
                                         std::string_view layer_key) {
  text_receipt::TextRealizationInputs inputs;
  inputs.binding = &text.binding;
  inputs.presented_text = presented_text;
  inputs.layout = &text.layout;
  inputs.style = &text.style;
  inputs.owner_placement = &text.placement;
  inputs.coordinate_frame = "board";
  inputs.generator_key = gen_key;
  if (generator_version) inputs.generator_version = *generator_version;
  if (font_digest) inputs.exact_embedded_resource_digest = *font_digest;
  inputs.layer = layer_key;
  return text_receipt::build_text_realization_input(inputs);
}

AuthoringResult<UuidV7> attach_text_realization(PcbBoardBuilder& board, const AuthoringHandle& text,
                                                TextRealizationRequest request) {
  if (text.owner != board.board_id()) return refuse("text handle belongs to another board");
  const PcbBoardText* record = nullptr;
  if (board.board.text) {
    for (const PcbBoardText& candidate : *board.board.text) {
      if (candidate.id == text.id) {
        record = &candidate;
        break;
      }
    }
  }
  if (!record) return refuse("text owner does not resolve on this board");
  const PcbLayerDefinition* layer = nullptr;
  for (const PcbLayerDefinition& definition : *board.board.construction.layer_registry) {
    if (definition.id == record->layer_ref) {
      layer = &definition;
      break;
    }
  }
  if (!layer) return refuse("text layer does not resolve on this board");
  const bool copper = layer_counts_as_copper(*layer);
  if (base::is_blank(request.gen_key)) {
    return refuse("text realization requires a generator identity");
  }
  if (board.board.realizations) {
    for (const PcbBoardRealization& existing : *board.board.realizations) {
      if (existing.gen_key != request.gen_key || !existing.input_refs) continue;
      for (const UuidV7& ref : *existing.input_refs) {
        if (ref == record->id) return refuse("text already has a realization from this generator");
      }
    }
  }
  auto fragments =
      validate_text_fragments(std::move(request.fragments), record->style.text_composite);
  if (!fragments) return std::unexpected(std::move(fragments).error());
  const std::vector<PcbEmbeddedFile> none;
  auto font = resolve_embedded_font_uri(
      record->style, board.board.embedded_files ? *board.board.embedded_files : none, {});
  if (!font) return std::unexpected(std::move(font).error());
  std::optional<PcbRealizationInputFingerprint> fingerprint;
  if (request.presented_text) {
    fingerprint = *PcbRealizationInputFingerprint::check_pattern(
        board_text_realization_input(*record, *request.presented_text, request.gen_key,
                                     request.generator_version, *font, layer->layer_key.text()));
  }
  PcbBoardRealization realization;
  realization.id = board.allocator().next();
  realization.geom = collect_board_text_fragments(board.allocator(), std::move(*fragments),
                                                  record->layer_ref, copper);
  realization.input_refs = std::vector<UuidV7>{record->id};
  realization.input_fingerprint = std::move(fingerprint);
  realization.presented_text = std::move(request.presented_text);
  realization.gen_key = std::move(request.gen_key);
  realization.generator_version = std::move(request.generator_version);
  realization.metadata = std::move(request.metadata);
  realization.native_ctx = std::move(request.native_ctx);
  realization.passthrough = std::move(request.passthrough);
  const UuidV7 id = realization.id;
  if (!board.board.realizations) board.board.realizations.emplace();
  board.board.realizations->push_back(std::move(realization));
  return id;
}

}  // namespace pcb::authoring
