#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace kicad::sexpr {

inline constexpr std::uint64_t kNoByteBound = std::numeric_limits<std::uint64_t>::max();

// Decodes a QuotedString token's text (quotes included) into the text it stands for.
// Malformed escapes decode by forgiving rules and are never errors; the only failure is a
// decoded text longer than `max_bytes`, given back as no value for the caller to report.
std::optional<std::string> decode_string_token(std::string_view token_text,
                                               std::uint64_t max_bytes = kNoByteBound);

}  // namespace kicad::sexpr
