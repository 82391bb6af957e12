#include "cad/kicad_tobble/kicad-tobble-core/bounded_json.hpp"

#include "base/json_parse.hpp"

namespace kicad {
namespace {

constexpr std::size_t kMaxRecords = 8192;
constexpr std::size_t kMaxKeyBytes = 4096;

bool is_json_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_json_space(text[at])) ++at;
  return at;
}

// End of the string starting at the quote `at` (just past its closing quote).
std::size_t skip_string(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
  return at + 1;
}

// End of the (already validated) value starting at `at`.
std::size_t skip_value(std::string_view text, std::size_t at) {
  if (text[at] == '"') return skip_string(text, at);
  if (text[at] == '{' || text[at] == '[') {
    std::size_t depth = 0;
    while (at < text.size()) {
      const char ch = text[at];
      if (ch == '"') {
        at = skip_string(text, at);
        continue;
      }
      if (ch == '{' || ch == '[') ++depth;
      if (ch == '}' || ch == ']') {
        if (--depth == 0) return at + 1;
      }
      ++at;
    }
    return at;
  }
  while (at < text.size() && !is_json_space(text[at]) && text[at] != ',' && text[at] != '}' &&
         text[at] != ']') {
    ++at;
  }
  return at;
}

// Validates the whole text as one JSON value of the wanted kind.
base::Status validate(std::string_view text, base::JsonValue::Kind kind, const char* expected) {
  base::JsonParseLimits limits;
  limits.max_depth = 128;
  limits.duplicate_members = base::JsonDuplicateMembers::keep_last;
  auto parsed = base::parse_json_document(text, limits);
  if (!parsed) return base::fail(base::json_error_to_text(parsed.error()));
  if (parsed->kind() != kind) return base::fail(std::string("invalid type: expected ") + expected);
  return {};
}

}  // namespace

base::Result<std::vector<RawJsonMember>> read_bounded_json_object(std::string_view text) {
  if (auto valid = validate(text, base::JsonValue::Kind::object, "a JSON object"); !valid) {
    return base::fail(valid.error());
  }
  std::vector<RawJsonMember> out;
  std::size_t at = skip_space(text, 0) + 1;  // past "{"
  for (;;) {
    at = skip_space(text, at);
    if (text[at] == '}') break;
    if (text[at] == ',') at = skip_space(text, at + 1);
    const std::size_t key_end = skip_string(text, at);
    auto key = read_json_string(text.substr(at, key_end - at));
    if (!key) return base::fail(key.error());
    if (out.size() >= kMaxRecords || key->size() > kMaxKeyBytes) {
      return base::fail("JSON object exceeds its member/key budget");
    }
    at = skip_space(text, key_end) + 1;  // past ":"
    at = skip_space(text, at);
    const std::size_t value_end = skip_value(text, at);
    out.push_back({std::move(*key), text.substr(at, value_end - at), at});
    at = value_end;
  }
  return out;
}

base::Result<std::vector<RawJsonElement>> read_bounded_json_array(std::string_view text) {
  if (auto valid = validate(text, base::JsonValue::Kind::array, "a JSON array"); !valid) {
    return base::fail(valid.error());
  }
  std::vector<RawJsonElement> out;
  std::size_t at = skip_space(text, 0) + 1;  // past "["
  for (;;) {
    at = skip_space(text, at);
    if (text[at] == ']') break;
    if (text[at] == ',') at = skip_space(text, at + 1);
    if (out.size() >= kMaxRecords) return base::fail("JSON array exceeds its record budget");
    const std::size_t value_end = skip_value(text, at);
    out.push_back({text.substr(at, value_end - at), at});
    at = value_end;
  }
  return out;
}

base::Result<std::string> read_json_string(std::string_view text) {
  base::JsonParseLimits limits;
  auto parsed = base::parse_json_document(text, limits);
  if (!parsed) return base::fail(base::json_error_to_text(parsed.error()));
  if (!parsed->is_string()) {
    return base::fail("invalid type: expected a JSON string");
  }
  return parsed->as_string();
}

}  // namespace kicad
