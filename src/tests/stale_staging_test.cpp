#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/job_observability.hpp"
#include "src/output_publish.hpp"
#include "src/tests/publish_test_support.hpp"

namespace tarn::output_publish {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;
using Strings = std::vector<std::string>;

TEST(StagingNameProcessId, AcceptsOnlyTheExactShapesThisProgramWrites) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> pid;
  };
  const Case cases[] = {
      {".tarnwright-svg-4321-0.tmp", 4321},
      {".tarnwright-svg-4321-18446744073709551615.tmp", 4321},
      {".tarnwright-4321-1700000000123456789-7.tmp", 4321},
      {".tarnwright-4321-0-0.tmp", 4321},
      {".tarnwright-4294967295-1-2.tmp", 4294967295u},
      // Not ours: other text around the name, other letter case.
      {".tarnwright-svg-4321-0.tmp.bak", std::nullopt},
      {"x.tarnwright-svg-4321-0.tmp", std::nullopt},
      {"tarnwright-svg-4321-0.tmp", std::nullopt},
      {".TARNWRIGHT-svg-4321-0.tmp", std::nullopt},
      {".tarnwright-svg-4321-0.TMP", std::nullopt},
      // Numbers as this program never writes them.
      {".tarnwright-svg-04321-0.tmp", std::nullopt},
      {".tarnwright-svg-4321-00.tmp", std::nullopt},
      {".tarnwright-svg-0-0.tmp", std::nullopt},
      {".tarnwright-svg-+4321-0.tmp", std::nullopt},
      {".tarnwright-svg- 4321-0.tmp", std::nullopt},
      {".tarnwright-svg-4321-0x1.tmp", std::nullopt},
      {".tarnwright-4321--5-0.tmp", std::nullopt},
      {".tarnwright-svg-\xEF\xBC\x94\xEF\xBC\x93-0.tmp", std::nullopt},  // full-width digits
      {".tarnwright-svg-4294967296-0.tmp", std::nullopt},
      {".tarnwright-4321-9223372036854775808-0.tmp", std::nullopt},
      {".tarnwright-svg-4321-18446744073709551616.tmp", std::nullopt},
      // Missing or extra parts.
      {".tarnwright-svg-4321-.tmp", std::nullopt},
      {".tarnwright-svg--0.tmp", std::nullopt},
      {".tarnwright-svg-4321.tmp", std::nullopt},
      {".tarnwright-svg-.tmp", std::nullopt},
      {".tarnwright-.tmp", std::nullopt},
      {".tarnwright-svg-4321-0-1.tmp", std::nullopt},
      {".tarnwright-svg-4321-1700000000123456789-7.tmp", std::nullopt},
      {".tarnwright-4321-5.tmp", std::nullopt},
      {".tarnwright-4321-1-2-3.tmp", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(staging_name_process_id(c.name), c.pid) << c.name;
  }
}

// A process identifier that no process has any more: a child that exited and was waited for.
std::uint32_t gone_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<std::uint32_t>(child);
}

class StaleStagingTest : public TempDirTest {
 protected:
  enum class Kind { file, directory, link };
  struct Entry {
    std::string name;
    Kind kind;
    bool stale;  // expected to be removed
  };

  // Leftovers of every sort beside a user's own file.
  std::vector<Entry> leftovers() const {
    const std::string dead = std::to_string(gone_process_id());
    const std::string self = std::to_string(::getpid());
    const std::string live = std::to_string(::getppid());
    return {
        {".tarnwright-svg-" + dead + "-0.tmp", Kind::file, true},
        {".tarnwright-" + dead + "-1700000000123456789-3.tmp", Kind::file, true},
        {".tarnwright-svg-" + self + "-900.tmp", Kind::file, false},
        {".tarnwright-svg-" + live + "-0.tmp", Kind::file, false},
        {".tarnwright-" + live + "-1700000000123456789-0.tmp", Kind::file, false},
        {".tarnwright-svg-" + dead + "-1.tmp.bak", Kind::file, false},
        {".tarnwright-svg-0" + dead + "-2.tmp", Kind::file, false},
        {".Tarnwright-svg-" + dead + "-3.tmp", Kind::file, false},
        {".tarnwright-" + dead + "-4.tmp", Kind::file, false},
        {".tarnwright-svg-" + dead + "-5.tmp", Kind::directory, false},
        {".tarnwright-svg-" + dead + "-6.tmp", Kind::link, false},
        {"report.svg", Kind::file, false},
    };
  }
  void place(const fs::path& folder, const std::vector<Entry>& entries) {
    fs::create_directories(folder);
    for (const Entry& e : entries) {
      switch (e.kind) {
        case Kind::file:
          write_file(folder / e.name, "leftover");
          break;
        case Kind::directory:
          fs::create_directory(folder / e.name);
          break;
        case Kind::link:
          fs::create_symlink("report.svg", folder / e.name);
          break;
      }
    }
  }
  static Strings kept(const std::vector<Entry>& entries) {
    Strings names;
    for (const Entry& e : entries) {
      if (!e.stale) names.push_back(e.name);
    }
    return names;
  }
  static Strings all(const std::vector<Entry>& entries) {
    Strings names;
    for (const Entry& e : entries) names.push_back(e.name);
    return names;
  }
};

TEST_F(StaleStagingTest, PublishingIntoAFolderRemovesOnlyLeftoversOfGoneProcesses) {
  JobObservability recorder = JobObservability::create(
      JobObservability::Options{false, TextSink{}, JobObservability::ClockFunction{}, false});
  const fs::path root = dir_ / "out";
  const auto entries = leftovers();
  // A folder the publication does not stage in is left alone.
  place(dir_, {entries[0]});
  place(root, entries);
  place(root / "sub", entries);

  struct Folder {
    fs::path path;
    bool swept;
    Strings published;
  };
  struct Publication {
    const char* name;
    std::function<void()> run;
    std::vector<Folder> folders;
  };
  const std::vector<Publication> publications = {
      {"single output",
       [&] { ASSERT_TRUE(publish_single_output(root / "board.json", "{}", false)); },
       {{root, true, {"board.json"}}, {root / "sub", false, {}}}},
      {"plan commit",
       [&] {
         auto plan =
             prepare_output_publication(root, {}, {{"a.svg", "A"}, {"sub/b.svg", "B"}}, false);
         ASSERT_TRUE(plan.has_value()) << plan.error();
         auto committed = commit_staged_outputs(recorder, std::move(*plan));
         ASSERT_TRUE(committed.has_value()) << committed.error().message;
       },
       {{root, true, {"a.svg"}}, {root / "sub", true, {"b.svg"}}}},
  };
  for (const Publication& p : publications) {
    SCOPED_TRACE(p.name);
    fs::remove_all(root);
    place(root, entries);
    place(root / "sub", entries);
    p.run();
    for (const Folder& folder : p.folders) {
      SCOPED_TRACE(folder.path.string());
      Strings expected = folder.swept ? kept(entries) : all(entries);
      expected.insert(expected.end(), folder.published.begin(), folder.published.end());
      std::sort(expected.begin(), expected.end());
      Strings found = listing(folder.path);
      std::erase(found, "sub");
      EXPECT_EQ(found, expected);
    }
    EXPECT_EQ(read_file(root / "report.svg"), "leftover");
  }
  EXPECT_TRUE(fs::exists(dir_ / entries[0].name));
}

}  // namespace
}  // namespace tarn::output_publish
