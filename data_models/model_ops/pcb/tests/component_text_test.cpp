#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_models/model_ops/pcb/authoring/component_text.hpp"
#include "data_models/model_ops/pcb/authoring/components.hpp"
#include "data_models/model_ops/pcb/tests/board_fixture.hpp"

// The value a footprint text's binding shows on one component, and the realization of that text
// for the component.
namespace pcb::authoring {
namespace {

using testing_board::Board;
using testing_board::make_board;

PcbTextBinding source(std::string expression, std::string system = "kicad") {
  return PcbSourceSpecialBinding{.expression = std::move(expression),
                                 .source_system = std::move(system)};
}

std::string shown(const text_binding::ComponentTextContext& component,
                  const PcbTextBinding& binding) {
  auto value = text_binding::effective_component_text(component, binding);
  return value ? "=" + *value : value.error().to_string();
}

TEST(ComponentTextValue, BindingsResolveOnTheComponent) {
  const std::vector<PcbParameter> parameters = {
      {.key = "MPN", .value = base::JsonValue::string("RC0603")},
      {.key = "flag", .value = base::JsonValue::boolean(true)},
      {.key = "tol", .value = base::JsonValue::number_text("1.50")},
      {.key = "none", .value = base::JsonValue()},
      {.key = "twice", .value = base::JsonValue::string("a")},
      {.key = "twice", .value = base::JsonValue::string("b")},
  };
  const text_binding::ComponentTextContext component{
      .refdes = "", .value = "10k", .parameters = parameters};
  struct Case {
    PcbTextBinding binding;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {source("${VALUE}"), "=10k"},
      {source("%V"), "=10k"},
      {source("%R"), "="},  // an empty designator is a value
      {source("${VALUE} "),
       "component source text requires a known whole-field alias and present value"},
      {source("x${REFERENCE}"),
       "component source text requires a known whole-field alias and present value"},
      {source("${VALUE}", "altium"),
       "component source text requires a known whole-field alias and present value"},
      {PcbLocalFieldBinding{.field = PcbLocalFieldKind::value}, "=10k"},
      {PcbLocalFieldBinding{.field = PcbLocalFieldKind::comment},
       "component text realization field is absent"},
      {PcbLocalParameterBinding{.parameter_key = "MPN"}, "=RC0603"},
      {PcbLocalParameterBinding{.parameter_key = "mpn"},
       "component text realization parameter is absent"},
      {PcbLocalParameterBinding{.parameter_key = "flag"}, "=true"},
      {PcbLocalParameterBinding{.parameter_key = "tol"}, "=1.50"},
      {PcbLocalParameterBinding{.parameter_key = "none"},
       "component text realization parameter is not scalar text"},
      {PcbLocalParameterBinding{.parameter_key = "twice"},
       "component text realization parameter is ambiguous"},
      {PcbUserTextBinding{.value = "x"},
       "component text realization requires a local field or parameter binding"},
      {PcbValueBinding{}, "component text realization requires a local field or parameter binding"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(component, c.binding), c.expected);
  // A source value alias with an absent value does not resolve either.
  EXPECT_EQ(shown({}, source("${VALUE}")),
            "component source text requires a known whole-field alias and present value");
}

struct ComponentText : testing::Test {
  Board board;
  UuidV7 definition{};
  UuidV7 component{};
  UuidV7 text{};

  void SetUp() override {
    make_board(board, 2);
    definition = board.allocator.next();
    text = board.allocator.next();
    PcbFootprintDefinition footprint{.id = definition};
    PcbLocalText local{.binding = source("${VALUE}"),
                       .id = text,
                       .layer_key = *PcbLayerKey::check_pattern("silkscreen.top")};
    gfx::GfxFontTrueType font;
    font.family = "Arial";
    local.style.font = font;
    footprint.text.emplace().push_back(std::move(local));
    ASSERT_TRUE(register_footprint_definition(board.b(), std::move(footprint)));
    component = *register_component(board.b(), ComponentRegistration{.footprint_ref = definition});
    (*board.b().board.components)[0].value = "10k";
  }

  std::string realize(std::string gen_key, std::optional<std::string> presented,
                      std::optional<UuidV7> owner = std::nullopt) {
    TextRealizationRequest request;
    request.gen_key = std::move(gen_key);
    request.fragments = {
        {.geometry = geom::GeomArea2D(geom::GeomDisk2D{.center = {0, 0}, .radius = 5})}};
    request.presented_text = std::move(presented);
    auto added = add_component_text_realization(board.b(), component, owner.value_or(text),
                                                std::move(request));
    return added ? std::string("ok") : added.error().to_string();
  }
};

TEST_F(ComponentText, RealizationsMatchTheOccurrenceValueOncePerGenerator) {
  EXPECT_EQ(realize("g", std::nullopt), "component text realization requires presented_text");
  EXPECT_EQ(realize("g", "10K"),
            "component text realization does not match the effective occurrence value");
  EXPECT_EQ(realize("  ", "10k"), "text realization requires a generator identity");
  const UuidV7 stranger = board.allocator.next();
  EXPECT_EQ(realize("g", "10k", stranger),
            "component text realization owner does not resolve in its footprint");
  EXPECT_FALSE(board.b().board.components->front().occurrence_realizations);

  EXPECT_EQ(realize(" kicad.render_cache_text ", "10k"), "ok");
  EXPECT_EQ(realize(" kicad.render_cache_text ", "10k"),
            "component text already has a realization from this generator");
  EXPECT_EQ(realize("other", "10k"), "ok");
  const PcbComponent& placed = board.b().board.components->front();
  ASSERT_EQ(placed.occurrence_realizations->size(), 2u);
  const PcbLocalRealization& first = placed.occurrence_realizations->front();
  EXPECT_EQ(first.gen_key, " kicad.render_cache_text ");
  EXPECT_EQ(first.input_refs, (std::vector<UuidV7>{text}));
  EXPECT_EQ(first.presented_text, "10k");
  ASSERT_TRUE(first.input_fingerprint);
  EXPECT_TRUE(first.input_fingerprint->text().starts_with("sha256:"));
  // A graphic fragment in the footprint frame on the text's layer key.
  const auto& fragment = std::get<PcbLocalGraphicAreaFragment>(first.geom->front());
  EXPECT_EQ(fragment.layer_key.text(), "silkscreen.top");
  EXPECT_EQ(fragment.coord_frame, PcbRealizationFrame::footprint);
}

TEST_F(ComponentText, OwnersMustBeRegistered) {
  const UuidV7 stranger = board.allocator.next();
  component = stranger;
  EXPECT_EQ(realize("g", "10k"),
            "component " + stranger.format_lower_hyphenated() + " is not registered on this board");
}

}  // namespace
}  // namespace pcb::authoring
