#include "cad/kicad_tobble/kicad-tobble-core/pcb/form_scan.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <simdjson.h>

#include <array>
#include <cmath>
#include <cstring>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_scanner.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/number_text.hpp"

namespace kicad::pcb_file::scan {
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

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Adds the run of decimal digits from `at` to `digits` (wrapping past 2^64, which the caller
// refuses by the count) and gives the offset past it. Eight digits at a time where eight
// readable bytes are all digits.
inline std::size_t take_digits(std::string_view text, std::size_t at, std::uint64_t& digits) {
  while (text.size() - at >= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, text.data() + at, 8);
    // Every byte 0x30 to 0x39: no byte below '0' and none above '9'.
    const std::uint64_t value = chunk - 0x3030303030303030u;
    const std::uint64_t above = (chunk + 0x4646464646464646u) & 0x8080808080808080u;
    if (((value & 0x8080808080808080u) | above) != 0) break;
    // The eight digits (first byte most significant) as one number.
    std::uint64_t v = value;
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
    digits = digits * 100000000u + v;
    at += 8;
  }
  for (; at < text.size() && is_digit(text[at]); ++at) {
    digits = digits * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  return at;
}

// A number written as [-]digits[.digits] from `at`, ended by a blank or ")": its value, the
// one sexpr::parse_float_text gives (the integer of its digits divided by a power of ten,
// both exact, rounds once), with `at` moved past it. No value for anything else, or for more
// digits than that division takes.
std::optional<double> quick_decimal(std::string_view text, std::size_t& at) {
  std::size_t i = at;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  std::uint64_t digits = 0;
  const std::size_t whole = i;
  i = take_digits(text, i, digits);
  if (i == whole) return std::nullopt;
  int count = static_cast<int>(i - whole);
  int fraction = 0;
  if (i < text.size() && text[i] == '.') {
    const std::size_t first = ++i;
    i = take_digits(text, i, digits);
    if (i == first) return std::nullopt;
    fraction = static_cast<int>(i - first);
    count += fraction;
  }
  if (i >= text.size()) return std::nullopt;
  const char end = text[i];
  if (end != ' ' && end != ')' && end != '\t' && end != '\n' && end != '\r') return std::nullopt;
  if (count > 19 || fraction > 22 || digits > (std::uint64_t{1} << 53)) return std::nullopt;
  const double value = static_cast<double>(digits) / kPowersOfTen[fraction];
  at = i;
  return negative ? -value : value;
}

// plain_points for the way boards are written: "(pts", then "(xy x y)" forms with plain
// decimal numbers, blanks between. No value (left to the scanner's reading) for anything
// else.
std::optional<std::vector<geom::FloatPoint2D>> quick_points(std::string_view text,
                                                            std::uint64_t max_points,
                                                            const PcbReadLimits& limits) {
  constexpr std::string_view kHead = "(pts";
  if (text.size() > limits.max_source_bytes || limits.max_depth < 1 || !text.starts_with(kHead)) {
    return std::nullopt;
  }
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  std::size_t at = kHead.size();
  if (at >= text.size() || !(blank(text[at]) || text[at] == ')')) return std::nullopt;
  std::vector<geom::FloatPoint2D> out;
  for (;;) {
    while (at < text.size() && blank(text[at])) ++at;
    if (at >= text.size()) return std::nullopt;
    if (text[at] == ')') break;
    if (text.compare(at, 4, "(xy ") != 0) return std::nullopt;
    at += 4;
    while (at < text.size() && text[at] == ' ') ++at;
    const auto x = quick_decimal(text, at);
    if (!x) return std::nullopt;
    while (at < text.size() && text[at] == ' ') ++at;
    const auto y = quick_decimal(text, at);
    if (!y || at >= text.size() || text[at] != ')') return std::nullopt;
    ++at;
    if (out.size() >= max_points) return std::nullopt;
    out.push_back({*x, *y});
  }
  if (at + 1 != text.size()) return std::nullopt;
  return out;
}

// plain_points by the scanner's rules, for every way the list may be written.
std::optional<std::vector<geom::FloatPoint2D>> scanned_points(std::string_view text,
                                                              std::uint64_t max_points,
                                                              const PcbReadLimits& limits,
                                                              std::size_t readable) {
  if (text.size() > limits.max_source_bytes || text.empty() || text[0] != '(') return std::nullopt;
  Scanner scanner(text, readable);
  scanner.step();
  if (bare_atom(scanner) != "pts") return std::nullopt;
  std::vector<geom::FloatPoint2D> out;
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

}  // namespace

std::optional<std::vector<geom::FloatPoint2D>> plain_points(std::string_view text,
                                                            std::uint64_t max_points,
                                                            const PcbReadLimits& limits,
                                                            std::size_t readable) {
  if (auto quick = quick_points(text, max_points, limits)) return quick;
  return scanned_points(text, max_points, limits, readable);
}

}  // namespace kicad::pcb_file::scan
