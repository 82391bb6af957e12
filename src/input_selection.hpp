#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"
#include "data_models/transforms/importers/pcb_support/import_report.hpp"
#include "src/import_cache.hpp"
#include "src/job_observability.hpp"

namespace tarn {

// Byte limits of the board and project files an import reads.
inline constexpr std::uint64_t kCanonicalBoardByteLimit = 536'870'912;
inline constexpr std::uint64_t kKicadBoardByteLimit = 268'435'456;
inline constexpr std::uint64_t kKicadProjectByteLimit = 67'108'864;

// The text after the last dot of the path's file name, ASCII letters lowered; empty for a name
// ending in a dot. "Input needs a supported file extension." when the path has no file name (or
// it is ".."), the name has no dot or only a leading one, or the extension is not UTF-8.
base::Result<std::string> path_extension_lowercase(const std::filesystem::path& path);

// The `--project` path made absolute; it must be an existing plain file with the extension
// "kicad_pro".
base::Result<std::filesystem::path> resolve_project_option(const std::filesystem::path& project);

// The board file to read and the KiCad project that belongs to it; a canonical JSON board never
// has a project.
struct SelectedInput {
  std::filesystem::path board_path;
  std::optional<std::filesystem::path> project_path;
};

// Decides from the file kind which board the INPUT means and which project goes with it.
base::Result<SelectedInput> select_import_input(
    const std::filesystem::path& input, const std::optional<std::filesystem::path>& project);

// The plain file beside `path` with the same stem (ASCII case-insensitive) and the extension
// `wanted` (given in lower case), as an absolute path; none when there is no such file; an error
// when there are several.
base::Result<std::optional<std::filesystem::path>> find_same_stem_sibling(
    const std::filesystem::path& path, std::string_view wanted);

// One board read for a command.
struct AcquiredInput {
  pcb::PcbBoard board;
  // The native import's report, for a KiCad board.
  std::optional<pcb::import_report::ImportReport> report;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::vector<std::string> warnings;
  // The absolute path of the board file read.
  std::filesystem::path source_path;
  // The files no output may replace.
  std::vector<std::filesystem::path> protected_inputs;
};

// Reads the selected board: a canonical JSON board by decoding it, a KiCad board through the
// native import.
base::Result<AcquiredInput> acquire_selected_input(SelectedInput selection,
                                                   import_cache::ImportCacheOptions cache_options,
                                                   const JobObservability& recorder);

// Selection and acquisition in one span ("input.select_and_acquire"), for the drawing commands.
base::Result<AcquiredInput> select_and_acquire_input(
    const std::filesystem::path& input, const std::optional<std::filesystem::path>& project,
    const std::optional<std::filesystem::path>& altium_python,
    import_cache::ImportCacheOptions cache_options, const JobObservability& recorder);

}  // namespace tarn
