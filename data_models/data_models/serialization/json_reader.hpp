#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "base/uuid_v7.hpp"
#include "data_models/data_models/serialization/fields.hpp"

// The strict reader over the same field tables as the writer, from an in-memory JSON value:
// members in any order; an unknown, missing or repeated member, a wrong literal or a value of the
// wrong JSON type is an error naming the member. A record given as an array is read by position in
// its table's order. Unions without a tag of their own choose their variant by the variant's
// literal member.
//
// Records are read by their own entry points (`serial_read`, declared by SERIAL_RECORD and compiled
// once in their family's unit), which make each record from its members through the members' own
// checks. The templates here dispatch on the kind of a value.
namespace serialization {

template <class T>
base::Result<T> read_value(const base::JsonValue& value);

// Customisation point for kinds the generic rules cannot read: `serial_read_custom(
// std::type_identity<T>, const base::JsonValue&)`, found by argument-dependent lookup.
template <class T>
concept CustomRead = requires(const base::JsonValue& v) {
  { serial_read_custom(std::type_identity<T>{}, v) } -> std::same_as<base::Result<T>>;
};

// The plain readers of the scalar kinds.
base::Result<bool> read_bool(const base::JsonValue& value);
base::Result<std::int64_t> read_int64(const base::JsonValue& value);
base::Result<std::uint64_t> read_uint64(const base::JsonValue& value);
base::Result<double> read_double(const base::JsonValue& value);
base::Result<std::string> read_string(const base::JsonValue& value);
base::Result<base::UuidV7> read_uuid(const base::JsonValue& value);
// The text of a string value, or the wrong-type error.
base::Result<std::string_view> read_text(const base::JsonValue& value);
// The index of the row whose text the value holds.
base::Result<std::size_t> read_enum_index(const base::JsonValue& value,
                                          std::span<const EnumRow> rows);

// The index of `name` among keys in ascending byte order, or keys.size() when it is none of them.
std::size_t find_key(std::span<const std::string_view> keys, std::string_view name);

// "what `key`", the form of the member errors.
std::string member_error(std::string_view what, std::string_view key);
// "prefix: message", the form in which an error names where it happened.
std::string located(std::string_view where, std::string_view message);
std::string located_index(std::size_t index, std::string_view message);

namespace reader_detail {

// Whether the object value has the string member `key` holding `text`.
bool has_tag(const base::JsonValue& value, std::string_view key, std::string_view text);

// The text of the literal member named `tag` of a field table, empty when it has none.
template <class... Fields>
constexpr std::string_view tag_of(FieldList<Fields...>, std::string_view tag) {
  std::string_view text;
  (
      [&] {
        if constexpr (LiteralField<Fields>) {
          if (Fields::key == tag) text = Fields::text;
        }
      }(),
      ...);
  return text;
}

// The literal texts of a record's "type" and "kind" members, fixed at compile time.
template <class V>
inline constexpr std::string_view kTypeTag = tag_of(FieldsOf<V>{}, "type");
template <class V>
inline constexpr std::string_view kKindTag = tag_of(FieldsOf<V>{}, "kind");

template <class V>
constexpr std::string_view tag_text(std::string_view tag) {
  if constexpr (Described<V>) {
    if (tag == "type") return kTypeTag<V>;
    if (tag == "kind") return kKindTag<V>;
    return tag_of(FieldsOf<V>{}, tag);
  } else {
    return {};
  }
}

// Whether a value can be the variant V of a union without a tag of its own: by its literal "type"
// or "kind" for records, by its JSON kind otherwise.
template <class V>
bool matches(const base::JsonValue& value) {
  if constexpr (std::is_same_v<V, JsonNull>) {
    return value.is_null();
  } else if constexpr (IsVariant<V>::value) {
    return [&]<class... Vs>(std::type_identity<std::variant<Vs...>>) {
      return (matches<Vs>(value) || ...);
    }(std::type_identity<V>{});
  } else if constexpr (std::is_same_v<V, bool>) {
    return value.is_bool();
  } else if constexpr (std::is_arithmetic_v<V>) {
    return value.is_number();
  } else if constexpr (std::is_same_v<V, std::string>) {
    return value.is_string();
  } else if constexpr (IsTextMap<V>::value) {
    return value.is_object();
  } else if constexpr (Described<V>) {
    if (!value.is_object()) return false;
    if constexpr (!kTypeTag<V>.empty()) {
      return has_tag(value, "type", kTypeTag<V>);
    } else if constexpr (!kKindTag<V>.empty()) {
      return has_tag(value, "kind", kKindTag<V>);
    } else {
      return true;
    }
  } else {
    return false;
  }
}

// Reads the value as alternative V of the union T.
template <class T, class V>
base::Result<T> read_alternative(const base::JsonValue& value) {
  if constexpr (std::is_same_v<V, JsonNull>) {
    return base::Result<T>(std::in_place, std::in_place_type<JsonNull>);
  } else {
    auto read = read_value<V>(value);
    if (!read) return base::fail(std::move(read).error());
    return base::Result<T>(std::in_place, std::in_place_type<V>, std::move(*read));
  }
}

template <class T>
struct Alternative {
  bool (*matches)(const base::JsonValue&);
  base::Result<T> (*read)(const base::JsonValue&);
  std::string_view tag;  // tagged unions: the variant's tag text
};

template <class T, class... Vs>
constexpr std::array<Alternative<T>, sizeof...(Vs)> alternatives_of(
    std::type_identity<std::variant<Vs...>>, std::string_view tag_key) {
  return {Alternative<T>{&matches<Vs>, &read_alternative<T, Vs>, tag_text<Vs>(tag_key)}...};
}

// A union without a tag of its own: the first variant the value can be.
template <class T>
base::Result<T> read_untagged(const base::JsonValue& value) {
  static constexpr auto kAlternatives = alternatives_of<T>(std::type_identity<T>{}, {});
  for (const auto& alternative : kAlternatives) {
    if (alternative.matches(value)) return alternative.read(value);
  }
  return base::fail("no variant matches the value");
}

template <class T>
base::Result<T> read_tagged(const base::JsonValue& value) {
  if (!value.is_object()) return base::fail("invalid type: expected an object");
  const base::JsonValue* tag = value.find(T::tag_key);
  if (tag == nullptr) return base::fail(member_error("missing field", T::tag_key));
  if (!tag->is_string()) return base::fail(located(T::tag_key, "invalid type: expected a string"));
  static constexpr auto kAlternatives =
      alternatives_of<T>(std::type_identity<typename T::Variant>{}, T::tag_key);
  for (const auto& alternative : kAlternatives) {
    if (alternative.tag == tag->as_string()) return alternative.read(value);
  }
  return base::fail("unknown variant `" + tag->as_string() + "`");
}

template <class T>
base::Result<T> read_list(const base::JsonValue& value) {
  if (!value.is_array()) return base::fail("invalid type: expected an array");
  const base::JsonArray& elements = value.as_array();
  T list;
  list.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    auto element = read_value<typename T::value_type>(elements[i]);
    if (!element) return base::fail(located_index(i, element.error()));
    list.push_back(std::move(*element));
  }
  return list;
}

template <class T>
base::Result<T> read_text_map(const base::JsonValue& value) {
  if (!value.is_object()) return base::fail("invalid type: expected an object");
  T map;
  for (const auto& [name, member] : value.as_object()) {
    auto read = read_value<typename T::mapped_type>(member);
    if (!read) return base::fail(located(name, read.error()));
    map.insert_or_assign(name, std::move(*read));
  }
  return map;
}

template <class T>
base::Result<T> read_integer(const base::JsonValue& value) {
  if constexpr (std::is_same_v<T, std::int64_t>) {
    return read_int64(value);
  } else if constexpr (std::is_signed_v<T>) {
    auto wide = read_int64(value);
    if (!wide) return base::fail(std::move(wide).error());
    if (!std::in_range<T>(*wide)) {
      return base::fail("invalid value: expected an integer, found " +
                        std::string(value.number_text()));
    }
    return static_cast<T>(*wide);
  } else {
    auto wide = read_uint64(value);
    if (!wide) return base::fail(std::move(wide).error());
    if (!std::in_range<T>(*wide)) {
      return base::fail("invalid value: expected an integer, found " +
                        std::string(value.number_text()));
    }
    return static_cast<T>(*wide);
  }
}

}  // namespace reader_detail

// A union by its own rules: a tagged union by its tag, any other by the first variant the value
// can be.
template <class T>
base::Result<T> read_union(const base::JsonValue& value) {
  if constexpr (TaggedUnionType<T>) {
    return reader_detail::read_tagged<T>(value);
  } else {
    return reader_detail::read_untagged<T>(value);
  }
}

template <class T>
base::Result<T> read_value(const base::JsonValue& value) {
  if constexpr (CustomRead<T>) {
    return serial_read_custom(std::type_identity<T>{}, value);
  } else if constexpr (std::is_same_v<T, base::JsonValue>) {
    return value;
  } else if constexpr (std::is_same_v<T, base::UuidV7>) {
    return read_uuid(value);
  } else if constexpr (KeyText<T>) {
    auto text = read_text(value);
    if (!text) return base::fail(std::move(text).error());
    return T::check_pattern(*text);
  } else if constexpr (IsTextMap<T>::value) {
    return reader_detail::read_text_map<T>(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(value);
  } else if constexpr (std::is_integral_v<T>) {
    return reader_detail::read_integer<T>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    auto number = read_double(value);
    if (!number) return base::fail(std::move(number).error());
    return static_cast<T>(*number);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_string(value);
  } else if constexpr (ContractEnum<T>) {
    auto index = read_enum_index(value, enum_rows<T>());
    if (!index) return base::fail(std::move(index).error());
    return static_cast<T>(*index);
  } else if constexpr (IsVector<T>::value) {
    if constexpr (requires { serial_read_list(std::type_identity<T>{}, value); }) {
      return serial_read_list(std::type_identity<T>{}, value);
    } else {
      return reader_detail::read_list<T>(value);
    }
  } else if constexpr (IsVariant<T>::value) {
    return reader_detail::read_untagged<T>(value);
  } else if constexpr (TaggedUnionType<T>) {
    return reader_detail::read_tagged<T>(value);
  } else if constexpr (Described<T>) {
    return serial_read(std::type_identity<T>{}, value);
  } else {
    static_assert(sizeof(T) == 0, "no reader for this type");
  }
}

}  // namespace serialization
