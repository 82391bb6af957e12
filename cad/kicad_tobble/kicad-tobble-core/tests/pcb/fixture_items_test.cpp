// Every item of every fixture board decodes through its form reader, on all the format
// versions the fixtures cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/padstack_shape.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/batch.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad::pcb_file {
namespace {

namespace fs = std::filesystem;

using testing::fixture_boards;

template <class T>
void expect_read(const Read<T>& read, const ProjectedForm& form) {
  EXPECT_TRUE(read.has_value()) << "form at line " << form.start.line << ": "
                                << (read ? "" : read.error().to_string());
}

TEST(PcbFixtureItems, PadsViasTracksAndLayersDecode) {
  ASSERT_FALSE(fixture_boards().empty());
  for (const auto& board : fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    std::uint64_t named_pads = 0;
    for (const auto& entry : doc->pads) {
      auto pad = read_pcb_pad_form_with_net(*doc, entry);
      expect_read(pad, entry.form);
      if (!pad) continue;
      named_pads += pad->net.name.has_value();
      for (const char* layer : {"F.Cu", "B.Cu", "In1.Cu"}) {
        auto shape = resolve_padstack_layer_shape(*pad, layer);
        EXPECT_TRUE(shape.has_value()) << (shape ? "" : shape.error().message);
      }
    }
    for (const auto& form : doc->vias) {
      auto via = read_pcb_via_form_with_net(*doc, form);
      expect_read(via, form);
      if (via) {
        EXPECT_GT(via->drill, 0);
      }
    }
    for (const auto& form : doc->segments) {
      expect_read(read_pcb_segment_form(board.source, form, doc->limits), form);
    }
    for (const auto& form : doc->arcs) {
      expect_read(read_pcb_arc_track_form(board.source, form, doc->limits), form);
    }
    for (const auto& form : doc->zones) {
      auto zone = read_pcb_zone_form(board.source, form, doc->limits);
      expect_read(zone, form);
      if (zone) {
        EXPECT_FALSE(zone->polygons.empty());
      }
    }
    for (const auto& row : doc->layer_rows)
      expect_read(read_pcb_layers_table(board.source, row), row);
    EXPECT_GT(doc->layer_rows.size(), 0u);
    if (!doc->pads.empty()) {
      EXPECT_GT(named_pads, 0u);
    }
  }
}

TEST(PcbFixtureItems, HeaderAndSetupRead) {
  for (const auto& board : fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    auto settings = read_pcb_general_settings(*doc);
    ASSERT_TRUE(settings) << settings.error().to_string();
    EXPECT_GE(settings->version, 20210101);
    EXPECT_LE(settings->version, 20260206);
    auto setup = read_board_setup(*doc);
    ASSERT_TRUE(setup) << setup.error().to_string();
    ASSERT_TRUE(*setup);
    if ((*setup)->stackup) {
      EXPECT_FALSE((*setup)->stackup->layers.empty());
    }
    auto tenting = setup::read_setup_tenting(*doc);
    EXPECT_TRUE(tenting) << (tenting ? "" : tenting.error().to_string());
    EXPECT_TRUE(read_pcb_paper(*doc));
  }
}

TEST(PcbFixtureItems, FootprintsTextsGraphicsAndDimensionsDecode) {
  for (const auto& board : fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    const std::string_view source = board.source;
    const PcbReadLimits& limits = doc->limits;
    std::uint64_t references = 0;
    for (std::size_t i = 0; i < doc->footprints.size(); ++i) {
      const auto& entry = doc->footprints[i];
      auto footprint = read_footprint_form(source, entry, limits);
      expect_read(footprint, entry.form);
      if (footprint) references += footprint->reference.has_value();
      expect_read(read_footprint_sheet_attrs(source, entry.form, i, limits), entry.form);
    }
    for (const auto& entry : doc->footprint_texts) {
      auto text = read_footprint_text_form(source, entry, limits);
      expect_read(text, entry.form);
      if (text) references += text->name == "reference";
    }
    for (const auto& entry : doc->footprint_properties) {
      expect_read(read_footprint_property_form(source, entry, limits), entry.form);
    }
    for (std::size_t i = 0; i < doc->footprint_text_boxes.size(); ++i) {
      const auto& entry = doc->footprint_text_boxes[i];
      expect_read(read_footprint_text_box_form(source, entry.form, i, limits), entry.form);
    }
    for (const auto& entry : doc->models) {
      expect_read(read_footprint_model_form(source, entry, limits), entry.form);
    }
    for (const auto& entry : doc->footprint_graphics) {
      expect_read(read_pcb_graphic_form(source, entry.form, limits), entry.form);
    }
    for (std::size_t i = 0; i < doc->graphics.size(); ++i) {
      const auto& form = doc->graphics[i];
      auto graphic = read_pcb_graphic_form(source, form, limits);
      expect_read(graphic, form);
      if (*form.head == "gr_text") expect_read(read_board_text_form(source, i, form, limits), form);
    }
    for (const auto& form : doc->dimensions) {
      auto dimension = read_pcb_dimension_form(source, form, limits);
      expect_read(dimension, form);
      if (dimension) {
        EXPECT_EQ(dimension->witness_points.size(), 2u);
      }
    }
    // Every footprint names its reference, as a property (newer files) or a text (older).
    EXPECT_GE(references, doc->footprints.size());
  }
}

TEST(PcbFixtureItems, PrimaryFieldsOfEveryFootprint) {
  for (const auto& board : fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    std::uint64_t references = 0;
    std::uint64_t refused = 0;
    for (std::size_t i = 0; i < doc->footprints.size(); ++i) {
      auto batch = primary::batch::read_primary_fields(*doc, i);
      ASSERT_TRUE(batch) << batch.error().to_string();
      const auto& reference = batch->slots[0].outcome;
      if (reference && *reference) ++references;
      for (const auto& slot : batch->slots) {
        if (slot.outcome) continue;
        EXPECT_TRUE(primary::is_not_qualified(slot.outcome.error()))
            << slot.outcome.error().to_string();
        ++refused;
      }
    }
    // Every fixture footprint has an effective reference, whatever its format version.
    EXPECT_EQ(references, doc->footprints.size());
    EXPECT_EQ(refused, 0u);
  }
}

}  // namespace
}  // namespace kicad::pcb_file
