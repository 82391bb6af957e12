#include "base/uuid_v7.hpp"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace base {

namespace {

constexpr char kDigits[] = "0123456789abcdef";
constexpr std::uint64_t kCounterMask = (std::uint64_t{1} << 42) - 1;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool is_hyphen_position(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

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

std::uint64_t random_u64() {
  std::uint64_t value = 0;
  os_random(&value, sizeof value);
  return value;
}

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

std::expected<UuidV7, UuidV7TextRefusal> UuidV7::parse(std::string_view text) {
  if (text.size() != 36) return std::unexpected(UuidV7TextRefusal{});
  UuidV7 uuid;
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_hyphen_position(i)) {
      if (text[i] != '-') return std::unexpected(UuidV7TextRefusal{});
      continue;
    }
    const int value = hex_value(text[i]);
    if (value < 0) return std::unexpected(UuidV7TextRefusal{});
    uuid.bytes[nibble / 2] |= static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : value);
    ++nibble;
  }
  if (!has_uuid_v7_layout(uuid)) return std::unexpected(UuidV7TextRefusal{});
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

  const std::uint64_t now = unix_millis_now();
  std::uint64_t random = random_u64();
  std::uint64_t timestamp = 0;
  std::uint64_t this_counter = 0;
  {
    const std::lock_guard lock(mutex);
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
