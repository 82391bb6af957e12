// The written form of the board-level records, components, models, construction, stackups, nets
// and rules: member order, tags, omission of absent members and the union forms, one family at a
// time.
#include <gtest/gtest.h>

#include <string>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/pcb/contracts/tests/record_fixtures.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace pcb {
namespace {

using json::to_json_text;
using namespace test_records;

TEST(BoardLevelRecords, EmptyRecordsAndDefaults) {
  EXPECT_EQ(to_json_text(PcbGeneration{}), "{}");
  EXPECT_EQ(to_json_text(PcbBoardProvenance{}), "{}");
  EXPECT_EQ(to_json_text(PcbObjectGroupAltium{}), "{}");
  EXPECT_EQ(to_json_text(PcbUnsupportedFeature{}), "{}");
  EXPECT_EQ(to_json_text(PcbGeneration{PcbComponentGeometryScope::boardAndFootprint}),
            R"({"component_geometry_scope":"board_and_footprint"})");

  PcbObjectGroup group{.id = uuid(1), .kind = PcbObjectGroupKind::managedSource};
  EXPECT_EQ(to_json_text(group),
            "{\"id\":" + id_text(1) +
                R"(,"kind":"source_managed_group","members":[],"type":"object.group"})");
  group.altium = PcbObjectGroupAltium{7};
  group.members = {uuid(2)};
  EXPECT_EQ(to_json_text(group), R"({"altium":{"native_union_index":7},"id":)" + id_text(1) +
                                     R"(,"kind":"source_managed_group","members":[)" + id_text(2) +
                                     R"(],"type":"object.group"})");

  EXPECT_EQ(to_json_text(PcbEmbeddedFile{.id = uuid(3)}),
            "{\"id\":" + id_text(3) + R"(,"type":"pcb.embedded_file"})");
  PcbEmbeddedFile file{.compression = PcbPayloadCompression::zstd,
                       .hash = key<PcbResourceHash>("sha256:" + std::string(64, 'f')),
                       .id = uuid(3),
                       .payload_encoding = PcbPayloadEncoding::utf8};
  EXPECT_EQ(to_json_text(file), R"({"compression":"zstd","hash":"sha256:)" + std::string(64, 'f') +
                                    R"(","id":)" + id_text(3) +
                                    R"(,"payload_encoding":"utf-8","type":"pcb.embedded_file"})");
}

TEST(BoardLevelRecords, ReferenceGeometryWritesItsTagFirst) {
  PcbReferenceGeometry point =
      PcbReferencePoint{.id = uuid(1), .point = {3, -4}, .role = PcbReferencePointRole::centroid};
  EXPECT_EQ(to_json_text(point), R"({"type":"pcb.reference_point","id":)" + id_text(1) +
                                     R"(,"point":{"x":3,"y":-4},"role":"board_centroid"})");
  PcbReferenceGeometry line = PcbReferenceLine{.generated = true,
                                               .geom = {.anchor = {1, 2}, .angle_deg = 90},
                                               .id = uuid(2),
                                               .metadata = JsonMap{},
                                               .role = PcbReferenceLineRole::datum};
  EXPECT_EQ(
      to_json_text(line),
      R"({"type":"pcb.reference_line","generated":true,"geom":{"anchor":{"x":1,"y":2},"angle_deg":90.0,"type":"geom.inf_line2d"},"id":)" +
          id_text(2) + R"(,"metadata":{},"role":"datum_axis"})");
}

TEST(BoardLevelRecords, UnsupportedNativeContextIsTextOrMap) {
  PcbUnsupportedFeature text_form{.code = "X", .native_ctx = PcbUnsupportedNativeContext{"raw"}};
  EXPECT_EQ(to_json_text(text_form), R"({"code":"X","native_ctx":"raw"})");
  PcbUnsupportedFeature map_form{.native_ctx = PcbUnsupportedNativeContext{JsonMap{}}};
  EXPECT_EQ(to_json_text(map_form), R"({"native_ctx":{}})");
  JsonMap two{{"b", JsonValue::integer(2)}, {"a", JsonValue::string("x")}};
  map_form.native_ctx = two;
  EXPECT_EQ(to_json_text(map_form), R"({"native_ctx":{"a":"x","b":2}})");
}

TEST(BoardLevelRecords, PlacementMembersInNameOrder) {
  PcbPlacement2D placement{.anchor = PcbTextFrameAnchor::bottomRight,
                           .mirrored = false,
                           .origin = {1, 2},
                           .rot_deg = -0.0};
  EXPECT_EQ(to_json_text(placement),
            R"({"anchor":"bottom_right","mirrored":false,"origin":{"x":1,"y":2},"rot_deg":-0.0})");
}

TEST(ComponentsAndFootprints, RequiredAndPresentMembers) {
  PcbComponent component{.id = uuid(1), .placement_side = PcbLayerSide::bottom, .rotation = 90};
  EXPECT_EQ(
      to_json_text(component),
      "{\"id\":" + id_text(1) +
          R"(,"placement_side":"bottom","rotation":90.0,"type":"pcb.component","x":0,"y":0})");
  component.pad_net_assignments = std::map<std::string, PcbPadNetAssignment>{};
  component.mount = PcbComponentMount{};
  component.rotation = -45.5;
  EXPECT_EQ(
      to_json_text(component),
      R"({"id":)" + id_text(1) +
          R"(,"mount":{},"pad_net_assignments":{},"placement_side":"bottom","rotation":-45.5,"type":"pcb.component","x":0,"y":0})");
  // A rotation that is not finite would not read back: the writer refuses it, naming it.
  component.rotation = std::numeric_limits<double>::infinity();
  std::string refused;
  EXPECT_EQ(json::append_json_text(component, refused).error(), "rotation: not a finite number");
  component.pad_net_assignments = std::map<std::string, PcbPadNetAssignment>{
      {"1", {PcbAssignedNetRef::connected(uuid(9))}}, {"2", {PcbAssignedNetRef::unconnected()}}};
  component.mount.reset();
  component.rotation = 0;
  EXPECT_EQ(
      to_json_text(component),
      R"({"id":)" + id_text(1) + R"(,"pad_net_assignments":{"1":{"net_ref":)" + id_text(9) +
          R"(},"2":{"net_ref":""}},"placement_side":"bottom","rotation":0.0,"type":"pcb.component","x":0,"y":0})");

  EXPECT_EQ(to_json_text(PcbParameter{.key = "k", .value = JsonValue()}),
            R"({"key":"k","value":null})");
  EXPECT_EQ(to_json_text(PcbParameter{.key = "k", .value = JsonValue::number_text("1.50")}),
            R"({"key":"k","value":1.50})");

  EXPECT_EQ(to_json_text(PcbFootprintDefinition{.id = uuid(4)}),
            "{\"id\":" + id_text(4) + R"(,"type":"pcb.footprint"})");
  PcbFootprint document{.id = uuid(4), .provenance = JsonMap{}};
  EXPECT_EQ(to_json_text(document),
            "{\"id\":" + id_text(4) + R"(,"provenance":{},"type":"pcb.footprint","version":"a0"})");
  PcbComponentLayerBinding binding{.layer_key = key<PcbLayerKey>("copper.top"),
                                   .layer_ref = uuid(5)};
  EXPECT_EQ(to_json_text(binding), R"({"layer_key":"copper.top","layer_ref":)" + id_text(5) + "}");
}

TEST(Models, TagFirstThenNameOrder) {
  PcbBoardModel file = PcbBoardFileModel{.id = uuid(1)};
  EXPECT_EQ(to_json_text(file), R"({"type":"pcb.model_3d.file","id":)" + id_text(1) + "}");
  PcbBoardModel extruded = PcbBoardExtrudedModel{.altium = JsonMap{},
                                                 .appearance = PcbModelAppearance{},
                                                 .body_shape = rect(),
                                                 .extrude_max_z_nm = 5,
                                                 .extrude_min_z_nm = -1,
                                                 .id = uuid(2)};
  EXPECT_EQ(
      to_json_text(extruded),
      std::string(R"({"type":"pcb.model_3d.extruded","altium":{},"appearance":{},"body_shape":)") +
          kRect + R"(,"extrude_max_z_nm":5,"extrude_min_z_nm":-1,"id":)" + id_text(2) + "}");
  PcbLocalModel local =
      PcbLocalFileModel{.id = uuid(3),
                        .opacity = 0.5,
                        .placement_layer_key = key<PcbLayerKey>("copper.top"),
                        .pre_rotation_z_deg = 1,
                        .projection_layer_key = key<PcbLayerKey>("silkscreen.top"),
                        .rotation_x_deg = 2};
  EXPECT_EQ(
      to_json_text(local),
      R"({"type":"pcb.model_3d.file","id":)" + id_text(3) +
          R"(,"opacity":0.5,"placement_layer_key":"copper.top","pre_rotation_z_deg":1.0,"projection_layer_key":"silkscreen.top","rotation_x_deg":2.0})");
}

TEST(Construction, NullableMembersHaveThreeStates) {
  EXPECT_EQ(to_json_text(PcbConstruction{}), R"({"type":"pcb.construction","version":"a0"})");
  PcbConstruction construction;
  construction.profile = PcbNullableProfile{json::JsonNull{}};
  construction.layer_registry = std::vector<PcbLayerDefinition>{};
  construction.technology = PcbBoardTechnology::unspecified;
  EXPECT_EQ(
      to_json_text(construction),
      R"({"layer_registry":[],"profile":null,"technology":"unknown","type":"pcb.construction","version":"a0"})");
  construction.profile = PcbNullableProfile{PcbProfile{.id = uuid(1)}};
  construction.layer_registry.reset();
  construction.technology.reset();
  EXPECT_EQ(to_json_text(construction),
            R"({"profile":{"id":)" + id_text(1) +
                R"(,"type":"pcb.profile"},"type":"pcb.construction","version":"a0"})");

  PcbLayerDefinition layer{.id = uuid(2), .layer_key = key<PcbLayerKey>("copper.top")};
  layer.is_enabled = PcbNullableFlag{json::JsonNull{}};
  layer.copper_order = PcbNullableIndex{0};
  layer.sequence_number = PcbNullableIndex{-3};
  layer.family = PcbLayerFamily::copper;
  layer.kind = PcbLayerKind::boardOutline;
  EXPECT_EQ(
      to_json_text(layer),
      R"({"copper_order":0,"family":"copper","id":)" + id_text(2) +
          R"(,"is_enabled":null,"kind":"board_outline","layer_key":"copper.top","sequence_number":-3,"type":"pcb.layer_definition"})");

  PcbLayerPair pair{.bottom_layer_ref = uuid(1),
                    .id = uuid(2),
                    .pair_role = PcbLayerPairRole::assembly,
                    .top_layer_ref = uuid(3)};
  EXPECT_EQ(
      to_json_text(pair),
      R"({"bottom_layer_ref":)" + id_text(1) + R"(,"id":)" + id_text(2) +
          R"(,"pair_role":"assembly","place_xform":"component_side_affine","top_layer_ref":)" +
          id_text(3) + R"(,"type":"pcb.layer_pair"})");

  PcbConstructionFab fab{.documentation_requirements = std::nullopt,
                         .lamination = PcbReservedFabValue{},
                         .process_constraints = std::vector<PcbReservedFabValue>(2)};
  EXPECT_EQ(to_json_text(fab), R"({"lamination":{},"process_constraints":[{},{}]})");
  EXPECT_EQ(to_json_text(PcbConstructionDatum{}), "{}");
}

TEST(Stackups, MemberOrderAroundTheTypeLiteral) {
  PcbStackup stackup{.id = uuid(1)};
  EXPECT_EQ(to_json_text(stackup), "{\"id\":" + id_text(1) + R"(,"type":"pcb.stackup"})");
  stackup.via_spans =
      std::vector<PcbViaSpan>{PcbViaSpan{.id = uuid(2),
                                         .span_type = PcbViaSpanCategory::backdrill,
                                         .substack_keys = std::vector<std::string>{}}};
  stackup.where_measured = "core";
  stackup.minus_tol_nm = -5;
  EXPECT_EQ(
      to_json_text(stackup),
      "{\"id\":" + id_text(1) + R"(,"minus_tol_nm":-5,"type":"pcb.stackup","via_spans":[{"id":)" +
          id_text(2) +
          R"(,"span_type":"backdrill","substack_keys":[],"type":"pcb.via_span"}],"where_measured":"core"})");
  PcbMaterial material{.appearance = PcbMaterialAppearance{},
                       .epsilon_r = 4.5,
                       .loss_tangent = 0.02,
                       .material_key = "fr4",
                       .name = "FR-4"};
  EXPECT_EQ(
      to_json_text(material),
      R"({"appearance":{},"epsilon_r":4.5,"loss_tangent":0.02,"material_key":"fr4","name":"FR-4","type":"pcb.material"})");
}

TEST(BendsSpecsImpedance, Records) {
  PcbBendArea area{.bend_line = PcbBendLine{.id = uuid(2), .start = geom::Coordinate2D{1, 2}},
                   .comment = "c",
                   .id = uuid(1)};
  EXPECT_EQ(to_json_text(area),
            R"({"bend_line":{"id":)" + id_text(2) +
                R"(,"start":{"x":1,"y":2},"type":"pcb.bend_line"},"comment":"c","id":)" +
                id_text(1) + R"(,"type":"pcb.bend_area"})");
  EXPECT_EQ(to_json_text(PcbFabricationSpec{}), "{}");
  PcbFabricationSpec fabrication{.tool_property = "tp", .type = "source kind"};
  EXPECT_EQ(to_json_text(fabrication), R"({"tool_property":"tp","type":"source kind"})");
  PcbFabricationElement tree{
      .children = std::vector<PcbFabricationElement>{PcbFabricationElement{
          .children = std::vector<PcbFabricationElement>{PcbFabricationElement{.kind = "leaf"}}}}};
  EXPECT_EQ(to_json_text(tree), R"({"children":[{"children":[{"kind":"leaf"}]}]})");
  PcbImpedanceProfile profile{.calculated_impedance_ohms = 50,
                              .id = uuid(3),
                              .solver = PcbImpedanceSolverEvidence{},
                              .stackup_key = "s"};
  EXPECT_EQ(
      to_json_text(profile),
      R"({"calculated_impedance_ohms":50.0,"id":)" + id_text(3) +
          R"(,"solver":{"source":"source_reported"},"stackup_key":"s","type":"pcb.impedance_profile"})");
}

TEST(Nets, Records) {
  PcbNet net{
      .aliases = std::vector<std::string>{},
      .id = uuid(1),
      .pin_links = std::vector<PcbNetPinLink>{PcbNetPinLink{}, PcbNetPinLink{.pin_name = "A"}}};
  EXPECT_EQ(to_json_text(net), "{\"aliases\":[],\"id\":" + id_text(1) +
                                   R"(,"pin_links":[{},{"pin_name":"A"}],"type":"pcb.net"})");
  PcbNetClass klass{.class_kind = PcbNetClassKind::unspecified,
                    .id = uuid(2),
                    .net_refs = std::vector<UuidV7>{uuid(1), uuid(1)}};
  EXPECT_EQ(to_json_text(klass), R"({"class_kind":"unknown","id":)" + id_text(2) +
                                     R"(,"net_refs":[)" + id_text(1) + "," + id_text(1) +
                                     R"(],"type":"pcb.net_class"})");
  PcbImpedanceSpec impedance{.id = uuid(3),
                             .minus_tolerance = 10,
                             .plus_tolerance = 10,
                             .target_ohms = 50,
                             .tolerance_is_percent = true};
  EXPECT_EQ(
      to_json_text(impedance),
      "{\"id\":" + id_text(3) +
          R"(,"minus_tolerance":10.0,"plus_tolerance":10.0,"target_ohms":50.0,"tolerance_is_percent":true,"type":"pcb.impedance_spec"})");
}

TEST(Rules, ConstraintMembersInByteOrder) {
  PcbRuleConstraint constraint{.constraint_kind = PcbConstraintKind::layerPair, .id = uuid(1)};
  EXPECT_EQ(to_json_text(constraint), R"({"constraint_kind":"layer_pair","id":)" + id_text(1) +
                                          R"(,"type":"pcb.rule_constraint"})");
  constraint.allowed = true;
  constraint.allow_unpoured = false;
  constraint.allowed_layer_refs = std::vector<UuidV7>{};
  constraint.connection_profiles =
      std::vector<JsonMap>{JsonMap{}, JsonMap{{"k", JsonValue(nullptr)}}};
  constraint.testpoint_grid_nm = 100;
  constraint.span_type = PcbViaSpanCategory::stackedMicro;
  constraint.expansion_percent = 12.5;
  EXPECT_EQ(
      to_json_text(constraint),
      R"({"allow_unpoured":false,"allowed":true,"allowed_layer_refs":[],"connection_profiles":[{},{"k":null}],"constraint_kind":"layer_pair","expansion_percent":12.5,"id":)" +
          id_text(1) +
          R"(,"span_type":"stacked_micro","testpoint_grid_nm":100,"type":"pcb.rule_constraint"})");
  PcbRule rule{.id = uuid(2), .rule_kind = PcbRuleKind::layerPairs, .scope = PcbRuleScope{}};
  EXPECT_EQ(to_json_text(rule), "{\"id\":" + id_text(2) +
                                    R"(,"rule_kind":"layer_pairs","scope":{},"type":"pcb.rule"})");
  PcbRuleScope scope{.query_language = PcbRuleQueryLanguage::kicad,
                     .scope_kind = PcbRuleScopeKind::globalScope};
  EXPECT_EQ(to_json_text(scope),
            R"({"query_language":"kicad_custom_rules","scope_kind":"global"})");
}

}  // namespace
}  // namespace pcb
