#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"

// The byte sinks of the writer. Every sink takes a run of bytes through `put` and answers true, or
// false after recording why it refused; the writer stops at the first refusal and the bytes already
// handed over stay in the sink.
namespace serialization {

inline constexpr std::string_view kStreamWriteFailed = "failed to write whole buffer";
inline constexpr std::string_view kCacheBoundExceeded = "import cache byte bound exceeded";

class ByteSink {
 public:
  virtual bool put(std::string_view bytes) = 0;
  bool put(char byte) { return put(std::string_view(&byte, 1)); }
  virtual std::string_view error() const = 0;

 protected:
  ~ByteSink() = default;
};

// Growable byte buffer: the document text itself. It never refuses a write; the writer appends to
// it directly.
class ByteBufferSink final : public ByteSink {
 public:
  explicit ByteBufferSink(std::string& out) : out_(&out) {}
  using ByteSink::put;
  bool put(std::string_view bytes) override {
    out_->append(bytes);
    return true;
  }
  std::string& buffer() { return *out_; }
  std::string_view error() const override { return {}; }

 private:
  std::string* out_;
};

// A sink whose consumer takes every byte it is offered and never refuses (a digest): the writer
// collects the text in a block and hands it over whole, so the consumer sees the same bytes in
// far fewer calls. The owner drains the last block when the writing is done.
class BlockSink {
 public:
  static constexpr std::size_t kBlockSize = 16384;

  std::string& block() { return block_; }
  // Hands the collected bytes to the consumer and empties the block.
  void drain() {
    if (block_.empty()) return;
    take(block_);
    block_.clear();
  }

 protected:
  BlockSink() { block_.reserve(kBlockSize + 1024); }
  ~BlockSink() = default;
  virtual void take(std::string_view bytes) = 0;

 private:
  std::string block_;
};

// A byte consumer offered runs of bytes; it answers how many leading bytes it took.
template <class C>
concept ByteConsumer = requires(C& c, std::string_view bytes) {
  { c.write(bytes) } -> std::convertible_to<std::size_t>;
};

// Stream sink: offers each run to its consumer until all bytes are taken; a consumer that takes
// nothing of an offered run fails the write.
template <ByteConsumer Consumer>
class StreamSink final : public ByteSink {
 public:
  explicit StreamSink(Consumer& consumer) : consumer_(&consumer) {}
  using ByteSink::put;
  bool put(std::string_view bytes) override {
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
  std::string_view error() const override { return error_; }

 private:
  Consumer* consumer_;
  std::string_view error_;
};

// The import cache's byte-bounded writer: a growable buffer that refuses, whole, any run of bytes
// that would take it past its limit, and remembers that it did.
class BoundedCacheWriter {
 public:
  explicit BoundedCacheWriter(std::int64_t limit) : limit_(limit) {}

  base::Result<std::size_t> write(std::string_view bytes);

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
class BoundedSink final : public ByteSink {
 public:
  explicit BoundedSink(BoundedCacheWriter& writer) : writer_(&writer) {}
  using ByteSink::put;
  bool put(std::string_view bytes) override;
  std::string_view error() const override { return error_; }

 private:
  BoundedCacheWriter* writer_;
  std::string error_;
};

}  // namespace serialization
