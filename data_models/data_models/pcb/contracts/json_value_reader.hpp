#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/json_writer.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// The strict reader over the same field tables as the writer, from an in-memory JSON value:
// members in any order; an unknown, missing or repeated member, a wrong literal or a value of the
// wrong JSON type is an error naming the member. An array is read by position in the table's
// order. Unions without a tag of their own choose their variant by the variant's literal member.
namespace pcb::json {

template <class T>
base::Result<T> read_value(const base::JsonValue& value);

// Makes the empty record that the reader then fills; types that cannot be made empty elsewhere
// (the checked key strings) let it construct them.
struct ReaderAccess {
  template <class T>
  static T make() {
    return T{};
  }
};

// Customisation point for kinds the generic rules cannot read: `read_json_custom(
// std::type_identity<T>, value)`, found by argument-dependent lookup.
template <class T>
concept CustomRead = requires(const base::JsonValue& v) {
  { read_json_custom(std::type_identity<T>{}, v) } -> std::same_as<base::Result<T>>;
};

namespace reader_detail {

inline std::string member_error(std::string_view what, std::string_view key) {
  return std::string(what) + " `" + std::string(key) + "`";
}

template <class T>
struct IsStdVector : std::false_type {};
template <class T, class A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};

template <class Fd, class T>
base::Status read_member(T& record, const base::JsonValue& value) {
  if constexpr (LiteralField<Fd>) {
    if (!value.is_string() || value.as_string() != Fd::text) {
      return base::fail("invalid value for `" + std::string(Fd::key) + "`: expected \"" +
                        std::string(Fd::text) + "\"");
    }
    return base::ok();
  } else {
    using M = std::remove_cvref_t<decltype(record.*(Fd::member))>;
    if constexpr (IsOptional<M>::value) {
      auto read = read_value<typename M::value_type>(value);
      if (!read) return base::fail(std::string(Fd::key) + ": " + read.error());
      record.*(Fd::member) = std::move(*read);
    } else {
      auto read = read_value<M>(value);
      if (!read) return base::fail(std::string(Fd::key) + ": " + read.error());
      record.*(Fd::member) = std::move(*read);
    }
    return base::ok();
  }
}

template <class T, class M>
constexpr bool member_optional(M T::*) {
  return IsOptional<M>::value;
}

template <class Fd>
constexpr bool is_required() {
  if constexpr (LiteralField<Fd>) {
    return true;
  } else {
    return !member_optional(Fd::member);
  }
}

template <class T, class... Fields>
base::Result<T> read_object(const base::JsonObject& members, FieldList<Fields...>) {
  T record = ReaderAccess::make<T>();
  constexpr std::size_t kCount = sizeof...(Fields);
  constexpr std::array<std::string_view, kCount> keys{Fields::key...};
  std::array<bool, kCount> seen{};
  for (const auto& [name, member] : members) {
    std::size_t index = kCount;
    for (std::size_t i = 0; i < kCount; ++i) {
      if (keys[i] == name) index = i;
    }
    if (index == kCount) return base::fail(member_error("unknown field", name));
    if (seen[index]) return base::fail(member_error("duplicate field", name));
    seen[index] = true;
    std::size_t i = 0;
    base::Status status = base::ok();
    ((i++ == index ? (status = read_member<Fields>(record, member), 0) : 0), ...);
    if (!status) return base::fail(std::move(status).error());
  }
  std::size_t i = 0;
  std::string missing;
  ((missing.empty() && is_required<Fields>() && !seen[i] ? (missing = Fields::key, 0) : 0, ++i),
   ...);
  if (!missing.empty()) return base::fail(member_error("missing field", missing));
  return record;
}

template <class T, class... Fields>
base::Result<T> read_positional(const base::JsonArray& elements, FieldList<Fields...>) {
  if (elements.size() != sizeof...(Fields)) {
    return base::fail("invalid length " + std::to_string(elements.size()) + ", expected " +
                      std::to_string(sizeof...(Fields)) + " elements");
  }
  T record = ReaderAccess::make<T>();
  std::size_t i = 0;
  base::Status status = base::ok();
  ((status ? (status = read_member<Fields>(record, elements[i++]), 0) : 0), ...);
  if (!status) return base::fail(std::move(status).error());
  return record;
}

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

template <class V>
constexpr std::string_view tag_text(std::string_view tag) {
  if constexpr (Described<V>) {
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
    for (std::string_view tag : {std::string_view("type"), std::string_view("kind")}) {
      std::string_view expected = tag_text<V>(tag);
      if (expected.empty()) continue;
      const base::JsonValue* member = value.find(tag);
      return member != nullptr && member->is_string() && member->as_string() == expected;
    }
    return true;
  } else {
    return false;
  }
}

}  // namespace reader_detail

template <class T>
base::Result<T> read_value(const base::JsonValue& value) {
  using base::JsonValue;
  if constexpr (CustomRead<T>) {
    return read_json_custom(std::type_identity<T>{}, value);
  } else if constexpr (std::is_same_v<T, JsonValue>) {
    return value;
  } else if constexpr (std::is_same_v<T, text::Uuid>) {
    if (!value.is_string()) return base::fail("invalid type: expected a string");
    return base::parse_uuid_v7(value.as_string());
  } else if constexpr (KeyText<T>) {
    if (!value.is_string()) return base::fail("invalid type: expected a string");
    return T::check_pattern(value.as_string());
  } else if constexpr (IsTextMap<T>::value) {
    if (!value.is_object()) return base::fail("invalid type: expected an object");
    T map;
    for (const auto& [name, member] : value.as_object()) {
      auto read = read_value<typename T::mapped_type>(member);
      if (!read) return base::fail(name + ": " + read.error());
      map.insert_or_assign(name, std::move(*read));
    }
    return map;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_bool()) return base::fail("invalid type: expected a boolean");
    return value.as_bool();
  } else if constexpr (std::is_integral_v<T>) {
    if (!value.is_number()) return base::fail("invalid type: expected an integer");
    std::string_view text = value.number_text();
    T number{};
    auto done = std::from_chars(text.data(), text.data() + text.size(), number);
    if (done.ec != std::errc() || done.ptr != text.data() + text.size()) {
      return base::fail("invalid value: expected an integer, found " + std::string(text));
    }
    return number;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) return base::fail("invalid type: expected a number");
    std::string_view text = value.number_text();
    double number = 0;
    auto done = std::from_chars(text.data(), text.data() + text.size(), number);
    if (done.ec != std::errc() || done.ptr != text.data() + text.size()) {
      return base::fail("invalid value: expected a finite number, found " + std::string(text));
    }
    return static_cast<T>(number);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return base::fail("invalid type: expected a string");
    return value.as_string();
  } else if constexpr (ContractEnum<T>) {
    if (!value.is_string()) return base::fail("invalid type: expected a string");
    auto chosen = enum_from_text<T>(value.as_string());
    if (!chosen) return base::fail("unknown variant `" + value.as_string() + "`");
    return *chosen;
  } else if constexpr (reader_detail::IsStdVector<T>::value) {
    if (!value.is_array()) return base::fail("invalid type: expected an array");
    T list;
    list.reserve(value.as_array().size());
    for (std::size_t i = 0; i < value.as_array().size(); ++i) {
      auto element = read_value<typename T::value_type>(value.as_array()[i]);
      if (!element) return base::fail("[" + std::to_string(i) + "]: " + element.error());
      list.push_back(std::move(*element));
    }
    return list;
  } else if constexpr (IsVariant<T>::value) {
    // A union without a tag of its own: the first variant the value can be.
    return [&]<class... Vs>(std::type_identity<std::variant<Vs...>>) -> base::Result<T> {
      std::optional<base::Result<T>> chosen;
      auto try_variant = [&]<class V>(std::type_identity<V>) {
        if (chosen || !reader_detail::matches<V>(value)) return;
        if constexpr (std::is_same_v<V, JsonNull>) {
          chosen = base::Result<T>(T(JsonNull{}));
        } else {
          auto read = read_value<V>(value);
          if (read) {
            chosen.emplace(T(std::move(*read)));
          } else {
            chosen.emplace(std::unexpect, std::move(read).error());
          }
        }
      };
      (try_variant(std::type_identity<Vs>{}), ...);
      if (!chosen) return base::fail("no variant matches the value");
      return std::move(*chosen);
    }(std::type_identity<T>{});
  } else if constexpr (TaggedUnionType<T>) {
    if (!value.is_object()) return base::fail("invalid type: expected an object");
    const JsonValue* tag = value.find(T::tag_key);
    if (tag == nullptr) return base::fail(reader_detail::member_error("missing field", T::tag_key));
    if (!tag->is_string()) {
      return base::fail(std::string(T::tag_key) + ": invalid type: expected a string");
    }
    return [&]<class... Vs>(std::type_identity<std::variant<Vs...>>) -> base::Result<T> {
      std::optional<base::Result<T>> chosen;
      auto try_variant = [&]<class V>(std::type_identity<V>) {
        if (chosen || reader_detail::tag_text<V>(T::tag_key) != tag->as_string()) return;
        auto read = read_value<V>(value);
        if (read) {
          chosen.emplace(T(std::move(*read)));
        } else {
          chosen.emplace(std::unexpect, std::move(read).error());
        }
      };
      (try_variant(std::type_identity<Vs>{}), ...);
      if (!chosen) return base::fail("unknown variant `" + tag->as_string() + "`");
      return std::move(*chosen);
    }(std::type_identity<typename T::Variant>{});
  } else if constexpr (std::is_same_v<T, geom::KernelPoint> || Described<T>) {
    if constexpr (std::is_same_v<T, geom::KernelPoint>) {
      // A point pair [x, y].
      if (value.is_array() && value.as_array().size() == 2) {
        auto x = read_value<std::int64_t>(value.as_array()[0]);
        auto y = read_value<std::int64_t>(value.as_array()[1]);
        if (!x) return base::fail(x.error());
        if (!y) return base::fail(y.error());
        return T{*x, *y};
      }
      return base::fail("invalid type: expected an array of two integers");
    } else {
      if (value.is_object()) return reader_detail::read_object<T>(value.as_object(), FieldsOf<T>{});
      if (value.is_array())
        return reader_detail::read_positional<T>(value.as_array(), FieldsOf<T>{});
      return base::fail("invalid type: expected an object");
    }
  } else {
    static_assert(sizeof(T) == 0, "no reader for this type");
  }
}

}  // namespace pcb::json
