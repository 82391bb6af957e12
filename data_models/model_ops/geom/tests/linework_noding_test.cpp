#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/linework_polygonization/noding.hpp"
#include "data_models/model_ops/geom/linework_polygonization/predicates.hpp"
#include "data_models/model_ops/geom/tests/rational_text.hpp"

namespace geom {
namespace {

using testing::text;

std::string pairs_text(const std::vector<SplitPair>& pairs) {
  std::string out;
  for (const SplitPair& p : pairs) {
    if (!out.empty()) out += " ";
    out += "(" + text(p.t) + ", " + text(p.u) + ")";
  }
  return out;
}

std::string pieces_text(const NodedEdgeSet& set) {
  std::string out;
  for (const NodedEdge& e : set) {
    if (!out.empty()) out += " ";
    out += text(e.start) + "-" + text(e.end);
  }
  return out;
}

constexpr std::int64_t k53 = std::int64_t{1} << 53;

TEST(SegmentPairParameters, Cases) {
  struct Case {
    const char* name;
    LineworkSegment first, second;
    const char* pairs;
  };
  const std::vector<Case> cases = {
      {"cross at grid point", {0, 0, 4, 4}, {0, 4, 4, 0}, "(1/2, 1/2)"},
      {"cross off grid", {0, 0, 3, 1}, {0, 1, 3, 0}, "(1/2, 1/2)"},
      {"end on interior", {0, 0, 4, 0}, {2, 0, 2, 3}, "(1/2, 0)"},
      {"shared start", {0, 0, 2, 0}, {0, 0, 0, 2}, "(0, 0)"},
      {"lines cross outside", {0, 0, 4, 4}, {3, 0, 4, 2}, ""},
      {"parallel apart", {0, 0, 4, 0}, {0, 1, 4, 1}, ""},
      {"collinear overlap", {0, 0, 4, 0}, {2, 0, 6, 0}, "(1, 1/2) (1/2, 0)"},
      {"collinear end to end", {0, 0, 2, 0}, {2, 0, 5, 0}, "(1, 0) (1, 0)"},
      {"collinear apart", {0, 0, 1, 0}, {2, 0, 3, 0}, ""},
      {"vertical containment", {0, 0, 0, 4}, {0, 1, 0, 2}, "(1/4, 0) (1/2, 1)"},
      {"itself", {1, 2, 5, 7}, {1, 2, 5, 7}, "(0, 0) (1, 1) (0, 0) (1, 1)"},
      {"reverse of itself", {1, 2, 5, 7}, {5, 7, 1, 2}, "(0, 1) (1, 0) (1, 0) (0, 1)"},
      {"extreme diagonals", {-k53, -k53, k53, k53}, {-k53, k53, k53, -k53}, "(1/2, 1/2)"},
      {"extreme nearly parallel", {-k53, -k53, k53, k53}, {-k53, -k53 + 1, k53, k53}, "(1, 1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pairs_text(noding::segment_pair_parameters(c.first, c.second)), c.pairs) << c.name;
  }
}

TEST(PointAtParameter, EndpointsExactAndSharedPlacesEqual) {
  const LineworkSegment a{-k53, -k53, k53, k53};
  const LineworkSegment b{-k53, k53, k53, -k53};
  EXPECT_EQ(text(noding::point_at_parameter(a, ExactRational(0))),
            "(-9007199254740992, -9007199254740992)");
  EXPECT_EQ(text(noding::point_at_parameter(a, ExactRational(1))),
            "(9007199254740992, 9007199254740992)");
  const auto pairs = noding::segment_pair_parameters(a, b);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(noding::point_at_parameter(a, pairs[0].t), noding::point_at_parameter(b, pairs[0].u));
  EXPECT_EQ(text(noding::point_at_parameter(a, pairs[0].t)), "(0, 0)");

  const LineworkSegment c{0, 0, 3, 1};
  const LineworkSegment d{0, 1, 3, 0};
  const auto cd = noding::segment_pair_parameters(c, d);
  ASSERT_EQ(cd.size(), 1u);
  EXPECT_EQ(text(noding::point_at_parameter(d, cd[0].u)), "(3/2, 1/2)");
}

struct NodingCase {
  const char* name;
  std::vector<LineworkSegment> segments;
  const char* pieces;
};

TEST(NodeLineworkSegments, Cases) {
  const std::vector<NodingCase> cases = {
      {"empty", {}, ""},
      {"zero length only", {{1, 1, 1, 1}, {5, 2, 5, 2}}, ""},
      {"one segment reoriented", {{3, 1, 0, 0}}, "(0, 0)-(3, 1)"},
      {"same segment both directions", {{0, 0, 3, 1}, {3, 1, 0, 0}}, "(0, 0)-(3, 1)"},
      {"diagonals of a square",
       {{0, 0, 4, 4}, {0, 4, 4, 0}},
       "(0, 0)-(2, 2) (0, 4)-(2, 2) (2, 2)-(4, 0) (2, 2)-(4, 4)"},
      {"crossing off the grid",
       {{0, 0, 3, 1}, {0, 1, 3, 0}},
       "(0, 0)-(3/2, 1/2) (0, 1)-(3/2, 1/2) (3/2, 1/2)-(3, 0) (3/2, 1/2)-(3, 1)"},
      {"tee", {{0, 0, 4, 0}, {2, 0, 2, 3}}, "(0, 0)-(2, 0) (2, 0)-(2, 3) (2, 0)-(4, 0)"},
      {"collinear overlap",
       {{0, 0, 2, 0}, {1, 0, 3, 0}},
       "(0, 0)-(1, 0) (1, 0)-(2, 0) (2, 0)-(3, 0)"},
      {"collinear containment",
       {{0, 0, 3, 0}, {1, 0, 2, 0}},
       "(0, 0)-(1, 0) (1, 0)-(2, 0) (2, 0)-(3, 0)"},
      {"shared endpoint", {{0, 0, 1, 0}, {1, 0, 1, 1}}, "(0, 0)-(1, 0) (1, 0)-(1, 1)"},
      {"three through one point",
       {{0, 0, 2, 2}, {0, 2, 2, 0}, {1, 0, 1, 2}},
       "(0, 0)-(1, 1) (0, 2)-(1, 1) (1, 0)-(1, 1) (1, 1)-(1, 2) (1, 1)-(2, 0) (1, 1)-(2, 2)"},
      {"x ranges touch, y apart", {{0, 0, 1, 1}, {1, 2, 2, 3}}, "(0, 0)-(1, 1) (1, 2)-(2, 3)"},
  };
  for (const NodingCase& c : cases) {
    auto result = noding::node_linework_segments(c.segments, LineworkLimits{});
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
    EXPECT_EQ(pieces_text(*result), c.pieces) << c.name;
  }
}

TEST(NodeLineworkSegments, BudgetsNameTheLimit) {
  struct Case {
    const char* name;
    std::vector<LineworkSegment> segments;
    LineworkLimits limits;
    const char* error;  // empty: success
  };
  const auto limits = [](std::uint64_t pairs, std::uint64_t splits) {
    LineworkLimits l;
    l.max_pair_checks = pairs;
    l.max_split_edges = splits;
    return l;
  };
  const std::vector<LineworkSegment> crossing = {{0, 0, 4, 4}, {0, 4, 4, 0}};
  const std::vector<LineworkSegment> three_apart = {{0, 0, 10, 0}, {0, 5, 10, 5}, {0, 9, 10, 9}};
  const std::vector<Case> cases = {
      {"crossing within 4 pieces", crossing, limits(10, 4), ""},
      {"crossing over 3 pieces", crossing, limits(10, 3), "linework split edge budget exceeded"},
      {"three segments over 2 edges before the sweep", three_apart, limits(1, 2),
       "linework split edge budget exceeded"},
      {"repeats and zero lengths do not count",
       {{0, 0, 1, 0}, {1, 0, 0, 0}, {3, 3, 3, 3}, {0, 5, 1, 5}},
       limits(10, 2),
       ""},
      {"three overlapping x ranges need three checks", three_apart, limits(2, 100),
       "linework pair-check budget exceeded"},
      {"three checks suffice", three_apart, limits(3, 100), ""},
      {"touching x ranges count as a check",
       {{0, 0, 1, 1}, {1, 2, 2, 3}},
       limits(0, 100),
       "linework pair-check budget exceeded"},
      {"one check for touching x ranges", {{0, 0, 1, 1}, {1, 2, 2, 3}}, limits(1, 100), ""},
  };
  for (const Case& c : cases) {
    auto result = noding::node_linework_segments(c.segments, c.limits);
    if (*c.error == '\0') {
      EXPECT_TRUE(result.has_value()) << c.name << ": " << result.error();
    } else {
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error(), c.error) << c.name;
    }
  }
}

TEST(NodeLineworkSegments, InputOrderHasNoInfluence) {
  std::vector<LineworkSegment> segments;
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> coord(-20, 20);
  for (int i = 0; i < 60; ++i) {
    segments.push_back({coord(random), coord(random), coord(random), coord(random)});
  }
  const auto reference = noding::node_linework_segments(segments, LineworkLimits{});
  ASSERT_TRUE(reference.has_value());
  for (int round = 0; round < 5; ++round) {
    std::shuffle(segments.begin(), segments.end(), random);
    for (auto& s : segments) {
      if (round % 2 == 1) s = {s.x1, s.y1, s.x0, s.y0};
    }
    const auto again = noding::node_linework_segments(segments, LineworkLimits{});
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again == *reference) << "round " << round;
  }
}

TEST(NodeLineworkSegments, PiecesMeetOnlyAtTheirEnds) {
  // Random dense linework: after noding, no two pieces may cross or overlap anywhere but at a
  // shared endpoint.
  std::vector<LineworkSegment> segments;
  std::mt19937_64 random(11);
  std::uniform_int_distribution<std::int64_t> coord(-k53, k53);
  for (int i = 0; i < 25; ++i) {
    segments.push_back({coord(random), coord(random), coord(random), coord(random)});
  }
  const auto noded = noding::node_linework_segments(segments, LineworkLimits{});
  ASSERT_TRUE(noded.has_value());
  const std::vector<NodedEdge> pieces(noded->begin(), noded->end());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const NodedEdge& a = pieces[i];
      const NodedEdge& b = pieces[j];
      // Orientation signs of b's ends against a's line and vice versa, exactly in rationals.
      const auto side = [](const RationalPoint& p, const RationalPoint& q, const RationalPoint& r) {
        return sgn(exact_rational_cross(q.x - p.x, q.y - p.y, r.x - p.x, r.y - p.y));
      };
      const int s1 = side(a.start, a.end, b.start), s2 = side(a.start, a.end, b.end);
      const int s3 = side(b.start, b.end, a.start), s4 = side(b.start, b.end, a.end);
      const bool proper_cross = s1 * s2 < 0 && s3 * s4 < 0;
      EXPECT_FALSE(proper_cross) << i << " " << j;
      const bool shares_end =
          a.start == b.start || a.start == b.end || a.end == b.start || a.end == b.end;
      if (!shares_end) {
        // An endpoint of one lying inside the other would have split it.
        EXPECT_FALSE(s1 == 0 && s2 == 0 && s3 == 0 && s4 == 0 &&
                     !(b.end < a.start || a.end < b.start))
            << "overlap " << i << " " << j;
      }
    }
  }
}

}  // namespace
}  // namespace geom
