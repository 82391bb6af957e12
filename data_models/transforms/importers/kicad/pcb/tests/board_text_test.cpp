#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/board_text.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// Board text: the text rules, and the board text import on small hand-made boards after stages
// 0 to 2 and the stand-in component stage.
namespace kicad_import::text {
namespace {

using testing_stages::four_layer_board;
using testing_stages::Staged;

PlotterTextItem item(std::int64_t size_x, std::int64_t size_y) {
  PlotterTextItem i;
  i.text = "AB";
  i.size_x = size_x;
  i.size_y = size_y;
  return i;
}

TEST(TextMetrics, SizingMarginsAndFlow) {
  const auto uniform = validate_text_metrics(item(1000000, 1000000), 1, 1);
  ASSERT_TRUE(uniform);
  const auto& font = std::get<gfx::GfxFontTrueType>(uniform->style.font);
  EXPECT_EQ(std::get<gfx::GfxGlyphSizingUniformHeight>(font.glyph_sizing).height_nm, 1000000);
  EXPECT_TRUE(std::holds_alternative<gfx::GfxTextFlowSingleLine>(
      std::get<gfx::GfxTextLayoutAuto>(uniform->layout).flow));
  EXPECT_EQ(uniform->style.text_composite, gfx::GfxComposite::set);
  EXPECT_FALSE(uniform->style.shape_appearance);
  const auto xy = validate_text_metrics(item(1000000, 1200000), 1, 1);
  EXPECT_EQ(std::get<gfx::GfxGlyphSizingSizeXy>(
                std::get<gfx::GfxFontTrueType>(xy->style.font).glyph_sizing)
                .y_size_nm,
            1200000);

  PlotterTextItem knockout = item(1000000, 1000000);
  knockout.knockout = true;
  const auto margin = [&](std::int64_t thickness, std::int64_t height) {
    knockout.thickness = thickness;
    knockout.size_y = height;
    return std::get<gfx::GfxTextLayoutAuto>(validate_text_metrics(knockout, 0, 0)->layout)
        .margins.left_nm;
  };
  EXPECT_EQ(margin(0, 1000000), 111111);
  EXPECT_EQ(margin(150000, 1000000), 111111);
  EXPECT_EQ(margin(300000, 900000), 150000);
  EXPECT_EQ(validate_text_metrics(knockout, 0, 0)->style.text_composite, gfx::GfxComposite::clear);

  PlotterTextItem lines = item(1000000, 1000000);
  lines.text = "A\rB";
  const auto multiline = validate_text_metrics(lines, 2, 0);
  const auto& flow =
      std::get<gfx::GfxTextFlowMultiline>(std::get<gfx::GfxTextLayoutAuto>(multiline->layout).flow);
  EXPECT_EQ(flow.line_justify, gfx::GfxTextJustify::right);
  EXPECT_EQ(flow.vertical_justify, gfx::GfxTextVerticalJustify::top);

  for (PlotterTextItem bad : {item(0, 1000000), item(1000000, -5)}) {
    EXPECT_EQ(validate_text_metrics(bad, 1, 1).error().to_string(),
              "invalid native KiCad input: text has invalid size or angle");
  }
  PlotterTextItem infinite = item(1000000, 1000000);
  infinite.angle = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(validate_text_metrics(infinite, 1, 1));
  infinite.angle = 720;
  EXPECT_TRUE(validate_text_metrics(infinite, 1, 1));
}

TEST(TextMetrics, JustifyVariablesAndTheMultilineNote) {
  using J = std::pair<std::uint8_t, std::uint8_t>;
  EXPECT_EQ(parse_justify({"right", "left"}), (J{0, 1}));
  EXPECT_EQ(parse_justify({"bottom", "mirror"}), (J{1, 2}));
  EXPECT_EQ(parse_justify({"top", "center"}), (J{1, 0}));
  EXPECT_EQ(parse_justify({}), (J{1, 1}));
  EXPECT_TRUE(contains_text_variable("${REF}"));
  EXPECT_TRUE(contains_text_variable("a${"));
  EXPECT_FALSE(contains_text_variable("$"));
  EXPECT_FALSE(contains_text_variable("{$"));
  std::vector<std::string> limitations;
  PlotterTextItem lines = item(1, 1);
  lines.text = "A\nB";
  note_cached_multiline_limitation(limitations, lines);
  note_cached_multiline_limitation(limitations, lines);
  note_cached_multiline_limitation(limitations, item(1, 1));
  EXPECT_EQ(limitations.size(), 1u);
}

// A board with the given items, run to the board text import.
struct TextBoard {
  Staged staged;
  ImportResult<BoardTextImportOutcome> outcome =
      std::unexpected(KicadImportError::invalid_input("not run"));
  explicit TextBoard(std::string_view items) : staged(four_layer_board(items)) {
    if (!staged.status) return;
    outcome = import_board_text(*staged.session.board, staged.session.source_facts->document,
                                staged.session.source_plot->board_texts,
                                staged.session.layer_ids_by_name);
  }
  std::string error() const {
    if (!staged.status) return staged.error();
    return outcome ? std::string("ok") : outcome.error().to_string();
  }
  const std::vector<pcb::PcbBoardText>& texts() { return *staged.board().text; }
};

// A text with a fresh UUID: the plotter's records are found by UUID.
std::string gr_text(std::string_view text, std::string_view rest) {
  static int n = 0;
  char uuid[64];
  std::snprintf(uuid, sizeof uuid, "(uuid \"5a0c4b32-0000-4000-8000-1%011d\") ", ++n);
  return "(gr_text \"" + std::string(text) + "\" (at 10 5 0) (layer \"F.SilkS\") " + uuid +
         std::string(rest) + ")\n";
}

const std::string kStroke = "(effects (font (size 1 1) (thickness 0.15)))";

TEST(BoardText, LiteralStrokeTextIsRealizedInNewstroke) {
  TextBoard board(gr_text("R1", kStroke));
  ASSERT_EQ(board.error(), "ok");
  EXPECT_EQ(board.outcome->bound, 1u);
  EXPECT_EQ(board.outcome->realized, 1u);
  EXPECT_GT(board.outcome->fragments, 0u);
  ASSERT_EQ(board.outcome->limitations.size(), 1u);
  EXPECT_TRUE(
      board.outcome->limitations[0].starts_with("Board Newstroke uses literal source intent"));
  const pcb::PcbBoardText& text = board.texts().front();
  EXPECT_EQ(std::get<pcb::PcbUserTextBinding>(text.binding).value, "R1");
  EXPECT_EQ(text.placement.origin, (geom::Coordinate2D{10000000, -5000000}));
  EXPECT_EQ(text.placement.anchor, pcb::PcbTextFrameAnchor::centerCenter);
  EXPECT_EQ(text.layer_ref, board.staged.layer("F.SilkS"));
  // A plain text carries no source maps.
  EXPECT_FALSE(text.native_ctx || text.metadata);
  const auto& font = std::get<gfx::GfxFontStroke>(text.style.font);
  EXPECT_EQ(font.key, gfx::GfxStrokeFontKey::kicadStroke);
  EXPECT_EQ(font.stroke_width_nm, 150000);
  const pcb::PcbBoardRealization& realization = board.staged.board().realizations->front();
  EXPECT_EQ(realization.gen_key, "kicad.stroke_text");
  EXPECT_EQ(realization.generator_version, "kicad-tobble-newstroke-v1");
  EXPECT_EQ(realization.presented_text, "R1");
  EXPECT_TRUE(realization.input_fingerprint);
  EXPECT_TRUE(std::holds_alternative<pcb::PcbBoardGraphicPathFragment>(realization.geom->front()));
}

TEST(BoardText, WhatTheStageLeavesOutOrKeepsWithoutGeometry) {
  TextBoard board(
      gr_text("", kStroke) +          // 1: empty
      gr_text("${TITLE}", kStroke) +  // 2: variable
      "(gr_text \"K\" (at 1 1 0) (layer \"F.SilkS\" knockout) (uuid \"5a0c4b32-0000-4000-8000-"
      "000000000003\") " +
      kStroke + ")\n" +                 // 3
      gr_text("Line\\nTwo", kStroke) +  // 4: multiline
      gr_text("Arial", "(effects (font (face \"Arial\") (size 1 1) (thickness 0.15)))") +    // 5
      "(gr_text_box \"box\" (start 0 0) (end 5 5) (layer \"F.SilkS\") " + kStroke + ")\n");  // 6
  ASSERT_EQ(board.error(), "ok");
  // The outline is board graphic 0.
  const std::vector<std::string> expected = {
      "Board text graphic 2: native Newstroke currently requires literal single-line "
      "non-knockout board text.",
      "Board text graphic 3: native Newstroke currently requires literal single-line "
      "non-knockout board text.",
      "Board text graphic 5: missing, stale, or invalid source cache; authored text retained "
      "without synthesized geometry.",
      "Board text graphic 6: text box omitted; board text boxes are not mapped."};
  EXPECT_EQ(board.outcome->limitations, expected);
  EXPECT_EQ(board.outcome->noted, 4u);
  EXPECT_EQ(board.outcome->bound, 3u);
  EXPECT_EQ(board.outcome->realized, 0u);
  ASSERT_EQ(board.texts().size(), 3u);
  // The empty text keeps its evidence; the multiline text is bound plainly in the stroke font.
  EXPECT_TRUE(board.texts()[0].native_ctx->at("uuid").is_string());
  EXPECT_EQ(board.texts()[0].visible, true);
  EXPECT_FALSE(board.texts()[1].native_ctx || board.texts()[1].visible);
  EXPECT_TRUE(std::holds_alternative<gfx::GfxTextFlowMultiline>(
      std::get<gfx::GfxTextLayoutAuto>(board.texts()[1].layout).flow));
  EXPECT_TRUE(std::holds_alternative<gfx::GfxFontTrueType>(board.texts()[2].style.font));
}

TEST(BoardText, ARenderCacheBecomesTheRealization) {
  TextBoard board(
      "(gr_text \"T\" (at 10 5 0) (layer \"F.SilkS\") (uuid "
      "\"5a0c4b32-0000-4000-8000-000000000001\") "
      "(effects (font (face \"Times New Roman\") (size 3 3) (thickness 0.4)))\n"
      "(render_cache \"T\" 0 (polygon (pts (xy 9 4) (xy 11 4) (xy 11 6) (xy 9 6)))))\n");
  ASSERT_EQ(board.error(), "ok");
  EXPECT_EQ(board.outcome->realized, 1u);
  EXPECT_EQ(board.outcome->fragments, 1u);
  EXPECT_TRUE(board.outcome->limitations.empty());
  const pcb::PcbBoardText& text = board.texts().front();
  EXPECT_EQ(text.metadata->at("resolved_text"), base::JsonValue::string("T"));
  EXPECT_EQ(text.native_ctx->at("uuid"),
            base::JsonValue::string("5a0c4b32-0000-4000-8000-000000000001"));
  EXPECT_FALSE(text.visible);
  const pcb::PcbBoardRealization& realization = board.staged.board().realizations->front();
  EXPECT_EQ(realization.gen_key, "kicad.render_cache_text");
  EXPECT_EQ(realization.generator_version, "kicad-file-render-cache-v1");
  EXPECT_EQ(realization.metadata->at("render_cache_exact"), base::JsonValue::boolean(true));
  const auto& glyph = std::get<pcb::PcbBoardGraphicAreaFragment>(realization.geom->front());
  EXPECT_EQ(glyph.metadata->at("kicad_render_cache_polygon_index"),
            base::JsonValue::unsigned_integer(0));
  const auto& outer = std::get<geom::GeomPlanarRegion>(glyph.geom).outer;
  EXPECT_EQ(outer.points.front(), (geom::KernelPoint{9000000, -6000000}));
}

TEST(BoardText, ErrorsThatEndTheStage) {
  const std::string twice =
      "(gr_text \"A\" (at 1 1 0) (layer \"F.SilkS\") (uuid "
      "\"5a0c4b32-0000-4000-8000-000000000009\") " +
      kStroke + ")";
  // The plot records are indexed first, so a repeated text UUID is met there.
  EXPECT_EQ(TextBoard(twice + twice).error(),
            "invalid native KiCad input: duplicate source plot text UUID");
  EXPECT_EQ(TextBoard(gr_text("A", "(effects (font (size 0 1)))")).error(),
            "invalid native KiCad input: text has invalid size or angle");
}

TEST(RenderCacheFragments, AKnockoutCacheClearsWhatAnOrdinaryCacheSets) {
  // A 4 x 2 box with one square glyph hole, as the plotter leaves a knocked-out text, and a
  // second polygon of one triangle.
  RetainedRenderCache cache;
  cache.text = "A";
  cache.polygons = {{{{0, 0}, {4000, 0}, {4000, 2000}, {0, 2000}},
                     {{1000, 500}, {2000, 500}, {2000, 1500}, {1000, 1500}}},
                    {{{5000, 0}, {6000, 0}, {5000, 1000}}}};
  for (const bool knockout : {false, true}) {
    cache.knockout = knockout;
    auto fragments = board_render_cache_fragments(cache);
    ASSERT_TRUE(fragments) << fragments.error().to_string();
    ASSERT_EQ(fragments->size(), 2u);
    for (std::size_t i = 0; i < fragments->size(); ++i) {
      const auto& fragment = (*fragments)[i];
      EXPECT_EQ(fragment.composite, knockout ? gfx::GfxComposite::clear : gfx::GfxComposite::set);
      ASSERT_TRUE(fragment.metadata);
      EXPECT_EQ(fragment.metadata->at("kicad_render_cache_knockout"),
                base::JsonValue::boolean(knockout));
      EXPECT_EQ(fragment.metadata->at("kicad_render_cache_polygon_index"),
                base::JsonValue::unsigned_integer(i));
    }
  }
}

TEST(BoardTextNotes, RecordCountsEveryNote) {
  BoardTextOmissionNotes notes;
  notes.record(7,
               "native Newstroke currently requires literal single-line non-knockout board text");
  notes.record(7,
               "native Newstroke currently requires literal single-line non-knockout board text");
  EXPECT_EQ(notes.omitted, 2u);
  ASSERT_EQ(notes.notes.size(), 2u);
  EXPECT_EQ(notes.notes[0],
            "Board text graphic 7: native Newstroke currently requires literal single-line "
            "non-knockout board text.");
}

TEST(TextPlotIndex, OneRecordPerSourceUuid) {
  std::vector<kicad::BoardTextPlot> plots(4);
  plots[0].uuid = "A";
  plots[2].uuid = "B";
  const auto index = index_text_plot_records(plots);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->size(), 2u);
  plots.push_back({});
  plots.back().uuid = "A";
  EXPECT_EQ(index_text_plot_records(plots).error().to_string(),
            "invalid native KiCad input: duplicate source plot text UUID");
}

TEST(RenderCacheDiagnostic, IdentityOfTheText) {
  kicad::pcb_file::KicadBoardText text;
  const auto anonymous = render_cache_omitted_diagnostic(text, 3, "F.SilkS");
  EXPECT_EQ(anonymous.authored_locator, "board_texts[3].render_cache");
  EXPECT_EQ(anonymous.owner, "text-index:3");
  EXPECT_FALSE(anonymous.source_uuid);
  text.uuid = "";
  const auto empty = render_cache_omitted_diagnostic(text, 3, "F.SilkS");
  EXPECT_EQ(empty.owner, "text:");
  EXPECT_EQ(empty.authored_locator, "board_texts[3].render_cache");
  text.uuid = "U";
  const auto named = render_cache_omitted_diagnostic(text, 3, "F.SilkS");
  EXPECT_EQ(named.source_uuid, "U");
  EXPECT_FALSE(named.authored_locator);
  EXPECT_EQ(named.owner, "text:U");
  EXPECT_EQ(named.layer, "F.SilkS");
}

}  // namespace
}  // namespace kicad_import::text
