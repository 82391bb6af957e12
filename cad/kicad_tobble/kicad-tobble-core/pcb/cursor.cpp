#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/form_scan.hpp"

namespace kicad::pcb_file {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > kNoBound - b ? kNoBound : a + b;
}

bool is_teardrops_number_field(std::string_view name) {
  return name == "max_width" || name == "max_length" || name == "curve_points" ||
         name == "filter_ratio" || name == "best_width_ratio" || name == "best_length_ratio";
}

// The bytes the source holds from the start of a form whose span was checked against it.
std::size_t readable_from(std::string_view source, const ProjectedForm& form) {
  return source.size() - form.span.start;
}

KicadSourceError mapped(const ProjectedForm& form, KicadSourceError error) {
  if (error.location) error.location = absolute_location(form, *error.location);
  return error;
}

// Lexes the form's text: "(" and the head first, then collects the atoms at depth 1.
Read<Tokens> lex_form_atoms(std::string_view text, const ProjectedForm& form, AtomWalk mode,
                            std::uint64_t budget) {
  lexer::Lexer lexer(text);
  Token token;
  const auto next = [&]() -> Read<bool> {
    const lexer::Step step = lexer.advance(token);
    if (step == lexer::Step::Error) return std::unexpected(mapped(form, lexer.error()));
    return step == lexer::Step::Token;
  };
  auto got = next();
  if (!got) return std::unexpected(std::move(got).error());
  if (!*got) return std::unexpected(form_error("Expected form opening parenthesis", form.start));
  if (token.kind != lexer::TokenKind::OpenParen) {
    return std::unexpected(token_error("Expected form opening parenthesis", form, token));
  }
  got = next();
  if (!got) return std::unexpected(std::move(got).error());
  if (!*got) return std::unexpected(form_error("Expected form head", form.start));
  if (!token.is_atom()) return std::unexpected(token_error("Expected form head", form, token));
  const bool teardrops = mode == AtomWalk::All && token.text == "teardrops";
  bool name_seen = false;
  bool swallow = false;
  Tokens atoms;
  std::uint64_t depth = 1;
  for (;;) {
    got = next();
    if (!got) return std::unexpected(std::move(got).error());
    if (!*got) break;
    if (token.kind == lexer::TokenKind::OpenParen) {
      ++depth;
    } else if (token.kind == lexer::TokenKind::CloseParen) {
      if (depth == 1) {
        if (swallow) {
          swallow = false;
          continue;
        }
        break;
      }
      --depth;
    } else if (depth == 1) {
      if (mode == AtomWalk::All) {
        if (atoms.size() >= budget) {
          return std::unexpected(form_error(kTypedReadLimit, form.start, source_kind::kLimit));
        }
        if (teardrops) {
          if (name_seen) {
            swallow = true;
            name_seen = false;
          } else {
            name_seen = is_teardrops_number_field(token.text);
          }
        }
        atoms.push_back(token);
      } else if (mode == AtomWalk::First) {
        atoms.push_back(token);
        break;
      } else if (atoms.size() < 2) {
        atoms.push_back(token);
      }
    }
  }
  return atoms;
}

Read<Tokens> walk_atoms(std::string_view source, const ProjectedForm& form, AtomWalk mode,
                        std::uint64_t budget) {
  auto text = check_form_span(form, source);
  if (!text) return std::unexpected(std::move(text).error());
  if (auto scanned = scan::form_atoms(*text, mode, budget, readable_from(source, form))) {
    return std::move(*scanned);
  }
  return lex_form_atoms(*text, form, mode, budget);
}

Read<Forms> project_children_of_text(std::string_view text, const ProjectedForm& form,
                                     std::uint64_t budget, const PcbReadLimits& limits) {
  sexpr::FormSelector selector;
  selector.min_depth = 1;
  selector.max_depth = 1;
  const sexpr::ProjectionLimits projection{limits.max_source_bytes, limits.max_depth, budget,
                                           kChildHeadCap};
  auto children = sexpr::project_forms(text, selector, projection);
  if (!children) return std::unexpected(mapped(form, std::move(children).error()));
  const std::string parent_head = form.head.value_or(std::string());
  for (ProjectedForm& child : *children) {
    child.path.assign({parent_head, child.head.value_or(std::string())});
    child.depth = 1;
    child.span.start = saturating_add(child.span.start, form.span.start);
    child.span.end = saturating_add(child.span.end, form.span.start);
    child.start = absolute_location(form, child.start);
    child.end = absolute_location(form, child.end);
  }
  return std::move(*children);
}

Read<Forms> without_paths(Read<Forms> forms) {
  if (forms) {
    for (ProjectedForm& form : *forms) form.path.clear();
  }
  return forms;
}

}  // namespace

KicadSourceError form_error(std::string_view message, const SourceLocation& at, std::uint8_t kind) {
  return make_source_error(std::string(message), at, source_stage::kStructure, kind);
}

KicadSourceError token_error(std::string_view message, const ProjectedForm& form,
                             const Token& token) {
  return form_error(message, absolute_location(form, token.location));
}

KicadSourceError typed_limit_error(std::string_view limit_name) {
  KicadSourceError error = form_error(kTypedReadLimit, kFileStart, source_kind::kLimit);
  if (!limit_name.empty()) error.snippet = std::string(limit_name);
  return error;
}

Read<Forms> project_child_forms(std::string_view source, const ProjectedForm& form,
                                std::uint64_t budget, const PcbReadLimits& limits) {
  auto text = check_form_span(form, source);
  if (!text) return std::unexpected(std::move(text).error());
  if (auto scanned = scan::child_forms(*text, form, budget, limits, scan::Paths::Kept,
                                       readable_from(source, form))) {
    return std::move(*scanned);
  }
  return project_children_of_text(*text, form, budget, limits);
}

Read<Forms> read_child_forms(std::string_view source, const ProjectedForm& form,
                             std::uint64_t budget, const PcbReadLimits& limits) {
  auto text = check_form_span(form, source);
  if (!text) return std::unexpected(std::move(text).error());
  if (auto scanned = scan::child_forms(*text, form, budget, limits, scan::Paths::Left,
                                       readable_from(source, form))) {
    return std::move(*scanned);
  }
  return without_paths(project_children_of_text(*text, form, budget, limits));
}

Read<Forms> project_child_forms_exact(std::string_view source, const ProjectedForm& form,
                                      std::uint64_t budget, const PcbReadLimits& limits) {
  auto text = check_form_span(form, source);
  if (!text) return std::unexpected(std::move(text).error());
  return project_children_of_text(*text, form, budget, limits);
}

Read<Tokens> walk_form_atoms_exact(std::string_view source, const ProjectedForm& form,
                                   AtomWalk walk, std::uint64_t budget) {
  auto text = check_form_span(form, source);
  if (!text) return std::unexpected(std::move(text).error());
  return lex_form_atoms(*text, form, walk, budget);
}

Read<Tokens> read_form_atoms(std::string_view source, const ProjectedForm& form,
                             std::uint64_t budget, std::string_view limit_name) {
  auto atoms = walk_atoms(source, form, AtomWalk::All, budget);
  if (!atoms && !limit_name.empty() && atoms.error().kind == source_kind::kLimit &&
      atoms.error().message == kTypedReadLimit) {
    atoms.error().snippet = std::string(limit_name);
  }
  return atoms;
}

FormMembers read_form_members(std::string_view source, const ProjectedForm& form,
                              std::uint64_t atom_budget, std::string_view atom_limit_name,
                              std::uint64_t child_budget, const PcbReadLimits& limits) {
  if (auto text = check_form_span(form, source)) {
    if (auto scanned = scan::form_members(*text, form, atom_budget, child_budget, limits,
                                          readable_from(source, form))) {
      return {std::move(scanned->first), std::move(scanned->second)};
    }
  }
  return {read_form_atoms(source, form, atom_budget, atom_limit_name),
          read_child_forms(source, form, child_budget, limits)};
}

Read<std::optional<Token>> first_form_atom(std::string_view source, const ProjectedForm& form) {
  if (auto text = check_form_span(form, source)) {
    if (auto scanned = scan::first_atom(*text, readable_from(source, form))) return *scanned;
  }
  auto atoms = walk_atoms(source, form, AtomWalk::First, kNoBound);
  if (!atoms) return std::unexpected(std::move(atoms).error());
  if (atoms->empty()) return std::optional<Token>();
  return std::optional<Token>(atoms->front());
}

Read<Tokens> first_two_form_atoms(std::string_view source, const ProjectedForm& form) {
  return walk_atoms(source, form, AtomWalk::FirstTwo, kNoBound);
}

const ProjectedForm* find_child_form(const Forms& forms, std::string_view name) {
  for (const ProjectedForm& form : forms) {
    if (form.head && *form.head == name) return &form;
  }
  return nullptr;
}

bool has_symbol_atom(const Tokens& tokens, std::string_view name) {
  for (const Token& token : tokens) {
    if (token.kind == lexer::TokenKind::Symbol && token.text == name) return true;
  }
  return false;
}

Read<void> push_form_bounded(Forms& list, const ProjectedForm& form, std::uint64_t maximum) {
  if (list.size() >= maximum) return std::unexpected(typed_limit_error());
  list.push_back(form);
  return {};
}

Forms forms_within_span(const Forms& forms, std::uint64_t first, std::uint64_t last) {
  Forms out;
  for (const ProjectedForm& form : forms) {
    if (form.span.start >= first && form.span.end <= last) out.push_back(form);
  }
  return out;
}

GraphicKind classify_graphic_head(std::string_view head) {
  if (head.size() < 3) return GraphicKind::Other;
  const std::string_view prefix = head.substr(0, 3);
  if (prefix != "gr_" && prefix != "fp_") return GraphicKind::Other;
  const std::string_view name = head.substr(3);
  if (name == "text") return GraphicKind::Text;
  if (name == "line") return GraphicKind::Line;
  if (name == "rect") return GraphicKind::Rect;
  if (name == "arc") return GraphicKind::Arc;
  if (name == "circle") return GraphicKind::Circle;
  if (name == "poly") return GraphicKind::Poly;
  if (name == "curve") return GraphicKind::Curve;
  if (name == "text_box") return GraphicKind::TextBox;
  return GraphicKind::Other;
}

}  // namespace kicad::pcb_file
