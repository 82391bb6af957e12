#include "data_models/transforms/importers/pcb_support/import_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/json_write.hpp"
#include "base/sha256.hpp"
#include "data_models/transforms/importers/pcb_support/import_report_policy.hpp"

namespace pcb::import_report {
namespace {

TEST(ReportPolicyAsset, CarriedByteForByte) {
  const std::string_view asset = policy_asset_text();
  EXPECT_EQ(asset.size(), 5836u);
  EXPECT_EQ(base::sha256_hex(asset),
            "b2fef61d51a6f39722396794fe2b4366d1dcc12cbc760fb80bdfbbd39658613a");
  auto map = parse_policy_asset(asset);
  ASSERT_TRUE(map.has_value()) << map.error();
  EXPECT_EQ(map->size(), 24u);
}

TEST(ReportPolicyAsset, LooksCodesUpExactly) {
  struct Case {
    std::string code;
    std::optional<DiagnosticPolicy> policy;
  };
  const std::vector<Case> cases = {
      {"KICAD_ROUTE_LOCK_OMITTED",
       DiagnosticPolicy{"kicad.route-lock-omitted", "kicad.pcb.route",
                        "A source route lock was omitted while the route geometry was retained."}},
      {"KICAD_MODEL_FORMAT_UNQUALIFIED",
       DiagnosticPolicy{
           "kicad.model-format-unqualified", "kicad.footprint.model",
           "A model in an unqualified external format was retained without host substitution."}},
      {"KICAD_NETCLASS_PATTERN_OMITTED",
       DiagnosticPolicy{"kicad.netclass-pattern-omitted", "kicad.project.netclass-pattern",
                        "A netclass pattern was omitted because its expression is outside the "
                        "qualified subset."}},
      {"kicad_route_lock_omitted", std::nullopt},
      {"KICAD_ROUTE_LOCK", std::nullopt},
      {"KICAD_STACKUP_INFERRED", std::nullopt},
  };
  for (const Case& c : cases) {
    auto found = policy_for_code(c.code);
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_EQ(*found, c.policy) << c.code;
  }
}

TEST(ReportPolicyAsset, FallbackHidesTheCodeBehindItsDigest) {
  const DiagnosticPolicy fallback = fallback_policy("KICAD_STACKUP_INFERRED");
  EXPECT_EQ(fallback.code,
            "import.unmapped-c4ea2803f13a6c97be3c599f3e09cffe250a2d25a3736d9243d04479e8b355d3");
  EXPECT_EQ(fallback.code.size(), 80u);
  EXPECT_EQ(fallback.feature_family, "import.unspecified");
  EXPECT_EQ(fallback.message,
            "An importer diagnostic was retained in the local manifest; private details were "
            "omitted from this review package.");
  EXPECT_NE(fallback_policy("KICAD_A").code, fallback_policy("KICAD_B").code);
}

TEST(ReportPolicyAsset, LookupsFromManyThreadsAgree) {
  std::vector<std::optional<DiagnosticPolicy>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      auto found = policy_for_code("KICAD_ZONE_FILL_CACHE_OMITTED");
      if (found) seen[i] = *found;
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& s : seen) {
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->code, "kicad.zone-fill-cache-omitted");
  }
}

TEST(ReportPolicyAsset, ReaderIsStrict) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {R"({"A":{"message":"m","code":"c","feature_family":"f"}})", true},
      {R"({"A":["c","f","m"]} )"
       "\n",
       true},
      {R"({})", true},
      {R"({"A":{"code":"c","feature_family":"f"}})", false},
      {R"({"A":{"code":"c","feature_family":"f","message":"m","extra":"x"}})", false},
      {R"({"A":{"code":"c","feature_family":"f","mesage":"m"}})", false},
      {R"({"A":{"code":"c","feature_family":"f","message":1}})", false},
      {R"({"A":["c","f"]})", false},
      {R"({"A":["c","f","m"]} x)", false},
      {R"([])", false},
  };
  for (const Case& c : cases) {
    auto map = parse_policy_asset(c.text);
    EXPECT_EQ(map.has_value(), c.valid) << c.text;
    if (!map) {
      EXPECT_EQ(map.error(), kInvalidPolicyAsset);
    }
  }
}

PcbImportDiagnostic diagnostic(std::string code) {
  PcbImportDiagnostic d;
  d.code = std::move(code);
  d.severity = PcbImportSeverity::Warning;
  d.outcome = PcbImportOutcome::Retained;
  d.source_kind = "kicad.pcb.segment";
  d.message = "private importer text";
  d.authored_locator = "private/locator";
  d.owner = "U7";
  d.layer = "F.Cu";
  return d;
}

std::string report_json(const ImportReport& report) {
  auto value = report_to_json_value(report);
  EXPECT_TRUE(value.has_value());
  return value ? base::json_compact_text(*value) : std::string();
}

TEST(ImportReport, EntriesCarryPolicyTextsAndGeneratedSubjects) {
  PcbImportDiagnostic with_uuid = diagnostic("KICAD_ROUTE_LOCK_OMITTED");
  with_uuid.authored_locator.reset();
  with_uuid.source_uuid = "0190C0DE-0000-7000-8000-00000000000A";
  PcbImportDiagnostic short_uuid = with_uuid;
  short_uuid.source_uuid = "0190c0de-0000-7000-8000-00000000000";
  PcbImportDiagnostic underscores = with_uuid;
  underscores.source_uuid = "0190c0de_0000_7000_8000_00000000000a";
  PcbImportDiagnostic unmapped = diagnostic("KICAD_STACKUP_INFERRED");
  unmapped.outcome = PcbImportOutcome::Approximated;
  unmapped.severity = PcbImportSeverity::Info;

  auto report = build_import_report(
      {}, std::vector<PcbImportDiagnostic>{diagnostic("KICAD_ROUTE_LOCK_OMITTED"), with_uuid,
                                           short_uuid, underscores, unmapped});
  ASSERT_TRUE(report.has_value()) << report.error();
  const std::string route =
      R"("code":"kicad.route-lock-omitted","count":1,"disposition":"retained",)"
      R"("feature_family":"kicad.pcb.route","message":"A source route lock was omitted while )"
      R"(the route geometry was retained.","severity":"warning","subject":)";
  EXPECT_EQ(
      report_json(*report),
      R"({"diagnostic_mode":"full","diagnostics":[{)" + route +
          R"({"kind":"authored-locator","locator":"pcb.import.diagnostics[0]",)"
          R"("source_kind":"kicad.pcb.route"}},{)" +
          route +
          R"({"identity":"0190C0DE-0000-7000-8000-00000000000A","kind":"source-identity",)"
          R"("source_kind":"kicad.pcb.route"}},{)" +
          route +
          R"({"kind":"authored-locator","locator":"pcb.import.diagnostics[2]",)"
          R"("source_kind":"kicad.pcb.route"}},{)" +
          route +
          R"({"kind":"authored-locator","locator":"pcb.import.diagnostics[3]",)"
          R"("source_kind":"kicad.pcb.route"}},)"
          R"({"code":"import.unmapped-c4ea2803f13a6c97be3c599f3e09cffe250a2d25a3736d9243d04479e8b355d3",)"
          R"("count":1,"disposition":"approximated","feature_family":"import.unspecified",)"
          R"("message":"An importer diagnostic was retained in the local manifest; private )"
          R"(details were omitted from this review package.","severity":"info","subject":)"
          R"({"kind":"authored-locator","locator":"pcb.import.diagnostics[4]",)"
          R"("source_kind":"import.unspecified"}}],"profile":"canonical-review",)"
          R"("type":"transform.import_report","version":"1"})");
}

TEST(ImportReport, ProfilesChooseTheForm) {
  PcbImportDiagnostic invalid = diagnostic("lower");
  auto viz = build_import_report({ImportProfile::Viz}, std::vector{invalid});
  ASSERT_TRUE(viz.has_value());
  EXPECT_EQ(report_json(*viz),
            R"({"diagnostic_mode":"none","profile":"viz","type":"transform.import_report",)"
            R"("version":"1"})");

  auto review = build_import_report({ImportProfile::VizReview}, {});
  ASSERT_TRUE(review.has_value());
  EXPECT_EQ(report_json(*review),
            R"({"diagnostic_mode":"full","diagnostics":[],"profile":"viz-review",)"
            R"("type":"transform.import_report","version":"1"})");

  auto failed = build_import_report({}, std::vector{invalid});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(),
            "diagnostic code must use uppercase ASCII letters, digits, and underscores");
}

TEST(ImportReport, SameInputsGiveEqualReports) {
  const std::vector<PcbImportDiagnostic> list = {diagnostic("KICAD_MODEL_UNRESOLVED"),
                                                 diagnostic("KICAD_X")};
  auto a = build_import_report({}, list);
  auto b = build_import_report({}, list);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(report_json(*a), report_json(*b));
}

TEST(ImportReport, LimitationsAndOverflowGetSummaryEntries) {
  std::vector<PcbImportDiagnostic> full(4096, diagnostic("KICAD_ROUTE_LOCK_OMITTED"));
  auto all_listed = build_import_report({}, full);
  ASSERT_TRUE(all_listed.has_value()) << all_listed.error();
  EXPECT_EQ(all_listed->diagnostics.size(), 4096u);

  auto with_limitations = build_import_report({}, full, 3);
  ASSERT_TRUE(with_limitations.has_value()) << with_limitations.error();
  const auto& entries = with_limitations->diagnostics;
  ASSERT_EQ(entries.size(), 4096u);
  const ImportReportDiagnostic& overflow = entries[4094];
  EXPECT_EQ(overflow.code, "import.diagnostics-aggregated");
  EXPECT_EQ(overflow.count, 2u);
  EXPECT_EQ(overflow.disposition, ImportReportDisposition::Unsupported);
  EXPECT_EQ(overflow.subject, ImportReportSubject(AuthoredLocatorSubject{
                                  "pcb.import.diagnostics-overflow", "import.report"}));
  const ImportReportDiagnostic& legacy = entries[4095];
  EXPECT_EQ(legacy.code, "import.legacy-limitations");
  EXPECT_EQ(legacy.feature_family, "import.legacy-limitations");
  EXPECT_EQ(legacy.count, 3u);
  EXPECT_EQ(legacy.severity, PcbImportSeverity::Warning);

  auto too_many = build_import_report({}, {}, 2147483648ULL);
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error(), "limitation count exceeds report bound");
}

TEST(ImportOptionsJson, WrittenAndReadInItsOneMemberForm) {
  EXPECT_EQ(import_options_json({ImportProfile::VizReview}), R"({"profile":"viz-review"})");
  base::JsonValue tagged = base::JsonValue::object();
  base::JsonValue variant = base::JsonValue::object();
  variant.append_member("viz", nullptr);
  tagged.append_member("profile", std::move(variant));
  EXPECT_EQ(read_import_options(tagged).value().profile, ImportProfile::Viz);
  EXPECT_EQ(read_import_options(import_options_json_value({})).value().profile,
            ImportProfile::CanonicalReview);
  base::JsonValue unknown = base::JsonValue::object();
  unknown.append_member("profile", base::JsonValue::string("full"));
  EXPECT_EQ(read_import_options(unknown).error(),
            "profile: unknown variant `full`, expected one of `canonical-review`, `viz`, "
            "`viz-review`");
  EXPECT_NE(read_import_options(base::JsonValue::array()).error().find("struct ImportOptions"),
            std::string::npos);
}

}  // namespace
}  // namespace pcb::import_report
