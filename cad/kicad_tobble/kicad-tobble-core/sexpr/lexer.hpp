#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad::lexer {

enum class TokenKind : std::uint8_t {
  OpenParen = 0,
  CloseParen = 1,
  Symbol = 2,
  QuotedString = 3,
  Integer = 4,
  Float = 5,
};

// One token: a view of its exact source characters (quotes included for strings) and the
// location of its first character.
struct Token {
  TokenKind kind = TokenKind::Symbol;
  std::string_view text;
  SourceLocation location;

  bool is_atom() const { return kind != TokenKind::OpenParen && kind != TokenKind::CloseParen; }
};

// What one step of the lexer produced.
enum class Step : std::uint8_t { Token, End, Error };

// Turns S-expression text into tokens without copying it. The source is borrowed and must
// outlive the lexer. Locations are kept incrementally: the column is derived from the byte
// distance to the line start minus the UTF-8 continuation bytes seen on the line, so only
// non-ASCII characters cost extra work.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source) {}

  // Hot-path form: fills `token` and returns Step::Token, or returns End, or Error (then
  // error() holds it). A finished lexer returns End forever.
  Step advance(Token& token);

  // Batch form: writes up to `capacity` tokens to `out` and returns how many. Fewer than
  // `capacity` means the lexer has finished, at the end of the source or at an error
  // (has_error() then tells, and error() holds it).
  std::size_t fill(Token* out, std::size_t capacity);

  // The error of the last advance() that returned Step::Error, or of a fill() that stopped.
  const KicadSourceError& error() const { return *error_; }
  bool has_error() const { return error_.has_value(); }

  std::string_view source() const { return source_; }
  std::uint64_t offset() const { return offset_; }
  std::uint64_t line() const { return line_; }
  std::uint64_t column() const { return offset_ - line_start_ - continuation_bytes_ + 1; }
  SourceLocation location() const { return {offset(), line(), column()}; }
  bool finished() const { return finished_; }

  // The character (code point) at the current offset; U+FFFD for a malformed sequence or
  // at the end of the source.
  char32_t current_char() const;

 private:
  std::string_view source_;
  std::size_t offset_ = 0;
  std::uint64_t line_ = 1;
  std::size_t line_start_ = 0;
  // Continuation bytes of multi-byte characters between line_start_ and offset_.
  std::size_t continuation_bytes_ = 0;
  // Set once a token has ended on the current line: a "#" is then an atom, not a comment.
  bool line_has_token_ = false;
  bool finished_ = false;
  bool error_returned_ = false;
  std::optional<KicadSourceError> error_;
};

// Exactly one token, end of input (no value), or the lexer's error.
std::expected<std::optional<Token>, KicadSourceError> next_token(Lexer& lexer);

// Classifies an atom's whole text by the number grammar: Integer, Float or Symbol.
TokenKind classify_atom(std::string_view text);

// Length of the UTF-8 sequence starting at `text[0]` if it is well formed, else 0.
std::size_t utf8_sequence_length(std::string_view text);

// True for the non-ASCII characters of the Unicode White_Space set.
bool is_non_ascii_whitespace(char32_t ch);

}  // namespace kicad::lexer
