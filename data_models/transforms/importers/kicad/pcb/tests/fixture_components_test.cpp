#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/transforms/importers/kicad/pcb/profiling.hpp"
#include "data_models/transforms/importers/kicad/pcb/stages.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/fixture_files.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/sexpr_walk.hpp"
#include "data_models/transforms/importers/kicad/pcb/tests/stage_harness.hpp"

// The component stage over every fixture board, checked against the board text read by a small
// S-expression walk of its own: one component per footprint, every source pad either a canonical
// pad or a pad diagnostic, and every canonical pad where the source puts it, on both sides.
namespace kicad_import {
namespace {

namespace fs = std::filesystem;
using test::fixture_boards;
using test::Node;
using test::read_file;

// One source pad: its footprint, number, shape, UUID and absolute position in canonical
// nanometres (Y up).
struct SourcePad {
  std::size_t footprint = 0;
  std::string number;
  std::string shape;
  std::string uuid;
  double x = 0;
  double y = 0;
};

std::vector<SourcePad> source_pads(const Node& root, std::size_t& footprints) {
  std::vector<SourcePad> pads;
  footprints = 0;
  for (const Node& form : root.children) {
    if (form.head() != "footprint") continue;
    const Node* at = form.child("at");
    const double fx = at->number_at(1);
    const double fy = at->number_at(2);
    const double angle =
        at->children.size() > 3 && !at->children[3].is_list && at->text_at(3) != "unlocked"
            ? at->number_at(3)
            : 0.0;
    const double t = angle * std::numbers::pi / 180.0;
    for (const Node& item : form.children) {
      if (item.head() != "pad") continue;
      const Node* pad_at = item.child("at");
      const double px = pad_at->number_at(1);
      const double py = pad_at->number_at(2);
      // KiCad turns a footprint's children counter-clockwise on screen, Y pointing down.
      const double ax = fx + px * std::cos(t) + py * std::sin(t);
      const double ay = fy - px * std::sin(t) + py * std::cos(t);
      const Node* uuid = item.child("uuid");
      if (!uuid) uuid = item.child("tstamp");
      pads.push_back({footprints, item.text_at(1), item.text_at(3), uuid ? uuid->text_at(1) : "",
                      ax * 1e6, -ay * 1e6});
    }
    ++footprints;
  }
  return pads;
}

bool pad_outcome(const pcb::PcbImportDiagnostic& diagnostic) {
  return diagnostic.code == "KICAD_UNSUPPORTED_PAD_OMITTED" ||
         diagnostic.code == "KICAD_DRAWING_PAD_RETAINED_AS_ARTWORK" ||
         diagnostic.code == "KICAD_MASK_ONLY_CUSTOM_PAD_RETAINED_AS_ARTWORK";
}

TEST(FixtureBoards, ComponentsPadsAndPositionsAgreeWithTheBoardText) {
  const std::vector<fs::path> boards = fixture_boards();
  ASSERT_GE(boards.size(), 7u);
  std::size_t bottom_pads = 0;
  std::size_t custom_pads = 0;
  for (const fs::path& path : boards) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    const std::string project = read_file(fs::path(path).replace_extension(".kicad_pro"));
    ImportInputs inputs{.board_text = text,
                        .options = {},
                        .project_text = std::optional<std::string_view>(project),
                        .model_search = nullptr};
    ImportSession session;
    session.inputs = &inputs;
    if (const ImportStatus status = testing_stages::run_first_stages(session); !status) {
      FAIL() << status.error().to_string();
    }
    const ImportStatus components = stages::components(session, nullptr);
    ASSERT_TRUE(components) << components.error().to_string();
    const ImportStatus relationships = stages::remaining_relationships(session);
    ASSERT_TRUE(relationships) << relationships.error().to_string();

    const Node root = test::Parser(text).parse();
    std::size_t footprint_forms = 0;
    const std::vector<SourcePad> source = source_pads(root, footprint_forms);
    const pcb::PcbBoard& board = session.board->board;
    const std::vector<pcb::PcbComponent> no_components;
    const auto& placed = board.components ? *board.components : no_components;
    ASSERT_EQ(placed.size(), footprint_forms);

    std::map<pcb::UuidV7, const pcb::PcbFootprintDefinition*> definitions;
    for (const pcb::PcbFootprintDefinition& definition : *board.footprints) {
      definitions[definition.id] = &definition;
    }
    std::size_t canonical_pads = 0;
    std::size_t pad_diagnostics = 0;
    std::set<std::string> diagnosed_uuids;
    for (const pcb::PcbImportDiagnostic& diagnostic : session.diagnostics) {
      if (!pad_outcome(diagnostic)) continue;
      ++pad_diagnostics;
      if (diagnostic.source_uuid) diagnosed_uuids.insert(*diagnostic.source_uuid);
    }

    // Every canonical pad, placed by its component, lands on an unmatched source pad of the same
    // footprint and number within 1 nm.
    std::vector<bool> matched(source.size(), false);
    for (std::size_t k = 0; k < placed.size(); ++k) {
      const pcb::PcbComponent& component = placed[k];
      const pcb::PcbFootprintDefinition& definition = *definitions.at(*component.footprint_ref);
      if (!definition.pads) continue;
      const double t = component.rotation * std::numbers::pi / 180.0;
      const bool bottom = component.placement_side == pcb::PcbLayerSide::bottom;
      for (const pcb::PcbLocalPad& pad : *definition.pads) {
        ++canonical_pads;
        bottom_pads += bottom ? 1 : 0;
        const double lx = static_cast<double>(pad.position->x) * (bottom ? -1.0 : 1.0);
        const double ly = static_cast<double>(pad.position->y);
        const double bx = static_cast<double>(component.x) + lx * std::cos(t) - ly * std::sin(t);
        const double by = static_cast<double>(component.y) + lx * std::sin(t) + ly * std::cos(t);
        bool found = false;
        for (std::size_t i = 0; i < source.size() && !found; ++i) {
          const SourcePad& s = source[i];
          if (matched[i] || s.footprint != k || s.number != pad.designator.value_or("")) continue;
          if (std::fabs(s.x - bx) <= 1.0 && std::fabs(s.y - by) <= 1.0) matched[i] = found = true;
        }
        EXPECT_TRUE(found) << "pad " << pad.designator.value_or("") << " of footprint " << k
                           << " at " << bx << ", " << by;
      }
    }
    EXPECT_EQ(canonical_pads + pad_diagnostics, source.size());

    // Every custom pad is a canonical pad or has its diagnostic; every land passes the kernel.
    std::set<std::string> imported_uuids;
    for (const PadReceipt& receipt : session.pad_receipts) {
      if (receipt.source_uuid) imported_uuids.insert(*receipt.source_uuid);
    }
    for (const SourcePad& pad : source) {
      if (pad.shape != "custom" || pad.uuid.empty()) continue;
      ++custom_pads;
      EXPECT_TRUE(imported_uuids.contains(pad.uuid) || diagnosed_uuids.contains(pad.uuid))
          << pad.uuid;
    }
    for (const auto& [id, definition] : definitions) {
      if (!definition->padstacks) continue;
      for (const pcb::PcbLocalPadstack& padstack : *definition->padstacks) {
        if (!padstack.layers) continue;
        for (const pcb::PcbPadstackLayer& layer : *padstack.layers) {
          const auto* land = std::get_if<pcb::PcbPadstackLand>(&layer);
          if (!land) continue;
          const auto valid = geom::semantic::validate_geometry(geom::GeomValue(land->area));
          EXPECT_TRUE(valid) << valid.error();
        }
      }
    }
    EXPECT_EQ(session.pad_receipts.size(), canonical_pads);
  }
  // The fixtures hold back-side footprints and custom pads, so both sides were looked at.
  EXPECT_GT(bottom_pads, 0u);
  EXPECT_GT(custom_pads, 0u);
}

// Every user text and every graphical property (one placed on a layer) of every fixture footprint
// is imported (with glyphs, or noted as kept without them) or left out with a limitation; every
// glyph is valid under the kernel's exact checks.
TEST(FixtureBoards, EveryFootprintTextIsImportedOrNoted) {
  std::size_t realized_total = 0;
  for (const fs::path& path : fixture_boards()) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    ImportInputs inputs{
        .board_text = text, .options = {}, .project_text = std::nullopt, .model_search = nullptr};
    ImportSession session;
    session.inputs = &inputs;
    if (const ImportStatus status = testing_stages::run_first_stages(session); !status) {
      FAIL() << status.error().to_string();
    }
    const ImportStatus components = stages::components(session, nullptr);
    ASSERT_TRUE(components) << components.error().to_string();

    std::size_t user_texts = 0;
    std::size_t graphical_properties = 0;
    for (const Node& form : test::Parser(text).parse().children) {
      if (form.head() != "footprint") continue;
      for (const Node& item : form.children) {
        if (item.head() == "fp_text" && item.text_at(1) == "user") ++user_texts;
        const bool field =
            item.head() == "property" || (item.head() == "fp_text" && item.text_at(1) != "user");
        if (field && item.child("at") && item.child("layer")) ++graphical_properties;
      }
    }
    std::size_t left_out = 0;
    for (const std::string& limitation : session.footprint_limitations) {
      if (limitation.starts_with("Footprint ") &&
          limitation.find(" user text ") != std::string::npos) {
        ++left_out;
      }
    }
    std::size_t unnamed = 0;
    for (const pcb::PcbImportDiagnostic& d : session.diagnostics) {
      unnamed += d.code == "KICAD_GRAPHICAL_PROPERTY_NAME_UNSUPPORTED" ? 1 : 0;
    }
    EXPECT_EQ(session.component_counts.texts + left_out + unnamed,
              user_texts + graphical_properties);
    for (const pcb::PcbFootprintDefinition& definition : *session.board->board.footprints) {
      if (!definition.realizations) continue;
      for (const pcb::PcbLocalRealization& realization : *definition.realizations) {
        ++realized_total;
        for (const auto& fragment : *realization.geom) {
          std::visit(
              [](const auto& f) {
                const auto valid = geom::semantic::validate_geometry(geom::GeomValue(f.geom));
                EXPECT_TRUE(valid) << valid.error();
              },
              fragment.as_variant());
        }
      }
    }
  }
  EXPECT_GT(realized_total, 0u);
}

// Whether a field form hides itself in any of KiCad's spellings: a bare "hide", a "(hide yes)"
// child, or either inside its effects; "(hide no)" shows it. Property forms of files written
// before fields became properties are hidden unless they say otherwise.
bool source_field_hidden(const Node& form, bool hidden_by_default) {
  bool hidden = hidden_by_default;
  const auto scan = [&](const Node& list) {
    for (const Node& c : list.children) {
      if (!c.is_list && !c.is_string && c.atom == "hide") hidden = true;
      if (c.head() == "hide") hidden = c.text_at(1) != "no";
    }
  };
  scan(form);
  if (const Node* effects = form.child("effects")) scan(*effects);
  return hidden;
}

TEST(FixtureBoards, ComponentBoundTextsFindOneFieldDisplayRowAsTheBoardTextSays) {
  std::size_t bound_texts = 0;
  std::size_t hidden_rows = 0;
  for (const fs::path& path : fixture_boards()) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    ImportInputs inputs{
        .board_text = text, .options = {}, .project_text = std::nullopt, .model_search = nullptr};
    ImportSession session;
    session.inputs = &inputs;
    if (const ImportStatus status = testing_stages::run_first_stages(session); !status) {
      FAIL() << status.error().to_string();
    }
    const ImportStatus components = stages::components(session, nullptr);
    ASSERT_TRUE(components) << components.error().to_string();
    const pcb::PcbBoard& board = session.board->board;

    // Per footprint, the visibility of each field the board text gives it, the last form of a
    // field deciding.
    const Node root = test::Parser(text).parse();
    const Node* version = root.child("version");
    const bool property_fields_hidden = version && std::stoll(version->text_at(1)) < 20230620;
    std::vector<std::map<pcb::PcbComponentFieldKind, bool>> expected;
    for (const Node& form : root.children) {
      if (form.head() != "footprint") continue;
      std::map<pcb::PcbComponentFieldKind, bool>& fields = expected.emplace_back();
      for (const Node& item : form.children) {
        const std::string name = item.text_at(1);
        if (item.head() == "fp_text" && (name == "reference" || name == "value")) {
          fields[name == "reference" ? pcb::PcbComponentFieldKind::refdes
                                     : pcb::PcbComponentFieldKind::value] =
              source_field_hidden(item, false);
        } else if (item.head() == "property" &&
                   (name == "Reference" || name == "Value" || name == "Description" ||
                    (property_fields_hidden && name == "ki_description"))) {
          fields[name == "Reference" ? pcb::PcbComponentFieldKind::refdes
                 : name == "Value"   ? pcb::PcbComponentFieldKind::value
                                     : pcb::PcbComponentFieldKind::comment] =
              source_field_hidden(item, property_fields_hidden);
        }
      }
    }
    ASSERT_TRUE(board.components);
    ASSERT_EQ(board.components->size(), expected.size());

    std::map<pcb::UuidV7, const pcb::PcbFootprintDefinition*> definitions;
    for (const pcb::PcbFootprintDefinition& definition : *board.footprints) {
      definitions[definition.id] = &definition;
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE("footprint " + std::to_string(k));
      const pcb::PcbComponent& component = (*board.components)[k];
      std::map<pcb::PcbComponentFieldKind, bool> rows;
      if (component.field_display) {
        for (const pcb::PcbComponentFieldDisplay& row : *component.field_display) {
          EXPECT_TRUE(
              rows.emplace(row.kind, row.visibility == pcb::PcbFieldVisibility::hidden).second)
              << "two rows of one field kind";
          hidden_rows += row.visibility == pcb::PcbFieldVisibility::hidden ? 1 : 0;
        }
      }
      EXPECT_EQ(rows, expected[k]);
      const pcb::PcbFootprintDefinition& definition = *definitions.at(*component.footprint_ref);
      if (!definition.text) continue;
      for (const pcb::PcbLocalText& local : *definition.text) {
        const auto* field = std::get_if<pcb::PcbLocalFieldBinding>(&local.binding);
        if (!field) continue;
        ++bound_texts;
        const pcb::PcbComponentFieldKind kind =
            field->field == pcb::PcbLocalFieldKind::designator ? pcb::PcbComponentFieldKind::refdes
            : field->field == pcb::PcbLocalFieldKind::comment  ? pcb::PcbComponentFieldKind::comment
                                                               : pcb::PcbComponentFieldKind::value;
        EXPECT_EQ(rows.count(kind), 1u) << "component-bound text without its field-display row";
      }
    }
  }
  EXPECT_GT(bound_texts, 0u);
  EXPECT_GT(hidden_rows, 0u);
}

}  // namespace
}  // namespace kicad_import
