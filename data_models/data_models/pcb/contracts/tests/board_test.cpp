// The board document's written form: member order, the digest and the three sinks, and the
// writer's refusal of a value it could not read back.
#include "data_models/data_models/pcb/contracts/board.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/sha256.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/data_models/pcb/contracts/tests/record_fixtures.hpp"

namespace pcb {
namespace {

using namespace test_records;

TEST(Board, RequiredMembersOnly) {
  PcbBoard board{.id = uuid(1)};
  EXPECT_EQ(
      board.to_json_bytes().value(),
      R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0"})");
}

TEST(Board, ListMembersInByteOrder) {
  PcbBoard board{.id = uuid(1)};
  board.nets = std::vector<PcbNet>{};
  board.net_classes = std::vector<PcbNetClass>{};
  board.pads = std::vector<PcbBoardPad>{};
  board.padstacks = std::vector<PcbBoardPadstack>{};
  board.models_3d = std::vector<PcbBoardModel>{};
  board.model_3d_assets = std::vector<PcbModelAsset>{};
  board.diff_pairs = std::vector<PcbDifferentialPair>{};
  board.dimension_drawing_objects = std::vector<PcbBoardDimension>{};
  board.code_marks = std::vector<PcbBoardCodeMark>{};
  std::string text = board.to_json_bytes().value();
  EXPECT_EQ(text.find("{\"code_marks\":[],\"construction\""), 0u);
  auto at = [&](const char* name) { return text.find(std::string("\"") + name + "\":"); };
  EXPECT_LT(at("model_3d_assets"), at("models_3d"));
  EXPECT_LT(at("net_classes"), at("nets"));
  EXPECT_LT(at("nets"), at("pads"));
  EXPECT_LT(at("pads"), at("padstacks"));
  EXPECT_LT(at("diff_pairs"), at("dimension_drawing_objects"));
  EXPECT_NE(text.find(R"("net_classes":[],"nets":[],"pads":[],"padstacks":[])"), std::string::npos);
}

TEST(Board, DigestIsTheSha256OfTheText) {
  PcbBoard board = sample_board();
  std::string text = board.to_json_bytes().value();
  EXPECT_NE(text.find(R"("source_tool":"tab\there \u001f")"), std::string::npos);
  EXPECT_NE(text.find(R"("metadata":{"value":1.50})"), std::string::npos);
  EXPECT_NE(text.find(R"("rotation":-0.0)"), std::string::npos);
  EXPECT_EQ(board.digest().value(), base::sha256(text));
  EXPECT_EQ(json_digest(board).value(), base::sha256(text));
}

// One consumer that takes a single byte per offer: the stream form must still give the same text.
struct ByteAtATime {
  std::string taken;
  std::size_t write(std::string_view bytes) {
    taken.push_back(bytes.front());
    return 1;
  }
};

TEST(Board, ThreeSinksReceiveTheSameBytes) {
  PcbBoard board = sample_board();
  std::string text = board.to_json_bytes().value();

  ByteAtATime consumer;
  json::StreamSink stream(consumer);
  json::JsonWriter stream_writer(stream);
  ASSERT_TRUE(json::write_json(board, stream_writer).has_value());
  EXPECT_EQ(consumer.taken, text);

  json::BoundedCacheWriter roomy(static_cast<std::int64_t>(text.size()));
  json::BoundedSink roomy_sink(roomy);
  json::JsonWriter roomy_writer(roomy_sink);
  ASSERT_TRUE(json::write_json(board, roomy_writer).has_value());
  EXPECT_EQ(roomy.buffer(), text);

  // A bound reached in the middle of a feature ends the output there.
  std::size_t feature_at = text.find("\"features\":");
  json::BoundedCacheWriter tight(static_cast<std::int64_t>(feature_at + 40));
  json::BoundedSink tight_sink(tight);
  json::JsonWriter tight_writer(tight_sink);
  auto refused = json::write_json(board, tight_writer);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "import cache byte bound exceeded");
  EXPECT_TRUE(tight.exceeded());
  EXPECT_EQ(tight.buffer(), text.substr(0, tight.buffer().size()));
  EXPECT_GT(tight.buffer().size(), feature_at);
}

TEST(Board, WriterRefusesNumbersThatAreNotFiniteNamingTheMember) {
  PcbBoard board = sample_board();
  board.components->front().rotation = std::numeric_limits<double>::quiet_NaN();
  std::string out;
  auto written = write_pcb_board_json(board, out);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "components: [0]: rotation: not a finite number");
  EXPECT_EQ(board.to_json_bytes().error(), written.error());
  EXPECT_EQ(board.digest().error(), written.error());
}

// A drill diameter is a positive length: 0 and negative values are refused where they are read,
// in board and footprint padstacks alike.
}  // namespace
}  // namespace pcb
