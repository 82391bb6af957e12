#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace base {

// The refusal of the UuidV7 text reader. It carries nothing; its message is always the same.
struct UuidV7TextRefusal {
  static constexpr std::string_view kMessage = "expected a lowercase hyphenated RFC UUIDv7";
  std::string message() const { return std::string(kMessage); }
};

// A version-7 UUID: 16 bytes, first byte first. Ordering is byte order, which for identities
// made by generate_uuid_v7 is the order in which they were made.
struct UuidV7 {
  std::array<std::uint8_t, 16> bytes{};

  // 36 characters: lower-case hexadecimal in groups 8-4-4-4-12 separated by "-".
  std::string format_lower_hyphenated() const;

  // Accepts exactly the 36-character lower-case hyphenated form whose version digit is 7 and whose
  // variant digit is 8, 9, a or b. Anything else (upper case, braces, a URN prefix, no hyphens,
  // another version or variant, another length) is refused.
  static std::expected<UuidV7, UuidV7TextRefusal> parse(std::string_view text);

  friend auto operator<=>(const UuidV7&, const UuidV7&) = default;
};

// As UuidV7::parse, with the refusal as its message.
Result<UuidV7> parse_uuid_v7(std::string_view text);

// True when the bytes carry version 7 and the RFC variant.
bool has_uuid_v7_layout(const UuidV7& uuid);

// A new identity: 48-bit Unix-millisecond timestamp, a 42-bit counter that keeps identities
// strictly increasing within the process, and random bits from the operating system's
// cryptographic source. Thread-safe.
UuidV7 generate_uuid_v7();

// The layout generate_uuid_v7 uses, from its parts: timestamp (low 48 bits), counter (low 42
// bits) and the 32 random low bits.
UuidV7 make_uuid_v7(std::uint64_t unix_ms, std::uint64_t counter, std::uint32_t random_bits);

}  // namespace base
