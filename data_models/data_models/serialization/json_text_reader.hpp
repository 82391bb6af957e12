#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/uuid_v7.hpp"
#include "data_models/data_models/serialization/buffered_content.hpp"
#include "data_models/data_models/serialization/fields.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/number_text.hpp"
#include "data_models/data_models/serialization/text_reader.hpp"

// The direct road of the reader: contract values read straight from JSON text through a
// TextReader, over the same field tables as the exact road of json_reader.hpp. It gives a value
// only where the exact road would give the very same value, and nothing (no message) anywhere
// else; the caller then reads the text on the exact road, which names the fault or reads the forms
// this road leaves to it.
namespace serialization {

template <class T>
std::optional<T> read_text_value(TextReader& reader);

// Customisation point beside serial_read_custom: `serial_read_text_custom(std::type_identity<T>,
// TextReader&)`, found by argument-dependent lookup.
template <class T>
concept CustomTextRead = requires(TextReader& r) {
  { serial_read_text_custom(std::type_identity<T>{}, r) } -> std::same_as<std::optional<T>>;
};

namespace text_detail {

// The index of the row whose text the string names.
template <class E>
std::optional<E> read_enum(TextReader& r) {
  std::string_view text;
  if (!r.read_string(text)) return std::nullopt;
  const auto rows = enum_rows<E>();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].text == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <class T>
std::optional<T> read_integer(TextReader& r) {
  if constexpr (std::is_same_v<T, std::int64_t>) {
    std::int64_t number = 0;
    if (!r.read_int64(number)) return std::nullopt;
    return number;
  } else if constexpr (std::is_signed_v<T>) {
    std::int64_t number = 0;
    if (!r.read_int64(number) || !std::in_range<T>(number)) return std::nullopt;
    return static_cast<T>(number);
  } else {
    std::string_view token;
    if (!r.read_number(token)) return std::nullopt;
    auto number = uint64_from_text(token);
    if (!number || !std::in_range<T>(*number)) return std::nullopt;
    return static_cast<T>(*number);
  }
}

enum class ListEnd : std::uint8_t { closed, fault, full };

// Reads elements of an open array into `list` until the array closes, an element fails, or
// `list` holds `limit` elements. The array was opened at `start` in the text.
template <class L>
ListEnd read_elements(TextReader& r, L& list, bool first, std::size_t start, std::size_t limit) {
  using Element = typename L::value_type;
  // A long list of large records takes its storage once instead of growing into it: after the
  // first elements the rest are counted and room is made for all. Counting passes over the
  // rest of the list's text, so it is done only where the records take at least half as many
  // bytes as their text: records that hold most of their text in lists of their own (paths of
  // many points) grow instead.
  constexpr std::size_t kGrownElements = (std::size_t{256} << 10) / sizeof(Element);
  for (;; first = false) {
    if (list.size() == limit) return ListEnd::full;
    if constexpr (sizeof(Element) >= 64) {
      if (list.size() == kGrownElements &&
          2 * kGrownElements * sizeof(Element) >= r.offset() - start) {
        if (auto rest = r.remaining_elements()) list.reserve(list.size() + *rest);
      }
    }
    const TextReader::Step step = r.next_element(first);
    if (step == TextReader::Step::end) return ListEnd::closed;
    if (step == TextReader::Step::fault) return ListEnd::fault;
    auto element = read_text_value<Element>(r);
    if (!element) return ListEnd::fault;
    list.push_back(std::move(*element));
  }
}

// Elements of a short list gathered before the list is made, kept from list to list so that a
// list of small elements (points, segments, identities) takes its storage once, at its size.
template <class L>
struct ListScratch {
  L items;
  bool busy = false;
};

template <class L>
std::optional<L> read_list(TextReader& r) {
  using Element = typename L::value_type;
  constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
  const std::size_t start = r.offset();
  if (!r.begin_array()) return std::nullopt;
  L list;
  if constexpr (sizeof(Element) < 64 && std::is_nothrow_move_constructible_v<Element>) {
    constexpr std::size_t kShort = (std::size_t{64} << 10) / sizeof(Element);
    thread_local ListScratch<L> scratch;
    // A list of the same elements nested inside one of them grows on its own.
    if (!scratch.busy) {
      scratch.busy = true;
      const ListEnd end = read_elements(r, scratch.items, true, start, kShort);
      // A list longer than the scratch grows in place from there on.
      if (end == ListEnd::full) list.reserve(2 * kShort);
      if (end != ListEnd::fault) {
        list.assign(std::make_move_iterator(scratch.items.begin()),
                    std::make_move_iterator(scratch.items.end()));
      }
      scratch.items.clear();
      scratch.busy = false;
      if (end == ListEnd::fault) return std::nullopt;
      if (end == ListEnd::closed) return list;
      if (read_elements(r, list, false, start, kNoLimit) != ListEnd::closed) return std::nullopt;
      return list;
    }
  }
  if (read_elements(r, list, true, start, kNoLimit) != ListEnd::closed) return std::nullopt;
  return list;
}

template <class M>
std::optional<M> read_text_map(TextReader& r) {
  if (!r.begin_object()) return std::nullopt;
  M map;
  for (bool first = true;; first = false) {
    std::string_view found;
    const TextReader::Step step = r.next_member(first, found);
    if (step == TextReader::Step::end) return map;
    if (step == TextReader::Step::fault) return std::nullopt;
    std::string name(found);
    auto value = read_text_value<typename M::mapped_type>(r);
    if (!value) return std::nullopt;
    // A name given twice keeps its last value, as the document value does.
    map.insert_or_assign(std::move(name), std::move(*value));
  }
}

// The member of a record's object that tells its variant apart: "type" or "kind".
template <class V>
constexpr std::string_view discriminator() {
  if constexpr (!reader_detail::kTypeTag<V>.empty()) {
    return "type";
  } else if constexpr (!reader_detail::kKindTag<V>.empty()) {
    return "kind";
  } else {
    return {};
  }
}

// Whether an alternative of an untagged union is the one the exact road would take: yes, no, or
// unknown when this road cannot tell (the exact road then decides).
enum class Fit : std::uint8_t { no, yes, unknown };

template <class V>
Fit alternative_fits(TextReader& r, char next);

// A union nested as an alternative fits where one of its own alternatives does.
template <class... Vs>
Fit any_alternative_fits(TextReader& r, char next, std::type_identity<std::variant<Vs...>>) {
  Fit fits = Fit::no;
  (
      [&] {
        if (fits == Fit::yes) return;
        const Fit one = alternative_fits<Vs>(r, next);
        if (one == Fit::unknown) {
          fits = Fit::unknown;
        } else if (one == Fit::yes && fits == Fit::no) {
          fits = Fit::yes;
        }
      }(),
      ...);
  return fits;
}

// A string fits a text, an object a map, an object whose literal names the record a record.
template <class V>
Fit alternative_fits(TextReader& r, char next) {
  const auto fit = [](bool yes) { return yes ? Fit::yes : Fit::no; };
  if constexpr (std::is_same_v<V, std::string>) {
    return fit(next == '"');
  } else if constexpr (IsTextMap<V>::value) {
    return fit(next == '{');
  } else if constexpr (IsVariant<V>::value && !IsNullable<V>::value) {
    return any_alternative_fits(r, next, std::type_identity<V>{});
  } else if constexpr (Described<V>) {
    if constexpr (discriminator<V>().empty()) {
      return Fit::unknown;
    } else {
      if (next != '{') return Fit::no;
      auto literal = r.find_string_member(discriminator<V>());
      if (!literal) return Fit::unknown;
      return fit(*literal == reader_detail::tag_text<V>(discriminator<V>()));
    }
  } else {
    return Fit::unknown;
  }
}

template <class T, class V>
std::optional<T> read_alternative(TextReader& r) {
  auto read = read_text_value<V>(r);
  if (!read) return std::nullopt;
  return T(std::in_place_type<V>, std::move(*read));
}

// A record whose only member is its literal ("kind" of a line segment).
template <class V>
constexpr bool kLiteralOnly = [] {
  if constexpr (Described<V>) {
    return kFieldCount<V> == 1 && !discriminator<V>().empty();
  } else {
    return false;
  }
}();

template <class V>
constexpr bool kDiscriminated = [] {
  if constexpr (Described<V>) {
    return !discriminator<V>().empty();
  } else {
    return false;
  }
}();

template <class... Vs>
using FirstOf = std::tuple_element_t<0, std::tuple<Vs...>>;

// Whether the record has a member of that name.
template <class V>
bool has_key(std::string_view name) {
  return find_key(kKeys<V>, name) != kFieldCount<V>;
}

// Every alternative is a record told apart by the same member.
template <class... Vs>
constexpr bool shared_discriminator() {
  if constexpr (sizeof...(Vs) < 2 || !(kDiscriminated<Vs> && ...)) {
    return false;
  } else {
    return ((discriminator<Vs>() == discriminator<FirstOf<Vs...>>()) && ...);
  }
}
template <class... Vs>
inline constexpr bool kSharedDiscriminator = shared_discriminator<Vs...>();

// A union without a tag: the first alternative whose form fits is the one the exact road would
// read first with success, provided it reads here too.
template <class T, class... Vs>
std::optional<T> read_untagged(TextReader& r, std::type_identity<std::variant<Vs...>>) {
  // Where every alternative is told by its own literal, an object holding nothing but one of
  // them is that alternative.
  if constexpr ((kDiscriminated<Vs> && ...) && (kLiteralOnly<Vs> || ...)) {
    std::optional<T> matched;
    (
        [&] {
          if constexpr (kLiteralOnly<Vs>) {
            if (!matched &&
                r.match_tag_only_object(discriminator<Vs>(),
                                        reader_detail::tag_text<Vs>(discriminator<Vs>()))) {
              matched.emplace(std::in_place_type<Vs>);
            }
          }
        }(),
        ...);
    if (matched) return matched;
  }
  const char next = r.peek();
  std::optional<T> result;
  // Where every alternative is a record told apart by the same member ("type" of the areas),
  // that member is looked up once: it may stand after a long list of points.
  if constexpr (kSharedDiscriminator<Vs...>) {
    if (next != '{') return std::nullopt;
    // A first member that only one alternative has names that alternative: every other one
    // refuses the member. The chosen record then checks its own literal where it stands.
    if (const auto first = r.first_member_name()) {
      std::size_t holders = 0;
      ((holders += has_key<Vs>(*first) ? 1 : 0), ...);
      if (holders == 1) {
        (
            [&] {
              if (!result && has_key<Vs>(*first)) result = read_alternative<T, Vs>(r);
            }(),
            ...);
        return result;
      }
    }
    const auto literal = r.find_string_member(discriminator<FirstOf<Vs...>>());
    if (!literal) return std::nullopt;
    bool chosen = false;
    (
        [&] {
          if (chosen || reader_detail::tag_text<Vs>(discriminator<Vs>()) != *literal) return;
          chosen = true;
          result = read_alternative<T, Vs>(r);
        }(),
        ...);
    return result;
  }
  bool decided = false;
  (
      [&] {
        if (decided) return;
        const Fit fits = alternative_fits<Vs>(r, next);
        if (fits == Fit::no) return;
        decided = true;
        if (fits == Fit::yes) result = read_alternative<T, Vs>(r);
      }(),
      ...);
  return result;
}

// A tagged union written as an object with its tag as a string; its variant is read on the
// buffered road, as the exact road reads it (buffered_content.hpp).
template <class T, class... Vs>
std::optional<T> read_tagged(TextReader& r, std::type_identity<std::variant<Vs...>>) {
  if (r.peek() != '{') return std::nullopt;
  const auto tag = r.find_string_member(T::tag_key);
  if (!tag) return std::nullopt;
  RoadScope road(current_road() == Road::document ? Road::buffered : current_road());
  std::optional<T> result;
  bool chosen = false;
  (
      [&] {
        if (chosen || reader_detail::tag_text<Vs>(T::tag_key) != *tag) return;
        chosen = true;
        auto read = read_text_value<Vs>(r);
        if (read) result.emplace(std::move(*read));
      }(),
      ...);
  return result;
}

}  // namespace text_detail

template <class T>
std::optional<T> read_text_union(TextReader& r) {
  if constexpr (TaggedUnionType<T>) {
    return text_detail::read_tagged<T>(r, std::type_identity<typename T::Variant>{});
  } else if constexpr (IsNullable<T>::value) {
    if (r.peek() == 'n') {
      if (!r.read_null()) return std::nullopt;
      return std::optional<T>(std::in_place, std::in_place_type<JsonNull>);
    }
    using Value = typename IsNullable<T>::value_type;
    auto read = read_text_value<Value>(r);
    if (!read) return std::nullopt;
    return std::optional<T>(std::in_place, std::in_place_type<Value>, std::move(*read));
  } else {
    return text_detail::read_untagged<T>(r, std::type_identity<T>{});
  }
}

template <class T>
std::optional<T> read_text_value(TextReader& r) {
  if constexpr (CustomTextRead<T>) {
    return serial_read_text_custom(std::type_identity<T>{}, r);
  } else if constexpr (std::is_same_v<T, base::JsonValue>) {
    base::JsonValue value;
    if (!r.read_json_value(value)) return std::nullopt;
    // Inside a union's variant a free-form value comes back as buffered content gives it.
    if (current_road() != Road::document) {
      auto rebuilt = rebuild_json_value(value);
      if (!rebuilt) return std::nullopt;
      return std::move(*rebuilt);
    }
    return value;
  } else if constexpr (std::is_same_v<T, base::UuidV7>) {
    // An identity takes only hexadecimal digits and hyphens, so one written plainly is read in
    // place; any other string is decoded first.
    constexpr std::size_t kUuidSize = 36;
    if (auto plain = r.peek_plain_string(kUuidSize)) {
      if (auto uuid = base::UuidV7::parse(*plain)) {
        r.take_plain_string(kUuidSize);
        return *uuid;
      }
    }
    std::string_view text;
    if (!r.read_string(text)) return std::nullopt;
    auto uuid = base::UuidV7::parse(text);
    if (!uuid) return std::nullopt;
    return *uuid;
  } else if constexpr (KeyText<T>) {
    std::string_view text;
    if (!r.read_string(text)) return std::nullopt;
    auto checked = T::check_pattern(text);
    if (!checked) return std::nullopt;
    return std::move(*checked);
  } else if constexpr (IsTextMap<T>::value) {
    return text_detail::read_text_map<T>(r);
  } else if constexpr (std::is_same_v<T, bool>) {
    bool flag = false;
    if (!r.read_bool(flag)) return std::nullopt;
    return flag;
  } else if constexpr (std::is_integral_v<T>) {
    return text_detail::read_integer<T>(r);
  } else if constexpr (std::is_floating_point_v<T>) {
    std::string_view token;
    if (!r.read_number(token)) return std::nullopt;
    // Inside a union's variant an integer beyond 64 bits fails the union on the exact road.
    if (current_road() != Road::document && is_wide_integer(token)) return std::nullopt;
    auto number = finite_double_from_text(token);
    if (!number) return std::nullopt;
    return static_cast<T>(*number);
  } else if constexpr (std::is_same_v<T, std::string>) {
    std::string_view text;
    if (!r.read_string(text)) return std::nullopt;
    return std::string(text);
  } else if constexpr (ContractEnum<T>) {
    return text_detail::read_enum<T>(r);
  } else if constexpr (IsVector<T>::value) {
    if constexpr (requires { serial_read_text_list(std::type_identity<T>{}, r); }) {
      return serial_read_text_list(std::type_identity<T>{}, r);
    } else {
      return text_detail::read_list<T>(r);
    }
  } else if constexpr (IsVariant<T>::value || TaggedUnionType<T>) {
    return read_text_union<T>(r);
  } else if constexpr (Described<T>) {
    return serial_read_text(std::type_identity<T>{}, r);
  } else {
    static_assert(sizeof(T) == 0, "no text reader for this type");
  }
}

}  // namespace serialization
