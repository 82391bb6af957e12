#include "data_models/data_models/gfx/contracts/gfx_records.hpp"

namespace gfx {

namespace {

bool is_upper_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The whole text is "#" and eight upper-case hexadecimal digits: exactly what the anchored
// pattern accepts (a trailing line feed included in the refusals).
bool matches_argb(std::string_view text) {
  if (text.size() != 9 || text[0] != '#') return false;
  for (char c : text.substr(1)) {
    if (!is_upper_hex_digit(c)) return false;
  }
  return true;
}

}  // namespace

base::Result<GfxArgbColor> GfxArgbColor::try_from(std::string_view text) {
  if (!matches_argb(text)) {
    return base::fail("doesn't match pattern \"" + std::string(kPattern) + "\"");
  }
  return GfxArgbColor(std::string(text));
}

}  // namespace gfx
