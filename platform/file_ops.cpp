#include "platform/file_ops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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

// The directory that holds `path`'s last name: "." for a single relative name.
std::filesystem::path containing_directory(const std::filesystem::path& path) {
  std::string text = path.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::filesystem::path parent = std::filesystem::path(text).parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

EntryKind kind_from_dirent_type(unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryKind::regular_file;
    case DT_DIR:
      return EntryKind::directory;
    case DT_LNK:
      return EntryKind::symlink;
    default:
      return EntryKind::other;
  }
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
  // A directory made here is durable only once the entry naming it is synced in its parent.
  auto made_here = [&]() { return sync_directory(containing_directory(path)); };
  if (::mkdir(path.c_str(), 0777) == 0) return made_here();
  int err = errno;
  if (err == EEXIST) {
    if (is_directory()) return {};
    return std::unexpected(OsError{err});
  }
  if (err != ENOENT) return std::unexpected(OsError{err});
  const std::filesystem::path parent = path.parent_path();
  if (parent.empty() || parent == path) return std::unexpected(OsError{err});
  if (auto made = create_directories(parent); !made) return made;
  if (::mkdir(path.c_str(), 0777) == 0) return made_here();
  err = errno;
  if (err == EEXIST && is_directory()) return {};
  return std::unexpected(OsError{err});
}

OsResult<void> FileOps::sync_directory(const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // A file system that cannot sync a directory says so with EINVAL; its entries are as durable
  // as it makes them, and refusing to publish there would help no one.
  if (err == EINVAL) err = 0;
  if (err != 0) return std::unexpected(OsError{err});
  return {};
}

OsResult<std::vector<DirectoryEntry>> FileOps::list_directory(
    const std::filesystem::path& directory, std::string_view prefix) {
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::opendir(directory.c_str()));
  if (!dir) return last_error();
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    const struct dirent* found = ::readdir(dir.get());
    if (found == nullptr) {
      if (errno != 0) return last_error();
      return entries;
    }
    const std::string_view name = found->d_name;
    if (name == "." || name == ".." || !name.starts_with(prefix)) continue;
    EntryKind kind = kind_from_dirent_type(found->d_type);
    if (found->d_type == DT_UNKNOWN) {
      // Some file systems leave the type to a separate inspection.
      struct stat st {};
      if (::fstatat(::dirfd(dir.get()), found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      kind = entry_from_stat(st).kind;
    }
    entries.push_back(DirectoryEntry{std::string(name), kind});
  }
}

OsResult<std::filesystem::path> FileOps::current_directory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return last_error();
  return std::filesystem::path(cwd.get());
}

std::uint32_t FileOps::process_id() { return static_cast<std::uint32_t>(::getpid()); }

OsResult<bool> FileOps::process_exists(std::uint32_t pid) {
  // kill() reads 0 and negative identifiers as process groups: never ask about those.
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX))
    return std::unexpected(OsError{EINVAL});
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
  if (errno == EPERM) return true;  // alive, but another user's
  if (errno == ESRCH) return false;
  return last_error();
}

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
