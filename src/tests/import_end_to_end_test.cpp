// Runs the built program on saved boards written by the board writer and on the fixture projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json_parse.hpp"
#include "src/tests/board_json_samples.hpp"
#include "src/tests/publish_test_support.hpp"
#include "src/tests/tarn_process.hpp"
#include "src/usage.hpp"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;
using testing::run_tarn;

class ImportEndToEnd : public TempDirTest {
 protected:
  void save_sample(const std::string& name, bool maximal, std::size_t variant) {
    auto bytes = testing::sample_board_json(maximal, variant);
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    write_file(dir_ / name, *bytes);
  }
};

TEST_F(ImportEndToEnd, SavedBoardIsWrittenAgainByteForByte) {
  save_sample("b.pcb-a0.json", false, 0);
  const auto first = run_tarn(dir_, {"import", "b.pcb-a0.json", "-o", "c.pcb-a0.json"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "Imported " + (dir_ / "b.pcb-a0.json").string() + " -> c.pcb-a0.json\n");
  // Progress only: no diagnostic and no limitation line.
  std::size_t start = 0;
  while (start < first.err.size()) {
    const std::size_t end = first.err.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(first.err.substr(start, end - start).starts_with("[tarn] ")) << first.err;
    start = end + 1;
  }
  EXPECT_EQ(read_file(dir_ / "c.pcb-a0.json"), read_file(dir_ / "b.pcb-a0.json"));

  const auto again = run_tarn(dir_, {"import", "b.pcb-a0.json", "-o", "c.pcb-a0.json", "--quiet"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err,
            "tarn: cannot exclusively publish (a sibling hard link is required) output "
            "c.pcb-a0.json: File exists (os error 17)\n");

  const auto forced =
      run_tarn(dir_, {"import", "--force", "--quiet", "b.pcb-a0.json", "-o", "c.pcb-a0.json"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.err, "");
  EXPECT_EQ(listing(dir_), (std::vector<std::string>{"b.pcb-a0.json", "c.pcb-a0.json"}));
}

TEST_F(ImportEndToEnd, EveryOptionalMemberAndEveryVariantSurvives) {
  const std::size_t variants = testing::sample_variant_count();
  ASSERT_GE(variants, 44u);
  // A maximal board holds far more than the required members alone.
  ASSERT_GT(testing::sample_board_json(true, 0).value().size(),
            100 * testing::sample_board_json(false, 0).value().size());
  for (std::size_t v = 0; v < variants; ++v) {
    SCOPED_TRACE("variant " + std::to_string(v));
    const std::string in = "max" + std::to_string(v) + ".pcb-a0.json";
    const std::string out = "out" + std::to_string(v) + ".pcb-a0.json";
    save_sample(in, true, v);
    const auto run = run_tarn(dir_, {"import", in, "--output", out, "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir_ / out), read_file(dir_ / in));
  }
}

// A saved board in another form the reader accepts is written in the writer's own form.
TEST_F(ImportEndToEnd, SavedBoardInPositionalFormIsWrittenInTheWrittenForm) {
  auto positional = testing::sample_board_positional_json(3);
  ASSERT_TRUE(positional.has_value()) << positional.error();
  write_file(dir_ / "p.pcb-a0.json", *positional);
  save_sample("w.pcb-a0.json", true, 3);
  const auto run = run_tarn(dir_, {"import", "p.pcb-a0.json", "-o", "out.pcb-a0.json", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir_ / "out.pcb-a0.json"), read_file(dir_ / "w.pcb-a0.json"));
}

// The same boards with every tagged union given as an array (tag first) and with the members of
// every object reversed (tags last) are written in the writer's own form.
TEST_F(ImportEndToEnd, SavedBoardsWithUnionsAsArraysAreWrittenInTheWrittenForm) {
  for (std::size_t v = 0; v < testing::sample_variant_count(); ++v) {
    SCOPED_TRACE("variant " + std::to_string(v));
    auto unions = testing::sample_board_union_array_json(v);
    ASSERT_TRUE(unions.has_value()) << unions.error();
    const std::string in = "u" + std::to_string(v) + ".pcb-a0.json";
    const std::string written = "w" + std::to_string(v) + ".pcb-a0.json";
    const std::string out = "o" + std::to_string(v) + ".pcb-a0.json";
    write_file(dir_ / in, *unions);
    save_sample(written, true, v);
    const auto run = run_tarn(dir_, {"import", in, "-o", out, "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir_ / out), read_file(dir_ / written));
  }
}

// A saved board the reader refuses: one line naming the fault in the reader's own words, nothing
// published.
TEST_F(ImportEndToEnd, RefusedSavedBoardsNameTheirFault) {
  const std::string head =
      R"({"construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-7000-8000-000000000001",)";
  struct Case {
    std::string text;
    std::string message;
  };
  std::vector<Case> cases = {
      {"null", "invalid type: null, expected struct PcbBoard"},
      {"[]", "invalid length 2, expected struct PcbBoard with 32 elements"},
      {head + R"("type":"pcb.board","version":"a1"})", "unknown variant `a1`, expected `a0`"},
      {head + R"("extra":1,"type":"pcb.board","version":"a0"})",
       "unknown field `extra`, expected one of `code_marks`, `components`, `construction`, "
       "`diff_pairs`, `dimension_drawing_objects`, `embedded_files`, `fabrication_specs`, "
       "`features`, `footprints`, `generation`, `graphics`, `groups`, `holes`, `id`, "
       "`impedance_specs`, `land_presence`, `model_3d_assets`, `models_3d`, `net_classes`, "
       "`nets`, `pads`, `padstacks`, `provenance`, `realizations`, `reference_geometry`, "
       "`rules`, `text`, `type`, `unsupported_features`, `version`, `via_stacks`, `vias`"},
      {head + R"("nets":null,"type":"pcb.board","version":"a0"})",
       "invalid type: null, expected a sequence"},
      {head +
           R"("components":[{"id":"018f0000-0000-7000-8000-000000000002","placement_side":"top","rotation":0.0,"type":"pcb.component","x":1e3,"y":0}],"type":"pcb.board","version":"a0"})",
       "invalid number"},
      {head + R"("features":[{"kind":"Copper_pour"}],"type":"pcb.board","version":"a0"})",
       "unknown variant `Copper_pour`, expected one of `copper_path`, `copper_arc`, "
       "`copper_region`, `copper_pour`, `copper_pour_cutout`, `keepout`"},
      {head +
           R"("holes":[{"id":"018f0000-0000-7000-8000-000000000002","plating":"plated","process":"mechanical","profile":["square"],"type":"pcb.hole"}],"type":"pcb.board","version":"a0"})",
       "invalid length 0, expected struct variant PcbHoleProfile::Square with 1 element"},
      {head +
           R"("features":[{"boundary":{"center":{"x":0,"y":0},"radius":5,"type":"geom.disk2d"},"id":"018f0000-0000-7000-8000-000000000002","layer_ref":"018f0000-0000-7000-8000-000000000003","metadata":{"n":18446744073709551616},"kind":"copper_pour"}],"type":"pcb.board","version":"a0"})",
       "invalid type: integer `18446744073709551616` as u128, expected any value"},
  };
  const std::string trailing = head + R"("type":"pcb.board","version":"a0"} {})";
  cases.push_back({trailing, "trailing characters at line 1 column " +
                                 std::to_string(trailing.rfind('{') + 1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(dir_ / "bad.pcb-a0.json", c.text);
    const auto run = run_tarn(dir_, {"import", "bad.pcb-a0.json", "-o", "out.json", "--quiet"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tarn: Invalid canonical PCB JSON: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.json"));
  }
}

TEST_F(ImportEndToEnd, TimingReportNamesTheStagesOfTheJsonRoad) {
  save_sample("b.json", false, 0);
  const auto run =
      run_tarn(dir_, {"import", "b.json", "-o", "c.json", "--timings", "t.json", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto report = base::parse_json(read_file(dir_ / "t.json"), {});
  ASSERT_TRUE(report.has_value()) << report.error();
  EXPECT_EQ(report->find("schema")->as_string(), "tarn.timings.a0");
  const base::JsonValue* spans = report->find("host_spans");
  ASSERT_NE(spans, nullptr);
  for (const char* stage : {"input.select", "input.acquire_native", "input.read_json",
                            "canonical.decode_admit", "canonical.encode", "output.publish"}) {
    EXPECT_NE(spans->find(stage), nullptr) << stage;
  }

  // A report path that exists is never replaced; the import still succeeds and says why.
  const auto existing =
      run_tarn(dir_, {"import", "b.json", "-o", "d.json", "--timings", "t.json", "--quiet"});
  EXPECT_EQ(existing.status, 0);
  EXPECT_EQ(existing.err,
            "limitation: Timing report omitted (t.json): timing reports use no-clobber "
            "publication; choose a fresh file\n");
}

// Every fixture project selects its board and imports it; the saved board imported again is
// written byte for byte.
TEST_F(ImportEndToEnd, EveryFixtureProjectImportsAndItsOutputImportsToTheSameBytes) {
  std::vector<fs::path> projects;
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(TARN_FIXTURES_DIR) / "kicad")) {
    if (entry.path().extension() == ".kicad_pro") projects.push_back(entry.path());
  }
  std::sort(projects.begin(), projects.end());
  ASSERT_GE(projects.size(), 7u);
  for (const fs::path& project : projects) {
    SCOPED_TRACE(project.string());
    fs::remove(dir_ / "x.pcb-a0.json");
    fs::remove(dir_ / "y.pcb-a0.json");
    const auto run = run_tarn(dir_, {"import", project.string(), "-o", "x.pcb-a0.json", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Imported ")) << run.out;
    // Only limitation and diagnostic lines, never an error.
    EXPECT_EQ(run.err.find("tarn: "), std::string::npos) << run.err;
    const std::string first = read_file(dir_ / "x.pcb-a0.json");
    ASSERT_FALSE(first.empty());
    const auto again =
        run_tarn(dir_, {"import", "x.pcb-a0.json", "-o", "y.pcb-a0.json", "--quiet"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read_file(dir_ / "y.pcb-a0.json"), first);
  }
}

// Boards the first stages refuse: each fails with its stage's message and publishes nothing.
TEST_F(ImportEndToEnd, StageRefusalsOfTheFirstStages) {
  const std::string head =
      "(kicad_pcb (version 20240108) (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) "
      "(44 \"Edge.Cuts\" user)";
  const std::string outline = "(gr_rect (start 0 0) (end 40 30) (layer \"Edge.Cuts\"))";
  struct Case {
    std::string name;
    std::string board;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no setup form", head + ") " + outline + ")",
       "unsupported native KiCad mapping: explicit board setup required"},
      {"one logical layer twice",
       head + " (33 \"F.Adhes\" user) (35 \"F.Adhesive\" user)) (setup) " + outline + ")",
       "logical layer key is already registered"},
      {"repeated net name", head + ") (setup) (net 1 \"A\") (net 2 \"A\") " + outline + ")",
       "invalid native KiCad input: invalid or duplicate named net"},
      {"unclosed outline",
       head + ") (setup) (gr_line (start 0 0) (end 10 0) (layer \"Edge.Cuts\")))",
       "invalid native KiCad input: no closed Edge.Cuts profile was exposed by the source reader"},
      {"self-crossing outline",
       head + ") (setup) (gr_poly (pts (xy 0 0) (xy 10 10) (xy 10 0) (xy 0 20)) "
              "(layer \"Edge.Cuts\")))",
       "invalid native KiCad input: Edge.Cuts geometry: nonadjacent polygon edges cross or touch"},
      {"two separate outlines",
       head + ") (setup) " + outline + " (gr_rect (start 50 0) (end 60 10) (layer \"Edge.Cuts\")))",
       "unsupported native KiCad mapping: disjoint or intersecting Edge.Cuts loops cannot form one "
       "outer profile with cutouts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir_ / "b.kicad_pcb", c.board);
    const auto run = run_tarn(dir_, {"import", "b.kicad_pcb", "-o", "x.json", "--quiet"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tarn: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "x.json"));
  }
}

TEST_F(ImportEndToEnd, ATruncatedBoardNamesWhereItsSourceBreaks) {
  const std::string board =
      "(kicad_pcb (version 20240108)\n\t(layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal))\n"
      "\t(setup)\n\t(gr_circle (center 3 1) (end 4 1) (stroke (width";
  write_file(dir_ / "b.kicad_pcb", board);
  const auto run = run_tarn(dir_, {"import", "b.kicad_pcb", "-o", "x.json", "--quiet"});
  // The innermost form left open is the stroke's width.
  const std::size_t open = board.rfind('(');
  const std::size_t line_start = board.rfind('\n', open) + 1;
  const std::size_t line = static_cast<std::size_t>(
      std::count(board.begin(), board.begin() + static_cast<std::ptrdiff_t>(open), '\n') + 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tarn: KiCad source read failed: Unbalanced opening parenthesis at line " +
                         std::to_string(line) + ", column " +
                         std::to_string(open - line_start + 1) + " (byte " + std::to_string(open) +
                         ")\n");
  EXPECT_FALSE(fs::exists(dir_ / "x.json"));
}

TEST_F(ImportEndToEnd, HelpShowsTheCommand) {
  const auto run = run_tarn(dir_, {"import", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, USAGE_TEXT);
  EXPECT_NE(run.out.find("  tarn import INPUT --output BOARD.pcb-a0.json"), std::string::npos);
}

}  // namespace
}  // namespace tarn
