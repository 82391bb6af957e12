#include "data_models/transforms/importers/pcb_support/bounded_cache_writer.hpp"

namespace pcb::cache {

base::Result<std::size_t> BoundedCacheWriter::write(std::string_view data) {
  const std::uint64_t held = bytes_.size();
  const std::uint64_t remaining = held >= byte_bound_ ? 0 : byte_bound_ - held;
  if (data.size() > remaining) {
    bound_exceeded_ = true;
    return base::fail(std::string(kByteBoundExceeded));
  }
  bytes_.append(data);
  return data.size();
}

base::Status BoundedCacheWriter::end_object(bool opened_empty) {
  if (opened_empty) return base::ok();
  return put("}");
}

std::string ImportCacheError::to_string() const {
  return (kind == Kind::Miss ? "PCB import cache miss: " : "PCB import cache operation failed: ") +
         reason;
}

CacheRefusal refusal_after_failed_write(const BoundedCacheWriter& writer, std::string message) {
  if (writer.bound_exceeded()) return CacheRefusal::rejected(std::string(kArtifactExceedsBound));
  return CacheRefusal::failed(std::move(message));
}

}  // namespace pcb::cache
