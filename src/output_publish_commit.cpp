// Staged publication: outputs are written to synced staging files beside their destinations
// and only then made to appear, by a rename (replace) or a hard link (exclusive).
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/file_ops.hpp"
#include "src/fs_paths.hpp"
#include "src/output_publish.hpp"

namespace tarn::output_publish {
namespace {

namespace fs = std::filesystem;

constexpr int kStagingNameAttempts = 64;

// Each kind of staging name has its own counter, so a name is never tried twice in a process.
std::atomic<std::uint64_t> single_output_counter{0};
std::atomic<std::uint64_t> plan_staging_counter{0};

std::string system_text(platform::OsError error) { return platform::os_error_text(error); }

// Writes all of `content`, repeating partial and interrupted writes.
base::Status write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    auto written = platform::write_some(fd, content);
    if (!written) {
      if (written.error().code == EINTR) continue;
      return base::fail(system_text(written.error()));
    }
    if (*written == 0) return base::fail("failed to write whole buffer");
    content.remove_prefix(*written);
  }
  return base::ok();
}

base::Status flush(int fd) {
  if (auto synced = platform::sync(fd); !synced) return base::fail(system_text(synced.error()));
  return base::ok();
}

// A close failure counts as a failed write: the content cannot be trusted then.
base::Status close_after(int fd, base::Status written) {
  auto closed = platform::close(fd);
  if (written && !closed) return base::fail(system_text(closed.error()));
  return written;
}

// Writes, then flushes only after a complete write; the file is closed in every case.
base::Status write_sync_close(int fd, std::string_view content) {
  base::Status result = write_all(fd, content);
  if (result) result = flush(fd);
  return close_after(fd, std::move(result));
}

// Runs `step` inside the span `name`, which closes when the step ends.
template <class Step>
auto in_span(const JobObservability& recorder, std::string_view name, Step&& step) {
  SpanGuard span = recorder.enter_span(name, false);
  return std::forward<Step>(step)();
}

// The keys of every planned destination, so that no staging name can be taken for one of them
// on a file system that ignores letter case.
std::unordered_set<std::string> planned_destination_keys(const OutputPublicationPlan& plan) {
  std::unordered_set<std::string> keys;
  for (const PlannedOutput& output : plan.outputs) {
    auto key = publication_path_key(fs_paths::join(plan.output_root, output.relative_path));
    if (key) keys.insert(std::move(*key));
  }
  return keys;
}

struct OpenedStagingFile {
  fs::path path;
  int fd;
};

base::Result<OpenedStagingFile> open_plan_staging_file(
    const fs::path& directory, const std::unordered_set<std::string>& planned_keys) {
  const std::string prefix = ".tarnwright-svg-" + std::to_string(platform::process_id()) + "-";
  for (int attempt = 0; attempt < kStagingNameAttempts; ++attempt) {
    const std::uint64_t counter = plan_staging_counter.fetch_add(1);
    fs::path staging = fs_paths::join(directory, prefix + std::to_string(counter) + ".tmp");
    auto key = publication_path_key(staging);
    if (!key) return std::unexpected(std::move(key).error());
    if (planned_keys.contains(*key)) continue;
    auto opened = platform::create_new_file(staging);
    if (opened) return OpenedStagingFile{std::move(staging), *opened};
    if (opened.error().code != EEXIST) {
      return base::fail("cannot create SVG staging file: " + system_text(opened.error()));
    }
  }
  return base::fail("cannot reserve a unique SVG staging file");
}

// Stages one output: checks, directories, a new staging file holding the whole content.
// The record joins `staged` as soon as the file exists, so that an abort removes it. The first
// time a commit stages in a folder, leftovers of killed runs are cleared from it (`swept`
// remembers the folders, so a folder of many outputs is listed once).
base::Status stage_output(const JobObservability& recorder, const OutputPublicationPlan& plan,
                          const PlannedOutput& output,
                          const std::unordered_set<std::string>& planned_keys,
                          std::unordered_set<std::string>& swept,
                          std::vector<StagedOutput>& staged) {
  const fs::path destination = fs_paths::join(plan.output_root, output.relative_path);
  const auto parent = fs_paths::parent(destination);
  if (!parent) return base::fail("output must have a parent");
  auto inspect = [&] { return check_output_destination(plan, destination, plan.force); };

  TARN_TRY_STATUS(in_span(recorder, "output.stage.inspect", inspect));
  TARN_TRY_STATUS(in_span(recorder, "output.stage.mkdir", [&]() -> base::Status {
    if (auto made = platform::create_directories(*parent); !made) {
      return base::fail("cannot create output parent " + fs_paths::display(*parent) + ": " +
                        system_text(made.error()));
    }
    return base::ok();
  }));
  TARN_TRY_STATUS(in_span(recorder, "output.stage.inspect", inspect));

  auto opened = in_span(recorder, "output.stage.open", [&] {
    if (swept.insert(parent->native()).second) remove_stale_staging_files(*parent);
    return open_plan_staging_file(*parent, planned_keys);
  });
  if (!opened) return std::unexpected(std::move(opened).error());
  staged.push_back(StagedOutput{opened->path, destination});

  base::Status written = in_span(recorder, "output.stage.write",
                                 [&] { return write_all(opened->fd, output.content); });
  if (written) written = sync_staging_file(recorder, opened->fd);
  written = in_span(recorder, "output.stage.close",
                    [&] { return close_after(opened->fd, std::move(written)); });
  if (!written) return base::fail("cannot write and sync SVG staging file: " + written.error());
  return base::ok();
}

// Makes one staged output appear at its destination.
base::Status commit_output(const JobObservability& recorder, const OutputPublicationPlan& plan,
                           const StagedOutput& record, std::vector<fs::path>& committed) {
  TARN_TRY_STATUS(in_span(recorder, "output.commit.inspect", [&] {
    return check_output_destination(plan, record.destination, plan.force);
  }));
  const bool replace = plan.force;
  auto published =
      in_span(recorder, replace ? "output.commit.rename" : "output.commit.hard_link", [&] {
        return replace ? platform::rename_replace(record.staging_path, record.destination)
                       : platform::hard_link(record.staging_path, record.destination);
      });
  if (!published) {
    return base::fail("cannot publish " + fs_paths::display(record.destination) + ": " +
                      system_text(published.error()));
  }
  committed.push_back(record.destination);
  if (!replace) {
    auto removed = in_span(recorder, "output.stage.unlink",
                           [&] { return platform::remove_file(record.staging_path); });
    if (!removed) {
      return base::fail("output committed, but staging cleanup failed: " +
                        system_text(removed.error()));
    }
  }
  return base::ok();
}

// The folders holding `destinations`, each once, in first-seen order.
std::vector<fs::path> folders_of(const std::vector<fs::path>& destinations) {
  std::vector<fs::path> folders;
  std::unordered_set<std::string> seen;
  for (const fs::path& destination : destinations) {
    auto folder = fs_paths::parent(destination);
    if (folder && seen.insert(folder->native()).second) folders.push_back(std::move(*folder));
  }
  return folders;
}

// Makes the renames and links that installed `destinations` durable: each folder is synced
// once, however many outputs it received. Gives a message per folder that failed.
std::vector<std::string> sync_output_folders(const std::vector<fs::path>& destinations) {
  std::vector<std::string> failures;
  for (const fs::path& folder : folders_of(destinations)) {
    if (auto synced = platform::sync_directory(folder); !synced) {
      failures.push_back("cannot sync output folder " + fs_paths::display(folder) + ": " +
                         system_text(synced.error()));
    }
  }
  return failures;
}

bool names_a_file(const fs::path& destination) {
  const std::string& text = destination.native();
  if (text.empty() || text.back() == '/') return false;
  const fs::path name = destination.filename();
  return !name.empty() && name != "." && name != "..";
}

// Deletes the staging file after a failure; a deletion failure is added to the message.
std::string with_staging_removed(std::string message, const fs::path& staging) {
  auto removed = platform::remove_file(staging);
  if (!removed && removed.error().code != ENOENT) {
    message += "; staging cleanup failed for " + fs_paths::display(staging) + ": " +
               system_text(removed.error());
  }
  return message;
}

}  // namespace

base::Status sync_staging_file(const JobObservability& recorder, int fd) {
  return in_span(recorder, "output.stage.sync", [&] { return flush(fd); });
}

PublicationFailure abort_staged_outputs(const JobObservability& recorder,
                                        OutputPublicationPlan plan,
                                        std::vector<StagedOutput> staged,
                                        std::vector<fs::path> committed, std::string message) {
  SpanGuard span = recorder.enter_span("output.stage.cleanup", false);
  PublicationFailure failure{std::move(message), std::move(committed), {}};
  for (const StagedOutput& record : staged) {
    if (auto removed = remove_owned_staging_file(record.staging_path); !removed) {
      failure.cleanup_failures.push_back(std::move(removed).error());
    }
  }
  // What was published before the failure stays published, so it must survive a power loss too.
  for (const std::string& unsynced : sync_output_folders(failure.committed)) {
    failure.message += "; " + unsynced;
  }
  plan = OutputPublicationPlan{};
  return failure;
}

std::expected<std::vector<fs::path>, PublicationFailure> commit_staged_outputs(
    const JobObservability& recorder, OutputPublicationPlan plan) {
  std::vector<StagedOutput> staged;
  std::vector<fs::path> committed;
  auto abort = [&](std::string message) {
    return std::unexpected(abort_staged_outputs(recorder, std::move(plan), std::move(staged),
                                                std::move(committed), std::move(message)));
  };

  if (auto checked =
          in_span(recorder, "output.publish.preflight", [&] { return check_output_set(plan); });
      !checked) {
    return abort(std::move(checked).error());
  }

  const std::unordered_set<std::string> planned_keys = planned_destination_keys(plan);
  std::unordered_set<std::string> swept;
  for (const PlannedOutput& output : plan.outputs) {
    if (auto done = stage_output(recorder, plan, output, planned_keys, swept, staged); !done) {
      return abort(std::move(done).error());
    }
  }
  for (const StagedOutput& record : staged) {
    if (auto done = commit_output(recorder, plan, record, committed); !done) {
      return abort(std::move(done).error());
    }
  }
  // Every output is in place and no staging file remains; the folders are synced once each,
  // after the last install, rather than once per output.
  auto unsynced =
      in_span(recorder, "output.commit.sync", [&] { return sync_output_folders(committed); });
  if (!unsynced.empty()) {
    PublicationFailure failure{std::move(unsynced.front()), std::move(committed), {}};
    for (std::size_t i = 1; i < unsynced.size(); ++i) failure.message += "; " + unsynced[i];
    plan = OutputPublicationPlan{};
    return std::unexpected(std::move(failure));
  }

  SpanGuard release = recorder.enter_span("output.artifact.release", false);
  staged.clear();
  plan = OutputPublicationPlan{};
  return committed;
}

base::Status remove_owned_staging_file(const fs::path& staging_path) {
  auto removed = platform::remove_file(staging_path);
  if (removed || removed.error().code == ENOENT) return base::ok();
  return base::fail("cannot remove owned staging file " + fs_paths::display(staging_path) + ": " +
                    system_text(removed.error()));
}

base::Status publish_single_output(const fs::path& destination, std::string_view content,
                                   bool replace) {
  if (!names_a_file(destination)) return base::fail("output path must name a file");
  if (content.empty()) return base::fail("refusing to publish an empty JSON document");

  const auto parent = fs_paths::parent(destination);
  const fs::path directory = parent && !parent->empty() ? *parent : fs::path(".");
  if (auto made = platform::create_directories(directory); !made) {
    return base::fail("cannot create output directory " + fs_paths::display(directory) + ": " +
                      system_text(made.error()));
  }
  remove_stale_staging_files(directory);

  const std::int64_t now = platform::precise_time_ns();
  if (now < 0) {
    return base::fail("cannot name output staging file: second time provided was later than self");
  }
  const std::string name_prefix =
      ".tarnwright-" + std::to_string(platform::process_id()) + "-" + std::to_string(now) + "-";

  fs::path staging;
  int fd = -1;
  for (int attempt = 0; attempt < kStagingNameAttempts && fd < 0; ++attempt) {
    const std::uint64_t counter = single_output_counter.fetch_add(1);
    staging = fs_paths::join(directory, name_prefix + std::to_string(counter) + ".tmp");
    auto opened = platform::create_new_file(staging);
    if (opened) {
      fd = *opened;
    } else if (opened.error().code != EEXIST) {
      return base::fail("cannot create output staging file " + fs_paths::display(staging) + ": " +
                        system_text(opened.error()));
    }
  }
  if (fd < 0) return base::fail("cannot reserve a unique output staging file");

  if (auto written = write_sync_close(fd, content); !written) {
    return base::fail(with_staging_removed(
        "cannot write and sync output staging file: " + written.error(), staging));
  }

  auto published = replace ? platform::rename_replace(staging, destination)
                           : platform::hard_link(staging, destination);
  if (!published) {
    const std::string phrase =
        replace ? "atomically replace" : "exclusively publish (a sibling hard link is required)";
    return base::fail(with_staging_removed("cannot " + phrase + " output " +
                                               fs_paths::display(destination) + ": " +
                                               system_text(published.error()),
                                           staging));
  }
  platform::OsResult<void> removed;
  if (!replace) removed = platform::remove_file(staging);
  // The rename or link is durable only once the folder is synced. A failed sync outranks a
  // leftover staging link: the link names a process that will be gone, so a later run clears it.
  if (auto synced = platform::sync_directory(directory); !synced) {
    return base::fail("output " + fs_paths::display(destination) +
                      " was published, but its folder " + fs_paths::display(directory) +
                      " could not be synced: " + system_text(synced.error()));
  }
  if (!removed) {
    return base::fail("output " + fs_paths::display(destination) +
                      " was published completely, but staging link " + fs_paths::display(staging) +
                      " could not be removed: " + system_text(removed.error()));
  }
  return base::ok();
}

}  // namespace tarn::output_publish
