#include "base/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/os_error.hpp"
#include "base/utf8.hpp"

namespace base {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string system_failure(const std::filesystem::path& path, int errno_value) {
  return path.string() + ": " + os_error_text(errno_value);
}

Result<FileDescriptor> open_for_reading(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(system_failure(path, errno));
  return Result<FileDescriptor>(std::in_place, fd);
}

constexpr std::uint64_t saturating_increment(std::uint64_t value) {
  return value == std::numeric_limits<std::uint64_t>::max() ? value : value + 1;
}

// Reads until end of file or until `max_bytes` bytes are in `out`; `size_hint` sizes the first
// allocation. Returns the errno of a failed read, or 0.
int read_at_most(int fd, std::uint64_t max_bytes, std::uint64_t size_hint, std::string& out) {
  constexpr std::uint64_t kMinChunk = 64 * 1024;
  std::uint64_t capacity = std::min(max_bytes, std::max(size_hint, kMinChunk));
  out.resize(static_cast<std::size_t>(capacity));
  std::size_t filled = 0;
  while (filled < max_bytes) {
    if (filled == out.size()) {
      const std::uint64_t grown = std::min<std::uint64_t>(max_bytes, std::uint64_t{out.size()} * 2);
      out.resize(static_cast<std::size_t>(grown));
    }
    const ssize_t got = ::read(fd, out.data() + filled, out.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      out.clear();
      return error;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  out.resize(filled);
  return 0;
}

}  // namespace

Result<std::string> read_input_file_bounded(const std::filesystem::path& path,
                                            std::uint64_t limit) {
  auto file = open_for_reading(path);
  if (!file) return fail(std::move(file).error());
  std::uint64_t size_hint = 0;
  struct stat info {};
  if (::fstat(file->get(), &info) == 0 && info.st_size > 0) {
    size_hint = saturating_increment(static_cast<std::uint64_t>(info.st_size));
  }
  const std::uint64_t max_bytes = saturating_increment(limit);
  std::string bytes;
  if (const int error =
          read_at_most(file->get(), max_bytes, std::min(size_hint, max_bytes), bytes)) {
    return fail(system_failure(path, error));
  }
  if (bytes.size() > limit) return fail(path.string() + " exceeds the input byte limit.");
  return bytes;
}

Result<std::string> read_utf8_file_limited(const std::filesystem::path& path, std::uint64_t limit) {
  auto file = open_for_reading(path);
  if (!file) return fail(std::move(file).error());
  const std::string too_large =
      path.string() + " exceeds the " + std::to_string(limit) + "-byte input limit";
  struct stat info {};
  if (::fstat(file->get(), &info) != 0) return fail(system_failure(path, errno));
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
  if (size > limit) return fail(too_large);
  std::string text;
  if (const int error = read_at_most(file->get(), saturating_increment(limit),
                                     saturating_increment(size), text)) {
    return fail(system_failure(path, error));
  }
  // The file may have grown since its size was read.
  if (text.size() > limit) return fail(too_large);
  const std::size_t valid = utf8_valid_prefix_length(text);
  if (valid != text.size()) {
    return fail(path.string() + " is not UTF-8 at byte " + std::to_string(valid));
  }
  return text;
}

}  // namespace base
