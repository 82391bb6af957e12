#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "cad/kicad_tobble/kicad-tobble-core/project/net_settings.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/project/project_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/project/project_values.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/project/schematic_settings.hpp"

namespace kicad {
namespace {

ProjectDocument parse_ok(std::string text, ProjectLimits limits = {}) {
  auto document = parse_project_json_text(std::move(text), limits);
  EXPECT_TRUE(document) << document.error().message;
  return document ? std::move(*document) : ProjectDocument{};
}

std::string parse_error(std::string_view text, ProjectLimits limits = {}) {
  auto document = parse_project_source_json(text, limits);
  return document ? "ok" : document.error().message;
}

TEST(ProjectDocument, BoundsSourceBytesEncodingAndRoot) {
  ProjectLimits four;
  four.max_source_bytes = 4;
  EXPECT_EQ(parse_error("{ } ", four), "ok");
  EXPECT_EQ(parse_error("{  } ", four), "project source exceeds max_source_bytes");
  auto from_text = parse_project_json_text("{  } ", four);
  ASSERT_FALSE(from_text);
  EXPECT_EQ(from_text.error().kind, ProjectErrorKind::LimitExceeded);

  ProjectLimits unbounded;
  unbounded.max_source_bytes = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(parse_error("{}", unbounded), "project source limit overflows");

  auto not_utf8 = parse_project_source_json("{\"name\": \"\xff\"}", {});
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error().message, "project source is not UTF-8 at byte 10");
  EXPECT_EQ(not_utf8.error().kind, ProjectErrorKind::NotUtf8);

  auto empty = parse_project_source_json("", {});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, ProjectErrorKind::InvalidJson);
  auto array = parse_project_source_json("[]", {});
  ASSERT_FALSE(array);
  EXPECT_EQ(array.error().message, ".kicad_pro root must be a JSON object");
  EXPECT_EQ(array.error().kind, ProjectErrorKind::NotAnObject);

  EXPECT_EQ(parse_error("{}  \n\r\n"), "ok");
  auto trailing = parse_project_source_json("{} x", {});
  ASSERT_FALSE(trailing);
  EXPECT_EQ(trailing.error().kind, ProjectErrorKind::InvalidJson);
  EXPECT_TRUE(trailing.error().message.starts_with("trailing characters at line 1 column"))
      << trailing.error().message;
}

TEST(ProjectDocument, PrescanCountsValuesAndNesting) {
  ProjectLimits two_nodes;
  two_nodes.max_json_nodes = 2;
  EXPECT_EQ(parse_error("{\"a\":1}", two_nodes), "ok");
  EXPECT_EQ(parse_error("{\"a\":1,\"b\":2}", two_nodes),
            "project JSON nodes exceed configured limit");
  EXPECT_EQ(parse_error("{\"a\":\"x\\\"y\"}", two_nodes), "ok");

  ProjectLimits shallow;
  shallow.max_json_depth = 1;
  EXPECT_EQ(parse_error("{\"a\":1}", shallow), "ok");
  EXPECT_EQ(parse_error("{\"a\":[1]}", shallow), "project JSON depth exceed configured limit");

  ProjectLimits deep;
  deep.max_json_depth = 1000;
  const auto nested = [](int levels) {
    return "{\"a\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  EXPECT_EQ(parse_error(nested(512), deep), "ok");
  EXPECT_EQ(parse_error(nested(513), deep), "project JSON depth exceed configured limit");
  EXPECT_TRUE(prescan_project_json("", {}));
}

TEST(ProjectDocument, ValueTextAndDottedLookup) {
  const ProjectDocument document =
      parse_ok(R"({"n":null,"f":false,"t":true,"z":0,"zf":0.0,"ze":-0e5,"x":1.50,"s":"","a":[1,2],)"
               R"("o":{"k":"v"},"schematic":{"subpart_first_id":null},"str":"x"})");
  const auto text = [&](std::string_view name) {
    return project_value_text(*document.root.find(name));
  };
  EXPECT_EQ(text("n"), "");
  EXPECT_EQ(text("f"), "");
  EXPECT_EQ(text("t"), "true");
  EXPECT_EQ(text("z"), "");
  EXPECT_EQ(text("zf"), "");
  EXPECT_EQ(text("ze"), "");
  EXPECT_EQ(text("x"), "1.50");
  EXPECT_EQ(text("s"), "");
  EXPECT_EQ(text("a"), "[1,2]");
  EXPECT_EQ(text("o"), "{\"k\":\"v\"}");
  const base::JsonValue* first_id = document.get_path("schematic.subpart_first_id");
  ASSERT_NE(first_id, nullptr);
  EXPECT_TRUE(first_id->is_null());
  EXPECT_EQ(document.get_path("str.inner"), nullptr);
  EXPECT_EQ(document.get_path("schematic.missing"), nullptr);
}

TEST(ProjectDocument, TypedStringBudgetAcceptsItsLimitExactly) {
  TypedStringBudget budget{0, 5};
  EXPECT_TRUE(charge_typed_string_bytes(budget, 2, 3));
  auto over = charge_typed_string_bytes(budget, 1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "project typed string bytes exceed configured limit");
  TypedStringBudget full{std::numeric_limits<std::uint64_t>::max() - 1,
                         std::numeric_limits<std::uint64_t>::max()};
  EXPECT_EQ(charge_typed_string_bytes(full, 2).error().message,
            "project typed string bytes overflow");
}

TEST(ProjectNetSettings, ReadsClassesAssignmentsPatternsAndColors) {
  const ProjectDocument document = parse_ok(R"({"net_settings":{
    "classes":[{"name":"Power","track_width":0.25,"clearance":"0.2","via_drill":1e400,
                "priority":2147483647,"line_style":1.0,"pcb_color":"#102030"},
               3,{"name":null,"priority":1e3}],
    "netclass_assignments":{"GND":["Power","",null,0],"VCC":"Power"},
    "netclass_patterns":[{"pattern":"/D*"},"x"],
    "net_colors":{"N1":false,"N2":"#ff0000"}}})");
  auto settings = read_project_net_settings(document);
  ASSERT_TRUE(settings) << settings.error().message;
  ASSERT_EQ(settings->classes.size(), 2u);
  const ProjectNetClass& power = settings->classes[0];
  EXPECT_EQ(power.name, "Power");
  EXPECT_EQ(power.track_width, 0.25);
  EXPECT_EQ(power.clearance, std::nullopt);
  EXPECT_EQ(power.via_drill, std::nullopt);
  EXPECT_EQ(power.priority, 2147483647);
  EXPECT_EQ(power.line_style, std::nullopt);
  EXPECT_EQ(power.pcb_color, "#102030");
  EXPECT_EQ(settings->classes[1].name, "");
  EXPECT_EQ(settings->classes[1].priority, std::nullopt);
  EXPECT_EQ(settings->assignments,
            (std::vector<NetclassAssignment>{{"GND", {"Power"}}, {"VCC", {}}}));
  EXPECT_EQ(settings->patterns, (std::vector<NetclassPattern>{{"/D*", ""}}));
  EXPECT_EQ(settings->colors, (std::vector<ProjectTextPair>{{"N1", ""}, {"N2", "#ff0000"}}));

  auto none = read_project_net_settings(parse_ok(R"({"net_settings":"x"})"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->classes.empty() && none->assignments.empty() && none->colors.empty());
}

TEST(ProjectNetSettings, CountLimitsAndTheSharedBudget) {
  struct Case {
    const char* text;
    ProjectLimits limits;
    const char* message;
  };
  ProjectLimits one_class;
  one_class.max_net_classes = 1;
  ProjectLimits one_reference;
  one_reference.max_netclass_assignment_references = 1;
  ProjectLimits one_pattern;
  one_pattern.max_netclass_patterns = 1;
  ProjectLimits one_color;
  one_color.max_net_colors = 1;
  ProjectLimits one_assignment;
  one_assignment.max_netclass_assignments = 1;
  ProjectLimits ten_bytes;
  ten_bytes.max_typed_string_bytes = 10;
  const Case cases[] = {
      {R"({"net_settings":{"classes":[{},1,{}]}})", one_class,
       "project net classes exceed configured limit"},
      {R"({"net_settings":{"classes":[{},1]}})", one_class, nullptr},
      {R"({"net_settings":{"netclass_assignments":{"A":["x","y"]}}})", one_reference,
       "project netclass assignment references exceed configured limit"},
      {R"({"net_settings":{"netclass_assignments":{"A":["x"],"B":["y"]}}})", one_reference,
       "project netclass assignment references exceed configured limit"},
      {R"({"net_settings":{"netclass_assignments":{"A":[],"B":[]}}})", one_assignment,
       "project netclass assignments exceed configured limit"},
      {R"({"net_settings":{"netclass_patterns":[{},{}]}})", one_pattern,
       "project netclass patterns exceed configured limit"},
      {R"({"net_settings":{"net_colors":{"a":1,"b":2}}})", one_color,
       "project net colors exceed configured limit"},
      {R"({"net_settings":{"classes":[{"name":"ABCDEF"}],"net_colors":{"NET1":"x"}}})", ten_bytes,
       "project typed string bytes exceed configured limit"},
      {R"({"net_settings":{"classes":[{"name":"ABCDEF"}],"net_colors":{"NET":"x"}}})", ten_bytes,
       nullptr},
  };
  for (const auto& c : cases) {
    auto settings = read_project_net_settings(parse_ok(c.text, c.limits));
    if (c.message == nullptr) {
      EXPECT_TRUE(settings) << c.text;
    } else {
      ASSERT_FALSE(settings) << c.text;
      EXPECT_EQ(settings.error().message, c.message) << c.text;
      EXPECT_EQ(settings.error().kind, ProjectErrorKind::LimitExceeded);
    }
  }
}

TEST(ProjectSchematicSettings, DefaultsAliasesAndUnitSettings) {
  const SchematicBundleLimits limits;
  auto defaults = read_project_schematic_settings(std::nullopt, limits);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->subpart_first_id, 65u);
  EXPECT_EQ(defaults->subpart_id_separator, 0u);

  const auto read = [&](std::string text, SchematicBundleLimits bounds = {}) {
    return read_project_schematic_settings(ProjectSource{"p.kicad_pro", std::move(text)}, bounds);
  };
  auto aliases = read(R"({"schematic":{"bus_aliases":{
      "A":["1"]," DATA ":[" D0 ","",7,"D1"],"S":"x","B":[]," A ":["2"]},"subpart_first_id":97}})");
  ASSERT_TRUE(aliases) << aliases.error().message;
  EXPECT_EQ(aliases->bus_aliases,
            (std::vector<BusAlias>{{"DATA", {"D0", "D1"}}, {"B", {}}, {"A", {"2"}}}));
  EXPECT_EQ(aliases->subpart_first_id, 97u);

  struct Case {
    const char* text;
    const char* message;
    KicadSourceIssueKind kind;
  };
  const Case cases[] = {
      {R"({"schematic":null})", "project schematic settings container must be a JSON object",
       KicadSourceIssueKind::Project},
      {R"({"schematic":[]})", "project schematic settings container must be a JSON object",
       KicadSourceIssueKind::Project},
      {R"({"schematic":{"subpart_first_id":-1}})",
       "schematic.subpart_first_id is outside the uint32 range", KicadSourceIssueKind::Project},
      {R"({"schematic":{"subpart_first_id":4294967296}})",
       "schematic.subpart_first_id is outside the uint32 range", KicadSourceIssueKind::Project},
      {R"({"schematic":{"subpart_first_id":"97"}})",
       "schematic.subpart_first_id must be an integer", KicadSourceIssueKind::Project},
      {R"({"schematic":{"subpart_id_separator":65.0}})",
       "schematic.subpart_id_separator must be an integer", KicadSourceIssueKind::Project},
      {R"([])", "project schematic settings are invalid: .kicad_pro root must be a JSON object",
       KicadSourceIssueKind::Project},
  };
  for (const auto& c : cases) {
    auto settings = read(c.text);
    ASSERT_FALSE(settings) << c.text;
    EXPECT_EQ(settings.error().message, c.message);
    EXPECT_EQ(settings.error().kind, c.kind);
    EXPECT_EQ(settings.error().context, "p.kicad_pro");
  }
  SchematicBundleLimits one_alias;
  one_alias.max_bus_aliases_per_source = 1;
  auto limited = read(R"({"schematic":{"bus_aliases":{"A":[],"B":[]}}})", one_alias);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().message,
            "project schematic bus aliases are invalid: project bus aliases exceed configured "
            "limit");
  EXPECT_EQ(limited.error().kind, KicadSourceIssueKind::ResourceLimit);
  EXPECT_TRUE(read(R"({"schematic":{"bus_aliases":{"A":[],"S":"x"}}})", one_alias));
}

TEST(ProjectValues, TextVariablesAndVariants) {
  auto variables = read_project_text_variables(
      parse_ok(R"({"text_variables":{"REV":3,"F":false,"Z":0,"N":"x"}})"));
  ASSERT_TRUE(variables);
  EXPECT_EQ(*variables,
            (std::vector<ProjectTextPair>{{"REV", "3"}, {"F", ""}, {"Z", ""}, {"N", "x"}}));
  auto as_array = read_project_text_variables(parse_ok(R"({"text_variables":["x"]})"));
  ASSERT_TRUE(as_array);
  EXPECT_TRUE(as_array->empty());

  ProjectLimits one_variant;
  one_variant.max_variants = 1;
  auto variants = read_project_variants(
      parse_ok(R"({"schematic":{"variants":["s",{"name":"A"}]}})", one_variant));
  ASSERT_TRUE(variants);
  EXPECT_EQ(*variants, (std::vector<ProjectVariant>{{"A", std::nullopt}}));
  auto described = read_project_variants(parse_ok(
      R"({"schematic":{"variants":[{"name":"A","description":""},{"name":"B","description":null}]}})"));
  ASSERT_TRUE(described);
  EXPECT_EQ(*described, (std::vector<ProjectVariant>{{"A", ""}, {"B", std::nullopt}}));
  auto too_many =
      read_project_variants(parse_ok(R"({"schematic":{"variants":[{},{}]}})", one_variant));
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message, "project variants exceed configured limit");
}

TEST(ProjectValues, RuleMinimaRefuseMalformedValuesInOrder) {
  const auto minima = [](std::string rules) {
    return read_project_rule_minima(
        parse_ok(R"({"board":{"design_settings":{"rules":)" + rules + "}}}"));
  };
  auto good = minima(R"({"min_clearance":0.2,"min_via_drill":0,"min_annular_ring":-0})");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->min_clearance, 0.2);
  EXPECT_EQ(good->min_via_drill, 0.0);
  EXPECT_EQ(good->min_annular_ring, 0.0);
  EXPECT_FALSE(std::signbit(*good->min_annular_ring));
  EXPECT_EQ(good->min_track_width, std::nullopt);

  for (const std::string rules :
       {R"({"min_clearance":-0.1})", R"({"min_clearance":"0.2"})", R"({"min_clearance":null})",
        R"({"min_via_drill":"x","min_clearance":1e999})"}) {
    auto bad = minima(rules);
    ASSERT_FALSE(bad) << rules;
    EXPECT_EQ(bad.error().message,
              "board.design_settings.rules.min_clearance must be a finite nonnegative millimetre "
              "value");
    EXPECT_EQ(bad.error().kind, ProjectErrorKind::InvalidValue);
  }
  EXPECT_TRUE(read_project_rule_minima(parse_ok("{}")));
  EXPECT_EQ(read_project_rule_minima(parse_ok(R"({"board":5})")).error().message,
            "board must be an object");
  EXPECT_EQ(
      read_project_rule_minima(parse_ok(R"({"board":{"design_settings":null}})")).error().message,
      "board.design_settings must be an object");
}

TEST(ProjectFixtures, EveryFixtureProjectReadsWithItsNetClasses) {
  namespace fs = std::filesystem;
  std::size_t projects = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(fs::path(TARN_FIXTURES_DIR) / "kicad", ec);
       !ec && it != fs::end(it); it.increment(ec)) {
    if (it->path().extension() != ".kicad_pro") continue;
    SCOPED_TRACE(it->path().string());
    ++projects;
    auto document = read_project_file(it->path(), {});
    ASSERT_TRUE(document) << document.error().message;
    auto settings = read_project_net_settings(*document);
    ASSERT_TRUE(settings) << settings.error().message;
    ASSERT_FALSE(settings->classes.empty());
    EXPECT_EQ(settings->classes[0].name, "Default");
    EXPECT_TRUE(settings->classes[0].clearance.has_value());
    EXPECT_TRUE(read_project_text_variables(*document));
    EXPECT_TRUE(read_project_variants(*document));
    EXPECT_TRUE(read_project_rule_minima(*document));
  }
  EXPECT_GE(projects, 7u);
  auto olimex = read_project_file(
      fs::path(TARN_FIXTURES_DIR) / "kicad/olimex-mod-esp32-c5/MOD-ESP32-C5_Rev_A.kicad_pro", {});
  ASSERT_TRUE(olimex);
  auto settings = read_project_net_settings(*olimex);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->classes.size(), 3u);
  EXPECT_EQ(settings->patterns.size(), 146u);
  EXPECT_EQ(read_project_file("/nonexistent/x.kicad_pro", {}).error().kind, ProjectErrorKind::Io);
}

}  // namespace
}  // namespace kicad
