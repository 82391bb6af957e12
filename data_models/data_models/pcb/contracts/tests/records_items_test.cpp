// The written form of the board's item records: padstacks, holes, vias, pads, features, graphics,
// text and code marks, realizations; the enumeration texts and the size of the field tables.
#include <gtest/gtest.h>

#include <string>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/data_models/pcb/contracts/tests/record_fixtures.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace pcb {
namespace {

using json::to_json_text;
using namespace test_records;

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
