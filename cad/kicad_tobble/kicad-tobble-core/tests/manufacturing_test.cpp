#include <gtest/gtest.h>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/bounded_json.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/manufacturing/observation.hpp"

namespace kicad {
namespace {

const ManufacturingObservationBudgets kBudgets{};

ManufacturingObservationSet observe(std::string_view source, bool job,
                                    ManufacturingObservationBudgets budgets = kBudgets) {
  auto set = read_manufacturing_observations(source, job, budgets);
  EXPECT_TRUE(set) << set.error();
  return set ? std::move(*set) : ManufacturingObservationSet{};
}

std::vector<std::string> messages(const ManufacturingObservationSet& set) {
  std::vector<std::string> out;
  for (const auto& issue : set.issues) out.push_back(issue.message);
  return out;
}

using Texts = std::vector<std::string>;

TEST(ManufacturingObservations, BudgetsSizeDigestAndEncoding) {
  EXPECT_TRUE(read_manufacturing_observations("", false, kBudgets));
  for (int field = 0; field < 5; ++field) {
    for (const bool above : {false, true}) {
      ManufacturingObservationBudgets budgets;
      std::uint64_t* values[] = {&budgets.max_source_bytes, &budgets.max_records,
                                 &budgets.max_string_bytes, &budgets.max_commands,
                                 &budgets.max_json_nodes};
      *values[field] = above ? *values[field] + 1 : 0;
      EXPECT_EQ(read_manufacturing_observations("", false, budgets).error(),
                "Manufacturing observation budgets must be positive and within the hard ceilings");
    }
  }
  ManufacturingObservationBudgets small;
  small.max_source_bytes = 3;
  EXPECT_TRUE(read_manufacturing_observations("D1*", false, small));
  EXPECT_EQ(read_manufacturing_observations("D10*", false, small).error(),
            "Manufacturing observation source exceeds its byte budget");

  const auto empty = observe("", false);
  EXPECT_EQ(empty.source_sha256, base::sha256_hex(""));
  EXPECT_EQ(empty.groups.size(), 1u);

  const std::string bad = "G04 x*\xC3";
  const auto not_utf8 = observe(bad, false);
  EXPECT_TRUE(not_utf8.groups.empty());
  ASSERT_EQ(not_utf8.issues.size(), 1u);
  EXPECT_EQ(not_utf8.issues[0].message,
            "Source is not UTF-8: incomplete utf-8 byte sequence from index 6");
  EXPECT_EQ(not_utf8.issues[0].span, (ByteRange{0, bad.size()}));
  EXPECT_EQ(not_utf8.source_sha256, base::sha256_hex(bad));
}

TEST(ManufacturingObservations, InterpretsFileFunctionsAndPolarity) {
  const auto meaning = [](std::string_view key, std::string_view value,
                          ManufacturingAttributeOrigin origin =
                              ManufacturingAttributeOrigin::ParameterBlock) {
    return new_manufacturing_attribute(key, value, {}, origin, true).meaning;
  };
  const ManufacturingAttributeMeaning raw = UninterpretedMeaning{};
  EXPECT_EQ(meaning("FileFunction", "Copper,L1,Top"),
            ManufacturingAttributeMeaning(CopperLayerMeaning{1, CopperSide::Top}));
  EXPECT_EQ(meaning("FileFunction", "Copper,L2,Inr,Plane"),
            ManufacturingAttributeMeaning(CopperLayerMeaning{2, CopperSide::Inr}));
  for (const char* value :
       {"Copper,L0,Top", "Copper,L+1,Top", "Copper,1,Top", "Copper,L1,top", "Copper,L1,Top,Power",
        "Copper, L1,Top", "Copper,L4294967296,Top", "NonPlated,1,4,Blind", "Plated,4,1,PTH",
        "Plated,0,4,PTH", "Plated,1,4,PTH,Slot", "Plated,1,4,PTH,Drill,Extra", "XPlated,1,2,XTH"}) {
    EXPECT_EQ(meaning("FileFunction", value), raw) << value;
  }
  EXPECT_EQ(meaning("FileFunction", "Plated,1,4,PTH"),
            ManufacturingAttributeMeaning(DrillSpanMeaning{"Plated", 1, 4, "PTH", std::nullopt}));
  EXPECT_EQ(meaning("FileFunction", "Plated,1,4,PTH,Drill"),
            ManufacturingAttributeMeaning(DrillSpanMeaning{"Plated", 1, 4, "PTH", "Drill"}));
  EXPECT_EQ(meaning("FileFunction", "NonPlated,1,4,NPTH,Rout"),
            ManufacturingAttributeMeaning(DrillSpanMeaning{"NonPlated", 1, 4, "NPTH", "Rout"}));
  EXPECT_EQ(meaning("FileFunction", "Plated,2,2,Blind"),
            ManufacturingAttributeMeaning(DrillSpanMeaning{"Plated", 2, 2, "Blind", std::nullopt}));
  EXPECT_EQ(meaning("FileFunction", "XPlated,1,2,XTH", ManufacturingAttributeOrigin::JobFile),
            ManufacturingAttributeMeaning(DrillSpanMeaning{"XPlated", 1, 2, "XTH", std::nullopt}));
  EXPECT_EQ(meaning("FilePolarity", "Negative"),
            ManufacturingAttributeMeaning(PolarityMeaning{true}));
  EXPECT_EQ(meaning("FilePolarity", "positive"), raw);
  const auto uninterpretable = new_manufacturing_attribute(
      "FileFunction", "Copper,L1,Top", {}, ManufacturingAttributeOrigin::ParameterBlock, false);
  EXPECT_EQ(uninterpretable.meaning, raw);
  EXPECT_FALSE(uninterpretable.authoritative);
}

TEST(GerberHeader, InterpretsHeaderAttributesOfBothForms) {
  const std::string header =
      "%FSLAX46Y46*%\n%MOMM*%\n%TF.FileFunction,Copper,L1,Top*%\n%TF.FilePolarity,Positive*%\n"
      "G04 comment*\n%ADD10C,0.1*%\n%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%\nD10*\nX0Y0D02*\nM02*\n";
  const auto set = observe(header, false);
  EXPECT_TRUE(set.issues.empty()) << messages(set).at(0);
  ASSERT_EQ(set.groups.size(), 1u);
  const auto& group = set.groups[0];
  ASSERT_EQ(group.attributes.size(), 2u);
  EXPECT_EQ(group.attributes[0].meaning,
            ManufacturingAttributeMeaning(CopperLayerMeaning{1, CopperSide::Top}));
  EXPECT_TRUE(group.attributes[0].authoritative);
  EXPECT_TRUE(group.attributes[1].authoritative);
  EXPECT_EQ(group.attributes[0].span.start, header.find("TF.FileFunction"));
  EXPECT_EQ(group.span, (ByteRange{0, header.size()}));

  const auto comments = observe(
      "G04 #@! TF.FileFunction,Copper,L1,Top*\nG04 #@! TF.FilePolarity,Positive*\nD10*\n", false);
  EXPECT_TRUE(comments.issues.empty());
  ASSERT_EQ(comments.groups[0].attributes.size(), 2u);
  EXPECT_EQ(comments.groups[0].attributes[0].origin,
            ManufacturingAttributeOrigin::AttributeComment);
  EXPECT_TRUE(comments.groups[0].attributes[1].authoritative);
}

TEST(GerberHeader, UnicodeWhiteSpaceBetweenAndAfterCommandsIsSkipped) {
  // No-break and ideographic spaces separate commands like ASCII white space, also at the end.
  const auto set = observe(
      "\xC2\xA0%TF.FileFunction,Copper,L2,Bot*%\xE3\x80\x80\nD10*\n M02*\n\xC2\xA0  \xE3\x80\x80\n",
      false);
  EXPECT_TRUE(set.issues.empty()) << messages(set).at(0);
  ASSERT_EQ(set.groups.size(), 1u);
  ASSERT_EQ(set.groups[0].attributes.size(), 1u);
  EXPECT_TRUE(set.groups[0].attributes[0].authoritative);
}

TEST(GerberHeader, LateMixedDuplicateAndMalformedDeclarations) {
  struct Case {
    const char* text;
    Texts issues;
    std::size_t attributes;
    bool interpreted;
  };
  const Case cases[] = {
      {"%LPD*%\n%TF.FileFunction,Copper,L1,Top*%\n%TF.FilePolarity,Positive*%\n",
       {"Manufacturing attribute is outside the declared header",
        "Manufacturing attribute is outside the declared header"},
       2,
       false},
      {"G54D10*\n",
       {"Unsupported standard header command; later declarations remain raw-only"},
       0,
       false},
      {"G75*\nG01*\n", {}, 0, false},
      {"%TF.FileFunction,Copper,L1,Top*TF.FilePolarity,Positive*%",
       {"Mixed parameter commands are outside the qualified singleton attribute context",
        "Manufacturing attribute is outside the declared header",
        "Manufacturing attribute is outside the declared header"},
       2,
       false},
      {"%TF.FileFunction,Copper,L1,Top*%%TF.FileFunction,Copper,L2,Bot*%",
       {"Duplicate manufacturing attribute retained without first/last-wins authority"},
       2,
       true},
      {"%TF.FileFunction*%", {"Manufacturing attribute has no value"}, 0, false},
      {"%TF.FileFunction,*%", {}, 1, true},
      {"%TF.Part,Single*%%TF.GenerationSoftware,KiCad*%%TF.FilePolarity,Positive*%", {}, 1, true},
      {"G04 x*\nD10", {"Unclosed Gerber command"}, 0, false},
      {"%", {"Unclosed Gerber parameter block"}, 0, false},
      {"%FSLAX46Y46%", {"Gerber parameter block has no complete command terminator"}, 0, false},
  };
  for (const auto& c : cases) {
    const auto set = observe(c.text, false);
    EXPECT_EQ(messages(set), c.issues) << c.text;
    ASSERT_EQ(set.groups.size(), 1u);
    ASSERT_EQ(set.groups[0].attributes.size(), c.attributes) << c.text;
    for (const auto& attribute : set.groups[0].attributes) {
      EXPECT_EQ(!std::holds_alternative<UninterpretedMeaning>(attribute.meaning) ||
                    attribute.value.empty(),
                c.interpreted || attribute.value.empty())
          << c.text;
      EXPECT_EQ(attribute.authoritative, c.issues.empty() && c.interpreted) << c.text;
    }
  }
}

TEST(GerberHeader, CommandAndIssueBudgets) {
  ManufacturingObservationBudgets three;
  three.max_commands = 3;
  const auto counted = observe("G04 a*G04 b*G04 c*G04 d*G04 e*", false, three);
  EXPECT_EQ(messages(counted), Texts{"Gerber command count exceeds its observation budget"});
  EXPECT_EQ(counted.issues[0].span, (ByteRange{18, 24}));
  EXPECT_EQ(counted.groups.size(), 1u);

  ManufacturingObservationBudgets one;
  one.max_records = 1;
  const auto capped =
      observe("%LPD*%%TF.FilePolarity,Positive*%%TF.FileFunction,Copper,L1,Top*%", false, one);
  EXPECT_EQ(capped.issues.size(), 1u);
  EXPECT_FALSE(capped.groups[0].authoritative);
  EXPECT_EQ(capped.groups[0].attributes.size(), 1u);
}

TEST(GerberJob, ReadsRowsWithTheirPathsAndDeclarations) {
  const std::string job =
      R"({"Header":{},"FilesAttributes":[)"
      R"({"Path":"a-F_Cu.gbr","FileFunction":"Copper,L1,Top","FilePolarity":"Positive","MD5":"x"},)"
      R"({"Path":"b.gbr","FileFunction":"Copper,L2,Bot","FileFunction":"Copper,L3,Bot"},)"
      R"({"Path":"c.gbr","Path":"d.gbr","filefunction":"x"},)"
      R"({"FileFunction":"Legend,Top"},)"
      R"({"Path":"","FileFunction":5}]})";
  const auto set = observe(job, true);
  ASSERT_EQ(set.groups.size(), 5u);
  EXPECT_EQ(set.groups[0].path, "a-F_Cu.gbr");
  EXPECT_TRUE(set.groups[0].authoritative);
  ASSERT_EQ(set.groups[0].attributes.size(), 2u);
  EXPECT_TRUE(set.groups[0].attributes[0].authoritative);
  EXPECT_EQ(set.groups[0].attributes[0].origin, ManufacturingAttributeOrigin::JobFile);
  EXPECT_EQ(
      job.substr(set.groups[0].attributes[0].span.start,
                 set.groups[0].attributes[0].span.end - set.groups[0].attributes[0].span.start),
      "\"Copper,L1,Top\"");
  EXPECT_EQ(set.groups[1].attributes.size(), 2u);
  EXPECT_FALSE(set.groups[1].authoritative);
  EXPECT_FALSE(set.groups[1].attributes[0].authoritative);
  EXPECT_EQ(set.groups[1].attributes[0].meaning,
            ManufacturingAttributeMeaning(CopperLayerMeaning{2, CopperSide::Bot}));
  EXPECT_EQ(set.groups[2].path, "c.gbr");
  EXPECT_FALSE(set.groups[3].authoritative);
  const Texts expected = {
      "Duplicate Gerber job FileFunction retained without first/last-wins authority",
      "Duplicate Gerber job Path retained without first/last-wins authority",
      "Gerber job row requires an explicit nonempty Path",
      "Gerber job FileFunction: expected a JSON string: invalid type: expected a JSON string",
      "Gerber job row requires an explicit nonempty Path",
  };
  EXPECT_EQ(messages(set), expected);
}

TEST(GerberJob, WholeFileProblemsAndBudgets) {
  const auto no_rows = observe("{}", true);
  EXPECT_EQ(messages(no_rows), Texts{"Gerber job has no FilesAttributes declaration"});
  EXPECT_TRUE(observe(R"({"FilesAttributes":[]})", true).issues.empty());

  const auto twice = observe(
      R"({"FilesAttributes":[{"Path":"a"}],"FilesAttributes":[{"Path":"b"},{"Path":"a"}]})", true);
  EXPECT_EQ(messages(twice),
            (Texts{"Duplicate FilesAttributes groups retained without an authoritative join",
                   "Duplicate Gerber job Path \"a\" has no unique association",
                   "Duplicate Gerber job Path \"a\" has no unique association"}));
  for (const auto& group : twice.groups) EXPECT_FALSE(group.authoritative);

  ManufacturingObservationBudgets two;
  two.max_records = 2;
  const auto capped =
      observe(R"({"FilesAttributes":[{"Path":"a"},{"Path":"b"},{"Path":"c"}]})", true, two);
  EXPECT_EQ(messages(capped), Texts{"Gerber job records exceed their observation budget"});
  EXPECT_EQ(capped.groups.size(), 2u);

  const std::string value(4094, 'x');
  const auto fits =
      observe(R"({"FilesAttributes":[{"Path":"a","FileFunction":")" + value + "\"}]}", true);
  EXPECT_TRUE(fits.issues.empty());
  const auto too_long =
      observe(R"({"FilesAttributes":[{"Path":"a","FileFunction":")" + value + "x\"}]}", true);
  EXPECT_EQ(messages(too_long),
            Texts{"Gerber job FileFunction: declaration exceeds its raw string budget"});

  const std::string deep = "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}";
  const auto too_deep = observe(deep, true);
  EXPECT_EQ(messages(too_deep),
            Texts{"Gerber job JSON budget: project JSON depth exceed configured limit"});
  EXPECT_TRUE(too_deep.groups.empty());
  const auto broken = observe("{", true);
  ASSERT_EQ(broken.issues.size(), 1u);
  EXPECT_TRUE(broken.issues[0].message.starts_with("Invalid Gerber job object: "));
  const auto bad_array = observe(R"({"FilesAttributes":{}})", true);
  ASSERT_EQ(bad_array.issues.size(), 1u);
  EXPECT_TRUE(bad_array.issues[0].message.starts_with("Invalid FilesAttributes array: "));
}

TEST(FileFunctionAgreement, ComparesJobAndGerberDeclarations) {
  const auto job = [](std::string_view value, bool authoritative = true) {
    auto a = new_manufacturing_attribute("FileFunction", value, {},
                                         ManufacturingAttributeOrigin::JobFile, true);
    a.authoritative = authoritative;
    return a;
  };
  const auto gerber = [](std::string_view value) {
    return new_manufacturing_attribute("FileFunction", value, {},
                                       ManufacturingAttributeOrigin::ParameterBlock, true);
  };
  using A = FileFunctionAgreement;
  struct Case {
    const char* job;
    const char* gerber;
    A expected;
  };
  const Case cases[] = {
      {"Copper,L1,Top", "Copper,L1,Top", A::Identical},
      {"Copper,L1,Top", "Copper,L2,Top", A::Conflicting},
      {"Profile", "Profile,NP", A::Equivalent},
      {"Profile", "Profile,P", A::Equivalent},
      {"Profile,NP", "Profile", A::Conflicting},
      {"SolderMask,Top", "Soldermask,Top", A::Equivalent},
      {"SolderMask,Top", "Soldermask,Bot", A::Conflicting},
      {"SolderPaste,Bot", "Paste,Bot", A::Equivalent},
      {"Paste,Bot", "SolderPaste,Bot", A::Conflicting},
      {"Legend,Top", "Legend,Top", A::Identical},
      {"Legend,Top", "Legend,Bot", A::Conflicting},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(job(c.job).file_function_agreement(gerber(c.gerber)), c.expected)
        << c.job << " / " << c.gerber;
  }
  EXPECT_EQ(gerber("Legend,Top").file_function_agreement(gerber("Legend,Top")), A::NotComparable);
  EXPECT_EQ(job("Legend,Top").file_function_agreement(job("Legend,Top")), A::NotComparable);
  EXPECT_EQ(job("Legend,Top", false).file_function_agreement(gerber("Legend,Top")),
            A::NotComparable);
  auto polarity = job("Positive");
  polarity.key = "FilePolarity";
  EXPECT_EQ(polarity.file_function_agreement(gerber("Positive")), A::NotComparable);
}

TEST(BoundedJson, KeepsRepeatedMembersWithRawTexts) {
  auto members = read_bounded_json_object(R"( {"a" : [1, {"b":"}"}], "a":"x\"y", "c":null} )");
  ASSERT_TRUE(members) << members.error();
  ASSERT_EQ(members->size(), 3u);
  EXPECT_EQ((*members)[0].raw, R"([1, {"b":"}"}])");
  EXPECT_EQ((*members)[1].key, "a");
  EXPECT_EQ((*members)[1].raw, R"("x\"y")");
  EXPECT_EQ(read_json_string((*members)[1].raw).value(), "x\"y");
  EXPECT_EQ((*members)[2].raw, "null");
  EXPECT_FALSE(read_bounded_json_object("{} x"));
  std::string many = "[";
  for (int i = 0; i < 8193; ++i) many += i ? ",0" : "0";
  many += "]";
  EXPECT_EQ(read_bounded_json_array(many).error(), "JSON array exceeds its record budget");
}

}  // namespace
}  // namespace kicad
