#include "data_models/data_models/pcb/contracts/keepout_geometry.hpp"

#include "base/json_parse.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"

namespace pcb {

namespace {

template <class Shape>
base::Result<PcbKeepoutGeometry> read_area(const base::JsonValue& value) {
  auto shape = json::read_value<Shape>(value);
  if (!shape) return base::fail(std::move(shape).error());
  return PcbKeepoutGeometry{geom::GeomArea2D{std::move(*shape)}};
}

}  // namespace

base::Result<PcbKeepoutGeometry> read_keepout_geometry_by_type(const base::JsonValue& value) {
  const base::JsonValue* type = value.is_object() ? value.find("type") : nullptr;
  if (type == nullptr || !type->is_string()) return base::fail("shared geometry requires type");
  const std::string& kind = type->as_string();
  if (kind == geom::GeomAnnulus2D::type_tag) return read_area<geom::GeomAnnulus2D>(value);
  if (kind == geom::GeomDisk2D::type_tag) return read_area<geom::GeomDisk2D>(value);
  if (kind == geom::GeomRectangle2D::type_tag) return read_area<geom::GeomRectangle2D>(value);
  if (kind == geom::GeomCapsule2D::type_tag) return read_area<geom::GeomCapsule2D>(value);
  if (kind == geom::GeomRoundedRectangle2D::type_tag) {
    return read_area<geom::GeomRoundedRectangle2D>(value);
  }
  if (kind == geom::GeomChamferedRectangle2D::type_tag) {
    return read_area<geom::GeomChamferedRectangle2D>(value);
  }
  if (kind == geom::GeomTrapezoid2D::type_tag) return read_area<geom::GeomTrapezoid2D>(value);
  if (kind == geom::GeomPlanarRegion::type_tag) return read_area<geom::GeomPlanarRegion>(value);
  if (kind == geom::GeomSweptPath2D::type_tag) {
    auto sweep = json::read_value<geom::GeomSweptPath2D>(value);
    if (!sweep) return base::fail(std::move(sweep).error());
    return PcbKeepoutGeometry{std::move(*sweep)};
  }
  return base::fail("unknown shared geometry type");
}

base::Result<PcbKeepoutGeometry> read_keepout_geometry_by_type(std::string_view content) {
  auto value = base::parse_json(content, base::JsonParseLimits{});
  if (!value) return base::fail(std::move(value).error());
  return read_keepout_geometry_by_type(*value);
}

}  // namespace pcb
