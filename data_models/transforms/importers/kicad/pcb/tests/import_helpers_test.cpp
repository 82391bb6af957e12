#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/json_parse.hpp"
#include "base/uuid_v7.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_iter.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_order.hpp"
#include "data_models/transforms/importers/kicad/pcb/shared_helpers.hpp"

namespace kicad_import {
namespace {

base::JsonValue json(std::string_view text) { return base::parse_json(text, {}).value(); }

pcb::UuidV7 id(std::uint64_t n) { return base::make_uuid_v7(0x018f00000000 + n, n, 0x9abc); }

TEST(ImportJson, StructuralEquality) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"1", "1.0", false},
      {"-0.0", "0.0", false},
      {"0.1", "0.1", true},
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
      {R"({"a":1})", R"({"a":1,"b":null})", false},
      {R"({"a":1,"b":null})", R"({"a":1,"c":null})", false},
      {"[1,2]", "[2,1]", false},
      {"[1,[true,null]]", "[1,[true,null]]", true},
      {"null", "false", false},
      {R"("x")", R"("x")", true},
      {R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":{"z":[1]}})",
       R"({"k8":{"z":[1]},"k7":7,"k6":6,"k5":5,"k4":4,"k3":3,"k2":2,"k1":1,"k0":0})", true},
      {R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8})",
       R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k9":8})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import_json::value_eq(json(c.a), json(c.b)), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(import_json::value_eq(json(c.b), json(c.a)), c.equal) << c.b << " vs " << c.a;
  }
  const base::JsonValue list = json(R"([{"a":[1,"x"]},2])");
  EXPECT_TRUE(import_json::value_eq(
      base::JsonValue::array(import_json::value_array_clone(list.as_array())), list));
}

TEST(ImportJson, OptionalArrayMemberOfNetSettings) {
  struct Case {
    std::string object;
    std::optional<std::size_t> count;
  };
  const std::vector<Case> cases = {
      {R"({})", 0},
      {R"({"classes":null})", 0},
      {R"({"classes":[{"name":"a"},{"name":"b"}]})", 2},
      {R"({"classes":{}})", std::nullopt},
      {R"({"classes":"x"})", std::nullopt},
  };
  for (const Case& c : cases) {
    const base::JsonValue settings = json(c.object);
    auto elements = project::optional_array_member(settings.as_object(), "classes");
    if (c.count) {
      ASSERT_TRUE(elements.has_value()) << c.object;
      EXPECT_EQ(elements->size(), *c.count);
    } else {
      ASSERT_FALSE(elements.has_value()) << c.object;
      EXPECT_EQ(elements.error().to_string(),
                "invalid native KiCad input: project classes must be an array or null");
    }
  }
}

TEST(ImportJson, TextKeyedLookupIsExact) {
  import_hashmap::TextKeyedMap<int> map;
  EXPECT_EQ(import_hashmap::get_by_str(map, "default"), nullptr);
  map.emplace("default", 1);
  EXPECT_EQ(import_hashmap::get_by_str(map, "Default"), nullptr);
  ASSERT_NE(import_hashmap::get_by_string(map, std::string("default")), nullptr);
  EXPECT_EQ(*import_hashmap::get_by_str(map, "default"), 1);
}

TEST(ImportOrder, TextsByUnsignedBytes) {
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"a9", "x"}, {"a", "b"}, {"B", "z"}, {"a10", "y"}, {"A", "q"}, {"a", "a"}, {"\xC3\xA9", ""}};
  import_order::sort_text_pairs(pairs);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"A", "q"}, {"B", "z"}, {"a", "a"}, {"a", "b"}, {"a10", "y"}, {"a9", "x"}, {"\xC3\xA9", ""}};
  EXPECT_EQ(pairs, expected);

  std::vector<std::pair<std::string, std::size_t>> keyed = {{"x", 0}, {"x", 1}, {"w", 2}};
  import_order::sort_text_index_pairs(keyed);
  EXPECT_EQ(keyed,
            (std::vector<std::pair<std::string, std::size_t>>{{"w", 2}, {"x", 0}, {"x", 1}}));

  std::vector<std::string> names = {"b.step", "B.step", "a.wrl"};
  import_order::sort_resource_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"B.step", "a.wrl", "b.step"}));
}

TEST(ImportOrder, CopperSelectorsInStackOrder) {
  std::vector<std::string> selectors = {"copper.bottom",   "copper.inner.10", "copper.top",
                                        "copper.inner.2",  "copper.all",      "copper.inner.all",
                                        "copper.inner.+1", "silkscreen.top",  "copper.inner.0"};
  import_order::sort_by_copper_selector(selectors, [](const std::string& s) { return s; });
  // Unknown texts sort like inner layer 0 and keep their order among equals.
  EXPECT_EQ(selectors,
            (std::vector<std::string>{"copper.all", "copper.top", "copper.inner.all",
                                      "silkscreen.top", "copper.inner.0", "copper.inner.+1",
                                      "copper.inner.2", "copper.inner.10", "copper.bottom"}));
  EXPECT_EQ(import_order::parse_copper_layer_selector("copper.inner.4294967295").inner,
            4294967295u);
  EXPECT_EQ(import_order::parse_copper_layer_selector("copper.inner.4294967296").inner, 0u);
  EXPECT_EQ(import_order::parse_copper_layer_selector("copper.inner.-1").inner, 0u);
  EXPECT_EQ(import_order::parse_copper_layer_selector("copper.inner.++1").inner, 0u);
}

TEST(ImportOrder, LargestKeyFirstUnderTheTotalOrder) {
  struct Record {
    double key;
    int tag;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Record> records = {{2.0, 0},  {10.0, 1}, {-1.0, 2}, {10.0, 3},
                                 {-0.0, 4}, {0.0, 5},  {nan, 6}};
  import_order::sort_by_key_descending(records, [](const Record& r) { return r.key; });
  std::vector<int> tags;
  for (const Record& r : records) tags.push_back(r.tag);
  EXPECT_EQ(tags, (std::vector<int>{6, 1, 3, 0, 5, 4, 2}));
}

TEST(ImportOrder, ObjectMembersByKeyStillFound) {
  base::JsonValue object = json(R"({"b":1,"a":2,"c":3})");
  import_order::sort_object_members(object.as_object());
  EXPECT_EQ(object.as_object()[0].first, "a");
  EXPECT_EQ(object.as_object()[2].first, "c");
  ASSERT_NE(object.find("c"), nullptr);
  EXPECT_EQ(object.find("c")->number_text(), "3");

  std::vector<import_order::RememberedStepFile<int>> files = {
      {"bb", "x", 0}, {"aa", "z", 1}, {"bb", "a", 2}, {"aa", "z", 3}};
  import_order::sort_remembered_step_files(files);
  std::vector<int> handles;
  for (const auto& f : files) handles.push_back(f.handle);
  EXPECT_EQ(handles, (std::vector<int>{1, 3, 2, 0}));
}

TEST(ImportIter, LayerNamesTrimmedAndAsciiLowered) {
  std::vector<std::string> out;
  import_iter::lowercase_trimmed_names(
      std::vector<std::string>{"  F.Mask ", "\xC3\x84.Cu", "B.PASTE"}, out);
  EXPECT_EQ(out, (std::vector<std::string>{"f.mask", "\xC3\x84.cu", "b.paste"}));
}

TEST(ImportIter, EdgesResolveToClassesOrExternalIds) {
  import_hashmap::TextKeyedMap<std::size_t> index;
  index.emplace("n0", 0);
  index.emplace("n1", 1);
  const std::vector<std::uint64_t> classes = {7, 9};
  const std::vector<import_iter::IdentityEdge> edges = {
      {"pad", "n1"}, {"pad", "elsewhere"}, {"net", "n0"}};
  const auto rows = import_iter::resolve_indexed_pairs(edges, index, classes);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (import_iter::IndexedPair{"pad", import_iter::Internal{9}}));
  EXPECT_EQ(rows[1], (import_iter::IndexedPair{"pad", import_iter::External{"elsewhere"}}));
  EXPECT_EQ(rows[2], (import_iter::IndexedPair{"net", import_iter::Internal{7}}));
  EXPECT_EQ(rows[1].label.data(), edges[1].label.data()) << "rows borrow the edge texts";
}

TEST(ImportIter, MapsAndSetsKeepFirstPlaceLastValue) {
  import_iter::JsonTextMap target;
  target.emplace("a", json("1"));
  import_iter::JsonTextMap source;
  source.emplace("a", json("2"));
  source.emplace("b", json("3"));
  import_iter::extend_map(std::move(source), target);
  EXPECT_EQ(target.size(), 2u);
  EXPECT_EQ(target.at("a").number_text(), "2");

  import_hashmap::TextKeyedMap<std::string> keys;
  import_iter::unique_keys(std::nullopt, keys);
  EXPECT_TRUE(keys.empty());
  std::vector<pcb::PcbLocalPad> pads(1);
  pads[0].id = id(5);
  import_iter::unique_keys(pads, keys);
  EXPECT_EQ(keys.at(id(5).format_lower_hyphenated()), "unique:" + id(5).format_lower_hyphenated());

  import_hashmap::TextKeyedMap<std::string> labels;
  import_iter::format_pairs_into_map(
      std::vector<import_iter::IdentityNode>{{"n0", "PcbLocalPad"}, {"n1", "PcbLocalVia"}},
      std::vector<std::string>{"h0"}, labels);
  EXPECT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels.at("n0"), "@PcbLocalPad:h0");

  std::set<std::string> copper;
  const std::vector<std::string> layer_keys = {"copper.top", "copper",           "soldermask.top",
                                               "copper.",    "copper.inner.all", "copper.top"};
  import_iter::collect_copper_keys(
      std::span<const std::string>(layer_keys),
      [](const std::string& k) -> std::string_view { return k; }, copper);
  EXPECT_EQ(copper, (std::set<std::string>{"copper.", "copper.inner.all", "copper.top"}));

  const std::vector<pcb::UuidV7> nets = {id(10), id(11), id(12)};
  EXPECT_EQ(project::gather_net_refs_by_index({2, 0, 2}, nets),
            (std::vector<pcb::UuidV7>{id(12), id(10), id(12)}));
}

TEST(ImportIter, RetainedCoordinateTextPattern) {
  const std::pair<std::string, bool> cases[] = {
      {"0", true},   {"-0", true}, {"120", true}, {"-7", true},   {"01", false},
      {"+1", false}, {"", false},  {"-", false},  {"1.0", false}, {" 1", false},
  };
  for (const auto& [text, valid] : cases) {
    auto read = RetainedCoordinateText::from_json_value(base::JsonValue::string(text));
    EXPECT_EQ(read.has_value(), valid) << text;
    if (!read) {
      EXPECT_EQ(read.error(), "doesn't match pattern \"^-?(?:0|[1-9][0-9]*)$\"");
    }
  }
  EXPECT_EQ(RetainedCoordinateText::from_json_value(json("1")).error(),
            "invalid type: expected a string");
}

TEST(SharedHelpers, CollinearityInWrapping128BitArithmetic) {
  using P = geom::KernelPoint;
  struct Case {
    std::vector<P> points;
    P anchor;
    __int128 dx, dy;
    bool collinear;
  };
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const std::vector<Case> cases = {
      {{{5, 5}, {-3, -3}}, {0, 0}, 2, 2, true},
      {{{5, 5}, {-3, -3}, {1, 2}}, {0, 0}, 2, 2, false},
      {{}, {0, 0}, 2, 2, true},
      {{{1, 2}, {-9, 40}}, {0, 0}, 0, 0, true},
      {{{big, big}, {-big, -big}}, {-big, -big}, 1, 1, true},
      {{{big, big - 1}}, {-big, -big}, 1, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(all_points_collinear(c.points, c.anchor, c.dx, c.dy), c.collinear);
  }
}

TEST(SharedHelpers, CopperNamesPathsAndUniqueFootprintKeys) {
  const std::map<std::string, int> table = {{"F.Cu", 0}, {"B.SilkS", 1}, {"In2.Cu", 2},
                                            {"Cu", 3},   {".Cu", 4},     {"F.cu", 5}};
  EXPECT_EQ(copper_layer_names(table), (std::vector<std::string>{".Cu", "F.Cu", "In2.Cu"}));

  std::vector<geom::GeomPath2D> paths(1);
  segments_to_two_point_paths(std::vector<LineSegment>{{{0, 0}, {10, 0}}, {{10, 0}, {10, -5}}},
                              paths);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[2].points, (std::vector<geom::KernelPoint>{{10, 0}, {10, -5}}));
  ASSERT_EQ(paths[2].segs.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<geom::GeomPathSegmentLine>(paths[2].segs[0]));

  struct Footprint {
    pcb::UuidV7 id;
  };
  const std::vector<Footprint> leading = {{id(1)}, {id(2)}};
  const std::vector<Footprint> trailing = {{id(1)}};
  import_hashmap::TextKeyedMap<std::string> keys;
  unique_footprint_keys<Footprint>(leading, std::nullopt, trailing, keys);
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys.at(id(1).format_lower_hyphenated()), "unique:" + id(1).format_lower_hyphenated());
}

}  // namespace
}  // namespace kicad_import
