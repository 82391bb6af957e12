// Publication cost with and without syncing the folders that receive outputs: a plan of 1,000
// small files in one folder, and one 256 MiB file. Each file's own content is synced in every
// case; only the folder syncs (after installs and after making folders) change:
//   folder_sync:0  none;
//   folder_sync:1  as publication does it, once per folder after the installs;
//   folder_sync:2  as well after every single install, to show what syncing per output costs.
// The files go to the system's temporary folder (TMPDIR), which should be on a real disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.hpp"
#include "src/job_observability.hpp"
#include "src/output_publish.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tarn;

constexpr int kSmallFiles = 1000;
constexpr std::size_t kSmallFileSize = 2 * 1024;
constexpr std::size_t kLargeFileSize = std::size_t{256} << 20;

// The system's operations, except that folder syncs do nothing.
struct NoFolderSync : platform::FileOps {
  platform::OsResult<void> sync_directory(const fs::path&) override { return {}; }
};

// The system's operations, with the destination's folder synced after every rename.
struct SyncAfterEveryRename : platform::FileOps {
  platform::OsResult<void> rename_replace(const fs::path& from, const fs::path& to) override {
    if (auto renamed = FileOps::rename_replace(from, to); !renamed) return renamed;
    return sync_directory(to.parent_path());
  }
};

// Installs the operations that `folder_sync` (0, 1 or 2) names for the benchmark's lifetime.
class FolderSyncChoice {
 public:
  explicit FolderSyncChoice(std::int64_t folder_sync) {
    if (folder_sync == 0) scope_.emplace(none_);
    if (folder_sync == 2) scope_.emplace(every_);
  }

 private:
  NoFolderSync none_;
  SyncAfterEveryRename every_;
  std::optional<platform::ScopedFileOps> scope_;
};

// A fresh folder for one benchmark, removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tarn-publish-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_PublishSmallFiles(benchmark::State& state) {
  const FolderSyncChoice folder_sync(state.range(0));
  ScratchFolder scratch;
  const fs::path root = scratch.path() / "out";
  JobObservability recorder = JobObservability::create(
      JobObservability::Options{false, TextSink{}, JobObservability::ClockFunction{}, false});

  for (auto _ : state) {
    state.PauseTiming();
    std::vector<output_publish::PlannedOutput> outputs;
    outputs.reserve(kSmallFiles);
    for (int i = 0; i < kSmallFiles; ++i) {
      outputs.push_back({"view-" + std::to_string(i) + ".svg",
                         std::string(kSmallFileSize, static_cast<char>('a' + i % 26))});
    }
    auto plan = output_publish::prepare_output_publication(root, {}, std::move(outputs), true);
    if (!plan) {
      state.SkipWithError(plan.error().c_str());
      break;
    }
    state.ResumeTiming();
    auto committed = output_publish::commit_staged_outputs(recorder, std::move(*plan));
    if (!committed) {
      state.SkipWithError(committed.error().message.c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kSmallFiles);
  state.SetBytesProcessed(state.iterations() * kSmallFiles * kSmallFileSize);
}
BENCHMARK(BM_PublishSmallFiles)
    ->ArgName("folder_sync")
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PublishLargeFile(benchmark::State& state) {
  const FolderSyncChoice folder_sync(state.range(0));
  ScratchFolder scratch;
  const fs::path destination = scratch.path() / "board.json";
  const std::string content(kLargeFileSize, 'x');

  for (auto _ : state) {
    if (auto published = output_publish::publish_single_output(destination, content, true);
        !published) {
      state.SkipWithError(published.error().c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLargeFileSize));
}
BENCHMARK(BM_PublishLargeFile)
    ->ArgName("folder_sync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
