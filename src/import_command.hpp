#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/result.hpp"
#include "src/console.hpp"
#include "src/input_selection.hpp"

namespace tarn {

// The options of `tarn import`; every path is kept exactly as typed.
struct ImportCommandOptions {
  std::filesystem::path input;
  std::filesystem::path output;
  std::optional<std::filesystem::path> project;
  std::optional<std::filesystem::path> altium_python;
  std::optional<std::filesystem::path> timings;
  std::optional<std::filesystem::path> cache_dir;
  bool force = false;
  bool quiet = false;
  bool no_cache = false;
};

// "-h" or "--help" was given before any failing argument.
struct HelpRequest {};

// The value argument of the option at `index - 1`: "Option requires a file path." when there is
// none; a value that begins with "-" is refused as another option.
base::Result<std::string> take_option_path_value(std::span<const std::string> args,
                                                 std::size_t index);

// Stores `value` in an empty slot; a slot already holding a value fails with `message`.
template <class T, class V>
base::Status set_option_once(std::optional<T>& slot, V&& value, std::string_view message) {
  if (slot) return base::fail(std::string(message));
  slot.emplace(std::forward<V>(value));
  return base::ok();
}

// Reads the arguments after "import", left to right, in any order.
base::Result<std::variant<ImportCommandOptions, HelpRequest>> parse_import_options(
    std::span<const std::string> args);

// Runs the import as a job of named stages and publishes the board; prints nothing but progress
// lines (on the console's standard error). Gives the acquired input, whose warnings may have
// gained a note that the timing report was omitted.
base::Result<AcquiredInput> run_import(const ImportCommandOptions& options, const Console& console);

// The report of a successful import, with standard error held throughout: one JSON line per
// diagnostic and one "limitation: " line per warning on standard error, then "Imported SOURCE ->
// OUTPUT" on standard output. Write errors are ignored.
void print_import_report(const AcquiredInput& outcome, const std::filesystem::path& output,
                         const Console& console);

// `tarn import`: parses, runs, and reports the diagnostics, limitations and the "Imported" line.
base::Status run_import_command(std::span<const std::string> args, const Console& console);

}  // namespace tarn
