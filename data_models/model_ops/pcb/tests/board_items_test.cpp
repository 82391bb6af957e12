#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/model_ops/pcb/authoring/components.hpp"

namespace pcb::authoring {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

template <class T>
std::string outcome(const AuthoringResult<T>& result) {
  return result ? "ok" : result.error().to_string();
}

struct Board {
  UuidV7Allocator allocator;
  UuidV7 copper = allocator.next();
  UuidV7 silk = allocator.next();
  UuidV7 net = allocator.next();
  PcbBoardBuilder builder{PcbBoard{.id = allocator.next()}, copper, copper, allocator};
  Board() {
    builder.board.construction.layer_registry = std::vector<PcbLayerDefinition>{
        {.family = PcbLayerFamily::copper,
         .id = copper,
         .layer_key = *PcbLayerKey::check_pattern("copper.top")},
        {.family = PcbLayerFamily::silkscreen,
         .id = silk,
         .layer_key = *PcbLayerKey::check_pattern("silkscreen.top")}};
    builder.append_net(PcbNet{.id = net, .name = "N"});
  }
};

geom::GeomPath2D segment(std::int64_t length) {
  return {.points = {{0, 0}, {length, 0}}, .segs = {geom::GeomPathSegmentLine{}}};
}

TEST(RouteAuthoring, LayerNetWidthThenGeometry) {
  Board b;
  const UuidV7 stranger = b.allocator.next();
  struct Case {
    CopperPathRequest request;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{.layer = b.silk, .path = segment(10), .width_nm = 5},
       "layer " + b.silk.format_lower_hyphenated() + " is not a copper layer on this board"},
      {{.layer = stranger, .path = segment(10), .width_nm = 5},
       "layer " + stranger.format_lower_hyphenated() + " is not a copper layer on this board"},
      {{.layer = b.copper, .net = stranger, .path = segment(10), .width_nm = 5},
       "net " + stranger.format_lower_hyphenated() + " is not registered on this board"},
      {{.layer = b.copper, .path = segment(0), .width_nm = 0}, "route width must be positive"},
      {{.layer = b.copper, .path = segment(0), .width_nm = 5}, "invalid route path"},
      {{.layer = b.copper, .net = b.net, .path = segment(10), .width_nm = 5}, "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(add_copper_path(b.builder, c.request)), c.expected);
  ASSERT_EQ(b.builder.board.features->size(), 1u);
  EXPECT_FALSE(std::get<PcbBoardCopperPath>(b.builder.board.features->front()).owner_type);

  const geom::GeomArc2D arc{
      .center = {}, .rx = 100, .ry = 100, .start_angle = 0, .sweep_angle = 90};
  geom::GeomArc2D flat = arc;
  flat.sweep_angle = 0;
  EXPECT_EQ(outcome(add_copper_arc(b.builder, {.layer = b.copper, .arc = flat, .width_nm = 1})),
            "invalid route arc");
  ASSERT_TRUE(add_copper_arc(b.builder, {.layer = b.copper, .arc = arc, .width_nm = 1}));
  EXPECT_EQ(std::get<PcbBoardCopperArc>(b.builder.board.features->back()).owner_type, "board");

  EXPECT_EQ(
      outcome(add_copper_region(
          b.builder, {.layer = b.copper, .area = geom::GeomDisk2D{.center = {}, .radius = 0}})),
      "invalid copper area");
  ASSERT_TRUE(add_copper_region(
      b.builder, {.layer = b.copper, .area = geom::GeomDisk2D{.center = {}, .radius = 5}}));
  EXPECT_EQ(std::get<PcbBoardCopperRegion>(b.builder.board.features->back()).owner_type, "board");
}

TEST(GraphicAuthoring, AnyRegisteredLayerAndAValidArea) {
  Board b;
  const geom::GeomArea2D disk = geom::GeomDisk2D{.center = {}, .radius = 5};
  EXPECT_EQ(outcome(add_board_graphic_area(b.builder, {.layer = b.silk, .area = disk})), "ok");
  EXPECT_EQ(outcome(add_board_graphic_area(b.builder, {.layer = b.allocator.next(), .area = disk})),
            "graphic layer does not resolve on this board");
  EXPECT_EQ(outcome(add_board_graphic_area(
                b.builder, {.layer = b.silk, .area = geom::GeomDisk2D{.center = {}, .radius = 0}})),
            "invalid graphic area");
  EXPECT_TRUE(is_copper_layer_key("copper.inner.12"));
  for (const char* key : {"copper.inner.0", "copper.inner.01", "copper.inner.+1", "copper.all",
                          "copper.inner.", "silkscreen.top"}) {
    EXPECT_FALSE(is_copper_layer_key(key)) << key;
  }
}

TEST(TextAuthoring, BoardAndFootprintBindings) {
  Board b;
  PcbFootprintDefinition definition{.id = b.allocator.next()};
  ASSERT_TRUE(register_footprint_definition(b.builder, definition));
  const UuidV7 component = *register_component(b.builder, {.footprint_ref = definition.id});
  (*b.builder.board.components)[0].field_display = std::vector<PcbComponentFieldDisplay>{
      {.kind = PcbComponentFieldKind::refdes, .visibility = PcbFieldVisibility::hidden}};

  struct Case {
    PcbTextBinding binding;
    double rot;
    std::string board;
    std::string footprint;
  };
  const std::vector<Case> cases = {
      {PcbUserTextBinding{.value = "x"}, 0, "ok", "ok"},
      {PcbDesignatorBinding{.comp_ref = component}, 0, "ok",
       "reusable-footprint text cannot bind to a board component or design parameter"},
      {PcbValueBinding{.comp_ref = component}, 0,
       "component-bound text requires one matching field-display row",
       "reusable-footprint text cannot bind to a board component or design parameter"},
      {PcbDesignatorBinding{.comp_ref = b.net}, 0,
       "text component binding does not resolve on this board",
       "reusable-footprint text cannot bind to a board component or design parameter"},
      {PcbLocalFieldBinding{.field = PcbLocalFieldKind::designator}, 0,
       "local text bindings belong to reusable footprints, not boards", "ok"},
      {PcbLocalParameterBinding{.parameter_key = "k"}, 0,
       "local text bindings belong to reusable footprints, not boards", "ok"},
      {PcbCommentBinding{.comp_ref = component}, 0,
       "comment and design-parameter text authoring is not supported yet",
       "reusable-footprint text cannot bind to a board component or design parameter"},
      {PcbUserTextBinding{.value = "x"}, kInf, "rotation must be finite",
       "rotation must be finite"},
  };
  PcbFootprintBuilder footprint(PcbFootprintDefinition{.id = b.allocator.next()}, b.allocator);
  for (const Case& c : cases) {
    const TextRequest request{.binding = c.binding, .placement = {.rot_deg = c.rot}};
    EXPECT_EQ(outcome(bind_board_text(b.builder, b.silk, request)), c.board);
    EXPECT_EQ(outcome(add_footprint_text(footprint, *PcbLayerKey::check_pattern("silkscreen.top"),
                                         request)),
              c.footprint);
  }
  EXPECT_EQ(outcome(bind_board_text(b.builder, b.allocator.next(), {})),
            "text layer does not resolve on this board");
  EXPECT_EQ(b.builder.board.text->front().owner_type, "board");
  EXPECT_FALSE(footprint.definition.text->front().owner_type);
}

TEST(TextAuthoring, FootprintTextRealizations) {
  UuidV7Allocator allocator;
  PcbFootprintBuilder footprint(PcbFootprintDefinition{.id = allocator.next()}, allocator);
  const auto add_text = [&](std::string_view key) {
    return *add_footprint_text(footprint, *PcbLayerKey::check_pattern(key),
                               {.binding = PcbUserTextBinding{.value = "R1"}});
  };
  const AuthoringHandle silk = add_text("silkscreen.top");
  const AuthoringHandle copper = add_text("copper.top");
  int fingerprints = 0;
  const FootprintTextFingerprint fingerprint = [&](const PcbLocalText&, const TextRealizationRequest&,
                                                   const std::optional<std::string>& font) {
    ++fingerprints;
    EXPECT_FALSE(font);
    return "sha256:" + std::string(64, 'a');
  };
  const auto input = [](std::string gen_key, std::optional<std::string> presented) {
    TextRealizationRequest in{.gen_key = std::move(gen_key), .fragments = {}};
    in.fragments.push_back({.geometry = geom::GeomArea2D(geom::GeomDisk2D{.center = {}, .radius = 3})});
    in.presented_text = std::move(presented);
    return in;
  };
  const auto realize = [&](const AuthoringHandle& handle, TextRealizationRequest in) {
    return outcome(realize_footprint_text(footprint, handle, std::move(in), fingerprint));
  };
  EXPECT_EQ(realize(silk, input(" \t", "R1")), "text realization requires a generator identity");
  EXPECT_EQ(realize({.id = silk.id, .owner = allocator.next()}, input("g", "R1")),
            "text handle belongs to another footprint");
  EXPECT_EQ(realize({.id = allocator.next(), .owner = footprint.definition.id}, input("g", "R1")),
            "text owner does not resolve in this footprint");
  EXPECT_EQ(realize(silk, input("kicad.stroke_text", std::nullopt)), "ok");
  EXPECT_EQ(realize(silk, input("kicad.stroke_text", "R1")),
            "text already has a realization from this generator");
  EXPECT_EQ(realize(silk, input("kicad.render_cache_text", "R1")), "ok");
  EXPECT_EQ(realize(copper, input("kicad.stroke_text", "R1")), "ok");
  EXPECT_EQ(fingerprints, 2);

  const auto& realizations = *footprint.definition.realizations;
  ASSERT_EQ(realizations.size(), 3u);
  EXPECT_FALSE(realizations[0].input_fingerprint);
  EXPECT_TRUE(realizations[1].input_fingerprint);
  EXPECT_EQ(realizations[2].input_refs, std::vector<UuidV7>{copper.id});
  EXPECT_TRUE(std::holds_alternative<PcbLocalGraphicAreaFragment>(realizations[0].geom->front()));
  EXPECT_TRUE(std::holds_alternative<PcbLocalCopperAreaFragment>(realizations[2].geom->front()));
}

}  // namespace
}  // namespace pcb::authoring
