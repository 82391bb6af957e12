#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/schematic_bundle_limits.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_issue.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/render_cache.hpp"

// The small readers that read one projected form straight from its source text, so that no
// tree of a whole file is ever built. Failures are issues with the source path as context:
// ResourceLimit for a scalar count or length past its bound, Schematic for text that is not
// valid here.
namespace kicad::schematic_source {

template <class T>
using Read = std::expected<T, KicadSourceIssue>;

// Whether a child said yes, said something else, or was not there (or held no scalar).
enum class YesFlag : std::uint8_t { absent, yes, no };

// The slice of `source` that the form's span covers; refused unless both ends lie on character
// boundaries inside the text.
Read<std::string_view> form_text(std::string_view source, const sexpr::ProjectedForm& form,
                                 std::string_view path);

// One token, or the issue for an early end or a lexer error.
Read<lexer::Token> read_form_header(lexer::Lexer& lexer, std::string_view path);

// The atoms and decoded strings standing directly inside the form after its head, at most
// `max_count` of them; nested forms are skipped.
Read<std::vector<std::string>> read_direct_scalars(std::string_view source,
                                                   const sexpr::ProjectedForm& form,
                                                   std::uint64_t max_count, std::string_view path,
                                                   const SchematicBundleLimits& limits);

// The form itself (depth 0), its children and grandchildren with one of `heads`, with spans and
// locations relative to `form_text`.
Read<std::vector<sexpr::ProjectedForm>> select_named_forms(std::string_view form_text,
                                                           std::span<const std::string_view> heads,
                                                           std::string_view path,
                                                           const SchematicBundleLimits& limits,
                                                           std::uint64_t max_selected);

// The single scalar of the first child named `head`; nothing when there is no such child or it
// holds no scalar.
Read<std::optional<std::string>> read_child_scalar(std::string_view form_text,
                                                   std::span<const sexpr::ProjectedForm> children,
                                                   std::string_view head, std::string_view path,
                                                   const SchematicBundleLimits& limits);

Read<YesFlag> read_yes_child(std::string_view form_text,
                             std::span<const sexpr::ProjectedForm> children, std::string_view head,
                             std::string_view path, const SchematicBundleLimits& limits);

// The "unit" child as a signed integer; 1 when it is missing or empty-handed.
Read<std::int64_t> read_unit_number(std::string_view form_text,
                                    std::span<const sexpr::ProjectedForm> children,
                                    std::string_view path, const SchematicBundleLimits& limits);

// "/parent/child", with the trailing "/" when asked; the slashes around each part are dropped.
std::string join_sheet_path(std::string_view parent, std::string_view child, bool trailing);

// The render cache a footprint text or property of a board points at by byte range; nothing
// when it has none.
std::expected<std::optional<RenderCache>, RenderCacheError> read_owner_render_cache(
    const std::optional<sexpr::ByteSpan>& range, std::string_view source,
    const RenderCacheLimits& limits);

}  // namespace kicad::schematic_source
