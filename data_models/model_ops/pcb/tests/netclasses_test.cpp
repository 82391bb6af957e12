#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/netclasses.hpp"

namespace pcb::netclasses {
namespace {

using authoring::UuidV7Allocator;

struct NetClassAuthoring : testing::Test {
  UuidV7Allocator allocator;
  PcbBoardBuilder board{PcbBoard{}, allocator.next(), allocator.next(), allocator};
};

TEST_F(NetClassAuthoring, NamedNetsAreAppendedInOrderWithOnlyTheirName) {
  const UuidV7 gnd = authoring::add_named_net(board, "GND");
  const UuidV7 vcc = authoring::add_named_net(board, "VCC");
  ASSERT_EQ(board.board.nets->size(), 2u);
  EXPECT_EQ((*board.board.nets)[0].id, gnd);
  EXPECT_EQ((*board.board.nets)[1].name, "VCC");
  EXPECT_EQ((*board.board.nets)[1].id, vcc);
  EXPECT_FALSE((*board.board.nets)[0].net_class_ref);
}

TEST_F(NetClassAuthoring, AClassWithARepeatedOrForeignMemberIsRefusedAndAddsNothing) {
  const UuidV7 n1 = authoring::add_named_net(board, "N1");
  const UuidV7 stranger = allocator.next();
  EXPECT_EQ(add_net_class(board, {.members = {n1, n1}}).error().to_string(),
            "duplicate net-class member");
  EXPECT_EQ(add_net_class(board, {.members = {n1, stranger}}).error().to_string(),
            "net " + stranger.format_lower_hyphenated() + " is not registered on this board");
  EXPECT_FALSE(board.board.net_classes);
}

TEST_F(NetClassAuthoring, SelectionSetsThePrimaryAndChecksItsClasses) {
  const UuidV7 n1 = authoring::add_named_net(board, "N1");
  const UuidV7 n2 = authoring::add_named_net(board, "N2");
  (*board.board.nets)[0].metadata = JsonMap{{"net_class_refs", JsonValue::array()}, {"k", {}}};
  const UuidV7 a = *add_net_class(board, {.members = {n1}, .name = "A"});
  const UuidV7 b = *add_net_class(board, {.members = {n1, n2}, .name = "B"});
  const UuidV7 stranger = allocator.next();
  struct Case {
    UuidV7 net;
    std::vector<UuidV7> classes;
    std::optional<UuidV7> primary;
    std::string text;
  };
  const std::vector<Case> refusals = {
      {n1, {a}, std::nullopt, "net-class primary must belong to nonempty selection"},
      {n1, {}, a, "net-class primary must belong to nonempty selection"},
      {n1, {a}, b, "net-class primary must belong to nonempty selection"},
      {n1, {a, a}, a, "duplicate net-class selection"},
      {n1, {stranger}, stranger, "net class does not resolve on this board"},
      {n2, {a}, a, "selected net class does not contain this net"},
      {stranger,
       {},
       std::nullopt,
       "net " + stranger.format_lower_hyphenated() + " is not registered on this board"},
  };
  for (const Case& c : refusals) {
    EXPECT_EQ(select_net_classes(board, c.net, c.classes, c.primary).error().to_string(), c.text);
  }
  EXPECT_FALSE((*board.board.nets)[0].net_class_ref);
  ASSERT_TRUE(select_net_classes(board, n1, {a, b}, b));
  EXPECT_EQ((*board.board.nets)[0].net_class_ref, b);
  EXPECT_EQ((*board.board.nets)[0].metadata, (JsonMap{{"k", {}}}));
  ASSERT_TRUE(select_net_classes(board, n1, {}, std::nullopt));
  EXPECT_FALSE((*board.board.nets)[0].net_class_ref);
}

}  // namespace
}  // namespace pcb::netclasses
