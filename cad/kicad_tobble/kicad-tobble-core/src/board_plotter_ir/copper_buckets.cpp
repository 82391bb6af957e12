#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_buckets.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include <boost/function_output_iterator.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/strategies/relate/cartesian.hpp>

namespace kicad {
namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using TreePoint = bg::model::point<double, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
using TreeEntry = std::pair<TreeBox, std::uint32_t>;
using Tree = bgi::rtree<TreeEntry, bgi::quadratic<16>>;

// The touch tests accept copper up to this far apart.
constexpr double kTouchTolerance = 0.000001;
// Rounding of the touch arithmetic stays far below this fraction of the magnitudes involved.
constexpr double kRoundingFraction = 1e-9;
// Beyond this magnitude products in the touch arithmetic could overflow.
constexpr double kLargestPlain = 1e150;
// Boxes are clamped into this square; clamping keeps every pair of boxes that met meeting.
constexpr double kPlane = 1e300;

constexpr CopperBox kWholePlane{-kPlane, -kPlane, kPlane, kPlane};

// The extent of a shape before widening, with its largest magnitude.
struct Extent {
  CopperBox box{kPlane, kPlane, -kPlane, -kPlane};
  double magnitude = 0;
  bool plain = true;

  void add(geom::FloatPoint2D p, double reach) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(reach)) {
      plain = false;
      return;
    }
    box.min_x = std::min(box.min_x, p.x - reach);
    box.min_y = std::min(box.min_y, p.y - reach);
    box.max_x = std::max(box.max_x, p.x + reach);
    box.max_y = std::max(box.max_y, p.y + reach);
    magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y), reach});
    if (magnitude > kLargestPlain) plain = false;
  }
};

double clamp_to_plane(double v) { return std::clamp(v, -kPlane, kPlane); }

std::optional<CopperBox> widened(const Extent& extent, bool empty) {
  if (!extent.plain) return kWholePlane;
  if (empty) return std::nullopt;
  const double margin = kTouchTolerance + kRoundingFraction * (1 + extent.magnitude);
  return CopperBox{
      clamp_to_plane(extent.box.min_x - margin), clamp_to_plane(extent.box.min_y - margin),
      clamp_to_plane(extent.box.max_x + margin), clamp_to_plane(extent.box.max_y + margin)};
}

// Absent for a shape that touches nothing (a polygon without points).
std::optional<CopperBox> shape_box(const CopperShape& shape) {
  Extent extent;
  bool empty = false;
  if (const auto* disc = std::get_if<copper::Disc>(&shape)) {
    extent.add(disc->center, std::fabs(disc->radius));
  } else if (const auto* capsule = std::get_if<copper::Capsule>(&shape)) {
    extent.add(capsule->start, std::fabs(capsule->half_width));
    extent.add(capsule->end, std::fabs(capsule->half_width));
  } else {
    const auto& points = std::get<copper::Polygon>(shape).points;
    for (const auto& p : points) extent.add(p, 0);
    empty = points.empty();
  }
  return widened(extent, empty);
}

std::optional<CopperBox> union_box(std::optional<CopperBox> a, const std::optional<CopperBox>& b) {
  if (!a) return b;
  if (!b) return a;
  return CopperBox{std::min(a->min_x, b->min_x), std::min(a->min_y, b->min_y),
                   std::max(a->max_x, b->max_x), std::max(a->max_y, b->max_y)};
}

std::optional<CopperBox> shapes_box(const std::vector<CopperShape>& shapes) {
  std::optional<CopperBox> out;
  for (const auto& shape : shapes) out = union_box(out, shape_box(shape));
  return out;
}

TreeBox tree_box(const CopperBox& box) {
  return TreeBox(TreePoint(box.min_x, box.min_y), TreePoint(box.max_x, box.max_y));
}

struct Bucket {
  std::size_t count = 0;
  Tree tree;
};

template <class Lists, class BoxOf>
void bucket_lists(const Lists& lists, BoxOf box_of, auto& buckets) {
  for (const auto& [key, list] : lists) {
    if (list.size() < CopperBuckets::kMinimumBucket || list.size() > UINT32_MAX) continue;
    std::vector<TreeEntry> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (auto box = box_of(list[i])) {
        entries.emplace_back(tree_box(*box), static_cast<std::uint32_t>(i));
      }
    }
    // The range constructor packs the tree in one pass.
    buckets.emplace(key, Bucket{list.size(), Tree(entries.begin(), entries.end())});
  }
}

bool query(const Bucket* bucket, std::size_t count, const CopperBox& box,
           std::vector<std::uint32_t>& out) {
  out.clear();
  if (bucket == nullptr || bucket->count != count) return false;
  bucket->tree.query(bgi::intersects(tree_box(box)),
                     boost::make_function_output_iterator(
                         [&](const TreeEntry& entry) { out.push_back(entry.second); }));
  return true;
}

}  // namespace

std::optional<CopperBox> copper_shapes_box(const std::vector<CopperShape>& shapes) {
  return shapes_box(shapes);
}

struct CopperBuckets::Impl {
  std::unordered_map<NetLayerKey, Bucket, NetLayerKeyHash> tracks;
  std::unordered_map<NetKey, Bucket, NetKeyHash> terminals;
};

CopperBuckets::CopperBuckets(const CopperConnectivityIndex& index)
    : impl_(std::make_unique<Impl>()) {
  bucket_lists(index.track_copper, shape_box, impl_->tracks);
  bucket_lists(
      index.terminals,
      [](const TerminalCopper& terminal) {
        return union_box(shapes_box(terminal.copper_shapes), shapes_box(terminal.drill_shapes));
      },
      impl_->terminals);
}

CopperBuckets::~CopperBuckets() = default;

bool CopperBuckets::tracks_near(const NetLayerKey& key, std::size_t count, const CopperBox& box,
                                std::vector<std::uint32_t>& out) const {
  auto it = impl_->tracks.find(key);
  return query(it == impl_->tracks.end() ? nullptr : &it->second, count, box, out);
}

bool CopperBuckets::terminals_near(const NetKey& net, std::size_t count, const CopperBox& box,
                                   std::vector<std::uint32_t>& out) const {
  auto it = impl_->terminals.find(net);
  return query(it == impl_->terminals.end() ? nullptr : &it->second, count, box, out);
}

}  // namespace kicad
