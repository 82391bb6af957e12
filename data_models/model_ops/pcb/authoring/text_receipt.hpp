#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

// The receipt of a text realization's semantic inputs ("pcb.text_realization_input.v3"): what the
// geometry was made from, without generated identities, so that the same text re-imported gives
// the same receipt.
namespace pcb::text_receipt {

struct TextRealizationInputs {
  const PcbTextBinding* binding = nullptr;
  std::string_view presented_text;
  const GfxTextLayout* layout = nullptr;
  const GfxTextStyle* style = nullptr;
  const PcbPlacement2D* owner_placement = nullptr;
  std::string_view coordinate_frame;  // "board" or "footprint"
  std::string_view generator_key;
  std::optional<std::string_view> generator_version;
  // The hexadecimal SHA-256 of the embedded font the style refers to, when the caller found it.
  std::optional<std::string_view> exact_embedded_resource_digest;
  std::string_view layer;
  bool occurrence_scoped = false;
};

inline constexpr std::string_view kTextRealizationInputVersion = "pcb.text_realization_input.v3";

// The document a receipt is the digest of. It is never stored: it exists to be written as
// canonical JSON and hashed. The style already carries the embedded-font rewrite.
struct TextRealizationInput {
  PcbTextBinding binding;
  std::string coordinate_frame;
  bool embedded_font_ref = false;
  std::optional<std::string> exact_embedded_resource_digest;
  std::string generator_key;
  std::string generator_version;
  std::string layer;
  GfxTextLayout layout;
  bool occurrence_scoped = false;
  PcbPlacement2D owner_placement;
  std::string presented_text;
  std::string receipt_version{kTextRealizationInputVersion};
  GfxTextStyle style;

  // The RFC 8785 text of the document, with "comp_ref" left out of a component binding. Fails
  // only with the writer's error for a number that is not a finite double.
  base::Result<std::string> to_canonical_json() const;
};

// Fills the document from a text's inputs: copies the records and rewrites an "embed://" font
// reference to the content it names.
TextRealizationInput make_text_realization_input(const TextRealizationInputs& inputs);

// The 64 lower-case hexadecimal digits of the SHA-256 of the document's canonical text.
base::Result<std::string> text_realization_input_digest(const TextRealizationInput& record);

// "sha256:" and the 64 lower-case hexadecimal digits of the SHA-256 of the document's canonical
// JSON text. It does not fail: the records always serialize.
std::string build_text_realization_input(const TextRealizationInputs& inputs);

}  // namespace pcb::text_receipt
