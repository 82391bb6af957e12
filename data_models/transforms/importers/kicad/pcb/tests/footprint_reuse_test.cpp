#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json_parse.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_identity_graph.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_roles.hpp"
#include "data_models/transforms/importers/kicad/pcb/reuse_labels.hpp"

// The pieces footprint reuse hashes with: the canonical JSON byte form, the label memo and the
// identity graph of hand-written footprint definition values.
namespace kicad_import::footprint_reuse {
namespace {

base::JsonValue parsed(std::string_view text) {
  auto value = base::parse_json(text, base::JsonParseLimits{});
  EXPECT_TRUE(value) << value.error();
  return value.value_or(base::JsonValue::object());
}

// The canonical text of a JSON document written member by member in its own order.
std::string canonical(std::string_view json) {
  std::string out;
  CanonicalJsonFormatter formatter(out);
  const base::Status status = write_canonical(formatter, parsed(json));
  return status ? out : "error: " + status.error();
}

TEST(ReuseCanonicalJson, MembersAreOrderedByTheirKeyBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
      {R"({"z":{"y":[3,{"d":1,"c":2}],"x":null}})", R"({"z":{"x":null,"y":[3,{"c":2,"d":1}]}})"},
      {R"({"b":true,"B":false})", R"({"B":false,"b":true})"},
      {R"({"ab":1,"a":2})", R"({"a":2,"ab":1})"},
      {R"({"a":1,"a!":2,"a ":3})", R"({"a ":3,"a!":2,"a":1})"},
      {R"(["t\tn\nu\u0001", "é", "q\"b\\"])", R"(["t\tn\nu\u0001","é","q\"b\\"])"},
      {R"({"n":1.50,"m":-0})", R"({"m":-0,"n":1.50})"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(canonical(input), expected) << input;
}

TEST(ReuseCanonicalJson, RepeatedKeysAndUnopenedObjects) {
  std::string out;
  CanonicalJsonFormatter formatter(out);
  formatter.begin_object();
  for (const char* value : {"1", "2"}) {
    ASSERT_TRUE(formatter.begin_object_key());
    formatter.write_string("k");
    ASSERT_TRUE(formatter.end_object_key());
    formatter.write_raw(value);
    ASSERT_TRUE(formatter.end_object_value());
  }
  ASSERT_TRUE(formatter.begin_object_key());
  formatter.write_string("a");
  ASSERT_TRUE(formatter.end_object_key());
  formatter.write_raw("0");
  ASSERT_TRUE(formatter.end_object_value());
  ASSERT_TRUE(formatter.end_object());
  EXPECT_EQ(out, R"({"a":0,"k":2})");

  CanonicalJsonFormatter empty(out);
  EXPECT_EQ(empty.end_object().error(), "end_object called before begin_object");
  EXPECT_EQ(empty.begin_object_key().error(), "begin_object_key called before begin_object");
  EXPECT_EQ(empty.end_object_key().error(), "end_object_key called before begin_object");
  EXPECT_EQ(empty.end_object_value().error(), "end_object_value called before begin_object");
}

TEST(ReuseLabelMemo, HitsRepeatsAndStopsStoringAtItsBounds) {
  LabelMemo memo;
  ImportReuseWork work;
  const base::JsonValue first_payload = parsed(R"({"kind":"first"})");
  const InitialLabelRecord first{"D", &first_payload};
  auto label = memo.initial_label(first, &work);
  ASSERT_TRUE(label);
  EXPECT_EQ(*label, *initial_label_hash(first));
  EXPECT_EQ(memo.initial_label(first, &work).value(), *label);
  EXPECT_EQ(work.memo_lookups, 2u);
  EXPECT_EQ(work.memo_hits, 1u);
  EXPECT_EQ(work.memo_misses, 1u);
  EXPECT_EQ(work.memo_jcs_hashes, 1u);
  EXPECT_EQ(work.memo_encoded_bytes, 2 * memo_key(first).size());

  // Fill the table; the record past the entry bound is labelled but not kept.
  std::vector<base::JsonValue> payloads;
  payloads.reserve(LabelMemo::kMaxEntries);
  for (std::size_t i = 1; i <= LabelMemo::kMaxEntries; ++i) {
    payloads.push_back(base::JsonValue::integer(static_cast<std::int64_t>(i)));
  }
  for (const base::JsonValue& payload : payloads) {
    ASSERT_TRUE(memo.initial_label({"D", &payload}, &work));
  }
  EXPECT_EQ(memo.entries(), LabelMemo::kMaxEntries);
  EXPECT_EQ(work.memo_skipped, 1u);
  const ImportReuseWork before = work;
  EXPECT_EQ(memo.initial_label({"D", &payloads.back()}, &work).value(),
            *initial_label_hash({"D", &payloads.back()}));
  EXPECT_EQ(work.memo_hits, before.memo_hits);
  EXPECT_EQ(work.memo_skipped, before.memo_skipped + 1);
  EXPECT_EQ(memo.initial_label(first, &work).value(), *label);
  EXPECT_EQ(work.memo_hits, before.memo_hits + 1);

  // The byte bound: a record too large for what is left is not kept; a small one still is.
  LabelMemo bytes;
  ImportReuseWork byte_work;
  const base::JsonValue large =
      base::JsonValue::string(std::string(LabelMemo::kMaxStoredBytes - 200, 'x'));
  ASSERT_TRUE(bytes.initial_label({"D", &large}, &byte_work));
  const base::JsonValue larger = base::JsonValue::string(std::string(300, 'y'));
  ASSERT_TRUE(bytes.initial_label({"D", &larger}, &byte_work));
  EXPECT_EQ(byte_work.memo_skipped, 1u);
  const base::JsonValue small = base::JsonValue::integer(7);
  ASSERT_TRUE(bytes.initial_label({"D", &small}, &byte_work));
  EXPECT_EQ(bytes.entries(), 2u);
}

constexpr const char* kRoot = "01900000-0000-7000-8000-000000000000";
constexpr const char* kPadA = "01900000-0000-7000-8000-00000000000a";
constexpr const char* kPadB = "01900000-0000-7000-8000-00000000000b";
constexpr const char* kStack = "01900000-0000-7000-8000-0000000000c0";
constexpr const char* kNet = "01900000-0000-7000-8000-0000000000ee";

struct Walked {
  IdentityGraph graph;
  std::string error;
};

Walked walk(const std::string& json) {
  Walked out;
  std::vector<std::string> path;
  const ImportStatus status =
      collect_identity_graph(parsed(json), &role_tree(), path, std::nullopt, out.graph);
  out.error = status ? "ok" : status.error().to_string();
  return out;
}

// Each node as "declaration-suffix: edge label>target ..." with ids shortened to their last two
// digits.
std::vector<std::string> described(const IdentityGraph& graph) {
  std::vector<std::string> out;
  for (const IdentityNode& node : graph.nodes) {
    std::string text = node.declaration.substr(node.declaration.rfind('.') + 1) + ":";
    for (const auto& edge : node.outgoing) {
      text += " " + edge.label + ">" + edge.target_id.substr(edge.target_id.size() - 2);
    }
    out.push_back(std::move(text));
  }
  return out;
}

std::string id(const char* uuid) { return std::string(R"("id":")") + uuid + "\""; }

TEST(FootprintIdentityGraph, NodesEdgesAndRefusals) {
  const std::string stack = R"("padstacks":[{)" + id(kStack) + R"(,"key":"padstack.p1"}])";
  const std::string pad_a =
      "{" + id(kPadA) + R"(,"padstack_ref":")" + kStack + R"(","net_ref":")" + kNet + "\"}";
  struct Case {
    const char* name;
    std::string json;
    std::vector<std::string> nodes;  // or the error in the first entry
  };
  const std::vector<Case> cases = {
      {"pads, their padstack and an outside net",
       "{" + id(kRoot) + R"(,"pads":[)" + pad_a + ",{" + id(kPadB) + "}]," + stack + "}",
       {"PcbFootprintDefinition: contains:pads/*>0a contains:pads/*>0b contains:padstacks/*>c0",
        "PcbLocalPad: ref:padstack_ref>c0 ref:net_ref>ee", "PcbLocalPad:", "PcbLocalPadstack:"}},
      {"pads without ids leave their references to the root",
       "{" + id(kRoot) + R"(,"pads":[{"padstack_ref":")" + kStack + R"("}],)" + stack + "}",
       {"PcbFootprintDefinition: ref:pads/*/padstack_ref>c0 contains:padstacks/*>c0",
        "PcbLocalPadstack:"}},
      {"features keep their index",
       "{" + id(kRoot) + R"(,"features":[{"kind":"x"},{)" + id(kPadA) + "}]}",
       {"PcbFootprintDefinition: contains:features/1>0a", "catalog-variant:"}},
      {"null and numbers are no references",
       "{" + id(kRoot) + R"(,"pads":[{)" + id(kPadA) + R"(,"padstack_ref":null,"net_ref":3}]})",
       {"PcbFootprintDefinition: contains:pads/*>0a", "PcbLocalPad:"}},
      {"evidence is never walked",
       "{" + id(kRoot) + R"(,"passthrough":{"x":{)" + id(kPadA) + R"(}},"pads":[{)" + id(kPadB) +
           R"(,"metadata":{"y":{)" + id(kPadA) + "}}}]}",
       {"PcbFootprintDefinition: contains:pads/*>0b", "PcbLocalPad:"}},
      {"upper-case identity",
       "{" + id("01900000-0000-7000-8000-00000000000A") + "}",
       {"invalid native KiCad input: invalid footprint identity: expected a lowercase hyphenated "
        "RFC UUIDv7"}},
      {"a pad twice",
       "{" + id(kRoot) + R"(,"pads":[{)" + id(kPadA) + "},{" + id(kPadA) + "}]}",
       {"invalid native KiCad input: duplicate identity in reusable footprint"}},
  };
  for (const Case& c : cases) {
    const Walked walked = walk(c.json);
    if (walked.error != "ok") {
      EXPECT_EQ(std::vector<std::string>{walked.error}, c.nodes) << c.name;
      continue;
    }
    EXPECT_EQ(described(walked.graph), c.nodes) << c.name;
  }
}

}  // namespace
}  // namespace kicad_import::footprint_reuse
