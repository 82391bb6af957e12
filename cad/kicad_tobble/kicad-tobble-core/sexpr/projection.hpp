#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"

namespace kicad::sexpr {

// What project_forms selects; an absent member selects everything on its account.
struct FormSelector {
  std::optional<std::set<std::string, std::less<>>> heads;
  std::optional<std::set<std::vector<std::string>>> paths;
  std::optional<std::uint64_t> min_depth;
  std::optional<std::uint64_t> max_depth;
};

// Bounds of one projection scan, whatever is selected. The defaults are those of the board
// reader's scan of a whole board under its default read limits: its source bytes and depth,
// one selected form more than its top-level forms (the root besides them), and its head cap.
struct ProjectionLimits {
  std::uint64_t max_source_bytes = 536'870'912;
  std::uint64_t max_depth = 512;
  std::uint64_t max_selected_forms = 4'000'001;
  std::uint64_t max_head_bytes = 1'048'576;
};

struct ByteSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// One selected form: its head, the heads above it, its depth, its byte span from "(" to just
// past ")" and the locations of both parentheses (`end` is just past the ")").
struct ProjectedForm {
  std::vector<std::string> path;
  std::optional<std::string> head;
  std::uint64_t depth = 0;
  ByteSpan span;
  SourceLocation start;
  SourceLocation end;

  friend bool operator==(const ProjectedForm&, const ProjectedForm&) = default;
};

// Scans a whole S-expression text once, without building a tree, and returns the selected
// forms in document order.
std::expected<std::vector<ProjectedForm>, KicadSourceError> project_forms(
    std::string_view source, const FormSelector& selector, const ProjectionLimits& limits);

}  // namespace kicad::sexpr

namespace kicad {

// The source text of a projected form, refused when the span does not fit `source`.
std::expected<std::string_view, KicadSourceError> check_form_span(const sexpr::ProjectedForm& form,
                                                                  std::string_view source);

}  // namespace kicad
