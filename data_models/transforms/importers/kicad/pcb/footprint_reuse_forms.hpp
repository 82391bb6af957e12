#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"

// The value forms with which footprint reuse compares and rebinds footprint definitions: the
// fingerprint form replaces what necessarily differs between two occurrences of one footprint
// (identities, references, generated keys) by fixed markers, leaves out evidence members and sorts
// the top-level lists whose order means nothing; the rebound form runs the same walk but replaces
// identities through a remap.
namespace kicad_import::footprint_reuse {

// One node of the footprint role tree, which mirrors the member structure of a footprint
// definition.
struct FootprintRoleNode {
  // Present on the node of an identity or identity reference (for a list, on its elements' node).
  std::optional<std::string> role;
  bool is_reference = false;
  std::map<std::string, std::shared_ptr<const FootprintRoleNode>, std::less<>> children;
  // Every list element; also the fallback for names and indices `children` lacks.
  std::shared_ptr<const FootprintRoleNode> default_child;
  bool excluded = false;
};

// Identity text to its replacement text.
using IdentityRemap = import_hashmap::TextKeyedMap<std::string>;

// The hyphenated UUIDv7 text of a generated key (`prefix` and 32 hexadecimal digits forming the
// canonical text of a version-7 UUID), else nothing.
std::optional<std::string> read_generated_key(std::string_view text, std::string_view prefix);

// Both forms: nothing when the node is excluded. `path` is the value's path from the definition
// root and is as it was on return.
std::optional<base::JsonValue> fingerprint_value(const base::JsonValue& value,
                                                 const FootprintRoleNode* node,
                                                 std::vector<std::string>& path);
std::optional<base::JsonValue> rebind_value(const base::JsonValue& value,
                                            const FootprintRoleNode* node,
                                            const IdentityRemap& identity_remap,
                                            std::vector<std::string>& path);

// Records an item's identity and its replacement; an identity the remap lacks fails with
// "reusable footprint text identity is absent" (texts) or "... pad identity is absent" (pads).
using CollectedRemap = std::map<pcb::UuidV7, std::string>;
ImportStatus remap_text_identity(const pcb::UuidV7& id, const IdentityRemap& identity_remap,
                                 CollectedRemap& collected);
ImportStatus remap_pad_identity(const pcb::UuidV7& id, const IdentityRemap& identity_remap,
                                CollectedRemap& collected);

}  // namespace kicad_import::footprint_reuse
