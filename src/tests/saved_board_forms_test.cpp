// Saved boards written by the board writer read back in every form the reader accepts (members in
// any order, white space anywhere, records by position) and are written again byte for byte, on
// both roads of the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "base/json_parse.hpp"
#include "base/json_write.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "src/tests/board_json_samples.hpp"

namespace tarn {
namespace {

// The value with the members of every object in reverse order: tags of unions come last.
base::JsonValue reversed(const base::JsonValue& value) {
  if (value.is_array()) {
    base::JsonValue out = base::JsonValue::array();
    for (const base::JsonValue& element : value.as_array()) out.push_back(reversed(element));
    return out;
  }
  if (!value.is_object()) return value;
  base::JsonObject members;
  for (const auto& [name, member] : value.as_object()) members.emplace_back(name, reversed(member));
  std::reverse(members.begin(), members.end());
  return base::JsonValue::object(std::move(members));
}

std::string written(const pcb::PcbBoard& board) {
  std::string out;
  EXPECT_TRUE(pcb::write_pcb_board_json(board, out).has_value());
  return out;
}

// The text reads back, on the exact road and through the saved-board entry, to the canonical
// text; where `direct` is set the direct road reads it as well.
void expect_reads_as(const std::string& text, const std::string& canonical, bool direct) {
  auto read = pcb::deserialize_board_from_json_text(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(written(*read), canonical);
  auto exact = pcb::read_pcb_board_json_exact(text);
  ASSERT_TRUE(exact.has_value()) << exact.error();
  EXPECT_EQ(written(*exact), canonical);
  if (direct) {
    auto straight = pcb::read_pcb_board_json_direct(text);
    ASSERT_TRUE(straight.has_value());
    EXPECT_EQ(written(*straight), canonical);
  }
}

TEST(SavedBoardForms, EveryGeneratedBoardReadsBackInEveryForm) {
  const std::size_t variants = testing::sample_variant_count();
  for (std::size_t v = 0; v < variants; ++v) {
    for (bool maximal : {false, true}) {
      SCOPED_TRACE("variant " + std::to_string(v) + (maximal ? " maximal" : " minimal"));
      auto canonical = testing::sample_board_json(maximal, v);
      ASSERT_TRUE(canonical.has_value()) << canonical.error();
      expect_reads_as(*canonical, *canonical, true);
      const base::JsonValue parsed = base::parse_json(*canonical, {}).value();
      expect_reads_as(base::json_compact_text(reversed(parsed)), *canonical, true);
      expect_reads_as(base::json_indented_text(parsed), *canonical, true);
      if (maximal) {
        auto positional = testing::sample_board_positional_json(v);
        ASSERT_TRUE(positional.has_value()) << positional.error();
        ASSERT_NE(positional->find("[["), std::string::npos);
        expect_reads_as(*positional, *canonical, false);
        // Tagged unions as arrays, and as arrays with the members of every object reversed.
        auto unions = testing::sample_board_union_array_json(v);
        ASSERT_TRUE(unions.has_value()) << unions.error();
        ASSERT_NE(unions->find(R"(["pcb.realization_fragment.)"), std::string::npos);
        expect_reads_as(*unions, *canonical, false);
        const base::JsonValue union_arrays = base::parse_json(*unions, {}).value();
        expect_reads_as(base::json_compact_text(reversed(union_arrays)), *canonical, false);
      }
    }
  }
}

// The direct road reads only what the exact road reads, and as the same board. Damaged copies of
// the generated boards (one byte replaced by a byte that matters to JSON or to a name, removed or
// doubled) are read on both roads: wherever the direct road reads one, the exact road reads it
// too and both write the same text; wherever the exact road refuses one, so does the direct road.
TEST(SavedBoardForms, DamagedBoardsReadTheSameOnBothRoads) {
  constexpr std::string_view kBytes = "\"\\{}[],:0-.eEn tx_\x80\x01";
  constexpr int kDamagesPerBoard = 120;
  std::mt19937 random(20261218);
  std::size_t direct_reads = 0;
  std::size_t refusals = 0;
  for (std::size_t v = 0; v < testing::sample_variant_count(); ++v) {
    auto canonical = testing::sample_board_json(true, v);
    ASSERT_TRUE(canonical.has_value()) << canonical.error();
    for (int d = 0; d < kDamagesPerBoard; ++d) {
      std::string text = *canonical;
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text[at] = kBytes[random() % kBytes.size()];
          break;
        case 1:
          text.erase(at, 1);
          break;
        default:
          text.insert(at, 1, text[at]);
          break;
      }
      SCOPED_TRACE(text);
      auto direct = pcb::read_pcb_board_json_direct(text);
      auto exact = pcb::read_pcb_board_json_exact(text);
      if (direct) {
        ++direct_reads;
        ASSERT_TRUE(exact.has_value()) << exact.error();
        EXPECT_EQ(written(*direct), written(*exact));
      }
      if (!exact) {
        ++refusals;
        EXPECT_FALSE(direct.has_value());
      }
    }
  }
  // The damage both keeps boards readable and breaks them.
  EXPECT_GT(direct_reads, 0u);
  EXPECT_GT(refusals, 0u);
}

}  // namespace
}  // namespace tarn
