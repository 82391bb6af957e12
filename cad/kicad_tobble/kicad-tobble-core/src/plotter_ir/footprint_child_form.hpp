#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_units.hpp"

// A single form of the board source (a pad, a text) parsed again on its own from its span.
namespace kicad {

// Limits of a form's own text when it is parsed again.
inline constexpr sexpr::SexprLimits kReparseLimits{536'870'912, 512, 16'000'000, 67'108'864};

inline constexpr std::string_view kExpectedNumericCoordinate = "Expected numeric coordinate";

sexpr::ProjectedForm new_footprint_child_form(std::uint64_t span_start, std::uint64_t span_end,
                                              std::string_view head);

// Start before end, both on character boundaries of the source.
bool span_is_valid(std::string_view source, std::uint64_t start, std::uint64_t end);

// The root node of the form's text, parse errors moved onto the board source.
PlotResult<sexpr::SexprNode> reparse_footprint_child_form(std::string_view source,
                                                          const sexpr::ProjectedForm& form);
// Parse under explicit limits, errors rebased onto the form record.
PlotResult<sexpr::SexprNode> reparse_form_with_limits(std::string_view source,
                                                      const sexpr::ProjectedForm& form,
                                                      const sexpr::SexprLimits& limits);

// The first child list whose head (symbol or string) is exactly `head`.
const sexpr::SexprNode* find_child_node(const sexpr::SexprNode& node, std::string_view head);

// An integer, a float or a symbol holding a decimal number; never a string or a list.
std::optional<double> numeric_item(const sexpr::SexprNode& node);

// Item `index` of a list node (item 0 is the head), required to be numeric.
PlotResult<double> read_numeric_coordinate(const sexpr::SexprNode& node, std::size_t index,
                                           const SourceLocation& at);
// As above, 0 when the node is absent, not a list or shorter.
PlotResult<double> read_numeric_or_zero(const sexpr::SexprNode* node, std::size_t index,
                                        const SourceLocation& at);

// The text of a symbol or string atom.
std::optional<std::string_view> atom_text_of(const sexpr::SexprNode& node);

}  // namespace kicad
