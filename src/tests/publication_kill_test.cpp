// A publishing child is killed at random moments. Whatever the moment, each destination holds
// its old content or its complete new content, and the next publication in the same folders
// leaves no staging file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "src/job_observability.hpp"
#include "src/output_publish.hpp"
#include "src/tests/publish_test_support.hpp"

namespace tarn::output_publish {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;

constexpr int kKills = 50;
// Large enough that writing and syncing it spans a window a kill can land in.
constexpr std::size_t kContentSize = 64 * 1024;

struct Mode {
  const char* name;
  bool plan;     // a staged plan commit, else a single-output publication
  bool replace;  // replace existing files, else publish exclusively (destinations start absent)
  std::vector<std::string> outputs;  // relative to the run's root, in commit order
};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

std::string new_content(const std::string& output) {
  std::string content = "new " + output + "\n";
  content.resize(kContentSize, static_cast<char>('a' + output.size() % 26));
  return content;
}
std::string old_content(const std::string& output) { return "old " + output + "\n"; }

// Publishes `outputs` below `root` the way `mode` says; true on success.
bool publish(const Mode& mode, const fs::path& root, const std::vector<std::string>& outputs) {
  if (!mode.plan) {
    return publish_single_output(root / outputs.front(), new_content(outputs.front()), mode.replace)
        .has_value();
  }
  std::vector<PlannedOutput> planned;
  for (const std::string& output : outputs) planned.push_back({output, new_content(output)});
  auto plan = prepare_output_publication(root, {}, std::move(planned), mode.replace);
  if (!plan) return false;
  JobObservability recorder = JobObservability::create(
      JobObservability::Options{false, TextSink{}, JobObservability::ClockFunction{}, false});
  return commit_staged_outputs(recorder, std::move(*plan)).has_value();
}

// Names of staging files below `root`, in every folder.
std::vector<std::string> staging_files(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().starts_with(".tarnwright-")) {
      found.push_back(fs::relative(entry.path(), root).string());
    }
  }
  return found;
}

class PublicationKillTest : public TempDirTest, public ::testing::WithParamInterface<Mode> {
 protected:
  void prepare_run(const fs::path& root) {
    const Mode& mode = GetParam();
    fs::create_directories(root);
    for (const std::string& output : mode.outputs) {
      if (mode.replace) write_file(root / output, old_content(output));
    }
  }

  // Forks a child that publishes into `root` and kills it `delay` after it starts; gives
  // whether the kill came before the child finished.
  bool publish_in_child_and_kill(const fs::path& root, std::chrono::microseconds delay) {
    int ready[2];
    if (::pipe(ready) != 0) {
      ADD_FAILURE() << "pipe";
      return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      const char go = 1;
      (void)!::write(ready[1], &go, 1);
      ::_exit(publish(GetParam(), root, GetParam().outputs) ? 0 : 1);
    }
    ::close(ready[1]);
    if (child < 0) {
      ::close(ready[0]);
      ADD_FAILURE() << "fork";
      return false;
    }
    char go = 0;
    (void)!::read(ready[0], &go, 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's own publication failed";
      return false;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return true;
  }

  // Each destination is old (or absent, when it was) or completely new, and outputs become new
  // in commit order.
  void expect_old_or_new(const fs::path& root) {
    const Mode& mode = GetParam();
    bool earlier_all_new = true;
    for (const std::string& output : mode.outputs) {
      SCOPED_TRACE(output);
      const fs::path destination = root / output;
      std::optional<std::string> found;
      if (fs::exists(destination)) found = read_file(destination);
      const std::optional<std::string> before =
          mode.replace ? std::optional(old_content(output)) : std::nullopt;
      const bool is_new = found == new_content(output);
      EXPECT_TRUE(is_new || found == before)
          << (found ? "torn: " + std::to_string(found->size()) + " bytes" : "missing");
      if (is_new) {
        EXPECT_TRUE(earlier_all_new) << "published before an output committed earlier";
      }
      earlier_all_new = earlier_all_new && is_new;
    }
  }
};

TEST_P(PublicationKillTest, KilledPublicationLeavesOldOrNewAndNextRunClearsItsLeftovers) {
  const Mode& mode = GetParam();

  // Kill moments are drawn from a range that starts at one publication's duration here and
  // follows the machine's pace: it shrinks when a child finished first and grows when it was
  // killed, so that kills keep landing inside publications however loaded the disk is.
  const fs::path trial = dir_ / "trial";
  prepare_run(trial);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(publish(mode, trial, mode.outputs));
  std::int64_t range_us =
      std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count(),
                             100);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  std::vector<std::string> next_outputs;
  for (const std::string& output : mode.outputs) {
    next_outputs.push_back((fs::path(output).parent_path() / "next.out").string());
  }

  int leftovers_seen = 0;
  int killed = 0;
  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path root = dir_ / ("run-" + std::to_string(run));
    prepare_run(root);
    const std::int64_t moment = std::uniform_int_distribution<std::int64_t>(0, range_us)(random);
    if (publish_in_child_and_kill(root, std::chrono::microseconds(moment))) {
      ++killed;
      range_us = range_us * 5 / 4;
    } else {
      range_us = std::max<std::int64_t>(range_us * 3 / 4, 100);
    }
    expect_old_or_new(root);
    if (!staging_files(root).empty()) ++leftovers_seen;

    ASSERT_TRUE(publish(mode, root, next_outputs));
    EXPECT_EQ(staging_files(root), std::vector<std::string>{});
    expect_old_or_new(root);
    fs::remove_all(root);
  }
  // Kills must have landed while staging files existed, or the clearing was never put to work.
  EXPECT_GT(leftovers_seen, 0);
  RecordProperty("runs_killed_before_finishing", killed);
  RecordProperty("runs_that_left_staging_files", leftovers_seen);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PublicationKillTest,
    ::testing::Values(Mode{"SingleReplace", false, true, {"board.json"}},
                      Mode{"SingleExclusive", false, false, {"board.json"}},
                      Mode{"PlanReplace", true, true, {"top.svg", "views/bottom.svg"}},
                      Mode{"PlanExclusive", true, false, {"top.svg", "views/bottom.svg"}}),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarn::output_publish
