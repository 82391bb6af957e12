#include "src/request_trace.hpp"

namespace tarn {

void RequestTrace::append_sample(const RequestTraceSample& sample) {
  if (!enabled) return;
  if (records.size() >= kRequestTraceCapacity) {
    dropped += 1;
    return;
  }
  base::JsonObject members;
  members.reserve(6);
  members.emplace_back("request_id", base::JsonValue::unsigned_integer(sample.request_id));
  members.emplace_back("source_identity", base::JsonValue::string(sample.source_identity));
  members.emplace_back("source_sha256", base::JsonValue::string(sample.source_sha256));
  members.emplace_back("kind", base::JsonValue::string(sample.kind));
  members.emplace_back("side", base::JsonValue::string(sample.side));
  members.emplace_back("clipped", base::JsonValue::boolean(sample.clipped));
  records.push_back(base::JsonValue::object(std::move(members)));
}

namespace model_executor {

std::optional<base::JsonValue> drawing_census(const RequestTrace& trace) {
  if (!trace.enabled) return std::nullopt;
  base::JsonObject members;
  members.emplace_back("records", base::JsonValue::array(trace.records));
  members.emplace_back("dropped", base::JsonValue::unsigned_integer(trace.dropped));
  return base::JsonValue::object(std::move(members));
}

}  // namespace model_executor

}  // namespace tarn
