#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace base {

// What to do with a member name that occurs twice in one object.
enum class JsonDuplicateMembers : std::uint8_t {
  reject,     // the error "duplicate field `name`"
  keep_last,  // one member, at the place where the name first stood, holding the last value
};

// Bounds of one parse, checked before the tree grows past them.
struct JsonParseLimits {
  // Largest input accepted, in bytes.
  std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
  // Most arrays and objects open at once. 127 matches the usual reader rule that 128 nested
  // levels are refused. At most kJsonMaxSupportedDepth.
  std::size_t max_depth = 127;
  // Most values (scalars, arrays and objects; member names not counted).
  std::size_t max_nodes = std::numeric_limits<std::size_t>::max();
  JsonDuplicateMembers duplicate_members = JsonDuplicateMembers::reject;
};

inline constexpr std::size_t kJsonMaxSupportedDepth = 4096;

enum class JsonErrorKind : std::uint8_t {
  syntax,            // malformed text, invalid UTF-8, trailing characters
  duplicate_member,  // a member name repeated in one object
  max_bytes,         // input larger than max_bytes
  max_depth,         // nesting deeper than max_depth
  max_nodes,         // more values than max_nodes
  unsupported_limit  // a limit the parser cannot honour
};

// A JSON reader error: its message and, when known, where it was found. Lines count from 1 (0 when
// the position is unknown); the column counts the bytes of that line up to and including the
// character at which the error was found.
struct JsonError {
  JsonErrorKind kind = JsonErrorKind::syntax;
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
};

// The error's message, followed by " at line L column C" when it carries a line.
std::string json_error_to_text(const JsonError& error);

// Parses one JSON document strictly: RFC 8259 grammar, UTF-8 only, only whitespace (space, tab,
// line feed, carriage return) after the value, numbers kept as their text, object members in
// document order. Error messages are the conventional reader texts ("EOF while parsing a value",
// "trailing characters", "expected `,` or `]`", "duplicate field `a`", ...), the limit errors
// "JSON text exceeds max_bytes", "recursion limit exceeded" (nesting deeper than max_depth),
// "JSON value count exceeds max_nodes".
std::expected<JsonValue, JsonError> parse_json_document(std::string_view bytes,
                                                        const JsonParseLimits& limits);

// As parse_json_document, with the error turned into text by json_error_to_text.
Result<JsonValue> parse_json(std::string_view bytes, const JsonParseLimits& limits);

// The same grammar, limits and messages, read by a plain one-pass reader instead of simdjson.
// parse_json_document falls back to it to locate errors; exposed for cross-checking.
std::expected<JsonValue, JsonError> parse_json_document_reference(std::string_view bytes,
                                                                  const JsonParseLimits& limits);

}  // namespace base
