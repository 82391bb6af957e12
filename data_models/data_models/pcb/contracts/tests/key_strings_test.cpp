#include "data_models/data_models/pcb/contracts/key_strings.hpp"

#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pcb {
namespace {

template <class K>
void expect_shapes(const std::vector<std::string>& accepted,
                   const std::vector<std::string>& refused, std::size_t message_length) {
  for (const auto& text : accepted) {
    auto key = K::check_pattern(text);
    ASSERT_TRUE(key.has_value()) << text;
    EXPECT_EQ(key->text(), text);
  }
  for (const auto& text : refused) {
    auto key = K::check_pattern(text);
    ASSERT_FALSE(key.has_value()) << text;
    EXPECT_EQ(key.error(), "doesn't match pattern \"" + std::string(K::pattern()) + "\"");
    EXPECT_EQ(key.error().size(), message_length);
  }
}

TEST(KeyStrings, LayerKeyShapes) {
  expect_shapes<PcbLayerKey>(
      {"copper.top", "copper.inner.1", "copper.inner.10", "silkscreen.bottom", "mechanical.1",
       "documentation.notes.top", "drill", "drill.plated", "board_outline", "other.keepout_zone"},
      {"copper.inner.0", "copper.inner.01", "copper.all", "copper.inner.all", "Copper.top",
       "silkscreen", "board_outline.top", "other", "drill.", "", "copper.top\n"},
      317);
}

TEST(KeyStrings, PadstackLayerKeyAddsCopperGroups) {
  expect_shapes<PcbPadstackLayerKey>({"copper.all", "copper.inner.all", "copper.top",
                                      "copper.inner.7", "soldermask.bottom", "drill", "other.x"},
                                     {"copper.inner.0", "copper", "copper.inner", ""}, 327);
}

TEST(KeyStrings, DottedKeyShapes) {
  expect_shapes<PcbDottedKey>({"a", "drill.0", "slot.main_1.2"},
                              {"1a", "a.", ".a", "a..b", "a.1b", "A.b", ""}, 74);
}

TEST(KeyStrings, ResourceHashShapes) {
  std::string digits(64, 'a');
  digits[10] = '7';
  expect_shapes<PcbResourceHash>(
      {"sha256:" + digits},
      {"sha256:" + std::string(64, 'A'), "sha256:" + digits.substr(1), "sha256:" + digits + "0",
       "SHA256:" + digits, " sha256:" + digits, "sha256:" + digits + " "},
      45);
  EXPECT_TRUE(PcbRealizationInputFingerprint::check_pattern("sha256:" + digits).has_value());
  EXPECT_EQ(PcbRealizationInputFingerprint::check_pattern("sha256:").error().size(), 45u);
}

std::string repeated(std::string_view piece, std::size_t length) {
  std::string out;
  while (out.size() < length) out += piece;
  out.resize(length);
  return out;
}

// Keys tens of thousands of characters long are checked like short ones, without running out of
// stack.
TEST(KeyStrings, LongKeysAreCheckedWhole) {
  const std::string names = repeated("ab_1.", 49'990) + "z";
  struct Case {
    std::string text;
    bool layer;
    bool dotted;
  };
  const Case cases[] = {
      {"documentation." + std::string(49'986, 'a'), true, true},
      {"other." + names, true, true},
      {"mechanical." + names + ".top", true, true},
      {"drill." + names + ".", false, false},
      {"documentation." + std::string(49'985, 'a') + "A", false, false},
      {"copper.inner." + std::string(49'987, '9'), true, true},
      {"copper.inner." + std::string(49'986, '9') + "x", false, false},
      {"a" + repeated(".b1_c.22", 39'999), false, true},
      {"a" + repeated(".b1_c.22", 39'998) + ".", false, false},
      {"a" + repeated(".b1_c.22", 39'995) + ".3x", false, false},
      {"x" + repeated(".b1..c", 39'999), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 24) + "... of " + std::to_string(c.text.size()));
    EXPECT_EQ(PcbLayerKey::check_pattern(c.text).has_value(), c.layer);
    EXPECT_EQ(PcbPadstackLayerKey::check_pattern(c.text).has_value(), c.layer);
    EXPECT_EQ(PcbDottedKey::check_pattern(c.text).has_value(), c.dotted);
    EXPECT_FALSE(PcbResourceHash::check_pattern(c.text).has_value());
  }
  EXPECT_FALSE(PcbResourceHash::check_pattern("sha256:" + std::string(50'000, 'a')).has_value());
}

// Each type's own pattern text, compiled by PCRE2 with "$" matching only at the very end as in
// ECMAScript, decides every generated text the same way as the type's check.
class PatternOracle {
 public:
  explicit PatternOracle(std::string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                              PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr));
    EXPECT_TRUE(code_) << "pattern does not compile at " << offset;
    context_.reset(pcre2_match_context_create(nullptr));
    pcre2_set_match_limit(context_.get(), 100'000);
    pcre2_set_depth_limit(context_.get(), 1'000);
    data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
  }
  bool matches(std::string_view text) const {
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, data_.get(), context_.get());
    EXPECT_TRUE(rc > 0 || rc == PCRE2_ERROR_NOMATCH) << rc;
    return rc > 0;
  }

 private:
  struct Free {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
  };
  std::unique_ptr<pcre2_code, Free> code_;
  std::unique_ptr<pcre2_match_context, Free> context_;
  std::unique_ptr<pcre2_match_data, Free> data_;
};

// Calls `visit` with every concatenation of up to `count` pieces.
void for_each_text(const std::vector<std::string>& pieces, int count,
                   const std::function<void(const std::string&)>& visit) {
  std::string text;
  std::function<void(int)> extend = [&](int left) {
    visit(text);
    if (left == 0) return;
    for (const auto& piece : pieces) {
      text += piece;
      extend(left - 1);
      text.resize(text.size() - piece.size());
    }
  };
  extend(count);
}

struct Agreement {
  int disagreements = 0;
  int accepted = 0;
  int refused = 0;
};

template <class K>
Agreement compare_with_pattern(const std::vector<std::string>& pieces, int count) {
  const PatternOracle oracle(K::pattern());
  Agreement out;
  for_each_text(pieces, count, [&](const std::string& text) {
    const bool expected = oracle.matches(text);
    ++(expected ? out.accepted : out.refused);
    if (K::check_pattern(text).has_value() != expected && ++out.disagreements <= 5) {
      ADD_FAILURE() << "\"" << text << "\": the pattern says " << expected;
    }
  });
  return out;
}

TEST(KeyStrings, ChecksAgreeWithThePatternsOnGeneratedTexts) {
  const std::vector<std::string> layer_pieces = {
      "copper", "copper.",     "inner.",      "inner",       "all",   "top",    ".top",
      "bottom", "silkscreen.", "fabrication", "mechanical.", "drill", "drill.", "board_outline",
      "other.", ".",           "1",           "0",           "a_",    "A",      " ",
      "\n"};
  const std::string digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  const Agreement results[] = {
      compare_with_pattern<PcbLayerKey>(layer_pieces, 4),
      compare_with_pattern<PcbPadstackLayerKey>(layer_pieces, 4),
      compare_with_pattern<PcbDottedKey>({"a", "b1", "_", "0", "12", ".", "A", "-"}, 6),
      compare_with_pattern<PcbResourceHash>(
          {"sha256:", "SHA256:", digest, digest.substr(0, 63), "f", "F", "g", " ", "\n"}, 3),
  };
  for (const Agreement& result : results) {
    EXPECT_EQ(result.disagreements, 0);
    // The generated texts reach both answers.
    EXPECT_GT(result.accepted, 0);
    EXPECT_GT(result.refused, 0);
  }
}

TEST(KeyStrings, FirstUseFromManyThreadsAgrees) {
  std::vector<int> results(8, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      results[i] = PcbLayerKey::check_pattern(i % 2 ? "copper.top" : "copper.inner.0").has_value();
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(results[i], i % 2) << i;
}

}  // namespace
}  // namespace pcb
