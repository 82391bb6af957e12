#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/file_ops.hpp"

// The file services of the persistent caches: opening files for reading and locking, what an open
// file is, and a whole-file lock that nobody waits for.
namespace platform {

// Metadata of a name (without following a link at it) or of an open file.
struct FileMetadata {
  EntryKind kind = EntryKind::missing;
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // last write, nanoseconds since 1970
};

// Without following a link at `path`; a missing name is `missing`, not an error.
OsResult<FileMetadata> metadata_no_follow(const std::filesystem::path& path);
OsResult<FileMetadata> metadata_of(int fd);

// Opens an existing file for reading, refusing a link at the final name.
OsResult<int> open_for_reading(const std::filesystem::path& path);
// Opens the file for reading and writing, creating it empty when absent and never truncating it,
// refusing a link at the final name.
OsResult<int> open_or_create_for_update(const std::filesystem::path& path);

// Opens the running program's own executable file for reading (through /proc/self/exe, which
// names the file the process was started from even when its path has since been replaced).
OsResult<int> open_own_executable();

// Reads up to `buffer.size()` bytes, retrying reads the system interrupted; 0 at the end.
OsResult<std::size_t> read_some(int fd, std::span<char> buffer);

// Takes the exclusive whole-file lock of an open file without waiting (flock with LOCK_EX and
// LOCK_NB); EWOULDBLOCK when another holder has it. Closing the file releases it.
OsResult<void> try_lock_exclusive(int fd);

// Whether the open file and the name are the same file (device and inode); false when the name
// cannot be inspected.
bool is_same_open_file(int fd, const std::filesystem::path& path);

// Closes a file descriptor when it goes out of scope.
class FdGuard {
 public:
  FdGuard() = default;
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() { reset(); }
  FdGuard(FdGuard&& other) noexcept : fd_(other.release()) {}
  FdGuard& operator=(FdGuard&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

}  // namespace platform

namespace platform {

// The root of the per-user caches: LOCALAPPDATA when set, else XDG_CACHE_HOME, else the home
// directory's ".cache"; none when none of them is set (or set empty).
std::optional<std::filesystem::path> user_cache_root();

}  // namespace platform
