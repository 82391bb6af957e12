#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "data_models/data_models/pcb/contracts/contract_catalog.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_roles.hpp"

// The identity roles of footprint definitions, from the program's contract catalog and from small
// hand-written catalogs.
namespace kicad_import::footprint_reuse {
namespace {

std::string joined(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& segment : path) text += (text.empty() ? "" : "/") + segment;
  return text;
}

// The role of a path in the tree: "identity X", "reference X" or "" (X the role name's last part,
// "V" for catalog-variant).
std::string role_at(const FootprintRoleNode& root, const std::string& path) {
  const FootprintRoleNode* node = &root;
  std::size_t start = 0;
  while (node && start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    node = role_child(node, std::string_view(path).substr(start, end - start));
    start = end + 1;
  }
  if (!node || !node->role) return "";
  const std::string& role = *node->role;
  const std::string name =
      role == "catalog-variant"
          ? "V"
          : role.substr(role.rfind('.') == std::string::npos ? 0 : role.rfind('.') + 1);
  return (node->is_reference ? "reference " : "identity ") + name;
}

TEST(FootprintRoles, TheProgramCatalogGivesTheFootprintRoles) {
  // The roles the footprint definition's declaration carries, path by path.
  const std::map<std::string, std::string> expected = {
      {"id", "identity PcbFootprintDefinition"},
      {"cavities/*/id", "identity PcbLocalCavity"},
      {"code_marks/*/id", "identity PcbLocalCodeMark"},
      {"code_marks/*/binding/comp_ref", "reference PcbComponentParameterBinding"},
      {"dimension_drawing_objects/*/id", "identity PcbLocalDimension"},
      {"dimension_drawing_objects/*/font_ref", "reference PcbLocalDimension"},
      {"embedded_files/*/id", "identity PcbEmbeddedFile"},
      {"features/*/id", "identity V"},
      {"features/*/net_ref", "reference V"},
      {"features/*/owner_ref", "reference V"},
      {"features/*/spec_refs/*", "reference V"},
      {"features/*/affected_pour_refs/*", "reference PcbLocalCopperPourCutout"},
      {"graphics/*/id", "identity V"},
      {"graphics/*/owner_ref", "reference V"},
      {"holes/*/id", "identity PcbLocalHole"},
      {"holes/*/owner_ref", "reference PcbLocalHole"},
      {"holes/*/spec_refs/*", "reference PcbLocalHole"},
      {"holes/*/advanced_drill_operations/*/id", "identity PcbLocalHoleOperation"},
      {"models_3d/*/id", "identity V"},
      {"models_3d/*/model_asset_ref", "reference PcbLocalFileModel"},
      {"pads/*/id", "identity PcbLocalPad"},
      {"pads/*/hole_ref", "reference PcbLocalPad"},
      {"pads/*/net_ref", "reference PcbLocalPad"},
      {"pads/*/padstack_ref", "reference PcbLocalPad"},
      {"pads/*/spec_refs/*", "reference PcbLocalPad"},
      {"padstacks/*/id", "identity PcbLocalPadstack"},
      {"padstacks/*/layers/*/id", "identity V"},
      {"padstacks/*/cuts/*/advanced_drill_operations/*/id", "identity PcbLocalHoleOperation"},
      {"realizations/*/id", "identity PcbLocalRealization"},
      {"realizations/*/input_refs/*", "reference PcbLocalRealization"},
      {"realizations/*/geom/*/id", "identity V"},
      {"realizations/*/geom/*/net_ref", "reference V"},
      {"realizations/*/geom/*/spec_refs/*", "reference V"},
      {"text/*/id", "identity PcbLocalText"},
      {"text/*/owner_ref", "reference PcbLocalText"},
      {"text/*/binding/comp_ref", "reference V"},
      {"via_stacks/*/id", "identity PcbLocalViaStack"},
      {"via_stacks/*/padstack_ref", "reference PcbLocalViaStack"},
      {"via_stacks/*/spec_refs/*", "reference PcbLocalViaStack"},
      {"via_stacks/*/treatment/features/*/source_feature_ref", "reference V"},
      {"vias/*/id", "identity PcbLocalVia"},
      {"vias/*/hole_ref", "reference PcbLocalVia"},
      {"vias/*/net_ref", "reference PcbLocalVia"},
      {"vias/*/spec_refs/*", "reference PcbLocalVia"},
      {"vias/*/via_stack_ref", "reference PcbLocalVia"},
  };
  auto walk = walk_footprint_catalog(pcb::contract_catalog_text());
  ASSERT_TRUE(walk) << walk.error();
  EXPECT_EQ(walk->roles.size(), 91u);
  std::set<std::string> role_paths;
  for (const RoleEntry& entry : walk->roles) role_paths.insert(joined(entry.path));
  EXPECT_EQ(role_paths.size(), expected.size());
  const FootprintRoleNode& tree = role_tree();
  for (const auto& [path, role] : expected) EXPECT_EQ(role_at(tree, path), role) << path;

  // Every "passthrough", "metadata" and "native_ctx" member of a walked record is opaque: 39 paths
  // of the first two and 18 of the third.
  std::set<std::string> opaque;
  for (const auto& path : walk->opaque) opaque.insert(joined(path));
  std::size_t native = 0;
  for (const std::string& path : opaque) native += path.ends_with("native_ctx") ? 1 : 0;
  EXPECT_EQ(opaque.size(), 57u);
  EXPECT_EQ(opaque.size() - native, 39u);
  for (const char* path : {"passthrough", "pads/*/metadata", "text/*/native_ctx"}) {
    EXPECT_TRUE(opaque.contains(path)) << path;
  }
  EXPECT_TRUE(role_child(role_child(&tree, "pads"), "7")->children.at("metadata")->excluded);
  EXPECT_EQ(role_at(tree, "pads/3/designator"), "");
}

// A catalog of the given declarations (JSON objects), with a footprint declaration named `name`
// holding `properties`.
std::string catalog(const std::string& name, const std::string& properties,
                    const std::string& more = "") {
  return R"({"type":"contract.catalog","version":"1","declarations":[)"
         R"({"name":"Z.UuidV7","kind":"scalar","base":{"kind":"primitive","name":"string"}},)"
         R"({"name":")" +
         name + R"(","kind":"model","properties":[)" + properties + "]}" + more + "]}";
}

std::string property(const std::string& name, const std::string& type) {
  return R"({"name":")" + name + R"(","type":)" + type + "}";
}

constexpr const char* kUuid = R"({"kind":"reference","target":"Z.UuidV7"})";

TEST(FootprintRoles, SmallCatalogs) {
  const std::string id = property("id", kUuid);
  struct Case {
    const char* name;
    std::string catalog;
    std::string path;
    std::string expected;  // the role at the path, or the error
  };
  const std::vector<Case> cases = {
      {"bare name", catalog("PcbFootprintDefinition", id), "id", "identity PcbFootprintDefinition"},
      {"no dot before the name", catalog("XPcbFootprintDefinition", id), "id",
       "catalog has no PcbFootprintDefinition declaration"},
      {"two prefixes",
       catalog("A.PcbFootprintDefinition", id,
               R"(,{"name":"B.PcbFootprintDefinition","kind":"model"})"),
       "id", "catalog has ambiguous PcbFootprintDefinition declarations"},
      {"a repeated name counts once",
       catalog("A.PcbFootprintDefinition", id,
               R"(,{"name":"A.PcbFootprintDefinition","kind":"model","properties":[)" + id + "]}"),
       "id", "identity PcbFootprintDefinition"},
      {"a reference", catalog("F.PcbFootprintDefinition", id + "," + property("net_ref", kUuid)),
       "net_ref", "reference PcbFootprintDefinition"},
      {"an array of references",
       catalog(
           "F.PcbFootprintDefinition",
           id + "," + property("refs", std::string(R"({"kind":"array","element":)") + kUuid + "}")),
       "refs/*", "reference PcbFootprintDefinition"},
      {"a union with an identity variant",
       catalog(
           "F.PcbFootprintDefinition",
           id + "," + property("u", R"({"kind":"reference","target":"Z.U"})"),
           R"(,{"name":"Z.U","kind":"union","variants":[{"type":{"kind":"primitive"}},{"type":)" +
               std::string(kUuid) + "}]}"),
       "u", "reference PcbFootprintDefinition"},
      {"a scalar over an identity",
       catalog("F.PcbFootprintDefinition",
               id + "," + property("s", R"({"kind":"reference","target":"Z.S"})"),
               R"(,{"name":"Z.S","kind":"scalar","base":)" + std::string(kUuid) + "}"),
       "s", "reference PcbFootprintDefinition"},
      {"a passthrough identity is a reference",
       catalog("F.PcbFootprintDefinition", id + "," + property("passthrough", kUuid)),
       "passthrough", "reference PcbFootprintDefinition"},
      {"a record of free JSON is not walked",
       catalog("F.PcbFootprintDefinition",
               id + "," +
                   property(
                       "m",
                       R"({"kind":"record","value":{"kind":"reference","target":"Z.JsonValue"}})")),
       "m/*", ""},
      {"a self-referring declaration ends",
       catalog("F.PcbFootprintDefinition",
               id + "," + property("child", R"({"kind":"reference","target":"Z.N"})"),
               R"(,{"name":"Z.N","kind":"model","properties":[)" + id +
                   R"(,{"name":"next","type":{"kind":"reference","target":"Z.N"}}]})"),
       "child/id", "identity N"},
      {"one path, two kinds",
       catalog(
           "F.PcbFootprintDefinition",
           id + "," + property("x", R"({"kind":"reference","target":"Z.U"})"),
           R"(,{"name":"Z.U","kind":"union","variants":[{"type":{"kind":"reference","target":"Z.A"}},)"
           R"({"type":{"kind":"reference","target":"Z.B"}}]},)"
           R"({"name":"Z.A","kind":"model","properties":[{"name":"id","type":{"kind":"reference","target":"Z.C"}}]},)"
           R"({"name":"Z.C","kind":"model","properties":[{"name":"*","type":)" +
               std::string(kUuid) +
               "}]},"
               R"({"name":"Z.B","kind":"model","properties":[{"name":"id","type":{"kind":"array","element":)" +
               kUuid + "}}]}"),
       "x/id/*", "catalog role path has conflicting kinds"},
      {"one path, two declarations",
       catalog(
           "F.PcbFootprintDefinition",
           id + "," + property("x", R"({"kind":"reference","target":"Z.U"})"),
           R"(,{"name":"Z.U","kind":"union","variants":[{"type":{"kind":"reference","target":"Z.A"}},)"
           R"({"type":{"kind":"reference","target":"Z.B"}}]},{"name":"Z.A","kind":"model","properties":[)" +
               id + R"(]},{"name":"Z.B","kind":"model","properties":[)" + id + "]}"),
       "x/id", "identity V"},
      {"no roles", catalog("F.PcbFootprintDefinition", property("name", R"({"kind":"primitive"})")),
       "id", "footprint catalog traversal found no identity roles"},
      {"no declarations", R"({"type":"contract.catalog"})", "id",
       "catalog declarations are absent"},
  };
  for (const Case& c : cases) {
    auto tree = footprint_declaration_from_catalog(c.catalog);
    EXPECT_EQ(tree ? role_at(*tree, c.path) : tree.error(), c.expected) << c.name;
  }
  auto broken = footprint_declaration_from_catalog("{");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("parse catalog: ")) << broken.error();
}

}  // namespace
}  // namespace kicad_import::footprint_reuse
