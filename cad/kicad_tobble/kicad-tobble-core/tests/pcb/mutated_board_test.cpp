// Damaged board text must give located errors or typed records, never a crash: a fixture
// board is damaged at many places (a byte dropped, a parenthesis or quote inserted, a number
// made non-finite or a word) and every item is decoded through every reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document_services.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/padstack_shape.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/batch.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"

namespace kicad::pcb_file {
namespace {

std::string fixture(const char* relative) {
  std::ifstream in(std::filesystem::path(TARN_FIXTURES_DIR) / "kicad" / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Decodes every item; returns how many readers failed (each failure must be located or a
// documented unlocated refusal, and carry a message).
std::size_t decode_everything(const TypedPcbDocument& doc) {
  std::size_t failures = 0;
  const auto note = [&](const auto& read) {
    if (read) return;
    ++failures;
    EXPECT_FALSE(read.error().message.empty());
  };
  const std::string_view source = doc.source;
  const PcbReadLimits& limits = doc.limits;
  note(read_pcb_general_settings(doc));
  note(read_board_setup(doc));
  note(read_board_thickness(doc));
  note(setup::read_setup_tenting(doc));
  for (const auto& row : doc.layer_rows) note(read_pcb_layers_table(source, row));
  for (std::size_t i = 0; i < doc.footprints.size(); ++i) {
    note(read_footprint_form(source, doc.footprints[i], limits));
    note(primary::batch::read_primary_fields(doc, i));
  }
  for (const auto& entry : doc.pads) {
    auto pad = read_document_pad(doc, entry);
    note(pad);
    if (pad) note(resolve_padstack_layer_shape(*pad, "B.Cu"));
  }
  for (const auto& entry : doc.footprint_texts)
    note(read_footprint_text_form(source, entry, limits));
  for (const auto& entry : doc.footprint_properties) {
    note(read_footprint_property_form(source, entry, limits));
  }
  for (const auto& entry : doc.footprint_text_boxes) {
    note(read_footprint_text_box_form(source, entry.form, 0, limits));
  }
  for (const auto& entry : doc.models) note(read_footprint_model_form(source, entry, limits));
  for (const auto& entry : doc.footprint_graphics)
    note(read_pcb_graphic_form(source, entry.form, limits));
  for (const auto& form : doc.graphics) note(read_pcb_graphic_form(source, form, limits));
  for (const auto& form : doc.vias) note(read_document_via(doc, form));
  for (const auto& form : doc.segments) note(read_pcb_segment_form(source, form, limits));
  for (const auto& form : doc.arcs) note(read_pcb_arc_track_form(source, form, limits));
  for (const auto& form : doc.zones) note(read_pcb_zone_form(source, form, limits));
  for (const auto& form : doc.dimensions) note(read_pcb_dimension_form(source, form, limits));
  return failures;
}

std::string damage(const std::string& text, std::mt19937_64& random) {
  std::string out = text;
  std::uniform_int_distribution<std::size_t> where(0, out.size() - 1);
  const std::size_t at = where(random);
  switch (random() % 6) {
    case 0:
      out.erase(at, 1);
      break;
    case 1:
      out.insert(at, 1, '(');
      break;
    case 2:
      out.insert(at, 1, ')');
      break;
    case 3:
      out.insert(at, 1, '"');
      break;
    default: {
      // Replace the number that follows `at` by a non-finite or non-numeric word.
      static const char* const kWords[] = {"1e999", "nan", "x", "\"1\"", "-", "(z)"};
      const std::size_t digit = out.find_first_of("0123456789", at);
      if (digit == std::string::npos) break;
      const std::size_t end = out.find_first_of(" )\n", digit);
      out.replace(digit, end == std::string::npos ? 1 : end - digit, kWords[random() % 6]);
      break;
    }
  }
  return out;
}

TEST(PcbMutatedBoards, DamagedTextNeverCrashesAnyReader) {
  for (const char* name : {"kicad6-demos/test_pads_inside_pads/test_pads_inside_pads.kicad_pcb",
                           "smkent-led-micro/led-micro.kicad_pcb"}) {
    SCOPED_TRACE(name);
    const std::string original = fixture(name);
    ASSERT_FALSE(original.empty());
    std::mt19937_64 random(20260206);
    std::size_t documents = 0;
    std::size_t item_failures = 0;
    for (int round = 0; round < 150; ++round) {
      const std::string source = damage(original, random);
      auto doc = read_kicad_pcb(source, PcbReadLimits{}, family::kAll);
      if (!doc) {
        EXPECT_FALSE(doc.error().message.empty());
        continue;
      }
      ++documents;
      item_failures += decode_everything(*doc);
    }
    EXPECT_GT(documents, 0u);
    EXPECT_GT(item_failures, 0u);
  }
}

}  // namespace
}  // namespace kicad::pcb_file
