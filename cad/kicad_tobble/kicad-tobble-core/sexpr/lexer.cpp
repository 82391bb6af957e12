#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"

#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kicad::lexer {
namespace {

// Byte classes between tokens.
enum : std::uint8_t {
  kStart = 0,  // starts a token
  kBlank = 1,  // space, tab, vertical tab, form feed
  kLineFeed = 2,
  kCarriageReturn = 3,
  kHash = 4,
  kHigh = 5,  // first byte of a non-ASCII character
};

constexpr std::array<std::uint8_t, 256> make_gap_classes() {
  std::array<std::uint8_t, 256> table{};
  table[' '] = kBlank;
  table['\t'] = kBlank;
  table['\v'] = kBlank;
  table['\f'] = kBlank;
  table['\n'] = kLineFeed;
  table['\r'] = kCarriageReturn;
  table['#'] = kHash;
  for (int b = 0x80; b < 0x100; ++b) table[b] = kHigh;
  return table;
}

// Bytes that may end an atom: 1 ends it for sure, 2 needs the character decoded (non-ASCII
// whitespace ends an atom, other characters do not). A vertical tab does not end an atom.
constexpr std::array<std::uint8_t, 256> make_atom_stops() {
  std::array<std::uint8_t, 256> table{};
  for (const char ch : {'\t', '\n', '\f', '\r', ' ', '(', ')'}) {
    table[static_cast<unsigned char>(ch)] = 1;
  }
  for (int b = 0x80; b < 0x100; ++b) table[b] = 2;
  return table;
}

// Bytes that need attention inside a quoted string.
constexpr std::array<bool, 256> make_string_stops() {
  std::array<bool, 256> table{};
  table['"'] = true;
  table['\\'] = true;
  table['\n'] = true;
  table['\r'] = true;
  return table;
}

constexpr auto kGapClasses = make_gap_classes();
constexpr auto kAtomStops = make_atom_stops();
constexpr auto kStringStops = make_string_stops();

inline bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

inline bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

char32_t decode_sequence(std::string_view text, std::size_t length) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  switch (length) {
    case 1:
      return b0;
    case 2:
      return (char32_t(b0 & 0x1F) << 6) | (static_cast<unsigned char>(text[1]) & 0x3F);
    case 3:
      return (char32_t(b0 & 0x0F) << 12) |
             (char32_t(static_cast<unsigned char>(text[1]) & 0x3F) << 6) |
             (static_cast<unsigned char>(text[2]) & 0x3F);
    case 4:
      return (char32_t(b0 & 0x07) << 18) |
             (char32_t(static_cast<unsigned char>(text[1]) & 0x3F) << 12) |
             (char32_t(static_cast<unsigned char>(text[2]) & 0x3F) << 6) |
             (static_cast<unsigned char>(text[3]) & 0x3F);
    default:
      return 0xFFFD;
  }
}

// First offset at or after `at` holding a byte that may end an atom: below 0x21, "(", ")" or
// any non-ASCII byte. Sixteen bytes at a time where the buffer allows.
inline std::size_t find_atom_stop(const char* data, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(0x21);  // signed compare also catches bytes >= 0x80
  const __m128i open = _mm_set1_epi8('(');
  const __m128i close = _mm_set1_epi8(')');
  while (at + 16 <= size) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hit = _mm_or_si128(
        _mm_cmplt_epi8(x, limit), _mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, close)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
    at += 16;
  }
#endif
  while (at < size) {
    const auto byte = static_cast<unsigned char>(data[at]);
    if (byte < 0x21 || byte >= 0x80 || byte == '(' || byte == ')') return at;
    ++at;
  }
  return size;
}

// First offset at or after `at` holding a quote, backslash, LF, CR or non-ASCII byte.
inline std::size_t find_string_stop(const char* data, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  while (at + 16 <= size) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
        _mm_or_si128(_mm_cmpeq_epi8(x, line_feed), _mm_cmpeq_epi8(x, carriage_return)));
    const unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(hit)) | static_cast<unsigned>(_mm_movemask_epi8(x));
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
    at += 16;
  }
#endif
  while (at < size) {
    const auto byte = static_cast<unsigned char>(data[at]);
    if (byte >= 0x80 || kStringStops[byte]) return at;
    ++at;
  }
  return size;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(static_cast<unsigned char>(text[i]))) return 0;
  }
  const char32_t ch = decode_sequence(text, length);
  if ((length == 3 && (ch < 0x800 || (ch >= 0xD800 && ch <= 0xDFFF))) ||
      (length == 4 && (ch < 0x10000 || ch > 0x10FFFF))) {
    return 0;
  }
  return length;
}

bool is_non_ascii_whitespace(char32_t ch) {
  return ch == 0x85 || ch == 0xA0 || ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) ||
         ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

char32_t Lexer::current_char() const {
  const std::string_view rest = source_.substr(std::min(offset_, source_.size()));
  const std::size_t length = utf8_sequence_length(rest);
  if (length == 0) return 0xFFFD;
  return decode_sequence(rest, length);
}

namespace {

[[gnu::always_inline]] inline TokenKind classify_atom_inline(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return TokenKind::Symbol;
  // Most atoms are keywords: anything not starting like a number is a symbol.
  const char lead = text[0];
  if (!(is_digit(lead) || lead == '-' || lead == '.' || lead == '+')) return TokenKind::Symbol;
  std::size_t i = 0;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t whole_digits = 0;
  while (i < n && is_digit(text[i])) {
    ++i;
    ++whole_digits;
  }
  bool fractional = false;
  std::size_t fraction_digits = 0;
  if (i < n && text[i] == '.') {
    fractional = true;
    ++i;
    while (i < n && is_digit(text[i])) {
      ++i;
      ++fraction_digits;
    }
  }
  if (whole_digits == 0 && fraction_digits == 0) return TokenKind::Symbol;
  bool exponent = false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && is_digit(text[i])) {
      ++i;
      ++exponent_digits;
    }
    if (exponent_digits == 0) return TokenKind::Symbol;
  }
  if (i != n) return TokenKind::Symbol;
  return (fractional || exponent) ? TokenKind::Float : TokenKind::Integer;
}

}  // namespace

TokenKind classify_atom(std::string_view text) { return classify_atom_inline(text); }

void Lexer::count_line_break(std::size_t after) {
  ++line_;
  line_start_ = after;
  continuation_bytes_ = 0;
  line_has_token_ = false;
}

// Steps over one non-ASCII character at offset_ when it is whitespace.
bool Lexer::skip_non_ascii_whitespace() {
  const std::string_view rest = source_.substr(offset_);
  const std::size_t length = utf8_sequence_length(rest);
  if (length < 2 || !is_non_ascii_whitespace(decode_sequence(rest, length))) return false;
  offset_ += length;
  continuation_bytes_ += length - 1;
  return true;
}

void Lexer::skip_comment() {
  const char* const data = source_.data();
  const std::size_t size = source_.size();
  std::size_t at = offset_;
  std::size_t continuation = 0;
  while (at < size && data[at] != '\n' && data[at] != '\r') {
    continuation += is_continuation(static_cast<unsigned char>(data[at]));
    ++at;
  }
  continuation_bytes_ += continuation;
  offset_ = at;
}

Step Lexer::fail_unterminated(const SourceLocation& at) {
  finished_ = true;
  error_ = make_source_error("Unterminated delimited string", at, source_stage::kLexer,
                             source_kind::kUnterminatedString);
  return Step::Error;
}

Step Lexer::lex_string(Token& token) {
  const char* const data = source_.data();
  const std::size_t size = source_.size();
  std::size_t at = offset_ + 1;
  std::size_t continuation = continuation_bytes_;
  for (;;) {
    at = find_string_stop(data, at, size);
    if (at >= size) return fail_unterminated(token.location);
    const char ch = data[at];
    if (static_cast<unsigned char>(ch) >= 0x80) {
      continuation += is_continuation(static_cast<unsigned char>(ch));
      ++at;
      continue;
    }
    if (ch == '"') {
      ++at;
      break;
    }
    if (ch == '\\') {
      ++at;
      if (at >= size) return fail_unterminated(token.location);
      const char escaped = data[at];
      if (escaped != '\n' && escaped != '\r') {
        continuation += is_continuation(static_cast<unsigned char>(escaped));
        ++at;
        continue;
      }
    }
    // A line break, escaped or not; CR LF counts once.
    if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n') ++at;
    ++at;
    continuation_bytes_ = 0;
    count_line_break(at);
    continuation = 0;
  }
  continuation_bytes_ = continuation;
  token.kind = TokenKind::QuotedString;
  token.text = source_.substr(offset_, at - offset_);
  offset_ = at;
  return Step::Token;
}

void Lexer::lex_atom(Token& token) {
  const char* const data = source_.data();
  const std::size_t size = source_.size();
  std::size_t at = offset_;
  for (;;) {
    at = find_atom_stop(data, at, size);
    if (at >= size) break;
    const std::uint8_t stop = kAtomStops[static_cast<unsigned char>(data[at])];
    if (stop == 1) break;
    if (stop == 0) {  // a control character such as a vertical tab belongs to the atom
      ++at;
      continue;
    }
    const std::string_view rest = source_.substr(at);
    const std::size_t length = utf8_sequence_length(rest);
    if (length == 0) {
      ++at;  // a malformed byte belongs to the atom as one character
      continue;
    }
    if (is_non_ascii_whitespace(decode_sequence(rest, length))) break;
    continuation_bytes_ += length - 1;
    at += length;
  }
  token.text = source_.substr(offset_, at - offset_);
  token.kind = classify_atom_inline(token.text);
  offset_ = at;
}

Step Lexer::advance(Token& token) {
  if (finished_) return Step::End;
  const char* const data = source_.data();
  const std::size_t size = source_.size();
  // The position is kept in a local and the fields are written one by one: storing them
  // separately and loading them as one wide location record stalls store forwarding.
  std::size_t at = offset_;
  for (;;) {
    if (at >= size) {
      offset_ = at;
      finished_ = true;
      return Step::End;
    }
    const std::uint8_t gap = kGapClasses[static_cast<unsigned char>(data[at])];
    if (gap == kStart) break;
    if (gap == kBlank) {
      ++at;
      continue;
    }
    if (gap == kLineFeed || gap == kCarriageReturn) {
      ++at;
      if (gap == kCarriageReturn && at < size && data[at] == '\n') ++at;
      count_line_break(at);
      continue;
    }
    offset_ = at;
    if (gap == kHash) {
      if (line_has_token_) break;
      skip_comment();
    } else if (!skip_non_ascii_whitespace()) {
      break;
    }
    at = offset_;
  }
  offset_ = at;
  token.location.offset = at;
  token.location.line = line_;
  token.location.column = at - line_start_ - continuation_bytes_ + 1;
  const char first = data[at];
  if (first == '(' || first == ')') {
    token.kind = first == '(' ? TokenKind::OpenParen : TokenKind::CloseParen;
    token.text = std::string_view(data + at, 1);
    offset_ = at + 1;
  } else if (first == '"') {
    if (lex_string(token) == Step::Error) return Step::Error;
  } else {
    lex_atom(token);
  }
  line_has_token_ = true;
  return Step::Token;
}

std::expected<std::optional<Token>, KicadSourceError> next_token(Lexer& lexer) {
  Token token;
  switch (lexer.advance(token)) {
    case Step::Token:
      return token;
    case Step::End:
      return std::nullopt;
    case Step::Error:
      break;
  }
  return std::unexpected(lexer.error());
}

}  // namespace kicad::lexer
