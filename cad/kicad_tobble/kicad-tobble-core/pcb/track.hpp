#pragma once

#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// Copper tracks (segments and arcs) and the rows of the board's layers table.
namespace kicad::pcb_file {

struct KicadPcbSegment {
  geom::FloatPoint2D start;
  geom::FloatPoint2D end;
  std::optional<double> width;
  std::optional<std::string> layer;
  std::optional<std::vector<std::string>> layers;
  std::optional<double> solder_mask_margin;
  bool locked = false;
  PcbNetRef net;
  std::optional<std::string> uuid;
  sexpr::ByteSpan span;
  friend bool operator==(const KicadPcbSegment&, const KicadPcbSegment&) = default;
};

struct KicadPcbArcTrack : KicadPcbSegment {
  geom::FloatPoint2D mid;
  friend bool operator==(const KicadPcbArcTrack&, const KicadPcbArcTrack&) = default;
};

Read<KicadPcbSegment> read_pcb_segment_form(std::string_view source, const ProjectedForm& form,
                                            const PcbReadLimits& limits);
Read<KicadPcbArcTrack> read_pcb_arc_track_form(std::string_view source, const ProjectedForm& form,
                                               const PcbReadLimits& limits);
// The reader without the one-pass decoder of plain_items.hpp in front of it: the fallback
// for text the decoder leaves alone, and the reference it is tested against.
Read<KicadPcbSegment> read_pcb_segment_form_exact(std::string_view source,
                                                  const ProjectedForm& form,
                                                  const PcbReadLimits& limits);
Read<KicadPcbArcTrack> read_pcb_arc_track_form_exact(std::string_view source,
                                                     const ProjectedForm& form,
                                                     const PcbReadLimits& limits);
// A bare locked atom (before a declaration) and locked child forms, settled by source order:
// the last one wins.
Read<bool> resolve_route_locked(std::string_view source, const ProjectedForm& form,
                                const Tokens& atoms, const Forms& children,
                                const PcbReadLimits& limits);

struct KicadPcbLayer {
  std::string name;
  std::string kind;
  std::optional<std::string> user_name;
  std::int64_t ordinal = 0;
  sexpr::ByteSpan span;
  friend bool operator==(const KicadPcbLayer&, const KicadPcbLayer&) = default;
};

// One row of a "layers" form: (ordinal name kind [user name]).
Read<KicadPcbLayer> read_pcb_layers_table(std::string_view source, const ProjectedForm& row);

}  // namespace kicad::pcb_file
