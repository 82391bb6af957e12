#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/file_ops.hpp"
#include "src/job_observability.hpp"
#include "src/output_publish.hpp"
#include "src/tests/publish_test_support.hpp"

namespace tarn::output_publish {
namespace {

namespace fs = std::filesystem;
using publish_test::FaultyOps;
using publish_test::TempDirTest;
using Strings = std::vector<std::string>;
using Paths = std::vector<fs::path>;

class CommitStagedOutputsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    root_ = dir_ / "out";
  }

  OutputPublicationPlan prepared(std::vector<PlannedOutput> outputs, bool force,
                                 std::vector<fs::path> inputs = {}) {
    auto plan = prepare_output_publication(root_, inputs, std::move(outputs), force);
    EXPECT_TRUE(plan.has_value()) << plan.error();
    return plan.value_or(OutputPublicationPlan{});
  }
  // A plan built by hand, as a caller that skipped preparation would.
  OutputPublicationPlan unchecked(std::vector<PlannedOutput> outputs, bool force,
                                  std::vector<fs::path> inputs = {}) {
    fs::create_directories(root_);
    return OutputPublicationPlan{root_, std::move(inputs), std::move(outputs), force};
  }

  std::map<std::string, std::uint64_t> span_counts() const {
    return recorder_.read_state([](const JobState& state, JobInstant) {
      std::map<std::string, std::uint64_t> counts;
      for (const auto& [name, total] : state.span_totals) counts[name] = total.count;
      return counts;
    });
  }
  // Every file below the output root (staging files included), relative, sorted.
  Strings files_below_root() const {
    Strings names;
    if (!fs::exists(root_)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), root_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
  FaultyOps ops_;
  platform::ScopedFileOps scope_{ops_};
  JobObservability recorder_ = JobObservability::create(
      JobObservability::Options{false, TextSink{}, JobObservability::ClockFunction{}, false});
};

TEST_F(CommitStagedOutputsTest, ExclusiveCommitPublishesEveryOutputInOrder) {
  auto result = commit_staged_outputs(
      recorder_, prepared({{"views/top.svg", "<top/>"}, {"bottom.svg", "<bottom/>"}}, false));
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(*result, (Paths{root_ / "views" / "top.svg", root_ / "bottom.svg"}));
  EXPECT_EQ(read_file(root_ / "views" / "top.svg"), "<top/>");
  EXPECT_EQ(read_file(root_ / "bottom.svg"), "<bottom/>");
  EXPECT_EQ(files_below_root(), (Strings{"bottom.svg", "views/top.svg"}));

  const std::map<std::string, std::uint64_t> expected = {
      {"output.publish.preflight", 1}, {"output.stage.inspect", 4},
      {"output.stage.mkdir", 2},       {"output.stage.open", 2},
      {"output.stage.write", 2},       {"output.stage.sync", 2},
      {"output.stage.close", 2},       {"output.commit.inspect", 2},
      {"output.commit.hard_link", 2},  {"output.stage.unlink", 2},
      {"output.commit.sync", 1},       {"output.artifact.release", 1}};
  EXPECT_EQ(span_counts(), expected);
}

TEST_F(CommitStagedOutputsTest, ReplaceCommitOverwritesWithForce) {
  write_file(root_ / "a.svg", "old");
  auto result = commit_staged_outputs(recorder_, prepared({{"a.svg", "new"}}, true));
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(read_file(root_ / "a.svg"), "new");
  EXPECT_EQ(files_below_root(), Strings{"a.svg"});
  EXPECT_EQ(span_counts().at("output.commit.rename"), 1u);
  EXPECT_FALSE(span_counts().contains("output.stage.unlink"));
}

TEST_F(CommitStagedOutputsTest, StagingNamesUseProcessAndCounterAndAvoidPlannedNames) {
  // Learn the counter's current value from a first commit.
  ASSERT_TRUE(commit_staged_outputs(recorder_, prepared({{"first.svg", "1"}}, false)));
  ASSERT_EQ(ops_.created.size(), 1u);
  const std::string prefix = ".tarnwright-svg-" + std::to_string(::getpid()) + "-";
  const std::string first = ops_.created[0].filename().string();
  ASSERT_TRUE(first.starts_with(prefix)) << first;
  const std::uint64_t next = std::stoull(first.substr(prefix.size())) + 1;

  // An output whose name equals the next staging name (in other letter case) is never staged
  // over: that staging name is skipped.
  const std::string taken =
      ".TARNWRIGHT-SVG-" + std::to_string(::getpid()) + "-" + std::to_string(next) + ".TMP";
  ops_.created.clear();
  auto result = commit_staged_outputs(recorder_, prepared({{taken, "2"}}, false));
  ASSERT_TRUE(result.has_value()) << result.error().message;
  ASSERT_EQ(ops_.created.size(), 1u);
  EXPECT_EQ(ops_.created[0], root_ / (prefix + std::to_string(next + 1) + ".tmp"));
  EXPECT_EQ(read_file(root_ / taken), "2");

  // A file that already has the next staging name is neither written nor removed.
  const fs::path foreign = root_ / (prefix + std::to_string(next + 2) + ".tmp");
  write_file(foreign, "foreign");
  ops_.created.clear();
  ASSERT_TRUE(commit_staged_outputs(recorder_, prepared({{"third.svg", "3"}}, false)));
  EXPECT_EQ(ops_.created, (Paths{foreign, root_ / (prefix + std::to_string(next + 3) + ".tmp")}));
  EXPECT_EQ(read_file(foreign), "foreign");
  EXPECT_EQ(read_file(root_ / "third.svg"), "3");
}

TEST_F(CommitStagedOutputsTest, PreflightRefusesUnsafePlansBeforeStaging) {
  write_file(root_ / "input.kicad_pcb", "(kicad_pcb)");
  const std::string out = root_.string();
  struct Case {
    const char* name;
    std::vector<PlannedOutput> outputs;
    std::vector<fs::path> inputs;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"outputs differ only in case",
       {{"Top.svg", "a"}, {"top.SVG", "b"}},
       {},
       "case-insensitive duplicate output path: " + out + "/top.SVG"},
      {"output collides with an input",
       {{"INPUT.kicad_pcb", "a"}},
       {root_ / "input.kicad_pcb"},
       "output collides with a protected input: " + out + "/INPUT.kicad_pcb"},
      {"output is another output's parent",
       {{"a", "x"}, {"a/b.svg", "y"}},
       {},
       "an output file is also another output's parent: " + out + "/a/b.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ops_.created.clear();
    auto result = commit_staged_outputs(recorder_, unchecked(c.outputs, true, c.inputs));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_TRUE(result.error().committed.empty());
    EXPECT_TRUE(ops_.created.empty());
    EXPECT_EQ(files_below_root(), Strings{"input.kicad_pcb"});
  }
  EXPECT_EQ(span_counts().at("output.stage.cleanup"), 3u);
}

TEST_F(CommitStagedOutputsTest, OutputAppearingAfterPreparationIsNeverOverwritten) {
  // Before staging: the first inspection catches it.
  auto plan = prepared({{"a.svg", "new"}}, false);
  write_file(root_ / "a.svg", "theirs");
  auto early = commit_staged_outputs(recorder_, std::move(plan));
  ASSERT_FALSE(early.has_value());
  EXPECT_EQ(early.error().message,
            "output already exists; replacement requires --force: " + (root_ / "a.svg").string());

  // While staging: the inspection before the commit catches it, and nothing is left behind.
  fs::remove(root_ / "a.svg");
  ops_.before_create = [&](const fs::path&) { write_file(root_ / "b.svg", "theirs"); };
  auto late = commit_staged_outputs(recorder_, prepared({{"a.svg", "1"}, {"b.svg", "2"}}, false));
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().message,
            "output already exists; replacement requires --force: " + (root_ / "b.svg").string());
  EXPECT_EQ(read_file(root_ / "b.svg"), "theirs");
  EXPECT_EQ(files_below_root(), Strings{"b.svg"});

  // After the last check: the hard link itself refuses to replace.
  ops_.before_create = nullptr;
  struct LateWriter : FaultyOps {
    fs::path victim;
    platform::OsResult<void> hard_link(const fs::path& existing, const fs::path& name) override {
      std::ofstream(victim) << "theirs";
      return FaultyOps::hard_link(existing, name);
    }
  } late_writer;
  late_writer.victim = root_ / "c.svg";
  platform::ScopedFileOps scope(late_writer);
  auto last = commit_staged_outputs(recorder_, prepared({{"c.svg", "mine"}}, false));
  ASSERT_FALSE(last.has_value());
  EXPECT_EQ(last.error().message,
            "cannot publish " + (root_ / "c.svg").string() + ": File exists (os error 17)");
  EXPECT_EQ(read_file(root_ / "c.svg"), "theirs");
  EXPECT_EQ(files_below_root(), (Strings{"b.svg", "c.svg"}));
}

TEST_F(CommitStagedOutputsTest, SecondRenameFailureKeepsFirstAndRemovesTheRest) {
  ops_.rename_error = EXDEV;
  ops_.rename_error_from_call = 2;
  auto result = commit_staged_outputs(
      recorder_, prepared({{"1.svg", "one"}, {"2.svg", "two"}, {"3.svg", "three"}}, true));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "cannot publish " + (root_ / "2.svg").string() +
                                        ": Invalid cross-device link (os error 18)");
  EXPECT_EQ(result.error().committed, Paths{root_ / "1.svg"});
  EXPECT_TRUE(result.error().cleanup_failures.empty());
  EXPECT_EQ(files_below_root(), Strings{"1.svg"});
  EXPECT_EQ(read_file(root_ / "1.svg"), "one");
}

TEST_F(CommitStagedOutputsTest, StagingFailuresRemoveEveryStagingFile) {
  struct Case {
    const char* name;
    void (*arm)(FaultyOps&);
    std::string message;
  };
  const std::vector<Case> cases = {
      {"second staging file cannot be created",
       [](FaultyOps& o) {
         o.create_error = EACCES;
         o.create_error_from_call = 2;
       },
       "cannot create SVG staging file: Permission denied (os error 13)"},
      {"every staging name is taken", [](FaultyOps& o) { o.create_error = EEXIST; },
       "cannot reserve a unique SVG staging file"},
      {"write accepts no byte", [](FaultyOps& o) { o.write_accepts_nothing = true; },
       "cannot write and sync SVG staging file: failed to write whole buffer"},
      {"flush fails", [](FaultyOps& o) { o.sync_error = ENOSPC; },
       "cannot write and sync SVG staging file: No space left on device (os error 28)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultyOps faulty;
    c.arm(faulty);
    platform::ScopedFileOps scope(faulty);
    auto result =
        commit_staged_outputs(recorder_, prepared({{"a.svg", "A"}, {"sub/b.svg", "B"}}, false));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_TRUE(result.error().committed.empty());
    EXPECT_TRUE(result.error().cleanup_failures.empty());
    EXPECT_EQ(files_below_root(), Strings{});
  }
}

TEST_F(CommitStagedOutputsTest, DirectoryThatCannotBeCreated) {
  struct NoMkdir : FaultyOps {
    platform::OsResult<void> create_directories(const fs::path&) override {
      return std::unexpected(platform::OsError{EROFS});
    }
  } no_mkdir;
  platform::ScopedFileOps scope(no_mkdir);
  auto result = commit_staged_outputs(recorder_, prepared({{"sub/a.svg", "A"}}, false));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "cannot create output parent " + (root_ / "sub").string() +
                                        ": Read-only file system (os error 30)");
}

TEST_F(CommitStagedOutputsTest, EveryFolderIsSyncedOnceAfterItsOutputsAreInstalled) {
  const std::string root = root_.string();
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "replace" : "exclusive");
    fs::remove_all(root_);
    ops_.events.clear();
    auto result = commit_staged_outputs(
        recorder_, prepared({{"a.svg", "A"}, {"sub/b.svg", "B"}, {"c.svg", "C"}}, force));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // The new folders' own entries are synced as they are made, the installs afterwards.
    EXPECT_EQ(ops_.events,
              (Strings{"sync " + dir_.string(), "sync " + root, "install " + root + "/a.svg",
                       "install " + root + "/sub/b.svg", "install " + root + "/c.svg",
                       "sync " + root, "sync " + root + "/sub"}));
  }
}

TEST_F(CommitStagedOutputsTest, FolderSyncFailureNamesTheFolderAndWhatWasPublished) {
  const std::string io_error = ": Input/output error (os error 5)";
  fs::create_directories(root_ / "sub");

  // After every output is in place.
  ops_.folder_sync_error = EIO;
  auto all_installed =
      commit_staged_outputs(recorder_, prepared({{"a.svg", "A"}, {"sub/b.svg", "B"}}, false));
  ASSERT_FALSE(all_installed.has_value());
  EXPECT_EQ(all_installed.error().message, "cannot sync output folder " + root_.string() +
                                               io_error + "; cannot sync output folder " +
                                               (root_ / "sub").string() + io_error);
  EXPECT_EQ(all_installed.error().committed, (Paths{root_ / "a.svg", root_ / "sub" / "b.svg"}));
  EXPECT_EQ(files_below_root(), (Strings{"a.svg", "sub/b.svg"}));

  // After a later install failed: the outputs already installed are still synced.
  ops_.rename_error = EXDEV;
  ops_.rename_error_from_call = 2;
  auto aborted =
      commit_staged_outputs(recorder_, prepared({{"1.svg", "one"}, {"2.svg", "two"}}, true));
  ASSERT_FALSE(aborted.has_value());
  EXPECT_EQ(aborted.error().message, "cannot publish " + (root_ / "2.svg").string() +
                                         ": Invalid cross-device link (os error 18)"
                                         "; cannot sync output folder " +
                                         root_.string() + io_error);
  EXPECT_EQ(aborted.error().committed, Paths{root_ / "1.svg"});
  EXPECT_EQ(ops_.events.back(), "sync " + root_.string());
}

TEST_F(CommitStagedOutputsTest, ExclusiveUnlinkFailureStillPublishesAndReportsCleanup) {
  ops_.remove_error = EBUSY;
  auto result = commit_staged_outputs(recorder_, prepared({{"a.svg", "A"}}, false));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "output committed, but staging cleanup failed: Device or resource busy (os error 16)");
  EXPECT_EQ(result.error().committed, Paths{root_ / "a.svg"});
  ASSERT_EQ(result.error().cleanup_failures.size(), 1u);
  EXPECT_EQ(result.error().cleanup_failures[0], "cannot remove owned staging file " +
                                                    ops_.created.at(0).string() +
                                                    ": Device or resource busy (os error 16)");
  EXPECT_EQ(read_file(root_ / "a.svg"), "A");
}

}  // namespace
}  // namespace tarn::output_publish
