#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "base/uuid_v7.hpp"
#include "data_models/data_models/serialization/fields.hpp"
#include "data_models/data_models/serialization/sinks.hpp"

// The writer: compact JSON text of any contract value in one pass, straight into one sink.
//
// Records are written by their own entry points (`serial_write`, declared by SERIAL_RECORD and
// compiled once in their family's unit); the templates here only dispatch on the kind of a value
// and frame lists, maps and unions around those calls. A value the reader would refuse is refused
// here too: a number that is not finite fails the write with a message naming the member.
namespace serialization {

class JsonWriter {
 public:
  // Appends straight to the buffer.
  explicit JsonWriter(ByteBufferSink& sink) : buffer_(&sink.buffer()) {}
  // Appends straight to the sink's block, handing it over whenever it is full.
  explicit JsonWriter(BlockSink& sink) : buffer_(&sink.block()), block_sink_(&sink) {}
  explicit JsonWriter(ByteSink& sink) : sink_(&sink) {}

  bool raw(std::string_view bytes) {
    if (buffer_ != nullptr) {
      buffer_->append(bytes);
      return appended();
    }
    return sink_->put(bytes);
  }
  bool raw(char byte) {
    if (buffer_ != nullptr) {
      buffer_->push_back(byte);
      return appended();
    }
    return sink_->put(byte);
  }

  bool null() { return raw(std::string_view("null")); }
  bool boolean(bool value) {
    return raw(value ? std::string_view("true") : std::string_view("false"));
  }
  bool integer(std::int64_t value);
  bool unsigned_integer(std::uint64_t value);
  // A finite double as its float text; anything else is refused.
  bool number(double value);
  bool string(std::string_view value);
  // A text known to need no escape (member names, tags, enumeration texts).
  bool plain_string(std::string_view value);
  bool uuid(const base::UuidV7& value);

  // Fails the write because of a value, with `message`.
  bool refuse(std::string_view message);
  // While a refused write unwinds, each enclosing member or element adds its name in front of the
  // message ("components: [0]: rotation: ..."). A refusal of the sink is left as it is.
  void locate(std::string_view member);
  void locate_index(std::size_t index);
  // The first error: the value refusal, or the sink's own message.
  std::string_view error() const;

 private:
  // After bytes went into the buffer: a full block goes to its sink.
  bool appended() {
    if (block_sink_ != nullptr && buffer_->size() >= BlockSink::kBlockSize) block_sink_->drain();
    return true;
  }

  std::string* buffer_ = nullptr;
  BlockSink* block_sink_ = nullptr;
  ByteSink* sink_ = nullptr;
  std::string scratch_;
  bool refused_ = false;
  std::string refusal_;
};

// Member framing of one open object: "," before every member but the first, then the name as a
// JSON string and ":".
class ObjectWriter {
 public:
  explicit ObjectWriter(JsonWriter& writer) : w_(&writer) {}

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
  JsonWriter& writer() { return *w_; }

  // The member writer of record writers that are not driven by a field table (records written in
  // declaration order, or with an absent value written as null): "," unless first, the name, ":"
  // and the value in the form of its kind; an absent optional value is written as null.
  template <class T>
  bool field(std::string_view key, const T& value);

 private:
  JsonWriter* w_;
  bool first_ = true;
};

template <class T>
bool write_value(JsonWriter& w, const T& value);

// A generic document value: numbers as their stored text, object members in insertion order.
bool write_json_value(JsonWriter& w, const base::JsonValue& value);

// Customisation point for the few kinds the generic rules cannot express: a type that needs its own
// text provides `serial_write_custom(JsonWriter&, const T&)`, found by argument-dependent lookup.
template <class T>
concept CustomWritten = requires(JsonWriter& w, const T& v) {
  { serial_write_custom(w, v) } -> std::same_as<bool>;
};

// The alternative a union holds: a record variant of a tagged union with its tag first.
template <class V, std::size_t I>
bool write_alternative_at(JsonWriter& w, const V& value, std::string_view tag_key) {
  const auto& held = *std::get_if<I>(&value);
  if constexpr (Described<std::variant_alternative_t<I, V>>) {
    return serial_write(w, held, tag_key);
  } else {
    return write_value(w, held);
  }
}

template <class V, std::size_t... I>
constexpr auto alternative_writers(std::index_sequence<I...>) {
  using Writer = bool (*)(JsonWriter&, const V&, std::string_view);
  return std::array<Writer, sizeof...(I)>{&write_alternative_at<V, I>...};
}

template <class V>
bool write_alternative(JsonWriter& w, const V& value, std::string_view tag_key) {
  static constexpr auto kWriters =
      alternative_writers<V>(std::make_index_sequence<std::variant_size_v<V>>{});
  return kWriters[value.index()](w, value, tag_key);
}

// A union: a tagged union's variant with its tag first, any other as the bare value it holds.
template <class T>
bool write_union(JsonWriter& w, const T& value) {
  if constexpr (TaggedUnionType<T>) {
    return write_alternative(w, value.as_variant(), T::tag_key);
  } else {
    return write_alternative(w, value, {});
  }
}

template <class L>
bool write_list(JsonWriter& w, const L& list) {
  if (!w.raw('[')) return false;
  std::size_t index = 0;
  for (const auto& element : list) {
    if (index != 0 && !w.raw(',')) return false;
    if (!write_value(w, element)) {
      w.locate_index(index);
      return false;
    }
    ++index;
  }
  return w.raw(']');
}

template <class M>
bool write_text_map(JsonWriter& w, const M& map) {
  if (!w.raw('{')) return false;
  ObjectWriter object(w);
  for (const auto& [key, value] : map) {
    if (!object.member(key)) return false;
    if (!write_value(w, value)) {
      w.locate(key);
      return false;
    }
  }
  return w.raw('}');
}

template <class T>
bool write_value(JsonWriter& w, const T& value) {
  if constexpr (CustomWritten<T>) {
    return serial_write_custom(w, value);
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
  } else if constexpr (std::is_same_v<T, base::UuidV7>) {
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
  } else if constexpr (TaggedUnionType<T> || IsVariant<T>::value) {
    return write_union(w, value);
  } else if constexpr (Described<T>) {
    return serial_write(w, value, std::string_view{});
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type");
    return false;
  }
}

template <class T>
bool ObjectWriter::field(std::string_view key, const T& value) {
  if (!member(key)) return false;
  if (!write_value(*w_, value)) {
    w_->locate(key);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Entry points.

inline base::Status finish(const JsonWriter& w, bool ok) {
  if (ok) return base::ok();
  return base::fail(std::string(w.error()));
}

// Writes one value (record, union, enumeration, list ...) and returns success or the first error:
// a value the writer refuses, or the sink's refusal.
template <class T>
base::Status write_json(const T& value, JsonWriter& writer) {
  return finish(writer, write_value(writer, value));
}

// Appends the compact text of a value to `out`.
template <class T>
base::Status append_json_text(const T& value, std::string& out) {
  ByteBufferSink sink(out);
  JsonWriter writer(sink);
  return write_json(value, writer);
}

// The compact text of a value that the writer accepts (on a refusal, the text written before it).
template <class T>
std::string to_json_text(const T& value) {
  std::string out;
  out.reserve(128);
  (void)append_json_text(value, out);
  return out;
}

}  // namespace serialization
