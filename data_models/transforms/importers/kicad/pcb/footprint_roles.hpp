#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_reuse_forms.hpp"

// Which members of a serialized footprint definition are identities, references to identities or
// evidence that takes no part in reuse, read from the contract catalog the program carries.
namespace kicad_import::footprint_reuse {

// One role found by the catalog walk: the member path ("*" for every array element or record key),
// the declaring declaration's full name and whether it is an identity ("id") or a reference.
struct RoleEntry {
  std::vector<std::string> path;
  std::string role;
  bool is_reference = false;
};

struct CatalogWalk {
  std::vector<RoleEntry> roles;
  std::vector<std::vector<std::string>> opaque;  // "passthrough", "native_ctx", "metadata" paths
};

// The roles and opaque paths of the catalog's footprint definition declaration, in walk order.
base::Result<CatalogWalk> walk_footprint_catalog(std::string_view catalog_text);

// The role tree of the footprint definition: a role on the node of every identity and reference
// path ("catalog-variant" where several declarations declare one), the opaque flag on evidence
// paths.
base::Result<FootprintRoleNode> footprint_declaration_from_catalog(std::string_view catalog_text);

// The tree of the program's own catalog, built once per process; a catalog that describes no
// footprint definition stops the program (the catalog is part of it).
const FootprintRoleNode& role_tree();

// The child of a node for one path segment: the exact segment, else the wildcard, else none.
const FootprintRoleNode* role_child(const FootprintRoleNode* node, std::string_view segment);

}  // namespace kicad_import::footprint_reuse
