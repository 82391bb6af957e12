// Publication of import cache entries killed at random moments, and publication into a file size
// limit: the store then holds only whole entries, a crashed publication's staging file goes with
// the next publication, and the next import is correct.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/transforms/importers/kicad/pcb/cache_receipts.hpp"
#include "src/import_cache.hpp"
#include "src/import_cache_store.hpp"
#include "src/tests/board_identity_text.hpp"
#include "src/tests/publish_test_support.hpp"

namespace tarn::import_cache {
namespace {

namespace fs = std::filesystem;
namespace inv = import_cache_inventory;
using publish_test::TempDirTest;

constexpr int kKills = 50;
constexpr std::string_view kFixtures = TARN_FIXTURES_DIR "/kicad/";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ImportCacheKill : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    board_path_ = dir_ / "MOD-ESP32-C5_Rev_A.kicad_pcb";
    fs::copy_file(fs::path(kFixtures) / "olimex-mod-esp32-c5" / board_path_.filename(),
                  board_path_);
    board_text_ = slurp(board_path_);
  }

  fs::path store() const { return dir_ / "cache" / "native-import" / "v1"; }
  inv::ImportCacheLocation location() const { return {store(), {}}; }

  base::Result<NativeImportOutcome> import(bool cached) {
    return run_cached_native_import(board_path_.string(), board_text_, std::nullopt,
                                    {dir_ / "cache", cached}, std::nullopt,
                                    kicad_import::builtin_import_stages());
  }

  // Every entry file of the store reads whole; gives their identities.
  std::vector<std::string> whole_entries() {
    std::vector<std::string> ids;
    if (!fs::exists(store())) return ids;
    for (const std::string& name : listing(store())) {
      if (!name.ends_with(".import-cache")) continue;
      const std::string id = name.substr(0, 64);
      const inv::ImportCacheLookup found = inv::lookup_entry(location(), id);
      EXPECT_TRUE(found.entry) << name << ": " << found.warning.value_or("");
      ids.push_back(id);
    }
    return ids;
  }

  std::size_t staging_files() {
    std::size_t n = 0;
    if (!fs::exists(store())) return n;
    for (const std::string& name : listing(store())) n += inv::is_staging_name(name) ? 1 : 0;
    return n;
  }

  fs::path board_path_;
  std::string board_text_;
};

// Runs `body` in a child process; kills it `delay` after it starts, unless it ends first. Gives
// whether the kill landed.
bool run_in_child_and_kill(const std::function<void()>& body, std::chrono::microseconds delay) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    const char go = 1;
    (void)!::write(ready[1], &go, 1);
    body();
    ::_exit(0);
  }
  ::close(ready[1]);
  char go = 0;
  (void)!::read(ready[0], &go, 1);
  ::close(ready[0]);
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(ImportCacheKill, KilledPublicationsLeaveOnlyWholeEntries) {
  // The artifacts of one real import, published again and again under a few identities, as a
  // fresh entry or as the replacement of a rejected one.
  auto fresh = import(false);
  ASSERT_TRUE(fresh) << fresh.error();
  const std::vector<std::string> ids = {std::string(64, '1'), std::string(64, '2'),
                                        std::string(64, '3')};
  auto artifacts = kicad_import::companion::encode_cache_receipt(fresh->output, ids[0]);
  ASSERT_TRUE(artifacts) << artifacts.error().message;

  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(
      inv::publish_entry(location(), ids[0], artifacts->board, artifacts->companion, std::nullopt),
      std::nullopt);
  const auto one_publication = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  fs::remove(store() / (ids[0] + ".import-cache"));

  std::mt19937 random(20261218);
  std::uniform_int_distribution<std::int64_t> moment(0, one_publication.count() * 6 / 5 + 1);
  int landed = 0;
  for (int i = 0; i < kKills; ++i) {
    const std::string& id = ids[static_cast<std::size_t>(i) % ids.size()];
    std::optional<inv::Header> rejected;
    if (auto current = inv::lookup_entry(location(), id); current.entry) {
      rejected = current.entry->header;
    }
    // Under load a child may finish before its kill; it then tries again sooner, so the kills
    // still fall inside publications however busy the machine is.
    std::int64_t delay = moment(random);
    for (int attempt = 0; attempt < 6; ++attempt, delay /= 2) {
      if (run_in_child_and_kill(
              [&] {
                (void)inv::publish_entry(location(), id, artifacts->board, artifacts->companion,
                                         rejected);
              },
              std::chrono::microseconds(delay))) {
        ++landed;
        break;
      }
      if (auto current = inv::lookup_entry(location(), id); current.entry) {
        rejected = current.entry->header;
      }
    }
    SCOPED_TRACE("kill " + std::to_string(i));
    (void)whole_entries();
  }
  EXPECT_GT(landed, kKills / 4) << "too few kills landed inside a publication";

  // The next import is correct; its publication removes what crashed ones left, and the run after
  // it is a hit.
  auto next = import(true);
  ASSERT_TRUE(next) << next.error();
  std::string next_board;
  std::string fresh_board;
  ASSERT_TRUE(pcb::write_pcb_board_json(next->output.board, next_board));
  ASSERT_TRUE(pcb::write_pcb_board_json(fresh->output.board, fresh_board));
  EXPECT_TRUE(testing::without_identities(next_board) == testing::without_identities(fresh_board));
  EXPECT_EQ(staging_files(), 0u);
  auto again = import(true);
  ASSERT_TRUE(again);
  std::string again_board;
  ASSERT_TRUE(pcb::write_pcb_board_json(again->output.board, again_board));
  EXPECT_TRUE(again_board == next_board);
  (void)whole_entries();
}

TEST_F(ImportCacheKill, AFileSizeLimitOnlyCostsThePublication) {
  // The child imports under a file size limit that the entry exceeds; writes past it fail
  // (instead of ending the process) and the import itself stands.
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto outcome = import(true);
    std::string report = outcome ? "ok\n" : "error: " + outcome.error() + "\n";
    if (outcome) {
      for (const std::string& warning : outcome->warnings) report += warning + "\n";
    }
    (void)!::write(result[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(result[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(result[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(report.starts_with("ok\n")) << report;
  EXPECT_TRUE(report.ends_with(
      "Native import cache publication was unavailable; fresh import remains usable.\n"))
      << report;
  EXPECT_TRUE(whole_entries().empty());
  EXPECT_EQ(staging_files(), 0u);
}

}  // namespace
}  // namespace tarn::import_cache
