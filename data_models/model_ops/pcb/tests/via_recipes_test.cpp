#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/via_recipes.hpp"
#include "data_models/model_ops/pcb/tests/board_fixture.hpp"

namespace pcb::authoring {
namespace {

using testing_board::Board;
using testing_board::make_board;
using Cat = PcbViaSpanCategory;

TEST(PadstackKey, TheSmallestNumberNoPadstackUses) {
  const auto keys = [](std::vector<std::string> taken) {
    std::vector<PcbBoardPadstack> padstacks;
    for (std::string& key : taken) padstacks.push_back({.key = std::move(key)});
    return next_padstack_key(padstacks);
  };
  EXPECT_EQ(keys({}), "padstack.p1");
  EXPECT_EQ(keys({"padstack.p1", "padstack.p2"}), "padstack.p3");
  EXPECT_EQ(keys({"padstack.p3", "padstack.p1"}), "padstack.p2");
  EXPECT_EQ(keys({"padstack.p01", "other"}), "padstack.p1");
}

struct ViaRecipes : testing::Test {
  Board board;
  std::optional<ViaAuthoring> vias;
  void SetUp() override {
    make_board(board, 4, {"GND"});
    vias.emplace(board.b());
  }
  ViaRecipeKey key(std::size_t start, std::size_t stop, Cat category, std::int64_t land = 600000,
                   std::int64_t drill = 300000) {
    return {.start_layer_ref = board.copper[start],
            .stop_layer_ref = board.copper[stop],
            .land_diameter_nm = land,
            .drill_diameter_nm = drill,
            .category = category};
  }
  std::string refusal(const ViaRecipeKey& k) {
    auto recipe = vias->create_recipe(k, {}, std::nullopt);
    return recipe ? std::string("ok") : recipe.error().to_string();
  }
  const PcbBoardPadstack& padstack(const ViaRecipe& recipe) {
    for (const PcbBoardPadstack& p : *board.b().board.padstacks) {
      if (p.id == recipe.padstack_id) return p;
    }
    throw std::logic_error("padstack");
  }
};

TEST_F(ViaRecipes, ARecipeHoldsLandsOnTheGovernedSelectorsAndADrillCut) {
  const auto through = vias->create_recipe(key(0, 3, Cat::through, 451, 300), {}, std::nullopt);
  ASSERT_TRUE(through) << through.error().to_string();
  const PcbBoardPadstack& p = padstack(*through);
  EXPECT_EQ(p.key, "padstack.p1");
  EXPECT_EQ(p.plating, PcbHolePlating::plated);
  EXPECT_FALSE(p.outer_layers);
  ASSERT_EQ(p.layers->size(), 1u);
  const auto& land = std::get<PcbPadstackLand>(p.layers->front());
  EXPECT_EQ(land.layer_key.text(), "copper.all");
  EXPECT_EQ(std::get<geom::GeomDisk2D>(land.area).radius, 226);
  const auto& cut = std::get<PcbBoardDrillCut>(p.cuts->front());
  EXPECT_EQ(cut.cut_key.text(), "cut.k1");
  EXPECT_EQ(cut.dia_nm, 300);
  EXPECT_EQ(cut.start_layer_ref, board.copper[0]);
  EXPECT_EQ(cut.stop_layer_ref, board.copper[3]);
  const PcbViaSpan& span = board.stackup().via_spans->front();
  EXPECT_EQ(span.id, through->via_span_id);
  EXPECT_EQ(span.span_type, Cat::through);
  // Identities in their order: span, padstack, via stack, lands.
  EXPECT_LT(span.id, p.id);
  EXPECT_LT(p.id, through->via_stack_id);
  EXPECT_LT(through->via_stack_id, land.id);

  const auto blind = vias->create_recipe(key(0, 1, Cat::blind), {}, std::nullopt);
  ASSERT_TRUE(blind);
  std::vector<std::string> keys;
  for (const auto& layer : *padstack(*blind).layers) {
    keys.push_back(std::get<PcbPadstackLand>(layer).layer_key.text());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"copper.top", "copper.inner.1"}));
  EXPECT_EQ(padstack(*blind).key, "padstack.p2");
}

TEST_F(ViaRecipes, RefusalsOfDrillCategorySpanAndLands) {
  constexpr std::string_view kDrill = "via land diameter must exceed its positive drill diameter";
  EXPECT_EQ(refusal(key(0, 3, Cat::through, 300000, 300000)), kDrill);
  EXPECT_EQ(refusal(key(0, 3, Cat::through, 300000, 0)), kDrill);
  EXPECT_EQ(refusal(key(0, 3, Cat::blind)),
            "via/cut category does not match its physical copper endpoints");
  EXPECT_EQ(refusal(key(3, 1, Cat::backdrill)),
            "primary via category must describe a conductive span");
  EXPECT_FALSE(board.b().board.padstacks);
  EXPECT_FALSE(board.stackup().via_spans);
}

TEST_F(ViaRecipes, SpansAreReusedOnlyInTheSameDirectionAndMustBeUnambiguous) {
  auto& spans = board.stackup().via_spans.emplace();
  spans.push_back({.id = board.allocator.next(),
                   .span_type = Cat::blind,
                   .start_layer_ref = board.copper[1],
                   .stop_layer_ref = board.copper[0]});
  const auto forward = vias->create_recipe(key(0, 1, Cat::blind), {}, std::nullopt);
  ASSERT_TRUE(forward);
  EXPECT_EQ(spans.size(), 2u);
  EXPECT_EQ(forward->via_span_id, spans.back().id);
  // A second recipe of the same span (another drill) reuses it.
  const auto other_drill =
      vias->create_recipe(key(0, 1, Cat::blind, 600000, 200000), {}, std::nullopt);
  ASSERT_TRUE(other_drill);
  EXPECT_EQ(other_drill->via_span_id, forward->via_span_id);
  EXPECT_NE(other_drill->padstack_id, forward->padstack_id);
  spans.push_back(spans.back());
  EXPECT_EQ(refusal(key(0, 1, Cat::blind, 500000)),
            "via span is ambiguous for its endpoints and category");
}

TEST_F(ViaRecipes, PlacementAndHoleAttachment) {
  const auto recipe = vias->create_recipe(key(0, 3, Cat::through), {}, std::nullopt);
  ASSERT_TRUE(recipe);
  const geom::Coordinate2D at{1500000, -2000000};
  const auto via = vias->place_via(*recipe, at, board.nets[0],
                                   JsonMap{{"source_cad", base::JsonValue::string("kicad")}});
  ASSERT_TRUE(via);
  ASSERT_TRUE(vias->attach_hole(*via, board.copper[3], board.copper[0], at, 150000,
                                PcbHoleProcess::mechanical));
  const PcbBoardVia& record = board.b().board.vias->front();
  EXPECT_EQ(record.via_stack_ref, recipe->via_stack_id);
  EXPECT_EQ(record.owner_type, "board");
  EXPECT_EQ(record.net_ref, board.nets[0]);
  const PcbBoardHole& hole = board.b().board.holes->front();
  EXPECT_EQ(record.hole_ref, hole.id);
  EXPECT_EQ(hole.owner_ref, record.id);
  EXPECT_EQ(hole.owner_type, "via");
  EXPECT_EQ(hole.position, at);
  EXPECT_EQ(std::get<PcbRoundHoleProfile>(hole.profile).geom.radius, 150000);
  EXPECT_EQ(hole.rot_deg, 0.0);

  const auto error = [](const AuthoringStatus& status) {
    return status ? std::string("ok") : status.error().to_string();
  };
  EXPECT_EQ(error(vias->attach_hole(*via, board.copper[0], board.copper[3], at, 1,
                                    PcbHoleProcess::mechanical)),
            "via already has an attached hole");
  const auto second = vias->place_via(*recipe, at, std::nullopt, std::nullopt);
  EXPECT_EQ(error(vias->attach_hole(*second, board.copper[0], board.copper[1], at, 1,
                                    PcbHoleProcess::mechanical)),
            "via hole endpoints must match the owning via span");
  EXPECT_EQ(error(vias->attach_hole({second->id, board.allocator.next()}, board.copper[0],
                                    board.copper[3], at, 1, PcbHoleProcess::mechanical)),
            "via does not belong to this board");
  EXPECT_EQ(error(vias->attach_hole({board.allocator.next(), board.b().board_id()}, board.copper[0],
                                    board.copper[3], at, 1, PcbHoleProcess::mechanical)),
            "via does not resolve on this board");

  ViaRecipe foreign = *recipe;
  foreign.board_id = board.allocator.next();
  const auto placed = vias->place_via(foreign, at, std::nullopt, std::nullopt);
  EXPECT_EQ(placed.error().to_string(), "via recipe does not belong to this board");
  foreign = *recipe;
  foreign.padstack_id = board.allocator.next();
  EXPECT_EQ(vias->place_via(foreign, at, std::nullopt, std::nullopt).error().to_string(),
            "via recipe does not belong to this board");
  const UuidV7 stranger = board.allocator.next();
  EXPECT_EQ(vias->place_via(*recipe, at, stranger, std::nullopt).error().to_string(),
            "net " + stranger.format_lower_hyphenated() + " is not registered on this board");
}

}  // namespace
}  // namespace pcb::authoring
