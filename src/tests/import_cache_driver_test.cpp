#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "src/import_cache.hpp"
#include "src/import_cache_store.hpp"
#include "src/tests/board_identity_text.hpp"
#include "src/tests/publish_test_support.hpp"

// The cached native import on real boards (temporary copies):
// miss then hit with the same board, what a hit leaves out, what makes a miss, and that no
// trouble with the cache costs the import or changes it.
namespace tarn::import_cache {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;
using testing::without_identities;

constexpr std::string_view kFixtures = TARN_FIXTURES_DIR "/kicad/";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ImportRun {
  base::Result<NativeImportOutcome> outcome;
  std::set<std::string> spans;
  std::size_t stage_timings = 0;

  std::string board() const {
    std::string bytes;
    EXPECT_TRUE(outcome) << outcome.error();
    if (outcome) EXPECT_TRUE(pcb::write_pcb_board_json(outcome->output.board, bytes));
    return bytes;
  }
  std::vector<std::string> cache_spans() const {
    std::vector<std::string> out;
    for (const std::string& name : spans) {
      if (name.starts_with("import.cache.")) out.push_back(name);
    }
    return out;
  }
  const std::vector<std::string>& warnings() const { return outcome->warnings; }
};

class CachedImport : public TempDirTest {
 protected:
  void use_board(std::string_view fixture, std::string_view name) {
    board_path_ = dir_ / "work" / fs::path(name).filename();
    fs::create_directories(board_path_.parent_path());
    fs::copy_file(fs::path(kFixtures) / fixture / name, board_path_);
  }
  fs::path store() const { return dir_ / "cache" / "native-import" / "v1"; }
  ImportCacheOptions cache(bool enabled = true) const { return {dir_ / "cache", enabled}; }

  ImportRun run(ImportCacheOptions options) {
    board_text_ = slurp(board_path_);
    const JobObservability recorder = JobObservability::create(false);
    ImportRun result{run_cached_native_import(board_path_.string(), board_text_, std::nullopt,
                                              std::move(options), recorder,
                                              kicad_import::builtin_import_stages()),
                     {},
                     0};
    recorder.read_state([&](const JobState& state, JobInstant) {
      for (const auto& [name, total] : state.span_totals) result.spans.insert(name);
      result.stage_timings = state.import_stage_timings.size();
      return 0;
    });
    return result;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    if (!fs::exists(store())) return out;
    for (const std::string& name : listing(store())) {
      if (name.ends_with(".import-cache")) out.push_back(name);
    }
    return out;
  }

  fs::path board_path_;
  std::string board_text_;
};

TEST_F(CachedImport, SecondRunIsAHitWithTheSameBoardAndNoImportWork) {
  use_board("olimex-mod-esp32-c5", "MOD-ESP32-C5_Rev_A.kicad_pcb");
  const ImportRun first = run(cache());
  ASSERT_TRUE(first.outcome) << first.outcome.error();
  EXPECT_EQ(
      first.cache_spans(),
      (std::vector<std::string>{"import.cache.identity", "import.cache.lookup", "import.cache.miss",
                                "import.cache.publish", "import.cache.recheck"}));
  EXPECT_TRUE(first.spans.contains("import.kicad.canonical_map"));
  EXPECT_GT(first.stage_timings, 0u);
  ASSERT_EQ(entries().size(), 1u);

  const ImportRun second = run(cache());
  ASSERT_TRUE(second.outcome) << second.outcome.error();
  EXPECT_EQ(
      second.cache_spans(),
      (std::vector<std::string>{"import.cache.admit", "import.cache.hit", "import.cache.identity",
                                "import.cache.lookup", "import.cache.recheck"}));
  EXPECT_FALSE(second.spans.contains("import.kicad.canonical_map"));
  EXPECT_EQ(second.stage_timings, 0u);
  EXPECT_TRUE(second.board() == first.board());
  EXPECT_EQ(second.warnings(), first.warnings());
  EXPECT_EQ(second.outcome->output.via_receipts, first.outcome->output.via_receipts);
  EXPECT_EQ(second.outcome->output.diagnostics, first.outcome->output.diagnostics);
  EXPECT_FALSE(second.outcome->output.via_receipts.empty());
}

TEST_F(CachedImport, WithoutTheCacheNothingOfItHappens) {
  use_board("smkent-led-micro", "led-micro.kicad_pcb");
  const ImportRun cached = run(cache());
  const ImportRun off = run(cache(false));
  ASSERT_TRUE(off.outcome);
  EXPECT_TRUE(off.cache_spans().empty());
  EXPECT_TRUE(without_identities(off.board()) == without_identities(cached.board()));
  EXPECT_EQ(off.warnings(), cached.warnings());
  EXPECT_EQ(entries().size(), 1u);  // only the cached run's
}

TEST_F(CachedImport, AChangedBoardOrModelFileIsAMissWithANewEntry) {
  use_board("smkent-led-micro", "led-micro.kicad_pcb");
  // One footprint's model is made a local STEP file, so that the identity depends on its bytes.
  std::string text = slurp(board_path_);
  const std::string old_model = "${KICAD8_3DMODEL_DIR}/LED_SMD.3dshapes/LED_0805_2012Metric.wrl";
  text.replace(text.find(old_model), old_model.size(), "part.step");
  write_file(board_path_, text);
  write_file(board_path_.parent_path() / "part.step", "ISO-10303-21; first");

  const ImportRun miss = run(cache());
  EXPECT_TRUE(miss.spans.contains("import.cache.miss"));
  const ImportRun hit = run(cache());
  EXPECT_TRUE(hit.spans.contains("import.cache.hit"));
  // A hit names the model files it depends on as the fresh import did, so that no output may
  // replace them.
  ASSERT_TRUE(miss.outcome && hit.outcome);
  EXPECT_EQ(hit.outcome->output.model_files, miss.outcome->output.model_files);
  EXPECT_EQ(hit.outcome->output.model_files,
            std::vector<std::string>{(board_path_.parent_path() / "part.step").string()});
  write_file(board_path_.parent_path() / "part.step", "ISO-10303-21; fires");
  EXPECT_TRUE(run(cache()).spans.contains("import.cache.miss"));
  EXPECT_EQ(entries().size(), 2u);

  text[text.find("(at ") + 4] ^= 0x01;  // one byte of the board
  write_file(board_path_, text);
  const ImportRun changed = run(cache());
  EXPECT_TRUE(changed.spans.contains("import.cache.miss"));
  EXPECT_EQ(entries().size(), 3u);
}

// Rewrites the one entry of the store with `change` applied to its companion, keeping the header
// consistent so that the store itself finds nothing wrong.
void rewrite_companion(const fs::path& entry, const std::function<void(std::string&)>& change) {
  const std::string bytes = slurp(entry);
  const std::size_t line = bytes.find('\n') + 1;
  auto header = import_cache_inventory::parse_header(bytes.substr(0, line));
  ASSERT_TRUE(header);
  std::string board = bytes.substr(line, header->board_bytes);
  std::string companion = bytes.substr(line + header->board_bytes);
  change(companion);
  header->companion_bytes = companion.size();
  header->companion_sha256 = base::sha256_hex(companion);
  std::ofstream(entry, std::ios::binary)
      << import_cache_inventory::header_line(*header) << board << companion;
}

TEST_F(CachedImport, CacheTroubleCostsNothingAndNeverChangesTheResult) {
  use_board("smkent-led-micro", "led-micro.kicad_pcb");
  const std::string fresh = without_identities(run(cache(false)).board());
  const std::vector<std::string> base_warnings = run(cache(false)).warnings();
  const std::string invalid =
      "Native import cache entry is incomplete or invalid; using fresh import.";
  const std::string unavailable =
      "Native import cache publication was unavailable; fresh import remains usable.";
  struct Case {
    std::string name;
    std::function<void()> spoil;        // after a first run filled the store
    std::vector<std::string> warnings;  // after the import's own
    bool hit_after = true;              // whether a third run then hits
  };
  const auto only_entry = [&] { return store() / entries().at(0); };
  const std::vector<Case> cases = {
      {"truncated entry",
       [&] { fs::resize_file(only_entry(), fs::file_size(only_entry()) - 7); },
       {invalid}},
      {"bit flipped in the entry",
       [&] {
         std::string bytes = slurp(only_entry());
         bytes[bytes.size() / 2] ^= 0x10;
         std::ofstream(only_entry(), std::ios::binary) << bytes;
       },
       {invalid}},
      {"a foreign file in the cache folder",
       [&] { write_file(store() / "readme.txt", "mine"); },
       {}},
      {"a companion that admission refuses",
       [&] {
         rewrite_companion(only_entry(), [](std::string& c) {
           c.replace(c.find("\"version\":1"), 11, "\"version\":2");
         });
       },
       {"Native import cache receipt was rejected; the current source was imported again."}},
      {"a lock file with content",
       [&] {
         fs::remove_all(store());
         write_file(store() / ".tarn-import-write-lock", "1");
       },
       {unavailable},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "cache");
    ASSERT_TRUE(run(cache()).outcome);
    c.spoil();
    const ImportRun spoiled = run(cache());
    ASSERT_TRUE(spoiled.outcome) << spoiled.outcome.error();
    EXPECT_TRUE(without_identities(spoiled.board()) == fresh);
    std::vector<std::string> expected = base_warnings;
    expected.insert(expected.end(), c.warnings.begin(), c.warnings.end());
    EXPECT_EQ(spoiled.warnings(), expected);
    const ImportRun after = run(cache());
    EXPECT_EQ(after.spans.contains("import.cache.hit"), c.hit_after);
    EXPECT_TRUE(without_identities(after.board()) == fresh);
  }

  // A cache folder that cannot be made (its parent is a file), and a disk that takes no bytes.
  write_file(dir_ / "not-a-folder", "x");
  const ImportRun unmakeable = run({dir_ / "not-a-folder", true});
  ASSERT_TRUE(unmakeable.outcome);
  EXPECT_TRUE(without_identities(unmakeable.board()) == fresh);
  EXPECT_EQ(unmakeable.warnings().back(),
            "Native import cache storage is unavailable; using fresh import.");

  fs::remove_all(dir_ / "cache");
  publish_test::FaultyOps full_disk;
  full_disk.write_accepts_nothing = true;
  ImportRun full = [&] {
    const platform::ScopedFileOps scoped(full_disk);
    return run(cache());
  }();
  ASSERT_TRUE(full.outcome);
  EXPECT_TRUE(without_identities(full.board()) == fresh);
  EXPECT_EQ(full.warnings().back(), unavailable);
  EXPECT_TRUE(entries().empty());
}

TEST_F(CachedImport, WithoutACacheRootTheImportMissesAndStoresNothing) {
  use_board("smkent-led-micro", "led-micro.kicad_pcb");
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"LOCALAPPDATA", "XDG_CACHE_HOME", "HOME"}) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    ::unsetenv(name);
  }
  const ImportRun rootless = run({std::nullopt, true});
  for (const auto& [name, value] : saved) {
    if (value) ::setenv(name, value->c_str(), 1);
  }
  ASSERT_TRUE(rootless.outcome);
  EXPECT_EQ(
      rootless.cache_spans(),
      (std::vector<std::string>{"import.cache.identity", "import.cache.lookup", "import.cache.miss",
                                "import.cache.publish", "import.cache.recheck"}));
  EXPECT_EQ(rootless.warnings(), rootless.outcome->output.limitations);
}

}  // namespace
}  // namespace tarn::import_cache
