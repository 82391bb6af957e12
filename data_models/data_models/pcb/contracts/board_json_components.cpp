// The JSON entry points of components with their bindings, parameters and pad nets, cavities and
// land presence.
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace pcb {

base::Result<PcbAssignedNetRef> serial_read_custom(std::type_identity<PcbAssignedNetRef>,
                                                   const JsonValue& value) {
  if (!value.is_string()) return base::fail(json::invalid_type(value, "a string"));
  if (value.as_string().empty()) return PcbAssignedNetRef::unconnected();
  auto id = base::parse_uuid_v7(value.as_string());
  if (!id) return base::fail(std::move(id).error());
  return PcbAssignedNetRef::connected(*id);
}

std::optional<PcbAssignedNetRef> serial_read_text_custom(std::type_identity<PcbAssignedNetRef>,
                                                         json::TextReader& reader) {
  std::string_view text;
  if (!reader.read_string(text)) return std::nullopt;
  if (text.empty()) return PcbAssignedNetRef::unconnected();
  auto id = base::UuidV7::parse(text);
  if (!id) return std::nullopt;
  return PcbAssignedNetRef::connected(*id);
}

bool serial_write_custom(json::JsonWriter& w, const PcbAssignedNetRef& ref) {
  if (ref.net) return w.uuid(*ref.net);
  return w.raw(std::string_view("\"\""));
}

SERIAL_DEFINE(PcbPlacement2D)
SERIAL_DEFINE(PcbComponentFieldDisplay)
SERIAL_DEFINE(PcbComponentLayerBinding)
SERIAL_DEFINE(PcbComponentMount)
SERIAL_DEFINE(PcbPadNetAssignment)
SERIAL_DEFINE(PcbParameter)
SERIAL_DEFINE(PcbComponent)
SERIAL_DEFINE(PcbLocalCavity)
SERIAL_DEFINE(PcbLandPresence)
SERIAL_DEFINE(PcbNetPinLink)

}  // namespace pcb
