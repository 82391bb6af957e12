#include "data_models/model_ops/geom/planar_boolean_batch.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "data_models/model_ops/geom/tests/planar_canonical.hpp"
#include "data_models/model_ops/geom/tests/semantic_test_support.hpp"

namespace geom::planar_boolean {
namespace {

using geom::testing::canonical_set;
using geom::testing::rect;
using geom::testing::result_text;
using Lines = std::vector<std::string>;
constexpr std::int64_t kSafe = (std::int64_t{1} << 61) - 1;
constexpr const char* kRange =
    "path coordinate plus the operation margin exceeds the clipping library's safe signed 64-bit "
    "range of ±(2^61 − 1)";

PlanarBooleanRequest request(std::vector<std::vector<KernelPoint>> subjects,
                             std::vector<std::vector<KernelPoint>> clips = {},
                             std::vector<PlanarStroke> strokes = {}, std::int64_t error = 1) {
  PlanarBooleanRequest r;
  r.subjects = std::move(subjects);
  r.clips = std::move(clips);
  r.strokes = std::move(strokes);
  r.maximum_input_error = error;
  return r;
}

Lines solve_one(const PlanarBooleanRequest& r) {
  auto result = solve_batch(std::span(&r, 1));
  if (!result) return {"error: " + result.error()};
  EXPECT_EQ(result->size(), 1u);
  return canonical_set(result->front());
}

TEST(SolveBatch, EmptyBatchGivesNoResults) {
  auto result = solve_batch({});
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->empty());
}

TEST(SolveBatch, BooleanMeaning) {
  struct Case {
    const char* name;
    PlanarBooleanRequest request;
    Lines expected;
  };
  const Case cases[] = {
      {"clip only gives empty set", request({}, {rect(0, 0, 10, 10)}), {}},
      {"covered subject gives empty set", request({rect(2, 2, 8, 8)}, {rect(0, 0, 10, 10)}), {}},
      {"hole strictly inside",
       request({rect(0, 0, 10, 10)}, {rect(2, 2, 8, 8)}),
       {"[(0,0) (10,0) (10,10) (0,10)] hole [(2,2) (2,8) (8,8) (8,2)]"}},
      {"overlapping subjects merge",
       request({rect(0, 0, 10, 10), rect(5, 5, 15, 15)}),
       {"[(0,0) (10,0) (10,5) (15,5) (15,15) (5,15) (5,10) (0,10)]"}},
      {"clockwise subject same as counter-clockwise",
       request({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}),
       {"[(0,0) (10,0) (10,10) (0,10)]"}},
      {"disjoint subjects stay apart",
       request({rect(0, 0, 1, 1), rect(5, 5, 6, 6)}),
       {"[(0,0) (1,0) (1,1) (0,1)]", "[(5,5) (6,5) (6,6) (5,6)]"}},
      {"island inside a hole is its own polygon",
       request({rect(0, 0, 30, 30), rect(10, 10, 20, 20)}, {rect(5, 5, 25, 25)}),
       {"[(0,0) (30,0) (30,30) (0,30)] hole [(5,5) (5,25) (25,25) (25,5)]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(solve_one(c.request), c.expected) << c.name;

  // Clips are subtracted after the union, so a subject inside a clip goes with it; an island in
  // a hole needs the hole to come from the subjects themselves (here a keyhole ring).
  auto islands = solve_one(request(
      {{{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}, {5, 5}, {5, 25}, {25, 25}, {25, 5}, {5, 5}},
       rect(10, 10, 20, 20)}));
  EXPECT_EQ(islands, (Lines{"[(0,0) (30,0) (30,30) (0,30)] hole [(5,5) (5,25) (25,25) (25,5)]",
                            "[(10,10) (20,10) (20,20) (10,20)]"}));
}

TEST(SolveBatch, OperandChecksInOrder) {
  struct Case {
    const char* name;
    PlanarBooleanRequest request;
    const char* expected;
  };
  const Case cases[] = {
      {"error 0 without strokes", request({rect(0, 0, 1, 1)}, {}, {}, 0),
       "maximum_input_error must be positive"},
      {"stroke width 0 before its points", request({}, {}, {PlanarStroke{{{0, 0}}, 0}}),
       "stroke width must be positive"},
      {"closed A B A", request({{{0, 0}, {10, 0}, {0, 0}}}),
       "closed path needs at least three distinct consecutive points"},
      {"clip ring checked too", request({}, {{{0, 0}, {10, 0}}}),
       "closed path needs at least three distinct consecutive points"},
      {"open stroke of one point", request({}, {}, {PlanarStroke{{{1, 1}, {1, 1}}, 2}}),
       "open path needs at least two distinct consecutive points"},
      {"limit with margin 0", request({{{0, 0}, {kSafe, 0}, {0, 1}}}), "ok"},
      {"beyond limit", request({{{0, 0}, {kSafe + 1, 0}, {0, 1}}}), kRange},
      {"stroke width 2 lowers the limit", request({}, {}, {PlanarStroke{{{0, 0}, {kSafe, 0}}, 2}}),
       kRange},
      {"stroke width 2 at limit minus 1",
       request({}, {}, {PlanarStroke{{{0, 0}, {kSafe - 1, 0}}, 2}}), "ok"},
      {"most negative coordinate", request({{{0, 0}, {INT64_MIN, 0}, {0, 1}}}), kRange},
  };
  for (const auto& c : cases) {
    auto result = solve_batch(std::span(&c.request, 1));
    EXPECT_EQ(result ? "ok" : result.error(), c.expected) << c.name;
  }
  // (0,0), (0,0), (10,0), (10,10) has three distinct points and is accepted.
  EXPECT_EQ(solve_one(request({{{0, 0}, {0, 0}, {10, 0}, {10, 10}}})).size(), 1u);
}

TEST(SolveBatch, ErrorInThirdRequestEndsTheBatch) {
  const std::vector<PlanarBooleanRequest> batch = {
      request({rect(0, 0, 10, 10)}), request({rect(0, 0, 5, 5)}),
      request({rect(0, 0, 5, 5)}, {}, {PlanarStroke{{{0, 0}, {1, 0}}, -3}})};
  EXPECT_EQ(result_text(solve_batch(batch)), "stroke width must be positive");
}

TEST(SolveBatch, SharedRingsAreInternedOnceAndSolveAlike) {
  const std::vector<PlanarBooleanRequest> batch = {
      request({rect(0, 0, 10, 10)}, {rect(2, 2, 4, 4)}),
      request({rect(0, 0, 10, 10)}, {rect(2, 2, 4, 4)}), request({rect(2, 2, 4, 4)})};
  auto prepared = prepare_batch(batch);
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->arena.size(), 2u);
  EXPECT_EQ(prepared->requests[1].subject_paths, prepared->requests[0].subject_paths);
  EXPECT_EQ(prepared->requests[2].subject_paths, prepared->requests[0].clip_paths);
  auto results = solve_prepared_batch(*prepared);
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), 3u);
  EXPECT_EQ(canonical_set((*results)[0]), canonical_set((*results)[1]));
  EXPECT_EQ(canonical_set((*results)[2]), (Lines{"[(2,2) (4,2) (4,4) (2,4)]"}));
}

TEST(SolvePreparedBatch, UnknownIdsAndMasks) {
  PreparedPlanarBatch batch;
  const auto square = rect(0, 0, 10, 10);
  const PathId id = *batch.arena.intern(square);
  const PathId half = *batch.arena.intern(rect(0, 0, 5, 10));

  PreparedPlanarRequest unknown_subject;
  unknown_subject.subject_paths = {7};
  unknown_subject.maximum_input_error = 1;
  PreparedPlanarRequest unknown_stroke;
  unknown_stroke.strokes = {PreparedStroke{2, 9}};
  unknown_stroke.maximum_input_error = 1;
  PreparedPlanarRequest unknown_clip;
  unknown_clip.subject_paths = {id};
  unknown_clip.clip_paths = {42};
  unknown_clip.maximum_input_error = 1;
  PreparedPlanarRequest unknown_clip_empty_union;  // clips are not looked at when U is empty
  unknown_clip_empty_union.clip_paths = {42};
  unknown_clip_empty_union.maximum_input_error = 1;
  PreparedPlanarRequest masked;
  masked.subject_paths = {id};
  masked.mask_paths = {half};
  masked.maximum_input_error = 1;

  struct Case {
    const char* name;
    PreparedPlanarRequest request;
    Lines expected;
  };
  const Case cases[] = {
      {"unknown subject", unknown_subject, {"error: request references an unknown interned path"}},
      {"unknown stroke", unknown_stroke, {"error: stroke references an unknown interned path"}},
      {"unknown clip", unknown_clip, {"error: request references an unknown interned path"}},
      {"unknown clip, empty union", unknown_clip_empty_union, {}},
      {"mask limits the result", masked, {"[(0,0) (5,0) (5,10) (0,10)]"}},
  };
  for (const auto& c : cases) {
    PreparedPlanarBatch one;
    one.arena = batch.arena;
    one.requests = {c.request};
    auto result = solve_prepared_batch(one);
    Lines got = result ? canonical_set(result->front()) : Lines{"error: " + result.error()};
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// Area of the swept outline of a straight stroke: a rectangle plus a disk.
TEST(SolveBatch, StrokesAreSweptWithRoundEndsWithinTheTolerance) {
  for (std::int64_t width : {1, 2, 1000, 200000}) {
    const std::int64_t error = std::max<std::int64_t>(1, width / 100);
    auto result = solve_batch(
        std::vector{request({}, {}, {PlanarStroke{{{0, 0}, {100000, 0}}, width}}, error)});
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->front().polygons.size(), 1u) << width;
    const auto& outer = result->front().polygons[0].outer;
    std::int64_t min_x = INT64_MAX, max_x = INT64_MIN, max_y = INT64_MIN;
    for (const auto& p : outer) {
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
    const double half = width / 2.0;
    EXPECT_NEAR(static_cast<double>(min_x), -half, error + 1.0) << width;
    EXPECT_NEAR(static_cast<double>(max_x), 100000 + half, error + 1.0) << width;
    EXPECT_NEAR(static_cast<double>(max_y), half, error + 1.0) << width;
    const double area = std::fabs(static_cast<double>(geom::testing::doubled_area(outer))) / 2;
    const double exact = 100000.0 * width + M_PI * half * half;
    // Chords lie inside the true outline by at most the tolerance along the whole perimeter.
    const double perimeter = 2 * 100000.0 + 2 * M_PI * half;
    EXPECT_LE(area, exact + perimeter * 1.0 + 4) << width;
    EXPECT_GE(area, exact - perimeter * (error + 1.0)) << width;
  }
}

// Far from the origin the operands are shifted before the clipping library sees them, so
// intersections of compact shapes near ±2^53 and beyond stay exact.
TEST(SolveBatch, CompactShapesFarFromTheOriginStayExact) {
  for (std::int64_t base :
       {std::int64_t{1} << 53, -(std::int64_t{1} << 53) - 12345, (std::int64_t{1} << 60) + 7}) {
    auto shifted = [&](std::vector<KernelPoint> ring) {
      for (auto& p : ring) p = {p.x + base, p.y - base};
      return ring;
    };
    // Two diamonds whose edges cross at points with odd, exact integer coordinates.
    const std::vector<KernelPoint> a = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
    const std::vector<KernelPoint> b = {{6, -10}, {16, 0}, {6, 10}, {-4, 0}};
    const auto near = solve_one(request({a, b}));
    const auto far = solve_one(request({shifted(a), shifted(b)}));
    ASSERT_EQ(near.size(), 1u);
    PlanarBooleanRequest far_request = request({shifted(a), shifted(b)});
    auto far_result = solve_batch(std::span(&far_request, 1));
    ASSERT_TRUE(far_result);
    // Shift the far result back and compare exactly.
    PlanarPolygonSet back = far_result->front();
    for (auto& polygon : back.polygons) {
      for (auto& p : polygon.outer) p = {p.x - base, p.y + base};
    }
    EXPECT_EQ(canonical_set(back), near) << base;
    EXPECT_EQ(far.size(), 1u);

    // A stroke's round outline far away is the near one moved, point for point.
    const std::vector<KernelPoint> line = {{0, 0}, {70001, 30003}, {90000, -5}};
    const auto near_stroke =
        solve_batch(std::vector{request({}, {}, {PlanarStroke{line, 5001}}, 3)});
    const auto far_stroke =
        solve_batch(std::vector{request({}, {}, {PlanarStroke{shifted(line), 5001}}, 3)});
    ASSERT_TRUE(near_stroke && far_stroke);
    PlanarPolygonSet stroke_back = far_stroke->front();
    for (auto& polygon : stroke_back.polygons) {
      for (auto& p : polygon.outer) p = {p.x - base, p.y + base};
    }
    EXPECT_EQ(canonical_set(stroke_back), canonical_set(near_stroke->front())) << base;
  }
}

}  // namespace
}  // namespace geom::planar_boolean
