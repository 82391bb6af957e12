#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// "sha256:" and the 64 lower-case hexadecimal digits of the SHA-256 of the document's canonical
// JSON text. It does not fail: the records always serialize.
std::string build_text_realization_input(const TextRealizationInputs& inputs);

}  // namespace pcb::text_receipt
