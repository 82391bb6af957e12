#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/plotter_budget.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/read_limit_messages.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/plot_units.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/plotter_ir/point_lists.hpp"

namespace kicad {
namespace {

TEST(PlotUnits, MillimetresRoundToEvenNanometresWithinSafeRange) {
  struct Case {
    double mm;
    std::optional<std::int64_t> nm;
  };
  const Case cases[] = {
      {0.0000005, 0},
      {0.0000015, 2},
      {0.0000025, 2},
      {-0.0000025, -2},
      {1.5, 1'500'000},
      {9007199254.740991, std::nullopt},  // the product rounds up to 2^53
      {9007199255.0, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mm_to_plot_nm(c.mm), c.nm) << c.mm;
  }
  EXPECT_EQ(plot_nm_from_double(9007199254740991.0), 9007199254740991);
  EXPECT_EQ(plot_nm_from_double(-9007199254740991.0), -9007199254740991);
  EXPECT_EQ(plot_nm_from_double(9007199254740992.0), std::nullopt);
  EXPECT_EQ(plot_nm_from_double(2.5), 2);
  EXPECT_EQ(plot_nm_from_double(3.5), 4);
  EXPECT_EQ(plot_nm_from_double(-0.4), 0);
}

TEST(PlotUnits, RangeFailureCarriesTheCallersMessage) {
  auto result = mm_to_plot_nm_or(1e12, kPadCoordinateRangeMessage);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, kPadCoordinateRangeMessage);
  EXPECT_EQ(result.error().location, kPlotErrorLocation);
  EXPECT_EQ(result.error().stage, 1);
  EXPECT_EQ(result.error().kind, 7);
  EXPECT_FALSE(result.error().snippet);
}

TEST(PlotterBudget, ChargesUpToTheLimitAndRefusesBeyondWithoutMovingTheCounter) {
  BoardPlotterLimits limits;
  limits.max_operations = 0;
  limits.max_text_bytes = 10;
  auto budget = BoardPlotterBudget::from_limits(limits);
  auto op = budget.charge_operations(1);
  ASSERT_FALSE(op);
  EXPECT_EQ(op.error().message, kOperationLimitMessage);
  EXPECT_EQ(op.error().kind, 9);
  EXPECT_EQ(budget.operations_used, 0u);

  EXPECT_TRUE(budget.charge_text_bytes(10));
  EXPECT_EQ(budget.text_bytes_left(), 0u);
  auto over = budget.charge_text_bytes(1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, kRetainedTextMessage);
  EXPECT_EQ(budget.text_bytes_used, 10u);

  budget.max_metadata_bytes = std::numeric_limits<std::uint64_t>::max();
  budget.metadata_bytes_used = 5;
  auto wrapped = budget.charge_metadata_bytes(std::numeric_limits<std::uint64_t>::max());
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(wrapped.error().message, kMetadataLimitMessage);
  EXPECT_EQ(budget.metadata_bytes_used, 5u);

  auto points = budget.charge_points(budget.max_points + 1);
  ASSERT_FALSE(points);
  EXPECT_EQ(points.error().message, kPointLimitMessage);
}

TEST(ReadLimitMessages, NamesThePlotterLimitToRaise) {
  auto both = make_source_error("max_zone_polygons and max_zone_points", SourceLocation{9, 2, 3}, 1,
                                9, "snip");
  auto reworded = reword_read_limit_error(both);
  EXPECT_EQ(reworded.message, kInputPolygonsMessage);
  EXPECT_EQ(reworded.location, kPlotErrorLocation);
  EXPECT_EQ(reworded.snippet, "max_input_polygons");  // the reader's snippet is not kept
  EXPECT_EQ(reworded.kind, 9);

  auto points =
      reword_read_limit_error(make_source_error("over max_graphic_points", std::nullopt, 1, 9));
  EXPECT_EQ(points.message, kInputPointsMessage);
  EXPECT_EQ(points.snippet, "max_input_points");
  EXPECT_EQ(
      reword_read_limit_error(make_source_error("x max_zone_points", std::nullopt, 1, 9)).message,
      kInputPointsMessage);
  auto other =
      make_source_error("S-expression tree exceeds max_nodes", SourceLocation{5, 1, 6}, 1, 9, "(x");
  EXPECT_EQ(reword_read_limit_error(other), other);
}

TEST(PointLists, DropsShortContoursAndKeepsOrder) {
  std::vector<ContourF> contours = {
      {{0, 0}, {1, 1}},                      // two points: dropped
      {{0, 0}, {0, 0}, {0, 0}},              // three coincident points: kept
      {{0.001, 0}, {0.002, 0}, {0, 0.003}},  // kept
  };
  auto out = polygons_mm_to_nm(std::move(contours));
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[1], (Contour{{1000, 0}, {2000, 0}, {0, 3000}}));
  EXPECT_TRUE(polygons_mm_to_nm({})->empty());
  EXPECT_TRUE(points_nm_to_integer({})->empty());
  EXPECT_TRUE(polygons_mm_to_nm({{{0, 0}}, {{1, 1}, {2, 2}}})->empty());
}

TEST(PointLists, PlacedPointsAreRotatedAboutTheFootprintOrigin) {
  auto out = polygons_mm_to_placed_nm({{{2.0, 0.0}, {2.0, 0.0}, {2.0, 0.0}}},
                                      PlotPlacement{1'000'000, 0, 90.0});
  ASSERT_TRUE(out);
  EXPECT_EQ((*out)[0][0], (geom::KernelPoint{0, 1'000'000}));
}

TEST(PointLists, AnyBadCoordinateFailsTheWholeList) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto mm = polygons_mm_to_nm({{{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, nan}}});
  ASSERT_FALSE(mm);
  EXPECT_EQ(mm.error().message, kCoordinateRangeMessage);

  auto nm = points_nm_to_integer({{-9007199254740991.0, 2.5}, {3.5, -0.4}});
  ASSERT_TRUE(nm);
  EXPECT_EQ(*nm, (Contour{{-9007199254740991, 2}, {4, 0}}));
  auto bad = points_nm_to_integer({{0, 0}, {9007199254740992.0, 0}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, kGraphicCoordinateRangeMessage);
  EXPECT_EQ(bad.error().kind, 7);
}

}  // namespace
}  // namespace kicad
