#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kicad {

// Justification codes: horizontal 0 left, 1 center, 2 right; vertical 0 top, 2 bottom;
// 3 on either axis when the text does not say.
struct TextJustify {
  std::uint8_t horizontal = 3;
  std::uint8_t vertical = 3;

  friend bool operator==(const TextJustify&, const TextJustify&) = default;
};

// The last word of an axis wins; other words ("mirror" among them) change nothing.
TextJustify parse_justify_words(const std::vector<std::string>& words);

}  // namespace kicad
