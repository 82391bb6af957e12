#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"

namespace kicad {
namespace {

// Length of the white space character at the start of `text`, 0 when there is none.
std::size_t leading_space_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x80) return (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) ? 1 : 0;
  const std::size_t length = lexer::utf8_sequence_length(text);
  if (length < 2) return 0;
  char32_t ch = 0;
  if (length == 2) ch = (char32_t(byte & 0x1F) << 6) | (text[1] & 0x3F);
  if (length == 3) {
    ch = (char32_t(byte & 0x0F) << 12) | (char32_t(text[1] & 0x3F) << 6) | (text[2] & 0x3F);
  }
  return lexer::is_non_ascii_whitespace(ch) ? length : 0;
}

std::size_t trailing_space_length(std::string_view text) {
  // Walk back to the start of the last character.
  if (text.empty()) return 0;
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const std::string_view last = text.substr(start);
  return leading_space_length(last) == last.size() ? last.size() : 0;
}

}  // namespace

std::string_view trim_unicode_whitespace_start(std::string_view text) {
  while (const std::size_t n = leading_space_length(text)) text.remove_prefix(n);
  return text;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  while (const std::size_t n = leading_space_length(text)) text.remove_prefix(n);
  while (const std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
  return text;
}

}  // namespace kicad
