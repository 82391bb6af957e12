#include "data_models/model_ops/geom/planar_boolean_batch.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include <polyclipping/clipper.hpp>

#include "data_models/model_ops/geom/planar_boolean_operand.hpp"

namespace geom::planar_boolean {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr const char* kUnknownRequestPath = "request references an unknown interned path";
constexpr const char* kUnknownStrokePath = "stroke references an unknown interned path";

// Every operand of a request is shifted by one integer offset, the centre of the operands'
// bounding box, before the clipping library sees it, and the result is shifted back. The
// library computes intersections and stroke outlines in double precision; near the origin the
// integer inputs stay exact doubles and compact shapes far from the origin lose nothing.
struct Shift {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
};

class BoundsAccumulator {
 public:
  void add(const std::vector<KernelPoint>& points) {
    for (const auto& p : points) {
      min_x_ = std::min(min_x_, p.x);
      max_x_ = std::max(max_x_, p.x);
      min_y_ = std::min(min_y_, p.y);
      max_y_ = std::max(max_y_, p.y);
      any_ = true;
    }
  }
  Shift shift() const {
    if (!any_) return {};
    return Shift{midpoint(min_x_, max_x_), midpoint(min_y_, max_y_)};
  }

 private:
  static std::int64_t midpoint(std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int64_t>((static_cast<__int128>(lo) + hi) / 2);
  }
  bool any_ = false;
  std::int64_t min_x_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t max_x_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t min_y_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t max_y_ = std::numeric_limits<std::int64_t>::min();
};

Path to_clipper(const std::vector<KernelPoint>& points, const Shift& shift) {
  Path path;
  path.reserve(points.size());
  for (const auto& p : points) path.emplace_back(p.x - shift.dx, p.y - shift.dy);
  return path;
}

std::vector<KernelPoint> from_clipper(const Path& path, const Shift& shift) {
  std::vector<KernelPoint> points;
  points.reserve(path.size());
  for (const auto& p : path) points.push_back({p.X + shift.dx, p.Y + shift.dy});
  return points;
}

// Collects the arena paths of `ids`; nullopt when one is not held.
std::optional<std::vector<const std::vector<KernelPoint>*>> lookup(const PathArena& arena,
                                                                   const std::vector<PathId>& ids) {
  std::vector<const std::vector<KernelPoint>*> out;
  out.reserve(ids.size());
  for (PathId id : ids) {
    const auto* path = arena.find(id);
    if (path == nullptr) return std::nullopt;
    out.push_back(path);
  }
  return out;
}

Shift request_shift(const PathArena& arena, const PreparedPlanarRequest& request) {
  BoundsAccumulator bounds;
  auto add_all = [&](const std::vector<PathId>& ids) {
    for (PathId id : ids) {
      if (const auto* path = arena.find(id)) bounds.add(*path);
    }
  };
  add_all(request.subject_paths);
  add_all(request.clip_paths);
  add_all(request.mask_paths);
  for (const auto& stroke : request.strokes) {
    if (const auto* path = arena.find(stroke.path)) bounds.add(*path);
  }
  return bounds.shift();
}

void collect_polygons(const ClipperLib::PolyNode& outer, const Shift& shift,
                      std::vector<PlanarPolygon>& out) {
  if (!outer.Contour.empty()) {
    PlanarPolygon polygon;
    polygon.outer = from_clipper(outer.Contour, shift);
    for (const ClipperLib::PolyNode* hole : outer.Childs) {
      if (!hole->Contour.empty()) polygon.holes.push_back(from_clipper(hole->Contour, shift));
    }
    out.push_back(std::move(polygon));
  }
  // Islands inside the holes follow as polygons of their own, depth first.
  for (const ClipperLib::PolyNode* hole : outer.Childs) {
    for (const ClipperLib::PolyNode* island : hole->Childs) collect_polygons(*island, shift, out);
  }
}

base::Result<PlanarPolygonSet> solve_request(const PathArena& arena,
                                             const PreparedPlanarRequest& request) {
  PlanarPolygonSet result;
  const auto subjects = lookup(arena, request.subject_paths);
  if (!subjects) return base::fail(kUnknownRequestPath);
  const Shift shift = request_shift(arena, request);

  Paths subject_paths;
  subject_paths.reserve(subjects->size());
  for (const auto* path : *subjects) subject_paths.push_back(to_clipper(*path, shift));

  for (const PreparedStroke& stroke : request.strokes) {
    const auto* path = arena.find(stroke.path);
    if (path == nullptr) return base::fail(kUnknownStrokePath);
    ClipperLib::ClipperOffset offset(2.0, static_cast<double>(request.maximum_input_error));
    offset.AddPath(to_clipper(*path, shift), ClipperLib::jtRound, ClipperLib::etOpenRound);
    Paths outline;
    offset.Execute(outline, static_cast<double>(stroke.width) * 0.5);
    for (auto& contour : outline) subject_paths.push_back(std::move(contour));
  }
  if (subject_paths.empty()) return result;

  Paths united;
  {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject_paths, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  }
  if (united.empty()) return result;

  if (!request.clip_paths.empty()) {
    const auto clips = lookup(arena, request.clip_paths);
    if (!clips) return base::fail(kUnknownRequestPath);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(united, ClipperLib::ptSubject, true);
    for (const auto* path : *clips)
      clipper.AddPath(to_clipper(*path, shift), ClipperLib::ptClip, true);
    Paths difference;
    clipper.Execute(ClipperLib::ctDifference, difference, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    united = std::move(difference);
  }

  if (!request.mask_paths.empty()) {
    const auto masks = lookup(arena, request.mask_paths);
    if (!masks) return base::fail(kUnknownRequestPath);
    Paths mask_union;
    {
      ClipperLib::Clipper clipper;
      for (const auto* path : *masks) {
        clipper.AddPath(to_clipper(*path, shift), ClipperLib::ptSubject, true);
      }
      clipper.Execute(ClipperLib::ctUnion, mask_union, ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(united, ClipperLib::ptSubject, true);
    clipper.AddPaths(mask_union, ClipperLib::ptClip, true);
    Paths limited;
    clipper.Execute(ClipperLib::ctIntersection, limited, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    united = std::move(limited);
  }

  // One more union nests holes under their outer boundaries.
  ClipperLib::PolyTree tree;
  {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(united, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  }
  for (const ClipperLib::PolyNode* outer : tree.Childs)
    collect_polygons(*outer, shift, result.polygons);
  return result;
}

}  // namespace

base::Result<PreparedPlanarBatch> prepare_batch(std::span<const PlanarBooleanRequest> requests) {
  PreparedPlanarBatch batch;
  batch.requests.reserve(requests.size());
  for (const PlanarBooleanRequest& request : requests) {
    if (request.maximum_input_error < 1) return base::fail("maximum_input_error must be positive");
    PreparedPlanarRequest prepared;
    prepared.maximum_input_error = request.maximum_input_error;
    for (const auto& ring : request.subjects) {
      auto id = intern_path_operand(batch.arena, ring, true, 0);
      if (!id) return std::unexpected(std::move(id).error());
      prepared.subject_paths.push_back(*id);
    }
    for (const auto& ring : request.clips) {
      auto id = intern_path_operand(batch.arena, ring, true, 0);
      if (!id) return std::unexpected(std::move(id).error());
      prepared.clip_paths.push_back(*id);
    }
    for (const PlanarStroke& stroke : request.strokes) {
      if (stroke.width < 1) return base::fail("stroke width must be positive");
      auto id = intern_path_operand(batch.arena, stroke.points, false, stroke_margin(stroke.width));
      if (!id) return std::unexpected(std::move(id).error());
      prepared.strokes.push_back(PreparedStroke{stroke.width, *id});
    }
    batch.requests.push_back(std::move(prepared));
  }
  return batch;
}

base::Result<std::vector<PlanarPolygonSet>> solve_prepared_batch(const PreparedPlanarBatch& batch) {
  std::vector<PlanarPolygonSet> results;
  results.reserve(batch.requests.size());
  // The clipping library reports trouble (a coordinate out of its range, exhausted memory) by
  // throwing; nothing of that may leave the kernel.
  try {
    for (const PreparedPlanarRequest& request : batch.requests) {
      auto solved = solve_request(batch.arena, request);
      if (!solved) return std::unexpected(std::move(solved).error());
      results.push_back(std::move(*solved));
    }
  } catch (const ClipperLib::clipperException& e) {
    return base::fail(std::string("polygon clipping failed: ") + e.what());
  } catch (const std::exception& e) {
    return base::fail(std::string("polygon clipping failed: ") + e.what());
  }
  return results;
}

base::Result<std::vector<PlanarPolygonSet>> solve_batch(
    std::span<const PlanarBooleanRequest> requests) {
  auto batch = prepare_batch(requests);
  if (!batch) return std::unexpected(std::move(batch).error());
  return solve_prepared_batch(*batch);
}

}  // namespace geom::planar_boolean
