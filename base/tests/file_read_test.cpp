#include "base/file_read.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "base/os_error.hpp"
#include "base/utf8.hpp"

namespace base {
namespace {

class FileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tarn-base-file-read-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path write(const std::string& name, std::string_view bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path dir_;
};

TEST(OsErrorText, MessageThenCode) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(13), "Permission denied (os error 13)");
}

TEST_F(FileReadTest, BoundedReadAcceptsExactlyTheLimit) {
  const auto path = write("board.json", "0123456789");
  auto exact = read_input_file_bounded(path, 10);
  ASSERT_TRUE(exact) << exact.error();
  EXPECT_EQ(*exact, "0123456789");
  auto over = read_input_file_bounded(path, 9);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), path.string() + " exceeds the input byte limit.");
  auto empty = read_input_file_bounded(write("empty", ""), 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, "");
}

TEST_F(FileReadTest, BoundedReadOfLargeFileGrowsItsBuffer) {
  std::string big(300'000, 'x');
  big[123'456] = '\0';
  const auto path = write("big", big);
  auto read = read_input_file_bounded(path, std::numeric_limits<std::uint64_t>::max());
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, big);
}

TEST_F(FileReadTest, SystemFailuresNameThePath) {
  const auto missing = dir_ / "missing.json";
  EXPECT_EQ(read_input_file_bounded(missing, 100).error(),
            missing.string() + ": No such file or directory (os error 2)");
  EXPECT_EQ(read_utf8_file_limited(missing, 100).error(),
            missing.string() + ": No such file or directory (os error 2)");
  EXPECT_EQ(read_input_file_bounded(dir_, 100).error(),
            dir_.string() + ": Is a directory (os error 21)");
  EXPECT_EQ(read_utf8_file_limited(dir_, 1'000'000).error(),
            dir_.string() + ": Is a directory (os error 21)");
}

TEST_F(FileReadTest, Utf8ReadChecksSizeThenEncoding) {
  const auto good = write("a.kicad_pcb", "(kicad_pcb \xc3\xa9)");
  auto text = read_utf8_file_limited(good, 14);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "(kicad_pcb \xc3\xa9)");
  EXPECT_EQ(read_utf8_file_limited(good, 13).error(),
            good.string() + " exceeds the 13-byte input limit");

  const struct {
    std::string_view bytes;
    std::size_t valid;
  } cases[] = {
      {"ab\xff"
       "cd",
       2},
      {"ab\xc3", 2},              // truncated sequence at the end
      {"\xc0\x80", 0},            // overlong
      {"x\xed\xa0\x80", 1},       // surrogate
      {"xy\xf4\x90\x80\x80", 2},  // above U+10FFFF
      {"\xe2\x82\xac\x80", 3},    // stray continuation byte
  };
  for (const auto& c : cases) {
    const auto path = write("bad", c.bytes);
    EXPECT_EQ(read_utf8_file_limited(path, 100).error(),
              path.string() + " is not UTF-8 at byte " + std::to_string(c.valid));
    EXPECT_EQ(utf8_valid_prefix_length(c.bytes), c.valid);
  }
}

}  // namespace
}  // namespace base
