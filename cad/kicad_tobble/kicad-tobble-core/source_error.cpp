#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

#include <cstdio>
#include <utility>

namespace kicad {

std::string quote_snippet(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
          out += buffer;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string KicadSourceError::to_string() const {
  std::string out = message;
  if (location) {
    out += " at line " + std::to_string(location->line) + ", column " +
           std::to_string(location->column) + " (byte " + std::to_string(location->offset) + ")";
  }
  if (snippet) {
    out += " near " + quote_snippet(*snippet);
  }
  return out;
}

KicadSourceError KicadSourceError::with_snippet(std::string_view text) && {
  snippet = std::string(text);
  return std::move(*this);
}

KicadSourceError make_source_error(std::string message, std::optional<SourceLocation> location,
                                   std::uint8_t stage, std::uint8_t kind,
                                   std::optional<std::string> snippet) {
  return KicadSourceError{location, std::move(message), std::move(snippet), stage, kind};
}

}  // namespace kicad
