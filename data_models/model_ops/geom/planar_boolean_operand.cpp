#include "data_models/model_ops/geom/planar_boolean_operand.hpp"

#include <vector>

namespace geom::planar_boolean {
namespace {

std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

bool within_safe_range(std::int64_t v, std::uint64_t margin) {
  const std::uint64_t m = magnitude(v);
  return m <= kClipperSafeRange && margin <= kClipperSafeRange - m;
}

}  // namespace

base::Result<PathId> intern_path_operand(PathArena& arena, std::span<const KernelPoint> points,
                                         bool closed, std::uint64_t margin) {
  std::vector<KernelPoint> kept;
  kept.reserve(points.size());
  for (const KernelPoint& p : points) {
    if (kept.empty() || !(kept.back() == p)) kept.push_back(p);
  }
  if (closed) {
    if (kept.size() >= 2 && kept.front() == kept.back()) kept.pop_back();
    if (kept.size() < 3)
      return base::fail("closed path needs at least three distinct consecutive points");
  } else if (kept.size() < 2) {
    return base::fail("open path needs at least two distinct consecutive points");
  }
  for (const KernelPoint& p : kept) {
    if (!within_safe_range(p.x, margin) || !within_safe_range(p.y, margin)) {
      return base::fail(
          "path coordinate plus the operation margin exceeds the clipping library's safe signed "
          "64-bit range of ±(2^61 − 1)");
    }
  }
  auto id = arena.intern(kept);
  if (!id) return base::fail(id.error());
  return *id;
}

}  // namespace geom::planar_boolean
