#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace base {

// Standard alphabet (RFC 4648) with "=" padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// The strict decoder's output size, from the length and the trailing padding alone, so a caller
// can check it against its limit before decoding. Errors: "base64 length is invalid" (length not
// a multiple of 4), "base64 size overflowed" (more "=" than the text could stand for),
// "base64 padding is invalid" (three or more trailing "=").
Result<std::size_t> base64_decoded_size(std::string_view text);

// Strict decoding: the checks of base64_decoded_size, then every character must be of the
// alphabet or "=" ("base64 data is invalid"; white space and line breaks included), padding only
// at the end of the last group with zero unused bits ("base64 padding is invalid").
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace base
