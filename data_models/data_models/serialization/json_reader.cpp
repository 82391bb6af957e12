#include "data_models/data_models/serialization/json_reader.hpp"

#include <algorithm>
#include <utility>

#include "data_models/data_models/serialization/buffered_content.hpp"
#include "data_models/data_models/serialization/number_text.hpp"

namespace serialization {

namespace {

// The texts of an enumeration's rows, for its unknown-variant message.
std::vector<std::string_view> row_texts(std::span<const EnumRow> rows) {
  std::vector<std::string_view> texts;
  texts.reserve(rows.size());
  for (const EnumRow& row : rows) texts.push_back(row.text);
  return texts;
}

std::optional<std::size_t> row_index(std::span<const EnumRow> rows, std::string_view text) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].text == text) return i;
  }
  return std::nullopt;
}

}  // namespace

base::Result<bool> read_bool(const base::JsonValue& value) {
  if (!value.is_bool()) return base::fail(invalid_type(value, "a boolean"));
  return value.as_bool();
}

base::Result<std::int64_t> read_int64(const base::JsonValue& value) {
  if (!value.is_number()) return base::fail(invalid_type(value, "i64"));
  if (current_road() != Road::document) {
    const NumberClass number = classify_number(value.number_text());
    if (number.kind == NumberClass::Kind::signed_integer) return number.signed_value;
    if (number.kind != NumberClass::Kind::unsigned_integer) {
      return base::fail(invalid_type(value, "i64"));
    }
    if (!std::in_range<std::int64_t>(number.unsigned_value)) {
      return base::fail(invalid_value(describe_found(value), "i64"));
    }
    return static_cast<std::int64_t>(number.unsigned_value);
  }
  auto number = int64_from_text(value.number_text());
  if (!number) return base::fail(std::string(kInvalidNumber));
  return *number;
}

base::Result<std::uint64_t> read_uint64(const base::JsonValue& value) {
  if (!value.is_number()) return base::fail(invalid_type(value, "u64"));
  if (current_road() != Road::document) {
    const NumberClass number = classify_number(value.number_text());
    if (number.kind == NumberClass::Kind::unsigned_integer) return number.unsigned_value;
    if (number.kind == NumberClass::Kind::signed_integer) {
      if (number.signed_value == 0) return std::uint64_t{0};
      return base::fail(invalid_value(describe_found(value), "u64"));
    }
    return base::fail(invalid_type(value, "u64"));
  }
  auto number = uint64_from_text(value.number_text());
  if (!number) return base::fail(std::string(kInvalidNumber));
  return *number;
}

base::Result<double> read_double(const base::JsonValue& value) {
  if (value.is_object() && !value.as_object().empty()) {
    return base::fail(std::string(kCustomNameField));
  }
  if (!value.is_number()) return base::fail(invalid_type(value, "a JSON number"));
  auto number = finite_double_from_text(value.number_text());
  if (!number) return base::fail(std::string(kNotFiniteNumber));
  return *number;
}

base::Result<std::string_view> read_text(const base::JsonValue& value) {
  if (!value.is_string()) return base::fail(invalid_type(value, "a string"));
  return std::string_view(value.as_string());
}

base::Result<std::string> read_string(const base::JsonValue& value) {
  if (!value.is_string()) return base::fail(invalid_type(value, "a string"));
  return value.as_string();
}

base::Result<base::UuidV7> read_uuid(const base::JsonValue& value) {
  if (!value.is_string()) {
    return base::fail(invalid_type(value, "a lowercase hyphenated UUIDv7"));
  }
  return base::parse_uuid_v7(value.as_string());
}

base::Result<std::size_t> read_enum_index(const base::JsonValue& value,
                                          std::span<const EnumRow> rows) {
  if (value.is_string()) {
    if (auto index = row_index(rows, value.as_string())) return *index;
    return base::fail(unknown_variant(value.as_string(), row_texts(rows)));
  }
  if (!value.is_object()) return base::fail(invalid_type(value, "string or map"));
  // The member count is judged before any name is looked at.
  const base::JsonObject& members = value.as_object();
  if (members.size() != 1) return base::fail(std::string(kSingleKeyMap));
  const auto& [name, payload] = members.front();
  auto index = row_index(rows, name);
  if (!index) return base::fail(unknown_variant(name, row_texts(rows)));
  // A variant's members take an empty object for no payload as well; the document and the trials
  // of an untagged union take only null.
  const bool empty_object = payload.is_object() && payload.as_object().empty();
  if (!payload.is_null() && !(empty_object && current_road() == Road::buffered)) {
    return base::fail(invalid_type(payload, "unit"));
  }
  return *index;
}

base::Status read_literal(const base::JsonValue& value, std::string_view literal) {
  const EnumRow row{literal, literal};
  auto index = read_enum_index(value, std::span<const EnumRow>(&row, 1));
  if (!index) return base::fail(std::move(index).error());
  return base::ok();
}

namespace reader_detail {

namespace {

base::Result<std::size_t> tag_by_text(std::string_view text,
                                      std::span<const std::string_view> tags) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i] == text) return i;
  }
  return base::fail(unknown_variant(text, tags));
}

}  // namespace

base::Result<std::size_t> document_tag(const base::JsonValue& value,
                                       std::span<const std::string_view> tags) {
  if (!value.is_string()) {
    return base::fail(invalid_type(describe_value(value), "variant identifier"));
  }
  return tag_by_text(value.as_string(), tags);
}

base::Result<std::size_t> buffered_tag(const base::JsonValue& value,
                                       std::span<const std::string_view> tags) {
  if (value.is_string()) return tag_by_text(value.as_string(), tags);
  if (value.is_number()) {
    const NumberClass number = classify_number(value.number_text());
    if (number.kind == NumberClass::Kind::unsigned_integer) {
      if (number.unsigned_value < tags.size())
        return static_cast<std::size_t>(number.unsigned_value);
      return base::fail(invalid_value(describe_found(value),
                                      "variant index 0 <= i < " + std::to_string(tags.size())));
    }
  }
  return base::fail(invalid_type(value, "variant identifier"));
}

std::string union_number_refusal(std::string_view text, std::string_view tag,
                                 std::string_view union_name) {
  if (classify_number(text).kind == NumberClass::Kind::text) return missing_field(tag);
  return invalid_type(describe_number(text), "internally tagged enum " + std::string(union_name));
}

}  // namespace reader_detail

std::size_t find_key(std::span<const std::string_view> keys, std::string_view name) {
  auto at = std::lower_bound(keys.begin(), keys.end(), name);
  if (at == keys.end() || *at != name) return keys.size();
  return static_cast<std::size_t>(at - keys.begin());
}

std::size_t find_key_after(std::span<const std::string_view> keys, std::size_t hint,
                           std::string_view name) {
  constexpr std::size_t kProbes = 8;
  for (std::size_t i = hint; i < keys.size() && i < hint + kProbes; ++i) {
    if (keys[i].size() == name.size() && keys[i] == name) return i;
  }
  return find_key(keys, name);
}

}  // namespace serialization
