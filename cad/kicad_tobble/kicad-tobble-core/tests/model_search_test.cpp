#include "cad/kicad_tobble/kicad-tobble-core/model_resolution/model_search.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace kicad {
namespace {

namespace fs = std::filesystem;
using model_resolution::search_external_models;

class ModelSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kicad-model-search-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path write(const std::string& relative, const std::string& bytes) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string text_of(const ExternalModelResolution& resolution) {
    return std::string(resolution.bytes->begin(), resolution.bytes->end());
  }

  fs::path root_;
};

TEST_F(ModelSearch, OptionsAndByteLimitAreCheckedFirst) {
  ExternalModelSearch options;
  options.max_entries = 0;
  EXPECT_EQ(validate_external_model_search(options).error(),
            "KiCad model search entry limit must be positive");
  options.max_entries = 10;
  EXPECT_TRUE(validate_external_model_search(options));
  EXPECT_EQ(search_external_models(options, "x.step", std::nullopt, 0).error(),
            "KiCad model byte limit must be positive");
}

TEST_F(ModelSearch, ExpandsThreeReferenceForms) {
  const std::map<std::string, std::string, std::less<>> variables = {
      {"MODELS", "C:\\lib"}, {"_X", "x"}, {"EMPTY", ""}};
  struct Case {
    const char* locator;
    std::optional<std::string> project;
    const char* expanded;
    bool unresolved;
  };
  const Case cases[] = {
      {"%MODELS%\\x.step", std::nullopt, "C:\\lib\\x.step", false},
      {"$1x", std::nullopt, "$1x", false},
      {"$_X/y", std::nullopt, "x/y", false},
      {"${EMPTY}a", std::nullopt, "a", false},
      {"${KIPRJMOD}/m.step", "/p", "/p/m.step", false},
      {"${KIPRJMOD}/m.step", std::nullopt, "${KIPRJMOD}/m.step", true},
      {"${NOPE}/x", std::nullopt, "${NOPE}/x", true},
      {"${}/x %% $ ${open", std::nullopt, "${}/x %% $ ${open", false},
      {"${MODELS}", std::nullopt, "C:\\lib", false},
  };
  for (const auto& c : cases) {
    bool unresolved = false;
    EXPECT_EQ(expand_model_locator(c.locator, variables, c.project, unresolved), c.expanded)
        << c.locator;
    EXPECT_EQ(unresolved, c.unresolved) << c.locator;
  }
  EXPECT_TRUE(locator_uses_library_variable("${KICAD8_3DMODEL_DIR}/a"));
  EXPECT_TRUE(locator_uses_library_variable("${KISYS3DMOD}/a"));
  EXPECT_FALSE(locator_uses_library_variable("${KICAD_3DMODEL_DIR}/a"));
  EXPECT_FALSE(locator_uses_library_variable("${KICADX_3DMODEL_DIR}/a"));
}

TEST_F(ModelSearch, ProjectRelativeLocatorsAndUnresolvedVariables) {
  write("proj/models/part.step", "STEP");
  ExternalModelSearch options;
  options.max_entries = 100;
  auto found = search_external_models(options, "  ${KIPRJMOD}/models/part.step ",
                                      (root_ / "proj").string(), 1024);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->status, ExternalModelStatus::Found);
  EXPECT_EQ(found->locator, "${KIPRJMOD}/models/part.step");
  EXPECT_EQ(found->file_name, "part.step");
  EXPECT_EQ(text_of(*found), "STEP");

  auto no_project =
      search_external_models(options, "${KIPRJMOD}/models/part.step", std::nullopt, 1024);
  ASSERT_TRUE(no_project);
  EXPECT_EQ(no_project->status, ExternalModelStatus::UnresolvedVariable);
  EXPECT_FALSE(no_project->bytes);

  auto unknown = search_external_models(options, "${NOPE}/x.step", std::nullopt, 1024);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, ExternalModelStatus::UnresolvedVariable);
  options.search_roots = {root_ / "empty"};
  auto with_root = search_external_models(options, "${NOPE}/x.step", std::nullopt, 1024);
  ASSERT_TRUE(with_root);
  EXPECT_EQ(with_root->status, ExternalModelStatus::NotFound);
}

TEST_F(ModelSearch, LibraryRootsAndStepPreference) {
  write("lib/lib/R.wrl", "WRL-L");
  write("a/lib/R.wrl", "WRL-A");
  write("b/lib/R.wrl", "WRL-B");
  write("b/lib/R.step", "STEP-B");
  ExternalModelSearch options;
  options.max_entries = 100;
  options.library_model_root = root_ / "lib";
  options.search_roots = {root_ / "a", root_ / "b"};
  auto plain =
      search_external_models(options, "${KICAD8_3DMODEL_DIR}/lib/R.wrl", std::nullopt, 1024);
  ASSERT_TRUE(plain);
  EXPECT_EQ(text_of(*plain), "WRL-L");
  EXPECT_TRUE(plain->uses_library_variable);
  EXPECT_FALSE(plain->substituted_step);

  options.prefer_step_over_wrl = true;
  auto preferred =
      search_external_models(options, "${KICAD8_3DMODEL_DIR}/lib/R.wrl", std::nullopt, 1024);
  ASSERT_TRUE(preferred);
  EXPECT_EQ(text_of(*preferred), "STEP-B");
  EXPECT_TRUE(preferred->substituted_step);
  EXPECT_EQ(preferred->file_name, "R.step");

  write("lib/lib/R.stp", "STP-L");
  auto sibling = search_external_models(options, "${KISYS3DMOD}/lib/R.wrl", std::nullopt, 1024);
  ASSERT_TRUE(sibling);
  EXPECT_EQ(text_of(*sibling), "STP-L");
}

TEST_F(ModelSearch, BareNamesAreSearchedCaseInsensitivelyAndMustBeUnique) {
  write("r1/sub/deep/Part.step", "ONE");
  ExternalModelSearch options;
  options.max_entries = 100;
  options.search_roots = {root_ / "r1", root_ / "r1/sub", root_ / "missing"};
  auto found = search_external_models(options, "part.STEP", std::nullopt, 1024);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(text_of(*found), "ONE");

  write("r1/other/PART.step", "TWO");
  EXPECT_EQ(search_external_models(options, "part.STEP", std::nullopt, 1024).error(),
            "Ambiguous KiCad external model: 2 candidates");
  auto with_separator = search_external_models(options, "x/part.STEP", std::nullopt, 1024);
  ASSERT_TRUE(with_separator);
  EXPECT_EQ(with_separator->status, ExternalModelStatus::NotFound);

  ExternalModelSearch few;
  few.max_entries = 3;
  write("r2/a", "x");
  write("r2/b", "x");
  write("r2/c", "x");
  write("r2/d", "x");
  few.search_roots = {root_ / "r2"};
  EXPECT_EQ(search_external_models(few, "a", std::nullopt, 1024).error(),
            "KiCad model search exceeds entry limit");
}

TEST_F(ModelSearch, BareNamesFoldNonAsciiLetters) {
  // "ÄRGER.STEP" written with capital umlaut finds "ärger.step"; the folding is not ASCII-only.
  write("r/\xC3\xA4rger.step", "UMLAUT");
  ExternalModelSearch options;
  options.max_entries = 10;
  options.search_roots = {root_ / "r"};
  auto found = search_external_models(options, "\xC3\x84RGER.STEP", std::nullopt, 1024);
  ASSERT_TRUE(found) << found.error();
  ASSERT_EQ(found->status, ExternalModelStatus::Found);
  EXPECT_EQ(text_of(*found), "UMLAUT");
}

TEST_F(ModelSearch, FileSizeLimits) {
  write("p/empty.step", "");
  write("p/four.step", "1234");
  ExternalModelSearch options;
  options.max_entries = 10;
  const std::string project = (root_ / "p").string();
  EXPECT_EQ(search_external_models(options, "empty.step", project, 4).error(),
            "KiCad external model is empty or exceeds file limit");
  EXPECT_TRUE(search_external_models(options, "four.step", project, 4));
  EXPECT_EQ(search_external_models(options, "four.step", project, 3).error(),
            "KiCad external model exceeds file limit");
  EXPECT_EQ(external_model_io_error(std::error_code(2, std::generic_category())),
            "Failed to read KiCad external model; operating-system error 2");
  EXPECT_EQ(external_model_io_error(std::nullopt),
            "Failed to read KiCad external model; operating-system error unknown");
}

}  // namespace
}  // namespace kicad
