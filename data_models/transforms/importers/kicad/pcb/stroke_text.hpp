#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data_models/model_ops/pcb/authoring/board_text_realization.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/transforms/importers/kicad/pcb/text_metrics.hpp"

// Text in KiCad's built-in Newstroke stroke font: its style with the stroke font, and its glyph
// strokes as canonical swept paths and dots.
namespace kicad_import::stroke_text {

inline constexpr std::string_view kNewstrokeGenKey = "kicad.stroke_text";
inline constexpr std::string_view kNewstrokeGeneratorVersion = "kicad-tobble-newstroke-v1";

// The item's layout and style with the stroke font "kicad.stroke" and the effective pen width the
// realizer chooses, without glyph geometry.
ImportResult<text::TextLayoutStyle> newstroke_text_style(const text::PlotterTextItem& item);

// Replaces a TrueType font by the stroke font of pen width `width_nm` (at least 1, else
// "invalid Newstroke width"), keeping sizing, weight and posture.
ImportStatus apply_stroke_font(text::TextLayoutStyle& style, std::int64_t width_nm);

struct NewstrokeFragments {
  text::TextLayoutStyle style;
  std::vector<pcb::authoring::TextFragmentDraft> fragments;
};

// The item's text drawn in Newstroke: a swept path per stroke of two or more distinct points, a
// dot per stroke of one. A text with glyphs Newstroke lacks, or with nothing to draw, is an
// unsupported mapping (the caller keeps the text without geometry).
ImportResult<NewstrokeFragments> realize_newstroke_fragments(const text::PlotterTextItem& item,
                                                             bool mirror);

// The realization of Newstroke glyphs of the text shown.
pcb::authoring::TextRealizationRequest newstroke_realization_source(
    std::vector<pcb::authoring::TextFragmentDraft> fragments, std::string presented_text);

// A board text bound and realized in Newstroke: the number of fragments, or the realizer's
// refusal (a text kept out), or an error.
using BoardNewstrokeResult = std::variant<std::uint64_t, std::string>;
ImportResult<BoardNewstrokeResult> realize_board_newstroke_text(
    pcb::authoring::PcbBoardBuilder& board, const text::PlotterTextItem& item,
    const pcb::UuidV7& layer, std::optional<pcb::JsonMap> metadata,
    std::optional<pcb::JsonMap> native_ctx, std::optional<pcb::JsonMap> passthrough);

}  // namespace kicad_import::stroke_text
