#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/fixture_files.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/sexpr_walk.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// Stages 0 to 2 over every fixture board, checked against counts taken from the board text by a
// walk of its own: a small S-expression tree built here, independent of the board reader.
namespace kicad_import {
namespace {

namespace fs = std::filesystem;
using test::fixture_boards;
using test::Node;
using test::Parser;
using test::read_file;
using test::walk;

// ---- Counts from the text -----------------------------------------------------------------

// Declared named nets, then every name that an item references without a code.
std::set<std::string> source_net_names(const Node& root) {
  std::set<std::string> names;
  for (const Node& form : root.children) {
    if (form.head() == "net" && form.text_at(2) != "") names.insert(form.text_at(2));
  }
  const std::set<std::string> owners = {"pad", "segment", "arc", "via", "zone"};
  walk(root, [&](const Node& n) {
    const bool graphic = n.head().starts_with("gr_");
    if (!owners.contains(n.head()) && !graphic) return;
    const Node* net = n.child("net");
    if (net && net->children.size() >= 2 && net->children[1].is_string &&
        !net->children[1].atom.empty()) {
      names.insert(net->children[1].atom);
    }
  });
  return names;
}

std::vector<std::string> layer_table(const Node& root) {
  std::vector<std::string> names;
  for (const Node& row : root.child("layers")->children) {
    if (row.is_list) names.push_back(row.text_at(1));
  }
  return names;
}

// The copper layers in physical order: the stackup's copper layers, else the table's ".Cu" rows.
std::vector<std::string> copper_order(const Node& root) {
  std::vector<std::string> names;
  const Node* stackup = root.child("setup")->child("stackup");
  if (stackup) {
    for (const Node& layer : stackup->children) {
      const Node* type = layer.child("type");
      if (layer.head() == "layer" && type && type->text_at(1) == "copper") {
        names.push_back(layer.text_at(1));
      }
    }
    return names;
  }
  for (const std::string& name : layer_table(root)) {
    if (name.ends_with(".Cu")) names.push_back(name);
  }
  return names;
}

// Closed loops on Edge.Cuts: a circle, rectangle or polygon is one loop; lines and arcs join at
// equal end points (whole nanometres, footprint items placed on the board) and each connected
// group is one loop.
std::size_t outline_loops(const Node& root) {
  std::size_t loops = 0;
  std::map<std::pair<long long, long long>, std::pair<long long, long long>> parent;
  const std::function<std::pair<long long, long long>(std::pair<long long, long long>)> find =
      [&](std::pair<long long, long long> k) {
        auto p = parent.try_emplace(k, k).first->second;
        if (p != k) parent[k] = p = find(p);
        return p;
      };
  struct Placement {
    double x = 0, y = 0, angle = 0;
  };
  const auto key = [](const Node* point, const Placement& at) {
    const double px = point->number_at(1), py = point->number_at(2);
    const double t = at.angle * -0.017453292519943295;
    const double x = std::cos(t) * px + -std::sin(t) * py + at.x;
    const double y = std::sin(t) * px + std::cos(t) * py + at.y;
    return std::pair(std::llround(x * 1e6), std::llround(y * 1e6));
  };
  const auto visit = [&](const Node& item, const Placement& at) {
    const Node* layer = item.child("layer");
    if (!layer || layer->text_at(1) != "Edge.Cuts") return;
    const std::string kind = item.head().substr(3);
    if (kind == "circle" || kind == "rect" || kind == "poly") {
      ++loops;
    } else if (kind == "line" || kind == "arc") {
      parent[find(key(item.child("start"), at))] = find(key(item.child("end"), at));
    }
  };
  for (const Node& form : root.children) {
    if (form.head().starts_with("gr_")) visit(form, {});
    if (form.head() != "footprint") continue;
    const Node* at = form.child("at");
    const Placement placement{at->number_at(1), at->number_at(2),
                              at->children.size() > 3 ? at->number_at(3) : 0};
    for (const Node& item : form.children) {
      if (item.head().starts_with("fp_")) visit(item, placement);
    }
  }
  std::set<std::pair<long long, long long>> roots;
  for (const auto& entry : parent) roots.insert(find(entry.first));
  return loops + roots.size();
}

// ---- The stages ---------------------------------------------------------------------------

TEST(FixtureBoards, StagesZeroToTwoAgreeWithTheBoardText) {
  const std::vector<fs::path> boards = fixture_boards();
  ASSERT_GE(boards.size(), 7u);
  for (const fs::path& path : boards) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    const fs::path project_path = fs::path(path).replace_extension(".kicad_pro");
    const std::string project = read_file(project_path);
    ImportInputs inputs{.board_text = text,
                        .options = {},
                        .project_text = std::optional<std::string_view>(project),
                        .model_search = nullptr};
    ImportSession session;
    session.inputs = &inputs;
    if (const ImportStatus status = testing_stages::run_first_stages(session); !status) {
      FAIL() << status.error().to_string();
    }
    const Node root = Parser(text).parse();
    const pcb::PcbBoard& board = session.board->board;

    // Nets.
    std::set<std::string> nets;
    if (board.nets) {
      for (const pcb::PcbNet& net : *board.nets) nets.insert(*net.name);
      EXPECT_EQ(nets.size(), board.nets->size());
    }
    EXPECT_EQ(nets, source_net_names(root));

    // Layer registry: the table in order first, then documentation layers items use.
    const std::vector<std::string> table = layer_table(root);
    const auto& registry = *board.construction.layer_registry;
    ASSERT_GE(registry.size(), table.size());
    ASSERT_EQ(session.layer_receipts.size(), registry.size());
    for (std::size_t i = 0; i < registry.size(); ++i) {
      const LayerReceipt& receipt = session.layer_receipts[i];
      EXPECT_EQ(receipt.layer_ref, registry[i].id);
      if (i < table.size()) {
        EXPECT_EQ(receipt.source_name, table[i]);
      } else {
        EXPECT_EQ(registry[i].family, pcb::PcbLayerFamily::documentation);
        EXPECT_NE(text.find("(layer \"" + receipt.source_name + "\""), std::string::npos);
      }
    }

    // Layer pairs: one record per front/back row of the table with both layers declared.
    std::size_t pairs = 0;
    for (const auto& [front, back] :
         std::vector<std::pair<std::string, std::string>>{{"F.Cu", "B.Cu"},
                                                          {"F.Mask", "B.Mask"},
                                                          {"F.Paste", "B.Paste"},
                                                          {"F.SilkS", "B.SilkS"},
                                                          {"F.Fab", "B.Fab"}}) {
      const bool both = std::count(table.begin(), table.end(), front) &&
                        std::count(table.begin(), table.end(), back);
      pairs += both ? 1 : 0;
    }
    EXPECT_EQ(board.construction.layer_pairs->size(), pairs);

    // Copper order of the primary stackup.
    std::map<std::int64_t, std::string> by_order;
    for (std::size_t i = 0; i < registry.size(); ++i) {
      if (registry[i].copper_order) {
        by_order[std::get<std::int64_t>(*registry[i].copper_order)] =
            session.layer_receipts[i].source_name;
      }
    }
    std::vector<std::string> ordered;
    for (const auto& [order, name] : by_order) ordered.push_back(name);
    EXPECT_EQ(ordered, copper_order(root));

    // Outline rings: the outer ring and one hole per further loop.
    const auto& profile = std::get<pcb::PcbProfile>(*board.construction.profile);
    ASSERT_TRUE(profile.region);
    const std::size_t rings = 1 + (profile.region->holes ? profile.region->holes->size() : 0);
    EXPECT_EQ(rings, outline_loops(root));

    // And the whole import runs: one generated centroid, and land presence only on copper layers
    // of the primary stack, in copper order.
    auto full = profiling::import_board_with_stage_timings(inputs, nullptr, nullptr);
    ASSERT_TRUE(full) << full.error().to_string();
    std::size_t centroids = 0;
    for (const auto& g : full->board.reference_geometry.value()) {
      const auto* point = std::get_if<pcb::PcbReferencePoint>(&g.as_variant());
      centroids +=
          point && point->role == pcb::PcbReferencePointRole::centroid && point->generated == true;
    }
    EXPECT_EQ(centroids, 1u);
    std::map<pcb::UuidV7, std::int64_t> copper;
    for (const pcb::PcbLayerDefinition& layer : *full->board.construction.layer_registry) {
      if (layer.copper_order) copper[layer.id] = std::get<std::int64_t>(*layer.copper_order);
    }
    if (full->board.land_presence) {
      for (const pcb::PcbLandPresence& entry : *full->board.land_presence) {
        std::int64_t last = -1;
        for (const pcb::UuidV7& layer : entry.layer_refs) {
          ASSERT_TRUE(copper.contains(layer));
          EXPECT_GT(copper[layer], last);
          last = copper[layer];
        }
      }
    }
  }
}

}  // namespace
}  // namespace kicad_import
