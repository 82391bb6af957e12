// The import cache through the built program on a temporary copy of a fixture project: the
// progress lines of a miss and a hit, byte-identical outputs, what a hit leaves out of the timing
// report, and bad cache input that costs nothing but a limitation line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "base/json_parse.hpp"
#include "src/tests/board_identity_text.hpp"
#include "src/tests/publish_test_support.hpp"
#include "src/tests/tarn_process.hpp"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;
using testing::ProcessRun;
using testing::run_tarn;

constexpr std::string_view kFixture = TARN_FIXTURES_DIR "/kicad/smkent-led-micro";

class ImportCacheEndToEnd : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy_file(fs::path(kFixture) / "led-micro.kicad_pcb", dir_ / "led-micro.kicad_pcb");
    fs::copy_file(fs::path(kFixture) / "led-micro.kicad_pro", dir_ / "led-micro.kicad_pro");
  }

  ProcessRun import(const std::string& output, std::vector<std::string> extra = {},
                    const std::function<void()>& in_child = {}) {
    std::vector<std::string> args = {"import", "led-micro.kicad_pro", "-o", output, "--force"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_tarn(dir_, args, in_child);
  }
  ProcessRun cached(const std::string& output, std::vector<std::string> extra = {},
                    const std::function<void()>& in_child = {}) {
    extra.insert(extra.begin(), {"--cache-dir", "cache"});
    return import(output, extra, in_child);
  }
  fs::path store() const { return dir_ / "cache" / "native-import" / "v1"; }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    if (!fs::exists(store())) return out;
    for (const std::string& name : listing(store())) {
      if (name.ends_with(".import-cache")) out.push_back(name);
    }
    return out;
  }
  std::string without_identities(const std::string& output) {
    return testing::without_identities(read_file(dir_ / output));
  }
};

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(ImportCacheEndToEnd, MissThenHitWithTheSameBytesAndNoStageTimings) {
  const ProcessRun first = cached("a.json", {"--timings", "t1.json"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(has_line(first.err, "[tarn] native import cache miss")) << first.err;
  const ProcessRun second = cached("b.json", {"--timings", "t2.json"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(has_line(second.err, "[tarn] native import cache hit")) << second.err;
  EXPECT_TRUE(read_file(dir_ / "a.json") == read_file(dir_ / "b.json"));

  auto report = base::parse_json(read_file(dir_ / "t2.json"), {});
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->find("import_stage_timings"), nullptr);
  auto first_report = base::parse_json(read_file(dir_ / "t1.json"), {});
  ASSERT_TRUE(first_report);
  EXPECT_NE(first_report->find("import_stage_timings"), nullptr);
}

TEST_F(ImportCacheEndToEnd, NoCacheMeansNoCacheLineAndNoCacheSpans) {
  const ProcessRun run = import("a.json", {"--no-cache", "--timings", "t.json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("native import cache"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(dir_ / "t.json").find("import.cache."), std::string::npos);
}

TEST_F(ImportCacheEndToEnd, OneChangedByteOfTheBoardOrAModelIsAMissAndANewEntry) {
  std::string board = read_file(dir_ / "led-micro.kicad_pcb");
  const std::string model = "${KICAD8_3DMODEL_DIR}/LED_SMD.3dshapes/LED_0805_2012Metric.wrl";
  board.replace(board.find(model), model.size(), "part.step");
  write_file(dir_ / "led-micro.kicad_pcb", board);
  write_file(dir_ / "part.step", "ISO-10303-21; one");
  const ProcessRun first = cached("a.json");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(has_line(cached("a.json").err, "[tarn] native import cache hit"));

  write_file(dir_ / "part.step", "ISO-10303-21; onf");
  EXPECT_TRUE(has_line(cached("a.json").err, "[tarn] native import cache miss"));
  EXPECT_EQ(entries().size(), 2u);
  board[board.find("(at ") + 4] ^= 0x01;
  write_file(dir_ / "led-micro.kicad_pcb", board);
  EXPECT_TRUE(has_line(cached("a.json").err, "[tarn] native import cache miss"));
  EXPECT_EQ(entries().size(), 3u);
}

TEST_F(ImportCacheEndToEnd, BadCacheInputGivesALimitationAndACorrectImport) {
  const ProcessRun reference = import("fresh.json", {"--no-cache"});
  ASSERT_EQ(reference.status, 0) << reference.err;
  const std::string fresh = without_identities("fresh.json");
  const std::string invalid =
      "limitation: Native import cache entry is incomplete or invalid; using fresh import.";
  const std::string unavailable =
      "limitation: Native import cache publication was unavailable; fresh import remains usable.";
  const std::string storage =
      "limitation: Native import cache storage is unavailable; using fresh import.";
  const auto only_entry = [&] { return store() / entries().at(0); };
  // Between the size of the output and that of the cache entry holding the same board.
  ASSERT_EQ(cached("sized.json").status, 0);
  const rlim_t output_size = fs::file_size(dir_ / "sized.json");
  const rlim_t entry_size = fs::file_size(only_entry());
  ASSERT_LT(output_size + 1024, entry_size);
  const rlim_t size_limit = (output_size + entry_size) / 2;
  struct Case {
    std::string name;
    std::function<void()> spoil;  // after a first run filled the store
    std::string line;             // the limitation line of the next run; empty: none
    std::function<void()> in_child = {};
  };
  const std::vector<Case> cases = {
      {"truncated entry", [&] { fs::resize_file(only_entry(), fs::file_size(only_entry()) / 2); },
       invalid},
      {"bit-flipped entry",
       [&] {
         std::string bytes = read_file(only_entry());
         bytes[bytes.size() - 10] ^= 0x01;
         write_file(only_entry(), bytes);
       },
       invalid},
      {"foreign file in the cache folder", [&] { write_file(store() / "foreign.bin", "x"); }, ""},
      {"lock file with content",
       [&] {
         fs::remove_all(dir_ / "cache");
         write_file(store() / ".tarn-import-write-lock", "locked");
       },
       unavailable},
      {"unwritable cache folder",
       [&] {
         fs::remove_all(dir_ / "cache");
         write_file(dir_ / "cache", "a file where the folder should be");
       },
       storage},
      {"full disk", [&] { fs::remove_all(dir_ / "cache"); }, unavailable,
       [&] {
         // Writes past the limit fail instead of ending the program; the output fits, the
         // entry (header, board and companion) does not.
         ::signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{size_limit, size_limit};
         ::setrlimit(RLIMIT_FSIZE, &limit);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "cache");
    ASSERT_EQ(cached("a.json").status, 0);
    c.spoil();
    const ProcessRun run = cached("b.json", {}, c.in_child);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(without_identities("b.json") == fresh);
    if (c.line.empty()) {
      EXPECT_EQ(run.err.find("limitation: Native import cache"), std::string::npos) << run.err;
    } else {
      EXPECT_TRUE(has_line(run.err, c.line)) << run.err;
    }
  }
}

}  // namespace
}  // namespace tarn
