#include "cad/kicad_tobble/kicad-tobble-core/annotation_context.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kicad {
namespace {

struct Occurrence {
  std::string key;
  std::string path;
  friend bool operator==(const Occurrence&, const Occurrence&) = default;
};
struct Footprint {
  std::string reference;
  std::optional<double> x;
  friend bool operator==(const Footprint&, const Footprint&) = default;
};

using Context = AnnotationCapturedContext<Occurrence, Footprint>;
using Member = AnnotationSourceMember<Occurrence, Footprint>;
using SourceOccurrence = AnnotationSourceOccurrence<Occurrence>;

Context sample_context() {
  Context context;
  context.occurrences = {{1, {"R1", "/"}}, {2, {"D1", "/"}}};
  context.placed_symbols = {{1, "Device:R", "root"}, {2, "Device:D", "root"}};
  AnnotationLibraryDefinition resistor;
  resistor.members = {{"R", "R_1"}, {"X", "Y"}};
  resistor.name_index = {{"R", 0}};
  resistor.entries = {{"R", {{"Footprint", "x"}, {"Description", "Resistor"}}, 0}};
  context.definitions.emplace("Device:R", resistor);
  AnnotationLibraryDefinition diode;
  diode.members = {{"D", "D"}};
  diode.name_index = {{"D", 0}};
  diode.entries = {{"D", {}, 1}};
  context.definitions.emplace("Device:D", diode);
  context.footprints = {{"R1", 1.5}, {"D1", std::nullopt}};
  return context;
}

SourceOccurrence resistor() {
  return {1,
          {"R1", "/"},
          "Device:R",
          "root",
          0,
          0,
          AnnotationOwnedLibraryFacts{"Resistor", "Device:R", "R"}};
}

TEST(AnnotationSourceContext, AcceptsCurrentFactsAndRefusesStaleOnes) {
  const Context context = sample_context();
  const auto check = [&](Member member) {
    return verify_annotation_source_context(context, std::vector<Member>{std::move(member)})
        .value_or("ok");
  };
  EXPECT_EQ(check({}), "ok");
  EXPECT_EQ(check({Footprint{"R1", 1.5}, {resistor()}}), "ok");
  EXPECT_EQ(check({std::nullopt, {{2, {"D1", "/"}, "Device:D", "root", 0, 1, std::nullopt}}}),
            "ok");

  struct Case {
    void (*change)(SourceOccurrence&);
    const char* message;
  };
  const Case cases[] = {
      {[](SourceOccurrence& o) { o.record.path = "/x"; },
       "Annotation assembly Source member belongs to a different captured context"},
      {[](SourceOccurrence& o) { o.scope = "other"; },
       "Annotation Source occurrence scope is stale or foreign"},
      {[](SourceOccurrence& o) { o.member_index = 2; },
       "Annotation Source symbol does not resolve"},
      {[](SourceOccurrence& o) { o.library_facts->description = "Old"; },
       "Annotation owned library facts are stale or foreign"},
      {[](SourceOccurrence& o) { o.library_facts.reset(); },
       "Annotation owned library facts are stale or foreign"},
      {[](SourceOccurrence& o) {
         o.member_index = 1;  // resolves to no entry: flag 2, no facts
         o.flag = 2;
         o.library_facts.reset();
       },
       "ok"},
  };
  for (const auto& c : cases) {
    SourceOccurrence occurrence = resistor();
    c.change(occurrence);
    EXPECT_EQ(check({std::nullopt, {occurrence}}), c.message);
  }

  Context zero = context;
  zero.occurrences.push_back({0, {"X", "/"}});
  EXPECT_EQ(verify_annotation_source_context(
                zero, std::vector<Member>{{std::nullopt, {{0, {"X", "/"}, "", "", 0, 0, {}}}}})
                .value_or("ok"),
            "Annotation Source occurrence does not resolve");
  Context no_definition = context;
  no_definition.definitions.erase("Device:R");
  EXPECT_EQ(verify_annotation_source_context(no_definition,
                                             std::vector<Member>{{std::nullopt, {resistor()}}})
                .value_or("ok"),
            "Annotation Source definition does not resolve");
  EXPECT_EQ(check({Footprint{"R1", 1.6}, {resistor()}}),
            "Annotation assembly footprint belongs to a different captured context");
  Context nan = context;
  nan.footprints = {{"R1", std::nan("")}};
  EXPECT_EQ(verify_annotation_source_context(
                nan, std::vector<Member>{{Footprint{"R1", std::nan("")}, {}}})
                .value_or("ok"),
            "Annotation assembly footprint belongs to a different captured context");
}

}  // namespace
}  // namespace kicad
