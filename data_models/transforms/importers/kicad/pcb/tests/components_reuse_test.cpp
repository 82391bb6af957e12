#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/components_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/components_test_support.hpp"

// The components stage on small hand-made boards: footprint reuse.
namespace kicad_import {
namespace {

using namespace components_test;

// Occurrences of one footprint share a definition whatever their placement and the nets of their
// pads (nets belong to the component); a moved pad keeps its own.
TEST(FootprintReuse, RepeatedFootprintsShareOneDefinition) {
  // Pad and text angles in the file include the footprint's rotation.
  const auto rotated = [](const std::string& angle) {
    return smd("1", "0 0 " + angle) + smd("2", "1 0 " + angle) +
           "(fp_text reference \"R1\" (at 0 -1 " + angle +
           ") (layer \"F.SilkS\") (effects (font (size 1 1) (thickness 0.15))))";
  };
  const std::string part = rotated("0");
  struct Case {
    const char* name;
    std::string footprints;
    std::size_t definitions;
    std::uint64_t unique;  // occurrences whose fingerprint is their own
  };
  const std::vector<Case> cases = {
      {"three placements of one part",
       footprint("L:R", "F.Cu", "1 1", part) + footprint("L:R", "F.Cu", "10 5 90", rotated("90")) +
           footprint("L:R", "F.Cu", "20 20 45", rotated("45")),
       1, 0},
      {"a moved pad",
       footprint("L:R", "F.Cu", "1 1", part) +
           footprint("L:R", "F.Cu", "10 5", smd("1", "0 0") + smd("2", "2 0")),
       2, 0},
      {"pads on different nets",
       footprint("L:R", "F.Cu", "1 1", smd("1", "0 0", " (net 1 \"GND\")")) +
           footprint("L:R", "F.Cu", "10 5", smd("1", "0 0", " (net 2 \"VCC\")")) +
           footprint("L:R", "F.Cu", "20 5", smd("1", "0 0", " (net 2 \"VCC\")")),
       1, 0},
  };
  for (const Case& c : cases) {
    std::size_t definitions = 0;
    for (int run_index = 0; run_index < 2; ++run_index) {
      StageRun run(board_with(c.footprints), true,
                   ComponentStageObservation::Mode::TimingsAndReuse);
      ASSERT_EQ(run.error(), "ok") << c.name;
      const std::size_t occurrences = run.board().components->size();
      if (run_index == 0) definitions = run.board().footprints->size();
      // The same number of definitions on every run, though every identity is new.
      EXPECT_EQ(run.board().footprints->size(), definitions) << c.name;
      EXPECT_EQ(definitions, c.definitions) << c.name;
      const ImportReuseWork& work = run.observation.reuse;
      EXPECT_EQ(work.definitions, occurrences) << c.name;
      EXPECT_EQ(work.injective_successes + work.legacy_equal_fallbacks + work.cap_fallbacks +
                    work.equitable_early_fallbacks,
                occurrences)
          << c.name;
      EXPECT_EQ(work.legacy_equal_fallbacks + work.cap_fallbacks + work.equitable_early_fallbacks,
                c.unique)
          << c.name;
      // Every label of a repeat is answered by the memo.
      EXPECT_EQ(work.memo_lookups, work.memo_hits + work.memo_misses) << c.name;
      if (c.definitions == 1) EXPECT_GT(work.memo_hits, 0u) << c.name;
    }
  }
}

bool is_label(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Designator (or text value) to token, so tokens of two definitions can be compared.
std::map<std::string, std::string> pad_tokens_by_designator(
    const pcb::PcbFootprintDefinition& definition,
    const footprint_reuse::ReuseFingerprint& fingerprint) {
  std::map<std::string, std::string> out;
  for (const pcb::PcbLocalPad& pad : *definition.pads) {
    out[*pad.designator] =
        *import_hashmap::get_by_str(fingerprint.pad_tokens, pad.id.format_lower_hyphenated());
  }
  return out;
}

TEST(FootprintReuse, FingerprintsOfDefinitions) {
  const std::string part = smd("1", "0 0") + smd("2", "1 0") + smd("3", "2 0") +
                           "(fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) "
                           "(layer \"F.SilkS\")) (fp_line (start 0 1) (end 1 1) (stroke (width "
                           "0.2) (type solid)) (layer \"F.SilkS\"))";
  StageRun first(board_with(footprint("L:R", "F.Cu", "1 1", part)));
  StageRun second(board_with(footprint("L:R", "F.Cu", "10 5", part)));
  ASSERT_EQ(first.error(), "ok");
  ASSERT_EQ(second.error(), "ok");
  const pcb::PcbFootprintDefinition& a = first.definition();
  const pcb::PcbFootprintDefinition& b = second.definition();
  ASSERT_NE(a.id, b.id);
  const auto print = [](const pcb::PcbFootprintDefinition& definition,
                        const std::vector<base::JsonValue>& models = {},
                        ImportReuseWork* work = nullptr,
                        footprint_reuse::LabelMemo* memo = nullptr) {
    auto fingerprint =
        footprint_reuse::fingerprint_footprint_definition(definition, models, work, memo);
    EXPECT_TRUE(fingerprint) << fingerprint.error().to_string();
    return fingerprint.value_or(footprint_reuse::ReuseFingerprint{});
  };

  // Different identities, same content: one fingerprint and the same token for each designator.
  const auto fa = print(a);
  ImportReuseWork work;
  footprint_reuse::LabelMemo memo;
  const auto fb = print(b, {}, &work, &memo);
  EXPECT_TRUE(is_label(fa.reuse_key)) << fa.reuse_key;
  EXPECT_EQ(fa.reuse_key, fb.reuse_key);
  EXPECT_EQ(pad_tokens_by_designator(a, fa), pad_tokens_by_designator(b, fb));
  EXPECT_EQ(work.definitions, 1u);
  EXPECT_EQ(work.injective_successes, 1u);
  // The memo changes nothing but its counters; a second pass over the same records only hits.
  const ImportReuseWork before = work;
  const auto again = print(b, {}, &work, &memo);
  EXPECT_EQ(again.reuse_key, fb.reuse_key);
  EXPECT_EQ(again.pad_tokens.size(), fb.pad_tokens.size());
  EXPECT_EQ(work.memo_hits - before.memo_hits, work.memo_lookups - before.memo_lookups);
  EXPECT_EQ(work.memo_misses, before.memo_misses);

  // Model placements take part, in no particular order.
  const auto model = [](const char* offset) {
    base::JsonObject members;
    members.emplace_back("offset", base::JsonValue::string(offset));
    return base::JsonValue::object(std::move(members));
  };
  const std::vector<base::JsonValue> models = {model("0 0 0"), model("0 0 1")};
  const std::vector<base::JsonValue> reversed = {model("0 0 1"), model("0 0 0")};
  const std::vector<base::JsonValue> moved = {model("0 0 0"), model("0 0 2")};
  EXPECT_EQ(print(a, models).reuse_key, print(b, reversed).reuse_key);
  EXPECT_NE(print(a, models).reuse_key, print(b, moved).reuse_key);
  EXPECT_NE(print(a, models).reuse_key, fa.reuse_key);

  // The order of the pads means nothing; the order of the graphics does.
  pcb::PcbFootprintDefinition swapped = b;
  std::swap((*swapped.pads)[0], (*swapped.pads)[2]);
  EXPECT_EQ(print(swapped).reuse_key, fa.reuse_key);
  swapped = b;
  ASSERT_EQ(swapped.graphics->size(), 2u);
  std::swap((*swapped.graphics)[0], (*swapped.graphics)[1]);
  EXPECT_NE(print(swapped).reuse_key, fa.reuse_key);

  // Two pads nothing tells apart: a stable partition, so the definition's own fingerprint.
  pcb::PcbFootprintDefinition twins = a;
  twins.pads->resize(2);
  pcb::PcbLocalPad copy = (*twins.pads)[0];
  copy.id = (*b.pads)[0].id;
  (*twins.pads)[1] = copy;
  ImportReuseWork twin_work;
  const auto unique = print(twins, {}, &twin_work);
  EXPECT_EQ(unique.reuse_key, "unique:" + twins.id.format_lower_hyphenated());
  for (const pcb::PcbLocalPad& pad : *twins.pads) {
    EXPECT_EQ(*import_hashmap::get_by_str(unique.pad_tokens, pad.id.format_lower_hyphenated()),
              "unique:" + pad.id.format_lower_hyphenated());
  }
  EXPECT_EQ(twin_work.equitable_early_fallbacks, 1u);

  // Only the root: one node, told apart in the first round.
  pcb::PcbFootprintDefinition root{.id = a.id, .name = a.name};
  ImportReuseWork root_work;
  EXPECT_TRUE(is_label(print(root, {}, &root_work).reuse_key));
  EXPECT_EQ(root_work.nodes, 1u);
  EXPECT_EQ(root_work.max_rounds, 1u);
}

}  // namespace
}  // namespace kicad_import
