#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/board_texts.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_entry.hpp"

namespace kicad {
namespace {

sexpr::SexprNode tree(std::string_view text) {
  auto node = sexpr::read_tree(text, {1 << 20, 64, 1 << 20, 1 << 20});
  EXPECT_TRUE(node) << text;
  return *node;
}

TEST(TextEffects, DefaultsSizesFlagsAndColours) {
  auto none = read_text_effects(tree("(gr_text x)"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->width, 1.27);
  EXPECT_EQ(none->height, 1.27);
  EXPECT_FALSE(none->thickness);
  EXPECT_EQ(none->color, "#000000");
  EXPECT_FALSE(none->face);

  struct Case {
    std::string form;
    std::string color;
    bool bold;
    double height, width;
  };
  const Case cases[] = {
      {"(effects (font (size) (color 0 0 0 0)))", "#000000", false, 1.27, 1.27},
      {"(effects (font (size 2) (color 10 20 30)))", "#000000", false, 2, 1.27},
      {"(effects (font (size 2 3) (color 255 0 0 1) bold))", "#FF0000FF", true, 2, 3},
      {"(effects (font (color 300 -5 12.9 0.5) (bold yes)))", "#FF000C80", true, 1.27, 1.27},
      {"(effects (font (color a b c 0) (bold)))", "#000000", false, 1.27, 1.27},
      {"(effects (font (bold true)))", "#000000", false, 1.27, 1.27},
      {"(effects (font (color 10 20 30 nan)))", "#0A141E00", false, 1.27, 1.27},
  };
  for (const auto& c : cases) {
    auto effects = read_text_effects(tree("(gr_text x " + c.form + ")"));
    ASSERT_TRUE(effects) << c.form;
    EXPECT_EQ(effects->color, c.color) << c.form;
    EXPECT_EQ(effects->bold, c.bold) << c.form;
    EXPECT_EQ(effects->height, c.height) << c.form;
    EXPECT_EQ(effects->width, c.width) << c.form;
  }
  EXPECT_EQ(read_text_effects(tree("(gr_text x (effects (font (size a 1))))")).error().message,
            "Expected numeric coordinate");
  // A NaN alpha does not hide the colour, so its channels must still be numbers.
  EXPECT_EQ(
      read_text_effects(tree("(gr_text x (effects (font (color a b c nan))))")).error().message,
      "Expected numeric coordinate");
  auto justify = read_text_effects(tree("(gr_text x (effects (justify left mirror)))"));
  EXPECT_EQ(justify->justify, (std::vector<std::string>{"left", "mirror"}));
}

TEST(TextEffects, StrokeThicknessAndOperation) {
  TextEffects effects;
  EXPECT_DOUBLE_EQ(text_stroke_thickness(effects), 0.15875);
  effects.bold = true;
  EXPECT_DOUBLE_EQ(text_stroke_thickness(effects), 0.254);
  effects = {};
  effects.width = effects.height = 0;
  EXPECT_DOUBLE_EQ(text_stroke_thickness(effects), 0.15);
  effects = {};
  effects.width = 0;
  effects.height = 2;
  EXPECT_DOUBLE_EQ(text_stroke_thickness(effects), 0.25);
  effects = {};
  effects.width = 2;
  effects.height = 1;
  effects.bold = true;
  EXPECT_DOUBLE_EQ(text_stroke_thickness(effects), 0.25);

  effects = {};
  effects.justify = {"left", "mirror"};
  effects.color = "#FF0000FF";
  auto op = make_board_text_op(effects, 1, 2, "T", 90);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->color, "#000000");
  EXPECT_EQ(op->h_justify, 0);
  EXPECT_EQ(op->v_justify, 1);
  EXPECT_TRUE(op->mirror);
  EXPECT_TRUE(op->stroke_font_text);
  EXPECT_EQ(op->x_nm, 1'000'000);
  EXPECT_EQ(op->width_nm, 1'270'000);
  EXPECT_EQ(make_board_text_op(effects, 1e10, 0, "T", 0).error().message,
            "Coordinate exceeds JavaScript safe-integer range");
}

TEST(TextCache, ReadingUnderLimits) {
  EXPECT_FALSE(*read_text_cache_form(tree("(gr_text x)"), 100, 10, 10));
  EXPECT_FALSE(*read_text_cache_form(tree("(gr_text x (render_cache x))"), 100, 10, 10));
  auto integer = read_text_cache_form(tree("(gr_text x (render_cache -45 0))"), 100, 10, 10);
  EXPECT_EQ((*integer)->text, "-45");
  auto decimal = read_text_cache_form(tree("(gr_text x (render_cache 1.5 0))"), 100, 10, 10);
  EXPECT_FALSE((*decimal)->text);
  auto points = read_text_cache_form(
      tree("(t (render_cache A 0 (polygon (pts (xy 1) (xy 1 2 3) (xy 4 5)))))"), 100, 10, 10);
  ASSERT_TRUE(points);
  ASSERT_EQ((*points)->polygons[0][0].size(), 2u);
  EXPECT_EQ((*points)->polygons[0][0][0].y, 2);

  const std::string three = "(t (render_cache A 0 (polygon) (polygon) (polygon)))";
  EXPECT_EQ(read_text_cache_form(tree(three), 100, 2, 10).error().message,
            "Board text cache exceeds max_cache_polygons");
  const std::string four = "(t (render_cache A 0 (polygon (pts) (pts)) (polygon (pts) (pts))))";
  EXPECT_EQ(read_text_cache_form(tree(four), 100, 10, 3).error().message,
            "Board text cache exceeds max_cache_contours");
  EXPECT_EQ(read_text_cache_form(tree("(t (render_cache A x))"), 100, 10, 10).error().message,
            "Expected numeric coordinate");
}

BoardTextCache square_cache() {
  BoardTextCache cache;
  cache.text = "A";
  cache.polygons = {{{{0, 0}, {0.001, 0}, {0.001, 0.002}, {0, 0.002}},
                     {{0.0002, 0.0002}, {0.0004, 0.0002}, {0.0004, 0.0004}}}};
  return cache;
}

TEST(TextCache, InstallBudgetAndKnockout) {
  TextPlotOp op;
  op.text = "A";
  EXPECT_EQ(install_text_cache(op, square_cache(), true, 10, false).error().message,
            "Board plotter geometry exceeds max_points");
  EXPECT_FALSE(op.cache);
  ASSERT_TRUE(install_text_cache(op, square_cache(), true, 11, false));
  ASSERT_TRUE(op.cache);
  EXPECT_EQ(op.outlines.size(), 1u);
  EXPECT_EQ(text_op_points(op), 11u);
  EXPECT_TRUE(op.cache_face_absent);

  TextPlotOp knocked;
  knocked.text = "A";
  ASSERT_TRUE(install_text_cache(knocked, square_cache(), false, 0, true));
  EXPECT_TRUE(knocked.outlines.empty());
  EXPECT_EQ(apply_text_knockout(knocked, 100, 14, 3).error().message,
            "Board plotter geometry exceeds max_points");
  EXPECT_EQ(apply_text_knockout(knocked, 100, 15, 2).error().message,
            "Board text knockout exceeds max_cache_contours");
  ASSERT_TRUE(apply_text_knockout(knocked, 100, 15, 3));
  EXPECT_TRUE(knocked.knockout && knocked.knockout_applied);
  ASSERT_EQ(knocked.outlines.size(), 1u);
  EXPECT_EQ(knocked.outlines[0], (std::vector<geom::KernelPoint>{
                                     {-100, -100}, {1100, -100}, {1100, 2100}, {-100, 2100}}));
  EXPECT_EQ(knocked.cache->cache_polygons.size(), 1u);
  EXPECT_EQ(knocked.cache->cache_polygons[0].size(), 3u);

  TextPlotOp overflow = op;
  overflow.cache->cache_polygons[0][0][0].x = std::numeric_limits<std::int64_t>::min() + 5;
  EXPECT_EQ(apply_text_knockout(overflow, 100, 100, 100).error().message,
            "Board text knockout coordinate overflow");
  TextPlotOp range = op;
  EXPECT_EQ(apply_text_knockout(range, 9007199254740991, 100, 100).error().message,
            "Coordinate exceeds JavaScript safe-integer range");
}

TEST(TextCache, Usability) {
  BoardTextCache cache = square_cache();
  EXPECT_TRUE(text_cache_usable(cache, "A", 0));
  cache.angle = 90;
  EXPECT_TRUE(text_cache_usable(cache, "A", 90.00000001));
  EXPECT_FALSE(text_cache_usable(cache, "A", 90.000001));
  EXPECT_FALSE(text_cache_usable(cache, "B", 90));
  cache.polygons[0][1].pop_back();
  EXPECT_FALSE(text_cache_usable(cache, "A", 90));
  BoardTextCache empty;
  empty.text = "";
  EXPECT_TRUE(text_cache_usable(empty, "", 0));
}

const std::string kBoard = R"((kicad_pcb (version 20240108)
 (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (37 "F.SilkS" user))
 (property "REV" "B") (property "Rev" "A")
 (gr_text "Rev ${REV} ${Rev} ${rev} ${NONE}" (at 10 20 90) (layer "F.SilkS" knockout) (uuid "t1")
  (effects (font (size 1.27 1.27)))
  (render_cache "Rev A A A ${NONE}" 90 (polygon (pts (xy 1 1) (xy 2 1) (xy 2 2)))))
 (gr_text "" (at 0 0) (uuid "t2"))
 (gr_text "Cached" (at 1 2) (layer "B.SilkS")
  (render_cache "Cached" 0 (polygon (pts (xy 1 1) (xy 2 1) (xy 2 2) (xy 1 2)) (pts (xy 1.2 1.2) (xy 1.4 1.2) (xy 1.4 1.4))))))
)";

TEST(BoardTexts, PassExpandsCachesAndKnocksOut) {
  auto doc = read_kicad_pcb(kBoard, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc) << doc.error().to_string();
  auto ir = build_board_plotter_ir(*doc, BoardPlotterLimits{});
  ASSERT_TRUE(ir) << ir.error().to_string();
  ASSERT_EQ(ir->board_texts.size(), 3u);
  const auto& first = ir->board_texts[0];
  EXPECT_EQ(first.text, "Rev A A A ${NONE}");  // the later property wins the shared keys
  ASSERT_EQ(first.operations.size(), 1u);
  const auto& op = first.operations[0];
  EXPECT_EQ(op.angle, 90);
  EXPECT_TRUE(op.knockout);
  ASSERT_EQ(op.outlines.size(), 1u);
  const std::int64_t margin = 141'111;  // 1.27 / 9 mm
  EXPECT_EQ(op.outlines[0][0], (geom::KernelPoint{1'000'000 - margin, 1'000'000 - margin}));

  EXPECT_EQ(ir->board_texts[1].uuid, "t2");
  EXPECT_TRUE(ir->board_texts[1].operations.empty());
  EXPECT_EQ(ir->board_texts[1].layer, "F.SilkS");

  const auto& cached = ir->board_texts[2].operations.at(0);
  ASSERT_TRUE(cached.cache);
  EXPECT_EQ(cached.cache->cache_polygons[0].size(), 2u);
  EXPECT_EQ(cached.outlines.size(), 1u);
  EXPECT_FALSE(cached.knockout);
}

TEST(BoardTexts, BudgetReservesAndVariables) {
  auto doc = read_kicad_pcb(kBoard, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc);
  BoardPlotterLimits limits;
  limits.max_operations = 1;
  EXPECT_EQ(build_board_plotter_ir(*doc, limits).error().message,
            "Board plotter operation exceeds configured limits");
  limits = {};
  limits.max_text_bytes = 10;
  EXPECT_EQ(build_board_plotter_ir(*doc, limits).error().message,
            "Board plotter retained text exceeds max_text_bytes");

  // Without any "${" the properties are not read; with one they all are.
  std::vector<BoardGraphicRecord> plain(1);
  plain[0].kind = pcb_file::GraphicKind::Text;
  plain[0].text = "$ {";
  EXPECT_TRUE(build_board_text_variables(*doc, plain, false, {})->entries.empty());
  plain[0].text = "${X}";
  auto map = build_board_text_variables(*doc, plain, false, {});
  EXPECT_EQ(lookup_text_variable(*map, "Rev"), "A");
  EXPECT_EQ(lookup_text_variable(*map, "rev"), "A");
  EXPECT_EQ(lookup_text_variable(*map, "REV"), "A");
}

}  // namespace
}  // namespace kicad

namespace kicad {
namespace {

TEST(BoardTexts, EmptyTextsPassAnExhaustedOperationBudget) {
  const std::string source = R"board((kicad_pcb (layers (0 "F.Cu" signal))
 (gr_text "" (at 0 0)) (gr_text "" (at 1 1)) (gr_text "x" (at 2 2))))board";
  auto doc = read_kicad_pcb(source, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc) << doc.error().to_string();
  std::vector<BoardGraphicRecord> records;
  for (const auto& form : doc->graphics) {
    auto record = pcb_file::read_pcb_graphic_form(doc->source, form, doc->limits);
    ASSERT_TRUE(record);
    records.push_back(*record);
  }
  BoardPlotterLimits limits;
  BoardPlotterBudget budget = BoardPlotterBudget::from_limits(limits);
  budget.operations_used = budget.max_operations;
  auto items = plot_board_texts(doc->source, records, budget, TextVariableMap{}, limits);
  ASSERT_FALSE(items);
  EXPECT_EQ(items.error().message, "Board plotter operation exceeds configured limits");
  records.pop_back();
  budget = BoardPlotterBudget::from_limits(limits);
  budget.operations_used = budget.max_operations;
  auto empties = plot_board_texts(doc->source, records, budget, TextVariableMap{}, limits);
  ASSERT_TRUE(empties);
  EXPECT_EQ(empties->size(), 2u);

  // A broken span still fails although the text needs no operation.
  records[0].span = {5, 2};
  EXPECT_EQ(
      plot_board_texts(doc->source, records, budget, TextVariableMap{}, limits).error().message,
      "Board text span is out of range");
}

TEST(BoardGraphics, DashedLineWithoutWidthCannotProgress) {
  const std::string source = R"board((kicad_pcb (layers (0 "F.Cu" signal))
 (gr_line (start 0 0) (end 1 0) (stroke (type dash)) (layer "F.SilkS"))))board";
  auto doc = read_kicad_pcb(source, PcbReadLimits{}, family::kAll);
  ASSERT_TRUE(doc) << doc.error().to_string();
  auto ir = build_board_plotter_ir(*doc, BoardPlotterLimits{});
  ASSERT_FALSE(ir);
  EXPECT_EQ(ir.error().message, "Patterned stroke width cannot make forward progress");
}

}  // namespace
}  // namespace kicad
