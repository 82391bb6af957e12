#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_variables.hpp"

#include <locale.h>
#include <clocale>
#include <cwctype>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_budget.hpp"

namespace kicad {
namespace {

// Decodes one UTF-8 character; malformed bytes pass through as themselves (code point
// above the Unicode range marks them).
char32_t decode_utf8(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  auto cont = [&](std::size_t k) -> int {
    if (i + k >= text.size()) return -1;
    const auto b = static_cast<unsigned char>(text[i + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0x110000 + b0;
  }
  for (int k = 1; k < len; ++k) {
    const int c = cont(k);
    if (c < 0) {
      ++i;
      return 0x110000 + b0;
    }
    cp = (cp << 6) | static_cast<char32_t>(c);
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

void encode_utf8(char32_t cp, std::string& out) {
  if (cp >= 0x110000) {
    out.push_back(static_cast<char>(cp - 0x110000));
  } else if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

locale_t utf8_locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

template <class Map>
std::string map_case(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(map(static_cast<char32_t>(byte), out)));
      ++i;
      continue;
    }
    const char32_t cp = decode_utf8(text, i);
    if (cp >= 0x110000) {
      encode_utf8(cp, out);
      continue;
    }
    const char32_t mapped = map(cp, out);
    if (mapped != 0) encode_utf8(mapped, out);
  }
  return out;
}

}  // namespace

std::string utf8_to_lower(std::string_view text) {
  return map_case(text, [](char32_t cp, std::string&) -> char32_t {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    const locale_t locale = utf8_locale();
    if (locale == static_cast<locale_t>(0)) return cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
  });
}

std::string utf8_to_upper(std::string_view text) {
  return map_case(text, [](char32_t cp, std::string& out) -> char32_t {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    // The one common character whose upper case is two characters.
    if (cp == 0x00DF) {
      out += "SS";
      return 0;
    }
    const locale_t locale = utf8_locale();
    if (locale == static_cast<locale_t>(0)) return cp;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale));
  });
}

void insert_text_variable(TextVariableMap& map, std::string_view name, std::string_view value) {
  if (name.empty()) return;
  auto shared = std::make_shared<const std::string>(value);
  map.entries.insert_or_assign(std::string(name), shared);
  map.entries.insert_or_assign(utf8_to_lower(name), shared);
  map.entries.insert_or_assign(utf8_to_upper(name), shared);
}

std::optional<std::string_view> lookup_text_variable(const TextVariableMap& map,
                                                     std::string_view name) {
  auto it = map.entries.find(name);
  if (it == map.entries.end()) return std::nullopt;
  return std::string_view(*it->second);
}

TextVariableMap build_footprint_text_variables(const std::vector<FootprintPropertyText>& properties,
                                               const std::optional<std::string>& reference,
                                               const std::optional<std::string>& value) {
  TextVariableMap map;
  for (const auto& property : properties) {
    if (property.name == "Value" || property.name == "Reference") continue;
    insert_text_variable(map, property.name, property.value);
  }
  if (reference) insert_text_variable(map, "Reference", *reference);
  if (value) insert_text_variable(map, "Value", *value);
  return map;
}

PlotResult<std::string> expand_text_variables(std::string_view text, const TextVariableMap& map,
                                              const TextVariablePairs* pairs,
                                              std::uint64_t max_bytes) {
  std::string out;
  auto append = [&](std::string_view piece) -> bool {
    std::uint64_t total = 0;
    if (__builtin_add_overflow(static_cast<std::uint64_t>(out.size()),
                               static_cast<std::uint64_t>(piece.size()), &total) ||
        total > max_bytes) {
      return false;
    }
    out.append(piece);
    return true;
  };
  auto overflow = [] {
    return std::unexpected(plot_error(kRetainedTextMessage, source_kind::kLimit));
  };
  if (text.find("${") == std::string_view::npos) {
    if (!append(text)) return overflow();
    return out;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find("${", pos);
    if (open == std::string_view::npos) {
      if (!append(text.substr(pos))) return overflow();
      break;
    }
    const std::size_t close = text.find('}', open + 2);
    if (close == std::string_view::npos) {
      if (!append(text.substr(pos))) return overflow();
      break;
    }
    const std::string_view name = text.substr(open + 2, close - open - 2);
    if (name.empty()) {
      if (!append(text.substr(pos, close + 1 - pos))) return overflow();
      pos = close + 1;
      continue;
    }
    if (!append(text.substr(pos, open - pos))) return overflow();
    std::optional<std::string_view> found;
    if (pairs != nullptr) {
      for (auto it = pairs->rbegin(); it != pairs->rend(); ++it) {
        if (it->first == name) {
          found = it->second;
          break;
        }
      }
    }
    if (!found) found = lookup_text_variable(map, name);
    if (!append(found ? *found : text.substr(open, close + 1 - open))) return overflow();
    pos = close + 1;
  }
  return out;
}

}  // namespace kicad
