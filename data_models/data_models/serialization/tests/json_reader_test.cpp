#include "data_models/data_models/serialization/json_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json_parse.hpp"
#include "data_models/data_models/serialization/json_text_entry.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"
#include "data_models/data_models/serialization/record_codec.hpp"

namespace serialization_reader_test {

using serialization::JsonNull;
using serialization::Nullable;
using serialization::TaggedUnion;
using JsonMap = std::map<std::string, base::JsonValue>;

#define SHADE_ROWS(X) X(light, "light") X(darkGrey, "dark_grey") X(auto_, "auto")
SERIAL_ENUM(Shade, std::uint8_t, SHADE_ROWS)

// A checked text that exists only after its check: lower-case letters, at least one.
class Code {
 public:
  static base::Result<Code> check_pattern(std::string_view text) {
    if (text.empty() || text.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != text.npos) {
      return base::fail("doesn't match pattern \"^[a-z]+$\"");
    }
    return Code(std::string(text));
  }
  const std::string& text() const { return text_; }
  friend bool operator==(const Code&, const Code&) = default;

 private:
  explicit Code(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// A value with its own text: the pair [a, b].
struct Pair {
  std::int64_t a = 0;
  std::int64_t b = 0;
  friend bool operator==(const Pair&, const Pair&) = default;
};
bool serial_write_custom(serialization::JsonWriter& w, const Pair& p) {
  return w.raw('[') && w.integer(p.a) && w.raw(',') && w.integer(p.b) && w.raw(']');
}
base::Result<Pair> serial_read_custom(std::type_identity<Pair>, const base::JsonValue& value) {
  if (!value.is_array() || value.as_array().size() != 2) return base::fail("expected a pair");
  auto a = serialization::read_int64(value.as_array()[0]);
  auto b = serialization::read_int64(value.as_array()[1]);
  if (!a || !b) return base::fail("expected a pair of integers");
  return Pair{*a, *b};
}
std::optional<Pair> serial_read_text_custom(std::type_identity<Pair>,
                                            serialization::TextReader& reader) {
  using Step = serialization::TextReader::Step;
  if (!reader.begin_array() || reader.next_element(true) != Step::item) return std::nullopt;
  auto a = serialization::read_text_value<std::int64_t>(reader);
  if (!a || reader.next_element(false) != Step::item) return std::nullopt;
  auto b = serialization::read_text_value<std::int64_t>(reader);
  if (!b || reader.next_element(false) != Step::end) return std::nullopt;
  return Pair{*a, *b};
}

struct Leaf {
  static constexpr std::string_view kind_tag = "leaf";
  std::int64_t size = 0;
  friend bool operator==(const Leaf&, const Leaf&) = default;
};
SERIAL_RECORD(Leaf, SERIAL_TAG(kind, kind_tag), SERIAL_FIELD(size))
SERIAL_DEFINE(Leaf)

struct Branch {
  std::vector<Leaf> leaves;
  friend bool operator==(const Branch&, const Branch&) = default;
};
SERIAL_RECORD(Branch, SERIAL_LITERAL(kind, "branch"), SERIAL_FIELD(leaves))
SERIAL_DEFINE(Branch)

// Tagged by "kind", written with the tag first.
using Node = TaggedUnion<"kind", Leaf, Branch>;
SERIAL_UNION(Node)
SERIAL_DEFINE_UNION(Node)

// Without a tag of its own: a text or an open map.
using Loose = std::variant<std::string, JsonMap>;

}  // namespace serialization_reader_test

SERIAL_CATALOG_UNION(serialization_reader_test, Node, "leaf", "branch")
SERIAL_CATALOG_UNION(serialization_reader_test, Loose, "text", "map")
SERIAL_VARIANT_NAMES(serialization_reader_test, Node, {0, "Leaf"}, {1, "Branch"})

namespace serialization_reader_test {

struct Nothing {
  friend bool operator==(const Nothing&, const Nothing&) = default;
};
SERIAL_RECORD(Nothing)
SERIAL_DEFINE(Nothing)

// Every kind of value a record can hold.
struct Everything {
  std::optional<std::string> absent;
  Code code;
  Nothing empty;
  base::JsonValue extra;
  bool flag = false;
  base::UuidV7 id;
  std::int64_t large = 0;
  Loose loose_map;
  Loose loose_text;
  std::optional<JsonMap> meta;
  std::optional<Nullable<std::int64_t>> nulled;
  std::optional<Nullable<std::int64_t>> counted;
  std::vector<Node> nodes;
  std::vector<Leaf> none;
  Pair pair;
  std::optional<std::string> present;
  std::vector<double> ratios;
  Shade shade = Shade::light;
  std::int64_t small = 0;
  std::string text;
  std::uint64_t unsigned_max = 0;
  friend bool operator==(const Everything&, const Everything&) = default;
};
SERIAL_RECORD(Everything, SERIAL_FIELD(absent), SERIAL_FIELD(code), SERIAL_FIELD(counted),
              SERIAL_FIELD(empty), SERIAL_FIELD(extra), SERIAL_FIELD(flag), SERIAL_FIELD(id),
              SERIAL_FIELD(large), SERIAL_FIELD(loose_map), SERIAL_FIELD(loose_text),
              SERIAL_FIELD(meta), SERIAL_FIELD(nodes), SERIAL_FIELD(none), SERIAL_FIELD(nulled),
              SERIAL_FIELD(pair), SERIAL_FIELD(present), SERIAL_FIELD(ratios), SERIAL_FIELD(shade),
              SERIAL_FIELD(small), SERIAL_FIELD(text), SERIAL_LITERAL(type, "test.everything"),
              SERIAL_FIELD(unsigned_max), SERIAL_LITERAL(version, "1"))
SERIAL_DEFINE(Everything)

base::JsonValue parsed(std::string_view text) {
  auto value = base::parse_json(text, {});
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : base::JsonValue();
}

Everything everything() {
  base::JsonValue extra = base::JsonValue::object();
  extra.append_member("z", base::JsonValue::number_text("1.50"));
  extra.append_member("a",
                      base::JsonValue::array({base::JsonValue(), base::JsonValue::boolean(true)}));
  return Everything{
      .code = Code::check_pattern("abc").value(),
      .extra = extra,
      .flag = true,
      .id = base::make_uuid_v7(0x018f00000001, 7, 9),
      .large = std::numeric_limits<std::int64_t>::max(),
      .loose_map = JsonMap{{"k", base::JsonValue::string("v")}},
      .loose_text = std::string("raw"),
      .meta = JsonMap{{"b", base::JsonValue::integer(2)}, {"a", base::JsonValue::string("x")}},
      .nulled = Nullable<std::int64_t>{JsonNull{}},
      .counted = Nullable<std::int64_t>{-3},
      .nodes = {Leaf{5}, Branch{{Leaf{1}, Leaf{0}}}, Branch{}},
      .pair = {-7, 8},
      .present = std::string(""),
      .ratios = {-0.0, 1e16, 0.00001, 1e-6, std::numeric_limits<double>::denorm_min(),
                 std::numeric_limits<double>::max(), 0.1},
      .shade = Shade::darkGrey,
      .small = std::numeric_limits<std::int64_t>::min(),
      .text = "tab\there \x1f \"quote\" back\\slash / \xc3\xa9",
      .unsigned_max = std::numeric_limits<std::uint64_t>::max(),
  };
}

TEST(JsonReader, ReadsBackEveryKindOfValueItWrites) {
  const Everything value = everything();
  std::string text;
  ASSERT_TRUE(serialization::append_json_text(value, text).has_value());
  // The edge cases keep their written forms.
  for (
      const char* fragment :
      {R"("ratios":[-0.0,1e+16,0.00001,1e-6,5e-324,1.7976931348623157e+308,0.1])",
       R"("small":-9223372036854775808)", R"("unsigned_max":18446744073709551615)",
       R"("text":"tab\there \u001f \"quote\" back\\slash / é")",
       R"("extra":{"z":1.50,"a":[null,true]})",
       R"("nodes":[{"kind":"leaf","size":5},{"kind":"branch","leaves":[{"kind":"leaf","size":1},{"kind":"leaf","size":0}]},{"kind":"branch","leaves":[]}])",
       R"("counted":-3)", R"("nulled":null)", R"("meta":{"a":"x","b":2})", R"("empty":{})",
       R"("pair":[-7,8])", R"("present":"")", R"("shade":"dark_grey")", R"("none":[])"}) {
    EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
  }
  EXPECT_EQ(text.find("absent"), std::string::npos);

  auto read = serialization::read_value<Everything>(parsed(text));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, value);
  EXPECT_TRUE(std::signbit(read->ratios[0]));
  EXPECT_EQ(serialization::to_json_text(*read), text);
  // The direct road reads the written text to the same value.
  auto direct = serialization::read_json_text_direct<Everything>(text);
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(*direct, value);
  EXPECT_TRUE(std::signbit(direct->ratios[0]));
}

TEST(JsonReader, MembersInAnyOrderAndRecordsByPosition) {
  auto leaf = serialization::read_value<Leaf>(parsed(R"({"size":3,"kind":"leaf"})"));
  ASSERT_TRUE(leaf.has_value()) << leaf.error();
  EXPECT_EQ(leaf->size, 3);
  auto by_position = serialization::read_value<Leaf>(parsed(R"(["leaf",4])"));
  ASSERT_TRUE(by_position.has_value()) << by_position.error();
  EXPECT_EQ(by_position->size, 4);
}

// Every refusal names what is wrong in the reader's own words, with no member path or index.
TEST(JsonReader, RefusalsNameWhatIsWrong) {
  const std::string valid = serialization::to_json_text(everything());
  // The valid text with one member's value replaced.
  auto with = [&](std::string_view member, std::string_view replacement) {
    base::JsonValue value = parsed(valid);
    base::JsonValue* found = value.find(member);
    EXPECT_NE(found, nullptr) << member;
    if (found != nullptr) *found = parsed(replacement);
    std::string text;
    EXPECT_TRUE(serialization::append_json_text(value, text).has_value());
    return text;
  };
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {with("flag", "1"), "invalid type: number, expected a boolean"},
      {with("large", "1.5"), "invalid number"},
      {with("large", "1e3"), "invalid number"},
      {with("large", "9223372036854775808"), "invalid number"},
      {with("large", "\"1\""), "invalid type: string \"1\", expected i64"},
      {with("ratios", "[1,1e400]"), "expected a finite f64 number"},
      {with("ratios", "[null]"), "invalid type: null, expected a JSON number"},
      {with("ratios", "[{}]"), "invalid type: map, expected a JSON number"},
      {with("ratios", R"([{"a":1}])"), "expected field with custom name"},
      {with("text", "null"), "invalid type: null, expected a string"},
      {with("id", "\"018F0000-0001-7000-8000-000000000009\""),
       "expected a lowercase hyphenated RFC UUIDv7"},
      {with("id", "7"), "invalid type: number, expected a lowercase hyphenated UUIDv7"},
      {with("shade", "\"dark\""),
       "unknown variant `dark`, expected one of `light`, `dark_grey`, `auto`"},
      {with("shade", R"({"light":null,"auto":null})"),
       "invalid value: map, expected map with a single key"},
      {with("shade", R"({"light":1})"), "invalid type: number, expected unit"},
      {with("shade", "[\"light\"]"), "invalid type: sequence, expected string or map"},
      {with("code", "\"ABC\""), "doesn't match pattern \"^[a-z]+$\""},
      {with("pair", "[1]"), "expected a pair"},
      {with("nodes", R"([{"kind":"twig"}])"),
       "unknown variant `twig`, expected `leaf` or `branch`"},
      {with("nodes", R"([{"size":1}])"), "missing field `kind`"},
      {with("nodes", R"([{"kind":1}])"), "invalid type: number, expected variant identifier"},
      {with("nodes", "[7]"), "invalid type: integer `7`, expected internally tagged enum Node"},
      {with("nodes", R"([{"kind":"branch","leaves":[{"kind":"leaf","size":true}]}])"),
       "invalid type: boolean `true`, expected i64"},
      {with("loose_text", "7"), "data did not match any variant of untagged enum Loose"},
      {with("meta", "[]"), "invalid type: sequence, expected a map"},
      {with("counted", "true"), "invalid type: boolean `true`, expected i64"},
      {with("present", "null"), "invalid type: null, expected a string"},
      {with("version", "\"2\""), "unknown variant `2`, expected `1`"},
      {with("empty", R"({"x":1})"), "unknown field `x`, there are no fields"},
      {with("empty", "[1]"), "invalid length 1, expected fewer elements in array"},
      {with("none", "{}"), "invalid type: map, expected a sequence"},
      {R"({"code":"a"})", "missing field `empty`"},
      {"[]", "invalid length 1, expected struct Everything with 23 elements"},
      {"7", "invalid type: number, expected struct Everything"},
  };
  for (const auto& c : cases) {
    auto read = serialization::read_value<Everything>(parsed(c.text));
    ASSERT_FALSE(read.has_value()) << c.message;
    EXPECT_EQ(read.error(), c.message) << c.text;
    // The direct road leaves every refused text to the exact road.
    EXPECT_FALSE(serialization::read_json_text_direct<Everything>(c.text).has_value()) << c.text;
  }
  // The text parser refuses a repeated name itself; a value built in memory can still hold one.
  base::JsonValue repeated = parsed(valid);
  repeated.append_member("code", base::JsonValue::string("abc"));
  EXPECT_EQ(serialization::read_value<Everything>(repeated).error(), "duplicate field `code`");
}

// Members whose scalar has a declared bound, in a family that checks bounds and in one that reads
// by form only.
struct Sizes {
  std::optional<std::int64_t> depth;
  std::int64_t gap = 0;
  double scale = 1;
  std::int64_t width = 1;
  friend bool operator==(const Sizes&, const Sizes&) = default;
};
SERIAL_RECORD(Sizes, SERIAL_FIELD_AS(depth, positive_coordinate_int64),
              SERIAL_FIELD_AS(gap, nonnegative_int64),
              SERIAL_FIELD_AS(scale, positive_finite_float64),
              SERIAL_FIELD_AS(width, positive_int64))
SERIAL_DEFINE(Sizes)

}  // namespace serialization_reader_test

namespace serialization_form_only_test {

constexpr serialization::FamilyPolicy serial_family_policy(auto) {
  return {.check_scalar_bounds = false};
}

struct Sizes {
  std::int64_t gap = 0;
  double scale = 1;
  std::int64_t width = 1;
};
SERIAL_RECORD(Sizes, SERIAL_FIELD_AS(gap, nonnegative_int64),
              SERIAL_FIELD_AS(scale, positive_finite_float64),
              SERIAL_FIELD_AS(width, positive_int64))
SERIAL_DEFINE(Sizes)

}  // namespace serialization_form_only_test

namespace serialization_reader_test {

TEST(JsonReader, RefusesValuesOutsideTheirDeclaredBounds) {
  struct Case {
    const char* text;
    const char* message;  // empty: read
  };
  const Case cases[] = {
      {R"({"gap":0,"scale":0.5,"width":1})", ""},
      {R"({"depth":1,"gap":0,"scale":1e-300,"width":9223372036854775807})", ""},
      {R"({"gap":0,"scale":1,"width":0})", "value must be positive"},
      {R"({"gap":0,"scale":1,"width":-5})", "value must be positive"},
      {R"({"depth":0,"gap":0,"scale":1,"width":1})", "value must be positive"},
      {R"({"depth":-5,"gap":0,"scale":1,"width":1})", "value must be positive"},
      {R"({"gap":-1,"scale":1,"width":1})", "value must be nonnegative"},
      {R"({"gap":0,"scale":0,"width":1})", "value must be finite and positive"},
      {R"({"gap":0,"scale":-0.0,"width":1})", "value must be finite and positive"},
      {R"({"gap":0,"scale":-1.5,"width":1})", "value must be finite and positive"},
      // The check comes when the member is read, before the missing members are looked for.
      {R"({"width":0})", "value must be positive"},
  };
  for (const auto& c : cases) {
    auto read = serialization::read_value<Sizes>(parsed(c.text));
    if (std::string_view(c.message).empty()) {
      EXPECT_TRUE(read.has_value()) << c.text << ": " << read.error();
    } else {
      ASSERT_FALSE(read.has_value()) << c.text;
      EXPECT_EQ(read.error(), c.message) << c.text;
    }
  }
  auto form_only = serialization::read_value<serialization_form_only_test::Sizes>(
      parsed(R"({"gap":-1,"scale":0,"width":0})"));
  ASSERT_TRUE(form_only.has_value()) << form_only.error();
  EXPECT_EQ(form_only->width, 0);
}

TEST(EnumRows, TextsAndNamesInDeclarationOrder) {
  const auto rows = serialization::enum_rows<Shade>();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].name, "darkGrey");
  EXPECT_EQ(rows[1].text, "dark_grey");
  EXPECT_EQ(serialization::enum_text(Shade::auto_), "auto");
  EXPECT_EQ(serialization::enum_from_text<Shade>("dark_grey"), Shade::darkGrey);
  EXPECT_FALSE(serialization::enum_from_text<Shade>("darkGrey").has_value());
}

}  // namespace serialization_reader_test
