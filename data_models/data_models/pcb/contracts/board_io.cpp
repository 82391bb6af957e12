#include "data_models/data_models/pcb/contracts/board_io.hpp"

#include <utility>

#include "base/json_parse.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace pcb {

base::Status write_pcb_board_json(const PcbBoard& board, std::string& out) {
  return json::append_json_text(board, out);
}

base::Result<PcbBoard> deserialize_board_from_value(base::JsonValue value) {
  return serial_read(std::type_identity<PcbBoard>{}, value);
}

base::Result<PcbBoard> deserialize_board_from_json_text(std::string_view bytes) {
  auto value = base::parse_json(bytes, {});
  if (!value) return base::fail(std::move(value).error());
  return deserialize_board_from_value(std::move(*value));
}

}  // namespace pcb
