#include "data_models/data_models/pcb/contracts/canonical_json.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/json_parse.hpp"
#include "base/sha256.hpp"

namespace pcb {
namespace {

base::JsonValue parse(std::string_view text) {
  base::JsonParseLimits limits;
  limits.duplicate_members = base::JsonDuplicateMembers::keep_last;
  return base::parse_json(text, limits).value();
}

std::string canonical(std::string_view text) { return canonical_json_text(parse(text)).value(); }

// The examples of RFC 8785 section 3.2.2 and 3.2.3.
TEST(CanonicalJson, RfcExamples) {
  EXPECT_EQ(canonical(R"({
  "numbers": [333333333.33333329, 1E30, 4.50, 2e-3, 0.000000000000000000000000001],
  "string": "\u20ac$\u000F\u000aA'\u0042\u0022\u005c\\\"\/",
  "literals": [null, true, false]
})"),
            "{\"literals\":[null,true,false],\"numbers\":[333333333.3333333,1e+30,4.5,0.002,1e-27],"
            "\"string\":\"\xe2\x82\xac$\\u000f\\nA'B\\\"\\\\\\\\\\\"/\"}");
  EXPECT_EQ(canonical(R"({
  "\u20ac": "Euro Sign",
  "\r": "Carriage Return",
  "\ufb33": "Hebrew Letter Dalet With Dagesh",
  "1": "One",
  "\ud83d\ude00": "Emoji: Grinning Face",
  "\u0080": "Control",
  "\u00f6": "Latin Small Letter O With Diaeresis"
})"),
            "{\"\\r\":\"Carriage Return\",\"1\":\"One\",\"\xc2\x80\":\"Control\","
            "\"\xc3\xb6\":\"Latin Small Letter O With Diaeresis\",\"\xe2\x82\xac\":\"Euro Sign\","
            "\"\xf0\x9f\x98\x80\":\"Emoji: Grinning Face\","
            "\"\xef\xac\xb3\":\"Hebrew Letter Dalet With Dagesh\"}");
}

// The number table of RFC 8785 appendix B: IEEE 754 bit patterns and their canonical texts.
TEST(CanonicalJson, RfcNumberTable) {
  struct Case {
    std::uint64_t bits;
    const char* text;
  };
  const Case cases[] = {
      {0x0000000000000000, "0"},
      {0x8000000000000000, "0"},
      {0x0000000000000001, "5e-324"},
      {0x8000000000000001, "-5e-324"},
      {0x7fefffffffffffff, "1.7976931348623157e+308"},
      {0xffefffffffffffff, "-1.7976931348623157e+308"},
      {0x4340000000000000, "9007199254740992"},
      {0xc340000000000000, "-9007199254740992"},
      {0x4430000000000000, "295147905179352830000"},
      {0x44b52d02c7e14af5, "9.999999999999997e+22"},
      {0x44b52d02c7e14af6, "1e+23"},
      {0x44b52d02c7e14af7, "1.0000000000000001e+23"},
      {0x444b1ae4d6e2ef4e, "999999999999999700000"},
      {0x444b1ae4d6e2ef4f, "999999999999999900000"},
      {0x444b1ae4d6e2ef50, "1e+21"},
      {0x3eb0c6f7a0b5ed8c, "9.999999999999997e-7"},
      {0x3eb0c6f7a0b5ed8d, "0.000001"},
      {0x41b3de4355555553, "333333333.3333332"},
      {0x41b3de4355555554, "333333333.33333325"},
      {0x41b3de4355555555, "333333333.3333333"},
      {0x41b3de4355555556, "333333333.3333334"},
      {0x41b3de4355555557, "333333333.33333343"},
      {0xbecbf647612f3696, "-0.0000033333333333333333"},
      {0x43143ff3c1cb0959, "1424953923781206.2"},
  };
  for (const auto& c : cases) {
    double value = std::bit_cast<double>(c.bits);
    EXPECT_EQ(ecmascript_number_text(value), c.text) << c.text;
    char spelled[40];
    std::snprintf(spelled, sizeof spelled, "%.17g", value);
    EXPECT_EQ(canonical(spelled), c.text) << spelled;
  }
}

TEST(CanonicalJson, NumbersOrderAndDuplicates) {
  EXPECT_EQ(canonical("[1.0,1,1e21,1e20,0.000001,1e-7,-0.0,1e-400]"),
            "[1,1,1e+21,100000000000000000000,0.000001,1e-7,0,0]");
  // Integers: exact up to fifteen digits, rounded to the nearest double beyond.
  EXPECT_EQ(canonical("[0,-0,-7,999999999999999,-999999999999999,9007199254740993,"
                      "123456789012345678901,-12345678901234567890]"),
            "[0,0,-7,999999999999999,-999999999999999,9007199254740992,"
            "123456789012345680000,-12345678901234567000]");
  auto too_big = canonical_json_text(parse("{\"a\":[1e400]}"));
  ASSERT_FALSE(too_big.has_value());
  EXPECT_EQ(too_big.error(), "invalid float value");
  EXPECT_EQ(canonical_json_digest(parse("-1E+400")).error(), "invalid float value");
  EXPECT_EQ(canonical(R"({"b":{"z":1,"y":[3,2]},"a":{},"ab":[],"a b":0,"aB":0,"A":0})"),
            R"({"A":0,"a":{},"a b":0,"aB":0,"ab":[],"b":{"y":[3,2],"z":1}})");
  EXPECT_EQ(canonical(R"({"a":1,"a":2})"), R"({"a":2})");
  base::JsonValue repeated = base::JsonValue::object();
  repeated.append_member("k", base::JsonValue::integer(1));
  repeated.append_member("j", base::JsonValue::integer(0));
  repeated.append_member("k", base::JsonValue::integer(2));
  EXPECT_EQ(canonical_json_text(repeated).value(), R"({"j":0,"k":2})");
}

TEST(CanonicalJson, Digests) {
  EXPECT_EQ(canonical_json_digest(base::JsonValue()).value(), base::sha256_hex("null"));
  EXPECT_EQ(canonical_json_digest(parse(R"({"b":1,"a":2})")).value(),
            canonical_json_digest(parse(R"({"a":2,"b":1.0})")).value());
  EXPECT_NE(canonical_json_digest(parse("[1,2]")).value(),
            canonical_json_digest(parse("[2,1]")).value());
}

TEST(CompactLists, ByteAndAreaLists) {
  std::string bytes;
  json_compact_writer::write_byte_list(bytes, std::string_view("\x00\x09\x0a\x63\x64\xff", 6));
  EXPECT_EQ(bytes, "[0,9,10,99,100,255]");
  std::string empty;
  json_compact_writer::write_byte_list(empty, "");
  EXPECT_EQ(empty, "[]");

  std::string areas;
  json_compact_writer::write_area_list(areas, {});
  EXPECT_EQ(areas, "[]");
  EXPECT_EQ(base::sha256_hex(areas), base::sha256_hex("[]"));
  geom::GeomArea2D disk = geom::GeomDisk2D{{1, 2}, 3};
  geom::GeomArea2D rect = geom::GeomRectangle2D{{0, 0}, 4, 5};
  const geom::GeomArea2D* list[] = {&disk, &rect};
  json_compact_writer::write_area_list(areas, list);
  EXPECT_EQ(
      areas,
      R"([][{"center":{"x":1,"y":2},"radius":3,"type":"geom.disk2d"},{"center":{"x":0,"y":0},"height":4,"type":"geom.rect2d","width":5}])");
}

// The written form of an area with no float member is its own canonical text (members in byte
// order, plain integers), which the fingerprints of cached fills rely on; the rotation of an
// elliptical arc segment is the one float and is written differently.
TEST(CompactLists, AreaTextWithoutFloatsIsCanonical) {
  using namespace geom;
  const GeomRing2D square{.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                          .segs = {GeomPathSegmentLine{}, GeomPathSegmentLine{},
                                   GeomPathSegmentLine{}, GeomPathSegmentLine{}}};
  const GeomRing2D curved{
      .points = {{-3, -3}, {-1, -3}, {-1, -1}, {-3, -1}},
      .segs = {GeomPathSegmentCircularArc{{-2, -4}, GeomDirection2D::clockwise, true},
               GeomPathSegmentCircularArcByRadius{GeomDirection2D::counterClockwise, false, 5},
               GeomPathSegmentBezier{{{-1, 0}, {-2, 0}}}, GeomPathSegmentLine{}}};
  GeomRing2D elliptical = square;
  elliptical.segs[0] = GeomPathSegmentEllipticalArc{.rx = 4, .ry = 2, .x_rot = 0.0};
  struct Case {
    std::string name;
    GeomArea2D area;
    bool canonical;
  };
  const std::vector<Case> cases = {
      {"annulus", GeomAnnulus2D{{-1, 2}, 0, 3}, true},
      {"disk", GeomDisk2D{{1, -2}, 3}, true},
      {"rectangle", GeomRectangle2D{{0, 0}, 4, 5}, true},
      {"rounded rectangle", GeomRoundedRectangle2D{{0, 0}, 4, 1, 5}, true},
      {"capsule", GeomCapsule2D{{7, 7}, 9, 2}, true},
      {"chamfered rectangle",
       GeomChamferedRectangle2D{{0, 0}, 1, {GeomRectangleCorner::lowerLeft}, 4, 5}, true},
      {"trapezoid", GeomTrapezoid2D{{0, 0}, -1, 1, 4, 5}, true},
      {"region", GeomPlanarRegion{std::nullopt, square}, true},
      {"region with arcs, curves and holes", GeomPlanarRegion{std::vector{curved, square}, curved},
       true},
      {"region with an elliptical arc", GeomPlanarRegion{std::nullopt, elliptical}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    const GeomArea2D* list[] = {&c.area};
    json_compact_writer::write_area_list(text, list);
    text = text.substr(1, text.size() - 2);
    EXPECT_EQ(canonical(text) == text, c.canonical) << text;
  }
}

}  // namespace
}  // namespace pcb
