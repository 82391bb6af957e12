#pragma once

#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

// The board's JSON entry points, plain functions over the board's record entry points, which are
// compiled once in the board_json_*.cpp units.
namespace pcb {

// Appends the board as compact PCB A0 JSON (no whitespace, no trailing newline) to `out`.
base::Status write_pcb_board_json(const PcbBoard& board, std::string& out);

// Reads a board from one parsed JSON value with the strict record rules; the value is consumed.
base::Result<PcbBoard> deserialize_board_from_value(base::JsonValue value);

// Parses the text as one JSON document, then reads it as a board. A parse error's text ends with
// its line and column.
base::Result<PcbBoard> deserialize_board_from_json_text(std::string_view bytes);

inline base::Result<PcbBoard> read_pcb_board_json(std::string_view bytes) {
  return deserialize_board_from_json_text(bytes);
}

}  // namespace pcb
