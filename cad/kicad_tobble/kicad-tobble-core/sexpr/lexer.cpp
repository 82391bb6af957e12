#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"

#include <array>
#include <cstring>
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

// The number grammar as a table-driven automaton over byte classes, so that a number costs one
// pass without data-dependent branches.
enum : std::uint8_t { kDigit = 0, kSign = 1, kDot = 2, kExp = 3, kOther = 4 };

constexpr std::array<std::uint8_t, 256> make_number_classes() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kOther);
  for (int c = '0'; c <= '9'; ++c) table[c] = kDigit;
  table['+'] = kSign;
  table['-'] = kSign;
  table['.'] = kDot;
  table['e'] = kExp;
  table['E'] = kExp;
  return table;
}

// States: 0 start, 1 sign, 2 whole digits, 3 "1.", 4 "." or sign then ".", 5 fraction digits,
// 6 exponent mark, 7 exponent sign, 8 exponent digits, 9 not a number.
constexpr std::uint8_t kNumberStates[10][5] = {
    // digit sign dot exp other
    {2, 1, 4, 9, 9},  // 0
    {2, 9, 4, 9, 9},  // 1
    {2, 9, 3, 6, 9},  // 2
    {5, 9, 9, 6, 9},  // 3
    {5, 9, 9, 9, 9},  // 4
    {5, 9, 9, 6, 9},  // 5
    {8, 7, 9, 9, 9},  // 6
    {8, 9, 9, 9, 9},  // 7
    {8, 9, 9, 9, 9},  // 8
    {9, 9, 9, 9, 9},  // 9
};

constexpr auto kNumberClasses = make_number_classes();

#if defined(__SSE2__)
// Classifies a number-like atom of 1 to 16 bytes, with sixteen readable bytes at `p`, from byte
// masks instead of a walk through the automaton.
[[gnu::always_inline]] inline TokenKind classify_short_number(const char* p, unsigned n) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto mask = [](__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); };
  const unsigned within = (1u << n) - 1u;
  const unsigned digits = mask(_mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)),
                                             _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)))) &
                          within;
  const unsigned signs = mask(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('+')),
                                           _mm_cmpeq_epi8(x, _mm_set1_epi8('-')))) &
                         within;
  const unsigned dots = mask(_mm_cmpeq_epi8(x, _mm_set1_epi8('.'))) & within;
  const unsigned exps = mask(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('e')),
                                          _mm_cmpeq_epi8(x, _mm_set1_epi8('E')))) &
                        within;
  const unsigned other = within & ~(digits | signs | dots | exps);
  const unsigned at_exp = static_cast<unsigned>(__builtin_ctz(exps | (1u << n)));
  const unsigned mantissa = (1u << at_exp) - 1u;
  const unsigned exponent = within & ~((2u << at_exp) - 1u);
  const unsigned mantissa_dots = dots & mantissa;
  const bool number = (other == 0) & ((exps & (exps - 1u)) == 0) &
                      (((signs & mantissa) & ~1u) == 0) &
                      (((signs & exponent) & ~(2u << at_exp)) == 0) &
                      ((mantissa_dots & (mantissa_dots - 1u)) == 0) & ((dots & exponent) == 0) &
                      ((digits & mantissa) != 0) & ((exps == 0) | ((digits & exponent) != 0));
  const bool fractional = (dots | exps) != 0;
  return number ? (fractional ? TokenKind::Float : TokenKind::Integer) : TokenKind::Symbol;
}
#endif

[[gnu::always_inline]] inline TokenKind classify_atom_inline(std::string_view text) {
  if (text.empty()) return TokenKind::Symbol;
  // Most atoms are keywords: anything not starting like a number is a symbol.
  if (kNumberClasses[static_cast<unsigned char>(text[0])] == kOther) return TokenKind::Symbol;
  std::uint8_t state = 0;
  for (const char ch : text) {
    state = kNumberStates[state][kNumberClasses[static_cast<unsigned char>(ch)]];
  }
  if (state == 2) return TokenKind::Integer;
  if (state == 3 || state == 5 || state == 8) return TokenKind::Float;
  return TokenKind::Symbol;
}

}  // namespace

TokenKind classify_atom(std::string_view text) { return classify_atom_inline(text); }

namespace {

// The lexing position, kept in locals while tokens are produced so that the compiler can hold
// it in registers (token stores could otherwise alias the lexer's own fields).
struct Cursor {
  std::size_t at = 0;
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  // Continuation bytes of multi-byte characters between line_start and at.
  std::size_t continuation = 0;
  // Set once a token has ended on the current line: a "#" is then an atom, not a comment.
  bool line_has_token = false;
};

inline void line_break(Cursor& c, std::size_t after) {
  ++c.line;
  c.line_start = after;
  c.continuation = 0;
  c.line_has_token = false;
}

// Length of the non-ASCII whitespace character at `at`, 0 when it is something else.
std::size_t non_ascii_space_length(std::string_view source, std::size_t at) {
  const std::string_view rest = source.substr(at);
  const std::size_t length = utf8_sequence_length(rest);
  if (length < 2 || !is_non_ascii_whitespace(decode_sequence(rest, length))) return 0;
  return length;
}

void skip_comment(std::string_view source, Cursor& c) {
  const char* const data = source.data();
  std::size_t at = c.at;
  std::size_t continuation = 0;
  while (at < source.size() && data[at] != '\n' && data[at] != '\r') {
    continuation += is_continuation(static_cast<unsigned char>(data[at]));
    ++at;
  }
  c.continuation += continuation;
  c.at = at;
}

// A quoted string from the quote at c.at; false when it is not terminated.
bool lex_string(std::string_view source, Cursor& c, Token& token) {
  const char* const data = source.data();
  const std::size_t size = source.size();
  const std::size_t start = c.at;
  std::size_t at = start + 1;
  for (;;) {
    at = find_string_stop(data, at, size);
    if (at >= size) return false;
    const char ch = data[at];
    if (static_cast<unsigned char>(ch) >= 0x80) {
      c.continuation += is_continuation(static_cast<unsigned char>(ch));
      ++at;
      continue;
    }
    if (ch == '"') {
      ++at;
      break;
    }
    if (ch == '\\') {
      ++at;
      if (at >= size) return false;
      const char escaped = data[at];
      if (escaped != '\n' && escaped != '\r') {
        c.continuation += is_continuation(static_cast<unsigned char>(escaped));
        ++at;
        continue;
      }
    }
    // A line break, escaped or not; CR LF counts once.
    if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n') ++at;
    ++at;
    line_break(c, at);
  }
  token.kind = TokenKind::QuotedString;
  token.text = source.substr(start, at - start);
  c.at = at;
  return true;
}

[[gnu::always_inline]] inline void lex_atom(std::string_view source, Cursor& c, Token& token) {
  const char* const data = source.data();
  const std::size_t size = source.size();
  const std::size_t start = c.at;
  std::size_t at = start;
  for (;;) {
    at = find_atom_stop(data, at, size);
    if (at >= size) break;
    const std::uint8_t stop = kAtomStops[static_cast<unsigned char>(data[at])];
    if (stop == 1) break;
    if (stop == 0) {  // a control character such as a vertical tab belongs to the atom
      ++at;
      continue;
    }
    const std::string_view rest = source.substr(at);
    const std::size_t length = utf8_sequence_length(rest);
    if (length == 0) {
      ++at;  // a malformed byte belongs to the atom as one character
      continue;
    }
    if (is_non_ascii_whitespace(decode_sequence(rest, length))) break;
    c.continuation += length - 1;
    at += length;
  }
  const std::size_t length = at - start;
  token.text = std::string_view(data + start, length);
#if defined(__SSE2__)
  if (length <= 16 && start + 16 <= size &&
      kNumberClasses[static_cast<unsigned char>(data[start])] != kOther) {
    token.kind = classify_short_number(data + start, static_cast<unsigned>(length));
  } else {
    token.kind = classify_atom_inline(token.text);
  }
#else
  token.kind = classify_atom_inline(token.text);
#endif
  c.at = at;
}

}  // namespace

std::size_t Lexer::fill(Token* out, std::size_t capacity) {
  if (finished_) return 0;
  const std::string_view source = source_;
  const char* const data = source.data();
  const std::size_t size = source.size();
  Cursor c{offset_, line_, line_start_, continuation_bytes_, line_has_token_};
  std::size_t produced = 0;
  while (produced < capacity) {
    for (;;) {
      if (c.at >= size) {
        finished_ = true;
        goto done;
      }
      const std::uint8_t gap = kGapClasses[static_cast<unsigned char>(data[c.at])];
      if (gap == kStart) break;
      if (gap == kBlank) {
        ++c.at;
      } else if (gap == kLineFeed) {
        ++c.at;
        line_break(c, c.at);
      } else if (gap == kCarriageReturn) {
        ++c.at;
        if (c.at < size && data[c.at] == '\n') ++c.at;
        line_break(c, c.at);
      } else if (gap == kHash) {
        if (c.line_has_token) break;
        skip_comment(source, c);
      } else {
        const std::size_t length = non_ascii_space_length(source, c.at);
        if (length == 0) break;
        c.at += length;
        c.continuation += length - 1;
      }
    }
    {
      Token& token = out[produced];
      token.location.offset = c.at;
      token.location.line = c.line;
      token.location.column = c.at - c.line_start - c.continuation + 1;
      const char first = data[c.at];
      if (first == '(' || first == ')') {
        token.kind = first == '(' ? TokenKind::OpenParen : TokenKind::CloseParen;
        token.text = std::string_view(data + c.at, 1);
        ++c.at;
      } else if (first == '"') {
        if (!lex_string(source, c, token)) {
          finished_ = true;
          error_ = make_source_error("Unterminated delimited string", token.location,
                                     source_stage::kLexer, source_kind::kUnterminatedString);
          goto done;
        }
      } else {
        lex_atom(source, c, token);
      }
      c.line_has_token = true;
      ++produced;
    }
  }
done:
  offset_ = c.at;
  line_ = c.line;
  line_start_ = c.line_start;
  continuation_bytes_ = c.continuation;
  line_has_token_ = c.line_has_token;
  return produced;
}

Step Lexer::advance(Token& token) {
  if (fill(&token, 1) == 1) return Step::Token;
  if (error_ && !error_returned_) {
    error_returned_ = true;
    return Step::Error;
  }
  return Step::End;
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
