// Board header settings, the setup form with its stackup, the tenting declaration and the
// typed document services.
#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document_services.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/setup/setup.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/pcb_test_support.hpp"

namespace kicad::pcb_file {
namespace {

using testing::error_text;
using testing::whole_form;

TypedPcbDocument doc_of(const std::string& source, PcbSourceFamilies families = family::kAll) {
  auto doc = read_kicad_pcb(source, PcbReadLimits{}, families);
  EXPECT_TRUE(doc) << doc.error().to_string();
  return *doc;
}

Read<setup::TypedPcbSetup> setup_of(const std::string& source, const PcbReadLimits& limits = {}) {
  return setup::read_setup(source, whole_form(source), limits);
}

TEST(PcbHeader, DefaultsAndValues) {
  const std::string empty = "(kicad_pcb)";
  EXPECT_EQ(*read_pcb_general_settings(doc_of(empty)), PcbGeneralSettings{});
  const std::string source =
      "(kicad_pcb (version 20221018) (generator \"pcbnew\") (generator_version \"9.0\") "
      "(general (thickness 1.2 3) (legacy_teardrops yes)) (general (thickness 9)) "
      "(paper \"User\" 431.8 279.4 portrait) (setup (pad_to_mask_clearance 0.05)) "
      "(embedded_fonts true))";
  const auto doc = doc_of(source);
  auto settings = read_pcb_general_settings(doc);
  ASSERT_TRUE(settings) << settings.error().to_string();
  EXPECT_EQ(settings->version, 20221018);
  EXPECT_EQ(settings->generator_version, "9.0");
  EXPECT_EQ(settings->paper, "User");
  EXPECT_EQ(settings->thickness, 1.2);
  EXPECT_TRUE(settings->legacy_teardrops);
  EXPECT_FALSE(settings->embedded_fonts);
  EXPECT_EQ(settings->pad_to_mask_clearance, 0.05);
  auto paper = read_pcb_paper(doc);
  EXPECT_EQ(paper->width, 431.8);
  EXPECT_EQ(paper->height, 279.4);
  EXPECT_TRUE(paper->portrait);
  EXPECT_EQ(error_text(read_board_thickness(doc)),
            "thickness requires exactly one finite numeric value");

  const std::vector<std::pair<std::string, std::string>> errors = {
      {"(kicad_pcb (version 2022.1))", "Expected integer value"},
      {"(kicad_pcb (paper User 1 2 portrait x))", "PCB typed read exceeds configured limits"},
      {"(kicad_pcb (paper User wide))", "Expected numeric value"},
      {"(kicad_pcb (general (thickness thick)))", "Expected numeric value"},
  };
  for (const auto& [text, error] : errors) {
    SCOPED_TRACE(text);
    EXPECT_EQ(error_text(read_pcb_general_settings(doc_of(text))), error);
  }
  EXPECT_EQ(read_pcb_general_settings(doc_of("(kicad_pcb (version))"))->version, 20260206);

  // A header error is kept with the document and returned by every later request.
  const std::string fractional = "(kicad_pcb (version 1.5))";
  auto broken = doc_of(fractional);
  broken.top_level_forms.clear();
  EXPECT_EQ(error_text(read_pcb_general_settings(broken)), "Expected integer value");
}

TEST(PcbHeader, NarrowedDocumentReadsItsHeaderUnderTheNarrowedLimits) {
  const std::string source = "(kicad_pcb (version 20240108) (general (thickness 1.2) (a) (b)))";
  const auto doc = doc_of(source);
  ASSERT_TRUE(read_pcb_general_settings(doc));
  PcbReadLimits narrow;
  narrow.max_form_items = 2;
  const auto copy = narrow_pcb_document(doc, narrow);
  EXPECT_EQ(error_text(read_pcb_general_settings(copy)),
            "Projection selection exceeds max_selected_forms");
  EXPECT_EQ(read_pcb_general_settings(narrow_pcb_document(doc, PcbReadLimits{}))->thickness, 1.2);
  EXPECT_EQ(**read_board_thickness(doc_of("(kicad_pcb (general (thickness 1.6)))")), 1.6);
}

TEST(PcbHeader, AuxOriginAndSetupNeedTheSetupFamily) {
  const std::string source = "(kicad_pcb (setup (aux_axis_origin 10 20)))";
  EXPECT_EQ(**read_effective_aux_origin(doc_of(source)), (geom::FloatPoint2D{10, 20}));
  const auto without = doc_of(source, family::bit(family::kNets));
  auto refused = read_effective_aux_origin(without);
  EXPECT_EQ(error_text(refused), "Effective auxiliary origin requires the selected setup family");
  EXPECT_FALSE(refused.error().location);
  EXPECT_FALSE(*read_board_setup(without));
  EXPECT_TRUE(*read_board_setup(doc_of(source)));
  EXPECT_EQ(
      error_text(read_effective_aux_origin(doc_of("(kicad_pcb (setup (aux_axis_origin 1 2 3)))"))),
      "aux_axis_origin requires exactly two finite numeric coordinates");
}

TEST(PcbSetup, OriginsAndTreatments) {
  auto empty = setup_of("(setup)");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->stackup);
  EXPECT_FALSE(empty->has_aux_axis_origin || empty->has_grid_origin || empty->tenting_front);
  auto setup = setup_of(
      "(setup (aux_axis_origin 100 50 7) (grid_origin 10 20) (grid_origin 30 40) "
      "(tenting front) (covering (front yes) (back no)) (plugging (front) (back)) (capping) "
      "(filling no) (allow_soldermask_bridges_in_footprints yes))");
  ASSERT_TRUE(setup) << setup.error().to_string();
  EXPECT_EQ(setup->aux_axis_origin, (geom::FloatPoint2D{100, 50}));
  EXPECT_EQ(setup->grid_origin, (geom::FloatPoint2D{30, 40}));
  EXPECT_TRUE(setup->has_aux_axis_origin && setup->has_grid_origin);
  EXPECT_TRUE(setup->tenting_front);
  EXPECT_FALSE(setup->tenting_back);
  EXPECT_TRUE(setup->covering_front);
  EXPECT_FALSE(setup->covering_back);
  EXPECT_TRUE(setup->plugging_front && setup->plugging_back);
  EXPECT_TRUE(setup->capping);
  EXPECT_FALSE(setup->filling);
  EXPECT_TRUE(setup->allow_soldermask_bridges_in_footprints);
  EXPECT_FALSE(setup_of("(setup (tenting \"front\"))")->tenting_front);

  const std::vector<std::pair<std::string, std::string>> errors = {
      {"(setup (grid_origin 10))", "grid_origin requires exactly two finite numeric coordinates"},
      {"(setup (grid_origin 10 20 30))",
       "grid_origin requires exactly two finite numeric coordinates"},
      {"(setup (grid_origin 10 y) (grid_origin 1 2))",
       "grid_origin requires exactly two finite numeric coordinates"},
      {"(setup (tenting a b c d e f g h i))", "PCB typed read exceeds configured limits"},
      {"(setup (aux_axis_origin 1))", "Expected second numeric value"},
      {"(setup (stackup (layer F.Cu (thickness))))", "Expected stackup thickness value"},
  };
  for (const auto& [source, error] : errors) {
    SCOPED_TRACE(source);
    EXPECT_EQ(error_text(setup_of(source)), error);
  }
}

TEST(PcbStackup, LayersSublayersAndFinish) {
  auto setup = setup_of(
      "(setup (stackup (layer F.Cu (type copper) (thickness 0.035 locked)) "
      "(layer D1 (type core) (thickness 1.51) (material FR4) (epsilon_r 4.5) (loss_tangent 0.02)) "
      "(layer D2 (thickness 0.1) (material FR4) addsublayer (thickness 0.2) (material 7628) "
      "(type prepreg)) (layer x addsublayer addsublayer) (layer addsublayer) "
      "(copper_finish ENIG) (dielectric_constraints no) (edge_connector)))");
  ASSERT_TRUE(setup) << setup.error().to_string();
  const auto& stackup = *setup->stackup;
  ASSERT_EQ(stackup.layers.size(), 5u);
  EXPECT_EQ(stackup.layers[0].properties.thickness, 0.035);
  EXPECT_TRUE(stackup.layers[0].properties.thickness_locked);
  EXPECT_EQ(stackup.layers[1].properties.epsilon_r, 4.5);
  const auto& d2 = stackup.layers[2];
  EXPECT_EQ(d2.type, "prepreg");
  EXPECT_EQ(d2.properties.thickness, 0.1);
  ASSERT_EQ(d2.sublayers.size(), 1u);
  EXPECT_EQ(d2.sublayers[0].thickness, 0.2);
  EXPECT_EQ(d2.sublayers[0].material, "7628");
  EXPECT_EQ(stackup.layers[3].sublayers.size(), 2u);
  EXPECT_EQ(stackup.layers[4].name, "addsublayer");
  EXPECT_TRUE(stackup.layers[4].sublayers.empty());
  EXPECT_EQ(stackup.copper_finish, "ENIG");
  EXPECT_FALSE(stackup.dielectric_constraints);
  EXPECT_EQ(stackup.edge_connector, "none");

  EXPECT_EQ(error_text(setup_of("(setup (stackup (layer x (addsublayer))))")),
            "Expected bare stackup addsublayer separator");
  EXPECT_EQ(error_text(setup_of("(setup (stackup (layer x (thickness locked))))")),
            "Expected numeric value");
  PcbReadLimits limits;
  limits.max_stackup_layers = 2;
  auto over = setup_of("(setup (stackup (layer a) (layer b) (layer c)))", limits);
  EXPECT_EQ(error_text(over), "PCB typed read exceeds configured limits");
  EXPECT_EQ(*over.error().location, (SourceLocation{0, 1, 1}));
}

TEST(PcbSetupTenting, Spellings) {
  using setup::PcbTentingSide;
  struct Case {
    std::string tenting;
    std::optional<std::pair<PcbTentingSide, PcbTentingSide>> sides;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"(tenting front back)", std::pair{PcbTentingSide::Yes, PcbTentingSide::Yes}, ""},
      {"(tenting (front yes) (back no))", std::pair{PcbTentingSide::Yes, PcbTentingSide::No}, ""},
      {"(tenting (front none) (back none))", std::nullopt, ""},
      {"(tenting front (back no))", std::pair{PcbTentingSide::Yes, PcbTentingSide::No}, ""},
      {"(tenting)", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"(tenting front (front no))", std::nullopt,
       "duplicate or mixed setup tenting declarations are not qualified"},
      {"(tenting front) (tenting back)", std::nullopt,
       "duplicate or mixed setup tenting declarations are not qualified"},
      {"(tenting (front \"yes\"))", std::nullopt,
       "setup tenting requires exact front/back yes/no/none leaves"},
      {"(tenting (front yes no))", std::nullopt,
       "setup tenting requires exact front/back yes/no/none leaves"},
      {"(tenting top)", std::nullopt, "setup tenting requires exact front/back side flags"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tenting);
    const std::string source = "(kicad_pcb (setup " + c.tenting + "))";
    const auto doc = doc_of(source);
    auto tenting = setup::read_setup_tenting(doc);
    if (!c.error.empty()) {
      EXPECT_EQ(error_text(tenting), c.error);
      continue;
    }
    ASSERT_TRUE(tenting) << tenting.error().to_string();
    ASSERT_EQ(tenting->has_value(), c.sides.has_value());
    if (c.sides) {
      EXPECT_EQ((*tenting)->front, c.sides->first);
      EXPECT_EQ((*tenting)->back, c.sides->second);
    }
  }
  EXPECT_EQ(
      error_text(setup::read_setup_tenting(doc_of("(kicad_pcb)", family::bit(family::kNets)))),
      "setup tenting requires setup source family");
}

TEST(PcbDocumentServices, NarrowingNetsAndLayerSelection) {
  const std::string source =
      "(kicad_pcb (net 5 GND) (footprint x (pad 1 smd rect (net 5)) (pad 2 smd rect (net GND)) "
      "(pad 3 smd rect (net \"VCC\"))) (via (net 5)))";
  const auto doc = doc_of(source);
  PcbReadLimits narrow;
  narrow.max_pads = 10;
  narrow.max_pad_atoms = 2;
  const TypedPcbDocument copy = narrow_pcb_document(doc, narrow);
  EXPECT_EQ(copy.pads.size(), 3u);
  EXPECT_EQ(copy.limits.max_pads, 10u);
  EXPECT_EQ(copy.limits.max_segments, PcbReadLimits{}.max_segments);
  EXPECT_EQ(error_text(read_document_pad(copy, copy.pads[0])),
            "PCB typed read exceeds configured limits");
  EXPECT_EQ(read_document_pad(doc, doc.pads[0])->net, (PcbNetRef{5, "GND"}));
  EXPECT_EQ(read_document_pad(doc, doc.pads[1])->net, (PcbNetRef{5, "GND"}));
  EXPECT_EQ(read_document_pad(doc, doc.pads[2])->net, (PcbNetRef{std::nullopt, "VCC"}));
  EXPECT_EQ(read_document_via(doc, doc.vias[0])->net, (PcbNetRef{5, "GND"}));

  PcbReadLimits raised;
  raised.max_pads = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(min_read_limits(PcbReadLimits{}, raised), PcbReadLimits{});

  EXPECT_TRUE(layer_list_selects({"F&B.Cu"}, "F.Cu"));
  EXPECT_TRUE(layer_list_selects({"F&B.Cu"}, "B.Cu"));
  EXPECT_FALSE(layer_list_selects({"F&B.Cu"}, "In1.Cu"));
  EXPECT_FALSE(layer_list_selects({"F.Cu"}, "B.Cu"));
  EXPECT_FALSE(layer_list_selects({}, "F.Cu"));
}

}  // namespace
}  // namespace kicad::pcb_file
