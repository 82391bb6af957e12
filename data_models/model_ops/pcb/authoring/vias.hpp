#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/batches.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"
#include "data_models/model_ops/pcb/authoring/validators.hpp"

// Via authoring: whether a via as the import reconstructed it is physically consistent with the
// board's construction, before any of its records is appended. The checks read the board and
// nothing else; none changes it or allocates an identity.
namespace pcb::via_authoring {

using authoring::AuthoringResult;
using authoring::AuthoringStatus;
using authoring::PcbBoardBuilder;

// One copper layer of the primary stackup in physical order.
struct PhysicalCopperLayer {
  UuidV7 layer_ref{};
  std::string layer_key;
  friend bool operator==(const PhysicalCopperLayer&, const PhysicalCopperLayer&) = default;
};

// The stackups that may be primary: those whose key equals `primary_stackup_key` when it is
// given, else the single stackup of the registry.
std::vector<const PcbStackup*> primary_stackups(const PcbConstruction& construction);

// The copper layers of the one primary stackup, in stackup order ("via/cut requires one resolved
// primary stackup" unless exactly one stackup is primary). A stackup layer counts when its logical
// layer is of the copper family.
AuthoringResult<std::vector<PhysicalCopperLayer>> physical_copper_stackup(
    const PcbBoardBuilder& board);

// Through, blind or buried by the positions of the endpoints in a copper order of `count` layers.
PcbViaSpanCategory classify_span(std::size_t start, std::size_t stop, std::size_t count);

// The endpoints and category against the primary stackup's copper order; the primary stackup's
// position in `stackup_registry`.
AuthoringResult<std::size_t> check_span(const PcbBoardBuilder& board, const UuidV7& start,
                                        const UuidV7& stop, PcbViaSpanCategory category);

// The copper selectors a via's lands may use: "copper.all" for a through via, else the layer keys
// from one endpoint to the other in stackup order.
AuthoringResult<std::vector<PcbPadstackLayerKey>> governed_copper_selectors(
    const PcbBoardBuilder& board, const UuidV7& start, const UuidV7& stop,
    PcbViaSpanCategory category);

// Unique top/bottom policy sides with finite paste ratios, then a treatment whose classification,
// feature sides and surface agreement hold.
AuthoringStatus check_surface_policies_and_treatment(
    std::span<const PcbPadstackOuterLayer> policies,
    const std::optional<PcbViaTreatment>& treatment);

// Every land selector resolves inside the span, and at least one layer is a land. The endpoints
// must already have passed check_span.
AuthoringStatus check_recipe_lands(const PcbBoardBuilder& board,
                                   std::span<const PcbPadstackLayer> layers, const UuidV7& start,
                                   const UuidV7& stop);

// A top policy needs the first copper layer as an endpoint, a bottom policy the last.
AuthoringStatus check_surface_policy_span(const PcbBoardBuilder& board,
                                          std::span<const PcbPadstackOuterLayer> policies,
                                          const UuidV7& start, const UuidV7& stop);

// The advanced drill operations of a hole, with the span state of each backdrill, in request
// order. A request's identity and span reference are ignored.
using CheckedHoleOperation = authoring::HoleOperationRequest;
AuthoringResult<std::vector<CheckedHoleOperation>> check_advanced_drill_operations(
    const PcbBoardBuilder& board, std::vector<PcbBoardHoleOperation> requests,
    const UuidV7& hole_start, const UuidV7& hole_stop);

// The via padstack's cut. The key must be a canonical cut key and a drill diameter positive: both
// are the caller's invariants.
PcbBoardPadstackCut make_via_cut(const authoring::PadstackCutRequest& shape, std::string cut_key,
                                 const UuidV7& start, const UuidV7& stop);

// "top", "bottom" or "both" for every capping feature of the lists, in order.
std::vector<std::string> capping_side_names(
    std::span<const std::vector<PcbViaTreatmentFeature>* const> feature_lists);

}  // namespace pcb::via_authoring
