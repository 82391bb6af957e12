#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pcb {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

PcbImportDiagnostic valid() {
  PcbImportDiagnostic d;
  d.code = "KICAD_ROUTE_LOCK_OMITTED";
  d.severity = PcbImportSeverity::Warning;
  d.disposition = PcbImportDisposition::Recovered;
  d.outcome = PcbImportOutcome::Retained;
  d.source_kind = "kicad.pcb.segment";
  d.message = "route lock omitted";
  d.authored_locator = "segments[3]";
  return d;
}

const std::string kEmpty = "diagnostic field cannot be empty";
const std::string kLength = "diagnostic field exceeds length limit";
const std::string kCodeChars =
    "diagnostic code must use uppercase ASCII letters, digits, and underscores";
const std::string kPairing = "diagnostic requires exactly one source_uuid or authored_locator";

TEST(ImportDiagnosticValidation, FirstBrokenRuleInOrder) {
  struct Case {
    std::string label;
    std::function<void(PcbImportDiagnostic&)> change;
    std::string message;  // empty: valid
  };
  const std::string nbsp = "\xC2\xA0";
  const std::vector<Case> cases = {
      {"valid", [](auto&) {}, ""},
      {"code 128 bytes", [](auto& d) { d.code = repeat("A", 128); }, ""},
      {"code 129 bytes", [](auto& d) { d.code = repeat("A", 129); }, kLength},
      {"code one letter", [](auto& d) { d.code = "X"; }, ""},
      {"code lower case", [](auto& d) { d.code = "kicad_x"; }, kCodeChars},
      {"code leading underscore", [](auto& d) { d.code = "_KICAD"; }, kCodeChars},
      {"code leading digit", [](auto& d) { d.code = "9KICAD"; }, kCodeChars},
      {"code with space", [](auto& d) { d.code = "KICAD X"; }, kCodeChars},
      {"code blank over its limit", [](auto& d) { d.code = repeat(" ", 200); }, kEmpty},
      {"source kind 128", [](auto& d) { d.source_kind = repeat("k", 128); }, ""},
      {"source kind 129", [](auto& d) { d.source_kind = repeat("k", 129); }, kLength},
      {"source kind spaces", [](auto& d) { d.source_kind = "   "; }, kEmpty},
      {"source kind no-break space", [nbsp](auto& d) { d.source_kind = nbsp; }, kEmpty},
      {"source kind padded text kept", [](auto& d) { d.source_kind = " k "; }, ""},
      {"message 2048 bytes of two-byte characters",
       [](auto& d) { d.message = repeat("\xC3\xA9", 1024); }, ""},
      {"message 2049 bytes, fewer characters",
       [](auto& d) { d.message = repeat("\xC3\xA9", 1024) + "x"; }, kLength},
      {"message empty", [](auto& d) { d.message = ""; }, kEmpty},
      {"both source ids", [](auto& d) { d.source_uuid = "u"; }, kPairing},
      {"neither source id", [](auto& d) { d.authored_locator.reset(); }, kPairing},
      {"pairing after message",
       [](auto& d) {
         d.authored_locator.reset();
         d.message = "";
       },
       kEmpty},
      {"uuid 4096",
       [](auto& d) {
         d.authored_locator.reset();
         d.source_uuid = repeat("u", 4096);
       },
       ""},
      {"uuid 4097",
       [](auto& d) {
         d.authored_locator.reset();
         d.source_uuid = repeat("u", 4097);
       },
       kLength},
      {"locator 4097", [](auto& d) { d.authored_locator = repeat("l", 4097); }, kLength},
      {"locator blank", [](auto& d) { d.authored_locator = "\t\n"; }, kEmpty},
      {"owner 256", [](auto& d) { d.owner = repeat("o", 256); }, ""},
      {"owner 257", [](auto& d) { d.owner = repeat("o", 257); }, kLength},
      {"owner empty", [](auto& d) { d.owner = ""; }, kEmpty},
      {"layer 257", [](auto& d) { d.layer = repeat("l", 257); }, kLength},
      {"layer ideographic space", [](auto& d) { d.layer = "\xE3\x80\x80"; }, kEmpty},
  };
  for (const Case& c : cases) {
    PcbImportDiagnostic d = valid();
    c.change(d);
    const base::Status status = d.validate();
    if (c.message.empty()) {
      EXPECT_TRUE(status.has_value()) << c.label << ": " << status.error();
    } else {
      ASSERT_FALSE(status.has_value()) << c.label;
      EXPECT_EQ(status.error(), c.message) << c.label;
    }
  }
}

TEST(ImportDiagnosticNormalization, CountLimitIsTakenBeforeDuplicatesGo) {
  auto many = normalize_import_diagnostics(std::vector<PcbImportDiagnostic>(4096, valid()));
  ASSERT_TRUE(many.has_value()) << many.error();
  EXPECT_EQ(*many, std::vector<PcbImportDiagnostic>{valid()});

  auto too_many = normalize_import_diagnostics(std::vector<PcbImportDiagnostic>(4097, valid()));
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error(), "PCB import diagnostic count exceeds limit");
}

TEST(ImportDiagnosticNormalization, InvalidEntryFailsTheList) {
  PcbImportDiagnostic bad = valid();
  bad.code = "lower";
  auto result = normalize_import_diagnostics({valid(), bad});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), kCodeChars);
}

TEST(ImportDiagnosticNormalization, SortsByMemberTextsAndDropsDuplicates) {
  struct Case {
    std::string label;
    std::function<void(PcbImportDiagnostic&)> first;   // makes the entry that must come first
    std::function<void(PcbImportDiagnostic&)> second;  // and the one after it
  };
  const std::vector<Case> cases = {
      {"error before warning", [](auto& d) { d.severity = PcbImportSeverity::Error; },
       [](auto& d) { d.severity = PcbImportSeverity::Warning; }},
      {"info before warning", [](auto& d) { d.severity = PcbImportSeverity::Info; },
       [](auto& d) { d.severity = PcbImportSeverity::Warning; }},
      {"fatal before recovered", [](auto& d) { d.disposition = PcbImportDisposition::Fatal; },
       [](auto& d) { d.disposition = PcbImportDisposition::Recovered; }},
      {"approximated before retained", [](auto& d) { d.outcome = PcbImportOutcome::Approximated; },
       [](auto& d) { d.outcome = PcbImportOutcome::Retained; }},
      {"omitted before retained", [](auto& d) { d.outcome = PcbImportOutcome::Omitted; },
       [](auto& d) { d.outcome = PcbImportOutcome::Retained; }},
      {"absent owner first", [](auto& d) { d.owner.reset(); }, [](auto& d) { d.owner = "U1"; }},
      {"code decides before severity",
       [](auto& d) {
         d.code = "A";
         d.severity = PcbImportSeverity::Warning;
       },
       [](auto& d) {
         d.code = "B";
         d.severity = PcbImportSeverity::Error;
       }},
      {"bytes, not case folding", [](auto& d) { d.message = "Z"; },
       [](auto& d) { d.message = "a"; }},
      {"bytes unsigned: ASCII before non-ASCII", [](auto& d) { d.message = "z"; },
       [](auto& d) { d.message = "\xC3\xA9"; }},
      {"prefix first", [](auto& d) { d.layer = "F.Cu"; }, [](auto& d) { d.layer = "F.CuX"; }},
  };
  for (const Case& c : cases) {
    PcbImportDiagnostic a = valid();
    PcbImportDiagnostic b = valid();
    c.first(a);
    c.second(b);
    auto result = normalize_import_diagnostics({b, a, b});
    ASSERT_TRUE(result.has_value()) << c.label << ": " << result.error();
    EXPECT_EQ(*result, (std::vector<PcbImportDiagnostic>{a, b})) << c.label;
    auto again = normalize_import_diagnostics(*result);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *result) << c.label << ": a normal list stays as it is";
  }
}

TEST(ImportDiagnosticJson, MembersInDeclarationOrderAbsentOnesLeftOut) {
  PcbImportDiagnostic d = valid();
  EXPECT_EQ(d.to_json(),
            R"({"code":"KICAD_ROUTE_LOCK_OMITTED","severity":"warning","disposition":"recovered",)"
            R"("outcome":"retained","source_kind":"kicad.pcb.segment","message":"route lock )"
            R"(omitted","authored_locator":"segments[3]"})");

  d.authored_locator.reset();
  d.source_uuid = "0190c0de-0000-7000-8000-000000000001";
  d.owner = "U1";
  d.layer = "F.Cu";
  d.severity = PcbImportSeverity::Error;
  d.disposition = PcbImportDisposition::Fatal;
  d.outcome = PcbImportOutcome::Approximated;
  EXPECT_EQ(d.to_json(),
            R"({"code":"KICAD_ROUTE_LOCK_OMITTED","severity":"error","disposition":"fatal",)"
            R"("outcome":"approximated","source_kind":"kicad.pcb.segment","message":"route )"
            R"(lock omitted","source_uuid":"0190c0de-0000-7000-8000-000000000001",)"
            R"("owner":"U1","layer":"F.Cu"})");
}

TEST(ImportDiagnosticJson, EscapesControlCharactersAndKeepsUtf8) {
  PcbImportDiagnostic d = valid();
  d.message = "say \"hi\"\\\t\n\x01\x1f\x7f caf\xC3\xA9 \xE2\x82\xAC";
  const std::string json = d.to_json();
  EXPECT_NE(json.find(R"("message":"say \"hi\"\\\t\n\u0001\u001f)"
                      "\x7f caf\xC3\xA9 \xE2\x82\xAC\""),
            std::string::npos)
      << json;
  EXPECT_EQ(json.find('\n'), std::string::npos);
}

TEST(ImportDiagnosticJson, SerializeStopsAtTheSinksError) {
  std::string written;
  int pieces = 0;
  const base::Status status = valid().serialize([&](std::string_view piece) -> base::Status {
    if (++pieces == 3) return base::fail("disk full");
    written += piece;
    return base::ok();
  });
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error(), "disk full");
  EXPECT_EQ(written, R"({"code":)");
}

TEST(ImportDiagnosticJson, ReadsObjectAndPositionalFormsStrictly) {
  const PcbImportDiagnostic expected = valid();
  struct Case {
    std::string text;
    std::string error;  // empty: reads as `expected`
  };
  const std::vector<Case> cases = {
      {R"({"message":"route lock omitted","authored_locator":"segments[3]","code":)"
       R"("KICAD_ROUTE_LOCK_OMITTED","outcome":"retained","severity":"warning",)"
       R"("disposition":"recovered","source_kind":"kicad.pcb.segment","layer":null,)"
       R"("owner":null,"source_uuid":null})",
       ""},
      {R"({"code":"KICAD_ROUTE_LOCK_OMITTED","severity":{"warning":null},)"
       R"("disposition":"recovered","outcome":"retained","source_kind":"kicad.pcb.segment",)"
       R"("message":"route lock omitted","authored_locator":"segments[3]"})",
       ""},
      {R"(["KICAD_ROUTE_LOCK_OMITTED","warning","recovered","retained","kicad.pcb.segment",)"
       R"("route lock omitted",null,"segments[3]",null,null])",
       ""},
      {R"(["KICAD_ROUTE_LOCK_OMITTED","warning","recovered","retained","kicad.pcb.segment",)"
       R"("route lock omitted",null,"segments[3]",null])",
       "struct PcbImportDiagnostic with 10 elements"},
      {R"(["KICAD_ROUTE_LOCK_OMITTED","warning","recovered","retained","kicad.pcb.segment",)"
       R"("route lock omitted",null,"segments[3]",null,null,null])",
       "invalid length 11"},
      {R"({"code":"K","severity":"warning","disposition":"recovered","outcome":"retained",)"
       R"("source_kind":"k","message":"m","authored_locator":"l","note":"x"})",
       "unknown field `note`, expected one of `code`, `severity`"},
      {R"({"code":"K","severity":"warning","disposition":"recovered","outcome":"retained",)"
       R"("source_kind":"k","authored_locator":"l"})",
       "missing field `message`"},
      {R"({"code":"K","code":"K"})", "duplicate field `code`"},
      {R"({"code":"K","severity":"fatal","disposition":"recovered","outcome":"retained",)"
       R"("source_kind":"k","message":"m","authored_locator":"l"})",
       "unknown variant `fatal`, expected one of `info`, `warning`, `error`"},
      {R"({"code":7,"severity":"info","disposition":"recovered","outcome":"retained",)"
       R"("source_kind":"k","message":"m","authored_locator":"l"})",
       "code: invalid type"},
  };
  for (const Case& c : cases) {
    auto read = deserialize_import_diagnostic(std::string_view(c.text));
    if (c.error.empty()) {
      ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error();
      EXPECT_EQ(*read, expected) << c.text;
    } else {
      ASSERT_FALSE(read.has_value()) << c.text;
      EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
    }
  }
}

}  // namespace
}  // namespace pcb
