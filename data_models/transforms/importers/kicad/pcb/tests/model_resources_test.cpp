#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "data_models/transforms/importers/kicad/pcb/model_resources.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/fixture_files.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/sexpr_walk.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// 3D model resources: media types, model placements, the board with embedded models made for
// these tests, and the fixture boards whose models are found (or not) on disk.
namespace kicad_import {
namespace {

namespace fs = std::filesystem;
using test::read_file;

// Stages 0 to 3 of one board, with a model search rooted nowhere but the project folder.
struct ModelRun {
  std::string text;
  kicad::ExternalModelSearch search{.max_entries = 20'000};
  ImportInputs inputs;
  ImportSession session;
  ImportStatus status;

  ModelRun(std::string board, std::optional<std::string> project_directory)
      : text(std::move(board)) {
    inputs = ImportInputs{.board_text = text,
                          .options = {},
                          .project_text = std::nullopt,
                          .model_search = &search,
                          .project_directory = std::move(project_directory)};
    session.inputs = &inputs;
    status = testing_stages::run_first_stages(session);
    if (!status) return;
    status = stages::components(session, nullptr);
  }
  std::string error() const { return status ? "ok" : status.error().to_string(); }
  const pcb::PcbBoard& board() const { return session.board->board; }
  std::multiset<std::string> diagnostic_codes() const {
    std::multiset<std::string> codes;
    for (const auto& d : session.model_append_diagnostics) codes.insert(d.code);
    return codes;
  }
};

TEST(ModelResources, MediaTypesByCategoryAndName) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"model", "a.STEP", "model/step"},
      {"other", "a.STEP", "model/step; kicad-type=other"},
      {"datasheet", "d.pdf", "application/pdf; kicad-type=datasheet"},
      {"font", "f.ttc", "font/ttf"},
      {"font", "f.woff2", "font/woff2"},
      {"model", "m.glb", "application/octet-stream; kicad-type=model"},
      {"model", "noextension", "application/octet-stream; kicad-type=model"},
      {"model", "m.wrz", "model/vrml"},
      {"Model", "m.step", "unsupported native KiCad mapping: embedded resource category \"Model\""},
  };
  for (const auto& [category, name, expected] : cases) {
    auto media = model_resources::media_type_for_extension(category, name);
    EXPECT_EQ(media ? *media : media.error().to_string(), expected) << category << " " << name;
  }
  for (const auto& [name, step] : std::vector<std::pair<std::string, bool>>{{"a.STP", true},
                                                                            {"b.Step", true},
                                                                            {"step", true},
                                                                            {"a.step.gz", false},
                                                                            {"a.", false},
                                                                            {"a.wrl", false}}) {
    EXPECT_EQ(model_resources::is_step_file_name(name), step) << name;
  }
}

TEST(ModelResources, PlacementsBySide) {
  kicad::pcb_file::KicadFootprintModel form;
  form.offset = {1, 2, 3};
  form.rotate = {0, 0, 90};
  struct Case {
    bool bottom;
    double rotate_z;
    std::int64_t x, y, z;
    double rotation_z;
  };
  for (const Case& c : std::vector<Case>{{false, 90, 1'000'000, 2'000'000, 3'000'000, -90.0},
                                         {true, 90, -1'000'000, -2'000'000, 3'000'000, 90.0},
                                         {true, 0, -1'000'000, -2'000'000, 3'000'000, 180.0},
                                         {true, 270, -1'000'000, -2'000'000, 3'000'000, 270.0}}) {
    form.rotate.z = c.rotate_z;
    auto placement = model_resources::model_placement_from_form(form, c.bottom);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->offset_x_nm, c.x);
    EXPECT_EQ(placement->offset_y_nm, c.y);
    EXPECT_EQ(placement->offset_z_nm, c.z);
    EXPECT_EQ(placement->rotation_z_deg, c.rotation_z) << c.bottom << " " << c.rotate_z;
    EXPECT_FALSE(placement->visible);
  }
  form.hide = true;
  form.opacity = 0.5;
  EXPECT_EQ(model_resources::model_placement_from_form(form, false)->visible, false);
  form.scale.z = std::nan("");
  EXPECT_EQ(model_resources::model_placement_from_form(form, false).error().to_string(),
            "invalid native KiCad input: nonfinite model placement");
  form.scale.z = 1;
  form.offset.x = 1e10;
  EXPECT_EQ(model_resources::model_placement_from_form(form, false).error().to_string(),
            "invalid native KiCad input: coordinate exceeds supported nm range");
}

// Two footprints with their own embedded STEP file and a datasheet, and one on the back using the
// board's embedded STEP file and an absent external one.
TEST(ModelResources, EmbeddedModelsBecomeBoardFilesAssetsAndPlacements) {
  const std::string text = read_file(fs::path(TARN_TEST_DATA_DIR) / "embedded_models.kicad_pcb");
  ModelRun run(text, std::nullopt);
  ASSERT_EQ(run.error(), "ok");
  const pcb::PcbBoard& board = run.board();
  // The two occurrences of the front part share one definition, which keeps its datasheet.
  ASSERT_EQ(board.components->size(), 3u);
  ASSERT_EQ(board.footprints->size(), 2u);
  const pcb::PcbFootprintDefinition& front = (*board.footprints)[0];
  ASSERT_TRUE(front.embedded_files);
  ASSERT_EQ(front.embedded_files->size(), 1u);
  EXPECT_EQ(front.embedded_files->front().name, "doc.pdf");
  EXPECT_EQ(front.embedded_files->front().media_type, "application/pdf; kicad-type=datasheet");

  // Board files: the board's own STEP file, then the footprint STEP content once, without a
  // name; the hashes are those of the files before they were embedded.
  ASSERT_TRUE(board.embedded_files);
  std::map<std::string, std::string> hashes;  // name ("" when none) to hash
  for (const pcb::PcbEmbeddedFile& file : *board.embedded_files) {
    hashes[file.name.value_or("")] = file.hash ? file.hash->text() : "";
  }
  EXPECT_EQ(hashes,
            (std::map<std::string, std::string>{
                {"", "sha256:8394288e5c52fbb86abe1eb5e4bc1115f3b71ced27901a889a0934f2288fbba7"},
                {"board.step",
                 "sha256:53c11e418907e6b6dcea62e1609a6745bd5f8f36e09e4ce72547a40a102c3f5c"}}));
  ASSERT_TRUE(board.model_3d_assets);
  EXPECT_EQ(board.model_3d_assets->size(), 3u);  // part.step, board.step, the absent external file
  ASSERT_TRUE(board.models_3d);
  EXPECT_EQ(board.models_3d->size(), 4u);
  EXPECT_EQ(run.session.counts.models, 4u);
  // The absent external file is diagnosed once; the embedded ones are never searched.
  ASSERT_EQ(run.diagnostic_codes(), std::multiset<std::string>{"KICAD_EXTERNAL_MODEL_UNRESOLVED"});
  EXPECT_EQ(run.session.model_append_diagnostics.front().authored_locator, "models/absent.step");

  // A wrong checksum is the located source error of the declaration.
  std::string wrong = text;
  const std::size_t at = wrong.find("53c11e41");
  ASSERT_NE(at, std::string::npos);
  wrong.replace(at, 8, "00000000");
  ModelRun bad(wrong, std::nullopt);
  EXPECT_TRUE(bad.error().starts_with("KiCad source read failed: ")) << bad.error();
  EXPECT_NE(bad.error().find("SHA-256 checksum mismatch"), std::string::npos) << bad.error();
}

model_resources::ModelResourceEntry entry(std::optional<std::uint64_t> footprint, std::string name,
                                          model_resources::PayloadState payload,
                                          std::optional<std::string> checksum = std::nullopt) {
  model_resources::ModelResourceEntry e;
  e.footprint = footprint;
  e.name = std::move(name);
  e.category = "model";
  e.payload = payload;
  e.checksum = std::move(checksum);
  return e;
}

TEST(ModelResources, TheEntryThatBacksAnEmbeddedName) {
  using enum model_resources::PayloadState;
  struct Case {
    const char* name;
    std::vector<model_resources::ModelResourceEntry> entries;
    std::string expected;  // the backing entry's index, or the error
  };
  const std::vector<Case> cases = {
      {"the footprint's own file with data",
       {entry(std::nullopt, "m.step", Present), entry(0, "m.step", Present)},
       "1"},
      {"another footprint's file never counts",
       {entry(1, "m.step", Present), entry(std::nullopt, "m.step", Present)},
       "1"},
      {"a declaration without data defers to the board",
       {entry(0, "m.step", None, "AB"), entry(std::nullopt, "m.step", Present, "ab")},
       "1"},
      {"conflicting checksums",
       {entry(0, "m.step", None, "AB"), entry(std::nullopt, "m.step", Present, "ac")},
       "unsupported native KiCad mapping: footprint/board resource checksum conflict for "
       "\"m.step\""},
      {"the footprint's data wins over a board checksum",
       {entry(0, "m.step", Present, "AB"), entry(std::nullopt, "m.step", Present, "ac")},
       "0"},
      {"only a declaration", {entry(0, "m.step", None)}, "0"},
      {"explicitly empty footprint file",
       {entry(0, "m.step", Empty)},
       "unsupported native KiCad mapping: explicitly empty footprint model resource \"m.step\""},
      {"explicitly empty board file",
       {entry(std::nullopt, "m.step", Empty)},
       "unsupported native KiCad mapping: explicitly empty model resource \"m.step\""},
      {"nothing declared",
       {entry(1, "m.step", Present)},
       "unsupported native KiCad mapping: embedded model resource \"m.step\" has no source "
       "declaration"},
  };
  for (const Case& c : cases) {
    auto backing = model_resources::check_model_resource_checksums(c.entries, 0, "m.step");
    EXPECT_EQ(backing ? std::to_string(*backing) : backing.error().to_string(), c.expected)
        << c.name;
  }
}

// A board of footprints with the given bodies (models, embedded files) and board-level embedded
// file declarations.
std::string model_board(const std::vector<std::string>& footprints,
                        const std::string& board_files = "") {
  std::string text = R"((kicad_pcb (version 20241229) (generator "pcbnew")
  (general (thickness 1.6))
  (layers (0 "F.Cu" signal) (2 "B.Cu" signal) (25 "Edge.Cuts" user))
  (setup (pad_to_mask_clearance 0))
  (net 0 "")
  (gr_rect (start 0 0) (end 40 30) (stroke (width 0.1) (type default)) (fill none) (layer "Edge.Cuts"))
)";
  int k = 0;
  for (const std::string& body : footprints) {
    text += "(footprint \"L:P" + std::to_string(k) + "\" (layer \"F.Cu\") (at " +
            std::to_string(5 + 5 * k) +
            " 5) (pad \"1\" smd rect (at 0 0) (size 0.5 0.5) (layers \"F.Cu\")) " + body + ")\n";
    ++k;
  }
  if (!board_files.empty()) text += "(embedded_files " + board_files + ")\n";
  return text + ")\n";
}

TEST(ModelResources, AssetsAreSharedAndRefusalsNamed) {
  const std::string wrl = R"((model "C:\\models\\r.wrl"))";
  struct Case {
    const char* name;
    std::string board;
    std::string expected;  // "ok" or the error
    std::size_t assets = 0;
    std::size_t models = 0;
    std::vector<std::string> limitation_starts;
  };
  const std::vector<Case> cases = {
      {"no models: no limitation", model_board({"", ""}), "ok", 0, 0, {}},
      {"one unresolved external file used twice",
       model_board({wrl, wrl}),
       "ok",
       1,
       2,
       {"Embedded STEP and unresolved external STEP/VRML models"}},
      {"declarations without payload, listed once and sorted",
       model_board({R"((model "kicad-embed://c.step") (model "kicad-embed://b.step"))",
                    R"((model "kicad-embed://b.step"))"},
                   R"((file (name "c.step") (type model)) (file (name "b.step") (type other)))"),
       "ok",
       2,
       3,
       {"2 referenced STEP resources have declarations but no payload; unresolved assets and model "
        "placements are retained: b.step, c.step.",
        "1 referenced STEP resources use a non-model source category",
        "Embedded STEP and unresolved external STEP/VRML models"}},
      {"an unsupported external format", model_board({R"((model "m/part.obj"))"}),
       "unsupported native KiCad mapping: external model path m/part.obj has an unsupported "
       "format"},
      {"an embedded name that is no STEP file", model_board({R"((model "kicad-embed://r.wrl"))"}),
       "unsupported native KiCad mapping: non-STEP embedded model \"kicad-embed://r.wrl\""},
      {"a footprint declaring one name twice",
       model_board(
           {R"((embedded_files (file (name "a.pdf") (type datasheet)) (file (name "a.pdf") (type datasheet))))"}),
       "unsupported native KiCad mapping: ambiguous duplicate embedded resource \"a.pdf\""},
  };
  for (const Case& c : cases) {
    ModelRun run(c.board, std::nullopt);
    ASSERT_EQ(run.error(), c.expected) << c.name;
    if (c.expected != "ok") continue;
    const pcb::PcbBoard& board = run.board();
    EXPECT_EQ(board.model_3d_assets ? board.model_3d_assets->size() : 0, c.assets) << c.name;
    EXPECT_EQ(board.models_3d ? board.models_3d->size() : 0, c.models) << c.name;
    const auto& limitations = run.session.model_append_limitations;
    ASSERT_EQ(limitations.size(), c.limitation_starts.size()) << c.name;
    for (std::size_t i = 0; i < limitations.size(); ++i) {
      EXPECT_TRUE(limitations[i].starts_with(c.limitation_starts[i]))
          << c.name << ": " << limitations[i];
    }
    if (c.models > 0) EXPECT_EQ(limitations.back().size(), 307u) << c.name;
  }
}

// The distinct STEP locators of a board's model forms, trimmed, by a walk of the board text.
std::set<std::string> step_locators(const std::string& text) {
  std::set<std::string> out;
  const test::Node root = test::Parser(text).parse();
  for (const test::Node& footprint : root.children) {
    if (footprint.head() != "footprint") continue;
    for (const test::Node& model : footprint.children) {
      if (model.head() != "model") continue;
      std::string path = model.text_at(1);
      path.erase(0, path.find_first_not_of(" \t"));
      path.erase(path.find_last_not_of(" \t") + 1);
      std::string lower = path;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (path.starts_with("kicad-embed://")) continue;
      if (lower.ends_with(".step") || lower.ends_with(".stp")) out.insert(path);
    }
  }
  return out;
}

// Every fixture with its project folder: each STEP locator whose file is in the project is
// embedded with the file's SHA-256; every other one is diagnosed once. No KiCad library is
// installed here, so locators through the library variables are never found.
TEST(ModelResources, FixtureModelsAreFoundInTheProjectOrDiagnosedOnce) {
  std::vector<fs::path> boards;
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(TARN_FIXTURES_DIR) / "kicad")) {
    if (entry.path().extension() == ".kicad_pcb") boards.push_back(entry.path());
  }
  ASSERT_GE(boards.size(), 7u);
  bool saw_olimex = false;
  for (const fs::path& path : boards) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    ModelRun run(text, path.parent_path().string());
    ASSERT_EQ(run.error(), "ok");
    const std::set<std::string> locators = step_locators(text);
    // Project-relative locators name files under the board's folder.
    std::set<std::string> present;
    std::map<std::string, std::string> expected_hashes;  // file name to hash
    for (const std::string& locator : locators) {
      constexpr std::string_view kProject = "${KIPRJMOD}/";
      if (!locator.starts_with(kProject)) continue;
      const fs::path file = path.parent_path() / locator.substr(kProject.size());
      if (!fs::is_regular_file(file)) continue;
      present.insert(locator);
      expected_hashes[file.filename().string()] =
          "sha256:" + base::digest_hex(base::sha256(read_file(file)));
    }
    std::multiset<std::string> diagnosed;
    for (const auto& d : run.session.model_append_diagnostics) {
      EXPECT_EQ(d.code, "KICAD_EXTERNAL_MODEL_UNRESOLVED");
      diagnosed.insert(d.authored_locator.value_or(""));
    }
    std::multiset<std::string> absent;
    for (const std::string& locator : locators) {
      if (!present.contains(locator)) absent.insert(locator);
    }
    EXPECT_EQ(diagnosed, absent);
    std::map<std::string, std::string> hashes;
    if (run.board().embedded_files) {
      for (const pcb::PcbEmbeddedFile& file : *run.board().embedded_files) {
        hashes[file.name.value_or("")] = file.hash ? file.hash->text() : "";
      }
    }
    EXPECT_EQ(hashes, expected_hashes);
    if (path.filename() == "MOD-ESP32-C5_Rev_A.kicad_pcb") {
      saw_olimex = true;
      EXPECT_EQ(hashes.size(), 7u);
      EXPECT_EQ(diagnosed.size(), 2u);
    }
  }
  EXPECT_TRUE(saw_olimex);
}

}  // namespace
}  // namespace kicad_import
