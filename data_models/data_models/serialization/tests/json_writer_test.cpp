#include "data_models/data_models/serialization/json_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data_models/data_models/serialization/json_value_form.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

// The test records live in a named namespace: their entry points are found there by
// argument-dependent lookup, like those of every contract family.
namespace serialization_writer_test {

using serialization::JsonNull;
using serialization::Nullable;
using serialization::to_json_text;

// Declared in another order than the table's (name) order: the table fixes the written order.
struct Sample {
  std::optional<std::vector<std::int64_t>> list;
  std::optional<std::string> name;
  std::optional<Nullable<bool>> flag;
  double value = 0;
};
SERIAL_RECORD(Sample, SERIAL_FIELD(flag), SERIAL_FIELD(list), SERIAL_FIELD(name),
              SERIAL_LITERAL(type, "test.sample"), SERIAL_FIELD(value))
SERIAL_DEFINE(Sample)

struct Empty {
  std::optional<std::string> only;
};
SERIAL_RECORD(Empty, SERIAL_FIELD(only))
SERIAL_DEFINE(Empty)

struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
};
SERIAL_RECORD(Point, SERIAL_FIELD(x), SERIAL_FIELD(y))
SERIAL_DEFINE(Point)

struct Box {
  static constexpr std::string_view type_tag = "test.box";
  Point center;
  std::int64_t height = 0;
  std::int64_t width = 0;
};
SERIAL_RECORD(Box, SERIAL_FIELD(center), SERIAL_FIELD(height), SERIAL_TAG(type, type_tag),
              SERIAL_FIELD(width))
SERIAL_DEFINE(Box)

struct Weight {
  double value = 0;
};
SERIAL_RECORD(Weight, SERIAL_FIELD(value))
SERIAL_DEFINE(Weight)

struct Scale {
  std::vector<Weight> items;
  std::optional<std::map<std::string, double>> weights;
};
SERIAL_RECORD(Scale, SERIAL_FIELD(items), SERIAL_FIELD(weights))
SERIAL_DEFINE(Scale)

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
  };
  for (const auto& c : cases) EXPECT_EQ(to_json_text(c.value), c.text) << c.text;
}

// A written number the reader would refuse is refused at once, and the error names where it is.
TEST(JsonWriter, RefusesNumbersThatAreNotFiniteNamingTheMember) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Scale scale;
    const char* message;
  };
  const Case cases[] = {
      {Scale{.items = {Weight{1}, Weight{nan}}}, "items: [1]: value: not a finite number"},
      {Scale{.items = {Weight{-inf}}}, "items: [0]: value: not a finite number"},
      {Scale{.weights = std::map<std::string, double>{{"a", 1}, {"b", inf}}},
       "weights: b: not a finite number"},
  };
  for (const auto& c : cases) {
    std::string out;
    auto written = serialization::append_json_text(c.scale, out);
    ASSERT_FALSE(written.has_value()) << c.message;
    EXPECT_EQ(written.error(), c.message);
  }
  std::string out;
  EXPECT_EQ(serialization::append_json_text(nan, out).error(), "not a finite number");
  EXPECT_EQ(serialization::append_json_text(Sample{.value = inf}, out).error(),
            "value: not a finite number");
  EXPECT_FALSE(serialization::to_json_value(Weight{nan}).has_value());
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
  s.value = -0.0;
  EXPECT_EQ(to_json_text(s),
            R"({"flag":false,"list":[1,-2],"name":"n","type":"test.sample","value":-0.0})");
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
  Scale scale{.items = {Weight{1.5}, Weight{-2}},
              .weights = std::map<std::string, double>{{"k\"ey", 0.25}}};
  std::string expected = to_json_text(scale);
  EXPECT_EQ(expected, R"({"items":[{"value":1.5},{"value":-2.0}],"weights":{"k\"ey":0.25}})");

  ChunkConsumer one_byte;
  serialization::StreamSink stream(one_byte);
  serialization::JsonWriter stream_writer(stream);
  ASSERT_TRUE(serialization::write_json(scale, stream_writer).has_value());
  EXPECT_EQ(one_byte.taken, expected);

  serialization::BoundedCacheWriter cache(1 << 20);
  serialization::BoundedSink bounded(cache);
  serialization::JsonWriter bounded_writer(bounded);
  ASSERT_TRUE(serialization::write_json(scale, bounded_writer).has_value());
  EXPECT_EQ(cache.buffer(), expected);
  EXPECT_FALSE(cache.exceeded());
}

TEST(JsonWriter, RefusingSinksStopAtOnce) {
  Box box{.center = {0, 5}, .height = 2000, .width = 1000};
  std::string expected = to_json_text(box);
  EXPECT_EQ(expected, R"({"center":{"x":0,"y":5},"height":2000,"type":"test.box","width":1000})");

  ChunkConsumer none{.step = 100, .budget = 0};
  serialization::StreamSink stream(none);
  serialization::JsonWriter stream_writer(stream);
  auto refused = serialization::write_json(box, stream_writer);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "failed to write whole buffer");
  EXPECT_TRUE(none.taken.empty());

  ChunkConsumer partial{.step = 100, .budget = 20};
  serialization::StreamSink partial_stream(partial);
  serialization::JsonWriter partial_writer(partial_stream);
  EXPECT_EQ(serialization::write_json(box, partial_writer).error(), "failed to write whole buffer");
  EXPECT_EQ(partial.taken, expected.substr(0, 20));

  serialization::BoundedCacheWriter cache(15);
  serialization::BoundedSink bounded(cache);
  serialization::JsonWriter bounded_writer(bounded);
  auto bounded_result = serialization::write_json(box, bounded_writer);
  ASSERT_FALSE(bounded_result.has_value());
  EXPECT_EQ(bounded_result.error(), "import cache byte bound exceeded");
  EXPECT_TRUE(cache.exceeded());
  EXPECT_LE(cache.buffer().size(), 15u);
  EXPECT_EQ(cache.buffer(), expected.substr(0, cache.buffer().size()));
  // Nothing past the refusal: the writer did not go on after the first refused piece.
  EXPECT_EQ(cache.write("").value(), 0u);
}

TEST(JsonWriter, BoundedCacheWriterAcceptsUpToItsLimit) {
  serialization::BoundedCacheWriter cache(4);
  EXPECT_EQ(cache.write("abcd").value(), 4u);
  EXPECT_FALSE(cache.write("e").has_value());
  EXPECT_TRUE(cache.exceeded());
  EXPECT_EQ(cache.buffer(), "abcd");
  serialization::BoundedCacheWriter negative(-1);
  EXPECT_FALSE(negative.write("a").has_value());
}

TEST(JsonWriter, IdentityTextMatchesTheSharedFormat) {
  base::UuidV7 id = base::make_uuid_v7(0x0123456789ab, 0x2cdef01234, 0xfedcba98);
  EXPECT_EQ(to_json_text(id), "\"" + id.format_lower_hyphenated() + "\"");
  EXPECT_EQ(to_json_text(base::UuidV7{}), "\"00000000-0000-0000-0000-000000000000\"");
}

TEST(JsonValueForm, MembersInWrittenOrderAndNumbersAsText) {
  Sample sample{.list = std::vector<std::int64_t>{3}, .value = 1e-6};
  auto value = serialization::to_json_value(sample).value();
  ASSERT_TRUE(value.is_object());
  std::vector<std::string> names;
  for (const auto& [name, member] : value.as_object()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"list", "type", "value"}));
  EXPECT_EQ(value.find("value")->number_text(), "1e-6");
}

// A record written in declaration order by hand, through the member writer.
struct ModelFileEntry {
  std::string path;
  std::optional<std::string> hash;
  std::array<double, 3> offset{};
  std::optional<std::array<double, 3>> scale;
};

bool serial_write_custom(serialization::JsonWriter& w, const ModelFileEntry& entry) {
  serialization::ObjectWriter object(w);
  return w.raw('{') && object.field("path", entry.path) && object.field("hash", entry.hash) &&
         object.field("offset", entry.offset) && object.field("scale", entry.scale) && w.raw('}');
}

TEST(MemberWriter, DeclarationOrderAbsentAsNullAndFloatTriples) {
  ModelFileEntry entry{.path = "a\"b", .offset = {1.0, 0.5, 2.5}};
  EXPECT_EQ(to_json_text(entry),
            R"({"path":"a\"b","hash":null,"offset":[1.0,0.5,2.5],"scale":null})");
  entry.hash = "h";
  entry.scale = std::array<double, 3>{1, 1, -0.0};
  EXPECT_EQ(to_json_text(entry),
            R"({"path":"a\"b","hash":"h","offset":[1.0,0.5,2.5],"scale":[1.0,1.0,-0.0]})");
  EXPECT_EQ(to_json_text(std::optional<Nullable<std::int64_t>>{}), "null");
  EXPECT_EQ(to_json_text(std::optional<Nullable<std::int64_t>>{JsonNull{}}), "null");
  EXPECT_EQ(to_json_text(std::optional<Nullable<std::int64_t>>{-3}), "-3");

  entry.offset[1] = std::nan("");
  std::string out;
  EXPECT_EQ(serialization::append_json_text(entry, out).error(),
            "offset: [1]: not a finite number");
}

}  // namespace serialization_writer_test
