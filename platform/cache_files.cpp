#include "platform/cache_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

std::unexpected<OsError> last_error() { return std::unexpected(OsError{errno}); }

FileMetadata from_stat(const struct stat& st) {
  FileMetadata meta;
  if (S_ISREG(st.st_mode)) {
    meta.kind = EntryKind::regular_file;
  } else if (S_ISDIR(st.st_mode)) {
    meta.kind = EntryKind::directory;
  } else if (S_ISLNK(st.st_mode)) {
    meta.kind = EntryKind::symlink;
  } else {
    meta.kind = EntryKind::other;
  }
  meta.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  meta.size = static_cast<std::uint64_t>(st.st_size);
  meta.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return meta;
}

}  // namespace

OsResult<FileMetadata> metadata_no_follow(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileMetadata{};
    return last_error();
  }
  return from_stat(st);
}

OsResult<FileMetadata> metadata_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return last_error();
  return from_stat(st);
}

OsResult<int> open_for_reading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return last_error();
  return fd;
}

OsResult<int> open_or_create_for_update(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return last_error();
  return fd;
}

OsResult<int> open_own_executable() {
  const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_error();
  return fd;
}

OsResult<std::size_t> read_some(int fd, std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return last_error();
  }
}

OsResult<void> try_lock_exclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
    if (errno != EINTR) return last_error();
  }
}

bool is_same_open_file(int fd, const std::filesystem::path& path) {
  auto open = metadata_of(fd);
  if (!open) return false;
  // The name is opened again (directories too) so that a link at it is followed the way the
  // open file was reached.
  const int again = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (again < 0) return false;
  auto named = metadata_of(again);
  ::close(again);
  return named && named->identity == open->identity;
}

void FdGuard::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform

namespace platform {

std::optional<std::filesystem::path> user_cache_root() {
  for (const char* name : {"LOCALAPPDATA", "XDG_CACHE_HOME"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::filesystem::path(value);
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".cache";
  return std::nullopt;
}

}  // namespace platform
