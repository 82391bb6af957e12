#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>
#include "data_models/model_ops/geom/geom_types.hpp"

// The render cache of an outline-font text: its glyph polygons in board millimetres, as
// written, with the text and angle they were drawn from.
namespace kicad {

using RenderCacheContour = std::vector<geom::FloatPoint2D>;
using RenderCachePolygon = std::vector<RenderCacheContour>;

struct RenderCache {
  std::string text;
  std::vector<RenderCachePolygon> polygons;
  double angle = 0;
};

struct RenderCacheLimits {
  std::uint64_t max_source_bytes = 67'108'864;
  std::uint64_t max_text_bytes = 16'777'216;
  std::uint64_t max_polygons = 1'048'576;
  std::uint64_t max_contours = 1'048'576;
  std::uint64_t max_points = 33'554'432;
};

enum class RenderCacheErrorKind : std::uint8_t {
  LimitExceeded = 0,
  InvalidValue = 1,
  Malformed = 2,
  Failed = 3
};

struct RenderCacheError {
  std::string path;
  std::string message;
  RenderCacheErrorKind kind = RenderCacheErrorKind::Malformed;

  friend bool operator==(const RenderCacheError&, const RenderCacheError&) = default;
};

// Reads exactly one `render_cache` form (the form's own bytes) under `limits`.
std::expected<RenderCache, RenderCacheError> read_render_cache(std::string_view source,
                                                               const RenderCacheLimits& limits);

}  // namespace kicad
