#include "data_models/data_models/pcb/contracts/board.hpp"

#include "data_models/data_models/pcb/contracts/board_io.hpp"

namespace pcb {

base::Result<std::string> PcbBoard::to_json_bytes() const {
  std::string out;
  out.reserve(128);
  TARN_TRY_STATUS(write_pcb_board_json(*this, out));
  return out;
}

base::Result<base::Sha256Digest> PcbBoard::digest() const { return json_digest(*this); }

}  // namespace pcb
