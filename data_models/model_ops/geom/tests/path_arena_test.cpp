#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/geom/path_arena.hpp"
#include "data_models/model_ops/geom/planar_boolean_operand.hpp"

namespace geom {

struct PathArenaTestAccess {
  static void set_capacity(PathArena& arena, std::uint64_t capacity) { arena.capacity_ = capacity; }
};

namespace {

using Points = std::vector<KernelPoint>;

constexpr std::int64_t kSafe = 2'305'843'009'213'693'951;  // 2^61 − 1

TEST(PathArena, EqualSequencesShareOneIdentifier) {
  PathArena arena;
  const Points ring = {{0, 0}, {10, 0}, {10, 10}};
  const Points rotated = {{10, 0}, {10, 10}, {0, 0}};
  EXPECT_EQ(arena.intern(ring).value(), 0u);
  EXPECT_EQ(arena.intern(ring).value(), 0u);
  EXPECT_EQ(arena.intern(rotated).value(), 1u);
  EXPECT_EQ(arena.intern(Points{}).value(), 2u);
  EXPECT_EQ(arena.intern(Points{}).value(), 2u);
  EXPECT_EQ(arena.size(), 3u);
  ASSERT_NE(arena.find(1), nullptr);
  EXPECT_EQ(*arena.find(1), rotated);
  EXPECT_EQ(arena.find(3), nullptr);
  EXPECT_EQ(PathArena::content_hash(ring), PathArena().content_hash(Points(ring)));
}

TEST(PathArena, FullArenaStillFindsStoredPaths) {
  PathArena arena;
  PathArenaTestAccess::set_capacity(arena, 1);
  const Points a = {{0, 0}, {1, 0}};
  const Points b = {{0, 0}, {2, 0}};
  EXPECT_EQ(arena.intern(a).value(), 0u);
  const auto full = arena.intern(b);
  ASSERT_FALSE(full.has_value());
  EXPECT_STREQ(full.error(), "path arena is full");
  EXPECT_EQ(arena.size(), 1u);
  EXPECT_EQ(arena.intern(a).value(), 0u);
}

TEST(InternPathOperand, Cases) {
  const KernelPoint A{0, 0}, B{10, 0}, C{10, 10};
  const std::string range_error =
      "path coordinate plus the operation margin exceeds the clipping library's safe signed "
      "64-bit range of ±(2^61 − 1)";
  struct Case {
    const char* name;
    Points points;
    bool closed;
    std::uint64_t margin;
    std::string expected;  // stored points as text, or the error
  };
  const auto text = [](const Points& points) {
    std::string out;
    for (const KernelPoint& p : points) {
      out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return out;
  };
  const std::vector<Case> cases = {
      {"closed A B A",
       {A, B, A},
       true,
       0,
       "closed path needs at least three distinct consecutive points"},
      {"closed A A B C A A", {A, A, B, C, A, A}, true, 0, "(0,0)(10,0)(10,10)"},
      {"closed far repeat stays", {A, B, A, C}, true, 0, "(0,0)(10,0)(0,0)(10,10)"},
      {"open A A", {A, A}, false, 0, "open path needs at least two distinct consecutive points"},
      {"open A B A kept", {A, B, A}, false, 0, "(0,0)(10,0)(0,0)"},
      {"open empty", {}, false, 0, "open path needs at least two distinct consecutive points"},
      {"safe x with margin 0", {{kSafe, 0}, B}, false, 0, "(2305843009213693951,0)(10,0)"},
      {"safe x with margin 1", {{kSafe, 0}, B}, false, 1, range_error},
      {"negative safe x with margin 0",
       {{-kSafe, 0}, B},
       false,
       0,
       "(-2305843009213693951,0)(10,0)"},
      {"negative safe x with margin 1", {{-kSafe, 0}, B}, false, 1, range_error},
      {"most negative", {{INT64_MIN, 0}, B}, false, 0, range_error},
      {"y checked too", {{0, kSafe + 1}, B}, false, 0, range_error},
      {"huge margin", {A, B}, false, UINT64_MAX, range_error},
  };
  for (const Case& c : cases) {
    PathArena arena;
    const auto id = planar_boolean::intern_path_operand(arena, c.points, c.closed, c.margin);
    if (!id) {
      EXPECT_EQ(id.error(), c.expected) << c.name;
      EXPECT_EQ(arena.size(), 0u) << c.name;
      continue;
    }
    EXPECT_EQ(text(*arena.find(*id)), c.expected) << c.name;
  }
}

TEST(InternPathOperand, StrokeMargins) {
  EXPECT_EQ(planar_boolean::stroke_margin(1), 1u);
  EXPECT_EQ(planar_boolean::stroke_margin(2), 1u);
  EXPECT_EQ(planar_boolean::stroke_margin(3), 2u);
  EXPECT_EQ(planar_boolean::stroke_margin(5), 3u);
}

}  // namespace
}  // namespace geom
