#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"

// A board item's text read in one pass into a small tree of its forms and atoms, for the
// item decoders that read every member of a small item straight from it instead of asking
// the form cursor level after level. The tree takes only plain text, the common shape of
// board files, and refuses everything else: the scanner's refusals (comments, non-ASCII
// outside strings, unterminated strings, malformed text), a form without head or with a
// quoted one, a teardrops form as the item itself or one whose ")" the projection would let
// pass, nesting past the depth bound, a text past the source bound. On plain text the
// cursor's readings and the tree's agree (same atoms, same child forms), so a decoder that
// gives up wherever the exact reader would fail gives the exact reader's result.
namespace kicad::pcb_file::plain {

// One member of a form (an atom or a child form), or the item's own form.
struct Node {
  std::string_view text;         // an atom as written (a string with its quotes); a form's head
  std::uint32_t offset = 0;      // from the item's "(": the atom's first byte or the form's "("
  std::uint32_t end = 0;         // just past the atom or the form's ")"
  std::uint32_t first = 0;       // a form's first member; 0 when it has none or was passed over
  std::uint32_t next = 0;        // the next member of the same form; 0 when it is the last
  std::uint32_t atom_count = 0;  // a form's atoms and child forms, when recorded
  std::uint32_t form_count = 0;
  std::uint64_t head_key = 0;  // a form's head_key_of its head; 0 for an atom
  lexer::TokenKind kind = lexer::TokenKind::OpenParen;  // OpenParen for a form
  bool passed_over = false;  // a form below the recorded depth: its members were not kept

  bool is_form() const { return kind == lexer::TokenKind::OpenParen; }
  bool is_symbol(std::string_view word) const {
    return kind == lexer::TokenKind::Symbol && text == word;
  }
};

// A head's length (up to 255) and first seven bytes in one word, never 0 for a head (heads
// are not empty) and telling heads of up to seven bytes apart: look-ups compare it first, so
// that most members are passed by one comparison.
inline std::uint64_t head_key_of(std::string_view head) {
  // A few loads instead of a loop over the bytes: looked-up heads are worked out per look-up.
  const std::size_t size = head.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
  std::uint64_t key = 0;
  if (size >= 8) {
    std::memcpy(&key, bytes, 8);
    key &= 0x00FFFFFFFFFFFFFFu;
  } else if (size >= 4) {
    // The first four bytes and the last four, which overlap in agreement.
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + size - 4, 4);
    key = low | (static_cast<std::uint64_t>(high) << (8 * (size - 4)));
  } else if (size > 0) {
    key = bytes[0] | (static_cast<std::uint64_t>(bytes[size / 2]) << (8 * (size / 2))) |
          (static_cast<std::uint64_t>(bytes[size - 1]) << (8 * (size - 1)));
  }
  return key | (static_cast<std::uint64_t>(size < 255 ? size : 255) << 56);
}

class Tree {
 public:
  // Which members are kept: those of forms less than `depth` levels below the item, and
  // there only where `form` (when given) accepts the form's head and depth. The members of
  // other forms are read and checked but not kept; those `form` turns down (a footprint's
  // pads, a zone's point lists) are usually long and are passed in blocks.
  struct Keep {
    std::uint32_t depth = 64;
    bool (*form)(std::string_view head, std::uint64_t depth) = nullptr;
  };

  // Reads the item whose checked text is `text`. False when the text is not plain (see
  // above).
  bool read(std::string_view text, const PcbReadLimits& limits, Keep keep);
  bool read(std::string_view text, const PcbReadLimits& limits) { return read(text, limits, {}); }

  const Node& root() const { return nodes_.front(); }
  const Node* first(const Node& form) const { return form.first ? &nodes_[form.first] : nullptr; }
  const Node* next(const Node& member) const {
    return member.next ? &nodes_[member.next] : nullptr;
  }
  // The first child form of `form` with head `head`. Inline, so that the key of a head
  // written in the caller is worked out when compiling.
  const Node* child(const Node& form, std::string_view head) const {
    // Readers look up many heads a form does not have: the keys tell most members apart,
    // atoms included (their key is 0), and only heads longer than a key are compared in full.
    if (head.empty()) return nullptr;
    const std::uint64_t key = head_key_of(head);
    for (const Node* member = first(form); member; member = next(*member)) {
      if (member->head_key == key && (head.size() <= 7 || member->text == head)) return member;
    }
    return nullptr;
  }
  // The first atom of `form`'s own level.
  const Node* first_atom(const Node& form) const;
  // The first two atoms of `form`'s own level (null where there are fewer).
  std::pair<const Node*, const Node*> first_two_atoms(const Node& form) const;

 private:
  static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

  // A form whose members are being read.
  struct Open {
    std::uint32_t node = kNoNode;  // its node, when its parent keeps its members
    std::uint32_t last = 0;        // its last member kept so far
    bool kept = false;             // whether its members are kept
    bool long_form = false;        // turned down by Keep::form: passed in blocks
    bool teardrops = false;
    std::uint8_t teardrops_state = 0;  // as the scanner's next_teardrops_token keeps it
  };

  // Appends a member of the open form `parent`, which keeps its members, and gives it to be
  // filled in where it stands (a node built aside and copied in is stored and loaded back in
  // pieces of different widths, which stalls).
  [[gnu::always_inline]] inline Node& add(Open& parent, bool form);
  void push(const Node& node) {
    if (count_ == nodes_.size()) nodes_.resize(nodes_.size() * 2 + 64);
    nodes_[count_++] = node;
  }
  // Inside a form whose members are not kept: passes in bulk over the text from `at` that
  // needs no closer look (see the definition).
  void pass_in_bulk(std::string_view text, std::size_t& at, bool& non_ascii,
                    std::uint64_t max_depth);

  std::vector<Node> nodes_;  // the first `count_` are this tree's
  std::uint32_t count_ = 0;
  std::vector<Open> open_;
};

// Decoded values of atoms, by the exact readers' rules; no value where they fail.
std::string text(const Node& atom);
std::optional<double> finite_number(const Node& atom);
std::optional<std::int64_t> integer(const Node& atom);

}  // namespace kicad::pcb_file::plain
