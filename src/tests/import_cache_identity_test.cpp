#include "src/import_cache_identity.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "src/cache_producer.hpp"
#include "src/tests/publish_test_support.hpp"

// The input identity of the import cache: what its document holds, and which changes to the
// inputs change it.
namespace tarn::import_cache {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;

const std::string kProducer(64, 'f');

std::string model(std::string_view locator) {
  return " (model \"" + std::string(locator) +
         "\" (offset (xyz 0 0 0)) (scale (xyz 1 1 1)) (rotate (xyz 0 0 0)))";
}

std::string board_with_models(const std::vector<std::string>& locators) {
  std::string text =
      "(kicad_pcb (version 20240108) (generator \"pcbnew\")\n"
      "(layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal))\n"
      "(footprint \"A\" (layer \"F.Cu\") (at 1 1)";
  for (std::size_t i = 0; i < locators.size(); ++i) {
    if (i == locators.size() / 2) text += ")\n(footprint \"B\" (layer \"F.Cu\") (at 2 2)";
    text += model(locators[i]);
  }
  return text + "))\n";
}

class ImportCacheIdentity : public TempDirTest {
 protected:
  NativeImportInput input(const std::string& board, std::string path = "") {
    board_text_ = board;
    if (path.empty()) path = (dir_ / "b.kicad_pcb").string();
    return NativeImportInput{path, board_text_, std::nullopt, {}, dir_, {}};
  }
  base::Result<std::string> document(const NativeImportInput& in) {
    return input_identity_document(in, kProducer);
  }

  std::string board_text_;
};

TEST_F(ImportCacheIdentity, DocumentListsProducerBoardProjectOptionsAndModels) {
  const std::string board = board_with_models({});
  const std::string expected = R"(["tarn.captured-kicad-import.v1",")" + kProducer + R"(",")" +
                               (dir_ / "b.kicad_pcb").string() + R"(",")" +
                               base::sha256_hex(board) +
                               R"(",null,{"profile":"canonical-review"},[]])";
  EXPECT_EQ(document(input(board)), expected);

  NativeImportInput with_project = input(board);
  const std::string project = "{\"meta\":{}}";
  with_project.project_text = project;
  with_project.options.profile = pcb::ImportProfile::VizReview;
  auto text = document(with_project);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"" + base::sha256_hex(project) + "\",{\"profile\":\"viz-review\"},[]]"),
            std::string::npos);
}

TEST_F(ImportCacheIdentity, OnlyExternalStepLocatorsCountEachOnce) {
  write_file(dir_ / "m" / "part.step", "STEP DATA");
  const std::string digest = base::sha256_hex("STEP DATA");
  const std::string board =
      board_with_models({"m/part.step", "  m/part.step ", "m/other.STP", "m/part.wrl",
                         "m/part.step.gz", "m/noext", "kicad-embed://part.step", "m/Part.Step"});
  auto text = document(input(board));
  ASSERT_TRUE(text) << text.error();
  const std::string models = text->substr(text->find("},[") + 2);
  EXPECT_EQ(models, R"([["m/Part.Step","missing",null,null],)"
                    R"(["m/other.STP","missing",null,null],)"
                    R"(["m/part.step","resolved","part.step",")" +
                        digest + R"("]]])");
}

TEST_F(ImportCacheIdentity, ChangesExactlyWhenAnInputChanges) {
  write_file(dir_ / "part.step", "STEP DATA");
  const std::string board = board_with_models({"part.step", "later.step"});
  auto first = document(input(board));
  ASSERT_TRUE(first);
  // Touching the model without changing its bytes changes nothing.
  fs::last_write_time(dir_ / "part.step", fs::file_time_type::clock::now());
  EXPECT_EQ(document(input(board)), first);

  struct Change {
    std::string name;
    std::function<NativeImportInput()> make;
  };
  const std::vector<Change> changes = {
      {"one byte of a model",
       [&] {
         write_file(dir_ / "part.step", "STEP DATB");
         return input(board);
       }},
      {"a missing model appears",
       [&] {
         write_file(dir_ / "later.step", "NEW");
         return input(board);
       }},
      {"one byte of the board",
       [&] {
         std::string changed = board;
         changed[changed.find("(at 1 1)") + 4] = '3';
         return input(changed);
       }},
      {"the board's location", [&] { return input(board, (dir_ / "c.kicad_pcb").string()); }},
      {"the profile",
       [&] {
         NativeImportInput in = input(board);
         in.options.profile = pcb::ImportProfile::Viz;
         return in;
       }},
  };
  std::string previous = *first;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    auto text = document(change.make());
    ASSERT_TRUE(text);
    EXPECT_NE(*text, previous);
    previous = *text;
  }
}

TEST_F(ImportCacheIdentity, RelativeBoardPathsAgreeOnlyWhenTheirAbsoluteFormsDo) {
  const std::string board = board_with_models({});
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  auto relative = document(input(board, "x/../b.kicad_pcb"));
  fs::current_path(before);
  EXPECT_EQ(relative, document(input(board)));
}

TEST_F(ImportCacheIdentity, FailuresComeInTheirOrder) {
  std::vector<std::string> many;
  for (int i = 0; i <= 4096; ++i) many.push_back("m" + std::to_string(i) + ".step");
  struct Case {
    std::string name;
    std::string board;
    std::string path;
    std::uint64_t max_entries = 1;
    std::string message;
  };
  const std::string plain = board_with_models({});
  const std::string path = (dir_ / "b.kicad_pcb").string();
  const std::vector<Case> cases = {
      // An empty path fails before the board is read, however broken the board is.
      {"no board path", "(kicad_pcb (version", "", 1,
       "Import cache cannot identify the board location"},
      {"a board that does not read", "(kicad_pcb (version", path, 1,
       "Import cache cannot inspect current model dependencies"},
      {"4,097 distinct STEP locators", board_with_models(many), path, 0,
       "Import cache model dependency count exceeds its limit"},
      {"a refused model search", plain, path, 0, "KiCad model search entry limit must be positive"},
      {"a location that is not UTF-8", plain, (dir_ / "b\xff.kicad_pcb").string(), 1,
       "Import cache requires a UTF-8 location"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeImportInput in{c.path, c.board, std::nullopt, {}, dir_, {}};
    in.model_search.max_entries = c.max_entries;
    auto text = document(in);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), c.message);
  }
}

// The recheck's build against the first one's reading of the board: whatever changed since (a
// model file, a model that appears, the board bytes themselves) shows as the identity a whole new
// build gives, and nothing changed gives the first identity again.
TEST_F(ImportCacheIdentity, ARebuildSeesEveryChangeSinceTheFirstBuild) {
  write_file(dir_ / "part.step", "STEP DATA");
  write_file(dir_ / "other.step", "OTHER");
  const std::string board = board_with_models({"part.step", "later.step"});
  struct Case {
    std::string name;
    std::function<NativeImportInput()> change;  // after the first build; gives the input then
    bool same;                                  // the first identity is expected again
  };
  const std::vector<Case> cases = {
      {"nothing", [&] { return input(board); }, true},
      {"a model file touched, bytes kept",
       [&] {
         fs::last_write_time(dir_ / "part.step", fs::file_time_type::clock::now());
         return input(board);
       },
       true},
      {"one byte of a model",
       [&] {
         write_file(dir_ / "part.step", "STEP DATB");
         return input(board);
       },
       false},
      {"a missing model appears",
       [&] {
         write_file(dir_ / "later.step", "NEW");
         return input(board);
       },
       false},
      // Other bytes naming another model: the locators must come from a new reading.
      {"the board names another model",
       [&] {
         return input(board_with_models({"part.step", "other.step"}));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir_ / "part.step", "STEP DATA");
    fs::remove(dir_ / "later.step");
    auto first = build_input_identity_with_reading(input(board));
    ASSERT_TRUE(first) << first.error();
    const NativeImportInput now = c.change();
    auto rebuilt = rebuild_input_identity(now, first->board);
    auto whole = build_input_identity(now);
    ASSERT_TRUE(rebuilt && whole);
    EXPECT_EQ(*rebuilt, *whole);
    EXPECT_EQ(*rebuilt == first->identity, c.same);
  }
}

TEST(CacheProducer, IdentityIsTheDigestOfTheRunningProgramComputedOnce) {
  const base::Result<std::string>& first = cache_producer::producer_identity();
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(&cache_producer::producer_identity(), &first);
  std::string bytes;
  {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
  }
  EXPECT_EQ(*first, base::sha256_hex(bytes));
}

}  // namespace
}  // namespace tarn::import_cache
