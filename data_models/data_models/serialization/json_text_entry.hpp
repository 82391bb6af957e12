#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "base/json_parse.hpp"
#include "base/result.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/json_text_reader.hpp"
#include "data_models/data_models/serialization/text_reader.hpp"

// Reading a contract value from JSON text: the direct road first, the exact road where the direct
// road gives up. Both read the same forms into the same values; only the exact road names faults.
namespace serialization {

// The value read straight from the text, or nothing where the text needs the exact road.
template <class T>
std::optional<T> read_json_text_direct(std::string_view text) {
  TextReader reader(text);
  auto read = read_text_value<T>(reader);
  if (!read || !reader.at_end()) return std::nullopt;
  return read;
}

// The text parsed into a document value (a name repeated in an object keeps its first place and
// its last value; nesting as deep as the parser's default allows), then read on the exact road.
template <class T>
base::Result<T> read_json_text_exact(std::string_view text) {
  base::JsonParseLimits limits;
  limits.duplicate_members = base::JsonDuplicateMembers::keep_last;
  auto value = base::parse_json(text, limits);
  if (!value) return base::fail(std::move(value).error());
  return read_value<T>(*value);
}

template <class T>
base::Result<T> read_json_text(std::string_view text) {
  if (auto direct = read_json_text_direct<T>(text)) return std::move(*direct);
  return read_json_text_exact<T>(text);
}

}  // namespace serialization
