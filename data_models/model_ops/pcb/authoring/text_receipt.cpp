#include "data_models/model_ops/pcb/authoring/text_receipt.hpp"

#include <utility>

#include "base/json_parse.hpp"
#include "base/sha256.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/data_models/pcb/contracts/canonical_json.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_allocator.hpp"

namespace pcb::text_receipt {

namespace {

using base::JsonValue;

// The contract JSON forms of a text's binding, layout, style and placement, taken from the board
// writer itself so that the receipt and the board file cannot disagree: a one-text board is
// written and its text read back as a value.
base::Result<base::JsonObject> text_members(const TextRealizationInput& record) {
  PcbBoard board;
  PcbBoardText text;
  text.binding = record.binding;
  text.layout = record.layout;
  text.style = record.style;
  text.placement = record.owner_placement;
  board.text.emplace().push_back(std::move(text));
  std::string json;
  if (!write_pcb_board_json(board, json)) return base::fail("invalid float value");
  base::JsonParseLimits limits;
  limits.max_depth = base::kJsonMaxSupportedDepth;
  auto value = base::parse_json(json, limits);
  if (!value) return base::fail(value.error());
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

TextRealizationInput make_text_realization_input(const TextRealizationInputs& inputs) {
  TextRealizationInput record{
      .binding = *inputs.binding,
      .coordinate_frame = std::string(inputs.coordinate_frame),
      .embedded_font_ref = false,
      .exact_embedded_resource_digest =
          inputs.exact_embedded_resource_digest
              ? std::optional<std::string>(std::string(*inputs.exact_embedded_resource_digest))
              : std::nullopt,
      .generator_key = std::string(inputs.generator_key),
      .generator_version = std::string(inputs.generator_version.value_or("")),
      .layer = std::string(inputs.layer),
      .layout = *inputs.layout,
      .occurrence_scoped = inputs.occurrence_scoped,
      .owner_placement = *inputs.owner_placement,
      .presented_text = std::string(inputs.presented_text),
      .style = *inputs.style,
  };
  if (auto* truetype = std::get_if<gfx::GfxFontTrueType>(&record.style.font);
      truetype && truetype->file_uri && truetype->file_uri->starts_with("embed://") &&
      is_canonical_uuid_v7(std::string_view(*truetype->file_uri).substr(8))) {
    truetype->file_uri = record.exact_embedded_resource_digest
                             ? "content:sha256:" + *record.exact_embedded_resource_digest
                             : std::string("content:unresolved-embedded-font");
    record.embedded_font_ref = true;
  }
  return record;
}

base::Result<std::string> TextRealizationInput::to_canonical_json() const {
  auto members = text_members(*this);
  if (!members) return base::fail(std::move(members).error());
  JsonValue binding_value = take(*members, "binding");
  if (!binding_value.is_object()) authoring::authoring_invariant_failure("binding object");
  if (std::holds_alternative<PcbDesignatorBinding>(binding.as_variant()) ||
      std::holds_alternative<PcbCommentBinding>(binding.as_variant()) ||
      std::holds_alternative<PcbValueBinding>(binding.as_variant())) {
    std::erase_if(binding_value.as_object(),
                  [](const auto& member) { return member.first == "comp_ref"; });
  }
  const JsonValue document = JsonValue::object(
      {{"receipt_version", JsonValue::string(receipt_version)},
       {"binding", std::move(binding_value)},
       {"presented_text", JsonValue::string(presented_text)},
       {"layout", take(*members, "layout")},
       {"style", take(*members, "style")},
       {"embedded_font_ref", JsonValue::boolean(embedded_font_ref)},
       {"owner_placement", take(*members, "placement")},
       {"coordinate_frame", JsonValue::string(coordinate_frame)},
       {"generator_key", JsonValue::string(generator_key)},
       {"generator_version", JsonValue::string(generator_version)},
       {"exact_embedded_resource_digest", exact_embedded_resource_digest
                                              ? JsonValue::string(*exact_embedded_resource_digest)
                                              : JsonValue()},
       {"layer", JsonValue::string(layer)},
       {"occurrence_scoped", JsonValue::boolean(occurrence_scoped)}});
  return canonical_json_text(document);
}

base::Result<std::string> text_realization_input_digest(const TextRealizationInput& record) {
  auto text = record.to_canonical_json();
  if (!text) return base::fail(std::move(text).error());
  return base::sha256_hex(*text);
}

std::string build_text_realization_input(const TextRealizationInputs& inputs) {
  auto digest = text_realization_input_digest(make_text_realization_input(inputs));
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
