// The scene's records read one by one, as the node union's trials read them: which inputs each
// accepts, and the message each refusal hands to the union around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/json_parse.hpp"
#include "data_models/data_models/ir_2d/contracts/ir2d_json.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace ir2d {
namespace {

using Reader = std::function<base::Result<std::string>(const base::JsonValue&)>;

// Reads the value as T and gives back its compact text.
template <class T>
Reader as() {
  return [](const base::JsonValue& value) -> base::Result<std::string> {
    serialization::RoadScope road(serialization::Road::trial);
    auto read = serialization::read_value<T>(value);
    if (!read) return base::fail(std::move(read).error());
    return serialization::to_json_text(*read);
  };
}

struct Case {
  Reader reader;
  std::string json;
  std::string
      outcome;  // empty: accepted; a refusal, "*" for any refusal, "=TEXT" for the text read
};

const std::string kAccepted;

std::string replace(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string replaced_kind(const std::string& text, std::string_view kind) {
  return replace(text, R"("kind":"stroke")", "\"kind\":\"" + std::string(kind) + "\"");
}

void run(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    base::JsonParseLimits limits;
    limits.duplicate_members = base::JsonDuplicateMembers::keep_last;
    auto value = base::parse_json(c.json, limits);
    ASSERT_TRUE(value.has_value()) << value.error();
    auto read = c.reader(*value);
    if (c.outcome.empty()) {
      EXPECT_TRUE(read.has_value()) << read.error();
    } else if (c.outcome.starts_with('=')) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, c.outcome.substr(1));
    } else {
      ASSERT_FALSE(read.has_value()) << *read;
      if (c.outcome != "*") {
        EXPECT_EQ(read.error(), c.outcome);
      }
    }
  }
}

const std::string kAppearance = R"({"fill":{"kind":"none"},"stroke":{"kind":"none"}})";
const std::string kBounds = R"({"max":[1,1],"min":[0,0],"type":"geom.bounds2d"})";
const std::string kDisk = R"({"center":[0,0],"radius":5,"type":"geom.disk2d"})";

std::string outline(std::string_view members) {
  return std::string(R"({"cap":"butt","composite":"set","join":"miter","kind":"outline",)") +
         R"("paint":{"kind":"layer_material"},"pattern":"solid","placement":"center")" +
         std::string(members) + "}";
}

TEST(Ir2DRecords, PaintFillStrokeAndMarkers) {
  const std::string paint_union = "data did not match any variant of untagged enum GfxPaint";
  run({
      {as<gfx::GfxPaint>(), R"({"kind":"layer_material"})", "={\"kind\":\"layer_material\"}"},
      {as<gfx::GfxPaint>(), R"(["#FF000000","argb"])", R"(={"color":"#FF000000","kind":"argb"})"},
      {as<gfx::GfxPaint>(), R"(["argb","#FF000000"])", paint_union},
      {as<gfx::GfxPaint>(), R"({"kind":"argb","color":"#ff000000"})", paint_union},
      {as<gfx::GfxPaint>(), R"({"kind":"argb"})", paint_union},
      {as<gfx::GfxPaint>(), R"({"kind":"layer_material","color":"#FF000000"})", paint_union},
      {as<gfx::GfxFill>(), R"({"kind":{"none":null}})", R"(={"kind":"none"})"},
      {as<gfx::GfxFill>(), R"(["none"])", R"(={"kind":"none"})"},
      {as<gfx::GfxFill>(), R"({"kind":{"none":{}}})",
       "data did not match any variant of untagged enum GfxFill"},
      {as<gfx::GfxFill>(), R"({"kind":"none","paint":{"kind":"layer_material"}})",
       "data did not match any variant of untagged enum GfxFill"},
      {as<gfx::GfxFill>(), R"("none")", "data did not match any variant of untagged enum GfxFill"},
      {as<gfx::GfxFill>(), "null", "data did not match any variant of untagged enum GfxFill"},
      {as<gfx::GfxFillNone>(), R"({"kind":"none","paint":1})",
       "unknown field `paint`, expected `kind`"},
      {as<gfx::GfxFillNone>(), "{}", "missing field `kind`"},
      {as<gfx::GfxFillNone>(), "null", "invalid type: null, expected struct GfxFillNone"},
      {as<gfx::GfxFillSolid>(), R"({"kind":"solid"})", "missing field `composite`"},
      {as<gfx::GfxStrokeOutline>(), outline(R"(,"width_nm":5)"), kAccepted},
      {as<gfx::GfxStrokeOutline>(), outline(R"(,"width_nm":5,"miter_limit":null)"), kAccepted},
      {as<gfx::GfxStrokeOutline>(), outline(R"(,"width_nm":5,"miter_limit":0.5)"), kAccepted},
      {as<gfx::GfxStrokeOutline>(), outline(R"(,"width_nm":5,"miter_limit":4e0)"), kAccepted},
      {as<gfx::GfxStrokeOutline>(), outline(R"(,"width_nm":5,"miter_limit":"4")"),
       "invalid type: string \"4\", expected a JSON number"},
      {as<gfx::GfxStrokeOutline>(), outline(R"(,"width_nm":0)"), "value must be positive"},
      {as<gfx::GfxStrokeOutline>(), outline(R"(,"width_nm":-5)"), "value must be positive"},
      {as<gfx::GfxStrokeOutline>(), outline(R"(,"width_nm":5.0)"),
       "invalid type: floating point `5.0`, expected i64"},
      {as<gfx::GfxStrokeOutline>(), R"({"composite":"set","join":"miter","kind":"outline"})",
       "missing field `cap`"},
      {as<gfx::GfxStrokeOutline>(), R"(["butt","set","miter","outline"])",
       "invalid length 5, expected struct GfxStrokeOutline with 9 elements"},
      {as<gfx::GfxStroke>(), outline(R"(,"width_nm":0)"),
       "data did not match any variant of untagged enum GfxStroke"},
      {as<gfx::GfxAppearance>(), kAppearance, kAccepted},
      {as<gfx::GfxAppearance>(), R"({"fill":{"kind":"none"},"stroke":{"kind":"none"},"x":1})",
       "unknown field `x`, expected `fill` or `stroke`"},
      {as<gfx::GfxMarker>(), R"({"appearance":)" + kAppearance + R"(,"shape":"arrow"})",
       R"(={"appearance":{"fill":{"kind":"none"},"stroke":{"kind":"none"}},"shape":"arrow"})"},
      {as<gfx::GfxMarker>(), "[" + kAppearance + R"(,null,"arrow"])",
       R"(={"appearance":{"fill":{"kind":"none"},"stroke":{"kind":"none"}},"shape":"arrow"})"},
      {as<gfx::GfxMarker>(), "[" + kAppearance + "]",
       "invalid length 2, expected struct GfxMarker with 4 elements"},
      {as<gfx::GfxMarker>(), "[" + kAppearance + R"(,1,"bar",2,null])",
       "invalid length 5, expected 4 elements in sequence"},
      {as<gfx::GfxMarker>(), "[" + kAppearance + R"(,0,"bar"])", "value must be positive"},
      {as<gfx::GfxMarker>(), "[" + kAppearance + R"(,1,"Bar"])",
       "unknown variant `Bar`, expected one of `arrow_open`, `arrow`, `circle`, `square`, `bar`, "
       "`tail`, `tail_filled`, `diamond`"},
  });
}

TEST(Ir2DRecords, InteractionLinksAnchorsHitGeometryAndRealizations) {
  const std::string uuid = "\"0190f5a2-3b4c-7d5e-8f60-718293a4b5c6\"";
  run({
      {as<Ir2DInteractionPolicy>(), "[true,false,7,true]",
       R"(={"hit_testable":true,"hoverable":false,"pick_priority":7,"selectable":true})"},
      {as<Ir2DInteractionPolicy>(), "[true,false,2147483648,true]", "*"},
      {as<Ir2DInteractionPolicy>(), "[true,false,-2147483649,true]", "*"},
      {as<Ir2DInteractionPolicy>(), "[true,false,1.0,true]", "*"},
      {as<Ir2DInteractionPolicy>(), "[true,null,7,true]", "invalid type: null, expected a boolean"},
      {as<Ir2DInteractionPolicy>(), "{}", "missing field `hit_testable`"},
      {as<Ir2DInteractionPolicy>(), R"({"hit_testable":true,"hoverable":true,"pick_priority":1})",
       "missing field `selectable`"},
      {as<Ir2DObjectLink>(), "[" + uuid + R"(,"pcb.pad",null,"primary"])", kAccepted},
      {as<Ir2DObjectLink>(), "[" + uuid + R"(,"pcb.pad",)" + uuid + "]",
       "invalid length 3, expected struct Ir2DObjectLink with 4 elements"},
      {as<Ir2DObjectLink>(),
       "[" + uuid + R"(,"pcb.pad","0190F5A2-3B4C-7D5E-8F60-718293A4B5C6","primary"])",
       "doesn't match pattern "
       "\"^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$\""},
      {as<Ir2DObjectLink>(), R"({"object_ref":)" + uuid + R"(,"object_type":"","role":"primary"})",
       "shorter than 1 characters"},
      {as<Ir2DObjectLink>(), R"({"name":1})",
       "unknown field `name`, expected one of `object_ref`, `object_type`, `occurrence_ref`, "
       "`role`"},
      {as<Ir2DAnchor>(), R"({"key":"k","object_links":[],"point":[0,0],"role":"snap"})",
       R"(={"key":"k","object_links":[],"point":{"x":0,"y":0},"role":"snap"})"},
      {as<Ir2DAnchor>(), R"({"key":"k","object_links":null,"point":[0,0],"role":"snap"})",
       R"(={"key":"k","point":{"x":0,"y":0},"role":"snap"})"},
      {as<Ir2DAnchor>(), R"({"key":"k","point":[0,0],"role":"Connection"})", "*"},
      {as<Ir2DAnchor>(), R"(["k",null])",
       "invalid length 2, expected struct Ir2DAnchor with 4 elements"},
      {as<Ir2DHitGeometry>(), R"(["point",{"x":1,"y":2}])",
       R"(={"kind":"point","point":{"x":1,"y":2}})"},
      {as<Ir2DHitGeometry>(), "[" + kDisk + R"(,"area"])", kAccepted},
      {as<Ir2DHitGeometry>(),
       R"({"kind":"area","geometry":{"points":[],"segs":[],"type":"geom.path2d"}})",
       "data did not match any variant of untagged enum Ir2DHitGeometry"},
      {as<Ir2DHitGeometry>(),
       R"({"kind":"path","geometry":{"center":[0,0],"rx":1,"ry":1,"start_angle":0,)"
       R"("sweep_angle":90,"type":"geom.arc2d","x_rot":0}})",
       kAccepted},
      {as<Ir2DRealizationSelector>(),
       R"({"algorithm_key":"generic.code_mark","generator_version":"1"})", kAccepted},
      {as<Ir2DRealizationSelector>(),
       R"({"algorithm_key":"generic.code_mark","generator_version":""})",
       "shorter than 1 characters"},
      {as<Ir2DRealizationSelector>(), R"({"algorithm_key":"kicad.text","generator_version":"1"})",
       "unknown variant `kicad.text`, expected one of `altium.stroke_text`, "
       "`altium.truetype_text`, `altium.barcode_text`, `kicad.stroke_text`, "
       "`kicad.outline_text`, `kicad.render_cache_text`, `kicad.barcode_text`, "
       "`generic.stroke_text`, `generic.truetype_text`, `generic.code_mark`, "
       "`synthetic.stroke_text`, `synthetic.truetype_text`, `synthetic.code_mark_preview`"},
  });
  auto key = base::parse_json(R"({"algorithm_key":"generic.code_mark","generator_version":"1"})",
                              base::JsonParseLimits{});
  EXPECT_EQ(
      static_cast<int>(serialization::read_value<Ir2DRealizationSelector>(*key)->algorithm_key), 9);
}

TEST(Ir2DRecords, TextStylesFontsLayoutsAndCodeMarks) {
  const std::string truetype =
      R"({"family":"","glyph_sizing":{"height_nm":1,"kind":"uniform_height"},)"
      R"("kind":"truetype","posture":"upright","weight":"regular")";
  const std::string stroke = R"({"glyph_sizing":[1000000,"uniform_height"],"key":"kicad.stroke",)"
                             R"("kind":"stroke","posture":"upright","stroke_width_nm":1,)"
                             R"("weight":"regular")";
  const std::string font_union = "data did not match any variant of untagged enum GfxFont";
  run({
      {as<gfx::GfxFont>(), truetype + "}", kAccepted},
      {as<gfx::GfxFont>(), truetype + R"(,"file_uri":null})", kAccepted},
      {as<gfx::GfxFont>(), stroke + R"(,"family":"Sans"})",
       R"(={"family":"Sans","glyph_sizing":{"height_nm":1000000,"kind":"uniform_height"},)"
       R"("key":"kicad.stroke","kind":"stroke","posture":"upright","stroke_width_nm":1,)"
       R"("weight":"regular"})"},
      {as<gfx::GfxFont>(), replaced_kind(stroke + "}", "truetype"), font_union},
      {as<gfx::GfxFont>(), replace(stroke + "}", "kicad.stroke", "KiCad.stroke"), font_union},
      {as<gfx::GfxFont>(),
       replace(stroke + "}", R"("stroke_width_nm":1)", R"("stroke_width_nm":0)"), font_union},
      {as<gfx::GfxFont>(),
       replace(stroke + "}", R"([1000000,"uniform_height"])", R"(["uniform_height",1000000])"),
       font_union},
      {as<gfx::GfxGlyphSizing>(), R"({"kind":"windows_cell_height","height_nm":5})",
       R"(={"height_nm":5,"kind":"windows_cell_height"})"},
      {as<gfx::GfxGlyphSizing>(), R"({"kind":"size_xy","x_size_nm":5})",
       "data did not match any variant of untagged enum GfxGlyphSizing"},
      {as<gfx::GfxTextDecorations>(), "[true,false]", R"(={"strikeout":true,"underline":false})"},
      {as<gfx::GfxTextDecorations>(), R"({"strikeout":false,"underline":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {as<gfx::GfxTextStyle>(), "[{\"strikeout\":false,\"underline\":false}," + truetype + "}]",
       "invalid length 3, expected struct GfxTextStyle with 5 elements"},
      {as<gfx::GfxBoxShape>(), R"({"kind":{"rect":null}})", R"(={"kind":"rect"})"},
      {as<gfx::GfxBoxShape>(), R"({"kind":"rounded_rect","radius_nm":0})",
       "data did not match any variant of untagged enum GfxBoxShape"},
      {as<gfx::GfxBoxShape>(), R"({"kind":"rect","radius_nm":1})",
       "data did not match any variant of untagged enum GfxBoxShape"},
      {as<gfx::GfxTextFlow>(), R"(["multiline","left",null,"top","clip","visible"])", kAccepted},
      {as<gfx::GfxTextFlowMultiline>(), R"(["multiline","left"])",
       "invalid length 3, expected struct GfxTextFlowMultiline with 6 elements"},
      {as<gfx::GfxTextFlow>(),
       R"({"kind":"word_wrap","line_justify":"left","vertical_justify":"top",)"
       R"("wrap":"word_boundary","y_overflow":"clip","x_overflow":"clip"})",
       "data did not match any variant of untagged enum GfxTextFlow"},
      {as<gfx::GfxLineSpacingMultiplier>(), R"({"kind":"multiplier","value":-0.0})",
       "value must be finite and positive"},
      {as<gfx::GfxLineSpacingMultiplier>(), R"({"kind":"multiplier","value":2})",
       R"(={"kind":"multiplier","value":2.0})"},
      {as<gfx::GfxLineSpacingMultiplier>(), R"({"kind":"multiplier","value":"1.5"})",
       "invalid type: string \"1.5\", expected a JSON number"},
      {as<gfx::GfxSideMargins>(), "[1,2,3,4]",
       R"(={"bottom_nm":1,"left_nm":2,"right_nm":3,"top_nm":4})"},
      {as<gfx::GfxSideMargins>(), "[0,-1,0,0]", "value must be nonnegative"},
      {as<gfx::GfxBoxExtent2D>(), "[10,20]", R"(={"height_nm":10,"width_nm":20})"},
      {as<gfx::GfxBoxExtent2D>(), "[10,0]", "value must be positive"},
      {as<gfx::GfxTextLayout>(),
       R"({"kind":"fixed","flow":{"kind":"single_line"},"margins":[0,0,0,0]})",
       "data did not match any variant of untagged enum GfxTextLayout"},
      {as<gfx::GfxCodeSymbology>(), R"({"kind":"qr","shape":"square"})",
       "data did not match any variant of untagged enum GfxCodeSymbology"},
      {as<gfx::GfxCodeSymbology>(), R"(["m","qr"])", R"(={"error_correction":"m","kind":"qr"})"},
      {as<gfx::GfxCodeSymbology>(), R"(["qr","m"])",
       "data did not match any variant of untagged enum GfxCodeSymbology"},
      {as<gfx::GfxCodeSymbology>(), R"({"kind":"micro_qr","error_correction":"h"})", kAccepted},
      {as<gfx::GfxCodeSizing>(), R"({"kind":"module_width","module_width_nm":0})",
       "data did not match any variant of untagged enum GfxCodeSizing"},
      {as<gfx::GfxCodeCaption>(), R"({"kind":"none","gap_nm":0})",
       "data did not match any variant of untagged enum GfxCodeCaption"},
      {as<gfx::GfxCodeMarkStyle>(), R"({"polarity":"normal"})", "missing field `shape_appearance`"},
      {as<gfx::GfxCodeMark>(),
       R"({"caption":{"kind":"none"},"sizing":{"kind":"module_width",)"
       R"("module_width_nm":1},"symbology":["code39"]})",
       "missing field `margins`"},
      {as<gfx::GfxCodeMark>(), R"({"frame":1})",
       "unknown field `frame`, expected one of `caption`, `margins`, `sizing`, `style`, "
       "`symbology`"},
  });
}

std::string node(std::string_view kind, std::string_view members) {
  return std::string(R"({"bounds":)") + kBounds + R"(,"key":"n","kind":")" + std::string(kind) +
         "\"" + std::string(members) + "}";
}

TEST(Ir2DRecords, NodeKindsAndTheirPositionalForms) {
  const std::string realization = R"(,"realization":["generic.stroke_text","1"])";
  const std::string text_members =
      R"(,"anchor":[0,0],"horizontal_anchor":"left","vertical_anchor":{"baseline":null},)"
      R"("layout":{"kind":"auto","flow":{"kind":"single_line"},"margins":[0,0,0,0]},)"
      R"("style":{"decorations":[false,false],"font":{"family":"","glyph_sizing":)"
      R"({"height_nm":1,"kind":"uniform_height"},"kind":"truetype","posture":"upright",)"
      R"("weight":"regular"},"text_composite":"set","text_paint":{"kind":"layer_material"}},)"
      R"("text":"")" +
      realization;
  const std::string code_members =
      R"(,"anchor":[0,0],"payload":"x","code_mark":{"caption":{"kind":"none"},)"
      R"("margins":[0,0,0,0],"sizing":{"kind":"module_width","module_width_nm":1},)"
      R"("style":{"polarity":"normal","shape_appearance":{"appearance":)" +
      kAppearance + R"(,"shape":{"kind":"rect"}}},"symbology":{"kind":"code39"}})" + realization;
  const std::string path_geometry = R"(,"geometry":{"points":[],"segs":[],"type":"geom.path2d"})";
  const std::string area_positional =
      "[null," + kAppearance + "," + kBounds + ",null," + kDisk + R"(,null,null,"a","area"])";
  const std::string node_union = "data did not match any variant of untagged enum Ir2DNode";
  run({
      {as<Ir2DNode>(), node("group", R"(,"children":[])"), kAccepted},
      {as<Ir2DNode>(), node("group", R"(,"children":null)"), node_union},
      {as<Ir2DNode>(), node("group", R"(,"children":[],"opacity":1.5)"), node_union},
      {as<Ir2DGroupNode>(), node("group", R"(,"children":[],"opacity":1.5)"),
       "value must be finite and between zero and one"},
      {as<Ir2DGroupNode>(), node("group", R"(,"children":[],"opacity":1e400)"),
       "expected a finite f64 number"},
      {as<Ir2DNode>(), "[null," + kBounds + R"(,[],null,null,null,null,"g","group"])", kAccepted},
      {as<Ir2DNode>(), area_positional, kAccepted},
      {as<Ir2DAreaNode>(), area_positional.substr(0, area_positional.size() - 8) + "]",
       "invalid length 8, expected struct Ir2DAreaNode with 11 elements"},
      {as<Ir2DAreaNode>(),
       node("area", R"(,"appearance":)" + kAppearance + R"(,"geometry":)" + kDisk +
                        R"(,"default_visible":"true")"),
       "invalid type: string \"true\", expected a boolean"},
      {as<Ir2DAreaNode>(), node("area", R"(,"appearance":)" + kAppearance + R"(,"name":"x")"),
       "unknown field `name`, expected one of `anchors`, `appearance`, `bounds`, "
       "`default_visible`, `geometry`, `hit_geometry`, `interaction`, `key`, `kind`, "
       "`object_links`, `xform`"},
      {as<Ir2DNode>(),
       node("path", R"(,"appearance":)" + kAppearance + path_geometry +
                        R"(,"start_marker":null,"end_marker":null)"),
       kAccepted},
      {as<Ir2DPathNode>(), node("path", R"(,"appearance":)" + kAppearance + R"(,"geometry":null)"),
       "data did not match any variant of untagged enum Ir2DPathGeometry"},
      {as<Ir2DPathNode>(), node("path", R"(,"appearance":)" + kAppearance + R"(,"asset_key":"a")"),
       "*"},
      {as<Ir2DPathNode>(), R"({"appearance":)" + kAppearance + R"(,"key":"n","kind":"path"})",
       "missing field `bounds`"},
      {as<Ir2DNode>(),
       node("image", R"(,"asset_key":"none","destination":{"center":[0,0],)"
                     R"("height":-1,"width":0,"type":"geom.rect2d"},"opacity":0)"),
       kAccepted},
      {as<Ir2DImageNode>(),
       node("image", R"(,"asset_key":"","destination":{"center":[0,0],)"
                     R"("height":1,"width":1,"type":"geom.rect2d"})"),
       "shorter than 1 characters"},
      {as<Ir2DNode>(), node("text", text_members), kAccepted},
      {as<Ir2DTextNode>(), node("text", text_members + R"(,"payload":"x")"),
       "unknown field `payload`, expected one of `anchor`, `anchors`, `bounds`, "
       "`default_visible`, `hit_geometry`, `horizontal_anchor`, `interaction`, `key`, `kind`, "
       "`layout`, `object_links`, `realization`, `style`, `text`, `vertical_anchor`, `xform`"},
      {as<Ir2DTextNode>(), replace(node("text", text_members), R"("left")", R"("centre")"),
       "unknown variant `centre`, expected one of `left`, `center`, `right`"},
      {as<Ir2DTextNode>(), replace(node("text", text_members), R"({"baseline":null})", "0"),
       "invalid type: integer `0`, expected string or map"},
      {as<Ir2DTextNode>(), "[[0,0],null," + kBounds + "]",
       "invalid length 5, expected struct Ir2DTextNode with 16 elements"},
      {as<Ir2DNode>(), node("code_mark", code_members), kAccepted},
      {as<Ir2DCodeMarkNode>(),
       replace(node("code_mark", code_members), R"("payload":"x")", R"("payload":"")"),
       "shorter than 1 characters"},
      {as<Ir2DNode>(), node("scene_instance", R"(,"scene_key":"n","included_layer_keys":[])"),
       kAccepted},
      {as<Ir2DSceneInstanceNode>(), node("scene_instance", R"(,"included_layer_keys":["a",""])"),
       "shorter than 1 characters"},
      {as<Ir2DSceneInstanceNode>(), node("scene_instance", R"(,"included_layer_keys":"a")"),
       "invalid type: string \"a\", expected a sequence"},
      {as<Ir2DSceneInstanceNode>(), R"({"bounds":)" + kBounds + R"(,"kind":"scene_instance"})",
       "missing field `key`"},
      {as<Ir2DSceneInstanceNode>(),
       node("scene_instance", R"(,"scene_key":"s","source_clip":{"points":[],"segs":[],)"
                              R"("type":"geom.path2d"})"),
       "data did not match any variant of untagged enum GeomArea2D"},
      {as<Ir2DNode>(), node("scene_instance", R"(,"scene_key":"s","children":[])"), node_union},
  });
}

}  // namespace
}  // namespace ir2d
