// Text effects, footprint texts, properties and text boxes, footprint forms and models,
// board graphics, board texts and dimensions.
#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <functional>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/pcb_test_support.hpp"

namespace kicad::pcb_file {
namespace {

using testing::children_of;
using testing::error_text;
using testing::whole_form;

Read<std::optional<TypedTextEffects>> effects_of(const std::string& source) {
  return read_text_effects_form(source, children_of(source, whole_form(source)), PcbReadLimits{});
}

TEST(PcbTextEffects, FontJustifyHideAndColor) {
  EXPECT_FALSE(*effects_of("(fp_text a b)"));
  auto full = effects_of(
      "(t (effects (font (face \"Arial\") (size 2 1) (thickness 0.15) bold (italic yes) "
      "(line_spacing 1.2) (color 1 2 3 0.5)) (justify left bottom mirror) hide (href \"x\")))");
  ASSERT_TRUE(full) << full.error().to_string();
  const TypedTextEffects& e = **full;
  EXPECT_EQ(e.font.face, "Arial");
  EXPECT_EQ(e.font.height, 2);
  EXPECT_EQ(e.font.width, 1);
  EXPECT_TRUE(e.font.bold && e.font.italic);
  EXPECT_EQ(e.font.color, (TypedTextColor{1, 2, 3, 0.5}));
  EXPECT_EQ(e.justify, (std::vector<std::string>{"left", "bottom", "mirror"}));
  EXPECT_TRUE(e.hide);
  EXPECT_EQ(e.href, "x");
  EXPECT_TRUE(e.span);

  struct Case {
    std::string effects;
    std::function<bool(const TypedTextEffects&)> check;
  };
  const std::vector<Case> cases = {
      {"(effects (font (size 2)))",
       [](const auto& e) { return e.font.height == 2 && e.font.width == 1.27; }},
      {"(effects \"hide\")", [](const auto& e) { return !e.hide; }},
      {"(effects (hide no))", [](const auto& e) { return !e.hide; }},
      {"(effects (hide))", [](const auto& e) { return e.hide; }},
      {"(effects (font (bold \"true\")))", [](const auto& e) { return e.font.bold; }},
      {"(effects (font (bold TRUE)))", [](const auto& e) { return !e.font.bold; }},
      {"(effects (justify))", [](const auto& e) { return e.justify.empty(); }},
      {"(effects (font (color 1 2 3)))", [](const auto& e) { return !e.font.color; }},
      {"(effects (font (thickness)))", [](const auto& e) { return !e.font.thickness; }},
      {"(effects (font (size 3 3)) (font (size 4 4)))",
       [](const auto& e) { return e.font.height == 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effects);
    auto read = effects_of("(t " + c.effects + ")");
    ASSERT_TRUE(read && *read) << (read ? "" : read.error().to_string());
    EXPECT_TRUE(c.check(**read));
  }
  const std::vector<std::pair<std::string, std::string>> errors = {
      {"(effects (font (size 1 2 3)))", "PCB typed read exceeds configured limits"},
      {"(effects (font (color 1 2 3 4 5)))", "PCB typed read exceeds configured limits"},
      {"(effects (font (thickness abc)))", "Expected numeric value"},
      {"(effects (font (thickness inf)))", "Expected finite numeric value"},
      {"(effects (font (color 1.5 2 3 1)))", "Expected integer value"},
  };
  for (const auto& [effects, error] : errors) {
    SCOPED_TRACE(effects);
    EXPECT_EQ(error_text(effects_of("(t " + effects + ")")), error);
  }
  std::string many = "(t (effects";
  for (int i = 0; i < 65; ++i) many += " x";
  many += "))";
  EXPECT_EQ(error_text(effects_of(many)), "PCB typed read exceeds configured limits");
}

Read<TypedFootprintText> text_of(const std::string& source) {
  return read_footprint_text_form(source, {whole_form(source), 3}, PcbReadLimits{});
}
Read<TypedFootprintText> property_of(const std::string& source) {
  return read_footprint_property_form(source, {whole_form(source), 3}, PcbReadLimits{});
}

TEST(PcbFootprintText, PlacementLayerFlags) {
  auto bare = text_of("(fp_text reference \"R1\")");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, "reference");
  EXPECT_EQ(bare->value, "R1");
  EXPECT_EQ(bare->placement, TypedPrimaryPlacement{});
  EXPECT_EQ(bare->layer, "F.SilkS");
  EXPECT_EQ(bare->effects.font.height, 1.27);
  EXPECT_EQ(bare->footprint_index, 3u);

  const std::vector<std::pair<std::string, TypedPrimaryPlacement>> placements = {
      {"(at 1 2)", {1, 2, 0, false}},
      {"(at 1 2 90)", {1, 2, 90, false}},
      {"(at 1 2 unlocked)", {1, 2, 0, true}},
      {"(at 1 2 90 unlocked)", {1, 2, 90, true}},
  };
  for (const auto& [at, expected] : placements) {
    SCOPED_TRACE(at);
    auto text = text_of("(fp_text user x " + at + ")");
    ASSERT_TRUE(text) << text.error().to_string();
    EXPECT_EQ(text->placement, expected);
    EXPECT_FALSE(text->unlocked);
  }
  const std::vector<std::pair<std::string, std::string>> errors = {
      {"(fp_text user x (at 1 2 90 unlocked extra))",
       "primary placement has an invalid trailing token"},
      {"(fp_text user x (at 1 2 (x)))", "primary placement has an invalid trailing token"},
      {"(fp_text user x (at 1 2 \"unlocked\"))", "primary placement has an invalid trailing token"},
      {"(fp_text user x (at 1 2 left))", "Expected numeric value"},
      {"(fp_text user x (at 1))", "Expected footprint text Y coordinate"},
      {"(fp_text user)", "Expected footprint text"},
      {"(fp_text)", "Expected footprint text kind"},
  };
  for (const auto& [source, error] : errors) {
    SCOPED_TRACE(source);
    EXPECT_EQ(error_text(text_of(source)), error);
  }
  EXPECT_TRUE(text_of("(fp_text user x hide)")->hide);
  EXPECT_TRUE(text_of("(fp_text user x (hide yes))")->hide);
  EXPECT_TRUE(text_of("(fp_text user x (hide no) (effects hide))")->hide);
  EXPECT_TRUE(text_of("(fp_text user x unlocked)")->unlocked);
  auto layered = text_of("(fp_text user x (layer \"F.SilkS\" knockout) (uuid) (tstamp t))");
  EXPECT_TRUE(layered->knockout);
  EXPECT_FALSE(layered->uuid);

  auto placed = property_of("(property \"Reference\" \"R1\" (at 0 0) (layer F.SilkS))");
  EXPECT_TRUE(placed->placement_complete);
  EXPECT_FALSE(property_of("(property \"Value\" \"1k\" (at 0 0))")->placement_complete);
  EXPECT_EQ(error_text(property_of("(property)")), "Expected footprint property name");
  EXPECT_EQ(error_text(property_of("(property a)")), "Expected footprint property value");
}

TEST(PcbFootprintTextBox, CornersMarginsStrokeFlags) {
  auto box_of = [](const std::string& source) {
    return read_footprint_text_box_form(source, whole_form(source), 9, PcbReadLimits{});
  };
  auto corners = box_of("(fp_text_box \"t\" (start 1 2) (end 5 4))");
  ASSERT_TRUE(corners);
  EXPECT_EQ(corners->start, (geom::FloatPoint2D{1, 2}));
  EXPECT_EQ(corners->end, (geom::FloatPoint2D{5, 4}));
  EXPECT_EQ(corners->source_index, 9u);
  EXPECT_FALSE(corners->border);
  EXPECT_FALSE(corners->locked);
  auto points =
      box_of("(fp_text_box t (end 9 9) (pts (xy 0 0) (xy 4 0) (xy 4 3) (xy 0 3) (xy 1)))");
  ASSERT_TRUE(points);
  EXPECT_EQ(points->points.size(), 4u);
  EXPECT_EQ(points->start, (geom::FloatPoint2D{0, 0}));
  EXPECT_EQ(points->end, (geom::FloatPoint2D{4, 3}));
  auto rest = box_of(
      "(fp_text_box t border (margins 1 2) (stroke (width 0.1)) (layer) (knockout no) (angle 90))");
  ASSERT_TRUE(rest) << rest.error().to_string();
  EXPECT_EQ(rest->margins, (std::array<double, 4>{1, 2, 0, 0}));
  EXPECT_EQ(rest->stroke_width, 0.1);
  EXPECT_FALSE(rest->stroke_type);
  EXPECT_EQ(rest->layer, "F.SilkS");
  EXPECT_EQ(rest->border, true);
  EXPECT_EQ(rest->knockout, false);
  EXPECT_EQ(rest->angle, 90);
  EXPECT_EQ(box_of("(fp_text_box)")->text, "");
  EXPECT_EQ(error_text(box_of("(fp_text_box t (margins 1 2 3 4 5))")),
            "PCB typed read exceeds configured limits");
  EXPECT_EQ(error_text(box_of("(fp_text_box t (pts (xy 1 a)))")), "Expected numeric value");
}

TEST(PcbFootprint, FormFields) {
  const std::string source =
      "(footprint \"Lib:R\" locked (layer \"F.Cu\") (at 1 2) (at 3 4 90) (uuid a) (uuid b) "
      "(property \"Reference\" \"R1\") (property \"Reference\" \"R2\") (property \"Value\" \"1k\") "
      "(attr smd) (attr board_only exclude_from_bom) (descr) (zone_connect 2) (clearance 0.1) "
      "(net_tie_pad_groups \"1, 2,, 3\" \",,\") (jumper_pad_groups (\"1\" \"2\")) "
      "(component_classes (class \"A\") (other) (class)) (private_layers \"F.SilkS\"))";
  PcbFootprintEntry entry;
  entry.form = whole_form(source);
  entry.pad_count = 4;
  auto fp = read_footprint_form(source, entry, PcbReadLimits{});
  ASSERT_TRUE(fp) << fp.error().to_string();
  EXPECT_EQ(fp->library_link, "Lib:R");
  EXPECT_TRUE(fp->locked);
  EXPECT_EQ(fp->at_x, 3);
  EXPECT_EQ(fp->at_angle, 90);
  EXPECT_EQ(fp->uuid, "a");
  EXPECT_EQ(fp->reference, "R1");
  EXPECT_EQ(fp->value, "1k");
  EXPECT_EQ(fp->attr, (std::vector<std::string>{"smd", "board_only", "exclude_from_bom"}));
  EXPECT_EQ(fp->descr, "");
  EXPECT_EQ(fp->zone_connect, 2);
  ASSERT_EQ(fp->net_tie_pad_groups.size(), 1u);
  EXPECT_EQ(fp->net_tie_pad_groups[0].pads, (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_EQ(fp->jumper_pad_groups.size(), 1u);
  EXPECT_EQ(fp->jumper_pad_groups[0].pads, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(fp->component_classes, (std::vector<std::string>{"A", ""}));
  EXPECT_EQ(fp->pad_count, 4u);
  EXPECT_FALSE(fp->duplicate_pad_numbers_are_jumpers);

  const std::string lone = "(footprint)";
  EXPECT_EQ(error_text(read_footprint_form(lone, {whole_form(lone)}, PcbReadLimits{})),
            "Expected footprint library link");
  const std::string unlocked = "(footprint x (locked no) (duplicate_pad_numbers_are_jumpers))";
  auto plain = read_footprint_form(unlocked, {whole_form(unlocked)}, PcbReadLimits{});
  EXPECT_FALSE(plain->locked);
  EXPECT_EQ(plain->duplicate_pad_numbers_are_jumpers, true);

  auto sheet = read_footprint_sheet_attrs(lone, whole_form(lone), 5, PcbReadLimits{});
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->layer, "F.Cu");
  EXPECT_EQ(sheet->footprint_index, 5u);
  const std::string sheeted = "(footprint x (sheetfile \"\") (path \"/a\") (at 1 2))";
  auto attrs = read_footprint_sheet_attrs(sheeted, whole_form(sheeted), 0, PcbReadLimits{});
  EXPECT_FALSE(attrs->sheetfile);
  EXPECT_EQ(attrs->path, "/a");
  EXPECT_EQ(attrs->x, 1);
}

TEST(PcbFootprintModel, OffsetsHideAndPath) {
  auto model_of = [](const std::string& source) {
    return read_footprint_model_form(source, {whole_form(source), 2}, PcbReadLimits{});
  };
  EXPECT_EQ(model_of("(model p (at (xyz 1 0 0)))")->offset, (Triple{25.4, 0, 0}));
  EXPECT_EQ(model_of("(model p (offset (xyz 1 0 0)))")->offset, (Triple{1, 0, 0}));
  auto plain = model_of("(model \"a.step\")");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->path, "a.step");
  EXPECT_EQ(plain->scale, (Triple{1, 1, 1}));
  EXPECT_FALSE(plain->hide);
  EXPECT_EQ(plain->footprint_index, 2u);
  EXPECT_EQ(model_of("(model p hide)")->hide, true);
  EXPECT_EQ(model_of("(model p (hide))")->hide, true);
  EXPECT_EQ(model_of("(model p (hide no))")->hide, false);
  const std::vector<std::pair<std::string, std::string>> errors = {
      {"(model p (at (xyz 1 0 0)) (offset (xyz 1 0 0)))",
       "Mixed legacy and modern model offset declarations"},
      {"(model p hide (hide))", "Ambiguous duplicate model hide declarations"},
      {"(model p (hide true))", "Expected yes/no for model hide"},
      {"(model)", "Expected model path"},
  };
  for (const auto& [source, error] : errors) {
    SCOPED_TRACE(source);
    EXPECT_EQ(error_text(model_of(source)), error);
  }
  std::string many = "(model";
  for (int i = 0; i < 33; ++i) many += " x";
  many += ")";
  EXPECT_EQ(error_text(model_of(many)), "PCB typed read exceeds configured limits");
}

Read<KicadPcbGraphic> graphic_of(const std::string& source, const PcbReadLimits& limits = {}) {
  return read_pcb_graphic_form(source, whole_form(source), limits);
}

TEST(PcbGraphic, WidthFillBorderAndAudit) {
  auto line = graphic_of(
      "(gr_line (start 0 0) (end 1 1) (stroke (width 0.1) (type solid)) (layer \"F.SilkS\"))");
  ASSERT_TRUE(line) << line.error().to_string();
  EXPECT_EQ(line->kind, GraphicKind::Line);
  EXPECT_EQ(line->width, 0.1);
  EXPECT_TRUE(line->width_present);
  EXPECT_EQ(line->stroke_type, "solid");
  EXPECT_TRUE(line->unsupported_members.empty());
  EXPECT_EQ(graphic_of("(gr_line (width 0.2) (stroke (width 0.15)))")->width, 0.15);
  EXPECT_EQ(graphic_of("(gr_line (stroke (width 0.15)) (width 0.2))")->width, 0.2);
  EXPECT_EQ(
      graphic_of("(fp_poly (pts (xy 0 0) (arc (start 0 0) (mid 1 1) (end 2 0))) (fill solid))")
          ->points.size(),
      1u);
  EXPECT_EQ(graphic_of("(gr_text_box t border)")->border, true);
  EXPECT_EQ(graphic_of("(gr_text_box t (border no))")->border, false);
  EXPECT_EQ(graphic_of("(gr_text_box t (border))")->border, true);
  EXPECT_EQ(graphic_of("(gr_text_box t (border true))")->border, false);
  auto audit = graphic_of("(gr_line (knockout) (effects) (stroke (width 0.1) (color 1 2 3 4)))");
  EXPECT_EQ(audit->unsupported_members,
            (std::vector<std::string>{"knockout", "effects", "stroke.color"}));
  auto text_audit = graphic_of(
      "(gr_text t (effects (font (color 1 1 1 1) bold) (justify left mirror) (justify center)))");
  EXPECT_EQ(text_audit->unsupported_members,
            (std::vector<std::string>{"effects.font.color", "effects.justify.center"}));

  std::string strokes = "(gr_line (stroke";
  for (int i = 0; i < 17; ++i) strokes += " (x)";
  strokes += "))";
  const std::vector<std::pair<std::string, std::string>> errors = {
      {strokes, "Projection selection exceeds max_selected_forms"},
      {"(gr_line (stroke (width)))", "Expected graphic stroke width value"},
      {"(gr_line (width))", "Expected legacy graphic width value"},
      {"(gr_poly (fill))",
       "Present graphic fill requires a supported scalar token; refusing omitted-fill inference"},
      {"(gr_poly (fill (type none)))",
       "Present graphic fill requires a supported scalar token; refusing omitted-fill inference"},
      {"(gr_line (start 0))", "Expected y coordinate"},
      {"(foo)", "Expected board graphic form"},
      {"(gr_text locked)", "Expected board text"},
  };
  for (const auto& [source, error] : errors) {
    SCOPED_TRACE(source);
    EXPECT_EQ(error_text(graphic_of(source)), error);
  }
  EXPECT_FALSE(graphic_of("(gr_circle (radius))")->radius);
}

TEST(PcbGraphic, LockedRules) {
  struct Case {
    std::string source;
    std::optional<bool> locked;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"(gr_line locked (start 0 0))", true, ""},
      {"(gr_line (start 0 0) locked)", std::nullopt,
       "Graphic bare locked token must precede its geometry"},
      {"(gr_line locked locked)", std::nullopt,
       "Graphic bare locked token must precede its geometry"},
      {"(gr_line (locked))", true, ""},
      {"(gr_text \"a\" (locked))", std::nullopt, "Graphic text locked requires one boolean token"},
      {"(gr_line (locked \"yes\"))", std::nullopt,
       "Graphic locked requires one boolean token or an empty form"},
      {"(gr_line (locked Yes))", std::nullopt, "Graphic locked requires yes/no/true/false"},
      {"(gr_line locked (locked no))", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto graphic = graphic_of(c.source);
    if (c.locked) {
      ASSERT_TRUE(graphic) << graphic.error().to_string();
      EXPECT_EQ(graphic->locked, *c.locked);
    } else {
      EXPECT_EQ(error_text(graphic), c.error);
    }
  }
  auto text = graphic_of("(gr_text locked \"A\")");
  EXPECT_EQ(text->text, "A");
  EXPECT_TRUE(text->locked);
  auto box = graphic_of("(gr_text_box locked \"A\")");
  EXPECT_EQ(box->text, "locked");
  EXPECT_TRUE(box->locked);

  const std::string edge = "(gr_line (layer \"Edge.Cuts\"))";
  auto outline = read_pcb_graphic_from_span(edge, whole_form(edge), 1, 7, PcbReadLimits{});
  ASSERT_TRUE(outline && *outline);
  EXPECT_EQ((*outline)->index, 7u);
  const std::string silk = "(gr_line (layer \"F.SilkS\"))";
  EXPECT_FALSE(*read_pcb_graphic_from_span(silk, whole_form(silk), 0, 0, PcbReadLimits{}));
}

TEST(PcbBoardText, Fields) {
  auto text_of = [](const std::string& source) {
    return read_board_text_form(source, 4, whole_form(source), PcbReadLimits{});
  };
  auto text = text_of(
      "(gr_text locked \"T\" (at 1 2) (layer F.SilkS knockout) (effects hide) "
      "(render_cache x) (render_cache y))");
  ASSERT_TRUE(text) << text.error().to_string();
  EXPECT_EQ(text->text, "T");
  EXPECT_TRUE(text->locked);
  EXPECT_EQ(text->at, (Triple{1, 2, 0}));
  EXPECT_TRUE(text->knockout);
  EXPECT_TRUE(text->hidden);
  EXPECT_TRUE(text->render_cache_present);
  EXPECT_EQ(text->source_index, 4u);
  auto plain = text_of("(gr_text \"T\")");
  EXPECT_EQ(plain->layer, "F.SilkS");
  EXPECT_EQ(plain->effects.font.height, 1.27);
  EXPECT_EQ(error_text(text_of("(gr_text locked)")), "Expected board text");
  EXPECT_EQ(error_text(text_of("(gr_text \"T\" (locked))")),
            "Graphic text locked requires one boolean token");
}

TEST(PcbDimension, FieldsDefaultsAndErrors) {
  auto dim_of = [](const std::string& source) {
    return read_pcb_dimension_form(source, whole_form(source), PcbReadLimits{});
  };
  auto plain = dim_of("(dimension (pts (xy 0 0) (xy 1 0)) (pts (xy 2 2) (xy 3 3)))");
  ASSERT_TRUE(plain) << plain.error().to_string();
  EXPECT_EQ(plain->witness_points[0], (geom::FloatPoint2D{2, 2}));
  EXPECT_EQ(plain->type, "aligned");
  EXPECT_EQ(plain->layer, "Cmts.User");
  EXPECT_EQ(plain->format.units, 2);
  EXPECT_EQ(plain->format.precision, 4);
  EXPECT_TRUE(plain->style.keep_text_aligned);
  EXPECT_EQ(plain->style.extension_height, 0.58642);
  auto styled = dim_of(
      "(dimension (type orthogonal) (orientation 1) (orientation 2) (style (thickness 0.1)) "
      "(format (units 3)) (format (override_value \"X\")) (locked Yes) "
      "(gr_text locked (at 5) (layer \"F.Fab\")))");
  ASSERT_TRUE(styled) << styled.error().to_string();
  EXPECT_EQ(styled->orientation, 2);
  EXPECT_FALSE(styled->style.keep_text_aligned);
  EXPECT_EQ(styled->format.units, 3);
  EXPECT_EQ(styled->format.override_value, "X");
  EXPECT_TRUE(styled->locked);
  ASSERT_TRUE(styled->text);
  EXPECT_EQ(styled->text->text, "locked");
  EXPECT_TRUE(styled->text->locked);
  EXPECT_EQ(styled->text->x, 5);
  EXPECT_EQ(styled->text->y, 0);
  const std::vector<std::pair<std::string, std::string>> errors = {
      {"(dimension (pts (xy 0 0) (xy 1 0) (xy 2 0)))", "Expected two dimension witness points"},
      {"(dimension (pts (xy 0 0) (pt 1 0)))", "Expected dimension witness point row"},
      {"(dimension (pts (xy \"0\" 0) (xy 1 0)))",
       "Expected two finite unquoted dimension coordinates"},
      {"(dimension (orientation 1.5))", "dimension orientation requires one unquoted integer"},
      {"(dimension (orientation))", "dimension orientation requires one unquoted integer"},
      {"(dimension (format (override_value)))", "dimension override_value requires one scalar"},
      {"(dimension (gr_text))", "Expected dimension text"},
      {"(dimension (format (units 1.5)))", "Expected integer value"},
  };
  for (const auto& [source, error] : errors) {
    SCOPED_TRACE(source);
    EXPECT_EQ(error_text(dim_of(source)), error);
  }
}

}  // namespace
}  // namespace kicad::pcb_file
