#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_value.hpp"

namespace tarn {

// Most trace records one job keeps; later samples only count as dropped.
inline constexpr std::size_t kRequestTraceCapacity = 4096;

// What the model executor reports about one geometry-server request for the drawing census.
struct RequestTraceSample {
  std::uint64_t request_id = 0;
  std::string source_identity;
  std::string source_sha256;
  std::string kind;
  std::string side;
  bool clipped = false;
};

// The per-job list of geometry-server request records behind the timing report's drawing census.
struct RequestTrace {
  std::vector<base::JsonValue> records;
  std::uint64_t dropped = 0;
  bool enabled = false;

  // Does nothing unless enabled; keeps the sample as a record while fewer than
  // `kRequestTraceCapacity` are held, and otherwise counts it as dropped.
  void append_sample(const RequestTraceSample& sample);
};

namespace model_executor {

// None when the trace is not enabled; otherwise {"records": [...], "dropped": N}.
std::optional<base::JsonValue> drawing_census(const RequestTrace& trace);

}  // namespace model_executor

}  // namespace tarn
