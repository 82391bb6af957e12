#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/board_text_realization.hpp"
#include "data_models/model_ops/pcb/authoring/context.hpp"

// The texts of a reusable footprint that show a different value on every component placing it: the
// value a text's binding gives on one component, and the realization of that text for one
// component, accepted only when its presented text is that value.
namespace pcb::text_binding {

// What a component offers to the texts it places.
struct ComponentTextContext {
  UuidV7 id{};
  std::optional<std::string> refdes{};
  std::optional<std::string> value{};
  std::optional<std::string> description{};
  std::span<const PcbParameter> parameters{};
};

enum class SourceAlias { Reference, Value, Unknown };

// "%R" or "${REFERENCE}", "%V" or "${VALUE}" of the source system "kicad", whole and exact.
SourceAlias classify_source_alias(const PcbSourceSpecialBinding& binding);

// The text a binding shows on the component; only local fields, local parameters and the two
// whole-field source aliases resolve.
authoring::AuthoringResult<std::string> effective_component_text(
    const ComponentTextContext& component, const PcbTextBinding& binding);

// The same for every binding kind but the source expression.
authoring::AuthoringResult<std::string> local_binding_value(const ComponentTextContext& component,
                                                            const PcbTextBinding& binding);

}  // namespace pcb::text_binding

namespace pcb::authoring {

// The realization of one text of a component's footprint for that component, in the footprint's
// frame, from the text geometry the source keeps for the placed footprint: checked against the
// component's effective value and given its input receipt and a new identity.
AuthoringResult<PcbLocalRealization> realize_component_text(
    const text_binding::ComponentTextContext& component, const PcbLocalText& text,
    std::span<const PcbEmbeddedFile> board_files, std::span<const PcbEmbeddedFile> footprint_files,
    TextRealizationRequest input, UuidV7Allocator& allocator);

// Realizes the text `text` (its identity in the component's registered definition, which the
// caller found through the occurrence's text tokens) for the component and appends it to the
// component's `occurrence_realizations`.
AuthoringStatus add_component_text_realization(PcbBoardBuilder& board, const UuidV7& component,
                                               const UuidV7& text, TextRealizationRequest input);

}  // namespace pcb::authoring
