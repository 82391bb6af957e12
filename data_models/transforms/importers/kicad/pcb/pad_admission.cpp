#include "data_models/transforms/importers/kicad/pcb/pad_admission.hpp"

#include <algorithm>
#include <span>

#include "base/json_write.hpp"
#include "base/uuid_v7.hpp"
#include "data_models/data_models/serialization/json_value_form.hpp"
#include "data_models/model_ops/pcb/authoring/footprint_pads.hpp"

namespace kicad_import::pads {

namespace {

bool stripped(std::string_view key) {
  return key == "id" || key == "key" || key == "cut_key" || key == "native_ctx" ||
         key == "metadata" || key == "passthrough";
}

pcb::UuidV7 scratch_identity() { return *base::parse_uuid_v7(kScratchIdentity); }

}  // namespace

AdmissionRecord empty_admission_record(const pcb::UuidV7& id, std::string name) {
  return AdmissionRecord{.id = id, .name = std::move(name)};
}

void strip_identity_members(base::JsonValue& value) {
  if (value.is_array()) {
    for (base::JsonValue& element : value.as_array()) strip_identity_members(element);
    return;
  }
  if (!value.is_object()) return;
  base::JsonObject& members = value.as_object();
  std::erase_if(members, [](const base::JsonMember& member) { return stripped(member.first); });
  for (base::JsonMember& member : members) strip_identity_members(member.second);
  std::sort(members.begin(), members.end(),
            [](const base::JsonMember& a, const base::JsonMember& b) { return a.first < b.first; });
}

ImportResult<std::string> admit_padstack_content(const pcb::authoring::PadstackRequest& draft) {
  AdmissionRecord board = empty_admission_record(scratch_identity(), "admission");
  auto added = padstacks::add_padstack(board, draft);
  if (!added) return std::unexpected(KicadImportError::authoring(std::move(added).error()));
  if (!board.padstacks || board.padstacks->empty()) {
    pcb::authoring::authoring_invariant_failure("admitted padstack is on the scratch board");
  }
  auto value = pcb::json::to_json_value(board.padstacks->front());
  if (!value) return std::unexpected(KicadImportError::invalid_input(std::move(value).error()));
  strip_identity_members(*value);
  return base::json_compact_text(*value);
}

}  // namespace kicad_import::pads

namespace kicad_import::padstacks {

pcb::authoring::AuthoringResult<std::pair<pcb::UuidV7, pcb::UuidV7>> add_padstack(
    pads::AdmissionRecord& board, pcb::authoring::PadstackRequest draft) {
  TARN_TRY_STATUS(pcb::authoring::validate_padstack(draft));
  const std::span<const pcb::PcbLocalPadstack> existing =
      board.padstacks ? std::span<const pcb::PcbLocalPadstack>(*board.padstacks)
                      : std::span<const pcb::PcbLocalPadstack>();
  pcb::PcbLocalPadstack padstack{.id = board.id,
                                 .key = pcb::padstack_keys::next_padstack_key(existing),
                                 .metadata = std::move(draft.metadata),
                                 .name = std::move(draft.name),
                                 .native_ctx = std::move(draft.native_ctx),
                                 .passthrough = std::move(draft.passthrough),
                                 .plating = draft.plating};
  ++board.identities_handed_out;
  if (!draft.layers.empty()) {
    board.identities_handed_out += draft.layers.size();
    import_iter::stamp_padstack_parts(std::move(draft.layers), board.id, padstack.layers.emplace());
  }
  if (!draft.outer_layers.empty()) padstack.outer_layers = std::move(draft.outer_layers);
  if (draft.cut) {
    padstack.cuts.emplace().push_back(pcb::authoring::build_padstack_cut(*draft.cut, "cut.k1"));
  }
  if (!board.padstacks) board.padstacks.emplace();
  board.padstacks->push_back(std::move(padstack));
  return std::pair(board.id, board.id);
}

}  // namespace kicad_import::padstacks

namespace kicad_import::import_iter {

void stamp_padstack_parts(std::vector<pcb::PcbPadstackLayer> parts, const pcb::UuidV7& reference,
                          std::vector<pcb::PcbPadstackLayer>& out) {
  out.reserve(out.size() + parts.size());
  for (pcb::PcbPadstackLayer& part : parts) {
    std::visit([&](auto& entry) { entry.id = reference; },
               static_cast<pcb::PcbPadstackLayer::Variant&>(part));
    out.push_back(std::move(part));
  }
}

}  // namespace kicad_import::import_iter
