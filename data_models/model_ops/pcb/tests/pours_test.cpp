#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/unicode_space.hpp"
#include "data_models/model_ops/pcb/authoring/pours.hpp"
#include "data_models/model_ops/pcb/tests/board_fixture.hpp"

namespace pcb::pours {
namespace {

using authoring::testing_board::Board;
using authoring::testing_board::make_board;

geom::GeomArea2D square(std::int64_t x0, std::int64_t size) {
  geom::GeomRing2D ring{
      .points = {{x0, 0}, {x0 + size, 0}, {x0 + size, size}, {x0, size}},
      .segs = std::vector<geom::GeomPathSegment2D>(4, geom::GeomPathSegmentLine{})};
  return geom::GeomPlanarRegion{.holes = std::nullopt, .outer = std::move(ring)};
}

struct Pours : testing::Test {
  Board board;
  void SetUp() override { make_board(board, 2, {"GND", "VCC"}); }
  UuidV7 pour(std::size_t copper, std::optional<std::size_t> net) {
    auto id =
        add_copper_pour(board.b(), {.layer_ref = board.copper[copper],
                                    .net_ref = net ? std::optional(board.nets[*net]) : std::nullopt,
                                    .boundary = square(0, 100)});
    EXPECT_TRUE(id) << id.error().to_string();
    return *id;
  }
  UuidV7 cutout(std::size_t copper, std::vector<UuidV7> affected) {
    const UuidV7 id = board.allocator.next();
    board.b().board.features->push_back(
        PcbBoardCopperPourCutout{.affected_pour_refs = std::move(affected),
                                 .id = id,
                                 .layer_ref = board.copper[copper],
                                 .region = square(10, 5)});
    return id;
  }
  PourFragmentRequest fragment(std::size_t copper, std::optional<std::size_t> net) {
    return {.geom = square(20, 10),
            .layer_ref = board.copper[copper],
            .net_ref = net ? std::optional(board.nets[*net]) : std::nullopt};
  }
  std::string realize(std::vector<PourInput> inputs, std::vector<PourFragmentRequest> fragments,
                      std::string gen_key = "kicad.polygon_pour") {
    auto id = realize_pour(board.b(), {.inputs = std::move(inputs),
                                       .gen_key = std::move(gen_key),
                                       .generator_version = "a0",
                                       .fragments = std::move(fragments)});
    return id ? std::string("ok") : id.error().to_string();
  }
};

TEST_F(Pours, APourNeedsACopperLayerARegisteredNetAndAValidBoundary) {
  const auto refusal = [&](CopperPourRequest request) {
    auto id = add_copper_pour(board.b(), std::move(request));
    return id ? std::string("ok") : id.error().to_string();
  };
  EXPECT_EQ(refusal({.layer_ref = board.silkscreen, .boundary = square(0, 5)}),
            "layer " + board.silkscreen.format_lower_hyphenated() +
                " is not a copper layer on this board");
  const UuidV7 stranger = board.allocator.next();
  EXPECT_EQ(refusal({.layer_ref = board.copper[0], .net_ref = stranger, .boundary = square(0, 5)}),
            "net " + stranger.format_lower_hyphenated() + " is not registered on this board");
  geom::GeomArea2D flat = square(0, 5);
  std::get<geom::GeomPlanarRegion>(flat).outer.points[2] = {5, 0};
  EXPECT_EQ(refusal({.layer_ref = board.copper[0], .boundary = flat}), "invalid copper area");
  EXPECT_FALSE(board.b().board.features);

  const UuidV7 id = pour(1, 0);
  const auto& record = std::get<PcbBoardCopperPour>(board.b().board.features->back());
  EXPECT_EQ(record.id, id);
  EXPECT_EQ(record.owner_type, "board");
  EXPECT_EQ(record.net_ref, board.nets[0]);
  EXPECT_FALSE(record.owner_ref || record.spec_refs);
}

TEST_F(Pours, RealizationRefusalsInTheirOrder) {
  const UuidV7 a = pour(0, 0);
  const UuidV7 netless = pour(0, std::nullopt);
  const UuidV7 other_layer = pour(1, 0);
  const UuidV7 later = pour(0, 0);
  const UuidV7 cut_a = cutout(0, {a});
  const UuidV7 cut_later = cutout(0, {later});
  const UuidV7 cut_free = cutout(0, {});
  const UuidV7 cut_bottom = cutout(1, {});
  using K = PourInputKind;
  struct Case {
    std::vector<PourInput> inputs;
    std::vector<PourFragmentRequest> fragments;
    std::string gen_key;
    std::string expected;
  };
  const std::string primary = "pour realization requires generator identity and a primary pour";
  const std::string share = "pour realization inputs must share layer and net";
  const std::vector<Case> cases = {
      {{{K::pour, a}}, {}, " \t\u3000", primary},
      {{}, {}, "kicad.polygon_pour", primary},
      {{{K::cutout, cut_a}, {K::pour, a}}, {}, "kicad.polygon_pour", primary},
      {{{K::pour, a}, {K::pour, a}}, {}, "kicad.polygon_pour", "duplicate pour realization input"},
      {{{K::pour, a}, {K::cutout, later}},
       {},
       "kicad.polygon_pour",
       "pour realization input does not resolve with its declared kind"},
      {{{K::pour, a}, {K::pour, board.allocator.next()}},
       {},
       "kicad.polygon_pour",
       "pour realization input does not resolve with its declared kind"},
      {{{K::pour, a}, {K::cutout, cut_later}},
       {},
       "kicad.polygon_pour",
       "cutout does not affect any input pour"},
      {{{K::pour, a}, {K::cutout, cut_later}, {K::pour, later}}, {}, "kicad.polygon_pour", "ok"},
      {{{K::pour, a}, {K::cutout, cut_free}}, {}, "kicad.polygon_pour", "ok"},
      {{{K::pour, a}, {K::pour, netless}}, {}, "kicad.polygon_pour", share},
      {{{K::pour, netless}, {K::pour, a}}, {}, "kicad.polygon_pour", share},
      {{{K::pour, a}, {K::pour, other_layer}}, {}, "kicad.polygon_pour", share},
      {{{K::pour, a}, {K::cutout, cut_bottom}}, {}, "kicad.polygon_pour", share},
      {{{K::pour, netless}},
       {fragment(0, 0)},
       "kicad.polygon_pour",
       "pour fragment layer/net disagrees with its inputs"},
      {{{K::pour, a}},
       {fragment(0, 1)},
       "kicad.polygon_pour",
       "pour fragment layer/net disagrees with its inputs"},
      {{{K::pour, a}},
       {fragment(1, 0)},
       "kicad.polygon_pour",
       "pour fragment layer/net disagrees with its inputs"},
      {{{K::pour, netless}}, {fragment(0, std::nullopt)}, "kicad.polygon_pour", "ok"},
      {{{K::pour, a}}, {fragment(0, std::nullopt), fragment(0, 0)}, "kicad.polygon_pour", "ok"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::size_t before =
        board.b().board.realizations ? board.b().board.realizations->size() : 0;
    EXPECT_EQ(realize(cases[i].inputs, cases[i].fragments, cases[i].gen_key), cases[i].expected);
    const std::size_t after =
        board.b().board.realizations ? board.b().board.realizations->size() : 0;
    EXPECT_EQ(after - before, cases[i].expected == "ok" ? 1u : 0u);
  }
  PourFragmentRequest bad = fragment(0, 0);
  std::get<geom::GeomPlanarRegion>(bad.geom).outer.points.resize(1);
  EXPECT_EQ(realize({{K::pour, a}}, {bad}), "invalid copper area");
}

TEST_F(Pours, ARealizationListsItsInputsInOrderAndKeepsFragmentEvidence) {
  const UuidV7 a = pour(0, 0);
  const UuidV7 b = pour(0, 0);
  PourFragmentRequest first = fragment(0, 0);
  first.metadata = JsonMap{{"island", base::JsonValue::boolean(true)}};
  ASSERT_EQ(realize({{PourInputKind::pour, b}, {PourInputKind::pour, a}}, {first, fragment(0, 0)}),
            "ok");
  const PcbBoardRealization& r = board.b().board.realizations->back();
  EXPECT_EQ(r.input_refs, (std::vector<UuidV7>{b, a}));
  EXPECT_EQ(r.gen_key, "kicad.polygon_pour");
  EXPECT_EQ(r.generator_version, "a0");
  EXPECT_FALSE(r.input_fingerprint || r.presented_text);
  ASSERT_EQ(r.geom->size(), 2u);
  const auto& fill = std::get<PcbBoardCopperAreaFragment>((*r.geom)[0]);
  EXPECT_EQ(fill.purpose, PcbRealizationPurpose::pour);
  EXPECT_EQ(fill.coord_frame, PcbRealizationFrame::board);
  EXPECT_EQ(fill.metadata, first.metadata);
  EXPECT_LT(r.id, fill.id);
  EXPECT_LT(fill.id, std::get<PcbBoardCopperAreaFragment>((*r.geom)[1]).id);

  ASSERT_EQ(realize({{PourInputKind::pour, a}}, {}), "ok");
  ASSERT_TRUE(board.b().board.realizations->back().geom);
  EXPECT_TRUE(board.b().board.realizations->back().geom->empty());
}

TEST(BlankText, OnlyUnicodeWhiteSpaceIsBlank) {
  for (const std::string text : {"", " ", "\t\n\r\v\f", "\u00a0\u2003\u3000", "\u0085"}) {
    EXPECT_TRUE(base::is_blank(text)) << text;
  }
  for (const std::string text : {" a ", "\u200b", "\xc2", "x"}) {
    EXPECT_FALSE(base::is_blank(text)) << text;
  }
}

}  // namespace
}  // namespace pcb::pours
