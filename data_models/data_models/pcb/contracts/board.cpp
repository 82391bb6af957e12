#include "data_models/data_models/pcb/contracts/board.hpp"

namespace pcb {

base::Result<std::string> PcbBoard::to_json_bytes() const {
  std::string out;
  out.reserve(128);
  json::ByteBufferSink sink(out);
  json::JsonWriter writer(sink);
  auto written = json::write_json(*this, writer);
  if (!written) return base::fail(std::move(written).error());
  return out;
}

base::Result<base::Sha256Digest> PcbBoard::digest() const { return json_digest(*this); }

}  // namespace pcb
