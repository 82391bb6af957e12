#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_text.hpp"
#include "data_models/model_ops/pcb/bridged_polygon.hpp"

namespace pcb::authoring {
namespace {

UuidV7 uuid(std::string_view text) { return *base::parse_uuid_v7(text); }

TEST(BoardAuthoringError, TextsNameTheIdentityInLowerCaseHyphenatedForm) {
  const UuidV7 id = uuid("01890a5d-ac96-774b-bcce-b302099a8057");
  using Kind = BoardAuthoringError::Kind;
  const std::vector<std::pair<BoardAuthoringError, std::string>> cases = {
      {BoardAuthoringError::about(Kind::LayerNotRegistered, id),
       "layer 01890a5d-ac96-774b-bcce-b302099a8057 is not registered in this construction"},
      {BoardAuthoringError::about(Kind::NetNotRegistered, id),
       "net 01890a5d-ac96-774b-bcce-b302099a8057 is not registered on this board"},
      {BoardAuthoringError::about(Kind::LayerNotCopper, id),
       "layer 01890a5d-ac96-774b-bcce-b302099a8057 is not a copper layer on this board"},
      {BoardAuthoringError::about(Kind::GovernedIdentityChanged, id),
       "replacement must preserve governed identity 01890a5d-ac96-774b-bcce-b302099a8057"},
      {BoardAuthoringError::about(Kind::SourceEvidenceRequiresAdapter, id),
       "object 01890a5d-ac96-774b-bcce-b302099a8057 carries source evidence and requires a "
       "source-aware edit adapter"},
      {BoardAuthoringError::non_finite_rotation(), "rotation must be finite"},
      {BoardAuthoringError::refused("padstack requires a land or cut"),
       "padstack requires a land or cut"},
      {BoardAuthoringError::message("owned text"), "owned text"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.to_string(), text);
}

TEST(UuidV7Allocator, IdentitiesIncreaseInTheOrderTheyAreMade) {
  UuidV7Allocator allocator;
  UuidV7 previous = allocator.next();
  for (int i = 0; i < 1000; ++i) {
    const UuidV7 next = next_uuid_v7(allocator);
    ASSERT_LT(previous, next);
    ASSERT_TRUE(base::has_uuid_v7_layout(next));
    previous = next;
  }
}

TEST(UuidV7AllocatorDeathTest, AnIdentityOfAnotherVersionStopsTheProgram) {
  UuidV7Allocator allocator([] { return base::UuidV7{}; });
  EXPECT_DEATH(allocator.next(), "UUID allocator returns version seven");
}

TEST(UuidV7TextCheck, AcceptsEitherCaseAndRefusesOtherForms) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"01890a5d-ac96-774b-bcce-b302099a8057", true},
      {"01890A5D-AC96-774B-BCCE-B302099A8057", true},
      {"01890a5d-ac96-774b-Bcce-b302099a8057", true},
      {"01890a5d-ac96-774b-ccce-b302099a8057", false},
      {"01890a5dac96774bbcceb302099a8057", false},
      {"{01890a5d-ac96-774b-bcce-b302099a805}", false},
      {"01890a5d-ac96-474b-bcce-b302099a8057", false},
      {"01890a5d-ac96-774b-bcce--302099a8057", false},
      {"01890a5d-ac96-774b-bcce-b302099a80570", false},
  };
  for (const auto& [text, valid] : cases) {
    const auto checked = uuid_v7::parse_checked(text, "via span");
    EXPECT_EQ(checked.has_value(), valid) << text;
    if (!valid) {
      EXPECT_EQ(checked.error(), "via span identity must be a UUIDv7");
    }
  }
  EXPECT_EQ(uuid_v7::parse_checked("x", "").error(), " identity must be a UUIDv7");
  EXPECT_EQ(uuid_v7::from_bytes({}).error().fmt(), "InvalidUuidV7");
  EXPECT_TRUE(uuid_v7::from_bytes(uuid("01890a5d-ac96-774b-bcce-b302099a8057").bytes));
}

TEST(BoardBuilder, FirstReferencePointCreatesTheList) {
  UuidV7Allocator allocator;
  PcbBoardBuilder board(PcbBoard{}, allocator.next(), allocator.next(), allocator);
  EXPECT_FALSE(board.board.reference_geometry);
  const UuidV7 id = add_reference_point(
      board, {.role = PcbReferencePointRole::grid, .point = {1500000, 2500000}});
  ASSERT_TRUE(board.board.reference_geometry);
  ASSERT_EQ(board.board.reference_geometry->size(), 1u);
  const auto& point = std::get<PcbReferencePoint>((*board.board.reference_geometry)[0]);
  EXPECT_EQ(point.id, id);
  EXPECT_EQ(point.point, (geom::Coordinate2D{1500000, 2500000}));
  EXPECT_EQ(point.role, PcbReferencePointRole::grid);
  EXPECT_FALSE(point.generated);
}

TEST(FootprintBuilder, AnInvalidGraphicAreaAppendsNothingAndTakesNoIdentity) {
  int drawn = 0;
  UuidV7Allocator allocator([&] {
    ++drawn;
    return base::generate_uuid_v7();
  });
  PcbFootprintBuilder footprint(PcbFootprintDefinition{}, allocator);
  const PcbLayerKey key = *PcbLayerKey::check_pattern("silkscreen.top");
  auto refused = add_footprint_graphic_area(
      footprint, key, geom::GeomDisk2D{.center = {}, .radius = 0}, {}, {}, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "invalid graphic area");
  EXPECT_FALSE(footprint.definition.graphics);
  EXPECT_EQ(drawn, 0);
  auto added = add_footprint_graphic_area(footprint, key,
                                          geom::GeomDisk2D{.center = {}, .radius = 5}, {}, {}, {});
  ASSERT_TRUE(added);
  EXPECT_EQ(drawn, 1);
  ASSERT_EQ(footprint.definition.graphics->size(), 1u);
  EXPECT_EQ(std::get<PcbLocalGraphicArea>((*footprint.definition.graphics)[0]).id, *added);
}

TEST(AuthoringHandle, AHandleOfAnotherContextIsRefusedWithItsKindsText) {
  const UuidV7 board = uuid("01890a5d-ac96-774b-bcce-b302099a8057");
  const UuidV7 other = uuid("01890a5d-ac96-774b-bcce-b302099a8058");
  const AuthoringHandle handle{other, other};
  EXPECT_EQ(
      check_handle_owner(handle, board, "text handle belongs to another board").error().to_string(),
      "text handle belongs to another board");
  EXPECT_TRUE(check_handle_owner({other, board}, board, "x"));
}

TEST(BridgedPolygon, ImmediateHolesAreOneLevelDeeperAndContained) {
  // 0 outer, 1 hole of 0, 2 island in 1, 3 hole of 2, 4 a second outer, 5 hole of 4.
  const std::vector<std::int32_t> depths = {0, 1, 2, 3, 0, 1};
  std::vector<std::vector<bool>> contains(6, std::vector<bool>(6, false));
  for (int inner : {1, 2, 3}) contains[0][inner] = true;
  contains[1][2] = contains[1][3] = contains[2][3] = true;
  contains[4][5] = true;
  EXPECT_TRUE(bridged_polygon::is_immediate_hole(1, 0, depths, contains));
  EXPECT_FALSE(bridged_polygon::is_immediate_hole(3, 0, depths, contains));
  EXPECT_FALSE(bridged_polygon::is_immediate_hole(5, 0, depths, contains));
  EXPECT_TRUE(bridged_polygon::is_immediate_hole(5, 4, depths, contains));
  EXPECT_TRUE(bridged_polygon::is_immediate_hole(3, 2, depths, contains));
}

}  // namespace
}  // namespace pcb::authoring
