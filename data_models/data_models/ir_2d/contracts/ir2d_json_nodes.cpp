// The entry points of the scene's nodes and of the records inside them, and the three unions of
// the scene.
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "data_models/data_models/ir_2d/contracts/ir2d_json_define.hpp"

namespace ir2d {

namespace {

// Nodes being read on this thread: only the outermost node of a paint layer is looked through
// for integers beyond 64 bits, since that one look covers every node inside it.
thread_local int t_open_nodes = 0;

class OpenNode {
 public:
  OpenNode() { ++t_open_nodes; }
  ~OpenNode() { --t_open_nodes; }
  OpenNode(const OpenNode&) = delete;
  OpenNode& operator=(const OpenNode&) = delete;
};

// An integer literal outside both 64-bit ranges but within the 128-bit ones: digits above
// 18446744073709551615 and below 2^128, or below -9223372036854775808 and not below -2^127.
bool wide_integer(std::string_view text) {
  const bool negative = text.starts_with('-');
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.size() < 19 || digits.size() > 39) return false;
  unsigned __int128 value = 0;
  constexpr unsigned __int128 kMax = ~static_cast<unsigned __int128>(0);
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (kMax - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (!negative) return value > std::numeric_limits<std::uint64_t>::max();
  constexpr unsigned __int128 kSigned64 = static_cast<unsigned __int128>(1) << 63;
  constexpr unsigned __int128 kSigned128 = static_cast<unsigned __int128>(1) << 127;
  return value > kSigned64 && value <= kSigned128;
}

// The refusal of a node that holds such an integer anywhere, or nothing.
std::optional<std::string> wide_integer_refusal(const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::number: {
      const std::string_view text = value.number_text();
      if (!wide_integer(text)) return std::nullopt;
      std::string found = "integer `";
      found.append(text);
      found.append(text.starts_with('-') ? "` as i128" : "` as u128");
      return serialization::invalid_type(found, "any value");
    }
    case base::JsonValue::Kind::array:
      for (const base::JsonValue& element : value.as_array()) {
        if (auto refusal = wide_integer_refusal(element)) return refusal;
      }
      return std::nullopt;
    case base::JsonValue::Kind::object:
      for (const auto& [name, member] : value.as_object()) {
        if (auto refusal = wide_integer_refusal(member)) return refusal;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

template <class U, class V>
bool try_variant(const base::JsonValue& value, std::optional<U>& out) {
  auto read = serialization::read_value<V>(value);
  if (!read) return false;
  out.emplace(std::in_place_type<V>, std::move(*read));
  return true;
}

// The variants of U in order, each read from the same value in place; the first that reads is
// the union's value, and the variants' own messages are dropped.
template <class U, class... Vs>
base::Result<U> read_trials(const base::JsonValue& value, std::type_identity<std::variant<Vs...>>) {
  std::optional<U> out;
  (try_variant<U, Vs>(value, out) || ...);
  if (out) return std::move(*out);
  return base::fail(serialization::no_variant_matched(serialization::CatalogUnion<U>::name));
}

}  // namespace

IR2D_DEFINE_RECORD(Ir2DInteractionPolicy)
IR2D_DEFINE_RECORD(Ir2DObjectLink)
IR2D_DEFINE_RECORD(Ir2DAnchor)
IR2D_DEFINE_RECORD(Ir2DHitArea)
IR2D_DEFINE_RECORD(Ir2DHitPath)
IR2D_DEFINE_RECORD(Ir2DHitPoint)
IR2D_DEFINE_RECORD(Ir2DRealizationSelector)
IR2D_DEFINE_RECORD(Ir2DGroupNode)
IR2D_DEFINE_RECORD(Ir2DAreaNode)
IR2D_DEFINE_RECORD(Ir2DPathNode)
IR2D_DEFINE_RECORD(Ir2DTextNode)
IR2D_DEFINE_RECORD(Ir2DCodeMarkNode)
IR2D_DEFINE_RECORD(Ir2DImageNode)
IR2D_DEFINE_RECORD(Ir2DSceneInstanceNode)

base::Result<Ir2DPathGeometry> serial_read_custom(std::type_identity<Ir2DPathGeometry>,
                                                  const base::JsonValue& value) {
  return read_trials<Ir2DPathGeometry>(value, std::type_identity<Ir2DPathGeometry::Variant>{});
}

bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DPathGeometry& value) {
  return serialization::write_union(writer, value.as_variant());
}

base::Result<Ir2DHitGeometry> serial_read_custom(std::type_identity<Ir2DHitGeometry>,
                                                 const base::JsonValue& value) {
  return read_trials<Ir2DHitGeometry>(value, std::type_identity<Ir2DHitGeometry::Variant>{});
}

bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DHitGeometry& value) {
  return serialization::write_union(writer, value.as_variant());
}

// The trials read the node where it stands in the document: a group's children are read by the
// group's own trial, so nothing is copied per level of nesting.
base::Result<Ir2DNode> serial_read_custom(std::type_identity<Ir2DNode>,
                                          const base::JsonValue& value) {
  if (t_open_nodes == 0) {
    if (auto refusal = wide_integer_refusal(value)) return base::fail(std::move(*refusal));
  }
  OpenNode open;
  return read_trials<Ir2DNode>(value, std::type_identity<Ir2DNode::Variant>{});
}

bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DNode& value) {
  return serialization::write_union(writer, value.as_variant());
}

}  // namespace ir2d
