#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

// The one-pass scans behind the form cursor. Every typed reader asks the cursor for the
// direct children or the direct atoms of a form, level after level, so a form's text is
// scanned once per level above it; the exact path lexes every token of it each time. These
// scans give the same result from one pass that only looks at parentheses, quotes and line
// breaks below the level asked for. They handle the common shape of board text and give
// up (no value) on anything unusual: a comment or number sign at the start of a token, a
// control character other than tab, line breaks and form feed, a non-ASCII character
// outside a quoted string, a quoted form head, an exceeded bound, unbalanced or malformed
// text. The cursor then takes the exact path, which also reports the errors.
namespace kicad::pcb_file::scan {

// Whether the forms found carry their path of heads (as the projection gives them) or none
// (as the readers take them, who look only at heads, spans and locations).
enum class Paths : std::uint8_t { Kept, Left };

// Every scan takes the form's checked text and, as `readable`, how many bytes from the
// text's start the whole buffer holds (the text's own size when less), so that it may read
// sixteen bytes at a time up to the text's end.

// The direct child forms of the form whose text (its checked span) is `text`, in whole-file
// terms, as `project_child_forms` gives them (without their paths if so asked).
std::optional<Forms> child_forms(std::string_view text, const ProjectedForm& form,
                                 std::uint64_t budget, const PcbReadLimits& limits,
                                 Paths paths = Paths::Kept, std::size_t readable = 0);

// Both of the above from one pass, the atoms as AtomWalk::All gives them and the forms
// without their paths; it also gives up where the two would count the form's nesting
// differently.
std::optional<std::pair<Tokens, Forms>> form_members(
    std::string_view text, const ProjectedForm& form, std::uint64_t atom_budget,
    std::uint64_t child_budget, const PcbReadLimits& limits, std::size_t readable = 0);

// The atoms after the head at the form's own level, located relative to its "(", as the
// exact atom walk gives them; past `budget` atoms (All only) it gives up.
std::optional<Tokens> form_atoms(std::string_view text, AtomWalk walk, std::uint64_t budget,
                                 std::size_t readable = 0);

// AtomWalk::First without a list: the first atom, or none when the form has no atom.
std::optional<std::optional<Token>> first_atom(std::string_view text, std::size_t readable = 0);

// The points of a "pts" form written the plain way, (xy x y) after (xy x y) with finite
// numbers written as numbers, as projecting its children and reading each pair would give
// them. No value for any other shape, for more than `max_points` points or where `limits`
// would refuse the projection.
std::optional<std::vector<geom::FloatPoint2D>> plain_points(std::string_view text,
                                                            std::uint64_t max_points,
                                                            const PcbReadLimits& limits,
                                                            std::size_t readable = 0);

}  // namespace kicad::pcb_file::scan
