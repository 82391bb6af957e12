#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

#include "base/unicode_space.hpp"

namespace kicad {

std::string_view trim_unicode_whitespace_start(std::string_view text) {
  return base::trim_unicode_whitespace_start(text);
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  return base::trim_unicode_whitespace(text);
}

}  // namespace kicad
