#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"
#include "data_models/transforms/importers/kicad/pcb/footprint_text.hpp"

// Footprint texts authored as literal text, on hand-made text forms: the glyphs they get (their
// own render cache, Newstroke, or none with a reason), and where the text is placed.
namespace kicad_import::footprint_text {
namespace {

kicad::pcb_file::TypedFootprintText form(std::string value) {
  kicad::pcb_file::TypedFootprintText f;
  f.name = "user";
  f.value = std::move(value);
  f.placement = {.x = 1, .y = 2, .angle = 0, .unlocked = false};
  f.layer = "F.SilkS";
  f.effects.font.thickness = 0.15;
  return f;
}

const graphics::LocalLayerMap& layers() {
  static const graphics::LocalLayerMap map = {{"F.SilkS", "silkscreen.top"},
                                              {"B.SilkS", "silkscreen.bottom"}};
  return map;
}

struct Realized {
  std::string error;  // "ok" or the error
  RealizedText result;
  pcb::PcbFootprintDefinition definition;
};

Realized realize(const kicad::pcb_file::TypedFootprintText& f, std::string_view source = "",
                 std::optional<FootprintPlacement> placement = std::nullopt, bool mirror = false) {
  pcb::authoring::UuidV7Allocator allocator;
  pcb::authoring::PcbFootprintBuilder builder(pcb::PcbFootprintDefinition{.id = allocator.next()},
                                              allocator);
  Realized out;
  auto result = realize_footprint_text(builder, f, pcb::PcbUserTextBinding{f.value}, source,
                                       placement, mirror, layers());
  out.error = result ? "ok" : result.error().to_string();
  if (result) out.result = std::move(*result);
  out.definition = std::move(builder.definition);
  return out;
}

const pcb::PcbLocalText& only_text(const Realized& r) { return r.definition.text->front(); }

TEST(FootprintTextRealization, GlyphsOrTheReasonThereAreNone) {
  struct Case {
    const char* name;
    kicad::pcb_file::TypedFootprintText form;
    bool realized;
    std::optional<std::string> reason;
  };
  kicad::pcb_file::TypedFootprintText hidden = form("AB");
  hidden.hide = true;
  kicad::pcb_file::TypedFootprintText effects_hidden = form("AB");
  effects_hidden.effects.hide = true;
  kicad::pcb_file::TypedFootprintText arial = form("AB");
  arial.effects.font.face = "Arial";
  kicad::pcb_file::TypedFootprintText lines = form("A\nB");
  lines.effects.font.face = "KiCad Font";
  kicad::pcb_file::TypedFootprintText knockout = form("AB");
  knockout.knockout = true;
  const std::vector<Case> cases = {
      {"one line in the stroke font", form("AB"), true, std::nullopt},
      {"hidden", hidden, false, std::nullopt},
      {"hidden by its effects", effects_hidden, false, std::nullopt},
      {"legacy field codes", form("%R-%V"), false,
       "unresolved legacy %R/%V source expression; no literal glyphs generated"},
      {"a text variable", form("${REFERENCE}"), false,
       "unresolved expression or unqualified knockout; no text is invented"},
      {"knockout", knockout, false,
       "unresolved expression or unqualified knockout; no text is invented"},
      {"empty", form(""), false, "empty authored text has no drawable realization"},
      {"a named font", arial, false, "named-font/multiline text needs its source realization"},
      {"two lines", lines, false, "named-font/multiline text needs its source realization"},
  };
  for (const Case& c : cases) {
    const Realized r = realize(c.form);
    ASSERT_EQ(r.error, "ok") << c.name;
    ASSERT_EQ(r.definition.text->size(), 1u) << c.name;
    EXPECT_EQ(r.result.reason, c.reason) << c.name;
    EXPECT_EQ(r.result.fragments > 0, c.realized) << c.name;
    EXPECT_EQ(r.definition.realizations.has_value(), c.realized) << c.name;
    const bool visible = !c.form.hide && !c.form.effects.hide;
    EXPECT_EQ(only_text(r).visible, visible ? std::nullopt : std::optional(false)) << c.name;
    if (!c.realized) continue;
    // Every stroke is valid geometry under the kernel's exact checks, and the realization carries
    // its input receipt.
    const pcb::PcbLocalRealization& realization = r.definition.realizations->front();
    EXPECT_EQ(realization.gen_key, "kicad.stroke_text");
    ASSERT_TRUE(realization.input_fingerprint) << c.name;
    EXPECT_TRUE(realization.input_fingerprint->text().starts_with("sha256:"));
    ASSERT_TRUE(realization.geom);
    for (const pcb::PcbLocalRealizationFragment& fragment : *realization.geom) {
      std::visit(
          [&](const auto& f) {
            const base::Status valid = geom::semantic::validate_geometry(geom::GeomValue(f.geom));
            EXPECT_TRUE(valid) << c.name << ": " << valid.error();
          },
          fragment.as_variant());
    }
  }
}

TEST(FootprintTextRealization, PlacementAnchorAndMirror) {
  struct Case {
    const char* name;
    double angle;
    bool unlocked;
    std::vector<std::string> justify;
    bool mirror;
    double footprint_angle;
    std::int64_t origin_x;
    double rot_deg;
    pcb::PcbTextFrameAnchor anchor;
    bool mirrored;
  };
  using enum pcb::PcbTextFrameAnchor;
  const std::vector<Case> cases = {
      {"front, no rotation", 0, false, {}, false, 0, 1'000'000, 0, centerCenter, false},
      {"180 on a footprint turned 90 reads as 0",
       180,
       false,
       {},
       false,
       90,
       1'000'000,
       -90,
       centerCenter,
       false},
      {"unlocked keeps 180", 180, true, {}, false, 90, 1'000'000, 90, centerCenter, false},
      {"bottom right", 0, false, {"right", "bottom"}, false, 0, 1'000'000, 0, bottomRight, false},
      {"back side", 30, false, {}, true, 0, -1'000'000, -30, centerCenter, true},
      {"back side with the mirror token",
       30,
       false,
       {"mirror"},
       true,
       0,
       -1'000'000,
       -30,
       centerCenter,
       false},
  };
  for (const Case& c : cases) {
    kicad::pcb_file::TypedFootprintText f = form("A");
    f.placement.angle = c.angle;
    f.placement.unlocked = c.unlocked;
    f.effects.justify = c.justify;
    if (c.mirror) f.layer = "B.SilkS";
    const Realized r =
        realize(f, "", FootprintPlacement{.x = 0, .y = 0, .angle = c.footprint_angle}, c.mirror);
    ASSERT_EQ(r.error, "ok") << c.name;
    const pcb::PcbPlacement2D& placement = only_text(r).placement;
    EXPECT_EQ(placement.origin.x, c.origin_x) << c.name;
    EXPECT_EQ(placement.origin.y, -2'000'000) << c.name;
    EXPECT_EQ(placement.rot_deg, c.rot_deg) << c.name;
    EXPECT_EQ(placement.anchor, c.anchor) << c.name;
    EXPECT_EQ(placement.mirrored, c.mirrored) << c.name;
    // A back-side text on B.SilkS is on the definition's front silkscreen, as the footprint is
    // defined front side up.
    EXPECT_EQ(only_text(r).layer_key.text(), "silkscreen.top") << c.name;
  }
}

// A source holding one render cache form, and the text form pointing at it.
struct Cached {
  std::string source;
  kicad::pcb_file::TypedFootprintText form;
};

Cached cached(const std::string& cache_text, double cache_angle, const std::string& form_text,
              double form_angle) {
  Cached c;
  c.source = "(render_cache \"" + cache_text + "\" " + std::to_string(cache_angle) +
             " (polygon (pts (xy 10 6) (xy 11 6) (xy 11 7) (xy 10 7))))";
  c.form = form(form_text);
  c.form.placement.angle = form_angle;
  c.form.render_cache_span = kicad::sexpr::ByteSpan{0, c.source.size()};
  return c;
}

TEST(FootprintTextRealization, RenderCachesStandOnlyForTheirOwnText) {
  const FootprintPlacement placement{.x = 10, .y = 5, .angle = 90};
  struct Case {
    const char* name;
    Cached cached;
    std::string reason;  // empty: admitted
  };
  Cached outside = cached("AB", 0, "AB", 0);
  outside.form.render_cache_span = kicad::sexpr::ByteSpan{0, outside.source.size() + 1};
  const std::vector<Case> cases = {
      {"its own text and angle", cached("AB", 0, "AB", 0), ""},
      {"270 reads as 90", cached("AB", 90, "AB", 270), ""},
      {"another text", cached("AC", 0, "AB", 0),
       "authored text cache does not match literal source text/angle"},
      {"another angle", cached("AB", 180, "AB", 180),
       "authored text cache does not match literal source text/angle"},
      {"a range past the source", outside,
       "KiCad source read failed: owner render-cache range is outside its source at $"},
  };
  for (const Case& c : cases) {
    const Realized r = realize(c.cached.form, c.cached.source, placement);
    ASSERT_EQ(r.error, "ok") << c.name;
    EXPECT_EQ(r.result.reason.value_or(""), c.reason) << c.name;
    if (!c.reason.empty()) continue;
    const pcb::PcbLocalRealization& realization = r.definition.realizations->front();
    EXPECT_EQ(realization.gen_key, "kicad.render_cache_text") << c.name;
    EXPECT_EQ(realization.presented_text, "AB") << c.name;
    ASSERT_EQ(realization.geom->size(), 1u) << c.name;
  }

  // The cache point (10, 6) mm of a footprint at (10, 5) turned 90 is (-1, 0) mm in its frame;
  // the square spans x -1..-2 mm after the turn, Y up.
  auto admitted = admit_render_cache(
      cached("AB", 0, "AB", 0).form, cached("AB", 0, "AB", 0).source, placement, false,
      text::PlotterTextItem{.text = "AB", .size_x = 1'000'000, .size_y = 1'000'000});
  ASSERT_TRUE(admitted) << admitted.error().to_string();
  const auto& area = std::get<geom::GeomArea2D>(admitted->realization.fragments.front().geometry);
  EXPECT_TRUE(geom::semantic::validate_geometry(geom::GeomValue(area)));
  std::int64_t min_x = 0;
  std::int64_t max_x = -1'000'000'000;
  for (const auto& point : std::get<geom::GeomPlanarRegion>(area).outer.points) {
    min_x = std::min(min_x, point.x);
    max_x = std::max(max_x, point.x);
  }
  EXPECT_EQ(min_x, -2'000'000);
  EXPECT_EQ(max_x, -1'000'000);
}

TEST(AuthoredText, ClassificationAndFieldAliases) {
  struct Case {
    std::string text;
    bool expression;
    FieldAlias alias;
  };
  const std::vector<Case> cases = {
      {"%R", true, FieldAlias::Designator},  {"${REFERENCE}", true, FieldAlias::Designator},
      {"%V", true, FieldAlias::Value},       {"${VALUE}", true, FieldAlias::Value},
      {"${VALUE} ", true, FieldAlias::None}, {"R%R", true, FieldAlias::None},
      {"50%V", true, FieldAlias::None},      {"%r", false, FieldAlias::None},
      {"100%", false, FieldAlias::None},     {"%", false, FieldAlias::None},
      {"plain", false, FieldAlias::None},
  };
  for (const Case& c : cases) {
    const ClassifiedText classified = classify_authored_text(c.text);
    EXPECT_EQ(classified.expression, c.expression) << c.text;
    EXPECT_EQ(classified.alias, c.alias) << c.text;
    if (c.expression) {
      const auto* binding =
          std::get_if<pcb::PcbSourceSpecialBinding>(&classified.binding.as_variant());
      ASSERT_NE(binding, nullptr) << c.text;
      EXPECT_EQ(binding->expression, c.text);
      EXPECT_EQ(binding->source_system, "kicad");
    } else {
      const auto* binding = std::get_if<pcb::PcbUserTextBinding>(&classified.binding.as_variant());
      ASSERT_NE(binding, nullptr) << c.text;
      EXPECT_EQ(binding->value, c.text);
    }
  }
}

TEST(AuthoredText, RetentionNotesAndUserTextLimitations) {
  FootprintTextImportOutcome outcome;
  kicad::pcb_file::TypedFootprintText text = form("AB");
  text.span = {120, 180};
  text.footprint_index = 3;
  std::string long_reason;
  for (int i = 0; i < 1500; ++i) long_reason += "\xc3\xa9";  // é
  retain_authored_text_without_realization(outcome, text, "fp_text", 4, long_reason);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  const pcb::PcbImportDiagnostic& d = outcome.diagnostics.front();
  EXPECT_EQ(d.code, "KICAD_TEXT_REALIZATION_OMITTED");
  EXPECT_EQ(d.authored_locator, "fp_text:4");
  EXPECT_FALSE(d.source_uuid);
  EXPECT_EQ(d.layer, "F.SilkS");
  EXPECT_LE(d.message.size(), 2048u);
  EXPECT_GE(d.message.size(), 2047u);
  EXPECT_NE(static_cast<unsigned char>(d.message.back()), 0xc3u);  // never inside a character
  EXPECT_EQ(outcome.limitations.front(), "Footprint text at source byte 120: " + long_reason +
                                             "; authored text retained without realization.");
  EXPECT_EQ(outcome.limitation_count, 0u);

  text.uuid = "u-1";
  retain_authored_text_without_realization(outcome, text, "fp_text", 5, "why");
  EXPECT_EQ(outcome.diagnostics.back().source_uuid, "u-1");
  EXPECT_FALSE(outcome.diagnostics.back().authored_locator);
  text.uuid = "";
  retain_authored_text_without_realization(outcome, text, "fp_text", 6, "why");
  EXPECT_EQ(outcome.diagnostics.back().authored_locator, "fp_text:6");
  EXPECT_TRUE(outcome.diagnostics.back().validate());
  const std::size_t before = outcome.diagnostics.size();
  retain_authored_text_without_realization(outcome, form(""), "fp_text", 7, "why");
  EXPECT_EQ(outcome.diagnostics.size(), before);

  note_user_text_limitation(outcome, text, 2,
                            "cache is empty, non-local or not existing-file geometry");
  EXPECT_EQ(outcome.limitations.back(),
            "Footprint 3 user text 2: cache is empty, non-local or not existing-file geometry.");
  EXPECT_EQ(outcome.limitation_count, 1u);
}

TEST(FootprintProperties, BindingsByName) {
  struct Case {
    std::string name;
    std::string expected;  // "field <kind>", "parameter <key>" or the error
  };
  const std::vector<Case> cases = {
      {"Reference", "field designator"},
      {"Value", "field value"},
      {"Description", "field comment"},
      {"value", "parameter value"},
      {"MPN", "parameter MPN"},
      {"",
       "unsupported native KiCad mapping: graphical footprint property name cannot be retained "
       "as an unambiguous local parameter"},
      {"Part\nNo",
       "unsupported native KiCad mapping: graphical footprint property name cannot be "
       "retained as an unambiguous local parameter"},
  };
  for (const Case& c : cases) {
    kicad::pcb_file::TypedFootprintText f = form("x");
    f.name = c.name;
    auto binding = property_binding(f);
    std::string got;
    if (!binding) {
      got = binding.error().to_string();
    } else if (const auto* field = std::get_if<pcb::PcbLocalFieldBinding>(&binding->as_variant())) {
      got = field->field == pcb::PcbLocalFieldKind::designator ? "field designator"
            : field->field == pcb::PcbLocalFieldKind::value    ? "field value"
                                                               : "field comment";
    } else {
      got = "parameter " +
            std::get<pcb::PcbLocalParameterBinding>(binding->as_variant()).parameter_key;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(FootprintProperties, OwnRenderCacheAdmission) {
  const std::string source =
      "(render_cache \"R1\" 0 (polygon (pts (xy 10 6) (xy 11 6) (xy 11 7))))"
      "(render_cache \"R1\" 0 (polygon (pts (xy 10 6) (xy 11 6))))";
  const std::size_t first_end = source.find(")))") + 4;
  struct Case {
    const char* name;
    std::optional<kicad::sexpr::ByteSpan> span;
    std::string value;
    bool knockout;
    std::string expected;  // "ok" or the refusal
  };
  const std::vector<Case> cases = {
      {"its own text", kicad::sexpr::ByteSpan{0, first_end}, "R1", false, "ok"},
      {"no cache", std::nullopt, "R1", false,
       "unsupported native KiCad mapping: the source has no authoritative render cache"},
      {"knockout", kicad::sexpr::ByteSpan{0, first_end}, "R1", true,
       "unsupported native KiCad mapping: unplotted knockout geometry requires qualified "
       "background subtraction"},
      {"a stale text", kicad::sexpr::ByteSpan{0, first_end}, "R2", false,
       "unsupported native KiCad mapping: the source cache is stale or unresolved"},
      {"a contour of two points", kicad::sexpr::ByteSpan{first_end, source.size()}, "R1", false,
       "unsupported native KiCad mapping: the source cache has incomplete contours"},
      {"past the source", kicad::sexpr::ByteSpan{0, source.size() + 1}, "R1", false,
       "invalid native KiCad input: invalid footprint property cache: owner render-cache range is "
       "outside its source at $"},
  };
  for (const Case& c : cases) {
    kicad::pcb_file::TypedFootprintText f = form(c.value);
    f.name = "Reference";
    f.render_cache_span = c.span;
    f.knockout = c.knockout;
    auto item = property_plotter_text_item(f);
    ASSERT_TRUE(item) << c.name;
    const ImportStatus admitted = admit_property_source_cache(
        f, *item, FootprintPlacement{.x = 10, .y = 5, .angle = 90}, source);
    EXPECT_EQ(admitted ? "ok" : admitted.error().to_string(), c.expected) << c.name;
    EXPECT_EQ(item->cache.has_value(), c.expected == "ok") << c.name;
  }
}

TEST(FootprintProperties, PlottedPositions) {
  EXPECT_EQ(plotted_position_to_local(5, 7, false).value(), (geom::KernelPoint{5, -7}));
  EXPECT_EQ(plotted_position_to_local(5, 7, true).value(), (geom::KernelPoint{-5, -7}));
  constexpr std::int64_t kLimit = 9'007'199'254'740'992;
  EXPECT_TRUE(plotted_position_to_local(kLimit, -kLimit, false));
  EXPECT_EQ(plotted_position_to_local(kLimit + 1, 0, false).error().to_string(),
            "invalid native KiCad input: text cache coordinate exceeds supported integer-nm range");
}

}  // namespace
}  // namespace kicad_import::footprint_text
