#include "src/kicad_install.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "base/file_read.hpp"
#include "base/json_parse.hpp"

extern char** environ;

namespace tarn::kicad_install {

namespace {

namespace fs = std::filesystem;

using Version = std::pair<std::uint32_t, std::uint32_t>;

constexpr std::size_t kListingLimit = 20'000;
constexpr std::uint64_t kSettingsByteLimit = 4'194'304;
constexpr const char* kExecutables[] = {"kicad", "kicad.exe", "kicad-cli", "kicad-cli.exe"};

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xe  ? 3
                         : (c >> 3) == 0x1e ? 4
                                            : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

bool iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

class Discovery {
 public:
  explicit Discovery(const Environment& environment) : environment_(environment) {
    result_.search.max_entries = kListingLimit;
  }

  std::optional<std::string> lookup(std::string_view name) const {
    for (const auto& [key, value] : environment_) {
      if (key == name) return value.empty() ? std::nullopt : std::optional(value);
    }
    for (const auto& [key, value] : environment_) {
      if (iequals(key, name)) return value.empty() ? std::nullopt : std::optional(value);
    }
    return std::nullopt;
  }

  void warn(std::string text) {
    if (std::find(result_.warnings.begin(), result_.warnings.end(), text) ==
        result_.warnings.end()) {
      result_.warnings.push_back(std::move(text));
    }
  }

  void add_root(const fs::path& path) {
    auto& roots = result_.search.search_roots;
    if (std::find(roots.begin(), roots.end(), path) == roots.end()) roots.push_back(path);
  }

  // A folder reached without a link: links are neither followed into nor listed.
  static bool plain_folder(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) return false;
    return fs::is_directory(fs::status(path, error));
  }

  void probe(const fs::path& candidate) {
    std::error_code error;
    const fs::file_status status = fs::status(candidate, error);
    const bool link = fs::is_symlink(fs::symlink_status(candidate, error));
    fs::path root;
    if (error || !fs::exists(status) || fs::is_directory(status) || link) {
      root = iequals(candidate.filename().string(), "bin") ? candidate.parent_path() : candidate;
    } else {
      const std::string name = candidate.filename().string();
      const bool executable = std::any_of(std::begin(kExecutables), std::end(kExecutables),
                                          [&](const char* e) { return iequals(name, e); });
      if (!executable || !candidate.has_parent_path() ||
          !candidate.parent_path().has_parent_path()) {
        return;
      }
      root = candidate.parent_path().parent_path();
    }
    if (root.empty()) return;
    for (const char* executable : kExecutables) {
      const fs::path file = root / "bin" / executable;
      std::error_code e;
      if (!fs::is_regular_file(fs::status(file, e)) ||
          fs::is_symlink(fs::symlink_status(file, e))) {
        continue;
      }
      const std::optional<Version> version = installation_version(root.filename().string());
      if (version) installations_.emplace(*version, root);
      return;
    }
  }

  std::vector<fs::path> list_subdirectories(const fs::path& folder) {
    std::vector<fs::path> out;
    if (!plain_folder(folder)) return out;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
      warn("Optional KiCad installation/configuration directory could not be inspected.");
      return out;
    }
    std::size_t seen = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) {
        warn("An optional KiCad installation/configuration entry could not be inspected.");
        break;
      }
      if (++seen > kListingLimit) {
        warn("Optional KiCad installation/configuration discovery reached its entry limit.");
        break;
      }
      if (plain_folder(it->path())) out.push_back(it->path());
    }
    std::stable_sort(out.begin(), out.end());
    return out;
  }

  void read_settings(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::exists(status) || fs::is_directory(status) ||
        fs::is_symlink(fs::symlink_status(file, error))) {
      return;
    }
    auto text = base::read_input_file_bounded(file, kSettingsByteLimit);
    if (!text) {
      warn("Optional KiCad model configuration could not be read within its input limit.");
      return;
    }
    base::JsonParseLimits limits;
    limits.duplicate_members = base::JsonDuplicateMembers::keep_last;
    auto json = base::parse_json(*text, limits);
    if (!json) {
      warn(
          "Malformed optional KiCad model configuration was ignored; model locators remain "
          "available.");
      return;
    }
    if (!json->is_object()) {
      warn(
          "Unsupported optional KiCad model configuration was ignored; model locators remain "
          "available.");
      return;
    }
    const base::JsonValue* environment = json->find("environment");
    const base::JsonValue* vars =
        environment && environment->is_object() ? environment->find("vars") : nullptr;
    if (vars && vars->is_object()) {
      for (const auto& [name, value] : vars->as_object()) {
        if (value.is_null()) continue;
        if (value.is_string()) {
          result_.search.path_variables.insert_or_assign(name, value.as_string());
        } else {
          warn("An unsupported optional KiCad model path variable was ignored.");
        }
      }
    } else if (vars && !vars->is_null()) {
      warn("Unsupported optional KiCad model path variables were ignored.");
    }
    const base::JsonValue* system = json->find("system");
    const base::JsonValue* dirs =
        system && system->is_object() ? system->find("extra_3d_search_dirs") : nullptr;
    if (dirs && dirs->is_array()) {
      for (const base::JsonValue& dir : dirs->as_array()) {
        if (dir.is_null()) continue;
        if (dir.is_string() && !dir.as_string().empty()) {
          add_root(fs::path(dir.as_string()));
        } else {
          warn("An unsupported optional KiCad model search directory was ignored.");
        }
      }
    } else if (dirs && !dirs->is_null()) {
      warn("Unsupported optional KiCad model search directories were ignored.");
    }
  }

  ModelSearchDiscovery run(const fs::path& project_directory) {
    for (const fs::path& folder :
         {project_directory / "3d", project_directory / "libs", project_directory}) {
      std::error_code error;
      if (fs::exists(fs::status(folder, error))) add_root(folder);
    }
    for (const char* name :
         {"KICAD_EXE", "KICAD_CLI", "KICAD_INSTALL_ROOT", "KICAD_HOME", "KICAD_PATH"}) {
      if (auto value = lookup(name)) probe(fs::path(*value));
    }
    std::vector<fs::path> parents;
    if (auto v = lookup("LOCALAPPDATA")) parents.push_back(fs::path(*v) / "Programs" / "KiCad");
    if (auto v = lookup("PROGRAMFILES")) parents.push_back(fs::path(*v) / "KiCad");
    if (auto v = lookup("PROGRAMFILES(X86)")) parents.push_back(fs::path(*v) / "KiCad");
    parents.emplace_back("C:\\Program Files\\KiCad");
    parents.emplace_back("C:\\Program Files (x86)\\KiCad");
    for (const fs::path& parent : parents) {
      probe(parent);
      for (const fs::path& child : list_subdirectories(parent)) probe(child);
    }
    for (const auto& [version, root] : installations_) {
      const fs::path models = root / "share" / "kicad" / "3dmodels";
      if (plain_folder(models)) {
        result_.search.path_variables.insert_or_assign(
            "KICAD" + std::to_string(version.first) + "_3DMODEL_DIR", models.string());
      }
    }
    for (auto it = installations_.rbegin(); it != installations_.rend(); ++it) {
      if (it->first.second == 99) continue;
      const fs::path models = it->second / "share" / "kicad" / "3dmodels";
      if (plain_folder(models)) result_.search.library_model_root = models;
      break;
    }
    // A system install on Linux has no version in its folder name: its model folder serves as the
    // default when no versioned installation gave one.
    if (!result_.search.library_model_root) {
      const fs::path system_models = "/usr/share/kicad/3dmodels";
      std::error_code error;
      const bool installed = fs::is_regular_file(fs::status("/usr/bin/kicad", error)) ||
                             fs::is_regular_file(fs::status("/usr/bin/kicad-cli", error));
      if (installed && plain_folder(system_models)) {
        result_.search.library_model_root = system_models;
      }
    }
    // Settings: APPDATA on Windows, else the XDG configuration folder.
    std::optional<fs::path> settings_parent;
    if (auto v = lookup("APPDATA")) {
      settings_parent = fs::path(*v) / "kicad";
    } else if (auto xdg = lookup("XDG_CONFIG_HOME")) {
      settings_parent = fs::path(*xdg) / "kicad";
    } else if (auto home = lookup("HOME")) {
      settings_parent = fs::path(*home) / ".config" / "kicad";
    }
    if (settings_parent) {
      std::vector<std::pair<Version, fs::path>> versions;
      for (const fs::path& folder : list_subdirectories(*settings_parent)) {
        if (auto version = installation_version(folder.filename().string())) {
          versions.emplace_back(*version, folder);
        }
      }
      std::stable_sort(versions.begin(), versions.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::optional<fs::path> chosen;
      for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        if (it->first.second != 99) {
          chosen = it->second;
          break;
        }
      }
      if (!chosen && !versions.empty()) chosen = versions.back().second;
      if (chosen) read_settings(*chosen / "kicad_common.json");
    }
    for (const auto& [name, value] : environment_) {
      result_.search.path_variables.insert_or_assign(name, value);
    }
    return std::move(result_);
  }

 private:
  const Environment& environment_;
  ModelSearchDiscovery result_;
  std::map<Version, fs::path> installations_;
};

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> installation_version(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view major = name.substr(0, dot);
  const std::string_view minor = name.substr(dot + 1);
  const auto digits = [](std::string_view run) {
    return !run.empty() &&
           std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(major) || !digits(minor)) return std::nullopt;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  if (std::from_chars(major.data(), major.data() + major.size(), a).ec != std::errc{} ||
      std::from_chars(minor.data(), minor.data() + minor.size(), b).ec != std::errc{}) {
    return std::nullopt;
  }
  return std::pair{a, b};
}

Environment process_environment() {
  Environment out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    if (!valid_utf8(name) || !valid_utf8(value)) continue;
    out.emplace_back(std::string(name), std::string(value));
  }
  return out;
}

ModelSearchDiscovery discover_model_search_roots(const std::filesystem::path& project_directory,
                                                 const Environment& environment) {
  return Discovery(environment).run(project_directory);
}

}  // namespace tarn::kicad_install
