#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/vias.hpp"
#include "data_models/model_ops/pcb/tests/board_fixture.hpp"

namespace pcb::via_authoring {
namespace {

using authoring::testing_board::Board;
using authoring::testing_board::make_board;
using Cat = PcbViaSpanCategory;

std::string error_of(const authoring::AuthoringStatus& status) {
  return status ? std::string("ok") : status.error().to_string();
}
template <class T>
std::string error_of(const AuthoringResult<T>& result) {
  return result ? std::string("ok") : result.error().to_string();
}

constexpr std::string_view kMismatch =
    "via/cut category does not match its physical copper endpoints";

TEST(ViaSpanCheck, CategoryMustMatchTheEndpointsInTheCopperOrder) {
  Board four;
  make_board(four, 4);
  Board two;
  make_board(two, 2);
  struct Case {
    Board* board;
    std::size_t start, stop;
    Cat category;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {&four, 0, 3, Cat::through, "ok"},
      {&four, 3, 0, Cat::through, "ok"},
      {&four, 0, 3, Cat::blind, kMismatch},
      {&four, 0, 1, Cat::blind, "ok"},
      {&four, 2, 3, Cat::blind, "ok"},
      {&four, 0, 1, Cat::through, kMismatch},
      {&four, 1, 2, Cat::buried, "ok"},
      {&four, 1, 2, Cat::blind, kMismatch},
      {&four, 1, 2, Cat::stackedMicro, "ok"},
      {&four, 0, 2, Cat::stackedMicro, kMismatch},
      {&four, 0, 2, Cat::skipMicro, "ok"},
      {&four, 0, 1, Cat::skipMicro, kMismatch},
      {&four, 0, 1, Cat::other, kMismatch},
      {&four, 3, 1, Cat::backdrill, "ok"},
      {&four, 3, 0, Cat::backdrill, kMismatch},
      {&four, 1, 0, Cat::backdrill, kMismatch},
      {&two, 0, 1, Cat::through, "ok"},
      {&two, 0, 1, Cat::blind, kMismatch},
      {&two, 0, 1, Cat::backdrill, kMismatch},
      {&four, 2, 2, Cat::buried,
       "via/cut requires distinct endpoints in an ordered copper stackup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.stop));
    const auto result =
        check_span(c.board->b(), c.board->copper[c.start], c.board->copper[c.stop], c.category);
    EXPECT_EQ(error_of(result), c.expected);
    if (result) {
      EXPECT_EQ(*result, 0u);
    }
  }
  EXPECT_EQ(error_of(check_span(four.b(), four.silkscreen, four.copper[0], Cat::blind)),
            "via/cut endpoint is absent from the physical copper stackup");
}

TEST(ViaSpanCheck, ThePrimaryStackupMustBeUniqueAndItsCopperDistinct) {
  Board board;
  make_board(board, 4);
  const UuidV7 top = board.copper[0];
  const UuidV7 bottom = board.copper[3];
  PcbConstruction& c = board.b().board.construction;
  // A stackup layer whose logical layer is not copper never enters the order.
  c.stackup_registry->front().layers->push_back(
      {.id = board.allocator.next(), .layer_ref = board.silkscreen});
  EXPECT_EQ(error_of(check_span(board.b(), top, bottom, Cat::through)), "ok");

  c.stackup_registry->push_back({.id = board.allocator.next(), .stackup_key = "stackup.main"});
  EXPECT_EQ(error_of(check_span(board.b(), top, bottom, Cat::through)),
            "via/cut requires one resolved primary stackup");
  c.primary_stackup_key.reset();
  EXPECT_EQ(error_of(check_span(board.b(), top, bottom, Cat::through)),
            "via/cut requires one resolved primary stackup");
  c.stackup_registry->pop_back();
  EXPECT_EQ(error_of(check_span(board.b(), top, bottom, Cat::through)), "ok");

  c.stackup_registry->front().layers->push_back(
      {.id = board.allocator.next(), .layer_ref = board.copper[1]});
  EXPECT_EQ(error_of(check_span(board.b(), top, bottom, Cat::through)),
            "via/cut requires distinct endpoints in an ordered copper stackup");
}

TEST(GovernedCopperSelectors, ThroughViasUseCopperAllOthersTheirSpanInStackupOrder) {
  Board board;
  make_board(board, 6);
  const auto through =
      governed_copper_selectors(board.b(), board.copper[5], board.copper[0], Cat::through);
  ASSERT_TRUE(through);
  ASSERT_EQ(through->size(), 1u);
  EXPECT_EQ((*through)[0].text(), "copper.all");
  for (const auto& [start, stop] : {std::pair{0, 2}, std::pair{2, 0}}) {
    const auto blind =
        governed_copper_selectors(board.b(), board.copper[start], board.copper[stop], Cat::blind);
    ASSERT_TRUE(blind);
    std::vector<std::string> keys;
    for (const auto& key : *blind) keys.push_back(key.text());
    EXPECT_EQ(keys, (std::vector<std::string>{"copper.top", "copper.inner.1", "copper.inner.2"}));
  }
  EXPECT_EQ(
      error_of(governed_copper_selectors(board.b(), board.silkscreen, board.copper[1], Cat::blind)),
      "via endpoint is absent from the physical copper stackup");
  EXPECT_EQ(
      error_of(governed_copper_selectors(board.b(), board.copper[0], board.copper[1], Cat::buried)),
      kMismatch);
}

PcbPadstackLayer land(std::string key) {
  return PcbPadstackLand{.area = geom::GeomDisk2D{.center = {}, .radius = 5},
                         .layer_key = *PcbPadstackLayerKey::check_pattern(key)};
}
PcbPadstackLayer no_land(std::string key) {
  return PcbPadstackNoLand{.layer_key = *PcbPadstackLayerKey::check_pattern(key)};
}

TEST(RecipeLands, EverySelectorResolvesInsideTheSpanAndOneIsALand) {
  Board four;
  make_board(four, 4);
  Board two;
  make_board(two, 2);
  constexpr std::string_view kOutside =
      "via land selector must resolve entirely inside its physical span";
  struct Case {
    Board* board;
    std::size_t start, stop;
    std::vector<PcbPadstackLayer> layers;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {&four, 0, 3, {land("copper.inner.all")}, "ok"},
      {&four, 0, 3, {land("copper.all")}, "ok"},
      {&four, 0, 1, {land("copper.inner.all")}, kOutside},
      {&two, 0, 1, {land("copper.inner.all")}, kOutside},
      {&four, 0, 1, {land("copper.top"), land("copper.inner.1")}, "ok"},
      {&four, 0, 1, {land("copper.top"), land("copper.inner.2")}, kOutside},
      {&four, 0, 1, {land("copper.top"), no_land("copper.bottom")}, kOutside},
      {&four,
       0,
       3,
       {no_land("copper.top")},
       "via recipe requires at least one positive copper land"},
      {&four, 0, 3, {}, "via recipe requires at least one positive copper land"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    EXPECT_EQ(error_of(check_recipe_lands(c.board->b(), c.layers, c.board->copper[c.start],
                                          c.board->copper[c.stop])),
              c.expected);
  }
}

PcbPadstackOuterLayer policy(PcbSurfaceSide side, PcbSurfaceMode mask = PcbSurfaceMode::manual,
                             bool covering = false) {
  PcbPadstackOuterLayer p{.mask_mode = mask, .side = side};
  if (covering) p.has_covering = true;
  return p;
}

PcbViaTreatment treatment(PcbIpc4761ViaClassification type,
                          std::vector<PcbViaTreatmentFeature> features) {
  return {.features = std::move(features), .ipc4761_type = type};
}

TEST(SurfacePoliciesAndTreatment, SidesClassificationOverlapAndAgreement) {
  using S = PcbSurfaceSide;
  using C = PcbIpc4761ViaClassification;
  using M = PcbSurfaceMode;
  const auto tent = [](S side) { return PcbViaTreatmentFeature(PcbViaTenting{.side = side}); };
  struct Case {
    std::vector<PcbPadstackOuterLayer> policies;
    std::optional<PcbViaTreatment> treatment;
    std::string_view expected;
  };
  PcbPadstackOuterLayer bad_ratio = policy(S::bottom);
  bad_ratio.solder_paste_margin_ratio = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {{policy(S::top), policy(S::bottom)}, std::nullopt, "ok"},
      {{policy(S::top), policy(S::top)},
       std::nullopt,
       "via surface policies require unique exact top/bottom sides"},
      {{policy(S::both)},
       std::nullopt,
       "via surface policies require unique exact top/bottom sides"},
      {{policy(S::top), bad_ratio}, std::nullopt, "via paste margin ratio must be finite"},
      {{}, treatment(C::unknownClassification, {}), "ok"},
      {{policy(S::top, M::tented), policy(S::bottom, M::tented)},
       treatment(C::ia, {tent(S::both)}),
       "via treatment classification contradicts features"},
      {{policy(S::top, M::tented), policy(S::bottom, M::tented)},
       treatment(C::ib, {tent(S::both)}),
       "ok"},
      {{policy(S::top, M::tented)},
       treatment(C::custom, {tent(S::top), tent(S::both)}),
       "overlapping via treatment feature sides"},
      {{},
       treatment(C::custom, {PcbViaFilling{}, PcbViaFilling{}}),
       "overlapping via treatment feature sides"},
      {{policy(S::top, M::opening)},
       treatment(C::ia, {tent(S::top)}),
       "via treatment requires matching surface policy"},
      {{policy(S::bottom, M::tented)},
       treatment(C::ia, {tent(S::top)}),
       "via treatment requires matching surface policy"},
      {{policy(S::top, M::tented, true)},
       treatment(C::iia, {tent(S::top), PcbViaCovering{.side = S::top}}),
       "ok"},
      {{policy(S::top, M::tented)},
       treatment(C::iia, {tent(S::top), PcbViaCovering{.side = S::top}}),
       "via treatment requires matching surface policy"},
      {{}, treatment(C::v, {PcbViaFilling{}}), "ok"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(error_of(check_surface_policies_and_treatment(cases[i].policies, cases[i].treatment)),
              cases[i].expected);
  }
}

TEST(SurfacePolicySpan, APolicyNeedsItsOuterLayerAsAnEndpoint) {
  Board board;
  make_board(board, 4);
  const auto check = [&](std::vector<PcbPadstackOuterLayer> policies, std::size_t start,
                         std::size_t stop) {
    return error_of(
        check_surface_policy_span(board.b(), policies, board.copper[start], board.copper[stop]));
  };
  constexpr std::string_view kOutside = "via surface policy is outside its physical span";
  EXPECT_EQ(check({policy(PcbSurfaceSide::top), policy(PcbSurfaceSide::bottom)}, 0, 3), "ok");
  EXPECT_EQ(check({policy(PcbSurfaceSide::top)}, 0, 1), "ok");
  EXPECT_EQ(check({policy(PcbSurfaceSide::bottom)}, 0, 1), kOutside);
  EXPECT_EQ(check({policy(PcbSurfaceSide::both)}, 0, 3), kOutside);
  EXPECT_EQ(check({}, 1, 2), "ok");
}

TEST(AdvancedDrillOperations, DimensionsLayersAndBackdrillSpans) {
  Board board;
  make_board(board, 4);
  const std::vector<UuidV7>& cu = board.copper;
  const auto backdrill = [&](std::size_t start, std::size_t stop) {
    return PcbBoardHoleOperation{.operation_kind = PcbHoleOperationKind::backdrill,
                                 .start_layer_ref = cu[start],
                                 .stop_layer_ref = cu[stop]};
  };
  const auto run = [&](PcbBoardHoleOperation op) {
    return check_advanced_drill_operations(board.b(), {std::move(op)}, cu[0], cu[3]);
  };
  PcbBoardHoleOperation counterbore{.dia_nm = 0,
                                    .operation_kind = PcbHoleOperationKind::counterbore};
  EXPECT_EQ(error_of(run(counterbore)), "advanced drill operation has invalid dimensions");
  counterbore.dia_nm = 5;
  counterbore.oversize_nm = 0;
  const auto plain = run(counterbore);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(std::holds_alternative<authoring::NoViaSpan>((*plain)[0].span));

  PcbBoardHoleOperation foreign = backdrill(3, 1);
  foreign.stop_layer_ref = board.allocator.next();
  EXPECT_EQ(error_of(run(foreign)), "layer " + foreign.stop_layer_ref->format_lower_hyphenated() +
                                        " is not registered in this construction");
  PcbBoardHoleOperation no_stop = backdrill(3, 1);
  no_stop.stop_layer_ref.reset();
  EXPECT_EQ(error_of(run(no_stop)), "backdrill operation requires start and stop layers");
  EXPECT_EQ(error_of(run(backdrill(1, 2))), "backdrill must start at an outer copper layer");
  PcbBoardHoleOperation wrong_side = backdrill(0, 2);
  wrong_side.side = PcbLayerSide::bottom;
  EXPECT_EQ(error_of(run(wrong_side)), "backdrill side contradicts its outer start layer");
  EXPECT_EQ(error_of(run(backdrill(3, 0))), kMismatch);
  EXPECT_EQ(error_of(check_advanced_drill_operations(board.b(), {backdrill(3, 2)}, cu[0], cu[1])),
            "backdrill must start at an outer endpoint reached by its owning hole");
  EXPECT_EQ(error_of(check_advanced_drill_operations(board.b(), {backdrill(0, 2)}, cu[0], cu[1])),
            "backdrill stop must lie inside its owning hole interval");
  EXPECT_EQ(error_of(check_advanced_drill_operations(board.b(), {backdrill(0, 1)}, board.silkscreen,
                                                     cu[1])),
            "owning hole start is absent from the physical copper stackup");

  // No span yet: derived; one in the same direction: reused; two: ambiguous.
  const auto fresh = run(backdrill(3, 1));
  ASSERT_TRUE(fresh);
  const auto* derived = std::get_if<authoring::BackdrillViaSpan>(&(*fresh)[0].span);
  ASSERT_TRUE(derived);
  EXPECT_EQ(*derived, (authoring::BackdrillViaSpan{0, cu[3], cu[1]}));
  auto& spans = board.stackup().via_spans.emplace();
  spans.push_back({.id = board.allocator.next(),
                   .span_type = Cat::backdrill,
                   .start_layer_ref = cu[1],
                   .stop_layer_ref = cu[3]});
  EXPECT_TRUE(std::holds_alternative<authoring::BackdrillViaSpan>((*run(backdrill(3, 1)))[0].span));
  spans.push_back({.id = board.allocator.next(),
                   .span_type = Cat::backdrill,
                   .start_layer_ref = cu[3],
                   .stop_layer_ref = cu[1]});
  const auto reused = run(backdrill(3, 1));
  ASSERT_TRUE(reused);
  EXPECT_EQ(std::get<authoring::ExistingViaSpan>((*reused)[0].span).span, spans.back().id);
  spans.push_back(spans.back());
  EXPECT_EQ(error_of(run(backdrill(3, 1))), "backdrill span is ambiguous for its endpoints");
}

TEST(ViaCut, ADrillCutCarriesItsKeyProcessDiameterAndSpan) {
  authoring::UuidV7Allocator allocator;
  const UuidV7 top = allocator.next();
  const UuidV7 bottom = allocator.next();
  const PcbBoardPadstackCut cut =
      make_via_cut(authoring::DrillCutRequest{.process = PcbHoleProcess::laser, .dia_nm = 300000},
                   "cut.k1", top, bottom);
  const auto& drill = std::get<PcbBoardDrillCut>(cut);
  EXPECT_EQ(drill.cut_key.text(), "cut.k1");
  EXPECT_EQ(drill.dia_nm, 300000);
  EXPECT_EQ(drill.process, PcbHoleProcess::laser);
  EXPECT_EQ(drill.start_layer_ref, top);
  EXPECT_EQ(drill.stop_layer_ref, bottom);
  EXPECT_FALSE(drill.plus_tol_nm || drill.minus_tol_nm || drill.advanced_drill_operations);
}

TEST(CappingSideNames, OneNamePerCappingFeatureInListOrder) {
  const std::vector<PcbViaTreatmentFeature> first = {PcbViaCapping{.side = PcbSurfaceSide::both},
                                                     PcbViaTenting{.side = PcbSurfaceSide::top}};
  const std::vector<PcbViaTreatmentFeature> second = {PcbViaCapping{.side = PcbSurfaceSide::top},
                                                      PcbViaFilling{}};
  const std::vector<const std::vector<PcbViaTreatmentFeature>*> lists = {&first, &second};
  EXPECT_EQ(capping_side_names(lists), (std::vector<std::string>{"both", "top"}));
}

}  // namespace
}  // namespace pcb::via_authoring
