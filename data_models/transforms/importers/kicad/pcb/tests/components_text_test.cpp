#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/components_test_support.hpp"

// The components stage on small hand-made boards: footprint texts.
namespace kicad_import {
namespace {

using namespace components_test;

// Each user text of a footprint takes the one way its source supports: its glyphs drawn, kept
// without glyphs with a note, or left out with a limitation.
TEST(FootprintTexts, EachUserTextTakesItsWay) {
  const auto user_text = [](const std::string& text, const std::string& extra = "",
                            const std::string& effects_extra = "") {
    return "(fp_text user \"" + text + "\" (at 0 -2) (layer \"F.SilkS\"" + extra +
           ") (uuid \"5a0c4b32-0000-4000-8000-0000000000" + std::to_string(10 + text.size()) +
           "\") (effects (font (size 1 1) (thickness 0.15))" + effects_extra + "))";
  };
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t texts;
    std::uint64_t realized;
    std::string note;  // a diagnostic code or the start of a limitation, or ""
  };
  const std::vector<Case> cases = {
      {"a literal in the stroke font", user_text("AB"), 1, 1, ""},
      {"the reference alias", user_text("${REFERENCE}"), 1, 0, "KICAD_TEXT_REALIZATION_OMITTED"},
      {"a hidden text", user_text("AB", "", " hide"), 1, 0, ""},
      {"two lines", user_text("A\\nB"), 1, 0, "KICAD_TEXT_REALIZATION_OMITTED"},
      {"an expression the plotter resolved", user_text("${VALUE}x"), 1, 1, ""},
      {"knockout in the stroke font", user_text("AB", " knockout"), 0, 0,
       "Footprint 0 user text 0: native footprint Newstroke requires single-line resolved "
       "non-knockout stroke-font text."},
  };
  for (const Case& c : cases) {
    StageRun run(board_with(footprint("L:X", "F.Cu", "10 10",
                                      "(property \"Reference\" \"R1\" (at 0 0) (layer \"F.SilkS\") "
                                      "(effects (font (size 1 1)))) (property \"Value\" \"10k\" "
                                      "(at 0 0) (layer \"F.Fab\") (effects (font (size 1 1)))) " +
                                          c.text,
                                      "5a0c4b32-0000-4000-8000-0000000000f1")));
    ASSERT_EQ(run.error(), "ok") << c.name;
    const pcb::PcbFootprintDefinition& definition = run.definition();
    // The Reference and Value properties are texts of the definition too, after the user text.
    ASSERT_TRUE(definition.text) << c.name;
    ASSERT_EQ(definition.text->size(), c.texts + 2) << c.name;
    for (std::size_t i = c.texts; i < c.texts + 2; ++i) {
      EXPECT_TRUE(std::holds_alternative<pcb::PcbLocalFieldBinding>(
          (*definition.text)[i].binding.as_variant()))
          << c.name;
    }
    EXPECT_EQ(definition.realizations ? definition.realizations->size() : 0, c.realized) << c.name;
    EXPECT_EQ(run.session.component_counts.texts, c.texts + 2) << c.name;
    const std::vector<std::string> codes = run.codes();
    const bool diagnosed =
        std::find(codes.begin(), codes.end(), "KICAD_TEXT_REALIZATION_OMITTED") != codes.end();
    EXPECT_EQ(diagnosed, c.note == "KICAD_TEXT_REALIZATION_OMITTED") << c.name;
    if (c.note.starts_with("Footprint ")) {
      EXPECT_EQ(run.session.footprint_limitations, std::vector<std::string>{c.note}) << c.name;
    }
    if (c.texts == 1 && c.realized == 1) {
      const pcb::PcbLocalRealization& realization = definition.realizations->front();
      EXPECT_EQ(realization.gen_key, "kicad.stroke_text") << c.name;
      EXPECT_EQ(realization.input_refs, std::vector<pcb::UuidV7>{definition.text->front().id});
    }
  }
}

// A field alias in a named font shows each occurrence's own value: its render cache becomes a
// realization of that occurrence's component, while the occurrences share one definition.
TEST(FootprintTexts, NamedFontAliasesAreRealizedPerComponent) {
  const auto part = [](const std::string& reference, const std::string& cache_text,
                       const std::string& at) {
    return footprint(
        "L:X", "F.Cu", at,
        "(property \"Reference\" \"" + reference +
            "\" (at 0 0) (layer \"F.Fab\") (effects (font (size 1 1)))) " + smd("1", "0 0") +
            "(fp_text user \"${REFERENCE}\" (at 0 0) (layer \"F.SilkS\") (effects (font (face "
            "\"Arial\") (size 1 1) (thickness 0.15))) (render_cache \"" +
            cache_text + "\" 0 (polygon (pts (xy " + at + ") (xy 10.5 10) (xy 10.5 10.5)))))");
  };
  StageRun run(board_with(part("R1", "R1", "10 10") + part("R2", "R2", "10 10")));
  ASSERT_EQ(run.error(), "ok");
  ASSERT_EQ(run.board().footprints->size(), 1u);
  ASSERT_EQ(run.board().components->size(), 2u);
  const pcb::PcbLocalText& text = run.definition().text->front();
  for (std::size_t k = 0; k < 2; ++k) {
    const pcb::PcbComponent& component = (*run.board().components)[k];
    ASSERT_TRUE(component.occurrence_realizations) << k;
    ASSERT_EQ(component.occurrence_realizations->size(), 1u) << k;
    const pcb::PcbLocalRealization& realization = component.occurrence_realizations->front();
    EXPECT_EQ(realization.presented_text, k == 0 ? "R1" : "R2");
    EXPECT_EQ(realization.input_refs, std::vector<pcb::UuidV7>{text.id});
  }

  // A cache that shows another value keeps the text without glyphs, with the reason.
  StageRun stale(board_with(part("R1", "R9", "10 10")));
  ASSERT_EQ(stale.error(), "ok");
  EXPECT_FALSE((*stale.board().components)[0].occurrence_realizations);
  ASSERT_FALSE(stale.session.footprint_limitations.empty());
  EXPECT_NE(stale.session.footprint_limitations.back().find(
                "named alias cache does not match the actual source value/angle"),
            std::string::npos)
      << stale.session.footprint_limitations.back();
}

}  // namespace
}  // namespace kicad_import
