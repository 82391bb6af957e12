#include "data_models/transforms/importers/pcb_support/import_companion.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_models/transforms/importers/pcb_support/bounded_cache_writer.hpp"

// The import companion's JSON form, its strict reader, the check of its bounds, and the bounded
// sink its encoders write through.
namespace pcb::companion {
namespace {

using cache::BoundedCacheWriter;
using cache::CacheRefusal;

base::UuidV7 uuid(int n) {
  return *base::parse_uuid_v7("0190a000-0000-7000-8000-00000000000" + std::to_string(n));
}

Companion small_companion() {
  Companion c;
  c.identity = std::string(64, 'a');
  c.canonical_bytes = 12;
  c.canonical_sha256 = std::string(64, 'b');
  c.options.profile = ImportProfile::VizReview;
  c.layers = {{"F.Cu", uuid(1)}};
  c.pads = {{std::nullopt, uuid(2), uuid(3)}, {"p\"1", uuid(2), uuid(4)}};
  c.vias = {{7, std::nullopt, 10, 20, uuid(5)}};
  c.counts.vias = 1;
  c.counts.model_resources = 3;
  c.limitations = {"one\nline"};
  return c;
}

TEST(BoundedCacheWriter, HoldsAtMostItsBoundAndRemembersARefusal) {
  BoundedCacheWriter writer(5);
  EXPECT_EQ(writer.write("abc"), 3u);
  EXPECT_EQ(writer.write("de"), 2u);  // exactly the bound
  auto refused = writer.write("f");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "import cache byte bound exceeded");
  EXPECT_EQ(writer.bytes(), "abcde");
  EXPECT_TRUE(writer.bound_exceeded());
  EXPECT_EQ(writer.write(""), 0u);       // nothing always fits
  EXPECT_TRUE(writer.end_object(true));  // an empty object wrote its "{}" whole
  EXPECT_EQ(writer.bytes(), "abcde");

  BoundedCacheWriter later(3);
  EXPECT_FALSE(later.write("abcd"));
  EXPECT_EQ(later.write("ab"), 2u);  // a smaller write still fits, the refusal stays known
  EXPECT_EQ(cache::refusal_after_failed_write(later, "other"),
            CacheRefusal::rejected("encoded cache artifact exceeds byte bound"));
  EXPECT_EQ(cache::refusal_after_failed_write(BoundedCacheWriter(3), "writer said no"),
            CacheRefusal::failed("writer said no"));
}

TEST(BoundedCacheWriter, ErrorTexts) {
  using cache::ImportCacheError;
  EXPECT_EQ((ImportCacheError{ImportCacheError::Kind::OperationFailed, "why"}.to_string()),
            "PCB import cache operation failed: why");
  EXPECT_EQ((ImportCacheError{ImportCacheError::Kind::OperationFailed, ""}.to_string()),
            "PCB import cache operation failed: ");
  EXPECT_EQ((ImportCacheError{ImportCacheError::Kind::Miss, "gone"}.to_string()),
            "PCB import cache miss: gone");
}

TEST(Companion, WritesEveryMemberCompactlyInDeclarationOrder) {
  const std::string expected =
      R"({"version":1,"identity":")" + std::string(64, 'a') +
      R"(","canonical_bytes":12,"canonical_sha256":")" + std::string(64, 'b') +
      R"(","options":{"profile":"viz-review"},)"
      R"("layers":[{"source_name":"F.Cu","layer_ref":"0190a000-0000-7000-8000-000000000001"}],)"
      R"("pads":[{"source_uuid":null,"component_ref":"0190a000-0000-7000-8000-000000000002",)"
      R"("member_ref":"0190a000-0000-7000-8000-000000000003"},)"
      R"({"source_uuid":"p\"1","component_ref":"0190a000-0000-7000-8000-000000000002",)"
      R"("member_ref":"0190a000-0000-7000-8000-000000000004"}],)"
      R"("vias":[{"source_index":7,"source_uuid":null,"source_start":10,"source_end":20,)"
      R"("member_ref":"0190a000-0000-7000-8000-000000000005"}],)"
      R"("counts":{"routes":0,"vias":1,"pours":0,"pour_fragments":0,"graphics":0,"texts":0,)"
      R"("text_fragments":0,"models":0,"model_resources":3},)"
      R"("limitations":["one\nline"],"diagnostics":[]})";
  EXPECT_EQ(small_companion().serialize(), expected);

  Companion empty;
  empty.identity = "x";
  auto text = empty.serialize();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("layers":[],"pads":[],"vias":[])"), std::string::npos);
  EXPECT_NE(text->find(R"("limitations":[],"diagnostics":[]})"), std::string::npos);
}

TEST(Companion, EncodesUpToItsByteBoundExactly) {
  Companion c;
  c.limitations = {""};
  const std::size_t base_size = c.serialize()->size();
  c.limitations[0].assign(cache::kCompanionByteBound - base_size, 'x');
  auto exact = c.serialize();
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), cache::kCompanionByteBound);
  c.limitations[0].push_back('x');
  EXPECT_EQ(c.serialize().error(),
            CacheRefusal::rejected("encoded cache artifact exceeds byte bound"));
}

TEST(Companion, ReadsBackWhatItWrites) {
  const Companion c = small_companion();
  EXPECT_EQ(Companion::deserialize(*c.serialize()), c);
}

std::string members_with(const std::string& replaced_member, const std::string& value) {
  // The small companion's JSON with one member's value replaced.
  std::string text = *small_companion().serialize();
  const std::string key = "\"" + replaced_member + "\":";
  const std::size_t at = text.find(key) + key.size();
  std::size_t end = at;
  int depth = 0;
  bool in_string = false;
  for (; end < text.size(); ++end) {
    const char ch = text[end];
    if (in_string) {
      if (ch == '\\') ++end;
      if (ch == '"') in_string = false;
      continue;
    }
    if (ch == '"') in_string = true;
    if (ch == '{' || ch == '[') ++depth;
    if (ch == '}' || ch == ']') {
      if (depth == 0) break;
      --depth;
    }
    if (ch == ',' && depth == 0) break;
  }
  return text.substr(0, at) + value + text.substr(end);
}

TEST(Companion, ReaderRefusesEveryShapeFaultWithItsMessage) {
  struct Case {
    std::string name;
    std::string text;
    std::string message;  // the start of the message
  };
  const std::vector<Case> cases = {
      {"empty input", "", "EOF while parsing a value"},
      {"not an object", "\"text\"", "invalid type: string \"text\", expected struct Companion"},
      {"ten positional values",
       R"([1,"a",1,"b",{"profile":"viz"},[],[],[],[0,0,0,0,0,0,0,0,0],[]])",
       "invalid length 10, expected struct Companion with 11 elements"},
      {"twelve positional values",
       R"([1,"a",1,"b",{"profile":"viz"},[],[],[],[0,0,0,0,0,0,0,0,0],[],[],0])",
       "trailing characters"},
      {"missing layers and pads",
       R"({"version":1,"identity":"a","canonical_bytes":1,"canonical_sha256":"b",)"
       R"("options":{"profile":"viz"},"vias":[],"counts":[0,0,0,0,0,0,0,0,0],)"
       R"("limitations":[],"diagnostics":[]})",
       "missing field `layers`"},
      {"unknown layer member",
       members_with(
           "layers",
           R"([{"source_name":"F","layer_ref":"0190a000-0000-7000-8000-000000000001","name":1}])"),
       "unknown field `name`, expected `source_name` or `layer_ref`"},
      {"unknown companion member", members_with("version", R"(1,"extra":2)"),
       "unknown field `extra`, expected one of `version`, `identity`, `canonical_bytes`, "
       "`canonical_sha256`, `options`, `layers`, `pads`, `vias`, `counts`, `limitations`, "
       "`diagnostics`"},
      {"profile twice", members_with("options", R"({"profile":"viz","profile":"viz"})"),
       "duplicate field `profile`"},
      {"version as text", members_with("version", R"("1")"),
       "invalid type: string \"1\", expected u32"},
      {"version beyond 32 bits", members_with("version", "4294967296"),
       "invalid value: integer `4294967296`, expected u32"},
      {"negative size", members_with("canonical_bytes", "-1"),
       "invalid value: integer `-1`, expected u64"},
      {"fractional size", members_with("canonical_bytes", "1.5"),
       "invalid type: floating point `1.5`, expected u64"},
      {"member reference in upper case",
       members_with(
           "vias",
           R"([{"source_index":7,"source_start":1,"source_end":2,"member_ref":"0190A000-0000-7000-8000-000000000005"}])"),
       "expected a lowercase hyphenated RFC UUIDv7"},
      {"member reference not a string",
       members_with("vias",
                    R"([{"source_index":7,"source_start":1,"source_end":2,"member_ref":5}])"),
       "invalid type: integer `5`, expected a lowercase hyphenated UUIDv7"},
      {"list not a list", members_with("limitations", "{}"),
       "invalid type: map, expected a sequence"},
      {"trailing comma in a list", members_with("limitations", R"(["a",])"), "trailing comma"},
      {"unknown profile", members_with("options", R"({"profile":"full"})"),
       "unknown variant `full`, expected one of `canonical-review`, `viz`, `viz-review`"},
      {"counts short", members_with("counts", "[0,0]"),
       "invalid length 2, expected struct Counts with 9 elements"},
      {"bytes after the document", *small_companion().serialize() + " x", "trailing characters"},
      {"nesting too deep", members_with("diagnostics", std::string(200, '[')),
       "recursion limit exceeded"},
      {"located where it is found", "{\n  \"version\": \"1\"}",
       "invalid type: string \"1\", expected u32 at line 2 column 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = Companion::deserialize(c.text);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().starts_with(c.message)) << read.error();
  }
}

TEST(Companion, ReaderAcceptsMembersInAnyOrderAndAbsentSourceIdentifiers) {
  const std::string text =
      R"({"diagnostics":[],"limitations":[],"counts":{"model_resources":0,"models":0,)"
      R"("text_fragments":0,"texts":0,"graphics":0,"pour_fragments":0,"pours":0,"vias":1,)"
      R"("routes":0},"vias":[{"member_ref":"0190a000-0000-7000-8000-000000000005",)"
      R"("source_end":2,"source_start":1,"source_index":0}],)"
      R"("pads":[[null,"0190a000-0000-7000-8000-000000000002",)"
      R"("0190a000-0000-7000-8000-000000000003"]],"layers":[],)"
      R"("options":{"profile":{"viz":null}},"canonical_sha256":"b","canonical_bytes":3,)"
      R"("identity":"a","version":9}  )";
  auto read = Companion::deserialize(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->version, 9u);  // values are not judged by the reader
  EXPECT_EQ(read->options.profile, ImportProfile::Viz);
  ASSERT_EQ(read->vias.size(), 1u);
  EXPECT_FALSE(read->vias[0].source_uuid);
  ASSERT_EQ(read->pads.size(), 1u);
  EXPECT_FALSE(read->pads[0].source_uuid);
}

PcbImportDiagnostic diagnostic(std::string code) {
  PcbImportDiagnostic d;
  d.code = std::move(code);
  d.severity = PcbImportSeverity::Warning;
  d.outcome = PcbImportOutcome::Omitted;
  d.source_kind = "via";
  d.message = "A via was left out.";
  d.authored_locator = "via:1";
  return d;
}

TEST(Companion, CheckNamesTheFirstBoundBroken) {
  struct Case {
    std::string name;
    std::function<void(Companion&)> change;
    std::string message;  // empty: valid
  };
  const std::vector<Case> cases = {
      {"as written", [](Companion&) {}, ""},
      {"version 2 with everything else valid", [](Companion& c) { c.version = 2; },
       "unsupported companion version"},
      {"digest in upper case", [](Companion& c) { c.canonical_sha256[0] = 'B'; },
       "identity is not a lowercase SHA256"},
      {"identity too short", [](Companion& c) { c.identity.pop_back(); },
       "identity is not a lowercase SHA256"},
      {"no board bytes", [](Companion& c) { c.canonical_bytes = 0; },
       "canonical payload exceeds cache bounds"},
      {"board of exactly 256 MiB", [](Companion& c) { c.canonical_bytes = 268'435'456; }, ""},
      {"board one byte over", [](Companion& c) { c.canonical_bytes = 268'435'457; },
       "canonical payload exceeds cache bounds"},
      {"65,537 limitations", [](Companion& c) { c.limitations.resize(65'537); },
       "companion limitations exceed cache bounds"},
      {"a limitation of 8193 bytes",
       [](Companion& c) { c.limitations[0] = std::string(8193, 'x'); },
       "companion limitations exceed cache bounds"},
      {"4097 diagnostics", [](Companion& c) { c.diagnostics.assign(4097, diagnostic("KICAD_A")); },
       "companion diagnostic count exceeds cache bounds"},
      {"a counter above 32,000,000", [](Companion& c) { c.counts.texts = 32'000'001; },
       "companion census exceeds cache bounds"},
      {"a layer name of 4097 bytes",
       [](Companion& c) { c.layers[0].source_name = std::string(4097, 'L'); },
       "invalid Source layer name"},
      {"a pad identifier of 4097 bytes",
       [](Companion& c) { c.pads[0].source_uuid = std::string(4097, 'p'); },
       "Source pad identity exceeds cache bound"},
      {"a via index of 4,000,000", [](Companion& c) { c.vias[0].source_index = 4'000'000; },
       "invalid Source via locator"},
      {"a via ending before it starts", [](Companion& c) { c.vias[0].source_end = 9; },
       "invalid Source via locator"},
      {"normal diagnostics",
       [](Companion& c) {
         c.diagnostics = {diagnostic("KICAD_A"), diagnostic("KICAD_B")};
       },
       ""},
      {"diagnostics out of order",
       [](Companion& c) {
         c.diagnostics = {diagnostic("KICAD_B"), diagnostic("KICAD_A")};
       },
       "companion diagnostics are not normalized"},
      {"a diagnostic twice",
       [](Companion& c) {
         c.diagnostics = {diagnostic("KICAD_A"), diagnostic("KICAD_A")};
       },
       "companion diagnostics are not normalized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Companion companion = small_companion();
    c.change(companion);
    const base::Status checked = validate_companion(companion);
    if (c.message.empty()) {
      EXPECT_TRUE(checked) << checked.error();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), c.message);
    }
  }
}

}  // namespace
}  // namespace pcb::companion
