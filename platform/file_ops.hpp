#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.hpp"

namespace platform {

template <class T>
using OsResult = std::expected<T, OsError>;

// What a name in the file system is, seen without following a link at that name.
// A symbolic link is reported as such (publication refuses it like any other redirection).
enum class EntryKind { missing, regular_file, directory, symlink, other };

// Device and inode: two names with equal identities are the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct EntryInfo {
  EntryKind kind = EntryKind::missing;
  FileIdentity identity;  // zero when missing
};

// One name found in a directory and what it is, seen without following a link at it.
struct DirectoryEntry {
  std::string name;
  EntryKind kind = EntryKind::other;
};

// The file-system, process and clock services that output publication relies on. The base
// class performs the real system calls; a test derives from it and overrides single
// operations to make them fail, then installs it with `ScopedFileOps`.
class FileOps {
 public:
  virtual ~FileOps() = default;

  // Opens a new file for writing. Fails with EEXIST when the name exists, and never follows
  // a link at that name. The new file is readable and writable by everyone the umask allows.
  virtual OsResult<int> create_new_file(const std::filesystem::path& path);
  // Writes some of `bytes`, giving the count accepted (EINTR is reported, not retried).
  virtual OsResult<std::size_t> write_some(int fd, std::string_view bytes);
  // Flushes the file's data and metadata to stable storage.
  virtual OsResult<void> sync(int fd);
  virtual OsResult<void> close(int fd);
  // Moves `from` onto `to` in one step, replacing a file at `to`.
  virtual OsResult<void> rename_replace(const std::filesystem::path& from,
                                        const std::filesystem::path& to);
  // Gives `existing` the second name `new_name`; fails with EEXIST when `new_name` exists.
  virtual OsResult<void> hard_link(const std::filesystem::path& existing,
                                   const std::filesystem::path& new_name);
  // Removes one name (never a directory).
  virtual OsResult<void> remove_file(const std::filesystem::path& path);
  // Inspects a name without following a link at it. A name that does not exist, or whose
  // parent is not a directory, is `missing` rather than an error.
  virtual OsResult<EntryInfo> inspect_no_follow(const std::filesystem::path& path);
  // Inspects a name following links; same rules for missing names.
  virtual OsResult<EntryInfo> inspect_follow(const std::filesystem::path& path);
  // The absolute path with every link, "." and ".." resolved; the name must exist.
  virtual OsResult<std::filesystem::path> canonical_path(const std::filesystem::path& path);
  // Creates a directory and every missing ancestor; an existing directory is fine. The parent
  // of every directory created is synced (`sync_directory`), so that a new directory survives
  // a power loss; a failed sync fails the call.
  virtual OsResult<void> create_directories(const std::filesystem::path& path);
  // Flushes a directory's own entries (names created, renamed or removed in it) to stable
  // storage. Until then a rename or link into it may be lost by a power loss.
  virtual OsResult<void> sync_directory(const std::filesystem::path& path);
  // The entries of `directory` whose names begin with `prefix` ("." and ".." never), in the
  // order the system gives them.
  virtual OsResult<std::vector<DirectoryEntry>> list_directory(
      const std::filesystem::path& directory, std::string_view prefix);
  virtual OsResult<std::filesystem::path> current_directory();
  virtual std::uint32_t process_id();
  // Whether a process with this identifier exists now, whoever owns it. An identifier that no
  // process can have (0, or beyond the system's range) is an error (EINVAL), never "absent".
  virtual OsResult<bool> process_exists(std::uint32_t pid);
  // Nanoseconds since 1970-01-01T00:00:00Z by the system's precise clock; negative before.
  virtual std::int64_t precise_time_ns();
};

// The operations in force: the system's own unless a test installed others.
FileOps& file_ops();

// Installs `ops` for the lifetime of this object (tests only), restoring the previous ones.
class ScopedFileOps {
 public:
  explicit ScopedFileOps(FileOps& ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  FileOps* previous_;
};

// Convenience forms that go through `file_ops()`.
inline OsResult<int> create_new_file(const std::filesystem::path& path) {
  return file_ops().create_new_file(path);
}
inline OsResult<std::size_t> write_some(int fd, std::string_view bytes) {
  return file_ops().write_some(fd, bytes);
}
inline OsResult<void> sync(int fd) { return file_ops().sync(fd); }
inline OsResult<void> close(int fd) { return file_ops().close(fd); }
inline OsResult<void> rename_replace(const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
  return file_ops().rename_replace(from, to);
}
inline OsResult<void> hard_link(const std::filesystem::path& existing,
                                const std::filesystem::path& new_name) {
  return file_ops().hard_link(existing, new_name);
}
inline OsResult<void> remove_file(const std::filesystem::path& path) {
  return file_ops().remove_file(path);
}
inline OsResult<EntryInfo> inspect_no_follow(const std::filesystem::path& path) {
  return file_ops().inspect_no_follow(path);
}
inline OsResult<EntryInfo> inspect_follow(const std::filesystem::path& path) {
  return file_ops().inspect_follow(path);
}
inline OsResult<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  return file_ops().canonical_path(path);
}
inline OsResult<void> create_directories(const std::filesystem::path& path) {
  return file_ops().create_directories(path);
}
inline OsResult<void> sync_directory(const std::filesystem::path& path) {
  return file_ops().sync_directory(path);
}
inline OsResult<std::vector<DirectoryEntry>> list_directory(const std::filesystem::path& directory,
                                                            std::string_view prefix) {
  return file_ops().list_directory(directory, prefix);
}
inline OsResult<std::filesystem::path> current_directory() {
  return file_ops().current_directory();
}
inline std::uint32_t process_id() { return file_ops().process_id(); }
inline OsResult<bool> process_exists(std::uint32_t pid) { return file_ops().process_exists(pid); }
inline std::int64_t precise_time_ns() { return file_ops().precise_time_ns(); }

// True when both names exist and are the same file (following links).
OsResult<bool> same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace platform
