#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"

// Which copper of its own net touches a pad or via on each copper layer, and the copper
// layers that pads and vias keep when unused layers are removed. Millimetres as read, y down.
namespace kicad {

namespace copper {
struct Disc {
  double radius = 0;
  geom::FloatPoint2D center;
  friend bool operator==(const Disc&, const Disc&) = default;
};
struct Capsule {
  double half_width = 0;
  geom::FloatPoint2D start;
  geom::FloatPoint2D end;
  friend bool operator==(const Capsule&, const Capsule&) = default;
};
struct Polygon {
  std::vector<geom::FloatPoint2D> points;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};
}  // namespace copper

using CopperShape = std::variant<copper::Disc, copper::Capsule, copper::Polygon>;

// A net code, or a net name when the item has no code. A code never equals a name.
using NetKey = std::variant<std::int64_t, std::string>;

struct FootprintPlacement {
  double x = 0;
  double y = 0;
  double rotation = 0;
};

struct TerminalCopper {
  std::optional<std::uint64_t> pad_footprint;  // absent for a via
  std::vector<CopperShape> copper_shapes;
  std::vector<CopperShape> drill_shapes;
  std::vector<std::string> copper_layers;
  std::unordered_set<std::string> removable_layers;
  std::uint64_t source_offset = 0;
  bool is_pad = false;
  bool removable_through_hole = false;
};

struct NetLayerKey {
  NetKey net;
  std::string layer;
  friend bool operator==(const NetLayerKey&, const NetLayerKey&) = default;
};

struct NetKeyHash {
  std::size_t operator()(const NetKey& key) const;
};
struct NetLayerKeyHash {
  std::size_t operator()(const NetLayerKey& key) const;
};

class CopperBuckets;

struct CopperConnectivityIndex {
  std::vector<std::string> copper_layers;
  std::vector<FootprintPlacement> footprint_placements;
  std::unordered_map<NetLayerKey, std::vector<CopperShape>, NetLayerKeyHash> track_copper;
  std::unordered_map<NetKey, std::vector<TerminalCopper>, NetKeyHash> terminals;
  // Spatial buckets over the two maps, made once the maps are complete, so that a connection
  // test reads only the copper near it. Without them (an index filled by hand), or for a list
  // that changed after bucketing, the connection test scans the whole list.
  std::shared_ptr<const CopperBuckets> buckets;
};

std::optional<NetKey> net_key_of(const PcbNetRef& net);

// The placement (x, y, rotation) of every footprint, in document order; absent values are 0.
pcb_file::Read<std::vector<FootprintPlacement>> read_footprint_placements(
    const TypedPcbDocument& document);

pcb_file::Read<CopperConnectivityIndex> build_copper_connectivity_index(
    const TypedPcbDocument& document);

// Capsules covering a track arc; one capsule when the points are collinear.
std::vector<CopperShape> flatten_track_arc(geom::FloatPoint2D start, geom::FloatPoint2D mid,
                                           geom::FloatPoint2D end, double half_width);
// The copper of a pad placed on the board.
std::vector<CopperShape> pad_copper_shapes(const pcb_file::TypedPad& pad,
                                           const FootprintPlacement& footprint);

struct ConnectionQuery {
  std::optional<std::uint64_t> pad_footprint;  // absent for a via
  std::vector<CopperShape> shapes;
  std::vector<std::string> layers;
  std::uint64_t source_offset = 0;
  bool is_pad = false;
  bool removable_through_hole = false;
};

std::vector<std::string> resolve_pad_copper_layers(const std::vector<std::string>& pad_layers,
                                                   const std::vector<std::string>& board_copper);
std::vector<std::string> resolve_via_layer_span(const std::vector<std::string>& via_layers,
                                                const std::vector<std::string>& board_copper);
std::vector<CopperShape> pad_hole_shapes(const pcb_file::TypedPad& pad, double footprint_x,
                                         double footprint_y, double footprint_rotation);
bool copper_shapes_touch(const std::vector<CopperShape>& a, const std::vector<CopperShape>& b);
std::unordered_set<std::string> connected_layers(const CopperConnectivityIndex& index,
                                                 const PcbNetRef& net,
                                                 const ConnectionQuery& query);
// The same set, found by testing the query against every track shape and terminal of its net:
// the reference that the bucketed test must always agree with.
std::unordered_set<std::string> connected_layers_by_scan(const CopperConnectivityIndex& index,
                                                         const PcbNetRef& net,
                                                         const ConnectionQuery& query);
std::vector<std::string> pad_kept_layers(const CopperConnectivityIndex& index,
                                         const pcb_file::TypedPad& pad);
std::vector<std::string> via_kept_layers(const CopperConnectivityIndex& index,
                                         const pcb_file::TypedVia& via);

// A name of at least three bytes ending in ".Cu".
bool is_copper_layer_name(std::string_view name);
std::vector<std::string> retain_copper_layer_names(std::vector<std::string> layers);

}  // namespace kicad
