#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/pcb/authoring/authoring_error.hpp"
#include "data_models/model_ops/pcb/authoring/validators.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"

// The admission of a pad's padstack draft: it is authored on a scratch board that exists only for
// the check, under the same checks as any canonical padstack, and its content text (the compact
// JSON of the padstack without identities, keys and evidence, members sorted) orders a footprint's
// pads after their designator and placement.
namespace kicad_import::pads {

// The identity of the scratch board and of every record authored on it.
inline constexpr std::string_view kScratchIdentity = "00000000-0000-7000-8000-000000000001";

// The scratch board: its identity, its name, its padstacks and how many identities it handed out.
struct AdmissionRecord {
  pcb::UuidV7 id{};
  std::string name{};
  std::optional<std::vector<pcb::PcbLocalPadstack>> padstacks{};
  std::uint64_t identities_handed_out = 0;
};

// A new scratch board holding nothing.
AdmissionRecord empty_admission_record(const pcb::UuidV7& id, std::string name);

// The content text of the draft, authored on a fresh scratch board; the draft is not changed.
ImportResult<std::string> admit_padstack_content(const pcb::authoring::PadstackRequest& draft);

// Removes "id", "key", "cut_key", "native_ctx", "metadata" and "passthrough" at every depth and
// sorts every object's members by key bytes.
void strip_identity_members(base::JsonValue& value);

}  // namespace kicad_import::pads

namespace kicad_import::padstacks {

// Checks the draft and appends it to the scratch board under the next free key, every record with
// the scratch identity; answers (board identity, padstack identity).
pcb::authoring::AuthoringResult<std::pair<pcb::UuidV7, pcb::UuidV7>> add_padstack(
    pads::AdmissionRecord& board, pcb::authoring::PadstackRequest draft);

}  // namespace kicad_import::padstacks

namespace kicad_import::import_iter {

// Appends each padstack part (a land or a no-land) with `reference` as its identity, in order.
void stamp_padstack_parts(std::vector<pcb::PcbPadstackLayer> parts, const pcb::UuidV7& reference,
                          std::vector<pcb::PcbPadstackLayer>& out);

}  // namespace kicad_import::import_iter
