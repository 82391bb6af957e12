#pragma once

#include <optional>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint_text.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/pad.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/track.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/via.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/zone.hpp"

// One-pass decoders of the board's many small items. Each reads the item's text once into a
// plain tree (plain_form.hpp) and takes every member from it by the rules of the item's
// exact reader, instead of asking the form cursor for each member in turn. A decoder gives
// a result only where the exact reader succeeds with that same result: it gives up (no
// value) on text that is not plain, on every fault the exact reader would report, on any
// exceeded bound, and on the members it leaves to the exact reader (custom pad shapes,
// padstacks, teardrops, drilling features and the like). The public readers try these first.
namespace kicad::pcb_file::plain {

std::optional<KicadPcbSegment> read_segment(std::string_view source, const ProjectedForm& form,
                                            const PcbReadLimits& limits);
std::optional<KicadPcbArcTrack> read_arc_track(std::string_view source, const ProjectedForm& form,
                                               const PcbReadLimits& limits);
std::optional<TypedVia> read_via(std::string_view source, const ProjectedForm& form,
                                 const PcbReadLimits& limits);
std::optional<TypedPad> read_pad(std::string_view source, const PcbFootprintChildEntry& entry,
                                 const PcbReadLimits& limits);
std::optional<TypedFootprintText> read_footprint_text(std::string_view source,
                                                      const PcbFootprintChildEntry& entry,
                                                      const PcbReadLimits& limits);
std::optional<TypedFootprintText> read_footprint_property(std::string_view source,
                                                          const PcbFootprintChildEntry& entry,
                                                          const PcbReadLimits& limits);
// Graphics other than texts and text boxes.
std::optional<KicadPcbGraphic> read_graphic(std::string_view source, const ProjectedForm& form,
                                            const PcbReadLimits& limits);
std::optional<TypedFootprint> read_footprint(std::string_view source,
                                             const PcbFootprintEntry& entry,
                                             const PcbReadLimits& limits);
// Zones whose point lists the scanner's point-list reading takes; per-layer properties are
// left to the exact reader.
std::optional<TypedZone> read_zone(std::string_view source, const ProjectedForm& form,
                                   const PcbReadLimits& limits);
std::optional<FootprintSheetAttrs> read_footprint_sheet_attrs(std::string_view source,
                                                              const ProjectedForm& footprint,
                                                              std::uint64_t footprint_index,
                                                              const PcbReadLimits& limits);

}  // namespace kicad::pcb_file::plain
