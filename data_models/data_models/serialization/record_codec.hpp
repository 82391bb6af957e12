#pragma once

// The record writer and reader over a field table, for the units that define the entry points of
// a family's records (SERIAL_DEFINE). Every other unit sees only the declarations that
// SERIAL_RECORD makes, so each record's code is compiled once.
//
// The templates here are named by the record and a member's index in its table, never by the
// table's entry types: those spell every key and note, and names built from them would grow with
// the square of a record's size in the symbols and the debug information of the family's unit.

#include <array>
#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/serialization/fields.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/json_text_reader.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace serialization {

namespace codec_detail {

template <class T, std::size_t I>
inline constexpr bool kLiteralAt = LiteralField<FieldAt<T, I>>;

template <class T, std::size_t I>
constexpr std::size_t offset_at() {
  if constexpr (kLiteralAt<T, I>) {
    return std::numeric_limits<std::size_t>::max();
  } else {
    return FieldAt<T, I>::offset;
  }
}

template <class T, std::size_t... I>
constexpr std::array<std::size_t, sizeof...(I)> offsets_of(std::index_sequence<I...>) {
  return {offset_at<T, I>()...};
}

// The offset of each table entry in the record; a literal has none.
template <class T>
inline constexpr auto kOffsets = offsets_of<T>(std::make_index_sequence<kFieldCount<T>>{});

template <class T>
constexpr std::size_t storage_count() {
  std::size_t count = 0;
  for (std::size_t offset : kOffsets<T>) count += offset != std::numeric_limits<std::size_t>::max();
  return count;
}

template <class T>
inline constexpr std::size_t kStored = storage_count<T>();

// The table indices of the stored members, ordered by their offsets in the record, that is in the
// order in which the record declares them.
template <class T>
constexpr std::array<std::size_t, kStored<T>> declaration_order() {
  const auto& offsets = kOffsets<T>;
  std::array<std::size_t, kStored<T>> order{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] == std::numeric_limits<std::size_t>::max()) continue;
    std::size_t at = count++;
    while (at > 0 && offsets[order[at - 1]] > offsets[i]) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = i;
  }
  return order;
}

template <class T>
inline constexpr auto kDeclarationOrder = declaration_order<T>();

template <class T>
constexpr bool offsets_distinct() {
  const auto& order = kDeclarationOrder<T>;
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (kOffsets<T>[order[i - 1]] == kOffsets<T>[order[i]]) return false;
  }
  return true;
}

// Stand-ins for aggregate initialisation probes, never called: one converts to any member type,
// the other only to exactly the type M.
struct AnyMember {
  template <class M>
  operator M&() const&& noexcept;
};
template <class M>
struct ExactMember {
  template <class U>
  requires std::same_as<U, M>
  operator U&() const&& noexcept;
};

template <class T, std::size_t... I>
constexpr bool takes_members(std::index_sequence<I...>) {
  return requires { T{(static_cast<void>(I), AnyMember{})...}; };
}

// The record can be made from the table's members in declaration order, each of exactly the type
// the table gives it.
template <class T, std::size_t... I>
constexpr bool made_from_table(std::index_sequence<I...>) {
  return requires {
    T{ExactMember<MemberType<T, FieldAt<T, kDeclarationOrder<T>[I]>>> {}...};
  };
}

// The table of a record names each of its data members exactly once, with its own type, and lists
// them in ascending byte order of their names. A record with a member more than the table names
// could be made from one initialiser more.
template <class T>
constexpr bool check_table() {
  static_assert(std::is_aggregate_v<T>, "a described record is a plain aggregate");
  static_assert(keys_ascending(FieldsOf<T>{}),
                "field table is not in ascending byte order of its names");
  static_assert(offsets_distinct<T>(), "field table names a data member twice");
  static_assert(!takes_members<T>(std::make_index_sequence<kStored<T> + 1>{}),
                "field table does not name every data member of its record");
  static_assert(made_from_table<T>(std::make_index_sequence<kStored<T>>{}),
                "field table does not follow the members of its record");
  return true;
}

// ---------------------------------------------------------------------------------------------
// Writing.

// Member I of a record: skipped when it is an absent optional or the already written lead tag,
// else framed and written.
template <class T, std::size_t I>
bool write_member(ObjectWriter& object, const T& record, std::string_view lead_tag) {
  using Fd = FieldAt<T, I>;
  if constexpr (kLiteralAt<T, I>) {
    if (!lead_tag.empty() && Fd::key == lead_tag) return true;
    return object.plain_member(Fd::key) && object.writer().plain_string(Fd::text);
  } else {
    const auto& value = record.*(Fd::member);
    bool written;
    if constexpr (IsOptional<MemberType<T, Fd>>::value) {
      if (!value.has_value()) return true;
      if (!object.plain_member(Fd::key)) return false;
      written = write_value(object.writer(), *value);
    } else {
      if (!object.plain_member(Fd::key)) return false;
      written = write_value(object.writer(), value);
    }
    if (!written) object.writer().locate(Fd::key);
    return written;
  }
}

// The literal member named `lead_tag`, written before all others (the tag of a union variant).
template <class T, std::size_t I>
bool write_lead(ObjectWriter& object, std::string_view lead_tag) {
  if constexpr (kLiteralAt<T, I>) {
    using Fd = FieldAt<T, I>;
    if (Fd::key == lead_tag) {
      return object.plain_member(Fd::key) && object.writer().plain_string(Fd::text);
    }
  }
  return true;
}

template <class T, std::size_t... I>
bool write_fields(JsonWriter& w, const T& record, std::string_view lead_tag,
                  std::index_sequence<I...>) {
  if (!w.raw('{')) return false;
  ObjectWriter object(w);
  if (!lead_tag.empty() && !(write_lead<T, I>(object, lead_tag) && ...)) return false;
  return (write_member<T, I>(object, record, lead_tag) && ...) && w.raw('}');
}

// ---------------------------------------------------------------------------------------------
// Reading.

// Where the value of member I waits until the record is made: a literal has none, an optional
// member is its own slot, a required one waits in an optional.
template <class T, std::size_t I, bool Literal = kLiteralAt<T, I>>
struct SlotOf {
  using type = std::monostate;
};
template <class T, std::size_t I>
struct SlotOf<T, I, false> {
  using M = MemberType<T, FieldAt<T, I>>;
  using type = std::conditional_t<IsOptional<M>::value, M, std::optional<M>>;
};

template <class T, std::size_t I>
struct SlotLeaf {
  typename SlotOf<T, I>::type value;
};

template <class T, class Sequence>
struct SlotsOf;
template <class T, std::size_t... I>
struct SlotsOf<T, std::index_sequence<I...>> : SlotLeaf<T, I>... {};

// The waiting values of all members of a record.
template <class T>
struct Slots : SlotsOf<T, std::make_index_sequence<kFieldCount<T>>> {};

template <std::size_t I, class T>
auto& slot(Slots<T>& slots) {
  return static_cast<SlotLeaf<T, I>&>(slots).value;
}

template <class T, std::size_t I>
constexpr bool is_required() {
  if constexpr (kLiteralAt<T, I>) {
    return true;
  } else {
    return !IsOptional<MemberType<T, FieldAt<T, I>>>::value;
  }
}

// The declared bound of member I's scalar, checked when the family checks bounds.
template <class T, std::size_t I, class V>
base::Status check_bound(const V& value) {
  constexpr ScalarKind kind = FieldAt<T, I>::note.scalar;
  if constexpr (!family_policy<T>().check_scalar_bounds) {
    return base::ok();
  } else if constexpr (std::is_integral_v<V> && (kind == ScalarKind::positive_int64 ||
                                                 kind == ScalarKind::positive_coordinate_int64)) {
    if (value <= 0) return base::fail("value must be positive");
  } else if constexpr (std::is_integral_v<V> && kind == ScalarKind::nonnegative_int64) {
    if (value < 0) return base::fail("value must be nonnegative");
  } else if constexpr (std::is_floating_point_v<V> && kind == ScalarKind::positive_finite_float64) {
    if (!(value > 0)) return base::fail("value must be finite and positive");
  }
  return base::ok();
}

// Whether a null given for member I leaves it absent (the family's rule for optional members).
template <class T, std::size_t I>
constexpr bool null_leaves_absent() {
  if constexpr (kLiteralAt<T, I>) {
    return false;
  } else {
    return IsOptional<MemberType<T, FieldAt<T, I>>>::value &&
           family_policy<T>().null_optional_is_absent;
  }
}

// Reads the value of member I into its slot (the exact road).
template <class T, std::size_t I>
base::Status read_at(Slots<T>& slots, const base::JsonValue& value) {
  using Fd = FieldAt<T, I>;
  if constexpr (kLiteralAt<T, I>) {
    return read_literal(value, Fd::text);
  } else {
    if constexpr (null_leaves_absent<T, I>()) {
      if (value.is_null()) return base::ok();
    }
    auto& held = slot<I>(slots);
    using Held = typename std::remove_reference_t<decltype(held)>::value_type;
    auto read = read_value<Held>(value);
    if (!read) return base::fail(std::move(read).error());
    TARN_TRY_STATUS((check_bound<T, I>(*read)));
    held.emplace(std::move(*read));
    return base::ok();
  }
}

// Reads the value of member I into its slot (the direct road): false where the exact road would
// refuse the value or read it in a form this road leaves to it.
template <class T, std::size_t I>
bool read_text_at(Slots<T>& slots, TextReader& reader) {
  using Fd = FieldAt<T, I>;
  if constexpr (kLiteralAt<T, I>) {
    return reader.match_string(Fd::text);
  } else {
    if constexpr (null_leaves_absent<T, I>()) {
      if (reader.peek() == 'n') return reader.read_null();
    }
    auto& held = slot<I>(slots);
    using Held = typename std::remove_reference_t<decltype(held)>::value_type;
    auto read = read_text_value<Held>(reader);
    if (!read || !check_bound<T, I>(*read)) return false;
    held.emplace(std::move(*read));
    return true;
  }
}

template <class T>
using SlotReader = base::Status (*)(Slots<T>&, const base::JsonValue&);
template <class T>
using TextSlotReader = bool (*)(Slots<T>&, TextReader&);

template <class T, std::size_t... I>
constexpr std::array<SlotReader<T>, sizeof...(I)> readers_of(std::index_sequence<I...>) {
  return {&read_at<T, I>...};
}

template <class T, std::size_t... I>
constexpr std::array<TextSlotReader<T>, sizeof...(I)> text_readers_of(std::index_sequence<I...>) {
  return {&read_text_at<T, I>...};
}

template <class T, std::size_t... I>
constexpr std::array<bool, sizeof...(I)> required_of(std::index_sequence<I...>) {
  return {is_required<T, I>()...};
}

template <class T>
inline constexpr auto kReaders = readers_of<T>(std::make_index_sequence<kFieldCount<T>>{});
template <class T>
inline constexpr auto kTextReaders = text_readers_of<T>(std::make_index_sequence<kFieldCount<T>>{});
template <class T>
inline constexpr auto kRequired = required_of<T>(std::make_index_sequence<kFieldCount<T>>{});

// The value of table member I as the record takes it.
template <class T, std::size_t I>
auto take(Slots<T>& slots) {
  auto& held = slot<I>(slots);
  if constexpr (IsOptional<MemberType<T, FieldAt<T, I>>>::value) {
    return std::move(held);
  } else {
    return std::move(*held);
  }
}

// The record made from its members, in its declaration order.
template <class T, std::size_t... I>
T make(Slots<T>& slots, std::index_sequence<I...>) {
  return T{take<T, kDeclarationOrder<T>[I]>(slots)...};
}

template <class T>
inline constexpr std::string_view kName = serial_name(std::type_identity<T>{});

// Members in document order, each name judged before its value; the first required member in
// table order that was not met is reported after the last member.
template <class T>
base::Result<T> read_object(const base::JsonObject& members) {
  constexpr std::size_t kCount = kFieldCount<T>;
  Slots<T> slots;
  std::array<bool, kCount> seen{};
  for (const auto& [name, member] : members) {
    const std::size_t index = find_key(kKeys<T>, name);
    if (index == kCount) return base::fail(unknown_field(name, kKeys<T>));
    if (seen[index]) return base::fail(duplicate_field(name));
    seen[index] = true;
    TARN_TRY_STATUS(kReaders<T>[index](slots, member));
  }
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kRequired<T>[i] && !seen[i]) return base::fail(missing_field(kKeys<T>[i]));
  }
  return make<T>(slots, std::make_index_sequence<kStored<T>>{});
}

// Element i is member i of the table. An array that ends before a required member fails there;
// optional members it does not reach are absent; elements beyond the table fail after all members
// were read.
template <class T>
base::Result<T> read_positional(const base::JsonArray& elements) {
  constexpr std::size_t kCount = kFieldCount<T>;
  Slots<T> slots;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (i < elements.size()) {
      TARN_TRY_STATUS(kReaders<T>[i](slots, elements[i]));
    } else if (kRequired<T>[i]) {
      return base::fail(invalid_length(i, struct_with_elements(kName<T>, kCount)));
    }
  }
  if (elements.size() > kCount) {
    if (current_road() != Road::document) {
      return base::fail(surplus_elements(elements.size(), kCount));
    }
    return base::fail(invalid_length(elements.size(), kFewerElements));
  }
  return make<T>(slots, std::make_index_sequence<kStored<T>>{});
}

// "struct variant Union::Variant", the expectation of a variant's record.
inline std::string variant_expecting(const VariantBody& body) {
  std::string out = "struct variant ";
  out.append(body.union_name);
  out.append("::");
  out.append(body.variant_name);
  return out;
}

// A variant's members are its record's table without the tag member, in the same order.
template <class T>
std::vector<std::string_view> keys_without(std::size_t tag) {
  std::vector<std::string_view> keys;
  keys.reserve(kFieldCount<T>);
  for (std::size_t i = 0; i < kFieldCount<T>; ++i) {
    if (i != tag) keys.push_back(kKeys<T>[i]);
  }
  return keys;
}

// The variant's record from the union's members: as read_object, with the tag member passed over
// and left out of the member list.
template <class T>
base::Result<T> read_variant_object(const base::JsonObject& members, std::size_t tag) {
  constexpr std::size_t kCount = kFieldCount<T>;
  Slots<T> slots;
  std::array<bool, kCount> seen{};
  for (const auto& [name, member] : members) {
    const std::size_t index = find_key(kKeys<T>, name);
    if (index == kCount) return base::fail(unknown_field(name, keys_without<T>(tag)));
    if (index == tag) continue;
    if (seen[index]) return base::fail(duplicate_field(name));
    seen[index] = true;
    TARN_TRY_STATUS(kReaders<T>[index](slots, member));
  }
  for (std::size_t i = 0; i < kCount; ++i) {
    if (i != tag && kRequired<T>[i] && !seen[i]) return base::fail(missing_field(kKeys<T>[i]));
  }
  return make<T>(slots, std::make_index_sequence<kStored<T>>{});
}

// The variant's record from the elements after the tag: element j is member j of the table
// without the tag.
template <class T>
base::Result<T> read_variant_positional(const VariantBody& body, std::size_t tag) {
  constexpr std::size_t kCount = kFieldCount<T>;
  const std::size_t members = tag < kCount ? kCount - 1 : kCount;
  Slots<T> slots;
  std::size_t element = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (i == tag) continue;
    if (element < body.elements.size()) {
      TARN_TRY_STATUS(kReaders<T>[i](slots, body.elements[element]));
    } else if (kRequired<T>[i]) {
      return base::fail(invalid_length(element, variant_expecting(body) + " with " +
                                                    std::to_string(members) +
                                                    (members == 1 ? " element" : " elements")));
    }
    ++element;
  }
  if (body.elements.size() > members) {
    return base::fail(surplus_elements(body.elements.size(), members));
  }
  return make<T>(slots, std::make_index_sequence<kStored<T>>{});
}

// The direct road reads a record from its object form, members in any order.
template <class T>
std::optional<T> read_text_object(TextReader& reader) {
  constexpr std::size_t kCount = kFieldCount<T>;
  if (!reader.begin_object()) return std::nullopt;
  Slots<T> slots;
  std::array<bool, kCount> seen{};
  // The writer writes members in table order, so the member after the last one is tried first.
  std::size_t next = 0;
  for (bool first = true;; first = false) {
    std::size_t index = next;
    if (next >= kCount || !reader.match_member(first, kKeys<T>[next])) {
      std::string_view name;
      const TextReader::Step step = reader.next_member(first, name);
      if (step == TextReader::Step::end) break;
      if (step == TextReader::Step::fault) return std::nullopt;
      index = find_key_after(kKeys<T>, next, name);
    }
    // An unknown member, or one given twice, is the exact road's to judge.
    if (index == kCount || seen[index]) return std::nullopt;
    seen[index] = true;
    next = index + 1;
    if (!kTextReaders<T>[index](slots, reader)) return std::nullopt;
  }
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kRequired<T>[i] && !seen[i]) return std::nullopt;
  }
  return make<T>(slots, std::make_index_sequence<kStored<T>>{});
}

}  // namespace codec_detail

// Writes a described record. With a non-empty `lead_tag`, the literal member of that name is
// written first and skipped at its own place (the variant of a tagged union).
template <class T>
bool write_record(JsonWriter& w, const T& record, std::string_view lead_tag) {
  static_assert(codec_detail::check_table<T>());
  return codec_detail::write_fields(w, record, lead_tag,
                                    std::make_index_sequence<kFieldCount<T>>{});
}

template <class T>
base::Result<T> read_record(const base::JsonValue& value) {
  static_assert(codec_detail::check_table<T>());
  if (value.is_object()) return codec_detail::read_object<T>(value.as_object());
  if (value.is_array()) return codec_detail::read_positional<T>(value.as_array());
  return base::fail(invalid_type(value, "struct " + std::string(codec_detail::kName<T>)));
}

template <class V>
base::Result<V> read_variant_record(const VariantBody& body) {
  static_assert(codec_detail::check_table<V>());
  const std::size_t tag = find_key(kKeys<V>, body.tag);
  if (body.members != nullptr) return codec_detail::read_variant_object<V>(*body.members, tag);
  return codec_detail::read_variant_positional<V>(body, tag);
}

template <class T>
std::optional<T> read_text_record(TextReader& reader) {
  return codec_detail::read_text_object<T>(reader);
}

}  // namespace serialization

// Defines the two entry points of a record declared with SERIAL_RECORD, inside the record's
// namespace, in the one unit of its family that compiles them.
#define SERIAL_DEFINE(Type)                                                                     \
  bool serial_write(::serialization::JsonWriter& writer, const Type& value,                     \
                    std::string_view lead_tag) {                                                \
    return ::serialization::write_record(writer, value, lead_tag);                              \
  }                                                                                             \
  ::base::Result<Type> serial_read(std::type_identity<Type>, const ::base::JsonValue& value) {  \
    return ::serialization::read_record<Type>(value);                                           \
  }                                                                                             \
  ::base::Result<std::vector<Type>> serial_read_list(std::type_identity<std::vector<Type>>,     \
                                                     const ::base::JsonValue& value) {          \
    return ::serialization::reader_detail::read_list<std::vector<Type>>(value);                 \
  }                                                                                             \
  std::optional<Type> serial_read_text(std::type_identity<Type>,                                \
                                       ::serialization::TextReader& reader) {                   \
    return ::serialization::read_text_record<Type>(reader);                                     \
  }                                                                                             \
  std::optional<std::vector<Type>> serial_read_text_list(std::type_identity<std::vector<Type>>, \
                                                         ::serialization::TextReader& reader) { \
    return ::serialization::text_detail::read_list<std::vector<Type>>(reader);                  \
  }

// Defines the entry points of a union alias declared with SERIAL_UNION, inside the namespace of
// the declaration, in the one unit of its family that compiles them.
#define SERIAL_DEFINE_UNION(Alias)                                                                \
  ::base::Result<Alias> serial_read_custom(std::type_identity<Alias>,                             \
                                           const ::base::JsonValue& value) {                      \
    return ::serialization::read_union<Alias>(value);                                             \
  }                                                                                               \
  bool serial_write_custom(::serialization::JsonWriter& writer, const Alias& value) {             \
    return ::serialization::write_union(writer, value);                                           \
  }                                                                                               \
  ::base::Result<std::vector<Alias>> serial_read_list(std::type_identity<std::vector<Alias>>,     \
                                                      const ::base::JsonValue& value) {           \
    return ::serialization::reader_detail::read_list<std::vector<Alias>>(value);                  \
  }                                                                                               \
  std::optional<Alias> serial_read_text_custom(std::type_identity<Alias>,                         \
                                               ::serialization::TextReader& reader) {             \
    return ::serialization::read_text_union<Alias>(reader);                                       \
  }                                                                                               \
  std::optional<std::vector<Alias>> serial_read_text_list(std::type_identity<std::vector<Alias>>, \
                                                          ::serialization::TextReader& reader) {  \
    return ::serialization::text_detail::read_list<std::vector<Alias>>(reader);                   \
  }
