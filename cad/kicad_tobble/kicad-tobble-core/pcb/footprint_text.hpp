#pragma once

#include <array>
#include "data_models/model_ops/geom/geom_types.hpp"

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/text_effects.hpp"

// Footprint texts (fp_text), footprint properties and footprint text boxes.
namespace kicad::pcb_file {

struct TypedPrimaryPlacement {
  double x = 0;
  double y = 0;
  double angle = 0;
  bool unlocked = false;  // a trailing bare "unlocked" in the "at" form
  friend bool operator==(const TypedPrimaryPlacement&, const TypedPrimaryPlacement&) = default;
};

// One fp_text (name = kind, value = text) or property (name, value) form.
struct TypedFootprintText {
  std::string name;
  std::string value;
  TypedPrimaryPlacement placement;
  std::string layer = "F.SilkS";
  bool knockout = false;
  bool hide = false;
  bool unlocked = false;
  // Set by the property reader: the form has both an "at" and a "layer" child.
  bool placement_complete = false;
  TypedTextEffects effects;
  std::optional<std::string> uuid;
  std::optional<sexpr::ByteSpan> render_cache_span;
  std::uint64_t footprint_index = 0;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedFootprintText&, const TypedFootprintText&) = default;
};
using TypedFootprintProperty = TypedFootprintText;

// The "at" child: x, y, an optional angle and an optional trailing bare "unlocked".
Read<TypedPrimaryPlacement> read_primary_placement(std::string_view source, const Forms& children,
                                                   const PcbReadLimits& limits);
// The same of one "at" form.
Read<TypedPrimaryPlacement> read_primary_at(std::string_view source, const ProjectedForm& at,
                                            const PcbReadLimits& limits);
Read<TypedFootprintText> read_footprint_text_form(std::string_view source,
                                                  const PcbFootprintChildEntry& text,
                                                  const PcbReadLimits& limits);
Read<TypedFootprintText> read_footprint_property_form(std::string_view source,
                                                      const PcbFootprintChildEntry& property,
                                                      const PcbReadLimits& limits);
// The reader without the one-pass decoder of plain_items.hpp in front of it: the fallback
// for text the decoder leaves alone, and the reference it is tested against.
Read<TypedFootprintText> read_footprint_text_form_exact(std::string_view source,
                                                        const PcbFootprintChildEntry& text,
                                                        const PcbReadLimits& limits);
Read<TypedFootprintText> read_footprint_property_form_exact(std::string_view source,
                                                            const PcbFootprintChildEntry& property,
                                                            const PcbReadLimits& limits);

struct TypedFootprintTextBox {
  std::optional<double> stroke_width;
  std::optional<sexpr::ByteSpan> render_cache_span;
  TypedTextEffects effects;
  std::string text;
  std::vector<geom::FloatPoint2D> points;
  std::string layer = "F.SilkS";
  std::optional<std::string> stroke_type;
  std::optional<std::string> uuid;
  std::uint64_t source_index = 0;
  geom::FloatPoint2D start;
  geom::FloatPoint2D end;
  std::array<double, 4> margins{};
  double angle = 0;
  sexpr::ByteSpan span;
  bool locked = false;
  std::optional<bool> border;
  std::optional<bool> knockout;
};

Read<TypedFootprintTextBox> read_footprint_text_box_form(std::string_view source,
                                                         const ProjectedForm& form,
                                                         std::uint64_t source_index,
                                                         const PcbReadLimits& limits);

}  // namespace kicad::pcb_file
