#include "src/kicad_install.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "src/tests/publish_test_support.hpp"

// Model search discovery over small folder trees made for each case: installations in program
// folders and named by the environment, the user's settings, and the environment on top.
namespace tarn::kicad_install {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;

class ModelSearchDiscoveryTest : public TempDirTest {
 protected:
  // An installation folder with its executable and, when asked, its model folder.
  fs::path install(const fs::path& root, const char* executable, bool models = true) {
    fs::create_directories(root / "bin");
    std::ofstream(root / "bin" / executable) << "";
    if (models) fs::create_directories(root / "share" / "kicad" / "3dmodels");
    return root / "share" / "kicad" / "3dmodels";
  }
  void settings(const fs::path& folder, const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(folder / "kicad_common.json") << text;
  }
  std::string variable(const ModelSearchDiscovery& d, const std::string& name) {
    auto found = d.search.path_variables.find(name);
    return found == d.search.path_variables.end() ? "" : found->second;
  }
};

TEST_F(ModelSearchDiscoveryTest, ProjectFoldersAndTheEnvironmentAlone) {
  const fs::path project = dir_ / "project";
  fs::create_directories(project / "3d");
  const ModelSearchDiscovery d =
      discover_model_search_roots(project, {{"KIPRJMOD_EXTRA", "x"}, {"EMPTY", ""}});
  EXPECT_EQ(d.search.search_roots, (std::vector<fs::path>{project / "3d", project}));
  EXPECT_EQ(d.search.max_entries, 20'000u);
  EXPECT_FALSE(d.search.library_model_root);
  EXPECT_EQ(variable(d, "KIPRJMOD_EXTRA"), "x");
  EXPECT_TRUE(d.warnings.empty());
}

TEST_F(ModelSearchDiscoveryTest, InstallationsByVersion) {
  const fs::path programs = dir_ / "programs";
  const fs::path v8 = install(programs / "KiCad" / "8.0", "kicad.exe");
  const fs::path v9 = install(programs / "KiCad" / "9.0", "kicad.exe");
  install(programs / "KiCad" / "v10", "kicad.exe");  // no version in its name
  ModelSearchDiscovery d = discover_model_search_roots(dir_, {{"PROGRAMFILES", programs.string()}});
  EXPECT_EQ(variable(d, "KICAD8_3DMODEL_DIR"), v8.string());
  EXPECT_EQ(variable(d, "KICAD9_3DMODEL_DIR"), v9.string());
  EXPECT_EQ(variable(d, "KICAD10_3DMODEL_DIR"), "");
  EXPECT_EQ(d.search.library_model_root, v9);

  // A development version sets its major's variable but is never the default.
  const fs::path v999 = install(programs / "KiCad" / "9.99", "kicad-cli");
  d = discover_model_search_roots(dir_, {{"PROGRAMFILES", programs.string()}});
  EXPECT_EQ(variable(d, "KICAD9_3DMODEL_DIR"), v999.string());
  EXPECT_EQ(d.search.library_model_root, v9);

  // The environment names an installation by its executable, and wins over a program folder of
  // the same version; the environment's own variable wins over everything.
  const fs::path other = install(dir_ / "other" / "9.0", "kicad");
  d = discover_model_search_roots(
      dir_, {{"KICAD_EXE", (dir_ / "other" / "9.0" / "bin" / "kicad").string()},
             {"PROGRAMFILES", programs.string()}});
  EXPECT_EQ(d.search.library_model_root, other);
  d = discover_model_search_roots(
      dir_, {{"PROGRAMFILES", programs.string()}, {"KICAD9_3DMODEL_DIR", "/mine"}});
  EXPECT_EQ(variable(d, "KICAD9_3DMODEL_DIR"), "/mine");

  // A root without a version in its name contributes nothing.
  install(dir_ / "KiCad", "kicad");
  d = discover_model_search_roots(dir_, {{"KICAD_INSTALL_ROOT", (dir_ / "KiCad").string()}});
  EXPECT_FALSE(d.search.library_model_root);
}

TEST_F(ModelSearchDiscoveryTest, SettingsOfTheNewestReleasedVersion) {
  const fs::path appdata = dir_ / "appdata";
  settings(appdata / "kicad" / "8.0", R"({"environment":{"vars":{"OLD":"8"}}})");
  settings(appdata / "kicad" / "9.0",
           R"({"environment":{"vars":{"MODELS":"/models","BAD":3,"NONE":null}},)"
           R"("system":{"extra_3d_search_dirs":["", null, "/extra"]}})");
  settings(appdata / "kicad" / "9.99", R"({"environment":{"vars":{"DEV":"x"}}})");
  ModelSearchDiscovery d =
      discover_model_search_roots(dir_ / "none", {{"APPDATA", appdata.string()}});
  EXPECT_EQ(variable(d, "MODELS"), "/models");
  EXPECT_EQ(variable(d, "OLD"), "");
  EXPECT_EQ(variable(d, "DEV"), "");
  EXPECT_EQ(d.search.search_roots, (std::vector<fs::path>{"/extra"}));
  EXPECT_EQ(d.warnings, (std::vector<std::string>{
                            "An unsupported optional KiCad model path variable was ignored.",
                            "An unsupported optional KiCad model search directory was ignored."}));

  // On Linux the settings live under the XDG configuration folder.
  const fs::path xdg = dir_ / "xdg";
  settings(xdg / "kicad" / "9.0", R"({"environment":{"vars":{"XDG":"yes"}}})");
  d = discover_model_search_roots(dir_ / "none", {{"XDG_CONFIG_HOME", xdg.string()}});
  EXPECT_EQ(variable(d, "XDG"), "yes");

  // Bad settings leave their warning and contribute nothing; the discovery goes on.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"{",
       "Malformed optional KiCad model configuration was ignored; model locators remain "
       "available."},
      {"[]",
       "Unsupported optional KiCad model configuration was ignored; model locators remain "
       "available."},
      {R"({"environment":{"vars":[]}})",
       "Unsupported optional KiCad model path variables were ignored."},
      {R"({"system":{"extra_3d_search_dirs":"x"}})",
       "Unsupported optional KiCad model search directories were ignored."},
  };
  for (const auto& [text, warning] : bad) {
    settings(xdg / "kicad" / "9.0", text);
    d = discover_model_search_roots(dir_ / "none", {{"XDG_CONFIG_HOME", xdg.string()}, {"E", "1"}});
    EXPECT_EQ(d.warnings, std::vector<std::string>{warning}) << text;
    EXPECT_EQ(variable(d, "E"), "1");
  }
}

TEST(InstallationVersion, FolderNames) {
  using V = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(installation_version("9.0"), (V{{9, 0}}));
  EXPECT_EQ(installation_version("10.99"), (V{{10, 99}}));
  for (const char* name : {"KiCad", "9.0.1", "v9.0", "9.", ".0", "9", "99999999999.0"}) {
    EXPECT_EQ(installation_version(name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace tarn::kicad_install
