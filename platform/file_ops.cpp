#include "platform/file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace platform {
namespace {

std::unexpected<OsError> last_error() { return std::unexpected(OsError{errno}); }

EntryInfo entry_from_stat(const struct stat& st) {
  EntryInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = EntryKind::regular_file;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = EntryKind::directory;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = EntryKind::symlink;
  } else {
    info.kind = EntryKind::other;
  }
  info.identity =
      FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return info;
}

OsResult<EntryInfo> inspect(const std::filesystem::path& path, bool follow) {
  struct stat st {};
  const int rc = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc == 0) return entry_from_stat(st);
  // A parent that is not a directory means the name cannot exist, as a missing parent does.
  if (errno == ENOENT || errno == ENOTDIR) return EntryInfo{};
  return last_error();
}

FileOps& system_ops() {
  static FileOps ops;
  return ops;
}

std::atomic<FileOps*> active_ops{nullptr};

}  // namespace

OsResult<int> FileOps::create_new_file(const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  return fd;
}

OsResult<std::size_t> FileOps::write_some(int fd, std::string_view bytes) {
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  if (n < 0) return last_error();
  return static_cast<std::size_t>(n);
}

OsResult<void> FileOps::sync(int fd) {
  if (::fsync(fd) != 0) return last_error();
  return {};
}

OsResult<void> FileOps::close(int fd) {
  // The descriptor is released even when close reports an error; never retry it.
  if (::close(fd) != 0 && errno != EINTR) return last_error();
  return {};
}

OsResult<void> FileOps::rename_replace(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

OsResult<void> FileOps::hard_link(const std::filesystem::path& existing,
                                  const std::filesystem::path& new_name) {
  // linkat without AT_SYMLINK_FOLLOW links the name itself, never a link's target.
  if (::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, new_name.c_str(), 0) != 0) {
    return last_error();
  }
  return {};
}

OsResult<void> FileOps::remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return last_error();
  return {};
}

OsResult<EntryInfo> FileOps::inspect_no_follow(const std::filesystem::path& path) {
  return inspect(path, false);
}

OsResult<EntryInfo> FileOps::inspect_follow(const std::filesystem::path& path) {
  return inspect(path, true);
}

OsResult<std::filesystem::path> FileOps::canonical_path(const std::filesystem::path& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return last_error();
  return std::filesystem::path(resolved.get());
}

OsResult<void> FileOps::create_directories(const std::filesystem::path& path) {
  if (path.empty()) return {};
  auto is_directory = [&]() {
    auto info = inspect(path, true);
    return info && info->kind == EntryKind::directory;
  };
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  int err = errno;
  if (err == EEXIST) {
    if (is_directory()) return {};
    return std::unexpected(OsError{err});
  }
  if (err != ENOENT) return std::unexpected(OsError{err});
  const std::filesystem::path parent = path.parent_path();
  if (parent.empty() || parent == path) return std::unexpected(OsError{err});
  if (auto made = create_directories(parent); !made) return made;
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  err = errno;
  if (err == EEXIST && is_directory()) return {};
  return std::unexpected(OsError{err});
}

OsResult<std::filesystem::path> FileOps::current_directory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return last_error();
  return std::filesystem::path(cwd.get());
}

std::uint32_t FileOps::process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::int64_t FileOps::precise_time_ns() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

FileOps& file_ops() {
  FileOps* ops = active_ops.load(std::memory_order_acquire);
  return ops != nullptr ? *ops : system_ops();
}

ScopedFileOps::ScopedFileOps(FileOps& ops)
    : previous_(active_ops.exchange(&ops, std::memory_order_acq_rel)) {}

ScopedFileOps::~ScopedFileOps() { active_ops.store(previous_, std::memory_order_release); }

OsResult<bool> same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto first = file_ops().inspect_follow(a);
  if (!first) return std::unexpected(first.error());
  auto second = file_ops().inspect_follow(b);
  if (!second) return std::unexpected(second.error());
  if (first->kind == EntryKind::missing || second->kind == EntryKind::missing) return false;
  return first->identity == second->identity;
}

}  // namespace platform
