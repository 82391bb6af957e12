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
#include "data_models/data_models/serialization/buffered_content.hpp"
#include "data_models/data_models/serialization/fields.hpp"
#include "data_models/data_models/serialization/read_errors.hpp"

// The strict reader over the same field tables as the writer, from an in-memory JSON value (the
// exact road). A record is read from an object, members in any order, or from an array, member i
// at place i of its table. An unknown, missing or repeated member, a wrong literal, an enumeration
// name outside its table or a value of the wrong kind ends the read with one message in the forms
// of read_errors.hpp, passed up unchanged: no member path or index is added. Enumerations and
// literals are read from a string or from an object whose one member names them and holds null.
// A union tagged by a member of its own object is read by that tag wherever it stands, or from an
// array whose first element is the tag; its variant is then read as buffered content
// (buffered_content.hpp). A union without a tag tries its variants in order and takes the first
// that reads.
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
// A number written as an integer within the signed 64-bit range; any other number is "invalid
// number", any other kind "invalid type: ..., expected i64".
base::Result<std::int64_t> read_int64(const base::JsonValue& value);
base::Result<std::uint64_t> read_uint64(const base::JsonValue& value);
// Any number whose nearest double is finite.
base::Result<double> read_double(const base::JsonValue& value);
base::Result<std::string> read_string(const base::JsonValue& value);
base::Result<base::UuidV7> read_uuid(const base::JsonValue& value);
// The text of a string value, or the wrong-kind error against "a string".
base::Result<std::string_view> read_text(const base::JsonValue& value);
// The index of the row named by the value: a string, or an object whose one member is the name
// and holds null.
base::Result<std::size_t> read_enum_index(const base::JsonValue& value,
                                          std::span<const EnumRow> rows);
// A literal member: the literal as a string, or the object naming it.
base::Status read_literal(const base::JsonValue& value, std::string_view literal);

// The index of `name` among keys in ascending byte order, or keys.size() when it is none of them.
std::size_t find_key(std::span<const std::string_view> keys, std::string_view name);
// The same, looking first at the few keys from `hint` on: members written in table order with
// some left out are found there.
std::size_t find_key_after(std::span<const std::string_view> keys, std::size_t hint,
                           std::string_view name);

// The body of a tagged union's variant: the union's members, the tag among them and passed over
// (object form), or the elements after the tag (positional form).
struct VariantBody {
  const base::JsonObject* members = nullptr;
  std::span<const base::JsonValue> elements;
  std::string_view tag;
  std::string_view union_name;
  std::string_view variant_name;
};

// Reads the variant's record from its body, judged without the tag member (record_codec.hpp).
template <class V>
base::Result<V> read_variant_record(const VariantBody& body);

namespace reader_detail {

// The literal text of the member named `tag` of a field table, empty when it has none.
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

// The name of a union in messages: the contract catalog's name of its alias.
template <class T>
constexpr std::string_view union_name() {
  static_assert(CatalogNamedUnion<T>, "a union read from JSON is named in the catalog");
  return CatalogUnion<T>::name;
}

// Reads the value as alternative V of the union T.
template <class T, class V>
base::Result<T> read_alternative(const base::JsonValue& value) {
  auto read = read_value<V>(value);
  if (!read) return base::fail(std::move(read).error());
  return base::Result<T>(std::in_place, std::in_place_type<V>, std::move(*read));
}

template <class T, class... Vs>
constexpr auto alternative_readers(std::type_identity<std::variant<Vs...>>) {
  using Reader = base::Result<T> (*)(const base::JsonValue&);
  return std::array<Reader, sizeof...(Vs)>{&read_alternative<T, Vs>...};
}

template <class T, class... Vs>
constexpr auto alternative_tags(std::type_identity<std::variant<Vs...>>, std::string_view tag) {
  return std::array<std::string_view, sizeof...(Vs)>{tag_text<Vs>(tag)...};
}

// A nullable value: null is the explicit null, anything else is read as the value.
template <class T>
base::Result<T> read_nullable(const base::JsonValue& value) {
  using Value = typename IsNullable<T>::value_type;
  if (value.is_null()) return base::Result<T>(std::in_place, std::in_place_type<JsonNull>);
  auto read = read_value<Value>(value);
  if (!read) return base::fail(std::move(read).error());
  return base::Result<T>(std::in_place, std::in_place_type<Value>, std::move(*read));
}

// A union without a tag of its own: each variant in turn, the first that reads; the variants'
// own messages are not shown.
template <class T>
base::Result<T> read_untagged(const base::JsonValue& value) {
  static constexpr auto kReaders = alternative_readers<T>(std::type_identity<T>{});
  // Inside buffered content the trials read the content by reference, which is stricter about
  // enumeration payloads than a variant's own members.
  RoadScope road(current_road() == Road::document ? Road::document : Road::trial);
  for (const auto& reader : kReaders) {
    auto read = reader(value);
    if (read) return read;
  }
  return base::fail(no_variant_matched(union_name<T>()));
}

// The alternative of the union T that the variant row I stands for.
template <class T, std::size_t I>
using RowAlternative =
    std::variant_alternative_t<UnionVariants<T>::rows[I].alternative, typename T::Variant>;

template <class T, std::size_t I>
base::Result<T> read_variant_row(const VariantBody& body) {
  using V = RowAlternative<T, I>;
  auto read = read_variant_record<V>(body);
  if (!read) return base::fail(std::move(read).error());
  return base::Result<T>(std::in_place, std::move(*read));
}

template <class T, std::size_t... I>
constexpr auto variant_row_readers(std::index_sequence<I...>) {
  using Reader = base::Result<T> (*)(const VariantBody&);
  return std::array<Reader, sizeof...(I)>{&read_variant_row<T, I>...};
}

template <class T, std::size_t... I>
constexpr auto variant_row_tags(std::index_sequence<I...>) {
  return std::array<std::string_view, sizeof...(I)>{tag_text<RowAlternative<T, I>>(T::tag_key)...};
}

template <class T>
using VariantRows = std::make_index_sequence<UnionVariants<T>::rows.size()>;

// The tag of a union of the document: a string naming one of the tag texts.
base::Result<std::size_t> document_tag(const base::JsonValue& value,
                                       std::span<const std::string_view> tags);
// The tag of a union inside buffered content: also the index of a tag text as an unsigned
// integer.
base::Result<std::size_t> buffered_tag(const base::JsonValue& value,
                                       std::span<const std::string_view> tags);
// A union given as a number: a number kept as text reads as an object without the tag; any other
// number is of the wrong kind.
std::string union_number_refusal(std::string_view text, std::string_view tag,
                                 std::string_view union_name);

// A union tagged by a member of its own object, wherever the tag stands, or given as an array
// whose first element is the tag. Read from the document, every other member is first taken as
// buffered content (an integer beyond 64 bits fails there, after a tag before it and before a
// tag after it), and the variant is then read on the buffered road; inside buffered content the
// tag may also be given by its index.
template <class T>
base::Result<T> read_tagged(const base::JsonValue& value) {
  static_assert(NamedVariants<T>, "a tagged union names its variants for its messages");
  static constexpr auto kReaders = variant_row_readers<T>(VariantRows<T>{});
  static constexpr auto kTags = variant_row_tags<T>(VariantRows<T>{});
  constexpr std::string_view kTag = T::tag_key;
  const bool document = current_road() == Road::document;
  const auto read_tag = [&](const base::JsonValue& tag) {
    return document ? document_tag(tag, kTags) : buffered_tag(tag, kTags);
  };
  VariantBody body{.members = nullptr,
                   .elements = {},
                   .tag = kTag,
                   .union_name = union_name<T>(),
                   .variant_name = {}};
  std::size_t index = 0;
  if (value.is_object()) {
    bool found = false;
    for (const auto& [name, member] : value.as_object()) {
      if (name == kTag) {
        if (found) return base::fail(duplicate_field(kTag));
        auto tag = read_tag(member);
        if (!tag) return base::fail(std::move(tag).error());
        index = *tag;
        found = true;
      } else if (document) {
        if (auto refusal = wide_integer_in(member)) return base::fail(std::move(*refusal));
      }
    }
    if (!found) return base::fail(missing_field(kTag));
    body.members = &value.as_object();
  } else if (value.is_array()) {
    const base::JsonArray& elements = value.as_array();
    if (elements.empty()) return base::fail(missing_field(kTag));
    auto tag = read_tag(elements.front());
    if (!tag) return base::fail(std::move(tag).error());
    index = *tag;
    body.elements = std::span<const base::JsonValue>(elements).subspan(1);
    if (document) {
      for (const base::JsonValue& element : body.elements) {
        if (auto refusal = wide_integer_in(element)) return base::fail(std::move(*refusal));
      }
    }
  } else if (value.is_number()) {
    return base::fail(union_number_refusal(value.number_text(), kTag, union_name<T>()));
  } else {
    return base::fail(
        invalid_type(value, "internally tagged enum " + std::string(union_name<T>())));
  }
  body.variant_name = UnionVariants<T>::rows[index].name;
  RoadScope road(document ? Road::buffered : current_road());
  return kReaders[index](body);
}

template <class T>
base::Result<T> read_list(const base::JsonValue& value) {
  if (!value.is_array()) return base::fail(invalid_type(value, "a sequence"));
  const base::JsonArray& elements = value.as_array();
  T list;
  list.reserve(elements.size());
  for (const base::JsonValue& element : elements) {
    auto read = read_value<typename T::value_type>(element);
    if (!read) return base::fail(std::move(read).error());
    list.push_back(std::move(*read));
  }
  return list;
}

template <class T>
base::Result<T> read_text_map(const base::JsonValue& value) {
  if (!value.is_object()) return base::fail(invalid_type(value, "a map"));
  T map;
  for (const auto& [name, member] : value.as_object()) {
    auto read = read_value<typename T::mapped_type>(member);
    if (!read) return base::fail(std::move(read).error());
    map.insert_or_assign(name, std::move(*read));
  }
  return map;
}

template <class T>
base::Result<T> read_integer(const base::JsonValue& value) {
  if constexpr (std::is_same_v<T, std::int64_t>) {
    return read_int64(value);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return read_uint64(value);
  } else {
    using Wide = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;
    auto wide = read_integer<Wide>(value);
    if (!wide) return base::fail(std::move(wide).error());
    if (!std::in_range<T>(*wide)) return base::fail(std::string(kInvalidNumber));
    return static_cast<T>(*wide);
  }
}

}  // namespace reader_detail

// A union by its own rules: a tagged union by its tag, a nullable value by null, any other by the
// first variant the value can be.
template <class T>
base::Result<T> read_union(const base::JsonValue& value) {
  if constexpr (TaggedUnionType<T>) {
    return reader_detail::read_tagged<T>(value);
  } else if constexpr (IsNullable<T>::value) {
    return reader_detail::read_nullable<T>(value);
  } else {
    return reader_detail::read_untagged<T>(value);
  }
}

template <class T>
base::Result<T> read_value(const base::JsonValue& value) {
  if constexpr (CustomRead<T>) {
    return serial_read_custom(std::type_identity<T>{}, value);
  } else if constexpr (std::is_same_v<T, base::JsonValue>) {
    if (current_road() != Road::document) return rebuild_json_value(value);
    return value;
  } else if constexpr (std::is_same_v<T, base::UuidV7>) {
    return read_uuid(value);
  } else if constexpr (KeyText<T>) {
    if constexpr (requires { T::kNullFound; }) {
      if (value.is_null()) return base::fail(invalid_type(T::kNullFound, "a string"));
    }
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
  } else if constexpr (IsVariant<T>::value || TaggedUnionType<T>) {
    return read_union<T>(value);
  } else if constexpr (Described<T>) {
    return serial_read(std::type_identity<T>{}, value);
  } else {
    static_assert(sizeof(T) == 0, "no reader for this type");
  }
}

}  // namespace serialization
