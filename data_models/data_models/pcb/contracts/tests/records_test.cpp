// The written form of the board records: member order, tags, omission of absent members and the
// union forms, one family at a time.
#include <gtest/gtest.h>

#include <string>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace pcb {
namespace {

using json::to_json_text;

UuidV7 uuid(std::uint8_t n) {
  UuidV7 id;
  id.bytes = {0x01, 0x8f, 0x00, 0x00, 0x00, 0x00, 0x70, 0x00, 0x80, 0, 0, 0, 0, 0, 0, n};
  return id;
}
// The text form of uuid(n).
std::string id_text(std::uint8_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("\"018f0000-0000-7000-8000-0000000000") + kHex[n >> 4] + kHex[n & 15] + "\"";
}

template <class K>
K key(std::string_view text) {
  return K::check_pattern(text).value();
}

geom::GeomRectangle2D rect() { return {.center = {0, 0}, .height = 20, .width = 10}; }
constexpr const char* kRect =
    R"({"center":{"x":0,"y":0},"height":20,"type":"geom.rect2d","width":10})";

geom::GeomSweptPath2D sweep() {
  return {.path = {.points = {{0, 0}, {5, 0}}, .segs = {geom::GeomPathSegmentLine{}}}, .width = 2};
}
constexpr const char* kSweep =
    R"({"cap":"round","join":"round","path":{"points":[[0,0],[5,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"},"type":"geom.sweep2d","width":2})";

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

TEST(Padstacks, LayersAndCuts) {
  PcbBoardPadstack padstack{.id = uuid(1), .key = "p"};
  EXPECT_EQ(to_json_text(padstack),
            "{\"id\":" + id_text(1) + R"(,"key":"p","type":"pcb.padstack"})");
  padstack.cuts = std::vector<PcbBoardPadstackCut>{};
  padstack.plating = PcbHolePlating::unspecified;
  padstack.layers = std::vector<PcbPadstackLayer>{
      PcbPadstackLand{.area = rect(),
                      .id = uuid(2),
                      .layer_key = key<PcbPadstackLayerKey>("copper.inner.all"),
                      .thermal_spoke_width_nm = 3,
                      .xform = geom::GeomAffine2D{}},
      PcbPadstackNoLand{.id = uuid(3), .layer_key = key<PcbPadstackLayerKey>("copper.all")}};
  EXPECT_EQ(
      to_json_text(padstack),
      R"({"cuts":[],"id":)" + id_text(1) + R"(,"key":"p","layers":[{"kind":"land","area":)" +
          kRect + R"(,"id":)" + id_text(2) +
          R"(,"layer_key":"copper.inner.all","thermal_spoke_width_nm":3,"type":"pcb.padstack_layer","xform":{"a":1.0,"b":0.0,"c":0.0,"d":1.0,"tx":0.0,"ty":0.0,"type":"geom.affine2d"}},{"kind":"no_land","id":)" +
          id_text(3) +
          R"(,"layer_key":"copper.all","type":"pcb.padstack_layer"}],"plating":"unknown","type":"pcb.padstack"})");
  EXPECT_EQ(to_json_text(PcbPadstackOuterLayer{.side = PcbSurfaceSide::both}),
            R"({"side":"both"})");

  PcbBoardPadstackCut slot = PcbBoardSlotCut{.cut_key = key<PcbDottedKey>("slot.main_1"),
                                             .length_nm = 10,
                                             .process = PcbHoleProcess::milled,
                                             .stop_layer_ref = uuid(4),
                                             .tool_diameter_nm = 3};
  EXPECT_EQ(
      to_json_text(slot),
      R"({"kind":"slot","cut_key":"slot.main_1","length_nm":10,"process":"milled","stop_layer_ref":)" +
          id_text(4) + R"(,"tool_diameter_nm":3})");
  PcbLocalPadstackCut drill =
      PcbLocalDrillCut{.advanced_drill_operations = std::vector<PcbLocalHoleOperation>{},
                       .cut_key = key<PcbDottedKey>("drill.0"),
                       .dia_nm = 300,
                       .process = PcbHoleProcess::unspecified,
                       .start_layer_key = key<PcbLayerKey>("copper.top")};
  EXPECT_EQ(
      to_json_text(drill),
      R"({"kind":"drill","advanced_drill_operations":[],"cut_key":"drill.0","dia_nm":300,"process":"unknown","start_layer_key":"copper.top"})");
  PcbBoardPadstackCut square = PcbBoardSquareCut{.cut_key = key<PcbDottedKey>("sq"),
                                                 .process = PcbHoleProcess::laser,
                                                 .rot_deg = 45,
                                                 .side_nm = 7,
                                                 .start_layer_ref = uuid(1)};
  EXPECT_EQ(
      to_json_text(square),
      R"({"kind":"square","cut_key":"sq","process":"laser","rot_deg":45.0,"side_nm":7,"start_layer_ref":)" +
          id_text(1) + "}");
}

TEST(Holes, ProfilesAndOperations) {
  PcbLocalHole hole{.id = uuid(1),
                    .owner_ref = uuid(2),
                    .plating = PcbHolePlating::nonPlated,
                    .process = PcbHoleProcess::mechanical,
                    .profile = PcbCustomHoleProfile{.geom = rect()}};
  EXPECT_EQ(
      to_json_text(hole),
      "{\"id\":" + id_text(1) + R"(,"owner_ref":)" + id_text(2) +
          R"(,"plating":"non_plated","process":"mechanical","profile":{"kind":"custom_area","geom":)" +
          kRect + R"(},"type":"pcb.hole"})");
  PcbBoardHoleOperation operation{.id = uuid(3),
                                  .operation_kind = PcbHoleOperationKind::countersink};
  EXPECT_EQ(
      to_json_text(operation),
      "{\"id\":" + id_text(3) + R"(,"operation_kind":"countersink","type":"pcb.hole_operation"})");
  operation.reference_mode = PcbHoleReferenceMode::mustNotCut;
  operation.stackup_via_span_ref = uuid(4);
  EXPECT_EQ(
      to_json_text(operation),
      "{\"id\":" + id_text(3) +
          R"(,"operation_kind":"countersink","reference_mode":"must_not_cut_layer","stackup_via_span_ref":)" +
          id_text(4) + R"(,"type":"pcb.hole_operation"})");
  PcbHoleProfile round = PcbRoundHoleProfile{.geom = {.center = {1, 1}, .radius = 5}};
  EXPECT_EQ(
      to_json_text(round),
      R"({"kind":"round","geom":{"center":{"x":1,"y":1},"radius":5,"type":"geom.circle2d"}})");
}

TEST(Vias, StacksViasAndTreatments) {
  PcbBoardVia via{.id = uuid(1), .via_stack_ref = uuid(2)};
  EXPECT_EQ(to_json_text(via),
            "{\"id\":" + id_text(1) + R"(,"type":"pcb.via","via_stack_ref":)" + id_text(2) + "}");
  via.altium = PcbViaSourceEvidence{};
  EXPECT_EQ(to_json_text(via).substr(0, 14), R"({"altium":{},")");
  PcbLocalViaStack stack{
      .id = uuid(1),
      .key = "k",
      .local_span = {key<PcbLayerKey>("copper.top"), key<PcbLayerKey>("copper.bottom")},
      .padstack_ref = uuid(2)};
  EXPECT_EQ(
      to_json_text(stack),
      "{\"id\":" + id_text(1) +
          R"(,"key":"k","local_span":{"start_layer_key":"copper.top","stop_layer_key":"copper.bottom"},"padstack_ref":)" +
          id_text(2) + R"(,"type":"pcb.via_stack"})");
  PcbBoardViaStack board_stack{.id = uuid(1), .padstack_ref = uuid(2), .via_span_ref = uuid(3)};
  EXPECT_EQ(to_json_text(board_stack),
            "{\"id\":" + id_text(1) + R"(,"padstack_ref":)" + id_text(2) +
                R"(,"type":"pcb.via_stack","via_span_ref":)" + id_text(3) + "}");
  PcbViaTreatment treatment{
      .features =
          std::vector<PcbViaTreatmentFeature>{
              PcbViaFilling{.material = PcbViaTreatmentMaterial::nonconductiveEpoxy},
              PcbViaCapping{.is_plated_over = true,
                            .material = PcbViaTreatmentMaterial::copper,
                            .side = PcbSurfaceSide::top}},
      .ipc4761_type = PcbIpc4761ViaClassification::none};
  EXPECT_EQ(
      to_json_text(treatment),
      R"({"features":[{"kind":"filling","material":"non_conductive_epoxy"},{"kind":"capping","is_plated_over":true,"material":"copper","side":"top"}],"ipc4761_type":"none"})");
}

TEST(Pads, PadsAssignmentsPresenceAndPolicy) {
  PcbBoardPad pad{.id = uuid(1), .padstack_ref = uuid(2)};
  EXPECT_EQ(to_json_text(pad),
            "{\"id\":" + id_text(1) + R"(,"padstack_ref":)" + id_text(2) + R"(,"type":"pcb.pad"})");
  pad.designator = "1";
  pad.comp_ref = uuid(3);
  pad.is_tent_top = true;
  pad.is_tent_bottom = false;
  EXPECT_EQ(to_json_text(pad), R"({"comp_ref":)" + id_text(3) + R"(,"designator":"1","id":)" +
                                   id_text(1) +
                                   R"(,"is_tent_bottom":false,"is_tent_top":true,"padstack_ref":)" +
                                   id_text(2) + R"(,"type":"pcb.pad"})");
  EXPECT_EQ(to_json_text(PcbLandPresence{.member_ref = uuid(1)}),
            R"({"layer_refs":[],"member_ref":)" + id_text(1) + "}");
  EXPECT_EQ(to_json_text(PcbPrimitiveMaskPastePolicy{}), "{}");
  EXPECT_EQ(to_json_text(PcbPrimitiveMaskPastePolicy{.solderpaste = PcbManualMaskExpansion{}}),
            R"({"solderpaste":{"mode":"manual"}})");
  EXPECT_EQ(to_json_text(PcbManualMaskExpansion{.expansion_nm = -4}),
            R"({"expansion_nm":-4,"mode":"manual"})");
}

TEST(Features, UnionsAndKeepouts) {
  PcbBoardFeature path = PcbBoardCopperPath{.geom = sweep(), .id = uuid(1), .layer_ref = uuid(2)};
  EXPECT_EQ(to_json_text(path), std::string(R"({"kind":"copper_path","geom":)") + kSweep +
                                    R"(,"id":)" + id_text(1) + R"(,"layer_ref":)" + id_text(2) +
                                    "}");
  PcbLocalFeature pour = PcbLocalCopperPour{.boundary = rect(),
                                            .id = uuid(1),
                                            .layer_key = key<PcbLayerKey>("copper.inner.2"),
                                            .passthrough = JsonMap{},
                                            .pour_policy = PcbPourPolicy{},
                                            .spec_refs = std::vector<UuidV7>{}};
  EXPECT_EQ(
      to_json_text(pour),
      std::string(R"({"kind":"copper_pour","boundary":)") + kRect + R"(,"id":)" + id_text(1) +
          R"(,"layer_key":"copper.inner.2","passthrough":{},"pour_policy":{},"spec_refs":[]})");
  PcbBoardFeature cutout = PcbBoardCopperPourCutout{.affected_pour_refs = std::vector<UuidV7>{},
                                                    .id = uuid(1),
                                                    .layer_ref = uuid(2),
                                                    .region = rect()};
  EXPECT_EQ(to_json_text(cutout).substr(0, 57),
            R"({"kind":"copper_pour_cutout","affected_pour_refs":[],"id")");
  PcbBoardFeature keepout = PcbBoardKeepout{.geom = sweep(),
                                            .id = uuid(1),
                                            .keepout_policy = PcbKeepoutPolicy{},
                                            .layer_scope = PcbBoardLayerScope{}};
  EXPECT_EQ(
      to_json_text(keepout),
      std::string(R"({"kind":"keepout","geom":)") + kSweep + R"(,"id":)" + id_text(1) +
          R"(,"keepout_policy":{"restricted_targets":[]},"layer_scope":{"kind":"board_layers","layer_refs":[]}})");
  PcbLocalFeature local_keepout = PcbLocalKeepout{
      .geom = geom::GeomArea2D{rect()},
      .id = uuid(1),
      .keepout_policy = PcbKeepoutPolicy{{PcbKeepoutTarget::smdPad, PcbKeepoutTarget::component}},
      .layer_scope = PcbAllLayerScope{}};
  EXPECT_EQ(
      to_json_text(local_keepout),
      std::string(R"({"kind":"keepout","geom":)") + kRect + R"(,"id":)" + id_text(1) +
          R"(,"keepout_policy":{"restricted_targets":["pcb.pad.smd","pcb.component"]},"layer_scope":{"kind":"all_layers"}})");
  PcbBoardFeature arc = PcbBoardCopperArc{.id = uuid(1),
                                          .layer_ref = uuid(2),
                                          .line_width_nm = 4,
                                          .native_ctx = JsonMap{},
                                          .net_ref = uuid(3),
                                          .owner_ref = uuid(4)};
  std::string arc_text = to_json_text(arc);
  EXPECT_LT(arc_text.find("\"native_ctx\""), arc_text.find("\"net_ref\""));
  EXPECT_LT(arc_text.find("\"net_ref\""), arc_text.find("\"owner_ref\""));
}

TEST(GraphicsAndDimensions, Records) {
  PcbLocalGraphic arc = PcbLocalGraphicArc{
      .id = uuid(1), .layer_key = key<PcbLayerKey>("fabrication.top"), .line_width_nm = 3};
  EXPECT_EQ(
      to_json_text(arc),
      R"({"kind":"graphic_arc","geom":{"center":{"x":0,"y":0},"rx":0,"ry":0,"start_angle":0.0,"sweep_angle":0.0,"type":"geom.arc2d","x_rot":0.0},"id":)" +
          id_text(1) + R"(,"layer_key":"fabrication.top","line_width_nm":3})");
  EXPECT_EQ(to_json_text(PcbBoardDimension{.id = uuid(1)}),
            "{\"id\":" + id_text(1) + R"(,"type":"pcb.dimension_drawing_object"})");
  PcbLocalDimension dimension{.id = uuid(1),
                              .points = std::vector<geom::Coordinate2D>{},
                              .text = "t",
                              .text_position = geom::Coordinate2D{1, 1},
                              .text_position_mode = "m",
                              .text_precision = 2,
                              .text_prefix = "p",
                              .unit_style = "u"};
  EXPECT_EQ(
      to_json_text(dimension),
      "{\"id\":" + id_text(1) +
          R"(,"points":[],"text":"t","text_position":{"x":1,"y":1},"text_position_mode":"m","text_precision":2,"text_prefix":"p","type":"pcb.dimension_drawing_object","unit_style":"u"})");
}

gfx::GfxCodeMark code_mark() {
  return {.caption = gfx::GfxCodeCaptionNone{},
          .sizing = gfx::GfxCodeSizingModuleWidth{1},
          .style = {.shape_appearance = {.appearance = {gfx::GfxFillNone{}, gfx::GfxStrokeNone{}},
                                         .shape = gfx::GfxBoxShapeRect{}}},
          .symbology = gfx::GfxCodeSymbologyCode128{}};
}
constexpr const char* kCodeMark =
    R"({"caption":{"kind":"none"},"margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0},"sizing":{"kind":"module_width","module_width_nm":1},"style":{"polarity":"normal","shape_appearance":{"appearance":{"fill":{"kind":"none"},"stroke":{"kind":"none"}},"shape":{"kind":"rect"}}},"symbology":{"kind":"code128"}})";
constexpr const char* kLayout =
    R"({"flow":{"kind":"single_line"},"kind":"auto","margins":{"bottom_nm":0,"left_nm":0,"right_nm":0,"top_nm":0}})";
constexpr const char* kStyle =
    R"({"decorations":{"strikeout":false,"underline":false},"font":{"family":"F","glyph_sizing":{"height_nm":9,"kind":"uniform_height"},"kind":"truetype","posture":"upright","weight":"regular"},"text_composite":"source_over","text_paint":{"kind":"layer_material"}})";

TEST(TextAndCodeMarks, BindingsAndOrder) {
  PcbBoardText text{
      .binding = PcbDesignatorBinding{uuid(2)},
      .id = uuid(1),
      .layer_ref = uuid(3),
      .layout = gfx::GfxTextLayoutAuto{.flow = gfx::GfxTextFlowSingleLine{}},
      .placement = {},
      .style = {.font = gfx::GfxFontTrueType{.family = "F",
                                             .glyph_sizing = gfx::GfxGlyphSizingUniformHeight{9}}},
      .visible = false};
  EXPECT_EQ(
      to_json_text(text),
      R"({"binding":{"kind":"component_designator","comp_ref":)" + id_text(2) + R"(},"id":)" +
          id_text(1) + R"(,"layer_ref":)" + id_text(3) + R"(,"layout":)" + kLayout +
          R"(,"placement":{"anchor":"top_left","mirrored":false,"origin":{"x":0,"y":0},"rot_deg":0.0},"style":)" +
          kStyle + R"(,"type":"pcb.text","visible":false})");
  PcbTextBinding field = PcbLocalFieldBinding{.field = PcbLocalFieldKind::value};
  EXPECT_EQ(to_json_text(field), R"({"kind":"local_field","field":"value"})");
  field = PcbLocalFieldBinding{.field = PcbLocalFieldKind::designator, .preview = "R1"};
  EXPECT_EQ(to_json_text(field), R"({"kind":"local_field","field":"designator","preview":"R1"})");
  PcbCodeMarkBinding source = PcbSourceSpecialBinding{.expression = "%R", .source_system = "kicad"};
  EXPECT_EQ(to_json_text(source),
            R"({"kind":"source_special_string","expression":"%R","source_system":"kicad"})");
  PcbCodeMarkBinding parameter =
      PcbComponentParameterBinding{.comp_ref = uuid(1), .parameter_key = "MPN"};
  EXPECT_EQ(to_json_text(parameter), R"({"kind":"component_parameter","comp_ref":)" + id_text(1) +
                                         R"(,"parameter_key":"MPN"})");
  PcbLocalCodeMark mark{.binding = PcbLiteralCodeBinding{"data"},
                        .code_mark = code_mark(),
                        .id = uuid(1),
                        .layer_key = key<PcbLayerKey>("silkscreen.top"),
                        .metadata = JsonMap{}};
  EXPECT_EQ(
      to_json_text(mark),
      R"({"binding":{"kind":"literal","value":"data"},"code_mark":)" + std::string(kCodeMark) +
          R"(,"id":)" + id_text(1) +
          R"(,"layer_key":"silkscreen.top","metadata":{},"placement":{"anchor":"top_left","mirrored":false,"origin":{"x":0,"y":0},"rot_deg":0.0},"type":"pcb.code_mark"})");
}

TEST(Realizations, RealizationsAndFragments) {
  EXPECT_EQ(to_json_text(PcbBoardRealization{.id = uuid(1)}),
            "{\"id\":" + id_text(1) + R"(,"type":"pcb.realization"})");
  PcbLocalRealization realization{
      .geom = std::vector<PcbLocalRealizationFragment>{},
      .id = uuid(1),
      .input_fingerprint =
          PcbRealizationInputFingerprint::check_pattern("sha256:" + std::string(64, '0')).value()};
  EXPECT_EQ(to_json_text(realization), R"({"geom":[],"id":)" + id_text(1) +
                                           R"(,"input_fingerprint":"sha256:)" +
                                           std::string(64, '0') + R"(","type":"pcb.realization"})");
  PcbBoardRealizationFragment area =
      PcbBoardCopperAreaFragment{.coord_frame = PcbRealizationFrame::ownerLocal,
                                 .geom = rect(),
                                 .id = uuid(2),
                                 .layer_ref = uuid(3),
                                 .purpose = PcbRealizationPurpose::pour};
  EXPECT_EQ(
      to_json_text(area),
      std::string(
          R"({"type":"pcb.realization_fragment.copper_region","coord_frame":"owner_local","geom":)") +
          kRect + R"(,"id":)" + id_text(2) + R"(,"layer_ref":)" + id_text(3) +
          R"(,"purpose":"polygon_pour_fill"})");
  PcbLocalRealizationFragment path =
      PcbLocalGraphicPathFragment{.geom = sweep(), .layer_key = key<PcbLayerKey>("silkscreen.top")};
  EXPECT_EQ(to_json_text(path).substr(0, 58),
            R"({"type":"pcb.realization_fragment.graphic_swept_path","coo)");
}

TEST(Enumerations, NamesAreTheWrittenTexts) {
  EXPECT_EQ(name(PcbLayerKind::boardOutline), "board_outline");
  EXPECT_EQ(name(PcbRealizationPurpose::pour), "polygon_pour_fill");
  EXPECT_EQ(name(PcbHolePlating::unspecified), "unknown");
  EXPECT_EQ(name(PcbRuleScopeKind::globalScope), "global");
  EXPECT_EQ(name(PcbPayloadEncoding::utf8), "utf-8");
  EXPECT_EQ(name(PcbViaTreatmentMaterial::unspecified), "unspecified");
  EXPECT_EQ(name(PcbViaTreatmentMaterial::unknownMaterial), "unknown");
  EXPECT_EQ(json::enum_rows<PcbRuleKind>().size(), 43u);
  EXPECT_EQ(json::enum_rows<PcbConstraintKind>().size(), 44u);
  EXPECT_EQ(name(PcbRuleKind::layerPairs), "layer_pairs");
  EXPECT_EQ(name(PcbConstraintKind::layerPairsPolicy), "layer_pairs_policy");
  for (std::size_t i = 0; i < 42; ++i) {
    EXPECT_EQ(json::enum_rows<PcbRuleKind>()[i].text, json::enum_rows<PcbConstraintKind>()[i].text);
  }
  EXPECT_FALSE(json::enum_from_text<PcbRuleKind>("layer_pair").has_value());
  EXPECT_FALSE(json::enum_from_text<PcbConstraintKind>("layer_pairs").has_value());
  EXPECT_EQ(json::enum_from_text<PcbKeepoutTarget>("pcb.pad.through_hole"),
            PcbKeepoutTarget::throughPad);
}

}  // namespace
}  // namespace pcb

namespace pcb {
namespace {

template <class... Fields>
constexpr std::size_t count(json::FieldList<Fields...>) {
  return sizeof...(Fields);
}
template <class T>
constexpr std::size_t member_count() {
  return count(json::FieldsOf<T>{});
}

TEST(FieldTables, MemberCounts) {
  EXPECT_EQ(member_count<PcbBoard>(), 32u);
  EXPECT_EQ(member_count<PcbRuleConstraint>(), 101u);
  EXPECT_EQ(member_count<PcbBoardDimension>(), 44u);
  EXPECT_EQ(member_count<PcbLocalDimension>(), 41u);
  EXPECT_EQ(member_count<PcbComponent>(), 29u);
  EXPECT_EQ(member_count<PcbFootprint>(), member_count<PcbFootprintDefinition>() + 2);
  EXPECT_EQ(member_count<PcbLocalHole>(), 17u);
  EXPECT_EQ(member_count<PcbLocalVia>(), member_count<PcbBoardVia>() - 3);
  EXPECT_EQ(member_count<PcbLocalPad>(), member_count<PcbBoardPad>() - 3);
  EXPECT_EQ(member_count<PcbLocalHoleOperation>(), member_count<PcbBoardHoleOperation>() - 1);
}

}  // namespace
}  // namespace pcb
