#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_connectivity.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_buckets.hpp"

namespace kicad {
namespace {

constexpr double kEps = 0.000001;
constexpr double kDegree = std::numbers::pi / 180.0;

using copper::Capsule;
using copper::Disc;
using copper::Polygon;

geom::FloatPoint2D sub(geom::FloatPoint2D a, geom::FloatPoint2D b) {
  return {a.x - b.x, a.y - b.y};
}
double dot(geom::FloatPoint2D a, geom::FloatPoint2D b) { return a.x * b.x + a.y * b.y; }
double cross(geom::FloatPoint2D a, geom::FloatPoint2D b) { return a.x * b.y - a.y * b.x; }

double point_segment_distance(geom::FloatPoint2D q, geom::FloatPoint2D a, geom::FloatPoint2D b) {
  const geom::FloatPoint2D d = sub(b, a);
  const double len2 = dot(d, d);
  geom::FloatPoint2D nearest = a;
  if (len2 > 0.000000000001) {
    const double t = std::clamp(dot(sub(q, a), d) / len2, 0.0, 1.0);
    nearest = {a.x + t * d.x, a.y + t * d.y};
  }
  return std::hypot(q.x - nearest.x, q.y - nearest.y);
}

bool strictly_opposite(geom::FloatPoint2D p1, geom::FloatPoint2D p2, geom::FloatPoint2D q1,
                       geom::FloatPoint2D q2) {
  const double s1 = cross(sub(q2, q1), sub(p1, q1));
  const double s2 = cross(sub(q2, q1), sub(p2, q1));
  return (s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0);
}

// Segments that cross share a point, so their boxes meet. Near-collinear segments can look
// crossed to the rounded side tests however far apart they lie; the box test, exact, refuses
// those.
bool boxes_meet(geom::FloatPoint2D p1, geom::FloatPoint2D p2, geom::FloatPoint2D q1,
                geom::FloatPoint2D q2) {
  return std::min(p1.x, p2.x) <= std::max(q1.x, q2.x) &&
         std::min(q1.x, q2.x) <= std::max(p1.x, p2.x) &&
         std::min(p1.y, p2.y) <= std::max(q1.y, q2.y) &&
         std::min(q1.y, q2.y) <= std::max(p1.y, p2.y);
}

double segment_distance(geom::FloatPoint2D p1, geom::FloatPoint2D p2, geom::FloatPoint2D q1,
                        geom::FloatPoint2D q2) {
  if (strictly_opposite(p1, p2, q1, q2) && strictly_opposite(q1, q2, p1, p2) &&
      boxes_meet(p1, p2, q1, q2)) {
    return 0;
  }
  return std::min({point_segment_distance(p1, q1, q2), point_segment_distance(p2, q1, q2),
                   point_segment_distance(q1, p1, p2), point_segment_distance(q2, p1, p2)});
}

template <class Visit>
void for_each_edge(const std::vector<geom::FloatPoint2D>& points, Visit visit) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (visit(points[i], points[(i + 1) % n])) return;
  }
}

bool point_in_polygon(geom::FloatPoint2D q, const std::vector<geom::FloatPoint2D>& points) {
  if (points.size() < 3) return false;
  bool inside = false;
  bool on_edge = false;
  for_each_edge(points, [&](geom::FloatPoint2D e, geom::FloatPoint2D f) {
    if (point_segment_distance(q, e, f) <= kEps) {
      on_edge = true;
      return true;
    }
    if ((e.y > q.y) != (f.y > q.y) && q.x < e.x + (q.y - e.y) * (f.x - e.x) / (f.y - e.y)) {
      inside = !inside;
    }
    return false;
  });
  return on_edge || inside;
}

bool any_edge_within(const std::vector<geom::FloatPoint2D>& points,
                     const std::function<bool(geom::FloatPoint2D, geom::FloatPoint2D)>& near) {
  bool found = false;
  for_each_edge(points, [&](geom::FloatPoint2D e, geom::FloatPoint2D f) {
    found = near(e, f);
    return found;
  });
  return found;
}

bool touch(const Disc& a, const Disc& b) {
  return std::hypot(a.center.x - b.center.x, a.center.y - b.center.y) <= a.radius + b.radius + kEps;
}
bool touch(const Disc& a, const Capsule& b) {
  return point_segment_distance(a.center, b.start, b.end) <= a.radius + b.half_width + kEps;
}
bool touch(const Capsule& a, const Capsule& b) {
  return segment_distance(a.start, a.end, b.start, b.end) <= a.half_width + b.half_width + kEps;
}
bool touch(const Disc& a, const Polygon& b) {
  if (point_in_polygon(a.center, b.points)) return true;
  return any_edge_within(b.points, [&](geom::FloatPoint2D e, geom::FloatPoint2D f) {
    return point_segment_distance(a.center, e, f) <= a.radius + kEps;
  });
}
bool touch(const Capsule& a, const Polygon& b) {
  if (point_in_polygon(a.start, b.points) || point_in_polygon(a.end, b.points)) return true;
  return any_edge_within(b.points, [&](geom::FloatPoint2D e, geom::FloatPoint2D f) {
    return segment_distance(a.start, a.end, e, f) <= a.half_width + kEps;
  });
}
bool touch(const Polygon& a, const Polygon& b) {
  if (!a.points.empty() && point_in_polygon(a.points.front(), b.points)) return true;
  if (!b.points.empty() && point_in_polygon(b.points.front(), a.points)) return true;
  return any_edge_within(a.points, [&](geom::FloatPoint2D e, geom::FloatPoint2D f) {
    return any_edge_within(b.points, [&](geom::FloatPoint2D g, geom::FloatPoint2D h) {
      return segment_distance(e, f, g, h) <= kEps;
    });
  });
}
bool touch(const Capsule& a, const Disc& b) { return touch(b, a); }
bool touch(const Polygon& a, const Disc& b) { return touch(b, a); }
bool touch(const Polygon& a, const Capsule& b) { return touch(b, a); }

bool shapes_touch(const CopperShape& a, const CopperShape& b) {
  return std::visit([](const auto& x, const auto& y) { return touch(x, y); }, a, b);
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// A pad's frame on the board: centre and shape angle.
struct PadFrame {
  double x = 0;
  double y = 0;
  double phi = 0;

  geom::FloatPoint2D map(double u, double v) const {
    const double c = std::cos(phi), s = std::sin(phi);
    return {x + u * c - v * s, y + u * s + v * c};
  }
};

PadFrame pad_position(const pcb_file::TypedPad& pad, const FootprintPlacement& footprint) {
  const double theta = footprint.rotation * kDegree;
  const double c = std::cos(theta), s = std::sin(theta);
  PadFrame frame;
  frame.x = footprint.x + pad.at.x * c + pad.at.y * s;
  frame.y = footprint.y + pad.at.y * c - pad.at.x * s;
  frame.phi = -pad.at.angle * kDegree;
  return frame;
}

Polygon rectangle(const PadFrame& frame, double w, double h) {
  return Polygon{{frame.map(-w / 2, -h / 2), frame.map(w / 2, -h / 2), frame.map(w / 2, h / 2),
                  frame.map(-w / 2, h / 2)}};
}

Capsule oblong(const PadFrame& frame, double w, double h) {
  if (h <= w) {
    return Capsule{std::min(w, h) / 2, frame.map(-(w - h) / 2, 0), frame.map((w - h) / 2, 0)};
  }
  return Capsule{std::min(w, h) / 2, frame.map(0, -(h - w) / 2), frame.map(0, (h - w) / 2)};
}

bool is_yes(const pcb_file::TypedTriState& flag) { return flag.has_value() && *flag; }

}  // namespace

std::size_t NetKeyHash::operator()(const NetKey& key) const {
  if (const auto* code = std::get_if<std::int64_t>(&key)) return std::hash<std::int64_t>()(*code);
  return std::hash<std::string>()(std::get<std::string>(key)) ^ 0x9e3779b97f4a7c15ull;
}

std::size_t NetLayerKeyHash::operator()(const NetLayerKey& key) const {
  return NetKeyHash()(key.net) * 31 + std::hash<std::string>()(key.layer);
}

std::optional<NetKey> net_key_of(const PcbNetRef& net) {
  if (net.code) return NetKey(*net.code);
  if (net.name && !net.name->empty()) return NetKey(*net.name);
  return std::nullopt;
}

bool is_copper_layer_name(std::string_view name) {
  return name.size() >= 3 && name.ends_with(".Cu");
}

std::vector<std::string> retain_copper_layer_names(std::vector<std::string> layers) {
  std::erase_if(layers, [](const std::string& name) { return !is_copper_layer_name(name); });
  return layers;
}

pcb_file::Read<std::vector<FootprintPlacement>> read_footprint_placements(
    const TypedPcbDocument& document) {
  std::vector<FootprintPlacement> out;
  out.reserve(document.footprints.size());
  for (const auto& footprint : document.footprints) {
    PCB_TRY(header, pcb_file::read_footprint_form(document.source, footprint, document.limits));
    out.push_back({header.at_x.value_or(0), header.at_y.value_or(0), header.at_angle.value_or(0)});
  }
  return out;
}

std::vector<CopperShape> flatten_track_arc(geom::FloatPoint2D s, geom::FloatPoint2D m,
                                           geom::FloatPoint2D e, double h) {
  const double d = 2 * (s.x * (m.y - e.y) + m.x * (e.y - s.y) + e.x * (s.y - m.y));
  if (std::fabs(d) <= kEps) return {Capsule{h, s, e}};
  const double s2 = dot(s, s), m2 = dot(m, m), e2 = dot(e, e);
  const geom::FloatPoint2D c{(s2 * (m.y - e.y) + m2 * (e.y - s.y) + e2 * (s.y - m.y)) / d,
                             (s2 * (e.x - m.x) + m2 * (s.x - e.x) + e2 * (m.x - s.x)) / d};
  const double r = std::hypot(s.x - c.x, s.y - c.y);
  if (r <= kEps) return {Disc{h, s}};
  constexpr double kTwoPi = 2 * std::numbers::pi;
  const double a0 = std::atan2(s.y - c.y, s.x - c.x);
  const double am = std::atan2(m.y - c.y, m.x - c.x);
  const double ae = std::atan2(e.y - c.y, e.x - c.x);
  auto reduce = [&](double a) {
    double v = std::fmod(a, kTwoPi);
    if (v < 0) v += kTwoPi;
    return v;
  };
  const double sweep_e = reduce(ae - a0);
  const double sweep_m = reduce(am - a0);
  const double sweep = sweep_m > sweep_e + kEps ? sweep_e - kTwoPi : sweep_e;
  const double steps = std::ceil(std::fabs(sweep) / 0.04363323129985824);
  std::uint64_t n = 288;
  if (steps < 288) n = steps < 1 ? 1 : static_cast<std::uint64_t>(steps);
  const double step = sweep / static_cast<double>(n);
  const double widened = h + (1 - std::cos(std::fabs(step) / 2)) * r;
  std::vector<CopperShape> out;
  out.reserve(n);
  geom::FloatPoint2D previous = s;
  for (std::uint64_t i = 1; i <= n; ++i) {
    const double a = a0 + static_cast<double>(i) * step;
    const geom::FloatPoint2D p{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    out.push_back(Capsule{widened, previous, p});
    previous = p;
  }
  return out;
}

std::vector<CopperShape> pad_copper_shapes(const pcb_file::TypedPad& pad,
                                           const FootprintPlacement& footprint) {
  PadFrame frame = pad_position(pad, footprint);
  if (pad.drill) {
    const geom::FloatPoint2D moved = frame.map(pad.drill->offset.x, pad.drill->offset.y);
    frame.x = moved.x;
    frame.y = moved.y;
  }
  const double w = std::fabs(pad.size.x);
  const double h = std::fabs(pad.size.y);
  std::vector<CopperShape> out;
  if (pad.shape == "circle") {
    out.push_back(Disc{w / 2, {frame.x, frame.y}});
  } else if (pad.shape == "oval") {
    out.push_back(oblong(frame, w, h));
  } else if (pad.shape == "roundrect") {
    const double r = std::clamp(std::min(w, h) * pad.roundrect_rratio.value_or(0.25), 0.0,
                                std::min(w / 2, h / 2));
    if (r <= kEps) {
      out.push_back(rectangle(frame, w, h));
    } else {
      Polygon polygon;
      polygon.points.reserve(36);
      const std::pair<double, geom::FloatPoint2D> corners[4] = {
          {std::numbers::pi, {r - w / 2, r - h / 2}},
          {3 * std::numbers::pi / 2, {w / 2 - r, r - h / 2}},
          {0, {w / 2 - r, h / 2 - r}},
          {std::numbers::pi / 2, {r - w / 2, h / 2 - r}},
      };
      for (const auto& [start, centre] : corners) {
        for (int k = 0; k <= 8; ++k) {
          const double a = start + k * std::numbers::pi / 16;
          polygon.points.push_back(
              frame.map(centre.x + r * std::cos(a), centre.y + r * std::sin(a)));
        }
      }
      out.push_back(std::move(polygon));
    }
  } else if (pad.shape == "trapezoid") {
    const double dx = pad.rect_delta ? pad.rect_delta->x : 0;
    const double dy = pad.rect_delta ? pad.rect_delta->y : 0;
    const double a = dy / 2, b = dx / 2;
    out.push_back(Polygon{{frame.map(-w / 2 - a, h / 2 + b), frame.map(w / 2 + a, h / 2 - b),
                           frame.map(w / 2 - a, -h / 2 + b), frame.map(-w / 2 + a, -h / 2 - b)}});
  } else if (pad.shape == "custom") {
    const bool circle_anchor =
        pad.custom.options && pad.custom.options->anchor && *pad.custom.options->anchor == "circle";
    if (circle_anchor) {
      out.push_back(Disc{std::min(w, h) / 2, {frame.x, frame.y}});
    } else {
      out.push_back(rectangle(frame, w, h));
    }
    for (const auto& primitive : pad.custom.primitives) {
      if (primitive.head != "gr_poly" || primitive.geometry.points.size() < 2) continue;
      std::vector<geom::FloatPoint2D> points;
      points.reserve(primitive.geometry.points.size());
      for (const auto& p : primitive.geometry.points) points.push_back(frame.map(p.x, p.y));
      if (points.size() > 2) out.push_back(Polygon{points});
      if (primitive.width && std::fabs(*primitive.width) / 2 > 0) {
        const double half = std::fabs(*primitive.width) / 2;
        for (std::size_t i = 1; i < points.size(); ++i) {
          out.push_back(Capsule{half, points[i - 1], points[i]});
        }
      }
    }
  } else {
    out.push_back(rectangle(frame, w, h));
  }
  return out;
}

std::vector<std::string> resolve_pad_copper_layers(const std::vector<std::string>& pad_layers,
                                                   const std::vector<std::string>& board_copper) {
  if (contains(pad_layers, "*.Cu")) return board_copper;
  std::vector<std::string> out;
  for (const auto& layer : board_copper) {
    if (contains(pad_layers, layer)) out.push_back(layer);
  }
  return out;
}

std::vector<std::string> resolve_via_layer_span(const std::vector<std::string>& via_layers,
                                                const std::vector<std::string>& board_copper) {
  if (contains(via_layers, "*.Cu")) return board_copper;
  std::vector<std::size_t> positions;
  for (const auto& layer : via_layers) {
    auto it = std::find(board_copper.begin(), board_copper.end(), layer);
    if (it != board_copper.end())
      positions.push_back(static_cast<std::size_t>(it - board_copper.begin()));
  }
  if (positions.empty()) return {};
  if (positions.size() == 1) return {board_copper[positions.front()]};
  const std::size_t lo = std::min(positions.front(), positions.back());
  const std::size_t hi = std::max(positions.front(), positions.back());
  return {board_copper.begin() + static_cast<std::ptrdiff_t>(lo),
          board_copper.begin() + static_cast<std::ptrdiff_t>(hi) + 1};
}

std::vector<CopperShape> pad_hole_shapes(const pcb_file::TypedPad& pad, double footprint_x,
                                         double footprint_y, double footprint_rotation) {
  if (!pad.drill) return {};
  const double d1 = pad.drill->diameter;
  const double d2 = pad.drill->second_diameter.value_or(d1);
  if (d1 == 0 || d2 == 0) return {};
  const double w = std::fabs(d1), h = std::fabs(d2);
  const PadFrame frame = pad_position(pad, {footprint_x, footprint_y, footprint_rotation});
  if (std::fabs(w - h) <= kEps) return {Disc{w / 2, {frame.x, frame.y}}};
  if (w >= h) {
    return {Capsule{std::min(w, h) / 2, frame.map(-(w - h) / 2, 0), frame.map((w - h) / 2, 0)}};
  }
  return {Capsule{std::min(w, h) / 2, frame.map(0, -(h - w) / 2), frame.map(0, (h - w) / 2)}};
}

bool copper_shapes_touch(const std::vector<CopperShape>& a, const std::vector<CopperShape>& b) {
  for (const auto& x : a) {
    for (const auto& y : b) {
      if (shapes_touch(x, y)) return true;
    }
  }
  return false;
}

namespace {

// Adds to `out` the query layers on which `terminal` touches the query.
void add_terminal_layers(const TerminalCopper& terminal, const ConnectionQuery& query,
                         std::unordered_set<std::string>& out) {
  if (terminal.source_offset == query.source_offset) return;
  if (query.is_pad && terminal.is_pad && query.pad_footprint && terminal.pad_footprint &&
      *query.pad_footprint == *terminal.pad_footprint) {
    return;
  }
  if (query.is_pad && query.removable_through_hole && terminal.is_pad &&
      terminal.removable_through_hole) {
    return;
  }
  for (const auto& layer : query.layers) {
    if (!contains(terminal.copper_layers, layer)) continue;
    const auto& shapes =
        terminal.removable_layers.contains(layer) ? terminal.drill_shapes : terminal.copper_shapes;
    if (copper_shapes_touch(query.shapes, shapes)) out.insert(layer);
  }
}

bool any_touches(const std::vector<CopperShape>& query, const std::vector<CopperShape>& list,
                 const std::vector<std::uint32_t>& positions) {
  for (const std::uint32_t i : positions) {
    for (const auto& shape : query) {
      if (shapes_touch(shape, list[i])) return true;
    }
  }
  return false;
}

}  // namespace

std::unordered_set<std::string> connected_layers_by_scan(const CopperConnectivityIndex& index,
                                                         const PcbNetRef& net,
                                                         const ConnectionQuery& query) {
  std::unordered_set<std::string> out;
  auto key = net_key_of(net);
  if (!key) return out;
  for (const auto& layer : query.layers) {
    auto it = index.track_copper.find(NetLayerKey{*key, layer});
    if (it != index.track_copper.end() && copper_shapes_touch(query.shapes, it->second)) {
      out.insert(layer);
    }
  }
  auto terminals = index.terminals.find(*key);
  if (terminals == index.terminals.end()) return out;
  for (const auto& terminal : terminals->second) add_terminal_layers(terminal, query, out);
  return out;
}

std::unordered_set<std::string> connected_layers(const CopperConnectivityIndex& index,
                                                 const PcbNetRef& net,
                                                 const ConnectionQuery& query) {
  if (!index.buckets) return connected_layers_by_scan(index, net, query);
  std::unordered_set<std::string> out;
  auto key = net_key_of(net);
  if (!key) return out;
  // Copper that the query touches lies within its box; without a box it touches nothing.
  const std::optional<CopperBox> box = copper_shapes_box(query.shapes);
  if (!box) return out;
  std::vector<std::uint32_t> near;
  for (const auto& layer : query.layers) {
    NetLayerKey track_key{*key, layer};
    auto it = index.track_copper.find(track_key);
    if (it == index.track_copper.end()) continue;
    const bool touched = index.buckets->tracks_near(track_key, it->second.size(), *box, near)
                             ? any_touches(query.shapes, it->second, near)
                             : copper_shapes_touch(query.shapes, it->second);
    if (touched) out.insert(layer);
  }
  auto terminals = index.terminals.find(*key);
  if (terminals == index.terminals.end()) return out;
  const auto& list = terminals->second;
  if (!index.buckets->terminals_near(*key, list.size(), *box, near)) {
    for (const auto& terminal : list) add_terminal_layers(terminal, query, out);
    return out;
  }
  for (const std::uint32_t i : near) add_terminal_layers(list[i], query, out);
  return out;
}

std::vector<std::string> pad_kept_layers(const CopperConnectivityIndex& index,
                                         const pcb_file::TypedPad& pad) {
  if (index.copper_layers.empty()) return pad.layers;
  const bool removable = pad.kind == "thru_hole" && is_yes(pad.remove_unused_layers);
  const std::vector<std::string> resolved =
      resolve_pad_copper_layers(pad.layers, index.copper_layers);
  std::unordered_set<std::string> connected;
  if (removable && pad.footprint_index < index.footprint_placements.size()) {
    const auto& placement = index.footprint_placements[pad.footprint_index];
    ConnectionQuery query;
    query.pad_footprint = pad.footprint_index;
    query.shapes = pad_hole_shapes(pad, placement.x, placement.y, placement.rotation);
    query.layers = resolved;
    query.source_offset = pad.span.start;
    query.is_pad = true;
    query.removable_through_hole = true;
    connected = connected_layers(index, pad.net, query);
  }
  std::unordered_set<std::string> kept;
  for (const auto& layer : resolved) {
    const bool zone =
        pad.zone_layer_connections && contains(pad.zone_layer_connections->layers, layer);
    const bool end = is_yes(pad.keep_end_layers) && (layer == "F.Cu" || layer == "B.Cu");
    if (!removable || connected.contains(layer) || zone || end) kept.insert(layer);
  }
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  auto add = [&](const std::string& name) {
    if (seen.insert(name).second) out.push_back(name);
  };
  for (const auto& layer : pad.layers) {
    if (layer == "F&B.Cu") {
      for (const std::string name : {"F.Cu", "B.Cu"}) {
        if (kept.contains(name)) add(name);
      }
    } else if (layer == "*.Cu") {
      for (const auto& name : index.copper_layers) {
        if (kept.contains(name)) add(name);
      }
    } else if (!is_copper_layer_name(layer)) {
      add(layer);
    }
  }
  for (const auto& name : index.copper_layers) {
    if (kept.contains(name)) add(name);
  }
  return out;
}

std::vector<std::string> via_kept_layers(const CopperConnectivityIndex& index,
                                         const pcb_file::TypedVia& via) {
  if (index.copper_layers.empty()) return via.layers;
  const std::vector<std::string> span = resolve_via_layer_span(via.layers, index.copper_layers);
  if (span.empty()) return {};
  if (is_yes(via.start_end_only)) {
    if (span.size() == 1) return span;
    return {span.front(), span.back()};
  }
  if (!is_yes(via.remove_unused_layers)) return span;
  ConnectionQuery query;
  query.shapes = {Disc{std::fabs(via.size) / 2, {via.at.x, via.at.y}}};
  query.layers = span;
  query.source_offset = via.span.start;
  const auto connected = connected_layers(index, via.net, query);
  std::vector<std::string> out;
  for (const auto& layer : span) {
    const bool zone =
        via.zone_layer_connections && contains(via.zone_layer_connections->layers, layer);
    const bool end = is_yes(via.keep_end_layers) && (layer == span.front() || layer == span.back());
    if (connected.contains(layer) || zone || end) out.push_back(layer);
  }
  return out;
}

pcb_file::Read<CopperConnectivityIndex> build_copper_connectivity_index(
    const TypedPcbDocument& document) {
  CopperConnectivityIndex index;
  const std::string_view source = document.source;
  for (const auto& row : document.layer_rows) {
    PCB_TRY(layer, pcb_file::read_pcb_layers_table(source, row));
    if (layer.name.size() > 2 && layer.name.ends_with(".Cu"))
      index.copper_layers.push_back(layer.name);
  }
  PCB_TRY(placements, read_footprint_placements(document));
  index.footprint_placements = std::move(placements);

  auto track_target = [&](const pcb_file::KicadPcbSegment& track) -> std::vector<CopperShape>* {
    auto key = net_key_of(track.net);
    if (!key || !track.layer || !is_copper_layer_name(*track.layer)) return nullptr;
    return &index.track_copper[NetLayerKey{std::move(*key), *track.layer}];
  };
  for (const auto& form : document.segments) {
    PCB_TRY(segment, pcb_file::read_pcb_segment_form(source, form, document.limits));
    segment.net = resolve_pcb_net_ref(document.net_table, segment.net);
    if (auto* target = track_target(segment)) {
      target->push_back(Capsule{segment.width ? std::fabs(*segment.width) / 2 : 0,
                                {segment.start.x, segment.start.y},
                                {segment.end.x, segment.end.y}});
    }
  }
  for (const auto& form : document.arcs) {
    PCB_TRY(arc, pcb_file::read_pcb_arc_track_form(source, form, document.limits));
    arc.net = resolve_pcb_net_ref(document.net_table, arc.net);
    if (auto* target = track_target(arc)) {
      auto pieces =
          flatten_track_arc({arc.start.x, arc.start.y}, {arc.mid.x, arc.mid.y},
                            {arc.end.x, arc.end.y}, arc.width ? std::fabs(*arc.width) / 2 : 0);
      target->insert(target->end(), pieces.begin(), pieces.end());
    }
  }
  for (const auto& form : document.vias) {
    PCB_TRY(via, pcb_file::read_pcb_via_form_with_net(document, form));
    auto key = net_key_of(via.net);
    if (!key) continue;
    TerminalCopper terminal;
    terminal.copper_shapes = {Disc{std::fabs(via.size) / 2, {via.at.x, via.at.y}}};
    terminal.drill_shapes = {Disc{std::fabs(via.drill) / 2, {via.at.x, via.at.y}}};
    terminal.copper_layers = resolve_via_layer_span(via.layers, index.copper_layers);
    const auto& span = terminal.copper_layers;
    auto is_end = [&](const std::string& layer) {
      return !span.empty() && (layer == span.front() || layer == span.back());
    };
    for (const auto& layer : span) {
      if (is_yes(via.start_end_only)) {
        if (!is_end(layer)) terminal.removable_layers.insert(layer);
      } else if (is_yes(via.remove_unused_layers)) {
        if (!(is_yes(via.keep_end_layers) && is_end(layer)))
          terminal.removable_layers.insert(layer);
      }
    }
    terminal.source_offset = via.span.start;
    index.terminals[std::move(*key)].push_back(std::move(terminal));
  }
  for (const auto& entry : document.pads) {
    PCB_TRY(pad, pcb_file::read_pcb_pad_form_with_net(document, entry));
    if (pad.footprint_index >= index.footprint_placements.size()) continue;
    auto key = net_key_of(pad.net);
    if (!key) continue;
    const auto& placement = index.footprint_placements[pad.footprint_index];
    TerminalCopper terminal;
    terminal.pad_footprint = pad.footprint_index;
    terminal.copper_shapes = pad_copper_shapes(pad, placement);
    terminal.drill_shapes = pad_hole_shapes(pad, placement.x, placement.y, placement.rotation);
    terminal.copper_layers = resolve_pad_copper_layers(pad.layers, index.copper_layers);
    terminal.removable_through_hole = pad.kind == "thru_hole" && is_yes(pad.remove_unused_layers);
    if (terminal.removable_through_hole) {
      for (const auto& layer : terminal.copper_layers) {
        if (is_yes(pad.keep_end_layers) && (layer == "F.Cu" || layer == "B.Cu")) continue;
        terminal.removable_layers.insert(layer);
      }
    }
    terminal.source_offset = pad.span.start;
    terminal.is_pad = true;
    index.terminals[std::move(*key)].push_back(std::move(terminal));
  }
  index.buckets = std::make_shared<const CopperBuckets>(index);
  return index;
}

}  // namespace kicad
