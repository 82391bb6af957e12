#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "base/sha256.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace pcb {

// Feeds a SHA-256 state with the writer's blocks of text: it takes every byte, so writing into it
// never fails.
class Sha256Sink final : public json::BlockSink {
 public:
  explicit Sha256Sink(base::Sha256& hasher) : hasher_(&hasher) {}

 private:
  void take(std::string_view bytes) override { hasher_->update(bytes); }
  base::Sha256* hasher_;
};

// The SHA-256 of the compact JSON text of any contract value, from the same writer as the text,
// without keeping the text.
template <class T>
base::Result<base::Sha256Digest> json_digest(const T& value) {
  base::Sha256 hasher;
  Sha256Sink sink(hasher);
  json::JsonWriter writer(sink);
  TARN_TRY_STATUS(json::write_json(value, writer));
  sink.drain();
  return hasher.finish();
}

}  // namespace pcb
