// Staged publication: outputs are written to synced staging files beside their destinations
// and only then made to appear, by a rename (replace) or a hard link (exclusive).
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/file_ops.hpp"
#include "src/fs_paths.hpp"
#include "src/output_publish.hpp"

namespace tarn::output_publish {
namespace {

namespace fs = std::filesystem;

constexpr int kStagingNameAttempts = 64;

// Each kind of staging name has its own counter, so a name is never tried twice in a process.
std::atomic<std::uint64_t> single_output_counter{0};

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

// Writes, then flushes only after a complete write; the file is closed in every case, and a
// close failure counts as a failed write since the content cannot be trusted then.
base::Status write_sync_close(int fd, std::string_view content) {
  base::Status result = write_all(fd, content);
  if (result) {
    if (auto synced = platform::sync(fd); !synced) result = base::fail(system_text(synced.error()));
  }
  auto closed = platform::close(fd);
  if (result && !closed) result = base::fail(system_text(closed.error()));
  return result;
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
  if (!replace) {
    if (auto removed = platform::remove_file(staging); !removed) {
      return base::fail("output " + fs_paths::display(destination) +
                        " was published completely, but staging link " +
                        fs_paths::display(staging) +
                        " could not be removed: " + system_text(removed.error()));
    }
  }
  return base::ok();
}

}  // namespace tarn::output_publish
