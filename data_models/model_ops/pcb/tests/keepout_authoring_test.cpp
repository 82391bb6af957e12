#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/keepouts.hpp"
#include "data_models/model_ops/pcb/tests/board_fixture.hpp"

namespace pcb::authoring {
namespace {

using testing_board::Board;
using testing_board::make_board;

PcbKeepoutGeometry square(std::int64_t size) {
  return geom::GeomArea2D(geom::GeomPlanarRegion{
      .holes = std::nullopt,
      .outer = {.points = {{0, 0}, {size, 0}, {size, size}, {0, size}},
                .segs = std::vector<geom::GeomPathSegment2D>(4, geom::GeomPathSegmentLine{})}});
}

TEST(BoardKeepout, ScopeTargetsAndGeometryAreCheckedInThatOrder) {
  Board board;
  make_board(board, 2);
  const UuidV7 top = board.copper[0];
  const UuidV7 stranger = board.allocator.next();
  using T = PcbKeepoutTarget;
  struct Case {
    std::vector<UuidV7> layers;
    std::vector<T> targets;
    PcbKeepoutGeometry geometry;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, {T::via, T::via}, square(0), "keepout board-layer scope must not be empty"},
      {{top, top}, {}, square(5), "duplicate keepout layer reference"},
      {{top, stranger},
       {},
       square(5),
       "layer " + stranger.format_lower_hyphenated() + " is not registered in this construction"},
      {{top}, {T::via, T::pad, T::via}, square(0), "duplicate keepout restricted target"},
      {{top}, {T::via}, square(0), "invalid keepout geometry"},
      {{top, board.silkscreen}, {}, square(5), "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto id = add_board_keepout(
        board.b(), {.geom = c.geometry, .restricted_targets = c.targets, .layer_refs = c.layers});
    EXPECT_EQ(id ? std::string("ok") : id.error().to_string(), c.expected);
  }
  ASSERT_EQ(board.b().board.features->size(), 1u);
  const auto& keepout = std::get<PcbBoardKeepout>(board.b().board.features->front());
  EXPECT_EQ(keepout.owner_type, "board");
  EXPECT_FALSE(keepout.owner_ref);
  ASSERT_TRUE(keepout.keepout_policy);
  EXPECT_TRUE(keepout.keepout_policy->restricted_targets.empty());
  EXPECT_EQ(std::get<PcbBoardLayerScope>(keepout.layer_scope).layer_refs,
            (std::vector<UuidV7>{top, board.silkscreen}));
}

}  // namespace
}  // namespace pcb::authoring
