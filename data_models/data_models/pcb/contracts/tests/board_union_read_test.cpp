// Reading the tagged unions of a saved board: the tag anywhere in the object or first in an array,
// the variant's members judged as buffered content, and every refusal in the reader's own words on
// both roads.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data_models/data_models/pcb/contracts/board_io.hpp"
#include "data_models/data_models/pcb/contracts/tests/record_fixtures.hpp"

namespace pcb {
namespace {

using test_records::board;
using test_records::id_text;

const std::string kDisk = R"({"center":{"x":0,"y":0},"radius":5,"type":"geom.disk2d"})";
const std::string kRect = R"({"center":{"x":0,"y":0},"height":2,"type":"geom.rect2d","width":3})";

// A board holding one feature given as `feature`.
std::string feature(std::string_view feature) {
  return board(R"("features":[)" + std::string(feature) + "]");
}

// A copper pour with `extra` after its required members (tag first, as written).
std::string pour(std::string_view extra) {
  std::string text = R"({"kind":"copper_pour","boundary":)" + kDisk + R"(,"id":)" + id_text(10) +
                     R"(,"layer_ref":)" + id_text(11);
  if (!extra.empty()) text.append(",").append(extra);
  return text + "}";
}

// A board keepout on a disk with the layer scope `scope`.
std::string keepout(std::string_view scope) {
  return feature(R"({"geom":)" + kDisk + R"(,"id":)" + id_text(12) +
                 R"(,"kind":"keepout","layer_scope":)" + std::string(scope) + "}");
}

// A board hole with the profile `profile`.
std::string hole(std::string_view profile) {
  return board(R"("holes":[{"id":)" + id_text(13) +
               R"(,"plating":"plated","process":"mechanical","profile":)" + std::string(profile) +
               R"(,"type":"pcb.hole"}])");
}

// A board graphic swept along a path with the points `points`.
std::string swept(std::string_view points) {
  return board(
      R"("graphics":[{"geom":{"cap":"round","join":"round","path":{"points":)" +
      std::string(points) +
      R"(,"segs":[{"kind":"line"}],"type":"geom.path2d"},"type":"geom.sweep2d","width":1},"id":)" +
      id_text(14) + R"(,"kind":"graphic_swept_path","layer_ref":)" + id_text(15) + "}]");
}

// A square hole profile whose rectangle's centre has `x`.
std::string square_with_x(std::string_view x) {
  return hole(R"({"kind":"square","geom":{"center":{"x":)" + std::string(x) +
              R"(,"y":0},"height":2,"type":"geom.rect2d","width":3}})");
}

constexpr std::string_view kFeatureKinds =
    "one of `copper_path`, `copper_arc`, `copper_region`, `copper_pour`, `copper_pour_cutout`, "
    "`keepout`";
constexpr std::string_view kPourMembers =
    "one of `boundary`, `id`, `layer_ref`, `mask_paste_policy`, `metadata`, `native_ctx`, "
    "`net_ref`, `owner_ref`, `owner_type`, `passthrough`, `pour_policy`, `spec_refs`";
constexpr std::string_view kWide =
    "invalid type: integer `18446744073709551616` as u128, expected any value";

struct Refusal {
  std::string text;
  std::string message;
};

std::vector<Refusal> refusals() {
  const std::string layers = "[" + id_text(2) + "]";
  return {
      // The tag: anywhere in the object, of the right kind and among the union's texts.
      {feature(R"({"kind":"Copper_pour"})"),
       "unknown variant `Copper_pour`, expected " + std::string(kFeatureKinds)},
      {feature(R"({"id":1,"extra":2,"kind":"Copper_pour"})"),
       "unknown variant `Copper_pour`, expected " + std::string(kFeatureKinds)},
      {feature(R"({"kind":"copper_pour","kind":3})"),
       "invalid type: number, expected variant identifier"},
      {feature(R"({"id":1})"), "missing field `kind`"},
      {feature("[]"), "missing field `kind`"},
      {feature("[3]"), "invalid type: number, expected variant identifier"},
      {feature(R"(["Copper_pour"])"),
       "unknown variant `Copper_pour`, expected " + std::string(kFeatureKinds)},
      {feature(R"({"Kind":"keepout"})"), "missing field `kind`"},
      {feature(R"({"Kind":"keepout","kind":"keepout"})"),
       "unknown field `Kind`, expected one of `geom`, `id`, `keepout_policy`, `layer_scope`, "
       "`metadata`, `native_ctx`, `owner_ref`, `owner_type`, `passthrough`"},
      {board(R"("graphics":[{"kind":"copper_path"}])"),
       "unknown variant `copper_path`, expected one of `graphic_area`, `graphic_arc`, "
       "`graphic_swept_path`"},
      // The union given as a number.
      {feature("5"), "invalid type: integer `5`, expected internally tagged enum PcbBoardFeature"},
      {feature("-5"),
       "invalid type: integer `-5`, expected internally tagged enum PcbBoardFeature"},
      {feature("1.5"),
       "invalid type: floating point `1.5`, expected internally tagged enum PcbBoardFeature"},
      {feature("1.50"), "missing field `kind`"},
      {feature("1e5"), "missing field `kind`"},
      {feature("18446744073709551616"),
       "invalid type: integer `18446744073709551616` as u128, expected internally tagged enum "
       "PcbBoardFeature"},
      {feature(R"("copper_pour")"),
       "invalid type: string \"copper_pour\", expected internally tagged enum PcbBoardFeature"},
      // An integer beyond 64 bits anywhere in the union fails it, before the variant is read and
      // before a tag after it; a tag before it is judged first.
      {feature(pour(R"("metadata":{"n":18446744073709551616})")), std::string(kWide)},
      {feature(pour(R"("metadata":{"n":[{"m":-170141183460469231731687303715884105728}]})")),
       "invalid type: integer `-170141183460469231731687303715884105728` as i128, expected any "
       "value"},
      {feature(R"({"metadata":{"n":18446744073709551616},"kind":"Copper_pour"})"),
       std::string(kWide)},
      {feature(R"({"kind":"Copper_pour","metadata":{"n":18446744073709551616}})"),
       "unknown variant `Copper_pour`, expected " + std::string(kFeatureKinds)},
      {feature(R"({"extra":18446744073709551616,"kind":"copper_pour"})"), std::string(kWide)},
      {feature(R"(["copper_pour",)" + kDisk + R"(,18446744073709551616])"), std::string(kWide)},
      {feature(pour(R"("owner_type":18446744073709551616)")), std::string(kWide)},
      // The variant's members: names without the tag, values as buffered content.
      {feature(pour(R"("size":1)")), "unknown field `size`, expected " + std::string(kPourMembers)},
      {feature(pour(R"("kind_of":1,"owner_type":5)")),
       "unknown field `kind_of`, expected " + std::string(kPourMembers)},
      {feature(pour(R"("owner_type":5,"kind_of":1)")),
       "invalid type: integer `5`, expected a string"},
      {feature(R"({"kind":"nope","size":1})"),
       "unknown variant `nope`, expected " + std::string(kFeatureKinds)},
      {feature(pour(R"("owner_type":1.5)")),
       "invalid type: floating point `1.5`, expected a string"},
      {feature(pour(R"("owner_type":1.50)")), "invalid type: map, expected a string"},
      {feature(pour(R"("owner_type":null)")), "invalid type: null, expected a string"},
      {feature(pour(R"("net_ref":7)")),
       "invalid type: integer `7`, expected a lowercase hyphenated UUIDv7"},
      {feature(pour(R"("metadata":1e3)")), "invalid type: map, expected a map"},
      {feature(pour(R"("metadata":7)")), "invalid type: integer `7`, expected a map"},
      {feature(R"({"kind":"copper_pour","id":)" + id_text(10) + "}"), "missing field `boundary`"},
      {feature(R"(["copper_pour",)" + kDisk + "]"),
       "invalid length 1, expected struct variant PcbBoardFeature::CopperPour with 12 elements"},
      {feature(R"(["copper_pour",)" + kDisk + "," + id_text(10) + "," + id_text(11) + ",{},{},{}," +
               id_text(8) + "," + id_text(9) + R"(,"o",{},{},[],1])"),
       "invalid length 13, expected 12 elements in sequence"},
      // Integers inside a variant.
      {square_with_x("1.0"), "invalid type: floating point `1.0`, expected i64"},
      {square_with_x("1e3"), "invalid type: map, expected i64"},
      {square_with_x("9223372036854775808"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {square_with_x("18446744073709551615"),
       "invalid value: integer `18446744073709551615`, expected i64"},
      {square_with_x(R"("1\"")"), "invalid type: string \"1\\\"\", expected i64"},
      {square_with_x("true"), "invalid type: boolean `true`, expected i64"},
      // Points inside a variant.
      {swept(R"([[0,0,1],[1,0]])"), "invalid length 3, expected 2 elements in sequence"},
      {swept(R"([[0],[1,0]])"), "invalid length 1, expected a tuple of size 2"},
      {swept(R"([[1.5,2],[1,0]])"), "invalid type: floating point `1.5`, expected i64"},
      {swept(R"([{"x":1,"y":2},[1,0]])"), "invalid type: map, expected a tuple of size 2"},
      {board(R"("realizations":[{"gen_key":"k","generator_version":"1","id":)" + id_text(16) +
             R"(,"input_fingerprint":null,"presented_text":"t","type":"pcb.realization"}])"),
       "invalid type: unit value, expected a string"},
      {board(R"("realizations":[{"gen_key":"k","generator_version":"1","id":)" + id_text(16) +
             R"(,"input_fingerprint":42,"presented_text":"t","type":"pcb.realization"}])"),
       "invalid type: number, expected a string"},
      // Hole profiles.
      {hole(R"({"kind":"square"})"), "missing field `geom`"},
      {hole(R"({"kind":"square","geom":)" + kRect + R"(,"size":1})"),
       "unknown field `size`, expected `geom`"},
      {hole(R"(["square"])"),
       "invalid length 0, expected struct variant PcbHoleProfile::Square with 1 element"},
      {hole(R"(["square",)" + kRect + "," + kRect + "]"),
       "invalid length 2, expected 1 element in sequence"},
      {hole(R"(["round"])"),
       "invalid length 0, expected struct variant PcbHoleProfile::Round with 1 element"},
      {hole("[]"), "missing field `kind`"},
      {hole("[1]"), "invalid type: number, expected variant identifier"},
      {hole(R"(["Round"])"),
       "unknown variant `Round`, expected one of `round`, `slot`, `square`, `custom_area`"},
      {hole(
           R"({"kind":"square","geom":{"center":{"x":0,"y":0},"height":2,"type":"geom.circle2d","width":3}})"),
       "unknown variant `geom.circle2d`, expected `geom.rect2d`"},
      {hole(
           R"({"kind":"square","geom":{"center":{"x":0,"y":0},"height":2,"type":{"geom.rect2d":1},"width":3}})"),
       "invalid type: integer `1`, expected unit"},
      {hole(R"({"kind":"square","geom":[{"x":0,"y":0},2,"geom.rect2d",3,4]})"),
       "invalid length 5, expected 4 elements in sequence"},
      // Every union names its variants from one table, in the order of its tags.
      {board(R"("reference_geometry":[{"type":"pcb.reference_plane"}])"),
       "unknown variant `pcb.reference_plane`, expected `pcb.reference_point` or "
       "`pcb.reference_line`"},
      {board(R"("reference_geometry":[["pcb.reference_line"]])"),
       "invalid length 1, expected struct variant PcbReferenceGeometry::PcbReferenceLine with 7 "
       "elements"},
      {board(R"("models_3d":[["pcb.model_3d.file"]])"),
       "invalid length 2, expected struct variant PcbBoardModel::PcbModel3dFile with 20 elements"},
      {board(R"("realizations":[{"geom":[[]]}])"), "missing field `type`"},
      {board(R"("models_3d":[[]])"), "missing field `type`"},
      // Keepout scopes, a union inside a variant: the tag also by its index.
      {keepout(R"({"kind":2})"), "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {keepout(R"({"kind":-1})"), "invalid type: integer `-1`, expected variant identifier"},
      {keepout(R"({"kind":1.0})"),
       "invalid type: floating point `1.0`, expected variant identifier"},
      {keepout(R"({"kind":"local_layers"})"),
       "unknown variant `local_layers`, expected `all_layers` or `board_layers`"},
      {keepout("[]"), "missing field `kind`"},
      {keepout("1.50"), "missing field `kind`"},
      {keepout(R"("all_layers")"),
       "invalid type: string \"all_layers\", expected internally tagged enum "
       "PcbBoardKeepoutScope"},
      {keepout("null"), "invalid type: null, expected internally tagged enum PcbBoardKeepoutScope"},
      {keepout(R"({"kind":1})"), "missing field `layer_refs`"},
      {keepout(R"({"kind":0,"layer_refs":)" + layers + "}"),
       "unknown field `layer_refs`, there are no fields"},
      {keepout("[0,5]"), "invalid length 1, expected 0 elements in sequence"},
      {keepout("[1]"),
       "invalid length 0, expected struct variant PcbBoardKeepoutScope::BoardLayers with 1 "
       "element"},
      // Enumerations inside a variant take an empty object for no payload, nothing else.
      {keepout(R"({"kind":0},"keepout_policy":{"restricted_targets":[{"pcb.via":1}]})"),
       "invalid type: integer `1`, expected unit"},
      {keepout(R"({"kind":0},"keepout_policy":{"restricted_targets":["pcb.pad.SMD"]})"),
       "unknown variant `pcb.pad.SMD`, expected one of `pcb.copper_path`, `pcb.copper_arc`, "
       "`pcb.copper_region`, `pcb.copper_pour`, `pcb.via`, `pcb.pad`, `pcb.pad.smd`, "
       "`pcb.pad.through_hole`, `pcb.component`"},
      {keepout(R"({"kind":0},"keepout_policy":{"restricted_targets":[{}]})"),
       "invalid value: map, expected map with a single key"},
      // Untagged unions inside a variant report only their own message, and their trials take
      // only null for no payload.
      {feature(
           R"({"geom":{"cap":{"round":{}},"join":"round","path":{"points":[[0,0],[1,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"},"type":"geom.sweep2d","width":1},"id":)" +
           id_text(12) + R"(,"kind":"keepout","layer_scope":{"kind":"all_layers"}})"),
       "data did not match any variant of untagged enum PcbKeepoutGeometry"},
      {board(
           R"("graphics":[{"geom":{"center":{"x":0,"y":0},"extra":1,"radius":5,"type":"geom.disk2d"},"id":)" +
           id_text(14) + R"(,"kind":"graphic_area","layer_ref":)" + id_text(15) + "}]"),
       "data did not match any variant of untagged enum GeomArea2D"},
      {feature(
           R"({"kind":"copper_pour","boundary":{"center":{"x":0,"y":0},"radius":1.0,"type":"geom.disk2d"},"id":)" +
           id_text(10) + R"(,"layer_ref":)" + id_text(11) + "}"),
       "data did not match any variant of untagged enum GeomArea2D"},
      {board(
           R"("graphics":[{"geom":{"cap":"round","join":"round","path":{"points":[[0,0],[1,0]],"segs":[{}],"type":"geom.path2d"},"type":"geom.sweep2d","width":1},"id":)" +
           id_text(14) + R"(,"kind":"graphic_swept_path","layer_ref":)" + id_text(15) + "}]"),
       "data did not match any variant of untagged enum GeomPathSegment2D"},
  };
}

TEST(BoardUnionRead, EachRefusalInTheReadersOwnWordsOnBothRoads) {
  for (const Refusal& c : refusals()) {
    SCOPED_TRACE(c.text);
    auto exact = read_pcb_board_json_exact(c.text);
    ASSERT_FALSE(exact.has_value());
    EXPECT_EQ(exact.error(), c.message);
    EXPECT_FALSE(read_pcb_board_json_direct(c.text).has_value());
    auto read = deserialize_board_from_json_text(c.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.message);
  }
}

// Deep nesting inside a free-form member of a variant stops at the parser's limit, on either
// road, without exhausting the stack.
TEST(BoardUnionRead, DeepNestingInAVariantIsTheNestingLimitError) {
  constexpr std::size_t kDepth = 10000;
  const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
  const std::string text = feature(pour(R"("metadata":{"deep":)" + nested + "}"));
  auto read = deserialize_board_from_json_text(text);
  ASSERT_FALSE(read.has_value());
  // The board, the list, the feature and its metadata are four levels; the 124th array opens the
  // 128th.
  const std::size_t column = text.find('[', text.find("\"deep\"")) + 123 + 2;
  EXPECT_EQ(read.error(), "recursion limit exceeded at line 1 column " + std::to_string(column));
  EXPECT_FALSE(read_pcb_board_json_direct(text).has_value());
}

struct Form {
  std::string text;
  std::string same_as;  // the written form of the same board
};

std::string written(const PcbBoard& board) {
  std::string out;
  EXPECT_TRUE(write_pcb_board_json(board, out).has_value());
  return out;
}

// Forms of a union that read as the written one, and what buffered content makes of free-form
// numbers.
TEST(BoardUnionRead, AcceptedFormsReadAsTheWrittenBoard) {
  const std::string layers = "[" + id_text(2) + "]";
  const std::string all = keepout(R"({"kind":"all_layers"})");
  const std::string some = keepout(R"({"kind":"board_layers","layer_refs":)" + layers + "}");
  const std::string square = hole(R"({"kind":"square","geom":)" + kRect + "}");
  const std::string pour_written = feature(pour(""));
  const Form forms[] = {
      // The tag anywhere, or first in an array.
      {feature(R"({"boundary":)" + kDisk + R"(,"id":)" + id_text(10) + R"(,"layer_ref":)" +
               id_text(11) + R"(,"kind":"copper_pour"})"),
       pour_written},
      {feature(R"(["copper_pour",)" + kDisk + "," + id_text(10) + "," + id_text(11) + "]"),
       pour_written},
      {hole(R"({"geom":)" + kRect + R"(,"kind":"square"})"), square},
      {hole(R"(["square",)" + kRect + "]"), square},
      {hole(R"(["square",[{"x":0,"y":0},2,"geom.rect2d",3]])"), square},
      // Keepout scope tags by text or index, as objects or arrays.
      {keepout(R"({"kind":0})"), all},
      {keepout("[0]"), all},
      {keepout(R"(["all_layers"])"), all},
      {keepout(R"({"layer_refs":)" + layers + R"(,"kind":1})"), some},
      {keepout("[1," + layers + "]"), some},
      {keepout(R"(["board_layers",)" + layers + "]"), some},
      // Enumerations and fixed tags in a variant with an empty object or null for no payload.
      {keepout(
           R"({"kind":0},"keepout_policy":{"restricted_targets":[{"pcb.via":{}},{"pcb.pad":null}]})"),
       keepout(
           R"({"kind":"all_layers"},"keepout_policy":{"restricted_targets":["pcb.via","pcb.pad"]})")},
      {hole(
           R"({"kind":"square","geom":{"center":{"x":0,"y":0},"height":2,"type":{"geom.rect2d":{}},"width":3}})"),
       square},
      {feature(
           R"({"geom":{"cap":{"round":null},"join":"round","path":{"points":[[0,0],[1,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"},"type":"geom.sweep2d","width":1},"id":)" +
           id_text(12) + R"(,"kind":"keepout","layer_scope":{"kind":"all_layers"}})"),
       feature(
           R"({"geom":{"cap":"round","join":"round","path":{"points":[[0,0],[1,0]],"segs":[{"kind":"line"}],"type":"geom.path2d"},"type":"geom.sweep2d","width":1},"id":)" +
           id_text(12) + R"(,"kind":"keepout","layer_scope":{"kind":"all_layers"}})")},
      // Free-form numbers in a variant come back as buffered content spells them; outside a
      // union they keep their text.
      {feature(pour(
           R"("metadata":{"a":0.000001,"b":-0,"c":1.50,"d":1e16,"e":18446744073709551615,"f":100.0,"g":1e400,"h":10000000000000000000000000000000000000000})")),
       feature(pour(
           R"("metadata":{"a":1e-6,"b":0,"c":1.50,"d":1e16,"e":18446744073709551615,"f":100.0,"g":1e400,"h":1e+40})"))},
      {board(
           R"("nets":[{"id":)" + id_text(3) +
           R"(,"metadata":{"a":0.000001,"n":18446744073709551616},"name":"N","type":"pcb.net"}])"),
       board(
           R"("nets":[{"id":)" + id_text(3) +
           R"(,"metadata":{"a":0.000001,"n":18446744073709551616},"name":"N","type":"pcb.net"}])")},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.text);
    auto expected = read_pcb_board_json_exact(form.same_as);
    ASSERT_TRUE(expected.has_value()) << expected.error();
    const std::string canonical = written(*expected);
    auto read = deserialize_board_from_json_text(form.text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(written(*read), canonical);
    auto exact = read_pcb_board_json_exact(form.text);
    ASSERT_TRUE(exact.has_value()) << exact.error();
    EXPECT_EQ(written(*exact), canonical);
    // Where the direct road reads a form, it reads the same board.
    if (auto direct = read_pcb_board_json_direct(form.text)) {
      EXPECT_EQ(written(*direct), canonical);
    }
  }
}

}  // namespace
}  // namespace pcb
