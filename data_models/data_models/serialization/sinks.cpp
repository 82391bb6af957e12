#include "data_models/data_models/serialization/sinks.hpp"

namespace serialization {

base::Result<std::size_t> BoundedCacheWriter::write(std::string_view bytes) {
  if (bytes.empty()) return std::size_t{0};
  std::int64_t held = static_cast<std::int64_t>(buffer_.size());
  std::int64_t allowed = limit_ - held > 0 ? limit_ - held : 0;
  if (static_cast<std::uint64_t>(allowed) < bytes.size()) {
    exceeded_ = true;
    return base::fail(std::string(kCacheBoundExceeded));
  }
  buffer_.append(bytes);
  return bytes.size();
}

bool BoundedSink::put(std::string_view bytes) {
  auto written = writer_->write(bytes);
  if (!written) {
    error_ = std::move(written).error();
    return false;
  }
  return true;
}

}  // namespace serialization
