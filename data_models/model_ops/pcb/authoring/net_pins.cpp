#include "data_models/model_ops/pcb/authoring/net_pins.hpp"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/unicode_space.hpp"

namespace pcb::authoring::net_pins {

namespace {

struct TerminalEntry {
  PcbAssignedNetRef net;
  UuidV7 pad_ref;
  std::optional<std::string> pin_function;
};

std::unexpected<BoardAuthoringError> refused(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

// The conflict of a group, if any, and the function the group's link carries.
std::optional<TerminalConflict> group_conflict(const std::vector<TerminalEntry>& entries,
                                               std::optional<std::string>& function) {
  function.reset();
  for (const TerminalEntry& entry : entries) {
    if (entry.pin_function) {
      function = entry.pin_function;
      break;
    }
  }
  const PcbAssignedNetRef& first = entries.front().net;
  for (const TerminalEntry& entry : entries) {
    if (!(entry.net == first)) return TerminalConflict::NetAssignments;
  }
  for (const TerminalEntry& entry : entries) {
    if (entry.pin_function && *entry.pin_function != *function) {
      return TerminalConflict::Functions;
    }
  }
  return std::nullopt;
}

}  // namespace

AuthoringResult<std::vector<OmittedTerminal>> assign_terminals_and_nets(
    PcbBoardBuilder& board, const UuidV7& component, std::span<const TerminalPadReceipt> receipts) {
  const std::optional<std::size_t> component_position = board.component_position(component);
  if (!component_position) return refused("terminal component does not resolve");
  const PcbComponent& record = (*board.board.components)[*component_position];
  if (!record.footprint_ref) return refused("terminal component has no footprint");
  const std::optional<std::size_t> footprint = board.footprint_position(*record.footprint_ref);
  if (!footprint) {
    return std::unexpected(BoardAuthoringError::about(
        BoardAuthoringError::Kind::FootprintNotRegistered, *record.footprint_ref));
  }
  const PcbFootprintDefinition& definition = (*board.board.footprints)[*footprint];
  std::unordered_map<UuidV7, const PcbLocalPad*, UuidHash> pads;
  if (definition.pads) {
    for (const PcbLocalPad& pad : *definition.pads) pads.emplace(pad.id, &pad);
  }

  std::unordered_set<UuidV7, UuidHash> seen;
  std::map<std::string, std::vector<TerminalEntry>> groups;
  for (const TerminalPadReceipt& receipt : receipts) {
    if (!seen.insert(receipt.pad_ref).second) return refused("duplicate terminal physical pad");
    const auto pad = pads.find(receipt.pad_ref);
    if (pad == pads.end()) {
      return std::unexpected(BoardAuthoringError::about(
          BoardAuthoringError::Kind::PadNotInFootprint, receipt.pad_ref));
    }
    if (!record.pad_net_assignments) return refused("terminal pad assignment is absent");
    const auto assignment =
        record.pad_net_assignments->find(receipt.pad_ref.format_lower_hyphenated());
    if (assignment == record.pad_net_assignments->end()) {
      return refused("terminal pad assignment is absent");
    }
    const PcbAssignedNetRef& net = assignment->second.net_ref;
    if (net.net && !board.net_position(*net.net)) {
      return std::unexpected(
          BoardAuthoringError::about(BoardAuthoringError::Kind::NetNotRegistered, *net.net));
    }
    const std::optional<std::string>& designator = pad->second->designator;
    if (!designator || base::is_blank(*designator)) continue;
    std::optional<std::string> function;
    if (receipt.pin_function && !receipt.pin_function->empty()) function = receipt.pin_function;
    groups[*designator].push_back({net, receipt.pad_ref, std::move(function)});
  }
  const std::size_t definition_pads = definition.pads ? definition.pads->size() : 0;
  if (seen.size() != definition_pads) {
    return refused("terminal physical pad receipt cardinality is incomplete");
  }

  std::vector<std::pair<std::size_t, PcbNetPinLink>> pending;
  std::vector<OmittedTerminal> omitted;
  const bool board_has_nets = board.board.nets && !board.board.nets->empty();
  for (const auto& [designator, entries] : groups) {
    std::optional<std::string> function;
    const std::optional<TerminalConflict> conflict = group_conflict(entries, function);
    const std::optional<UuidV7>& net = entries.front().net.net;
    bool linked = false;
    if (board_has_nets) {
      for (const std::size_t net_position : board.pin_link_nets(component, designator)) {
        const PcbNet& candidate = (*board.board.nets)[net_position];
        for (const PcbNetPinLink& link : *candidate.pin_links) {
          if (!(link.comp_ref == component) || link.pin_designator != designator) continue;
          if (conflict) return refused("ambiguous source terminal already has a logical link");
          if (!net || !(candidate.id == *net) || link.pin_name != function) {
            return refused("existing logical terminal disagrees with physical source facts");
          }
          linked = true;
        }
      }
    }
    if (conflict) {
      OmittedTerminal terminal{.designator = designator, .pad_refs = {}, .conflict = *conflict};
      for (const TerminalEntry& entry : entries) terminal.pad_refs.push_back(entry.pad_ref);
      omitted.push_back(std::move(terminal));
      continue;
    }
    if (!net || linked) continue;
    pending.emplace_back(*board.net_position(*net), PcbNetPinLink{.comp_ref = component,
                                                                  .pin_designator = designator,
                                                                  .pin_name = std::move(function)});
  }
  for (auto& [net_position, link] : pending) board.append_pin_link(net_position, std::move(link));
  return omitted;
}

}  // namespace pcb::authoring::net_pins
