#include "cad/kicad_tobble/kicad-tobble-core/sexpr/source_text.hpp"

#include <simdjson.h>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"

namespace kicad::sexpr {

SourceLocation locate_offset(std::string_view source, std::size_t offset) {
  SourceLocation at{0, 1, 1};
  std::size_t i = 0;
  const std::size_t end = std::min(offset, source.size());
  while (i < end) {
    const char ch = source[i];
    if (ch == '\n' || ch == '\r') {
      i += (ch == '\r' && i + 1 < end && source[i + 1] == '\n') ? 2 : 1;
      ++at.line;
      at.column = 1;
      continue;
    }
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++at.column;
    ++i;
  }
  at.offset = end;
  return at;
}

std::expected<void, KicadSourceError> check_source_utf8(std::string_view source) {
  if (simdjson::validate_utf8(source.data(), source.size())) return {};
  std::size_t i = 0;
  while (i < source.size()) {
    const std::size_t length = lexer::utf8_sequence_length(source.substr(i));
    if (length == 0) break;
    i += length;
  }
  return std::unexpected(make_source_error("Source text is not valid UTF-8",
                                           locate_offset(source, i), source_stage::kLexer,
                                           source_kind::kInvalidValue));
}

}  // namespace kicad::sexpr
