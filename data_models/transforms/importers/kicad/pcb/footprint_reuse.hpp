#pragma once

#include <span>
#include <string>

#include "base/json_value.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/reuse_labels.hpp"

// Footprint reuse: occurrences whose definitions are the same once their random identities,
// evidence, generated keys and the order of their unordered collections are set aside, and whose
// 3D model placements are the same, get the same fingerprint and share one definition.
namespace kicad_import::footprint_reuse {

// The key under which occurrences share one definition, and the tokens that match their pads and
// texts across occurrences (identity text to token).
struct ReuseFingerprint {
  std::string reuse_key;
  import_hashmap::TextKeyedMap<std::string> pad_tokens;
  import_hashmap::TextKeyedMap<std::string> text_tokens;
};

// The fingerprint of a definition that shares with no other: "unique:" and its own identity, and
// "unique:" tokens.
ReuseFingerprint unique_reuse_fingerprint(const pcb::PcbFootprintDefinition& definition);

// Refines the labels of the definition's identity graph until every identity object has its own
// label and names every object by its declaration and final label; a definition whose objects
// cannot all be told apart gets the unique fingerprint. `models` are the occurrence's model
// placement objects. The counters and the memo are optional.
ImportResult<ReuseFingerprint> fingerprint_footprint_definition(
    const pcb::PcbFootprintDefinition& definition, std::span<const base::JsonValue> models,
    ImportReuseWork* work, LabelMemo* memo);

}  // namespace kicad_import::footprint_reuse
