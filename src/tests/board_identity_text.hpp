#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace tarn::testing {

inline bool is_uuid_at(std::string_view text, std::size_t at) {
  if (at + 36 > text.size()) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = text[at + i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The board text with every identity replaced by the order of its first appearance: two imports
// of one source agree in this form, although each import makes new identities.
inline std::string without_identities(std::string_view text) {
  std::map<std::string, std::size_t, std::less<>> seen;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (is_uuid_at(text, i)) {
      const auto [at, added] = seen.emplace(std::string(text.substr(i, 36)), seen.size());
      out += "#" + std::to_string(at->second);
      i += 36;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace tarn::testing
