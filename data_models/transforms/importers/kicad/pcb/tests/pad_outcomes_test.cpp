#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/affected_pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_artwork.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_diagnostics.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/pad_test_support.hpp"

// What becomes of pads that are not ordinary canonical pads: pads whose lands the source decides
// per layer, pads kept as artwork (mask-only custom pads, drawing-only pads) and the diagnostics
// of omitted and retained pads.
namespace kicad_import {
namespace {

using kicad::pcb_file::TypedPad;

TypedPad npth(double size, double drill) {
  TypedPad pad = test::thru_pad("circle", size, drill);
  pad.kind = "np_thru_hole";
  pad.uuid = "np-1";
  pad.span = {100, 200};
  return pad;
}

kicad::PadLayerSet fact(std::string uuid, std::optional<std::vector<std::string>> layers,
                        bool land_free = false) {
  return {.pad_uuid = std::move(uuid),
          .layers = std::move(layers),
          .footprint_index = 0,
          .source_span_start = 100,
          .source_span_end = 200,
          .covered_by_hole = land_free};
}

std::string map_text(const ImportResult<pad_import::AffectedLayerMap>& result) {
  if (!result) return result.error().to_string();
  std::string text;
  for (const auto& [uuid, layers] : *result) {
    text += uuid + ":";
    for (const std::string& layer : layers) text += layer + ",";
  }
  return text;
}

TEST(AffectedPads, FlashLayersOfAffectedPadsOnly) {
  TypedPad plated = test::thru_pad("circle", 1, 0.5);
  plated.uuid = "p-1";
  TypedPad removed = plated;
  removed.uuid = "r-1";
  removed.remove_unused_layers = true;
  removed.span = {100, 200};
  const TypedPad hole = npth(1.0, 1.0);
  TypedPad small_hole = npth(1.0, 0.9);
  TypedPad blank = npth(1.0, 1.0);
  blank.uuid = "   ";
  TypedPad twin = plated;
  twin.uuid = "np-1";

  struct Case {
    const char* name;
    std::vector<const TypedPad*> pads;
    std::vector<kicad::PadLayerSet> facts;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plated pads are not affected", {&plated}, {fact("p-1", {{"F.Cu", "F.Cu"}})}, ""},
      {"land-free hole", {&hole}, {fact("np-1", std::nullopt, true)}, "np-1:"},
      {"hole smaller than its pad",
       {&small_hole},
       {fact("np-1", std::nullopt, true)},
       "unsupported native KiCad mapping: source facts supplied no resolved pad block for "
       "affected pad np-1"},
      {"removed unused layers",
       {&removed},
       {fact("r-1", {{"F.Cu", "In2.Cu"}})},
       "r-1:F.Cu,In2.Cu,"},
      {"blank UUID",
       {&blank},
       {},
       "unsupported native KiCad mapping: source-resolved pad land presence requires the affected "
       "pad's UUID"},
      {"a plain pad shares the UUID",
       {&hole, &twin},
       {fact("np-1", {{"F.Cu"}})},
       "invalid native KiCad input: affected source pad UUID is ambiguous"},
      {"two affected pads share the UUID",
       {&hole, &hole},
       {},
       "invalid native KiCad input: duplicate affected source pad UUID"},
      {"repeated flash layer",
       {&hole},
       {fact("np-1", {{"F.Cu", "F.Cu"}})},
       "invalid native KiCad input: Source flash facts repeat a copper layer"},
      {"wildcard flash layer",
       {&hole},
       {fact("np-1", {{"*.Cu"}})},
       "unsupported native KiCad mapping: Source flash facts require exact copper layers"},
      {"short flash layer",
       {&hole},
       {fact("np-1", {{"Cu"}})},
       "unsupported native KiCad mapping: Source flash facts require exact copper layers"},
      {"fact of another range",
       {&hole},
       {[] {
         kicad::PadLayerSet f = fact("np-1", {{"F.Cu"}});
         f.source_span_end = 201;
         return f;
       }()},
       "invalid native KiCad input: source pad fact differs from its actual owner or range"},
      {"repeated fact",
       {&hole},
       {fact("np-1", {{"F.Cu"}}), fact("np-1", {{"B.Cu"}})},
       "invalid native KiCad input: source facts repeat an affected pad"},
      {"missing fact",
       {&hole},
       {fact("other", {{"F.Cu"}})},
       "unsupported native KiCad mapping: source facts supplied no resolved pad record for "
       "affected pad np-1"},
      {"malformed facts of unaffected pads are ignored",
       {&hole},
       {fact("np-1", {{"B.Cu"}}), fact("zz", {{"*.Cu", "*.Cu"}})},
       "np-1:B.Cu,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map_text(pad_import::map_affected_source_pads(c.facts, c.pads)), c.expected)
        << c.name;
  }
}

TEST(AffectedPads, ViasAndLandPresenceRequests) {
  kicad::pcb_file::TypedVia kept;
  kept.uuid = "v-1";
  kept.keep_end_layers = false;
  kept.span = {5, 9};
  const kicad::pcb_file::TypedVia plain;
  const std::vector<kicad::ViaLayerSet> via_facts = {{.layers = {"F.Cu", "B.Cu"},
                                                      .via_uuid = "v-1",
                                                      .source_span_start = 5,
                                                      .source_span_end = 9}};
  EXPECT_EQ(map_text(pad_import::map_affected_source_vias(
                via_facts, std::vector<kicad::pcb_file::TypedVia>{kept, plain})),
            "v-1:F.Cu,B.Cu,");
  EXPECT_EQ(map_text(pad_import::map_affected_source_vias(
                {}, std::vector<kicad::pcb_file::TypedVia>{kept})),
            "unsupported native KiCad mapping: source facts supplied no resolved via record for "
            "affected via v-1");

  const pcb::UuidV7 top = *base::parse_uuid_v7("018f2c1e-8a4b-7c3d-9e5f-0a1b2c3d4e51");
  const pcb::UuidV7 member = *base::parse_uuid_v7("018f2c1e-8a4b-7c3d-9e5f-0a1b2c3d4e52");
  const pcb::UuidV7 component = *base::parse_uuid_v7("018f2c1e-8a4b-7c3d-9e5f-0a1b2c3d4e53");
  import_hashmap::TextKeyedMap<pcb::UuidV7> layers;
  layers.emplace("F.Cu", top);
  const pad_import::AffectedLayerMap pads = {{"a", {"F.Cu"}}, {"b", {"In9.Cu"}}};
  std::vector<pcb::authoring::LandPresenceRequest> requests;
  const std::vector<PadReceipt> receipts = {
      {.source_uuid = "a", .component_ref = component, .member_ref = member},
      {.source_uuid = std::nullopt, .component_ref = component, .member_ref = member},
      {.source_uuid = "plain", .component_ref = component, .member_ref = member}};
  ASSERT_TRUE(pad_import::request_affected_pad_land_presence(requests, receipts, pads, layers));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].layer_refs, std::vector<pcb::UuidV7>{top});
  EXPECT_EQ(requests[0].component_ref, component);
  const std::vector<PadReceipt> missing = {
      {.source_uuid = "b", .component_ref = component, .member_ref = member}};
  EXPECT_EQ(pad_import::request_affected_pad_land_presence(requests, missing, pads, layers)
                .error()
                .to_string(),
            "invalid native KiCad input: resolved pad layer absent from construction");
}

TEST(PadDiagnostics, OmittedRetainedAndMaskOnlyForms) {
  TypedPad pad = test::smd_pad("rect", 1, 1);
  pad.number = "3";
  pad.uuid = "pad-uuid";
  pad.span = {20481, 20500};
  kicad::pcb_file::TypedFootprint footprint;
  footprint.uuid = "fp-uuid";
  footprint.library_link = "Lib:Part";
  const pcb::PcbImportDiagnostic omitted =
      footprint_pads::pad_diagnostic(pad, footprint, false, "advanced pad machining");
  EXPECT_EQ(omitted.to_json(),
            R"({"code":"KICAD_UNSUPPORTED_PAD_OMITTED","severity":"warning",)"
            R"("disposition":"recovered","outcome":"omitted","source_kind":"kicad.pcb.pad",)"
            R"("message":"Pad 3: advanced pad machining","source_uuid":"pad-uuid",)"
            R"("owner":"footprint:fp-uuid","layer":"F.Cu,F.Paste,F.Mask"})");

  pad.uuid = "   ";
  pad.layers.clear();
  footprint.uuid.reset();
  footprint.library_link = std::string(245, 'x') + "\xC3\xA9\xC3\xA9";
  const pcb::PcbImportDiagnostic retained =
      footprint_pads::pad_diagnostic(pad, footprint, true, std::string(5000, 'r'));
  EXPECT_EQ(retained.code, "KICAD_DRAWING_PAD_RETAINED_AS_ARTWORK");
  EXPECT_EQ(retained.outcome, pcb::PcbImportOutcome::Retained);
  EXPECT_EQ(retained.authored_locator, "kicad.pcb.pad@byte:20481");
  EXPECT_FALSE(retained.source_uuid);
  EXPECT_EQ(retained.message.size(), 2048u);
  EXPECT_EQ(retained.owner->size(), 255u);  // 256 would split the last character
  EXPECT_FALSE(retained.layer);

  const pcb::PcbImportDiagnostic mask =
      footprint_pads::mask_only_custom_pad_diagnostic(pad, footprint);
  EXPECT_EQ(mask.code, "KICAD_MASK_ONLY_CUSTOM_PAD_RETAINED_AS_ARTWORK");
  EXPECT_EQ(mask.severity, pcb::PcbImportSeverity::Info);
  EXPECT_EQ(mask.source_uuid, "   ");
  EXPECT_EQ(mask.owner, "footprint:" + footprint.library_link);
  EXPECT_EQ(mask.layer, "");
}

// A footprint definition builder with the layer map of a two-layer board.
struct Definition {
  pcb::authoring::UuidV7Allocator allocator;
  pcb::authoring::PcbFootprintBuilder builder{pcb::PcbFootprintDefinition{.id = allocator.next()},
                                              allocator};
  graphics::LocalLayerMap layers = [] {
    graphics::LocalLayerMap map;
    for (const auto& [name, key] :
         std::vector<std::pair<std::string, std::string>>{{"F.Mask", "soldermask.top"},
                                                          {"B.Mask", "soldermask.bottom"},
                                                          {"F.SilkS", "silkscreen.top"},
                                                          {"B.SilkS", "silkscreen.bottom"},
                                                          {"F.Fab", "fabrication.top"},
                                                          {"User.3", "documentation.user_3"}}) {
      map.emplace(name, key);
    }
    return map;
  }();

  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    if (!builder.definition.graphics) return out;
    for (const auto& graphic : *builder.definition.graphics) {
      out.push_back(std::get<pcb::PcbLocalGraphicArea>(graphic).layer_key.text());
    }
    return out;
  }
};

TypedPad mask_pad(std::vector<std::string> layers) {
  TypedPad pad = test::custom_pad(0.5, 0.5);
  pad.number = " ";
  pad.layers = std::move(layers);
  pad.custom.primitives = {test::polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, "yes")};
  return pad;
}

TEST(MaskOnlyPads, ApertureAreasOnMaskLayers) {
  struct Case {
    const char* name;
    std::function<void(TypedPad&)> edit;
    bool mirrored;
    std::string expected;  // "-" for not applicable
  };
  const auto layers = [](std::vector<std::string> names) {
    return [=](TypedPad& p) { p.layers = names; };
  };
  const std::vector<Case> cases = {
      {"front mask", [](TypedPad&) {}, false, "soldermask.top"},
      {"both masks", layers({"*.Mask"}), false, "soldermask.top soldermask.bottom"},
      {"front and both", layers({"F.Mask", "*.Mask"}), false, "soldermask.top soldermask.bottom"},
      {"back side", [](TypedPad&) {}, true, "soldermask.bottom"},
      {"two primitives on both masks",
       [](TypedPad& p) {
         p.layers = {"*.Mask"};
         p.custom.primitives.push_back(test::polygon({{2, 2}, {3, 2}, {3, 3}}, 0, "solid"));
       },
       false, "soldermask.top soldermask.top soldermask.bottom soldermask.bottom"},
      {"stroked polygon", [](TypedPad& p) { p.custom.primitives[0].width = 0.1; }, false, "-"},
      {"unfilled polygon", [](TypedPad& p) { p.custom.primitives[0].fill = "none"; }, false, "-"},
      {"numbered pad", [](TypedPad& p) { p.number = "1"; }, false, "-"},
      {"pad with a net", [](TypedPad& p) { p.net.code = 3; }, false, "-"},
      {"pad with a pin type", [](TypedPad& p) { p.pintype = "passive"; }, false, "-"},
      {"drilled pad", [](TypedPad& p) { p.drill = kicad::pcb_file::TypedDrill{.diameter = 0.3}; },
       false, "-"},
      {"copper pad", layers({"F.Cu", "F.Mask"}), false, "-"},
  };
  for (const Case& c : cases) {
    Definition definition;
    TypedPad pad = mask_pad({"F.Mask"});
    c.edit(pad);
    const auto outcome = pads::import_mask_only_custom_pad(definition.builder, pad, {}, c.mirrored,
                                                           definition.layers);
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error().to_string();
    std::string keys;
    for (const std::string& key : definition.keys()) keys += (keys.empty() ? "" : " ") + key;
    EXPECT_EQ(*outcome ? keys : "-", c.expected) << c.name;
    if (*outcome) {
      EXPECT_EQ(**outcome, definition.keys().size()) << c.name;
    }
  }

  // On the back side x is negated before the pad is turned and placed.
  Definition back;
  TypedPad placed = mask_pad({"F.Mask"});
  placed.at = {2, 0, 0};
  ASSERT_TRUE(pads::import_mask_only_custom_pad(back.builder, placed, {}, true, back.layers));
  const auto& area = std::get<pcb::PcbLocalGraphicArea>(back.builder.definition.graphics->front());
  for (const geom::KernelPoint& p : std::get<geom::GeomPlanarRegion>(area.geom).outer.points) {
    EXPECT_LE(p.x, -2'000'000);
    EXPECT_GE(p.x, -3'000'000);
  }

  TypedPad turned = mask_pad({"F.Mask"});
  turned.at.angle = std::nan("");
  Definition refused;
  EXPECT_EQ(pads::import_mask_only_custom_pad(refused.builder, turned, {}, false, refused.layers)
                .error()
                .to_string(),
            "invalid native KiCad input: pad or footprint angle is not finite");
  TypedPad bow = mask_pad({"F.Mask"});
  bow.uuid = "m-1";
  bow.custom.primitives = {test::polygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0, "yes")};
  const auto bad =
      pads::import_mask_only_custom_pad(refused.builder, bow, {}, false, refused.layers);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().to_string().starts_with(
      "mask-only custom pad UUID Some(\"m-1\"), primitive 0: invalid native KiCad input: "))
      << bad.error().to_string();
  EXPECT_FALSE(refused.builder.definition.graphics);
}

TypedPad drawing_pad(std::vector<std::string> layers) {
  TypedPad pad = test::smd_pad("rect", 1, 0.5);
  pad.number = "";
  pad.layers = std::move(layers);
  return pad;
}

TEST(DrawingPads, ArtworkOnDrawingLayersOrNotADrawingPad) {
  struct Case {
    const char* name;
    std::function<void(TypedPad&)> edit;
    bool mirrored;
    std::string expected;  // "-" for not a drawing pad
  };
  const auto layers = [](std::vector<std::string> names) {
    return [=](TypedPad& p) { p.layers = names; };
  };
  const std::vector<Case> cases = {
      {"silkscreen and fabrication", layers({"F.SilkS", "F.Fab"}), false,
       "silkscreen.top fabrication.top"},
      {"repeated layer", layers({"F.Fab", "F.Fab"}), false, "fabrication.top"},
      {"back side", layers({"F.SilkS", "User.3"}), true, "silkscreen.bottom documentation.user_3"},
      {"mask layer makes an ordinary pad", layers({"F.SilkS", "F.Mask"}), false, "-"},
      {"through hole", [](TypedPad& p) { p.kind = "thru_hole"; }, false, "-"},
      {"numbered", [](TypedPad& p) { p.number = "1"; }, false, "-"},
      {"a net of code 0", [](TypedPad& p) { p.net.code = 0; }, false, "-"},
      {"a die length", [](TypedPad& p) { p.die_length = 0.1; }, false, "-"},
      {"no layers", layers({}), false, "-"},
      {"a qualifier", [](TypedPad& p) { p.clearance = 0.1; }, false,
       "unsupported native KiCad mapping: drawing pad carries unmapped physical or machining "
       "qualifiers"},
      {"an undrawable layer", layers({"f.silks"}), false,
       "unsupported native KiCad mapping: drawing pad layer f.silks is not admitted graphic "
       "artwork"},
      {"an unregistered layer", layers({"Eco1.User"}), false,
       "unsupported native KiCad mapping: drawing pad layer Eco1.User is not registered"},
      {"an oval", [](TypedPad& p) { p.shape = "oval"; }, false,
       "unsupported native KiCad mapping: drawing pad analytic shape has no admitted transformed "
       "artwork mapping"},
  };
  for (const Case& c : cases) {
    Definition definition;
    TypedPad pad = drawing_pad({"F.SilkS"});
    c.edit(pad);
    const auto outcome =
        pads::retain_drawing_only_pad(definition.builder, pad, {}, c.mirrored, definition.layers);
    if (!outcome) {
      EXPECT_EQ(outcome.error().to_string(), c.expected) << c.name;
      continue;
    }
    std::string keys;
    for (const std::string& key : definition.keys()) keys += (keys.empty() ? "" : " ") + key;
    EXPECT_EQ(*outcome ? keys : "-", c.expected) << c.name;
  }
}

TEST(DrawingPads, AreaAndRingMapping) {
  const geom::GeomAffine2D identity{1, 0, 0, 1, 0, 0};
  const auto corners = [](const geom::GeomArea2D& area) {
    return std::get<geom::GeomPlanarRegion>(area).outer.points;
  };
  const auto rect = [](std::int64_t w, std::int64_t h) {
    return geom::GeomArea2D(geom::GeomRectangle2D{.center = {}, .height = h, .width = w});
  };
  EXPECT_EQ(corners(*drawing_pad::map_area(rect(1000, 500), identity)),
            (std::vector<geom::KernelPoint>{{-500, -250}, {500, -250}, {500, 250}, {-500, 250}}));
  EXPECT_EQ(corners(*drawing_pad::map_area(rect(3, 2), identity))[0], (geom::KernelPoint{-2, -1}));
  const geom::GeomAffine2D quarter{0, 1, -1, 0, 0, 0};
  EXPECT_EQ(corners(*drawing_pad::map_area(rect(1000, 500), quarter))[0],
            (geom::KernelPoint{250, -500}));
  const auto disk =
      drawing_pad::map_area(geom::GeomDisk2D{.center = {1, 2}, .radius = 7}, {1, 0, 0, 1, 10, 20});
  EXPECT_EQ(std::get<geom::GeomDisk2D>(*disk).center, (geom::Coordinate2D{11, 22}));
  EXPECT_EQ(std::get<geom::GeomDisk2D>(*disk).radius, 7);

  geom::GeomRing2D curved;
  curved.points = {{0, 0}, {1, 0}};
  curved.segs = {geom::GeomPathSegmentLine{}, geom::GeomPathSegmentCircularArc{}};
  EXPECT_EQ(drawing_pad::map_ring(curved, identity).error().to_string(),
            "unsupported native KiCad mapping: drawing pad curved region transform is not mapped");
  geom::GeomRing2D far;
  far.points = {{(std::int64_t{1} << 53) + 1, 0}};
  far.segs = {geom::GeomPathSegmentLine{}};
  EXPECT_EQ(drawing_pad::map_ring(far, {std::nan(""), 0, 0, 1, 0, 0}).error().to_string(),
            "invalid native KiCad input: drawing pad transform: coordinate exceeds the exact f64 "
            "integer range");
}

}  // namespace
}  // namespace kicad_import
