#include "data_models/model_ops/pcb/authoring/batches.hpp"

#include <utility>

namespace pcb::authoring {

PcbBoardHoleOperation make_hole_operation(UuidV7Allocator& allocator,
                                          PcbBoardHoleOperation operation,
                                          std::optional<UuidV7> span_ref) {
  operation.id = allocator.next();
  operation.stackup_via_span_ref = span_ref;
  return operation;
}

HoleOperationBatch collect_hole_operations_with_spans(UuidV7Allocator& allocator,
                                                      std::vector<HoleOperationRequest> requests) {
  HoleOperationBatch batch;
  std::vector<BackdrillViaSpan> made;
  batch.operations.reserve(requests.size());
  for (HoleOperationRequest& request : requests) {
    std::optional<UuidV7> span_ref;
    if (const auto* existing = std::get_if<ExistingViaSpan>(&request.span)) {
      span_ref = existing->span;
    } else if (const auto* backdrill = std::get_if<BackdrillViaSpan>(&request.span)) {
      for (std::size_t i = 0; i < made.size() && !span_ref; ++i) {
        if (made[i] == *backdrill) span_ref = batch.spans[i].span.id;
      }
      if (!span_ref) {
        PcbViaSpan span{.id = allocator.next(),
                        .span_type = PcbViaSpanCategory::backdrill,
                        .start_layer_ref = backdrill->start_layer_ref,
                        .stop_layer_ref = backdrill->stop_layer_ref};
        span_ref = span.id;
        made.push_back(*backdrill);
        batch.spans.push_back({backdrill->stackup_index, std::move(span)});
      }
    }
    batch.operations.push_back(
        make_hole_operation(allocator, std::move(request.operation), span_ref));
  }
  return batch;
}

std::vector<PcbPadstackLayer> collect_padstack_layers(UuidV7Allocator& allocator,
                                                      std::vector<PadstackLandRequest> requests) {
  std::vector<PcbPadstackLayer> layers;
  layers.reserve(requests.size());
  for (PadstackLandRequest& request : requests) {
    std::visit([&](auto& entry) { entry.id = allocator.next(); }, request);
    layers.push_back(std::move(request));
  }
  return layers;
}

std::vector<PcbBoardCopperAreaFragment> collect_pour_fill_fragments(
    UuidV7Allocator& allocator, std::vector<geom::GeomArea2D> areas, const UuidV7& layer_ref,
    const std::optional<UuidV7>& net_ref) {
  std::vector<PcbBoardCopperAreaFragment> fragments;
  fragments.reserve(areas.size());
  for (geom::GeomArea2D& area : areas) {
    PcbBoardCopperAreaFragment fragment{};
    fragment.coord_frame = PcbRealizationFrame::board;
    fragment.geom = std::move(area);
    fragment.id = allocator.next();
    fragment.layer_ref = layer_ref;
    fragment.net_ref = net_ref;
    fragment.purpose = PcbRealizationPurpose::pour;
    fragments.push_back(std::move(fragment));
  }
  return fragments;
}

std::vector<PcbBoardCopperAreaFragment> collect_pour_fill_fragments(
    UuidV7Allocator& allocator, std::vector<PcbBoardCopperAreaFragment> fragments) {
  for (PcbBoardCopperAreaFragment& fragment : fragments) {
    fragment.coord_frame = PcbRealizationFrame::board;
    fragment.id = allocator.next();
    fragment.purpose = PcbRealizationPurpose::pour;
  }
  return fragments;
}

namespace {

// Board and footprint text fragments differ only in their record family and in how they name the
// layer (a layer reference or a layer key), so one loop serves both.
template <class Fragment, class CopperArea, class GraphicArea, class CopperPath, class GraphicPath,
          class Layer>
std::vector<Fragment> collect_text_fragments(UuidV7Allocator& allocator,
                                             std::vector<TextFragmentDraft> pieces,
                                             PcbRealizationFrame frame, const Layer& layer,
                                             bool on_copper) {
  std::vector<Fragment> fragments;
  fragments.reserve(pieces.size());
  for (TextFragmentDraft& piece : pieces) {
    const UuidV7 id = allocator.next();
    const auto make = [&]<class Record>(std::type_identity<Record>, auto geometry) {
      if constexpr (requires(Record record) { record.layer_ref; }) {
        return Fragment(Record{.coord_frame = frame,
                               .geom = std::move(geometry),
                               .id = id,
                               .layer_ref = layer,
                               .metadata = std::move(piece.metadata),
                               .native_ctx = std::move(piece.native_ctx),
                               .passthrough = std::move(piece.passthrough),
                               .purpose = piece.purpose});
      } else {
        return Fragment(Record{.coord_frame = frame,
                               .geom = std::move(geometry),
                               .id = id,
                               .layer_key = layer,
                               .metadata = std::move(piece.metadata),
                               .native_ctx = std::move(piece.native_ctx),
                               .passthrough = std::move(piece.passthrough),
                               .purpose = piece.purpose});
      }
    };
    if (auto* area = std::get_if<geom::GeomArea2D>(&piece.geometry)) {
      fragments.push_back(on_copper ? make(std::type_identity<CopperArea>{}, std::move(*area))
                                    : make(std::type_identity<GraphicArea>{}, std::move(*area)));
    } else {
      auto& path = std::get<geom::GeomSweptPath2D>(piece.geometry);
      fragments.push_back(on_copper ? make(std::type_identity<CopperPath>{}, std::move(path))
                                    : make(std::type_identity<GraphicPath>{}, std::move(path)));
    }
  }
  return fragments;
}

}  // namespace

std::vector<PcbBoardRealizationFragment> collect_board_text_fragments(
    UuidV7Allocator& allocator, std::vector<TextFragmentDraft> pieces, const UuidV7& layer_ref,
    bool on_copper) {
  return collect_text_fragments<PcbBoardRealizationFragment, PcbBoardCopperAreaFragment,
                                PcbBoardGraphicAreaFragment, PcbBoardCopperPathFragment,
                                PcbBoardGraphicPathFragment>(
      allocator, std::move(pieces), PcbRealizationFrame::board, layer_ref, on_copper);
}

std::vector<PcbLocalRealizationFragment> collect_footprint_text_fragments(
    UuidV7Allocator& allocator, std::vector<TextFragmentDraft> pieces, const PcbLayerKey& layer_key,
    bool on_copper) {
  return collect_text_fragments<PcbLocalRealizationFragment, PcbLocalCopperAreaFragment,
                                PcbLocalGraphicAreaFragment, PcbLocalCopperPathFragment,
                                PcbLocalGraphicPathFragment>(
      allocator, std::move(pieces), PcbRealizationFrame::footprint, layer_key, on_copper);
}

}  // namespace pcb::authoring
