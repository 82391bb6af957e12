#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

// The byte sink of the import cache's encoders, and the error values of cache encoding and
// admission.
namespace pcb::cache {

// The largest canonical board and import companion the cache stores.
inline constexpr std::uint64_t kBoardPayloadByteBound = 268'435'456;
inline constexpr std::uint64_t kCompanionByteBound = 67'108'864;

inline constexpr std::string_view kByteBoundExceeded = "import cache byte bound exceeded";
inline constexpr std::string_view kArtifactExceedsBound =
    "encoded cache artifact exceeds byte bound";

// Holds at most `byte_bound` bytes. A write that would pass the bound takes nothing, marks the
// writer and fails, so an oversized artifact stops at its first write past the bound and the
// encoder can tell that case from every other failure.
class BoundedCacheWriter {
 public:
  explicit BoundedCacheWriter(std::uint64_t byte_bound) : byte_bound_(byte_bound) {}

  // All of `data`, or nothing with "import cache byte bound exceeded". Zero bytes always fit.
  base::Result<std::size_t> write(std::string_view data);
  // Write-all form for the JSON writers.
  base::Status put(std::string_view data) {
    auto written = write(data);
    if (!written) return base::fail(std::move(written).error());
    return base::ok();
  }
  // Closes an object written member by member; an object opened with no members already wrote
  // its "{}" whole.
  base::Status end_object(bool opened_empty);

  bool bound_exceeded() const { return bound_exceeded_; }
  std::uint64_t byte_bound() const { return byte_bound_; }
  const std::string& bytes() const { return bytes_; }
  std::string take_bytes() { return std::move(bytes_); }

 private:
  std::string bytes_;
  std::uint64_t byte_bound_ = 0;
  bool bound_exceeded_ = false;
};

// Why the cache refuses an entry or an artifact. `Rejected`: it does not fit, the caller imports
// afresh or stores nothing. `Failed`: the current source or the program cannot go on, and a fresh
// import would fail the same way.
struct CacheRefusal {
  enum class Kind : std::uint8_t { Rejected = 0, Failed = 1 };
  Kind kind = Kind::Rejected;
  std::string message;

  static CacheRefusal rejected(std::string text) { return {Kind::Rejected, std::move(text)}; }
  static CacheRefusal failed(std::string text) { return {Kind::Failed, std::move(text)}; }
  friend bool operator==(const CacheRefusal&, const CacheRefusal&) = default;
};

// The error of an import cache operation as the driver shows it.
struct ImportCacheError {
  enum class Kind : std::uint8_t { Miss, OperationFailed };
  Kind kind = Kind::Miss;
  std::string reason;
  // "PCB import cache miss: REASON" or "PCB import cache operation failed: REASON".
  std::string to_string() const;
};

// The encoder's refusal after a failed write: the bound case whatever the writer said, otherwise
// the writer's own text as a failure.
CacheRefusal refusal_after_failed_write(const BoundedCacheWriter& writer, std::string message);

}  // namespace pcb::cache
