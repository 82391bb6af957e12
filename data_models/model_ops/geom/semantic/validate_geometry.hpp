#pragma once

#include <string_view>

#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom::semantic {

// The one check every geometry value passes before the kernel uses it. Answers with success or
// the first broken rule, in a fixed order; nothing is corrected.
base::Status validate_geometry(const GeomValue& value);

// Filled area shapes: positive dimensions, radius and chamfer limits, trapezoid deltas, and the
// winding rules of a region.
base::Status validate_area_shape(const GeomArea2D& area);

// Scalar rules; a failure is `label` followed by the rule's suffix.
base::Status require_positive(std::int64_t value, std::string_view label);
base::Status require_nonnegative(std::int64_t value, std::string_view label);
base::Status require_finite(double value, std::string_view label);
base::Status require_rotation_degrees(double value, std::string_view label);
base::Status require_line_angle_degrees(double value, std::string_view label);
base::Status require_sweep_degrees(double value, std::string_view label);

}  // namespace geom::semantic
