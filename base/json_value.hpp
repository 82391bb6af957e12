#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace base {

class JsonValue;

// Members of an object keep their insertion order (document order when read).
using JsonMember = std::pair<std::string, JsonValue>;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<JsonMember>;

// A JSON number kept as its decimal text, never converted, so precision and written form survive.
struct JsonNumber {
  std::string text;
  friend bool operator==(const JsonNumber&, const JsonNumber&) = default;
};

// The generic JSON document value: null, boolean, number (as text), string, array, or object with
// members in insertion order. Plain value semantics; moves are cheap.
class JsonValue {
 public:
  enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}

  static JsonValue boolean(bool value);
  // `text` must already be a JSON number; it is stored and written back unchanged.
  static JsonValue number_text(std::string text);
  static JsonValue integer(std::int64_t value);
  static JsonValue unsigned_integer(std::uint64_t value);
  // Non-finite values become null; finite ones take the shortest round-trip text.
  static JsonValue floating(double value);
  static JsonValue string(std::string text);
  static JsonValue array(JsonArray elements = {});
  static JsonValue object(JsonObject members = {});

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_number() const { return kind() == Kind::number; }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }

  // Accessors; the value must be of the named kind.
  bool as_bool() const { return std::get<bool>(data_); }
  std::string_view number_text() const { return std::get<JsonNumber>(data_).text; }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  std::string& as_string() { return std::get<std::string>(data_); }
  const JsonArray& as_array() const { return std::get<JsonArray>(data_); }
  JsonArray& as_array() { return std::get<JsonArray>(data_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(data_); }
  JsonObject& as_object() { return std::get<JsonObject>(data_); }

  // Checked accessors: null when the value is of another kind.
  const bool* if_bool() const { return std::get_if<bool>(&data_); }
  const std::string* if_string() const { return std::get_if<std::string>(&data_); }
  const JsonArray* if_array() const { return std::get_if<JsonArray>(&data_); }
  const JsonObject* if_object() const { return std::get_if<JsonObject>(&data_); }

  // The first member named `name` of an object; null when absent or when this is not an object.
  const JsonValue* find(std::string_view name) const;
  JsonValue* find(std::string_view name);

  // Object members: `set` replaces the value of an existing member in place or appends a new one;
  // `append_member` always appends (the caller vouches the name is new). The value must be an
  // object.
  void set(std::string name, JsonValue value);
  void append_member(std::string name, JsonValue value);
  // Array elements. The value must be an array.
  void push_back(JsonValue value);

  // Deep equality; numbers compare by their text ("1.50" differs from "1.5"), objects by their
  // members in order.
  friend bool operator==(const JsonValue&, const JsonValue&);

 private:
  using Data = std::variant<std::monostate, bool, JsonNumber, std::string, JsonArray, JsonObject>;
  explicit JsonValue(Data data) : data_(std::move(data)) {}
  Data data_;
};

// Looks a member up by name in an object's member list.
const JsonValue* find_member(const JsonObject& members, std::string_view name);

}  // namespace base
