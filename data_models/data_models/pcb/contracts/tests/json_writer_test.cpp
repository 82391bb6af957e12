#include "data_models/data_models/pcb/contracts/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data_models/data_models/pcb/contracts/geom_json.hpp"

namespace pcb::json {
namespace {

struct Sample {
  std::optional<std::vector<std::int64_t>> list;
  std::optional<std::string> name;
  std::optional<Nullable<bool>> flag;
  double value = 0;
};

constexpr auto json_fields(std::type_identity<Sample>) {
  return FieldList<Field<"flag", &Sample::flag>, Field<"list", &Sample::list>,
                   Field<"name", &Sample::name>, Literal<"type", "test.sample">,
                   Field<"value", &Sample::value>>{};
}

struct Empty {
  std::optional<std::string> only;
};
constexpr auto json_fields(std::type_identity<Empty>) {
  return FieldList<Field<"only", &Empty::only>>{};
}

TEST(JsonWriter, FloatText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {90, "90.0"},
      {0.5, "0.5"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-5, "0.000015"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1.0, "1.0"},
      {-45.0, "-45.0"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {12.75, "12.75"},
      {1e300, "1e+300"},
      {1e-7, "1e-7"},
      {2e-300, "2e-300"},
      {1.5e20, "1.5e+20"},
      {2.5e-10, "2.5e-10"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json_text(c.value), c.text) << c.text;
}

TEST(JsonWriter, IntegersAndStrings) {
  EXPECT_EQ(to_json_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(to_json_text(std::int64_t{0}), "0");
  EXPECT_EQ(to_json_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(to_json_text(std::string("a\tb\x1f"
                                     "c\"\\/\xc3\xa9\x7f\x01\x0b\b\f\n\r")),
            "\"a\\tb\\u001fc\\\"\\\\/\xc3\xa9\x7f\\u0001\\u000b\\b\\f\\n\\r\"");
}

TEST(JsonWriter, PresenceRulesOfRecords) {
  EXPECT_EQ(to_json_text(Empty{}), "{}");
  EXPECT_EQ(to_json_text(Sample{}), R"({"type":"test.sample","value":0.0})");
  Sample s;
  s.list = std::vector<std::int64_t>{};
  s.flag = Nullable<bool>{JsonNull{}};
  EXPECT_EQ(to_json_text(s), R"({"flag":null,"list":[],"type":"test.sample","value":0.0})");
  s.flag = Nullable<bool>{false};
  s.list = std::vector<std::int64_t>{1, -2};
  s.name = "n";
  s.value = std::nan("");
  EXPECT_EQ(to_json_text(s),
            R"({"flag":false,"list":[1,-2],"name":"n","type":"test.sample","value":null})");
}

TEST(JsonWriter, GeometryRecords) {
  geom::GeomRectangle2D rect{.center = {0, 5}, .height = 2000, .width = 1000};
  EXPECT_EQ(to_json_text(rect),
            R"({"center":{"x":0,"y":5},"height":2000,"type":"geom.rect2d","width":1000})");
  geom::GeomArea2D area = geom::GeomRoundedRectangle2D{{1, 2}, 3, 4, 5};
  EXPECT_EQ(
      to_json_text(area),
      R"({"center":{"x":1,"y":2},"height":3,"radius":4,"type":"geom.rounded_rectangle2d","width":5})");
  geom::GeomPathSegment2D seg = geom::GeomPathSegmentLine{};
  EXPECT_EQ(to_json_text(seg), R"({"kind":"line"})");
  seg = geom::GeomPathSegmentEllipticalArc{geom::GeomDirection2D::counterClockwise, false, 500, 250,
                                           30.0};
  EXPECT_EQ(
      to_json_text(seg),
      R"({"direction":"ccw","kind":"elliptical_arc","major_arc":false,"rx":500,"ry":250,"x_rot":30.0})");
  geom::GeomPath2D path{.points = {{0, 0}, {100, 0}}, .segs = {geom::GeomPathSegmentLine{}}};
  EXPECT_EQ(to_json_text(path),
            R"({"points":[[0,0],[100,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"})");
  geom::GeomSweptPath2D sweep{.path = path, .width = 0};
  EXPECT_EQ(
      to_json_text(sweep),
      R"({"cap":"round","join":"round","path":{"points":[[0,0],[100,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"},"type":"geom.sweep2d","width":0})");
  geom::GeomRing2D ring{
      .points = {{0, 0}, {1, 0}},
      .segs = {geom::GeomPathSegmentLine{}, geom::GeomPathSegmentCircularArc{{0, -5}, {}, true}}};
  geom::GeomPlanarRegion region{.outer = ring};
  std::string ring_text =
      R"({"points":[[0,0],[1,0]],"segs":[{"kind":"line"},{"center":[0,-5],"direction":"cw","kind":"circular_arc","major_arc":true}],"type":"geom.ring2d"})";
  EXPECT_EQ(to_json_text(region), R"({"outer":)" + ring_text + R"(,"type":"geom.region"})");
  region.holes = std::vector<geom::GeomRing2D>{};
  EXPECT_EQ(to_json_text(region),
            R"({"holes":[],"outer":)" + ring_text + R"(,"type":"geom.region"})");
  geom::GeomChamferedRectangle2D chamfered{
      .chamfer = 7,
      .corners = {geom::GeomRectangleCorner::upperLeft, geom::GeomRectangleCorner::lowerLeft},
      .height = 1,
      .width = 2};
  EXPECT_EQ(
      to_json_text(chamfered),
      R"({"center":{"x":0,"y":0},"chamfer":7,"corners":["upper_left","lower_left"],"height":1,"type":"geom.chamfered_rectangle2d","width":2})");
  geom::GeomAffine2D xform{};
  EXPECT_EQ(to_json_text(xform),
            R"({"a":1.0,"b":0.0,"c":0.0,"d":1.0,"tx":0.0,"ty":0.0,"type":"geom.affine2d"})");
  geom::GeomPathSegmentBezier bezier{.control_points = {{1, 2}, {-3, 4}}};
  EXPECT_EQ(to_json_text(bezier), R"({"control_points":[[1,2],[-3,4]],"kind":"bezier"})");
}

// A consumer that takes at most `step` bytes of each offer, or nothing after `budget` bytes.
struct ChunkConsumer {
  std::string taken;
  std::size_t step = 1;
  std::size_t budget = std::string::npos;
  std::size_t write(std::string_view bytes) {
    std::size_t k = std::min({bytes.size(), step, budget - taken.size()});
    taken.append(bytes.substr(0, k));
    return k;
  }
};

TEST(JsonWriter, SinksReceiveIdenticalBytes) {
  geom::GeomSweptPath2D sweep{
      .path = {.points = {{0, 0}, {100, 0}}, .segs = {geom::GeomPathSegmentLine{}}}, .width = 3};
  std::string expected = to_json_text(sweep);

  ChunkConsumer one_byte;
  StreamSink stream(one_byte);
  JsonWriter stream_writer(stream);
  ASSERT_TRUE(write_json(sweep, stream_writer).has_value());
  EXPECT_EQ(one_byte.taken, expected);

  BoundedCacheWriter cache(1 << 20);
  BoundedSink bounded(cache);
  JsonWriter bounded_writer(bounded);
  ASSERT_TRUE(write_json(sweep, bounded_writer).has_value());
  EXPECT_EQ(cache.buffer(), expected);
  EXPECT_FALSE(cache.exceeded());
}

TEST(JsonWriter, RefusingSinksStopAtOnce) {
  geom::GeomRectangle2D rect{.center = {0, 5}, .height = 2000, .width = 1000};
  std::string expected = to_json_text(rect);

  ChunkConsumer none{.step = 100, .budget = 0};
  StreamSink stream(none);
  JsonWriter stream_writer(stream);
  auto refused = write_json(rect, stream_writer);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "failed to write whole buffer");
  EXPECT_TRUE(none.taken.empty());

  ChunkConsumer partial{.step = 100, .budget = 20};
  StreamSink partial_stream(partial);
  JsonWriter partial_writer(partial_stream);
  EXPECT_EQ(write_json(rect, partial_writer).error(), "failed to write whole buffer");
  EXPECT_EQ(partial.taken, expected.substr(0, 20));

  BoundedCacheWriter cache(15);
  BoundedSink bounded(cache);
  JsonWriter bounded_writer(bounded);
  auto bounded_result = write_json(rect, bounded_writer);
  ASSERT_FALSE(bounded_result.has_value());
  EXPECT_EQ(bounded_result.error(), "import cache byte bound exceeded");
  EXPECT_TRUE(cache.exceeded());
  EXPECT_LE(cache.buffer().size(), 15u);
  EXPECT_EQ(cache.buffer(), expected.substr(0, cache.buffer().size()));
  // Nothing past the refusal: the writer did not go on after the first refused piece.
  EXPECT_EQ(cache.write("").value(), 0u);
}

TEST(JsonWriter, BoundedCacheWriterAcceptsUpToItsLimit) {
  BoundedCacheWriter cache(4);
  EXPECT_EQ(cache.write("abcd").value(), 4u);
  EXPECT_FALSE(cache.write("e").has_value());
  EXPECT_TRUE(cache.exceeded());
  EXPECT_EQ(cache.buffer(), "abcd");
  BoundedCacheWriter negative(-1);
  EXPECT_FALSE(negative.write("a").has_value());
}

}  // namespace
}  // namespace pcb::json

namespace pcb::json {
namespace {

TEST(JsonWriter, IdentityTextMatchesTheSharedFormat) {
  base::UuidV7 id = base::make_uuid_v7(0x0123456789ab, 0x2cdef01234, 0xfedcba98);
  EXPECT_EQ(to_json_text(id), "\"" + id.format_lower_hyphenated() + "\"");
  EXPECT_EQ(to_json_text(base::UuidV7{}), "\"00000000-0000-0000-0000-000000000000\"");
}

}  // namespace
}  // namespace pcb::json

#include "data_models/data_models/pcb/contracts/json_value_form.hpp"

namespace pcb::json {
namespace {

TEST(JsonValueForm, MembersInWrittenOrderAndNumbersAsText) {
  geom::GeomArc2D arc{.center = {1, -2}, .rx = 3, .ry = 3, .start_angle = 90, .sweep_angle = 1e-6};
  auto value = to_json_value(arc).value();
  ASSERT_TRUE(value.is_object());
  std::vector<std::string> names;
  for (const auto& [name, member] : value.as_object()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"center", "rx", "ry", "start_angle", "sweep_angle",
                                             "type", "x_rot"}));
  EXPECT_EQ(value.find("start_angle")->number_text(), "90.0");
  EXPECT_EQ(value.find("sweep_angle")->number_text(), "1e-6");
  EXPECT_EQ(to_json_value(geom::GeomSweptPathCap::butt)->as_string(), "butt");
  EXPECT_EQ(to_json_value(geom::GeomRectangleCorner::lowerLeft)->as_string(), "lower_left");
}

}  // namespace
}  // namespace pcb::json

namespace pcb::json {
namespace {

// A record written in declaration order by hand, through the member writer.
struct ModelFileEntry {
  std::string path;
  std::optional<std::string> hash;
  std::array<double, 3> offset{};
  std::optional<std::array<double, 3>> scale;
};

template <class W>
bool write_json_custom(W& w, const ModelFileEntry& entry) {
  ObjectWriter<W> object(w);
  return w.raw('{') && object.field("path", entry.path) && object.field("hash", entry.hash) &&
         object.field("offset", entry.offset) && object.field("scale", entry.scale) && w.raw('}');
}

TEST(MemberWriter, DeclarationOrderAbsentAsNullAndFloatTriples) {
  ModelFileEntry entry{.path = "a\"b", .offset = {1.0, std::nan(""), 2.5}};
  EXPECT_EQ(to_json_text(entry),
            R"({"path":"a\"b","hash":null,"offset":[1.0,null,2.5],"scale":null})");
  entry.hash = "h";
  entry.scale = std::array<double, 3>{1, 1, -0.0};
  EXPECT_EQ(to_json_text(entry),
            R"({"path":"a\"b","hash":"h","offset":[1.0,null,2.5],"scale":[1.0,1.0,-0.0]})");
  EXPECT_EQ(to_json_text(std::optional<Nullable<std::int64_t>>{}), "null");
  EXPECT_EQ(to_json_text(std::optional<Nullable<std::int64_t>>{JsonNull{}}), "null");
  EXPECT_EQ(to_json_text(std::optional<Nullable<std::int64_t>>{-3}), "-3");
}

}  // namespace
}  // namespace pcb::json
