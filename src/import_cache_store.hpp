#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cache_files.hpp"

// The persistent import cache on disk: where it lives, the entry file (a header line, the board
// payload, the companion payload), lookup without a lock, and publication under a lock that
// nobody waits for.
namespace tarn::import_cache_inventory {

inline constexpr std::string_view kFormat = "tarn.native-import-cache.v1";
inline constexpr std::string_view kEntrySuffix = ".import-cache";
inline constexpr std::string_view kLockName = ".tarn-import-write-lock";
inline constexpr std::size_t kMaxHeaderLine = 65'536;
inline constexpr std::size_t kMaxListing = 8'192;

inline constexpr std::string_view kStorageUnavailable =
    "Native import cache storage is unavailable; using fresh import.";
inline constexpr std::string_view kEntryInvalid =
    "Native import cache entry is incomplete or invalid; using fresh import.";
inline constexpr std::string_view kIdentityInvalid =
    "Native import cache identity is invalid; using fresh import.";
inline constexpr std::string_view kPublicationUnavailable =
    "Native import cache publication was unavailable; fresh import remains usable.";
inline constexpr std::string_view kRejectedRecordChanged =
    "Native import cache rejected record changed before replacement; newer storage preserved.";
inline constexpr std::string_view kInputExceedsLimits =
    "Native import cache input exceeds its admitted identity or byte limits.";

struct ImportCacheLimits {
  std::uint64_t max_board_bytes = 268'435'456;
  std::uint64_t max_companion_bytes = 67'108'864;
  std::uint64_t max_total_bytes = 2'147'483'648;
  std::uint64_t max_entries = 128;
};

// The resolved store: an absolute directory, or none when the cache is off or cannot be located.
struct ImportCacheLocation {
  std::optional<std::filesystem::path> directory;
  ImportCacheLimits limits;
};

struct Header {
  std::string format;
  std::string identity;
  std::uint64_t board_bytes = 0;
  std::uint64_t companion_bytes = 0;
  std::string board_sha256;
  std::string companion_sha256;
  friend bool operator==(const Header&, const Header&) = default;
};

// The header as compact JSON followed by one line feed.
std::string header_line(const Header& header);
// Strict: the six members exactly once each (or an array of the six values in order).
std::optional<Header> parse_header(std::string_view line);
bool header_valid_for(const Header& header, std::string_view identity,
                      const ImportCacheLimits& limits);

// An entry whose header has been read: the file is open just past the header line.
struct OpenEntry {
  Header header;
  std::size_t header_line_length = 0;
  std::filesystem::path path;
  platform::FdGuard file;
  // The open file's identity, kept so that the file can be recognized after it is closed.
  platform::FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
};

struct CachedImportEntry {
  Header header;
  std::string board;
  std::string companion;
};

// Hit (entry), Miss (neither), or Unavailable (warning).
struct ImportCacheLookup {
  std::optional<CachedImportEntry> entry;
  std::optional<std::string> warning;
};

using Warning = std::string;

// Walks from `path` up to the root: each existing component must be a plain directory (no link);
// a missing component is allowed.
bool ancestors_are_plain_directories(const std::filesystem::path& path);
// The canonical directory, creating it first when asked; the storage text otherwise.
std::expected<std::filesystem::path, Warning> verify_cache_directory(
    const std::filesystem::path& directory, bool create);
bool is_same_file(int fd, const std::filesystem::path& path);
// The entry's header: none when the entry does not exist, a warning text when it cannot be
// trusted.
std::expected<std::optional<OpenEntry>, Warning> read_entry_header(
    const std::filesystem::path& path, std::string_view identity, const ImportCacheLimits& limits);
// Both payloads, checked against the header's sizes and digests.
std::expected<std::pair<std::string, std::string>, Warning> verify_entry_payloads(OpenEntry& entry);

// Read-only; takes no lock.
ImportCacheLookup lookup_entry(const ImportCacheLocation& location, std::string_view identity);

// Writes one entry under the store's write lock, making room within the limits first; a rejected
// record is replaced only while it is still on disk unchanged. Staging files that a crashed
// publication left behind are removed under the lock. Nothing, or one warning text.
std::optional<Warning> publish_entry(const ImportCacheLocation& location, std::string_view identity,
                                     std::string_view board, std::string_view companion,
                                     const std::optional<Header>& rejected_record);

// "." identity "." pid "." counter ".tmp".
bool is_staging_name(std::string_view name);

}  // namespace tarn::import_cache_inventory

namespace tarn::caches {

// The store's directory: `explicit_dir` joined with `explicit_relative` when given, else the
// per-user cache root joined with `user_relative`; made absolute lexically. No directory when the
// cache is off or none can be located; never fails.
import_cache_inventory::ImportCacheLocation resolve_cache_dir(
    const std::optional<std::filesystem::path>& explicit_dir, bool enabled,
    std::string_view explicit_relative, std::string_view user_relative,
    const import_cache_inventory::ImportCacheLimits& limits);

// "." and ".." resolved against the current directory, without following links or touching the
// named files.
std::optional<std::filesystem::path> absolute_lexically(const std::filesystem::path& path);

}  // namespace tarn::caches
