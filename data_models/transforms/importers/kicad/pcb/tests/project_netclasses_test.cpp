#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json_write.hpp"
#include "data_models/model_ops/pcb/authoring/netclasses.hpp"
#include "data_models/transforms/importers/kicad/pcb/project.hpp"

namespace kicad_import::project {
namespace {

const std::string kCoverage =
    "Project mapping covers declared netclass settings, exact/default memberships and bounded "
    "literal/star netclass patterns. Rich regex/bus pattern evaluation, project rule evaluation, "
    "tuning/preset effects, net colors and source-complete companion round trips are not "
    "qualified.";

struct Board {
  pcb::authoring::UuidV7Allocator allocator;
  pcb::authoring::PcbBoardBuilder builder{pcb::PcbBoard{}, {}, {}, allocator};

  explicit Board(std::vector<std::string> nets) {
    for (std::string& name : nets) pcb::authoring::add_named_net(builder, std::move(name));
  }
  ImportResult<ProjectNetclassOutcome> import(std::optional<std::string> project) {
    return import_project_netclasses(builder, project);
  }
  const pcb::PcbNetClass* net_class(std::string_view name) const {
    if (!builder.board.net_classes) return nullptr;
    for (const pcb::PcbNetClass& c : *builder.board.net_classes) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }
  std::vector<std::string> members(std::string_view name) const {
    std::vector<std::string> out;
    for (const pcb::UuidV7& id : *net_class(name)->net_refs) {
      for (const pcb::PcbNet& net : *builder.board.nets) {
        if (net.id == id) out.push_back(*net.name);
      }
    }
    return out;
  }
  // The name of each net's primary class, "-" for none.
  std::vector<std::string> primaries() const {
    std::vector<std::string> out;
    for (const pcb::PcbNet& net : *builder.board.nets) {
      std::string name = "-";
      if (net.net_class_ref && builder.board.net_classes) {
        for (const pcb::PcbNetClass& c : *builder.board.net_classes) {
          if (c.id == *net.net_class_ref) name = *c.name;
        }
      }
      out.push_back(name);
    }
    return out;
  }
};

std::string project(const std::string& net_settings) {
  return R"({"meta":{"version":1},"net_settings":)" + net_settings + "}";
}

TEST(ProjectNetclasses, WithoutProjectOrNetSettingsNothingIsInferred) {
  Board board({"GND"});
  board.builder.board.net_classes = std::vector<pcb::PcbNetClass>{pcb::PcbNetClass{}};
  EXPECT_EQ(board.import(std::nullopt)->limitations,
            std::vector<std::string>{"Project context was not supplied; no project netclasses or "
                                     "memberships were inferred."});
  for (const std::string& text : {std::string("{}"), std::string(R"({"net_settings":null})")}) {
    EXPECT_EQ(board.import(text)->limitations,
              std::vector<std::string>{"Supplied project has no net_settings object; no "
                                       "netclasses or memberships were inferred."});
  }
  EXPECT_EQ(board.builder.board.net_classes->size(), 1u);
}

TEST(ProjectNetclasses, DeclaredClassesKeepTheirSettingsAsEvidence) {
  Board board({"GND", "VCC", "SIG"});
  const auto outcome = board.import(project(
      R"({"classes":[{"name":"Default","track_width":0.250,"clearance":null,"track_width_mm":9},)"
      R"({"name":"Power","description":"","priority":5,"pcb_color":"#102030","bus_width":null,)"
      R"("line_style":0},{"name":"HS","priority":5}],"netclass_assignments":{"GND":["Power","HS"],)"
      R"("VCC":["Power"],"NOPE":["Power"],"SIG":[]}})"));
  ASSERT_TRUE(outcome) << outcome.error().to_string();
  EXPECT_EQ(outcome->limitations,
            (std::vector<std::string>{
                "Project netclass Power setting bus_width is not represented by this bounded "
                "mapping.",
                "Project netclass Power setting line_style is not represented by this bounded "
                "mapping.",
                "Project netclass assignment for absent board net NOPE was not imported; no net "
                "was synthesized.",
                "Empty/null explicit netclass assignment for SIG has no selected class; only an "
                "available Default fallback is applied. The empty declaration is not retained.",
                kCoverage}));
  EXPECT_TRUE(outcome->diagnostics.empty());
  const pcb::PcbNetClass* fallback = board.net_class("Default");
  ASSERT_NE(fallback, nullptr);
  std::string metadata;
  base::write_json_compact(metadata,
                           base::JsonValue::object({
                               {"clearance_mm", fallback->metadata->at("clearance_mm")},
                               {"track_width_mm", fallback->metadata->at("track_width_mm")},
                           }));
  EXPECT_EQ(metadata, R"({"clearance_mm":null,"track_width_mm":0.250})");
  EXPECT_EQ(fallback->metadata->size(), 2u);
  EXPECT_EQ(fallback->class_kind, pcb::PcbNetClassKind::net);
  EXPECT_EQ(board.net_class("Power")->description, "");
  EXPECT_FALSE(board.net_class("HS")->description);
  EXPECT_EQ(board.net_class("HS")->metadata->at("priority").number_text(), "5");
  // Default lists every board net; the others their selections.
  EXPECT_EQ(board.members("Default"), (std::vector<std::string>{"GND", "VCC", "SIG"}));
  EXPECT_EQ(board.members("Power"), (std::vector<std::string>{"GND", "VCC"}));
  // Equal priorities: the lower name wins ("HS" before "Power").
  EXPECT_EQ(board.primaries(), (std::vector<std::string>{"HS", "Power", "Default"}));
}

TEST(ProjectNetclasses, ImplicitClassesPatternsAndPriorities) {
  Board board({"GND", "AGND_1", "+5V", "+5VVV", "DATA", "X"});
  const auto outcome = board.import(
      project(R"({"classes":[{"name":"Zero","priority":0},{"name":"Any"}],)"
              R"("netclass_assignments":{"X":"Zero"},)"
              R"("netclass_patterns":[{"pattern":"*GND*","netclass":"Ground"},)"
              R"({"pattern":"+5V*","netclass":"Power"},{"pattern":"VCC.*","netclass":"Out"},)"
              R"({"pattern":"D*","netclass":"Any"},{"pattern":"D*","netclass":"Any"},)"
              R"({"pattern":"X","netclass":"Zero"}]})"));
  ASSERT_TRUE(outcome) << outcome.error().to_string();
  ASSERT_EQ(outcome->diagnostics.size(), 1u);
  EXPECT_EQ(outcome->diagnostics[0].authored_locator, "net_settings.netclass_patterns[2]");
  EXPECT_EQ(outcome->limitations.size(), 2u);
  EXPECT_EQ(board.members("Ground"), (std::vector<std::string>{"GND", "AGND_1"}));
  EXPECT_EQ(board.members("Power"), (std::vector<std::string>{"+5V", "+5VVV"}));
  EXPECT_EQ(board.members("Zero"), (std::vector<std::string>{"X"}));
  EXPECT_FALSE(board.net_class("Ground")->metadata);
  EXPECT_EQ(board.net_class("Out"), nullptr);
  // A declared class without priority (-1) beats one with priority 0.
  EXPECT_EQ(board.primaries(),
            (std::vector<std::string>{"Ground", "Ground", "Power", "Power", "Any", "Zero"}));
}

TEST(ProjectNetclasses, Refusals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", "project net_settings must be an object or null"},
      {R"({"netclass_patterns":{}})", "project netclass_patterns must be an array or null"},
      {R"({"classes":7})", "project classes must be an array or null"},
      {R"({"classes":[1]})", "project class must be an object"},
      {R"({"classes":[{"name":"  "}]})", "project class name must be a nonempty string"},
      {R"({"classes":[{"name":"A"},{"name":"A"}]})", "duplicate project class name"},
      {R"({"classes":[{"name":"A","description":3}]})",
       "project class description must be a string or null"},
      {R"({"classes":[{"name":"A","track_width":"0.2"}]})",
       "project class A track_width must be numeric or null"},
      {R"({"classes":[{"name":"A","priority":1.0}]})",
       "project class priority must be an integer or null"},
      {R"({"classes":[{"name":"A","priority":3000000000}]})",
       "project class priority must fit KiCad's 32-bit range"},
      {R"({"classes":[{"name":"A","priority":99999999999999999999}]})",
       "project class priority must be an integer or null"},
      {R"({"classes":[{"name":"A","pcb_color":1}]})",
       "project class pcb_color must be a string or null"},
      {R"({"netclass_assignments":[]})", "project netclass assignments must be an object or null"},
      {R"({"netclass_assignments":{"N":1}})",
       "project netclass assignment must be an array or null"},
      {R"({"netclass_assignments":{"N":[""]}})", "assigned class name must be a nonempty string"},
      {R"({"netclass_assignments":{"ABSENT":["A","A"]}})",
       "duplicate class in project netclass assignment"},
      {R"({"netclass_patterns":[1]})", "project netclass pattern must be an object"},
      {R"({"netclass_patterns":[{"pattern":"   ","netclass":"A"}]})",
       "project netclass pattern must be a nonempty string"},
      {R"({"netclass_patterns":[{"pattern":"a?b"}]})",
       "project pattern netclass must be a nonempty string"},
  };
  for (const auto& [settings, text] : cases) {
    Board board({"N"});
    const auto outcome = board.import(project(settings));
    EXPECT_EQ(outcome ? "ok" : outcome.error().to_string(), "invalid native KiCad input: " + text)
        << settings;
  }
  Board unnamed({"N", "N"});
  EXPECT_EQ(unnamed.import(project("{}")).error().to_string(),
            "invalid native KiCad input: project membership requires uniquely named board nets");
  Board classed({"N"});
  classed.builder.board.net_classes = std::vector<pcb::PcbNetClass>{pcb::PcbNetClass{}};
  EXPECT_EQ(classed.import(project("{}")).error().to_string(),
            "invalid native KiCad input: project netclasses require a board without existing "
            "classes");
  Board broken({"N"});
  EXPECT_TRUE(broken.import("{").error().to_string().starts_with("KiCad source read failed: "));
}

TEST(ProjectNetclasses, EmptySettingsLeaveEveryNetWithoutClass) {
  Board board({"A", "B"});
  const auto outcome = board.import(project("{}"));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->limitations, std::vector<std::string>{kCoverage});
  EXPECT_FALSE(board.builder.board.net_classes);
  EXPECT_EQ(board.primaries(), (std::vector<std::string>{"-", "-"}));
}

TEST(NetclassPatterns, Subset) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"GND", true},    {"*GND*", true},        {"+5V", true},  {"+5V*", true},  {"D*", true},
      {"VCC.*", false}, {"VCC.**", true},       {"a?b", false}, {"[ab]", false}, {"a\\b", false},
      {"a\tb", false},  {"caf\xc3\xa9", false}, {" GND", true}, {"A(B)", false},
  };
  for (const auto& [pattern, in] : cases) {
    const base::JsonValue entry =
        base::JsonValue::object({{"pattern", base::JsonValue::string(pattern)},
                                 {"netclass", base::JsonValue::string("C")}});
    const auto checked = import_netclass_patterns(std::vector{entry, entry});
    ASSERT_TRUE(checked) << pattern;
    EXPECT_EQ(checked->accepted.size(), in ? 1u : 0u) << pattern;
    EXPECT_EQ(checked->diagnostics.size(), in ? 0u : 2u) << pattern;
  }
}

TEST(NetclassPatterns, Matching) {
  struct Case {
    std::string pattern;
    std::string name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"GND", "GND", true},      {"GND", "AGND", false},    {"*GND*", "AGND_1", true},
      {"+5V", "+5V", true},      {"+5V", "+5V_A", false},   {"+5V*", "+5V_A", true},
      {"+5V*", "+5", true},      {"+5V*", "+5VVV", true},   {"D*", "DATA", true},
      {"D*", "D", true},         {"VCC.**", "VCC.A", true}, {"VCC.**", "VCC.", true},
      {"VCC.**", "VCCX", false}, {"A*B", "A*xB", false},    {"A*B", "AxB", true},
      {" GND", " GND", true},    {" GND", "GND", false},    {"", "", true},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(netclass_pattern_matches(c.pattern, c.name), c.matches)
        << c.pattern << " / " << c.name;
  }
}

}  // namespace
}  // namespace kicad_import::project
