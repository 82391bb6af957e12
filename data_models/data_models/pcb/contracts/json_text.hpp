#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The text primitives of the contract writers: JSON string escaping and the float form come from
// base/ (shared by every JSON writer of the program); the identity and its 36-character text are
// formed here.
namespace pcb::json::text {

// A record identity: 16 bytes in text order.
struct Uuid {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const Uuid&, const Uuid&) = default;
};

void append_string(std::string& out, std::string_view value);
void append_double(std::string& out, double value);
// Writes the 36 characters of the identity text at `out`.
void format_uuid(const Uuid& value, char* out);

}  // namespace pcb::json::text
