#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "base/json_parse.hpp"
#include "base/json_write.hpp"
#include "src/build_info.hpp"
#include "src/dispatch.hpp"
#include "src/usage.hpp"

namespace tarn {
namespace {

struct Captured {
  int status = -1;
  std::string out;
  std::string err;
};

Captured run(const std::vector<std::string>& args) {
  Captured captured;
  Console console{[&](std::string_view text) { captured.out += text; },
                  [&](std::string_view text) { captured.err += text; },
                  {}};
  captured.status = dispatch_command(args, console);
  return captured;
}

struct DispatchCase {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

const std::string kUnknown = "tarn: Unknown command; use tarn --help.\n";

TEST(Dispatch, ChoosesByFirstArgumentOnly) {
  const std::string usage(USAGE_TEXT);
  const std::vector<DispatchCase> cases = {
      {{}, 0, usage, ""},
      {{"--help"}, 0, usage, ""},
      {{"--help", "import"}, 0, usage, ""},
      {{"-h", "whatever", "--version"}, 0, usage, ""},
      {{"--version"}, 0, "tarn 2026.10.8\n", ""},
      {{"--version", "--help"}, 1, "", kUnknown},
      {{"--version", "x"}, 1, "", kUnknown},
      {{"--build-info", "x"}, 1, "", kUnknown},
      {{"Import"}, 1, "", kUnknown},
      {{"imports"}, 1, "", kUnknown},
      {{""}, 1, "", kUnknown},
      {{"-H"}, 1, "", kUnknown},
      {{"\xff\xfe"}, 1, "", kUnknown},
      {{"import", "--help"}, 0, usage, ""},
      {{"svg"}, 1, "", "tarn: The svg command is not available yet.\n"},
      {{"toon"}, 1, "", "tarn: The toon command is not available yet.\n"},
      {{"rurazav", "init"}, 1, "", "tarn: The rurazav command is not available yet.\n"},
  };
  for (const DispatchCase& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    SCOPED_TRACE(label);
    Captured got = run(c.args);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
  }
}

TEST(Dispatch, UsageTextHasItsFixedShape) {
  const std::string usage(USAGE_TEXT);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < usage.size()) {
    std::size_t end = usage.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "every line ends with a newline";
    lines.push_back(usage.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "Tarnwright");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Usage:");
  EXPECT_EQ(lines[6], "  tarn --version");
  EXPECT_EQ(lines[7], "  tarn --build-info");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[24], "The input board/project/config is never overwritten.");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 1 || i == 8) continue;
    EXPECT_FALSE(lines[i].empty()) << "line " << i + 1;
    EXPECT_EQ(lines[i].find("  ", 2), std::string::npos) << "line " << i + 1;
  }
}

// Walks a parsed document and reports the first object whose members are not in strictly
// ascending byte order.
void expect_sorted_members(simdjson::dom::element element, const std::string& path) {
  if (element.is_object()) {
    std::string previous;
    bool first = true;
    for (auto [key, value] : element.get_object()) {
      std::string name(key);
      if (!first) {
        EXPECT_LT(previous, name) << "members out of order in " << path;
      }
      first = false;
      previous = name;
      expect_sorted_members(value, path + "." + name);
    }
  } else if (element.is_array()) {
    for (simdjson::dom::element item : element.get_array()) expect_sorted_members(item, path);
  }
}

bool is_lower_hex(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

TEST(BuildInfo, PrintsTheReceiptFollowedByOneNewline) {
  Captured got = run({"--build-info"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
  ASSERT_FALSE(got.out.empty());
  EXPECT_EQ(got.out, std::string(build_info::kReceipt) + "\n");
  EXPECT_NE(build_info::kReceipt.back(), '\n');
}

TEST(BuildInfo, ReceiptIsSortedJsonWithTheBuildFacts) {
  simdjson::dom::parser parser;
  simdjson::padded_string text(build_info::kReceipt);
  simdjson::dom::element root;
  ASSERT_EQ(parser.parse(text).get(root), simdjson::SUCCESS);
  expect_sorted_members(root, "$");

  EXPECT_EQ(std::string_view(root["schema"]), "zv.tarn.build_info.a1");
  EXPECT_EQ(std::string_view(root["product"]), "tarn");
  EXPECT_EQ(std::string_view(root["version"]), build_info::kVersion);
  EXPECT_EQ(build_info::kVersion, "2026.10.8");
  EXPECT_EQ(std::string_view(root["target"]), "x86_64-unknown-linux-gnu");
  EXPECT_EQ(simdjson::dom::array(root["features"]).size(), 0u);
  for (simdjson::dom::element feature : simdjson::dom::array(root["target_features"])) {
    EXPECT_TRUE(feature.is_string());
  }

  simdjson::dom::object source = root["source"];
  EXPECT_EQ(source.size(), 3u);
  EXPECT_TRUE(is_lower_hex(std::string_view(source["commit"]), 40));
  EXPECT_TRUE(is_lower_hex(std::string_view(source["tree"]), 40));

  simdjson::dom::object toolchain = root["toolchain"];
  EXPECT_EQ(toolchain.size(), 5u);
  int digests = 0;
  for (auto [key, value] : toolchain) {
    if (std::string_view(key).ends_with("_sha256")) {
      ++digests;
      EXPECT_TRUE(is_lower_hex(std::string_view(value), 64)) << key;
    }
  }
  EXPECT_EQ(digests, 4);
  EXPECT_FALSE(std::string_view(toolchain["compiler_version"]).empty());
}

TEST(BuildInfo, ReceiptIsExactlyTheIndentedFormOfItsOwnDocument) {
  auto parsed = base::parse_json(build_info::kReceipt, base::JsonParseLimits{});
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(base::json_indented_text(*parsed), build_info::kReceipt);
}

TEST(BuildInfo, ReceiptIsIndentedByTwoSpacesPerLevel) {
  std::string_view receipt = build_info::kReceipt;
  int depth = 0;
  std::size_t start = 0;
  while (start <= receipt.size()) {
    std::size_t end = receipt.find('\n', start);
    if (end == std::string_view::npos) end = receipt.size();
    std::string_view line = receipt.substr(start, end - start);
    std::size_t indent = line.find_first_not_of(' ');
    ASSERT_NE(indent, std::string_view::npos);
    int line_depth = depth;
    if (line[indent] == '}' || line[indent] == ']') --line_depth;
    EXPECT_EQ(indent, static_cast<std::size_t>(2 * line_depth)) << line;
    if (line.ends_with('{') || line.ends_with('[')) ++depth;
    if (line[indent] == '}' || line[indent] == ']') --depth;
    start = end + 1;
  }
  EXPECT_EQ(depth, 0);
}

}  // namespace
}  // namespace tarn
