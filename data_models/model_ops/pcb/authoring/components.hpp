#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"

// Components (the placed occurrences of footprint definitions) and their registration, the
// reusable footprint definitions they place, their descriptive members and parameters, and the
// board's dimension objects.
namespace pcb::authoring {

// The blank and duplicate-key rules of a definition's `parameters` (an absent list passes):
// "footprint parameter key at index N is blank" (nothing but Unicode White_Space), then
// "duplicate exact footprint parameter key \"K\"" (keys compared as stored, byte for byte).
base::Status check_footprint_parameter_keys(
    const std::optional<std::vector<PcbParameter>>& parameters);

// Appends a new reusable footprint definition to the board's `footprints`.
AuthoringStatus register_footprint_definition(PcbBoardBuilder& board,
                                              PcbFootprintDefinition definition);

// A component as the occurrence step registers it.
struct ComponentRegistration {
  UuidV7 footprint_ref{};
  std::int64_t x = 0;
  std::int64_t y = 0;
  double rotation = 0;
  PcbLayerSide side = PcbLayerSide::top;
  std::string refdes{};
  // (definition pad, its net) in pad order; keyed by the pad's identity text on the component.
  std::vector<std::pair<UuidV7, PcbAssignedNetRef>> pad_nets{};
};

// Checks the rotation, the definition, every pad and net and that no pad is assigned twice, then
// appends the component with a new identity and returns it.
AuthoringResult<UuidV7> register_component(PcbBoardBuilder& board,
                                           ComponentRegistration registration);

struct ComponentDetails {
  std::optional<std::string> description{};
  std::optional<PcbSourceIdentity> source_identity{};
  std::optional<bool> exclude_from_bom{};
  std::optional<bool> exclude_from_pnp{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};

// Replaces the component's description, source identity, exclusions and maps (absent values
// included); "component does not resolve on this board" when it is not on the board.
AuthoringStatus set_component_details(PcbBoardBuilder& board, const UuidV7& component,
                                      ComponentDetails details);

// Replaces the component's parameters after checking their keys ("component parameter keys must
// be non-empty and unique") and the component.
AuthoringStatus set_component_parameters(PcbBoardBuilder& board, const UuidV7& component,
                                         std::vector<PcbParameter> parameters);

// Applies field-display updates in order: a row of the same kind takes the new visibility,
// another kind is appended (the list created when absent), so a kind never gets a second row;
// "component does not resolve on this board" when there are updates and it is not on the board.
AuthoringStatus update_component_field_display(PcbBoardBuilder& board, const UuidV7& component,
                                               std::span<const PcbComponentFieldDisplay> updates);

// The font and weight of a dimension's text.
struct DimensionTextStyle {
  std::optional<std::string> font_name{};
  bool bold = false;
  bool italic = false;
};

// A dimension or drawing object as the dimension import prepares it: `members` holds the
// geometry and text members to copy (identity, kinds, ownership and style members are set here).
struct BoardDimensionRequest {
  PcbDimensionObjectKind object_kind = PcbDimensionObjectKind::dimension;
  bool has_override_text = false;
  std::optional<DimensionTextStyle> style{};
  std::optional<UuidV7> layer_ref{};
  PcbBoardDimension members{};
};

// Draws the identity first (a refused dimension still consumes it), builds and checks the record
// and appends it to `dimension_drawing_objects`.
AuthoringResult<UuidV7> add_board_dimension(PcbBoardBuilder& board, BoardDimensionRequest request);

AuthoringStatus check_board_dimension(const PcbBoardBuilder& board,
                                      const PcbBoardDimension& dimension);

}  // namespace pcb::authoring
