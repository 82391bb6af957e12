#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "base/sha256.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

namespace pcb {

// Feeds a SHA-256 state in blocks: takes every byte it is offered, so writing into it never fails.
class Sha256Consumer {
 public:
  explicit Sha256Consumer(base::Sha256& hasher) : hasher_(&hasher) {}
  ~Sha256Consumer() { flush(); }
  std::size_t write(std::string_view bytes) {
    if (bytes.size() >= sizeof block_) {
      flush();
      hasher_->update(bytes);
      return bytes.size();
    }
    if (used_ + bytes.size() > sizeof block_) flush();
    bytes.copy(block_ + used_, bytes.size());
    used_ += bytes.size();
    return bytes.size();
  }
  void flush() {
    if (used_ == 0) return;
    hasher_->update(std::string_view(block_, used_));
    used_ = 0;
  }

 private:
  base::Sha256* hasher_;
  char block_[4096];
  std::size_t used_ = 0;
};

// The SHA-256 of the compact JSON text of any contract value, from the same writer as the text.
template <class T>
base::Result<base::Sha256Digest> json_digest(const T& value) {
  base::Sha256 hasher;
  {
    Sha256Consumer consumer(hasher);
    json::StreamSink sink(consumer);
    json::JsonWriter writer(sink);
    auto written = json::write_json(value, writer);
    if (!written) return base::fail(std::move(written).error());
  }
  return hasher.finish();
}

}  // namespace pcb
