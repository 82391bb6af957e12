#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "platform/file_ops.hpp"

namespace tarn::publish_test {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarn-publish-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = fs::canonical(pattern);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Names in `directory`, sorted.
  static std::vector<std::string> listing(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// Real file operations with single faults switched on by the test; records staging names.
struct FaultyOps : platform::FileOps {
  // Called before every create_new_file, e.g. to change the disk under a running commit.
  std::function<void(const fs::path&)> before_create;
  int create_error_from_call = 0;  // with create_error: the first failing call, counted from 1
  int create_error = 0;
  bool write_accepts_nothing = false;
  int sync_error = 0;
  int rename_error = 0;
  int rename_error_from_call = 0;  // with rename_error: the first failing call, counted from 1
  int rename_calls = 0;
  int link_error = 0;
  int remove_error = 0;
  int folder_sync_error = 0;
  std::int64_t clock = 0;
  bool fixed_clock = false;
  std::vector<fs::path> created;
  // Renames, links and folder syncs in the order they happened: "install <destination>" and
  // "sync <folder>".
  std::vector<std::string> events;

  platform::OsResult<int> create_new_file(const fs::path& path) override {
    created.push_back(path);
    if (before_create) before_create(path);
    if (create_error != 0 && static_cast<int>(created.size()) >= create_error_from_call)
      return std::unexpected(platform::OsError{create_error});
    return FileOps::create_new_file(path);
  }
  platform::OsResult<std::size_t> write_some(int fd, std::string_view bytes) override {
    if (write_accepts_nothing) return 0;
    return FileOps::write_some(fd, bytes);
  }
  platform::OsResult<void> sync(int fd) override {
    if (sync_error != 0) return std::unexpected(platform::OsError{sync_error});
    return FileOps::sync(fd);
  }
  platform::OsResult<void> rename_replace(const fs::path& from, const fs::path& to) override {
    ++rename_calls;
    if (rename_error != 0 && rename_calls >= rename_error_from_call)
      return std::unexpected(platform::OsError{rename_error});
    events.push_back("install " + to.string());
    return FileOps::rename_replace(from, to);
  }
  platform::OsResult<void> hard_link(const fs::path& existing, const fs::path& name) override {
    if (link_error != 0) return std::unexpected(platform::OsError{link_error});
    events.push_back("install " + name.string());
    return FileOps::hard_link(existing, name);
  }
  platform::OsResult<void> sync_directory(const fs::path& path) override {
    events.push_back("sync " + path.string());
    if (folder_sync_error != 0) return std::unexpected(platform::OsError{folder_sync_error});
    return FileOps::sync_directory(path);
  }
  platform::OsResult<void> remove_file(const fs::path& path) override {
    if (remove_error != 0 && fs::exists(path))
      return std::unexpected(platform::OsError{remove_error});
    return FileOps::remove_file(path);
  }
  std::int64_t precise_time_ns() override {
    return fixed_clock ? clock : FileOps::precise_time_ns();
  }
};

}  // namespace tarn::publish_test
