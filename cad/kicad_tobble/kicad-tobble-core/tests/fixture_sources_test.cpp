// Every KiCad S-expression file among the shared fixtures must tokenise, project and read as
// a tree without error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/tree.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad::sexpr {
namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

using pcb_file::testing::read_whole_file;

std::vector<fs::path> fixture_sources() {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path root = fs::path(TARN_FIXTURES_DIR) / "kicad";
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const auto extension = it->path().extension().string();
    if (extension == ".kicad_pcb" || extension == ".kicad_sch" || extension == ".kicad_sym") {
      out.push_back(it->path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FixtureSources, EveryFixtureTokenisesProjectsAndReads) {
  const auto paths = fixture_sources();
  ASSERT_GE(paths.size(), 7u);
  for (const auto& path : paths) {
    SCOPED_TRACE(path.string());
    const std::string source = read_whole_file(path);
    lexer::Lexer lexer(source);
    lexer::Token token;
    std::uint64_t tokens = 0;
    lexer::Step step;
    while ((step = lexer.advance(token)) == lexer::Step::Token) ++tokens;
    EXPECT_EQ(step, lexer::Step::End);
    EXPECT_GT(tokens, 10u);

    FormSelector top;
    top.min_depth = 0;
    top.max_depth = 1;
    auto forms = project_forms(source, top, {kMax, 512, kMax, 4096});
    ASSERT_TRUE(forms) << forms.error().to_string();
    ASSERT_FALSE(forms->empty());
    EXPECT_EQ((*forms)[0].depth, 0u);
    EXPECT_EQ((*forms)[0].span.start, source.find('('));

    auto tree = read_tree(source, {kMax, 512, kMax, kMax});
    ASSERT_TRUE(tree) << tree.error().to_string();
  }
}

TEST(FixtureSources, BoardFootprintPadsAreSelectedByPath) {
  const std::string source =
      read_whole_file(fs::path(TARN_FIXTURES_DIR) / "kicad/smkent-led-micro/led-micro.kicad_pcb");
  FormSelector pads;
  pads.paths = std::set<std::vector<std::string>>{{"kicad_pcb", "footprint", "pad"}};
  auto forms = project_forms(source, pads, {kMax, 512, kMax, 4096});
  ASSERT_TRUE(forms) << forms.error().to_string();
  ASSERT_FALSE(forms->empty());
  for (const auto& form : *forms) {
    EXPECT_EQ(form.depth, 2u);
    auto text = check_form_span(form, source);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with("(pad ")) << *text;
  }
}

}  // namespace
}  // namespace kicad::sexpr
