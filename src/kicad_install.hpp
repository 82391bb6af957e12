#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/model_resolution/model_search.hpp"

// Where KiCad's 3D models are, found without running KiCad: the project's own folders, the KiCad
// installations in the usual places (Windows program folders, a system install under /usr) and
// those the environment names, the user's KiCad settings (extra variables and search folders),
// and the process environment on top.
namespace tarn::kicad_install {

struct ModelSearchDiscovery {
  kicad::ExternalModelSearch search;
  std::vector<std::string> warnings;
};

// The environment as (name, value) pairs, both valid UTF-8.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The process environment.
Environment process_environment();

// Never fails: every problem is skipped, those a user can act on with a warning.
ModelSearchDiscovery discover_model_search_roots(const std::filesystem::path& project_directory,
                                                 const Environment& environment);

// A folder name of the form <major>.<minor> (two runs of digits, each fitting 32 bits).
std::optional<std::pair<std::uint32_t, std::uint32_t>> installation_version(std::string_view name);

}  // namespace tarn::kicad_install
