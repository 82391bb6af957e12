#include "data_models/data_models/serialization/json_reader.hpp"

#include <algorithm>
#include <charconv>

namespace serialization {

namespace {

template <class N>
base::Result<N> read_integral(const base::JsonValue& value) {
  if (!value.is_number()) return base::fail("invalid type: expected an integer");
  std::string_view text = value.number_text();
  N number{};
  auto done = std::from_chars(text.data(), text.data() + text.size(), number);
  if (done.ec != std::errc() || done.ptr != text.data() + text.size()) {
    return base::fail("invalid value: expected an integer, found " + std::string(text));
  }
  return number;
}

}  // namespace

std::string member_error(std::string_view what, std::string_view key) {
  std::string message(what);
  message.append(" `");
  message.append(key);
  message.push_back('`');
  return message;
}

std::string located(std::string_view where, std::string_view message) {
  std::string out(where);
  out.append(": ");
  out.append(message);
  return out;
}

std::string located_index(std::size_t index, std::string_view message) {
  return located("[" + std::to_string(index) + "]", message);
}

base::Result<bool> read_bool(const base::JsonValue& value) {
  if (!value.is_bool()) return base::fail("invalid type: expected a boolean");
  return value.as_bool();
}

base::Result<std::int64_t> read_int64(const base::JsonValue& value) {
  return read_integral<std::int64_t>(value);
}

base::Result<std::uint64_t> read_uint64(const base::JsonValue& value) {
  return read_integral<std::uint64_t>(value);
}

base::Result<double> read_double(const base::JsonValue& value) {
  if (!value.is_number()) return base::fail("invalid type: expected a number");
  std::string_view text = value.number_text();
  double number = 0;
  auto done = std::from_chars(text.data(), text.data() + text.size(), number);
  if (done.ec != std::errc() || done.ptr != text.data() + text.size()) {
    return base::fail("invalid value: expected a finite number, found " + std::string(text));
  }
  return number;
}

base::Result<std::string_view> read_text(const base::JsonValue& value) {
  if (!value.is_string()) return base::fail("invalid type: expected a string");
  return std::string_view(value.as_string());
}

base::Result<std::string> read_string(const base::JsonValue& value) {
  if (!value.is_string()) return base::fail("invalid type: expected a string");
  return value.as_string();
}

base::Result<base::UuidV7> read_uuid(const base::JsonValue& value) {
  if (!value.is_string()) return base::fail("invalid type: expected a string");
  return base::parse_uuid_v7(value.as_string());
}

base::Result<std::size_t> read_enum_index(const base::JsonValue& value,
                                          std::span<const EnumRow> rows) {
  if (!value.is_string()) return base::fail("invalid type: expected a string");
  const std::string& text = value.as_string();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].text == text) return i;
  }
  return base::fail("unknown variant `" + text + "`");
}

std::size_t find_key(std::span<const std::string_view> keys, std::string_view name) {
  auto at = std::lower_bound(keys.begin(), keys.end(), name);
  if (at == keys.end() || *at != name) return keys.size();
  return static_cast<std::size_t>(at - keys.begin());
}

namespace reader_detail {

bool has_tag(const base::JsonValue& value, std::string_view key, std::string_view text) {
  const base::JsonValue* member = value.find(key);
  return member != nullptr && member->is_string() && member->as_string() == text;
}

}  // namespace reader_detail

}  // namespace serialization
