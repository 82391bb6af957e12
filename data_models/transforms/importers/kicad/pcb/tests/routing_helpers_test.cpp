#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/affected_pads.hpp"
#include "data_models/transforms/importers/kicad/pcb/item_nets.hpp"
#include "data_models/transforms/importers/kicad/pcb/route_layers.hpp"
#include "data_models/transforms/importers/kicad/pcb/via_span.hpp"
#include "data_models/transforms/importers/kicad/pcb/via_treatment.hpp"
#include "data_models/transforms/importers/kicad/pcb/vias.hpp"

// The small rules of the routing stage: item nets, route layers and their diagnostics, via span
// categories, via surface treatment and the affected vias.
namespace kicad_import {
namespace {

using pcb::UuidV7;

UuidV7 id(std::uint8_t n) {
  UuidV7 u;
  u.bytes[15] = n;
  u.bytes[6] = 0x70;
  u.bytes[8] = 0x80;
  return u;
}

std::string text_of(const ImportResult<std::optional<UuidV7>>& result) {
  if (!result) return result.error().to_string();
  return *result ? std::to_string((**result).bytes[15]) : "none";
}

TEST(ItemNets, CodeAndNameMustAgree) {
  const std::map<std::int64_t, UuidV7> codes = {{5, id(1)}, {6, id(2)}};
  import_hashmap::TextKeyedMap<UuidV7> names;
  names.emplace("A", id(1));
  names.emplace("B", id(2));
  const NetMaps nets{&codes, &names};
  struct Case {
    std::optional<std::int64_t> code;
    std::optional<std::string> name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, std::nullopt, "none"},
      {0, "", "none"},
      {std::nullopt, std::nullopt, "none"},
      {0, "A", "invalid native KiCad input: net code/name disagree"},
      {5, "B", "invalid native KiCad input: net code/name disagree"},
      {5, "A", "1"},
      {5, std::nullopt, "1"},
      {std::nullopt, "B", "2"},
      {99, "nope", "invalid native KiCad input: unknown net code"},
      {std::nullopt, "nope", "invalid native KiCad input: unknown net name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(text_of(resolve_item_net({c.code, c.name}, nets)), c.expected);
  }
}

TEST(ItemNets, CopperLayerKeysSortInStackOrder) {
  std::vector<std::string> keys = {"copper.bottom", "copper.inner.10", "copper.top",
                                   "copper.inner.2", "copper.all"};
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    return copper_layer_order_key(a) < copper_layer_order_key(b);
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"copper.all", "copper.top", "copper.inner.2",
                                            "copper.inner.10", "copper.bottom"}));
  using K = import_order::CopperSelectorKey;
  EXPECT_EQ(copper_layer_order_key("copper.inner.+7"), (K{3, 7}));
  for (const char* other : {"copper.inner.-7", "copper.inner.", "copper.inner.x", "Copper.top"}) {
    EXPECT_EQ(copper_layer_order_key(other), (K{3, 0})) << other;
  }
}

TEST(RouteLayers, SingularOrPluralSelectorsResolveToOneCopperLayer) {
  import_hashmap::TextKeyedMap<UuidV7> registry;
  registry.emplace("F.Cu", id(1));
  registry.emplace("B.Cu", id(2));
  registry.emplace("In1.Cu", id(3));
  using Names = std::vector<std::string>;
  struct Case {
    std::optional<std::string> layer;
    std::optional<Names> layers;
    std::string expected;  // layer number and mask, or the error
  };
  const std::vector<Case> cases = {
      {"F.Cu", std::nullopt, "1"},
      {"F&B.Cu", std::nullopt, "layer selector \"F&B.Cu\" is not one concrete copper layer"},
      {"*.Cu", std::nullopt, "layer selector \"*.Cu\" is not one concrete copper layer"},
      {"F.SilkS", std::nullopt, "layer selector \"F.SilkS\" is not one concrete copper layer"},
      {"In2.Cu", std::nullopt, "layer \"In2.Cu\" is not registered"},
      {"F.Cu", Names{"F.Cu"}, "both singular layer and plural layers selectors are present"},
      {std::nullopt, std::nullopt, "no layer selector is present"},
      {std::nullopt, Names{"F.Cu", "F.Mask"}, "1 F.Mask"},
      {std::nullopt, Names{"F.Cu", "F.Cu", "F.Mask", "F.Mask"}, "1 F.Mask"},
      {std::nullopt, Names{"B.Mask", "B.Cu"}, "2 B.Mask"},
      {std::nullopt, Names{"B.Cu", "F.Mask"},
       "solder-mask layer \"F.Mask\" is not on the same side as \"B.Cu\""},
      {std::nullopt, Names{"In1.Cu", "B.Mask"},
       "internal-copper routes cannot carry a solder-mask layer"},
      {std::nullopt, Names{"In5.Cu", "B.Mask"}, "layer \"In5.Cu\" is not registered"},
      {std::nullopt, Names{"F.Mask"}, "plural route layers contain no copper layer"},
      {std::nullopt, Names{}, "plural route layers contain no copper layer"},
      {std::nullopt, Names{"F.Cu", "F.SilkS"},
       "plural route layer \"F.SilkS\" is not copper or solder mask"},
      {std::nullopt, Names{"F.Cu", "*.Cu"},
       "plural route layer \"*.Cu\" is not copper or solder mask"},
      {std::nullopt, Names{"F.Cu", "B.Cu"},
       "plural route layers contain more than one copper layer"},
      {std::nullopt, Names{"F.Cu", "F.Mask", "B.Mask"},
       "plural route layers contain more than one solder-mask layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto resolved = resolve_route_layers(c.layer, c.layers, registry);
    std::string got =
        resolved.has_value() ? std::to_string(resolved->layer_ref.bytes[15]) : resolved.error();
    if (resolved && resolved->mask_layer) got += " " + *resolved->mask_layer;
    EXPECT_EQ(got, c.expected);
  }
}

TEST(RouteDiagnostics, IdentityOfTheRouteAndTheirFixedTexts) {
  const std::optional<std::string> no_uuid;
  const std::optional<std::string> empty_uuid = "";
  const std::optional<std::string> layer = "F.Cu";
  const std::optional<std::string> no_layer;
  const pcb::PcbImportDiagnostic lock =
      route_lock_omitted_diagnostic({"arc", &no_uuid, 3, &no_layer});
  EXPECT_EQ(lock.to_json(),
            R"({"code":"KICAD_ROUTE_LOCK_OMITTED","severity":"warning","disposition":"recovered",)"
            R"("outcome":"omitted","source_kind":"kicad.pcb.arc","message":"The source route lock )"
            R"(is editing evidence outside canonical PCB geometry; the route was retained )"
            R"(unlocked.","authored_locator":"arc:3","owner":"board"})");
  const pcb::PcbImportDiagnostic omitted = route_layer_omitted_diagnostic(
      {"segment", &empty_uuid, 12, &layer}, "no layer selector is present");
  EXPECT_EQ(omitted.source_uuid, "");
  EXPECT_FALSE(omitted.authored_locator);
  EXPECT_EQ(omitted.layer, "F.Cu");
  EXPECT_EQ(omitted.message, "The source route was omitted: no layer selector is present.");
  const pcb::PcbImportDiagnostic geometry =
      route_geometry_omitted_diagnostic({"segment", &no_uuid, 12, &layer});
  EXPECT_EQ(geometry.code, "KICAD_ROUTE_GEOMETRY_OMITTED");
  EXPECT_EQ(geometry.authored_locator, "segment:12");
  EXPECT_EQ(geometry.message,
            "The source route was omitted: positive width collapses at canonical integer "
            "precision.");
  EXPECT_EQ(route_mask_margin_omitted_diagnostic({"segment", &no_uuid, 0, &layer}).code,
            "KICAD_ROUTE_MASK_MARGIN_OMITTED");
}

TEST(ViaSpanCategory, TypeWordAndEndpointPositions) {
  const std::vector<UuidV7> four = {id(0), id(1), id(2), id(3)};
  const std::vector<UuidV7> two = {id(0), id(3)};
  using C = pcb::PcbViaSpanCategory;
  constexpr std::string_view kMismatch =
      "unsupported native KiCad mapping: via type does not match its physical copper endpoints";
  struct Case {
    const std::vector<UuidV7>* stack;
    std::optional<std::string> type;
    int start, end;
    std::variant<C, std::string_view> expected;
  };
  const std::vector<Case> cases = {
      {&four, std::nullopt, 0, 3, C::through},
      {&four, std::nullopt, 3, 0, C::through},
      {&four, "through", 0, 3, C::through},
      {&four, std::nullopt, 0, 1, kMismatch},
      {&four, "blind", 0, 2, C::blind},
      {&four, "blind", 1, 2, C::buried},
      {&four, "blind", 0, 3, kMismatch},
      {&four, "buried", 1, 2, C::buried},
      {&four, "buried", 0, 2, kMismatch},
      {&four, "micro", 0, 1, C::stackedMicro},
      {&four, "micro", 0, 2, C::skipMicro},
      {&four, "micro", 0, 3, C::skipMicro},
      {&four, "Through", 0, 3, kMismatch},
      {&two, "through", 0, 3, C::through},
      {&two, "blind", 0, 3, kMismatch},
      {&two, "buried", 0, 3, kMismatch},
      {&two, "micro", 0, 3, C::stackedMicro},
      {&four, std::nullopt, 2, 2, "unsupported native KiCad mapping: via span endpoints coincide"},
      {&four, std::nullopt, 0, 9,
       "unsupported native KiCad mapping: via endpoint is not in the physical copper stackup"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const auto result = vias::via_span_category(c.type, *c.stack, id(c.start), id(c.end));
    if (std::holds_alternative<C>(c.expected)) {
      ASSERT_TRUE(result) << result.error().to_string();
      EXPECT_EQ(*result, std::get<C>(c.expected));
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().to_string(), std::get<std::string_view>(c.expected));
    }
  }
}

kicad::pcb_file::TypedViaTreatment sides(std::optional<bool> front, std::optional<bool> back) {
  return {.front = front, .back = back, .span = {}};
}

TEST(ViaSurfaceTreatment, FeaturesOuterLayersAndTheNonSurfaceDiagnostic) {
  using vias::SurfaceReach;
  using vias::ViaTreatmentFlags;
  using S = pcb::PcbSurfaceSide;
  using M = pcb::PcbSurfaceMode;
  const SurfaceReach through{true, true};
  kicad::pcb_file::TypedVia via;
  via.uuid = "5a0c4b32-0000-4000-8000-0000000000aa";
  via.tenting = sides(true, false);
  EXPECT_FALSE(vias::non_surface_treatment_diagnostic(via, 0, through));

  // Tenting front only, on a through via.
  const auto tented =
      vias::via_surface_treatment({.tenting_top = true, .mask_margin_nm = 0}, through);
  ASSERT_TRUE(tented.treatment);
  EXPECT_EQ(tented.treatment->ipc4761_type, pcb::PcbIpc4761ViaClassification::ia);
  EXPECT_EQ(tented.treatment->source, pcb::PcbViaTreatmentSource::eda);
  ASSERT_EQ(tented.treatment->features->size(), 1u);
  EXPECT_EQ(std::get<pcb::PcbViaTenting>(tented.treatment->features->front()).side, S::top);
  ASSERT_EQ(tented.outer_layers.size(), 2u);
  EXPECT_EQ(tented.outer_layers[0].mask_mode, M::tented);
  EXPECT_EQ(tented.outer_layers[1].mask_mode, M::manual);
  for (const auto& layer : tented.outer_layers) {
    EXPECT_EQ(layer.paste_mode, M::tented);
    EXPECT_EQ(layer.mask_margin_nm, 0);
    EXPECT_FALSE(layer.has_covering || layer.has_plugging || layer.solder_paste_margin_nm);
  }

  // A blind via reaching only the top with covering on both sides and capping.
  kicad::pcb_file::TypedVia blind;
  blind.covering = sides(true, true);
  blind.capping = true;
  const auto diagnostic = vias::non_surface_treatment_diagnostic(blind, 7, {true, false});
  ASSERT_TRUE(diagnostic);
  EXPECT_EQ(diagnostic->message,
            "KiCad via treatment fields capping, covering.bottom do not apply because the via "
            "span does not reach those board surfaces; they were omitted from canonical "
            "treatment.");
  EXPECT_EQ(diagnostic->authored_locator, "vias[7]");
  EXPECT_FALSE(diagnostic->source_uuid);
  EXPECT_EQ(diagnostic->owner, "board");
  EXPECT_EQ(diagnostic->code, "KICAD_VIA_NON_SURFACE_TREATMENT_OMITTED");
  const auto covered = vias::via_surface_treatment({.covering_top = true}, {true, false});
  ASSERT_EQ(covered.outer_layers.size(), 1u);
  EXPECT_EQ(covered.outer_layers[0].side, S::top);
  EXPECT_EQ(covered.outer_layers[0].has_covering, true);
  EXPECT_EQ(covered.treatment->features->size(), 1u);

  // A buried via with plugging front: listed, no layers, no feature.
  kicad::pcb_file::TypedVia buried;
  buried.uuid = "";
  buried.plugging = sides(true, std::nullopt);
  EXPECT_EQ(vias::non_surface_treatment_diagnostic(buried, 2, {false, false})->authored_locator,
            "vias[2]");
  const auto none = vias::via_surface_treatment({}, {false, false});
  EXPECT_TRUE(none.outer_layers.empty());
  EXPECT_FALSE(none.treatment);

  // Filling alone, whatever the reach.
  const auto filled =
      vias::via_surface_treatment({.filling = true, .mask_margin_nm = 50000}, {false, true});
  EXPECT_EQ(filled.treatment->ipc4761_type, pcb::PcbIpc4761ViaClassification::v);
  EXPECT_FALSE(std::get<pcb::PcbViaFilling>(filled.treatment->features->front()).material);
  EXPECT_EQ(filled.outer_layers.at(0).mask_margin_nm, 50000);

  // Features in their fixed order: capping, covering, filling, plugging, tenting.
  const auto all = vias::via_surface_treatment({.tenting_top = true,
                                                .tenting_bottom = true,
                                                .covering_top = true,
                                                .plugging_bottom = true,
                                                .filling = true,
                                                .capping = true},
                                               through);
  std::vector<std::size_t> kinds;
  for (const auto& feature : *all.treatment->features) kinds.push_back(feature.index());
  EXPECT_EQ(kinds, (std::vector<std::size_t>{4, 1, 3, 2, 0}));
  const auto& capping = std::get<pcb::PcbViaCapping>(all.treatment->features->front());
  EXPECT_EQ(capping.side, S::both);
  EXPECT_EQ(capping.material, pcb::PcbViaTreatmentMaterial::copper);
  EXPECT_EQ(capping.is_plated_over, true);
  EXPECT_EQ(all.treatment->ipc4761_type, pcb::PcbIpc4761ViaClassification::custom);
}

kicad::pcb_file::TypedVia affected_via(std::optional<std::string> uuid, std::uint64_t start) {
  kicad::pcb_file::TypedVia via;
  via.uuid = std::move(uuid);
  via.keep_end_layers = false;
  via.span = {start, start + 10};
  return via;
}

TEST(AffectedVias, EachAffectedViaNeedsOneMatchingFact) {
  std::vector<kicad::pcb_file::TypedVia> vias = {affected_via("b", 100), affected_via("a", 200)};
  vias.push_back({});  // not affected, no fact needed
  const std::vector<kicad::ViaLayerSet> facts = {{{"F.Cu", "In1.Cu"}, std::string("a"), 200, 210},
                                                 {{"*.Cu"}, std::string("unaffected"), 0, 1},
                                                 {{"B.Cu"}, std::string("b"), 100, 110}};
  const auto mapped = pad_import::map_affected_source_vias(facts, vias);
  ASSERT_TRUE(mapped) << mapped.error().to_string();
  EXPECT_EQ(*mapped, (pad_import::AffectedLayerMap{{"a", {"F.Cu", "In1.Cu"}}, {"b", {"B.Cu"}}}));

  const auto error = [&](std::vector<kicad::pcb_file::TypedVia> v,
                         std::vector<kicad::ViaLayerSet> f) {
    const auto result = pad_import::map_affected_source_vias(f, v);
    return result ? std::string("ok") : result.error().to_string();
  };
  EXPECT_EQ(error({affected_via("  ", 0)}, {}),
            "unsupported native KiCad mapping: source-resolved via land presence requires the "
            "affected via's UUID");
  EXPECT_EQ(error({affected_via("a", 0), affected_via("a", 20)}, {}),
            "invalid native KiCad input: duplicate affected source via UUID");
  EXPECT_EQ(error({affected_via("a", 0)}, {}),
            "unsupported native KiCad mapping: source facts supplied no resolved via record for "
            "affected via a");
  EXPECT_EQ(error({affected_via("a", 0)}, {{{"F.Cu"}, std::string("a"), 0, 11}}),
            "invalid native KiCad input: source via fact differs from its actual range");
  EXPECT_EQ(error({affected_via("a", 0)}, {{{"F.Cu", "F.Cu"}, std::string("a"), 0, 10}}),
            "invalid native KiCad input: Source flash facts repeat a copper layer");
  EXPECT_EQ(error({affected_via("a", 0)}, {{{"F&B.Cu"}, std::string("a"), 0, 10}}),
            "unsupported native KiCad mapping: Source flash facts require exact copper layers");
  EXPECT_EQ(error({affected_via("a", 0)},
                  {{{"F.Cu"}, std::string("a"), 0, 10}, {{"F.Cu"}, std::string("a"), 0, 10}}),
            "invalid native KiCad input: source facts repeat an affected via");
}

TEST(SourceUuids, AnyVersionInItsFourTextForms) {
  const auto bytes = vias::parse_any_uuid("5a0c4b32-0000-4000-8000-00000000000b");
  ASSERT_TRUE(bytes);
  for (const char* same :
       {"5A0C4B32-0000-4000-8000-00000000000B", "5a0c4b3200004000800000000000000b",
        "{5a0c4b32-0000-4000-8000-00000000000b}",
        "urn:uuid:5a0c4b32-0000-4000-8000-00000000000b"}) {
    EXPECT_EQ(vias::parse_any_uuid(same), bytes) << same;
  }
  for (const char* other :
       {"", "5a0c4b32", "5a0c4b32-0000-4000-8000-00000000000g",
        "{5a0c4b32-0000-4000-8000-00000000000b", "5a0c4b32_0000-4000-8000-00000000000b"}) {
    EXPECT_FALSE(vias::parse_any_uuid(other)) << other;
  }
}

}  // namespace
}  // namespace kicad_import
