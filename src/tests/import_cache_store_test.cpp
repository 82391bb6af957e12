#include "src/import_cache_store.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "src/tests/publish_test_support.hpp"

// The import cache on disk: locating it, lookup of whole and broken entries, and publication
// under the write lock with the budget, the rejected-record rule and crash leftovers.
namespace tarn::import_cache_inventory {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;

const std::string kId(64, 'a');
const std::string kOther(64, 'b');

std::string id_number(int n) {
  std::string id(64, '0');
  const std::string digits = std::to_string(n);
  id.replace(64 - digits.size(), digits.size(), digits);
  return id;
}

std::string entry_name(const std::string& identity) { return identity + ".import-cache"; }

// An entry file's bytes as the format defines them, written independently of the store.
std::string entry_bytes(const std::string& identity, const std::string& board,
                        const std::string& companion) {
  return R"({"format":"tarn.native-import-cache.v1","identity":")" + identity +
         R"(","board_bytes":)" + std::to_string(board.size()) + R"(,"companion_bytes":)" +
         std::to_string(companion.size()) + R"(,"board_sha256":")" + base::sha256_hex(board) +
         R"(","companion_sha256":")" + base::sha256_hex(companion) + "\"}\n" + board + companion;
}

class ImportCacheStore : public TempDirTest {
 protected:
  fs::path store() const { return dir_ / "native-import" / "v1"; }
  ImportCacheLocation location(ImportCacheLimits limits = {}) const { return {store(), limits}; }
};

TEST_F(ImportCacheStore, LocationFollowsTheSettingAndTheEnvironment) {
  const ImportCacheLimits limits;
  EXPECT_FALSE(
      caches::resolve_cache_dir(dir_, false, "native-import/v1", "tarn/import-cache/v1", limits)
          .directory);
  EXPECT_EQ(caches::resolve_cache_dir(dir_ / "x" / ".." / "d", true, "native-import/v1",
                                      "tarn/import-cache/v1", limits)
                .directory,
            dir_ / "d" / "native-import" / "v1");

  struct Env {
    const char* local;
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  };
  const std::string d = dir_.string();
  const std::vector<Env> table = {
      {d.c_str(), "/elsewhere", "/home/x", dir_ / "tarn/import-cache/v1"},
      {nullptr, d.c_str(), "/home/x", dir_ / "tarn/import-cache/v1"},
      {nullptr, nullptr, d.c_str(), dir_ / ".cache/tarn/import-cache/v1"},
      {nullptr, nullptr, nullptr, std::nullopt},
  };
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto local = saved("LOCALAPPDATA");
  const auto xdg = saved("XDG_CACHE_HOME");
  const auto home = saved("HOME");
  const auto put = [](const char* name, const char* value) {
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  };
  for (const Env& env : table) {
    put("LOCALAPPDATA", env.local);
    put("XDG_CACHE_HOME", env.xdg);
    put("HOME", env.home);
    EXPECT_EQ(caches::resolve_cache_dir(std::nullopt, true, "native-import/v1",
                                        "tarn/import-cache/v1", limits)
                  .directory,
              env.expected);
  }
  put("LOCALAPPDATA", local ? local->c_str() : nullptr);
  put("XDG_CACHE_HOME", xdg ? xdg->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

TEST_F(ImportCacheStore, LookupMissesSilentlyWithoutAStoreAndCreatesNothing) {
  EXPECT_FALSE(lookup_entry({std::nullopt, {}}, kId).entry);
  const ImportCacheLookup missing = lookup_entry(location(), kId);
  EXPECT_FALSE(missing.entry);
  EXPECT_FALSE(missing.warning);
  EXPECT_FALSE(fs::exists(store()));
  EXPECT_EQ(lookup_entry(location(), std::string(63, 'a') + "A").warning,
            "Native import cache identity is invalid; using fresh import.");
}

TEST_F(ImportCacheStore, PublishedEntryIsFoundWhole) {
  ASSERT_EQ(publish_entry(location(), kId, "{\"board\":1}", "{\"c\":2}", std::nullopt),
            std::nullopt);
  EXPECT_EQ(read_file(store() / entry_name(kId)), entry_bytes(kId, "{\"board\":1}", "{\"c\":2}"));
  const ImportCacheLookup hit = lookup_entry(location(), kId);
  ASSERT_TRUE(hit.entry);
  EXPECT_FALSE(hit.warning);
  EXPECT_EQ(hit.entry->board, "{\"board\":1}");
  EXPECT_EQ(hit.entry->companion, "{\"c\":2}");
  EXPECT_EQ(hit.entry->header.identity, kId);
  // The lock file stays, empty; no staging file is left.
  EXPECT_EQ(listing(store()),
            (std::vector<std::string>{".tarn-import-write-lock", entry_name(kId)}));
  EXPECT_EQ(fs::file_size(store() / ".tarn-import-write-lock"), 0u);
}

TEST_F(ImportCacheStore, BrokenEntriesAreNeverTrusted) {
  const std::string invalid =
      "Native import cache entry is incomplete or invalid; using fresh import.";
  const std::string good = entry_bytes(kId, "BOARD", "COMPANION");
  const auto replace_all = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::size_t header_end = good.find('\n');
  std::string padded_ok = good;
  padded_ok.insert(header_end, 65'536 - (header_end + 1), ' ');
  std::string padded_over = padded_ok;
  padded_over.insert(header_end, 1, ' ');
  std::string flipped = good;
  flipped[header_end + 2] ^= 0x04;
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<std::string> warning;  // none: a hit
  };
  const std::vector<Case> cases = {
      {"whole", good, std::nullopt},
      {"header line of exactly 65,536 bytes", padded_ok, std::nullopt},
      {"header line one byte longer", padded_over, invalid},
      {"one byte missing", good.substr(0, good.size() - 1), invalid},
      {"one extra byte", good + "x", invalid},
      {"truncated in the header", good.substr(0, 20), invalid},
      {"bit flipped in the board", flipped, invalid},
      {"digest in upper case",
       replace_all(good, base::sha256_hex("BOARD"),
                   [] {
                     std::string upper = base::sha256_hex("BOARD");
                     for (char& c : upper) c = static_cast<char>(std::toupper(c));
                     return upper;
                   }()),
       invalid},
      {"another identity in the header",
       replace_all(good, "\"identity\":\"" + kId, "\"identity\":\"" + kOther), invalid},
      {"another format version", replace_all(good, "cache.v1", "cache.v2"), invalid},
      {"a member repeated", replace_all(good, "{\"format\"", "{\"board_bytes\":5,\"format\""),
       invalid},
      {"board larger than the limit, judged from the header",
       replace_all(good, "\"board_bytes\":5", "\"board_bytes\":268435457"), invalid},
      {"header as an array",
       "[\"tarn.native-import-cache.v1\",\"" + kId + "\",5,9,\"" + base::sha256_hex("BOARD") +
           "\",\"" + base::sha256_hex("COMPANION") + "\"]\nBOARDCOMPANION",
       std::nullopt},
      {"not an entry at all", "some foreign file", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(store() / entry_name(kId), c.bytes);
    const ImportCacheLookup found = lookup_entry(location(), kId);
    EXPECT_EQ(found.warning, c.warning);
    EXPECT_EQ(found.entry.has_value(), !c.warning.has_value());
    if (found.entry) EXPECT_EQ(found.entry->board + found.entry->companion, "BOARDCOMPANION");
  }
}

TEST_F(ImportCacheStore, LinksAndDirectoriesInThePathAreNotTrusted) {
  fs::create_directories(store());
  fs::create_directory(store() / entry_name(kId));
  EXPECT_EQ(lookup_entry(location(), kId).warning,
            "Native import cache entry is incomplete or invalid; using fresh import.");

  fs::create_directories(dir_ / "real");
  fs::create_directory_symlink(dir_ / "real", dir_ / "linked");
  const ImportCacheLocation through_link{dir_ / "linked" / "v1", {}};
  EXPECT_EQ(lookup_entry(through_link, kId).warning,
            "Native import cache storage is unavailable; using fresh import.");
  EXPECT_EQ(publish_entry(through_link, kId, "b", "c", std::nullopt),
            "Native import cache storage is unavailable; using fresh import.");
  EXPECT_TRUE(fs::is_empty(dir_ / "real"));
}

TEST_F(ImportCacheStore, PublicationKeepsAValidEntryAndReplacesABrokenPayload) {
  ASSERT_EQ(publish_entry(location(), kId, "B1", "C1", std::nullopt), std::nullopt);
  const fs::path entry = store() / entry_name(kId);
  const auto written = fs::last_write_time(entry);
  EXPECT_EQ(publish_entry(location(), kId, "B2", "C2", std::nullopt), std::nullopt);
  EXPECT_EQ(read_file(entry), entry_bytes(kId, "B1", "C1"));
  EXPECT_EQ(fs::last_write_time(entry), written);

  // A wrong companion digest: the entry is replaced.
  std::string wrong = entry_bytes(kId, "B1", "C1");
  wrong.back() = 'X';
  write_file(entry, wrong);
  EXPECT_EQ(publish_entry(location(), kId, "B2", "C2", std::nullopt), std::nullopt);
  EXPECT_EQ(read_file(entry), entry_bytes(kId, "B2", "C2"));

  // A broken header blocks publication and stays.
  write_file(entry, "no header line");
  EXPECT_EQ(publish_entry(location(), kId, "B3", "C3", std::nullopt),
            "Native import cache entry is incomplete or invalid; using fresh import.");
  EXPECT_EQ(read_file(entry), "no header line");
}

TEST_F(ImportCacheStore, ARejectedRecordIsReplacedOnlyWhileUnchanged) {
  ASSERT_EQ(publish_entry(location(), kId, "B1", "C1", std::nullopt), std::nullopt);
  const ImportCacheLookup first = lookup_entry(location(), kId);
  ASSERT_TRUE(first.entry);
  const Header rejected = first.entry->header;

  EXPECT_EQ(publish_entry(location(), kId, "B2", "C2", rejected), std::nullopt);
  EXPECT_EQ(read_file(store() / entry_name(kId)), entry_bytes(kId, "B2", "C2"));

  // Meanwhile replaced by different content, or deleted: newer storage is kept.
  const std::string changed =
      "Native import cache rejected record changed before replacement; newer storage preserved.";
  EXPECT_EQ(publish_entry(location(), kId, "B3", "C3", rejected), changed);
  EXPECT_EQ(read_file(store() / entry_name(kId)), entry_bytes(kId, "B2", "C2"));
  fs::remove(store() / entry_name(kId));
  EXPECT_EQ(publish_entry(location(), kId, "B3", "C3", rejected), changed);
  EXPECT_FALSE(fs::exists(store() / entry_name(kId)));
}

TEST_F(ImportCacheStore, ALockHeldOrNotEmptyBlocksPublication) {
  const std::string unavailable =
      "Native import cache publication was unavailable; fresh import remains usable.";
  fs::create_directories(store());
  const fs::path lock_path = store() / ".tarn-import-write-lock";
  write_file(lock_path, "");
  {
    // Another publisher holds the lock: the second gives up at once and writes nothing.
    const int held = ::open(lock_path.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(publish_entry(location(), kId, "B", "C", std::nullopt), unavailable);
    ::close(held);
  }
  EXPECT_EQ(listing(store()), (std::vector<std::string>{".tarn-import-write-lock"}));
  write_file(lock_path, "x");
  EXPECT_EQ(publish_entry(location(), kId, "B", "C", std::nullopt), unavailable);
  EXPECT_EQ(read_file(lock_path), "x");
  fs::remove(lock_path);
  fs::create_directory(lock_path);
  EXPECT_EQ(publish_entry(location(), kId, "B", "C", std::nullopt), unavailable);
}

TEST_F(ImportCacheStore, RoomIsMadeByEvictingTheOldestEntries) {
  ImportCacheLimits limits;
  limits.max_entries = 3;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(publish_entry(location(limits), id_number(i), "BOARD", "C", std::nullopt),
              std::nullopt);
  }
  // The first entry is made the newest, so the second is the oldest.
  fs::last_write_time(store() / entry_name(id_number(1)),
                      fs::file_time_type::clock::now() + std::chrono::hours(1));
  ASSERT_EQ(publish_entry(location(limits), id_number(4), "BOARD", "C", std::nullopt),
            std::nullopt);
  EXPECT_TRUE(fs::exists(store() / entry_name(id_number(1))));
  EXPECT_FALSE(fs::exists(store() / entry_name(id_number(2))));
  EXPECT_TRUE(fs::exists(store() / entry_name(id_number(3))));
  EXPECT_TRUE(fs::exists(store() / entry_name(id_number(4))));

  // A foreign file and a broken entry are neither counted nor deleted.
  write_file(store() / "notes.txt", "keep");
  write_file(store() / entry_name(id_number(9)), "broken");
  ASSERT_EQ(publish_entry(location(limits), id_number(5), "BOARD", "C", std::nullopt),
            std::nullopt);
  EXPECT_TRUE(fs::exists(store() / "notes.txt"));
  EXPECT_TRUE(fs::exists(store() / entry_name(id_number(9))));
  EXPECT_EQ(listing(store()).size(), 3u + 1 + 2);  // three entries, the lock, two foreign files
}

TEST_F(ImportCacheStore, ABudgetTooSmallRefusesBeforeAnythingIsWritten) {
  const std::string unavailable =
      "Native import cache publication was unavailable; fresh import remains usable.";
  ImportCacheLimits tiny;
  tiny.max_total_bytes = 100;
  EXPECT_EQ(publish_entry(location(tiny), kId, "B", "C", std::nullopt), unavailable);
  ImportCacheLimits none;
  none.max_entries = 0;
  EXPECT_EQ(publish_entry(location(none), kId, "B", "C", std::nullopt), unavailable);
  EXPECT_FALSE(fs::exists(store() / entry_name(kId)));
  ImportCacheLimits small_board;
  small_board.max_board_bytes = 3;
  EXPECT_EQ(publish_entry(location(small_board), kId, "BOARD", "C", std::nullopt),
            "Native import cache input exceeds its admitted identity or byte limits.");
  EXPECT_EQ(publish_entry(location(), "ABC", "B", "C", std::nullopt),
            "Native import cache input exceeds its admitted identity or byte limits.");
}

TEST_F(ImportCacheStore, StagingLeftByACrashIsRemovedUnderTheLock) {
  fs::create_directories(store());
  const std::string crashed = "." + kOther + ".999999.0.tmp";
  write_file(store() / crashed, std::string(1000, 'x'));
  write_file(store() / ".not-ours.tmp", "keep");
  ASSERT_EQ(publish_entry(location(), kId, "B", "C", std::nullopt), std::nullopt);
  EXPECT_FALSE(fs::exists(store() / crashed));
  EXPECT_TRUE(fs::exists(store() / ".not-ours.tmp"));
}

TEST_F(ImportCacheStore, FailedWritesLeaveNothingBehind) {
  const std::string unavailable =
      "Native import cache publication was unavailable; fresh import remains usable.";
  struct Case {
    std::string name;
    std::function<void(publish_test::FaultyOps&)> fault;
  };
  const std::vector<Case> cases = {
      {"disk full while writing",
       [](publish_test::FaultyOps& ops) { ops.write_accepts_nothing = true; }},
      {"flush fails", [](publish_test::FaultyOps& ops) { ops.sync_error = EIO; }},
      {"rename fails", [](publish_test::FaultyOps& ops) { ops.rename_error = EXDEV; }},
      {"staging cannot be created",
       [](publish_test::FaultyOps& ops) { ops.create_error = ENOSPC; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish_test::FaultyOps ops;
    c.fault(ops);
    {
      const platform::ScopedFileOps scoped(ops);
      EXPECT_EQ(publish_entry(location(), kId, "BOARD", "COMPANION", std::nullopt), unavailable);
    }
    EXPECT_EQ(listing(store()), (std::vector<std::string>{".tarn-import-write-lock"}));
  }
  // A store that cannot be created at all: its parent is a file.
  write_file(dir_ / "file", "x");
  EXPECT_EQ(publish_entry({dir_ / "file" / "store", {}}, kId, "B", "C", std::nullopt),
            "Native import cache storage is unavailable; using fresh import.");
}

TEST(ImportCacheStagingName, OnlyThePublicationShapeCounts) {
  const std::string id(64, 'c');
  EXPECT_TRUE(is_staging_name("." + id + ".123.0.tmp"));
  EXPECT_FALSE(is_staging_name(id + ".123.0.tmp"));
  EXPECT_FALSE(is_staging_name("." + id + ".123.tmp"));
  EXPECT_FALSE(is_staging_name("." + id + ".12a.0.tmp"));
  EXPECT_FALSE(is_staging_name("." + std::string(64, 'C') + ".1.0.tmp"));
  EXPECT_FALSE(is_staging_name(".tarn-import-write-lock"));
}

}  // namespace
}  // namespace tarn::import_cache_inventory
