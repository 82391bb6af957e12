#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_ops.hpp"
#include "src/fs_paths.hpp"
#include "src/output_publish.hpp"
#include "src/tests/publish_test_support.hpp"

namespace tarn::output_publish {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;

struct PathCase {
  std::string input;
  std::string expected;  // the normalised path, or the message
  bool ok;
};

TEST(CheckOutputPathWindowsSafe, NormalisesOrRefusesConfiguredNames) {
  const std::vector<PathCase> cases = {
      {"a\\b.svg", "a/b.svg", true},
      {"a/b.svg", "a/b.svg", true},
      {"./a//b.svg", "a/b.svg", true},
      {"./a//x/../b.svg", "a/b.svg", true},
      {"a/../b.svg", "b.svg", true},
      {"x .svg", "x .svg", true},
      {"console.svg", "console.svg", true},
      {"com10.svg", "com10.svg", true},
      {"COM0.svg", "COM0.svg", true},
      {"lpt.svg", "lpt.svg", true},
      {"caf\u00E9/\u56F3\u9762.svg", "caf\u00E9/\u56F3\u9762.svg", true},
      {"\u00A0nbsp.svg", "\u00A0nbsp.svg", true},
      {"../b.svg", "configured output path escapes its output root", false},
      {"a/../../b.svg", "configured output path escapes its output root", false},
      {"a/..", "configured output path must name a file", false},
      {"a/", "configured output path must name a file", false},
      {"a/.", "configured output path must name a file", false},
      {".", "configured output path must name a file", false},
      {"", "configured output path must be relative and name a file", false},
      {"/x.svg", "configured output path must be relative and name a file", false},
      {"\\x.svg", "configured output path must be relative and name a file", false},
      {"C:x.svg", "Windows-unsafe output path component: C:x.svg", false},
      {"C:/x.svg", "Windows-unsafe output path component: C:", false},
      {"a./b.svg", "Windows-unsafe output path component: a.", false},
      {"b.svg ", "Windows-unsafe output path component: b.svg ", false},
      {"a?.svg", "Windows-unsafe output path component: a?.svg", false},
      {"a*|.svg", "Windows-unsafe output path component: a*|.svg", false},
      {"tab\t.svg", "Windows-unsafe output path component: tab\t.svg", false},
      {"del\x7F.svg", "Windows-unsafe output path component: del\x7F.svg", false},
      {"c1\u0085.svg", "Windows-unsafe output path component: c1\u0085.svg", false},
      // Refused where met, even though a later ".." would drop it.
      {"bad:/../b.svg", "Windows-unsafe output path component: bad:", false},
      {"con.txt", "reserved Windows output path component: con.txt", false},
      {"Nul .svg", "reserved Windows output path component: Nul .svg", false},
      {"CON .svg", "reserved Windows output path component: CON .svg", false},
      {"lpt1", "reserved Windows output path component: lpt1", false},
      {"dir/aux.tar.gz", "reserved Windows output path component: aux.tar.gz", false},
      {"com\u00B9.svg", "reserved Windows output path component: com\u00B9.svg", false},
      {"conin$.svg", "reserved Windows output path component: conin$.svg", false},
      {"prn/x.svg", "reserved Windows output path component: prn", false},
      {"bad\xFF.svg", "configured output path must be valid Unicode", false},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE("input: " + c.input);
    auto result = check_output_path_windows_safe(c.input);
    if (c.ok) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(result->native(), c.expected);
    } else {
      ASSERT_FALSE(result.has_value()) << result->native();
      EXPECT_EQ(result.error(), c.expected);
    }
  }
}

TEST(PublicationPathKey, UsesFullUnicodeUpperCaseAndForwardSlashes) {
  EXPECT_EQ(publication_path_key("a\\Stra\u00DFe.svg").value(), "A/STRASSE.SVG");
  EXPECT_EQ(publication_path_key("\uFB01le").value(), "FILE");                // ligature fi
  EXPECT_EQ(publication_path_key("x\u00B2\u00B9").value(), "X\u00B2\u00B9");  // caseless kept
  EXPECT_EQ(publication_path_key("\u00E9t\u00E9").value(), "\u00C9T\u00C9");
  EXPECT_EQ(publication_path_key("\u0131i").value(), "II");  // no Turkish rules
  EXPECT_EQ(publication_path_key("a\xC3").error(), "publication paths must be valid Unicode");
  EXPECT_EQ(publication_path_key("\xED\xA0\x80").error(),  // encoded surrogate
            "publication paths must be valid Unicode");
}

TEST(FsPaths, JoinAndParentFollowPlatformRules) {
  EXPECT_EQ(fs_paths::join("/out", "a/b.svg").native(), "/out/a/b.svg");
  EXPECT_EQ(fs_paths::join("/out/", "b.svg").native(), "/out/b.svg");
  EXPECT_EQ(fs_paths::join("/out", "/abs.svg").native(), "/abs.svg");
  EXPECT_EQ(fs_paths::join("", "b.svg").native(), "b.svg");
  EXPECT_EQ(fs_paths::parent("/out/b.svg")->native(), "/out");
  EXPECT_EQ(fs_paths::parent("/b.svg")->native(), "/");
  EXPECT_EQ(fs_paths::parent("b.svg")->native(), "");
  EXPECT_EQ(fs_paths::parent("/out/sub/")->native(), "/out");
  EXPECT_FALSE(fs_paths::parent("/").has_value());
  EXPECT_FALSE(fs_paths::parent("").has_value());
  EXPECT_EQ(fs_paths::display("ok\xFF.svg"), "ok\uFFFD.svg");
}

class PreparePublicationTest : public TempDirTest {
 protected:
  static std::vector<PlannedOutput> outputs(std::vector<std::string> names) {
    std::vector<PlannedOutput> planned;
    for (std::string& name : names) planned.push_back({std::move(name), "<svg/>"});
    return planned;
  }
  base::Result<OutputPublicationPlan> prepare(std::vector<std::string> names, bool force = false,
                                              std::vector<fs::path> inputs = {}) {
    return prepare_output_publication(dir_ / "out", inputs, outputs(std::move(names)), force);
  }
};

TEST_F(PreparePublicationTest, ResolvesMissingRootBelowCanonicalAncestor) {
  fs::create_directories(dir_ / "real" / "have");
  fs::create_directory_symlink(dir_ / "real", dir_ / "alias");
  auto plan =
      prepare_output_publication(dir_ / "alias" / "have" / "." / "x" / ".." / "new" / "deeper", {},
                                 outputs({"./a//b.svg", "c.svg"}), false);
  ASSERT_TRUE(plan.has_value()) << plan.error();
  // A link above the deepest existing directory is resolved by canonicalisation; the missing
  // names are appended as given.
  EXPECT_EQ(plan->output_root, dir_ / "real" / "have" / "new" / "deeper");
  ASSERT_EQ(plan->outputs.size(), 2u);
  EXPECT_EQ(plan->outputs[0].relative_path, fs::path("a/b.svg"));
  EXPECT_EQ(plan->outputs[0].content, "<svg/>");
  EXPECT_EQ(plan->outputs[1].relative_path, fs::path("c.svg"));
  EXPECT_FALSE(fs::exists(dir_ / "real" / "have" / "new"));  // nothing is created while preparing
}

TEST_F(PreparePublicationTest, RefusesRootsThatAreNotPlainDirectories) {
  write_file(dir_ / "file", "x");
  fs::create_directory(dir_ / "real");
  fs::create_directory_symlink(dir_ / "real", dir_ / "link");

  auto below_file =
      prepare_output_publication(dir_ / "file" / "sub", {}, outputs({"a.svg"}), false);
  EXPECT_EQ(below_file.error(),
            "output parent must be a regular directory: " + (dir_ / "file").string());
  auto link_itself = prepare_output_publication(dir_ / "link", {}, outputs({"a.svg"}), false);
  EXPECT_EQ(link_itself.error(),
            "output parent must be a regular directory: " + (dir_ / "link").string());
  auto escaping = prepare_output_publication("/../x", {}, outputs({"a.svg"}), false);
  EXPECT_EQ(escaping.error(), "output root escapes the filesystem root");
}

TEST_F(PreparePublicationTest, RefusesEmptyPlansContentAndUnsafeNames) {
  EXPECT_EQ(prepare({}).error(), "SVG publication requires at least one selected output");
  auto empty_content = prepare_output_publication(dir_, {}, {{"a.svg", ""}}, false);
  EXPECT_EQ(empty_content.error(), "refusing to publish an empty SVG artifact");
  EXPECT_EQ(prepare({"ok.svg", "nul.svg"}).error(),
            "reserved Windows output path component: nul.svg");
  EXPECT_EQ(prepare({"../up.svg"}).error(), "configured output path escapes its output root");
}

TEST_F(PreparePublicationTest, RefusesOutputsCollidingWithEachOther) {
  const std::string out = (dir_ / "out").string();
  EXPECT_EQ(prepare({"Top.svg", "top.SVG"}).error(),
            "case-insensitive duplicate output path: " + out + "/top.SVG");
  EXPECT_EQ(prepare({"stra\u00DFe.svg", "STRASSE.svg"}).error(),
            "case-insensitive duplicate output path: " + out + "/STRASSE.svg");
  EXPECT_EQ(prepare({"x/a.svg", "y/../x/A.svg"}).error(),
            "case-insensitive duplicate output path: " + out + "/x/A.svg");
  EXPECT_EQ(prepare({"a", "a/b.svg"}).error(),
            "an output file is also another output's parent: " + out + "/a/b.svg");
  EXPECT_EQ(prepare({"A/b/c.svg", "a/B"}).error(),
            "an output file is also another output's parent: " + out + "/a/B");
  EXPECT_TRUE(prepare({"ab.svg", "a/b.svg", "a.svg"}).has_value());
}

TEST_F(PreparePublicationTest, ExistingDestinationsNeedForceAndMustBePlainFiles) {
  write_file(dir_ / "out" / "old.svg", "old");
  EXPECT_EQ(prepare({"old.svg"}).error(), "output already exists; replacement requires --force: " +
                                              (dir_ / "out" / "old.svg").string());
  EXPECT_TRUE(prepare({"old.svg"}, true).has_value());

  fs::create_directory(dir_ / "out" / "dir.svg");
  fs::create_symlink(dir_ / "out" / "old.svg", dir_ / "out" / "link.svg");
  fs::create_symlink(dir_ / "nowhere", dir_ / "out" / "dangling.svg");
  for (const char* name : {"dir.svg", "link.svg", "dangling.svg"}) {
    EXPECT_EQ(prepare({name}, true).error(),
              "output destination must be a regular file: " + (dir_ / "out" / name).string());
  }
}

TEST_F(PreparePublicationTest, RefusesLinksAndFilesOnTheWayToAnOutput) {
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directories(dir_ / "out" / "real");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "out" / "sub");
  write_file(dir_ / "out" / "plain", "x");
  EXPECT_EQ(prepare({"sub/x/y.svg"}).error(),
            "output parent must be a regular directory: " + (dir_ / "out" / "sub").string());
  EXPECT_EQ(prepare({"plain/y.svg"}).error(),
            "output parent must be a regular directory: " + (dir_ / "out" / "plain").string());
  EXPECT_TRUE(prepare({"real/new/y.svg"}).has_value());
}

TEST_F(PreparePublicationTest, NeverTargetsAProtectedInput) {
  write_file(dir_ / "out" / "board.kicad_pcb", "(kicad_pcb)");
  fs::create_directory_symlink(dir_ / "out", dir_ / "via");
  const fs::path input_spelling = dir_ / "via" / "." / "board.kicad_pcb";
  const std::string message = "output collides with a protected input: ";
  // The same file, given in the same or another letter case, with or without --force.
  EXPECT_EQ(prepare({"board.kicad_pcb"}, true, {input_spelling}).error(),
            message + (dir_ / "out" / "board.kicad_pcb").string());
  EXPECT_EQ(prepare({"BOARD.kicad_pcb"}, false, {input_spelling}).error(),
            message + (dir_ / "out" / "BOARD.kicad_pcb").string());
  EXPECT_TRUE(prepare({"board.svg"}, false, {input_spelling}).has_value());

  EXPECT_EQ(prepare({"a.svg"}, false, {dir_ / "missing.kicad_pcb"}).error(),
            "cannot resolve protected input " + (dir_ / "missing.kicad_pcb").string() +
                ": No such file or directory (os error 2)");
}

TEST_F(PreparePublicationTest, DestinationMustLieBelowTheRoot) {
  OutputPublicationPlan plan;
  plan.output_root = dir_ / "out";
  EXPECT_EQ(check_output_destination(plan, dir_ / "other" / "a.svg", false).error(),
            "prefix not found");
  EXPECT_EQ(check_output_destination(plan, dir_ / "outside.svg", false).error(),
            "prefix not found");
  EXPECT_EQ(check_output_destination(plan, "/", false).error(), "output must have a parent");
  EXPECT_TRUE(check_output_destination(plan, dir_ / "out" / "a" / "b.svg", false).has_value());
}

TEST_F(PreparePublicationTest, ReportsInspectionFailuresWithSystemText) {
  struct DeniedInspection : platform::FileOps {
    fs::path denied;
    platform::OsResult<platform::EntryInfo> inspect_no_follow(const fs::path& path) override {
      if (path == denied) return std::unexpected(platform::OsError{EACCES});
      return FileOps::inspect_no_follow(path);
    }
  } ops;
  platform::ScopedFileOps scope(ops);

  fs::create_directories(dir_ / "out" / "sub");
  ops.denied = dir_ / "out" / "sub";
  EXPECT_EQ(prepare({"sub/a.svg"}).error(), "cannot inspect output parent " + ops.denied.string() +
                                                ": Permission denied (os error 13)");
  ops.denied = dir_ / "out" / "a.svg";
  EXPECT_EQ(prepare({"a.svg"}).error(),
            "cannot inspect output " + ops.denied.string() + ": Permission denied (os error 13)");
  ops.denied = dir_ / "out";
  EXPECT_EQ(prepare({"a.svg"}).error(), "cannot inspect output root " + ops.denied.string() +
                                            ": Permission denied (os error 13)");
}

}  // namespace
}  // namespace tarn::output_publish
