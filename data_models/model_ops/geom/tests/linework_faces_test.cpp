#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/linework_polygonization/faces.hpp"
#include "data_models/model_ops/geom/linework_polygonization/noding.hpp"
#include "data_models/model_ops/geom/rational_predicates.hpp"
#include "data_models/model_ops/geom/tests/rational_text.hpp"

namespace geom {
namespace {

using testing::text;

base::Result<std::vector<faces::EnclosedCell>> cells_of(
    const std::vector<LineworkSegment>& segments, std::uint64_t max_cells = 131072) {
  auto noded = noding::node_linework_segments(segments, LineworkLimits{});
  if (!noded) return base::fail(noded.error());
  return faces::extract_enclosed_cells(*noded, max_cells);
}

// Canonical text of a cell set: each cell rotated to start at its smallest point, cells sorted.
std::string canonical(const std::vector<faces::EnclosedCell>& cells) {
  std::vector<std::string> texts;
  for (faces::EnclosedCell cell : cells) {
    std::rotate(cell.begin(), std::min_element(cell.begin(), cell.end()), cell.end());
    texts.push_back("[" + text(cell) + "]");
  }
  std::sort(texts.begin(), texts.end());
  std::string out;
  for (const std::string& t : texts) out += t;
  return out;
}

std::vector<LineworkSegment> square(std::int64_t x, std::int64_t y, std::int64_t side) {
  return {{x, y, x + side, y},
          {x + side, y, x + side, y + side},
          {x + side, y + side, x, y + side},
          {x, y + side, x, y}};
}

std::vector<LineworkSegment> join(std::vector<std::vector<LineworkSegment>> parts) {
  std::vector<LineworkSegment> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(ExtractEnclosedCells, Cases) {
  struct Case {
    const char* name;
    std::vector<LineworkSegment> segments;
    const char* cells;  // canonical form
  };
  const std::vector<Case> cases = {
      {"empty", {}, ""},
      {"single edge", {{0, 0, 5, 5}}, ""},
      {"open chain", {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 2, 1}}, ""},
      {"triangle", {{0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}}, "[(0, 0) (1, 0) (0, 1)]"},
      {"square with both diagonals", join({square(0, 0, 4), {{0, 0, 4, 4}, {0, 4, 4, 0}}}),
       "[(0, 0) (2, 2) (0, 4)][(0, 0) (4, 0) (2, 2)][(0, 4) (2, 2) (4, 4)][(2, 2) (4, 0) (4, 4)]"},
      {"two triangles touching at a vertex",
       {{0, 0, 2, 0}, {2, 0, 1, 1}, {1, 1, 0, 0}, {1, 1, 2, 2}, {2, 2, 0, 2}, {0, 2, 1, 1}},
       "[(0, 0) (2, 0) (1, 1)][(0, 2) (1, 1) (2, 2)]"},
      {"square with dangling edge", join({square(0, 0, 4), {{0, 0, 2, 1}}}),
       "[(0, 0) (4, 0) (4, 4) (0, 4)]"},
      {"square inside square", join({square(0, 0, 10), square(3, 3, 2)}),
       "[(0, 0) (10, 0) (10, 10) (0, 10)][(3, 3) (5, 3) (5, 5) (3, 5)]"},
      {"square bridged to inner square", join({square(0, 0, 10), square(3, 3, 2), {{0, 0, 3, 3}}}),
       "[(0, 0) (10, 0) (10, 10) (0, 10)][(3, 3) (5, 3) (5, 5) (3, 5)]"},
      {"triangle with off-grid vertex from crossing edges",
       {{0, 0, 3, 1}, {0, 1, 3, 0}, {0, 0, 0, 1}},
       "[(0, 0) (3/2, 1/2) (0, 1)]"},
      {"straight-through vertex kept", join({square(0, 0, 4), {{4, 2, 6, 2}}}),
       "[(0, 0) (4, 0) (4, 2) (4, 4) (0, 4)]"},
  };
  for (const Case& c : cases) {
    auto cells = cells_of(c.segments);
    ASSERT_TRUE(cells.has_value()) << c.name << ": " << cells.error();
    EXPECT_EQ(canonical(*cells), c.cells) << c.name;
    for (const faces::EnclosedCell& cell : *cells) {
      EXPECT_GE(cell.size(), 3u) << c.name;
      EXPECT_GT(sgn(rational_cycle_doubled_area(cell)), 0) << c.name;
      std::vector<RationalPoint> sorted = cell;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << c.name;
    }
  }
}

TEST(ExtractEnclosedCells, TriangleStartsAtItsSmallestVertex) {
  auto cells = cells_of({{0, 1, 0, 0}, {1, 0, 0, 1}, {0, 0, 1, 0}});
  ASSERT_TRUE(cells.has_value());
  ASSERT_EQ(cells->size(), 1u);
  EXPECT_EQ(text((*cells)[0]), "(0, 0) (1, 0) (0, 1)");
}

TEST(ExtractEnclosedCells, CellBudget) {
  const std::vector<LineworkSegment> triangle = {{0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}};
  EXPECT_TRUE(cells_of(triangle, 1).has_value());
  const auto crossed = join({square(0, 0, 4), {{0, 0, 4, 4}, {0, 4, 4, 0}}});
  auto over = cells_of(crossed, 1);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), "linework enclosed-cell budget exceeded");
  EXPECT_TRUE(cells_of(crossed, 4).has_value());
  EXPECT_FALSE(cells_of(crossed, 3).has_value());
}

TEST(ExtractEnclosedCells, GridCellsAllFound) {
  // An n×n grid of unit squares drawn as long lines: n² cells, each a square of four corners
  // plus whatever straight-through vertices lie on it (none for a plain grid).
  const std::int64_t n = 6;
  std::vector<LineworkSegment> lines;
  for (std::int64_t i = 0; i <= n; ++i) {
    lines.push_back({0, i, n, i});
    lines.push_back({i, 0, i, n});
  }
  auto cells = cells_of(lines);
  ASSERT_TRUE(cells.has_value());
  EXPECT_EQ(cells->size(), static_cast<std::size_t>(n * n));
  for (const auto& cell : *cells) {
    EXPECT_EQ(rational_cycle_doubled_area(cell).get_str(), "2");
  }
}

}  // namespace
}  // namespace geom
