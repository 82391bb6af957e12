#pragma once

#include <string_view>

#include "data_models/model_ops/pcb/authoring/construction.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

namespace kicad_import {

// The canonical description of one KiCad layer name (F.Cu, In2.Cu, B.SilkS, Edge.Cuts, Dwgs.User
// ...): its checked layer key, family, kind and side, enabled, with no roles and no name (the
// construction stage completes those). Names are compared after lowering A-Z; error texts quote
// the name as received.
ImportResult<pcb::construction::LogicalLayerDeclaration> kicad_layer_canonical_role(
    std::string_view name);

}  // namespace kicad_import
