#include "base/json_write.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "base/json_parse.hpp"

namespace base {
namespace {

JsonValue sample() {
  JsonValue root = JsonValue::object();
  root.append_member("schema", JsonValue::string("tarn.timings.a0"));
  root.append_member("elapsed", JsonValue::floating(1500.0));
  root.append_member("exact", JsonValue::number_text("1.50"));
  root.append_member("empty_object", JsonValue::object());
  root.append_member("empty_array", JsonValue::array());
  JsonValue list = JsonValue::array();
  list.push_back(JsonValue::integer(-3));
  list.push_back(JsonValue::boolean(true));
  list.push_back(JsonValue());
  JsonValue inner = JsonValue::object();
  inner.append_member("b", JsonValue::string("x\ty"));
  list.push_back(std::move(inner));
  root.append_member("list", std::move(list));
  return root;
}

TEST(JsonWrite, CompactKeepsInsertionOrderAndNumberText) {
  EXPECT_EQ(json_compact_text(sample()),
            R"({"schema":"tarn.timings.a0","elapsed":1500.0,"exact":1.50,"empty_object":{},)"
            R"("empty_array":[],"list":[-3,true,null,{"b":"x\ty"}]})");
}

TEST(JsonWrite, IndentedUsesTwoSpacesPerLevel) {
  EXPECT_EQ(json_indented_text(sample()),
            "{\n"
            "  \"schema\": \"tarn.timings.a0\",\n"
            "  \"elapsed\": 1500.0,\n"
            "  \"exact\": 1.50,\n"
            "  \"empty_object\": {},\n"
            "  \"empty_array\": [],\n"
            "  \"list\": [\n"
            "    -3,\n"
            "    true,\n"
            "    null,\n"
            "    {\n"
            "      \"b\": \"x\\ty\"\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(JsonWrite, ScalarDocuments) {
  EXPECT_EQ(json_indented_text(JsonValue()), "null");
  EXPECT_EQ(json_compact_text(JsonValue::floating(std::nan(""))), "null");
  EXPECT_EQ(json_compact_text(JsonValue::string("\x1f")), "\"\\u001f\"");
}

TEST(JsonWrite, CompactTextReadsBackToTheSameValue) {
  const JsonValue value = sample();
  auto parsed = parse_json(json_compact_text(value), JsonParseLimits{});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(*parsed, value);
  auto reparsed = parse_json(json_indented_text(value), JsonParseLimits{});
  ASSERT_TRUE(reparsed) << reparsed.error();
  EXPECT_EQ(*reparsed, value);
}

TEST(JsonValueAccess, FindAndSetByName) {
  JsonValue object = JsonValue::object();
  object.append_member("a", JsonValue::integer(1));
  object.append_member("b", JsonValue::integer(2));
  object.set("a", JsonValue::integer(3));
  object.set("c", JsonValue::integer(4));
  EXPECT_EQ(json_compact_text(object), R"({"a":3,"b":2,"c":4})");
  ASSERT_NE(object.find("b"), nullptr);
  EXPECT_EQ(object.find("b")->number_text(), "2");
  EXPECT_EQ(object.find("z"), nullptr);
  EXPECT_EQ(JsonValue::integer(1).find("a"), nullptr);
}

}  // namespace
}  // namespace base
