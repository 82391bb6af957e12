#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarn::testing {

// What one run of the built program showed.
struct ProcessRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built `tarn` with `args` in `working_directory` and collects its streams.
ProcessRun run_tarn(const std::filesystem::path& working_directory,
                    const std::vector<std::string>& args);

// The same, with `in_child` run in the child just before the program starts (to set a resource
// limit, for example).
ProcessRun run_tarn(const std::filesystem::path& working_directory,
                    const std::vector<std::string>& args, const std::function<void()>& in_child);

}  // namespace tarn::testing
