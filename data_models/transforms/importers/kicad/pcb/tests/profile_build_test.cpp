#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/json_write.hpp"
#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "data_models/model_ops/geom/ring_assembly/ring_assembly.hpp"
#include "data_models/model_ops/geom/semantic/ring_area.hpp"
#include "data_models/transforms/importers/kicad/pcb/profile.hpp"

// Chaining and healing, ring measurement, topology, fingerprint and the whole extraction.
namespace kicad_import::profile {
namespace {

using geom::GeomPath2D;
using geom::GeomRing2D;
using geom::KernelPoint;

GeomPath2D lines(std::vector<KernelPoint> points) {
  GeomPath2D path{.points = std::move(points), .segs = {}};
  path.segs.assign(path.points.size() - 1, geom::GeomPathSegmentLine{});
  return path;
}

GeomRing2D ring(std::vector<KernelPoint> points) {
  GeomRing2D r{.points = std::move(points), .segs = {}};
  r.segs.assign(r.points.size(), geom::GeomPathSegmentLine{});
  return r;
}

GeomRing2D square(std::int64_t x0, std::int64_t y0, std::int64_t side) {
  return ring({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

GeomRing2D clockwise_square(std::int64_t x0, std::int64_t y0, std::int64_t side) {
  GeomRing2D r = square(x0, y0, side);
  geom::reverse_in_place(r);
  return r;
}

TEST(EdgeCutsChaining, ClassifiesEachComponent) {
  struct Case {
    std::string name;
    std::vector<GeomPath2D> paths;
    std::size_t kept;  // paths handed on, closures included
    std::vector<std::pair<KernelPoint, KernelPoint>> closing;
    std::uint64_t open;
  };
  const KernelPoint a{0, 0}, b{10, 0}, c{10, 10}, d{0, 10};
  const std::vector<Case> cases = {
      {"closed polygon", {lines({a, b, c, a})}, 1, {}, 0},
      {"lone line", {lines({a, b})}, 0, {}, 1},
      {"V", {lines({a, b}), lines({b, c})}, 3, {{a, c}}, 0},
      {"square with one gap", {lines({a, b}), lines({b, c}), lines({c, d})}, 4, {{a, d}}, 0},
      {"three arms", {lines({a, b}), lines({a, c}), lines({a, d})}, 0, {}, 1},
      {"loop with a stray line",
       {lines({a, b}), lines({b, c}), lines({c, a}), lines({b, {20, 0}})},
       0,
       {},
       1},
      {"one nanometre apart", {lines({a, b}), lines({{10, 1}, c})}, 0, {}, 2},
      {"two healable chains",
       {lines({{100, 0}, {110, 0}}), lines({a, b}), lines({b, c}), lines({{110, 0}, {110, 5}})},
       6,
       {{{100, 0}, {110, 5}}, {a, c}},
       0},
  };
  for (const Case& c : cases) {
    auto chained = chain_edge_cuts_paths(c.paths);
    ASSERT_TRUE(chained) << c.name;
    EXPECT_EQ(chained->paths.size(), c.kept) << c.name;
    EXPECT_EQ(chained->open_component_count, c.open) << c.name;
    ASSERT_EQ(chained->closing_segments.size(), c.closing.size()) << c.name;
    for (std::size_t i = 0; i < c.closing.size(); ++i) {
      EXPECT_EQ(chained->closing_segments[i].first, c.closing[i].first) << c.name;
      EXPECT_EQ(chained->closing_segments[i].second, c.closing[i].second) << c.name;
    }
  }
  EXPECT_EQ(chain_edge_cuts_paths({lines({a, b}), GeomPath2D{}}).error().to_string(),
            "invalid native KiCad input: empty Edge.Cuts path");
}

TEST(EdgeCutsChaining, MeasuringMarksRingsWithAGeneratedClosure) {
  const std::vector<ClosingSegment> closing = {{{0, 10}, {0, 0}}};
  const auto healed = measure_profile_ring(square(0, 0, 10), closing);
  ASSERT_TRUE(healed);
  EXPECT_TRUE(healed->healed);
  EXPECT_EQ(healed->magnitude, 100);
  EXPECT_FALSE(measure_profile_ring(square(0, 0, 10), {})->healed);
  EXPECT_FALSE(measure_profile_ring(square(20, 0, 10), closing)->healed);
  EXPECT_TRUE(measure_profile_ring(ring({{0, 0}, {10, 0}, {0, 0}}), {})
                  .error()
                  .starts_with("Edge.Cuts geometry: "));
}

pcb::PcbConstruction construction_with_metadata(std::optional<pcb::JsonMap> metadata) {
  pcb::PcbConstruction c;
  c.profile = pcb::PcbNullableProfile(pcb::PcbProfile{.metadata = std::move(metadata)});
  return c;
}

TEST(EdgeCutsChaining, HealedRingsAreReportedOnlyWhenListed) {
  using base::JsonValue;
  const auto report = [](std::optional<pcb::JsonMap> metadata) {
    return report_healed_open_contours(construction_with_metadata(std::move(metadata)));
  };
  EXPECT_TRUE(report_healed_open_contours(pcb::PcbConstruction{}).empty());
  EXPECT_TRUE(report(std::nullopt).empty());
  EXPECT_TRUE(report(pcb::JsonMap{}).empty());
  EXPECT_TRUE(report(pcb::JsonMap{{"healed_ring_indices", JsonValue::array()}}).empty());
  EXPECT_TRUE(report(pcb::JsonMap{{"healed_ring_indices", JsonValue::integer(0)}}).empty());
  const auto features =
      report(pcb::JsonMap{{"healed_ring_indices", JsonValue::array({JsonValue::integer(0)})}});
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].code, "KICAD_EDGE_CUTS_HEALED_OPEN_CONTOURS");
  EXPECT_EQ(features[0].source_cad, "kicad");
  EXPECT_EQ(features[0].severity, "error");
  EXPECT_EQ(features[0].fallback_action, "approximate");
  EXPECT_EQ(features[0].notes,
            "KiCad Edge.Cuts contained open chains that were closed with generated line segments "
            "for board profile topology.");
  EXPECT_EQ(std::get<pcb::JsonMap>(*features[0].native_ctx),
            (pcb::JsonMap{{"source_cad", JsonValue::string("kicad")},
                          {"kind", JsonValue::string("kicad_pcb.edge_cuts_profile")}}));
}

std::string json_list(const std::vector<base::JsonValue>& values) {
  std::string out;
  base::write_json_compact(out, base::JsonValue::array(values));
  return out;
}

TEST(EdgeCutsChaining, ContourDiagnostics) {
  const std::string healed =
      R"({"code":"KICAD_EDGE_CUTS_HEALED_OPEN_CONTOURS","severity":"error",)"
      R"("fallback_action":"approximate","note":"KiCad Edge.Cuts contained open chains that were )"
      R"(closed with generated line segments for board profile topology."})";
  const std::string open =
      R"({"code":"KICAD_EDGE_CUTS_OPEN_CONTOURS","severity":"error","fallback_action":)"
      R"("approximate","note":"KiCad Edge.Cuts contained open chains that were not used for )"
      R"(board profile topology.","open_component_count":)";
  EXPECT_EQ(json_list(edge_cuts_contour_diagnostics(0, 0)), "[]");
  EXPECT_EQ(json_list(edge_cuts_contour_diagnostics(3, 0)), "[" + healed + "]");
  EXPECT_EQ(json_list(edge_cuts_contour_diagnostics(0, 2)), "[" + open + "2}]");
  EXPECT_EQ(json_list(edge_cuts_contour_diagnostics(1, 1)), "[" + healed + "," + open + "1}]");
  EXPECT_EQ(json_list(edge_cuts_contour_diagnostics(0, std::numeric_limits<std::uint64_t>::max())),
            "[" + open + "18446744073709551615}]");
}

TEST(ProfileTopology, OneOuterBoundaryWithSeparateCutoutsInside) {
  const GeomRing2D board = square(0, 0, 1000);
  const std::string disjoint =
      "unsupported native KiCad mapping: disjoint or intersecting Edge.Cuts loops cannot form one "
      "outer profile with cutouts";
  const std::string nested =
      "unsupported native KiCad mapping: nested, overlapping, touching or disconnected Edge.Cuts "
      "loops are outside this profile extraction";
  const auto outcome = [&](std::vector<GeomRing2D> cutouts) {
    const auto checked = check_profile_topology(board, cutouts);
    return checked ? std::string("ok") : checked.error().to_string();
  };
  EXPECT_EQ(outcome({}), "ok");
  EXPECT_EQ(outcome({clockwise_square(100, 100, 100), clockwise_square(400, 400, 100)}), "ok");
  EXPECT_EQ(outcome({clockwise_square(2000, 0, 100)}), disjoint);
  EXPECT_EQ(outcome({clockwise_square(0, 100, 100)}),
            "invalid native KiCad input: Edge.Cuts geometry: separate polygon boundaries cross or "
            "touch");
  EXPECT_EQ(outcome({clockwise_square(100, 100, 500), clockwise_square(200, 200, 100)}), nested);
  EXPECT_EQ(outcome({ring({{0, 0}, {10, 10}, {10, 0}, {0, 20}})}).substr(0, 48),
            "invalid native KiCad input: Edge.Cuts geometry: ");
}

TEST(ProfileFingerprint, DigestOfTheRegionsCompactText) {
  const geom::GeomPlanarRegion plain{.holes = std::nullopt,
                                     .outer = ring({{0, 0}, {10, 0}, {0, 10}})};
  const std::string plain_text =
      R"({"outer":{"points":[[0,0],[10,0],[0,10]],"segs":[{"kind":"line"},{"kind":"line"},)"
      R"({"kind":"line"}],"type":"geom.ring2d"},"type":"geom.region"})";
  EXPECT_EQ(*profile_fingerprint(plain), base::sha256_hex(plain_text));
  geom::GeomPlanarRegion holed = plain;
  holed.holes = std::vector<GeomRing2D>{ring({{1, 1}, {1, 2}, {2, 1}})};
  const std::string holed_text =
      R"({"holes":[{"points":[[1,1],[1,2],[2,1]],"segs":[{"kind":"line"},{"kind":"line"},)"
      R"({"kind":"line"}],"type":"geom.ring2d"}],"outer":{"points":[[0,0],[10,0],[0,10]],)"
      R"("segs":[{"kind":"line"},{"kind":"line"},{"kind":"line"}],"type":"geom.ring2d"},)"
      R"("type":"geom.region"})";
  EXPECT_EQ(*profile_fingerprint(holed), base::sha256_hex(holed_text));
  geom::GeomPlanarRegion rotated = plain;
  rotated.outer = ring({{10, 0}, {0, 10}, {0, 0}});
  EXPECT_NE(*profile_fingerprint(rotated), *profile_fingerprint(plain));
}

// A board with the given items; `families` narrows what the reader acquires.
ImportResult<BoardProfileExtraction> profile_of(
    const std::string& items, kicad::PcbSourceFamilies families = kicad::family::kAll) {
  static std::string text;
  text =
      "(kicad_pcb (version 20240108) (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) "
      "(44 \"Edge.Cuts\" user)) (setup) " +
      items + ")";
  auto document = kicad::read_kicad_pcb(text, kicad::PcbReadLimits{}, families);
  if (!document) return std::unexpected(KicadImportError::from_source_error(document.error()));
  return build_board_profile(*document);
}

std::string edge(const std::string& form) {
  return "(" + form + " (stroke (width 0.1) (type solid)) (layer \"Edge.Cuts\"))";
}

double area(const GeomRing2D& r) { return *geom::semantic::ring_signed_area(r); }

TEST(BoardProfile, LargestRingIsTheOuterRingWhateverTheItemOrder) {
  const auto profile = profile_of(edge("gr_circle (center 5 5) (end 6 5)") +
                                  edge("gr_rect (start 0 0) (end 20 10)"));
  ASSERT_TRUE(profile) << profile.error().to_string();
  EXPECT_GT(area(profile->region.outer), 0);
  EXPECT_EQ(profile->region.outer.points.size(), 4u);
  ASSERT_TRUE(profile->region.holes);
  ASSERT_EQ(profile->region.holes->size(), 1u);
  EXPECT_LT(area(profile->region.holes->front()), 0);
  EXPECT_TRUE(profile->healed_ring_indices.empty());
  EXPECT_EQ(profile->open_component_count, 0u);
  EXPECT_EQ(profile->source_edge_cuts.size(), 2u);
  EXPECT_TRUE(profile->sources_plain);
  EXPECT_TRUE(is_plain_board_polygon(*profile));
  EXPECT_EQ(profile->canonical_region_sha256, *profile_fingerprint(profile->region));
}

TEST(BoardProfile, ClockwiseSourceOutlineComesOutCounterClockwise) {
  // Four lines around the square clockwise on screen, with the Y axis down.
  const auto profile =
      profile_of(edge("gr_line (start 0 0) (end 0 10)") + edge("gr_line (start 0 10) (end 10 10)") +
                 edge("gr_line (start 10 10) (end 10 0)") + edge("gr_line (start 10 0) (end 0 0)"));
  ASSERT_TRUE(profile) << profile.error().to_string();
  EXPECT_GT(area(profile->region.outer), 0);
  EXPECT_FALSE(profile->region.holes);
  EXPECT_EQ(profile->region.outer.points.front(), (KernelPoint{0, 0}));
}

TEST(BoardProfile, AnOpenCornerIsHealedAndMarked) {
  const auto profile =
      profile_of(edge("gr_line (start 0 0) (end 10 0)") + edge("gr_line (start 10 0) (end 10 10)") +
                 edge("gr_line (start 10 10) (end 0 10)") + edge("gr_line (start 3 3) (end 4 3)"));
  ASSERT_TRUE(profile) << profile.error().to_string();
  EXPECT_EQ(profile->healed_ring_indices, std::vector<std::uint64_t>{0});
  EXPECT_EQ(profile->open_component_count, 1u);
  EXPECT_EQ(profile->source_edge_cuts.size(), 4u);
  EXPECT_FALSE(is_plain_board_polygon(*profile));
}

TEST(BoardProfile, LockedItemsKeepTheirDiagnosticEvenWhenLeftOut) {
  const auto profile =
      profile_of(edge("gr_rect (start 0 0) (end 20 10)") +
                 "(gr_line locked (start 30 30) (end 40 30) (layer \"Edge.Cuts\") (uuid \"l-1\"))");
  ASSERT_TRUE(profile) << profile.error().to_string();
  ASSERT_EQ(profile->diagnostics.size(), 1u);
  EXPECT_EQ(profile->diagnostics[0].source_uuid, "l-1");
  EXPECT_EQ(profile->open_component_count, 1u);
}

TEST(BoardProfile, FootprintItemsArePlacedAndMakeTheProfileNotPlain) {
  const std::string footprint = "(footprint \"x\" (layer \"F.Cu\") (at 10 10 90) " +
                                edge("fp_rect (start -1 -2) (end 1 2)") + ")";
  const auto profile = profile_of(edge("gr_rect (start 0 0) (end 20 20)") + footprint);
  ASSERT_TRUE(profile) << profile.error().to_string();
  ASSERT_TRUE(profile->region.holes);
  // The footprint's 2 x 4 mm rectangle turned a quarter: 4 mm wide, 2 mm high around (10, 10).
  std::int64_t min_x = INT64_MAX, max_x = INT64_MIN;
  for (const KernelPoint& p : profile->region.holes->front().points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
  }
  EXPECT_EQ(min_x, 8'000'000);
  EXPECT_EQ(max_x, 12'000'000);
  EXPECT_FALSE(is_plain_board_polygon(*profile));
  const auto unplaced = profile_of(edge("gr_rect (start 0 0) (end 20 20)") + footprint,
                                   kicad::family::bit(kicad::family::kGraphics) |
                                       kicad::family::bit(kicad::family::kFootprintGraphics));
  EXPECT_EQ(unplaced.error().to_string(),
            "invalid native KiCad input: Edge.Cuts footprint placement is missing");
}

TEST(BoardProfile, Refusals) {
  const std::string none =
      "invalid native KiCad input: no closed Edge.Cuts profile was exposed by the source reader";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", none},
      {edge("gr_line (start 0 0) (end 10 0)"), none},
      {edge("gr_text \"x\" (at 0 0)"),
       "unsupported native KiCad mapping: Edge.Cuts primitive Text is outside this profile "
       "extraction"},
      {edge("gr_line (start 0 0) (end 10 0)") + edge("gr_line (start 10 0) (end 0 0)"),
       "invalid native KiCad input: Edge.Cuts geometry: assembled ring: ring curve-aware signed "
       "area is zero or cannot be established"},
      {edge("gr_rect (start 0 0) (end 10 10)") + edge("gr_rect (start 20 0) (end 25 5)"),
       "unsupported native KiCad mapping: disjoint or intersecting Edge.Cuts loops cannot form "
       "one outer profile with cutouts"},
  };
  for (const auto& [items, text] : cases) {
    const auto profile = profile_of(items);
    EXPECT_EQ(profile ? std::string("ok") : profile.error().to_string(), text) << items;
  }
  EXPECT_EQ(profile_of(edge("gr_rect (start 0 0) (end 10 10)"),
                       kicad::family::bit(kicad::family::kLayers))
                .error()
                .to_string(),
            none);
}

}  // namespace
}  // namespace kicad_import::profile
