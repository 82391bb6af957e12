#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/construction.hpp"

namespace pcb::construction {
namespace {

using authoring::UuidV7Allocator;

PcbConstruction empty_construction(UuidV7Allocator& allocator) {
  PcbConstruction c;
  c.layer_registry.emplace();
  c.layer_pairs.emplace();
  c.materials_registry.emplace();
  c.stackup_registry.emplace(1);
  c.stackup_registry->front().id = allocator.next();
  c.stackup_registry->front().layers.emplace();
  c.profile = PcbNullableProfile(PcbProfile{.id = allocator.next()});
  return c;
}

LogicalLayerDeclaration layer(std::string key, PcbLayerFamily family,
                              std::vector<std::string> roles = {}) {
  return {.layer_key = *PcbLayerKey::check_pattern(key),
          .roles = std::move(roles),
          .name = key,
          .family = family};
}

struct ConstructionAuthoring : testing::Test {
  UuidV7Allocator allocator;
  PcbConstructionBuilder builder{empty_construction(allocator), allocator};
  UuidV7 add(std::string key, PcbLayerFamily family) {
    return *register_logical_layer(builder, layer(std::move(key), family));
  }
  const PcbLayerDefinition& at(std::size_t i) { return builder.layers().at(i); }
};

TEST_F(ConstructionAuthoring, CopperOrderFollowsPhysicalRegistrationAndNamesTheOuterCopper) {
  const UuidV7 top = add("copper.top", PcbLayerFamily::copper);
  const UuidV7 inner = add("copper.inner.1", PcbLayerFamily::copper);
  const UuidV7 bottom = add("copper.bottom", PcbLayerFamily::copper);
  ASSERT_TRUE(register_material(builder, {.material_key = "m"}));
  for (const auto& ref : {std::optional(top), std::optional<UuidV7>(), std::optional(inner),
                          std::optional<UuidV7>(), std::optional(bottom)}) {
    ASSERT_TRUE(add_physical_occurrence(builder, {.material_key = "m", .layer_ref = ref}));
  }
  EXPECT_EQ(at(0).copper_order, PcbNullableIndex(0));
  EXPECT_EQ(at(1).copper_order, PcbNullableIndex(1));
  EXPECT_EQ(at(2).copper_order, PcbNullableIndex(2));
  EXPECT_EQ(builder.primary_stackup().top_layer_ref, top);
  EXPECT_EQ(builder.primary_stackup().bottom_layer_ref, bottom);
  EXPECT_EQ(builder.primary_stackup().layers->size(), 5u);
  EXPECT_EQ(at(1).stackup_layer_ref, (*builder.primary_stackup().layers)[2].id);
  EXPECT_EQ(at(2).sequence_number, PcbNullableIndex(2));
  EXPECT_EQ(at(2).is_copper, PcbNullableFlag(true));
}

TEST_F(ConstructionAuthoring, AnOccurrenceOfALayerOutsideTheCopperFamilyTakesNoCopperOrder) {
  const UuidV7 mask = add("soldermask.top", PcbLayerFamily::soldermask);
  ASSERT_TRUE(add_physical_occurrence(builder, {.layer_ref = mask}));
  EXPECT_FALSE(at(0).copper_order);
  EXPECT_FALSE(builder.primary_stackup().top_layer_ref);
  EXPECT_EQ(at(0).is_copper, PcbNullableFlag(false));
}

TEST_F(ConstructionAuthoring, RefusalsLeaveTheConstructionUnchanged) {
  const UuidV7 top = add("copper.top", PcbLayerFamily::copper);
  const UuidV7 mask = add("soldermask.top", PcbLayerFamily::soldermask);
  const UuidV7 silk = add("silkscreen.top", PcbLayerFamily::silkscreen);
  const UuidV7 m1 = add("mechanical.a", PcbLayerFamily::mechanical);
  const UuidV7 m2 = add("mechanical.b", PcbLayerFamily::mechanical);
  const UuidV7 stranger = allocator.next();
  ASSERT_TRUE(register_material(builder, {.material_key = "m"}));
  ASSERT_TRUE(add_physical_occurrence(builder, {.layer_ref = top}));
  struct Case {
    std::string name;
    std::function<std::string()> run;
    std::string text;
  };
  const auto error_of = [](const auto& result) { return result.error().to_string(); };
  const std::vector<Case> cases = {
      {"repeated key",
       [&] {
         return error_of(
             register_logical_layer(builder, layer("copper.top", PcbLayerFamily::copper)));
       },
       "logical layer key is already registered"},
      {"self pair", [&] { return error_of(pair_layers(builder, mask, mask, std::nullopt)); },
       "layer pair must be distinct, unpaired and within one family"},
      {"families differ", [&] { return error_of(pair_layers(builder, mask, silk, std::nullopt)); },
       "layer pair must be distinct, unpaired and within one family"},
      {"role of another family",
       [&] { return error_of(pair_layers(builder, m1, m2, PcbLayerPairRole::fabrication)); },
       "layer pair must be distinct, unpaired and within one family"},
      {"unknown layer", [&] { return error_of(pair_layers(builder, stranger, m1, std::nullopt)); },
       "layer " + stranger.format_lower_hyphenated() + " is not registered in this construction"},
      {"repeated material",
       [&] { return error_of(register_material(builder, {.material_key = "m"})); },
       "material key is already registered"},
      {"negative thickness",
       [&] {
         return error_of(
             add_physical_occurrence(builder, {.thickness_nm = -1, .material_key = "x"}));
       },
       "physical thickness cannot be negative"},
      {"unknown material",
       [&] { return error_of(add_physical_occurrence(builder, {.material_key = "x"})); },
       "physical material key is not registered"},
      {"second occurrence",
       [&] { return error_of(add_physical_occurrence(builder, {.layer_ref = top})); },
       "logical layer already has a physical occurrence in this stackup"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), c.text) << c.name;
    EXPECT_EQ(builder.layers().size(), 5u) << c.name;
    EXPECT_FALSE(at(1).paired_layer_ref) << c.name;
    EXPECT_EQ(builder.construction.materials_registry->size(), 1u) << c.name;
    EXPECT_EQ(builder.construction.layer_pairs->size(), 0u) << c.name;
    EXPECT_EQ(builder.primary_stackup().layers->size(), 1u) << c.name;
  }
}

TEST_F(ConstructionAuthoring, PairingLinksTwinsAndOnlyARoleMakesAPairRecord) {
  const UuidV7 m1 = add("mechanical.a", PcbLayerFamily::mechanical);
  const UuidV7 m2 = add("mechanical.b", PcbLayerFamily::mechanical);
  const UuidV7 f = add("fabrication.top", PcbLayerFamily::fabrication);
  const UuidV7 b = add("fabrication.bottom", PcbLayerFamily::fabrication);
  EXPECT_EQ(*pair_layers(builder, m1, m2, std::nullopt), std::nullopt);
  EXPECT_EQ(at(0).paired_layer_ref, m2);
  EXPECT_EQ(at(1).paired_layer_ref, m1);
  const auto pair = pair_layers(builder, f, b, PcbLayerPairRole::fabrication);
  ASSERT_TRUE(pair && *pair);
  ASSERT_EQ(builder.construction.layer_pairs->size(), 1u);
  const PcbLayerPair& record = builder.construction.layer_pairs->front();
  EXPECT_EQ(record.id, **pair);
  EXPECT_EQ(record.top_layer_ref, f);
  EXPECT_EQ(record.bottom_layer_ref, b);
  EXPECT_EQ(pair_layers(builder, f, b, PcbLayerPairRole::fabrication).error().to_string(),
            "layer pair must be distinct, unpaired and within one family");
}

TEST_F(ConstructionAuthoring, EmptyRolesAreNotStored) {
  ASSERT_TRUE(register_logical_layer(builder, layer("copper.top", PcbLayerFamily::copper)));
  ASSERT_TRUE(
      register_logical_layer(builder, layer("copper.bottom", PcbLayerFamily::copper, {"plane"})));
  EXPECT_FALSE(at(0).roles);
  EXPECT_EQ(at(1).roles, std::vector<std::string>{"plane"});
}

}  // namespace
}  // namespace pcb::construction
