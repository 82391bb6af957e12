#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/uuid_v7.hpp"

// The form check of identity texts that board operations use as record keys, and the refusal of a
// 16-byte UUID that is not version 7.
namespace pcb::uuid_v7 {

// Accepts 36 characters with "-" at positions 8, 13, 18 and 23, "7" at 14, one of 8, 9, a, b, A,
// B at 19 and a hexadecimal digit of either case everywhere else. Otherwise the message is `name`
// followed by " identity must be a UUIDv7". Only the form is checked; nothing is returned.
base::Status parse_checked(std::string_view text, std::string_view name);

// The refusal of a UUID whose version is not 7 or whose variant is not the RFC variant.
struct InvalidUuidV7 {
  std::string fmt() const { return "InvalidUuidV7"; }
  friend bool operator==(const InvalidUuidV7&, const InvalidUuidV7&) = default;
};

std::expected<base::UuidV7, InvalidUuidV7> from_bytes(const std::array<std::uint8_t, 16>& bytes);

}  // namespace pcb::uuid_v7
