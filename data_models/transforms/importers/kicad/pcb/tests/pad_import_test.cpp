#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "base/json_write.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_admission.hpp"
#include "data_models/transforms/importers/kicad/pcb/pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/pad_test_support.hpp"

namespace kicad_import::pads {
namespace {

using kicad::pcb_file::TypedPad;
using test::smd_pad;
using test::thru_pad;

BoardCopperLayerTable four_layers() {
  BoardCopperLayerTable table;
  table.emplace("F.Cu", "copper.top");
  table.emplace("In1.Cu", "copper.inner.1");
  table.emplace("In2.Cu", "copper.inner.2");
  table.emplace("B.Cu", "copper.bottom");
  return table;
}

const BoardCopperLayerTable kTable = four_layers();
const PadImportContext kContext{.setup = BoardPasteSetup{}, .copper_layers = &kTable};

std::string keys(const PadstackDraft& draft) {
  std::string text;
  for (const pcb::PcbPadstackLayer& layer : draft.layers) {
    const bool land = std::holds_alternative<pcb::PcbPadstackLand>(layer);
    text += (text.empty() ? "" : " ") +
            std::visit([](const auto& e) { return e.layer_key.text(); }, layer.as_variant()) +
            (land ? "" : "(none)");
  }
  return text;
}

std::string surface(const pcb::PcbPadstackOuterLayer& layer) {
  const auto mode = [](const std::optional<pcb::PcbSurfaceMode>& m) -> std::string {
    if (!m) return "-";
    return std::string(pcb::json::enum_text(*m));
  };
  std::string text = mode(layer.mask_mode);
  if (layer.mask_margin_nm) text += "(" + std::to_string(*layer.mask_margin_nm) + ")";
  text += "/" + mode(layer.paste_mode);
  if (layer.solder_paste_margin_nm)
    text += "(" + std::to_string(*layer.solder_paste_margin_nm) + ")";
  return text;
}

TEST(PadCopperSelectors, NamesToSelectorsInFirstAppearanceOrder) {
  struct Case {
    std::vector<std::string> layers;
    bool mirrored;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"F.Cu"}, true, "copper.bottom"},
      {{"F&B.Cu"}, true, "copper.top copper.bottom"},
      {{"*.Cu", "F.Cu", "F.Cu"}, false, "copper.all copper.top"},
      {{"In2.Cu", "Cu"}, false, "copper.inner.2"},
      {{"F.Mask", "F.Paste", "F.SilkS"}, false, ""},
      {{"In5.Cu"}, false, "invalid native KiCad input: pad copper layer In5.Cu absent"},
  };
  for (const Case& c : cases) {
    const auto selectors = pad_copper_selectors(c.layers, c.mirrored, kTable);
    std::string text;
    if (!selectors) {
      text = selectors.error().to_string();
    } else {
      for (const std::string& s : *selectors) text += (text.empty() ? "" : " ") + s;
    }
    EXPECT_EQ(text, c.expected);
  }
}

TEST(PadSurfaces, OuterLayersAndImpliedSourceLayers) {
  struct Case {
    const char* name;
    std::function<void(TypedPad&)> edit;
    bool mirrored;
    std::string expected;  // top, bottom, "implied"/"kept"; or the error
  };
  const auto layers = [](std::vector<std::string> names) {
    return [=](TypedPad& p) { p.layers = names; };
  };
  const std::vector<Case> cases = {
      {"front smd", [](TypedPad&) {}, false, "derived_from_rules/opening(0) tented/tented implied"},
      {"mirrored smd", [](TypedPad&) {}, true,
       "tented/tented derived_from_rules/opening(0) implied"},
      {"mask name in upper case with a blank", layers({"F.Cu", "F.MASK "}), false,
       "derived_from_rules/tented tented/tented kept"},
      {"inner mask", layers({"F.Cu", "In1.Mask"}), false,
       "unsupported native KiCad mapping: pad surface layer selector in1.mask"},
      {"clamped mask margin",
       [](TypedPad& p) {
         p.size = {1.0, 0.5};
         p.solder_mask_margin = -0.4;
       },
       false, "manual(-250000)/opening(0) tented/tented implied"},
      {"mask margin kept",
       [](TypedPad& p) {
         p.size = {1.0, 0.5};
         p.solder_mask_margin = -0.2;
       },
       false, "manual(-200000)/opening(0) tented/tented implied"},
      {"through hole", layers({"*.Cu", "*.Mask"}), false,
       "derived_from_rules/tented derived_from_rules/tented implied"},
      {"both copper layers", layers({"F&B.Cu", "*.Mask"}), false,
       "derived_from_rules/tented derived_from_rules/tented kept"},
      {"silkscreen", layers({"F.Cu", "F.SilkS"}), false, "tented/tented tented/tented kept"},
      {"no layers", layers({}), false,
       "invalid native KiCad input: pad surface policy requires source layer membership"},
      {"paste ratio not finite", [](TypedPad& p) { p.solder_paste_margin_ratio = std::nan(""); },
       false, "invalid native KiCad input: nonfinite pad paste margin ratio"},
  };
  for (const Case& c : cases) {
    TypedPad pad = smd_pad("rect", 1, 1);
    c.edit(pad);
    const auto outer = pad_outer_layers(pad, {}, BoardPasteSetup{}, c.mirrored);
    if (!outer) {
      EXPECT_EQ(outer.error().to_string(), c.expected) << c.name;
      continue;
    }
    PadstackDraft draft;
    draft.outer_layers = *outer;
    const auto selectors = pad_copper_selectors(pad.layers, c.mirrored, kTable);
    for (const std::string& s : *selectors) {
      draft.layers.push_back(
          pcb::PcbPadstackLand{.area = geom::GeomDisk2D{.center = {}, .radius = 1},
                               .layer_key = *pcb::PcbPadstackLayerKey::check_pattern(s)});
    }
    const bool implied = *source_layers_implied(pad, draft, c.mirrored, kTable);
    EXPECT_EQ(surface((*outer)[0]) + " " + surface((*outer)[1]) + (implied ? " implied" : " kept"),
              c.expected)
        << c.name;
  }
  // A non-plated hole with an empty layers entry is fully tented and its list is implied.
  TypedPad npth = thru_pad("circle", 1, 1);
  npth.kind = "np_thru_hole";
  npth.layers = {};
  const auto outer = pad_outer_layers(npth, {}, BoardPasteSetup{}, false);
  ASSERT_TRUE(outer);
  EXPECT_EQ(surface((*outer)[0]) + " " + surface((*outer)[1]), "tented/tented tented/tented");
  npth.has_layers = false;
  EXPECT_EQ(test::error_text(pad_outer_layers(npth, {}, BoardPasteSetup{}, false)),
            "invalid native KiCad input: pad surface policy requires source layer membership");
}

TEST(PadImport, RecipesContextAndRefusals) {
  struct Case {
    const char* name;
    std::function<void(TypedPad&)> edit;
    bool mirrored;
    std::string expected;  // land keys, or the error
  };
  const auto layers = [](std::vector<std::string> names) {
    return [=](TypedPad& p) { p.layers = names; };
  };
  const std::vector<Case> cases = {
      {"smd on the front", [](TypedPad&) {}, false, "copper.top"},
      {"paste only", layers({"F.Paste"}), false, "solderpaste.top"},
      {"paste only, mirrored", layers({"F.Paste"}), true, "solderpaste.bottom"},
      {"paste on both", layers({"*.Paste", "F.Paste"}), false,
       "solderpaste.top solderpaste.bottom"},
      {"paste and mask without copper", layers({"F.Paste", "F.Mask"}), false,
       "unsupported native KiCad mapping: non-copper undrilled pad layer F.Mask; only pure paste "
       "recipes are supported"},
      {"drilled pad on the mask only",
       [](TypedPad& p) {
         p.layers = {"*.Mask"};
         p.drill = kicad::pcb_file::TypedDrill{.oval = false, .diameter = 0.5};
       },
       false,
       "unsupported native KiCad mapping: drilled pad with mask/paste membership requires "
       "canonical aperture geometry"},
      {"backdrill before an unknown layer",
       [](TypedPad& p) {
         p.layers = {"In7.Cu"};
         p.backdrill = kicad::pcb_file::TypedSecondaryDrill{};
       },
       false, "unsupported native KiCad mapping: advanced pad machining"},
      {"huge die length", [](TypedPad& p) { p.die_length = 1e300; }, false,
       "invalid native KiCad input: coordinate exceeds supported nm range"},
  };
  for (const Case& c : cases) {
    TypedPad pad = smd_pad("rect", 1, 1);
    c.edit(pad);
    const auto result = import_pad(pad, {}, kContext, c.mirrored);
    EXPECT_EQ(result ? keys(result->padstack) : result.error().to_string(), c.expected) << c.name;
  }

  // A drilled pad without layer names is a bare hole.
  TypedPad hole = thru_pad("circle", 1, 1);
  hole.kind = "np_thru_hole";
  hole.layers = {};
  const auto bare = import_pad(hole, {}, kContext, false);
  ASSERT_TRUE(bare) << bare.error().to_string();
  EXPECT_TRUE(bare->padstack.layers.empty());
  EXPECT_TRUE(bare->padstack.cut);
  EXPECT_EQ(bare->padstack.plating, pcb::PcbHolePlating::nonPlated);
}

TEST(PadImport, LandSettingsNameAndSourceContext) {
  kicad::pcb_file::TypedFootprint footprint;
  footprint.clearance = 0.2;
  TypedPad pad = smd_pad("rect", 1, 1);
  pad.uuid = "u-1";
  pad.pinfunction = "GND";
  pad.zone_connect = 2;
  pad.thermal_bridge_angle = 45;
  const auto result = import_pad(pad, footprint, kContext, false);
  ASSERT_TRUE(result);
  const auto& land = std::get<pcb::PcbPadstackLand>(result->padstack.layers.front());
  EXPECT_EQ(land.clearance_nm, 200'000);
  EXPECT_EQ(land.thermal_spoke_angle_deg, 45);
  EXPECT_FALSE(land.zone_connection);
  EXPECT_EQ(result->padstack.name, "1");
  EXPECT_EQ(result->designator, "1");
  const pcb::JsonMap& context = result->native_ctx;
  EXPECT_EQ(context.at("pad_type").as_string(), "smd");
  EXPECT_EQ(context.at("uuid").as_string(), "u-1");
  EXPECT_EQ(context.at("pin_function").as_string(), "GND");
  EXPECT_EQ(context.at("zone_connect").number_text(), "2");
  EXPECT_FALSE(context.contains("layers"));  // implied by the padstack

  TypedPad custom = test::custom_pad(1, 1);
  custom.number = "";
  custom.layers = {"F.Cu", "F.SilkS"};
  const auto unnamed = import_pad(custom, footprint, kContext, false);
  ASSERT_TRUE(unnamed) << unnamed.error().to_string();
  EXPECT_FALSE(unnamed->padstack.name);
  EXPECT_EQ(unnamed->designator, "");
  EXPECT_TRUE(unnamed->native_ctx.contains("layers"));
  EXPECT_EQ(base::json_compact_text(unnamed->native_ctx.at("custom_pad_anchor")),
            R"({"size_x_nm":1000000,"size_y_nm":1000000,"clearance":"outline","anchor":"circle",)"
            R"("polygon_width_nm":0})");
}

TEST(PadAdmission, ContentTextIgnoresPlacementAndIdentity) {
  TypedPad a = thru_pad("circle", 1.6, 0.8);
  a.at = {1, 2, 0};
  a.uuid = "a";
  a.pinfunction = "X";
  TypedPad b = a;
  b.at = {5, 6, 0};
  b.uuid = "b";
  b.pinfunction = "Y";
  TypedPad c = a;
  c.number = "2";
  const auto ra = import_pad(a, {}, kContext, false);
  const auto rb = import_pad(b, {}, kContext, false);
  const auto rc = import_pad(c, {}, kContext, false);
  ASSERT_TRUE(ra && rb && rc);
  const std::string ta = *admit_padstack_content(ra->padstack);
  EXPECT_EQ(ta, *admit_padstack_content(rb->padstack));
  EXPECT_NE(ta, *admit_padstack_content(rc->padstack));
  for (const char* member :
       {"\"id\"", "\"key\"", "\"cut_key\"", "native_ctx", "metadata", "passthrough"}) {
    EXPECT_EQ(ta.find(member), std::string::npos) << member;
  }
  EXPECT_NE(ta.find("\"name\":\"1\""), std::string::npos);
  pads::PadImportResult filled = *ra;
  ASSERT_TRUE(fill_content_text(filled));
  EXPECT_EQ(filled.content_text, ta);

  // Members of every object come out in ascending key order.
  base::JsonValue value = base::JsonValue::object(
      {{"z", base::JsonValue::integer(1)},
       {"id", base::JsonValue::string("x")},
       {"a", base::JsonValue::array({base::JsonValue::object(
                 {{"key", base::JsonValue::string("k")}, {"c", base::JsonValue()}, {"b", {}}})})}});
  strip_identity_members(value);
  EXPECT_EQ(base::json_compact_text(value), R"({"a":[{"b":null,"c":null}],"z":1})");

  EXPECT_EQ(test::error_text(admit_padstack_content(PadstackDraft{})),
            "padstack requires a land or cut");
  AdmissionRecord board = empty_admission_record(pcb::UuidV7{}, "admission");
  PadstackDraft drilled;
  drilled.cut = pcb::authoring::DrillCutRequest{.dia_nm = 10};
  ASSERT_TRUE(padstacks::add_padstack(board, drilled));
  EXPECT_EQ(board.padstacks->front().key, "padstack.p1");
  EXPECT_EQ(std::get<pcb::PcbLocalDrillCut>(board.padstacks->front().cuts->front()).cut_key.text(),
            "cut.k1");
}

TEST(PerLayerPadstack, RowsByModeInStackOrder) {
  const auto padstack_pad = [](std::string mode, std::vector<std::string> rows) {
    TypedPad pad = thru_pad("circle", 1, 0.5);
    pad.custom.padstack.emplace();
    pad.custom.padstack->mode = mode;
    for (const std::string& layer : rows) {
      kicad::pcb_file::TypedPadstackRow row;
      row.layer = layer;
      row.shape = "circle";
      row.size = geom::FloatPoint2D{0.8, 0.8};
      pad.custom.padstack->rows.push_back(row);
    }
    return pad;
  };
  struct Case {
    const char* name;
    TypedPad pad;
    bool mirrored;
    std::string expected;
  };
  TypedPad empty_inner = padstack_pad("custom", {"In1.Cu"});
  empty_inner.custom.padstack->rows[0].size = geom::FloatPoint2D{0, 0};
  TypedPad zoned = padstack_pad("front_inner_back", {"Inner"});
  zoned.custom.padstack->rows[0].zone_connect = 1;
  TypedPad restricted = padstack_pad("front_inner_back", {});
  restricted.layers = {"F.Cu", "B.Cu"};
  TypedPad absent_mode = padstack_pad("x", {});
  absent_mode.custom.padstack->mode.reset();
  const std::vector<Case> cases = {
      {"front, inner and back", padstack_pad("front_inner_back", {"Inner", "B.Cu"}), false,
       "copper.top copper.inner.all copper.bottom"},
      {"mirrored", padstack_pad("front_inner_back", {"Inner", "B.Cu"}), true,
       "copper.top copper.inner.all copper.bottom"},
      {"custom rows in stack order", padstack_pad("custom", {"B.Cu", "In2.Cu"}), false,
       "copper.all copper.inner.2 copper.bottom"},
      {"an empty inner definition", empty_inner, false, "copper.all copper.inner.1(none)"},
      {"a layer the board lacks", padstack_pad("custom", {"In7.Cu"}), false,
       "unsupported native KiCad mapping: padstack layer \"In7.Cu\" absent from construction"},
      {"another mode", padstack_pad("front_back", {}), false,
       "unsupported native KiCad mapping: padstack mode Some(\"front_back\")"},
      {"no mode", absent_mode, false, "unsupported native KiCad mapping: padstack mode None"},
      {"restricted copper", restricted, false,
       "unsupported native KiCad mapping: per-layer padstack with restricted copper membership"},
      {"layer-local zone connection", zoned, false,
       "unsupported native KiCad mapping: padstack In1.Cu: explicit layer-local zone "
       "connection"},
  };
  for (const Case& c : cases) {
    const auto result = import_pad(c.pad, {}, kContext, c.mirrored);
    EXPECT_EQ(result ? keys(result->padstack) : result.error().to_string(), c.expected) << c.name;
  }

  // On a mirrored footprint "copper.top" is built from the back definition.
  TypedPad sized = padstack_pad("front_inner_back", {"Inner", "B.Cu"});
  sized.custom.padstack->rows[1].size = geom::FloatPoint2D{0.6, 0.6};
  const auto mirrored = import_pad(sized, {}, kContext, true);
  ASSERT_TRUE(mirrored);
  const auto radius = [&](std::size_t i) {
    const auto& land = std::get<pcb::PcbPadstackLand>(mirrored->padstack.layers[i]);
    return std::get<geom::GeomDisk2D>(land.area).radius;
  };
  EXPECT_EQ(radius(0), 300'000);
  EXPECT_EQ(radius(2), 500'000);

  // A row without clearance takes the footprint's; an offset row gets a translation.
  kicad::pcb_file::TypedFootprint footprint;
  footprint.clearance = 0.25;
  TypedPad offset = padstack_pad("custom", {"In1.Cu"});
  offset.custom.padstack->rows[0].offset = geom::FloatPoint2D{0.2, 0};
  const auto row =
      padstack_lands::land_for_layer_row(offset, footprint, false, {"In1.Cu", "copper.inner.1"});
  ASSERT_TRUE(row);
  const auto& land = std::get<pcb::PcbPadstackLand>(*row);
  EXPECT_EQ(land.clearance_nm, 250'000);
  EXPECT_EQ(land.xform->tx, 200'000);
}

}  // namespace
}  // namespace kicad_import::pads
