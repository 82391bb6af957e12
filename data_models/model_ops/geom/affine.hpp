#pragma once

// The kernel's one implementation of two-dimensional affine transforms: checking, composing,
// inverting, and mapping integer points, floating-point points and integer bounds. Integer
// results stay exact: inputs must be exact as doubles (|v| ≤ 2^53) and results must land in
// the signed 64-bit range after rounding.

#include <expected>
#include <string>

#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom {

// An affine failure: a kind and, for NotFinite, a static label naming the operand or result.
struct GeomAffineError {
  enum class Kind {
    NotFinite,
    CoordinateOutOfExactRange,
    ResultOutOfSignedRange,
    Singular,
    BoundsInverted,
  };
  Kind kind = Kind::NotFinite;
  const char* label = "";

  friend bool operator==(const GeomAffineError& a, const GeomAffineError& b) {
    return a.kind == b.kind && (a.kind != Kind::NotFinite || std::string(a.label) == b.label);
  }
};

// The text form that callers pass on as their failure message.
std::string fmt_affine_error(const GeomAffineError& error);

template <class T>
using AffineResult = std::expected<T, GeomAffineError>;

namespace affine {

// The coefficients of a record read from a file or built by a caller, checked finite.
AffineResult<GeomAffine2D> from_carrier(const GeomAffine2D& carrier);
// Coefficients a caller assembled, checked finite.
AffineResult<GeomAffine2D> ensure_finite(const GeomAffine2D& transform);

AffineResult<GeomAffine2D> translation(double tx, double ty);
AffineResult<GeomAffine2D> uniform_scale(double s);

// The transform that applies child first and parent second (the matrix product P·C).
AffineResult<GeomAffine2D> compose(const GeomAffine2D& parent, const GeomAffine2D& child);
AffineResult<GeomAffine2D> invert(const GeomAffine2D& transform);

AffineResult<Coordinate2D> transform_point(const GeomAffine2D& transform, const Coordinate2D& p);
AffineResult<FloatPoint2D> transform_float_point(const GeomAffine2D& transform,
                                                 const FloatPoint2D& p);
// The outward-rounded axis-aligned box of the four mapped corners.
AffineResult<GeomBounds2D> transform_bounds(const GeomAffine2D& transform,
                                            const GeomBounds2D& bounds);

}  // namespace affine
}  // namespace geom
