#include <gtest/gtest.h>

#include "base/json_parse.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_bundle/source_bundle.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/source_path.hpp"

namespace kicad {
namespace {

TEST(SourcePath, NormalizesPortableRelativePaths) {
  struct Case {
    const char* path;
    const char* normalized;  // or the issue message
    bool ok;
  };
  const Case cases[] = {
      {"a/b.kicad_sch", "a/b.kicad_sch", true},
      {"a/./x/../b.kicad_sch", "a/b.kicad_sch", true},
      {"a\\\\b\\c", "a/b/c", true},
      {"a//b/", "a/b", true},
      {"", "source path is empty, contains NUL, or exceeds max_path_bytes", false},
      {"/abs", "source paths must be relative portable paths", false},
      {"\\abs", "source paths must be relative portable paths", false},
      {"C:/x.kicad_sch", "source paths must be relative portable paths", false},
      {"a/c:d", "a/c:d", true},
      {"../x", "source path escapes the bundle root", false},
      {"a/../..", "source path escapes the bundle root", false},
      {"./.", "source path resolves to the bundle root", false},
  };
  for (const auto& c : cases) {
    auto normalized = normalize_source_path(c.path, 64);
    if (c.ok) {
      ASSERT_TRUE(normalized) << c.path;
      EXPECT_EQ(*normalized, c.normalized);
    } else {
      ASSERT_FALSE(normalized) << c.path;
      EXPECT_EQ(normalized.error().message, c.normalized);
      EXPECT_EQ(normalized.error().kind, KicadSourceIssueKind::Path);
      EXPECT_EQ(normalized.error().context, c.path);
    }
  }
  EXPECT_FALSE(normalize_source_path("abcd", 3));
  EXPECT_TRUE(normalize_source_path("abc", 3));
  EXPECT_FALSE(normalize_source_path(std::string("a\0b", 3), 64));
}

SourceBundleManifestA0 manifest_of(std::vector<SourceBundleSource> sources,
                                   std::string root = "top.kicad_sch",
                                   std::optional<std::string> project = std::nullopt) {
  return SourceBundleManifestA0{std::move(project),
                                std::move(root),
                                std::string(kSourceBundleManifestSchema),
                                std::move(sources),
                                std::string(kSourceBundleManifestType),
                                std::string(kSourceBundleManifestVersion)};
}

SourceBundleSource source(SourceKind kind, std::string path, std::uint32_t slot,
                          std::size_t bytes) {
  return {kind, std::move(path), slot, std::to_string(bytes)};
}

const SourceBundleLimits kLimits{16, 1000, 10000, 32768};

TEST(SourceBundleManifest, LiteralCheckReportsTheFirstViolation) {
  SourceBundleManifestA0 manifest = manifest_of({});
  EXPECT_FALSE(validate_source_bundle_manifest(manifest));
  manifest.schema = "KICAD_TOBBLE.source_bundle_manifest.a0";
  manifest.type = "x";
  manifest.version = "a1";
  EXPECT_EQ(validate_source_bundle_manifest(manifest)->path, "$.schema");
  manifest = manifest_of({{SourceKind::other, "a", 0, "0"},
                          {SourceKind::other, "b", 1, "12"},
                          {SourceKind::other, "c", 2, "1"},
                          {SourceKind::other, "d", 3, "0000"}});
  const auto violation = validate_source_bundle_manifest(manifest);
  ASSERT_TRUE(violation);
  EXPECT_EQ(violation->to_string(),
            "invalid_uint64 at $.sources[3].source_bytes: source_bytes must be canonical unsigned "
            "64-bit decimal");
  for (const char* bad : {"", "00", "007", "+5", "-0", " 1", "18446744073709551616"}) {
    EXPECT_FALSE(parse_canonical_u64(bad)) << bad;
  }
  EXPECT_EQ(parse_canonical_u64("18446744073709551615"), 18446744073709551615ull);
}

TEST(SourceBundleManifest, FileNameRulesByKind) {
  EXPECT_TRUE(source_path_fits_kind("page.KICAD_WKS", SourceKind::worksheet));
  EXPECT_FALSE(source_path_fits_kind("wks", SourceKind::worksheet));
  EXPECT_TRUE(source_path_fits_kind("fp-lib-table", SourceKind::symbol_table));
  EXPECT_TRUE(source_path_fits_kind("libs/my-sym-lib-table", SourceKind::symbol_table));
  EXPECT_FALSE(source_path_fits_kind("fp-lib-tables", SourceKind::symbol_table));
  EXPECT_TRUE(source_path_fits_kind("anything", SourceKind::other));
}

TEST(SourceBundleManifest, ReadsTheJsonFormStrictly) {
  const auto read = [](std::string_view text) {
    auto value = base::parse_json(text, {});
    EXPECT_TRUE(value) << text;
    return read_source_bundle_manifest(*value);
  };
  const std::string good =
      R"({"project_path":null,"root_schematic_path":"top.kicad_sch",)"
      R"("schema":"kicad_tobble.source_bundle_manifest.a0","sources":[{"kind":"schematic",)"
      R"("path":"top.kicad_sch","slot":0,"source_bytes":"4"}],)"
      R"("type":"kicad_tobble.source_bundle_manifest","version":"a0"})";
  auto manifest = read(good);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_FALSE(manifest->project_path);
  EXPECT_EQ(manifest->sources.at(0).kind, SourceKind::schematic);
  std::string without_project = good;
  without_project.erase(1, std::string(R"("project_path":null,)").size());
  EXPECT_EQ(*read(without_project), *manifest);

  std::string map_kind = good;
  map_kind.replace(map_kind.find(R"("schematic")"), 11, R"({"schematic":null})");
  EXPECT_EQ(read(map_kind)->sources.at(0).kind, SourceKind::schematic);

  auto unknown_kind =
      read(std::string(good).replace(good.find(R"("schematic")"), 11, R"("sheet")"));
  ASSERT_FALSE(unknown_kind);
  EXPECT_EQ(unknown_kind.error(),
            "unknown variant `sheet`, expected one of `project`, `schematic`, `symbol_library`, "
            "`symbol_table`, `worksheet`, `other`");
  EXPECT_EQ(read(std::string(good).replace(good.find(R"("schematic")"), 11, "5")).error(),
            "invalid type: number, expected string or map");
  EXPECT_EQ(read(R"({"root_schematic_path":"a","extra":1})").error(), "unknown field `extra`");
  EXPECT_EQ(read(R"({"version":"a0"})").error(), "missing field `root_schematic_path`");
  EXPECT_FALSE(read(std::string(good).replace(good.find(R"("slot":0)"), 8, R"("slot":-1)")));
  EXPECT_FALSE(
      read(std::string(good).replace(good.find(R"("slot":0)"), 8, R"("slot":4294967296)")));
}

TEST(SourceBundle, ChecksDescriptorsSlotsAndNamedSources) {
  struct Case {
    SourceBundleManifestA0 manifest;
    std::vector<std::string> slots;
    SourceBundleLimits limits;
    const char* message;
    KicadSourceIssueKind kind;
    std::optional<std::string> context;
  };
  const std::string top = "(kicad_sch)";
  const Case cases[] = {
      {manifest_of({}),
       {},
       kLimits,
       "source count is outside the configured bundle limit",
       KicadSourceIssueKind::ResourceLimit,
       std::nullopt},
      {manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 11)}),
       {},
       kLimits,
       "the byte-slot count must exactly equal the source descriptor count",
       KicadSourceIssueKind::Slot,
       std::nullopt},
      {manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 11),
                    source(SourceKind::schematic, "b.kicad_sch", 0, 11)}),
       {top, top},
       kLimits,
       "source slots must be unique and in range",
       KicadSourceIssueKind::Slot,
       "b.kicad_sch"},
      {manifest_of({source(SourceKind::schematic, "top.kicad_sch", 1, 11)}),
       {top},
       kLimits,
       "source slots must be unique and in range",
       KicadSourceIssueKind::Slot,
       "top.kicad_sch"},
      {manifest_of({source(SourceKind::schematic, "a/b.kicad_sch", 0, 11),
                    source(SourceKind::schematic, "a/./x/../b.kicad_sch", 1, 11)},
                   "a/b.kicad_sch"),
       {top, top},
       kLimits,
       "normalized source paths must be unique",
       KicadSourceIssueKind::Path,
       "a/b.kicad_sch"},
      {manifest_of({source(SourceKind::schematic, "C:/x.kicad_sch", 0, 11)}),
       {top},
       kLimits,
       "source paths must be relative portable paths",
       KicadSourceIssueKind::Path,
       "C:/x.kicad_sch"},
      {manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 10)}),
       {top},
       kLimits,
       "source_bytes does not match its byte slot",
       KicadSourceIssueKind::Contract,
       "top.kicad_sch"},
      {manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 11)}),
       {top},
       {16, 10, 10000, 32768},
       "source exceeds max_source_bytes",
       KicadSourceIssueKind::ResourceLimit,
       "top.kicad_sch"},
      {manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 11),
                    source(SourceKind::other, "x", 1, 11)}),
       {top, top},
       {16, 11, 21, 32768},
       "source bundle exceeds max_total_bytes",
       KicadSourceIssueKind::ResourceLimit,
       std::nullopt},
      {manifest_of({source(SourceKind::project, "top.kicad_sch", 0, 11)}),
       {top},
       kLimits,
       "source kind does not match its KiCad filename",
       KicadSourceIssueKind::SourceKind,
       "top.kicad_sch"},
      {manifest_of({source(SourceKind::schematic, "a.kicad_sch", 0, 11)}),
       {top},
       kLimits,
       "manifest entry path is absent from the source inventory",
       KicadSourceIssueKind::MissingSource,
       "top.kicad_sch"},
      {manifest_of({source(SourceKind::symbol_library, "top.kicad_sym", 0, 11)}, "top.kicad_sym"),
       {top},
       kLimits,
       "manifest entry path has the wrong source kind",
       KicadSourceIssueKind::SourceKind,
       "top.kicad_sym"},
      {manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 11)}, "top.kicad_sch", ""),
       {top},
       kLimits,
       "source path is empty, contains NUL, or exceeds max_path_bytes",
       KicadSourceIssueKind::Path,
       ""},
      {manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 11)}, "top.kicad_sch",
                   "p.kicad_pro"),
       {top},
       kLimits,
       "manifest entry path is absent from the source inventory",
       KicadSourceIssueKind::MissingSource,
       "p.kicad_pro"},
  };
  for (const auto& c : cases) {
    auto bundle = validate_source_bundle_inventory(c.manifest, c.slots, c.limits);
    ASSERT_FALSE(bundle) << c.message;
    EXPECT_EQ(bundle.error().message, c.message);
    EXPECT_EQ(bundle.error().kind, c.kind) << c.message;
    EXPECT_EQ(bundle.error().context, c.context) << c.message;
  }
  auto exact = validate_source_bundle_inventory(
      manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 11),
                   source(SourceKind::other, "x", 1, 11)}),
      {top, top}, {16, 11, 22, 32768});
  ASSERT_TRUE(exact) << exact.error().message;
  EXPECT_EQ(exact->total_bytes, 22u);
}

TEST(SourceBundle, EveryProjectSourceMustBeOneJsonObject) {
  const auto check = [](std::string project_bytes) {
    auto bundle = validate_source_bundle_inventory(
        manifest_of({source(SourceKind::schematic, "top.kicad_sch", 0, 3),
                     source(SourceKind::project, "other.kicad_pro", 1, project_bytes.size())}),
        {"(x)", project_bytes}, kLimits);
    return bundle ? std::string("ok") : bundle.error().message;
  };
  EXPECT_EQ(check("{} \n"), "ok");
  EXPECT_EQ(check("  \n"), "KiCad project JSON root must be an object");
  EXPECT_EQ(check("[]"), "KiCad project JSON root must be an object");
  EXPECT_TRUE(check("{}{}").starts_with("invalid trailing KiCad project JSON: trailing characters"))
      << check("{}{}");
  EXPECT_TRUE(check("\u00a0{}").starts_with("invalid KiCad project JSON: ")) << check("\u00a0{}");
  EXPECT_EQ(check("{\"a\xff\"}"), "source is not UTF-8 at byte 3");
  const auto nested = [](int levels) {
    return "{\"a\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_EQ(check(nested(128)), "ok");
  EXPECT_TRUE(check(nested(129)).starts_with("invalid KiCad project JSON: ")) << check(nested(129));
}

SourceBundle sample_bundle(std::optional<std::string> project = std::nullopt,
                           SourceKind sheet_kind = SourceKind::schematic) {
  std::vector<SourceBundleSource> sources = {
      source(SourceKind::schematic, "top.kicad_sch", 0, 3),
      source(sheet_kind, "sub/a.kicad_sch", 1, 3),
      source(SourceKind::symbol_library, "sub/lib.kicad_sym", 2, 3),
      source(SourceKind::project, "p.kicad_pro", 3, 2)};
  auto bundle = validate_source_bundle_inventory(manifest_of(sources, "top.kicad_sch", project),
                                                 {"(t)", "(a)", "(l)", "{}"}, kLimits);
  EXPECT_TRUE(bundle) << bundle.error().message;
  return std::move(*bundle);
}

TEST(SourceBundle, LookupsResolveSheetsRelativeToTheirSchematic) {
  const SourceBundle bundle = sample_bundle();
  EXPECT_EQ((*find_bundle_source(bundle, "./top.kicad_sch"))->path, "top.kicad_sch");
  EXPECT_EQ(*find_bundle_source(bundle, "nope.kicad_sch"), nullptr);
  EXPECT_EQ(find_bundle_source(bundle, "").error().kind, KicadSourceIssueKind::Path);

  auto nested = resolve_sheet_source(bundle, "sub/a.kicad_sch", "sub\\b.kicad_sch", 1024);
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().message, "referenced schematic is absent from the source bundle");
  EXPECT_EQ(nested.error().context, "sub/sub/b.kicad_sch");
  EXPECT_EQ((*resolve_sheet_source(bundle, "sub/a.kicad_sch", "../top.kicad_sch", 1024))->path,
            "top.kicad_sch");
  EXPECT_EQ(
      resolve_sheet_source(bundle, "sub/a.kicad_sch", "../../x.kicad_sch", 1024).error().message,
      "source path escapes the bundle root");
  EXPECT_EQ(resolve_sheet_source(bundle, "sub/a.kicad_sch", "lib.kicad_sym", 1024).error().message,
            "referenced sheet source is not classified as schematic");
  EXPECT_EQ((*resolve_sheet_source(bundle, "top.kicad_sch", "sub/a.kicad_sch", 1024))->path,
            "sub/a.kicad_sch");
}

TEST(SourceBundle, FingerprintCoversPathsKindsBytesAndNamedSources) {
  const auto print = [](const SourceBundle& bundle) {
    return base::digest_hex(fingerprint_source_set_sha256(bundle));
  };
  const std::string plain = print(sample_bundle());
  EXPECT_EQ(plain, print(sample_bundle()));
  EXPECT_NE(plain, print(sample_bundle("p.kicad_pro")));
  EXPECT_NE(plain, print(sample_bundle(std::nullopt, SourceKind::other)));

  // Descriptor order and slots do not matter.
  auto reordered = validate_source_bundle_inventory(
      manifest_of({source(SourceKind::project, "p.kicad_pro", 0, 2),
                   source(SourceKind::symbol_library, "sub/lib.kicad_sym", 1, 3),
                   source(SourceKind::schematic, "sub/a.kicad_sch", 2, 3),
                   source(SourceKind::schematic, "top.kicad_sch", 3, 3)}),
      {"{}", "(l)", "(a)", "(t)"}, kLimits);
  ASSERT_TRUE(reordered);
  EXPECT_EQ(plain, print(*reordered));

  // The digest follows the documented feed exactly.
  base::Sha256 hasher;
  SourceBundle one;
  one.root_schematic_path = "t.kicad_sch";
  one.sources.emplace("t.kicad_sch",
                      SourceBundleEntry{"t.kicad_sch", "(x)", SourceKind::schematic});
  const auto feed = [&](std::string_view bytes) {
    std::string prefix(16, '\0');
    prefix[0] = static_cast<char>(bytes.size());
    hasher.update(prefix);
    hasher.update(bytes);
  };
  feed("t.kicad_sch");
  hasher.update(std::string_view("\0", 1));
  feed(std::string("\x01\0\0\0\0\0\0\0", 8));
  feed("t.kicad_sch");
  feed("schematic");
  feed("(x)");
  EXPECT_EQ(base::digest_hex(hasher.finish()), print(one));
}

}  // namespace
}  // namespace kicad
