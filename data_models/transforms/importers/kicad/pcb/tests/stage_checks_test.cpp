#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/uuid_v7.hpp"
#include "data_models/transforms/importers/kicad/pcb/authoring_lookup.hpp"
#include "data_models/transforms/importers/kicad/pcb/stage_checks.hpp"

namespace kicad_import {
namespace {

pcb::UuidV7 id(std::uint64_t n) { return base::make_uuid_v7(0x018f00000000 + n, n, 0x9abc); }

TEST(StageChecks, ModelPathsClassifyByTheirLastExtension) {
  struct Case {
    std::string path;
    std::optional<bool> vrml;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"models/part.WRL", true, ""},
      {"part.wrz", true, ""},
      {"C:\\lib\\part.STEP", false, ""},
      {"a.b.stp", false, ""},
      {"part.igs", std::nullopt,
       "unsupported native KiCad mapping: external model path \"part.igs\" has an unsupported "
       "format"},
      {"modelfile", std::nullopt,
       "unsupported native KiCad mapping: external model path \"modelfile\" has an "
       "unsupported format"},
      {"step", false, ""},
      {"dir\\\"x\".iges", std::nullopt,
       "unsupported native KiCad mapping: external model path \"dir\\\\\\\"x\\\".iges\" has an "
       "unsupported format"},
  };
  for (const Case& c : cases) {
    auto result = pad_import::classify_model_path(c.path);
    if (c.vrml) {
      ASSERT_TRUE(result.has_value()) << c.path;
      EXPECT_EQ(*result, *c.vrml) << c.path;
    } else {
      ASSERT_FALSE(result.has_value()) << c.path;
      EXPECT_EQ(result.error().to_string(), c.error);
    }
  }
}

TEST(StageChecks, FootprintNameFromLibraryLink) {
  const std::pair<std::string, std::string> cases[] = {
      {"Resistor_SMD:R_0603", "R_0603"},
      {"  lib :  R_0603  ", "R_0603"},
      {"lib:", "lib:"},
      {" lib:  ", "lib:"},
      {"R_0603", "R_0603"},
      {"a:b:c", "b:c"},
  };
  for (const auto& [link, name] : cases) {
    EXPECT_EQ(pads::footprint_name_from_link(link), name) << link;
  }
}

TEST(StageChecks, RetentionPolicyMustBeTheQualifiedOne) {
  EXPECT_TRUE(pad_import::require_qualified_retention_policy({1, 1, 1}).has_value());
  EXPECT_TRUE(pad_import::require_qualified_retention_policy({1, 2, 255}).has_value());
  EXPECT_FALSE(pad_import::require_qualified_retention_policy({2, 1, 1}).has_value());
  EXPECT_FALSE(pad_import::require_qualified_retention_policy({1, 1, 0}).has_value());
}

pcb::PcbLayerDefinition layer(std::uint64_t n, std::string_view key,
                              std::optional<pcb::PcbLayerFamily> family) {
  return pcb::PcbLayerDefinition{
      .family = family, .id = id(n), .layer_key = pcb::PcbLayerKey::check_pattern(key).value()};
}

TEST(CopperLayerLookup, FirstCopperDefinitionWithTheKey) {
  using Registry = std::optional<std::vector<pcb::PcbLayerDefinition>>;
  const std::string refusal = "board authoring requires registered top and bottom copper";
  struct Case {
    Registry registry;
    std::string key;
    std::optional<pcb::UuidV7> found;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "copper.top", std::nullopt},
      {Registry(std::vector<pcb::PcbLayerDefinition>{}), "copper.top", std::nullopt},
      // No family: the key itself names a copper layer (the one copper rule).
      {Registry({layer(1, "copper.top", std::nullopt)}), "copper.top", id(1)},
      {Registry({layer(1, "mechanical.a", std::nullopt)}), "mechanical.a", std::nullopt},
      {Registry({layer(1, "copper.top", pcb::PcbLayerFamily::silkscreen),
                 layer(2, "copper.top", pcb::PcbLayerFamily::copper),
                 layer(3, "copper.top", pcb::PcbLayerFamily::copper)}),
       "copper.top", id(2)},
      {Registry({layer(4, "copper.bottom", pcb::PcbLayerFamily::copper)}), "copper.bottom", id(4)},
      {Registry({layer(4, "copper.bottom", pcb::PcbLayerFamily::copper)}), "copper.top",
       std::nullopt},
  };
  for (const Case& c : cases) {
    auto ref = authoring::registered_copper_layer_ref(c.registry, c.key);
    if (c.found) {
      ASSERT_TRUE(ref.has_value());
      EXPECT_EQ(*ref, *c.found);
    } else {
      ASSERT_FALSE(ref.has_value());
      EXPECT_EQ(KicadImportError::authoring(ref.error()).to_string(), refusal);
    }
  }
}

TEST(LandPresence, OwnerErrorReleasesThisShare) {
  auto board = std::make_shared<pcb::PcbBoard>();
  std::shared_ptr<pcb::PcbBoard> snapshot = board;
  EXPECT_EQ(land_presence::snapshot_owner_error(std::move(snapshot)),
            "land-presence snapshot retained an unexpected board owner");
  EXPECT_EQ(board.use_count(), 1);
}

}  // namespace
}  // namespace kicad_import
