#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/context.hpp"

// Nets and net classes of the board under authoring.
namespace pcb::authoring {

// Appends a net of that name with a new identity (every other member absent) and returns the
// identity. Names are not checked for uniqueness here: callers consult their name index first.
UuidV7 add_named_net(PcbBoardBuilder& board, std::string name);

}  // namespace pcb::authoring

namespace pcb::netclasses {

using authoring::AuthoringResult;
using authoring::AuthoringStatus;
using authoring::PcbBoardBuilder;

struct NetClassDraft {
  std::vector<UuidV7> members{};
  std::optional<std::string> name{};
  std::optional<std::string> description{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbNetClassKind> class_kind{};
};

// Refuses a repeated member ("duplicate net-class member") or one that is not a net of the board;
// otherwise appends the class with `net_refs` = the members in order and returns its identity.
AuthoringResult<UuidV7> add_net_class(PcbBoardBuilder& board, NetClassDraft draft);

// Sets the net's primary class (`net_class_ref`, cleared for an empty selection) after checking
// the selection, and drops a "net_class_refs" member from the net's metadata. The selection itself
// is not stored on the net.
AuthoringStatus select_net_classes(PcbBoardBuilder& board, const UuidV7& net,
                                   const std::vector<UuidV7>& classes,
                                   const std::optional<UuidV7>& primary);

}  // namespace pcb::netclasses
