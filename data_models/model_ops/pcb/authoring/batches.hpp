#pragma once

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "data_models/model_ops/pcb/authoring/uuid_allocator.hpp"
#include "data_models/model_ops/pcb/authoring/validators.hpp"

// Batches that turn a list of checked requests into records in request order, giving each record
// one identity from the allocator at the moment it is built. They check nothing: their callers
// validate the requests first.
namespace pcb::authoring {

// ---- Hole operations and the via spans they derive ----------------------------------------

// The span of one hole operation, as the via checks decided it.
struct NoViaSpan {};
struct ExistingViaSpan {
  UuidV7 span{};
};
// A backdrill that needs a span of its own: the stackup's position in `stackup_registry` and the
// span's two layers.
struct BackdrillViaSpan {
  std::size_t stackup_index = 0;
  UuidV7 start_layer_ref{};
  UuidV7 stop_layer_ref{};
  friend bool operator==(const BackdrillViaSpan&, const BackdrillViaSpan&) = default;
};
using HoleOperationSpan = std::variant<NoViaSpan, ExistingViaSpan, BackdrillViaSpan>;

struct HoleOperationRequest {
  PcbBoardHoleOperation operation{};  // its identity and span reference are given here
  HoleOperationSpan span{};
};

// A backdrill span made by a batch, for the caller to append to its stackup's `via_spans`.
struct DerivedViaSpan {
  std::size_t stackup_index = 0;
  PcbViaSpan span{};
};

struct HoleOperationBatch {
  std::vector<PcbBoardHoleOperation> operations{};
  std::vector<DerivedViaSpan> spans{};
};

// One operation with a new identity and the given span reference.
PcbBoardHoleOperation make_hole_operation(UuidV7Allocator& allocator,
                                          PcbBoardHoleOperation operation,
                                          std::optional<UuidV7> span_ref);

// The operations of one hole. The first backdrill of a (stackup, start, stop) triple makes a span
// (its identity drawn before the operation's); later ones of the batch reuse it. Spans already in
// the stackup are not looked at.
HoleOperationBatch collect_hole_operations_with_spans(UuidV7Allocator& allocator,
                                                      std::vector<HoleOperationRequest> requests);

// ---- Padstack layers ----------------------------------------------------------------------

// One padstack layer entry (land or no-land) per request, each with a new identity.
std::vector<PcbPadstackLayer> collect_padstack_layers(UuidV7Allocator& allocator,
                                                      std::vector<PadstackLandRequest> requests);
// The same for the padstacks of footprint definitions.
inline std::vector<PcbPadstackLayer> collect_padstack_layers_b(
    UuidV7Allocator& allocator, std::vector<PadstackLandRequest> requests) {
  return collect_padstack_layers(allocator, std::move(requests));
}

// ---- Realization fragments ----------------------------------------------------------------

// One copper area fragment per realized pour fill area, purpose "polygon_pour_fill", board frame.
std::vector<PcbBoardCopperAreaFragment> collect_pour_fill_fragments(
    UuidV7Allocator& allocator, std::vector<geom::GeomArea2D> areas, const UuidV7& layer_ref,
    const std::optional<UuidV7>& net_ref);

// The same for fill fragments that already carry their layer, net and evidence: each gets a new
// identity, the board frame and the pour fill purpose.
std::vector<PcbBoardCopperAreaFragment> collect_pour_fill_fragments(
    UuidV7Allocator& allocator, std::vector<PcbBoardCopperAreaFragment> fragments);

// Text realization pieces: an area becomes a copper region fragment on copper and a graphic area
// fragment elsewhere; a swept path a copper or graphic path fragment. Board text is in the board
// frame on its layer; footprint and component text in the footprint frame on a copy of the text's
// layer key.
std::vector<PcbBoardRealizationFragment> collect_board_text_fragments(
    UuidV7Allocator& allocator, std::vector<TextFragmentDraft> pieces, const UuidV7& layer_ref,
    bool on_copper);
std::vector<PcbLocalRealizationFragment> collect_footprint_text_fragments(
    UuidV7Allocator& allocator, std::vector<TextFragmentDraft> pieces, const PcbLayerKey& layer_key,
    bool on_copper);
inline std::vector<PcbLocalRealizationFragment> collect_component_text_fragments(
    UuidV7Allocator& allocator, std::vector<TextFragmentDraft> pieces, const PcbLayerKey& layer_key,
    bool on_copper) {
  return collect_footprint_text_fragments(allocator, std::move(pieces), layer_key, on_copper);
}

}  // namespace pcb::authoring
