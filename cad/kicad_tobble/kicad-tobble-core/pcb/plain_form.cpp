#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_form.hpp"

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_scanner.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

namespace kicad::pcb_file::plain {

namespace {

// What a byte is to the tree's reader. Atoms run up to a blank or a parenthesis; control
// characters belong to an atom, though a vertical tab is a blank between tokens.
enum ByteClass : std::uint8_t { kAtom, kBlank, kOpen, kClose, kQuote, kHash, kHigh };

constexpr std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> table{};
  for (int byte = 0x80; byte < 0x100; ++byte) table[byte] = kHigh;
  for (const char ch : {' ', '\t', '\f', '\n', '\r'}) {
    table[static_cast<unsigned char>(ch)] = kBlank;
  }
  table['('] = kOpen;
  table[')'] = kClose;
  table['"'] = kQuote;
  table['#'] = kHash;
  return table;
}

constexpr auto kByteClasses = make_byte_classes();

inline std::uint8_t class_of(char ch) { return kByteClasses[static_cast<unsigned char>(ch)]; }

// Bytes between tokens: the blanks and the vertical tab.
constexpr std::array<bool, 256> make_gap_bytes() {
  std::array<bool, 256> table{};
  for (const char ch : {' ', '\t', '\f', '\n', '\r', '\v'})
    table[static_cast<unsigned char>(ch)] = true;
  return table;
}

constexpr auto kGapBytes = make_gap_bytes();

// Bytes that go on an atom after its first: all but blanks, parentheses and non-ASCII.
constexpr std::array<bool, 256> make_atom_bytes() {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 0x80; ++byte) {
    const std::uint8_t kind = kByteClasses[byte];
    table[byte] = kind == kAtom || kind == kQuote || kind == kHash;
  }
  return table;
}

constexpr auto kAtomBytes = make_atom_bytes();

// Just past the atom starting at `at` (whose first byte is an atom byte), or `size` when a
// non-ASCII byte ends it: only the lexer can tell whether that is a space.
inline std::size_t atom_end(const char* data, std::size_t at, std::size_t size) {
  ++at;
  while (at < size && kAtomBytes[static_cast<unsigned char>(data[at])]) ++at;
  if (at < size && class_of(data[at]) == kHigh) return size;
  return at;
}

// Just past the closing quote of the string whose opening quote is at `at`, or `size` when
// it is not closed; `non_ascii` is set when the string holds a non-ASCII byte.
inline std::size_t string_end(const char* data, std::size_t at, std::size_t size, bool& non_ascii) {
  ++at;
  for (;;) {
#if defined(__SSE2__)
    // Sixteen bytes at a time up to the next quote, backslash or non-ASCII byte.
    while (size - at >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      const unsigned stops = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')),
                                                      _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))),
                                         x)));
      if (stops != 0) {
        at += static_cast<std::size_t>(__builtin_ctz(stops));
        break;
      }
      at += 16;
    }
#endif
    if (at >= size) return size;
    const char ch = data[at];
    if (ch == '"') return at + 1;
    if (ch == '\\') {
      if (at + 1 >= size) return size;
      non_ascii = non_ascii || class_of(data[at + 1]) == kHigh;
      at += 2;
    } else {
      non_ascii = non_ascii || class_of(ch) == kHigh;
      ++at;
    }
  }
}

#if defined(__SSE2__)
// Bits set in a mask.
inline unsigned count_bits(std::uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555u);
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((bits * 0x0101010101010101u) >> 56);
}

// Each bit the parity of the bits up to and including it.
inline std::uint64_t prefix_parity(std::uint64_t bits) {
  for (unsigned shift = 1; shift < 64; shift <<= 1) bits ^= bits << shift;
  return bits;
}

// The bytes of one block of sixty-four that the bulk pass looks at, one bit per byte.
struct BlockBits {
  std::uint64_t quotes = 0;
  std::uint64_t opens = 0;
  std::uint64_t closes = 0;
  std::uint64_t blanks = 0;  // space, tab, line breaks, form feed and vertical tab
  std::uint64_t letter_t = 0;
  std::uint64_t rare = 0;  // backslash, number sign, vertical tab or non-ASCII byte
};

inline BlockBits block_bits(const char* data) {
  BlockBits out;
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
    const auto bits = [&](__m128i hit) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)))
             << (16 * part);
    };
    const auto is = [&](char ch) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(ch)); };
    // Tab to carriage return (vertical tab included) and space; non-ASCII bytes are
    // negative, below the range.
    const __m128i controls =
        _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(8)), _mm_cmplt_epi8(x, _mm_set1_epi8(14)));
    out.quotes |= bits(is('"'));
    out.opens |= bits(is('('));
    out.closes |= bits(is(')'));
    out.blanks |= bits(_mm_or_si128(controls, is(' ')));
    out.letter_t |= bits(is('t'));
    out.rare |= bits(_mm_or_si128(_mm_or_si128(is('\\'), is('#')), _mm_or_si128(is('\v'), x)));
  }
  return out;
}

// One kind of byte of the block, for the rare kinds.
inline std::uint64_t block_bytes(const char* data, char ch) {
  std::uint64_t out = 0;
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
    out |= static_cast<std::uint64_t>(
               static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(ch)))))
           << (16 * part);
  }
  return out;
}

inline std::uint64_t block_high_bytes(const char* data) {
  std::uint64_t out = 0;
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
    out |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))) << (16 * part);
  }
  return out;
}

inline bool is_blank_or_close(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\n' || ch == '\r' || ch == ')';
}
#endif

// How much of an item's text is asked for before it is read.
constexpr std::size_t kPrefetchBytes = 1024;

}  // namespace

// Text inside a form whose members are not kept (a pad in a footprint, say) needs only to
// be checked and passed over. This passes it sixty-four bytes at a time, as long as each
// block holds nothing that the byte-by-byte reading treats by a rule of its own: no number
// sign or non-ASCII byte outside a string, no backslash inside one, strings opened only
// where a token starts, every nested form opened with a plain head other than "teardrops"
// and within the depth bound. It stops before the ")" that closes the form open on entry,
// and before the first block it cannot pass whole, at a token boundary outside any string;
// the forms opened and not yet closed are on the stack then, as the byte-by-byte reading
// would have left them.
void Tree::pass_in_bulk(std::string_view text, std::size_t& at, bool& non_ascii,
                        std::uint64_t max_depth) {
#if defined(__SSE2__)
  const char* const data = text.data();
  const std::size_t size = text.size();
  const std::size_t floor = open_.size();  // a ")" at this count closes the entry form
  std::size_t level = floor;
  std::size_t block = at;
  bool in_string = false;
  std::size_t string_start = 0;
  std::size_t stop = at;
  std::size_t stop_level = level;
  // Bulk reads stay sixteen bytes clear of the end (a head check looks past the block).
  // Bit 0: whether the byte before the block ends a token, so that a string may start.
  std::uint64_t separated_before = is_blank_or_close(data[block - 1]) ? 1 : 0;
  // Bulk reads stay sixteen bytes clear of the end (a head check looks past the block).
  while (size - block >= 64 + 16) {
    const char* const bytes = data + block;
    const BlockBits bits = block_bits(bytes);
    const std::uint64_t inside =
        prefix_parity(bits.quotes) ^ (in_string ? ~std::uint64_t{0} : std::uint64_t{0});
    const std::uint64_t opening = bits.quotes & inside;
    const std::uint64_t closing = bits.quotes & ~inside;
    const std::uint64_t outside = ~inside & ~closing;
    std::uint64_t blanks = bits.blanks;
    std::uint64_t odd_heads = 0;  // bytes that cannot start a form head
    if (bits.rare != 0) {
      const std::uint64_t high = block_high_bytes(bytes);
      const std::uint64_t number_signs = block_bytes(bytes, '#');
      if ((block_bytes(bytes, '\\') & inside) != 0) break;
      if (((number_signs | high) & outside) != 0) break;
      const std::uint64_t vertical_tabs = block_bytes(bytes, '\v');
      blanks &= ~vertical_tabs;
      odd_heads = vertical_tabs | number_signs | high;
      non_ascii = non_ascii || high != 0;
    }
    // A string opens only where a token may start: after a blank, a ")" or a string.
    const std::uint64_t token_ends = blanks | bits.closes;
    if ((opening & ~((token_ends << 1) | separated_before | (closing << 1))) != 0) break;
    const std::uint64_t opens = bits.opens & outside;
    const std::uint64_t closes = bits.closes & outside;
    // Every nested form opened here needs a plain head right after its "(".
    const char after = bytes[64];
    const std::uint64_t no_head_after =
        ((bits.blanks | bits.opens | bits.closes | bits.quotes | odd_heads) >> 1) |
        (class_of(after) != kAtom || after == '\v' ? std::uint64_t{1} << 63 : 0);
    if ((opens & no_head_after) != 0) break;
    std::uint64_t maybe_teardrops =
        opens & ((bits.letter_t >> 1) | (after == 't' ? std::uint64_t{1} << 63 : 0));
    bool teardrops = false;
    while (maybe_teardrops != 0) {
      const auto p = static_cast<std::size_t>(__builtin_ctzll(maybe_teardrops));
      maybe_teardrops &= maybe_teardrops - 1;
      teardrops = teardrops || std::memcmp(bytes + p + 1, "teardrops", 9) == 0;
    }
    if (teardrops) break;
    const std::size_t open_count = opens ? count_bits(opens) : 0;
    const std::size_t close_count = closes ? count_bits(closes) : 0;
    if (level + open_count > max_depth + 1) break;
    if (level < floor + close_count) {
      // A ")" here may close the entry form: follow the parentheses in order.
      std::uint64_t marks = opens | closes;
      bool ended = false;
      while (marks != 0) {
        const auto p = static_cast<std::size_t>(__builtin_ctzll(marks));
        marks &= marks - 1;
        if ((opens >> p) & 1u) {
          ++level;
        } else if (level == floor) {
          stop = block + p;
          stop_level = level;
          ended = true;
          break;
        } else {
          --level;
        }
      }
      if (ended) break;
    } else {
      level = level + open_count - close_count;
    }
    in_string = (inside >> 63) != 0;
    separated_before = ((token_ends & outside) >> 63) | (closing >> 63);
    if (in_string) {
      if (bits.quotes != 0) {
        string_start = block + 63 - static_cast<std::size_t>(__builtin_clzll(bits.quotes));
      }
      stop = string_start;  // a string runs on: the byte-by-byte reading takes it whole
      stop_level = level;
    } else if (const std::uint64_t ends = (token_ends & outside) | closing; ends != 0) {
      // Just past the last blank, ")" or string of the block a token starts, never inside
      // an atom, whose bytes the byte-by-byte reading must see from its first.
      const auto last = static_cast<unsigned>(63 - __builtin_clzll(ends));
      const std::uint64_t later = last == 63 ? 0 : ~std::uint64_t{0} << (last + 1);
      stop = block + last + 1;
      stop_level = level - count_bits(opens & later);
    }
    block += 64;
  }
  at = stop;
  while (open_.size() < stop_level) open_.push_back({});
  while (open_.size() > stop_level) open_.pop_back();
#else
  (void)text;
  (void)at;
  (void)non_ascii;
  (void)max_depth;
#endif
}

inline Node& Tree::add(Open& parent, bool form) {
  if (count_ == nodes_.size()) nodes_.resize(nodes_.size() * 2 + 64);
  const std::uint32_t index = count_++;
  Node& parent_node = nodes_[parent.node];
  if (parent.last == 0) {
    parent_node.first = index;
  } else {
    nodes_[parent.last].next = index;
  }
  parent.last = index;
  ++(form ? parent_node.form_count : parent_node.atom_count);
  Node& node = nodes_[index];
  node = Node();
  return node;
}

bool Tree::read(std::string_view text, const PcbReadLimits& limits, Keep keep) {
  count_ = 0;
  open_.clear();
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (size == 0 || data[0] != '(' || size > limits.max_source_bytes ||
      size >= std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  // An item's text is usually cold: the board was indexed long before. Asking for its first
  // lines at once lets their fetches overlap instead of each waiting for the reading to
  // reach it; longer texts are streamed by the processor's own prefetching by then.
  for (std::size_t line = 0; line < std::min<std::size_t>(size, kPrefetchBytes); line += 64) {
    __builtin_prefetch(data + line);
  }
  bool non_ascii = false;
  std::size_t at = 1;
  // Passes blanks up to the next token; false at a number sign (a comment) or a non-ASCII
  // byte (perhaps a non-ASCII space) there, and at the end of the text.
  const auto skip_gap = [&]() {
    while (at < size && kGapBytes[static_cast<unsigned char>(data[at])]) ++at;
    if (at >= size) return false;
    const std::uint8_t kind = class_of(data[at]);
    return kind != kHash && kind != kHigh;
  };
  // After a "(": passes its head, a plain atom within the head bound, and gives its first
  // byte; false for anything else. (The head goes back as a position, not a view, so that
  // it stays in registers.)
  const auto read_head = [&](std::size_t& begin) {
    if (!skip_gap() || class_of(data[at]) != kAtom) return false;
    begin = at;
    at = atom_end(data, at, size);
    return at < size && at - begin <= kChildHeadCap;
  };
  const auto is_teardrops = [&](std::size_t begin) {
    return at - begin == scan::kTeardrops.size() &&
           std::memcmp(data + begin, scan::kTeardrops.data(), scan::kTeardrops.size()) == 0;
  };

  std::size_t root_begin = 0;
  if (!read_head(root_begin) || is_teardrops(root_begin)) return false;
  Node root;
  root.text = std::string_view(data + root_begin, at - root_begin);
  root.head_key = head_key_of(root.text);
  push(root);
  Open& root_open = open_.emplace_back();
  root_open.node = 0;
  root_open.kept = true;
  // Bulk passing is tried again only past the block where it last stopped at once. It pays
  // for long forms; the small ones below the depth kept are cheaper read token by token.
  std::size_t bulk_from = 0;
  const bool bulk = size <= kChildHeadCap;  // heads of longer texts are checked for length
  for (;;) {
    if (bulk && at >= bulk_from && open_.back().long_form && !open_.back().teardrops) {
      const std::size_t before = at;
      pass_in_bulk(text, at, non_ascii, limits.max_depth);
      if (at == before) bulk_from = at + 64;
    }
    if (!skip_gap()) return false;
    const std::size_t start = at;
    switch (class_of(data[at])) {
      case kClose: {
        const Open& closing = open_.back();
        if (closing.teardrops && closing.teardrops_state == 2) return false;
        if (closing.node != kNoNode) nodes_[closing.node].end = static_cast<std::uint32_t>(at + 1);
        open_.pop_back();
        ++at;
        if (open_.empty()) {
          if (at != size) return false;
          return !non_ascii || simdjson::validate_utf8(data, size);
        }
        continue;
      }
      case kOpen: {
        const std::uint64_t depth = open_.size();
        if (depth > limits.max_depth) return false;
        ++at;
        std::size_t begin = 0;
        if (!read_head(begin)) return false;
        const std::string_view head(data + begin, at - begin);
        // The new entry is written in place, field by field: a record built aside and
        // copied in is stored and loaded back in pieces of different widths, which stalls.
        const bool parent_kept = open_.back().kept;
        Open& opened = open_.emplace_back();
        opened.teardrops = is_teardrops(begin);
        if (parent_kept) {
          if (depth < keep.depth) {
            opened.kept = !keep.form || keep.form(head, depth);
            opened.long_form = !opened.kept;
          }
          Open& parent = open_[open_.size() - 2];
          Node& form = add(parent, true);
          form.text = head;
          form.head_key = head_key_of(head);
          form.offset = static_cast<std::uint32_t>(start);
          form.passed_over = !opened.kept;
          opened.node = parent.last;
        }
        continue;
      }
      case kQuote:
        at = string_end(data, at, size, non_ascii);
        if (at >= size) return false;
        break;
      default:  // an atom byte
        at = atom_end(data, at, size);
        if (at >= size) return false;
        break;
    }
    // An atom or a string from `start` to `at`.
    Open& owner = open_.back();
    const std::string_view written(data + start, at - start);
    if (owner.teardrops) {
      if (owner.teardrops_state == 0) {
        if (scan::is_teardrops_number_field(written)) owner.teardrops_state = 1;
      } else {
        owner.teardrops_state = 2;
      }
    }
    if (!owner.kept) continue;
    Node& atom = add(owner, false);
    atom.text = written;
    atom.kind = data[start] == '"' ? lexer::TokenKind::QuotedString : lexer::classify_atom(written);
    atom.offset = static_cast<std::uint32_t>(start);
    atom.end = static_cast<std::uint32_t>(at);
  }
}

const Node* Tree::first_atom(const Node& form) const {
  for (const Node* member = first(form); member; member = next(*member)) {
    if (!member->is_form()) return member;
  }
  return nullptr;
}

std::pair<const Node*, const Node*> Tree::first_two_atoms(const Node& form) const {
  std::pair<const Node*, const Node*> out{nullptr, nullptr};
  for (const Node* member = first(form); member; member = next(*member)) {
    if (member->is_form()) continue;
    if (!out.first) {
      out.first = member;
    } else {
      out.second = member;
      break;
    }
  }
  return out;
}

namespace {

// Whether a string's body holds a backslash or a carriage return, sixteen bytes at a time.
bool has_escape_or_return(std::string_view body) {
  const char* const data = body.data();
  const std::size_t size = body.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; size - at >= 16; at += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')),
                                      _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')));
    if (_mm_movemask_epi8(hits) != 0) return true;
  }
#endif
  bool found = false;
  for (; at < size; ++at) found = found || data[at] == '\\' || data[at] == '\r';
  return found;
}

}  // namespace

std::string text(const Node& atom) {
  if (atom.kind == lexer::TokenKind::QuotedString && atom.text.size() >= 2) {
    // A string without escapes or carriage returns decodes to its bytes as written.
    const std::string_view body = atom.text.substr(1, atom.text.size() - 2);
    if (!has_escape_or_return(body)) return std::string(body);
  }
  return atom_text(Token{atom.kind, atom.text, {}});
}

std::optional<double> finite_number(const Node& atom) {
  const auto value = sexpr::parse_float_text(atom.text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> integer(const Node& atom) {
  return sexpr::parse_integer_text(atom.text);
}

}  // namespace kicad::pcb_file::plain
