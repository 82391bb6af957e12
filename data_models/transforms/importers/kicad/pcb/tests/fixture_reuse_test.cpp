#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/json_write.hpp"
#include "base/sha256.hpp"
#include "data_models/data_models/serialization/json_value_form.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_reuse.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_roles.hpp"
#include "data_models/transforms/importers/kicad/pcb/model_resources.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/source_facts.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// Footprint reuse over every fixture board, held to the figures recorded from the board texts
// before the reuse step was reworked for speed: how many definitions the occurrences fold into,
// which occurrences share one, and the fingerprint of every kept definition. Any change to the
// labels, the canonical form or the memo that moves a fingerprint or a sharing shows here.
namespace kicad_import {
namespace {

namespace fs = std::filesystem;

struct Expected {
  std::string_view board;  // path below the fixtures' kicad folder
  std::size_t occurrences;
  std::size_t definitions;
  std::size_t unique;  // kept definitions whose fingerprint is their own identity
  // SHA-256 of the definition index of every occurrence (numbered by first use), one per line.
  std::string_view sharing;
  // SHA-256 of the fingerprint of every kept definition, in registration order, one per line
  // ("unique" for a fingerprint made of the definition's own identity).
  std::string_view fingerprints;
};

const Expected kExpected[] = {
    {"kicad6-demos/custom_pads_test/custom_pads_test.kicad_pcb", 5, 5, 0,
     "026d8ad3dfa1f2aa9da7964947ddedd4e83c6fc008206ebf898699dea80f9804",
     "8ae29b48490e05c559bc9813e9c3c3a136b3c202336231cdb5a7d2d8f9f67aa0"},
    {"kicad6-demos/test_pads_inside_pads/test_pads_inside_pads.kicad_pcb", 4, 4, 0,
     "e169bdf59fac30d230f7d21be511d04dc8cc61e5edb1d8255758bc220ba3d4c7",
     "9d80af60bb5c05adcf0e87b0c741a3f0e1c929774a60a625c9f81b62dca78b09"},
    {"mk19-flex/mk19-flex-pcb.kicad_pcb", 16, 11, 0,
     "53030dc645278d5cf045fb412ea37264ec61c3b0cf198d4d9a3a05fb68ea6cad",
     "12ad6ba70ce20d993906600458b417b7f9e9be2f16879c4d26f2ac5c223004f7"},
    {"olimex-mod-esp32-c5/MOD-ESP32-C5_Rev_A.kicad_pcb", 38, 31, 0,
     "b0e8d68f3844c4e1924b15cbf68da538f255ad8cf8e88c6a25d53750ab7f6fa0",
     "d59ff52a39d62202f2c6482954f77c8efb2a05c717123296ef2adbbc5f3dccea"},
    {"smkent-led-micro/led-micro.kicad_pcb", 15, 8, 0,
     "4f497a3e551ef35ea26ddb581b6a866305874a86c8150155a9c7c6357f615ae4",
     "f05dc507114378faf20a8f4f1902247b1b0a13f354678c743cb65174dcfe526d"},
    {"wfoc-kicad10/wfoc.kicad_pcb", 77, 73, 0,
     "6755732d8fb7974e0629f72f30c05df701cf26ef1117ff751b3354eb696a0409",
     "23b471d0cf34ad13694df300379b2545dea1b41cd1f0847d6284e2780001dcad"},
    {"zswatch-extension/ZSWatch-Extension.kicad_pcb", 37, 24, 0,
     "a2c0ec77e9bc8bf6d0a036a38e97686a10567c7bfcd7603cbc6bdc122dfae857",
     "3bc022c7735eef6b2041f4d0955df89822a9f9b38510e89377120d8f11024217"},
};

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

TEST(FixtureBoards, ReuseFingerprintsAndSharingStayAsRecorded) {
  const std::vector<fs::path> boards = fixture_boards();
  EXPECT_EQ(boards.size(), std::size(kExpected));

  for (std::size_t b = 0; b < boards.size(); ++b) {
    const fs::path& path = boards[b];
    const std::string name =
        fs::relative(path, fs::path(TARN_FIXTURES_DIR) / "kicad").generic_string();
    SCOPED_TRACE(name);
    ASSERT_LT(b, std::size(kExpected));
    const std::string text = read_file(path);
    ImportInputs inputs{.board_text = text,
                        .options = {},
                        .project_text = std::nullopt,
                        .model_search = nullptr,
                        .project_directory = std::nullopt};
    ImportSession session;
    session.inputs = &inputs;
    if (const ImportStatus status = testing_stages::run_first_stages(session); !status) {
      FAIL() << status.error().to_string();
    }
    const ImportStatus components = stages::components(session, nullptr);
    ASSERT_TRUE(components) << components.error().to_string();
    const pcb::PcbBoard& board = session.board->board;

    const kicad::TypedPcbDocument& document = session.source_facts->document;
    auto resources = model_resources::resolve_model_resources(document, nullptr);
    ASSERT_TRUE(resources);
    std::vector<std::uint8_t> bottom;
    for (const pcb::PcbComponent& component : *board.components) {
      bottom.push_back(component.placement_side == pcb::PcbLayerSide::bottom);
    }
    auto models = model_resources::import_footprint_models(document, bottom, *resources);
    ASSERT_TRUE(models);

    std::map<pcb::UuidV7, std::size_t> number_of;
    std::map<pcb::UuidV7, std::size_t> first_occurrence;
    std::string sharing;
    for (std::size_t k = 0; k < board.components->size(); ++k) {
      const pcb::UuidV7& definition = *(*board.components)[k].footprint_ref;
      const auto [at, added] = number_of.emplace(definition, number_of.size());
      if (added) first_occurrence.emplace(definition, k);
      sharing += std::to_string(at->second) + "\n";
    }
    std::string fingerprints;
    std::size_t unique = 0;
    for (const pcb::PcbFootprintDefinition& definition : *board.footprints) {
      auto fingerprint = footprint_reuse::fingerprint_footprint_definition(
          definition, (*models)[first_occurrence.at(definition.id)], nullptr, nullptr);
      ASSERT_TRUE(fingerprint) << fingerprint.error().to_string();
      const bool own = fingerprint->reuse_key.starts_with("unique:");
      unique += own ? 1 : 0;
      fingerprints += (own ? std::string("unique") : fingerprint->reuse_key) + "\n";

      // The fingerprint form written straight as text agrees with the value form's texts.
      auto value = serialization::to_json_value(definition);
      ASSERT_TRUE(value);
      std::vector<std::string> path;
      const auto form = footprint_reuse::fingerprint_value(
          *value, &footprint_reuse::footprint_declaration_once(), path);
      ASSERT_TRUE(form);
      std::string canonical;
      footprint_reuse::append_canonical_json(canonical, *form);
      EXPECT_EQ(
          footprint_reuse::fingerprint_text(*value, &footprint_reuse::footprint_declaration_once(),
                                            path, footprint_reuse::FormText::Compact),
          base::json_compact_text(*form));
      EXPECT_EQ(
          footprint_reuse::fingerprint_text(*value, &footprint_reuse::footprint_declaration_once(),
                                            path, footprint_reuse::FormText::Canonical),
          canonical);
    }

    const Expected& expected = kExpected[b];
    EXPECT_EQ(name, expected.board);
    EXPECT_EQ(board.components->size(), expected.occurrences);
    EXPECT_EQ(board.footprints->size(), expected.definitions);
    EXPECT_EQ(unique, expected.unique);
    EXPECT_EQ(base::sha256_hex(sharing), expected.sharing);
    EXPECT_EQ(base::sha256_hex(fingerprints), expected.fingerprints);
  }
}

}  // namespace
}  // namespace kicad_import
