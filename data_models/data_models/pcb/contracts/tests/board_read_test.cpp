// Reading the board document back: everything the writer writes reads back to the same bytes,
// and a faulty document is refused with an error naming what is wrong and where.
#include <gtest/gtest.h>

#include <string>

#include "base/json_parse.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/data_models/pcb/contracts/tests/record_fixtures.hpp"

namespace pcb {
namespace {

using namespace test_records;

// The strict reader over the same field tables reads back every kind the writer writes.
TEST(Board, ReadsBackWhatItWrites) {
  PcbBoard board = sample_board();
  board.construction.profile = PcbNullableProfile{json::JsonNull{}};
  board.construction.layer_registry->front().is_copper = PcbNullableFlag{true};
  board.construction.layer_registry->front().copper_order = PcbNullableIndex{json::JsonNull{}};
  board.unsupported_features = list_of<PcbUnsupportedFeature>(
      PcbUnsupportedFeature{.native_ctx = PcbUnsupportedNativeContext{"text"}},
      PcbUnsupportedFeature{.native_ctx = PcbUnsupportedNativeContext{JsonMap{}}});
  board.components->front().pad_net_assignments = std::map<std::string, PcbPadNetAssignment>{
      {"1", {PcbAssignedNetRef::connected(uuid(2))}}, {"2", {PcbAssignedNetRef::unconnected()}}};
  board.padstacks = list_of<PcbBoardPadstack>(PcbBoardPadstack{
      .cuts = list_of<PcbBoardPadstackCut>(PcbBoardDrillCut{
          .cut_key = PcbDottedKey::check_pattern("drill.0").value(), .dia_nm = 300}),
      .id = uuid(6),
      .key = "round",
      .layers = list_of<PcbPadstackLayer>(
          PcbPadstackLand{.area = geom::GeomArea2D{geom::GeomDisk2D{{0, 0}, 400}},
                          .id = uuid(7),
                          .layer_key = PcbPadstackLayerKey::check_pattern("copper.all").value()})});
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
  board.text = list_of<PcbBoardText>(
      PcbBoardText{.binding = PcbDesignatorBinding{uuid(4)},
                   .id = uuid(9),
                   .layer_ref = uuid(3),
                   .layout = gfx::GfxTextLayoutAuto{.flow = gfx::GfxTextFlowSingleLine{}},
                   .placement = {.anchor = PcbTextFrameAnchor::bottomLeft, .rot_deg = 270},
                   .style = style});
  board.code_marks =
      list_of<PcbBoardCodeMark>(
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
              .layer_ref = uuid(3)});
  board.footprints = list_of<PcbFootprintDefinition>(PcbFootprintDefinition{
      .id = uuid(11),
      .padstacks = list_of<PcbLocalPadstack>(PcbLocalPadstack{
          .cuts = list_of<PcbLocalPadstackCut>(PcbLocalDrillCut{
              .cut_key = PcbDottedKey::check_pattern("drill.0").value(), .dia_nm = 1}),
          .id = uuid(12),
          .key = "local"})});
  std::string text = board.to_json_bytes().value();

  auto value = base::parse_json(text, {});
  ASSERT_TRUE(value.has_value()) << value.error();
  auto read = deserialize_board_from_value(*value);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->to_json_bytes().value(), text);
}

// A board the writer writes must read back, so the writer refuses what the reader would refuse.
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
      {board_cut("0"), "value must be positive"},
      {board_cut("-5"), "value must be positive"},
      {footprint_cut("1"), ""},
      {footprint_cut("0"), "value must be positive"},
      {footprint_cut("-5"), "value must be positive"},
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

// A refusal names what is wrong in the reader's own words, with no member path.
TEST(Board, ReaderNamesWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board"})",
       "missing field `version`"},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a1"})",
       "unknown variant `a1`, expected `a0`"},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0","nets":[],"extra":1})",
       "unknown field `extra`, expected one of `code_marks`, `components`, `construction`, "
       "`diff_pairs`, `dimension_drawing_objects`, `embedded_files`, `fabrication_specs`, "
       "`features`, `footprints`, `generation`, `graphics`, `groups`, `holes`, `id`, "
       "`impedance_specs`, `land_presence`, `model_3d_assets`, `models_3d`, `net_classes`, "
       "`nets`, `pads`, `padstacks`, `provenance`, `realizations`, `reference_geometry`, "
       "`rules`, `text`, `type`, `unsupported_features`, `version`, `via_stacks`, `vias`"},
      {R"({"construction":{"type":"pcb.construction","version":"a0","layer_registry":[{"id":"018f0000-0000-7000-8000-000000000001","layer_key":"copper.all","type":"pcb.layer_definition"}]},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0"})",
       "doesn't match pattern \"^(copper\\.(top|bottom|inner\\.[1-9][0-9]*)|(soldermask|"
       "solderpaste|silkscreen|adhesive)\\.(top|bottom)|(fabrication|assembly)\\.(top|bottom)|"
       "(documentation|mechanical)\\.[a-z0-9_]+(\\.[a-z0-9_]+)*(\\.(top|bottom))?|drill(\\."
       "[a-z0-9_]+(\\.[a-z0-9_]+)*)?|board_outline|other\\.[a-z0-9_]+(\\.[a-z0-9_]+)*)$\""},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018F0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0"})",
       "expected a lowercase hyphenated RFC UUIDv7"},
      {R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0","features":[{"kind":"copper_blob"}]})",
       "unknown variant `copper_blob`, expected one of `copper_path`, `copper_arc`, "
       "`copper_region`, `copper_pour`, `copper_pour_cutout`, `keepout`"},
  };
  for (const auto& c : cases) {
    auto read = deserialize_board_from_value(base::parse_json(c.text, {}).value());
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error(), c.message);
  }
}

}  // namespace
}  // namespace pcb
