#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/components.hpp"
#include "data_models/model_ops/pcb/authoring/footprint_pads.hpp"
#include "data_models/model_ops/pcb/record_selection.hpp"

namespace pcb::authoring {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

PcbLayerKey key(std::string_view text) { return *PcbLayerKey::check_pattern(text); }

PadstackRecipe disk_recipe() {
  PadstackRecipe recipe;
  recipe.layers.push_back(
      PcbPadstackLand{.area = geom::GeomDisk2D{.center = {}, .radius = 500},
                      .layer_key = *PcbPadstackLayerKey::check_pattern("copper.top")});
  return recipe;
}

template <class T>
std::string outcome(const AuthoringResult<T>& result) {
  return result ? "ok" : result.error().to_string();
}
std::string outcome(const AuthoringStatus& status) {
  return status ? "ok" : status.error().to_string();
}

struct Footprint {
  UuidV7Allocator allocator;
  PcbFootprintBuilder builder{PcbFootprintDefinition{.id = allocator.next()}, allocator};
};

TEST(FootprintPadstacks, GeneratedKeysTakeTheSmallestFreeNumber) {
  Footprint fresh;
  ASSERT_TRUE(add_footprint_padstack(fresh.builder, disk_recipe()));
  EXPECT_EQ(fresh.builder.definition.padstacks->front().key, "padstack.p1");

  UuidV7Allocator allocator;
  PcbFootprintDefinition existing{.id = allocator.next()};
  existing.padstacks = {{.id = allocator.next(), .key = "padstack.p1"},
                        {.id = allocator.next(), .key = "padstack.p3"}};
  PcbFootprintBuilder builder(std::move(existing), allocator);
  ASSERT_TRUE(add_footprint_padstack(builder, disk_recipe()));
  ASSERT_TRUE(add_footprint_padstack(builder, disk_recipe()));
  EXPECT_EQ((*builder.definition.padstacks)[2].key, "padstack.p2");
  EXPECT_EQ((*builder.definition.padstacks)[3].key, "padstack.p4");
  EXPECT_EQ(padstack_keys::next_padstack_key(
                std::span<const PcbLocalPadstack>(*builder.definition.padstacks)),
            "padstack.p5");
}

TEST(FootprintPadstacks, RecordShapeAndRefusals) {
  Footprint fp;
  PadstackRecipe drilled;
  drilled.cut = DrillCutRequest{.process = PcbHoleProcess::mechanical, .dia_nm = 800'000};
  drilled.plating = PcbHolePlating::plated;
  ASSERT_TRUE(add_footprint_padstack(fp.builder, drilled));
  const PcbLocalPadstack& padstack = fp.builder.definition.padstacks->front();
  EXPECT_FALSE(padstack.layers);
  EXPECT_FALSE(padstack.outer_layers);
  ASSERT_TRUE(padstack.cuts);
  const auto& cut = std::get<PcbLocalDrillCut>(padstack.cuts->front());
  EXPECT_EQ(cut.cut_key.text(), "cut.k1");
  EXPECT_EQ(cut.start_layer_key->text(), "copper.top");
  EXPECT_EQ(cut.stop_layer_key->text(), "copper.bottom");

  EXPECT_EQ(outcome(add_footprint_padstack(fp.builder, PadstackRecipe{})),
            "padstack requires a land or cut");
  EXPECT_EQ(fp.builder.definition.padstacks->size(), 1u);
}

TEST(FootprintPads, PadsPlacePadstacksOfTheirOwnDefinition) {
  Footprint fp;
  Footprint other;
  const AuthoringHandle padstack = *add_footprint_padstack(fp.builder, disk_recipe());
  const AuthoringHandle foreign = *add_footprint_padstack(other.builder, disk_recipe());

  const auto unnamed = add_footprint_pad(fp.builder, padstack, PadSpec{.position = {5, 6}});
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->designator, "");
  EXPECT_FALSE(fp.builder.definition.pads->front().designator);
  EXPECT_EQ(fp.builder.definition.pads->front().padstack_ref, padstack.id);

  struct Case {
    AuthoringHandle handle;
    double rot;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {padstack, 90, "ok"},
      {foreign, 0, "padstack handle does not belong to this footprint"},
      {{.id = foreign.id, .owner = fp.builder.definition.id},
       0,
       "padstack handle does not belong to this footprint"},
      {foreign, kInf, "rotation must be finite"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(add_footprint_pad(fp.builder, c.handle,
                                        PadSpec{.designator = "1", .rot_deg = c.rot})),
              c.expected);
  }
  EXPECT_EQ(fp.builder.definition.pads->size(), 2u);
}

TEST(FootprintHoles, AttachOncePerPadWithCopperSpan) {
  Footprint fp;
  const AuthoringHandle padstack = *add_footprint_padstack(fp.builder, disk_recipe());
  const PadHandle pad = *add_footprint_pad(fp.builder, padstack, PadSpec{.designator = "1"});
  const auto round = [](std::string start, std::string stop) {
    return holes::HoleSpec{.start_layer_key = key(start),
                           .stop_layer_key = key(stop),
                           .profile = PcbRoundHoleProfile{.geom = {.center = {}, .radius = 1}}};
  };
  holes::HoleSpec slot = round("copper.top", "copper.bottom");
  slot.profile = PcbSlotHoleProfile{.geom = {.path = {}, .width = 0}};
  holes::HoleSpec turned = round("copper.top", "copper.bottom");
  turned.rot_deg = std::nan("");

  EXPECT_EQ(outcome(holes::attach_pad_hole(fp.builder, {.designator = "9", .id = padstack.id},
                                           round("copper.top", "copper.bottom"))),
            "pad " + padstack.id.format_lower_hyphenated() + " is not in the selected footprint");
  EXPECT_EQ(outcome(holes::attach_pad_hole(fp.builder, pad, round("copper.top", "silkscreen.top"))),
            "hole span endpoints must be exact local copper selectors");
  EXPECT_EQ(outcome(holes::attach_pad_hole(fp.builder, pad, slot)),
            "physical slot width must be positive");
  EXPECT_EQ(outcome(holes::attach_pad_hole(fp.builder, pad, turned)), "rotation must be finite");
  const auto hole = holes::attach_pad_hole(fp.builder, pad, round("copper.top", "copper.bottom"));
  ASSERT_TRUE(hole);
  EXPECT_EQ(fp.builder.definition.pads->front().hole_ref, *hole);
  EXPECT_EQ(fp.builder.definition.holes->front().owner_ref, pad.id);
  EXPECT_EQ(outcome(holes::attach_pad_hole(fp.builder, pad, round("copper.top", "copper.bottom"))),
            "pad already has an attached hole");
  EXPECT_EQ(fp.builder.definition.holes->size(), 1u);
}

TEST(FootprintParameterKeys, BlankAndDuplicateKeysByExactText) {
  const auto params = [](std::vector<std::string> keys) {
    std::vector<PcbParameter> list;
    for (std::string& k : keys) list.push_back({.key = std::move(k), .value = {}});
    return std::optional<std::vector<PcbParameter>>(std::move(list));
  };
  struct Case {
    std::optional<std::vector<PcbParameter>> parameters;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "ok"},
      {params({"Value", " Value", "Value "}), "ok"},
      {params({"A", "B", " \t\u00a0"}), "footprint parameter key at index 2 is blank"},
      {params({"A", "B", "A"}), "duplicate exact footprint parameter key \"A\""},
      {params({"q\"", "q\""}), "duplicate exact footprint parameter key \"q\\\"\""},
      {params({"", "A", "A"}), "footprint parameter key at index 0 is blank"},
  };
  for (const Case& c : cases) {
    const auto checked = check_footprint_parameter_keys(c.parameters);
    EXPECT_EQ(checked ? "ok" : checked.error(), c.expected);
  }
}

struct Board {
  UuidV7Allocator allocator;
  PcbBoardBuilder builder{PcbBoard{.id = allocator.next()}, allocator.next(), allocator.next(),
                          allocator};
  UuidV7 net = allocator.next();
  Board() { builder.append_net(PcbNet{.id = net, .name = "GND"}); }

  // A definition with pads "1" and "2", registered on the board.
  PcbFootprintDefinition definition() {
    PcbFootprintDefinition d{.id = allocator.next(), .name = "R0603"};
    d.pads.emplace();
    d.pads->push_back({.designator = "1", .id = allocator.next()});
    d.pads->push_back({.designator = "2", .id = allocator.next()});
    return d;
  }
};

TEST(ComponentRegistration, ChecksInOrderThenAppends) {
  Board b;
  PcbFootprintDefinition definition = b.definition();
  const UuidV7 pad1 = (*definition.pads)[0].id;
  const UuidV7 pad2 = (*definition.pads)[1].id;
  const UuidV7 footprint = definition.id;
  PcbFootprintDefinition blank_keys = b.definition();
  blank_keys.parameters = std::vector<PcbParameter>{{.key = " ", .value = {}}};
  EXPECT_EQ(outcome(register_footprint_definition(b.builder, blank_keys)),
            "footprint parameter keys must be nonblank and unique by exact comparison");
  ASSERT_TRUE(register_footprint_definition(b.builder, definition));
  EXPECT_EQ(outcome(register_footprint_definition(b.builder, definition)),
            "footprint " + footprint.format_lower_hyphenated() + " is already registered");

  const UuidV7 stranger = b.allocator.next();
  const auto registration = [&](std::vector<std::pair<UuidV7, PcbAssignedNetRef>> pads) {
    return ComponentRegistration{.footprint_ref = footprint,
                                 .x = 1,
                                 .y = -2,
                                 .rotation = 90,
                                 .side = PcbLayerSide::bottom,
                                 .refdes = "R1",
                                 .pad_nets = std::move(pads)};
  };
  ComponentRegistration turned = registration({});
  turned.rotation = kInf;
  ComponentRegistration unknown_footprint = registration({});
  unknown_footprint.footprint_ref = stranger;
  const std::string s = stranger.format_lower_hyphenated();
  struct Case {
    ComponentRegistration request;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {turned, "rotation must be finite"},
      {unknown_footprint, "footprint " + s + " is not registered on this board"},
      {registration({{stranger, PcbAssignedNetRef::unconnected()}}),
       "pad " + s + " is not in the selected footprint"},
      {registration({{pad1, PcbAssignedNetRef::connected(stranger)}}),
       "net " + s + " is not registered on this board"},
      {registration(
           {{pad1, PcbAssignedNetRef::unconnected()}, {pad1, PcbAssignedNetRef::unconnected()}}),
       "pad " + pad1.format_lower_hyphenated() + " has more than one assignment"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(register_component(b.builder, c.request)), c.expected);
  EXPECT_FALSE(b.builder.board.components);

  const auto id =
      register_component(b.builder, registration({{pad1, PcbAssignedNetRef::connected(b.net)},
                                                  {pad2, PcbAssignedNetRef::unconnected()}}));
  ASSERT_TRUE(id);
  const PcbComponent& component = b.builder.board.components->front();
  EXPECT_EQ(component.footprint, "R0603");
  EXPECT_EQ(component.placement_side, PcbLayerSide::bottom);
  EXPECT_EQ(component.pad_net_assignments->size(), 2u);
  EXPECT_FALSE(component.pad_net_assignments->at(pad2.format_lower_hyphenated()).net_ref.net);
  const auto bare = register_component(b.builder, registration({}));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(b.builder.board.components->back().pad_net_assignments);

  const std::vector<const PcbComponent*> all = {&(*b.builder.board.components)[0],
                                                &(*b.builder.board.components)[1]};
  EXPECT_EQ(selection::collect_components_with_binding_identity(all, *bare).size(), 1u);
  selection::SourceOwnerPose pose{
      .designator = "R1", .x = 1, .y = -2, .rotation = 90, .side = PcbLayerSide::bottom};
  EXPECT_EQ(selection::collect_components_matching_source_owner(all, pose).size(), 2u);
  pose.side = PcbLayerSide::none;
  EXPECT_TRUE(selection::collect_components_matching_source_owner(all, pose).empty());
}

TEST(ComponentDetails, FieldsParametersAndTheirRefusals) {
  Board b;
  PcbFootprintDefinition definition = b.definition();
  const UuidV7 footprint = definition.id;
  ASSERT_TRUE(register_footprint_definition(b.builder, std::move(definition)));
  const UuidV7 component =
      *register_component(b.builder, {.footprint_ref = footprint, .refdes = "R1"});
  const UuidV7 stranger = b.allocator.next();

  EXPECT_EQ(outcome(set_component_details(b.builder, stranger, {})),
            "component does not resolve on this board");
  ASSERT_TRUE(set_component_details(b.builder, component,
                                    {.description = "thick film", .exclude_from_pnp = true}));
  const PcbComponent& record = b.builder.board.components->front();
  EXPECT_EQ(record.description, "thick film");
  EXPECT_EQ(record.exclude_from_pnp, true);
  EXPECT_FALSE(record.exclude_from_bom);

  const auto parameters = [](std::vector<std::string> keys) {
    std::vector<PcbParameter> list;
    for (std::string& k : keys)
      list.push_back({.key = std::move(k), .value = JsonValue::string("v")});
    return list;
  };
  ASSERT_TRUE(set_component_parameters(b.builder, component, parameters({"MPN"})));
  for (const auto& keys : {std::vector<std::string>{"A", "A"}, std::vector<std::string>{"  "}}) {
    const auto refused = set_component_parameters(b.builder, component, parameters(keys));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "component parameter keys must be non-empty and unique");
  }
  EXPECT_EQ(record.parameters->front().key, "MPN");
}

TEST(ComponentFieldDisplay, UpdatesReplaceTheirKindOrAppend) {
  using Kind = PcbComponentFieldKind;
  using Vis = PcbFieldVisibility;
  using Rows = std::vector<PcbComponentFieldDisplay>;
  struct Case {
    const char* name;
    std::optional<Rows> before;
    Rows updates;
    std::optional<Rows> after;
  };
  const std::vector<Case> cases = {
      {"no updates leave an absent list absent", std::nullopt, {}, std::nullopt},
      {"first update creates the list",
       std::nullopt,
       {{Kind::value, Vis::hidden}},
       Rows{{Kind::value, Vis::hidden}}},
      {"same kind takes the new visibility in place",
       Rows{{Kind::refdes, Vis::visible}, {Kind::value, Vis::visible}},
       {{Kind::refdes, Vis::hidden}},
       Rows{{Kind::refdes, Vis::hidden}, {Kind::value, Vis::visible}}},
      {"other kinds append in update order",
       Rows{{Kind::value, Vis::hidden}},
       {{Kind::comment, Vis::visible}, {Kind::refdes, Vis::hidden}},
       Rows{
           {Kind::value, Vis::hidden}, {Kind::comment, Vis::visible}, {Kind::refdes, Vis::hidden}}},
      {"a kind repeated within one batch keeps one row with the last visibility",
       std::nullopt,
       {{Kind::refdes, Vis::visible}, {Kind::refdes, Vis::hidden}},
       Rows{{Kind::refdes, Vis::hidden}}},
  };
  const auto same = [](const std::optional<Rows>& a, const std::optional<Rows>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->size() != b->size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i) {
      if ((*a)[i].kind != (*b)[i].kind || (*a)[i].visibility != (*b)[i].visibility) return false;
    }
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    PcbFootprintDefinition definition = b.definition();
    const UuidV7 footprint = definition.id;
    ASSERT_TRUE(register_footprint_definition(b.builder, std::move(definition)));
    const UuidV7 component =
        *register_component(b.builder, {.footprint_ref = footprint, .refdes = "U1"});
    b.builder.board.components->front().field_display = c.before;
    ASSERT_TRUE(update_component_field_display(b.builder, component, c.updates));
    EXPECT_TRUE(same(b.builder.board.components->front().field_display, c.after));
  }

  Board b;
  const UuidV7 stranger = b.allocator.next();
  const Rows one = {{Kind::value, Vis::visible}};
  EXPECT_EQ(outcome(update_component_field_display(b.builder, stranger, one)),
            "component does not resolve on this board");
  EXPECT_TRUE(update_component_field_display(b.builder, stranger, {}));
}

TEST(BoardDimensions, StyleKindsAndRefusals) {
  Board b;
  const auto add = [&](BoardDimensionRequest request) {
    return add_board_dimension(b.builder, std::move(request));
  };
  const auto ttf_of = [&](std::optional<std::string> font) {
    BoardDimensionRequest request{.style = DimensionTextStyle{.font_name = std::move(font)}};
    EXPECT_TRUE(add(request));
    return b.builder.board.dimension_drawing_objects->back().use_ttf;
  };
  EXPECT_EQ(ttf_of("KiCad Font"), false);
  EXPECT_EQ(ttf_of("KiCad Font Light"), false);
  EXPECT_EQ(ttf_of("Arial"), true);
  EXPECT_EQ(ttf_of(std::nullopt), false);
  ASSERT_TRUE(add({}));
  const PcbBoardDimension& plain = b.builder.board.dimension_drawing_objects->back();
  EXPECT_FALSE(plain.use_ttf);
  EXPECT_FALSE(plain.bold);
  EXPECT_EQ(plain.dimension_kind, PcbDimensionKind::linear);
  EXPECT_EQ(plain.is_text_overridden, false);

  ASSERT_TRUE(
      add({.object_kind = PcbDimensionObjectKind::drawing, .members = {.text = "drop me"}}));
  EXPECT_FALSE(b.builder.board.dimension_drawing_objects->back().dimension_kind);
  EXPECT_FALSE(b.builder.board.dimension_drawing_objects->back().text);

  const std::size_t before = b.builder.board.dimension_drawing_objects->size();
  const UuidV7 stranger = b.allocator.next();
  EXPECT_EQ(outcome(add({.members = {.text_rotation_deg = kInf}})),
            "dimension numeric values must be finite");
  EXPECT_EQ(outcome(add({.layer_ref = stranger})), "layer " + stranger.format_lower_hyphenated() +
                                                       " is not registered in this construction");
  EXPECT_EQ(b.builder.board.dimension_drawing_objects->size(), before);

  PcbBoardDimension foreign{.id = b.allocator.next(), .owner_type = "footprint"};
  EXPECT_EQ(check_board_dimension(b.builder, foreign).error().to_string(),
            "dimension owner must be this board");
  foreign.id = b.builder.board.dimension_drawing_objects->front().id;
  EXPECT_EQ(check_board_dimension(b.builder, foreign).error().to_string(),
            "dimension identity already belongs to this board");
}

}  // namespace
}  // namespace pcb::authoring
