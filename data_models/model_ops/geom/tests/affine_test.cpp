#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/affine.hpp"

namespace geom {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t k53 = std::int64_t{1} << 53;

GeomAffine2D t6(double a, double b, double c, double d, double tx, double ty) {
  return GeomAffine2D{.a = a, .b = b, .c = c, .d = d, .tx = tx, .ty = ty};
}

template <class T>
std::string error_text(const AffineResult<T>& r) {
  return r.has_value() ? std::string("ok") : fmt_affine_error(r.error());
}

const GeomAffine2D kIdentity = t6(1, 0, 0, 1, 0, 0);
const double kC = std::cos(M_PI / 4);
const double kS = std::sin(M_PI / 4);

TEST(AffineError, TextForms) {
  using K = GeomAffineError::Kind;
  EXPECT_EQ(fmt_affine_error({K::NotFinite, "composed affine transform"}),
            "composed affine transform is not finite");
  EXPECT_EQ(fmt_affine_error({K::CoordinateOutOfExactRange, ""}),
            "coordinate exceeds the exact f64 integer range");
  EXPECT_EQ(fmt_affine_error({K::ResultOutOfSignedRange, ""}), "affine result exceeds signed i64");
  EXPECT_EQ(fmt_affine_error({K::Singular, ""}), "affine transform is singular");
  EXPECT_EQ(fmt_affine_error({K::BoundsInverted, ""}), "bounds maximum precedes minimum");
}

TEST(AffineChecks, LabelsOfNonFiniteOperands) {
  const GeomAffine2D bad = t6(1, 0, 0, 1, kNan, 0);
  const GeomAffine2D huge = t6(1e300, 0, 0, 1e300, 0, 0);
  struct Case {
    const char* name;
    std::string got;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"carrier", error_text(affine::from_carrier(bad)), "geom.affine2d is not finite"},
      {"assembled", error_text(affine::ensure_finite(bad)), "affine transform is not finite"},
      {"finite carrier", error_text(affine::from_carrier(kIdentity)), "ok"},
      {"translation", error_text(affine::translation(kInf, 0)), "translation is not finite"},
      {"scale", error_text(affine::uniform_scale(kNan)), "scale is not finite"},
      {"parent", error_text(affine::compose(bad, bad)), "parent affine transform is not finite"},
      {"child", error_text(affine::compose(kIdentity, bad)),
       "child affine transform is not finite"},
      {"composed overflow", error_text(affine::compose(huge, huge)),
       "composed affine transform is not finite"},
      {"invert operand", error_text(affine::invert(bad)), "affine transform is not finite"},
      {"determinant overflow", error_text(affine::invert(t6(1e200, 0, 0, 1e200, 0, 0))),
       "affine determinant is not finite"},
      {"inverse overflow", error_text(affine::invert(t6(1e-10, 0, 0, 1, 1e300, 0))),
       "inverse affine transform is not finite"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(AffineInvert, SingularThresholdIsInclusive) {
  EXPECT_EQ(error_text(affine::invert(t6(1e-12, 0, 0, 1, 0, 0))), "affine transform is singular");
  EXPECT_EQ(error_text(affine::invert(t6(1e-6, 0, 0, 1e-6, 0, 0))), "affine transform is singular");
  EXPECT_EQ(error_text(affine::invert(t6(2e-12, 0, 0, 1, 0, 0))), "ok");
  const auto inv = affine::invert(t6(2, 0, 0, 4, 6, 8));
  ASSERT_TRUE(inv.has_value());
  const auto back = affine::compose(*inv, t6(2, 0, 0, 4, 6, 8));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->a, 1);
  EXPECT_EQ(back->d, 1);
  EXPECT_EQ(back->tx, 0);
  EXPECT_EQ(back->ty, 0);
}

TEST(AffineCompose, ChildFirstThenParent) {
  const GeomAffine2D rotate = t6(kC, kS, -kS, kC, 0, 0);
  const auto shift = affine::translation(5, 0);
  ASSERT_TRUE(shift.has_value());
  const auto composed = affine::compose(*shift, rotate);
  ASSERT_TRUE(composed.has_value());
  EXPECT_EQ(composed->tx, 5);
  EXPECT_EQ(composed->a, kC);
  const auto with_identity = affine::compose(kIdentity, rotate);
  ASSERT_TRUE(with_identity.has_value());
  EXPECT_EQ(with_identity->a, rotate.a);
  EXPECT_EQ(with_identity->b, rotate.b);
  EXPECT_EQ(with_identity->c, rotate.c);
  EXPECT_EQ(with_identity->d, rotate.d);
  // Mapping through the composition equals mapping through child then parent.
  const auto p = affine::transform_float_point(*composed, {3, 4});
  const auto q = affine::transform_float_point(rotate, {3, 4});
  ASSERT_TRUE(p && q);
  const auto r = affine::transform_float_point(*shift, *q);
  EXPECT_DOUBLE_EQ(p->x, r->x);
  EXPECT_DOUBLE_EQ(p->y, r->y);
}

TEST(AffineTransformPoint, Cases) {
  const GeomAffine2D half = t6(0.5, 0, 0, 0.5, 0, 0);
  struct Case {
    const char* name;
    GeomAffine2D t;
    Coordinate2D p;
    std::string expected;  // "x,y" or error text
  };
  const auto text = [](const AffineResult<Coordinate2D>& r) {
    return r ? std::to_string(r->x) + "," + std::to_string(r->y) : fmt_affine_error(r.error());
  };
  const std::vector<Case> cases = {
      {"ties to even", half, {5, 7}, "2,4"},
      {"negative tie", half, {-5, 0}, "-2,0"},
      {"2^53 accepted", kIdentity, {k53, -k53}, "9007199254740992,-9007199254740992"},
      {"2^53+1 refused", kIdentity, {k53 + 1, 0}, "coordinate exceeds the exact f64 integer range"},
      {"most negative refused",
       kIdentity,
       {INT64_MIN, 0},
       "coordinate exceeds the exact f64 integer range"},
      {"range checked before the transform",
       t6(kNan, 0, 0, 1, 0, 0),
       {k53 + 1, 0},
       "coordinate exceeds the exact f64 integer range"},
      {"transform not finite", t6(kNan, 0, 0, 1, 0, 0), {1, 1}, "affine transform is not finite"},
      {"scaled past i64",
       t6(1 << 20, 0, 0, 1 << 20, 0, 0),
       {k53, 0},
       "affine result exceeds signed i64"},
      {"transformed overflow",
       t6(1e308, 0, 0, 1, 1e308, 0),
       {k53, 0},
       "transformed point is not finite"},
      {"-2^63 accepted", t6(1024, 0, 0, 1, 0, 0), {-k53, 0}, "-9223372036854775808,0"},
      {"2^63 refused", t6(1024, 0, 0, 1, 0, 0), {k53, 0}, "affine result exceeds signed i64"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(affine::transform_point(c.t, c.p)), c.expected) << c.name;
}

TEST(AffineTransformFloatPoint, TransformCheckedBeforePoint) {
  EXPECT_EQ(error_text(affine::transform_float_point(kIdentity, {kNan, 0})),
            "input point is not finite");
  EXPECT_EQ(error_text(affine::transform_float_point(t6(kInf, 0, 0, 1, 0, 0), {kNan, 0})),
            "affine transform is not finite");
  const auto p = affine::transform_float_point(t6(0.5, 0, 0, 0.5, 0.25, 0), {5, 7});
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, (FloatPoint2D{2.75, 3.5}));
}

TEST(AffineTransformBounds, Cases) {
  struct Case {
    const char* name;
    GeomAffine2D t;
    GeomBounds2D b;
    std::string expected;
  };
  const auto text = [](const AffineResult<GeomBounds2D>& r) {
    return r ? std::to_string(r->min.x) + "," + std::to_string(r->min.y) + "," +
                   std::to_string(r->max.x) + "," + std::to_string(r->max.y)
             : fmt_affine_error(r.error());
  };
  const std::vector<Case> cases = {
      {"rotation by 45", t6(kC, kS, -kS, kC, 0, 0), {{0, 0}, {10, 10}}, "-8,0,8,15"},
      {"degenerate box shifted by half", t6(1, 0, 0, 1, 0.5, 0.5), {{3, 3}, {3, 3}}, "3,3,4,4"},
      {"inverted x even with bad transform",
       t6(kNan, 0, 0, 1, 0, 0),
       {{5, 0}, {4, 0}},
       "bounds maximum precedes minimum"},
      {"inverted y", kIdentity, {{0, 5}, {0, 4}}, "bounds maximum precedes minimum"},
      {"out of exact range",
       kIdentity,
       {{0, 0}, {k53 + 1, 0}},
       "coordinate exceeds the exact f64 integer range"},
      {"transform not finite",
       t6(kNan, 0, 0, 1, 0, 0),
       {{0, 0}, {1, 1}},
       "affine transform is not finite"},
      {"corner not finite",
       t6(1e308, 0, 0, 1, 1e308, 0),
       {{0, 0}, {k53, 1}},
       "transformed point is not finite"},
      {"result past i64",
       t6(1 << 20, 0, 0, 1, 0, 0),
       {{0, 0}, {k53, 1}},
       "affine result exceeds signed i64"},
      {"mirror", t6(-1, 0, 0, 1, 0, 0), {{1, 2}, {3, 4}}, "-3,2,-1,4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(affine::transform_bounds(c.t, c.b)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace geom
