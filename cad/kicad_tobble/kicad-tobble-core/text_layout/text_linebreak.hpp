#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/text_layout/text_block_layout.hpp"

namespace kicad {

// Like the block's own counts, the token and output bounds have no default.
struct LineBreakLimits {
  LineBreakLimits(const TextBlockLimits& block, std::uint64_t max_tokens,
                  std::uint64_t max_output_bytes)
      : block(block), max_tokens(max_tokens), max_output_bytes(max_output_bytes) {}

  TextBlockLimits block;
  std::uint64_t max_tokens;
  std::uint64_t max_output_bytes;
};

namespace text_linebreak {

// Wraps the request's text at spaces so that no line is wider than `column_width`, measuring
// with the same line layout that draws it; words and markup groups are never split and every
// line feed of the input is kept.
TextLayoutResult<std::string> break_lines(text::font_outline::FontBytes font,
                                          const TextBlockRequest& request, double column_width,
                                          const LineBreakLimits& limits);

// A token of a paragraph as a byte range into the whole text.
struct Token {
  std::size_t start = 0;
  std::size_t end = 0;
};
using WordGroup = std::vector<Token>;

std::optional<ByteSpanU> find_first_space(const std::vector<WordGroup>& groups,
                                          std::string_view text);
TextLayoutResult<std::string> finish_output(std::string text, std::uint64_t max_output_bytes);
TextLayoutError pending_space_overflow();

}  // namespace text_linebreak
}  // namespace kicad
