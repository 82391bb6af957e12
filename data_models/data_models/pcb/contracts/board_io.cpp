#include "data_models/data_models/pcb/contracts/board_io.hpp"

#include <utility>

#include "data_models/data_models/serialization/json_text_entry.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace pcb {

base::Status write_pcb_board_json(const PcbBoard& board, std::string& out) {
  return json::append_json_text(board, out);
}

base::Result<PcbBoard> deserialize_board_from_value(base::JsonValue value) {
  return json::read_value<PcbBoard>(value);
}

base::Result<PcbBoard> deserialize_board_from_json_text(std::string_view bytes) {
  return json::read_json_text<PcbBoard>(bytes);
}

std::optional<PcbBoard> read_pcb_board_json_direct(std::string_view bytes) {
  return json::read_json_text_direct<PcbBoard>(bytes);
}

base::Result<PcbBoard> read_pcb_board_json_exact(std::string_view bytes) {
  return json::read_json_text_exact<PcbBoard>(bytes);
}

}  // namespace pcb
