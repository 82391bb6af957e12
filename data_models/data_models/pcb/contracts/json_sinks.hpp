#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

// The byte sinks of the contract writers. Every sink takes a run of bytes through `put` and answers
// true, or false after recording why it refused; the writers stop at the first refusal and the
// bytes already handed over stay in the sink.
namespace pcb::json {

inline constexpr std::string_view kStreamWriteFailed = "failed to write whole buffer";
inline constexpr std::string_view kCacheBoundExceeded = "import cache byte bound exceeded";

// Growable byte buffer: the document text itself. It never refuses a write.
class ByteBufferSink {
 public:
  explicit ByteBufferSink(std::string& out) : out_(&out) {}
  bool put(std::string_view bytes) {
    out_->append(bytes);
    return true;
  }
  bool put(char byte) {
    out_->push_back(byte);
    return true;
  }
  std::string& buffer() { return *out_; }
  std::string_view error() const { return {}; }

 private:
  std::string* out_;
};

// A byte consumer offered runs of bytes; it answers how many leading bytes it took.
template <class C>
concept ByteConsumer = requires(C& c, std::string_view bytes) {
  { c.write(bytes) } -> std::convertible_to<std::size_t>;
};

// Stream sink: offers each run to its consumer until all bytes are taken; a consumer that takes
// nothing of an offered run fails the write.
template <ByteConsumer Consumer>
class StreamSink {
 public:
  explicit StreamSink(Consumer& consumer) : consumer_(&consumer) {}
  bool put(std::string_view bytes) {
    while (!bytes.empty()) {
      std::size_t taken = consumer_->write(bytes);
      if (taken == 0) {
        error_ = kStreamWriteFailed;
        return false;
      }
      bytes.remove_prefix(taken < bytes.size() ? taken : bytes.size());
    }
    return true;
  }
  bool put(char byte) { return put(std::string_view(&byte, 1)); }
  std::string_view error() const { return error_; }

 private:
  Consumer* consumer_;
  std::string_view error_;
};

// The import cache's byte-bounded writer: a growable buffer that refuses, whole, any run of bytes
// that would take it past its limit, and remembers that it did.
class BoundedCacheWriter {
 public:
  explicit BoundedCacheWriter(std::int64_t limit) : limit_(limit) {}

  base::Result<std::size_t> write(std::string_view bytes) {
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

  const std::string& buffer() const { return buffer_; }
  std::string take_buffer() { return std::move(buffer_); }
  bool exceeded() const { return exceeded_; }
  std::int64_t limit() const { return limit_; }

 private:
  std::string buffer_;
  std::int64_t limit_;
  bool exceeded_ = false;
};

// Sink adapter over a BoundedCacheWriter.
class BoundedSink {
 public:
  explicit BoundedSink(BoundedCacheWriter& writer) : writer_(&writer) {}
  bool put(std::string_view bytes) {
    auto written = writer_->write(bytes);
    if (!written) {
      error_ = std::move(written).error();
      return false;
    }
    return true;
  }
  bool put(char byte) { return put(std::string_view(&byte, 1)); }
  std::string_view error() const { return error_; }

 private:
  BoundedCacheWriter* writer_;
  std::string error_;
};

}  // namespace pcb::json
