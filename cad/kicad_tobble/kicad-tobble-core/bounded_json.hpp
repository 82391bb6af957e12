#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace kicad {

// One member occurrence of a JSON object: the decoded key and the raw text of its value, with
// the value's byte offset inside the text that was read.
struct RawJsonMember {
  std::string key;
  std::string_view raw;
  std::size_t offset = 0;
};

struct RawJsonElement {
  std::string_view raw;
  std::size_t offset = 0;
};

// Reads one JSON object into its members as written (repeated keys kept). At most 8,192 members
// and keys of at most 4,096 bytes; nesting deeper than 128 and malformed text are refused with
// the JSON reader's message and position.
base::Result<std::vector<RawJsonMember>> read_bounded_json_object(std::string_view text);
// Reads one JSON array into the raw texts of its elements; at most 8,192 elements.
base::Result<std::vector<RawJsonElement>> read_bounded_json_array(std::string_view text);
// Reads exactly one JSON string and returns its decoded text.
base::Result<std::string> read_json_string(std::string_view text);

}  // namespace kicad
