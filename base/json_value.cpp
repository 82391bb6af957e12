#include "base/json_value.hpp"

#include "base/json_text.hpp"

namespace base {

JsonValue JsonValue::boolean(bool value) {
  return JsonValue(Data(std::in_place_type<bool>, value));
}

JsonValue JsonValue::number_text(std::string text) {
  return JsonValue(Data(std::in_place_type<JsonNumber>, JsonNumber{std::move(text)}));
}

JsonValue JsonValue::integer(std::int64_t value) {
  std::string text;
  append_json_int(text, value);
  return number_text(std::move(text));
}

JsonValue JsonValue::unsigned_integer(std::uint64_t value) {
  std::string text;
  append_json_uint(text, value);
  return number_text(std::move(text));
}

JsonValue JsonValue::floating(double value) {
  std::string text;
  append_json_double(text, value);
  if (text == "null") return JsonValue();
  return number_text(std::move(text));
}

JsonValue JsonValue::string(std::string text) {
  return JsonValue(Data(std::in_place_type<std::string>, std::move(text)));
}

JsonValue JsonValue::array(JsonArray elements) {
  return JsonValue(Data(std::in_place_type<JsonArray>, std::move(elements)));
}

JsonValue JsonValue::object(JsonObject members) {
  return JsonValue(Data(std::in_place_type<JsonObject>, std::move(members)));
}

const JsonValue* find_member(const JsonObject& members, std::string_view name) {
  for (const auto& member : members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

const JsonValue* JsonValue::find(std::string_view name) const {
  const JsonObject* members = if_object();
  return members ? find_member(*members, name) : nullptr;
}

JsonValue* JsonValue::find(std::string_view name) {
  return const_cast<JsonValue*>(std::as_const(*this).find(name));
}

void JsonValue::set(std::string name, JsonValue value) {
  JsonObject& members = as_object();
  for (auto& member : members) {
    if (member.first == name) {
      member.second = std::move(value);
      return;
    }
  }
  members.emplace_back(std::move(name), std::move(value));
}

void JsonValue::append_member(std::string name, JsonValue value) {
  as_object().emplace_back(std::move(name), std::move(value));
}

void JsonValue::push_back(JsonValue value) { as_array().push_back(std::move(value)); }

bool operator==(const JsonValue& a, const JsonValue& b) { return a.data_ == b.data_; }

}  // namespace base
