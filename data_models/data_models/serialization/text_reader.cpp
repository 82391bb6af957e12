#include "data_models/data_models/serialization/text_reader.hpp"

#include <climits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/utf8.hpp"

namespace serialization {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether any byte of the word is zero (exact for the word as a whole).
constexpr std::uint64_t zero_byte(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }

// Eight bytes of a string that need no look: no quote, no backslash, no control character and
// nothing outside ASCII. A word that might hold one of them is looked at byte by byte.
bool plain_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  const std::uint64_t quote = zero_byte(w ^ (kOnes * '"'));
  const std::uint64_t backslash = zero_byte(w ^ (kOnes * '\\'));
  const std::uint64_t control = (w - kOnes * 0x20) & ~w & kHighs;
  return ((quote | backslash | control | w) & kHighs) == 0;
}

// The length of the well-formed UTF-8 sequence that starts at `p` (a byte of 0x80 or above), or
// 0 when it is not one: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence(const char* p, const char* end) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(p[k]); };
  const unsigned char lead = b(0);
  const std::size_t left = static_cast<std::size_t>(end - p);
  const auto continuation = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && b(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool read_hex4(const char*& p, const char* end, char32_t& unit) {
  if (end - p < 4) return false;
  unit = 0;
  for (int k = 0; k < 4; ++k) {
    const int digit = hex_value(p[k]);
    if (digit < 0) return false;
    unit = unit * 16 + static_cast<char32_t>(digit);
  }
  p += 4;
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool TextReader::read_null() {
  skip_whitespace();
  if (end_ - p_ < 4 || std::memcmp(p_, "null", 4) != 0) return false;
  p_ += 4;
  return true;
}

bool TextReader::read_bool(bool& value) {
  skip_whitespace();
  if (end_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
    p_ += 4;
    value = true;
    return true;
  }
  if (end_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
    p_ += 5;
    value = false;
    return true;
  }
  return false;
}

bool TextReader::read_number(std::string_view& token) {
  skip_whitespace();
  const char* start = p_;
  if (p_ < end_ && *p_ == '-') ++p_;
  if (p_ == end_) return false;
  if (*p_ == '0') {
    ++p_;
  } else if (*p_ >= '1' && *p_ <= '9') {
    while (p_ < end_ && is_digit(*p_)) ++p_;
  } else {
    return false;
  }
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  // A digit straight after the number ("01") is no JSON number.
  if (p_ < end_ && is_digit(*p_)) return false;
  token = std::string_view(start, static_cast<std::size_t>(p_ - start));
  return true;
}

namespace {

// How many of the eight bytes of `w` (first byte lowest) are decimal digits before the first
// byte that is not one.
int leading_digits(std::uint64_t w) {
  const std::uint64_t high = kOnes * 0xF0;
  const std::uint64_t zeros = kOnes * '0';
  const std::uint64_t other = ((w & high) ^ zeros) | (((w + kOnes * 6) & high) ^ zeros);
  return other == 0 ? 8 : __builtin_ctzll(other) / 8;
}

// The value of the first `count` bytes of `w` (1 to 8 decimal digits, first byte lowest).
std::uint64_t digits_value(std::uint64_t w, int count) {
  const std::uint64_t zeros = kOnes * '0';
  // The digits move to the top of the word behind leading zero digits.
  if (count < 8) w = (w << (8 * (8 - count))) | (zeros >> (8 * count));
  w -= zeros;
  w = (w * 10) + (w >> 8);
  constexpr std::uint64_t kMask = 0x000000FF000000FF;
  constexpr std::uint64_t kMul1 = 100 + (1000000ULL << 32);
  constexpr std::uint64_t kMul2 = 1 + (10000ULL << 32);
  return (((w & kMask) * kMul1) + (((w >> 16) & kMask) * kMul2)) >> 32;
}

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

}  // namespace

bool TextReader::read_int64(std::int64_t& value) {
  skip_whitespace();
  const char* q = p_;
  const bool negative = q < end_ && *q == '-';
  if (negative) ++q;
  if (q == end_ || !is_digit(*q)) return false;
  std::uint64_t magnitude = 0;
  int digits = 0;
  if (*q == '0') {
    ++q;
  } else {
    // Up to eight digits at a time while eight bytes are left to look at.
    while (end_ - q >= 8) {
      std::uint64_t w;
      std::memcpy(&w, q, sizeof w);
      const int count = leading_digits(w);
      if (count == 0) break;
      if ((digits += count) > 19) return false;
      magnitude = magnitude * kPowersOfTen[count] + digits_value(w, count);
      q += count;
      if (count < 8) break;
    }
    while (q < end_ && is_digit(*q)) {
      if (++digits > 19) return false;
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(*q - '0');
      ++q;
    }
  }
  // A fraction, an exponent or a leading zero makes no integer of this road.
  if (q < end_ && (is_digit(*q) || *q == '.' || *q == 'e' || *q == 'E')) return false;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
  if (magnitude > kMax + (negative ? 1 : 0)) return false;
  value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  p_ = q;
  return true;
}

bool TextReader::read_int64_pair(std::int64_t& x, std::int64_t& y) {
  const char* const start = p_;
  if (consume('[') && read_int64(x) && consume(',') && read_int64(y) && consume(']')) return true;
  p_ = start;
  return false;
}

bool TextReader::match_tag_only_object(std::string_view name, std::string_view text) {
  const char* const start = p_;
  if (consume('{') && match_string(name) && consume(':') && match_string(text) && consume('}')) {
    return true;
  }
  p_ = start;
  return false;
}

bool TextReader::match_string(std::string_view text) {
  skip_whitespace();
  const std::size_t size = text.size();
  if (static_cast<std::size_t>(end_ - p_) < size + 2 || p_[0] != '"' || p_[size + 1] != '"') {
    return false;
  }
  // Names and literals are short: a plain loop beats a call.
  for (std::size_t i = 0; i < size; ++i) {
    if (p_[i + 1] != text[i]) return false;
  }
  p_ += size + 2;
  return true;
}

std::optional<std::string_view> TextReader::peek_plain_string(std::size_t size) {
  skip_whitespace();
  if (static_cast<std::size_t>(end_ - p_) < size + 2 || p_[0] != '"' || p_[size + 1] != '"') {
    return std::nullopt;
  }
  return std::string_view(p_ + 1, size);
}

void TextReader::take_plain_string(std::size_t size) { p_ += size + 2; }

bool TextReader::match_member(bool first, std::string_view name) {
  const char* const start = p_;
  skip_whitespace();
  if (!first) {
    if (p_ == end_ || *p_ != ',') {
      p_ = start;
      return false;
    }
    ++p_;
  }
  if (!match_string(name) || !consume(':')) {
    p_ = start;
    return false;
  }
  return true;
}

bool TextReader::read_string(std::string_view& text) {
  skip_whitespace();
  if (p_ == end_ || *p_ != '"') return false;
  const char* start = ++p_;
  while (true) {
    while (end_ - p_ >= 8 && plain_word(p_)) p_ += 8;
    if (p_ == end_) return false;
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      text = std::string_view(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return true;
    }
    if (c == '\\') return decode_escaped(start, text);
    if (c < 0x20) return false;
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence(p_, end_);
      if (length == 0) return false;
      p_ += length;
    } else {
      ++p_;
    }
  }
}

// The rest of a string from its first backslash on, decoded into the scratch buffer.
bool TextReader::decode_escaped(const char* start, std::string_view& text) {
  scratch_.assign(start, p_);
  while (true) {
    if (p_ == end_) return false;
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      text = scratch_;
      return true;
    }
    if (c < 0x20) return false;
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence(p_, end_);
      if (length == 0) return false;
      scratch_.append(p_, length);
      p_ += length;
      continue;
    }
    if (c != '\\') {
      scratch_.push_back(static_cast<char>(c));
      ++p_;
      continue;
    }
    if (++p_ == end_) return false;
    const char escape = *p_++;
    switch (escape) {
      case '"':
      case '\\':
      case '/':
        scratch_.push_back(escape);
        break;
      case 'b':
        scratch_.push_back('\b');
        break;
      case 'f':
        scratch_.push_back('\f');
        break;
      case 'n':
        scratch_.push_back('\n');
        break;
      case 'r':
        scratch_.push_back('\r');
        break;
      case 't':
        scratch_.push_back('\t');
        break;
      case 'u': {
        char32_t unit = 0;
        if (!read_hex4(p_, end_, unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          char32_t low = 0;
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
          p_ += 2;
          if (!read_hex4(p_, end_, low) || low < 0xDC00 || low > 0xDFFF) return false;
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        base::append_utf8(scratch_, unit);
        break;
      }
      default:
        return false;
    }
  }
}

bool TextReader::begin_object() { return consume('{') && open(); }

TextReader::Step TextReader::next_member(bool first, std::string_view& name) {
  skip_whitespace();
  if (p_ == end_) return Step::fault;
  if (*p_ == '}') {
    ++p_;
    --depth_;
    return Step::end;
  }
  if (!first) {
    if (*p_ != ',') return Step::fault;
    ++p_;
  }
  if (!read_string(name) || !consume(':')) return Step::fault;
  return Step::item;
}

bool TextReader::begin_array() { return consume('[') && open(); }

TextReader::Step TextReader::next_element(bool first) {
  skip_whitespace();
  if (p_ == end_) return Step::fault;
  if (*p_ == ']') {
    ++p_;
    --depth_;
    return Step::end;
  }
  if (!first) {
    if (*p_ != ',') return Step::fault;
    ++p_;
  }
  return Step::item;
}

bool TextReader::skip_value() {
  switch (peek()) {
    case 'n':
      return read_null();
    case 't':
    case 'f': {
      bool flag = false;
      return read_bool(flag);
    }
    case '"': {
      std::string_view text;
      return read_string(text);
    }
    case '[': {
      if (!begin_array()) return false;
      for (bool first = true;; first = false) {
        const Step step = next_element(first);
        if (step == Step::end) return true;
        if (step == Step::fault || !skip_value()) return false;
      }
    }
    case '{': {
      if (!begin_object()) return false;
      for (bool first = true;; first = false) {
        std::string_view name;
        const Step step = next_member(first, name);
        if (step == Step::end) return true;
        if (step == Step::fault || !skip_value()) return false;
      }
    }
    default: {
      std::string_view token;
      return read_number(token);
    }
  }
}

std::optional<std::string_view> TextReader::find_string_member(std::string_view wanted) {
  const char* const start = p_;
  const int depth = depth_;
  std::optional<std::string_view> found;
  if (begin_object()) {
    for (bool first = true;; first = false) {
      // The member is looked for by its plain name first: unions mostly write their tag first.
      if (match_member(first, wanted)) {
        std::string_view text;
        if (read_string(text)) found = text;
        break;
      }
      std::string_view name;
      if (next_member(first, name) != Step::item) break;
      if (name == wanted) {
        std::string_view text;
        if (read_string(text)) found = text;
        break;
      }
      if (!skip_value()) break;
    }
  }
  p_ = start;
  depth_ = depth;
  return found;
}

std::optional<std::string_view> TextReader::first_member_name() {
  const char* const start = p_;
  const int depth = depth_;
  std::optional<std::string_view> found;
  std::string_view name;
  if (begin_object() && next_member(true, name) == Step::item) found = name;
  p_ = start;
  depth_ = depth;
  return found;
}

namespace {

// The state of the structure count of an array: strings passed over, brackets and braces
// counted, commas of the array itself counted.
struct StructureCount {
  bool in_string = false;
  bool escaped = false;  // the previous byte was a backslash inside a string
  int depth = 0;
  std::size_t commas = 0;

  // Takes one byte; true when it closes the array.
  bool take(char c) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      return false;
    }
    switch (c) {
      case '"':
        in_string = true;
        return false;
      case ',':
        if (depth == 1) ++commas;
        return false;
      case '[':
      case '{':
        ++depth;
        return false;
      case ']':
      case '}':
        return --depth == 0;
      default:
        return false;
    }
  }
};

#if defined(__SSE2__)
// One bit per byte of a 64-byte block: the bytes equal to `c`.
std::uint64_t block_equal(const __m128i (&block)[4], char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const auto lane =
        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block[k], wanted)));
    bits |= std::uint64_t{lane} << (16 * k);
  }
  return bits;
}

// Bit i is the parity of the bits 0 to i: inside a string after its opening quote.
std::uint64_t prefix_parity(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}
#endif

}  // namespace

std::optional<std::size_t> TextReader::remaining_elements() {
  // Structure only, from inside the array: the elements are read (and checked) afterwards.
  StructureCount count;
  count.depth = 1;
  const char* q = p_;
#if defined(__SSE2__)
  // Blocks of 64 bytes without a backslash are judged as bit masks; the others byte by byte.
  while (end_ - q >= 64) {
    __m128i block[4];
    for (int k = 0; k < 4; ++k) {
      block[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
    }
    if (count.escaped || block_equal(block, '\\') != 0) {
      for (const char* end = q + 64; q < end; ++q) {
        if (count.take(*q)) return count.commas;
      }
      continue;
    }
    const std::uint64_t quotes = block_equal(block, '"');
    const std::uint64_t inside = prefix_parity(quotes) ^ (count.in_string ? ~std::uint64_t{0} : 0);
    __m128i folded[4];
    for (int k = 0; k < 4; ++k) {
      // '[' and '{' fold onto 0x5B, ']' and '}' onto 0x5D.
      folded[k] = _mm_and_si128(block[k], _mm_set1_epi8(static_cast<char>(0xDF)));
    }
    const std::uint64_t opens = block_equal(folded, 0x5B) & ~inside;
    const std::uint64_t closes = block_equal(folded, 0x5D) & ~inside;
    const std::uint64_t commas = block_equal(block, ',') & ~inside;
    count.in_string = (inside >> 63) != 0;
    q += 64;
    // A block whose closes cannot bring the depth down to 1 holds no comma of the array and
    // not its end: only the depth moves.
    const int closed = __builtin_popcountll(closes);
    if (count.depth - closed >= 2) {
      count.depth += __builtin_popcountll(opens) - closed;
      continue;
    }
    for (std::uint64_t marks = opens | closes | commas; marks != 0; marks &= marks - 1) {
      const std::uint64_t bit = marks & (0 - marks);
      if (bit & opens) {
        ++count.depth;
      } else if (bit & closes) {
        if (--count.depth == 0) return count.commas;
      } else if (count.depth == 1) {
        ++count.commas;
      }
    }
  }
#endif
  for (; q < end_; ++q) {
    if (count.take(*q)) return count.commas;
  }
  return std::nullopt;
}

bool TextReader::read_json_value(base::JsonValue& out) {
  switch (peek()) {
    case 'n':
      out = base::JsonValue();
      return read_null();
    case 't':
    case 'f': {
      bool flag = false;
      if (!read_bool(flag)) return false;
      out = base::JsonValue::boolean(flag);
      return true;
    }
    case '"': {
      std::string_view text;
      if (!read_string(text)) return false;
      out = base::JsonValue::string(std::string(text));
      return true;
    }
    case '[':
      return read_json_array(out);
    case '{':
      return read_json_object(out);
    default: {
      std::string_view token;
      if (!read_number(token)) return false;
      out = base::JsonValue::number_text(std::string(token));
      return true;
    }
  }
}

bool TextReader::read_json_array(base::JsonValue& out) {
  if (!begin_array()) return false;
  base::JsonArray elements;
  for (bool first = true;; first = false) {
    const Step step = next_element(first);
    if (step == Step::end) break;
    if (step == Step::fault) return false;
    elements.emplace_back();
    if (!read_json_value(elements.back())) return false;
  }
  out = base::JsonValue::array(std::move(elements));
  return true;
}

bool TextReader::read_json_object(base::JsonValue& out) {
  if (!begin_object()) return false;
  base::JsonObject members;
  // Names of large objects are found through an index; small ones by a scan.
  constexpr std::size_t kScan = 16;
  std::unordered_map<std::string, std::size_t> index;
  for (bool first = true;; first = false) {
    std::string_view found;
    const Step step = next_member(first, found);
    if (step == Step::end) break;
    if (step == Step::fault) return false;
    std::string name(found);
    std::size_t earlier = members.size();
    if (members.size() <= kScan) {
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].first == name) earlier = i;
      }
    } else {
      if (index.empty()) {
        for (std::size_t i = 0; i < members.size(); ++i) index.emplace(members[i].first, i);
      }
      if (auto at = index.find(name); at != index.end()) earlier = at->second;
    }
    base::JsonValue value;
    if (!read_json_value(value)) return false;
    if (earlier != members.size()) {
      members[earlier].second = std::move(value);
      continue;
    }
    if (!index.empty()) index.emplace(name, members.size());
    members.emplace_back(std::move(name), std::move(value));
  }
  out = base::JsonValue::object(std::move(members));
  return true;
}

}  // namespace serialization
