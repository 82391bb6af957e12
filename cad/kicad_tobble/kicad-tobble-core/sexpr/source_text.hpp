#pragma once

#include <expected>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad::sexpr {

// KiCad source text must be UTF-8. Refuses any other byte sequence with "Source text is not
// valid UTF-8" located at the first offending byte (stage 0, kind 7), so that the readers
// never count columns or cut views through a broken character.
std::expected<void, KicadSourceError> check_source_utf8(std::string_view source);

// Location (line, column) of a byte offset, counted by the lexer's rules. Linear in the
// offset; meant for error paths.
SourceLocation locate_offset(std::string_view source, std::size_t offset);

}  // namespace kicad::sexpr
