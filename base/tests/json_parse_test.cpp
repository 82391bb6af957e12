#include "base/json_parse.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json_write.hpp"

namespace base {
namespace {

// Both readers must agree on every text: the simdjson path and the reference reader.
std::string read_both(std::string_view text, const JsonParseLimits& limits = {}) {
  auto fast = parse_json_document(text, limits);
  auto reference = parse_json_document_reference(text, limits);
  const std::string fast_text =
      fast ? "ok " + json_compact_text(*fast) : json_error_to_text(fast.error());
  const std::string reference_text =
      reference ? "ok " + json_compact_text(*reference) : json_error_to_text(reference.error());
  EXPECT_EQ(fast_text, reference_text) << "input: " << text;
  return fast_text;
}

TEST(JsonParse, AcceptsDocumentsAndKeepsNumberTextAndMemberOrder) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {R"({"b":1,"a":[true,false,null]})", R"({"b":1,"a":[true,false,null]})"},
      {" [ 1 , 2.50 ,\t-0 , 1e+16 ,1E-6 ]\r\n", "[1,2.50,-0,1e+16,1E-6]"},
      {"[123456789012345678901234567890]", "[123456789012345678901234567890]"},
      {R"({"k":{"nested":{}},"e":[]})", R"({"k":{"nested":{}},"e":[]})"},
      {R"(["\u00e9\ud83d\ude00\n\/"])", "[\"\xc3\xa9\xf0\x9f\x98\x80\\n/\"]"},
      {"[\"caf\xc3\xa9\"]", "[\"caf\xc3\xa9\"]"},
      {R"({"":0})", R"({"":0})"},
      {"42", "42"},
      {" -0.5e10 ", "-0.5e10"},
      {"\"text\"", "\"text\""},
      {"true", "true"},
      {"null", "null"},
      {"[[[[]]]]", "[[[[]]]]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_both(c.in), "ok " + std::string(c.out)) << c.in;
  }
}

TEST(JsonParse, RefusesMalformedTextWithLocatedMessages) {
  const struct {
    std::string_view in;
    std::string_view error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"[\"abc", "EOF while parsing a string at line 1 column 5"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[] x", "trailing characters at line 1 column 4"},
      {"{}\n\n  }", "trailing characters at line 3 column 3"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"[nul", "EOF while parsing a value at line 1 column 4"},
      {"[x]", "expected value at line 1 column 2"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"[1e]", "invalid number at line 1 column 4"},
      {"[1e", "EOF while parsing a value at line 1 column 3"},
      {"[1e+", "EOF while parsing a value at line 1 column 4"},
      {"[-]", "invalid number at line 1 column 3"},
      {"[1x]", "expected `,` or `]` at line 1 column 3"},
      {"[+1]", "expected value at line 1 column 2"},
      {"[.5]", "expected value at line 1 column 2"},
      {"[NaN]", "expected value at line 1 column 2"},
      {"[\"a\tb\"]",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {"[\"\\x\"]", "invalid escape at line 1 column 4"},
      {"[\"\\u12G4\"]", "invalid escape at line 1 column 7"},
      {"[\"\\udc00\"]", "lone leading surrogate in hex escape at line 1 column 8"},
      {"[\"\\ud800x\"]", "unexpected end of hex escape at line 1 column 9"},
      {"[\"\\ud800\\u0041\"]", "lone leading surrogate in hex escape at line 1 column 14"},
      {"[\"\xff\"]", "invalid unicode code point at line 1 column 4"},
      {"[\"\xc3\"]", "invalid unicode code point at line 1 column 4"},
      {"[\"\xed\xa0\x80\"]", "invalid unicode code point at line 1 column 6"},
      {"[1]\xff", "trailing characters at line 1 column 4"},
      {"{\"a\":1,\"a\":2}", "duplicate field `a` at line 1 column 10"},
      {"[\n  {\"x\": 1,\n   \"x\": 2}]", "duplicate field `x` at line 3 column 6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_both(c.in), c.error) << c.in;
  }
}

TEST(JsonParse, DuplicateMembersAreFoundInLargeObjectsToo) {
  std::string text = "{";
  for (int i = 0; i < 40; ++i) text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"m7\":0}";
  EXPECT_EQ(read_both(text), "duplicate field `m7` at line 1 column 345");
}

TEST(JsonParse, KeepLastPolicyKeepsFirstPlaceAndLastValue) {
  JsonParseLimits limits;
  limits.duplicate_members = JsonDuplicateMembers::keep_last;
  EXPECT_EQ(read_both(R"({"a":1,"b":2,"a":{"c":3}})", limits), R"(ok {"a":{"c":3},"b":2})");
}

TEST(JsonParse, DepthLimitCountsOpenContainers) {
  JsonParseLimits limits;
  limits.max_depth = 3;
  EXPECT_EQ(read_both("[[[1]]]", limits), "ok [[[1]]]");
  EXPECT_EQ(read_both("[[{\"a\":[]}]]", limits), "recursion limit exceeded at line 1 column 9");
  auto parsed = parse_json_document("[[[[", limits);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().kind, JsonErrorKind::max_depth);

  // The default refuses 128 nested levels and accepts 127.
  const std::string deep127 = std::string(127, '[') + std::string(127, ']');
  const std::string deep128 = std::string(128, '[') + std::string(128, ']');
  EXPECT_TRUE(parse_json(deep127, {}));
  auto too_deep = parse_json_document(deep128, {});
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error().kind, JsonErrorKind::max_depth);
  EXPECT_EQ(json_error_to_text(too_deep.error()), "recursion limit exceeded at line 1 column 129");
}

TEST(JsonParse, NodeLimitCountsValuesNotMemberNames) {
  JsonParseLimits limits;
  limits.max_nodes = 4;
  EXPECT_EQ(read_both(R"({"a":1,"b":[2]})", limits), R"(ok {"a":1,"b":[2]})");
  EXPECT_EQ(read_both(R"({"a":1,"b":[2,3]})", limits),
            "JSON value count exceeds max_nodes at line 1 column 15");
}

TEST(JsonParse, ByteLimitIsCheckedBeforeParsing) {
  JsonParseLimits limits;
  limits.max_bytes = 4;
  EXPECT_TRUE(parse_json("[12]", limits));
  auto parsed = parse_json_document("[123]", limits);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().kind, JsonErrorKind::max_bytes);
  EXPECT_EQ(json_error_to_text(parsed.error()), "JSON text exceeds max_bytes");
}

TEST(JsonParse, ErrorTextOmitsUnknownPosition) {
  EXPECT_EQ(json_error_to_text(JsonError{JsonErrorKind::syntax, "boom", 0, 0}), "boom");
  EXPECT_EQ(json_error_to_text(JsonError{JsonErrorKind::syntax, "boom", 2, 7}),
            "boom at line 2 column 7");
}

TEST(JsonParse, LargeDocumentRoundTrips) {
  std::string text = "[";
  for (int i = 0; i < 20000; ++i) {
    if (i) text += ",";
    text += R"({"id":)" + std::to_string(i) + R"(,"name":"n\u00e9)" + std::to_string(i) +
            R"(","x":-1.25e3,"tags":["a","b"],"ok":true,"none":null})";
  }
  text += "]";
  auto parsed = parse_json(text, {});
  ASSERT_TRUE(parsed) << parsed.error();
  ASSERT_EQ(parsed->as_array().size(), 20000u);
  EXPECT_EQ(parsed->as_array()[19999].find("id")->number_text(), "19999");
  auto reference = parse_json_document_reference(text, {});
  ASSERT_TRUE(reference);
  EXPECT_EQ(*reference, *parsed);
}

}  // namespace
}  // namespace base

namespace base {
namespace {

// Corrupts valid documents byte by byte (deterministically) and checks that the simdjson path and
// the reference reader agree on every outcome: the same tree, or the same message and position.
TEST(JsonParse, ReadersAgreeOnCorruptedDocuments) {
  const std::string seeds[] = {
      R"({"type":"pcb.board","pads":[{"id":"a","x":-12.5e3,"ok":true,"n":null}],"s":"\u00e9\n"})",
      "[1, [2, {\"a\": [3, 4.0]}], \"x\\\"y\", false]",
      "{\"k\": {\"k\": {\"k\": []}}, \"z\": 0}",
  };
  const char replacements[] = {'"',    '\\',   ',',    ':',    '[', ']', '{',  '}',
                               ' ',    '0',    '-',    'e',    '.', 'x', '\n', '\t',
                               '\x01', '\x7f', '\xc3', '\xff', 'u', 'n'};
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  int checked = 0;
  for (const std::string& seed : seeds) {
    for (int round = 0; round < 1500; ++round) {
      std::string text = seed;
      const int edits = 1 + static_cast<int>(next() % 3);
      for (int e = 0; e < edits; ++e) {
        const std::size_t at = next() % text.size();
        switch (next() % 3) {
          case 0:
            text[at] = replacements[next() % sizeof replacements];
            break;
          case 1:
            text.erase(at, 1);
            break;
          default:
            text.insert(at, 1, replacements[next() % sizeof replacements]);
        }
        if (text.empty()) text = " ";
      }
      JsonParseLimits limits;
      limits.max_depth = 3 + next() % 3;
      read_both(text, limits);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4500);
}

}  // namespace
}  // namespace base
