#include "base/uuid_v7.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace base {

namespace {

constexpr char kDigits[] = "0123456789abcdef";
constexpr std::uint64_t kCounterMask = (std::uint64_t{1} << 42) - 1;

// Fills `out` from the operating system's cryptographic source. Without randomness no identity
// can be trusted to be unique, so failure stops the program.
void os_random(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    const ssize_t got = getrandom(p, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::perror("tarn: operating system random source failed");
      std::abort();
    }
    p += got;
    size -= static_cast<std::size_t>(got);
  }
}

// Random words drawn from the operating system a block at a time: an import makes hundreds of
// thousands of identities, and one system call each would cost more than the rest of the work.
// The caller holds the identity mutex.
class RandomBlock {
 public:
  std::uint64_t next() {
    if (used_ == words_.size()) {
      os_random(words_.data(), sizeof words_);
      used_ = 0;
    }
    return words_[used_++];
  }

 private:
  std::array<std::uint64_t, 512> words_{};
  std::size_t used_ = words_.size();
};

std::uint64_t unix_millis_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

}  // namespace

std::string UuidV7::format_lower_hyphenated() const {
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return out;
}

namespace {

// The value of each lower-case hexadecimal digit, 0xFF for every other byte.
constexpr std::array<std::uint8_t, 256> kHexValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(0xFF);
  for (int c = '0'; c <= '9'; ++c)
    values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) {
    values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  }
  return values;
}();

// Where the two digits of each byte stand in the 36-character text.
constexpr std::array<std::uint8_t, 16> kByteOffsets = {0,  2,  4,  6,  9,  11, 14, 16,
                                                       19, 21, 24, 26, 28, 30, 32, 34};

}  // namespace

std::expected<UuidV7, UuidV7TextRefusal> UuidV7::parse(std::string_view text) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
      text[23] != '-') {
    return std::unexpected(UuidV7TextRefusal{});
  }
  UuidV7 uuid;
  unsigned bad = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint8_t high = kHexValues[static_cast<unsigned char>(text[kByteOffsets[i]])];
    const std::uint8_t low = kHexValues[static_cast<unsigned char>(text[kByteOffsets[i] + 1])];
    bad |= high | low;
    uuid.bytes[i] = static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
  }
  if ((bad & 0xF0) != 0 || !has_uuid_v7_layout(uuid)) return std::unexpected(UuidV7TextRefusal{});
  return uuid;
}

Result<UuidV7> parse_uuid_v7(std::string_view text) {
  auto parsed = UuidV7::parse(text);
  if (!parsed) return fail(parsed.error().message());
  return *parsed;
}

bool has_uuid_v7_layout(const UuidV7& uuid) {
  return (uuid.bytes[6] >> 4) == 0x7 && (uuid.bytes[8] >> 6) == 0b10;
}

UuidV7 make_uuid_v7(std::uint64_t unix_ms, std::uint64_t counter, std::uint32_t random_bits) {
  UuidV7 uuid;
  auto& b = uuid.bytes;
  for (int i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(unix_ms >> (8 * (5 - i)));
  counter &= kCounterMask;
  b[6] = static_cast<std::uint8_t>(0x70 | ((counter >> 38) & 0x0f));
  b[7] = static_cast<std::uint8_t>(counter >> 30);
  b[8] = static_cast<std::uint8_t>(0x80 | ((counter >> 24) & 0x3f));
  b[9] = static_cast<std::uint8_t>(counter >> 16);
  b[10] = static_cast<std::uint8_t>(counter >> 8);
  b[11] = static_cast<std::uint8_t>(counter);
  for (int i = 0; i < 4; ++i) b[12 + i] = static_cast<std::uint8_t>(random_bits >> (8 * (3 - i)));
  return uuid;
}

UuidV7 generate_uuid_v7() {
  // Process-wide state: the last timestamp used and the counter under it.
  static std::mutex mutex;
  static std::uint64_t last_ms = 0;
  static std::uint64_t counter = 0;

  static RandomBlock randomness;

  const std::uint64_t now = unix_millis_now();
  std::uint64_t random = 0;
  std::uint64_t timestamp = 0;
  std::uint64_t this_counter = 0;
  {
    const std::lock_guard lock(mutex);
    random = randomness.next();
    if (now > last_ms) {
      last_ms = now;
      counter = random & (kCounterMask >> 1);  // 41 random bits, top bit zero
    } else if (counter == kCounterMask) {
      ++last_ms;
      counter = random & (kCounterMask >> 1);
    } else {
      ++counter;
    }
    timestamp = last_ms;
    this_counter = counter;
  }
  return make_uuid_v7(timestamp, this_counter, static_cast<std::uint32_t>(random >> 32));
}

}  // namespace base
