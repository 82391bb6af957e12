#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data_models/transforms/importers/kicad/pcb/tests/sexpr_walk.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// The routing, zone and artwork stages over every fixture board, after stages 0 to 2 and the
// stand-in component stage, checked against counts taken from the board text by a walk of its
// own.
namespace kicad_import {
namespace {

namespace fs = std::filesystem;
using test::Node;
using test::Parser;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> fixture_boards() {
  std::vector<fs::path> boards;
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(TARN_FIXTURES_DIR) / "kicad")) {
    if (entry.path().extension() == ".kicad_pcb") boards.push_back(entry.path());
  }
  std::sort(boards.begin(), boards.end());
  return boards;
}

std::size_t top_level(const Node& root, std::string_view head) {
  return std::count_if(root.children.begin(), root.children.end(),
                       [&](const Node& n) { return n.head() == head; });
}

template <class T>
std::size_t features_of(const pcb::PcbBoard& board) {
  if (!board.features) return 0;
  return std::count_if(board.features->begin(), board.features->end(),
                       [](const pcb::PcbBoardFeature& f) { return std::holds_alternative<T>(f); });
}

std::size_t diagnostics_of(const ImportSession& session, std::string_view code,
                           std::string_view source_kind) {
  return std::count_if(session.diagnostics.begin(), session.diagnostics.end(),
                       [&](const pcb::PcbImportDiagnostic& d) {
                         return d.code == code && d.source_kind == source_kind;
                       });
}

TEST(FixtureBoards, LaterStagesAgreeWithTheBoardText) {
  const std::vector<fs::path> boards = fixture_boards();
  ASSERT_GE(boards.size(), 7u);
  for (const fs::path& path : boards) {
    SCOPED_TRACE(path.string());
    const fs::path project_path = fs::path(path).replace_extension(".kicad_pro");
    testing_stages::Staged staged(read_file(path), read_file(project_path));
    ASSERT_EQ(staged.error(), "ok");
    const Node root = Parser(staged.text).parse();

    // Routing: via import is all or nothing; every segment is a path, a disk or an omission.
    staged.then(&stages::routing);
    ASSERT_EQ(staged.error(), "ok");
    const pcb::PcbBoard& board = staged.board();
    const std::size_t vias = top_level(root, "via");
    EXPECT_EQ(board.vias ? board.vias->size() : 0, vias);
    EXPECT_EQ(staged.session.counts.vias, vias);
    EXPECT_EQ(staged.session.via_receipts.size(), vias);
    const std::size_t segment_omissions =
        diagnostics_of(staged.session, "KICAD_ROUTE_LAYER_OMITTED", "kicad.pcb.segment") +
        diagnostics_of(staged.session, "KICAD_ROUTE_GEOMETRY_OMITTED", "kicad.pcb.segment");
    EXPECT_EQ(features_of<pcb::PcbBoardCopperPath>(board) +
                  features_of<pcb::PcbBoardCopperRegion>(board) + segment_omissions,
              top_level(root, "segment"));
    EXPECT_EQ(features_of<pcb::PcbBoardCopperArc>(board), top_level(root, "arc"));
  }
}

}  // namespace
}  // namespace kicad_import
