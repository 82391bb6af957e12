#include "cad/kicad_tobble/kicad-tobble-core/pcb/fast_index.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_scanner.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/source_text.hpp"

namespace kicad::pcb_file {
namespace {

using scan::Mark;

class BoardScan {
 public:
  BoardScan(std::string_view source, const PcbReadLimits& limits)
      : scanner_(source), limits_(limits) {
    rules_.projection = true;
    rules_.max_depth = limits.max_depth;
    rules_.long_heads_possible = source.size() > kChildHeadCap;
  }

  std::optional<FastBoardIndex> run() {
    if (!scanner_.skip_gap() || scanner_.at_end() || scanner_.current() != '(') return std::nullopt;
    const SourceLocation start = scanner_.here();
    scanner_.step();
    std::optional<std::string_view> head;
    if (!scanner_.read_head(head) || head != "kicad_pcb") return std::nullopt;
    for (;;) {
      const Mark mark = scanner_.next_parenthesis();
      if (mark == Mark::GiveUp) return std::nullopt;
      if (mark == Mark::Close) break;
      if (!take_top_level()) return std::nullopt;
    }
    index_.root = located(start, 0);
    index_.root.path = {std::string(*head)};
    index_.root.head.emplace(*head);
    scanner_.step();
    if (!scanner_.skip_gap() || !scanner_.at_end()) return std::nullopt;
    return std::move(index_);
  }

 private:
  // The form from `start` to the ")" at the scanner.
  ProjectedForm located(const SourceLocation& start, std::uint64_t depth) const {
    const SourceLocation close = scanner_.here();
    ProjectedForm form;
    form.depth = depth;
    form.span = {start.offset, close.offset + 1};
    form.start = start;
    form.end = {close.offset + 1, close.line, close.column + 1};
    return form;
  }

  // Reads the head of the form at depth `depth` whose "(" is at the scanner, then passes
  // over the rest of it; the scanner stops at its ")".
  bool pass_rest(std::uint64_t depth, std::optional<std::string_view>& head) {
    if (depth > limits_.max_depth) return false;
    scanner_.step();
    if (!scanner_.read_head(head)) return false;
    if (head == scan::kTeardrops) return scanner_.pass_teardrops_rest(depth, rules_);
    return scanner_.skip_to_close(depth, rules_);
  }

  bool take_top_level() {
    if (index_.top_level.size() >= limits_.max_top_level_forms) return false;
    const SourceLocation start = scanner_.here();
    std::optional<std::string_view> head;
    bool footprint = false;
    if (!peek_footprint(head, footprint)) return false;
    if (footprint) {
      if (!take_footprint_children(*head)) return false;
    } else if (head == scan::kTeardrops) {
      if (!scanner_.pass_teardrops_rest(1, rules_)) return false;
    } else if (!scanner_.skip_to_close(1, rules_)) {
      return false;
    }
    ProjectedForm form = located(start, 1);
    form.path.reserve(2);
    form.path.emplace_back("kicad_pcb");
    if (head) {
      form.path.emplace_back(*head);
      form.head.emplace(*head);
    }
    index_.top_level.push_back(std::move(form));
    scanner_.step();
    return true;
  }

  // At a top-level "(": reads the head and tells whether the form is a footprint.
  bool peek_footprint(std::optional<std::string_view>& head, bool& footprint) {
    if (limits_.max_depth < 1) return false;
    scanner_.step();
    if (!scanner_.read_head(head)) return false;
    footprint = head == "footprint" || head == "module";
    return true;
  }

  // Inside a footprint after its head: keeps its direct children and stops at its ")".
  bool take_footprint_children(std::string_view parent) {
    Forms children;
    for (;;) {
      const Mark mark = scanner_.next_parenthesis();
      if (mark == Mark::GiveUp) return false;
      if (mark == Mark::Close) break;
      if (children.size() >= limits_.max_footprint_items) return false;
      const SourceLocation start = scanner_.here();
      std::optional<std::string_view> head;
      if (!pass_rest(2, head)) return false;
      ProjectedForm child = located(start, 1);
      child.path.reserve(2);
      child.path.emplace_back(parent);
      child.path.emplace_back(head.value_or(std::string_view()));
      if (head) child.head.emplace(*head);
      children.push_back(std::move(child));
      scanner_.step();
    }
    index_.footprint_children.push_back(std::move(children));
    return true;
  }

  scan::Scanner scanner_;
  const PcbReadLimits& limits_;
  scan::NestRules rules_;
  FastBoardIndex index_;
};

}  // namespace

std::optional<FastBoardIndex> fast_index_board(std::string_view source,
                                               const PcbReadLimits& limits) {
  if (source.size() > limits.max_source_bytes) return std::nullopt;
  if (!sexpr::check_source_utf8(source)) return std::nullopt;
  return BoardScan(source, limits).run();
}

}  // namespace kicad::pcb_file
