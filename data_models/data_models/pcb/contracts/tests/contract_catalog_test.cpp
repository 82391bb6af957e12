#include "data_models/data_models/pcb/contracts/contract_catalog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "base/json_parse.hpp"
#include "base/json_value.hpp"
#include "base/json_write.hpp"

namespace {

using base::JsonValue;

const std::string kPcb = "Zelvane.Pcb.Contracts.";
const std::string kGeom = "Zelvane.Geom.Contracts.";
const std::string kGfx = "Zelvane.Gfx.Contracts.";
const std::string kCore = "Zelvane.Core.Contracts.";

class ContractCatalogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto parsed = base::parse_json(pcb::contract_catalog_text(), base::JsonParseLimits{});
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    catalog_ = new JsonValue(std::move(*parsed));
    index_ = new std::map<std::string, const JsonValue*>();
    for (const auto& decl : catalog_->find("declarations")->as_array()) {
      (*index_)[decl.find("name")->as_string()] = &decl;
    }
  }
  static void TearDownTestSuite() {
    delete index_;
    delete catalog_;
  }

  static const JsonValue& decl(const std::string& name) {
    auto found = index_->find(name);
    if (found == index_->end()) throw std::runtime_error("no declaration " + name);
    return *found->second;
  }
  static const JsonValue& property(const std::string& model, std::string_view name) {
    for (const auto& p : decl(model).find("properties")->as_array()) {
      if (p.find("name")->as_string() == name) return p;
    }
    throw std::runtime_error(model + " has no property " + std::string(name));
  }
  static std::vector<std::string> names_of(const JsonValue& list) {
    std::vector<std::string> out;
    for (const auto& e : list.as_array()) out.push_back(e.find("name")->as_string());
    return out;
  }
  static std::string compact(const JsonValue& v) { return base::json_compact_text(v); }

  static JsonValue* catalog_;
  static std::map<std::string, const JsonValue*>* index_;
};

JsonValue* ContractCatalogTest::catalog_ = nullptr;
std::map<std::string, const JsonValue*>* ContractCatalogTest::index_ = nullptr;

TEST_F(ContractCatalogTest, IsOnePrettyPrintedDocumentWithItsKindFirst) {
  std::string_view text = pcb::contract_catalog_text();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Two spaces per level, one member or element per line: printing the parsed document again
  // gives the same bytes.
  EXPECT_EQ(base::json_indented_text(*catalog_) + "\n", text);
  std::vector<std::string> top;
  for (const auto& [name, value] : catalog_->as_object()) top.push_back(name);
  EXPECT_EQ(top, (std::vector<std::string>{"type", "version", "roots", "declarations"}));
  EXPECT_EQ(catalog_->find("type")->as_string(), "contract.catalog");
  EXPECT_EQ(catalog_->find("version")->as_string(), "1");
}

TEST_F(ContractCatalogTest, RootsAreTheThirtyTwoSchemasSortedByName) {
  const auto& roots = catalog_->find("roots")->as_array();
  ASSERT_EQ(roots.size(), 32u);
  std::vector<std::string> names = names_of(*catalog_->find("roots"));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  std::map<std::string, std::string> schema;
  for (const auto& r : roots) {
    const std::string& name = r.find("name")->as_string();
    EXPECT_TRUE(index_->contains(name)) << name;
    schema[name] = r.find("schema_id")->as_string();
  }
  EXPECT_EQ(schema[kPcb + "PcbBoard"], "urn:dm:schema:pcb.a0");
  EXPECT_EQ(schema[kPcb + "PcbFootprint"], "urn:dm:schema:footprint.a0");
  EXPECT_EQ(schema[kPcb + "PcbConstruction"], "urn:dm:schema:pcb.construction.a0");
  EXPECT_EQ(schema[kPcb + "PcbKeepoutLayerScope"], "urn:dm:schema:pcb.keepout_layer_scope");
  EXPECT_EQ(schema[kPcb + "PcbSourceZonePictureContextKey"],
            "urn:dm:schema:pcb.source_zone_picture_context_key");
}

TEST_F(ContractCatalogTest, DeclaresEveryModelUnionAndScalarOnceSortedWithoutRegardToCase) {
  const auto& decls = catalog_->find("declarations")->as_array();
  ASSERT_EQ(decls.size(), 332u);
  EXPECT_EQ(index_->size(), 332u) << "a name is declared twice";
  std::vector<std::string> names = names_of(*catalog_->find("declarations"));
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (std::size_t i = 1; i < names.size(); ++i) {
    EXPECT_LE(lower(names[i - 1]), lower(names[i])) << names[i - 1] << " / " << names[i];
  }

  std::map<std::pair<std::string, std::string>, int> counts;
  int one_of = 0;
  int object_kinds = 0;
  int enumerations = 0;
  for (const auto& d : decls) {
    const std::string& name = d.find("name")->as_string();
    std::string space = name.substr(0, name.rfind('.'));
    ++counts[{space, d.find("kind")->as_string()}];
    if (d.find("composition") != nullptr) {
      EXPECT_EQ(d.find("composition")->as_string(), "one_of");
      ++one_of;
    }
    if (const JsonValue* kind = d.find("object_kind"); kind != nullptr && !kind->is_null()) {
      ++object_kinds;
    }
    if (d.find("kind")->as_string() == "union") {
      bool all_text = true;
      for (const auto& v : d.find("variants")->as_array()) {
        const JsonValue& t = *v.find("type");
        all_text = all_text && t.find("kind")->as_string() == "literal" &&
                   t.find("value_type")->as_string() == "string";
      }
      enumerations += all_text ? 1 : 0;
    }
  }
  using Key = std::pair<std::string, std::string>;
  std::map<Key, int> expected{
      {{"Zelvane.Core.Contracts", "union"}, 1},  {{"Zelvane.Core.Contracts", "scalar"}, 4},
      {{"Zelvane.Geom.Contracts", "model"}, 21}, {{"Zelvane.Geom.Contracts", "union"}, 6},
      {{"Zelvane.Geom.Contracts", "scalar"}, 6}, {{"Zelvane.Gfx.Contracts", "model"}, 38},
      {{"Zelvane.Gfx.Contracts", "union"}, 29},  {{"Zelvane.Gfx.Contracts", "scalar"}, 5},
      {{"Zelvane.Pcb.Contracts", "model"}, 148}, {{"Zelvane.Pcb.Contracts", "union"}, 70},
      {{"Zelvane.Pcb.Contracts", "scalar"}, 4},
  };
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(one_of, 36);
  EXPECT_EQ(object_kinds, 85);
  EXPECT_EQ(enumerations, 66);
}

TEST_F(ContractCatalogTest, DeclarationMembersStandInTheirFixedOrder) {
  auto members = [](const JsonValue& v) {
    std::vector<std::string> out;
    for (const auto& [name, value] : v.as_object()) out.push_back(name);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(members(decl(kGeom + "GeomArc2D")),
            (Names{"name", "kind", "doc", "semantics", "constraints", "model_kind", "base",
                   "index_value", "object_kind", "properties", "used_by"}));
  EXPECT_EQ(members(decl(kGeom + "GeomArea2D")),
            (Names{"name", "kind", "doc", "semantics", "constraints", "composition", "variants",
                   "used_by"}));
  EXPECT_EQ(members(decl(kGeom + "GeomSweptPathCap")),
            (Names{"name", "kind", "doc", "semantics", "constraints", "variants", "used_by"}));
  EXPECT_EQ(members(decl(kCore + "UuidV7")),
            (Names{"name", "kind", "doc", "semantics", "constraints", "base", "used_by"}));
  EXPECT_EQ(members(property(kGeom + "GeomArc2D", "rx")),
            (Names{"name", "optional", "doc", "type", "semantics", "constraints"}));
  EXPECT_EQ(members(decl(kGeom + "GeomArea2D").find("variants")->as_array()[0]),
            (Names{"name", "type", "doc", "semantics"}));
}

TEST_F(ContractCatalogTest, BoardListsIdentityKindAndVersionFirstWithLiteralMembers) {
  const JsonValue& board = decl(kPcb + "PcbBoard");
  std::vector<std::string> names = names_of(*board.find("properties"));
  ASSERT_EQ(names.size(), 32u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7),
            (std::vector<std::string>{"id", "type", "version", "construction", "provenance",
                                      "generation", "reference_geometry"}));
  EXPECT_EQ(board.find("object_kind")->as_string(), "pcb.board");
  EXPECT_EQ(board.find("model_kind")->as_string(), "object");
  EXPECT_TRUE(board.find("base")->is_null());

  EXPECT_EQ(compact(property(kPcb + "PcbBoard", "type")),
            R"({"name":"type","optional":false,"doc":"","type":{"kind":"literal","value_type":)"
            R"("string","value":"pcb.board"},"semantics":{},"constraints":{}})");
  EXPECT_EQ(compact(*property(kPcb + "PcbBoard", "version").find("type")),
            R"({"kind":"literal","value_type":"string","value":"a0"})");
  int required = 0;
  for (const auto& p : board.find("properties")->as_array()) {
    required += p.find("optional")->as_bool() ? 0 : 1;
  }
  EXPECT_EQ(required, 4);
  EXPECT_EQ(compact(*property(kPcb + "PcbBoard", "nets").find("type")),
            R"({"kind":"array","element":{"kind":"reference","target":)"
            R"("Zelvane.Pcb.Contracts.PcbNet"}})");
  // The footprint document has every member of the definition and two more.
  EXPECT_EQ(decl(kPcb + "PcbFootprint").find("properties")->as_array().size(),
            decl(kPcb + "PcbFootprintDefinition").find("properties")->as_array().size() + 2);
}

TEST_F(ContractCatalogTest, MembersCarryTheirScalarsAndConstraints) {
  struct Case {
    std::string model;
    std::string member;
    std::string type;
    std::string constraints;
  };
  const std::string ref = R"({"kind":"reference","target":")";
  const std::vector<Case> cases{
      {kPcb + "PcbConstructionFab", "process_constraints", "", R"({"max_items":0})"},
      {kPcb + "PcbConstructionFab", "documentation_requirements", "", R"({"max_items":0})"},
      {kGeom + "GeomRing2D", "points",
       R"({"kind":"array","element":{"kind":"tuple","elements":[)" + ref + kCore +
           R"(CoordinateInt64"},)" + ref + kCore + R"(CoordinateInt64"}]}})",
       R"({"min_items":2})"},
      {kGeom + "GeomChamferedRectangle2D", "corners", "",
       R"({"min_items":1,"max_items":4,"unique_items":true})"},
      {kPcb + "PcbBoardDrillCut", "dia_nm", ref + kCore + R"(PositiveCoordinateInt64"})", "{}"},
      {kPcb + "PcbBoardHoleOperation", "dia_nm", ref + kCore + R"(CoordinateInt64"})", "{}"},
      {kPcb + "PcbComponent", "x", ref + kCore + R"(CoordinateInt64"})", "{}"},
      {kPcb + "PcbComponent", "rotation", ref + kCore + R"(FiniteFloat64"})", "{}"},
      {kPcb + "PcbRule", "priority", R"({"kind":"primitive","name":"int64"})", "{}"},
      {kGeom + "GeomArc2D", "x_rot", ref + kGeom + R"(RotationDegrees"})", "{}"},
      {kGeom + "GeomAnnulus2D", "inner_radius", ref + kGeom + R"(NonnegativeInt64"})", "{}"},
      {kGfx + "GfxSideMargins", "top_nm", ref + kGfx + R"(NonnegativeInt64"})", "{}"},
      {kGfx + "GfxStrokeOutline", "miter_limit", ref + kGfx + R"(GfxMiterLimit"})", "{}"},
      {kPcb + "PcbLocalCopperPour", "pour_policy", ref + kPcb + R"(PcbPourPolicy"})", "{}"},
      {kPcb + "PcbLocalCopperPour", "metadata",
       R"({"kind":"record","value":)" + ref + kCore + R"(JsonValue"}})", "{}"},
      {kPcb + "PcbLayerDefinition", "is_copper", ref + kPcb + R"(PcbNullableFlag"})", "{}"},
      {kPcb + "PcbPadNetAssignment", "net_ref", ref + kPcb + R"(PcbAssignedNetRef"})", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model + "." + c.member);
    const JsonValue& p = property(c.model, c.member);
    if (!c.type.empty()) {
      EXPECT_EQ(compact(*p.find("type")), c.type);
    }
    EXPECT_EQ(compact(*p.find("constraints")), c.constraints);
  }
  // Every cut record's key carries the dotted-key pattern on the member.
  for (std::string side : {"Board", "Local"}) {
    for (std::string shape : {"Drill", "Slot", "Square", "Routed"}) {
      const JsonValue& key = property(kPcb + "Pcb" + side + shape + "Cut", "cut_key");
      EXPECT_EQ(compact(*key.find("type")), R"({"kind":"primitive","name":"string"})");
      EXPECT_EQ(key.find("constraints")->find("pattern")->as_string(),
                R"(^[a-z][a-z0-9_]*(?:\.(?:[a-z][a-z0-9_]*|[0-9]+))*$)");
    }
  }
}

TEST_F(ContractCatalogTest, ScalarsNarrowTheirBaseAndCarryTheirMeaning) {
  struct Case {
    std::string name;
    std::string base;
    std::string semantics;
    std::string constraints;
  };
  const std::vector<Case> cases{
      {kCore + "CoordinateInt64", R"({"kind":"primitive","name":"int64"})",
       R"({"logical_type":"coordinate_int64"})", "{}"},
      {kCore + "PositiveCoordinateInt64", R"({"kind":"primitive","name":"int64"})",
       R"({"logical_type":"positive_coordinate_int64"})", R"({"min_value":1})"},
      {kCore + "FiniteFloat64", R"({"kind":"primitive","name":"float64"})",
       R"({"logical_type":"finite_float64"})", "{}"},
      {kCore + "UuidV7", R"({"kind":"primitive","name":"string"})", R"({"logical_type":"uuidv7"})",
       R"({"pattern":"^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"})"},
      {kGeom + "SweepAngleDegrees",
       R"({"kind":"reference","target":"Zelvane.Core.Contracts.FiniteFloat64"})", "{}",
       R"({"min_value":-360.0,"max_value":360.0})"},
      {kGfx + "GfxMiterLimit",
       R"({"kind":"reference","target":"Zelvane.Core.Contracts.FiniteFloat64"})", "{}",
       R"({"min_value":1.0})"},
      {kGfx + "GfxArgbColor", R"({"kind":"primitive","name":"string"})", "{}",
       R"({"pattern":"^#[0-9A-F]{8}$"})"},
      {kPcb + "PcbResourceHash", R"({"kind":"primitive","name":"string"})", "{}",
       R"({"pattern":"^sha256:[0-9a-f]{64}$"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JsonValue& d = decl(c.name);
    EXPECT_EQ(d.find("kind")->as_string(), "scalar");
    EXPECT_EQ(compact(*d.find("base")), c.base);
    EXPECT_EQ(compact(*d.find("semantics")), c.semantics);
    EXPECT_EQ(compact(*d.find("constraints")), c.constraints);
  }
  // The two shared integer scalars exist in both vocabularies with the same rule.
  EXPECT_EQ(compact(*decl(kGeom + "PositiveInt64").find("constraints")),
            compact(*decl(kGfx + "PositiveInt64").find("constraints")));
  EXPECT_EQ(compact(*decl(kCore + "JsonValue").find("semantics")),
            R"({"logical_type":"json_value"})");
  EXPECT_EQ(compact(*decl(kGfx + "GfxStrokeFontKey").find("semantics")),
            R"({"registry":"gfx.font.stroke.key"})");
  const JsonValue& pour = decl(kPcb + "PcbPourPolicy");
  EXPECT_EQ(pour.find("model_kind")->as_string(), "record");
  EXPECT_EQ(compact(*pour.find("index_value")),
            R"({"kind":"reference","target":"Zelvane.Core.Contracts.JsonValue"})");
  EXPECT_TRUE(pour.find("properties")->as_array().empty());
}

TEST_F(ContractCatalogTest, UnionVariantsKeepTheirOrderAndNames) {
  auto variants = [&](const std::string& name) {
    std::vector<std::string> out;
    for (const auto& v : decl(name).find("variants")->as_array()) {
      const JsonValue& t = *v.find("type");
      std::string shown = v.find("name")->as_string() + "=";
      const std::string& kind = t.find("kind")->as_string();
      if (kind == "reference") {
        const std::string& target = t.find("target")->as_string();
        shown += target.substr(target.rfind('.') + 1);
      } else if (kind == "literal") {
        const JsonValue& value = *t.find("value");
        shown += value.is_null() ? "null" : value.as_string();
      } else {
        shown += t.find("kind")->as_string();
      }
      out.push_back(shown);
    }
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(variants(kPcb + "PcbComponentKind"),
            (Names{"standard=standard", "mechanical=mechanical", "graphical=graphical",
                   "netTie=net_tie", "jumper=jumper", "other=other", "unspecified=unknown"}));
  EXPECT_EQ(variants(kPcb + "PcbPayloadEncoding"),
            (Names{"base64=base64", "text=text", "utf8=utf-8"}));
  EXPECT_EQ(variants(kGfx + "GfxComposite"),
            (Names{"sourceOver=source_over", "set=set", "clear=clear", "xor=xor"}));
  EXPECT_EQ(variants(kGeom + "GeomArea2D"),
            (Names{"annulus=GeomAnnulus2D", "disk=GeomDisk2D", "rectangle=GeomRectangle2D",
                   "capsule=GeomCapsule2D", "roundedRectangle=GeomRoundedRectangle2D",
                   "chamferedRectangle=GeomChamferedRectangle2D", "trapezoid=GeomTrapezoid2D",
                   "region=GeomPlanarRegion"}));
  EXPECT_EQ(variants(kPcb + "PcbKeepoutGeometry"),
            (Names{"area=GeomArea2D", "sweep=GeomSweptPath2D"}));
  EXPECT_EQ(variants(kPcb + "PcbNullableProfile"), (Names{"value=PcbProfile", "absentValue=null"}));
  EXPECT_EQ(variants(kPcb + "PcbAssignedNetRef"), (Names{"connected=UuidV7", "unconnected="}));
  EXPECT_EQ(variants(kPcb + "PcbUnsupportedNativeContext"),
            (Names{"text=primitive", "object=record"}));
  EXPECT_EQ(variants(kCore + "JsonValue"),
            (Names{"nullValue=null", "boolean=primitive", "number=primitive", "text=primitive",
                   "array=array", "object=record"}));
  EXPECT_EQ(
      variants(kPcb + "PcbKeepoutLayerScope"),
      (Names{"all=PcbAllLayerScope", "board=PcbBoardLayerScope", "local=PcbLocalLayerScope"}));
  EXPECT_EQ(decl(kPcb + "PcbNullableFlag").find("composition"), nullptr);
  EXPECT_EQ(decl(kPcb + "PcbLayerKind").find("composition"), nullptr);
  EXPECT_EQ(decl(kPcb + "PcbAssignedNetRef").find("composition")->as_string(), "one_of");
}

// Walks every type expression of every declaration, calling `visit(target, source, path, rel)`.
template <class F>
void each_reference(const JsonValue& type, const std::string& source, const std::string& path,
                    const std::string& relationship, F& visit) {
  if (!type.is_object()) return;
  const std::string& kind = type.find("kind")->as_string();
  if (kind == "reference") {
    visit(type.find("target")->as_string(), source, path, relationship);
  } else if (kind == "array") {
    each_reference(*type.find("element"), source, path + "[]", relationship, visit);
  } else if (kind == "record") {
    each_reference(*type.find("value"), source, path + "{}", relationship, visit);
  } else if (kind == "tuple") {
    const auto& elements = type.find("elements")->as_array();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      each_reference(elements[i], source, path + "[" + std::to_string(i) + "]", relationship,
                     visit);
    }
  }
}

TEST_F(ContractCatalogTest, UsedByIsExactlyTheReverseOfEveryReference) {
  using Use = std::tuple<std::string, std::string, std::string>;
  std::map<std::string, std::set<Use>> expected;
  auto visit = [&](const std::string& target, const std::string& source, const std::string& path,
                   const std::string& relationship) {
    EXPECT_TRUE(index_->contains(target)) << source << " refers to missing " << target;
    expected[target].insert({source, path, relationship});
  };
  for (const auto& [name, d] : *index_) {
    if (const JsonValue* props = d->find("properties")) {
      for (const auto& p : props->as_array()) {
        each_reference(*p.find("type"), name, p.find("name")->as_string(), "property", visit);
      }
    }
    if (const JsonValue* vs = d->find("variants")) {
      for (const auto& v : vs->as_array()) {
        each_reference(*v.find("type"), name, "variants." + v.find("name")->as_string(),
                       "union_member", visit);
      }
    }
    if (const JsonValue* base = d->find("base")) {
      each_reference(*base, name, "base", "inheritance", visit);
    }
    if (const JsonValue* index = d->find("index_value")) {
      each_reference(*index, name, "index_value", "index_value", visit);
    }
  }
  for (const auto& [name, d] : *index_) {
    std::set<Use> listed;
    for (const auto& u : d->find("used_by")->as_array()) {
      listed.insert({u.find("source")->as_string(), u.find("path")->as_string(),
                     u.find("relationship")->as_string()});
    }
    EXPECT_EQ(listed, expected[name]) << name;
  }

  auto uses = [&](const std::string& name) {
    std::set<Use> out;
    for (const auto& u : decl(name).find("used_by")->as_array()) {
      out.insert({u.find("source")->as_string(), u.find("path")->as_string(),
                  u.find("relationship")->as_string()});
    }
    return out;
  };
  EXPECT_TRUE(
      uses(kCore + "CoordinateInt64").contains({kGeom + "GeomPath2D", "points[][1]", "property"}));
  EXPECT_TRUE(
      uses(kCore + "FiniteFloat64").contains({kGeom + "RotationDegrees", "base", "inheritance"}));
  EXPECT_TRUE(
      uses(kCore + "JsonValue").contains({kPcb + "PcbPourPolicy", "index_value", "index_value"}));
  EXPECT_TRUE(uses(kCore + "JsonValue")
                  .contains({kCore + "JsonValue", "variants.array[]", "union_member"}));
  EXPECT_TRUE(uses(kCore + "JsonValue").contains({kPcb + "PcbBoardPad", "metadata{}", "property"}));
  EXPECT_TRUE(uses(kPcb + "PcbLocalFeature")
                  .contains({kPcb + "PcbFootprintDefinition", "features[]", "property"}));
}

// The catalog's one reader derives the identity roles of a footprint definition from it: members
// whose type leads to a UuidV7 are identities ("id") or references, reached through models,
// unions, lists and maps. The walk below follows that reading and checks what it finds.
class RoleWalk {
 public:
  explicit RoleWalk(const std::map<std::string, const JsonValue*>& index) : index_(index) {}

  void walk_declaration(const std::string& name, const std::string& path) {
    if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) return;
    auto found = index_.find(name);
    if (found == index_.end()) return;
    stack_.push_back(name);
    const JsonValue& d = *found->second;
    const std::string& kind = d.find("kind")->as_string();
    if (kind == "union") {
      for (const auto& v : d.find("variants")->as_array()) walk_type(*v.find("type"), path);
    } else if (kind == "model") {
      for (const auto& p : d.find("properties")->as_array()) {
        const std::string& member = p.find("name")->as_string();
        std::string at = path.empty() ? member : path + "/" + member;
        const JsonValue& type = *p.find("type");
        std::set<std::string> visited;
        if (identity_reference(type, visited)) {
          if (type.find("kind")->as_string() == "array") at += "/*";
          std::string role = member == "id" ? "identity" : "reference";
          auto [slot, fresh] = roles_.try_emplace(at, role, name);
          if (!fresh) {
            EXPECT_EQ(slot->second.first, role) << "conflicting kinds at " << at;
            if (slot->second.second != name) slot->second.second = "catalog-variant";
          }
          ++entries_;
        } else if (member == "passthrough" || member == "native_ctx" || member == "metadata") {
          opaque_.insert(at);
        } else {
          walk_type(type, at);
        }
      }
    }
    stack_.pop_back();
  }

  int entries() const { return entries_; }
  const std::map<std::string, std::pair<std::string, std::string>>& roles() const { return roles_; }
  const std::set<std::string>& opaque() const { return opaque_; }

 private:
  void walk_type(const JsonValue& type, const std::string& path) {
    const std::string& kind = type.find("kind")->as_string();
    if (kind == "reference") {
      walk_declaration(type.find("target")->as_string(), path);
    } else if (kind == "record") {
      const JsonValue* target = type.find("value")->find("target");
      if (target != nullptr && target->as_string().ends_with(".JsonValue")) return;
      walk_type(*type.find("value"), path + "/*");
    } else if (kind == "array") {
      walk_type(*type.find("element"), path + "/*");
    }
  }

  bool identity_reference(const JsonValue& type, std::set<std::string>& visited) const {
    const JsonValue* t = &type;
    while (t->find("kind")->as_string() == "array") t = t->find("element");
    if (t->find("kind")->as_string() != "reference") return false;
    const std::string& target = t->find("target")->as_string();
    if (target.ends_with(".UuidV7")) return true;
    if (!visited.insert(target).second) return false;
    auto found = index_.find(target);
    if (found == index_.end()) return false;
    const JsonValue& d = *found->second;
    if (d.find("kind")->as_string() == "union") {
      for (const auto& v : d.find("variants")->as_array()) {
        if (identity_reference(*v.find("type"), visited)) return true;
      }
      return false;
    }
    const JsonValue* base = d.find("base");
    return base != nullptr && base->is_object() && identity_reference(*base, visited);
  }

  const std::map<std::string, const JsonValue*>& index_;
  std::vector<std::string> stack_;
  std::map<std::string, std::pair<std::string, std::string>> roles_;  // path -> kind, declarer
  std::set<std::string> opaque_;
  int entries_ = 0;
};

TEST_F(ContractCatalogTest, FootprintDefinitionYieldsItsIdentityRoles) {
  RoleWalk walk(*index_);
  walk.walk_declaration(kPcb + "PcbFootprintDefinition", "");
  EXPECT_EQ(walk.entries(), 91);
  EXPECT_EQ(walk.roles().size(), 45u);
  struct Case {
    std::string path;
    std::string kind;
    std::string declarer;
  };
  const std::vector<Case> cases{
      {"id", "identity", kPcb + "PcbFootprintDefinition"},
      {"features/*/id", "identity", "catalog-variant"},
      {"features/*/affected_pour_refs/*", "reference", kPcb + "PcbLocalCopperPourCutout"},
      {"code_marks/*/binding/comp_ref", "reference", kPcb + "PcbComponentParameterBinding"},
      {"text/*/binding/comp_ref", "reference", "catalog-variant"},
      {"padstacks/*/cuts/*/advanced_drill_operations/*/id", "identity",
       kPcb + "PcbLocalHoleOperation"},
      {"models_3d/*/model_asset_ref", "reference", kPcb + "PcbLocalFileModel"},
      {"via_stacks/*/treatment/features/*/source_feature_ref", "reference", "catalog-variant"},
      {"vias/*/via_stack_ref", "reference", kPcb + "PcbLocalVia"},
  };
  for (const auto& c : cases) {
    auto found = walk.roles().find(c.path);
    ASSERT_NE(found, walk.roles().end()) << c.path;
    EXPECT_EQ(found->second, std::make_pair(c.kind, c.declarer)) << c.path;
  }
  EXPECT_TRUE(walk.opaque().contains("passthrough"));
  EXPECT_TRUE(walk.opaque().contains("pads/*/metadata"));
  EXPECT_FALSE(walk.opaque().contains("metadata")) << "a definition has no metadata of its own";
}

}  // namespace
