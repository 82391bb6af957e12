// The one-pass item decoders must give exactly what the exact readers give, or give up: on
// every item of every fixture board, and on fixture items damaged in many ways (members
// dropped, repeated, replaced or added, words and numbers changed) read under default and
// under tight limits.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/plain_items.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/plain_primary.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/tests/pcb/fixture_boards.hpp"

namespace kicad::pcb_file {
namespace {

enum class Kind { Segment, Arc, Via, Pad, Text, Property, Graphic, Footprint, SheetAttrs, Zone };

const char* name_of(Kind kind) {
  static const char* const kNames[] = {"segment",  "arc",     "via",       "pad",         "text",
                                       "property", "graphic", "footprint", "sheet attrs", "zone"};
  return kNames[static_cast<int>(kind)];
}

// What the decoder and the exact reader of one kind made of one form.
struct Outcome {
  bool decoded = false;  // the decoder gave a value
  bool agreed = true;    // ... and the exact reader gave the same one
  std::string detail;
};

template <class T>
Outcome compare(const std::optional<T>& fast, const Read<T>& exact) {
  Outcome out;
  out.decoded = fast.has_value();
  if (!fast) return out;
  if (!exact) {
    out.agreed = false;
    out.detail = "decoded where the exact reader fails: " + exact.error().to_string();
  } else if (!(*fast == *exact)) {
    out.agreed = false;
    out.detail = "decoded differently from the exact reader";
  }
  return out;
}

Outcome decode(Kind kind, std::string_view source, const ProjectedForm& form,
               const PcbReadLimits& limits) {
  const PcbFootprintChildEntry child{form, 7};
  PcbFootprintEntry footprint;
  footprint.form = form;
  footprint.pad_count = 3;
  footprint.property_count = 5;
  switch (kind) {
    case Kind::Segment:
      return compare(plain::read_segment(source, form, limits),
                     read_pcb_segment_form_exact(source, form, limits));
    case Kind::Arc:
      return compare(plain::read_arc_track(source, form, limits),
                     read_pcb_arc_track_form_exact(source, form, limits));
    case Kind::Via:
      return compare(plain::read_via(source, form, limits),
                     read_pcb_via_form_exact(source, form, limits));
    case Kind::Pad:
      return compare(plain::read_pad(source, child, limits),
                     read_pcb_pad_form_exact(source, child, limits));
    case Kind::Text:
      return compare(plain::read_footprint_text(source, child, limits),
                     read_footprint_text_form_exact(source, child, limits));
    case Kind::Property:
      return compare(plain::read_footprint_property(source, child, limits),
                     read_footprint_property_form_exact(source, child, limits));
    case Kind::Graphic:
      return compare(plain::read_graphic(source, form, limits),
                     read_pcb_graphic_form_exact(source, form, limits));
    case Kind::Footprint:
      return compare(plain::read_footprint(source, footprint, limits),
                     read_footprint_form_exact(source, footprint, limits));
    case Kind::SheetAttrs:
      return compare(plain::read_footprint_sheet_attrs(source, form, 4, limits),
                     read_footprint_sheet_attrs_exact(source, form, 4, limits));
    case Kind::Zone:
      return compare(plain::read_zone(source, form, limits),
                     read_pcb_zone_form_exact(source, form, limits));
  }
  return {};
}

// Every item of the document with the kind whose readers take it.
std::vector<std::pair<Kind, ProjectedForm>> items_of(const TypedPcbDocument& doc) {
  std::vector<std::pair<Kind, ProjectedForm>> out;
  for (const auto& form : doc.segments) out.emplace_back(Kind::Segment, form);
  for (const auto& form : doc.arcs) out.emplace_back(Kind::Arc, form);
  for (const auto& form : doc.vias) out.emplace_back(Kind::Via, form);
  for (const auto& entry : doc.pads) out.emplace_back(Kind::Pad, entry.form);
  for (const auto& entry : doc.footprint_texts) out.emplace_back(Kind::Text, entry.form);
  for (const auto& entry : doc.footprint_properties) out.emplace_back(Kind::Property, entry.form);
  for (const auto& entry : doc.footprint_graphics) out.emplace_back(Kind::Graphic, entry.form);
  for (const auto& form : doc.graphics) out.emplace_back(Kind::Graphic, form);
  for (const auto& entry : doc.footprints) {
    out.emplace_back(Kind::Footprint, entry.form);
    out.emplace_back(Kind::SheetAttrs, entry.form);
  }
  for (const auto& form : doc.zones) out.emplace_back(Kind::Zone, form);
  return out;
}

TEST(PcbPlainItems, EveryFixtureItemDecodesAsTheExactReader) {
  std::map<Kind, std::pair<std::uint64_t, std::uint64_t>> tally;  // decoded, items
  for (const auto& board : testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    for (const auto& [kind, form] : items_of(*doc)) {
      const Outcome outcome = decode(kind, board.source, form, doc->limits);
      ASSERT_TRUE(outcome.agreed) << name_of(kind) << " at line " << form.start.line << ": "
                                  << outcome.detail;
      tally[kind].first += outcome.decoded;
      ++tally[kind].second;
    }
  }
  // The decoders are the common path: they leave only the unusual items to the exact
  // readers (custom pad shapes, teardrops, board texts and text boxes).
  const std::map<Kind, double> least_share = {
      {Kind::Segment, 1.0},   {Kind::Via, 0.99},       {Kind::Pad, 0.55},
      {Kind::Text, 1.0},      {Kind::Property, 1.0},   {Kind::Graphic, 0.75},
      {Kind::Footprint, 1.0}, {Kind::SheetAttrs, 1.0}, {Kind::Zone, 0.99}};
  for (const auto& [kind, share] : least_share) {
    const auto [decoded, items] = tally[kind];
    ASSERT_GT(items, 0u) << name_of(kind);
    EXPECT_GE(static_cast<double>(decoded), share * static_cast<double>(items))
        << name_of(kind) << ": " << decoded << " of " << items;
  }
}

// Texts that show a rule of one reader each: the decoder must agree with the exact reader,
// and takes the text itself (true) or leaves it (false).
TEST(PcbPlainItems, ReadersRulesHoldOnTheDecoders) {
  struct Case {
    Kind kind;
    const char* text;
    bool decoded;
  };
  const Case cases[] = {
      {Kind::Segment, "(segment locked (start 0 0) (end 1 1) (net 2 \"\"))", true},
      {Kind::Segment, "(segment (start 0 0) (end 1 1) locked)", false},
      {Kind::Segment, "(segment locked x (start 0 0) (end 1 1))", false},
      {Kind::Segment, "(segment (locked yes) (start 0 0) (locked no) (end 1 1 2))", true},
      {Kind::Segment, "(segment (start 0 0) (end 1))", false},
      {Kind::Segment, "(segment (start 0 0) (end 1 1) (tstamp a) (uuid b) (net \"N\"))", true},
      {Kind::Via, "(via blind (at 1) (size 0.5) (drill 0.2) (tenting (front Yes)) (free YES))",
       true},
      {Kind::Via, "(via (at 1 2) (tenting) (capping no) (filling maybe))", true},
      {Kind::Via, "(via (at 1 2) (padstack (mode front_inner_back)))", false},
      {Kind::Pad, "(pad \"1\" thru_hole oval (at 1 2 90) (size 1 2) (drill oval 1 2 (offset 1 0)))",
       true},
      {Kind::Pad, "(pad 1 smd rect (at 1 2) (size 1 2) (net 3) (clearance x))", true},
      {Kind::Pad, "(pad 1 smd (at 1 2))", false},
      {Kind::Pad, "(pad 1 smd rect (at 1 2 3 4))", true},
      {Kind::Pad, "(pad 1 smd rect (at 1 2 x))", false},
      {Kind::Pad, "(pad 1 smd custom (at 1 2) (primitives (gr_line (start 0 0) (end 1 1))))",
       false},
      {Kind::Text,
       "(fp_text user \"t\" (at 0 0) (layer F.SilkS knockout) (effects (font (color 1 2 3) (size "
       "1))))",
       true},
      {Kind::Text, "(fp_text user \"t\" (at 0 0 unlocked) (effects (font (color 1 2 3 x))))",
       false},
      {Kind::Property, "(property \"Reference\" \"R1\" (at 1 2 \"unlocked\"))", false},
      {Kind::Property, "(property \"Reference\" \"R1\" hide (effects (justify left) hide))", true},
      {Kind::Graphic, "(fp_line locked (start 0 0) (end 1 1) (stroke (width 0.1) (dash x)))", true},
      {Kind::Graphic, "(fp_line \"x\" locked (start 0 0) (end 1 1))", false},
      {Kind::Graphic, "(fp_poly (pts (xy 0 0) (xy 1 1) (xy 1 0)) (fill yes) (width 0.1))", true},
      {Kind::Graphic, "(fp_poly (pts (xy 0 0) (arc (start 0 0) (mid 1 1) (end 2 0))))", false},
      {Kind::Footprint,
       "(footprint \"L:F\" locked (at 1 2) (property Reference R1) (property Reference R2) (at 3))",
       true},
      {Kind::Footprint, "(footprint \"L:F\" (net_tie_pad_groups \"1, 2\" \" , \"))", true},
      {Kind::Footprint, "(footprint (at 1 2))", false},
      {Kind::SheetAttrs, "(footprint \"L:F\" (path \"\") (layer B.Cu) (tstamp t) (locked))", true},
      {Kind::Zone,
       "(zone (net 1) (net_name \"GND\") (layer F.Cu) (hatch edge 0.5) (connect_pads no) "
       "(polygon (pts (xy 0 0) (xy 1 0) (xy 1 1))) (filled_polygon (layer F.Cu) (island) (pts "
       "(xy 0 0) (xy 1 1))))",
       true},
      {Kind::Zone,
       "(zone (layers F.Cu B.Cu) (keepout (tracks not_allowed) (vias allowed)) (placement (enabled "
       "yes) (group g)) (fill yes (thermal_gap 0.3) (smoothing chamfer)))",
       true},
      {Kind::Zone, "(zone (layers F.Cu) (property (layer F.Cu) (hatch_position (xy 1 2))))", false},
      {Kind::Zone, "(zone (filled_polygon (island) (island yes) (pts (xy 0 0))))", false},
      {Kind::Zone, "(zone (polygon (pts (xy 0 0) (arc (start 0 0) (mid 1 1) (end 2 0)))))", false},
      {Kind::Zone, "(zone (keepout (tracks maybe)))", false},
      {Kind::Zone, "(zone (placement (enabled yes)) (placement (enabled no)))", false},
      {Kind::Segment, "(segment (start 0 0) (end 1 1) (layer a#b\vc))", true},
      {Kind::Segment, "(segment (start 0 0) (end 1 1)) x", false},
      {Kind::Segment, "(segment (start 0 0) (end 1 1) (layer \"F.Cu\")", false},
      {Kind::Segment, "(segment (start 0 0) (end 1 1) (layer \"\\\"\\\\\r\"))", true},
  };
  for (const Case& test : cases) {
    const std::string text = test.text;
    SCOPED_TRACE(text);
    ProjectedForm form;
    form.head = text.substr(1, text.find_first_of(" )", 1) - 1);
    form.span = {0, text.size()};
    form.start = {0, 1, 1};
    form.end = {text.size(), 1, text.size() + 1};
    const Outcome outcome = decode(test.kind, text, form, PcbReadLimits{});
    EXPECT_TRUE(outcome.agreed) << outcome.detail;
    EXPECT_EQ(outcome.decoded, test.decoded);
  }
  // A form head past the bound on heads is refused by the exact reader.
  for (const std::size_t length : {kChildHeadCap, kChildHeadCap + 1}) {
    const std::string text = "(segment (start 0 0) (end 1 1) (" + std::string(length, 'h') + " x))";
    ProjectedForm form;
    form.head = "segment";
    form.span = {0, text.size()};
    form.start = {0, 1, 1};
    form.end = {text.size(), 1, text.size() + 1};
    const Outcome outcome = decode(Kind::Segment, text, form, PcbReadLimits{});
    EXPECT_TRUE(outcome.agreed) << outcome.detail;
    EXPECT_EQ(outcome.decoded, length == kChildHeadCap);
  }
}

// ---- Damaged items ----------------------------------------------------------------------

const char* const kWords[] = {
    "locked",
    "\"locked\"",
    "yes",
    "no",
    "true",
    "maybe",
    "1e999",
    "-0",
    "1.5",
    "0x10",
    "\"2\"",
    "hide",
    "unlocked",
    "\"unlocked\"",
    "knockout",
    "oval",
    "blind",
    "micro",
    "\"\"",
    "F.Cu",
    "123456789012345678901234",
    "-",
    "+1",
    ".5",
    "nan",
    "bold",
    "italic",
    "border",
    "np_thru_hole",
    "a,b",
    "\" x , y,\"",
    "Reference",
    "\"Value\"",
    "\"a\\\"b\"",
    "smd",
    "#",
    "YES",
    "\"x\" locked",
    "\"\xc3\"",
    "\"é\"",
    "aé",
    "a\xc2\xa0"
    "b",
    "a\vb",
    "\"s\"t",
    "\"carriage\rreturn\"",
    "a#b",
};

const char* const kForms[] = {
    "(locked)",
    "(locked yes)",
    "(locked no)",
    "(locked maybe)",
    "(locked yes no)",
    "(locked (x))",
    "(hide)",
    "(hide no)",
    "(unlocked yes)",
    "(at 1 2)",
    "(at 1 2 3 unlocked)",
    "(at 1 2 unlocked)",
    "(at 1 2 \"unlocked\")",
    "(at 1)",
    "(at 1 2 3 4)",
    "(at (x) 1 2)",
    "(start 1 2)",
    "(end 3 x)",
    "(mid 1 2)",
    "(center 0 0)",
    "(width)",
    "(width 0.2)",
    "(width nan)",
    "(layer \"F.Cu\" knockout)",
    "(layer)",
    "(layers \"F.Cu\" \"*.Mask\")",
    "(layers)",
    "(net 3 \"GND\")",
    "(net \"GND\")",
    "(net 4)",
    "(net)",
    "(uuid \"u-1\")",
    "(tstamp t)",
    "(uuid)",
    "(teardrops (enabled yes))",
    "(options (clearance outline))",
    "(drill 0.8)",
    "(drill oval 1 2 (offset 0.1 0.2))",
    "(drill oval 1)",
    "(drill)",
    "(drill x)",
    "(stroke (width 0.1) (type solid))",
    "(stroke (width) (type dash))",
    "(stroke (color 1 2 3 4))",
    "(effects (font (size 1 2) (thickness 0.1) bold) (justify left mirror) hide)",
    "(effects (font (size 1 2 3)))",
    "(effects (font (face \"KiCad\") (color 1 2 3 0.5) (italic yes)))",
    "(effects (font (color 1 2 x 0.5)))",
    "(effects (href \"h\"))",
    "(fill yes)",
    "(fill)",
    "(border no)",
    "(pts (xy 1 2) (xy 3 4))",
    "(pts (xy 1 2 3))",
    "(pts (arc (start 0 0) (mid 1 1) (end 2 0)))",
    "(property \"Reference\" \"R9\")",
    "(property \"Value\")",
    "(free yes)",
    "(tenting (front yes) (back no))",
    "(capping yes)",
    "(filling NO)",
    "(attr smd dnp)",
    "(private_layers \"User.1\")",
    "(net_tie_pad_groups \"1, 2\" \",\")",
    "(component_classes (class \"x\"))",
    "(descr \"d\")",
    "(path)",
    "(render_cache x)",
    "(x (y (z)))",
    "(unknown 1 2)",
    "(remove_unused_layers no)",
    "(keep_end_layers)",
    "(zone_connect 2)",
    "(zone_connect x)",
    "(clearance 0.1)",
    "(clearance \"x\")",
    "(solder_mask_margin 0.05)",
    "(chamfer top_left bottom_right)",
    "(rect_delta 1 2)",
    "(rect_delta 1)",
    "(size 1 2)",
    "(size 1)",
    "(radius 0.5)",
    "(embedded_fonts no)",
    "(duplicate_pad_numbers_are_jumpers yes)",
    "(\"quoted\" 1)",
    "(backdrill (size 0.3))",
    "(tenting)",
    "(tenting (front maybe))",
    "(covering (back YES))",
    "(free Yes)",
    "(effects (font (color 1 2 3)))",
    "(effects (font (size 1 2) italic (bold no)))",
    "(layer \"F.SilkS\" a b c d e f g h)",
    "(layer \"F.SilkS\" a b c d e f g)",
    "(teardrops max_width 1)",
    "(teardrops (enabled yes) curve_points 2)",
    "(net 3 \"\")",
    "(property \"Value\" \"V9\")",
    "(property Reference R8 (at 1 2))",
    "(keepout (tracks allowed))",
    "(keepout (tracks maybe))",
    "(keepout x)",
    "(keepout (tracks allowed) (x allowed))",
    "(placement (enabled yes) (sheetname \"s\"))",
    "(placement (group g) (enabled maybe))",
    "(placement (component_class (x)))",
    "(connect_pads yes (clearance 0.5))",
    "(connect_pads maybe)",
    "(connect_pads (clearance \"1\"))",
    "(connect_pads (clearance 1 2))",
    "(hatch full 0.5)",
    "(hatch edge x)",
    "(hatch a b c)",
    "(fill yes (mode hatch) (thermal_gap 0.3) (smoothing fillet))",
    "(fill yes no)",
    "(fill (island_removal_mode 1) (island_area_min 10))",
    "(fill (island_removal_mode x))",
    "(polygon (pts (xy 1 2) (xy 3 4)))",
    "(filled_polygon (layer F.Cu) (island) (pts (xy 1 2)))",
    "(filled_polygon (island no) (island yes))",
    "(filled_polygon (island maybe) (pts))",
    "(filled_polygon (pts (xy 1 2) (arc (start 0 0) (mid 1 1) (end 2 0))))",
    "(priority 2)",
    "(priority x)",
    "(min_thickness 0.2)",
    "(filled_areas_thickness yes)",
    "(name \"z\")",
    "(net_name \"GND\")",
    "(layers F.Cu B.Cu)",
    "(property (layer F.Cu) (hatch_position (xy 1 2)))",
};

// The atoms and forms of a text, by their byte ranges.
struct Pieces {
  std::vector<std::pair<std::size_t, std::size_t>> atoms;
  std::vector<std::pair<std::size_t, std::size_t>> forms;  // below the item itself
};

Pieces pieces_of(std::string_view text) {
  Pieces out;
  lexer::Lexer lexer(text);
  lexer::Token token;
  std::vector<std::size_t> open;
  while (lexer.advance(token) == lexer::Step::Token) {
    const std::size_t at = token.location.offset;
    if (token.kind == lexer::TokenKind::OpenParen) {
      open.push_back(at);
    } else if (token.kind == lexer::TokenKind::CloseParen) {
      if (open.empty()) break;
      if (open.size() > 1) out.forms.emplace_back(open.back(), at + 1);
      open.pop_back();
    } else if (!open.empty()) {
      out.atoms.emplace_back(at, at + token.text.size());
    }
  }
  return out;
}

std::string damaged(std::string text, std::mt19937& rng) {
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const auto pick_of = [&](const auto& list) { return list[pick(std::size(list))]; };
  const int changes = 1 + static_cast<int>(pick(3));
  for (int i = 0; i < changes; ++i) {
    const Pieces pieces = pieces_of(text);
    if (pieces.atoms.empty() || pieces.forms.empty()) break;
    const auto [atom_start, atom_end] = pieces.atoms[pick(pieces.atoms.size())];
    const auto [form_start, form_end] = pieces.forms[pick(pieces.forms.size())];
    // Most members of an item stand at its own level: just after its head or before its
    // ")".
    const std::size_t head_end = text.find_first_of(" \t\n\r(", 1);
    const std::size_t own_level = pick(2) ? text.size() - 1 : std::min(head_end, text.size() - 1);
    switch (pick(13)) {
      case 9:
      case 10:
      case 11:
        text.insert(own_level, std::string(" ") + pick_of(kForms) + " ");
        break;
      case 12:
        text.insert(own_level, std::string(" ") + pick_of(kWords) + " ");
        break;
      case 0:
        text.replace(atom_start, atom_end - atom_start, pick_of(kWords));
        break;
      case 1:
        text.erase(atom_start, atom_end - atom_start);
        break;
      case 2:
        text.insert(atom_start, std::string(pick_of(kWords)) + " ");
        break;
      case 3:
        text.erase(form_start, form_end - form_start);
        break;
      case 4:
        text.insert(form_end, " " + text.substr(form_start, form_end - form_start));
        break;
      case 5:
      case 6:
        text.insert(pick(2) ? form_start : form_end, std::string(" ") + pick_of(kForms) + " ");
        break;
      case 7:
        text.insert(atom_end, std::string(" ") + pick_of(kForms));
        break;
      default: {
        static const char* const kBreaks[] = {"\n\t", "\r\n", "\n# note\n", "\v", " \xc2\xa0 "};
        text.insert(atom_end, pick_of(kBreaks));
        break;
      }
    }
  }
  return text;
}

// Default limits, or some of them made tight enough to be reached by small items.
PcbReadLimits random_limits(std::mt19937& rng) {
  PcbReadLimits limits;
  if (std::uniform_int_distribution<int>(0, 2)(rng) != 0) return limits;
  std::uint64_t PcbReadLimits::*const kTight[] = {&PcbReadLimits::max_depth,
                                                  &PcbReadLimits::max_form_items,
                                                  &PcbReadLimits::max_footprint_items,
                                                  &PcbReadLimits::max_footprint_atoms,
                                                  &PcbReadLimits::max_footprint_list_atoms,
                                                  &PcbReadLimits::max_effects_items,
                                                  &PcbReadLimits::max_font_items,
                                                  &PcbReadLimits::max_justify_atoms,
                                                  &PcbReadLimits::max_pad_atoms,
                                                  &PcbReadLimits::max_pad_member_forms,
                                                  &PcbReadLimits::max_chamfer_corners,
                                                  &PcbReadLimits::max_via_atoms,
                                                  &PcbReadLimits::max_via_padstack_forms,
                                                  &PcbReadLimits::max_tenting_items,
                                                  &PcbReadLimits::max_layers,
                                                  &PcbReadLimits::max_graphic_points,
                                                  &PcbReadLimits::max_zone_polygons,
                                                  &PcbReadLimits::max_zone_points,
                                                  &PcbReadLimits::max_source_bytes};
  for (auto field : kTight) {
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
      limits.*field = std::uniform_int_distribution<std::uint64_t>(0, 4)(rng);
    }
  }
  if (limits.max_source_bytes < 5) limits.max_source_bytes = 200;
  return limits;
}

TEST(PcbPlainItems, DamagedFixtureItemsDecodeAsTheExactReaderOrAreLeftToIt) {
  std::mt19937 rng(90125);
  std::uint64_t cases = 0;
  std::uint64_t decoded = 0;
  for (const auto& board : testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    std::map<Kind, int> taken;
    std::vector<std::pair<Kind, ProjectedForm>> items = items_of(*doc);
    // The fixtures hold no arc tracks: segments stand in for them, given a middle point.
    for (const auto& form : doc->segments) {
      if (taken[Kind::Arc]++ >= 40) break;
      items.emplace_back(Kind::Arc, form);
    }
    taken.clear();
    for (const auto& [kind, form] : items) {
      // A sample of each kind per board keeps the test short; footprints are large.
      const bool large = kind == Kind::Footprint || kind == Kind::SheetAttrs || kind == Kind::Zone;
      const int sample = large ? 6 : 50;
      if (taken[kind]++ >= sample) continue;
      std::string original = board.source.substr(form.span.start, form.span.end - form.span.start);
      if (kind == Kind::Arc) original = "(arc (mid 1.5 -2)" + original.substr(8);
      const int rounds = large ? 25 : 40;
      for (int round = 0; round < rounds; ++round) {
        const std::string text = damaged(original, rng);
        ProjectedForm item;
        item.head = kind == Kind::Arc ? std::optional<std::string>("arc") : form.head;
        item.span = {0, text.size()};
        item.start = {0, 1, 1};
        item.end = {text.size(), 1, text.size() + 1};
        const PcbReadLimits limits = random_limits(rng);
        const Outcome outcome = decode(kind, text, item, limits);
        ASSERT_TRUE(outcome.agreed) << name_of(kind) << ": " << outcome.detail << "\n"
                                    << ::testing::PrintToString(text);
        ++cases;
        decoded += outcome.decoded;
      }
    }
  }
  // The damage leaves many items plain, so the decoders are exercised, not only their
  // refusals.
  EXPECT_GT(decoded * 4, cases) << decoded << " of " << cases;
}

// ---- Primary fields ---------------------------------------------------------------------

// The plain attribute check passes only forms the exact check passes.
Outcome check_attributes(std::string_view source, const ProjectedForm& form,
                         const PcbReadLimits& limits) {
  Outcome out;
  out.decoded = primary::plain::attributes_pass(source, form, limits);
  const auto exact = primary::validate_primary_attributes_exact(source, form, limits);
  if (out.decoded && !exact) {
    out.agreed = false;
    out.detail = "passed where the exact check fails: " + exact.error().to_string();
  }
  return out;
}

Outcome fold_role(std::string_view source, const std::vector<primary::PrimaryFieldEvent>& events,
                  const TypedFootprint& footprint, std::int64_t version, std::string_view role,
                  const PcbReadLimits& limits) {
  return compare(
      primary::plain::fold_effective_field(source, events, footprint, version, role, limits),
      primary::fold_effective_primary_field_exact(source, events, footprint, version, role,
                                                  limits));
}

TEST(PcbPlainItems, EveryFixturePrimaryCandidateChecksAndFoldsAsTheExactPath) {
  std::uint64_t checks = 0;
  std::uint64_t checks_passed = 0;
  std::uint64_t folds = 0;
  std::uint64_t folds_taken = 0;
  for (const auto& board : testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    const auto general = read_pcb_general_settings(*doc);
    ASSERT_TRUE(general);
    for (const auto* list : {&doc->footprint_properties, &doc->footprint_texts}) {
      for (const PcbFootprintChildEntry& entry : *list) {
        const Outcome outcome = check_attributes(board.source, entry.form, doc->limits);
        ASSERT_TRUE(outcome.agreed) << "line " << entry.form.start.line << ": " << outcome.detail;
        checks_passed += outcome.decoded;
        ++checks;
      }
    }
    for (std::size_t i = 0; i < doc->footprints.size(); ++i) {
      const auto forms = primary::select_primary_source_forms(*doc, i);
      ASSERT_TRUE(forms);
      const auto events = primary::collect_primary_events(*doc, *forms, general->version);
      const auto footprint = read_footprint_form(board.source, doc->footprints[i], doc->limits);
      if (!events || !footprint) continue;
      for (const std::string_view role : {"Reference", "Value", "Description"}) {
        const Outcome outcome =
            fold_role(board.source, *events, *footprint, general->version, role, doc->limits);
        ASSERT_TRUE(outcome.agreed) << "footprint " << i << " " << role << ": " << outcome.detail;
        folds_taken += outcome.decoded;
        ++folds;
      }
    }
  }
  // The plain path is the common one.
  EXPECT_GE(checks_passed * 100, checks * 95) << checks_passed << " of " << checks;
  EXPECT_GE(folds_taken * 100, folds * 95) << folds_taken << " of " << folds;
}

// A candidate's text at `at` in a source of several.
ProjectedForm form_at(std::string_view source, std::size_t at, std::size_t size) {
  ProjectedForm form;
  const std::string_view text = source.substr(at, size);
  form.head = std::string(text.substr(1, text.find_first_of(" \t\n)", 1) - 1));
  form.span = {at, at + size};
  form.start = {at, 1, at + 1};
  form.end = {at + size, 1, at + size + 1};
  return form;
}

// Texts that show a rule of the check or the fold each: both must agree with the exact path,
// and take the text themselves or leave it as listed (the fold of the property alone on a
// footprint at the origin). The property is also folded after a footprint text of the same
// role, on a footprint at the origin and on one placed elsewhere.
TEST(PcbPlainItems, PrimaryRulesHoldOnThePlainPath) {
  const std::string text =
      "(fp_text reference \"R9\" (at 0 1 90) (layer \"F.SilkS\") hide (effects (font (size 1 "
      "1))))";
  struct Case {
    const char* property;
    bool passes;  // the attribute check passes it
    bool folded;  // the fold takes it
  };
  const Case cases[] = {
      {"(property \"Reference\" \"R1\" (at 1 2 0) (layer \"F.SilkS\") (uuid \"u\") (effects "
       "(font (size 1 1) (thickness 0.15)) (justify left top mirror)))",
       true, true},
      {"(property \"Reference\" \"R1\" (at 1 2) (hide yes) (unlocked yes) (effects (font (face "
       "\"F\") (bold yes) italic (line_spacing 2)) hide))",
       true, true},
      {"(property \"Reference\" \"R1\" hide \"unlocked\" (layer \"F.Cu\" knockout))", true, true},
      {"(property \"Reference\" \"R1\" (layer \"F.SilkS\") (effects (justify centre)))", true,
       false},
      {"(property \"Reference\" \"R1\" (at 1 2) (at 3 4))", true, false},
      {"(property \"Reference\" \"R1\" unlocked)", false, true},
      {"(property \"Reference\" \"R1\" (hide maybe))", false, false},
      {"(property \"Reference\" \"R1\" (unlocked))", false, false},
      {"(property \"Reference\" \"R1\" (effects (font (size 1))))", false, true},
      {"(property \"Reference\" \"R1\" (effects (font (size 1 1) (size 2 2))))", true, false},
      {"(property \"Reference\" \"R1\" (effects (font (color 1 2 3 4))))", true, false},
      {"(property \"Reference\" \"R1\" (effects (href \"x\")))", true, false},
      {"(property \"Reference\" \"R1\" (layer \"F.SilkS\" x))", false, true},
      {"(property \"Reference\" \"R1\" (render_cache \"R1\" 0))", true, true},
      {"(property \"Reference\" \"R1\" (stroke x))", true, false},
      {"(property \"Reference\" \"R1\" (effects (font (bold true)) (hide no)))", true, true},
      {"(property \"Reference\" \"R1\" (effects (font (bold))) (effects))", true, false},
      {"(property \"Reference\" \"R1\" (effects (font (bold yes) bold)))", true, false},
      {"(property \"Reference\" \"R1\" (at 1 2 unlocked))", true, true},
      {"(property \"Reference\" \"R1\" (effects (font (line_spacing))))", false, true},
  };
  TypedFootprint placed;
  placed.at_x = 1;
  for (const Case& test : cases) {
    const std::string property = test.property;
    const std::string source = text + " " + property;
    SCOPED_TRACE(property);
    const ProjectedForm text_form = form_at(source, 0, text.size());
    const ProjectedForm property_form = form_at(source, text.size() + 1, property.size());
    const Outcome check = check_attributes(source, property_form, PcbReadLimits{});
    EXPECT_TRUE(check.agreed) << check.detail;
    EXPECT_EQ(check.decoded, test.passes);
    auto text_record = read_footprint_text_form(source, {text_form, 0}, PcbReadLimits{});
    auto property_record =
        read_footprint_property_form(source, {property_form, 0}, PcbReadLimits{});
    ASSERT_TRUE(text_record);
    ASSERT_TRUE(property_record) << property_record.error().to_string();
    text_record->name = "Reference";
    const primary::PrimaryFieldEvent text_event{*text_record, text_form, true, false};
    const primary::PrimaryFieldEvent property_event{*property_record, property_form, false, false};
    const Outcome alone =
        fold_role(source, {property_event}, TypedFootprint{}, 20241229, "Reference", {});
    EXPECT_TRUE(alone.agreed) << alone.detail;
    EXPECT_EQ(alone.decoded, test.folded);
    for (const TypedFootprint& footprint : {TypedFootprint{}, placed}) {
      const Outcome after =
          fold_role(source, {text_event, property_event}, footprint, 20241229, "Reference", {});
      EXPECT_TRUE(after.agreed) << after.detail;
    }
  }
}

TEST(PcbPlainItems, DamagedPrimaryCandidatesCheckAndFoldAsTheExactPathOrAreLeftToIt) {
  std::mt19937 rng(4711);
  const std::string text =
      "(fp_text reference \"R9\" (at 0 1 90) (layer \"F.SilkS\") (effects (font (size 1 1))))";
  std::uint64_t cases = 0;
  std::uint64_t taken = 0;
  for (const auto& board : testing::fixture_boards()) {
    SCOPED_TRACE(board.path.string());
    auto doc = read_kicad_pcb(board.source, PcbReadLimits{}, family::kAll);
    ASSERT_TRUE(doc) << doc.error().to_string();
    std::vector<std::pair<bool, ProjectedForm>> candidates;  // from a text, the form
    for (const auto& entry : doc->footprint_texts) {
      if (candidates.size() < 20) candidates.emplace_back(true, entry.form);
    }
    for (const auto& entry : doc->footprint_properties) {
      if (candidates.size() < 60) candidates.emplace_back(false, entry.form);
    }
    for (const auto& [from_text, form] : candidates) {
      const std::string original =
          board.source.substr(form.span.start, form.span.end - form.span.start);
      for (int round = 0; round < 30; ++round) {
        const std::string damaged_text = damaged(original, rng);
        const PcbReadLimits limits = random_limits(rng);
        const std::string source = text + " " + damaged_text;
        const ProjectedForm text_form = form_at(source, 0, text.size());
        const ProjectedForm item = form_at(source, text.size() + 1, damaged_text.size());
        const Outcome check = check_attributes(source, item, limits);
        ASSERT_TRUE(check.agreed) << check.detail << "\n" << ::testing::PrintToString(damaged_text);
        ++cases;
        taken += check.decoded;
        // As a candidate of the role its name gives, after a footprint text of that role.
        const PcbFootprintChildEntry entry{item, 0};
        auto record = from_text ? read_footprint_text_form(source, entry, limits)
                                : read_footprint_property_form(source, entry, limits);
        if (!record) continue;
        const std::string role = record->name == "reference" ? "Reference"
                                 : record->name == "value"   ? "Value"
                                                             : record->name;
        record->name = role;
        auto leading = read_footprint_text_form(source, {text_form, 0}, limits);
        std::vector<primary::PrimaryFieldEvent> events;
        if (leading) {
          leading->name = role;
          events.push_back({*leading, text_form, true, false});
        }
        events.push_back({*record, item, from_text, false});
        TypedFootprint footprint;
        if (round % 2 == 1) footprint.at_angle = 90;
        const Outcome fold = fold_role(source, events, footprint,
                                       round % 3 == 0 ? 20221018 : 20241229, role, limits);
        ASSERT_TRUE(fold.agreed) << fold.detail << "\n" << ::testing::PrintToString(damaged_text);
        ++cases;
        taken += fold.decoded;
      }
    }
  }
  EXPECT_GT(taken * 4, cases) << taken << " of " << cases;
}

}  // namespace
}  // namespace kicad::pcb_file
