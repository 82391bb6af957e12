// The bucketed connection test must find exactly the layers that a plain scan of every track
// shape and terminal of the net finds: on every fixture board, on random boards read from
// text, and on random copper at scales from micrometres to kilometres.
#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_buckets.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_connectivity.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad {
namespace {

using Layers = std::unordered_set<std::string>;

bool has_bucketed_list(const CopperConnectivityIndex& index) {
  return std::any_of(index.track_copper.begin(), index.track_copper.end(), [](const auto& entry) {
    return entry.second.size() >= CopperBuckets::kMinimumBucket;
  });
}

// What one board's comparison saw, so that a test can tell it was not vacuous.
struct Comparison {
  std::size_t queries = 0;
  std::size_t connected = 0;
};

void compare_query(const CopperConnectivityIndex& index, const PcbNetRef& net,
                   const ConnectionQuery& query, Comparison& seen) {
  const Layers bucketed = connected_layers(index, net, query);
  EXPECT_EQ(bucketed, connected_layers_by_scan(index, net, query))
      << "query at byte " << query.source_offset;
  ++seen.queries;
  if (!bucketed.empty()) ++seen.connected;
}

// Every pad, by its hole and by its copper, and every via, over every board copper layer;
// then the kept layers of every pad and via against an index without buckets.
Comparison compare_board(const TypedPcbDocument& doc) {
  Comparison seen;
  auto index = build_copper_connectivity_index(doc);
  EXPECT_TRUE(index) << (index ? "" : index.error().to_string());
  if (!index) return seen;
  EXPECT_NE(index->buckets, nullptr);
  CopperConnectivityIndex plain = *index;
  plain.buckets.reset();

  for (const auto& entry : doc.pads) {
    auto pad = pcb_file::read_pcb_pad_form_with_net(doc, entry);
    EXPECT_TRUE(pad);
    if (!pad || pad->footprint_index >= index->footprint_placements.size()) continue;
    const auto& placement = index->footprint_placements[pad->footprint_index];
    ConnectionQuery query;
    query.pad_footprint = pad->footprint_index;
    query.layers = index->copper_layers;
    query.source_offset = pad->span.start;
    query.is_pad = true;
    query.removable_through_hole = pad->kind == "thru_hole";
    query.shapes = pad_hole_shapes(*pad, placement.x, placement.y, placement.rotation);
    compare_query(*index, pad->net, query, seen);
    query.shapes = pad_copper_shapes(*pad, placement);
    query.removable_through_hole = false;
    compare_query(*index, pad->net, query, seen);
    EXPECT_EQ(pad_kept_layers(*index, *pad), pad_kept_layers(plain, *pad));
  }
  for (const auto& form : doc.vias) {
    auto via = pcb_file::read_pcb_via_form_with_net(doc, form);
    EXPECT_TRUE(via);
    if (!via) continue;
    ConnectionQuery query;
    query.shapes = {copper::Disc{std::fabs(via->size) / 2, {via->at.x, via->at.y}}};
    query.layers = index->copper_layers;
    query.source_offset = via->span.start;
    compare_query(*index, via->net, query, seen);
    EXPECT_EQ(via_kept_layers(*index, *via), via_kept_layers(plain, *via));
  }
  return seen;
}

TEST(CopperBuckets, AgreeWithThePlainScanOnEveryFixtureBoard) {
  bool bucketed = false;
  for (const auto& board : pcb_file::testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    compare_board(*doc);
    auto index = build_copper_connectivity_index(*doc);
    ASSERT_TRUE(index);
    bucketed = bucketed || has_bucketed_list(*index);
  }
  EXPECT_TRUE(bucketed) << "no fixture board has a track list long enough to be bucketed";
}

// A random board: footprints of through-hole pads of every shape, some turned, with round
// and oval drills, drill offsets and the unused-layer flags; tracks, arcs and vias on three
// nets and four copper layers, crowded into a small area so that much copper touches.
std::string random_board(std::mt19937& rng) {
  std::uniform_real_distribution<double> place(0, 20);
  std::uniform_real_distribution<double> size(0.3, 2.5);
  std::uniform_int_distribution<int> pick(0, 1'000'000);
  const char* const layers[] = {"F.Cu", "In1.Cu", "In2.Cu", "B.Cu"};
  const char* const shapes[] = {"circle", "oval", "rect", "roundrect", "trapezoid"};
  const char* const yes_no[] = {"yes", "no"};
  std::string text =
      "(kicad_pcb (version 20240108) (generator pcbnew)"
      " (layers (0 \"F.Cu\" signal) (1 \"In1.Cu\" signal) (2 \"In2.Cu\" signal)"
      " (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user))"
      " (net 0 \"\") (net 1 \"A\") (net 2 \"B\") (net 3 \"C\")\n";
  char line[512];
  auto add = [&](int n) { text.append(line, static_cast<std::size_t>(n)); };
  for (int f = 0; f < 12; ++f) {
    add(std::snprintf(line, sizeof line,
                      " (footprint \"lib:F\" (layer \"F.Cu\") (at %.4f %.4f %d)\n", place(rng),
                      place(rng), pick(rng) % 4 * 45));
    for (int p = 0; p < 4; ++p) {
      const double drill = size(rng) / 3;
      const bool oval = pick(rng) % 3 == 0;
      const char* offset = pick(rng) % 4 == 0 ? " (offset 0.2 -0.1)" : "";
      char drill_text[128];
      if (oval) {
        std::snprintf(drill_text, sizeof drill_text, "(drill oval %.4f %.4f%s)", drill, drill * 0.6,
                      offset);
      } else {
        std::snprintf(drill_text, sizeof drill_text, "(drill %.4f%s)", drill, offset);
      }
      add(std::snprintf(line, sizeof line,
                        "  (pad \"%d\" thru_hole %s (at %.4f %.4f %d) (size %.4f %.4f) %s"
                        " (layers %s \"F.Mask\") (remove_unused_layers %s) (keep_end_layers %s)"
                        " (net %d))\n",
                        p + 1, shapes[pick(rng) % 5], place(rng) / 4, place(rng) / 4,
                        pick(rng) % 8 * 30, size(rng), size(rng), drill_text,
                        pick(rng) % 3 == 0 ? "\"F.Cu\" \"In2.Cu\"" : "\"*.Cu\"",
                        yes_no[pick(rng) % 2], yes_no[pick(rng) % 2], 1 + pick(rng) % 3));
    }
    text += " )\n";
  }
  for (int s = 0; s < 240; ++s) {
    const double x = place(rng), y = place(rng);
    add(std::snprintf(line, sizeof line,
                      " (segment (start %.4f %.4f) (end %.4f %.4f) (width %.3f) (layer \"%s\")"
                      " (net %d))\n",
                      x, y, x + size(rng) - 1.2, y + size(rng) - 1.2, size(rng) / 8,
                      layers[pick(rng) % 4], 1 + pick(rng) % 3));
  }
  for (int a = 0; a < 24; ++a) {
    const double x = place(rng), y = place(rng), r = size(rng);
    add(std::snprintf(line, sizeof line,
                      " (arc (start %.4f %.4f) (mid %.4f %.4f) (end %.4f %.4f) (width 0.15)"
                      " (layer \"%s\") (net %d))\n",
                      x + r, y, x + r * 0.7071, y + (pick(rng) % 2 ? r : -r) * 0.7071, x, y + r,
                      layers[pick(rng) % 4], 1 + pick(rng) % 3));
  }
  for (int v = 0; v < 30; ++v) {
    add(std::snprintf(line, sizeof line,
                      " (via (at %.4f %.4f) (size %.3f) (drill 0.3) (layers \"%s\" \"%s\")"
                      " (remove_unused_layers %s) (keep_end_layers %s) (net %d))\n",
                      place(rng), place(rng), 0.4 + size(rng) / 4, layers[pick(rng) % 4],
                      layers[pick(rng) % 4], yes_no[pick(rng) % 2], yes_no[pick(rng) % 2],
                      1 + pick(rng) % 3));
  }
  text += ")\n";
  return text;
}

TEST(CopperBuckets, AgreeWithThePlainScanOnRandomBoards) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const std::string source = random_board(rng);
    auto doc = read_kicad_pcb(source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    const Comparison seen = compare_board(*doc);
    EXPECT_GT(seen.connected, 0u);
    EXPECT_LT(seen.connected, seen.queries);
    auto index = build_copper_connectivity_index(*doc);
    ASSERT_TRUE(index);
    EXPECT_TRUE(has_bucketed_list(*index));
  }
}

// Copper built by hand at one scale, with queries placed just inside, on and just outside the
// touch distance of a track, so that the buckets' margins are tried where they matter.
struct ScaleCase {
  double scale;
  bool with_unbounded_shapes;  // add shapes with huge or infinite coordinates
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << "scale " << c.scale << (c.with_unbounded_shapes ? " with unbounded shapes" : "");
}

class CopperBucketsAtScale : public ::testing::TestWithParam<ScaleCase> {};

CopperShape random_shape(std::mt19937& rng, double scale) {
  std::uniform_real_distribution<double> coordinate(-50 * scale, 50 * scale);
  std::uniform_real_distribution<double> extent(0, 2 * scale);
  auto point = [&] { return geom::FloatPoint2D{coordinate(rng), coordinate(rng)}; };
  switch (rng() % 4) {
    case 0:
      return copper::Disc{extent(rng), point()};
    case 1: {
      const geom::FloatPoint2D a = point();
      return copper::Capsule{extent(rng) / 4, a, {a.x + extent(rng), a.y - extent(rng)}};
    }
    case 2: {
      copper::Polygon polygon;
      const geom::FloatPoint2D a = point();
      const std::size_t n = rng() % 6;  // none, one and two points included
      for (std::size_t i = 0; i < n; ++i) {
        polygon.points.push_back({a.x + extent(rng), a.y + extent(rng)});
      }
      return polygon;
    }
    default: {
      const geom::FloatPoint2D a = point();
      return copper::Capsule{0, a, {a.x + extent(rng) * 3, a.y + extent(rng) * 3}};
    }
  }
}

TEST_P(CopperBucketsAtScale, AgreeWithThePlainScan) {
  const ScaleCase c = GetParam();
  std::mt19937 rng(static_cast<unsigned>(c.scale * 1000) + c.with_unbounded_shapes);
  const std::vector<std::string> layers = {"F.Cu", "B.Cu"};
  const PcbNetRef net{1, "N"};
  CopperConnectivityIndex index;
  index.copper_layers = layers;
  for (const auto& layer : layers) {
    auto& list = index.track_copper[NetLayerKey{std::int64_t{1}, layer}];
    for (int i = 0; i < 300; ++i) list.push_back(random_shape(rng, c.scale));
  }
  auto& terminals = index.terminals[std::int64_t{1}];
  for (int i = 0; i < 200; ++i) {
    TerminalCopper terminal;
    terminal.copper_shapes = {random_shape(rng, c.scale), random_shape(rng, c.scale)};
    terminal.drill_shapes = {random_shape(rng, c.scale)};
    terminal.copper_layers = i % 3 == 0 ? std::vector<std::string>{"F.Cu"} : layers;
    if (i % 2 == 0) terminal.removable_layers.insert("B.Cu");
    terminal.source_offset = static_cast<std::uint64_t>(i + 1);
    terminal.is_pad = i % 4 != 0;
    terminal.pad_footprint = terminal.is_pad ? std::optional<std::uint64_t>(i % 7) : std::nullopt;
    terminal.removable_through_hole = terminal.is_pad && i % 5 == 0;
    terminals.push_back(std::move(terminal));
  }
  if (c.with_unbounded_shapes) {
    const double inf = std::numeric_limits<double>::infinity();
    index.track_copper[NetLayerKey{std::int64_t{1}, "F.Cu"}].push_back(
        copper::Capsule{0.1, {-1e200, 0}, {1e200, 0}});
    index.track_copper[NetLayerKey{std::int64_t{1}, "B.Cu"}].push_back(copper::Disc{1, {inf, 0}});
    terminals.front().copper_shapes.push_back(
        copper::Polygon{{{-1e160, -1e160}, {1e160, -1e160}, {0, 1e160}}});
  }
  index.buckets = std::make_shared<const CopperBuckets>(index);

  const auto& tracks = index.track_copper[NetLayerKey{std::int64_t{1}, "F.Cu"}];
  std::size_t connected = 0;
  for (int i = 0; i < 400; ++i) {
    ConnectionQuery query;
    query.layers = layers;
    query.source_offset = 1'000'000;
    query.is_pad = i % 2 == 0;
    query.pad_footprint = std::uint64_t(i % 9);
    query.removable_through_hole = i % 3 == 0;
    if (i % 2 == 0) {
      query.shapes = {random_shape(rng, c.scale)};
    } else {
      // A disc set off from a track end by its touch distance times 1 - 1e-7, 1 or 1 + 1e-7.
      const CopperShape& target = tracks[rng() % 300];
      geom::FloatPoint2D at{};
      double reach = 0;
      if (const auto* capsule = std::get_if<copper::Capsule>(&target)) {
        at = capsule->start, reach = capsule->half_width;
      } else if (const auto* disc = std::get_if<copper::Disc>(&target)) {
        at = disc->center, reach = disc->radius;
      }
      const double radius = 0.3 * c.scale;
      const double factor[] = {1 - 1e-7, 1, 1 + 1e-7};
      const double d = (reach + radius + 0.000001) * factor[i % 3];
      // Straight left or straight down, where the boxes are tightest.
      const geom::FloatPoint2D center =
          i % 4 == 1 ? geom::FloatPoint2D{at.x - d, at.y} : geom::FloatPoint2D{at.x, at.y - d};
      query.shapes = {copper::Disc{radius, center}};
    }
    const Layers bucketed = connected_layers(index, net, query);
    EXPECT_EQ(bucketed, connected_layers_by_scan(index, net, query)) << "query " << i;
    connected += !bucketed.empty();
  }
  EXPECT_GT(connected, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scales, CopperBucketsAtScale,
                         ::testing::Values(ScaleCase{0.001, false}, ScaleCase{1, false},
                                           ScaleCase{1000, false}, ScaleCase{1e6, false},
                                           ScaleCase{1, true}));

TEST(CopperBuckets, ListsChangedAfterBucketingAreScanned) {
  const PcbNetRef net{1, std::nullopt};
  CopperConnectivityIndex index;
  auto& list = index.track_copper[NetLayerKey{std::int64_t{1}, "F.Cu"}];
  for (int i = 0; i < 40; ++i) list.push_back(copper::Disc{0.1, {i * 10.0, 0}});
  index.buckets = std::make_shared<const CopperBuckets>(index);
  list.push_back(copper::Disc{0.1, {1000, 1000}});  // after bucketing: not in any bucket
  ConnectionQuery query;
  query.layers = {"F.Cu"};
  query.shapes = {copper::Disc{0.1, {1000, 1000.1}}};
  EXPECT_EQ(connected_layers(index, net, query), Layers{"F.Cu"});
}

}  // namespace
}  // namespace kicad
