#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/validators.hpp"

// The realization of a board text: its geometry, turned into board realization fragments on the
// text's layer (copper or graphic by the layer's nature), with the receipt of its inputs.
namespace pcb::authoring {

struct TextRealizationRequest {
  std::string gen_key;
  std::vector<TextFragmentDraft> fragments;
  std::optional<std::string> generator_version;
  // The text as the source presents it; with it the realization gets its input receipt.
  std::optional<std::string> presented_text;
  std::optional<JsonMap> metadata;
  std::optional<JsonMap> native_ctx;
  std::optional<JsonMap> passthrough;
};

// Adds the realization of the board text `text` (a handle issued by this board); every refusal
// comes before an identity is drawn. Returns the realization's identity.
AuthoringResult<UuidV7> attach_text_realization(PcbBoardBuilder& board, const AuthoringHandle& text,
                                                TextRealizationRequest request);

// The input receipt of a board text's realization.
std::string board_text_realization_input(const PcbBoardText& text, std::string_view presented_text,
                                         std::string_view gen_key,
                                         const std::optional<std::string>& generator_version,
                                         const std::optional<std::string>& font_digest,
                                         std::string_view layer_key);

}  // namespace pcb::authoring
