#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "data_models/data_models/serialization/enum_rows.hpp"

namespace base {
class JsonValue;
}

// Field tables: how a contract record is described to the one writer and the one strict reader.
//
// A record is a plain aggregate whose JSON members are declared once, right after the record, by
//
//   SERIAL_RECORD(GeomDisk2D, SERIAL_FIELD(center), SERIAL_FIELD_AS(radius, positive_int64),
//                 SERIAL_TAG(type, type_tag))
//
// listing the members in ascending byte order of their names, which is the written order. Literal
// members ("type", "version", union tags) are entries without storage. The macro also names the
// record for messages (`serial_name`) and declares its plain entry points (`serial_write`;
// `serial_read` and `serial_read_list` for a list of the record, which read a document value;
// `serial_read_text` and `serial_read_text_list`, which read straight from JSON text); one unit of
// the record's family defines them with SERIAL_DEFINE (record_codec.hpp), and every other unit
// calls them. The family unit checks at compile time that the names ascend and
// that the table names every data member of the record exactly once. Unions get their entry points
// the same way, from SERIAL_UNION and SERIAL_DEFINE_UNION.
namespace serialization {

class JsonWriter;
class TextReader;

template <std::size_t N>
struct FixedString {
  char data[N]{};
  constexpr FixedString(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) data[i] = text[i];
  }
  constexpr std::string_view view() const { return {data, N - 1}; }
};

// The contract scalar that a member holds where its C++ type alone does not tell it. The contract
// catalog names it; the reader checks the bounds of the positive and nonnegative kinds.
enum class ScalarKind : std::uint8_t {
  automatic,  // follows from the C++ type (board records: see the catalog's default rule)
  int64,
  float64,
  coordinate_int64,
  positive_coordinate_int64,
  finite_float64,
  nonnegative_int64,
  positive_int64,
  positive_finite_float64,
  miter_limit,
  rotation_degrees,
  start_angle_degrees,
  sweep_angle_degrees,
  infinite_line_angle_degrees,
  pour_policy,
};

// What a table says of a member beyond its name: its scalar kind and, for a list, its bounds.
struct FieldNote {
  ScalarKind scalar = ScalarKind::automatic;
  std::int32_t min_items = -1;  // -1: no bound
  std::int32_t max_items = -1;
  bool unique_items = false;
};

// A member held by the record: its JSON name, the pointer to it and its offset in the record
// (which gives its place among the record's members).
template <FixedString Key, auto Member, std::size_t Offset>
struct Field {
  static constexpr std::string_view key = Key.view();
  static constexpr auto member = Member;
  static constexpr std::size_t offset = Offset;
  static constexpr FieldNote note{};
};

// A member with a note. A type of its own, so that the many members without one keep short type
// names.
template <FixedString Key, auto Member, std::size_t Offset, FieldNote Note>
struct NotedField {
  static constexpr std::string_view key = Key.view();
  static constexpr auto member = Member;
  static constexpr std::size_t offset = Offset;
  static constexpr FieldNote note = Note;
};

// A literal member, written as its fixed text and never stored.
template <FixedString Key, FixedString Text>
struct Literal {
  static constexpr std::string_view key = Key.view();
  static constexpr std::string_view text = Text.view();
};

// A literal whose text is a constant of the record's own type (the geometry and gfx tags).
template <FixedString Key, const std::string_view* Text>
struct TagRef {
  static constexpr std::string_view key = Key.view();
  static constexpr std::string_view text = *Text;
};

// A record's field table: the members in written order. Only a type; nothing is built at run time.
template <class... Fields>
struct FieldList {};

template <class Fd>
concept LiteralField = requires {
  { Fd::text } -> std::convertible_to<std::string_view>;
};

template <class T>
concept Described = requires {
  serial_fields(std::type_identity<T>{});
};

template <class T>
using FieldsOf = decltype(serial_fields(std::type_identity<T>{}));

// How a family of records is read where families differ. A family states it with
// `constexpr serialization::FamilyPolicy serial_family_policy(auto)` in its namespace.
struct FamilyPolicy {
  // The reader refuses a value outside its member's declared bounds (positive, nonnegative,
  // positive finite). The geometry records are read by their form only: their bounds belong to
  // the geometry validation.
  bool check_scalar_bounds = true;
  // An optional member given null is absent. Board records keep null apart from absence: there
  // an optional member is absent only when it is left out, and null is refused like any other
  // value of the wrong kind.
  bool null_optional_is_absent = false;
};

template <class T>
constexpr FamilyPolicy family_policy() {
  if constexpr (requires { serial_family_policy(std::type_identity<T>{}); }) {
    return serial_family_policy(std::type_identity<T>{});
  } else {
    return FamilyPolicy{};
  }
}

// ---------------------------------------------------------------------------------------------
// Unions and nullable values.

// A union whose variants are records, written as one object with the tag member `Tag` first and
// the variant's other members after it in their order. Each variant's table carries the tag as a
// literal entry.
template <FixedString Tag, class... Variants>
struct TaggedUnion : std::variant<Variants...> {
  using std::variant<Variants...>::variant;
  using Variant = std::variant<Variants...>;
  static constexpr std::string_view tag_key = Tag.view();
  const Variant& as_variant() const { return *this; }
};

template <class T>
concept TaggedUnionType = requires {
  typename T::Variant;
  T::tag_key;
};

// The explicit null of a nullable member.
struct JsonNull {
  friend bool operator==(JsonNull, JsonNull) = default;
};

template <class T>
using Nullable = std::variant<T, JsonNull>;

template <class T>
struct IsNullable : std::false_type {};
template <class T>
struct IsNullable<std::variant<T, JsonNull>> : std::true_type {
  using value_type = T;
};

// The contract catalog's declaration of a union that the code names only by an alias (a
// TaggedUnion, std::variant or Nullable): its namespace, its name and the names of its variants in
// their order. Specialised at global scope with SERIAL_CATALOG_UNION beside the alias.
template <class T>
struct CatalogUnion;

template <class T>
concept CatalogNamedUnion = requires {
  CatalogUnion<T>::name;
};

// The variants of a tagged union as its messages name them ("PcbHoleProfile::Square"), in the
// order of its tag texts, which is also the order of the unknown-variant list and of the integer
// tags that buffered content accepts: each row gives the alternative of the C++ variant it stands
// for. Specialised at global scope with SERIAL_VARIANT_NAMES beside the union.
struct VariantName {
  std::size_t alternative;
  std::string_view name;
};

template <class T>
struct UnionVariants;

template <class T>
concept NamedVariants = requires {
  UnionVariants<T>::rows;
};

// ---------------------------------------------------------------------------------------------
// Kinds of member values.

// Checked strings (keys, hashes, colours) expose their held text and are made by their check.
template <class T>
concept KeyText = requires(const T& t, std::string_view text) {
  { t.text() } -> std::convertible_to<std::string_view>;
  T::check_pattern(text);
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsTextMap : std::false_type {};
template <class V, class C, class A>
struct IsTextMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class... Fields>
constexpr std::size_t count_of(FieldList<Fields...>) {
  return sizeof...(Fields);
}
// Entry I of a table, found by deduction from an indexed base rather than by walking the pack, so
// that looking up every entry of a table stays linear in its size.
template <std::size_t I, class Fd>
struct IndexedField {};
template <class Sequence, class... Fields>
struct IndexedFields;
template <std::size_t... I, class... Fields>
struct IndexedFields<std::index_sequence<I...>, Fields...> : IndexedField<I, Fields>... {};
template <std::size_t I, class Fd>
Fd pick_field(const IndexedField<I, Fd>&);
template <std::size_t I, class... Fields>
auto field_at(FieldList<Fields...>)
    -> decltype(pick_field<I>(IndexedFields<std::index_sequence_for<Fields...>, Fields...>{}));
template <class... Fields>
constexpr std::array<std::string_view, sizeof...(Fields)> keys_of(FieldList<Fields...>) {
  return {Fields::key...};
}

// The facts of a record's table, named by the record and a member's index alone (names built from
// the table's entry types would spell every key and note).
template <class T>
inline constexpr std::size_t kFieldCount = count_of(FieldsOf<T>{});
template <class T>
inline constexpr std::array<std::string_view, kFieldCount<T>> kKeys = keys_of(FieldsOf<T>{});
// The table entry of member I of record T.
template <class T, std::size_t I>
using FieldAt = decltype(field_at<I>(FieldsOf<T>{}));
template <class T, class Fd>
using MemberType = std::remove_cvref_t<decltype(std::declval<const T&>().*(Fd::member))>;

// True when the keys of a field table stand in strictly ascending byte order.
template <class... Fields>
constexpr bool keys_ascending(FieldList<Fields...>) {
  constexpr std::array<std::string_view, sizeof...(Fields)> keys{Fields::key...};
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (!(keys[i - 1] < keys[i])) return false;
  }
  return true;
}

}  // namespace serialization

// ---------------------------------------------------------------------------------------------
// The field macro family. Inside a table, `Self` names the record.

// The offsets of members of records that hold maps are taken although such records are not of
// standard layout; the compiler this project builds with defines them.
#define SERIAL_RECORD(Type, ...)                                                                   \
  _Pragma("GCC diagnostic push")                                                                   \
      _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") constexpr auto                      \
      serial_fields(std::type_identity<Type>) {                                                    \
    using Self [[maybe_unused]] = Type;                                                            \
    return ::serialization::FieldList<__VA_ARGS__>{};                                              \
  }                                                                                                \
  _Pragma("GCC diagnostic pop") constexpr std::string_view serial_name(std::type_identity<Type>) { \
    return #Type;                                                                                  \
  }                                                                                                \
  bool serial_write(::serialization::JsonWriter& writer, const Type& value,                        \
                    std::string_view lead_tag);                                                    \
  ::base::Result<Type> serial_read(std::type_identity<Type>, const ::base::JsonValue& value);      \
  ::base::Result<std::vector<Type>> serial_read_list(std::type_identity<std::vector<Type>>,        \
                                                     const ::base::JsonValue& value);              \
  std::optional<Type> serial_read_text(std::type_identity<Type>,                                   \
                                       ::serialization::TextReader& reader);                       \
  std::optional<std::vector<Type>> serial_read_text_list(std::type_identity<std::vector<Type>>,    \
                                                         ::serialization::TextReader& reader);

// Declares the entry points of a union alias (a TaggedUnion, or a std::variant of one family's
// records), beside the alias; one unit of the family defines them with SERIAL_DEFINE_UNION.
#define SERIAL_UNION(Alias)                                                                       \
  ::base::Result<Alias> serial_read_custom(std::type_identity<Alias>,                             \
                                           const ::base::JsonValue& value);                       \
  bool serial_write_custom(::serialization::JsonWriter& writer, const Alias& value);              \
  ::base::Result<std::vector<Alias>> serial_read_list(std::type_identity<std::vector<Alias>>,     \
                                                      const ::base::JsonValue& value);            \
  std::optional<Alias> serial_read_text_custom(std::type_identity<Alias>,                         \
                                               ::serialization::TextReader& reader);              \
  std::optional<std::vector<Alias>> serial_read_text_list(std::type_identity<std::vector<Alias>>, \
                                                          ::serialization::TextReader& reader);

// A member whose JSON name is its C++ name.
#define SERIAL_FIELD(name) ::serialization::Field<#name, &Self::name, offsetof(Self, name)>
// A member holding a contract scalar that its C++ type does not name.
#define SERIAL_FIELD_AS(name, kind)                                     \
  ::serialization::NotedField<#name, &Self::name, offsetof(Self, name), \
                              ::serialization::FieldNote{.scalar =      \
                                                             ::serialization::ScalarKind::kind}>
// A member with a full note (list bounds).
#define SERIAL_FIELD_NOTE(name, ...)                                    \
  ::serialization::NotedField<#name, &Self::name, offsetof(Self, name), \
                              ::serialization::FieldNote{__VA_ARGS__}>
// A literal member with its fixed text.
#define SERIAL_LITERAL(name, text) ::serialization::Literal<#name, text>
// A literal member whose text is the record's constant `constant`.
#define SERIAL_TAG(name, constant) ::serialization::TagRef<#name, &Self::constant>

// Names the variants of a tagged union for its messages, in the order of its tag texts; each
// argument is `{alternative, "VariantName"}`. At global scope.
#define SERIAL_VARIANT_NAMES(Ns, Name, ...)                                                  \
  template <>                                                                                \
  struct serialization::UnionVariants<Ns::Name> {                                            \
    static constexpr auto rows = std::to_array<::serialization::VariantName>({__VA_ARGS__}); \
  };

// Names a union alias for the contract catalog; at global scope.
#define SERIAL_CATALOG_UNION(Ns, Name, ...)                                          \
  template <>                                                                        \
  struct serialization::CatalogUnion<Ns::Name> {                                     \
    static constexpr std::string_view ns = #Ns;                                      \
    static constexpr std::string_view name = #Name;                                  \
    static constexpr auto variants = std::to_array<std::string_view>({__VA_ARGS__}); \
  };
