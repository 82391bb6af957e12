#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"

// The byte scanner shared by the form scans and the board index: it passes over nested
// forms by their parentheses, quoted strings and line breaks, keeping lines and columns by
// the lexer's rules, and gives up where only the lexer can tell what the text means.
namespace kicad::pcb_file::scan {

constexpr std::string_view kTeardrops = "teardrops";

inline bool is_teardrops_number_field(std::string_view name) {
  return name == "max_width" || name == "max_length" || name == "curve_points" ||
         name == "filter_ratio" || name == "best_width_ratio" || name == "best_length_ratio";
}

// Bytes after which a token may start: blanks, line breaks and parentheses. A vertical tab
// is left out: it is a blank only between tokens, which the scanner tracks itself.
constexpr std::array<bool, 256> make_separators() {
  std::array<bool, 256> table{};
  for (const char ch : {' ', '\t', '\f', '\n', '\r', '(', ')'}) {
    table[static_cast<unsigned char>(ch)] = true;
  }
  return table;
}

constexpr auto kSeparators = make_separators();

inline bool is_structural(unsigned char byte) {
  return byte >= 0x80 || byte == '(' || byte == ')' || byte == '"' || byte == '#' || byte == '\n' ||
         byte == '\r' || byte == '\v';
}

// The scans read sixteen bytes at a time. `readable` is how many bytes from the start of the
// text the whole buffer holds (at least the text's size): a form's text usually lies inside
// a larger board text, so its last bytes can be read sixteen at a time too. Bits of bytes
// at or past the text's end are cleared.

// Bits 0 to n - 1 set (all sixteen for n >= 16).
inline unsigned low_bits(std::size_t n) { return n >= 16 ? 0xFFFFu : (1u << n) - 1u; }

// Bit i set when byte i of the 16 at `data + at` is a parenthesis, a quote, a number sign, a
// line break, a vertical tab or a non-ASCII byte: the bytes that matter inside nested forms
// (a vertical tab is a blank between tokens but part of an atom inside one).
inline unsigned structural_mask(const char* data, std::size_t at, std::size_t size,
                                std::size_t readable) {
#if defined(__SSE2__)
  if (readable - at >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const auto is = [&](char ch) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(ch)); };
    const __m128i parentheses = _mm_or_si128(is('('), is(')'));
    const __m128i marks = _mm_or_si128(is('"'), is('#'));
    const __m128i breaks = _mm_or_si128(_mm_or_si128(is('\n'), is('\r')), is('\v'));
    const __m128i hits = _mm_or_si128(_mm_or_si128(parentheses, marks), breaks);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)) |
                          static_cast<unsigned>(_mm_movemask_epi8(x));  // non-ASCII bytes
    return mask & low_bits(size - at);
  }
#endif
  unsigned mask = 0;
  const std::size_t n = size - at < 16 ? size - at : 16;
  for (std::size_t i = 0; i < n; ++i) {
    if (is_structural(static_cast<unsigned char>(data[at + i]))) mask |= 1u << i;
  }
  return mask;
}

// First offset at or after `at` holding a structural byte (see structural_mask), or `size`.
inline std::size_t find_structural(const char* data, std::size_t at, std::size_t size,
                                   std::size_t readable) {
  while (at < size) {
    const unsigned mask = structural_mask(data, at, size, readable);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
    at += 16;
  }
  return size;
}

// First offset at or after `at` holding a byte that may end an atom: below 0x21, a
// parenthesis or a non-ASCII byte; `size` when there is none before it.
inline std::size_t find_atom_stop(const char* data, std::size_t at, std::size_t size,
                                  std::size_t readable) {
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(0x21);
  const __m128i open = _mm_set1_epi8('(');
  const __m128i close = _mm_set1_epi8(')');
  while (at < size && readable - at >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hit = _mm_or_si128(
        _mm_cmplt_epi8(x, limit), _mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, close)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)) & low_bits(size - at);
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

// First offset at or after `at` holding a quote, backslash, LF, CR or non-ASCII byte; `size`
// when there is none before it.
inline std::size_t find_string_stop(const char* data, std::size_t at, std::size_t size,
                                    std::size_t readable) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  while (at < size && readable - at >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
        _mm_or_si128(_mm_cmpeq_epi8(x, line_feed), _mm_cmpeq_epi8(x, carriage_return)));
    const unsigned mask = (static_cast<unsigned>(_mm_movemask_epi8(hit)) |
                           static_cast<unsigned>(_mm_movemask_epi8(x))) &
                          low_bits(size - at);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
    at += 16;
  }
#endif
  while (at < size) {
    const auto byte = static_cast<unsigned char>(data[at]);
    if (byte >= 0x80 || byte == '"' || byte == '\\' || byte == '\n' || byte == '\r') return at;
    ++at;
  }
  return size;
}

// A byte that ends an atom whatever follows: a blank other than a vertical tab, a line
// break or a parenthesis.
inline bool is_plain_atom_end(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' ||
         byte == '(' || byte == ')';
}

inline bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// What a search at one form's level stopped at.
enum class Mark : std::uint8_t { Open, Close, GiveUp };

// How nested forms are passed over. By the projection's rules every nested head is looked
// at (a quoted head, one over the head bound and a form deeper than `max_depth` give up,
// a teardrops form is read token by token); by the atom walk's rules only parentheses count.
struct NestRules {
  bool projection = false;
  std::uint64_t max_depth = 0;
  bool long_heads_possible = false;  // the text is longer than the head bound
  // Give up where a teardrops form lets a ")" pass, so that the forms found are also those
  // that plain parenthesis counting (the atom walk's rule) finds.
  bool same_as_plain = false;
};

// Position and line bookkeeping of one scan, by the lexer's rules: lines end at LF, CR or
// CR LF; a column counts characters, so continuation bytes (only inside quoted strings
// here) are subtracted.
class Scanner {
 public:
  // `readable`: bytes the buffer holds from the text's start (see structural_mask).
  explicit Scanner(std::string_view text, std::size_t readable = 0)
      : data_(text.data()),
        size_(text.size()),
        readable_(readable > text.size() ? readable : text.size()) {}

  std::size_t at() const { return at_; }
  bool at_end() const { return at_ >= size_; }
  char current() const { return data_[at_]; }
  void step() { ++at_; }
  bool saw_non_ascii() const { return non_ascii_; }
  std::string_view since(std::size_t begin) const {
    return std::string_view(data_ + begin, at_ - begin);
  }
  SourceLocation here() const { return {at_, line_, at_ - line_start_ - continuation_ + 1}; }

  // Skips blanks and line breaks up to the next token (or the end). False on what the
  // lexer treats by rules of its own: a number sign (a comment at the start of a line), a
  // non-ASCII byte (perhaps a non-ASCII space).
  bool skip_gap() {
    while (at_ < size_) {
      const auto byte = static_cast<unsigned char>(data_[at_]);
      if (byte == ' ' || byte == '\t' || byte == '\f') {
        ++at_;
      } else if (byte == '\v') {
        blank_end_ = ++at_;
      } else if (byte == '\n' || byte == '\r') {
        line_break();
      } else if (byte == '#' || byte >= 0x80) {
        return false;
      } else {
        return true;
      }
    }
    return true;
  }

  // An atom from its first byte; control characters (a vertical tab too) belong to it.
  // False on a non-ASCII byte, which may be a space that ends it.
  bool skip_atom() {
    std::size_t at = at_ + 1;
    for (;;) {
      at = find_atom_stop(data_, at, size_, readable_);
      if (at >= size_) break;
      const auto byte = static_cast<unsigned char>(data_[at]);
      if (is_plain_atom_end(byte)) break;
      if (byte >= 0x80) return false;
      ++at;
    }
    at_ = at;
    return true;
  }

  // A quoted string from its opening quote; false when it is not terminated.
  bool skip_string() {
    std::size_t at = at_ + 1;
    for (;;) {
      at = find_string_stop(data_, at, size_, readable_);
      if (at >= size_) return false;
      const auto byte = static_cast<unsigned char>(data_[at]);
      if (byte >= 0x80) {
        non_ascii_ = true;
        continuation_ += is_continuation(byte);
        ++at;
        continue;
      }
      if (byte == '"') {
        ++at;
        break;
      }
      if (byte == '\\') {
        ++at;
        if (at >= size_) return false;
        const auto escaped = static_cast<unsigned char>(data_[at]);
        if (escaped != '\n' && escaped != '\r') {
          non_ascii_ = non_ascii_ || escaped >= 0x80;
          continuation_ += is_continuation(escaped);
          ++at;
          continue;
        }
      }
      at_ = at;
      line_break();
      at = at_;
    }
    at_ = at;
    string_end_ = at;
    return true;
  }

  // Just past a "(": reads the form's head, if it has one, by the projection's rules.
  bool read_head(std::optional<std::string_view>& head) {
    head.reset();
    if (!skip_gap() || at_end()) return false;
    const char first = current();
    if (first == '"') return false;  // a quoted head would need decoding
    if (first == '(' || first == ')') return true;
    const std::size_t begin = at_;
    if (!skip_atom()) return false;
    head = since(begin);
    return head->size() <= kChildHeadCap;
  }

  // At the "(" of a form at `depth` below the scanned one: passes over the whole form and
  // stops just past its ")".
  bool pass_form(std::uint64_t depth, const NestRules& rules) {
    if (rules.projection && depth > rules.max_depth) return false;
    // Forms passed this way nest by recursion; deep nesting of them is left to the exact
    // path, which keeps its own stack.
    if (nested_passes_ >= kMaxNestedPasses) return false;
    ++nested_passes_;
    const bool passed = pass_form_body(depth, rules);
    --nested_passes_;
    return passed;
  }

  // Inside a teardrops form at `depth`, after its head: reads its own tokens, passes over
  // its child forms and stops at the ")" that closes it (the projection lets a ")" after a
  // bare number field name and its value pass).
  bool pass_teardrops_rest(std::uint64_t depth, const NestRules& rules) {
    std::uint8_t state = 0;
    for (;;) {
      const Mark mark = next_teardrops_token(state, rules.same_as_plain);
      if (mark == Mark::GiveUp) return false;
      if (mark == Mark::Close) return true;
      if (!pass_form(depth + 1, rules)) return false;
    }
  }

  // The next "(" or closing ")" inside a teardrops form, reading its atoms into `state`.
  // `plain`: give up where the ")" would be let pass.
  Mark next_teardrops_token(std::uint8_t& state, bool plain) {
    for (;;) {
      if (!skip_gap() || at_end()) return Mark::GiveUp;
      const char first = current();
      if (first == '(') return Mark::Open;
      if (first == ')') {
        if (state != 2) return Mark::Close;
        if (plain) return Mark::GiveUp;
        state = 0;
        step();
        continue;
      }
      const std::size_t begin = at_;
      if (!(first == '"' ? skip_string() : skip_atom())) return Mark::GiveUp;
      if (state == 0) {
        if (is_teardrops_number_field(since(begin))) state = 1;
      } else {
        state = 2;
      }
    }
  }

  // Inside a form at `depth`, anywhere after its "(": passes over the rest of its content,
  // nested forms included, and stops at its ")". Sixteen bytes are classified at once and
  // only the structural ones among them are looked at.
  bool skip_to_close(std::uint64_t depth, const NestRules& rules) {
    std::uint64_t level = depth;
    std::size_t block = at_;
    for (;;) {
      if (block >= size_) return false;
      unsigned mask = structural_mask(data_, block, size_, readable_);
      std::size_t next = block + 16;
      while (mask != 0) {
        const std::size_t p = block + static_cast<std::size_t>(__builtin_ctz(mask));
        mask &= mask - 1;
        const auto byte = static_cast<unsigned char>(data_[p]);
        if (byte == '(') {
          if (rules.projection) {
            if (!plain_head_after(p, rules)) {
              at_ = p;
              if (!pass_form(level + 1, rules)) return false;
              next = at_;
              break;
            }
            if (level + 1 > rules.max_depth) return false;
          }
          ++level;
        } else if (byte == ')') {
          if (level == depth) {
            at_ = p;
            return true;
          }
          --level;
        } else if (byte == '"') {
          if (!token_starts_at(p)) continue;  // inside an atom
          at_ = p;
          if (!skip_string()) return false;
          next = at_;
          break;
        } else if (byte == '#') {
          if (token_starts_at(p)) return false;
        } else if (byte == '\n') {
          if (p != folded_line_feed_) new_line_at(p + 1);
        } else if (byte == '\r') {
          if (p + 1 < size_ && data_[p + 1] == '\n') {
            folded_line_feed_ = p + 1;
            new_line_at(p + 2);
          } else {
            new_line_at(p + 1);
          }
        } else if (byte == '\v') {
          if (token_starts_at(p)) blank_end_ = p + 1;  // a blank, not part of an atom
        } else {
          return false;
        }
      }
      block = next;
    }
  }

  // Moves to the next parenthesis at this form's level, passing over atoms, quoted strings
  // and line breaks without looking at them; gives up on what only the lexer can place.
  Mark next_parenthesis() {
    for (;;) {
      at_ = find_structural(data_, at_, size_, readable_);
      if (at_ >= size_) return Mark::GiveUp;
      const auto byte = static_cast<unsigned char>(data_[at_]);
      switch (byte) {
        case '(':
          return Mark::Open;
        case ')':
          return Mark::Close;
        case '"':
          if (!token_starts_at(at_)) {
            ++at_;  // inside an atom
          } else if (!skip_string()) {
            return Mark::GiveUp;
          }
          break;
        case '#':
          if (token_starts_at(at_)) return Mark::GiveUp;
          ++at_;
          break;
        case '\n':
        case '\r':
          line_break();
          break;
        case '\v':
          if (token_starts_at(at_)) blank_end_ = at_ + 1;
          ++at_;
          break;
        default:
          return Mark::GiveUp;
      }
    }
  }

 private:
  static constexpr int kMaxNestedPasses = 64;

  bool pass_form_body(std::uint64_t depth, const NestRules& rules) {
    step();
    if (rules.projection) {
      std::optional<std::string_view> head;
      if (!read_head(head)) return false;
      if (head == kTeardrops) {
        if (!pass_teardrops_rest(depth, rules)) return false;
        step();
        return true;
      }
    }
    if (!skip_to_close(depth, rules)) return false;
    step();
    return true;
  }

  // Whether the form opened at `open` can be passed over by parentheses alone under the
  // projection's rules: it has no head, or a plain atom head right after its "(" that is not
  // "teardrops" and is within the head bound.
  bool plain_head_after(std::size_t open, const NestRules& rules) const {
    const std::size_t at = open + 1;
    if (at >= size_) return false;
    const auto first = static_cast<unsigned char>(data_[at]);
    if (first == '(' || first == ')') return true;
    if (first < 0x21 || first >= 0x80 || first == '"' || first == '#') return false;
    if (first == 't' && size_ - at >= kTeardrops.size() &&
        std::memcmp(data_ + at, kTeardrops.data(), kTeardrops.size()) == 0) {
      return false;
    }
    if (!rules.long_heads_possible) return true;
    const std::size_t limit = size_ - at > kChildHeadCap ? at + kChildHeadCap + 1 : size_;
    const std::size_t stop = find_atom_stop(data_, at + 1, limit, readable_);
    return stop < limit && is_plain_atom_end(static_cast<unsigned char>(data_[stop]));
  }

  // A token may start at `at`: right after a quoted string, a blank, a line break or a
  // parenthesis; otherwise the byte continues an atom. A vertical tab counts as a blank
  // only where a token may start.
  bool token_starts_at(std::size_t at) const {
    return at == string_end_ || at == blank_end_ ||
           (at > 0 && kSeparators[static_cast<unsigned char>(data_[at - 1])]);
  }

  void new_line_at(std::size_t start) {
    ++line_;
    line_start_ = start;
    continuation_ = 0;
  }

  // At a CR, LF or CR LF: passes it and starts the next line.
  void line_break() {
    if (data_[at_] == '\r' && at_ + 1 < size_ && data_[at_ + 1] == '\n') ++at_;
    ++at_;
    new_line_at(at_);
  }

  const char* data_;
  std::size_t size_;
  std::size_t readable_;
  // The position and the line are kept apart: they are written one by one while scanning
  // and read together for a location, and one wide read of two fresh narrow writes stalls.
  std::size_t at_ = 0;
  std::size_t line_start_ = 0;
  std::uint64_t line_ = 1;
  std::size_t continuation_ = 0;
  std::size_t string_end_ = static_cast<std::size_t>(-1);
  std::size_t blank_end_ = static_cast<std::size_t>(-1);         // just past a vertical tab blank
  std::size_t folded_line_feed_ = static_cast<std::size_t>(-1);  // the LF of a CR LF passed
  int nested_passes_ = 0;
  bool non_ascii_ = false;
};

}  // namespace kicad::pcb_file::scan
