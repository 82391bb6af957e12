#include <gtest/gtest.h>

#include <vector>

#include "data_models/model_ops/pcb/authoring/batches.hpp"

namespace pcb::authoring {
namespace {

TEST(HoleOperationBatch, OneNewSpanPerBackdrillTripleOfTheBatch) {
  UuidV7Allocator allocator;
  const UuidV7 existing = allocator.next();
  const UuidV7 top = allocator.next();
  const UuidV7 inner = allocator.next();
  const BackdrillViaSpan first{0, top, inner};
  const BackdrillViaSpan other{1, top, inner};
  std::vector<HoleOperationRequest> requests = {
      {{}, NoViaSpan{}}, {{}, first}, {{}, ExistingViaSpan{existing}}, {{}, first}, {{}, other}};
  const HoleOperationBatch batch = collect_hole_operations_with_spans(allocator, requests);
  ASSERT_EQ(batch.operations.size(), 5u);
  ASSERT_EQ(batch.spans.size(), 2u);
  EXPECT_FALSE(batch.operations[0].stackup_via_span_ref);
  EXPECT_EQ(batch.operations[1].stackup_via_span_ref, batch.spans[0].span.id);
  EXPECT_EQ(batch.operations[2].stackup_via_span_ref, existing);
  EXPECT_EQ(batch.operations[3].stackup_via_span_ref, batch.spans[0].span.id);
  EXPECT_EQ(batch.operations[4].stackup_via_span_ref, batch.spans[1].span.id);
  EXPECT_EQ(batch.spans[1].stackup_index, 1u);
  const PcbViaSpan& span = batch.spans[0].span;
  EXPECT_EQ(span.span_type, PcbViaSpanCategory::backdrill);
  EXPECT_EQ(span.start_layer_ref, top);
  EXPECT_EQ(span.stop_layer_ref, inner);
  EXPECT_FALSE(span.name || span.mirrored || span.is_symmetric || span.substack_keys);
  // A new span's identity is drawn before its operation's; identities follow request order.
  EXPECT_LT(span.id, batch.operations[1].id);
  for (std::size_t i = 1; i < batch.operations.size(); ++i) {
    EXPECT_LT(batch.operations[i - 1].id, batch.operations[i].id);
  }
}

TEST(TextFragmentBatches, KindFollowsTheGeometryAndTheLayer) {
  UuidV7Allocator allocator;
  const geom::GeomPath2D path{.points = {{0, 0}, {5, 0}}, .segs = {geom::GeomPathSegmentLine{}}};
  const auto pieces = [&] {
    return std::vector<TextFragmentDraft>{
        {.geometry = geom::GeomDisk2D{.center = {}, .radius = 3}},
        {.geometry = geom::GeomSweptPath2D{.path = path, .width = 2},
         .purpose = PcbRealizationPurpose::textStroke}};
  };
  const UuidV7 layer = allocator.next();
  const auto copper = collect_board_text_fragments(allocator, pieces(), layer, true);
  EXPECT_TRUE(std::holds_alternative<PcbBoardCopperAreaFragment>(copper[0]));
  const auto& stroke = std::get<PcbBoardCopperPathFragment>(copper[1]);
  EXPECT_EQ(stroke.layer_ref, layer);
  EXPECT_EQ(stroke.coord_frame, PcbRealizationFrame::board);
  EXPECT_EQ(stroke.purpose, PcbRealizationPurpose::textStroke);
  const auto graphic = collect_board_text_fragments(allocator, pieces(), layer, false);
  EXPECT_TRUE(std::holds_alternative<PcbBoardGraphicAreaFragment>(graphic[0]));
  EXPECT_TRUE(std::holds_alternative<PcbBoardGraphicPathFragment>(graphic[1]));
  const PcbLayerKey key = *PcbLayerKey::check_pattern("silkscreen.bottom");
  const auto local = collect_footprint_text_fragments(allocator, pieces(), key, false);
  const auto& area = std::get<PcbLocalGraphicAreaFragment>(local[0]);
  EXPECT_EQ(area.layer_key, key);
  EXPECT_EQ(area.coord_frame, PcbRealizationFrame::footprint);
  EXPECT_TRUE(std::holds_alternative<PcbLocalCopperPathFragment>(
      collect_component_text_fragments(allocator, pieces(), key, true)[1]));
}

TEST(OtherBatches, PourFillsAndPadstackLayersTakeIdentitiesInOrder) {
  UuidV7Allocator allocator;
  const UuidV7 layer = allocator.next();
  const auto fills = collect_pour_fill_fragments(
      allocator,
      {geom::GeomDisk2D{.center = {}, .radius = 1}, geom::GeomDisk2D{.center = {}, .radius = 2}},
      layer, std::nullopt);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].purpose, PcbRealizationPurpose::pour);
  EXPECT_EQ(fills[1].layer_ref, layer);
  EXPECT_LT(fills[0].id, fills[1].id);
  const auto layers = collect_padstack_layers(
      allocator,
      {PcbPadstackNoLand{.layer_key = *PcbPadstackLayerKey::check_pattern("copper.all")}});
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_GT(std::get<PcbPadstackNoLand>(layers[0]).id, fills[1].id);
}

}  // namespace
}  // namespace pcb::authoring
