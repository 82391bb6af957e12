#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/pour_cache.hpp"
#include "data_models/model_ops/pcb/authoring/pours.hpp"
#include "data_models/model_ops/pcb/tests/board_fixture.hpp"

namespace pcb::pour_cache {
namespace {

using authoring::testing_board::Board;
using authoring::testing_board::make_board;
using base::JsonValue;

geom::GeomArea2D square(std::int64_t x0, std::int64_t size) {
  geom::GeomRing2D ring{
      .points = {{x0, 0}, {x0 + size, 0}, {x0 + size, size}, {x0, size}},
      .segs = std::vector<geom::GeomPathSegment2D>(4, geom::GeomPathSegmentLine{})};
  return geom::GeomPlanarRegion{.holes = std::nullopt, .outer = std::move(ring)};
}

JsonValue text(std::string value) { return JsonValue::string(std::move(value)); }
JsonValue number(std::int64_t value) { return JsonValue::integer(value); }

// A zone on F.Cu as the zone import leaves it: its pour and a cache of two fill fragments.
struct Zone {
  UuidV7 pour{};
  UuidV7 cache{};
};

Zone add_zone(Board& board, std::size_t net, std::int64_t zone_index) {
  JsonMap metadata{{"kicad_zone_layers", JsonValue::array({text("F.Cu")})},
                   {"kicad_zone_hatch_style", text("edge")}};
  JsonMap pour_ctx{{"source_cad", text("kicad")},
                   {"kind", text("zone")},
                   {"zone_index", number(zone_index)},
                   {"polygon_index", number(0)},
                   {"layer_ref", text("F.Cu")}};
  JsonMap cache_ctx{{"source_cad", text("kicad")},
                    {"kind", text("zone")},
                    {"zone_index", number(zone_index)},
                    {"layer_ref", text("F.Cu")}};
  auto pour = pours::add_copper_pour(board.b(), {.layer_ref = board.copper[0],
                                                 .net_ref = board.nets[net],
                                                 .boundary = square(0, 1000),
                                                 .pour_policy = JsonMap{{"priority", number(1)}},
                                                 .metadata = metadata,
                                                 .native_ctx = pour_ctx});
  EXPECT_TRUE(pour);
  std::vector<pours::PourFragmentRequest> fragments;
  for (std::int64_t i = 0; i < 2; ++i) {
    fragments.push_back({.geom = square(10 + 100 * i, 50),
                         .layer_ref = board.copper[0],
                         .metadata = JsonMap{{"kicad_filled_polygon_index", number(i)},
                                             {"island", JsonValue::boolean(false)}},
                         .net_ref = board.nets[net]});
  }
  auto cache = pours::realize_pour(board.b(), {.inputs = {{pours::PourInputKind::pour, *pour}},
                                               .gen_key = "kicad.polygon_pour",
                                               .generator_version = "a0",
                                               .fragments = std::move(fragments),
                                               .metadata = metadata,
                                               .native_ctx = cache_ctx});
  EXPECT_TRUE(cache);
  return {*pour, *cache};
}

PcbBoardRealization& realization(Board& board, const UuidV7& id) {
  for (PcbBoardRealization& r : *board.b().board.realizations) {
    if (r.id == id) return r;
  }
  throw std::logic_error("no realization");
}

PcbBoardCopperPour& pour_of(Board& board, const UuidV7& id) {
  for (PcbBoardFeature& f : *board.b().board.features) {
    if (auto* pour = std::get_if<PcbBoardCopperPour>(&f); pour && pour->id == id) return *pour;
  }
  throw std::logic_error("no pour");
}

std::string fingerprint_of(Board& board, const UuidV7& cache, FingerprintForm form) {
  auto digest = acquired_cache_fingerprint(board.b().board, realization(board, cache), form);
  return digest ? *digest : digest.error().to_string();
}

TEST(AcquiredPourCache, IdentityDigestsSurviveFreshIdentitiesReferenceDigestsDoNot) {
  Board first;
  make_board(first, 2, {"GND"});
  Board second;
  make_board(second, 2, {"GND"});
  const Zone a = add_zone(first, 0, 4);
  const Zone b = add_zone(second, 0, 4);
  const std::string identity = fingerprint_of(first, a.cache, FingerprintForm::identity);
  ASSERT_EQ(identity.size(), 64u) << identity;
  EXPECT_EQ(identity, fingerprint_of(second, b.cache, FingerprintForm::identity));
  EXPECT_NE(fingerprint_of(first, a.cache, FingerprintForm::reference),
            fingerprint_of(second, b.cache, FingerprintForm::reference));
  EXPECT_NE(identity, fingerprint_of(first, a.cache, FingerprintForm::reference));
}

TEST(AcquiredPourCache, AdmissionRefusalsInTheirOrder) {
  struct Case {
    std::string name;
    std::function<void(Board&, const Zone&)> change;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"presented text",
       [](Board& b, const Zone& z) { realization(b, z.cache).presented_text = "x"; },
       "acquired pour cache requires existing KiCad generator/version"},
      {"two inputs",
       [](Board& b, const Zone& z) { realization(b, z.cache).input_refs->push_back(z.pour); },
       "acquired pour cache requires one actual pour input"},
      {"two pours with the input's id",
       [](Board& b, const Zone& z) { b.b().board.features->push_back(pour_of(b, z.pour)); },
       "acquired pour cache input is missing or ambiguous"},
      {"component pour",
       [](Board& b, const Zone& z) { pour_of(b, z.pour).owner_type = "component"; },
       "acquired pour cache requires actual board ownership"},
      {"board owner by reference",
       [](Board& b, const Zone& z) {
         pour_of(b, z.pour).owner_type.reset();
         pour_of(b, z.pour).owner_ref = b.b().board.id;
       },
       ""},
      {"no policy", [](Board& b, const Zone& z) { pour_of(b, z.pour).pour_policy.reset(); },
       "acquired pour cache has no current policy"},
      {"foreign kind",
       [](Board& b, const Zone& z) {
         (*realization(b, z.cache).native_ctx)["kind"] = text("graphic");
       },
       "acquired pour cache has foreign source context"},
      {"pour polygon index 1",
       [](Board& b, const Zone& z) {
         (*pour_of(b, z.pour).native_ctx)["polygon_index"] = number(1);
       },
       "acquired cache Source context or passthrough disagrees with its pour"},
      {"cache polygon index",
       [](Board& b, const Zone& z) {
         (*realization(b, z.cache).native_ctx)["polygon_index"] = number(0);
       },
       "acquired cache Source context or passthrough disagrees with its pour"},
      {"zone index differs",
       [](Board& b, const Zone& z) { (*pour_of(b, z.pour).native_ctx)["zone_index"] = number(5); },
       "acquired cache Source context or passthrough disagrees with its pour"},
      {"passthrough on one side",
       [](Board& b, const Zone& z) { pour_of(b, z.pour).passthrough = JsonMap{}; },
       "acquired cache Source context or passthrough disagrees with its pour"},
      {"extra cache metadata",
       [](Board& b, const Zone& z) { (*realization(b, z.cache).metadata)["extra"] = number(1); },
       "acquired cache Source metadata is unknown or disagrees with its pour"},
      {"receipt key only",
       [](Board& b, const Zone& z) {
         (*realization(b, z.cache).metadata)[std::string(kReceiptKey)] = text("x");
       },
       ""},
      {"membership",
       [](Board& b, const Zone& z) {
         const JsonValue layers = JsonValue::array({text("B.Cu")});
         (*pour_of(b, z.pour).metadata)["kicad_zone_layers"] = layers;
         (*realization(b, z.cache).metadata)["kicad_zone_layers"] = layers;
       },
       "acquired cache Source layer does not match its declared membership"},
      {"no fragments", [](Board& b, const Zone& z) { realization(b, z.cache).geom->clear(); },
       "acquired Source cache has no fragments"},
      {"fragment purpose",
       [](Board& b, const Zone& z) {
         std::get<PcbBoardCopperAreaFragment>(realization(b, z.cache).geom->back()).purpose =
             PcbRealizationPurpose::geometry;
       },
       "acquired cache fragment semantics disagree with its current pour"},
      {"fragment line width",
       [](Board& b, const Zone& z) {
         std::get<PcbBoardCopperAreaFragment>(realization(b, z.cache).geom->back()).line_width_nm =
             5;
       },
       "acquired cache fragment semantics disagree with its current pour"},
      {"third fragment metadata entry",
       [](Board& b, const Zone& z) {
         (*std::get<PcbBoardCopperAreaFragment>(realization(b, z.cache).geom->back())
               .metadata)["x"] = number(1);
       },
       "acquired fill fragment metadata is unqualified"},
      {"negative fill index",
       [](Board& b, const Zone& z) {
         (*std::get<PcbBoardCopperAreaFragment>(realization(b, z.cache).geom->back())
               .metadata)["kicad_filled_polygon_index"] = number(-1);
       },
       "acquired fill fragment metadata is unqualified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    make_board(board, 2, {"GND"});
    const Zone zone = add_zone(board, 0, 2);
    c.change(board, zone);
    const std::string result = fingerprint_of(board, zone.cache, FingerprintForm::identity);
    if (c.expected.empty()) {
      EXPECT_EQ(result.size(), 64u) << result;
    } else {
      EXPECT_EQ(result, c.expected);
    }
  }
}

TEST(AcquiredPourCache, LayerIdentityNamesConcreteCopperByItsKiCadName) {
  Board board;
  make_board(board, 2, {"GND"});
  auto& registry = *board.b().board.construction.layer_registry;
  const auto add = [&](std::string key) {
    registry.push_back({.family = PcbLayerFamily::copper,
                        .id = board.allocator.next(),
                        .layer_key = *PcbLayerKey::check_pattern(key)});
    return registry.back().id;
  };
  const UuidV7 inner30 = add("copper.inner.30");
  const UuidV7 inner31 = add("copper.inner.31");
  const auto identity = [&](std::string_view source, const UuidV7& layer) {
    auto value = stable_cache_layer_identity(board.b().board, source, layer);
    return value ? value->as_string() : value.error().to_string();
  };
  EXPECT_EQ(identity("F.Cu", board.copper[0]), "copper.top");
  EXPECT_EQ(identity("B.Cu", board.copper[1]), "copper.bottom");
  EXPECT_EQ(identity("In30.Cu", inner30), "copper.inner.30");
  EXPECT_EQ(identity("In31.Cu", inner31), "cache layer has an unqualified copper key");
  EXPECT_EQ(identity("F.Cu", board.copper[1]),
            "cache Source layer disagrees with its actual canonical layer");
  EXPECT_EQ(identity("F.SilkS", board.silkscreen), "cache layer is not concrete copper");
  EXPECT_EQ(identity("F.Cu", board.allocator.next()),
            "cache layer reference is missing or ambiguous");
  add("copper.top");
  EXPECT_EQ(identity("F.Cu", board.copper[0]), "cache layer key is ambiguous");
}

TEST(AcquiredPourCache, ZoneLayerMembership) {
  const auto admits = [](std::string_view source, std::vector<JsonValue> layers) {
    return zone_layers_admit(source, layers);
  };
  EXPECT_TRUE(admits("B.Cu", {text("F&B.Cu")}));
  EXPECT_FALSE(admits("In1.Cu", {text("F&B.Cu")}));
  EXPECT_TRUE(admits("In1.Cu", {number(3), text("*.Cu")}));
  EXPECT_TRUE(admits("In2.Cu", {text("F.Cu"), text("In2.Cu")}));
  EXPECT_FALSE(admits("F.Cu", {}));
}

TEST(AcquiredPourCache, RegistrationWritesReceiptsAndRemovesCachesWithoutAStableNet) {
  Board board;
  make_board(board, 2, {"GND", "VCC", "VCC"});
  const Zone stable = add_zone(board, 0, 0);
  const Zone shared_name = add_zone(board, 1, 1);
  const std::vector<UuidV7> both = {stable.cache, shared_name.cache};
  EXPECT_EQ(
      register_acquired_cache_receipts(board.b().board, std::vector{stable.cache, stable.cache})
          .error()
          .to_string(),
      "duplicate selected realization reference");
  const std::vector<UuidV7> unknown = {board.allocator.next()};
  EXPECT_EQ(register_acquired_cache_receipts(board.b().board, unknown).error().to_string(),
            "selected realization is absent or ambiguous");

  auto registration = register_acquired_cache_receipts(board.b().board, both);
  ASSERT_TRUE(registration) << registration.error().to_string();
  ASSERT_EQ(registration->registered.size(), 1u);
  ASSERT_EQ(registration->declined.size(), 1u);
  EXPECT_EQ(registration->declined[0],
            (std::pair{shared_name.cache,
                       std::string("stable cache net identity requires a unique exact name")}));
  ASSERT_EQ(board.b().board.realizations->size(), 1u);
  const PcbBoardRealization& kept = board.b().board.realizations->front();
  EXPECT_EQ(kept.metadata->at(std::string(kReceiptKey)), text(registration->registered[0].second));
  EXPECT_EQ(*verify_acquired_cache_receipt(board.b().board, kept),
            registration->registered[0].second);

  EXPECT_EQ(register_acquired_cache_receipts(board.b().board, std::vector{stable.cache})
                .error()
                .to_string(),
            "fresh acquired cache registration cannot replace a stored receipt");

  // A changed fill makes the receipt stale.
  (*std::get<PcbBoardCopperAreaFragment>(realization(board, stable.cache).geom->front())
        .metadata)["island"] = JsonValue::boolean(true);
  EXPECT_EQ(verify_acquired_cache_receipt(board.b().board, realization(board, stable.cache))
                .error()
                .to_string(),
            "acquired pour cache receipt is stale");
}

TEST(AcquiredPourCache, DecliningEveryCacheLeavesNoRealizationsMember) {
  Board board;
  make_board(board, 2, {" "});
  const Zone blank = add_zone(board, 0, 0);
  auto registration = register_acquired_cache_receipts(board.b().board, std::vector{blank.cache});
  ASSERT_TRUE(registration);
  EXPECT_EQ(registration->declined.at(0).second,
            "stable cache net identity requires an actual nonblank name");
  EXPECT_FALSE(board.b().board.realizations);
  const PcbBoardRealization bare{};
  EXPECT_EQ(verify_acquired_cache_receipt(board.b().board, bare).error().to_string(),
            "acquired pour cache receipt is absent");
}

TEST(AcquiredPourCache, AReceiptInReferenceFormVerifiesToo) {
  Board board;
  make_board(board, 2, {"GND"});
  const Zone zone = add_zone(board, 0, 0);
  const std::string reference = fingerprint_of(board, zone.cache, FingerprintForm::reference);
  (*realization(board, zone.cache).metadata)[std::string(kReceiptKey)] = text(reference);
  EXPECT_EQ(*verify_acquired_cache_receipt(board.b().board, realization(board, zone.cache)),
            reference);
}

}  // namespace
}  // namespace pcb::pour_cache
