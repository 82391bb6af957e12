#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"

// The logical terminals of one placed component: each pad designator whose pads agree on their
// net (and on their pin function where they state one) becomes one net pin link; a designator
// whose pads disagree is left out and reported to the caller. The physical pad assignments stay.
namespace pcb::authoring::net_pins {

// One physical pad of the occurrence: its pad in the footprint definition and the pin function the
// source gave it.
struct TerminalPadReceipt {
  std::optional<std::string> pin_function{};
  UuidV7 pad_ref{};
};

enum class TerminalConflict { NetAssignments, Functions };

// A designator left without a logical terminal: its pads and what they disagreed on.
struct OmittedTerminal {
  std::string designator{};
  std::vector<UuidV7> pad_refs{};
  TerminalConflict conflict = TerminalConflict::NetAssignments;
  friend bool operator==(const OmittedTerminal&, const OmittedTerminal&) = default;
};

// Appends the net pin links of the component's agreeing designators (in designator byte order)
// and returns the omitted designators in the same order. The receipts must name every pad of the
// component's footprint definition exactly once.
AuthoringResult<std::vector<OmittedTerminal>> assign_terminals_and_nets(
    PcbBoardBuilder& board, const UuidV7& component, std::span<const TerminalPadReceipt> receipts);

}  // namespace pcb::authoring::net_pins
