#include <gtest/gtest.h>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/form_helpers.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/render_cache.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_attribute_readers.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/pcb_test_support.hpp"

namespace kicad {
namespace {

using pcb_file::testing::children_of;
using pcb_file::testing::whole_form;

struct Item {
  std::string source;
  sexpr::ProjectedForm form;
  pcb_file::Forms children;
  pcb_file::Tokens atoms;
};

Item item(std::string source) {
  Item out{std::move(source), {}, {}, {}};
  out.form = whole_form(out.source);
  out.children = children_of(out.source, out.form);
  out.atoms = *pcb_file::read_form_atoms(out.source, out.form, 100);
  return out;
}

TEST(TextAttributeReaders, LayerAndKnockout) {
  struct Case {
    std::string source;
    TextLayer layer;
  };
  const Case cases[] = {
      {"(fp_text user x)", {"F.SilkS", false}},
      {"(fp_text user x (layer))", {"F.SilkS", false}},
      {"(fp_text user x (layer F.SilkS knockout))", {"F.SilkS", true}},
      {"(fp_text user x (layer \"B.Cu\" \"knockout\"))", {"B.Cu", false}},
      {"(fp_text user x (layer knockout))", {"knockout", true}},
      {"(fp_text user x (layer \"F.Fab\") (layer B.Fab))", {"F.Fab", false}},
  };
  for (const auto& c : cases) {
    auto it = item(c.source);
    auto layer = read_text_layer(it.source, it.children, 100);
    ASSERT_TRUE(layer) << c.source;
    EXPECT_EQ(*layer, c.layer) << c.source;
  }
  auto it = item("(fp_text user x (layer a b c d e f g h i))");
  auto over = read_text_layer(it.source, it.children, 100);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "PCB typed read exceeds configured limits");
}

TEST(TextAttributeReaders, Colour) {
  auto none = item("(effects (color 1 2 3))");
  EXPECT_EQ(*read_text_color(none.source, none.children, 100), std::nullopt);
  auto absent = item("(effects)");
  EXPECT_EQ(*read_text_color(absent.source, absent.children, 100), std::nullopt);
  auto integer_alpha = item("(effects (color 10 20 30 1))");
  EXPECT_EQ(*read_text_color(integer_alpha.source, integer_alpha.children, 100),
            (TextColor{10, 20, 30, 1.0}));
  auto five = item("(effects (color 1 2 3 4 5))");
  EXPECT_EQ(read_text_color(five.source, five.children, 100).error().message,
            "PCB typed read exceeds configured limits");
  auto decimal_red = item("(effects (color 1.0 2 3 4))");
  EXPECT_EQ(read_text_color(decimal_red.source, decimal_red.children, 100).error().message,
            "Expected integer value");
}

TEST(TextAttributeReaders, Flags) {
  struct Case {
    std::string source;
    std::optional<bool> flag;
  };
  const Case cases[] = {
      {"(text_box locked)", true},
      {"(text_box (locked))", true},
      {"(text_box (locked yes))", true},
      {"(text_box (locked \"yes\"))", true},
      {"(text_box (locked no))", false},
      {"(text_box (locked true))", false},
      {"(text_box \"locked\")", std::nullopt},
      {"(text_box (border yes))", std::nullopt},
  };
  for (const auto& c : cases) {
    auto it = item(c.source);
    auto flag = read_form_flag(it.source, it.atoms, it.children, "locked");
    ASSERT_TRUE(flag) << c.source;
    EXPECT_EQ(*flag, c.flag) << c.source;
  }
}

TEST(FormHelpers, RebasedFormsGetWholeSourceLocations) {
  sexpr::ProjectedForm base;
  base.head = "footprint";
  base.start = {200, 10, 3};
  sexpr::ProjectedForm first;
  first.head = "pad";
  first.path = {"x", "y", "pad"};
  first.depth = 3;
  first.span = {4, 9};
  first.start = {4, 1, 5};
  first.end = {9, 3, 2};
  std::vector<sexpr::ProjectedForm> forms = {first};
  rebase_reread_forms(base, forms);
  EXPECT_EQ(forms[0].path, (std::vector<std::string>{"footprint", "pad"}));
  EXPECT_EQ(forms[0].depth, 1u);
  EXPECT_EQ(forms[0].span, (sexpr::ByteSpan{204, 209}));
  EXPECT_EQ(forms[0].start, (SourceLocation{204, 10, 7}));
  EXPECT_EQ(forms[0].end, (SourceLocation{209, 12, 2}));

  forms[0].depth = 2;
  forms.push_back(first);
  forms[1].depth = 1;
  top_level_forms(forms);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].path.size(), 3u);
}

TEST(FormHelpers, ComponentClassNamesAndSourceOrder) {
  const std::string source = "(component_classes (class \"A b\") (classes x) (class) (class C))";
  auto root = whole_form(source);
  auto entries = read_component_class_names(source, children_of(source, root));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].name, "A b");
  EXPECT_EQ((*entries)[1].name, "");
  EXPECT_EQ((*entries)[2].name, "C");
  EXPECT_EQ(
      source.substr((*entries)[2].span_start, (*entries)[2].span_end - (*entries)[2].span_start),
      "(class C)");

  struct Record {
    std::string name;
    std::uint64_t span_start;
  };
  std::vector<Record> records = {{"b", 9}, {"a", 3}, {"c", 9}, {"a", 1}};
  sort_by_source_offset(records);
  EXPECT_EQ(records[0].name, "a");
  EXPECT_EQ(records[2].name, "b");  // equal offsets keep their order
  EXPECT_EQ(records[3].name, "c");
  auto named = records_named(std::optional(records), "a");
  EXPECT_EQ(named.size(), 2u);
  EXPECT_TRUE(records_named(std::optional<std::vector<Record>>(), "a").empty());

  EXPECT_FALSE(last_declared_lock({}));
  EXPECT_TRUE(last_declared_lock({{50, true}, {10, false}}));
  EXPECT_FALSE(last_declared_lock({{50, false}, {10, true}}));
}

RenderCacheError cache_error(std::string_view source, RenderCacheLimits limits = {}) {
  auto read = read_render_cache(source, limits);
  EXPECT_FALSE(read) << source;
  return read ? RenderCacheError{} : read.error();
}

TEST(RenderCache, ReadsTextAngleAndPolygons) {
  auto quoted = read_render_cache("(render_cache \"R\\n1\" 0)", {});
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->text, "R\n1");
  EXPECT_EQ(quoted->angle, 0);
  EXPECT_TRUE(quoted->polygons.empty());
  EXPECT_EQ(read_render_cache("(render_cache R1 90.5)  \n", {})->text, "R1");

  auto full = read_render_cache(
      "(render_cache X 45 (polygon (pts (xy 1 2) (xy -3.5 4e1))) (polygon (pts)) (polygon))", {});
  ASSERT_TRUE(full);
  ASSERT_EQ(full->polygons.size(), 3u);
  EXPECT_EQ(full->polygons[0][0], (RenderCacheContour{{1, 2}, {-3.5, 40}}));
  EXPECT_EQ(full->polygons[1].size(), 1u);
  EXPECT_TRUE(full->polygons[1][0].empty());
  EXPECT_TRUE(full->polygons[2].empty());
}

TEST(RenderCache, ErrorsNameTheirPlaceAndKind) {
  using K = RenderCacheErrorKind;
  struct Case {
    std::string_view source;
    RenderCacheError error;
  };
  const Case cases[] = {
      {"(render_cache 5 0)", {"$.text", "expected render-cache text scalar", K::Malformed}},
      {"(render_cache x 1e999)", {"$.angle", "numeric scalar must be finite", K::InvalidValue}},
      {"(render_cache x 0 (polygon (pts (xy 1 2 3))))",
       {"$", "expected point closing parenthesis", K::Malformed}},
      {"(render_cache x 0 (polygon (pts (xy \"1\" 2))))",
       {"$.point.x", "expected finite numeric scalar", K::Malformed}},
      {"(render_cache x 0 (polygon (pts (xy 1))))",
       {"$.point.y", "expected finite numeric scalar", K::Malformed}},
      {"(render_cache x 0) y", {"$", "unexpected trailing render-cache tokens", K::Malformed}},
      {"(render_cache x 0 z)", {"$.polygons", "expected render-cache polygon", K::Malformed}},
      {"(render_cache x 0 (polygon z))",
       {"$.polygons[*]", "expected points contour", K::Malformed}},
      {"(render_cache x 0 (polygon (pts z)))", {"$.points", "expected xy point", K::Malformed}},
      {"(render_cache x 0 (poly))",
       {"$", "unexpected render-cache S-expression head", K::Malformed}},
      {"(\"render_cache\" x 0)", {"$", "unexpected render-cache S-expression head", K::Malformed}},
      {"render_cache", {"$", "expected render-cache opening parenthesis", K::Malformed}},
      {"", {"$", "expected render-cache opening parenthesis", K::Malformed}},
      {"(render_cache x", {"$", "expected render-cache angle", K::Malformed}},
      {"(render_cache x 0 (polygon",
       {"$", "expected points or polygon closing parenthesis", K::Malformed}},
      {"(render_cache \"x", {"$", "invalid render-cache token", K::Malformed}},
      {"(render_cache \xff x 0)", {"$", "render-cache source must be UTF-8", K::Malformed}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cache_error(c.source), c.error) << c.source;
  }
}

TEST(RenderCache, LimitsAreInclusive) {
  using K = RenderCacheErrorKind;
  RenderCacheLimits limits;
  limits.max_points = 2;
  EXPECT_TRUE(read_render_cache(
      "(render_cache x 0 (polygon (pts (xy 1 2))) (polygon (pts (xy 1 2))))", limits));
  EXPECT_EQ(cache_error("(render_cache x 0 (polygon (pts (xy 1 2)) (pts (xy 1 2))) (polygon (pts "
                        "(xy 1 2))))",
                        limits),
            (RenderCacheError{"$.polygons[*].contours[*].points",
                              "render-cache point limit exceeded", K::LimitExceeded}));
  limits = {};
  limits.max_polygons = 1;
  EXPECT_EQ(
      cache_error("(render_cache x 0 (polygon) (polygon junk", limits),
      (RenderCacheError{"$.polygons", "render-cache polygon limit exceeded", K::LimitExceeded}));
  limits = {};
  limits.max_contours = 1;
  EXPECT_EQ(cache_error("(render_cache x 0 (polygon (pts) (pts)))", limits).message,
            "render-cache contour limit exceeded");
  limits = {};
  const std::string_view exact = "(render_cache x 0)";
  limits.max_source_bytes = exact.size();
  EXPECT_TRUE(read_render_cache(exact, limits));
  limits.max_source_bytes = exact.size() - 1;
  EXPECT_EQ(cache_error(exact, limits).message, "render-cache source limit exceeded");
  limits = {};
  limits.max_text_bytes = 2;
  EXPECT_TRUE(read_render_cache("(render_cache \"ab\" 0)", limits));
  EXPECT_EQ(cache_error("(render_cache \"abc\" 0)", limits),
            (RenderCacheError{"$.text", "render-cache text limit exceeded", K::LimitExceeded}));
  EXPECT_EQ(cache_error("(render_cache abc 0)", limits).message,
            "render-cache text limit exceeded");
}

}  // namespace
}  // namespace kicad
