// The shaping index contract that every run request of the text block layout must meet; the
// check itself lives with the text realization, which runs it before loading any face.
#include <gtest/gtest.h>

#include "cad/kicad_tobble/cad-text-realization/text_shaping/shaping.hpp"

namespace kicad {
namespace {

text::ShapingRequest valid_request(std::string text) {
  text::ShapingRequest request;
  request.text = std::move(text);
  request.font_sha256 = std::string(64, 'a');
  return request;
}

std::string violation_of(const text::ShapingRequest& request) {
  auto checked = text::validate_shaping_index_contract(request);
  if (checked) return "ok";
  return checked.error().code + " at " + checked.error().path;
}

TEST(ShapingIndexContract, FeatureRangesUseCodePointBoundaries) {
  struct Case {
    std::string text;
    std::uint32_t start;
    std::uint32_t end;
    const char* expected;
  };
  const Case cases[] = {
      {"", 0, 0, "ok"},
      {"", 0, 1, "invalid_text_index at $.features[0]"},
      {"", 0, 4294967295u, "ok"},
      {"abc", 1, 4294967295u, "invalid_text_index at $.features[0]"},
      {"a\u00e9b", 2, 4, "invalid_text_index at $.features[0]"},
      {"a\u00e9b", 1, 4, "ok"},
      {"abc", 2, 1, "invalid_text_index at $.features[0]"},
      {"abc", 2, 2, "ok"},
  };
  for (const auto& c : cases) {
    text::ShapingRequest request = valid_request(c.text);
    request.features = {{"kern", 1, c.start, c.end}};
    EXPECT_EQ(violation_of(request), c.expected) << c.start << "," << c.end;
  }
}

TEST(ShapingIndexContract, ReportsTheFirstBrokenRuleOnly) {
  text::ShapingRequest request = valid_request("ab");
  EXPECT_EQ(violation_of(request), "ok");
  request.features = {{"kern", 1, 0, 1}, {"liga", 1, 0, 1}, {"kern", 1, 0, 1}};
  EXPECT_EQ(violation_of(request), "duplicate_feature_tag at $.features[2].tag");
  request.features = {{"ss0 ", 1, 0, 1}};
  EXPECT_EQ(violation_of(request), "ok");
  request.features = {{"kern", 1, 0, 1}, {"ke\x7Fn", 1, 0, 1}};
  EXPECT_EQ(violation_of(request), "invalid_tag at $.features[1].tag");

  request = valid_request("ab");
  request.language = "";
  EXPECT_EQ(violation_of(request), "invalid_language at $.language");
  request.script = "lat";
  EXPECT_EQ(violation_of(request), "invalid_tag at $.script");
  request.script = "latn";
  request.variations = {{"wght", 1}, {"wght", 2}};
  EXPECT_EQ(violation_of(request), "invalid_variation at $.variations");
  request.font_sha256 = std::string(64, 'A');
  EXPECT_EQ(violation_of(request), "invalid_hash at $.font_sha256");
  request.font_sha256 = std::string(63, 'a');
  EXPECT_EQ(violation_of(request), "invalid_hash at $.font_sha256");
  request.text_index_unit = "utf16";
  EXPECT_EQ(violation_of(request), "unsupported_contract at $.text_index_unit");
}

}  // namespace
}  // namespace kicad
