#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/tests/fixture_files.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/sexpr_walk.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// The routing, zone and artwork stages over every fixture board, after stages 0 to 2 and the
// stand-in component stage, checked against counts taken from the board text by a walk of its
// own.
namespace kicad_import {
namespace {

namespace fs = std::filesystem;
using test::fixture_boards;
using test::Node;
using test::Parser;
using test::read_file;

std::size_t top_level(const Node& root, std::string_view head) {
  return std::count_if(root.children.begin(), root.children.end(),
                       [&](const Node& n) { return n.head() == head; });
}

template <class T>
std::size_t features_of(const pcb::PcbBoard& board) {
  if (!board.features) return 0;
  return std::count_if(board.features->begin(), board.features->end(),
                       [](const pcb::PcbBoardFeature& f) { return std::holds_alternative<T>(f); });
}

std::size_t diagnostics_of(const ImportSession& session, std::string_view code,
                           std::string_view source_kind) {
  return std::count_if(session.diagnostics.begin(), session.diagnostics.end(),
                       [&](const pcb::PcbImportDiagnostic& d) {
                         return d.code == code && d.source_kind == source_kind;
                       });
}

struct ZoneCounts {
  std::size_t keepouts = 0;
  std::size_t pours = 0;
  std::size_t copper_fills = 0;
  std::size_t artwork_fills = 0;
};

// Zones by what they become, read from the text: keepouts (but placement-only rule areas),
// copper zones with one pour per concrete copper layer, and artwork zones on other layers.
ZoneCounts zone_counts(const Node& root) {
  std::size_t copper_layers = 0;
  for (const Node& row : root.child("layers")->children) {
    if (row.is_list && row.text_at(1).ends_with(".Cu")) ++copper_layers;
  }
  ZoneCounts counts;
  for (const Node& zone : root.children) {
    if (zone.head() != "zone") continue;
    std::size_t fills = 0;
    for (const Node& c : zone.children) fills += c.head() == "filled_polygon" ? 1 : 0;
    if (const Node* keepout = zone.child("keepout")) {
      bool all_allowed = true;
      for (const Node& r : keepout->children) {
        if (r.is_list && r.text_at(1) != "allowed") all_allowed = false;
      }
      const Node* placement = zone.child("placement");
      const Node* enabled = placement ? placement->child("enabled") : nullptr;
      const bool placement_only =
          enabled && enabled->text_at(1) == "yes" && all_allowed && fills == 0;
      if (!placement_only) ++counts.keepouts;
      continue;
    }
    std::vector<std::string> layers;
    if (const Node* one = zone.child("layer")) layers.push_back(one->text_at(1));
    if (const Node* many = zone.child("layers")) {
      for (std::size_t i = 1; i < many->children.size(); ++i) layers.push_back(many->text_at(i));
    }
    const bool copper = std::all_of(layers.begin(), layers.end(),
                                    [](const std::string& l) { return l.ends_with(".Cu"); });
    if (!copper) {
      counts.artwork_fills += fills;
      continue;
    }
    std::set<std::string> concrete;
    for (const std::string& l : layers) {
      if (l == "*.Cu") {
        concrete.insert("all copper");
        counts.pours += copper_layers - 1;
      } else if (l == "F&B.Cu") {
        concrete.insert("F.Cu");
        concrete.insert("B.Cu");
      } else {
        concrete.insert(l);
      }
    }
    counts.pours += concrete.size();
    counts.copper_fills += fills;
  }
  return counts;
}

// Cached fills realized: distinct (zone, fill) pairs of the pour realizations' fragments.
std::size_t realized_fills(const pcb::PcbBoard& board) {
  std::set<std::pair<std::string, std::string>> fills;
  if (!board.realizations) return 0;
  for (const pcb::PcbBoardRealization& r : *board.realizations) {
    if (r.gen_key != "kicad.polygon_pour") continue;
    const std::string zone = r.native_ctx->at("zone_index").number_text().data();
    for (const auto& fragment : *r.geom) {
      const auto& area = std::get<pcb::PcbBoardCopperAreaFragment>(fragment);
      fills.emplace(zone, area.metadata->at("kicad_filled_polygon_index").number_text());
    }
  }
  return fills.size();
}

// Artwork zone fills kept: distinct fill keys of the zone artwork graphics.
std::size_t artwork_fills(const pcb::PcbBoard& board) {
  std::set<std::string> fills;
  if (!board.graphics) return 0;
  for (const pcb::PcbBoardGraphic& graphic : *board.graphics) {
    const auto* area = std::get_if<pcb::PcbBoardGraphicArea>(&graphic);
    if (!area || !area->native_ctx) continue;
    const auto found = area->native_ctx->find("source_group_key");
    if (found != area->native_ctx->end()) fills.insert(found->second.as_string());
  }
  return fills.size();
}

TEST(FixtureBoards, LaterStagesAgreeWithTheBoardText) {
  const std::vector<fs::path> boards = fixture_boards();
  ASSERT_GE(boards.size(), 7u);
  for (const fs::path& path : boards) {
    SCOPED_TRACE(path.string());
    const fs::path project_path = fs::path(path).replace_extension(".kicad_pro");
    testing_stages::Staged staged(read_file(path), read_file(project_path));
    ASSERT_EQ(staged.error(), "ok");
    const Node root = Parser(staged.text).parse();

    // Routing: via import is all or nothing; every segment is a path, a disk or an omission.
    staged.then(&stages::routing);
    ASSERT_EQ(staged.error(), "ok");
    const pcb::PcbBoard& board = staged.board();
    const std::size_t vias = top_level(root, "via");
    EXPECT_EQ(board.vias ? board.vias->size() : 0, vias);
    EXPECT_EQ(staged.session.counts.vias, vias);
    EXPECT_EQ(staged.session.via_receipts.size(), vias);
    const std::size_t segment_omissions =
        diagnostics_of(staged.session, "KICAD_ROUTE_LAYER_OMITTED", "kicad.pcb.segment") +
        diagnostics_of(staged.session, "KICAD_ROUTE_GEOMETRY_OMITTED", "kicad.pcb.segment");
    EXPECT_EQ(features_of<pcb::PcbBoardCopperPath>(board) +
                  features_of<pcb::PcbBoardCopperRegion>(board) + segment_omissions,
              top_level(root, "segment"));
    EXPECT_EQ(features_of<pcb::PcbBoardCopperArc>(board), top_level(root, "arc"));

    // Zones: every keepout zone a keepout, every copper layer of a copper zone a pour, every
    // cached fill of a copper zone realized or omitted with its diagnostic.
    staged.then(&stages::zones);
    ASSERT_EQ(staged.error(), "ok");
    const ZoneCounts expected = zone_counts(root);
    EXPECT_EQ(features_of<pcb::PcbBoardKeepout>(board), expected.keepouts);
    EXPECT_EQ(features_of<pcb::PcbBoardCopperPour>(board), expected.pours);
    EXPECT_EQ(
        realized_fills(board) + diagnostics_of(staged.session, "KICAD_ZONE_FILL_CACHE_OMITTED",
                                               "kicad.pcb.zone.filled_polygon"),
        expected.copper_fills);
    EXPECT_EQ(staged.session.counts.pours, expected.pours);

    // Artwork: dimensions and the fills of artwork zones.
    staged.then(&stages::artwork);
    ASSERT_EQ(staged.error(), "ok");
    const std::size_t dimensions = top_level(root, "dimension");
    EXPECT_EQ(board.dimension_drawing_objects ? board.dimension_drawing_objects->size() : 0,
              dimensions);
    const std::size_t artwork_omitted =
        diagnostics_of(staged.session, "KICAD_ZONE_FILL_CACHE_OMITTED",
                       "kicad.pcb.zone.filled_polygon") -
        (expected.copper_fills - realized_fills(board));
    EXPECT_EQ(artwork_fills(board) + artwork_omitted, expected.artwork_fills);
  }
}

}  // namespace
}  // namespace kicad_import
