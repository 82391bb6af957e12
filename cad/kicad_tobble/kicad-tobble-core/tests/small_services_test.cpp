#include <gtest/gtest.h>
#include "data_models/model_ops/geom/geom_types.hpp"

#include <cmath>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/library_lookup.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/point_conversion.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_issue.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/variant_clause.hpp"

namespace kicad {
namespace {

TEST(SourceIssue, KindNamesAreThoseTheTextFormPrints) {
  // Kind 5 prints under its short name, unlike its enumerator.
  EXPECT_EQ(issue_kind_name(KicadSourceIssueKind::SourceKind), "Kind");
  EXPECT_EQ(issue_kind_name(KicadSourceIssueKind::MissingSource), "MissingSource");
  EXPECT_EQ(issue_kind_name(KicadSourceIssueKind::HierarchyCycle), "HierarchyCycle");
}

TEST(VariantClause, KeepsTheFirstClauseAndRecordsEvidence) {
  const SymbolVariantClause plain{"A", {}};
  const SymbolVariantClause odd{"A", {"dnp?"}};
  std::vector<VariantEvidence> evidence;
  auto none = select_variant_clause({}, true, "uuid-1", std::nullopt, evidence);
  EXPECT_FALSE(none.clause);
  EXPECT_TRUE(none.clean);
  EXPECT_TRUE(evidence.empty());

  auto one = select_variant_clause({plain}, true, "uuid-1", std::nullopt, evidence);
  EXPECT_EQ(one.clause, plain);
  EXPECT_TRUE(one.clean);
  EXPECT_TRUE(evidence.empty());

  auto three = select_variant_clause({odd, plain, plain}, true, "uuid-2", "/a/b", evidence);
  EXPECT_EQ(three.clause, odd);
  EXPECT_FALSE(three.clean);
  ASSERT_EQ(evidence.size(), 2u);
  EXPECT_EQ(evidence[0], (VariantEvidence{"uuid-2", "Selected scope has duplicate variant clauses",
                                          "/a/b", "variant.duplicate_override", 1}));
  EXPECT_EQ(evidence[1].code, "variant.unsupported_semantics");
  EXPECT_EQ(evidence[1].message, "Selected variant contains unqualified semantic tokens");

  evidence.clear();
  auto not_applied = select_variant_clause({plain, plain}, false, "uuid-3", std::nullopt, evidence);
  EXPECT_FALSE(not_applied.clause);
  EXPECT_FALSE(not_applied.clean);
  ASSERT_EQ(evidence.size(), 1u);
  EXPECT_FALSE(evidence[0].qualifier);
}

TEST(LibraryLookup, ChargesEveryKeyAndKeepsTheFirstValue) {
  std::uint64_t used = 0;
  const std::optional<std::string> context = "lib.kicad_sym";
  std::map<std::string, std::uint64_t, std::less<>> keys;
  const auto record = [&](std::string_view key, std::uint64_t value) {
    return record_library_lookup_key({used, context, 6, keys, value}, key);
  };
  EXPECT_TRUE(record("ab", 1));
  EXPECT_TRUE(record("ab", 2));
  EXPECT_TRUE(record("", 3));
  EXPECT_EQ(used, 4u);
  EXPECT_EQ(keys, (std::map<std::string, std::uint64_t, std::less<>>{{"", 3}, {"ab", 1}}));
  EXPECT_TRUE(record("cd", 4));
  auto over = record("e", 5);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "library lookup key bytes exceed their limit");
  EXPECT_EQ(over.error().kind, KicadSourceIssueKind::ResourceLimit);
  EXPECT_EQ(over.error().context, context);
  EXPECT_EQ(used, 7u);
  EXPECT_FALSE(keys.contains("e"));
  used = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(record("x", 6).error().message, "library lookup key bytes overflow");
  EXPECT_EQ(used, std::numeric_limits<std::uint64_t>::max());
}

TEST(PointConversion, RoundsTiesToEvenWithinTheSafeRange) {
  struct Case {
    double mm;
    std::optional<std::int64_t> nm;
  };
  const Case cases[] = {
      {0.0000015, 2},
      {0.0000025, 2},
      {0.0000035, 4},
      {-0.0000025, -2},
      {12.7000005, 12'700'000},
      {1.0000025, 1'000'002},
      {9007199254.740990, 9'007'199'254'740'990},
      {-9007199254.740990, -9'007'199'254'740'990},
      {9007199254.740992, std::nullopt},
      {std::nan(""), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {1e308, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(mm_to_safe_nm(c.mm), c.nm) << c.mm;
}

TEST(PointConversion, ListsStopAtTheFirstBadPoint) {
  EXPECT_TRUE(mm_points_to_safe_nm({})->empty());
  const geom::FloatPoint2D points[] = {{1, 2}, {3, 4}, {1e308, 0}, {5, 6}};
  auto failed = mm_points_to_safe_nm(points);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Coordinate exceeds JavaScript safe-integer range");
  EXPECT_EQ(failed.error().location, (SourceLocation{0, 1, 1}));
  EXPECT_EQ(failed.error().stage, 1);
  EXPECT_EQ(failed.error().kind, 7);
  EXPECT_EQ(*mm_points_to_safe_nm(std::span(points, 2)),
            (std::vector<geom::KernelPoint>{{1'000'000, 2'000'000}, {3'000'000, 4'000'000}}));
}

TEST(PointConversion, FootprintFormRotatesIntoTheLocalFrame) {
  const geom::FloatPoint2D a[] = {{10, 6}};
  EXPECT_EQ(*footprint_mm_points_to_local_nm(a, {10'000'000, 5'000'000, 90}),
            (std::vector<geom::KernelPoint>{{-1'000'000, 0}}));
  const geom::FloatPoint2D b[] = {{11, 5}};
  EXPECT_EQ(*footprint_mm_points_to_local_nm(b, {10'000'000, 5'000'000, 30}),
            (std::vector<geom::KernelPoint>{{866'025, 500'000}}));
  const geom::FloatPoint2D c[] = {{3, 4}};
  EXPECT_EQ(*footprint_mm_points_to_local_nm(c, {1'000'000, 2'000'000, 0}),
            (std::vector<geom::KernelPoint>{{2'000'000, 2'000'000}}));
  const geom::FloatPoint2D far[] = {{9'000'000, 0}};
  EXPECT_FALSE(footprint_mm_points_to_local_nm(far, {-9'000'000'000'000'000, 0, 0}));
  EXPECT_EQ(*mm_points_to_safe_nm(far), (std::vector<geom::KernelPoint>{{9'000'000'000'000, 0}}));
  EXPECT_FALSE(footprint_mm_points_to_local_nm(c, {0, 0, std::nan("")}));
  EXPECT_TRUE(footprint_mm_points_to_local_nm({}, {0, 0, std::nan("")})->empty());
}

}  // namespace
}  // namespace kicad
