#include "data_models/model_ops/geom/geom_json.hpp"

#include "data_models/data_models/serialization/record_codec.hpp"

namespace geom {

base::Result<KernelPoint> serial_read_custom(std::type_identity<KernelPoint>,
                                             const base::JsonValue& value) {
  constexpr std::string_view kPair = "a tuple of size 2";
  if (!value.is_array()) return base::fail(serialization::invalid_type(value, kPair));
  const base::JsonArray& elements = value.as_array();
  if (elements.size() < 2) return base::fail(serialization::invalid_length(elements.size(), kPair));
  auto x = serialization::read_int64(elements[0]);
  if (!x) return base::fail(std::move(x).error());
  auto y = serialization::read_int64(elements[1]);
  if (!y) return base::fail(std::move(y).error());
  if (elements.size() > 2) {
    if (serialization::current_road() != serialization::Road::document) {
      return base::fail(serialization::surplus_elements(elements.size(), 2));
    }
    return base::fail(
        serialization::invalid_length(elements.size(), serialization::kFewerElements));
  }
  return KernelPoint{*x, *y};
}

std::optional<KernelPoint> serial_read_text_custom(std::type_identity<KernelPoint>,
                                                   serialization::TextReader& reader) {
  KernelPoint point;
  if (!reader.read_int64_pair(point.x, point.y)) return std::nullopt;
  return point;
}

SERIAL_DEFINE(Coordinate2D)
SERIAL_DEFINE(GeomBounds2D)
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
