#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/limits.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

// The board form cursor: every typed board form is read from its own span, re-lexed on each
// question, with every error located in whole-file terms.
namespace kicad::pcb_file {

using sexpr::ProjectedForm;
using Token = lexer::Token;  // an atom; its location is relative to its form's "("
using Forms = std::vector<ProjectedForm>;
using Tokens = std::vector<Token>;

template <class T>
using Read = std::expected<T, KicadSourceError>;

// Binds the value of a Read to `name`, or returns its error from the enclosing reader.
#define PCB_TRY(name, expr)                                                 \
  auto name##_read = (expr);                                                \
  if (!name##_read) return std::unexpected(std::move(name##_read).error()); \
  auto& name = *name##_read

// Returns the error of a Read<void> from the enclosing reader.
#define PCB_CHECK(expr)                                       \
  do {                                                        \
    if (auto pcb_checked = (expr); !pcb_checked)              \
      return std::unexpected(std::move(pcb_checked).error()); \
  } while (false)

inline constexpr std::uint64_t kNoBound = std::numeric_limits<std::uint64_t>::max();
inline constexpr SourceLocation kFileStart{0, 1, 1};
inline constexpr std::uint64_t kChildHeadCap = 1'048'576;

inline constexpr std::string_view kTypedReadLimit = "PCB typed read exceeds configured limits";

// A location found while lexing a form's own text, in whole-file terms (sums saturate).
inline SourceLocation absolute_location(const ProjectedForm& form, const SourceLocation& relative) {
  const auto add = [](std::uint64_t a, std::uint64_t b) {
    return a > kNoBound - b ? kNoBound : a + b;
  };
  const auto less_one = [](std::uint64_t a) { return a > 1 ? a - 1 : 0; };
  SourceLocation out;
  out.offset = add(form.span.start, relative.offset);
  out.line = add(form.start.line, less_one(relative.line));
  out.column =
      relative.line == 1 ? add(form.start.column, less_one(relative.column)) : relative.column;
  return out;
}

// Error constructors: stage 1; kind 7 unless given.
KicadSourceError form_error(std::string_view message, const SourceLocation& at,
                            std::uint8_t kind = source_kind::kInvalidValue);
KicadSourceError token_error(std::string_view message, const ProjectedForm& form,
                             const Token& token);
// "PCB typed read exceeds configured limits" at the file's start.
// "PCB typed read exceeds configured limits" at the file's start, naming the limit that was
// reached in its snippet.
KicadSourceError typed_limit_error(std::string_view limit_name = {});

// Which atoms of a form's own level a reader wants.
enum class AtomWalk : std::uint8_t { All, First, FirstTwo };

// The direct child forms of `form`, with whole-file spans and locations; more than `budget`
// children fail with the projection's "Projection selection exceeds max_selected_forms".
Read<Forms> project_child_forms(std::string_view source, const ProjectedForm& form,
                                std::uint64_t budget, const PcbReadLimits& limits);

// Every atom at depth 1 after the head; past `budget` atoms fails at the form's "(".
// Inside a "teardrops" form, a stray ")" after a bare parameter name and its value does not
// end the form.
// `limit_name`, when given, names the read limit behind the budget in the error's snippet.
Read<Tokens> read_form_atoms(std::string_view source, const ProjectedForm& form,
                             std::uint64_t budget, std::string_view limit_name = {});
// For readers: the direct child forms as project_child_forms gives them but without their
// paths, which no reader looks at (a reader takes heads, spans and locations), so that no
// path is built for every child read.
Read<Forms> read_child_forms(std::string_view source, const ProjectedForm& form,
                             std::uint64_t budget, const PcbReadLimits& limits);

// The outcomes of read_form_atoms(source, form, atom_budget, atom_limit_name) and of
// read_child_forms(source, form, child_budget, limits), from one reading of the form's text
// where it has the common shape. Each keeps its own outcome, so a reader still checks them
// in its own order.
struct FormMembers {
  Read<Tokens> atoms;
  Read<Forms> children;
};
FormMembers read_form_members(std::string_view source, const ProjectedForm& form,
                              std::uint64_t atom_budget, std::string_view atom_limit_name,
                              std::uint64_t child_budget, const PcbReadLimits& limits);

Read<std::optional<Token>> first_form_atom(std::string_view source, const ProjectedForm& form);
Read<Tokens> first_two_form_atoms(std::string_view source, const ProjectedForm& form);

// The exact paths behind project_child_forms and the atom readers: every token lexed, no
// one-pass scan. The readers take them only where the scan gives up.
Read<Forms> project_child_forms_exact(std::string_view source, const ProjectedForm& form,
                                      std::uint64_t budget, const PcbReadLimits& limits);
Read<Tokens> walk_form_atoms_exact(std::string_view source, const ProjectedForm& form,
                                   AtomWalk walk, std::uint64_t budget);

const ProjectedForm* find_child_form(const Forms& forms, std::string_view name);
bool has_symbol_atom(const Tokens& tokens, std::string_view name);

// Appends unless the list already holds `maximum`, which fails at the file's start.
Read<void> push_form_bounded(Forms& list, const ProjectedForm& form, std::uint64_t maximum);

// Copies of the forms lying wholly inside [first, last].
Forms forms_within_span(const Forms& forms, std::uint64_t first, std::uint64_t last);

enum class GraphicKind : std::uint8_t {
  Text = 0,
  Line = 1,
  Rect = 2,
  Arc = 3,
  Circle = 4,
  Poly = 5,
  Curve = 6,
  TextBox = 7,
  Other = 8
};
GraphicKind classify_graphic_head(std::string_view head);

}  // namespace kicad::pcb_file
