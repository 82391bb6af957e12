#include "data_models/data_models/pcb/contracts/keepout_geometry.hpp"

#include <gtest/gtest.h>

#include "data_models/data_models/serialization/json_writer.hpp"

namespace pcb {
namespace {

TEST(KeepoutGeometry, ChoosesTheShapeByType) {
  auto rect = read_keepout_geometry_by_type(
      R"({"type":"geom.rect2d","center":{"x":0,"y":0},"width":10,"height":20})");
  ASSERT_TRUE(rect.has_value()) << rect.error();
  const auto& area = std::get<geom::GeomArea2D>(*rect);
  const auto& r = std::get<geom::GeomRectangle2D>(area);
  EXPECT_EQ(r.width, 10);
  EXPECT_EQ(r.height, 20);

  auto sweep = read_keepout_geometry_by_type(
      R"({"type":"geom.sweep2d","cap":"butt","join":"miter","width":3,"path":{"type":"geom.path2d","points":[[0,0],[5,1]],"segs":[{"kind":"line"}]}})");
  ASSERT_TRUE(sweep.has_value()) << sweep.error();
  const auto& s = std::get<geom::GeomSweptPath2D>(*sweep);
  EXPECT_EQ(s.cap, geom::GeomSweptPathCap::butt);
  EXPECT_EQ(s.path.points[1], (geom::KernelPoint{5, 1}));
}

TEST(KeepoutGeometry, RefusalMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"type":"geom.circle2d","center":{"x":0,"y":0},"radius":1})",
       "unknown shared geometry type"},
      {R"({"type":"geom.arc2d"})", "unknown shared geometry type"},
      {R"({"type":"geom.ring2d"})", "unknown shared geometry type"},
      {R"({"type":"geom.path2d"})", "unknown shared geometry type"},
      {R"({"type":"GEOM.RECT2D"})", "unknown shared geometry type"},
      {R"({"center":{"x":0,"y":0},"width":10,"height":20})", "shared geometry requires type"},
      {R"({"type":7})", "shared geometry requires type"},
      {R"([1,2])", "shared geometry requires type"},
      {R"("geom.rect2d")", "shared geometry requires type"},
      {R"({"type":"geom.rect2d","center":{"x":0,"y":0},"width":10})", "missing field `height`"},
      {R"({"type":"geom.disk2d","center":{"x":0,"y":0},"radius":"1"})",
       "invalid type: string \"1\", expected i64"},
      {R"({"type":"geom.disk2d","center":{"x":0,"y":0},"radius":1,"extra":0})",
       "unknown field `extra`, expected one of `center`, `radius`, `type`"},
  };
  for (const auto& c : cases) {
    auto read = read_keepout_geometry_by_type(c.text);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error(), c.message) << c.text;
  }
}

TEST(KeepoutGeometry, WrittenShapesReadBack) {
  geom::GeomPlanarRegion region;
  region.outer.points = {{0, 0}, {10, 0}, {10, 10}};
  region.outer.segs = {
      geom::GeomPathSegmentLine{},
      geom::GeomPathSegmentCircularArc{{5, 5}, geom::GeomDirection2D::clockwise, true},
      geom::GeomPathSegmentEllipticalArc{{}, false, 3, 2, 45.5}};
  region.holes = std::vector<geom::GeomRing2D>{};
  const PcbKeepoutGeometry shapes[] = {
      PcbKeepoutGeometry{geom::GeomArea2D{region}},
      PcbKeepoutGeometry{geom::GeomArea2D{geom::GeomChamferedRectangle2D{
          {1, 2}, 3, {geom::GeomRectangleCorner::lowerRight}, 4, 5}}},
      PcbKeepoutGeometry{geom::GeomArea2D{geom::GeomTrapezoid2D{{1, 2}, -3, 0, 4, 5}}},
      PcbKeepoutGeometry{
          geom::GeomSweptPath2D{.path = {.points = {{0, 0}, {1, 1}},
                                         .segs = {geom::GeomPathSegmentBezier{{{0, 1}, {1, 0}}}}},
                                .width = 0}},
  };
  for (const auto& shape : shapes) {
    std::string text = json::to_json_text(shape);
    auto read = read_keepout_geometry_by_type(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(json::to_json_text(*read), text);
    EXPECT_EQ(read->index(), shape.index());
  }
}

}  // namespace
}  // namespace pcb
