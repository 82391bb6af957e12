#include "cad/kicad_tobble/kicad-tobble-core/pcb/form_scan.hpp"

#include <simdjson.h>

#include <array>
#include <cmath>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_scanner.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

namespace kicad::pcb::scan {
namespace {

// Room made for a form's atoms at the first one: most forms have a few.
constexpr std::size_t kFirstAtoms = 4;

// The atom or quoted string at the scanner, located relative to the scanned text.
bool read_token(Scanner& scanner, Token& token) {
  token.location = scanner.here();
  const std::size_t begin = scanner.at();
  if (scanner.current() == '"') {
    if (!scanner.skip_string()) return false;
    token.kind = lexer::TokenKind::QuotedString;
    token.text = scanner.since(begin);
    return true;
  }
  if (!scanner.skip_atom()) return false;
  token.text = scanner.since(begin);
  token.kind = lexer::classify_atom(token.text);
  return true;
}

// The child forms of one form by the projection's rules; with `atoms` also the atoms of the
// form's own level, as the atom walk (counting plain parentheses) gives them.
class ChildScan {
 public:
  ChildScan(std::string_view text, const ProjectedForm& form, std::uint64_t budget,
            const PcbReadLimits& limits, Paths paths, std::size_t readable, Tokens* atoms = nullptr,
            std::uint64_t atom_budget = 0)
      : scanner_(text, readable),
        text_(text),
        form_(form),
        budget_(budget),
        paths_(paths),
        atoms_(atoms),
        atom_budget_(atom_budget) {
    rules_.projection = true;
    rules_.max_depth = limits.max_depth;
    rules_.long_heads_possible = text.size() > kChildHeadCap;
    rules_.same_as_plain = atoms != nullptr;
    source_limit_ = limits.max_source_bytes;
  }

  std::optional<Forms> run() {
    if (text_.size() > source_limit_ || text_.empty() || text_[0] != '(') return std::nullopt;
    scanner_.step();
    std::optional<std::string_view> head;
    if (!scanner_.read_head(head)) return std::nullopt;
    const bool teardrops = head == kTeardrops;
    // The atom walk refuses a form without head and reads a teardrops form's own atoms by a
    // rule of its own.
    if (atoms_ && (!head || teardrops)) return std::nullopt;
    std::uint8_t state = 0;
    for (;;) {
      const Mark mark = teardrops ? scanner_.next_teardrops_token(state, false)
                        : atoms_  ? next_member()
                                  : scanner_.next_parenthesis();
      if (mark == Mark::GiveUp) return std::nullopt;
      if (mark == Mark::Close) break;
      if (!take_child()) return std::nullopt;
    }
    scanner_.step();
    if (!scanner_.at_end()) return std::nullopt;
    if (scanner_.saw_non_ascii() && !simdjson::validate_utf8(text_.data(), text_.size())) {
      return std::nullopt;
    }
    return located_children();
  }

 private:
  // At the "(" of a child: passes over it and keeps it.
  bool take_child() {
    if (rules_.max_depth < 1) return false;
    const SourceLocation start = scanner_.here();
    scanner_.step();
    std::optional<std::string_view> head;
    if (!scanner_.read_head(head)) return false;
    const bool passed = head == kTeardrops ? scanner_.pass_teardrops_rest(1, rules_)
                                           : scanner_.skip_to_close(1, rules_);
    if (!passed) return false;
    const SourceLocation close = scanner_.here();
    const Found found{{start.offset, start.line, start.column},
                      {close.offset, close.line, close.column},
                      head ? head->data() : nullptr,
                      head ? head->size() : 0};
    if (found_count_ < kInlineChildren) {
      inline_found_[found_count_] = found;
    } else {
      spilled_found_.push_back(found);
    }
    ++found_count_;
    scanner_.step();
    return found_count_ <= budget_;
  }

  // The children found, as located forms in whole-file terms.
  Forms located_children() const {
    Forms children;
    children.reserve(found_count_);
    const std::string_view parent_head =
        form_.head ? std::string_view(*form_.head) : std::string_view();
    for (std::size_t i = 0; i < found_count_; ++i) {
      const Found& found =
          i < kInlineChildren ? inline_found_[i] : spilled_found_[i - kInlineChildren];
      const SourceLocation start{found.start[0], found.start[1], found.start[2]};
      const SourceLocation close{found.close[0], found.close[1], found.close[2]};
      const std::string_view head(found.head ? found.head : "", found.head_size);
      std::vector<std::string> path;
      if (paths_ == Paths::Kept) {
        path.reserve(2);
        path.emplace_back(parent_head);
        path.emplace_back(head);
      }
      children.emplace_back(
          std::move(path), found.head ? std::optional<std::string>(head) : std::nullopt, 1,
          sexpr::ByteSpan{form_.span.start + start.offset, form_.span.start + close.offset + 1},
          absolute_location(form_, start),
          absolute_location(form_, {close.offset + 1, close.line, close.column + 1}));
    }
    return children;
  }

  // The next "(" or ")" of the form's own level, keeping the atoms before it.
  Mark next_member() {
    for (;;) {
      if (!scanner_.skip_gap() || scanner_.at_end()) return Mark::GiveUp;
      const char first = scanner_.current();
      if (first == '(') return Mark::Open;
      if (first == ')') return Mark::Close;
      if (atoms_->size() >= atom_budget_) return Mark::GiveUp;
      Token token;
      if (!read_token(scanner_, token)) return Mark::GiveUp;
      if (atoms_->empty()) atoms_->reserve(kFirstAtoms);
      atoms_->push_back(token);
    }
  }

  Scanner scanner_;
  std::string_view text_;
  const ProjectedForm& form_;
  std::uint64_t budget_;
  Paths paths_;
  std::uint64_t source_limit_ = 0;
  NestRules rules_;
  Tokens* atoms_;
  std::uint64_t atom_budget_;
  // A child as the scan finds it: its "(" and ")" and its head.
  // Plain fields, so that the inline room costs nothing until it is used.
  struct Found {
    std::uint64_t start[3];  // offset, line, column of "("
    std::uint64_t close[3];  // and of ")"
    const char* head;        // null for a form without head
    std::size_t head_size;
  };
  // Most forms have few children: they are kept in place, the rest spill to the heap.
  static constexpr std::size_t kInlineChildren = 16;
  std::array<Found, kInlineChildren> inline_found_;
  std::vector<Found> spilled_found_;
  std::size_t found_count_ = 0;
};

}  // namespace

std::optional<Forms> child_forms(std::string_view text, const ProjectedForm& form,
                                 std::uint64_t budget, const PcbReadLimits& limits, Paths paths,
                                 std::size_t readable) {
  return ChildScan(text, form, budget, limits, paths, readable).run();
}

std::optional<std::pair<Tokens, Forms>> form_members(
    std::string_view text, const ProjectedForm& form, std::uint64_t atom_budget,
    std::uint64_t child_budget, const PcbReadLimits& limits, std::size_t readable) {
  std::pair<Tokens, Forms> out;
  auto children =
      ChildScan(text, form, child_budget, limits, Paths::Left, readable, &out.first, atom_budget)
          .run();
  if (!children) return std::nullopt;
  out.second = std::move(*children);
  return out;
}

namespace {

// Hands the atoms after the head at the form's own level to `take`, which returns whether
// to go on; false when the walk gives up.
template <class Take>
bool walk_own_atoms(std::string_view text, std::size_t readable, AtomWalk walk, Take&& take) {
  if (text.empty() || text[0] != '(') return false;
  Scanner scanner(text, readable);
  scanner.step();
  if (!scanner.skip_gap() || scanner.at_end()) return false;
  const char first = scanner.current();
  if (first == '(' || first == ')') return false;
  const std::size_t head_start = scanner.at();
  if (!(first == '"' ? scanner.skip_string() : scanner.skip_atom())) return false;
  // The exact walk reads the atoms of a teardrops form by a rule of its own.
  if (walk == AtomWalk::All && scanner.since(head_start) == kTeardrops) return false;
  const NestRules rules;
  for (;;) {
    if (!scanner.skip_gap() || scanner.at_end()) return false;
    const char next = scanner.current();
    if (next == ')') return true;
    if (next == '(') {
      if (!scanner.pass_form(2, rules)) return false;
      continue;
    }
    Token token;
    if (!read_token(scanner, token)) return false;
    if (!take(token)) return true;
  }
}

}  // namespace

std::optional<Tokens> form_atoms(std::string_view text, AtomWalk walk, std::uint64_t budget,
                                 std::size_t readable) {
  Tokens atoms;
  bool over_budget = false;
  const bool walked = walk_own_atoms(text, readable, walk, [&](const Token& token) {
    switch (walk) {
      case AtomWalk::All:
        if (atoms.size() >= budget) {
          over_budget = true;
          return false;
        }
        if (atoms.empty()) atoms.reserve(kFirstAtoms);
        atoms.push_back(token);
        return true;
      case AtomWalk::First:
        atoms.push_back(token);
        return false;
      case AtomWalk::FirstTwo:
        if (atoms.size() < 2) atoms.push_back(token);
        return true;
    }
    return false;
  });
  if (!walked || over_budget) return std::nullopt;
  return atoms;
}

std::optional<std::optional<Token>> first_atom(std::string_view text, std::size_t readable) {
  std::optional<Token> found;
  const bool walked = walk_own_atoms(text, readable, AtomWalk::First, [&](const Token& token) {
    found = token;
    return false;
  });
  if (!walked) return std::nullopt;
  return found;
}

namespace {

// The bare atom at the scanner, after any gap; no value at anything else.
std::optional<std::string_view> bare_atom(Scanner& scanner) {
  if (!scanner.skip_gap() || scanner.at_end()) return std::nullopt;
  const char first = scanner.current();
  if (first == '"' || first == '(' || first == ')') return std::nullopt;
  const std::size_t begin = scanner.at();
  if (!scanner.skip_atom()) return std::nullopt;
  return scanner.since(begin);
}

// The finite number written at the scanner, after any gap.
std::optional<double> plain_number(Scanner& scanner) {
  const auto atom = bare_atom(scanner);
  if (!atom) return std::nullopt;
  const lexer::TokenKind kind = lexer::classify_atom(*atom);
  if (kind != lexer::TokenKind::Integer && kind != lexer::TokenKind::Float) return std::nullopt;
  const auto value = sexpr::parse_float_text(*atom);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// Passes a gap and the byte `expected` after it.
bool take(Scanner& scanner, char expected) {
  if (!scanner.skip_gap() || scanner.at_end() || scanner.current() != expected) return false;
  scanner.step();
  return true;
}

}  // namespace

std::optional<std::vector<Point2>> plain_points(std::string_view text, std::uint64_t max_points,
                                                const PcbReadLimits& limits, std::size_t readable) {
  if (text.size() > limits.max_source_bytes || text.empty() || text[0] != '(') return std::nullopt;
  Scanner scanner(text, readable);
  scanner.step();
  if (bare_atom(scanner) != "pts") return std::nullopt;
  std::vector<Point2> out;
  for (;;) {
    if (!scanner.skip_gap() || scanner.at_end()) return std::nullopt;
    if (scanner.current() == ')') break;
    if (!take(scanner, '(') || bare_atom(scanner) != "xy") return std::nullopt;
    const auto x = plain_number(scanner);
    if (!x) return std::nullopt;
    const auto y = plain_number(scanner);
    if (!y || !take(scanner, ')')) return std::nullopt;
    if (out.size() >= max_points || limits.max_depth < 1) return std::nullopt;
    out.push_back({*x, *y});
  }
  scanner.step();
  if (!scanner.skip_gap() || !scanner.at_end()) return std::nullopt;
  return out;
}

}  // namespace kicad::pcb::scan
