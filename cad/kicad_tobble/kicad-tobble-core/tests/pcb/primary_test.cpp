// Effective Reference, Value and Description of a footprint across format versions, and
// the refusals of what cannot be reproduced exactly.
#include <gtest/gtest.h>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/primary/batch.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"

namespace kicad::pcb_file::primary {
namespace {

struct Board {
  std::string source;
  TypedPcbDocument doc;
};

Board board(const std::string& version_form, const std::string& footprint,
            PcbSourceFamilies families = family::kAll) {
  Board out;
  out.source = "(kicad_pcb " + version_form + " " + footprint + ")";
  auto doc = read_kicad_pcb(out.source, PcbReadLimits{}, families);
  EXPECT_TRUE(doc) << doc.error().to_string();
  out.doc = *doc;
  out.doc.source = out.source;
  return out;
}

Read<std::optional<TypedFootprintText>> field(const Board& b, std::string_view role) {
  return read_primary_field(b.doc, 0, role);
}

std::string message(const Read<std::optional<TypedFootprintText>>& read) {
  return read ? "<no error>" : read.error().message;
}

TEST(PcbPrimary, NoCandidatesAndSelectionRefusals) {
  const Board empty = board("", "(footprint \"x\")");
  auto batch = batch::read_primary_fields(empty.doc, 0);
  ASSERT_TRUE(batch) << batch.error().to_string();
  for (const auto& slot : batch->slots) EXPECT_FALSE(slot.outcome.value());
  EXPECT_TRUE(batch->raw_values.empty());
  EXPECT_EQ(batch->version, 20260206);
  EXPECT_EQ(message(field(empty, "Datasheet")),
            "primary selector must be Reference, Value, or Description");
  EXPECT_EQ(message(read_primary_field(empty.doc, 3, "Value")),
            "primary footprint index is absent");
  const Board narrow = board("", "(footprint \"x\")", family::bit(family::kFootprints));
  auto refused = field(narrow, "Value");
  EXPECT_EQ(message(refused),
            "effective primary reading requires property and text source families");
  EXPECT_TRUE(is_not_qualified(refused.error()));
}

TEST(PcbPrimary, LegacyDescriptionByVersion) {
  const std::string fp = "(footprint \"x\" (property \"ki_description\" \"Resistor\"))";
  auto old = field(board("(version 20221018)", fp), "Description");
  ASSERT_TRUE(old && *old) << message(old);
  EXPECT_EQ((*old)->value, "Resistor");
  EXPECT_EQ((*old)->name, "Description");
  EXPECT_FALSE(*field(board("(version 20240108)", fp), "Description"));
  EXPECT_FALSE(*field(board("", fp), "Description"));
  EXPECT_EQ(message(field(board("(version 0)", fp), "Description")),
            "legacy description classification needs source version context");
  EXPECT_EQ(message(field(board("(version 20221018)",
                                "(footprint x (property \"ki_description\" \"R\" (at 0 0)))"),
                          "Description")),
            "legacy ki_description accepts only its scalar value");
}

// The per-footprint readers take the version from the document's one header reading; they
// must not search the top-level forms again (which made them quadratic on large boards), so
// they still see the legacy version once that list is emptied.
TEST(PcbPrimary, VersionComesFromTheDocumentsHeaderReading) {
  Board legacy =
      board("(version 20221018)", "(footprint x (property \"ki_description\" \"Resistor\"))");
  legacy.doc.top_level_forms.clear();
  auto description = field(legacy, "Description");
  ASSERT_TRUE(description && *description) << message(description);
  EXPECT_EQ((*description)->value, "Resistor");
  auto batch = batch::read_primary_fields(legacy.doc, 0);
  ASSERT_TRUE(batch) << batch.error().to_string();
  EXPECT_EQ(batch->version, 20221018);
  EXPECT_TRUE(batch->slots[2].outcome.value());
}

TEST(PcbPrimary, TextReference) {
  auto ref =
      field(board("(version 20211014)",
                  "(footprint x (fp_text reference \"R1\" (at 1 2 90) (layer \"F.SilkS\") hide "
                  "(effects (font (size 1 1) (thickness 0.15)))))"),
            "Reference");
  ASSERT_TRUE(ref && *ref) << message(ref);
  const TypedFootprintText& r = **ref;
  EXPECT_EQ(r.value, "R1");
  EXPECT_EQ(r.placement.x, 1);
  EXPECT_EQ(r.placement.angle, 90);
  EXPECT_EQ(r.layer, "F.SilkS");
  EXPECT_TRUE(r.hide);
  EXPECT_EQ(r.effects.font.height, 1);
  EXPECT_TRUE(r.placement_complete);
}

TEST(PcbPrimary, PropertyInheritsTextPlacement) {
  const std::string parts =
      "(fp_text value \"1k\" (at 0 2 90) (layer \"F.Fab\")) (property \"Value\" \"1k\")";
  auto at_origin = field(board("(version 20240108)", "(footprint x " + parts + ")"), "Value");
  ASSERT_TRUE(at_origin && *at_origin) << message(at_origin);
  EXPECT_EQ((*at_origin)->placement.y, 2);
  EXPECT_EQ((*at_origin)->placement.angle, 0);
  EXPECT_EQ((*at_origin)->layer, "F.Fab");
  EXPECT_TRUE((*at_origin)->placement_complete);
  EXPECT_FALSE((*at_origin)->hide);
  auto moved = field(board("(version 20240108)", "(footprint x (at 10 5) " + parts + ")"), "Value");
  EXPECT_EQ(message(moved), "primary partial placement requires qualified source frame replay");

  auto replaced = field(board("",
                              "(footprint x (property \"Reference\" \"R9\" (at 1 1)) "
                              "(fp_text reference \"R1\"))"),
                        "Reference");
  EXPECT_EQ((*replaced)->value, "R1");
  EXPECT_EQ((*replaced)->placement.x, 0);
}

TEST(PcbPrimary, EffectsFolding) {
  auto thin =
      field(board("", "(footprint x (property \"Value\" \"v\" (effects (font (thickness 0.1)))))"),
            "Value");
  ASSERT_TRUE(thin && *thin) << message(thin);
  EXPECT_EQ((*thin)->effects.font.height, 1.524);
  auto justified = field(
      board(
          "",
          "(footprint x (property \"Value\" \"v\" (effects (justify right bottom mirror left))))"),
      "Value");
  EXPECT_EQ((*justified)->effects.justify, (std::vector<std::string>{"left", "bottom", "mirror"}));
  EXPECT_TRUE(
      (*field(board("", "(footprint x (property \"Value\" \"v\" (hide true)))"), "Value"))->hide);

  struct Case {
    std::string property;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"(unlocked true)", "primary boolean requires yes or no"},
      {"(unlocked)", "primary boolean requires yes or no"},
      {"(effects (font (color 1 1 1 1)))", "unqualified primary font attribute"},
      {"(effects (href x))", "unqualified primary effect attribute"},
      {"(hide) (hide)", "duplicate primary attributes are not qualified"},
      {"hide (hide)", "duplicate primary attributes are not qualified"},
      {"\"hide\" (hide)", "duplicate primary attributes are not qualified"},
      {"(effects hide (hide))", "duplicate primary attributes are not qualified"},
      {"(effects (font bold (bold yes)))", "duplicate primary attributes are not qualified"},
      {"(effects (font (size 1 1) (face a) (size 2 2)))",
       "duplicate primary attributes are not qualified"},
      {"(effects (justify center))", "unqualified primary justification"},
      {"(effects (font (size 1)))", "primary numeric leaf has invalid arity"},
      {"(layer F.SilkS extra)", "primary layer has an invalid trailing token"},
      {"unlocked", "primary unlocked requires yes or no"},
      {"(knockout)", "unqualified primary field attribute"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(
        message(field(board("", "(footprint x (property \"Value\" \"v\" " + c.property + "))"),
                      "Value")),
        c.error);
  }
}

TEST(PcbPrimary, RenderCacheInheritance) {
  const std::string first = "(property \"Value\" \"a\" (render_cache \"a\" 0))";
  auto with_own = field(
      board("", "(footprint x " + first + " (property \"Value\" \"b\" (render_cache \"b\" 0)))"),
      "Value");
  EXPECT_TRUE(with_own && *with_own) << message(with_own);
  auto without =
      field(board("", "(footprint x " + first + " (property \"Value\" \"b\"))"), "Value");
  EXPECT_EQ(message(without),
            "inherited primary source cache has no qualified original input proof");
}

TEST(PcbPrimary, BatchKeepsOtherRolesWhenOneIsRefused) {
  const Board b = board("",
                        "(footprint x (property \"Reference\" \"R1\") (property \"Value\" \"v\" "
                        "(unlocked true)) (property \"Value\" \"w\"))");
  auto batch = batch::read_primary_fields(b.doc, 0);
  ASSERT_FALSE(batch) << "the bad unlocked form is malformed syntax and fails the collection";
  const Board ok = board("",
                         "(footprint x (property \"Reference\" \"R1\") (property \"Value\" \"v\" "
                         "(effects (href x))) (property \"Value\" \"w\"))");
  auto fields = batch::read_primary_fields(ok.doc, 0);
  ASSERT_TRUE(fields) << fields.error().to_string();
  EXPECT_EQ((*fields->slots[0].outcome)->value, "R1");
  EXPECT_FALSE(fields->slots[1].outcome.has_value());
  EXPECT_FALSE(*fields->slots[2].outcome);
  EXPECT_EQ(fields->raw_values.at("Value"), "w");
}

}  // namespace
}  // namespace kicad::pcb_file::primary
