#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/uuid_v7.hpp"

// The text primitives of the contract writers, all from base/ so that every JSON document of the
// program agrees byte for byte. The identity text is formed into the caller's fixed buffer (the
// same text as base::UuidV7::format_lower_hyphenated, without an allocation per identity).
namespace pcb::json::text {

// A record identity (16 bytes, first byte first).
using Uuid = base::UuidV7;

void append_string(std::string& out, std::string_view value);
void append_double(std::string& out, double value);
// Writes the 36 characters of the identity text at `out`.
void format_uuid(const Uuid& value, char* out);

}  // namespace pcb::json::text
