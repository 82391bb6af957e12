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

TEST(BoardCentroid, OneGeneratedPointAtTheAreaCentroidOfTheOutline) {
  const Ring rect = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
  const Ring ell = {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 25}, {0, 25}};
  const Ring skew = {{3, 1}, {47.5, 4}, {41, 33.3}, {7.7, 28}};
  const Ring cut1 = {{5, 5}, {15, 5}, {15, 12}, {5, 12}};
  const Ring cut2 = {{30, 20}, {38, 20}, {38, 27}, {30, 27}};
  struct Case {
    std::string name;
    Ring outline;
    std::vector<Ring> holes;
  };
  const std::vector<Case> cases = {
      {"rectangle", rect, {}},
      {"L shape", ell, {}},
      {"skewed quadrilateral", skew, {}},
      {"rectangle with one cutout", rect, {cut1}},
      {"rectangle with two cutouts", rect, {cut1, cut2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string outline = poly_text(c.outline);
    for (const Ring& hole : c.holes) outline += poly_text(hole);
    Staged staged(two_layer_board(outline));
    ASSERT_EQ(through(staged).error(), "ok");
    const auto found = centroids(staged.board());
    ASSERT_EQ(found.size(), 1u);
    const pcb::PcbReferencePoint& point = *found.front();
    EXPECT_EQ(point.generated, true);
    const auto [x, y] = area_centroid_nm(c.outline, c.holes);
    EXPECT_LE(std::abs(static_cast<double>(point.point.x) - x), 1.0) << x;
    EXPECT_LE(std::abs(static_cast<double>(point.point.y) - y), 1.0) << y;
    const pcb::JsonMap expected = {
        {"algorithm", pcb::JsonValue::string("area_centroid")},
        {"fallback", pcb::JsonValue::boolean(false)},
        {"cutout_count", pcb::JsonValue::unsigned_integer(c.holes.size())}};
    EXPECT_EQ(point.metadata, expected);
  }
}

TEST(BoardCentroid, AnExistingCentroidOrNoProfileAddsNone) {
  for (const bool generated : {true, false}) {
    Staged staged(four_layer_board(""));
    through(staged, false);
    ASSERT_EQ(staged.error(), "ok");
    pcb::authoring::add_reference_point(*staged.session.board,
                                        {.role = pcb::PcbReferencePointRole::centroid,
                                         .point = {1, 2},
                                         .generated = generated,
                                         .metadata = std::nullopt});
    ASSERT_EQ(staged.then(&stages::finalize).error(), "ok");
    const auto found = centroids(staged.board());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->point, (geom::Coordinate2D{1, 2}));
  }
  Staged staged(four_layer_board(""));
  through(staged, false);
  staged.board().construction.profile.reset();
  ASSERT_EQ(staged.then(&stages::finalize).error(), "ok");
  EXPECT_TRUE(centroids(staged.board()).empty());
}

// ---- Land presence -----------------------------------------------------------------------------

std::string track(std::string_view layer, std::string_view to) {
  return "(segment (start 10 10) (end " + std::string(to) + ") (width 0.25) (layer \"" +
         std::string(layer) + "\") (net 1))\n";
}

TEST(LandPresence, AViaKeepsTheLandsOfTheLayersItConnects) {
  const std::string via =
      "(via (at 10 10) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net 1) "
      "(uuid \"5a0c4b32-0000-4000-8000-0000000000aa\") ";
  struct Case {
    std::string name;
    std::string items;
    // Layers of the one land-presence entry; absent when the board has none.
    std::optional<std::vector<std::string>> layers;
  };
  const std::vector<Case> cases = {
      {"tracks only on the outer layers",
       via + "(remove_unused_layers yes))\n" + track("B.Cu", "20 10") + track("F.Cu", "10 20"),
       std::vector<std::string>{"F.Cu", "B.Cu"}},
      {"one inner layer connected, kept in copper order",
       via + "(remove_unused_layers yes))\n" + track("B.Cu", "20 10") + track("In2.Cu", "20 12") +
           track("F.Cu", "10 20"),
       std::vector<std::string>{"F.Cu", "In2.Cu", "B.Cu"}},
      {"end layers kept",
       via + "(remove_unused_layers yes) (keep_end_layers yes))\n" + track("In1.Cu", "20 10"),
       std::vector<std::string>{"F.Cu", "In1.Cu", "B.Cu"}},
      {"every layer connected narrows nothing",
       via + "(remove_unused_layers yes))\n" + track("F.Cu", "20 10") + track("In1.Cu", "20 11") +
           track("In2.Cu", "20 12") + track("B.Cu", "20 13"),
       std::nullopt},
      {"no unused-layer removal", via + ")\n" + track("F.Cu", "20 10"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Staged staged(four_layer_board(c.items));
    ASSERT_EQ(through(staged).error(), "ok");
    const pcb::PcbBoard& board = staged.board();
    if (!c.layers) {
      EXPECT_FALSE(board.land_presence);
      continue;
    }
    ASSERT_TRUE(board.land_presence);
    ASSERT_EQ(board.land_presence->size(), 1u);
    const pcb::PcbLandPresence& entry = board.land_presence->front();
    EXPECT_EQ(entry.member_ref, board.vias->front().id);
    EXPECT_FALSE(entry.component_ref);
    std::vector<std::string> names;
    for (const pcb::UuidV7& layer : entry.layer_refs) names.push_back(layer_name(staged, layer));
    EXPECT_EQ(names, *c.layers);
  }
}

TEST(LandPresence, RequestsAndBoardsItRefuses) {
  const std::string items =
      "(via (at 10 10) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net 1))\n"
      "(via (at 20 10) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net 1))\n";
  using Request = pcb::authoring::LandPresenceRequest;
  struct Case {
    std::string name;
    // Changes the board and returns the requests.
    std::function<std::vector<Request>(Staged&)> make;
    std::string error;
  };
  const auto via = [](Staged& s, std::size_t i) { return (*s.board().vias)[i].id; };
  const auto request = [&](Staged& s, std::size_t i, std::vector<std::string> layers) {
    Request r{.kind = pcb::authoring::LandPresenceKind::Via, .member_ref = via(s, i)};
    for (const std::string& name : layers) r.layer_refs.push_back(s.layer(name));
    return r;
  };
  const pcb::UuidV7 stray = *pcb::UuidV7::parse("01890a5d-ac96-7000-8000-000000000abc");
  const std::vector<Case> cases = {
      {"a layer named twice",
       [&](Staged& s) {
         return std::vector{request(s, 0, {"F.Cu", "F.Cu"})};
       },
       "duplicate land-presence layer ref"},
      {"two requests for one via, even when they agree",
       [&](Staged& s) {
         return std::vector{request(s, 0, {"F.Cu"}), request(s, 1, {}), request(s, 0, {"F.Cu"})};
       },
       "duplicate pad land-presence request"},
      {"a layer the via has no land on",
       [&](Staged& s) {
         return std::vector{request(s, 0, {"F.Cu", "F.SilkS"})};
       },
       "present layer is absent from the resolved member recipe or span"},
      {"a member that is no pad or via",
       [&](Staged& s) {
         Request r = request(s, 0, {"F.Cu"});
         r.member_ref = stray;
         return std::vector{r};
       },
       "land-presence member must resolve uniquely to a pad in its component footprint"},
      {"two nets of one identity",
       [&](Staged& s) {
         (*s.board().nets)[1].id = (*s.board().nets)[0].id;
         return std::vector<Request>{};
       },
       "duplicate identity {net} in nets"},
      {"a board entry naming a component the board lacks",
       [&](Staged& s) {
         s.board().land_presence.emplace().push_back(
             {.component_ref = stray, .layer_refs = {}, .member_ref = via(s, 0)});
         return std::vector<Request>{};
       },
       "land_presence component_ref 01890a5d-ac96-7000-8000-000000000abc does not resolve "
       "through pcb.components"},
      {"a board entry naming a layer off the via",
       [&](Staged& s) {
         s.board().land_presence.emplace().push_back(
             {.layer_refs = {s.layer("F.SilkS")}, .member_ref = via(s, 0)});
         return std::vector<Request>{};
       },
       "land_presence layer_ref {F.SilkS} is not a copper layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Staged staged(four_layer_board(items));
    ASSERT_EQ(through(staged, false).error(), "ok");
    const std::vector<Request> requests = c.make(staged);
    // The identities a text names are known once the board exists.
    std::string expected = c.error;
    const auto put = [&](std::string_view slot, const pcb::UuidV7& id) {
      if (const auto at = expected.find(slot); at != std::string::npos) {
        expected.replace(at, slot.size(), id.format_lower_hyphenated());
      }
    };
    put("{net}", (*staged.board().nets)[0].id);
    put("{F.SilkS}", staged.layer("F.SilkS"));
    auto resolved = pcb::land_presence::resolve_land_presence(std::move(staged.board()), requests);
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error(), expected);
  }
}

TEST(LandPresence, ABoardEntryIsResolvedAgainAndARequestReplacesIt) {
  Staged staged(four_layer_board(
      "(via (at 10 10) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net 1))\n"
      "(via (at 20 10) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net 1))\n"));
  ASSERT_EQ(through(staged, false).error(), "ok");
  pcb::PcbBoard& board = staged.board();
  const pcb::UuidV7 first = (*board.vias)[0].id, second = (*board.vias)[1].id;
  // Board entries listing their layers bottom first; the request for the first via keeps every
  // land, so that via's entry goes.
  board.land_presence.emplace() = {
      {.layer_refs = {staged.layer("B.Cu"), staged.layer("F.Cu")}, .member_ref = second},
      {.layer_refs = {staged.layer("In1.Cu")}, .member_ref = first}};
  const std::vector<pcb::authoring::LandPresenceRequest> requests = {
      {.kind = pcb::authoring::LandPresenceKind::Via,
       .layer_refs = {staged.layer("B.Cu"), staged.layer("In2.Cu"), staged.layer("In1.Cu"),
                      staged.layer("F.Cu")},
       .member_ref = first}};
  auto resolved = pcb::land_presence::resolve_land_presence(std::move(board), requests);
  ASSERT_TRUE(resolved) << resolved.error();
  ASSERT_TRUE(resolved->land_presence);
  ASSERT_EQ(resolved->land_presence->size(), 1u);
  EXPECT_EQ(resolved->land_presence->front().member_ref, second);
  EXPECT_EQ(resolved->land_presence->front().layer_refs,
            (std::vector{staged.layer("F.Cu"), staged.layer("B.Cu")}));
}

TEST(SnapshotAdmission, RefusalTexts) {
  struct Case {
    std::string name;
    std::function<void(pcb::PcbBoard&)> change;
    std::function<std::string(const pcb::PcbBoard&)> expected;
  };
  const std::vector<Case> cases = {
      {"a layer identity twice",
       [](pcb::PcbBoard& b) {
         auto& registry = *b.construction.layer_registry;
         registry[2].id = registry[1].id;
       },
       [](const pcb::PcbBoard& b) {
         return "duplicate identity " +
                (*b.construction.layer_registry)[1].id.format_lower_hyphenated() +
                " in construction.layer_registry";
       }},
      {"a via identity twice", [](pcb::PcbBoard& b) { (*b.vias)[1].id = (*b.vias)[0].id; },
       [](const pcb::PcbBoard& b) {
         return "duplicate identity " + (*b.vias)[0].id.format_lower_hyphenated() + " in vias";
       }},
      {"one identity in two collections is accepted",
       [](pcb::PcbBoard& b) { (*b.vias)[0].id = (*b.nets)[0].id; },
       [](const pcb::PcbBoard&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Staged staged(four_layer_board(
        "(via (at 10 10) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net 1))\n"
        "(via (at 20 10) (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") (net 1))\n"));
    ASSERT_EQ(through(staged, false).error(), "ok");
    c.change(staged.board());
    const std::string expected = c.expected(staged.board());
    auto admitted = pcb::canonical_board::build_index(staged.board(), "authoring-land-presence");
    if (expected.empty()) {
      ASSERT_TRUE(admitted) << admitted.error().to_string();
      EXPECT_EQ(admitted->identity().board_revision, "authoring-land-presence");
      EXPECT_EQ(admitted->identity().board_ref, staged.board().id.format_lower_hyphenated());
      continue;
    }
    ASSERT_FALSE(admitted);
    EXPECT_EQ(admitted.error().to_string(), expected);
    // The import's last stage stops with the same text and keeps nothing.
    staged.then(&stages::finalize);
    EXPECT_EQ(staged.error(), expected);
  }
}

// ---- Diagnostics -------------------------------------------------------------------------------

TEST(FinalizeDiagnostics, SortedWithoutDuplicatesAndBounded) {
  pcb::PcbImportDiagnostic base{
      .code = "KICAD_TEST", .source_kind = "kicad.pcb.via", .message = "m", .source_uuid = "x"};
  struct Case {
    std::size_t count;
    bool repeat;
    std::string error;
    std::size_t kept;
  };
  const std::vector<Case> cases = {
      {4096, false, "ok", 4096},
      {4097, false, "invalid native KiCad input: PCB import diagnostic count exceeds limit", 0},
      {3, true, "ok", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Staged staged(four_layer_board(""));
    through(staged, false);
    ASSERT_EQ(staged.error(), "ok");
    staged.session.diagnostics.clear();
    for (std::size_t i = c.count; i-- > 0;) {
      pcb::PcbImportDiagnostic d = base;
      if (!c.repeat) d.source_uuid = "u" + std::to_string(100000 + i);
      staged.session.diagnostics.push_back(std::move(d));
    }
    staged.then(&stages::finalize);
    ASSERT_EQ(staged.error(), c.error);
    if (!staged.status) continue;
    ASSERT_EQ(staged.session.diagnostics.size(), c.kept);
    EXPECT_TRUE(
        std::is_sorted(staged.session.diagnostics.begin(), staged.session.diagnostics.end(),
                       [](const auto& a, const auto& b) { return a.source_uuid < b.source_uuid; }));
  }
}

}  // namespace
}  // namespace kicad_import
