// Decoding IR 2D scenes: every record, union and checked value read back as it was built, and the
// refusals with their exact texts and their stage.
#include "data_models/data_models/ir_2d/contracts/ir2d_decode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json_parse.hpp"
#include "data_models/data_models/ir_2d/contracts/ir2d_json.hpp"
#include "data_models/data_models/ir_2d/contracts/tests/scene_samples.hpp"
#include "data_models/data_models/serialization/json_reader.hpp"
#include "data_models/data_models/serialization/json_writer.hpp"

namespace ir2d {
namespace {

std::string written(const Ir2DScene& scene) {
  std::string out;
  EXPECT_TRUE(write_ir2d_scene_json(scene, out).has_value());
  return out;
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

constexpr std::string_view kBounds =
    R"({"max":{"x":1,"y":1},"min":{"x":0,"y":0},"type":"geom.bounds2d"})";
const std::string kNodeUnion =
    "generated IR 2D scene decode: data did not match any variant of untagged enum Ir2DNode";

// A scene of one layer holding `node`.
std::string scene_with(std::string_view node) {
  return std::string(R"({"bounds":)") + std::string(kBounds) +
         R"(,"key":"s","paint_layers":[{"key":"l","nodes":[)" + std::string(node) +
         R"(]}],"type":"ir_2d.scene","version":"a0"})";
}

std::string area(std::string_view extra = "", std::string_view color = "#FF000000") {
  return std::string(
             R"({"appearance":{"fill":{"composite":"set","kind":"solid","paint":{"color":")") +
         std::string(color) + R"(","kind":"argb"}},"stroke":{"kind":"none"}},"bounds":)" +
         std::string(kBounds) +
         R"(,"geometry":{"center":[0,0],"radius":5,"type":"geom.disk2d"},"key":"a","kind":"area")" +
         std::string(extra) + "}";
}

std::string group(std::string_view children, std::string_view extra = "") {
  return std::string(R"({"bounds":)") + std::string(kBounds) + R"(,"children":[)" +
         std::string(children) + R"(],"key":"g","kind":"group")" + std::string(extra) + "}";
}

TEST(Ir2DDecode, GeneratedSceneDecodesToTheRecordsItWasBuiltFrom) {
  const Ir2DScene scene = samples::every_node_scene();
  const std::string text = written(scene);
  auto decoded = decode_ir2d_scene_json(text);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().with_cause();
  EXPECT_EQ(written(*decoded), text);
  // Spot checks that do not go through the writer: absent stays absent, empty stays empty.
  ASSERT_EQ(decoded->images->size(), 2u);
  EXPECT_EQ(decoded->paint_layers[1].default_visible, std::nullopt);
  EXPECT_EQ(decoded->paint_layers[1].name, std::string(""));
  const auto& nodes = decoded->paint_layers[0].nodes;
  const auto& disk = std::get<Ir2DAreaNode>(nodes[1]);
  EXPECT_FALSE(disk.anchors.has_value());
  EXPECT_EQ(std::get<geom::GeomDisk2D>(disk.geometry).radius, 0);
  const auto& region = std::get<geom::GeomPlanarRegion>(std::get<Ir2DAreaNode>(nodes[7]).geometry);
  ASSERT_TRUE(region.holes.has_value());
  EXPECT_TRUE(region.holes->empty());
  const auto& image = std::get<Ir2DImageNode>(nodes[nodes.size() - 5]);
  EXPECT_EQ(image.opacity->value, 1.0);
  const auto& first_area = std::get<Ir2DAreaNode>(nodes[0]);
  EXPECT_EQ(first_area.interaction->pick_priority, 2147483647);
  EXPECT_TRUE(first_area.anchors->at(0).object_links->empty());
  EXPECT_FALSE(first_area.anchors->at(1).object_links.has_value());
}

TEST(Ir2DDecode, MembersInAnyOrderByPositionAndAsOneMemberObjectsReadTheSame) {
  const std::string canonical = written(samples::every_node_scene());
  auto value = base::parse_json(canonical, base::JsonParseLimits{});
  ASSERT_TRUE(value.has_value());
  // The root by position, `images` null: the same scene without images.
  const std::string positional =
      std::string("[") + std::string(kBounds) + R"(,null,"s",[],{"ir_2d.scene":null},"a0"])";
  auto scene = decode_ir2d_scene_json(positional);
  ASSERT_TRUE(scene.has_value()) << scene.error().with_cause();
  EXPECT_EQ(written(*scene),
            R"({"bounds":)" + std::string(kBounds) +
                R"(,"key":"s","paint_layers":[],"type":"ir_2d.scene","version":"a0"})");
  // A node by position (an area: 9 elements up to its tag), its fill tag as a one-member object.
  const std::string node = R"([null,{"fill":{"kind":{"none":null}},"stroke":["none"]},)" +
                           std::string(kBounds) +
                           R"(,null,[[0,0],5,"geom.disk2d"],null,null,"a",{"area":null}])";
  auto by_position = decode_ir2d_scene_json(scene_with(node));
  auto by_name = decode_ir2d_scene_json(scene_with(
      std::string(R"({"kind":"area","key":"a","geometry":{"type":"geom.disk2d","radius":5,)"
                  R"("center":{"x":0,"y":0}},"bounds":)") +
      std::string(kBounds) +
      R"(,"appearance":{"stroke":{"kind":"none"},"fill":{"kind":"none"}}})"));
  ASSERT_TRUE(by_position.has_value()) << by_position.error().with_cause();
  ASSERT_TRUE(by_name.has_value()) << by_name.error().with_cause();
  EXPECT_EQ(written(*by_position), written(*by_name));
  // A member named twice keeps its last value.
  auto twice = decode_ir2d_scene_json(
      replaced(scene_with(area()), R"("key":"s")", R"("key":"first","key":"s")"));
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ(twice->key.text(), "s");
}

struct BadScene {
  std::string text;
  std::string message;  // context and cause
};

TEST(Ir2DDecode, RefusalsNameTheirStageAndTheExactCause) {
  const std::string good = scene_with(area());
  const std::string asset =
      R"(,"images":[{"data_base64":"abc","key":"i","mime_type":"image/png"}])";
  const BadScene cases[] = {
      {"", "IR 2D JSON decode: EOF while parsing a value at line 1 column 0"},
      {good + "x", "IR 2D JSON decode: trailing characters at line 1 column " +
                       std::to_string(good.size() + 1)},
      {std::string(128, '[') + std::string(128, ']'),
       "IR 2D JSON decode: recursion limit exceeded at line 1 column 129"},
      {std::string(127, '[') + std::string(127, ']'),
       "generated IR 2D scene decode: invalid type: sequence, expected i64"},
      {replaced(good, R"("version")", R"("extra":1,"version")"),
       "generated IR 2D scene decode: unknown field `extra`, expected one of `bounds`, `images`, "
       "`key`, `paint_layers`, `type`, `version`"},
      {R"({"paint_layers":[],"type":"ir_2d.scene","version":"a0"})",
       "generated IR 2D scene decode: missing field `bounds`"},
      {std::string("[") + std::string(kBounds) + "]",
       "generated IR 2D scene decode: invalid length 2, expected struct Ir2DScene with 6 elements"},
      {std::string("[") + std::string(kBounds) + R"(,null,"s",[],"ir_2d.scene","a0",null])",
       "generated IR 2D scene decode: invalid length 7, expected fewer elements in array"},
      {replaced(good, R"("ir_2d.scene")", R"("ir_2d.scene2")"),
       "generated IR 2D scene decode: unknown variant `ir_2d.scene2`, expected `ir_2d.scene`"},
      {replaced(good, R"("a0")", R"({"a0":1})"),
       "generated IR 2D scene decode: invalid type: number, expected unit"},
      {replaced(good, R"("a0")", R"({})"),
       "generated IR 2D scene decode: invalid value: map, expected map with a single key"},
      {replaced(good, R"("key":"s")", R"("key":"")"),
       "generated IR 2D scene decode: shorter than 1 characters"},
      {replaced(good, R"("key":"s")", R"("key":null)"),
       "generated IR 2D scene decode: invalid type: null, expected a string"},
      {replaced(good, R"("key":"s")", R"("key":"s")" + asset),
       "generated IR 2D scene decode: shorter than 4 characters"},
      {replaced(replaced(good, R"("key":"s")", R"("key":"s")" + asset), "abc", "abcde"),
       "generated IR 2D scene decode: doesn't match pattern "
       "\"^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$\""},
      {replaced(replaced(good, R"("key":"s")", R"("key":"s")" + asset), R"("abc")", R"("AA==")"),
       ""},
      {replaced(good, R"("paint_layers":[)", R"("paint_layers":null,"x":[)"),
       "generated IR 2D scene decode: invalid type: null, expected a sequence"},
      {replaced(good, R"("min":{"x":0)", R"("min":{"x":1.5)"),
       "generated IR 2D scene decode: invalid number"},
      {replaced(good, R"("min":{"x":0)", R"("min":{"x":9223372036854775808)"),
       "generated IR 2D scene decode: invalid number"},
      {scene_with(group(area("", "#ff000000"))), kNodeUnion},
      {scene_with(group(group(group(area(R"(,"name":"x")"))))), kNodeUnion},
      {scene_with(group(area(), R"(,"opacity":1.5)")), kNodeUnion},
      {scene_with(group(area(), R"(,"opacity":1e400)")), kNodeUnion},
      {scene_with(group(area(R"(,"interaction":{"hit_testable":true,"hoverable":true,)"
                             R"("pick_priority":2147483648,"selectable":true})"))),
       kNodeUnion},
      {scene_with(replaced(area(), R"("kind":"area")", R"("kind":"ellipse")")), kNodeUnion},
      {scene_with(group(area(R"(,"xform":{"a":1,"b":0,"c":0,"d":1,"tx":18446744073709551616,)"
                             R"("ty":0,"type":"geom.affine2d"})"))),
       "generated IR 2D scene decode: invalid type: integer `18446744073709551616` as u128, "
       "expected any value"},
      {scene_with(area(R"(,"xform":{"a":1,"b":0,"c":0,"d":1,"tx":-9223372036854775809,)"
                       R"("ty":0,"type":"geom.affine2d"})")),
       "generated IR 2D scene decode: invalid type: integer `-9223372036854775809` as i128, "
       "expected any value"},
  };
  for (const BadScene& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 300));
    auto decoded = decode_ir2d_scene_json(c.text);
    if (c.message.empty()) {
      EXPECT_TRUE(decoded.has_value()) << decoded.error().with_cause();
      continue;
    }
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().with_cause(), c.message);
  }
}

TEST(Ir2DDecode, CheckedValuesAtTheirEdgesDecode) {
  const std::string interaction = R"(,"interaction":{"hit_testable":true,"hoverable":true,)"
                                  R"("pick_priority":-2147483648,"selectable":true})";
  const std::string accepted[] = {
      scene_with(group(area(), R"(,"opacity":-0.0)")),
      scene_with(group(area(), R"(,"opacity":0)")),
      scene_with(group(area(), R"(,"opacity":1)")),
      scene_with(group(area(interaction))),
      scene_with(group("")),
      scene_with(area(R"(,"xform":{"a":1,"b":0,"c":0,"d":1,"tx":1.8446744073709552e19,)"
                      R"("ty":1e3,"type":"geom.affine2d"})")),
      scene_with(
          area(R"(,"anchors":[],"hit_geometry":[],"object_links":[],"default_visible":null)")),
  };
  for (const std::string& text : accepted) {
    auto decoded = decode_ir2d_scene_json(text);
    EXPECT_TRUE(decoded.has_value()) << text << "\n" << decoded.error().with_cause();
  }
}

// A chain of groups, each costing two levels of nesting (its object and its children array),
// inside the scene's own four (root, paint_layers, layer, nodes).
std::string group_chain(int depth) {
  std::string text = area();
  for (int i = 0; i < depth; ++i) text = group(text);
  return scene_with(text);
}

TEST(Ir2DDecode, GroupsNestUpToTheTextNestingLimit) {
  // The area's deepest value (its fill's paint) opens three levels below the area's own object.
  const int deepest = (127 - 4 - 4) / 2;
  auto decoded = decode_ir2d_scene_json(group_chain(deepest));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().with_cause();
  const Ir2DNode* node = &decoded->paint_layers[0].nodes[0];
  int depth = 0;
  while (const auto* held = std::get_if<Ir2DGroupNode>(node)) {
    node = &held->children.at(0);
    ++depth;
  }
  EXPECT_EQ(depth, deepest);
  EXPECT_TRUE(std::holds_alternative<Ir2DAreaNode>(*node));
  auto deeper = decode_ir2d_scene_json(group_chain(deepest + 1));
  ASSERT_FALSE(deeper.has_value());
  EXPECT_EQ(deeper.error().context, "IR 2D JSON decode");
  EXPECT_TRUE(deeper.error().cause.starts_with("recursion limit exceeded")) << deeper.error().cause;
}

}  // namespace
}  // namespace ir2d
