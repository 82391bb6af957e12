#include "src/import_command.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"
#include "src/dispatch.hpp"
#include "src/import_diagnostic_lines.hpp"
#include "src/tests/publish_test_support.hpp"
#include "src/usage.hpp"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using publish_test::TempDirTest;

struct Captured {
  int status = -1;
  std::string out;
  std::string err;
};

Captured dispatch(std::vector<std::string> args) {
  Captured captured;
  const Console console{[&](std::string_view text) { captured.out += text; },
                        [&](std::string_view text) { captured.err += text; },
                        {}};
  args.insert(args.begin(), "import");
  captured.status = dispatch_command(args, console);
  return captured;
}

TEST(ImportOptions, ParsedInAnyOrderWithExactMessages) {
  const std::string path_needed = "Option requires a file path.";
  const std::string not_option =
      "Option requires a file path, not another option; use ./ for a filename beginning with "
      "'-'.";
  const std::string repeated = "An option was provided more than once.";
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: parses
  };
  const std::vector<Case> cases = {
      {{}, "Import requires INPUT."},
      {{"b.json"}, "Import requires --output."},
      {{"-o", "c.json"}, "Import requires INPUT."},
      {{"b.json", "c.json"}, "Import takes exactly one input file."},
      {{"b.json", "x", "--bogus"}, "Import takes exactly one input file."},
      {{"b.json", "-o", "c", "--output", "d"}, repeated},
      {{"b.json", "--output", "c", "-o", "d"}, repeated},
      {{"b", "-o", "c", "--timings", "t", "--timings", "u"}, repeated},
      {{"b", "-o", "c", "--project", "p", "--project", "p"}, repeated},
      {{"b.json", "--output"}, path_needed},
      {{"b.json", "-o", "c", "--cache-dir"}, path_needed},
      {{"b.json", "--output", "--force"}, not_option},
      {{"b.json", "--output", "-"}, not_option},
      {{"b.json", "--output", "-c.json"}, not_option},
      {{"--quiet", "b", "-o", "c", "--quiet"}, "--quiet was provided more than once."},
      {{"b", "-o", "c", "--bogus", "-h"}, "Unknown option --bogus."},
      {{"b", "-o=c"}, "Unknown option -o=c."},
      {{"b", "--output=c.json"}, "Unknown option --output=c.json."},
      {{"b", "-O", "c"}, "Unknown option -O."},
      {{"b.json", "--output", "./-c.json"}, ""},
      {{"--force", "--force", "--no-cache", "--no-cache", "b", "-o", "c"}, ""},
      {{"-o", "c", "b"}, ""},
      {{"--project", "p", "b", "--timings", "t", "-o", "c"}, ""},
      {{"", "-o", "c"}, ""},
      {{"\xff\xfe", "-o", "c"}, ""},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    auto parsed = parse_import_options(c.args);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed.has_value()) << label << ": " << parsed.error();
      EXPECT_TRUE(std::holds_alternative<ImportCommandOptions>(*parsed)) << label;
    } else {
      ASSERT_FALSE(parsed.has_value()) << label;
      EXPECT_EQ(parsed.error(), c.error) << label;
    }
  }
}

TEST(ImportOptions, EveryOptionLandsInItsField) {
  auto parsed = parse_import_options(std::vector<std::string>{
      "--altium-python", "py", "--cache-dir", "cache", "b.kicad_pcb", "--project", "p.kicad_pro",
      "--timings", "t.json", "-o", "out.json", "--force", "--quiet", "--no-cache"});
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  const auto& o = std::get<ImportCommandOptions>(*parsed);
  EXPECT_EQ(o.input, "b.kicad_pcb");
  EXPECT_EQ(o.output, "out.json");
  EXPECT_EQ(o.project, fs::path("p.kicad_pro"));
  EXPECT_EQ(o.timings, fs::path("t.json"));
  EXPECT_EQ(o.cache_dir, fs::path("cache"));
  EXPECT_EQ(o.altium_python, fs::path("py"));
  EXPECT_TRUE(o.force && o.quiet && o.no_cache);
}

TEST(ImportOptions, HelpPrintsUsageUnlessAnEarlierArgumentFailed) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"b", "-h", "--bogus"}, {"-o", "c", "-h"}}) {
    const Captured got = dispatch(args);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, USAGE_TEXT);
    EXPECT_EQ(got.err, "");
  }
  const Captured late = dispatch({"--bogus", "-h"});
  EXPECT_EQ(late.status, 1);
  EXPECT_EQ(late.err, "tarn: Unknown option --bogus.\n");
}

TEST(PathExtension, LowerCasedTextAfterTheLastDot) {
  const std::string refused = "Input needs a supported file extension.";
  struct Case {
    std::string path;
    std::optional<std::string> extension;
  };
  const std::vector<Case> cases = {
      {"a/b.KICAD_PCB", "kicad_pcb"},
      {"board.pcb-a0.json", "json"},
      {"a/b.tar.GZ", "gz"},
      {"a/b.", ""},
      {"a/b.json/", "json"},
      {"a/b.PcbDoc/.", "pcbdoc"},
      {"a/.bashrc", std::nullopt},
      {"a/b", std::nullopt},
      {"dir.d/file", std::nullopt},
      {"a/..", std::nullopt},
      {"..", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"b.j\xffson", std::nullopt},
      {"b.\xC3\x89T", "\xC3\x89t"},
  };
  for (const Case& c : cases) {
    auto extension = path_extension_lowercase(c.path);
    if (c.extension) {
      ASSERT_TRUE(extension.has_value()) << c.path;
      EXPECT_EQ(*extension, *c.extension) << c.path;
    } else {
      ASSERT_FALSE(extension.has_value()) << c.path;
      EXPECT_EQ(extension.error(), refused) << c.path;
    }
  }
}

class InputSelection : public TempDirTest {
 protected:
  void touch(const std::string& name) { write_file(dir_ / name, "x"); }
};

TEST_F(InputSelection, FileKindChoosesBoardAndProject) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> directories;
    std::string input;
    std::optional<std::string> project;
    std::string board;                          // expected, or empty when an error is expected
    std::optional<std::string> chosen_project;  // expected project
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"demo.kicad_pro", "Demo.kicad_pcb"},
       {},
       "demo.kicad_pro",
       {},
       "Demo.kicad_pcb",
       "demo.kicad_pro",
       ""},
      {{"demo.kicad_pro", "demo.kicad_pcb", "DEMO.kicad_pcb"},
       {},
       "demo.kicad_pro",
       {},
       "",
       {},
       "Ambiguous same-stem kicad_pcb files beside input."},
      {{"demo.kicad_pro", "demo-2.kicad_pcb"},
       {"demo.kicad_pcb"},
       "demo.kicad_pro",
       {},
       "",
       {},
       "KiCad project has no same-stem board; provide the board INPUT explicitly."},
      {{"demo.kicad_pro", "demo.kicad_pcb", "x.kicad_pro"},
       {},
       "demo.kicad_pro",
       "x.kicad_pro",
       "",
       {},
       "A project INPUT cannot also use --project."},
      {{"board.KICAD_PCB"}, {}, "board.KICAD_PCB", {}, "board.KICAD_PCB", std::nullopt, ""},
      {{"board.kicad_pcb", "Board.KiCad_Pro"},
       {},
       "board.kicad_pcb",
       {},
       "board.kicad_pcb",
       "Board.KiCad_Pro",
       ""},
      {{"board.kicad_pcb", "board.kicad_pro", "BOARD.kicad_pro"},
       {},
       "board.kicad_pcb",
       {},
       "",
       {},
       "Ambiguous same-stem kicad_pro files beside input."},
      {{"board.kicad_pcb", "other.kicad_pro"},
       {},
       "board.kicad_pcb",
       "other.kicad_pro",
       "board.kicad_pcb",
       "other.kicad_pro",
       ""},
      {{"board.kicad_pcb"},
       {},
       "board.kicad_pcb",
       "missing.kicad_pro",
       "",
       {},
       "--project must name a .kicad_pro file."},
      {{"board.kicad_pcb", "notes.txt"},
       {},
       "board.kicad_pcb",
       "notes.txt",
       "",
       {},
       "--project must name a .kicad_pro file."},
      {{"board.kicad_pcb"},
       {"dir.kicad_pro"},
       "board.kicad_pcb",
       "dir.kicad_pro",
       "",
       {},
       "--project must name a .kicad_pro file."},
      {{"board.kicad_pcb", "noext"},
       {},
       "board.kicad_pcb",
       "noext",
       "",
       {},
       "Input needs a supported file extension."},
      {{"b.json"}, {}, "b.json", {}, "b.json", std::nullopt, ""},
      {{"b.json", "b.kicad_pro"},
       {},
       "b.json",
       "b.kicad_pro",
       "",
       {},
       "Canonical PCB JSON cannot also use --project."},
      {{"board.kicad_pcb.bak"},
       {},
       "board.kicad_pcb.bak",
       {},
       "",
       {},
       "Unsupported input extension \"bak\"; use .kicad_pcb, .kicad_pro or canonical PCB JSON."},
      {{"board.a\"b"},
       {},
       "board.a\"b",
       {},
       "",
       {},
       "Unsupported input extension \"a\\\"b\"; use .kicad_pcb, .kicad_pro or canonical PCB "
       "JSON."},
      {{}, {"dir.json"}, "dir.json", {}, "", {}, "Import INPUT must be one file, not a directory."},
      {{}, {}, "missing.json", {}, "", {}, "Import INPUT must be one file, not a directory."},
      {{"noext"}, {}, "noext", {}, "", {}, "Input needs a supported file extension."},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const std::string& name : c.files) touch(name);
    for (const std::string& name : c.directories) fs::create_directories(dir_ / name);
    const std::optional<fs::path> project =
        c.project ? std::optional(dir_ / *c.project) : std::nullopt;
    auto selection = select_import_input(dir_ / c.input, project);
    if (c.error.empty()) {
      ASSERT_TRUE(selection.has_value()) << c.input << ": " << selection.error();
      EXPECT_EQ(selection->board_path, dir_ / c.board) << c.input;
      EXPECT_EQ(selection->project_path,
                c.chosen_project ? std::optional(dir_ / *c.chosen_project) : std::nullopt)
          << c.input;
    } else {
      ASSERT_FALSE(selection.has_value()) << c.input;
      EXPECT_EQ(selection.error(), c.error) << c.input;
    }
  }
}

TEST_F(InputSelection, RelativeInputIsMadeAbsolute) {
  touch("demo.kicad_pro");
  touch("demo.kicad_pcb");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  auto selection = select_import_input("demo.kicad_pro", std::nullopt);
  fs::current_path(previous);
  ASSERT_TRUE(selection.has_value()) << selection.error();
  EXPECT_EQ(selection->board_path, dir_ / "demo.kicad_pcb");
  EXPECT_EQ(selection->project_path, dir_ / "demo.kicad_pro");
}

class ImportRefusals : public TempDirTest {};

TEST_F(ImportRefusals, EachFailureIsOneLineAndPublishesNothing) {
  write_file(dir_ / "bad.kicad_pcb", std::string("(kicad_pcb\xff", 11));
  write_file(dir_ / "bad.kicad_pro", "{}");
  write_file(dir_ / "broken.json", "{\"id\":\n");
  write_file(dir_ / "notboard.json", "{}");
  write_file(dir_ / "board.PcbDoc", "altium");
  write_file(dir_ / "python3", "#!");
  fs::create_directories(dir_ / "dir.PcbDoc");
  fs::create_directories(dir_ / "pythondir");
  const std::string d = dir_.string() + "/";
  const std::string out = d + "out.json";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{d + "bad.kicad_pcb", "-o", out}, d + "bad.kicad_pcb is not UTF-8 at byte 10"},
      {{d + "bad.kicad_pcb", "-o", d + "bad.kicad_pcb"},
       "Output must not replace the input board or project."},
      {{d + "bad.kicad_pcb", "-o", d + "./bad.kicad_pro"},
       "Output must not replace the input board or project."},
      {{d + "broken.json", "-o", out},
       "Invalid canonical PCB JSON: EOF while parsing a value at line 2 column 0"},
      {{d + "notboard.json", "-o", out},
       "Invalid canonical PCB JSON: missing field `construction`"},
      {{d + "notboard.json", "-o", d + "notboard.json"},
       "Output must not replace the input board or project."},
      {{d + "missing.PcbDoc", "-o", out},
       "Could not open Altium input: No such file or directory (os error 2)"},
      {{d + "dir.PcbDoc", "-o", out}, "Import INPUT must be one file, not a directory."},
      {{d + "board.PcbDoc", "-o", out, "--project", d + "bad.kicad_pro"},
       "Altium --project is unsupported; use the .PrjPcb as INPUT."},
      {{d + "board.PcbDoc", "-o", out},
       "Altium input is recognized; supply explicit --altium-python FILE for the temporary "
       "Python importer."},
      {{d + "board.PcbDoc", "-o", out, "--altium-python", d + "nopython"},
       "Could not open --altium-python interpreter: No such file or directory (os error 2)"},
      {{d + "board.PcbDoc", "-o", out, "--altium-python", d + "pythondir"},
       "--altium-python must name an interpreter file."},
      {{d + "board.PcbDoc", "-o", d + "board.PcbDoc", "--altium-python", d + "python3"},
       "Output collision: must not replace an Altium source, companion model, or interpreter"},
      {{d + "board.PcbDoc", "-o", d + "python3", "--altium-python", d + "python3"},
       "Output collision: must not replace an Altium source, companion model, or interpreter"},
      {{d + "board.PcbDoc", "-o", out, "--altium-python", d + "python3"},
       "Altium input is recognized; its Python import job is not connected to Tarnwright yet."},
      {{d + "noext", "-o", out}, "Input needs a supported file extension."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--quiet");
    const Captured got = dispatch(args);
    EXPECT_EQ(got.status, 1) << c.message;
    EXPECT_EQ(got.out, "") << c.message;
    EXPECT_EQ(got.err.substr(0, 6 + c.message.size()), "tarn: " + c.message) << got.err;
    EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
    EXPECT_FALSE(fs::exists(out)) << c.message;
  }
  EXPECT_EQ(read_file(dir_ / "bad.kicad_pcb"), std::string("(kicad_pcb\xff", 11));
  EXPECT_EQ(read_file(dir_ / "notboard.json"), "{}");
}

TEST_F(ImportRefusals, OutputThatIsTheBoardUnderAnotherNameIsRefused) {
  write_file(dir_ / "b.kicad_pcb", "(kicad_pcb)");
  fs::create_hard_link(dir_ / "b.kicad_pcb", dir_ / "alias.json");
  const Captured got = dispatch({(dir_ / "b.kicad_pcb").string(), "-o",
                                 (dir_ / "alias.json").string(), "--quiet", "--force"});
  EXPECT_EQ(got.err, "tarn: Output must not replace the input board or project.\n");
}

TEST_F(ImportRefusals, KicadBoardRunsEveryStageWithAndWithoutTheCache) {
  write_file(dir_ / "demo.kicad_pro", "{}");
  write_file(dir_ / "demo.kicad_pcb",
             "(kicad_pcb (version 20240108) (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) "
             "(44 \"Edge.Cuts\" user)) (setup) (gr_rect (start 0 0) (end 10 10) "
             "(layer \"Edge.Cuts\")))");
  for (const bool cache : {true, false}) {
    const JobObservability recorder = JobObservability::create(false);
    auto acquired = acquire_selected_input({dir_ / "demo.kicad_pcb", dir_ / "demo.kicad_pro"},
                                           {std::nullopt, cache}, recorder);
    ASSERT_TRUE(acquired.has_value()) << acquired.error();
    const auto names = recorder.read_state([](const JobState& state, JobInstant) {
      std::vector<std::string> spans;
      for (const auto& [name, total] : state.span_totals) spans.push_back(name);
      std::vector<std::string> stages;
      for (const auto& [name, total] : state.import_stage_timings) stages.push_back(name);
      return std::pair(spans, stages);
    });
    const bool has_cache_span =
        std::any_of(names.first.begin(), names.first.end(),
                    [](const std::string& s) { return s.starts_with("import.cache."); });
    EXPECT_EQ(has_cache_span, cache);
    EXPECT_NE(std::find(names.first.begin(), names.first.end(), "import.kicad.canonical_map"),
              names.first.end());
    // A board without footprints runs every component step but the two per-footprint ones.
    EXPECT_EQ(names.second,
              (std::vector<std::string>{
                  "artwork", "components", "components.footprint_resource_specs",
                  "components.model_append", "components.model_identity",
                  "components.occurrence_binding", "components.resource_setup",
                  "components.source_plot", "connectivity_defaults", "construction", "finalize",
                  "remaining_relationships", "routing", "source_context", "zones"}));
  }
}

TEST_F(ImportRefusals, DrawingFrontEndTakesAnInterpreterOnlyForAltium) {
  write_file(dir_ / "b.json", "{}");
  const JobObservability recorder = JobObservability::create(false);
  auto acquired = select_and_acquire_input(dir_ / "b.json", std::nullopt, dir_ / "python3",
                                           {std::nullopt, false}, recorder);
  ASSERT_FALSE(acquired.has_value());
  EXPECT_EQ(acquired.error(), "--altium-python is only valid for Altium inputs.");
  auto decoded = select_and_acquire_input(dir_ / "b.json", std::nullopt, std::nullopt,
                                          {std::nullopt, false}, recorder);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), "Invalid canonical PCB JSON: missing field `construction`");
  const bool spanned = recorder.read_state([](const JobState& state, JobInstant) {
    return state.span_totals.contains("input.select_and_acquire") &&
           state.span_totals.contains("canonical.decode_admit");
  });
  EXPECT_TRUE(spanned);
}

pcb::PcbImportDiagnostic diagnostic(std::string message) {
  pcb::PcbImportDiagnostic d;
  d.code = "KICAD_ROUTE_LOCK_OMITTED";
  d.severity = pcb::PcbImportSeverity::Warning;
  d.source_kind = "kicad.pcb.segment";
  d.message = std::move(message);
  d.source_uuid = "018f0000-0000-7000-8000-000000000001";
  d.layer = "F.Cu";
  return d;
}

TEST(ImportReportLines, DiagnosticsThenLimitationsThenTheImportedLine) {
  AcquiredInput outcome{};
  outcome.diagnostics = {diagnostic("tab\tquote\"back\\slash\nnew \xC3\xA9"), diagnostic("two")};
  outcome.warnings = {"first", "second"};
  outcome.source_path = "/boards/b.kicad_pcb";
  std::string out;
  std::string err;
  const Console console{
      [&](std::string_view t) { out += t; }, [&](std::string_view t) { err += t; }, {}};
  print_import_report(outcome, "c.json", console);
  const std::string prefix =
      R"({"code":"KICAD_ROUTE_LOCK_OMITTED","severity":"warning","disposition":"recovered",)"
      R"("outcome":"retained","source_kind":"kicad.pcb.segment","message":)";
  const std::string suffix =
      R"(,"source_uuid":"018f0000-0000-7000-8000-000000000001","layer":"F.Cu"})";
  EXPECT_EQ(err, prefix +
                     R"("tab\tquote\"back\\slash\nnew )"
                     "\xC3\xA9\"" +
                     suffix + "\n" + prefix + "\"two\"" + suffix +
                     "\nlimitation: first\nlimitation: second\n");
  EXPECT_EQ(out, "Imported /boards/b.kicad_pcb -> c.json\n");
  EXPECT_EQ(encode_import_diagnostic(outcome.diagnostics[1]) + "\n",
            prefix + "\"two\"" + suffix + "\n");
}

TEST(ImportReportLines, AFailedWriteEndsOnlyThatObject) {
  AcquiredInput outcome{};
  outcome.diagnostics = {diagnostic("one"), diagnostic("two")};
  outcome.source_path = "/b.json";
  std::string err;
  int pieces = 0;
  std::string out;
  Console console{[&](std::string_view t) { out += t; }, [](std::string_view) {}, {}};
  console.err_locked = [&](const std::function<void(const CheckedSink&)>& body) {
    body([&](std::string_view piece) -> base::Status {
      if (++pieces == 2) return base::fail("No space left on device (os error 28)");
      err += piece;
      return base::ok();
    });
  };
  print_import_report(outcome, "c.json", console);
  EXPECT_TRUE(err.starts_with("{\n{\"code\":")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
  EXPECT_EQ(out, "Imported /b.json -> c.json\n");
}

}  // namespace
}  // namespace tarn
