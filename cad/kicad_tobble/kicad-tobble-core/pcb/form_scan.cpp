#include "cad/kicad_tobble/kicad-tobble-core/pcb/form_scan.hpp"

#include <simdjson.h>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_scanner.hpp"

namespace kicad::pcb::scan {
namespace {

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
            const PcbReadLimits& limits, Tokens* atoms = nullptr, std::uint64_t atom_budget = 0)
      : scanner_(text),
        text_(text),
        form_(form),
        budget_(budget),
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
    parent_head_ = form_.head.value_or(std::string());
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
    return std::move(children_);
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
    ProjectedForm child;
    child.path.reserve(2);
    child.path.push_back(parent_head_);
    child.path.emplace_back(head.value_or(std::string_view()));
    if (head) child.head.emplace(*head);
    child.depth = 1;
    child.span = {form_.span.start + start.offset, form_.span.start + close.offset + 1};
    child.start = absolute_location(form_, start);
    child.end = absolute_location(form_, {close.offset + 1, close.line, close.column + 1});
    children_.push_back(std::move(child));
    scanner_.step();
    return children_.size() <= budget_;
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
      atoms_->push_back(token);
    }
  }

  Scanner scanner_;
  std::string_view text_;
  const ProjectedForm& form_;
  std::uint64_t budget_;
  std::uint64_t source_limit_ = 0;
  NestRules rules_;
  Tokens* atoms_;
  std::uint64_t atom_budget_;
  std::string parent_head_;
  Forms children_;
};

}  // namespace

std::optional<Forms> child_forms(std::string_view text, const ProjectedForm& form,
                                 std::uint64_t budget, const PcbReadLimits& limits) {
  return ChildScan(text, form, budget, limits).run();
}

std::optional<std::pair<Tokens, Forms>> form_members(std::string_view text,
                                                     const ProjectedForm& form,
                                                     std::uint64_t atom_budget,
                                                     std::uint64_t child_budget,
                                                     const PcbReadLimits& limits) {
  std::pair<Tokens, Forms> out;
  auto children = ChildScan(text, form, child_budget, limits, &out.first, atom_budget).run();
  if (!children) return std::nullopt;
  out.second = std::move(*children);
  return out;
}

std::optional<Tokens> form_atoms(std::string_view text, AtomWalk walk, std::uint64_t budget) {
  if (text.empty() || text[0] != '(') return std::nullopt;
  Scanner scanner(text);
  scanner.step();
  if (!scanner.skip_gap() || scanner.at_end()) return std::nullopt;
  const char first = scanner.current();
  if (first == '(' || first == ')') return std::nullopt;
  const std::size_t head_start = scanner.at();
  if (!(first == '"' ? scanner.skip_string() : scanner.skip_atom())) return std::nullopt;
  // The exact walk reads the atoms of a teardrops form by a rule of its own.
  if (walk == AtomWalk::All && scanner.since(head_start) == kTeardrops) return std::nullopt;
  const NestRules rules;
  Tokens atoms;
  for (;;) {
    if (!scanner.skip_gap() || scanner.at_end()) return std::nullopt;
    const char next = scanner.current();
    if (next == ')') return atoms;
    if (next == '(') {
      if (!scanner.pass_form(2, rules)) return std::nullopt;
      continue;
    }
    Token token;
    if (!read_token(scanner, token)) return std::nullopt;
    switch (walk) {
      case AtomWalk::All:
        if (atoms.size() >= budget) return std::nullopt;
        atoms.push_back(token);
        break;
      case AtomWalk::First:
        atoms.push_back(token);
        return atoms;
      case AtomWalk::FirstTwo:
        if (atoms.size() < 2) atoms.push_back(token);
        break;
    }
  }
}

}  // namespace kicad::pcb::scan
