// The board form cursor and the value readers: atoms, children, whole-file locations,
// number, integer, flag, net and coordinate rules.
#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/polygon_points.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/pcb_test_support.hpp"

namespace kicad::pcb_file {
namespace {

using testing::children_of;
using testing::error_text;
using testing::whole_form;

TEST(PcbCursor, AtomsSkipHeadAndNestedForms) {
  const std::string source = "(pts (xy 1 2) 5 \"q\")";
  const auto form = whole_form(source);
  auto atoms = read_form_atoms(source, form, kNoBound);
  ASSERT_TRUE(atoms);
  ASSERT_EQ(atoms->size(), 2u);
  EXPECT_EQ((*atoms)[0].text, "5");
  EXPECT_EQ(atom_text((*atoms)[1]), "q");
  auto first = first_form_atom(source, form);
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->text, "5");
}

TEST(PcbCursor, AtomBudgetFailsAtFormStart) {
  const std::string source = "  (layers F.Cu B.Cu In1.Cu)";
  const auto form = whole_form(source);
  auto atoms = read_form_atoms(source, form, 2);
  ASSERT_FALSE(atoms);
  EXPECT_EQ(atoms.error().message, "PCB typed read exceeds configured limits");
  EXPECT_EQ(atoms.error().kind, 9);
  EXPECT_EQ(atoms.error().location->offset, 2u);
  EXPECT_EQ(atoms.error().location->column, 3u);
}

TEST(PcbCursor, OpeningAndHeadErrors) {
  const std::string source = "(a (b) ( (c))";
  const std::string wrapped = "(x ((y)))";
  const auto outer = whole_form(wrapped);
  const auto kids = children_of(wrapped, outer);
  ASSERT_EQ(kids.size(), 1u);
  auto atoms = read_form_atoms(wrapped, kids[0], kNoBound);
  EXPECT_EQ(error_text(atoms), "Expected form head");
  ProjectedForm empty = outer;
  empty.span = {3, 3};
  EXPECT_EQ(error_text(read_form_atoms(wrapped, empty, kNoBound)),
            "Expected form opening parenthesis");
  ProjectedForm broken = outer;
  broken.span = {0, 100};
  auto span = read_form_atoms(wrapped, broken, kNoBound);
  EXPECT_EQ(error_text(span), "Form span is not a valid range for this source");
  EXPECT_EQ(span.error().kind, 13);
  (void)source;
}

TEST(PcbCursor, HeadMayBeNumberOrString) {
  const std::string source = "(5 a)";
  auto atoms = read_form_atoms(source, whole_form(source), kNoBound);
  ASSERT_TRUE(atoms);
  ASSERT_EQ(atoms->size(), 1u);
  EXPECT_EQ((*atoms)[0].text, "a");
}

TEST(PcbCursor, TeardropsSwallowStrayCloseAfterNameValue) {
  const std::string text = "(teardrops best_length_ratio 0.5) max_length 1) enabled)";
  const std::string source = "(pad " + text + ")";
  auto kids = children_of(source, whole_form(source));
  ASSERT_EQ(kids.size(), 1u);
  auto atoms = read_form_atoms(source, kids[0], kNoBound);
  ASSERT_TRUE(atoms) << atoms.error().to_string();
  ASSERT_EQ(atoms->size(), 5u);
  EXPECT_EQ((*atoms)[4].text, "enabled");
}

TEST(PcbCursor, ChildrenCarryWholeFileSpansAndLocations) {
  const std::string source =
      "(kicad_pcb\n  (setup (pad_to_mask_clearance 0) (stackup (layer F.Cu))))";
  const auto root = whole_form(source);
  const auto top = children_of(source, root);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].start.line, 2u);
  EXPECT_EQ(top[0].start.column, 3u);
  const auto kids = children_of(source, top[0]);
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[1].path, (std::vector<std::string>{"setup", "stackup"}));
  EXPECT_EQ(kids[1].depth, 1u);
  EXPECT_EQ(source.substr(kids[0].span.start, kids[0].span.end - kids[0].span.start),
            "(pad_to_mask_clearance 0)");
  EXPECT_EQ(kids[0].start.line, 2u);
  EXPECT_EQ(kids[0].start.column, 10u);
  auto bounded = project_child_forms(source, top[0], 1, PcbReadLimits{});
  EXPECT_EQ(error_text(bounded), "Projection selection exceeds max_selected_forms");
}

TEST(PcbCursor, AbsoluteLocationOnFirstAndLaterLines) {
  ProjectedForm form;
  form.span = {1000, 2000};
  form.start = {1000, 40, 5};
  EXPECT_EQ(absolute_location(form, {8, 1, 9}), (SourceLocation{1008, 40, 13}));
  EXPECT_EQ(absolute_location(form, {30, 3, 9}), (SourceLocation{1030, 42, 9}));
}

TEST(PcbCursor, FindChildAndSymbolTest) {
  const std::string source = "(x (uuid a) (uuid b) \"front\" front)";
  const auto form = whole_form(source);
  const auto kids = children_of(source, form);
  const ProjectedForm* uuid = find_child_form(kids, "uuid");
  ASSERT_NE(uuid, nullptr);
  EXPECT_EQ(uuid->span.start, kids[0].span.start);
  auto atoms = read_form_atoms(source, form, kNoBound);
  ASSERT_TRUE(atoms);
  EXPECT_TRUE(has_symbol_atom(*atoms, "front"));
  EXPECT_FALSE(has_symbol_atom(Tokens{(*atoms)[0]}, "front"));
}

struct NumberCase {
  std::string text;
  std::optional<double> value;
  std::string error;
};

TEST(PcbScalars, NumberRule) {
  const std::vector<NumberCase> cases = {
      {"0.25", 0.25, ""},
      {".5", 0.5, ""},
      {"1e-3", 0.001, ""},
      {"-3", -3.0, ""},
      {"1e400", std::nullopt, "Expected finite numeric value"},
      {"nan", std::nullopt, "Expected finite numeric value"},
      {"inf", std::nullopt, "Expected finite numeric value"},
      {"abc", std::nullopt, "Expected numeric value"},
      {"\"0.25\"", std::nullopt, "Expected numeric value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string source = "(x (width " + c.text + "))";
    const auto kids = children_of(source, whole_form(source));
    auto value = child_finite_number(source, kids, "width");
    if (c.value) {
      ASSERT_TRUE(value) << value.error().to_string();
      EXPECT_EQ(**value, *c.value);
    } else {
      EXPECT_EQ(error_text(value), c.error);
      EXPECT_EQ(value.error().location->offset, 10u);
    }
  }
}

TEST(PcbScalars, IntegerRule) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"1.0", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"-", std::nullopt},
      {"\"5\"", std::nullopt}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::string source = "(x (priority " + text + "))";
    auto value = child_integer(source, children_of(source, whole_form(source)), "priority");
    if (expected) {
      ASSERT_TRUE(value);
      EXPECT_EQ(**value, *expected);
    } else {
      EXPECT_EQ(error_text(value), "Expected integer value");
    }
  }
}

TEST(PcbScalars, FlagRule) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"(x (locked))", true},      {"(x (locked no))", false},  {"(x (locked yes))", true},
      {"(x (locked true))", true}, {"(x (locked YES))", false}, {"(x)", false},
      {"(x (locked \"1\"))", true}};
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    auto flag = child_flag(source, children_of(source, whole_form(source)), "locked");
    ASSERT_TRUE(flag);
    EXPECT_EQ(*flag, expected);
  }
  const std::string source = "(x (opt (name)))";
  const auto kids = children_of(source, whole_form(source));
  auto flag = optional_form_child_flag(source, &kids[0], "name", true, PcbReadLimits{});
  ASSERT_TRUE(flag);
  EXPECT_FALSE(*flag);
  auto absent = optional_form_child_flag(source, nullptr, "name", true, PcbReadLimits{});
  EXPECT_TRUE(*absent);
}

TEST(PcbScalars, NetReferences) {
  struct Case {
    std::string source;
    PcbNetRef bounded;
  };
  const std::vector<Case> cases = {
      {"(v (net 5 GND))", {5, "GND"}},          {"(v (net \"GND\"))", {std::nullopt, "GND"}},
      {"(v (net 5))", {5, std::nullopt}},       {"(v (net 5 \"\"))", {5, std::nullopt}},
      {"(v (net \"5\"))", {std::nullopt, "5"}}, {"(v)", {std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto kids = children_of(c.source, whole_form(c.source));
    auto net = read_net_child(c.source, kids, kNoBound);
    ASSERT_TRUE(net);
    EXPECT_EQ(*net, c.bounded);
  }
  const std::string none = "(v)";
  auto unbounded = read_net_child_unbounded(none, children_of(none, whole_form(none)));
  EXPECT_EQ(*unbounded, (PcbNetRef{0, std::nullopt}));
}

TEST(PcbScalars, UuidPrefersUuidOverTstamp) {
  const std::string source = "(x (tstamp A) (uuid B))";
  auto uuid = child_uuid_text(source, children_of(source, whole_form(source)));
  EXPECT_EQ(**uuid, "B");
}

TEST(PcbScalars, RequiredTextFailsPastTheForm) {
  const std::string source = "(x)";
  const auto form = whole_form(source);
  auto text = required_atom_text(std::nullopt, "Expected footprint text", form);
  EXPECT_EQ(error_text(text), "Expected footprint text");
  EXPECT_EQ(text.error().location->offset, 3u);
}

TEST(PcbCoordinates, MessagesAndLocations) {
  struct Case {
    std::string source;
    std::string error;
    std::uint64_t offset;
  };
  const std::vector<Case> cases = {
      {"(p (at 10))", "Expected y coordinate", 10},
      {"(p (at))", "Expected x coordinate", 7},
      {"(p (size 1 x))", "Expected numeric value", 11},
      {"(p (other 1 2))", "Expected coordinate form", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto form = whole_form(c.source);
    const auto kids = children_of(c.source, form);
    const std::string_view name = c.source.find("size") != std::string::npos ? "size" : "at";
    auto point = required_child_coordinate(c.source, kids, name, form);
    EXPECT_EQ(error_text(point), c.error);
    EXPECT_EQ(point.error().location->offset, c.offset);
  }
  const std::string good = "(p (at 10 20 90) (offset 1 2))";
  const auto kids = children_of(good, whole_form(good));
  EXPECT_EQ(*required_child_coordinate(good, kids, "at", whole_form(good)),
            (geom::FloatPoint2D{10, 20}));
  EXPECT_EQ(*child_number_triple_or(good, kids, "offset", {0, 0, 5}, 3), (Triple{1, 2, 5}));
  EXPECT_FALSE(*optional_child_coordinate(good, kids, "start"));
}

TEST(PcbCoordinates, ModelXyz) {
  const std::string source = "(model p (offset (xyz 1 2)) (scale) (rotate (xyz 0 0 90)))";
  const auto kids = children_of(source, whole_form(source));
  PcbReadLimits limits;
  EXPECT_EQ(error_text(model_xyz_child(source, kids, "offset", {}, limits)),
            "Expected model z value");
  EXPECT_EQ(*model_xyz_child(source, kids, "scale", {1, 1, 1}, limits), (Triple{1, 1, 1}));
  EXPECT_EQ(*model_xyz_child(source, kids, "rotate", {}, limits), (Triple{0, 0, 90}));
}

TEST(PcbCoordinates, ExactScalarForms) {
  const std::string_view message =
      "aux_axis_origin requires exactly two finite numeric coordinates";
  const std::vector<std::pair<std::string, bool>> cases = {
      {"(aux_axis_origin 10 20)", true},
      {"(aux_axis_origin 10 20 30)", false},
      {"(aux_axis_origin 10 y)", false},
      {"(aux_axis_origin 10 \"20\")", false},
      {"(aux_axis_origin 10 20 (extra))", false}};
  for (const auto& [source, ok] : cases) {
    SCOPED_TRACE(source);
    auto pair =
        scalars::read_exact_number_pair(source, whole_form(source), PcbReadLimits{}, message);
    EXPECT_EQ(pair.has_value(), ok);
    if (!ok) {
      EXPECT_EQ(pair.error().message, message);
    }
  }
  const std::string huge = "(thickness 1e999)";
  EXPECT_EQ(error_text(scalars::read_exact_number(huge, whole_form(huge), PcbReadLimits{}, "x")),
            "Expected finite numeric value");
}

TEST(PcbPolygonPoints, ElementsAndLimits) {
  PcbReadLimits limits;
  const std::string mixed = "(pts (xy 0 0) (arc (start 1 0) (mid 2 1) (end 1 2)))";
  auto elements = read_polygon_points(mixed, whole_form(mixed), limits);
  ASSERT_TRUE(elements) << elements.error().to_string();
  ASSERT_EQ(elements->size(), 2u);
  EXPECT_EQ(std::get<PolygonArc>((*elements)[1]).mid, (geom::FloatPoint2D{2, 1}));

  limits.max_graphic_points = 3;
  const std::string three = "(pts (xy 0 0) (xy 1 0) (xy 1 1))";
  EXPECT_TRUE(read_polygon_points(three, whole_form(three), limits));
  struct Case {
    std::string source;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"(pts (xy 0 0) (xy 1 0) (xy 1 1) (xy 2 2))", "PCB graphic points exceed max_graphic_points"},
      {"(pts (xy 0 0) (arc (start 1 0) (mid 2 1) (end 1 2)))",
       "PCB graphic points exceed max_graphic_points"},
      {"(pts (xy 0 0 0))", "Polygon xy requires exactly two coordinates"},
      {"(pts (xy 0))", "Polygon xy requires exactly two coordinates"},
      {"(pts (xy 0 (z 1) 0))", "Polygon xy must be a leaf coordinate pair"},
      {"(pts (point 0 0))", "Expected polygon xy or arc element"},
      {"(pts (arc (start 1 0) (end 1 2)))", "Expected coordinate form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(error_text(read_polygon_points(c.source, whole_form(c.source), limits)), c.error);
  }
  const std::string stray = "(pts 5 (xy 0 0))";
  EXPECT_EQ(read_polygon_points(stray, whole_form(stray), limits)->size(), 1u);
}

}  // namespace
}  // namespace kicad::pcb_file
