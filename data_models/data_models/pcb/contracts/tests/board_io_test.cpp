#include "data_models/data_models/pcb/contracts/board_io.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pcb {
namespace {

constexpr std::string_view kMinimal =
    R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0"})";

TEST(BoardIo, TextReadsBackToTheSameBytes) {
  auto board = deserialize_board_from_json_text(kMinimal);
  ASSERT_TRUE(board.has_value()) << board.error();
  std::string out = "prefix:";
  ASSERT_TRUE(write_pcb_board_json(*board, out).has_value());
  EXPECT_EQ(out, "prefix:" + std::string(kMinimal));
}

TEST(BoardIo, ErrorsSayWhereTheTextOrTheRecordIsWrong) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"{\"id\":\n", "EOF while parsing a value at line 2 column 0"},
      {std::string(kMinimal) + "x", "trailing characters at line 1 column "},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board"})",
       "missing field `version`"},
  };
  for (const auto& c : cases) {
    auto board = deserialize_board_from_json_text(c.text);
    ASSERT_FALSE(board.has_value()) << c.text;
    EXPECT_EQ(board.error().substr(0, c.message.size()), c.message) << board.error();
  }
}

}  // namespace
}  // namespace pcb
