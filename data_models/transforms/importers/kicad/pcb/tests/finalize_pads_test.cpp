// The last import stage over small boards: the generated board centroid, land presence, and the
// diagnostics it hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "data_models/model_ops/pcb/authoring/land_presence_resolution.hpp"
#include "data_models/model_ops/pcb/snapshot/native_snapshot.hpp"
#include "data_models/model_ops/pcb/typed_view/member_views.hpp"
#include "data_models/transforms/importers/kicad/pcb/finalize_stage.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/finalize_test_support.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

namespace kicad_import {
namespace {

using namespace finalize_test;

// A through-hole pad of a placed footprint that KiCad trims keeps its lands on the layers it
// connects; the entry names the component and the footprint's pad.
TEST(LandPresence, AFootprintPadKeepsTheLandsOfTheLayersItConnects) {
  const auto board = [](std::string_view pad_options, std::string_view tracks) {
    return four_layer_board(
        "(footprint \"TestPoint:THT\" (layer \"F.Cu\") "
        "(uuid \"5a0c4b32-0000-4000-8000-000000000001\") (at 20 15)\n"
        "(property \"Reference\" \"TP1\" (at 0 -2) (layer \"F.SilkS\") "
        "(uuid \"5a0c4b32-0000-4000-8000-000000000002\") "
        "(effects (font (size 1 1) (thickness 0.15))))\n"
        "(property \"Value\" \"TP\" (at 0 2) (layer \"F.Fab\") "
        "(uuid \"5a0c4b32-0000-4000-8000-000000000003\") "
        "(effects (font (size 1 1) (thickness 0.15))))\n"
        "(pad \"1\" thru_hole circle (at 0 0) (size 1.7 1.7) (drill 1) (layers \"*.Cu\" "
        "\"*.Mask\") " +
        std::string(pad_options) +
        " (net 1 \"GND\") (uuid \"5a0c4b32-0000-4000-8000-000000000004\")))\n" +
        std::string(tracks));
  };
  const auto track = [](std::string_view layer) {
    return "(segment (start 20 15) (end 30 15) (width 0.25) (layer \"" + std::string(layer) +
           "\") (net 1))\n";
  };
  struct Case {
    std::string name;
    std::string text;
    std::optional<std::vector<std::string>> layers;
  };
  const std::vector<Case> cases = {
      {"inner layer connected", board("(remove_unused_layers yes)", track("In2.Cu")),
       std::vector<std::string>{"In2.Cu"}},
      {"end layers kept",
       board("(remove_unused_layers yes) (keep_end_layers yes)", track("In1.Cu")),
       std::vector<std::string>{"F.Cu", "In1.Cu", "B.Cu"}},
      {"untrimmed pad", board("", track("In1.Cu")), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportInputs inputs{.board_text = c.text};
    auto imported = profiling::import_board_with_stage_timings(inputs, nullptr, nullptr);
    ASSERT_TRUE(imported) << imported.error().to_string();
    const pcb::PcbBoard& b = imported->board;
    if (!c.layers) {
      EXPECT_FALSE(b.land_presence);
      continue;
    }
    ASSERT_TRUE(b.land_presence);
    ASSERT_EQ(b.land_presence->size(), 1u);
    const pcb::PcbLandPresence& entry = b.land_presence->front();
    EXPECT_EQ(entry.component_ref, b.components->front().id);
    EXPECT_EQ(entry.member_ref, b.footprints->front().pads->front().id);
    std::vector<std::string> names;
    for (const pcb::UuidV7& layer : entry.layer_refs) {
      for (const LayerReceipt& receipt : imported->layer_receipts) {
        if (receipt.layer_ref == layer) names.push_back(receipt.source_name);
      }
    }
    EXPECT_EQ(names, *c.layers);
  }
}

// The pad recipes land presence can reason about: a board of one trimmed through-hole pad,
// imported, changed, and its land presence resolved again.
TEST(LandPresence, PadRecipesItRefuses) {
  const std::string text = four_layer_board(
      "(footprint \"TestPoint:THT\" (layer \"F.Cu\") "
      "(uuid \"5a0c4b32-0000-4000-8000-000000000001\") (at 20 15)\n"
      "(property \"Reference\" \"TP1\" (at 0 -2) (layer \"F.SilkS\") "
      "(uuid \"5a0c4b32-0000-4000-8000-000000000002\") "
      "(effects (font (size 1 1) (thickness 0.15))))\n"
      "(property \"Value\" \"TP\" (at 0 2) (layer \"F.Fab\") "
      "(uuid \"5a0c4b32-0000-4000-8000-000000000003\") "
      "(effects (font (size 1 1) (thickness 0.15))))\n"
      "(pad \"1\" thru_hole circle (at 0 0) (size 1.7 1.7) (drill 1) (layers \"*.Cu\" "
      "\"*.Mask\") (remove_unused_layers yes) (net 1 \"GND\") "
      "(uuid \"5a0c4b32-0000-4000-8000-000000000004\")))\n"
      "(segment (start 20 15) (end 30 15) (width 0.25) (layer \"In2.Cu\") (net 1))\n");
  const pcb::UuidV7 stray = *pcb::UuidV7::parse("01890a5d-ac96-7000-8000-000000000abc");
  const auto key = [](std::string_view text) { return *pcb::PcbLayerKey::check_pattern(text); };
  struct Case {
    std::string name;
    std::function<void(pcb::PcbFootprintDefinition&)> change;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](pcb::PcbFootprintDefinition&) {}, ""},
      // The session opened on the board checks the board's entry first, on its one layer.
      {"a recipe layer twice",
       [](pcb::PcbFootprintDefinition& f) {
         auto& layers = *f.padstacks->front().layers;
         layers.push_back(layers.front());
       },
       "padstack selectors collide at equal precedence on layer {In2.Cu}"},
      {"a hole owned by another pad",
       [&](pcb::PcbFootprintDefinition& f) { f.holes->front().owner_ref = stray; },
       "pad hole ownership does not resolve uniquely"},
      {"a hole the pad names that is not there",
       [&](pcb::PcbFootprintDefinition& f) { f.pads->front().hole_ref = stray; },
       "pad hole ref does not resolve"},
      {"a hole from an inner layer",
       [&](pcb::PcbFootprintDefinition& f) {
         f.holes->front().start_layer_key = key("copper.inner.1");
       },
       "restricted pad cut/hole spans are outside land-presence finalization"},
      {"a hole without its start layer",
       [](pcb::PcbFootprintDefinition& f) { f.holes->front().start_layer_key.reset(); },
       "pad cut/hole requires explicit through-span endpoints in this operation"},
      {"a pad whose padstack is not the footprint's",
       [&](pcb::PcbFootprintDefinition& f) { f.pads->front().padstack_ref = stray; },
       // The session opened on the board finds no recipe for the pad of its entry.
       "land_presence layer_ref {In2.Cu} is absent from the member base recipe or physical span"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportInputs inputs{.board_text = text};
    auto imported = profiling::import_board_with_stage_timings(inputs, nullptr, nullptr);
    ASSERT_TRUE(imported) << imported.error().to_string();
    pcb::PcbBoard board = std::move(imported->board);
    ASSERT_TRUE(board.land_presence && board.footprints->front().holes);
    c.change(board.footprints->front());
    auto resolved = pcb::land_presence::resolve_land_presence(std::move(board), {});
    if (c.name == "unchanged") {
      ASSERT_TRUE(resolved) << resolved.error();
      EXPECT_EQ(resolved->land_presence->size(), 1u);
      continue;
    }
    ASSERT_FALSE(resolved);
    std::string expected = c.error;
    for (const LayerReceipt& receipt : imported->layer_receipts) {
      const std::string slot = "{" + receipt.source_name + "}";
      if (const auto at = expected.find(slot); at != std::string::npos) {
        expected.replace(at, slot.size(), receipt.layer_ref.format_lower_hyphenated());
      }
    }
    EXPECT_EQ(resolved.error(), expected);
  }
}

// The occurrence tables of an admitted board: one pad occurrence per pad of each placed
// footprint, and a position past the table is refused.
TEST(SnapshotAdmission, OccurrenceTablesAndTheirBound) {
  std::string items;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    items +=
        "(footprint \"TestPoint:THT\" (layer \"F.Cu\") (uuid "
        "\"5a0c4b32-0000-4000-8000-00000000010" +
        n + "\") (at " + std::to_string(10 + 5 * i) + " 15)\n(property \"Reference\" \"TP" + n +
        "\" (at 0 -2) (layer \"F.SilkS\") (effects (font (size 1 1) (thickness 0.15))))\n"
        "(pad \"1\" thru_hole circle (at 0 0) (size 1.7 1.7) (drill 1) (layers \"*.Cu\") "
        "(net 1 \"GND\"))\n"
        "(pad \"2\" smd rect (at 2 0) (size 1 1) (layers \"F.Cu\") (net 2 \"VCC\")))\n";
  }
  const std::string text = four_layer_board(items);
  ImportInputs inputs{.board_text = text};
  auto imported = profiling::import_board_with_stage_timings(inputs, nullptr, nullptr);
  ASSERT_TRUE(imported) << imported.error().to_string();
  const std::size_t components = imported->board.components->size();
  ASSERT_EQ(components, 3u);
  auto snapshot =
      pcb::canonical_board::build_index(std::move(imported->board), "authoring-land-presence");
  ASSERT_TRUE(snapshot) << snapshot.error().to_string();
  const auto& occurrences = snapshot->component_pad_occurrences;
  ASSERT_EQ(occurrences.size(), 6u);
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    EXPECT_EQ(occurrences[i].component, i / 2);
    EXPECT_EQ(occurrences[i].index, i % 2);
  }
  const std::size_t last = occurrences.size() - 1;
  auto pad = pcb::typed_view::resolve_occurrence_pad(*snapshot, last);
  ASSERT_TRUE(pad) << pad.error();
  EXPECT_EQ(pad->pad_position, 1u);
  auto past = pcb::typed_view::resolve_occurrence_pad(*snapshot, last + 1);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "occurrence pad index out of range");
  auto via = pcb::typed_view::resolve_occurrence_via(*snapshot, 0);
  ASSERT_FALSE(via);
  EXPECT_EQ(via.error(), "occurrence via index out of range");
}

// ---- Selected zone fills ----------------------------------------------------------------------

// Zones 0 to 3 on F.Cu, each with one cached fill of two polygons, zone 3 on a net of its own. When
// `withdraw` is set that net's name is blanked before the last stage, so the fill of zone 3 no
// longer has a stable net identity and fails its re-qualification.
TEST(SelectedZoneFills, AnUnqualifiedFillIsWithdrawnAndReported) {
  const std::string fill =
      "(filled_polygon (layer \"F.Cu\") (pts (xy 1 1) (xy 4 1) (xy 4 4) (xy 1 4))) "
      "(filled_polygon (layer \"F.Cu\") (pts (xy 5 5) (xy 9 5) (xy 9 9) (xy 5 9)))";
  std::string zones;
  for (int i = 0; i < 4; ++i) {
    zones += "(zone (net " + std::string(i == 3 ? "2" : "1") +
             ") (layer \"F.Cu\") (hatch edge 0.5) (connect_pads (clearance 0.5)) "
             "(min_thickness 0.25) (fill yes (thermal_gap 0.5) (thermal_bridge_width 0.5)) "
             "(polygon (pts (xy 0 0) (xy 10 0) (xy 10 10) (xy 0 10))) " +
             fill + ")\n";
  }
  for (const bool withdraw : {false, true}) {
    SCOPED_TRACE(withdraw);
    Staged staged(four_layer_board(zones));
    ASSERT_EQ(through(staged, false).error(), "ok");
    const auto& fills = staged.session.zone_outcome->realized_fills;
    ASSERT_EQ(fills.size(), 4u);
    const pcb::UuidV7 withdrawn = fills[3].realization;
    const pcb::PcbImportDiagnostic prepared = fills[3].diagnostic;
    pcb::PcbBoard& board = staged.board();
    if (withdraw) {
      for (pcb::PcbNet& net : *board.nets) {
        if (net.name == "VCC") net.name = " ";
      }
    }
    const std::uint64_t pours = staged.session.counts.pours;
    const std::uint64_t fragments = staged.session.counts.pour_fragments;
    const std::size_t limitations = staged.session.limitations.size();
    ASSERT_EQ(staged.then(&stages::finalize).error(), "ok");
    // Every kept fill carries its receipt; the withdrawn one is gone.
    std::size_t kept = 0;
    for (const pcb::PcbBoardRealization& r : *board.realizations) {
      EXPECT_TRUE(!withdraw || r.id != withdrawn);
      kept += r.metadata->contains("kicad_source_cache_binding_sha256");
    }
    EXPECT_EQ(kept, withdraw ? 3u : 4u);
    EXPECT_EQ(staged.session.counts.pours, pours - (withdraw ? 1 : 0));
    EXPECT_EQ(staged.session.counts.pour_fragments, fragments - (withdraw ? 2 : 0));
    const std::string reason = "stable cache net identity requires an actual nonblank name";
    std::vector<std::string> added(staged.session.limitations.begin() + limitations,
                                   staged.session.limitations.end());
    EXPECT_EQ(added, withdraw ? std::vector<std::string>{"zone 3: " + reason +
                                                         "; authored intent retained, cached "
                                                         "fill omitted"}
                              : std::vector<std::string>{});
    pcb::PcbImportDiagnostic expected = prepared;
    expected.message =
        "Unqualified cached fill was omitted; authored pour intent remains: " + reason;
    const auto& diagnostics = staged.session.diagnostics;
    EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), expected), withdraw ? 1 : 0);
  }
}

}  // namespace
}  // namespace kicad_import
