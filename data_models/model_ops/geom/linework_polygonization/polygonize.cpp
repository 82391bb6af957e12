#include "data_models/model_ops/geom/linework_polygonization/polygonize.hpp"

#include "data_models/model_ops/geom/linework_polygonization/faces.hpp"
#include "data_models/model_ops/geom/linework_polygonization/noding.hpp"
#include "data_models/model_ops/geom/planar_boolean.hpp"
#include "data_models/model_ops/geom/ring_orientation.hpp"

namespace geom::linework_polygonization {
namespace {

constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;

bool limit_ok(std::uint64_t value, std::uint64_t ceiling) { return value >= 1 && value <= ceiling; }

bool in_range(std::int64_t v) { return v >= -kExactLimit && v <= kExactLimit; }

}  // namespace

base::Result<std::int64_t> project_to_integer(const ExactRational& value) {
  const mpz_class& den = value.get_den();
  const mpz_class magnitude = abs(value.get_num());
  // ⌊|v| + 1/2⌋ = ⌊(2·|n| + d) / (2·d)⌋
  mpz_class rounded;
  mpz_fdiv_q(rounded.get_mpz_t(), mpz_class(2 * magnitude + den).get_mpz_t(),
             mpz_class(2 * den).get_mpz_t());
  if (value < 0) rounded = -rounded;
  if (!mpz_fits_slong_p(rounded.get_mpz_t())) {
    return base::fail("linework integer projection overflows");
  }
  return static_cast<std::int64_t>(rounded.get_si());
}

base::Result<LineworkPolygonization> polygonize_linework(std::span<const LineworkSegment> segments,
                                                         const LineworkLimits& limits) {
  const LineworkLimits& ceiling = kLineworkLimitCeilings;
  if (!limit_ok(limits.max_input_segments, ceiling.max_input_segments) ||
      !limit_ok(limits.max_pair_checks, ceiling.max_pair_checks) ||
      !limit_ok(limits.max_split_edges, ceiling.max_split_edges) ||
      !limit_ok(limits.max_enclosed_cells, ceiling.max_enclosed_cells)) {
    return base::fail("linework limits must be positive and within hard ceilings");
  }
  if (segments.size() > limits.max_input_segments) {
    return base::fail("linework input segment budget exceeded");
  }
  for (const LineworkSegment& s : segments) {
    if (!in_range(s.x0) || !in_range(s.y0) || !in_range(s.x1) || !in_range(s.y1)) {
      return base::fail("linework coordinate exceeds the shared exact-integer range");
    }
  }

  auto noded = noding::node_linework_segments(segments, limits);
  if (!noded) return std::unexpected(std::move(noded).error());
  auto cells = faces::extract_enclosed_cells(*noded, limits.max_enclosed_cells);
  if (!cells) return std::unexpected(std::move(cells).error());

  LineworkPolygonization result;
  result.face_count = cells->size();
  PlanarBooleanRequest request;
  request.maximum_input_error = 1;
  for (std::size_t k = 0; k < cells->size(); ++k) {
    std::vector<KernelPoint> ring;
    for (const RationalPoint& vertex : (*cells)[k]) {
      auto x = project_to_integer(vertex.x);
      if (!x) return std::unexpected(std::move(x).error());
      auto y = project_to_integer(vertex.y);
      if (!y) return std::unexpected(std::move(y).error());
      const KernelPoint p{*x, *y};
      if (ring.empty() || ring.back() != p) ring.push_back(p);
    }
    if (ring.size() >= 2 && ring.front() == ring.back()) ring.pop_back();
    if (ring.size() < 3 || exact_polygon_signed_area(ring) == 0) {
      result.skipped_faces.push_back(k);
      continue;
    }
    auto oriented = orient_ring_points(std::move(ring), true);
    if (!oriented) return std::unexpected(std::move(oriented).error());
    request.subjects.push_back(std::move(*oriented));
  }
  if (request.subjects.empty()) return result;

  auto solved = planar_boolean::solve(request);
  if (!solved) return std::unexpected(std::move(solved).error());
  result.polygons = std::move(*solved);
  return result;
}

}  // namespace geom::linework_polygonization
