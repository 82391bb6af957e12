// Reading a saved board: every refusal in the reader's own words, the same on both roads (the
// direct road from the text leaves every fault to the exact road, which names it), and the forms
// the reader accepts beside the written one.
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

// `text` with the first `from` turned into `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A board whose required members are given by `required` (the text of four members).
std::string board_of(std::string_view required) { return "{" + std::string(required) + "}"; }

// One board component with `member` added to its required members.
std::string component(std::string_view member) {
  std::string text = R"("components":[{"id":)" + id_text(4) +
                     R"(,"placement_side":"top","rotation":0.0,"type":"pcb.component","x":0,"y":0)";
  if (!member.empty()) text.append(",").append(member);
  return text + "}]";
}

// One layer definition of the construction with `member` added to its required members.
std::string layer(std::string_view member) {
  std::string text = R"("construction":{"layer_registry":[{"id":)" + id_text(3) +
                     R"(,"layer_key":"copper.top","type":"pcb.layer_definition")";
  if (!member.empty()) text.append(",").append(member);
  return text + R"(}],"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
         R"(,"type":"pcb.board","version":"a0")";
}

constexpr std::string_view kBoardMembers =
    "one of `code_marks`, `components`, `construction`, `diff_pairs`, `dimension_drawing_objects`, "
    "`embedded_files`, `fabrication_specs`, `features`, `footprints`, `generation`, `graphics`, "
    "`groups`, `holes`, `id`, `impedance_specs`, `land_presence`, `model_3d_assets`, "
    "`models_3d`, `net_classes`, `nets`, `pads`, `padstacks`, `provenance`, `realizations`, "
    "`reference_geometry`, `rules`, `text`, `type`, `unsupported_features`, `version`, "
    "`via_stacks`, `vias`";

constexpr std::string_view kLayerKeyPattern =
    "^(copper\\.(top|bottom|inner\\.[1-9][0-9]*)|(soldermask|solderpaste|silkscreen|adhesive)\\."
    "(top|bottom)|(fabrication|assembly)\\.(top|bottom)|(documentation|mechanical)\\.[a-z0-9_]+"
    "(\\.[a-z0-9_]+)*(\\.(top|bottom))?|drill(\\.[a-z0-9_]+(\\.[a-z0-9_]+)*)?|board_outline|"
    "other\\.[a-z0-9_]+(\\.[a-z0-9_]+)*)$";

struct Refusal {
  std::string text;
  std::string message;
};

std::vector<Refusal> refusals() {
  const std::string pad_fields =
      "one of `bottom_solder_opening_explicit`, `bottom_solder_opening_size_x_nm`, "
      "`bottom_solder_opening_size_y_nm`, `comp_ref`, `designator`, `hole_ref`, `id`, "
      "`is_tent_bottom`, `is_tent_top`, `metadata`, `native_ctx`, `net_ref`, `owner_ref`, "
      "`owner_type`, `padstack_ref`, `passthrough`, `pastemask_expansion_manual_nm`, "
      "`position`, `rot_deg`, `soldermask_expansion_manual_nm`, `spec_refs`, "
      "`top_solder_opening_explicit`, `top_solder_opening_size_x_nm`, "
      "`top_solder_opening_size_y_nm`, `type`";
  const std::string pad = R"("pads":[{"id":)" + id_text(5) + R"(,"padstack_ref":)" + id_text(6) +
                          R"(,"type":"pcb.pad")";
  return {
      // The root.
      {"null", "invalid type: null, expected struct PcbBoard"},
      {"true", "invalid type: boolean `true`, expected struct PcbBoard"},
      {"42", "invalid type: number, expected struct PcbBoard"},
      {R"("board")", "invalid type: string \"board\", expected struct PcbBoard"},
      {R"("tab\t\"q\"\\")",
       "invalid type: string \"tab\\t\\\"q\\\"\\\\\", expected struct PcbBoard"},
      {"[]", "invalid length 2, expected struct PcbBoard with 32 elements"},
      {"{}", "missing field `construction`"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1)),
       "missing field `type`"},
      {board(R"("netz":[])"), "unknown field `netz`, expected " + std::string(kBoardMembers)},
      {board(R"("Id":"x")"), "unknown field `Id`, expected " + std::string(kBoardMembers)},
      {board(R"("":1)"), "unknown field ``, expected " + std::string(kBoardMembers)},
      // Kind and version literals and enumerations, as strings and as one-member objects.
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":"pcb.board","version":"a1")"),
       "unknown variant `a1`, expected `a0`"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"A0"},"id":)" + id_text(1) +
                R"(,"type":"pcb.board","version":"a0")"),
       "unknown variant `A0`, expected `a0`"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":"pcb.boards","version":"a0")"),
       "unknown variant `pcb.boards`, expected `pcb.board`"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":{"pcb.board":1},"version":"a0")"),
       "invalid type: number, expected unit"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":{"pcb.board":{}},"version":"a0")"),
       "invalid type: map, expected unit"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":{"pcb.pad":1},"version":"a0")"),
       "unknown variant `pcb.pad`, expected `pcb.board`"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":{},"version":"a0")"),
       "invalid value: map, expected map with a single key"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":{"pcb.board":null,"x":null},"version":"a0")"),
       "invalid value: map, expected map with a single key"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":null,"version":"a0")"),
       "invalid type: null, expected string or map"},
      {board_of(R"("construction":{"type":"pcb.construction","version":"a0"},"id":)" + id_text(1) +
                R"(,"type":["pcb.board"],"version":"a0")"),
       "invalid type: sequence, expected string or map"},
      {board(component(R"("component_kind":"netTie")")),
       "unknown variant `netTie`, expected one of `standard`, `mechanical`, `graphical`, "
       "`net_tie`, `jumper`, `other`, `unknown`"},
      {board(component(R"("component_kind":3)")), "invalid type: number, expected string or map"},
      // A name given twice keeps its first place and its last value.
      {board(component(R"("placement_side":"Top")")),
       "unknown variant `Top`, expected one of `top`, `bottom`, `internal`, `both`, `none`, "
       "`other`"},
      {board(component(R"("field_display":[{"kind":"refdes","visibility":"shown"}])")),
       "unknown variant `shown`, expected `visible` or `hidden`"},
      {board(component(R"("field_display":[{"kind":"designator","visibility":"hidden"}])")),
       "unknown variant `designator`, expected one of `refdes`, `comment`, `value`"},
      {board(R"("embedded_files":[{"compression":"ZSTD","id":)" + id_text(7) +
             R"(,"type":"pcb.embedded_file"}])"),
       "unknown variant `ZSTD`, expected one of `none`, `zlib`, `gzip`, `zstd`"},
      {board(R"("embedded_files":[{"id":)" + id_text(7) +
             R"(,"payload_encoding":"utf8","type":"pcb.embedded_file"}])"),
       "unknown variant `utf8`, expected one of `base64`, `text`, `utf-8`"},
      {board(R"("rules":[{"id":)" + id_text(8) +
             R"(,"rule_kind":"layer_pair","type":"pcb.rule"}])"),
       "unknown variant `layer_pair`, expected one of `assembly_testpoint`, "
       "`assembly_testpoint_usage`, `backdrill`, `board_outline_clearance`, `clearance`, "
       "`component_clearance`, `diff_pairs_routing`, `fabrication_testpoint`, "
       "`fabrication_testpoint_usage`, `fanout_control`, `height`, `hole_size`, "
       "`hole_to_hole_clearance`, `length`, `matched_lengths`, `minimum_annular_ring`, "
       "`minimum_solder_mask_sliver`, `net_antennae`, `other`, `paste_mask_expansion`, "
       "`plane_clearance`, `plane_connect`, `polygon_connect`, `room_definition`, "
       "`routing_corners`, `routing_layers`, `routing_priority`, `routing_topology`, "
       "`routing_vias`, `short_circuit`, `silk_to_board_region_clearance`, "
       "`silk_to_silk_clearance`, `silk_to_solder_mask_clearance`, "
       "`silkscreen_over_component_pads`, `solder_mask_expansion`, `supply_nets`, `testpoint`, "
       "`testpoint_usage`, `unpoured_polygon`, `unrouted_net`, `vias_under_smd`, `width`, "
       "`layer_pairs`"},
      {board(R"("dimension_drawing_objects":[{"id":)" + id_text(9) +
             R"(,"object_kind":"","type":"pcb.dimension_drawing_object"}])"),
       "unknown variant ``, expected `dimension` or `drawing`"},
      // Identities, checked strings and numbers.
      {board_of(
           R"("construction":{"type":"pcb.construction","version":"a0"},"id":"018F0000-0000-7000-8000-000000000001","type":"pcb.board","version":"a0")"),
       "expected a lowercase hyphenated RFC UUIDv7"},
      {board_of(
           R"("construction":{"type":"pcb.construction","version":"a0"},"id":"018f0000-0000-4000-8000-000000000001","type":"pcb.board","version":"a0")"),
       "expected a lowercase hyphenated RFC UUIDv7"},
      {board_of(
           R"("construction":{"type":"pcb.construction","version":"a0"},"id":42,"type":"pcb.board","version":"a0")"),
       "invalid type: number, expected a lowercase hyphenated UUIDv7"},
      {board_of(
           R"("construction":{"type":"pcb.construction","version":"a0"},"id":null,"type":"pcb.board","version":"a0")"),
       "invalid type: null, expected a lowercase hyphenated UUIDv7"},
      {replaced(board_of(layer("")), "copper.top", "COPPER.TOP"),
       "doesn't match pattern \"" + std::string(kLayerKeyPattern) + "\""},
      {replaced(board_of(layer("")), "copper.top", "copper.inner.0"),
       "doesn't match pattern \"" + std::string(kLayerKeyPattern) + "\""},
      {board(R"("embedded_files":[{"hash":"sha256:AB","id":)" + id_text(7) +
             R"(,"type":"pcb.embedded_file"}])"),
       "doesn't match pattern \"^sha256:[0-9a-f]{64}$\""},
      {board(R"("embedded_files":[{"hash":7,"id":)" + id_text(7) +
             R"(,"type":"pcb.embedded_file"}])"),
       "invalid type: number, expected a string"},
      {replaced(board(component("")), R"("x":0)", R"("x":1.0)"), "invalid number"},
      {replaced(board(component("")), R"("x":0)", R"("x":1e3)"), "invalid number"},
      {replaced(board(component("")), R"("x":0)", R"("x":9223372036854775808)"), "invalid number"},
      {replaced(board(component("")), R"("x":0)", R"("x":"12")"),
       "invalid type: string \"12\", expected i64"},
      {replaced(board(component("")), R"("x":0)", R"("x":{})"), "invalid type: map, expected i64"},
      {replaced(board(component("")), R"("rotation":0.0)", R"("rotation":1e400)"),
       "expected a finite f64 number"},
      {replaced(board(component("")), R"("rotation":0.0)", R"("rotation":"90")"),
       "invalid type: string \"90\", expected a JSON number"},
      {replaced(board(component("")), R"("rotation":0.0)", R"("rotation":{"v":1})"),
       "expected field with custom name"},
      {board(component(R"("is_dnp":1)")), "invalid type: number, expected a boolean"},
      {board_of(layer(R"("is_copper":"true")")),
       "invalid type: string \"true\", expected a boolean"},
      // Null is refused for every optional member of a board record but the nullable ones.
      {board(R"("nets":null)"), "invalid type: null, expected a sequence"},
      {board(R"("nets":{})"), "invalid type: map, expected a sequence"},
      {board(R"("nets":[null])"), "invalid type: null, expected struct PcbNet"},
      {board(R"("generation":null)"), "invalid type: null, expected struct PcbGeneration"},
      {board_of(R"("construction":null,"id":)" + id_text(1) +
                R"(,"type":"pcb.board","version":"a0")"),
       "invalid type: null, expected struct PcbConstruction"},
      {board(component(R"("refdes":null)")), "invalid type: null, expected a string"},
      {board(component(R"("mount":null)")),
       "invalid type: null, expected struct PcbComponentMount"},
      {board(component(R"("source_identity":3)")),
       "invalid type: number, expected struct PcbSourceIdentity"},
      {board(component(R"("model_refs":null)")), "invalid type: null, expected a sequence"},
      {board(component(R"("metadata":[])")), "invalid type: sequence, expected a map"},
      {board(component(R"("pad_net_assignments":[])")), "invalid type: sequence, expected a map"},
      {board(component(R"("pad_net_assignments":{"1":null})")),
       "invalid type: null, expected struct PcbPadNetAssignment"},
      {board(component(R"("pad_net_assignments":{"1":{}})")), "missing field `net_ref`"},
      {board(component(R"("pad_net_assignments":{"1":{"net_ref":null}})")),
       "invalid type: null, expected a string"},
      {board(component(R"("spec_refs":[)" + id_text(2) + R"(,"018f",)" + id_text(3) + "]")),
       "expected a lowercase hyphenated RFC UUIDv7"},
      {board_of(layer(R"("roles":["a",5])")), "invalid type: number, expected a string"},
      {board_of(layer(R"("profile":null)")),
       "unknown field `profile`, expected one of `color`, `copper_order`, `family`, `id`, "
       "`is_copper`, `is_enabled`, `kind`, `layer_key`, `metadata`, `name`, `native_ctx`, "
       "`paired_layer_ref`, `passthrough`, `roles`, `sequence_number`, `side`, `spec_refs`, "
       "`stackup_layer_ref`, `type`"},
      // Member names of the twins.
      {board(pad + R"(,"layer_key":"copper.top"}])"),
       "unknown field `layer_key`, expected " + pad_fields},
      {board(pad + R"(,"type":"pcb.via"}])"), "unknown variant `pcb.via`, expected `pcb.pad`"},
      {board(pad + R"(}],"vias":[{"id":)" + id_text(5) + R"(,"type":"pcb.pad","via_stack_ref":)" +
             id_text(6) + "}]"),
       "unknown variant `pcb.pad`, expected `pcb.via`"},
      {board(R"("pads":[{"id":)" + id_text(5) + R"(,"type":"pcb.pad"}])"),
       "missing field `padstack_ref`"},
      // Memberless and untagged records.
      {board_of(
           R"("construction":{"fab":{"lamination":[1]},"type":"pcb.construction","version":"a0"},"id":)" +
           id_text(1) + R"(,"type":"pcb.board","version":"a0")"),
       "invalid length 1, expected fewer elements in array"},
      {board_of(
           R"("construction":{"fab":{"lamination":{"x":1}},"type":"pcb.construction","version":"a0"},"id":)" +
           id_text(1) + R"(,"type":"pcb.board","version":"a0")"),
       "unknown field `x`, there are no fields"},
      {board(R"("unsupported_features":[{"native_ctx":5}])"),
       "data did not match any variant of untagged enum PcbUnsupportedNativeContext"},
      {board(R"("unsupported_features":[{"native_ctx":null}])"),
       "data did not match any variant of untagged enum PcbUnsupportedNativeContext"},
      // Records in positional form.
      {board(R"("embedded_files":[["zlib"]])"),
       "invalid length 2, expected struct PcbEmbeddedFile with 9 elements"},
      {board(R"("embedded_files":[[null]])"), "invalid type: null, expected string or map"},
      {board(R"("groups":[[[],)" + id_text(9) + "]]"),
       "invalid length 3, expected struct PcbObjectGroup with 7 elements"},
      {board(R"("groups":[[null,)" + id_text(9) + "]]"),
       "invalid type: null, expected struct PcbObjectGroupAltium"},
      {board(R"("provenance":[null])"), "invalid type: null, expected a string"},
      {board(R"("provenance":["a","b","c","d","e","f","g","h"])"),
       "invalid length 8, expected fewer elements in array"},
      {board(R"("land_presence":[[]])"),
       "invalid length 1, expected struct PcbLandPresence with 3 elements"},
      {board(R"("components":[[]])"),
       "invalid length 7, expected struct PcbComponent with 29 elements"},
      {board(R"("model_3d_assets":[[)" + id_text(2) + R"(,"STEP"]])"),
       "unknown variant `STEP`, expected one of `step`, `wrl`, `glb`, `gltf`, `obj`, `stl`, "
       "`x3d`, `parasolid`, `solidworks`, `other`"},
      // Unions tagged inside their own object.
      {board(R"("features":[null])"),
       "invalid type: null, expected internally tagged enum PcbBoardFeature"},
      {board(R"("features":[{}])"), "missing field `kind`"},
      {board(R"("features":[{"kind":1}])"), "invalid type: number, expected variant identifier"},
      {board(R"("features":[{"kind":"Copper_pour"}])"),
       "unknown variant `Copper_pour`, expected one of `copper_path`, `copper_arc`, "
       "`copper_region`, `copper_pour`, `copper_pour_cutout`, `keepout`"},
      {board(R"("models_3d":[{"type":"pcb.model_3d.File"}])"),
       "unknown variant `pcb.model_3d.File`, expected `pcb.model_3d.file` or "
       "`pcb.model_3d.extruded`"},
      {board(R"("graphics":[{"kind":"graphic_path"}])"),
       "unknown variant `graphic_path`, expected one of `graphic_area`, `graphic_arc`, "
       "`graphic_swept_path`"},
  };
}

TEST(BoardReadMessages, EachRefusalInTheReadersOwnWordsOnBothRoads) {
  const auto cases = refusals();
  ASSERT_GE(cases.size(), 30u);
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    auto exact = read_pcb_board_json_exact(c.text);
    ASSERT_FALSE(exact.has_value());
    EXPECT_EQ(exact.error(), c.message);
    // The direct road never reads a text the exact road refuses, and names nothing itself.
    EXPECT_FALSE(read_pcb_board_json_direct(c.text).has_value());
    auto read = deserialize_board_from_json_text(c.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.message);
  }
}

// The parse errors of the text carry their line and column; the reader's never do.
TEST(BoardReadMessages, ParseErrorsCarryTheirPosition) {
  const std::string minimal = board("");
  const Refusal cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {minimal + "\n{}", "trailing characters at line 2 column 1"},
      {minimal + " x",
       "trailing characters at line 1 column " + std::to_string(minimal.size() + 2)},
      {"{\"id\":\n", "EOF while parsing a value at line 2 column 0"},
      {std::string(200, '[') + std::string(200, ']'),
       "recursion limit exceeded at line 1 column 129"},
  };
  for (const Refusal& c : cases) {
    auto read = deserialize_board_from_json_text(c.text);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error(), c.message);
    EXPECT_FALSE(read_pcb_board_json_direct(c.text).has_value());
  }
}

// Every prefix of a small board is refused while parsing, with a position, on either road.
TEST(BoardReadMessages, EveryTruncatedBoardIsAParseError) {
  const std::string text =
      board(component(R"("metadata":{"k":[1.5,"t\u00e9",null]})") + "," + R"("nets":[{"id":)" +
            id_text(2) + R"(,"name":"GND","type":"pcb.net"}])");
  ASSERT_TRUE(deserialize_board_from_json_text(text).has_value());
  for (std::size_t size = 0; size < text.size(); ++size) {
    const std::string_view prefix(text.data(), size);
    auto read = deserialize_board_from_json_text(prefix);
    ASSERT_FALSE(read.has_value()) << prefix;
    EXPECT_NE(read.error().find(" at line 1 column "), std::string::npos) << read.error();
    EXPECT_FALSE(read_pcb_board_json_direct(prefix).has_value()) << prefix;
  }
}

// Forms the writer does not write that read as the written board, and the values kept from them.
TEST(BoardReadMessages, AcceptedFormsReadAsTheWrittenBoard) {
  struct Form {
    std::string text;
    std::string written;  // the board written again
  };
  const std::string construction = R"("construction":{"type":"pcb.construction","version":"a0"})";
  const std::string id = R"("id":)" + id_text(1);
  const std::string tail = R"("type":"pcb.board","version":"a0")";
  const std::string minimal = board("");
  const std::string layer_written =
      R"({"construction":{"layer_registry":[{"copper_order":null,"id":)" + id_text(3) +
      R"(,"is_copper":null,"layer_key":"copper.top","type":"pcb.layer_definition"}],"type":"pcb.construction","version":"a0"},)" +
      id + "," + tail + "}";
  const Form forms[] = {
      // One-member objects for literals and enumerations; escapes in names and literals.
      {std::string("{") +
           R"("construction":{"type":{"pcb.construction":null},"version":{"a0":null}},)" + id +
           R"(,"t\u0079pe":"pcb.bo\u0061rd","version":"a0"})",
       minimal},
      {board(replaced(component(R"("placement_side":{"bottom":null})"),
                      R"("placement_side":"top",)", "")),
       board(replaced(component(""), "\"top\"", "\"bottom\""))},
      // A name given twice keeps its first place and its last value.
      {board(R"("nets":[{"id":"bad"}],"nets":[])"),
       "{" + construction + "," + id + R"(,"nets":[],)" + tail + "}"},
      // Numbers at the edges of their kinds.
      {replaced(board(component("")), R"("x":0)", R"("x":-9223372036854775808)"),
       replaced(board(component("")), R"("x":0)", R"("x":-9223372036854775808)")},
      {replaced(board(component("")), R"("x":0)", R"("x":-0)"), board(component(""))},
      {replaced(board(component("")), R"("rotation":0.0)", R"("rotation":1e-400)"),
       board(component(""))},
      {replaced(board(component("")), R"("rotation":0.0)", R"("rotation":90)"),
       replaced(board(component("")), R"("rotation":0.0)", R"("rotation":90.0)")},
      // The nullable members keep null apart from absence.
      {board_of(layer(R"("copper_order":null,"is_copper":null)")), layer_written},
      {std::string("{") +
           R"("construction":{"profile":null,"type":"pcb.construction","version":"a0"},)" + id +
           "," + tail + "}",
       std::string("{") +
           R"("construction":{"profile":null,"type":"pcb.construction","version":"a0"},)" + id +
           "," + tail + "}"},
      // Records by position, mixed with objects at any depth; an array may end before optional
      // members.
      {"[[],[]," + std::string(R"({"type":"pcb.construction","version":"a0"})") +
           ",[],[],[],[],[],[],[],[],[],[]," + id_text(1) +
           R"(,[],[],[],[],[],[],[],[],[],[],[],[],[],"pcb.board",[],"a0"])",
       "{" + std::string(R"("code_marks":[],"components":[],)") + construction +
           R"(,"diff_pairs":[],"dimension_drawing_objects":[],"embedded_files":[],"fabrication_specs":[],"features":[],"footprints":[],"generation":{},"graphics":[],"groups":[],"holes":[],)" +
           id +
           R"(,"impedance_specs":[],"land_presence":[],"model_3d_assets":[],"models_3d":[],"net_classes":[],"nets":[],"pads":[],"padstacks":[],"provenance":{},"realizations":[],"reference_geometry":[],"rules":[],"text":[],)" +
           R"("type":"pcb.board","unsupported_features":[],"version":"a0"})"},
      {"{" + construction + "," + id + R"(,"provenance":["tool"],)" + tail + "}",
       "{" + construction + "," + id + R"(,"provenance":{"file_path":"tool"},)" + tail + "}"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.text);
    auto read = deserialize_board_from_json_text(form.text);
    ASSERT_TRUE(read.has_value()) << read.error();
    std::string written;
    ASSERT_TRUE(write_pcb_board_json(*read, written).has_value());
    EXPECT_EQ(written, form.written);
    auto exact = read_pcb_board_json_exact(form.text);
    ASSERT_TRUE(exact.has_value()) << exact.error();
    std::string exact_written;
    ASSERT_TRUE(write_pcb_board_json(*exact, exact_written).has_value());
    EXPECT_EQ(exact_written, form.written);
  }
}

}  // namespace
}  // namespace pcb
