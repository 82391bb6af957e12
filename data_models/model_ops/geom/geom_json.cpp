#include "data_models/model_ops/geom/geom_json.hpp"

#include "data_models/data_models/serialization/record_codec.hpp"

namespace geom {

base::Result<KernelPoint> serial_read_custom(std::type_identity<KernelPoint>,
                                             const base::JsonValue& value) {
  if (!value.is_array() || value.as_array().size() != 2) {
    return base::fail("invalid type: expected an array of two integers");
  }
  auto x = serialization::read_int64(value.as_array()[0]);
  if (!x) return base::fail(std::move(x).error());
  auto y = serialization::read_int64(value.as_array()[1]);
  if (!y) return base::fail(std::move(y).error());
  return KernelPoint{*x, *y};
}

SERIAL_DEFINE(Coordinate2D)
SERIAL_DEFINE(GeomAffine2D)
SERIAL_DEFINE(GeomArc2D)
SERIAL_DEFINE(GeomInfLine2D)
SERIAL_DEFINE(GeomCircle2D)
SERIAL_DEFINE(GeomDisk2D)
SERIAL_DEFINE(GeomAnnulus2D)
SERIAL_DEFINE(GeomRectangle2D)
SERIAL_DEFINE(GeomRoundedRectangle2D)
SERIAL_DEFINE(GeomCapsule2D)
SERIAL_DEFINE(GeomChamferedRectangle2D)
SERIAL_DEFINE(GeomTrapezoid2D)
SERIAL_DEFINE(GeomPath2D)
SERIAL_DEFINE(GeomRing2D)
SERIAL_DEFINE(GeomPlanarRegion)
SERIAL_DEFINE(GeomSweptPath2D)
SERIAL_DEFINE(GeomPathSegmentLine)
SERIAL_DEFINE(GeomPathSegmentCircularArc)
SERIAL_DEFINE(GeomPathSegmentCircularArcByRadius)
SERIAL_DEFINE(GeomPathSegmentEllipticalArc)
SERIAL_DEFINE(GeomPathSegmentBezier)

SERIAL_DEFINE_UNION(GeomArea2D)
SERIAL_DEFINE_UNION(GeomPathSegment2D)

}  // namespace geom
