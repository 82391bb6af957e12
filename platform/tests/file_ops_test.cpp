#include "platform/file_ops.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarn-platform-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST(OsErrorText, IsSystemMessageFollowedByCode) {
  EXPECT_EQ(platform::os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(platform::os_error_text(platform::OsError{EEXIST}), "File exists (os error 17)");
}

TEST_F(FileOpsTest, CreateNewFileRefusesAnyExistingNameIncludingLinks) {
  const fs::path file = dir_ / "a.tmp";
  auto fd = platform::create_new_file(file);
  ASSERT_TRUE(fd.has_value());
  ASSERT_EQ(platform::write_some(*fd, "xyz").value(), 3u);
  ASSERT_TRUE(platform::sync(*fd).has_value());
  ASSERT_TRUE(platform::close(*fd).has_value());
  EXPECT_EQ(read_file(file), "xyz");

  auto again = platform::create_new_file(file);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().code, EEXIST);

  // A dangling link must not be followed to create its target.
  fs::create_symlink(dir_ / "target", dir_ / "link");
  auto through_link = platform::create_new_file(dir_ / "link");
  ASSERT_FALSE(through_link.has_value());
  EXPECT_EQ(through_link.error().code, EEXIST);
  EXPECT_FALSE(fs::exists(dir_ / "target"));
}

TEST_F(FileOpsTest, HardLinkNeverReplacesAndRenameDoes) {
  write_file(dir_ / "stage", "new");
  write_file(dir_ / "dest", "old");
  auto linked = platform::hard_link(dir_ / "stage", dir_ / "dest");
  ASSERT_FALSE(linked.has_value());
  EXPECT_EQ(linked.error().code, EEXIST);
  EXPECT_EQ(read_file(dir_ / "dest"), "old");

  ASSERT_TRUE(platform::hard_link(dir_ / "stage", dir_ / "fresh").has_value());
  EXPECT_TRUE(platform::same_file(dir_ / "stage", dir_ / "fresh").value());
  EXPECT_FALSE(platform::same_file(dir_ / "stage", dir_ / "dest").value());
  EXPECT_FALSE(platform::same_file(dir_ / "stage", dir_ / "missing").value());

  ASSERT_TRUE(platform::rename_replace(dir_ / "stage", dir_ / "dest").has_value());
  EXPECT_EQ(read_file(dir_ / "dest"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "stage"));

  ASSERT_TRUE(platform::remove_file(dir_ / "fresh").has_value());
  EXPECT_EQ(platform::remove_file(dir_ / "fresh").error().code, ENOENT);
}

TEST_F(FileOpsTest, InspectionTellsKindsWithoutFollowingLinks) {
  write_file(dir_ / "file", "x");
  fs::create_directory(dir_ / "sub");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "sublink");

  using platform::EntryKind;
  EXPECT_EQ(platform::inspect_no_follow(dir_ / "file")->kind, EntryKind::regular_file);
  EXPECT_EQ(platform::inspect_no_follow(dir_ / "sub")->kind, EntryKind::directory);
  EXPECT_EQ(platform::inspect_no_follow(dir_ / "sublink")->kind, EntryKind::symlink);
  EXPECT_EQ(platform::inspect_follow(dir_ / "sublink")->kind, EntryKind::directory);
  EXPECT_EQ(platform::inspect_no_follow(dir_ / "nothing")->kind, EntryKind::missing);
  // Below a plain file nothing can exist: missing, not an error.
  EXPECT_EQ(platform::inspect_no_follow(dir_ / "file" / "below")->kind, EntryKind::missing);
}

TEST_F(FileOpsTest, CanonicalPathResolvesLinksAndDots) {
  fs::create_directory(dir_ / "sub");
  write_file(dir_ / "sub" / "f", "x");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "sublink");
  const fs::path real = platform::canonical_path(dir_ / "sub" / "f").value();
  EXPECT_EQ(platform::canonical_path(dir_ / "sublink" / "." / "f").value(), real);
  EXPECT_EQ(platform::canonical_path(dir_ / "sub" / ".." / "sub" / "f").value(), real);
  EXPECT_EQ(platform::canonical_path(dir_ / "nothing").error().code, ENOENT);
}

TEST_F(FileOpsTest, CreateDirectoriesMakesAncestorsAndStopsAtAFile) {
  const fs::path deep = dir_ / "a" / "b" / "c";
  ASSERT_TRUE(platform::create_directories(deep).has_value());
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(platform::create_directories(deep).has_value());

  write_file(dir_ / "file", "x");
  EXPECT_FALSE(platform::create_directories(dir_ / "file").has_value());
  EXPECT_FALSE(platform::create_directories(dir_ / "file" / "x" / "y").has_value());
}

TEST_F(FileOpsTest, CreateDirectoriesSyncsTheParentOfEachDirectoryItMakes) {
  struct RecordingSyncs : platform::FileOps {
    std::vector<fs::path> synced;
    platform::OsResult<void> sync_directory(const fs::path& path) override {
      synced.push_back(path);
      return FileOps::sync_directory(path);
    }
  } recording;
  platform::ScopedFileOps scope(recording);
  fs::create_directory(dir_ / "a");
  ASSERT_TRUE(platform::create_directories(dir_ / "a" / "b" / "c/").has_value());
  // "a" existed already: only the parents of "b" and "c" are synced.
  EXPECT_EQ(recording.synced, (std::vector<fs::path>{dir_ / "a", dir_ / "a" / "b"}));

  recording.synced.clear();
  ASSERT_TRUE(platform::create_directories(dir_ / "a" / "b").has_value());
  EXPECT_TRUE(recording.synced.empty());

  // A relative single name lives in the current directory.
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  auto made = platform::create_directories("fresh");
  fs::current_path(previous);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(recording.synced, std::vector<fs::path>{"."});
}

TEST_F(FileOpsTest, CreateDirectoriesFailsWhenTheNewEntryCannotBeSynced) {
  struct FailingSync : platform::FileOps {
    platform::OsResult<void> sync_directory(const fs::path&) override {
      return std::unexpected(platform::OsError{EIO});
    }
  } failing;
  platform::ScopedFileOps scope(failing);
  EXPECT_EQ(platform::create_directories(dir_ / "x" / "y").error().code, EIO);
}

TEST_F(FileOpsTest, SyncDirectoryNeedsAnExistingDirectory) {
  write_file(dir_ / "file", "x");
  struct Case {
    fs::path path;
    int error;  // 0: success
  };
  const Case cases[] = {{dir_, 0}, {dir_ / "missing", ENOENT}, {dir_ / "file", ENOTDIR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto synced = platform::sync_directory(c.path);
    EXPECT_EQ(synced.has_value() ? 0 : synced.error().code, c.error);
  }
}

TEST_F(FileOpsTest, ListDirectoryKeepsNamesWithThePrefixAndTellsKinds) {
  write_file(dir_ / ".keep-file", "x");
  fs::create_directory(dir_ / ".keep-dir");
  fs::create_symlink(dir_ / "nowhere", dir_ / ".keep-link");
  write_file(dir_ / "other", "x");
  write_file(dir_ / ".kee", "x");

  auto listed = platform::list_directory(dir_, ".keep-");
  ASSERT_TRUE(listed.has_value());
  std::vector<std::pair<std::string, platform::EntryKind>> found;
  for (const auto& entry : *listed) found.emplace_back(entry.name, entry.kind);
  std::sort(found.begin(), found.end());
  using platform::EntryKind;
  EXPECT_EQ(found,
            (std::vector<std::pair<std::string, EntryKind>>{{".keep-dir", EntryKind::directory},
                                                            {".keep-file", EntryKind::regular_file},
                                                            {".keep-link", EntryKind::symlink}}));

  EXPECT_EQ(platform::list_directory(dir_, "").value().size(), 5u);  // no "." or ".."
  EXPECT_EQ(platform::list_directory(dir_ / "missing", "").error().code, ENOENT);
}

TEST(ProcessServices, ProcessExistsTellsLiveFromGone) {
  EXPECT_EQ(platform::process_exists(platform::process_id()), true);
  // A child that has exited and been waited for no longer exists.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(platform::process_exists(static_cast<std::uint32_t>(child)), false);
  // Identifiers that would address process groups are refused, not reported absent.
  EXPECT_EQ(platform::process_exists(0).error().code, EINVAL);
  EXPECT_EQ(platform::process_exists(0x80000000u).error().code, EINVAL);
  EXPECT_EQ(platform::process_exists(0xFFFFFFFFu).error().code, EINVAL);
}

TEST(ProcessServices, ProcessIdAndClock) {
  EXPECT_EQ(platform::process_id(), static_cast<std::uint32_t>(::getpid()));
  // Any time after 2020-01-01 passes; the clock is wall time, not a monotonic count.
  EXPECT_GT(platform::precise_time_ns(), 1'577'836'800'000'000'000LL);
  EXPECT_FALSE(platform::current_directory().value().empty());
}

TEST_F(FileOpsTest, ScopedOverrideReroutesAndRestores) {
  struct FailingRename : platform::FileOps {
    platform::OsResult<void> rename_replace(const fs::path&, const fs::path&) override {
      return std::unexpected(platform::OsError{EXDEV});
    }
  } failing;
  write_file(dir_ / "a", "x");
  {
    platform::ScopedFileOps scope(failing);
    EXPECT_EQ(platform::rename_replace(dir_ / "a", dir_ / "b").error().code, EXDEV);
    // Operations not overridden still reach the system.
    EXPECT_EQ(platform::inspect_no_follow(dir_ / "a")->kind, platform::EntryKind::regular_file);
  }
  EXPECT_TRUE(platform::rename_replace(dir_ / "a", dir_ / "b").has_value());
}

}  // namespace
