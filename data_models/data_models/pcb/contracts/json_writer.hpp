#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/json_sinks.hpp"
#include "data_models/data_models/pcb/contracts/json_text.hpp"

// One serialization engine for every contract record.
//
// A record is a plain struct whose JSON members are declared once, by a field table found through
// `json_fields(std::type_identity<T>)` (argument-dependent lookup, so a table may sit beside the
// record or, for records owned elsewhere, in a header of this module in the record's namespace).
// The table lists the members in ascending byte order of their names, which is the written order;
// the order is checked when the writer is compiled. Literal members ("type", "version", union tags)
// are table entries without storage. The generic writer below turns any such record, and every
// value kind a record can hold, into compact JSON text in one pass straight into its sink.
namespace pcb::json {

// ---------------------------------------------------------------------------------------------
// Declarations: field tables, enumerations, unions.

template <std::size_t N>
struct FixedString {
  char data[N]{};
  constexpr FixedString(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) data[i] = text[i];
  }
  constexpr std::string_view view() const { return {data, N - 1}; }
};

// What the contract catalog says of a member beyond its C++ type: the contract scalar that an
// integer, float or map member holds where the C++ type alone does not tell it, and the bounds of a
// list member. The writer ignores it.
enum class CatalogScalar : std::uint8_t {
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

struct CatalogNote {
  CatalogScalar scalar = CatalogScalar::automatic;
  std::int32_t min_items = -1;  // -1: no bound
  std::int32_t max_items = -1;
  bool unique_items = false;
};

// A member held by the record: its JSON name, the pointer to it and its catalog note.
template <FixedString Key, auto Member, CatalogNote Note = CatalogNote{}>
struct Field {
  static constexpr std::string_view key = Key.view();
  static constexpr auto member = Member;
  static constexpr CatalogNote note = Note;
};

// A literal member ("type", "version", a union tag): written as its fixed text, never stored.
template <FixedString Key, FixedString Text>
struct Literal {
  static constexpr std::string_view key = Key.view();
  static constexpr std::string_view text = Text.view();
};

// A literal whose text is a constant of the record's own type (the geometry records' tags).
template <FixedString Key, const std::string_view* Text>
struct LiteralRef {
  static constexpr std::string_view key = Key.view();
  static constexpr std::string_view text = *Text;
};

// The contract catalog's declaration of a union that the code names only by an alias (a
// TaggedUnion, std::variant or Nullable): its namespace, its name and the names of its variants in
// their order. Specialised at global scope with TARN_CATALOG_UNION next to the alias's header.
enum class CatalogNamespace : std::uint8_t { core, geom, gfx, pcb };

template <class T>
struct CatalogUnion;

template <class T>
concept CatalogNamedUnion = requires {
  CatalogUnion<T>::name;
};

#define TARN_CATALOG_UNION(Ns, Name, ...)                                                  \
  template <>                                                                              \
  struct pcb::json::CatalogUnion<Ns::Name> {                                               \
    static constexpr ::pcb::json::CatalogNamespace ns = ::pcb::json::CatalogNamespace::Ns; \
    static constexpr std::string_view name = #Name;                                        \
    static constexpr auto variants = std::to_array<std::string_view>({__VA_ARGS__});       \
  };

// A record's field table: the members in written order. Only a type; nothing is built at run
// time.
template <class... Fields>
struct FieldList {};

template <class Fd>
concept LiteralField = requires {
  { Fd::text } -> std::convertible_to<std::string_view>;
};

template <class T>
concept Described = requires {
  json_fields(std::type_identity<T>{});
};

template <class T>
using FieldsOf = decltype(json_fields(std::type_identity<T>{}));

// True when the keys of a field table stand in strictly ascending byte order.
template <class... Fields>
constexpr bool keys_ascending(FieldList<Fields...>) {
  constexpr std::array<std::string_view, sizeof...(Fields)> keys{Fields::key...};
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (!(keys[i - 1] < keys[i])) return false;
  }
  return true;
}

// Text of each value of a contract enumeration, in declaration order; specialised per
// enumeration.
template <class E>
struct EnumTexts;

template <class E>
concept ContractEnum = std::is_enum_v<E> && requires {
  EnumTexts<E>::texts;
};

template <ContractEnum E>
constexpr std::string_view enum_text(E value) {
  return EnumTexts<E>::texts[static_cast<std::size_t>(std::to_underlying(value))];
}

// Reverse lookup for readers: the value whose text is exactly `text`.
template <ContractEnum E>
constexpr std::optional<E> enum_from_text(std::string_view text) {
  const auto& texts = EnumTexts<E>::texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

// A union whose variants are records, written as one object with the tag member `Tag` first and
// the variant's other members after it in their order. Each variant's field table carries the tag
// as a literal entry.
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

// The explicit null of a nullable member (the `absentValue` variant).
struct JsonNull {
  friend bool operator==(JsonNull, JsonNull) = default;
};

template <class T>
using Nullable = std::variant<T, JsonNull>;

// Validated key strings expose their held text.
template <class T>
concept KeyText = requires(const T& t) {
  { t.text() } -> std::convertible_to<std::string_view>;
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

// ---------------------------------------------------------------------------------------------
// The writer: compact JSON text into one sink.

template <class Sink>
class JsonWriter {
 public:
  explicit JsonWriter(Sink& sink) : sink_(&sink) {}

  Sink& sink() { return *sink_; }
  std::string_view error() const { return sink_->error(); }

  bool raw(std::string_view bytes) { return sink_->put(bytes); }
  bool raw(char byte) { return sink_->put(byte); }

  bool null() { return raw(std::string_view("null")); }
  bool boolean(bool value) {
    return raw(value ? std::string_view("true") : std::string_view("false"));
  }

  bool integer(std::int64_t value) {
    char digits[24];
    auto done = std::to_chars(digits, digits + sizeof digits, value);
    return raw(std::string_view(digits, static_cast<std::size_t>(done.ptr - digits)));
  }
  bool unsigned_integer(std::uint64_t value) {
    char digits[24];
    auto done = std::to_chars(digits, digits + sizeof digits, value);
    return raw(std::string_view(digits, static_cast<std::size_t>(done.ptr - digits)));
  }

  bool number(double value) {
    if constexpr (requires { sink_->buffer(); }) {
      text::append_double(sink_->buffer(), value);
      return true;
    } else {
      scratch_.clear();
      text::append_double(scratch_, value);
      return raw(std::string_view(scratch_));
    }
  }

  bool string(std::string_view value) {
    if constexpr (requires { sink_->buffer(); }) {
      text::append_string(sink_->buffer(), value);
      return true;
    } else {
      scratch_.clear();
      text::append_string(scratch_, value);
      return raw(std::string_view(scratch_));
    }
  }

  // A text known to need no escape (member names, tags, enumeration texts).
  bool plain_string(std::string_view value) {
    if constexpr (requires { sink_->buffer(); }) {
      std::string& out = sink_->buffer();
      out.push_back('"');
      out.append(value);
      out.push_back('"');
      return true;
    } else {
      return raw('"') && raw(value) && raw('"');
    }
  }

  bool uuid(const text::Uuid& value) {
    char quoted[38];
    quoted[0] = '"';
    text::format_uuid(value, quoted + 1);
    quoted[37] = '"';
    return raw(std::string_view(quoted, sizeof quoted));
  }

 private:
  Sink* sink_;
  std::string scratch_;
};

// Member framing of one open object: "," before every member but the first, then the name as a
// JSON string and ":".
template <class W>
class ObjectWriter {
 public:
  explicit ObjectWriter(W& writer) : w_(&writer) {}

  bool member(std::string_view key) {
    if (!first_ && !w_->raw(',')) return false;
    first_ = false;
    return w_->string(key) && w_->raw(':');
  }
  // Names declared in field tables are plain ASCII and need no escaping.
  bool plain_member(std::string_view key) {
    if (!first_ && !w_->raw(',')) return false;
    first_ = false;
    return w_->plain_string(key) && w_->raw(':');
  }
  W& writer() { return *w_; }

  // The member writer of record writers that are not driven by a field table (records written in
  // declaration order, or with an absent value written as null): "," unless first, the name, ":"
  // and the value in the form of its kind; an absent optional value is written as null.
  template <class T>
  bool field(std::string_view key, const T& value);

 private:
  W* w_;
  bool first_ = true;
};

template <class W, class T>
bool write_value(W& w, const T& value);

// Customisation point for the few kinds that the generic rules cannot express: a type that needs
// its own text provides `write_json_custom(writer, value)`, found by argument-dependent lookup.
template <class W, class T>
concept CustomWritten = requires(W& w, const T& v) {
  { write_json_custom(w, v) } -> std::same_as<bool>;
};

// A generic document value: numbers as their stored text, object members in insertion order.
template <class W>
bool write_json_value(W& w, const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::null:
      return w.null();
    case base::JsonValue::Kind::boolean:
      return w.boolean(value.as_bool());
    case base::JsonValue::Kind::number:
      return w.raw(value.number_text());
    case base::JsonValue::Kind::string:
      return w.string(value.as_string());
    case base::JsonValue::Kind::array: {
      if (!w.raw('[')) return false;
      bool first = true;
      for (const auto& element : value.as_array()) {
        if (!first && !w.raw(',')) return false;
        first = false;
        if (!write_json_value(w, element)) return false;
      }
      return w.raw(']');
    }
    case base::JsonValue::Kind::object: {
      if (!w.raw('{')) return false;
      ObjectWriter<W> object(w);
      for (const auto& [key, member] : value.as_object()) {
        if (!object.member(key) || !write_json_value(w, member)) return false;
      }
      return w.raw('}');
    }
  }
  return false;
}

template <class W, class L>
bool write_list(W& w, const L& list) {
  if (!w.raw('[')) return false;
  bool first = true;
  for (const auto& element : list) {
    if (!first && !w.raw(',')) return false;
    first = false;
    if (!write_value(w, element)) return false;
  }
  return w.raw(']');
}

template <class W, class M>
bool write_text_map(W& w, const M& map) {
  if (!w.raw('{')) return false;
  ObjectWriter<W> object(w);
  for (const auto& [key, value] : map) {
    if (!object.member(key) || !write_value(w, value)) return false;
  }
  return w.raw('}');
}

// One field of a record: skipped when it is an absent optional or the already written lead tag,
// else framed and written.
template <class Fd, class W, class T>
bool write_field(ObjectWriter<W>& object, const T& record, std::string_view lead_tag) {
  if constexpr (LiteralField<Fd>) {
    if (!lead_tag.empty() && Fd::key == lead_tag) return true;
    return object.plain_member(Fd::key) && object.writer().plain_string(Fd::text);
  } else {
    const auto& value = record.*(Fd::member);
    using M = std::remove_cvref_t<decltype(value)>;
    if constexpr (IsOptional<M>::value) {
      if (!value.has_value()) return true;
      return object.plain_member(Fd::key) && write_value(object.writer(), *value);
    } else {
      return object.plain_member(Fd::key) && write_value(object.writer(), value);
    }
  }
}

// The literal member named `lead_tag`, written before all others (the tag of a union variant).
template <class Fd, class W>
bool write_lead(ObjectWriter<W>& object, std::string_view lead_tag) {
  if constexpr (LiteralField<Fd>) {
    if (Fd::key == lead_tag)
      return object.plain_member(Fd::key) && object.writer().plain_string(Fd::text);
  }
  return true;
}

template <class W, class T, class... Fields>
bool write_fields(W& w, const T& record, FieldList<Fields...>, std::string_view lead_tag) {
  if (!w.raw('{')) return false;
  ObjectWriter<W> object(w);
  if (!lead_tag.empty() && !(write_lead<Fields>(object, lead_tag) && ...)) return false;
  return (write_field<Fields>(object, record, lead_tag) && ...) && w.raw('}');
}

// Writes a described record. With a non-empty `lead_tag`, the literal member of that name is
// written first and skipped at its own place (the variant of a tagged union).
template <class W, class T>
bool write_record(W& w, const T& record, std::string_view lead_tag = {}) {
  static_assert(keys_ascending(FieldsOf<T>{}),
                "field table is not in ascending byte order of its names");
  return write_fields(w, record, FieldsOf<T>{}, lead_tag);
}

template <class W, class T>
bool write_value(W& w, const T& value) {
  if constexpr (CustomWritten<W, T>) {
    return write_json_custom(w, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return w.boolean(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return w.integer(value);
  } else if constexpr (std::is_integral_v<T>) {
    return w.unsigned_integer(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return w.number(static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return w.string(value);
  } else if constexpr (std::is_same_v<T, text::Uuid>) {
    return w.uuid(value);
  } else if constexpr (std::is_same_v<T, base::JsonValue>) {
    return write_json_value(w, value);
  } else if constexpr (std::is_same_v<T, JsonNull>) {
    return w.null();
  } else if constexpr (ContractEnum<T>) {
    return w.plain_string(enum_text(value));
  } else if constexpr (KeyText<T>) {
    return w.string(value.text());
  } else if constexpr (IsOptional<T>::value) {
    return value.has_value() ? write_value(w, *value) : w.null();
  } else if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
    return write_list(w, value);
  } else if constexpr (IsTextMap<T>::value) {
    return write_text_map(w, value);
  } else if constexpr (TaggedUnionType<T>) {
    return std::visit([&](const auto& variant) { return write_record(w, variant, T::tag_key); },
                      value.as_variant());
  } else if constexpr (IsVariant<T>::value) {
    return std::visit([&](const auto& variant) { return write_value(w, variant); }, value);
  } else if constexpr (Described<T>) {
    return write_record(w, value);
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type");
    return false;
  }
}

template <class W>
template <class T>
bool ObjectWriter<W>::field(std::string_view key, const T& value) {
  return member(key) && write_value(*w_, value);
}

// ---------------------------------------------------------------------------------------------
// Entry points.

template <class W>
base::Status finish(W& w, bool ok) {
  if (ok) return base::ok();
  return base::fail(std::string(w.error()));
}

// Writes one value (record, union, enumeration, list ...) and returns success or the first error
// of the writer's sink.
template <class Sink, class T>
base::Status write_json(const T& value, JsonWriter<Sink>& writer) {
  return finish(writer, write_value(writer, value));
}

// The compact text of a value in a fresh byte buffer.
template <class T>
std::string to_json_text(const T& value) {
  std::string out;
  out.reserve(128);
  ByteBufferSink sink(out);
  JsonWriter writer(sink);
  write_value(writer, value);
  return out;
}

}  // namespace pcb::json
