#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kicad {

struct ExternalModelSearch {
  std::vector<std::filesystem::path> search_roots;
  std::optional<std::filesystem::path> library_model_root;
  std::map<std::string, std::string, std::less<>> path_variables;
  std::uint64_t max_entries = 1;
  bool prefer_step_over_wrl = false;
};

enum class ExternalModelStatus : std::uint8_t { Found = 0, NotFound = 1, UnresolvedVariable = 2 };

struct ExternalModelResolution {
  std::string locator;
  std::optional<std::string> file_name;
  // Where the file was read from, when one was.
  std::optional<std::filesystem::path> path;
  std::optional<std::vector<std::uint8_t>> bytes;
  bool substituted_step = false;
  bool uses_library_variable = false;
  ExternalModelStatus status = ExternalModelStatus::NotFound;
};

struct PickedModelFile {
  std::filesystem::path path;
  bool substituted = false;
};

std::expected<ExternalModelSearch, std::string> validate_external_model_search(
    const ExternalModelSearch& options);
ExternalModelSearch clone_external_model_search(const ExternalModelSearch& options);

// Whether a trimmed locator starts with a model-library variable: ${KISYS3DMOD} or
// ${KICAD<digits>_3DMODEL_DIR}.
bool locator_uses_library_variable(std::string_view trimmed_locator);

// Locator text with ${NAME}, %NAME% and $NAME references expanded; `unresolved` is set when a
// reference could not be replaced (it is then kept as written).
std::string expand_model_locator(std::string_view locator,
                                 const std::map<std::string, std::string, std::less<>>& variables,
                                 const std::optional<std::string>& project_directory,
                                 bool& unresolved);

std::optional<PickedModelFile> pick_model_file(const std::filesystem::path& candidate,
                                               bool prefer_step_over_wrl);

std::expected<ExternalModelResolution, std::string> read_external_model_file(
    std::string_view trimmed_locator, const PickedModelFile& picked, bool uses_library_variable,
    std::uint64_t max_file_bytes);

std::string external_model_io_error(std::optional<std::error_code> error);

namespace model_resolution {

// Finds and reads the file a footprint model locator names. Not finding one is a result with a
// status; only bad options, file-system errors, the entry limit, ambiguity and bad files fail.
std::expected<ExternalModelResolution, std::string> search_external_models(
    const ExternalModelSearch& options, std::string_view locator,
    const std::optional<std::string>& project_directory, std::uint64_t max_file_bytes);

}  // namespace model_resolution

}  // namespace kicad
