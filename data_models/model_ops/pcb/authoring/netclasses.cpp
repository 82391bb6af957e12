#include "data_models/model_ops/pcb/authoring/netclasses.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace pcb::authoring {

UuidV7 add_named_net(PcbBoardBuilder& board, std::string name) {
  const UuidV7 id = board.allocator().next();
  board.append_net(PcbNet{.id = id, .name = std::move(name)});
  return id;
}

}  // namespace pcb::authoring

namespace pcb::netclasses {

namespace {

using authoring::BoardAuthoringError;
using Kind = BoardAuthoringError::Kind;

std::unexpected<BoardAuthoringError> refuse(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

}  // namespace

AuthoringResult<UuidV7> add_net_class(PcbBoardBuilder& board, NetClassDraft draft) {
  std::unordered_set<UuidV7, authoring::UuidHash> seen;
  seen.reserve(draft.members.size());
  for (const UuidV7& member : draft.members) {
    if (!seen.insert(member).second) return refuse("duplicate net-class member");
    if (!board.net_position(member)) {
      return std::unexpected(BoardAuthoringError::about(Kind::NetNotRegistered, member));
    }
  }
  const UuidV7 id = board.allocator().next();
  board.append_net_class(PcbNetClass{.class_kind = draft.class_kind,
                                     .description = std::move(draft.description),
                                     .id = id,
                                     .metadata = std::move(draft.metadata),
                                     .name = std::move(draft.name),
                                     .native_ctx = std::move(draft.native_ctx),
                                     .net_refs = std::move(draft.members),
                                     .passthrough = std::move(draft.passthrough)});
  return id;
}

AuthoringStatus select_net_classes(PcbBoardBuilder& board, const UuidV7& net,
                                   const std::vector<UuidV7>& classes,
                                   const std::optional<UuidV7>& primary) {
  const std::optional<std::size_t> position = board.net_position(net);
  if (!position) return std::unexpected(BoardAuthoringError::about(Kind::NetNotRegistered, net));
  const bool primary_fits =
      primary ? std::find(classes.begin(), classes.end(), *primary) != classes.end()
              : classes.empty();
  if (!primary_fits) return refuse("net-class primary must belong to nonempty selection");
  std::unordered_set<UuidV7, authoring::UuidHash> seen;
  for (const UuidV7& net_class : classes) {
    if (!seen.insert(net_class).second) return refuse("duplicate net-class selection");
    const std::optional<std::size_t> class_position = board.net_class_position(net_class);
    if (!class_position) return refuse("net class does not resolve on this board");
    if (!board.class_contains(*class_position, net)) {
      return refuse("selected net class does not contain this net");
    }
  }
  PcbNet& record = (*board.board.nets)[*position];
  record.net_class_ref = primary;
  if (record.metadata) record.metadata->erase("net_class_refs");
  return {};
}

}  // namespace pcb::netclasses
