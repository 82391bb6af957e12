// Graphics drawn on a layer list: one graphic per listed layer, on the board and in footprints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

namespace kicad_import {
namespace {

using testing_stages::four_layer_board;
using testing_stages::Staged;

// What one board item became, in board order: the kind, the layer's source name, the net (or
// "-") and the disk radius or stroke width in nanometres.
struct Item {
  std::string kind;
  std::string layer;
  std::string net;
  std::int64_t size = 0;
  friend bool operator==(const Item&, const Item&) = default;
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << item.kind << " " << item.layer << " " << item.net << " " << item.size;
}

std::int64_t disk_radius(const geom::GeomArea2D& area) {
  const auto* disk = std::get_if<geom::GeomDisk2D>(&area);
  return disk ? disk->radius : -1;
}

std::vector<Item> board_items(Staged& staged) {
  const auto layer_name = [&](const pcb::UuidV7& id) {
    for (const LayerReceipt& receipt : staged.session.layer_receipts) {
      if (receipt.layer_ref == id) return receipt.source_name;
    }
    return std::string("?");
  };
  const auto net_name = [&](const std::optional<pcb::UuidV7>& id) -> std::string {
    if (!id) return "-";
    for (const pcb::PcbNet& net : *staged.board().nets) {
      if (net.id == *id) return *net.name;
    }
    return "?";
  };
  std::vector<Item> items;
  const pcb::PcbBoard& board = staged.board();
  for (const pcb::PcbBoardFeature& f :
       board.features.value_or(std::vector<pcb::PcbBoardFeature>{})) {
    if (const auto* region = std::get_if<pcb::PcbBoardCopperRegion>(&f)) {
      items.push_back({"copper region", layer_name(region->layer_ref), net_name(region->net_ref),
                       disk_radius(region->region)});
    } else if (const auto* path = std::get_if<pcb::PcbBoardCopperPath>(&f)) {
      items.push_back(
          {"copper path", layer_name(path->layer_ref), net_name(path->net_ref), path->geom.width});
    }
  }
  for (const pcb::PcbBoardGraphic& g :
       board.graphics.value_or(std::vector<pcb::PcbBoardGraphic>{})) {
    if (const auto* area = std::get_if<pcb::PcbBoardGraphicArea>(&g)) {
      items.push_back({"area", layer_name(area->layer_ref), "-", disk_radius(area->geom)});
    } else if (const auto* path = std::get_if<pcb::PcbBoardGraphicSweptPath>(&g)) {
      items.push_back({"path", layer_name(path->layer_ref), "-", path->geom.width});
    }
  }
  return items;
}

TEST(LayerListGraphics, BoardGraphicIsDrawnOnEachListedLayer) {
  const std::string circle =
      "(gr_circle (center 10 10) (end 11 10) (stroke (width 0.2) (type solid)) (fill yes) ";
  struct Case {
    std::string name;
    std::string item;
    std::vector<Item> items;  // empty when refused
    std::string error;
  };
  const std::vector<Case> cases = {
      {"copper and mask: the net stays on copper, the margin grows the mask",
       circle + "(layers \"F.Cu\" \"F.Mask\") (solder_mask_margin 0.2) (net \"VCC\") (uuid "
                "\"0f52f196-3150-4361-8077-2f470d6e8574\"))",
       {{"copper region", "F.Cu", "VCC", 1'000'000},
        {"copper path", "F.Cu", "VCC", 200'000},
        {"area", "F.Mask", "-", 1'000'000},
        {"path", "F.Mask", "-", 600'000}},
       "ok"},
      {"listed order, no margin off the mask",
       circle + "(layers \"B.SilkS\" \"F.SilkS\") (solder_mask_margin 0.2) (uuid \"g-2\"))",
       {{"area", "B.SilkS", "-", 1'000'000},
        {"path", "B.SilkS", "-", 200'000},
        {"area", "F.SilkS", "-", 1'000'000},
        {"path", "F.SilkS", "-", 200'000}},
       "ok"},
      {"a margin that shrinks the mask below the stroke stays refused",
       circle + "(layers \"F.Cu\" \"F.Mask\") (solder_mask_margin -0.2) (uuid \"g-3\"))",
       {},
       "board graphic 1 Circle, UUID Some(\"g-3\"), layer Some(\"F.Mask\"): unsupported native "
       "KiCad mapping: graphic solder-mask margin mapping is not implemented"},
      {"a list of no registered layer",
       circle + "(layers \"User.9\") (uuid \"g-4\"))",
       {},
       "unsupported native KiCad mapping: plural graphic layer selection is not mapped"},
      {"an empty list",
       circle + "(layers) (uuid \"g-5\"))",
       {},
       "unsupported native KiCad mapping: plural graphic layer selection is not mapped"},
      {"a list naming the outline layer",
       circle + "(layers \"Edge.Cuts\" \"F.SilkS\") (uuid \"g-6\"))",
       {},
       "unsupported native KiCad mapping: plural graphic layer selection is not mapped"},
      {"an open rectangle of no width is its stroked side",
       "(gr_rect (start 5 5) (end 5 6) (stroke (width 0.2) (type default)) (fill no) "
       "(layer \"F.Cu\") (net \"GND\") (uuid \"g-7\"))",
       {{"copper path", "F.Cu", "GND", 200'000}},
       "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Staged staged(four_layer_board(c.item));
    ASSERT_EQ(staged.error(), "ok");
    staged.then(&stages::routing).then(&stages::zones).then(&stages::artwork);
    ASSERT_EQ(staged.error(), c.error);
    if (!staged.status) continue;
    EXPECT_EQ(board_items(staged), c.items);
    const auto split =
        std::count_if(staged.session.diagnostics.begin(), staged.session.diagnostics.end(),
                      [](const pcb::PcbImportDiagnostic& d) {
                        return d.code == "KICAD_GRAPHIC_LAYER_LIST_SPLIT";
                      });
    EXPECT_EQ(split, c.item.find("(layers") == std::string::npos ? 0 : 1);
  }
}

TEST(LayerListGraphics, SplitIsRecordedAgainstTheSourceItem) {
  Staged staged(four_layer_board(
      "(gr_circle (center 10 10) (end 11 10) (stroke (width 0.2) (type solid)) (fill yes) "
      "(layers \"F.Cu\" \"F.Mask\") (net \"VCC\") (uuid "
      "\"0f52f196-3150-4361-8077-2f470d6e8574\"))"));
  staged.then(&stages::routing).then(&stages::zones).then(&stages::artwork);
  ASSERT_EQ(staged.error(), "ok");
  const auto found = std::find_if(
      staged.session.diagnostics.begin(), staged.session.diagnostics.end(),
      [](const pcb::PcbImportDiagnostic& d) { return d.code == "KICAD_GRAPHIC_LAYER_LIST_SPLIT"; });
  ASSERT_NE(found, staged.session.diagnostics.end());
  EXPECT_EQ(found->to_json(),
            "{\"code\":\"KICAD_GRAPHIC_LAYER_LIST_SPLIT\",\"severity\":\"info\",\"disposition\":"
            "\"recovered\",\"outcome\":\"retained\",\"source_kind\":\"kicad.pcb.gr_circle\","
            "\"message\":\"Graphic on a layer list was imported as one graphic on each of its 2 "
            "listed layers.\",\"source_uuid\":\"0f52f196-3150-4361-8077-2f470d6e8574\",\"owner\":"
            "\"board\",\"layer\":\"F.Cu F.Mask\"}");
}

TEST(LayerListGraphics, FootprintGraphicIsDrawnOnEachListedLayer) {
  const std::string board = four_layer_board(
      "(footprint \"TestPoint:TP\" (layer \"F.Cu\") (uuid "
      "\"5a0c4b32-0000-4000-8000-000000000001\") "
      "(at 20 15)\n"
      "(property \"Reference\" \"TP1\" (at 0 -1.4) (layer \"F.SilkS\") "
      "(uuid \"5a0c4b32-0000-4000-8000-000000000002\") (effects (font (size 1 1) (thickness "
      "0.15))))\n"
      "(property \"Value\" \"TP\" (at 0 1.4) (layer \"F.Fab\") "
      "(uuid \"5a0c4b32-0000-4000-8000-000000000003\") (effects (font (size 1 1) (thickness "
      "0.15))))\n"
      "(fp_circle (center 0 0) (end 0.5 0) (stroke (width 0) (type solid)) (fill yes) "
      "(layers \"F.Cu\" \"F.Mask\") (solder_mask_margin 0.1) "
      "(uuid \"5a0c4b32-0000-4000-8000-000000000004\")))");
  ImportInputs inputs{.board_text = board, .options = {}, .project_text = {}, .model_search = {}};
  auto imported = profiling::import_board_with_stage_timings(inputs, nullptr, nullptr);
  ASSERT_TRUE(imported) << imported.error().to_string();
  ASSERT_TRUE(imported->board.footprints);
  ASSERT_EQ(imported->board.footprints->size(), 1u);
  const pcb::PcbFootprintDefinition& definition = imported->board.footprints->front();
  std::vector<std::pair<std::string, std::int64_t>> got;
  for (const auto& f : definition.features.value_or(decltype(definition.features)::value_type{})) {
    if (const auto* region = std::get_if<pcb::PcbLocalCopperRegion>(&f)) {
      got.emplace_back(std::string(region->layer_key.text()), disk_radius(region->region));
    }
  }
  for (const auto& g : definition.graphics.value_or(decltype(definition.graphics)::value_type{})) {
    std::visit(
        [&](const auto& record) {
          using T = std::decay_t<decltype(record)>;
          if constexpr (std::is_same_v<T, pcb::PcbLocalGraphicSweptPath>) {
            got.emplace_back(std::string(record.layer_key.text()) + " path", record.geom.width);
          } else if constexpr (requires { record.geom; }) {
            if constexpr (std::is_same_v<std::decay_t<decltype(record.geom)>, geom::GeomArea2D>) {
              got.emplace_back(std::string(record.layer_key.text()), disk_radius(record.geom));
            }
          }
        },
        g);
  }
  EXPECT_EQ(
      got,
      (std::vector<std::pair<std::string, std::int64_t>>{
          {"copper.top", 500'000}, {"soldermask.top", 500'000}, {"soldermask.top path", 200'000}}));
}

}  // namespace
}  // namespace kicad_import
