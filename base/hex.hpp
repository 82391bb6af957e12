#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

// Lower-case hexadecimal text of bytes, two digits per byte in order.
std::string lower_hex(std::span<const std::uint8_t> bytes);
std::string lower_hex(std::string_view bytes);

// True when `text` is exactly `digits` lower-case hexadecimal digits.
bool is_lower_hex(std::string_view text, std::size_t digits);

}  // namespace base
