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
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

namespace kicad_import {
namespace {

using testing_stages::four_layer_board;
using testing_stages::Staged;

// Runs every stage after the stand-in component stage up to the last one, which runs when
// `finalize` is set.
Staged& through(Staged& staged, bool finalize = true) {
  staged.then(&stages::routing)
      .then(&stages::zones)
      .then(&stages::artwork)
      .then(&stages::remaining_relationships);
  if (finalize) staged.then(&stages::finalize);
  return staged;
}

std::string layer_name(const Staged& staged, const pcb::UuidV7& id) {
  for (const LayerReceipt& receipt : staged.session.layer_receipts) {
    if (receipt.layer_ref == id) return receipt.source_name;
  }
  return "?";
}

std::vector<const pcb::PcbReferencePoint*> centroids(const pcb::PcbBoard& board) {
  std::vector<const pcb::PcbReferencePoint*> out;
  if (!board.reference_geometry) return out;
  for (const auto& g : *board.reference_geometry) {
    const auto* point = std::get_if<pcb::PcbReferencePoint>(&g.as_variant());
    if (point && point->role == pcb::PcbReferencePointRole::centroid) out.push_back(point);
  }
  return out;
}

// ---- Board centroid ----------------------------------------------------------------------------

// A polygon in source millimetres (KiCad's y grows downwards).
using Ring = std::vector<std::pair<double, double>>;

// The area centroid of an outline less its cutouts in board nanometres (y up), by the shoelace
// sums of each ring.
std::pair<double, double> area_centroid_nm(const Ring& outline, const std::vector<Ring>& holes) {
  const auto sums = [](const Ring& ring) {
    long double a = 0, cx = 0, cy = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const long double x0 = ring[i].first * 1e6L, y0 = -ring[i].second * 1e6L;
      const auto& next = ring[(i + 1) % ring.size()];
      const long double x1 = next.first * 1e6L, y1 = -next.second * 1e6L;
      const long double cross = x0 * y1 - x1 * y0;
      a += cross;
      cx += (x0 + x1) * cross;
      cy += (y0 + y1) * cross;
    }
    // Signed area times two and the first moments times six; make the area positive.
    const long double sign = a < 0 ? -1 : 1;
    return std::array<long double, 3>{a * sign / 2, cx * sign / 6, cy * sign / 6};
  };
  auto total = sums(outline);
  for (const Ring& hole : holes) {
    const auto h = sums(hole);
    for (int k = 0; k < 3; ++k) total[k] -= h[k];
  }
  return {static_cast<double>(total[1] / total[0]), static_cast<double>(total[2] / total[0])};
}

std::string poly_text(const Ring& ring) {
  std::string text = "(gr_poly (pts";
  for (const auto& [x, y] : ring) {
    text += " (xy " + std::to_string(x) + " " + std::to_string(y) + ")";
  }
  return text + ") (stroke (width 0.1) (type default)) (fill none) (layer \"Edge.Cuts\"))\n";
}

std::string two_layer_board(std::string_view outline) {
  return "(kicad_pcb (version 20240108) (generator \"pcbnew\") (general (thickness 1.6))\n"
         "(layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user))\n"
         "(setup) (net 0 \"\")\n" +
         std::string(outline) + ")\n";
}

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

namespace kicad_import {
namespace {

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
