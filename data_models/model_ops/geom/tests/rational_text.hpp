#pragma once

// Readable text of exact values for test expectations: "3/2", "(3/2, 1/2)".

#include <string>
#include <vector>

#include "data_models/model_ops/geom/exact_numbers.hpp"

namespace geom::testing {

inline std::string text(const ExactRational& v) { return v.get_str(); }

inline std::string text(const RationalPoint& p) {
  return "(" + p.x.get_str() + ", " + p.y.get_str() + ")";
}

inline std::string text(const std::vector<RationalPoint>& points) {
  std::string out;
  for (const RationalPoint& p : points) {
    if (!out.empty()) out += " ";
    out += text(p);
  }
  return out;
}

inline ExactRational q(const char* value) { return ExactRational(value); }

}  // namespace geom::testing
