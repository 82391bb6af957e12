#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/json_write.hpp"
#include "data_models/transforms/importers/kicad/pcb/aperture_transform.hpp"
#include "data_models/transforms/importers/kicad/pcb/conversion_support.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_reuse_forms.hpp"
#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"
#include "data_models/transforms/importers/kicad/pcb/json_value_helpers.hpp"
#include "data_models/transforms/importers/kicad/pcb/reuse_labels.hpp"

// The small value conversions of the importer: JSON value builders, reuse value forms, list
// conversions of graphics, text and zones, item nets and the exact ring transform.
namespace kicad_import {
namespace {

using base::JsonValue;

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string text(const JsonValue& value) { return base::json_compact_text(value); }

TEST(ImportJsonValues, NumbersStringsAndObjects) {
  EXPECT_EQ(text(import_json::number_value_from_i64(std::numeric_limits<std::int64_t>::min())),
            "-9223372036854775808");
  EXPECT_EQ(text(import_json::number_value_from_i64(0)), "0");
  EXPECT_EQ(text(import_json::float_triple_array_value({1.5, std::nan(""), -kInf})),
            "[1.5,null,null]");
  EXPECT_EQ(text(import_json::optional_string_value(std::nullopt)), "null");
  EXPECT_EQ(text(import_json::optional_string_value("")), "\"\"");
  const base::JsonObject a = {{"x", JsonValue::integer(1)}, {"y", JsonValue::string("s")}};
  const base::JsonObject b = {{"y", JsonValue::string("s")}, {"x", JsonValue::integer(1)}};
  const base::JsonObject c = {{"y", JsonValue::string("s")}, {"x", JsonValue::number_text("1.0")}};
  EXPECT_TRUE(import_json::map_eq(a, b));
  EXPECT_FALSE(import_json::map_eq(a, c));
  EXPECT_TRUE(import_json::map_eq({}, {}));
  const std::uint8_t bytes[] = {0x00, 0xAB};
  EXPECT_EQ(hex_encode_lower(bytes), "00ab");
  EXPECT_EQ(model_resources::keep_sha256_text("sha256:ab"), "sha256:ab");
  EXPECT_FALSE(model_resources::keep_sha256_text("SHA256:ab"));
  EXPECT_FALSE(model_resources::keep_sha256_text("sha256"));
  base::JsonObject object = a;
  EXPECT_FALSE(import_json::map_insert(object, "z", JsonValue::boolean(true)));
  EXPECT_EQ(text(*import_json::map_insert(object, "x", JsonValue::integer(5))), "1");
  EXPECT_EQ(text(JsonValue::object(object)), R"({"x":5,"y":"s","z":true})");
}

// A role tree for a definition with an "id", "pads" (elements with "id" and a "padstack_ref"
// reference) and an excluded "metadata".
std::shared_ptr<const footprint_reuse::FootprintRoleNode> role_tree() {
  using footprint_reuse::FootprintRoleNode;
  auto identity = std::make_shared<FootprintRoleNode>();
  identity->role = "identity";
  auto reference = std::make_shared<FootprintRoleNode>();
  reference->role = "reference";
  reference->is_reference = true;
  auto excluded = std::make_shared<FootprintRoleNode>();
  excluded->excluded = true;
  auto pad = std::make_shared<FootprintRoleNode>();
  pad->children = {{"id", identity}, {"padstack_ref", reference}, {"metadata", excluded}};
  auto pads = std::make_shared<FootprintRoleNode>();
  pads->default_child = pad;
  auto root = std::make_shared<FootprintRoleNode>();
  root->children = {{"id", identity}, {"pads", pads}, {"metadata", excluded}};
  return root;
}

TEST(ReuseValueForms, FingerprintAndReboundForms) {
  const std::string uuid = "018f2c1e-8a4b-7c3d-9e5f-0a1b2c3d4e5f";
  const std::string generated = "padstack.p018f2c1e8a4b7c3d9e5f0a1b2c3d4e5f";
  const JsonValue definition = JsonValue::object(
      {{"id", JsonValue::string(uuid)},
       {"metadata", JsonValue::object()},
       {"pads", JsonValue::array({JsonValue::object({{"id", JsonValue::integer(9)},
                                                     {"padstack_ref", JsonValue::string(uuid)},
                                                     {"designator", JsonValue::string("2")}}),
                                  JsonValue::object({{"id", JsonValue::string("x")},
                                                     {"designator", JsonValue::string("1")}})})},
       {"padstacks",
        JsonValue::array({JsonValue::object(
            {{"key", JsonValue::string(generated)},
             {"cuts", JsonValue::array({JsonValue::object(
                          {{"cut_key",
                            JsonValue::string("cut.k018f2c1e8a4b7c3d9e5f0a1b2c3d4e5f")}})})}})})},
       {"other", JsonValue::array({JsonValue::integer(2), JsonValue::integer(1)})}});
  const auto root = role_tree();
  std::vector<std::string> path;
  const auto fingerprint = footprint_reuse::fingerprint_value(definition, root.get(), path);
  ASSERT_TRUE(fingerprint);
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(
      text(*fingerprint),
      R"({"id":"@identity","pads":[{"id":"@identity","designator":"1"},)"
      R"({"id":"@identity","padstack_ref":"@reference","designator":"2"}],)"
      R"("padstacks":[{"key":"padstack.p@generated","cuts":[{"cut_key":"cut.k@generated"}]}],)"
      R"("other":[2,1]})");

  footprint_reuse::IdentityRemap remap;
  remap.emplace(uuid, "018f2c1e-8a4b-7c3d-9e5f-000000000000");
  const auto rebound = footprint_reuse::rebind_value(definition, root.get(), remap, path);
  ASSERT_TRUE(rebound);
  const std::string rebound_text = text(*rebound);
  EXPECT_NE(rebound_text.find(R"("id":"018f2c1e-8a4b-7c3d-9e5f-000000000000")"), std::string::npos);
  EXPECT_NE(rebound_text.find(R"("id":9)"), std::string::npos);  // not a string: copied
  EXPECT_NE(rebound_text.find(R"("key":"padstack.p018f2c1e-8a4b-7c3d-9e5f-000000000000")"),
            std::string::npos);
  EXPECT_NE(rebound_text.find("cut.k@generated"), std::string::npos);
  EXPECT_EQ(rebound_text.find("metadata"), std::string::npos);

  // With an empty remap nothing is remapped, but cut keys, exclusions and sorting still apply.
  const auto unchanged = footprint_reuse::rebind_value(definition, root.get(), {}, path);
  EXPECT_NE(text(*unchanged).find(generated), std::string::npos);

  // Written straight as text, both forms read as the value forms do, compact and canonical.
  using footprint_reuse::FormText;
  const auto canonical = [](const JsonValue& value) {
    std::string out;
    footprint_reuse::append_canonical_json(out, value);
    return out;
  };
  EXPECT_EQ(footprint_reuse::fingerprint_text(definition, root.get(), path, FormText::Compact),
            text(*fingerprint));
  EXPECT_EQ(footprint_reuse::fingerprint_text(definition, root.get(), path, FormText::Canonical),
            canonical(*fingerprint));
  EXPECT_EQ(footprint_reuse::rebound_text(definition, root.get(), remap, path, FormText::Compact),
            rebound_text);
  EXPECT_EQ(footprint_reuse::rebound_text(definition, root.get(), remap, path, FormText::Canonical),
            canonical(*rebound));
  EXPECT_TRUE(path.empty());
}

// Canonical member order is the order of the quoted names: "a!" and "a " before "a", "a" before
// "ab", upper case before lower case, escaped names by their escaped text; of a repeated name the
// last member is kept.
TEST(ReuseValueForms, CanonicalTextOrdersMembersByQuotedName) {
  const JsonValue value = JsonValue::object({{"ab", JsonValue::integer(1)},
                                             {"a", JsonValue::integer(2)},
                                             {"a!", JsonValue::integer(3)},
                                             {"a ", JsonValue::integer(4)},
                                             {"B", JsonValue::integer(5)},
                                             {"a\"q", JsonValue::integer(6)},
                                             {"a\tt", JsonValue::integer(7)},
                                             {"ab", JsonValue::integer(8)}});
  std::vector<std::string> path;
  EXPECT_EQ(
      footprint_reuse::fingerprint_text(value, nullptr, path, footprint_reuse::FormText::Canonical),
      R"({"B":5,"a ":4,"a!":3,"a":2,"a\"q":6,"a\tt":7,"ab":8})");
}

TEST(ReuseValueForms, GeneratedKeyGrammar) {
  struct Case {
    std::string text;
    std::optional<std::string> uuid;
  };
  const std::vector<Case> cases = {
      {"padstack.p018f2c1e8a4b7c3d9e5f0a1b2c3d4e5f", "018f2c1e-8a4b-7c3d-9e5f-0a1b2c3d4e5f"},
      {"padstack.p018F2C1E8A4B7C3D9E5F0A1B2C3D4E5F", std::nullopt},
      {"padstack.p018f2c1e8a4b4c3d9e5f0a1b2c3d4e5f", std::nullopt},
      {"padstack.p018f2c1e8a4b7c3dce5f0a1b2c3d4e5f", std::nullopt},
      {"padstack.p018f2c1e8a4b7c3d9e5f0a1b2c3d4e5", std::nullopt},
      {"padstack.p018f2c1e8a4b7c3d9e5f0a1b2c3d4e5f0", std::nullopt},
      {"padstack.p12", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(footprint_reuse::read_generated_key(c.text, "padstack.p"), c.uuid) << c.text;
  }
}

TEST(ReuseValueForms, IdentityRemapSteps) {
  const pcb::UuidV7 id = *base::parse_uuid_v7("018f2c1e-8a4b-7c3d-9e5f-0a1b2c3d4e5f");
  footprint_reuse::CollectedRemap collected;
  EXPECT_EQ(footprint_reuse::remap_pad_identity(id, {}, collected).error().to_string(),
            "invalid native KiCad input: reusable footprint pad identity is absent");
  EXPECT_EQ(footprint_reuse::remap_text_identity(id, {}, collected).error().to_string(),
            "invalid native KiCad input: reusable footprint text identity is absent");
  footprint_reuse::IdentityRemap remap;
  remap.emplace(id.format_lower_hyphenated(), "@p1");
  ASSERT_TRUE(footprint_reuse::remap_pad_identity(id, remap, collected));
  EXPECT_EQ(collected.at(id), "@p1");
}

TEST(ConversionSupport, PointsOutlinesAndEvidence) {
  const footprint_text::CachedOutline outline = {{{{1, 3}}}};
  const footprint_text::TextFrame frame{.origin_x = 1, .origin_y = 2, .sin = 1, .cos = 0};
  const auto local = footprint_text::localize_cache_polygons(outline, frame);
  ASSERT_TRUE(local);
  EXPECT_EQ((*local)[0][0][0], (geom::KernelPoint{-1'000'000, 0}));
  EXPECT_EQ((*footprint_text::localize_cache_polygons({{{{1.5, -2.0}}}}, std::nullopt))[0][0][0],
            (geom::KernelPoint{1'500'000, -2'000'000}));

  const geom::FloatPoint2D stroke[] = {{1.0, 2.0}};
  EXPECT_EQ(stroke_text::stroke_points_to_nm(stroke, false)->front(),
            (geom::KernelPoint{1'000'000, -2'000'000}));
  EXPECT_EQ(stroke_text::stroke_points_to_nm(stroke, true)->front(),
            (geom::KernelPoint{-1'000'000, -2'000'000}));
  const kicad::pcb_file::PolygonElement plain[] = {geom::FloatPoint2D{0.25, 0.5}};
  EXPECT_EQ(graphics::plain_polygon_points_to_nm(plain, true)->front(),
            (geom::KernelPoint{-250'000, -500'000}));
  const kicad::pcb_file::PolygonElement mirror_me[] = {geom::FloatPoint2D{1.5, 2.5}};
  EXPECT_EQ(graphics::mirror_plain_polygon_points(mirror_me, true).front(),
            (geom::FloatPoint2D{-1.5, 2.5}));

  const double limit = 9007199254.740992;
  const geom::FloatPoint2D edge[] = {{limit, 0}};
  EXPECT_TRUE(stroke_text::stroke_points_to_nm(edge, false));
  const geom::FloatPoint2D beyond[] = {{std::nextafter(limit, kInf), kInf}};
  EXPECT_EQ(stroke_text::stroke_points_to_nm(beyond, false).error().to_string(),
            "invalid native KiCad input: coordinate exceeds supported nm range");

  std::map<std::string, int> layers = {
      {"F.Cu", 0}, {"In1.Cu", 1}, {"B.Cu", 2}, {"F.SilkS", 3}, {"X.cu", 4}};
  auto names = zones::board_copper_layer_names(layers);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B.Cu", "F.Cu", "In1.Cu"}));

  std::vector<kicad::pcb_file::TypedZoneLayerProperty> hatches(1);
  hatches[0].layer = "F.Cu";
  hatches[0].hatch_position = {1.0, -2.5};
  EXPECT_EQ(text(JsonValue::array(*zones::hatch_position_evidence(hatches))),
            R"([{"layer":"F.Cu","hatch_position_nm":[1000000,-2500000]}])");
  EXPECT_TRUE(zones::hatch_position_evidence({})->empty());

  const std::vector<graphics::GraphicGeometryItem> pieces = {
      geom::GeomSweptPath2D{}, geom::GeomArea2D(geom::GeomDisk2D{.center = {}, .radius = 2}),
      graphics::ArcPiece{}};
  EXPECT_EQ(graphics::area_pieces(pieces).size(), 1u);
  EXPECT_TRUE(graphics::area_pieces({}).empty());

  const auto bridged =
      text::bridge_text_contours({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}}});
  ASSERT_TRUE(bridged);
  EXPECT_EQ(bridged->size(), 1u);
  EXPECT_EQ(text::bridge_text_contours({}).error().to_string(),
            "invalid native KiCad input: source polygon has no contours");
}

TEST(ItemNets, CodeAndNameAgreement) {
  const pcb::UuidV7 a = *base::parse_uuid_v7("018f2c1e-8a4b-7c3d-9e5f-0a1b2c3d4e51");
  const pcb::UuidV7 b = *base::parse_uuid_v7("018f2c1e-8a4b-7c3d-9e5f-0a1b2c3d4e52");
  const std::map<std::int64_t, pcb::UuidV7> by_code = {{1, a}, {2, b}};
  import_hashmap::TextKeyedMap<pcb::UuidV7> by_name;
  by_name.emplace("A", a);
  by_name.emplace("B", b);
  struct Case {
    std::optional<std::int64_t> code;
    const char* name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1, "A", "a"},
      {std::nullopt, "B", "b"},
      {0, "", "none"},
      {std::nullopt, nullptr, "none"},
      {0, "A", "invalid native KiCad input: net code/name disagree"},
      {2, "A", "invalid native KiCad input: net code/name disagree"},
      {7, "Z", "invalid native KiCad input: unknown net code"},
      {1, "Z", "invalid native KiCad input: unknown net name"},
  };
  for (const Case& c : cases) {
    kicad::PcbNetRef reference;
    reference.code = c.code;
    if (c.name) reference.name = c.name;
    const auto net = resolve_item_net(reference, by_code, by_name);
    const std::string got = !net         ? net.error().to_string()
                            : !*net      ? "none"
                            : **net == a ? "a"
                                         : "b";
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ApertureTransform, ExactRoundingOrientationAndRefusals) {
  const auto ring = [] {
    geom::GeomRing2D r;
    r.points = {{0, 0}, {3, 0}, {3, 2}};
    r.segs.assign(3, geom::GeomPathSegmentLine{});
    return r;
  };
  geom::GeomPlanarRegion region{.holes = std::nullopt, .outer = ring()};
  const auto same = custom_mask_aperture::transform_region(region, {1, 0, 0, 1, 0, 0});
  EXPECT_EQ(same->outer.points, region.outer.points);
  const auto mirrored = custom_mask_aperture::transform_region(region, {-1, 0, 0, 1, 0, 0});
  EXPECT_EQ(mirrored->outer.points, (std::vector<geom::KernelPoint>{{0, 0}, {-3, 2}, {-3, 0}}));
  const auto flat = custom_mask_aperture::transform_region(region, {-1e-13, 0, 0, 1, 0.5, 0});
  EXPECT_EQ(flat->outer.points, (std::vector<geom::KernelPoint>{{0, 0}, {0, 0}, {0, 2}}));
  geom::GeomPlanarRegion far = region;
  far.outer.points[1].x = (std::int64_t{1} << 53) + 1;
  EXPECT_EQ(custom_mask_aperture::transform_region(far, {1, 0, 0, 1, 0, 0}).error().to_string(),
            "invalid native KiCad input: custom mask aperture transform: coordinate exceeds the "
            "exact f64 integer range");
  EXPECT_EQ(custom_mask_aperture::transform_region(region, {std::nan(""), 0, 0, 1, 0, 0})
                .error()
                .to_string(),
            "invalid native KiCad input: custom mask aperture transform: affine transform is not "
            "finite");
}

}  // namespace
}  // namespace kicad_import
