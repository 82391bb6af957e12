#include "data_models/data_models/pcb/contracts/key_strings.hpp"

#include <gtest/gtest.h>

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
