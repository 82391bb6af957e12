#include "cad/kicad_tobble/kicad-tobble-core/schematic/form_readers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kicad::schematic_source {
namespace {

constexpr std::string_view kPath = "sheet.kicad_sch";

// The whole text as one selected form, as a projection of it would report it.
sexpr::ProjectedForm whole(std::string_view text) {
  sexpr::ProjectedForm form;
  form.span = {0, text.size()};
  form.start = {0, 1, 1};
  return form;
}

// Scalars joined by "|", or "error kind: message".
std::string scalars(std::string_view text, std::uint64_t max_count,
                    const SchematicBundleLimits& limits = {}) {
  auto read = read_direct_scalars(text, whole(text), max_count, kPath, limits);
  if (!read) {
    return "error " + std::string(issue_kind_name(read.error().kind)) + ": " + read.error().message;
  }
  std::string out;
  for (const auto& s : *read) out += (out.empty() ? "" : "|") + s;
  return out;
}

TEST(SchematicFormReaders, DirectScalars) {
  SchematicBundleLimits small;
  small.max_decoded_string_bytes = 4;
  const std::string limit =
      "error " + std::string(issue_kind_name(KicadSourceIssueKind::ResourceLimit));
  const std::string invalid =
      "error " + std::string(issue_kind_name(KicadSourceIssueKind::Schematic));
  struct Case {
    std::string text;
    std::uint64_t max;
    SchematicBundleLimits limits;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"(at 1 2 (extra 3) 4)", 3, {}, "1|2|4"},
      {"(at 1 2 (extra 3) 4)", 2, {}, limit + ": direct scalar count exceeds its limit"},
      {"(property \"Ref\\\"x\" (at 0 0) R)", 4, {}, "Ref\"x|R"},
      {"(unit)", 1, {}, ""},
      {"(\"quoted\" 1)", 1, {}, invalid + ": selected schematic form has an invalid header"},
      {"((x) 1)", 1, {}, invalid + ": selected schematic form has an invalid header"},
      {"(", 1, {}, invalid + ": selected schematic form ended before its header"},
      {"(a \"abcd\")", 1, small, "abcd"},
      {"(a \"abcde\")", 1, small, limit + ": decoded string exceeds its limit"},
      // The raw token is bounded before it is decoded, escapes included.
      {"(a \"a\\x41cd\")", 1, small, limit + ": decoded string exceeds its limit"},
      {"(a \"\\x41\")", 1, small, "A"},
      {"(a abcd)", 1, small, "abcd"},
      {"(a abcde)", 1, small, limit + ": decoded string exceeds its limit"},
  };
  for (const Case& c : cases) EXPECT_EQ(scalars(c.text, c.max, c.limits), c.expected) << c.text;
}

TEST(SchematicFormReaders, SpansMustBeCharacterSlicesOfTheSource) {
  const std::string source = "(a \xc3\xa9)";
  sexpr::ProjectedForm inside = whole(source);
  inside.span.end = 4;  // between the two bytes of the accented letter
  inside.start = {0, 3, 7};
  auto text = form_text(source, inside, kPath);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message,
            "Form span is not a valid range for this source at line 3, column 7 (byte 0)");
  EXPECT_EQ(text.error().context, std::string(kPath));
  sexpr::ProjectedForm past = whole(source);
  past.span.end = source.size() + 1;
  EXPECT_FALSE(form_text(source, past, kPath));
  EXPECT_EQ(form_text(source, whole(source), kPath), source);
}

TEST(SchematicFormReaders, NamedChildrenFlagsAndUnits) {
  const std::string symbol =
      "(symbol (unit 2) (in_bom yes) (on_board true) (dnp no) (exclude_from_sim) "
      "(pin (unit 9)))";
  const std::vector<std::string_view> heads = {
      "unit", "in_bom", "on_board", "dnp", "exclude_from_sim", "pin", "unit"};
  auto children = select_named_forms(symbol, heads, kPath, {}, 100);
  ASSERT_TRUE(children);
  EXPECT_EQ(read_unit_number(symbol, *children, kPath, {}), 2);
  struct FlagCase {
    std::string_view head;
    YesFlag expected;
  };
  for (const FlagCase& c :
       {FlagCase{"in_bom", YesFlag::yes}, FlagCase{"on_board", YesFlag::no},
        FlagCase{"dnp", YesFlag::no}, FlagCase{"exclude_from_sim", YesFlag::absent},
        FlagCase{"fields_autoplaced", YesFlag::absent}}) {
    EXPECT_EQ(read_yes_child(symbol, *children, c.head, kPath, {}), c.expected) << c.head;
  }
  auto dnp = read_child_scalar(symbol, *children, "dnp", kPath, {});
  ASSERT_TRUE(dnp);
  EXPECT_EQ(*dnp, std::optional<std::string>("no"));

  auto too_many = select_named_forms(symbol, heads, kPath, {}, 3);
  ASSERT_FALSE(too_many);
  EXPECT_TRUE(
      too_many.error().message.starts_with("Projection selection exceeds max_selected_forms"))
      << too_many.error().message;
  EXPECT_EQ(too_many.error().kind, KicadSourceIssueKind::Schematic);
}

TEST(SchematicFormReaders, UnitNumbers) {
  struct Case {
    std::string form;
    std::optional<std::int64_t> expected;  // nothing: "invalid unit integer"
  };
  const std::vector<Case> cases = {
      {"(symbol (lib_id x))", 1},
      {"(symbol (unit))", 1},
      {"(symbol (unit -3))", -3},
      {"(symbol (unit +4))", 4},
      {"(symbol (unit 9223372036854775807))", 9223372036854775807},
      {"(symbol (unit 9223372036854775808))", std::nullopt},
      {"(symbol (unit +))", std::nullopt},
      {"(symbol (unit -))", std::nullopt},
      {"(symbol (unit \"\"))", std::nullopt},
      {"(symbol (unit 1.5))", std::nullopt},
      {"(symbol (unit +-1))", std::nullopt},
  };
  const std::vector<std::string_view> heads = {"unit"};
  for (const Case& c : cases) {
    auto children = select_named_forms(c.form, heads, kPath, {}, 10);
    ASSERT_TRUE(children) << c.form;
    auto unit = read_unit_number(c.form, *children, kPath, {});
    if (c.expected) {
      EXPECT_EQ(unit, *c.expected) << c.form;
    } else {
      ASSERT_FALSE(unit) << c.form;
      EXPECT_EQ(unit.error().message, "invalid unit integer");
      EXPECT_EQ(unit.error().kind, KicadSourceIssueKind::Schematic);
    }
  }
}

TEST(SchematicFormReaders, SheetPathJoining) {
  struct Case {
    std::string_view parent, child;
    bool trailing;
    std::string_view expected;
  };
  for (const Case& c : {Case{"/a/", "b", true, "/a/b/"}, Case{"", "", true, "/"},
                        Case{"a", "", false, "/a"}, Case{"", "", false, "/"},
                        Case{"//x//", "/y/z/", false, "/x/y/z"}, Case{"", "c/", true, "/c/"}}) {
    EXPECT_EQ(join_sheet_path(c.parent, c.child, c.trailing), c.expected)
        << c.parent << " + " << c.child;
  }
}

TEST(SchematicFormReaders, OwnerRenderCacheSlices) {
  const std::string cache = "(render_cache \"A\" 0 (polygon (pts (xy 0 0) (xy 1 0) (xy 1 1))))";
  const std::string source = "(fp_text value \"A\" " + cache + ")";
  const std::uint64_t start = source.find("(render_cache");
  auto none = read_owner_render_cache(std::nullopt, source, {});
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto read = read_owner_render_cache(sexpr::ByteSpan{start, start + cache.size()}, source, {});
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_TRUE(*read);
  EXPECT_EQ((*read)->text, "A");
  ASSERT_EQ((*read)->polygons.size(), 1u);
  for (const sexpr::ByteSpan bad : {sexpr::ByteSpan{0, source.size() + 1}, sexpr::ByteSpan{5, 4}}) {
    auto refused = read_owner_render_cache(bad, source, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "owner render-cache range is outside its source");
  }
}

}  // namespace
}  // namespace kicad::schematic_source
