#include "data_models/data_models/ir_2d/contracts/ir2d_scalars.hpp"

#include <cmath>

#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace ir2d {

namespace {

std::string pattern_refusal(std::string_view pattern) {
  std::string out = "doesn't match pattern \"";
  out.append(pattern);
  out.push_back('"');
  return out;
}

bool lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// What the anchored identifier pattern accepts, checked by hand: groups of 8, 4, 4, 4 and 12
// lower-case hexadecimal digits joined by hyphens, version 7, variant 8, 9, a or b.
bool matches_uuid_v7(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !lower_hex(text[i])) return false;
  }
  const char variant = text[19];
  return text[14] == '7' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

bool base64_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// What the anchored base64 pattern accepts: whole groups of four alphabet characters, the last
// of which may end in "==" after two characters or "=" after three.
bool matches_base64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (base64_letter(text[i])) continue;
    if (text[i] != '=') return false;
    const std::size_t from_end = text.size() - i;
    if (from_end == 1) continue;
    if (from_end == 2 && text.back() == '=') continue;
    return false;
  }
  return true;
}

}  // namespace

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

base::Result<Ir2DUuidV7> Ir2DUuidV7::try_from(std::string_view text) {
  if (!matches_uuid_v7(text)) return base::fail(pattern_refusal(kPattern));
  return Ir2DUuidV7(std::string(text));
}

base::Result<Ir2DBase64> Ir2DBase64::try_from(std::string_view text) {
  // The length is judged first, in characters, so short text never reaches the pattern.
  if (count_characters(text) < 4) return base::fail("shorter than 4 characters");
  if (!matches_base64(text)) return base::fail(pattern_refusal(kPattern));
  return Ir2DBase64(std::string(text));
}

base::Result<Ir2DOpacity> Ir2DOpacity::try_from(double value) {
  if (!(value >= 0.0 && value <= 1.0)) {
    return base::fail("value must be finite and between zero and one");
  }
  return Ir2DOpacity{value};
}

base::Result<Ir2DOpacity> serial_read_custom(std::type_identity<Ir2DOpacity>,
                                             const base::JsonValue& value) {
  auto number = serialization::read_double(value);
  if (!number) return base::fail(std::move(number).error());
  return Ir2DOpacity::try_from(*number);
}

bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DOpacity& value) {
  return writer.number(value.value);
}

}  // namespace ir2d
