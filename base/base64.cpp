#include "base/base64.hpp"

#include <array>

namespace base {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::uint8_t kPad = 0xFE;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  table['='] = kPad;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back(kAlphabet[group & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t group = bytes[i] << 16;
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.append("==");
  } else if (rest == 2) {
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  return base64_encode(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Result<std::size_t> base64_decoded_size(std::string_view text) {
  const std::size_t n = text.size();
  if (n % 4 != 0) return fail("base64 length is invalid");
  std::size_t padding = 0;
  while (padding < n && text[n - 1 - padding] == '=') ++padding;
  if (padding > 3 * n / 4) return fail("base64 size overflowed");
  if (padding >= 3) return fail("base64 padding is invalid");
  return 3 * n / 4 - padding;
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  auto size = base64_decoded_size(text);
  if (!size) return fail(std::move(size).error());
  std::vector<std::uint8_t> out;
  out.reserve(*size);
  const std::size_t groups = text.size() / 4;
  for (std::size_t g = 0; g < groups; ++g) {
    std::uint8_t v[4];
    for (int k = 0; k < 4; ++k) {
      v[k] = kDecode[static_cast<unsigned char>(text[4 * g + k])];
      if (v[k] == kInvalid) return fail("base64 data is invalid");
    }
    const bool last = g + 1 == groups;
    const bool pad2 = v[2] == kPad;
    const bool pad3 = v[3] == kPad;
    const bool sound = v[0] != kPad && v[1] != kPad && (last || (!pad2 && !pad3)) &&
                       (!pad2 || pad3) && (!pad2 || (v[1] & 0x0F) == 0) &&
                       (!pad3 || pad2 || (v[2] & 0x03) == 0);
    if (!sound) return fail("base64 padding is invalid");
    out.push_back(static_cast<std::uint8_t>((v[0] << 2) | (v[1] >> 4)));
    if (!pad2) out.push_back(static_cast<std::uint8_t>(((v[1] & 0x0F) << 4) | (v[2] >> 2)));
    if (!pad3) out.push_back(static_cast<std::uint8_t>(((v[2] & 0x03) << 6) | v[3]));
  }
  return out;
}

}  // namespace base
