#include "data_models/model_ops/pcb/authoring/text_receipt.hpp"

#include <utility>

#include "base/json_parse.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/data_models/pcb/contracts/canonical_json.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_allocator.hpp"

namespace pcb::text_receipt {

namespace {

using base::JsonValue;

// The contract JSON forms of a text's binding, layout, style and placement, taken from the board
// writer itself so that the receipt and the board file cannot disagree: a one-text board is
// written and its text read back as a value.
base::JsonObject text_members(const TextRealizationInputs& inputs) {
  PcbBoard board;
  PcbBoardText text;
  text.binding = *inputs.binding;
  text.layout = *inputs.layout;
  text.style = *inputs.style;
  text.placement = *inputs.owner_placement;
  board.text.emplace().push_back(std::move(text));
  std::string json;
  if (!write_pcb_board_json(board, json)) {
    authoring::authoring_invariant_failure("generated PCB text binding serializes");
  }
  base::JsonParseLimits limits;
  limits.max_depth = base::kJsonMaxSupportedDepth;
  auto value = base::parse_json(json, limits);
  if (!value) authoring::authoring_invariant_failure("generated PCB text binding serializes");
  JsonValue* texts = value->find("text");
  if (!texts || !texts->is_array() || texts->as_array().size() != 1 ||
      !texts->as_array().front().is_object()) {
    authoring::authoring_invariant_failure("binding object");
  }
  return std::move(texts->as_array().front().as_object());
}

JsonValue take(base::JsonObject& members, std::string_view name) {
  for (auto& [key, value] : members) {
    if (key == name) return std::move(value);
  }
  authoring::authoring_invariant_failure("generated PCB text carriers serialize to canonical JSON");
}

bool is_canonical_uuid_v7(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  const char variant = text[19];
  return text[14] == '7' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

}  // namespace

std::string build_text_realization_input(const TextRealizationInputs& inputs) {
  base::JsonObject members = text_members(inputs);
  JsonValue binding = take(members, "binding");
  if (!binding.is_object()) authoring::authoring_invariant_failure("binding object");
  const JsonValue* kind = binding.find("kind");
  if (kind && kind->is_string() &&
      (kind->as_string() == "component_designator" || kind->as_string() == "component_comment" ||
       kind->as_string() == "component_value")) {
    std::erase_if(binding.as_object(),
                  [](const auto& member) { return member.first == "comp_ref"; });
  }
  JsonValue style = take(members, "style");
  bool rewritten = false;
  if (const auto* truetype = std::get_if<gfx::GfxFontTrueType>(&inputs.style->font);
      truetype && truetype->file_uri && truetype->file_uri->starts_with("embed://") &&
      is_canonical_uuid_v7(std::string_view(*truetype->file_uri).substr(8))) {
    JsonValue* font = style.find("font");
    if (!font) authoring::authoring_invariant_failure("binding object");
    font->set("file_uri",
              JsonValue::string(inputs.exact_embedded_resource_digest
                                    ? "content:sha256:" +
                                          std::string(*inputs.exact_embedded_resource_digest)
                                    : std::string("content:unresolved-embedded-font")));
    rewritten = true;
  }
  const JsonValue document = JsonValue::object(
      {{"receipt_version", JsonValue::string("pcb.text_realization_input.v3")},
       {"binding", std::move(binding)},
       {"presented_text", JsonValue::string(std::string(inputs.presented_text))},
       {"layout", take(members, "layout")},
       {"style", std::move(style)},
       {"embedded_font_ref", JsonValue::boolean(rewritten)},
       {"owner_placement", take(members, "placement")},
       {"coordinate_frame", JsonValue::string(std::string(inputs.coordinate_frame))},
       {"generator_key", JsonValue::string(std::string(inputs.generator_key))},
       {"generator_version", JsonValue::string(std::string(inputs.generator_version.value_or("")))},
       {"exact_embedded_resource_digest",
        inputs.exact_embedded_resource_digest
            ? JsonValue::string(std::string(*inputs.exact_embedded_resource_digest))
            : JsonValue()},
       {"layer", JsonValue::string(std::string(inputs.layer))},
       {"occurrence_scoped", JsonValue::boolean(inputs.occurrence_scoped)}});
  auto digest = canonical_json_digest(document);
  if (!digest) {
    authoring::authoring_invariant_failure(
        "generated PCB text carriers serialize to canonical JSON");
  }
  std::string receipt = "sha256:" + *digest;
  if (!PcbRealizationInputFingerprint::check_pattern(receipt)) {
    authoring::authoring_invariant_failure("SHA-256 receipt has the generated carrier spelling");
  }
  return receipt;
}

}  // namespace pcb::text_receipt
