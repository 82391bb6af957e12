#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/components.hpp"
#include "data_models/model_ops/pcb/authoring/net_pins.hpp"

namespace pcb::authoring::net_pins {
namespace {

// One pad of a test occurrence: its designator, its net (by name, empty for unconnected) and the
// pin function its source gave it.
struct PadFact {
  std::optional<std::string> designator;
  std::string net;
  std::optional<std::string> function;
};

struct Occurrence {
  UuidV7Allocator allocator;
  PcbBoardBuilder board{PcbBoard{.id = allocator.next()}, allocator.next(), allocator.next(),
                        allocator};
  std::map<std::string, UuidV7> nets;
  UuidV7 component{};
  std::vector<TerminalPadReceipt> receipts;

  explicit Occurrence(std::vector<PadFact> pads) {
    for (const char* name : {"A", "B"}) {
      nets[name] = allocator.next();
      board.append_net(PcbNet{.id = nets[name], .name = name});
    }
    PcbFootprintDefinition definition{.id = allocator.next()};
    ComponentRegistration registration{.footprint_ref = definition.id};
    if (!pads.empty()) definition.pads.emplace();
    for (const PadFact& pad : pads) {
      const UuidV7 id = allocator.next();
      definition.pads->push_back({.designator = pad.designator, .id = id});
      registration.pad_nets.emplace_back(id, pad.net.empty()
                                                 ? PcbAssignedNetRef::unconnected()
                                                 : PcbAssignedNetRef::connected(nets[pad.net]));
      receipts.push_back({.pin_function = pad.function, .pad_ref = id});
    }
    EXPECT_TRUE(register_footprint_definition(board, std::move(definition)));
    component = *register_component(board, std::move(registration));
  }

  // "net:designator:pin name" for every link, in net order.
  std::vector<std::string> links() const {
    std::vector<std::string> out;
    for (const PcbNet& net : *board.board.nets) {
      if (!net.pin_links) continue;
      for (const PcbNetPinLink& link : *net.pin_links) {
        out.push_back(*net.name + ":" + *link.pin_designator + ":" + link.pin_name.value_or("-"));
      }
    }
    return out;
  }
};

std::string describe(const std::vector<OmittedTerminal>& omitted) {
  std::string text;
  for (const OmittedTerminal& terminal : omitted) {
    text += terminal.designator + "/" + std::to_string(terminal.pad_refs.size()) + "/" +
            (terminal.conflict == TerminalConflict::Functions ? "functions" : "nets") + " ";
  }
  return text;
}

TEST(NetPins, TerminalsByDesignatorAgreement) {
  struct Case {
    const char* name;
    std::vector<PadFact> pads;
    std::vector<std::string> links;
    std::string omitted;
  };
  const std::vector<Case> cases = {
      {"no pads", {}, {}, ""},
      {"two pads on one net, no function", {{"1", "A", {}}, {"1", "A", {}}}, {"A:1:-"}, ""},
      {"one function is the group's", {{"1", "A", "IN"}, {"1", "A", {}}}, {"A:1:IN"}, ""},
      {"empty function counts as absent", {{"1", "A", ""}, {"1", "A", "OUT"}}, {"A:1:OUT"}, ""},
      {"functions disagree", {{"1", "A", "IN"}, {"1", "A", "OUT"}}, {}, "1/2/functions "},
      {"nets disagree, functions not looked at",
       {{"2", "A", "IN"}, {"2", "B", "OUT"}},
       {},
       "2/2/nets "},
      {"connected and unconnected disagree", {{"2", "A", {}}, {"2", "", {}}}, {}, "2/2/nets "},
      {"unconnected group yields nothing", {{"3", "", {}}, {"3", "", {}}}, {}, ""},
      {"blank and absent designators join no group",
       {{"  ", "A", {}}, {std::nullopt, "B", {}}},
       {},
       ""},
      {"groups in byte order of their designators",
       {{"9", "B", {}}, {"10", "A", {}}, {"10", "B", {}}, {"9", "B", {}}},
       {"B:9:-"},
       "10/2/nets "},
  };
  for (const Case& c : cases) {
    Occurrence o(c.pads);
    const auto omitted = assign_terminals_and_nets(o.board, o.component, o.receipts);
    ASSERT_TRUE(omitted) << c.name << ": " << omitted.error().to_string();
    EXPECT_EQ(o.links(), c.links) << c.name;
    EXPECT_EQ(describe(*omitted), c.omitted) << c.name;
    // A second run finds its own links and adds nothing.
    ASSERT_TRUE(assign_terminals_and_nets(o.board, o.component, o.receipts)) << c.name;
    EXPECT_EQ(o.links(), c.links) << c.name;
  }
}

TEST(NetPins, RefusalsInCheckOrder) {
  Occurrence o({{"1", "A", {}}, {"2", "", {}}});
  const UuidV7 stranger = o.allocator.next();
  const auto run = [&](std::vector<TerminalPadReceipt> receipts,
                       std::optional<UuidV7> component = std::nullopt) {
    const auto result =
        assign_terminals_and_nets(o.board, component.value_or(o.component), receipts);
    return result ? std::string("ok") : result.error().to_string();
  };
  const TerminalPadReceipt first = o.receipts[0];
  const TerminalPadReceipt second = o.receipts[1];
  EXPECT_EQ(run(o.receipts, stranger), "terminal component does not resolve");
  EXPECT_EQ(run({first, first, second}), "duplicate terminal physical pad");
  EXPECT_EQ(run({first, {.pad_ref = stranger}}),
            "pad " + stranger.format_lower_hyphenated() + " is not in the selected footprint");
  EXPECT_EQ(run({first}), "terminal physical pad receipt cardinality is incomplete");

  // A link for the unconnected designator already exists.
  o.board.append_pin_link(0, PcbNetPinLink{.comp_ref = o.component, .pin_designator = "2"});
  EXPECT_EQ(run(o.receipts), "existing logical terminal disagrees with physical source facts");
  // A link for designator 1 on another net.
  Occurrence moved(std::vector<PadFact>{{"1", "A", {}}});
  moved.board.append_pin_link(1, PcbNetPinLink{.comp_ref = moved.component, .pin_designator = "1"});
  EXPECT_EQ(
      assign_terminals_and_nets(moved.board, moved.component, moved.receipts).error().to_string(),
      "existing logical terminal disagrees with physical source facts");
  // A conflicting designator that already has a link.
  Occurrence conflicting({{"1", "A", {}}, {"1", "B", {}}});
  conflicting.board.append_pin_link(
      0, PcbNetPinLink{.comp_ref = conflicting.component, .pin_designator = "1"});
  EXPECT_EQ(
      assign_terminals_and_nets(conflicting.board, conflicting.component, conflicting.receipts)
          .error()
          .to_string(),
      "ambiguous source terminal already has a logical link");

  // A component registered without assignments.
  PcbComponent& record = (*o.board.board.components)[0];
  record.pad_net_assignments.reset();
  EXPECT_EQ(run(o.receipts), "terminal pad assignment is absent");
  record.footprint_ref.reset();
  EXPECT_EQ(run(o.receipts), "terminal component has no footprint");
}

}  // namespace
}  // namespace pcb::authoring::net_pins
