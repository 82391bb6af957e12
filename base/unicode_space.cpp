#include "base/unicode_space.hpp"

namespace base {
namespace {

// Length of the White_Space character at the start of `text`, 0 when there is none. Every
// White_Space character is encoded in at most three bytes.
std::size_t leading_space_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x80) return is_unicode_white_space(byte) ? 1 : 0;
  const auto continuation = [&](std::size_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  char32_t ch = 0;
  std::size_t length = 0;
  if ((byte & 0xE0) == 0xC0 && continuation(1)) {
    ch = (char32_t(byte & 0x1F) << 6) | (text[1] & 0x3F);
    length = ch >= 0x80 ? 2 : 0;
  } else if ((byte & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
    ch = (char32_t(byte & 0x0F) << 12) | (char32_t(text[1] & 0x3F) << 6) | (text[2] & 0x3F);
    length = ch >= 0x800 ? 3 : 0;
  }
  return length != 0 && is_unicode_white_space(ch) ? length : 0;
}

std::size_t trailing_space_length(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 3 &&
         (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  const std::string_view last = text.substr(start);
  return leading_space_length(last) == last.size() ? last.size() : 0;
}

}  // namespace

bool is_unicode_white_space(char32_t ch) {
  return ch == ' ' || (ch >= 0x09 && ch <= 0x0D) || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F ||
         ch == 0x205F || ch == 0x3000;
}

std::string_view trim_unicode_whitespace_start(std::string_view text) {
  while (const std::size_t n = leading_space_length(text)) text.remove_prefix(n);
  return text;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  text = trim_unicode_whitespace_start(text);
  while (const std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
  return text;
}

}  // namespace base
