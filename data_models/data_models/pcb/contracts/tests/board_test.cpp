#include "data_models/data_models/pcb/contracts/board.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/sha256.hpp"

namespace pcb {
namespace {

UuidV7 uuid(std::uint8_t n) {
  UuidV7 id;
  id.bytes = {0x01, 0x8f, 0x00, 0x00, 0x00, 0x00, 0x70, 0x00, 0x80, 0, 0, 0, 0, 0, 0, n};
  return id;
}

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

PcbBoard sample_board() {
  PcbBoard board{.id = uuid(1)};
  board.provenance = PcbBoardProvenance{.source_tool = "tab\there \x1f"};
  board.nets = std::vector<PcbNet>{PcbNet{.id = uuid(2), .name = "GND"}};
  board.construction.layer_registry = std::vector<PcbLayerDefinition>{PcbLayerDefinition{
      .id = uuid(3), .layer_key = PcbLayerKey::check_pattern("copper.top").value()}};
  PcbComponent component{.id = uuid(4), .placement_side = PcbLayerSide::top, .rotation = -0.0};
  component.metadata = JsonMap{{"value", JsonValue::number_text("1.50")}};
  board.components = std::vector<PcbComponent>{component};
  board.features = std::vector<PcbBoardFeature>{PcbBoardCopperPath{
      .geom = {.path = {.points = {{0, 0}, {1000000, -5}}, .segs = {geom::GeomPathSegmentLine{}}},
               .width = 150000},
      .id = uuid(5),
      .layer_ref = uuid(3),
      .net_ref = uuid(2)}};
  return board;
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

}  // namespace
}  // namespace pcb

namespace pcb {
namespace {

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

}  // namespace
}  // namespace pcb

#include <limits>

#include "base/json_parse.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"

namespace pcb {
namespace {

// The strict reader over the same field tables reads back every kind the writer writes.
TEST(Board, ReadsBackWhatItWrites) {
  PcbBoard board = sample_board();
  board.construction.profile = PcbNullableProfile{json::JsonNull{}};
  board.construction.layer_registry->front().is_copper = PcbNullableFlag{true};
  board.construction.layer_registry->front().copper_order = PcbNullableIndex{json::JsonNull{}};
  board.unsupported_features = std::vector<PcbUnsupportedFeature>{
      PcbUnsupportedFeature{.native_ctx = PcbUnsupportedNativeContext{"text"}},
      PcbUnsupportedFeature{.native_ctx = PcbUnsupportedNativeContext{JsonMap{}}}};
  board.components->front().pad_net_assignments = std::map<std::string, PcbPadNetAssignment>{
      {"1", {PcbAssignedNetRef::connected(uuid(2))}}, {"2", {PcbAssignedNetRef::unconnected()}}};
  board.padstacks = std::vector<PcbBoardPadstack>{PcbBoardPadstack{
      .cuts = std::vector<PcbBoardPadstackCut>{PcbBoardDrillCut{
          .cut_key = PcbDottedKey::check_pattern("drill.0").value(), .dia_nm = 300}},
      .id = uuid(6),
      .key = "round",
      .layers = std::vector<PcbPadstackLayer>{
          PcbPadstackLand{.area = geom::GeomArea2D{geom::GeomDisk2D{{0, 0}, 400}},
                          .id = uuid(7),
                          .layer_key = PcbPadstackLayerKey::check_pattern("copper.all").value()}}}};
  board.features->push_back(
      PcbBoardKeepout{.geom = geom::GeomArea2D{geom::GeomCapsule2D{{1, 1}, 10, 4}},
                      .id = uuid(8),
                      .layer_scope = PcbBoardLayerScope{{uuid(3)}}});
  // Text and code marks hold the gfx records, whose colours and sizes are read through their
  // checks.
  gfx::GfxTextStyle style{
      .font = gfx::GfxFontStroke{.glyph_sizing = gfx::GfxGlyphSizingSizeXy{800000, 900000},
                                 .key = gfx::GfxStrokeFontKey::kicadStroke,
                                 .stroke_width_nm = 120000},
      .text_paint = gfx::GfxPaintArgb{gfx::GfxArgbColor::try_from("#FF102030").value()}};
  board.text = std::vector<PcbBoardText>{
      PcbBoardText{.binding = PcbDesignatorBinding{uuid(4)},
                   .id = uuid(9),
                   .layer_ref = uuid(3),
                   .layout = gfx::GfxTextLayoutAuto{.flow = gfx::GfxTextFlowSingleLine{}},
                   .placement = {.anchor = PcbTextFrameAnchor::bottomLeft, .rot_deg = 270},
                   .style = style}};
  board.code_marks =
      std::vector<PcbBoardCodeMark>{
          PcbBoardCodeMark{
              .binding = PcbLiteralCodeBinding{"SN-1"},
              .code_mark =
                  {.caption =
                       gfx::GfxCodeCaptionBelow{
                           .gap_nm = 0,
                           .layout =
                               gfx::GfxTextLayoutFixed{.box = {1000, 2000}, .flow = gfx::GfxTextFlowMultiline{}},
                           .style = style},
                   .sizing = gfx::GfxCodeSizingFitBox{{3000, 3000}},
                   .style = {.shape_appearance = {.appearance =
                                                      {gfx::GfxFillNone{}, gfx::GfxStrokeNone{}},
                                                  .shape = gfx::GfxBoxShapeRect{}}},
                   .symbology = gfx::GfxCodeSymbologyQr{gfx::GfxQrErrorCorrection::h}},
              .id = uuid(10),
              .layer_ref = uuid(3)}};
  board.footprints = std::vector<PcbFootprintDefinition>{PcbFootprintDefinition{
      .id = uuid(11),
      .padstacks = std::vector<PcbLocalPadstack>{PcbLocalPadstack{
          .cuts = std::vector<PcbLocalPadstackCut>{PcbLocalDrillCut{
              .cut_key = PcbDottedKey::check_pattern("drill.0").value(), .dia_nm = 1}},
          .id = uuid(12),
          .key = "local"}}}};
  std::string text = board.to_json_bytes().value();

  auto value = base::parse_json(text, {});
  ASSERT_TRUE(value.has_value()) << value.error();
  auto read = deserialize_board_from_value(*value);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->to_json_bytes().value(), text);
}

// A board the writer writes must read back, so the writer refuses what the reader would refuse.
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
TEST(Board, ReaderRefusesADrillDiameterThatIsNotPositive) {
  const std::string head =
      R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001",)";
  const std::string tail = R"("type":"pcb.board","version":"a0"})";
  auto board_cut = [&](std::string_view dia) {
    return head + R"("padstacks":[{"cuts":[{"cut_key":"drill.0","dia_nm":)" + std::string(dia) +
           R"(,"kind":"drill","process":"mechanical"}],"id":"018f0000-0000-7000-8000-000000000002","key":"p","type":"pcb.padstack"}],)" +
           tail;
  };
  auto footprint_cut = [&](std::string_view dia) {
    return head +
           R"("footprints":[{"id":"018f0000-0000-7000-8000-000000000003","padstacks":[{"cuts":[{"cut_key":"drill.0","dia_nm":)" +
           std::string(dia) +
           R"(,"kind":"drill","process":"mechanical"}],"id":"018f0000-0000-7000-8000-000000000002","key":"p","type":"pcb.padstack"}],"type":"pcb.footprint"}],)" +
           tail;
  };
  struct Case {
    std::string text;
    std::string message;  // empty: read
  };
  const Case cases[] = {
      {board_cut("1"), ""},
      {board_cut("9223372036854775807"), ""},
      {board_cut("0"), "padstacks: [0]: cuts: [0]: dia_nm: value must be positive"},
      {board_cut("-5"), "padstacks: [0]: cuts: [0]: dia_nm: value must be positive"},
      {footprint_cut("1"), ""},
      {footprint_cut("0"),
       "footprints: [0]: padstacks: [0]: cuts: [0]: dia_nm: value must be positive"},
      {footprint_cut("-5"),
       "footprints: [0]: padstacks: [0]: cuts: [0]: dia_nm: value must be positive"},
  };
  for (const auto& c : cases) {
    auto read = deserialize_board_from_json_text(c.text);
    if (c.message.empty()) {
      EXPECT_TRUE(read.has_value()) << c.text << ": " << read.error();
    } else {
      ASSERT_FALSE(read.has_value()) << c.text;
      EXPECT_EQ(read.error(), c.message);
    }
  }
}

TEST(Board, ReaderNamesWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board"})",
       "missing field `version`"},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a1"})",
       "invalid value for `version`: expected \"a0\""},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0","nets":[],"extra":1})",
       "unknown field `extra`"},
      {R"({"construction":{"type":"pcb.construction","version":"a0","layer_registry":[{"id":"018f0000-0000-7000-8000-000000000001","layer_key":"copper.all","type":"pcb.layer_definition"}]},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0"})",
       "construction: layer_registry: [0]: layer_key: doesn't match pattern"},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018F0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0"})",
       "id: expected a lowercase hyphenated RFC UUIDv7"},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0","features":[{"kind":"copper_blob"}]})",
       "features: [0]: unknown variant `copper_blob`"},
  };
  for (const auto& c : cases) {
    auto read = deserialize_board_from_value(base::parse_json(c.text, {}).value());
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().substr(0, std::string(c.message).size()), c.message) << read.error();
  }
}

}  // namespace
}  // namespace pcb
