#include "base/uuid_v7.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace base {
namespace {

TEST(UuidV7, TextRoundTripsAndKeepsByteOrder) {
  const std::string text = "01890a5d-ac96-774b-bcce-b302099a8057";
  auto parsed = UuidV7::parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->bytes[0], 0x01);
  EXPECT_EQ(parsed->bytes[6], 0x77);
  EXPECT_EQ(parsed->bytes[15], 0x57);
  EXPECT_EQ(parsed->format_lower_hyphenated(), text);
}

TEST(UuidV7, RefusesEveryOtherForm) {
  const char* refused[] = {
      "01890A5D-AC96-774B-BCCE-B302099A8057",    // upper case
      "{01890a5d-ac96-774b-bcce-b302099a8057}",  // braces
      "urn:uuid:01890a5d-ac96-774b-bcce-b302099a8057",
      "01890a5dac96774bbcceb302099a8057",       // no hyphens
      "01890a5d-ac96-474b-bcce-b302099a8057",   // version 4
      "01890a5d-ac96-774b-ccce-b302099a8057",   // variant digit c
      "01890a5d-ac96-774b-7cce-b302099a8057",   // variant digit 7
      "01890a5d-ac96-774b-bcce-b302099a805",    // 35 characters
      "01890a5d-ac96-774b-bcce-b302099a80577",  // 37 characters
      "01890a5dac-96-774b-bcce-b302099a8057",   // hyphen misplaced
      "01890a5g-ac96-774b-bcce-b302099a8057",   // not hexadecimal
      "",
  };
  for (const char* text : refused) {
    auto parsed = parse_uuid_v7(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), "expected a lowercase hyphenated RFC UUIDv7");
  }
  for (const char* variant : {"8", "9", "a", "b"}) {
    EXPECT_TRUE(parse_uuid_v7(std::string("01890a5d-ac96-774b-") + variant + "cce-b302099a8057"));
  }
}

TEST(UuidV7, LayoutPlacesTimestampCounterAndRandomBits) {
  const UuidV7 uuid = make_uuid_v7(0x0123456789ABULL, 0x3FFFFFFFFFFULL, 0xDEADBEEF);
  EXPECT_EQ(uuid.format_lower_hyphenated(), "01234567-89ab-7fff-bfff-ffffdeadbeef");
  EXPECT_EQ(make_uuid_v7(1, 0, 0).format_lower_hyphenated(),
            "00000000-0001-7000-8000-000000000000");
  EXPECT_EQ(make_uuid_v7(0, std::uint64_t{1} << 38, 0).format_lower_hyphenated(),
            "00000000-0000-7100-8000-000000000000");
}

TEST(UuidV7, GeneratedIdentitiesAreValidIncreasingAndCurrent) {
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  UuidV7 previous = generate_uuid_v7();
  for (int i = 0; i < 20000; ++i) {
    const UuidV7 next = generate_uuid_v7();
    ASSERT_TRUE(has_uuid_v7_layout(next));
    ASSERT_LT(previous, next);
    previous = next;
  }
  std::uint64_t stamp = 0;
  for (int i = 0; i < 6; ++i) stamp = (stamp << 8) | previous.bytes[i];
  EXPECT_GE(stamp, static_cast<std::uint64_t>(before));
  EXPECT_LT(stamp, static_cast<std::uint64_t>(before) + 60'000);
  EXPECT_TRUE(parse_uuid_v7(previous.format_lower_hyphenated()));
}

TEST(UuidV7, ThreadsNeverShareAnIdentity) {
  std::vector<std::vector<UuidV7>> made(4);
  std::vector<std::thread> threads;
  for (auto& list : made) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 5000; ++i) list.push_back(generate_uuid_v7());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<UuidV7> all;
  for (const auto& list : made) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), 20000u);
}

}  // namespace
}  // namespace base
