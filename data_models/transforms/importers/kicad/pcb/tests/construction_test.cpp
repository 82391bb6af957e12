#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/construction.hpp"
#include "data_models/transforms/importers/kicad/pcb/pad_import.hpp"

// The construction stage on small hand-made boards: layer registry, pairs, stackup, profile
// evidence and limitations, and the board it becomes.
namespace kicad_import {
namespace {

using construction::ConstructionScope;
using pcb::PcbLayerDefinition;

const std::string kTwoLayers =
    "(0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (32 \"B.Adhes\" user \"B.Adhesive\") "
    "(33 \"F.Adhes\" user \"F.Adhesive\") (36 \"B.SilkS\" user) (37 \"F.SilkS\" user) "
    "(38 \"B.Mask\" user) (39 \"F.Mask\" user) (34 \"B.Paste\" user) (35 \"F.Paste\" user) "
    "(44 \"Edge.Cuts\" user) (46 \"B.CrtYd\" user) (47 \"F.CrtYd\" user) (48 \"B.Fab\" user) "
    "(49 \"F.Fab\" user) (50 \"User.1\" user)";
const std::string kOutline =
    "(gr_rect (start 0 0) (end 40 30) (stroke (width 0.1) (type default)) (layer \"Edge.Cuts\"))";

struct Board {
  std::string layers = kTwoLayers;
  std::string setup = "(setup)";
  std::string general{};
  std::string items = kOutline;

  std::string text() const {
    return "(kicad_pcb (version 20240108) " + general + " (layers " + layers + ") " + setup + " " +
           items + ")";
  }
};

struct Built {
  std::string text;
  pcb::authoring::UuidV7Allocator allocator;
  ImportResult<construction::BoardConstructionOutput> output;
  Built(const Board& board, ConstructionScope scope = ConstructionScope::FullImport)
      : text(board.text()),
        output(construction::build_board_construction(text, allocator, scope)) {}

  const std::vector<PcbLayerDefinition>& layers() const {
    return *output->construction.construction.layer_registry;
  }
  const PcbLayerDefinition& layer(std::string_view key) const {
    for (const PcbLayerDefinition& l : layers()) {
      if (l.layer_key.text() == key) return l;
    }
    throw std::runtime_error("no layer " + std::string(key));
  }
  const pcb::PcbStackup& stackup() const {
    return output->construction.construction.stackup_registry->front();
  }
  std::string error() const { return output ? "ok" : output.error().to_string(); }
};

TEST(ConstructionStage, TwoLayerBoardRegistryAndPairs) {
  const Built built(Board{});
  ASSERT_TRUE(built.output) << built.error();
  const auto& layers = built.layers();
  ASSERT_EQ(layers.size(), 16u);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    EXPECT_EQ(layers[i].sequence_number, pcb::PcbNullableIndex(std::int64_t(i)));
    EXPECT_EQ(layers[i].is_enabled, pcb::PcbNullableFlag(true));
  }
  EXPECT_EQ(layers[0].layer_key.text(), "copper.top");
  EXPECT_EQ(layers[0].roles, std::vector<std::string>{"signal"});
  EXPECT_EQ(layers[0].name, "F.Cu");
  EXPECT_EQ(layers[2].name, "B.Adhesive");
  EXPECT_EQ(built.layer("documentation.user_1").name, "User.1");
  std::vector<pcb::PcbLayerPairRole> roles;
  for (const pcb::PcbLayerPair& pair : *built.output->construction.construction.layer_pairs) {
    roles.push_back(pair.pair_role);
  }
  using R = pcb::PcbLayerPairRole;
  EXPECT_EQ(roles, (std::vector<R>{R::copper, R::soldermask, R::solderpaste, R::silkscreen,
                                   R::fabrication}));
  EXPECT_EQ(built.layer("adhesive.top").paired_layer_ref, built.layer("adhesive.bottom").id);
  EXPECT_EQ(built.layer("documentation.courtyard.bottom").paired_layer_ref,
            built.layer("documentation.courtyard.top").id);
  EXPECT_EQ(built.output->layer_receipts.size(), 16u);
  EXPECT_EQ(built.output->layer_receipts[1].source_name, "B.Cu");
  EXPECT_EQ(built.output->layer_receipts[1].layer_ref, layers[1].id);
  const auto& c = built.output->construction.construction;
  EXPECT_EQ(c.technology, pcb::PcbBoardTechnology::unspecified);
  EXPECT_EQ(c.primary_stackup_key, "stackup.main");
  EXPECT_EQ(built.stackup().stackup_role, "primary");
}

TEST(ConstructionStage, InferredStackupSharesTheThicknessOverTheGaps) {
  struct Case {
    std::string layers;
    std::string general{};
    std::vector<std::int64_t> thicknesses;
  };
  const std::vector<Case> cases = {
      {"(0 \"F.Cu\" signal) (31 \"B.Cu\" signal)", "", {35000, 1530000, 35000}},
      {"(0 \"F.Cu\" signal) (1 \"In1.Cu\" signal) (2 \"In2.Cu\" signal) (31 \"B.Cu\" signal)",
       "(general (thickness 1.6))",
       {35000, 486667, 35000, 486667, 35000, 486666, 35000}},
  };
  for (const Case& c : cases) {
    const Built built(Board{.layers = c.layers + " (44 \"Edge.Cuts\" user)", .general = c.general});
    ASSERT_TRUE(built.output) << built.error();
    std::vector<std::int64_t> thicknesses;
    for (const pcb::PcbStackupLayer& layer : *built.stackup().layers) {
      thicknesses.push_back(*layer.thickness_nm);
    }
    EXPECT_EQ(thicknesses, c.thicknesses);
    const auto& first_dielectric = (*built.stackup().layers)[1];
    EXPECT_EQ(first_dielectric.name, "dielectric 1");
    EXPECT_EQ(first_dielectric.role, "core");
    EXPECT_EQ(first_dielectric.material_key, "material.inferred.dielectric.0");
    EXPECT_FALSE(first_dielectric.layer_ref);
    EXPECT_EQ((*built.stackup().layers)[2].material_key, "material.inferred.copper.1");
    EXPECT_EQ(built.stackup().top_layer_ref, built.layer("copper.top").id);
    EXPECT_EQ(built.stackup().bottom_layer_ref, built.layer("copper.bottom").id);
    EXPECT_EQ(built.output->limitations.back(), construction::kStackupInferredLimitation);
  }
}

TEST(ConstructionStage, ExplicitStackupMapsEveryLayer) {
  const std::string stackup =
      "(setup (stackup (layer \"F.SilkS\" (type \"Top Silk Screen\")) "
      "(layer \"F.Mask\" (type \"Top Solder Mask\") (thickness 0.01) (color \"Green\")) "
      "(layer \"F.Cu\" (type \"copper\") (thickness 0.035)) "
      "(layer \"dielectric 1\" (type \"core\") (thickness 1.51) (material \"FR4\") (epsilon_r 4.5) "
      "(loss_tangent 0.02)) (layer \"B.Cu\" (type \"copper\") (thickness 0.035)) "
      "(copper_finish \"ENIG\") (dielectric_constraints no) (edge_connector bevelled)))";
  const Built built(Board{.setup = stackup});
  ASSERT_TRUE(built.output) << built.error();
  const auto& physical = *built.stackup().layers;
  ASSERT_EQ(physical.size(), 5u);
  EXPECT_FALSE(physical[0].thickness_nm);
  EXPECT_EQ(physical[0].role, "silkscreen");
  EXPECT_EQ(physical[1].role, "soldermask");
  EXPECT_EQ(physical[3].role, "core");
  EXPECT_EQ(physical[3].thickness_nm, 1'510'000);
  EXPECT_FALSE(physical[3].layer_ref);
  EXPECT_EQ(physical[2].layer_ref, built.layer("copper.top").id);
  EXPECT_EQ(built.layer("copper.bottom").copper_order, pcb::PcbNullableIndex(1));
  EXPECT_EQ(built.layer("soldermask.top").stackup_layer_ref, physical[1].id);
  const auto& materials = *built.output->construction.construction.materials_registry;
  ASSERT_EQ(materials.size(), 5u);
  EXPECT_EQ(materials[3].material_key, "material.layer.3");
  EXPECT_EQ(materials[3].name, "FR4");
  EXPECT_EQ(materials[3].epsilon_r, 4.5);
  EXPECT_EQ(materials[3].kind, pcb::PcbMaterialKind::dielectric);
  EXPECT_EQ(materials[1].appearance->color, "Green");
  EXPECT_FALSE(materials[0].name);
  EXPECT_EQ(built.stackup().copper_finish, "ENIG");
  EXPECT_EQ(built.stackup().edge_connector, "bevelled");
  EXPECT_EQ(built.output->limitations.size(), 2u);
}

TEST(ConstructionStage, UsedLayersOutsideTheTable) {
  const std::string used =
      kOutline +
      "(gr_line (start 0 0) (end 1 1) (layer \"User.5\")) (gr_line (start 0 0) (end 1 2) "
      "(layer \"User.5\")) (footprint \"x\" (layer \"F.Cu\") (at 1 1) "
      "(fp_line (start 0 0) (end 1 0) (layer \"F.Courtyard.Extra\")) "
      "(pad \"1\" thru_hole circle (at 0 0) (size 1 1) (drill 0.5) (layers \"*.Cu\" "
      "\"Eco9.User\")) "
      "(pad \"2\" smd rect (at 2 0) (size 1 1) (layers \"F.Cu\" \"Dwgs.User\")))";
  const Built built(Board{
      .layers =
          "(0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user) (50 \"User.1\" user)",
      .items = used});
  // The footprint line's layer is not documentation: refused after the documentation ones.
  EXPECT_EQ(built.error(), "unsupported native KiCad mapping: logical layer F.Courtyard.Extra");

  const std::string documentation =
      kOutline +
      "(gr_line (start 0 0) (end 1 1) (layer \"User.5\")) (gr_line (start 0 0) (end 1 2) "
      "(layer \"User.5\")) (footprint \"x\" (layer \"F.Cu\") (at 1 1) "
      "(fp_line (start 0 0) (end 1 0) (layer \"F.CrtYd\")) (fp_line (start 0 0) (end 1 0) "
      "(layer \"B.CrtYd\")) "
      "(pad \"1\" thru_hole circle (at 0 0) (size 1 1) (drill 0.5) (layers \"*.Cu\" "
      "\"Eco9.User\")) "
      "(pad \"2\" smd rect (at 2 0) (size 1 1) (layers \"F.Cu\" \"Dwgs.User\")))";
  const Built ok(Board{
      .layers =
          "(0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user) (50 \"User.1\" user)",
      .items = documentation});
  ASSERT_TRUE(ok.output) << ok.error();
  std::vector<std::string> added;
  for (std::size_t i = 4; i < ok.layers().size(); ++i) {
    added.push_back(ok.layers()[i].layer_key.text());
    EXPECT_EQ(ok.layers()[i].is_enabled, pcb::PcbNullableFlag(false));
  }
  EXPECT_EQ(added, (std::vector<std::string>{"documentation.user_5", "documentation.courtyard.top",
                                             "documentation.courtyard.bottom",
                                             "documentation.dwgs_user"}));
  EXPECT_EQ(ok.layer("documentation.user_5").name, "User.5");
  EXPECT_EQ(ok.layer("documentation.courtyard.top").paired_layer_ref,
            ok.layer("documentation.courtyard.bottom").id);
  EXPECT_EQ(ok.output->layer_receipts.back().source_name, "Dwgs.User");
}

TEST(ConstructionStage, Refusals) {
  struct Case {
    std::string name;
    Board board;
    std::string text;
  };
  const std::string two = "(0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user)";
  const std::vector<Case> cases = {
      {"no setup",
       {.setup = ""},
       "unsupported native KiCad mapping: explicit board setup required"},
      {"adhesive twice",
       {.layers = two + " (33 \"F.Adhes\" user) (34 \"F.Adhesive\" user)"},
       "logical layer key is already registered"},
      {"inner copper twice",
       {.layers = two + " (1 \"In+2.Cu\" signal) (2 \"In02.Cu\" signal)"},
       "logical layer key is already registered"},
      {"unknown table layer",
       {.layers = two + " (50 \"F.Silkscreen\" user)"},
       "unsupported native KiCad mapping: logical layer F.Silkscreen"},
      {"undeclared inner copper",
       {.items = kOutline + "(gr_line (start 0 0) (end 1 1) (layer \"In3.Cu\"))"},
       "unsupported native KiCad mapping: undeclared graphic layer In3.Cu"},
      {"undeclared fabrication",
       {.layers = two,
        .items = kOutline + "(footprint \"x\" (layer \"F.Cu\") (fp_line (start 0 0) (end 1 0) "
                            "(layer \"F.Fab\")))"},
       "unsupported native KiCad mapping: undeclared graphic layer F.Fab"},
      {"one copper layer",
       {.layers = "(0 \"F.Cu\" signal) (44 \"Edge.Cuts\" user)"},
       "unsupported native KiCad mapping: inferred construction requires an even copper-layer "
       "count of at least two"},
      {"three copper layers",
       {.layers = two + " (1 \"In1.Cu\" signal)"},
       "unsupported native KiCad mapping: inferred construction requires an even copper-layer "
       "count of at least two"},
      {"thin board",
       {.layers = two, .general = "(general (thickness 0.07))"},
       "invalid native KiCad input: board thickness is too small for inferred physical "
       "construction"},
      {"solder resist",
       {.layers = two, .setup = "(setup (stackup (layer \"F.Cu\" (type \"Top Solder Resist\"))))"},
       "unsupported native KiCad mapping: physical layer type top solder resist"},
      {"stackup layer without logical layer",
       {.layers = two, .setup = "(setup (stackup (layer \"F.Mask\" (type \"Top Solder Mask\"))))"},
       "invalid native KiCad input: physical layer F.Mask has no logical layer"},
      {"stackup names one layer twice",
       {.layers = two,
        .setup = "(setup (stackup (layer \"F.Cu\" (type \"copper\")) (layer \"F.Cu\" (type "
                 "\"copper\"))))"},
       "logical layer already has a physical occurrence in this stackup"},
      {"no outline",
       {.items = ""},
       "invalid native KiCad input: no closed Edge.Cuts profile was exposed by the source reader"},
  };
  for (const Case& c : cases) EXPECT_EQ(Built(c.board).error(), c.text) << c.name;
}

TEST(ConstructionStage, LowerCaseInnerCopperIsCopperButNotPhysical) {
  const Built built(Board{.layers =
                              "(0 \"F.Cu\" signal) (1 \"in1.cu\" power \"\") (31 \"B.Cu\" signal) "
                              "(44 \"Edge.Cuts\" user)"});
  ASSERT_TRUE(built.output) << built.error();
  const PcbLayerDefinition& inner = built.layer("copper.inner.1");
  EXPECT_EQ(inner.name, "in1.cu");
  EXPECT_EQ(inner.roles, std::vector<std::string>{"plane"});
  EXPECT_FALSE(inner.stackup_layer_ref);
  EXPECT_EQ(built.stackup().layers->size(), 3u);
}

TEST(ConstructionStage, ProfileEvidenceAndLimitationsFollowWritebackQualification) {
  const std::string open_corner =
      "(gr_line (start 0 0) (end 10 0) (layer \"Edge.Cuts\")) (gr_line (start 10 0) (end 10 10) "
      "(layer \"Edge.Cuts\")) (gr_line (start 10 10) (end 0 10) (layer \"Edge.Cuts\"))";
  const Built healed(Board{.items = open_corner});
  ASSERT_TRUE(healed.output) << healed.error();
  const pcb::PcbProfile& profile =
      std::get<pcb::PcbProfile>(*healed.output->construction.construction.profile);
  EXPECT_EQ(profile.metadata,
            (pcb::JsonMap{{"healed_ring_indices",
                           base::JsonValue::array({base::JsonValue::unsigned_integer(0)})}}));
  EXPECT_FALSE(profile.native_ctx);
  EXPECT_EQ(healed.output->limitations.back(),
            "KICAD_EDGE_CUTS_HEALED_OPEN_CONTOURS (error/approximate): 1 open Edge.Cuts "
            "contour(s) were closed with one generated line each; canonical closure geometry and "
            "healed ring indices are retained; writeback emits the current closed profile.");

  const std::string from_footprint =
      open_corner +
      "(footprint \"x\" (layer \"F.Cu\") (at 5 5) (fp_circle (center 0 0) "
      "(end 1 0) (layer \"Edge.Cuts\") (uuid \"c\")) (fp_line (start 3 3) (end 4 3) "
      "(layer \"Edge.Cuts\")))";
  const Built reviewed(Board{.items = from_footprint}, ConstructionScope::ConstructionOnly);
  ASSERT_TRUE(reviewed.output) << reviewed.error();
  const pcb::PcbProfile& evidence =
      std::get<pcb::PcbProfile>(*reviewed.output->construction.construction.profile);
  ASSERT_TRUE(evidence.native_ctx);
  const pcb::JsonMap& ctx = *evidence.native_ctx;
  EXPECT_EQ(ctx.at("kind").as_string(), "board_profile_source_evidence");
  EXPECT_EQ(ctx.at("source_cad").as_string(), "kicad");
  EXPECT_EQ(ctx.at("source_edge_cuts").as_array().size(), 5u);
  EXPECT_EQ(ctx.at("diagnostics").as_array().size(), 2u);
  EXPECT_EQ(ctx.at("canonical_region_sha256").as_string().size(), 64u);
  const auto& limitations = reviewed.output->limitations;
  ASSERT_EQ(limitations.size(), 6u);
  EXPECT_EQ(limitations[0],
            "Construction-only extraction; no component, copper, text or resource import.");
  EXPECT_TRUE(limitations[4].ends_with(
      "healed ring indices and original source primitives are retained for review/writeback "
      "policy."));
  EXPECT_EQ(limitations[5],
            "KICAD_EDGE_CUTS_OPEN_CONTOURS (error/approximate): 1 ambiguous or underspecified open "
            "Edge.Cuts component(s) were retained as source evidence but omitted from board "
            "profile topology.");
  EXPECT_TRUE(reviewed.output->profile_diagnostics.empty());

  const Built closed(Board{});
  ASSERT_TRUE(closed.output);
  EXPECT_EQ(closed.output->limitations.size(), 3u);
  EXPECT_NE(closed.output->limitations[0], limitations[0]);
}

std::string read_board(const char* name) {
  std::ifstream in(std::string(TARN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BoardConstructionImport, MakesTheBoardWithItsReferencePoints) {
  const std::string text = read_board("two_layer.kicad_pcb");
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  auto facts = pad_import::acquire_source_facts(text, diagnostics);
  ASSERT_TRUE(facts) << facts.error().to_string();
  pcb::authoring::UuidV7Allocator allocator;
  auto built = pad_import::import_board_construction(*facts, allocator, diagnostics);
  ASSERT_TRUE(built) << built.error().to_string();
  const pcb::PcbBoard& board = built->board.board;
  EXPECT_TRUE(base::has_uuid_v7_layout(board.id));
  EXPECT_EQ(board.provenance->source_backend, "kicad");
  EXPECT_FALSE(board.provenance->file_path);
  EXPECT_EQ(board.generation->component_geometry_scope,
            pcb::PcbComponentGeometryScope::footprintPrimary);
  EXPECT_FALSE(board.unsupported_features);
  ASSERT_EQ(board.reference_geometry->size(), 2u);
  const auto& origin = std::get<pcb::PcbReferencePoint>((*board.reference_geometry)[0]);
  const auto& grid = std::get<pcb::PcbReferencePoint>((*board.reference_geometry)[1]);
  EXPECT_EQ(origin.role, pcb::PcbReferencePointRole::placementOrigin);
  EXPECT_EQ(origin.point, (geom::Coordinate2D{10'000'000, -20'000'000}));
  EXPECT_EQ(grid.role, pcb::PcbReferencePointRole::grid);
  EXPECT_EQ(grid.point, (geom::Coordinate2D{1'500'000, 2'500'000}));
  EXPECT_EQ(built->board.top_copper_ref, built->layer_ids_by_name.find("F.Cu")->second);
  EXPECT_EQ(*import_hashmap::get_by_str(built->layer_keys_by_name, "B.CrtYd"),
            "documentation.courtyard.bottom");
  EXPECT_FALSE(board.nets);
}

TEST(BoardConstructionImport, RefusesABoardWithoutBottomCopperAfterKeepingItsDiagnostics) {
  const std::string text =
      "(kicad_pcb (version 20240108) (layers (0 \"F.Cu\" signal) (1 \"In1.Cu\" signal) "
      "(44 \"Edge.Cuts\" user)) (setup) (gr_rect locked (start 0 0) (end 4 4) "
      "(layer \"Edge.Cuts\")))";
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  auto facts = pad_import::acquire_source_facts(text, diagnostics);
  ASSERT_TRUE(facts);
  pcb::authoring::UuidV7Allocator allocator;
  auto built = pad_import::import_board_construction(*facts, allocator, diagnostics);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().to_string(), "board authoring requires registered top and bottom copper");
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].code, "KICAD_PROFILE_LOCK_OMITTED");
}

TEST(BoardConstructionImport, HealedContoursBecomeAnUnsupportedFeature) {
  const std::string text =
      "(kicad_pcb (version 20240108) (layers " + kTwoLayers +
      ") (setup) (gr_line (start 0 0) (end 10 0) (layer \"Edge.Cuts\")) (gr_line (start 10 0) "
      "(end 10 10) (layer \"Edge.Cuts\")) (gr_line (start 10 10) (end 0 10) (layer "
      "\"Edge.Cuts\")))";
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  auto facts = pad_import::acquire_source_facts(text, diagnostics);
  ASSERT_TRUE(facts);
  pcb::authoring::UuidV7Allocator allocator;
  auto built = pad_import::import_board_construction(*facts, allocator, diagnostics);
  ASSERT_TRUE(built) << built.error().to_string();
  ASSERT_TRUE(built->board.board.unsupported_features);
  EXPECT_EQ(built->board.board.unsupported_features->front().code,
            "KICAD_EDGE_CUTS_HEALED_OPEN_CONTOURS");
  // Without a setup origin the placement origin is (0, 0) and there is no grid origin.
  EXPECT_EQ(built->board.board.reference_geometry->size(), 1u);
}

}  // namespace
}  // namespace kicad_import
