// The entry points of the scene's nodes and of the records inside them, and the three unions of
// the scene.
#include <optional>
#include <string>
#include <utility>

#include "data_models/data_models/ir_2d/contracts/ir2d_json_define.hpp"
#include "data_models/data_models/serialization/buffered_content.hpp"

namespace ir2d {

namespace {

// Nodes being read on this thread: only the outermost node of a paint layer is looked through
// for integers beyond 64 bits within 128, since that one look covers every node inside it.
thread_local int t_open_nodes = 0;

class OpenNode {
 public:
  OpenNode() { ++t_open_nodes; }
  ~OpenNode() { --t_open_nodes; }
  OpenNode(const OpenNode&) = delete;
  OpenNode& operator=(const OpenNode&) = delete;
};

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
    if (auto refusal = serialization::wide_integer_in(value))
      return base::fail(std::move(*refusal));
  }
  OpenNode open;
  // Everything inside a node is judged as the buffered content of the union's trials: numbers
  // are named by their class, an integer member refuses 1.5 as a floating point value, and a
  // record given as too long an array names its member count.
  serialization::RoadScope road(serialization::Road::trial);
  return read_trials<Ir2DNode>(value, std::type_identity<Ir2DNode::Variant>{});
}

bool serial_write_custom(serialization::JsonWriter& writer, const Ir2DNode& value) {
  return serialization::write_union(writer, value.as_variant());
}

}  // namespace ir2d
