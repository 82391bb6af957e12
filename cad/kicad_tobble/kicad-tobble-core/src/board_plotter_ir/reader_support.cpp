#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/reader_support.hpp"

namespace kicad {

std::string issue_text(const KicadSourceIssue& issue) {
  std::string out(issue_kind_name(issue.kind));
  if (issue.context) {
    out += " in ";
    out += *issue.context;
  }
  out += ": ";
  out += issue.message;
  return out;
}

std::optional<std::string_view> find_via_type_keyword(const std::vector<lexer::Token>& tokens) {
  for (const std::string_view keyword : {"blind", "buried", "micro"}) {
    for (const auto& token : tokens) {
      if (token.kind == lexer::TokenKind::Symbol && token.text == keyword) return keyword;
    }
  }
  return std::nullopt;
}

}  // namespace kicad
