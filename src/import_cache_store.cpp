#include "src/import_cache_store.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <vector>

#include <unistd.h>
#include <cerrno>

#include "base/json_parse.hpp"
#include "base/json_text.hpp"
#include "base/sha256.hpp"
#include "src/fs_paths.hpp"

namespace tarn::import_cache_inventory {

namespace {

using platform::EntryKind;
using platform::FdGuard;

std::unexpected<Warning> warn(std::string_view text) { return std::unexpected(Warning(text)); }

bool is_lower_hex64(std::string_view text) {
  if (text.size() != 64) return false;
  return std::ranges::all_of(
      text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string entry_file_name(std::string_view identity) {
  return std::string(identity) + std::string(kEntrySuffix);
}

std::optional<std::uint64_t> read_u64(const base::JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string_view text = value.number_text();
  std::uint64_t out = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

bool read_fully(int fd, std::string& out, std::uint64_t count) {
  out.resize(count);
  std::size_t at = 0;
  while (at < count) {
    const std::size_t want = std::min<std::uint64_t>(count - at, std::uint64_t{1} << 24);
    auto n = platform::read_some(fd, std::span<char>(out.data() + at, want));
    if (!n) return false;
    if (*n == 0) break;
    at += *n;
  }
  out.resize(at);
  return true;
}

// The staging counter of this store, shared by every publication of the process.
std::atomic<std::uint64_t> staging_counter{0};

// Deletes the staging file when it is still this publication's own file.
class StagingGuard {
 public:
  StagingGuard(std::filesystem::path directory, std::filesystem::path path, FdGuard file)
      : directory_(std::move(directory)), path_(std::move(path)), file_(std::move(file)) {}
  ~StagingGuard() {
    if (!armed_) return;
    if (ancestors_are_plain_directories(directory_) && file_ && is_same_file(file_.get(), path_)) {
      (void)platform::remove_file(path_);
    }
  }
  StagingGuard(const StagingGuard&) = delete;
  StagingGuard& operator=(const StagingGuard&) = delete;

  int fd() const { return file_.get(); }
  const std::filesystem::path& path() const { return path_; }
  void disarm() { armed_ = false; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path path_;
  FdGuard file_;
  bool armed_ = true;
};

base::Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = platform::write_some(fd, bytes);
    if (!n) {
      if (n.error().code == EINTR) continue;
      return base::fail("write");
    }
    if (*n == 0) return base::fail("write");
    bytes.remove_prefix(*n);
  }
  return base::ok();
}

// Deletes an entry read earlier, only while it is still that very entry, unchanged.
std::optional<Warning> remove_unchanged_entry(const OpenEntry& entry,
                                              const ImportCacheLimits& limits) {
  auto again = read_entry_header(entry.path, entry.header.identity, limits);
  if (!again) return std::move(again).error();
  if (!*again) return Warning(kPublicationUnavailable);
  if ((*again)->identity != entry.identity) return Warning(kStorageUnavailable);
  if ((*again)->header != entry.header || (*again)->size != entry.size) {
    return Warning(kPublicationUnavailable);
  }
  if (!platform::remove_file(entry.path)) return Warning(kPublicationUnavailable);
  return std::nullopt;
}

// Removes the staging files of earlier publications. Under the write lock no publication is in
// flight, so every staging file found is one a crashed publisher left; it is not counted by the
// budget and would otherwise stay for ever.
void remove_abandoned_staging(const std::filesystem::path& directory,
                              const std::vector<platform::DirectoryEntry>& listing) {
  for (const platform::DirectoryEntry& item : listing) {
    if (!is_staging_name(item.name)) continue;
    const std::filesystem::path path = directory / item.name;
    auto meta = platform::metadata_no_follow(path);
    if (!meta || meta->kind != EntryKind::regular_file) continue;
    (void)platform::remove_file(path);
  }
}

std::optional<Warning> make_room(const std::filesystem::path& directory,
                                 const std::filesystem::path& own_path, std::uint64_t new_size,
                                 const ImportCacheLimits& limits) {
  if (new_size > limits.max_total_bytes || limits.max_entries == 0) {
    return Warning(kPublicationUnavailable);
  }
  auto listing = platform::list_directory(directory, "");
  if (!listing || listing->size() > kMaxListing) return Warning(kPublicationUnavailable);
  remove_abandoned_staging(directory, *listing);

  std::vector<OpenEntry> candidates;
  for (const platform::DirectoryEntry& item : *listing) {
    const std::filesystem::path path = directory / item.name;
    if (path == own_path) continue;
    const std::string_view name = item.name;
    if (name.size() != 64 + kEntrySuffix.size() || !name.ends_with(kEntrySuffix) ||
        !is_lower_hex64(name.substr(0, 64))) {
      continue;
    }
    auto entry = read_entry_header(path, name.substr(0, 64), limits);
    if (!entry || !*entry) continue;
    OpenEntry& open = **entry;
    if (open.header_line_length + open.header.board_bytes + open.header.companion_bytes !=
        open.size) {
      continue;
    }
    // Candidates are recognized by their identity later; holding thousands of them open is not
    // needed.
    open.file.reset();
    candidates.push_back(std::move(open));
  }
  std::ranges::stable_sort(candidates, {}, &OpenEntry::modified_ns);
  std::uint64_t count = candidates.size();
  std::uint64_t sum = 0;
  for (const OpenEntry& entry : candidates) sum += entry.size;
  const auto fits = [&] {
    return count < limits.max_entries && sum + new_size <= limits.max_total_bytes;
  };
  for (const OpenEntry& entry : candidates) {
    if (fits()) break;
    if (!ancestors_are_plain_directories(directory)) return Warning(kStorageUnavailable);
    if (auto warning = remove_unchanged_entry(entry, limits)) return warning;
    --count;
    sum -= entry.size;
  }
  if (!fits()) return Warning(kPublicationUnavailable);
  return std::nullopt;
}

std::optional<Warning> publish_locked(const ImportCacheLocation& location,
                                      std::string_view identity, const Header& header,
                                      std::string_view board, std::string_view companion,
                                      const std::optional<Header>& rejected_record) {
  auto directory = verify_cache_directory(*location.directory, true);
  if (!directory) return std::move(directory).error();
  const std::filesystem::path lock_path = *directory / std::string(kLockName);
  const auto lock_unusable = [](const platform::OsResult<platform::FileMetadata>& meta) {
    return meta && meta->kind != EntryKind::missing &&
           (meta->kind != EntryKind::regular_file || meta->size != 0);
  };
  if (lock_unusable(platform::metadata_no_follow(lock_path))) {
    return Warning(kPublicationUnavailable);
  }
  auto opened = platform::open_or_create_for_update(lock_path);
  if (!opened) return Warning(kPublicationUnavailable);
  const FdGuard lock(*opened);
  if (!is_same_file(lock.get(), lock_path)) return Warning(kStorageUnavailable);
  auto lock_meta = platform::metadata_no_follow(lock_path);
  if (!lock_meta || lock_meta->kind != EntryKind::regular_file || lock_meta->size != 0) {
    return Warning(kPublicationUnavailable);
  }
  if (!platform::try_lock_exclusive(lock.get())) return Warning(kPublicationUnavailable);

  const std::filesystem::path entry_path = *directory / entry_file_name(identity);
  auto existing = read_entry_header(entry_path, identity, location.limits);
  if (!existing) return std::move(existing).error();
  if (rejected_record) {
    if (!*existing || (*existing)->header != *rejected_record) {
      return Warning(kRejectedRecordChanged);
    }
  } else if (*existing) {
    if (verify_entry_payloads(**existing)) return std::nullopt;
  }

  const std::string line = header_line(header);
  const std::uint64_t new_size = line.size() + board.size() + companion.size();
  if (auto warning = make_room(*directory, entry_path, new_size, location.limits)) return warning;

  const std::string staging_name = "." + std::string(identity) + "." +
                                   std::to_string(platform::process_id()) + "." +
                                   std::to_string(staging_counter.fetch_add(1)) + ".tmp";
  const std::filesystem::path staging_path = *directory / staging_name;
  auto created = platform::create_new_file(staging_path);
  if (!created) return Warning(kPublicationUnavailable);
  StagingGuard staging(*directory, staging_path, FdGuard(*created));
  if (!write_all(staging.fd(), line) || !write_all(staging.fd(), board) ||
      !write_all(staging.fd(), companion) || !platform::sync(staging.fd())) {
    return Warning(kPublicationUnavailable);
  }
  if (!ancestors_are_plain_directories(*directory)) return Warning(kStorageUnavailable);
  if (*existing) {
    if (auto warning = remove_unchanged_entry(**existing, location.limits)) return warning;
  }
  auto there = platform::metadata_no_follow(entry_path);
  if (!there || there->kind != EntryKind::missing) return Warning(kPublicationUnavailable);
  if (!platform::rename_replace(staging_path, entry_path)) return Warning(kPublicationUnavailable);
  staging.disarm();
  // The rename lasts a power loss only once the directory's entries are on stable storage.
  (void)platform::sync_directory(*directory);
  return std::nullopt;
}

}  // namespace

bool is_staging_name(std::string_view name) {
  // "." + 64 hex + "." + digits + "." + digits + ".tmp"
  if (!name.starts_with('.') || !name.ends_with(".tmp")) return false;
  name.remove_prefix(1);
  name.remove_suffix(4);
  if (name.size() < 64 + 4 || !is_lower_hex64(name.substr(0, 64)) || name[64] != '.') {
    return false;
  }
  name.remove_prefix(65);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const auto digits = [](std::string_view t) {
    return std::ranges::all_of(t, [](char c) { return c >= '0' && c <= '9'; });
  };
  return digits(name.substr(0, dot)) && digits(name.substr(dot + 1));
}

std::string header_line(const Header& header) {
  std::string out = "{\"format\":";
  base::append_json_string(out, header.format);
  out += ",\"identity\":";
  base::append_json_string(out, header.identity);
  out += ",\"board_bytes\":";
  base::append_json_uint(out, header.board_bytes);
  out += ",\"companion_bytes\":";
  base::append_json_uint(out, header.companion_bytes);
  out += ",\"board_sha256\":";
  base::append_json_string(out, header.board_sha256);
  out += ",\"companion_sha256\":";
  base::append_json_string(out, header.companion_sha256);
  out += "}\n";
  return out;
}

std::optional<Header> parse_header(std::string_view line) {
  base::JsonParseLimits limits;
  limits.max_depth = 4;
  auto value = base::parse_json(line, limits);
  if (!value) return std::nullopt;
  static constexpr std::array<std::string_view, 6> kNames = {
      "format", "identity", "board_bytes", "companion_bytes", "board_sha256", "companion_sha256"};
  std::array<const base::JsonValue*, 6> slots{};
  if (const base::JsonObject* members = value->if_object()) {
    for (const base::JsonMember& member : *members) {
      const auto at = std::ranges::find(kNames, member.first);
      if (at == kNames.end()) return std::nullopt;
      const auto* slot = &slots[static_cast<std::size_t>(at - kNames.begin())];
      if (*slot != nullptr) return std::nullopt;
      slots[static_cast<std::size_t>(at - kNames.begin())] = &member.second;
    }
  } else if (const base::JsonArray* elements = value->if_array()) {
    if (elements->size() != kNames.size()) return std::nullopt;
    for (std::size_t i = 0; i < kNames.size(); ++i) slots[i] = &(*elements)[i];
  } else {
    return std::nullopt;
  }
  if (std::ranges::any_of(slots, [](const base::JsonValue* v) { return v == nullptr; })) {
    return std::nullopt;
  }
  Header header;
  const std::string* format = slots[0]->if_string();
  const std::string* identity = slots[1]->if_string();
  const std::string* board_sha = slots[4]->if_string();
  const std::string* companion_sha = slots[5]->if_string();
  const auto board_bytes = read_u64(*slots[2]);
  const auto companion_bytes = read_u64(*slots[3]);
  if (!format || !identity || !board_sha || !companion_sha || !board_bytes || !companion_bytes) {
    return std::nullopt;
  }
  return Header{*format, *identity, *board_bytes, *companion_bytes, *board_sha, *companion_sha};
}

bool header_valid_for(const Header& header, std::string_view identity,
                      const ImportCacheLimits& limits) {
  return header.format == kFormat && header.identity == identity &&
         header.board_bytes <= limits.max_board_bytes &&
         header.companion_bytes <= limits.max_companion_bytes &&
         header.board_bytes <= limits.max_total_bytes &&
         header.companion_bytes <= limits.max_total_bytes - header.board_bytes &&
         is_lower_hex64(header.board_sha256) && is_lower_hex64(header.companion_sha256);
}

bool ancestors_are_plain_directories(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  for (;;) {
    auto meta = platform::metadata_no_follow(at);
    if (!meta) return false;
    if (meta->kind != EntryKind::missing && meta->kind != EntryKind::directory) return false;
    const std::optional<std::filesystem::path> parent = fs_paths::parent(at);
    if (!parent || parent->empty() || *parent == at) return true;
    at = *parent;
  }
}

std::expected<std::filesystem::path, Warning> verify_cache_directory(
    const std::filesystem::path& directory, bool create) {
  if (!ancestors_are_plain_directories(directory)) return warn(kStorageUnavailable);
  if (create && !platform::create_directories(directory)) return warn(kStorageUnavailable);
  if (!ancestors_are_plain_directories(directory)) return warn(kStorageUnavailable);
  auto canonical = platform::canonical_path(directory);
  if (!canonical) return warn(kStorageUnavailable);
  return *canonical;
}

bool is_same_file(int fd, const std::filesystem::path& path) {
  return platform::is_same_open_file(fd, path);
}

std::expected<std::optional<OpenEntry>, Warning> read_entry_header(
    const std::filesystem::path& path, std::string_view identity, const ImportCacheLimits& limits) {
  if (path.filename().string() != entry_file_name(identity)) return warn(kEntryInvalid);
  auto meta = platform::metadata_no_follow(path);
  if (!meta) return warn(kStorageUnavailable);
  if (meta->kind == EntryKind::missing) return std::optional<OpenEntry>();
  if (meta->kind != EntryKind::regular_file) return warn(kEntryInvalid);
  auto opened = platform::open_for_reading(path);
  if (!opened) return warn(kStorageUnavailable);
  OpenEntry entry;
  entry.file = FdGuard(*opened);
  entry.path = path;
  if (!is_same_file(entry.file.get(), path)) return warn(kStorageUnavailable);
  auto open_meta = platform::metadata_of(entry.file.get());
  if (!open_meta) return warn(kStorageUnavailable);
  entry.size = open_meta->size;
  entry.modified_ns = open_meta->modified_ns;
  entry.identity = open_meta->identity;

  // The header line ends at the first line feed, within 65,536 bytes. What was read past it is
  // not wanted here, so the file is put back just after the line.
  std::array<char, 8192> buffer{};
  std::string line;
  std::size_t line_feed = std::string::npos;
  while (line.size() <= kMaxHeaderLine && line_feed == std::string::npos) {
    const std::size_t want = std::min(buffer.size(), kMaxHeaderLine + 1 - line.size());
    auto n = platform::read_some(entry.file.get(), std::span<char>(buffer.data(), want));
    if (!n) return warn(kStorageUnavailable);
    if (*n == 0) break;
    const std::size_t before = line.size();
    line.append(buffer.data(), *n);
    const std::size_t found = line.find('\n', before);
    if (found != std::string::npos) line_feed = found;
    if (line.size() > kMaxHeaderLine) break;
  }
  if (line_feed == std::string::npos || line_feed + 1 > kMaxHeaderLine) return warn(kEntryInvalid);
  line.resize(line_feed + 1);
  if (::lseek(entry.file.get(), static_cast<off_t>(line.size()), SEEK_SET) < 0) {
    return warn(kStorageUnavailable);
  }
  auto header = parse_header(line);
  if (!header || !header_valid_for(*header, identity, limits)) return warn(kEntryInvalid);
  entry.header = std::move(*header);
  entry.header_line_length = line.size();
  return std::optional<OpenEntry>(std::move(entry));
}

std::expected<std::pair<std::string, std::string>, Warning> verify_entry_payloads(
    OpenEntry& entry) {
  const Header& h = entry.header;
  if (entry.header_line_length + h.board_bytes + h.companion_bytes != entry.size) {
    return warn(kEntryInvalid);
  }
  std::pair<std::string, std::string> payloads;
  const auto read_payload = [&](std::string& out, std::uint64_t bytes,
                                const std::string& digest) -> std::optional<Warning> {
    if (!read_fully(entry.file.get(), out, bytes)) return Warning(kStorageUnavailable);
    if (out.size() != bytes || base::sha256_hex(out) != digest) return Warning(kEntryInvalid);
    return std::nullopt;
  };
  if (auto warning = read_payload(payloads.first, h.board_bytes, h.board_sha256)) {
    return std::unexpected(std::move(*warning));
  }
  if (auto warning = read_payload(payloads.second, h.companion_bytes, h.companion_sha256)) {
    return std::unexpected(std::move(*warning));
  }
  char extra = 0;
  auto n = platform::read_some(entry.file.get(), std::span<char>(&extra, 1));
  if (!n) return warn(kStorageUnavailable);
  if (*n != 0) return warn(kEntryInvalid);
  if (!is_same_file(entry.file.get(), entry.path)) return warn(kStorageUnavailable);
  return payloads;
}

ImportCacheLookup lookup_entry(const ImportCacheLocation& location, std::string_view identity) {
  if (!location.directory) return {};
  if (!is_lower_hex64(identity)) return {std::nullopt, Warning(kIdentityInvalid)};
  if (!ancestors_are_plain_directories(*location.directory)) {
    return {std::nullopt, Warning(kStorageUnavailable)};
  }
  auto exists = platform::inspect_follow(*location.directory);
  if (!exists || exists->kind == EntryKind::missing) return {};
  auto directory = verify_cache_directory(*location.directory, false);
  if (!directory) return {std::nullopt, std::move(directory).error()};
  auto entry = read_entry_header(*directory / entry_file_name(identity), identity, location.limits);
  if (!entry) return {std::nullopt, std::move(entry).error()};
  if (!*entry) return {};
  auto payloads = verify_entry_payloads(**entry);
  if (!payloads) return {std::nullopt, std::move(payloads).error()};
  return {CachedImportEntry{std::move((*entry)->header), std::move(payloads->first),
                            std::move(payloads->second)},
          std::nullopt};
}

std::optional<Warning> publish_entry(const ImportCacheLocation& location, std::string_view identity,
                                     std::string_view board, std::string_view companion,
                                     const std::optional<Header>& rejected_record) {
  if (!location.directory) return std::nullopt;
  if (!is_lower_hex64(identity) || board.size() > location.limits.max_board_bytes ||
      companion.size() > location.limits.max_companion_bytes) {
    return Warning(kInputExceedsLimits);
  }
  const Header header{std::string(kFormat), std::string(identity),   board.size(),
                      companion.size(),     base::sha256_hex(board), base::sha256_hex(companion)};
  return publish_locked(location, identity, header, board, companion, rejected_record);
}

}  // namespace tarn::import_cache_inventory

namespace tarn::caches {

std::optional<std::filesystem::path> absolute_lexically(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  std::filesystem::path absolute = path;
  if (path.is_relative()) {
    auto current = platform::current_directory();
    if (!current) return std::nullopt;
    absolute = *current / path;
  }
  absolute = absolute.lexically_normal();
  // "/a/b/" and "/a/b" name the same directory; keep the form without the trailing separator.
  if (absolute.has_parent_path() && absolute.filename().empty()) absolute = absolute.parent_path();
  return absolute;
}

import_cache_inventory::ImportCacheLocation resolve_cache_dir(
    const std::optional<std::filesystem::path>& explicit_dir, bool enabled,
    std::string_view explicit_relative, std::string_view user_relative,
    const import_cache_inventory::ImportCacheLimits& limits) {
  import_cache_inventory::ImportCacheLocation location{std::nullopt, limits};
  if (!enabled) return location;
  std::filesystem::path directory;
  if (explicit_dir) {
    directory = fs_paths::join(*explicit_dir, std::filesystem::path(explicit_relative));
  } else {
    const std::optional<std::filesystem::path> root = platform::user_cache_root();
    if (!root) return location;
    directory = fs_paths::join(*root, std::filesystem::path(user_relative));
  }
  location.directory = absolute_lexically(directory);
  return location;
}

}  // namespace tarn::caches
