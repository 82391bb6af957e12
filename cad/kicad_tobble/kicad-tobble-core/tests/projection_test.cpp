#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kicad::sexpr {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
const ProjectionLimits kOpen{kMax, kMax, kMax, kMax};

std::vector<std::string> spans(std::string_view source, const FormSelector& selector,
                               const ProjectionLimits& limits = kOpen) {
  auto forms = project_forms(source, selector, limits);
  if (!forms) return {"error: " + forms.error().to_string()};
  std::vector<std::string> out;
  for (const auto& form : *forms) {
    out.emplace_back(source.substr(form.span.start, form.span.end - form.span.start));
  }
  return out;
}

using Texts = std::vector<std::string>;

FormSelector depths(std::optional<std::uint64_t> min, std::optional<std::uint64_t> max) {
  FormSelector selector;
  selector.min_depth = min;
  selector.max_depth = max;
  return selector;
}

FormSelector with_heads(std::set<std::string, std::less<>> heads) {
  FormSelector selector;
  selector.heads = std::move(heads);
  return selector;
}

TEST(Projection, SelectsByDepthWithPathsSpansAndLocations) {
  const std::string source = "(kicad_pcb (version 1) (net 0 x))";
  auto forms = project_forms(source, depths(0, 1), kOpen);
  ASSERT_TRUE(forms);
  ASSERT_EQ(forms->size(), 3u);
  const ProjectedForm& root = (*forms)[0];
  EXPECT_EQ(root.head, "kicad_pcb");
  EXPECT_EQ(root.path, Texts{"kicad_pcb"});
  EXPECT_EQ(root.depth, 0u);
  EXPECT_EQ(root.span, (ByteSpan{0, 33}));
  EXPECT_EQ(root.start, (SourceLocation{0, 1, 1}));
  EXPECT_EQ(root.end, (SourceLocation{33, 1, 34}));
  EXPECT_EQ((*forms)[1].span, (ByteSpan{11, 22}));
  EXPECT_EQ((*forms)[1].path, (Texts{"kicad_pcb", "version"}));
  EXPECT_EQ((*forms)[1].depth, 1u);
  EXPECT_EQ((*forms)[2].span, (ByteSpan{23, 32}));
  EXPECT_EQ((*forms)[2].path, (Texts{"kicad_pcb", "net"}));

  EXPECT_EQ(spans(source, depths(1, 1)), (Texts{"(version 1)", "(net 0 x)"}));
  EXPECT_EQ(spans(source, with_heads({"net"})), (Texts{"(net 0 x)"}));
}

TEST(Projection, EndLocationFollowsTheClosingParenthesisLine) {
  auto forms = project_forms("(a\n  (b\n  ))", depths(1, std::nullopt), kOpen);
  ASSERT_TRUE(forms);
  ASSERT_EQ(forms->size(), 1u);
  EXPECT_EQ((*forms)[0].start, (SourceLocation{5, 2, 3}));
  EXPECT_EQ((*forms)[0].end, (SourceLocation{11, 3, 4}));
}

TEST(Projection, PathsSelectOnlyAlongTheirBranch) {
  const std::string source =
      "(kicad_pcb (footprint (pad 1) (group (pad 2))) (pad 3) (gr (footprint (pad 4))))";
  FormSelector selector;
  selector.paths = std::set<std::vector<std::string>>{{"kicad_pcb", "footprint", "pad"}};
  EXPECT_EQ(spans(source, selector), (Texts{"(pad 1)"}));
}

TEST(Projection, HeadlessFormsAndQuotedHeads) {
  auto forms = project_forms("((x) y)", {}, kOpen);
  ASSERT_TRUE(forms);
  ASSERT_EQ(forms->size(), 2u);
  EXPECT_FALSE((*forms)[0].head);
  EXPECT_TRUE((*forms)[0].path.empty());
  EXPECT_EQ((*forms)[1].path, Texts{"x"});
  EXPECT_EQ(spans("((x) y)", with_heads({"x", "y"})), Texts{"(x)"});

  auto quoted = project_forms("(\"a b\" c (\"q\\\"\" (d)))", {}, kOpen);
  ASSERT_TRUE(quoted);
  EXPECT_EQ((*quoted)[0].head, "a b");
  EXPECT_EQ((*quoted)[1].head, "q\"");
  EXPECT_EQ((*quoted)[2].path, (Texts{"a b", "q\"", "d"}));
  EXPECT_EQ(spans("(a) (b)", {}), (Texts{"(a)", "(b)"}));
}

TEST(Projection, TeardropsBareFieldsDoNotCloseTheForm) {
  EXPECT_EQ(spans("(teardrops max_width 2) (enabled yes))", {}),
            (Texts{"(teardrops max_width 2) (enabled yes))", "(enabled yes)"}));
  EXPECT_EQ(spans("(pad (teardrops best_length_ratio 0.5) enabled))", depths(1, std::nullopt)),
            (Texts{"(teardrops best_length_ratio 0.5) enabled)"}));
}

struct ErrorCase {
  std::string source;
  FormSelector selector;
  ProjectionLimits limits;
  const char* message;
  SourceLocation at;
  std::optional<std::string> snippet;
  std::uint8_t stage;
  std::uint8_t kind;
};

TEST(Projection, RefusesMalformedTextAndBrokenLimits) {
  const ErrorCase cases[] = {
      {"(a)",
       depths(2, 1),
       kOpen,
       "Selector min_depth cannot exceed max_depth",
       {0, 1, 1},
       std::nullopt,
       1,
       12},
      {"(a \"",
       depths(2, 1),
       kOpen,
       "Selector min_depth cannot exceed max_depth",
       {0, 1, 1},
       std::nullopt,
       1,
       12},
      {"(a b)",
       {},
       {4, kMax, kMax, kMax},
       "Projection source exceeds max_source_bytes",
       {0, 1, 1},
       std::nullopt,
       1,
       9},
      {"(a (b (c)))",
       {},
       {kMax, 1, kMax, kMax},
       "Projection nesting exceeds max_depth",
       {6, 1, 7},
       std::nullopt,
       1,
       9},
      {"(a) b", {}, kOpen, "Missing initial opening parenthesis", {4, 1, 5}, "b", 1, 3},
      {"(a))", {}, kOpen, "Unbalanced closing parenthesis", {3, 1, 4}, std::nullopt, 1, 5},
      {"((a)", {}, kOpen, "Unbalanced opening parenthesis", {0, 1, 1}, std::nullopt, 1, 4},
      {"", {}, kOpen, "No or empty expression", {0, 1, 1}, std::nullopt, 1, 2},
      {"(a \"x)", {}, kOpen, "Unterminated delimited string", {3, 1, 4}, std::nullopt, 0, 1},
      {"(abc (x))",
       with_heads({"x"}),
       {kMax, kMax, kMax, 2},
       "Projection form head exceeds max_head_bytes",
       {1, 1, 2},
       std::nullopt,
       1,
       9},
      {"(a (b) (c))",
       {},
       {kMax, kMax, 2, kMax},
       "Projection selection exceeds max_selected_forms",
       {10, 1, 11},
       std::nullopt,
       1,
       9},
      {"(a \xc3)", {}, kOpen, "Source text is not valid UTF-8", {3, 1, 4}, std::nullopt, 0, 7},
  };
  for (const auto& c : cases) {
    auto forms = project_forms(c.source, c.selector, c.limits);
    ASSERT_FALSE(forms) << c.source;
    EXPECT_EQ(forms.error().message, c.message) << c.source;
    EXPECT_EQ(forms.error().location, c.at) << c.source;
    EXPECT_EQ(forms.error().snippet, c.snippet) << c.source;
    EXPECT_EQ(forms.error().stage, c.stage) << c.source;
    EXPECT_EQ(forms.error().kind, c.kind) << c.source;
  }
}

TEST(Projection, LimitsEqualToTheCountAreAccepted) {
  EXPECT_EQ(spans("(a (b) (c))", {}, {11, 1, 3, 1}).size(), 3u);
}

TEST(Projection, CheckFormSpanRefusesASpanFromAnotherText) {
  const std::string source = "(kicad_pcb (net 0 \"\u00e9\"))";
  auto forms = project_forms(source, depths(1, std::nullopt), kOpen);
  ASSERT_TRUE(forms);
  auto text = check_form_span((*forms)[0], source);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "(net 0 \"\u00e9\")");
  auto shorter = check_form_span((*forms)[0], "(kicad_pcb)");
  ASSERT_FALSE(shorter);
  EXPECT_EQ(shorter.error().message, "Form span is not a valid range for this source");
  EXPECT_EQ(shorter.error().location, (*forms)[0].start);
  EXPECT_EQ(shorter.error().kind, 13);
  ProjectedForm inside_char = (*forms)[0];
  inside_char.span.end = source.find("\u00e9") + 1;
  EXPECT_FALSE(check_form_span(inside_char, source));
}

}  // namespace
}  // namespace kicad::sexpr
