#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_ops.hpp"
#include "src/output_publish.hpp"
#include "src/tests/publish_test_support.hpp"

namespace tarn::output_publish {
namespace {

namespace fs = std::filesystem;
using publish_test::FaultyOps;
using publish_test::TempDirTest;

using Strings = std::vector<std::string>;

class PublishSingleOutputTest : public TempDirTest {
 protected:
  FaultyOps ops_;
  platform::ScopedFileOps scope_{ops_};
};

TEST_F(PublishSingleOutputTest, ExclusiveModeCreatesButNeverReplaces) {
  const fs::path destination = dir_ / "new" / "dirs" / "board.pcb-a0.json";
  ASSERT_TRUE(publish_single_output(destination, "{\"a\":1}", false).has_value());
  EXPECT_EQ(read_file(destination), "{\"a\":1}");
  EXPECT_EQ(listing(destination.parent_path()), Strings{"board.pcb-a0.json"});

  auto again = publish_single_output(destination, "{\"b\":2}", false);
  EXPECT_EQ(again.error(), "cannot exclusively publish (a sibling hard link is required) output " +
                               destination.string() + ": File exists (os error 17)");
  EXPECT_EQ(read_file(destination), "{\"a\":1}");
  EXPECT_EQ(listing(destination.parent_path()), Strings{"board.pcb-a0.json"});
}

TEST_F(PublishSingleOutputTest, ReplaceModeOverwritesWithoutLeftovers) {
  write_file(dir_ / "t.json", "old");
  ASSERT_TRUE(publish_single_output(dir_ / "t.json", "new", true).has_value());
  EXPECT_EQ(read_file(dir_ / "t.json"), "new");
  EXPECT_EQ(listing(dir_), Strings{"t.json"});
}

TEST_F(PublishSingleOutputTest, BareNameStagesInCurrentDirectory) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  auto published = publish_single_output("bare.json", "{}", false);
  fs::current_path(previous);
  ASSERT_TRUE(published.has_value()) << published.error();
  ASSERT_EQ(ops_.created.size(), 1u);
  EXPECT_EQ(ops_.created[0].parent_path(), fs::path("."));
  EXPECT_EQ(listing(dir_), Strings{"bare.json"});
}

TEST_F(PublishSingleOutputTest, StagingNamesCarryProcessTimeAndCounter) {
  ops_.fixed_clock = true;
  ops_.clock = 1'700'000'000'123'456'789;
  // Occupy the next staging name so that a second attempt is made.
  ops_.create_error = EEXIST;
  EXPECT_EQ(publish_single_output(dir_ / "x.json", "{}", false).error(),
            "cannot reserve a unique output staging file");
  ASSERT_EQ(ops_.created.size(), 64u);
  const std::string prefix = ".tarnwright-" + std::to_string(::getpid()) + "-1700000000123456789-";
  const std::string first = ops_.created[0].filename().string();
  ASSERT_TRUE(first.starts_with(prefix)) << first;
  const std::uint64_t counter = std::stoull(first.substr(prefix.size()));
  for (std::size_t i = 0; i < ops_.created.size(); ++i) {
    EXPECT_EQ(ops_.created[i], dir_ / (prefix + std::to_string(counter + i) + ".tmp"));
  }
  EXPECT_TRUE(listing(dir_).empty());
}

TEST_F(PublishSingleOutputTest, RefusesBadRequestsBeforeTouchingTheDisk) {
  EXPECT_EQ(publish_single_output(dir_ / "sub/", "{}", false).error(),
            "output path must name a file");
  EXPECT_EQ(publish_single_output(dir_ / "..", "{}", false).error(),
            "output path must name a file");
  EXPECT_EQ(publish_single_output(dir_ / "sub" / "a.json", "", false).error(),
            "refusing to publish an empty JSON document");
  ops_.fixed_clock = true;
  ops_.clock = -1;
  EXPECT_EQ(publish_single_output(dir_ / "a.json", "{}", false).error(),
            "cannot name output staging file: second time provided was later than self");
  EXPECT_TRUE(ops_.created.empty());
}

TEST_F(PublishSingleOutputTest, DirectoryThatCannotBeCreated) {
  write_file(dir_ / "file", "x");
  EXPECT_EQ(
      publish_single_output(dir_ / "file" / "a.json", "{}", false).error(),
      "cannot create output directory " + (dir_ / "file").string() + ": File exists (os error 17)");
}

TEST_F(PublishSingleOutputTest, EveryFailureRemovesTheStagingFileAndKeepsTheDestination) {
  struct Case {
    const char* name;
    void (*arm)(FaultyOps&);
    bool replace;
    std::string expected_prefix;
  };
  const std::string destination = (dir_ / "t.json").string();
  const std::vector<Case> cases = {
      {"staging file cannot be created", [](FaultyOps& o) { o.create_error = EACCES; }, true,
       "cannot create output staging file " + dir_.string() + "/.tarnwright-"},
      {"write accepts no byte", [](FaultyOps& o) { o.write_accepts_nothing = true; }, true,
       "cannot write and sync output staging file: failed to write whole buffer"},
      {"flush fails", [](FaultyOps& o) { o.sync_error = EIO; }, false,
       "cannot write and sync output staging file: Input/output error (os error 5)"},
      {"rename fails", [](FaultyOps& o) { o.rename_error = EXDEV; }, true,
       "cannot atomically replace output " + destination +
           ": Invalid cross-device link (os error 18)"},
      {"hard link fails", [](FaultyOps& o) { o.link_error = EPERM; }, false,
       "cannot exclusively publish (a sibling hard link is required) output " + destination +
           ": Operation not permitted (os error 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "t.json");
    if (c.replace) write_file(dir_ / "t.json", "old");
    ops_ = FaultyOps{};
    c.arm(ops_);
    auto result = publish_single_output(dir_ / "t.json", "new", c.replace);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with(c.expected_prefix)) << result.error();
    EXPECT_EQ(listing(dir_), c.replace ? Strings{"t.json"} : Strings{});
    if (c.replace) {
      EXPECT_EQ(read_file(dir_ / "t.json"), "old");
    }
  }
}

TEST_F(PublishSingleOutputTest, CleanupFailuresAreReported) {
  ops_.rename_error = EXDEV;
  ops_.remove_error = EBUSY;
  auto failed = publish_single_output(dir_ / "t.json", "new", true);
  ASSERT_EQ(ops_.created.size(), 1u);
  const std::string staging = ops_.created[0].string();
  EXPECT_EQ(failed.error(), "cannot atomically replace output " + (dir_ / "t.json").string() +
                                ": Invalid cross-device link (os error 18); staging cleanup "
                                "failed for " +
                                staging + ": Device or resource busy (os error 16)");

  // Exclusive mode: the output is complete even when its staging name cannot be removed.
  ops_ = FaultyOps{};
  ops_.remove_error = EBUSY;
  auto published = publish_single_output(dir_ / "u.json", "data", false);
  ASSERT_EQ(ops_.created.size(), 1u);
  EXPECT_EQ(published.error(), "output " + (dir_ / "u.json").string() +
                                   " was published completely, but staging link " +
                                   ops_.created[0].string() +
                                   " could not be removed: Device or resource busy (os error 16)");
  EXPECT_EQ(read_file(dir_ / "u.json"), "data");
}

TEST_F(PublishSingleOutputTest, TheFolderIsSyncedAfterTheInstall) {
  const fs::path destination = dir_ / "new" / "t.json";
  const std::string shown = destination.string();
  const std::string folder = (dir_ / "new").string();
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "exclusive");
    fs::remove_all(dir_ / "new");
    ops_.events.clear();
    ASSERT_TRUE(publish_single_output(destination, "data", replace).has_value());
    EXPECT_EQ(ops_.events,
              (Strings{"sync " + dir_.string(), "install " + shown, "sync " + folder}));
  }

  // A failed sync is reported; the output is in place and no staging name is left.
  ops_.folder_sync_error = EIO;
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace, sync fails" : "exclusive, sync fails");
    if (!replace) fs::remove(destination);
    const std::string content = replace ? "second" : "first";
    auto published = publish_single_output(destination, content, replace);
    ASSERT_FALSE(published.has_value());
    EXPECT_EQ(published.error(), "output " + shown + " was published, but its folder " + folder +
                                     " could not be synced: Input/output error (os error 5)");
    EXPECT_EQ(read_file(destination), content);
    EXPECT_EQ(listing(dir_ / "new"), Strings{"t.json"});
  }
}

TEST_F(PublishSingleOutputTest, RemovingAnOwnedStagingFile) {
  write_file(dir_ / ".stage.tmp", "x");
  EXPECT_TRUE(remove_owned_staging_file(dir_ / ".stage.tmp").has_value());
  EXPECT_TRUE(remove_owned_staging_file(dir_ / ".stage.tmp").has_value());  // already gone
  write_file(dir_ / "s.tmp", "x");
  ops_.remove_error = EACCES;
  EXPECT_EQ(remove_owned_staging_file(dir_ / "s.tmp").error(),
            "cannot remove owned staging file " + (dir_ / "s.tmp").string() +
                ": Permission denied (os error 13)");
}

}  // namespace
}  // namespace tarn::output_publish
