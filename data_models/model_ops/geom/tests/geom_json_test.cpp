// The JSON form of the geometry records: member order with the tag at its sorted place, the two
// point forms, the unions as their bare variant, and reading back by form only.
#include "data_models/model_ops/geom/geom_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json_parse.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/json_value_form.hpp"

namespace geom {
namespace {

using serialization::to_json_text;

TEST(GeomJson, RecordsInNameOrderWithTheirTags) {
  GeomRectangle2D rect{.center = {0, 5}, .height = 2000, .width = 1000};
  EXPECT_EQ(to_json_text(rect),
            R"({"center":{"x":0,"y":5},"height":2000,"type":"geom.rect2d","width":1000})");
  GeomArea2D area = GeomRoundedRectangle2D{{1, 2}, 3, 4, 5};
  EXPECT_EQ(
      to_json_text(area),
      R"({"center":{"x":1,"y":2},"height":3,"radius":4,"type":"geom.rounded_rectangle2d","width":5})");
  GeomPathSegment2D seg = GeomPathSegmentLine{};
  EXPECT_EQ(to_json_text(seg), R"({"kind":"line"})");
  seg = GeomPathSegmentEllipticalArc{GeomDirection2D::counterClockwise, false, 500, 250, 30.0};
  EXPECT_EQ(
      to_json_text(seg),
      R"({"direction":"ccw","kind":"elliptical_arc","major_arc":false,"rx":500,"ry":250,"x_rot":30.0})");
  GeomPath2D path{.points = {{0, 0}, {100, 0}}, .segs = {GeomPathSegmentLine{}}};
  EXPECT_EQ(to_json_text(path),
            R"({"points":[[0,0],[100,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"})");
  GeomSweptPath2D sweep{.path = path, .width = 0};
  EXPECT_EQ(
      to_json_text(sweep),
      R"({"cap":"round","join":"round","path":{"points":[[0,0],[100,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"},"type":"geom.sweep2d","width":0})");
  GeomRing2D ring{.points = {{0, 0}, {1, 0}},
                  .segs = {GeomPathSegmentLine{}, GeomPathSegmentCircularArc{{0, -5}, {}, true}}};
  GeomPlanarRegion region{.holes = std::nullopt, .outer = ring};
  std::string ring_text =
      R"({"points":[[0,0],[1,0]],"segs":[{"kind":"line"},{"center":[0,-5],"direction":"cw","kind":"circular_arc","major_arc":true}],"type":"geom.ring2d"})";
  EXPECT_EQ(to_json_text(region), R"({"outer":)" + ring_text + R"(,"type":"geom.region"})");
  region.holes = std::vector<GeomRing2D>{};
  EXPECT_EQ(to_json_text(region),
            R"({"holes":[],"outer":)" + ring_text + R"(,"type":"geom.region"})");
  GeomChamferedRectangle2D chamfered{
      .center = {},
      .chamfer = 7,
      .corners = {GeomRectangleCorner::upperLeft, GeomRectangleCorner::lowerLeft},
      .height = 1,
      .width = 2};
  EXPECT_EQ(
      to_json_text(chamfered),
      R"({"center":{"x":0,"y":0},"chamfer":7,"corners":["upper_left","lower_left"],"height":1,"type":"geom.chamfered_rectangle2d","width":2})");
  GeomAffine2D xform{};
  EXPECT_EQ(to_json_text(xform),
            R"({"a":1.0,"b":0.0,"c":0.0,"d":1.0,"tx":0.0,"ty":0.0,"type":"geom.affine2d"})");
  GeomPathSegmentBezier bezier{.control_points = {{1, 2}, {-3, 4}}};
  EXPECT_EQ(to_json_text(bezier), R"({"control_points":[[1,2],[-3,4]],"kind":"bezier"})");
}
TEST(GeomJson, JsonValueFormKeepsWrittenOrderAndNumberTexts) {
  GeomArc2D arc{.center = {1, -2}, .rx = 3, .ry = 3, .start_angle = 90, .sweep_angle = 1e-6};
  auto value = serialization::to_json_value(arc).value();
  ASSERT_TRUE(value.is_object());
  std::vector<std::string> names;
  for (const auto& [name, member] : value.as_object()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"center", "rx", "ry", "start_angle", "sweep_angle",
                                             "type", "x_rot"}));
  EXPECT_EQ(value.find("start_angle")->number_text(), "90.0");
  EXPECT_EQ(value.find("sweep_angle")->number_text(), "1e-6");
  EXPECT_EQ(serialization::to_json_value(GeomSweptPathCap::butt)->as_string(), "butt");
  EXPECT_EQ(serialization::to_json_value(GeomRectangleCorner::lowerLeft)->as_string(),
            "lower_left");
}

template <class T>
base::Result<T> read_text(std::string_view text) {
  auto value = base::parse_json(text, {});
  if (!value) return base::fail(value.error());
  return serialization::read_value<T>(*value);
}

// Every area shape and segment reads back to the text it was written from.
TEST(GeomJson, AreasAndPathsReadBackToTheSameText) {
  GeomRing2D ring{.points = {{0, 0}, {10, 0}, {10, 10}},
                  .segs = {GeomPathSegmentLine{}, GeomPathSegmentCircularArc{{5, 5}, {}, true},
                           GeomPathSegmentCircularArcByRadius{{}, false, 7}}};
  const std::vector<GeomArea2D> areas = {
      GeomAnnulus2D{{1, 2}, 0, 5},
      GeomDisk2D{{-1, -2}, 3},
      GeomRectangle2D{{0, 0}, 4, 6},
      GeomCapsule2D{{0, 0}, 10, 4},
      GeomRoundedRectangle2D{{0, 0}, 4, 1, 6},
      GeomChamferedRectangle2D{{0, 0}, 1, {GeomRectangleCorner::lowerRight}, 4, 6},
      GeomTrapezoid2D{{0, 0}, 0, -2, 4, 6},
      GeomPlanarRegion{.holes = std::vector<GeomRing2D>{ring}, .outer = ring},
  };
  for (const auto& area : areas) {
    std::string text = to_json_text(area);
    auto read = read_text<GeomArea2D>(text);
    ASSERT_TRUE(read.has_value()) << text << ": " << read.error();
    EXPECT_EQ(read->index(), area.index()) << text;
    EXPECT_EQ(to_json_text(*read), text);
  }
  GeomSweptPath2D sweep{.cap = GeomSweptPathCap::square,
                        .join = GeomSweptPathJoin::bevel,
                        .path = {.points = {{0, 0}, {3, 4}, {5, 5}},
                                 .segs = {GeomPathSegmentBezier{{{1, 1}}},
                                          GeomPathSegmentEllipticalArc{{}, true, 2, 1, 359.5}}},
                        .width = 0};
  std::string text = to_json_text(sweep);
  auto read = read_text<GeomSweptPath2D>(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(to_json_text(*read), text);
}

template <class T>
std::string read_error(std::string_view text) {
  auto read = read_text<T>(text);
  return read ? std::string("read") : read.error();
}

// The geometry records are read by their form: sizes of zero or below are left to the geometry
// validation, while the integers, the point pair and the tags are checked. A union shows only its
// own message, never the one of the variant that came closest.
TEST(GeomJson, ReadsByFormOnly) {
  struct Case {
    std::string message;
    std::string error;
  };
  const Case cases[] = {
      {"read",
       read_error<GeomArea2D>(R"({"center":{"x":0,"y":0},"radius":0,"type":"geom.disk2d"})")},
      {"read",
       read_error<GeomArea2D>(R"({"center":{"x":0,"y":0},"radius":-5,"type":"geom.disk2d"})")},
      {"read",
       read_error<GeomArea2D>(
           R"({"center":{"x":0,"y":0},"inner_radius":-1,"outer_radius":0,"type":"geom.annulus2d"})")},
      {"read", read_error<GeomArea2D>(
                   R"({"center":{"x":0,"y":0},"height":0,"type":"geom.rect2d","width":-1})")},
      {"read", read_error<GeomDisk2D>(R"([[0,0],-5,"geom.disk2d"])")},
      {"data did not match any variant of untagged enum GeomArea2D",
       read_error<GeomArea2D>(R"({"center":{"x":0,"y":0},"radius":5,"type":"geom.rect2d"})")},
      {"unknown field `radius`, expected one of `center`, `height`, `type`, `width`",
       read_error<GeomRectangle2D>(R"({"center":{"x":0,"y":0},"radius":5,"type":"geom.rect2d"})")},
      {"unknown variant `geom.circle2d`, expected `geom.disk2d`",
       read_error<GeomDisk2D>(R"([[0,0],500,"geom.circle2d"])")},
      {"invalid type: string \"5\", expected i64",
       read_error<GeomDisk2D>(R"({"center":{"x":0,"y":0},"radius":"5","type":"geom.disk2d"})")},
      {"invalid number",
       read_error<GeomDisk2D>(R"({"center":{"x":0,"y":0},"radius":5e0,"type":"geom.disk2d"})")},
      {"missing field `center`", read_error<GeomDisk2D>(R"({"radius":5})")},
      {"invalid length 1, expected a tuple of size 2",
       read_error<GeomRing2D>(R"({"points":[[0,0],[1]],"segs":[],"type":"geom.ring2d"})")},
      {"invalid type: map, expected a tuple of size 2",
       read_error<GeomRing2D>(R"({"points":[{"x":0,"y":0}],"segs":[],"type":"geom.ring2d"})")},
      {"invalid length 3, expected fewer elements in array",
       read_error<GeomRing2D>(R"({"points":[[0,0,0]],"segs":[],"type":"geom.ring2d"})")},
      {"invalid number",
       read_error<GeomRing2D>(R"({"points":[[0,0.5]],"segs":[],"type":"geom.ring2d"})")},
      {"data did not match any variant of untagged enum GeomPathSegment2D",
       read_error<GeomRing2D>(
           R"({"points":[],"segs":[{"kind":"line","x":1}],"type":"geom.ring2d"})")},
      // The optional holes of a region: null is absent, an object is refused.
      {"read",
       read_error<GeomPlanarRegion>(
           R"({"holes":null,"outer":{"points":[],"segs":[],"type":"geom.ring2d"},"type":"geom.region"})")},
      {"invalid type: map, expected a sequence",
       read_error<GeomPlanarRegion>(
           R"({"holes":{},"outer":{"points":[],"segs":[],"type":"geom.ring2d"},"type":"geom.region"})")},
      {"invalid length 1, expected struct GeomPlanarRegion with 3 elements",
       read_error<GeomPlanarRegion>("[]")},
      {"invalid type: null, expected struct GeomDisk2D", read_error<GeomDisk2D>("null")},
      {"unknown variant `top_left`, expected one of `upper_left`, `upper_right`, `lower_right`, "
       "`lower_left`",
       read_error<GeomChamferedRectangle2D>(
           R"({"center":[0,0],"chamfer":1,"corners":["top_left"],"height":1,"type":"geom.chamfered_rectangle2d","width":1})")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.message);
  auto region = read_text<GeomPlanarRegion>(
      R"([null,{"points":[],"segs":[],"type":"geom.ring2d"},"geom.region"])");
  ASSERT_TRUE(region.has_value()) << region.error();
  EXPECT_FALSE(region->holes.has_value());
}

}  // namespace
}  // namespace geom
