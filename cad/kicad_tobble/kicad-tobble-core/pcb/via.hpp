#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/drill_features.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace kicad::pcb_file {

// Front and back of a tenting, covering or plugging declaration.
struct TypedViaTreatment {
  TypedTriState front;
  TypedTriState back;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedViaTreatment&, const TypedViaTreatment&) = default;
};

struct TypedViaPadstackRow {
  std::string layer;
  std::optional<double> size;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedViaPadstackRow&, const TypedViaPadstackRow&) = default;
};

struct TypedViaPadstack {
  std::optional<std::string> mode;
  std::vector<TypedViaPadstackRow> rows;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedViaPadstack&, const TypedViaPadstack&) = default;
};
using KicadViaPadstack = TypedViaPadstack;
using KicadViaPadstackRow = TypedViaPadstackRow;

struct TypedVia {
  geom::FloatPoint2D at;
  double size = 0;
  double drill = 0;
  std::vector<std::string> layers;
  bool free = false;
  std::optional<TypedViaTreatment> tenting;
  std::optional<TypedViaTreatment> covering;
  std::optional<TypedViaTreatment> plugging;
  TypedTriState capping;
  TypedTriState filling;
  PcbNetRef net;
  std::optional<std::string> uuid;
  std::optional<std::string> via_type;
  std::optional<TypedSecondaryDrill> backdrill;
  std::optional<TypedSecondaryDrill> tertiary_drill;
  std::optional<TypedPostMachining> front_post_machining;
  std::optional<TypedPostMachining> back_post_machining;
  std::optional<TypedZoneLayerConnections> zone_layer_connections;
  TypedTriState remove_unused_layers;
  TypedTriState keep_end_layers;
  TypedTriState start_end_only;
  std::optional<TypedViaPadstack> padstack;
  sexpr::ByteSpan span;
  friend bool operator==(const TypedVia&, const TypedVia&) = default;
};

bool word_is_yes(std::string_view text);
// Absent unless the first atom reads "yes" or "no" in any letter case.
Read<TypedTriState> read_yes_no_child(std::string_view source, const Forms& children,
                                      std::string_view head);
// Bare atoms inside the treatment form are not read; both sides absent gives none.
Read<std::optional<TypedViaTreatment>> read_front_back_treatment_form(std::string_view source,
                                                                      const Forms& children,
                                                                      std::string_view head,
                                                                      const PcbReadLimits& limits);
Read<std::optional<TypedViaPadstack>> read_via_padstack_form(std::string_view source,
                                                             const Forms& via_children,
                                                             const PcbReadLimits& limits);

Read<TypedVia> read_pcb_via_form(std::string_view source, const ProjectedForm& form,
                                 const PcbReadLimits& limits);
// The reader without the one-pass decoder of plain_items.hpp in front of it: the fallback
// for text the decoder leaves alone, and the reference it is tested against.
Read<TypedVia> read_pcb_via_form_exact(std::string_view source, const ProjectedForm& form,
                                       const PcbReadLimits& limits);
// Reads with the document's source and limits, then completes the net from its net table.
Read<TypedVia> read_pcb_via_form_with_net(const TypedPcbDocument& document,
                                          const ProjectedForm& form);

}  // namespace kicad::pcb_file
