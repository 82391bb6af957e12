#include "data_models/model_ops/geom/line_path_dashes.hpp"

#include <cmath>
#include <optional>

namespace geom::line_path_dashes {
namespace {

constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;

bool outside_exact(std::int64_t v) { return v > kExactLimit || v < -kExactLimit; }

base::Result<std::int64_t> interpolate_coordinate(std::int64_t a, std::int64_t b, double s) {
  const double delta = static_cast<double>(static_cast<__int128>(b) - a);
  const double value = std::nearbyint(delta * s + static_cast<double>(a));
  if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(kExactLimit)) {
    return base::fail("dash interpolation exceeds exact integer range");
  }
  return static_cast<std::int64_t>(value);
}

class DashBuilder {
 public:
  explicit DashBuilder(std::uint64_t budget) : budget_(budget) {}

  bool open() const { return current_.has_value(); }

  base::Status start(const KernelPoint& first) {
    if (started_ == budget_) return base::fail("dash fragment budget exceeded");
    ++started_;
    current_.emplace();
    current_->push_back(first);
    return base::ok();
  }

  void extend(const KernelPoint& point) {
    if (current_->back() != point) current_->push_back(point);
  }

  void close() {
    if (!current_) return;
    if (current_->size() >= 2) {
      GeomPath2D dash;
      dash.segs.assign(current_->size() - 1, GeomPathSegmentLine{});
      dash.points = std::move(*current_);
      dashes_.push_back(std::move(dash));
    }
    current_.reset();
  }

  std::vector<GeomPath2D> take() { return std::move(dashes_); }

 private:
  std::uint64_t budget_;
  std::uint64_t started_ = 0;
  std::optional<std::vector<KernelPoint>> current_;
  std::vector<GeomPath2D> dashes_;
};

base::Status check_inputs(const GeomPath2D& path, std::span<const std::int64_t> pattern,
                          std::uint64_t budget) {
  if (path.points.size() < 2 || path.segs.size() != path.points.size() - 1) {
    return base::fail("dash path requires points and matching open segments");
  }
  for (const auto& segment : path.segs) {
    if (!std::holds_alternative<GeomPathSegmentLine>(segment)) {
      return base::fail("dash path supports line segments only");
    }
  }
  for (const auto& p : path.points) {
    if (outside_exact(p.x) || outside_exact(p.y)) {
      return base::fail("dash coordinates exceed exact f64 integer range");
    }
  }
  bool bounded = !pattern.empty() && budget > 0;
  for (std::int64_t entry : pattern) bounded = bounded && entry >= 1 && entry <= kExactLimit;
  if (!bounded) return base::fail("dash pattern and budget must be positive and bounded");
  return base::ok();
}

}  // namespace

base::Result<KernelPoint> interpolate_point(const KernelPoint& a, const KernelPoint& b, double s) {
  if (s == 0.0) return a;
  if (s == 1.0) return b;
  auto x = interpolate_coordinate(a.x, b.x, s);
  if (!x) return std::unexpected(x.error());
  auto y = interpolate_coordinate(a.y, b.y, s);
  if (!y) return std::unexpected(y.error());
  return KernelPoint{*x, *y};
}

base::Result<std::vector<GeomPath2D>> split_into_dashes(const GeomPath2D& path,
                                                        std::span<const std::int64_t> pattern,
                                                        std::uint64_t budget) {
  TARN_TRY_STATUS(check_inputs(path, pattern, budget));
  const std::size_t count = pattern.size();
  const std::size_t cycle = count % 2 == 1 ? 2 * count : count;
  std::size_t k = 0;
  double remaining = static_cast<double>(pattern[0]);
  DashBuilder dashes(budget);

  for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
    const KernelPoint& a = path.points[i];
    const KernelPoint& b = path.points[i + 1];
    if (a == b) continue;
    const double length = std::hypot(static_cast<double>(static_cast<__int128>(b.x) - a.x),
                                     static_cast<double>(static_cast<__int128>(b.y) - a.y));
    if (!(length > 0.0)) continue;

    double t = 0.0;
    while (true) {
      const double rest = length - t;
      double step = rest < remaining ? rest : remaining;
      if (std::isnan(step)) step = remaining;
      const double u = step == rest ? length : t + step;
      if (t >= u || !std::isfinite(u)) {
        return base::fail("dash arithmetic cannot advance at this precision");
      }
      if (k % 2 == 0) {
        auto p = interpolate_point(a, b, t / length);
        if (!p) return std::unexpected(p.error());
        auto q = interpolate_point(a, b, u / length);
        if (!q) return std::unexpected(q.error());
        if (!dashes.open()) TARN_TRY_STATUS(dashes.start(*p));
        dashes.extend(*q);
      }
      if (rest >= remaining) {
        dashes.close();
        k = (k + 1) % cycle;
        remaining = static_cast<double>(pattern[k % count]);
      } else {
        remaining -= step;
      }
      if (u >= length) break;
      t = u;
    }
  }
  dashes.close();
  return dashes.take();
}

}  // namespace geom::line_path_dashes
