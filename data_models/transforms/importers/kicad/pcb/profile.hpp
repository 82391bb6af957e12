#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/graphic.hpp"
#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The board profile from the Edge.Cuts items of the board and its footprints: one planar region
// in integer nanometres (one outer ring, any number of hole rings), with what the import keeps
// about the source so that the profile can be reviewed and written back.
namespace kicad_import::profile {

// One Edge.Cuts item as read: its owner (the board, or a footprint by index) and its record.
struct EdgeCutsSourceGraphic {
  std::optional<std::uint64_t> footprint_index;
  kicad::pcb_file::KicadPcbGraphic graphic;
};

struct BoardProfileExtraction {
  // Outer ring counter-clockwise, holes clockwise; no hole list for a single ring.
  geom::GeomPlanarRegion region;
  // Ascending ring positions (0 the outer ring, k the k-th hole) holding a generated closure.
  std::vector<std::uint64_t> healed_ring_indices;
  std::string canonical_region_sha256;
  // One evidence object per Edge.Cuts item read, in reading order.
  std::vector<base::JsonValue> source_edge_cuts;
  // One lock diagnostic per locked Edge.Cuts item, in reading order.
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::uint64_t open_component_count = 0;
  bool sources_plain = true;
};

// Runs the whole extraction over the board and footprint Edge.Cuts items of the document.
ImportResult<BoardProfileExtraction> build_board_profile(const kicad::TypedPcbDocument& document);

// True when the profile can be written back as it stands: every item plain and on the board, no
// open piece left out, and only line and circular arc segments.
bool is_plain_board_polygon(const BoardProfileExtraction& extraction);
inline bool is_writeback_canonical(const BoardProfileExtraction& extraction) {
  return is_plain_board_polygon(extraction);
}

// ---- One item -----------------------------------------------------------------------------

// The item as one topology-first path in canonical nanometres; nothing is flattened.
ImportResult<geom::GeomPath2D> read_edge_cuts_primitives(kicad::pcb_file::KicadPcbGraphic graphic);

// A footprint item moved into board coordinates with its footprint's placement (rotation, then
// translation; no mirroring); a rectangle becomes a four-point polygon.
ImportResult<kicad::pcb_file::KicadPcbGraphic> footprint_edge_cuts_transform(
    kicad::pcb_file::KicadPcbGraphic graphic,
    const kicad::pcb_file::FootprintSheetAttrs& placement);

// Evidence of one item in the source's own terms; `placement` is given for a footprint item.
base::JsonValue edge_cuts_evidence(const EdgeCutsSourceGraphic& item,
                                   const kicad::pcb_file::FootprintSheetAttrs* placement);
base::JsonValue polygon_points_evidence(std::span<const kicad::pcb_file::PolygonElement> items);
// The diagnostic of a locked item (the canonical profile has no edit lock).
pcb::PcbImportDiagnostic edge_cuts_lock_diagnostic(const EdgeCutsSourceGraphic& item);
bool is_plain_edge_cuts_item(const kicad::pcb_file::KicadPcbGraphic& graphic);

// ---- Chaining and healing ----------------------------------------------------------------

struct ClosingSegment {
  geom::KernelPoint first;
  geom::KernelPoint second;
};

struct ChainedEdgeCuts {
  // The kept paths in reading order, then one two-point line path per closing segment.
  std::vector<geom::GeomPath2D> paths;
  std::vector<ClosingSegment> closing_segments;
  std::uint64_t open_component_count = 0;
};

// Groups the paths into pieces connected at exactly equal end points, keeps closed pieces, closes
// a chain with exactly one evident closure and leaves out (and counts) every other open piece.
ImportResult<ChainedEdgeCuts> chain_edge_cuts_paths(std::vector<geom::GeomPath2D> paths);

struct ProfileRingItem {
  geom::GeomRing2D ring;
  double magnitude = 0;
  bool healed = false;
};

// The ring with the magnitude of its signed area and whether it holds a generated closure; a
// kernel failure is "Edge.Cuts geometry: ..." as text.
base::Result<ProfileRingItem> measure_profile_ring(geom::GeomRing2D ring,
                                                   std::span<const ClosingSegment> closing);

// Reverses an outer ring that is not counter-clockwise, or a hole that is not clockwise.
base::Status orient_profile_ring(geom::GeomRing2D& ring, bool outer);

// The unsupported-feature record of a profile whose metadata names healed rings; else nothing.
std::vector<pcb::PcbUnsupportedFeature> report_healed_open_contours(
    const pcb::PcbConstruction& construction);

// The structured notes about open contours kept with the profile's source evidence.
std::vector<base::JsonValue> edge_cuts_contour_diagnostics(std::uint64_t healed_contours,
                                                           std::uint64_t open_components);

// ---- Topology and fingerprint ------------------------------------------------------------

// One outer boundary with separate cutouts inside it, none nested in another; curves are tested
// through their 10 nm flattening.
ImportStatus check_profile_topology(const geom::GeomRing2D& outer,
                                    std::span<const geom::GeomRing2D> cutouts);

// 64 lower-case hexadecimal digits of the SHA-256 of the region's compact JSON text.
ImportResult<std::string> profile_fingerprint(const geom::GeomPlanarRegion& region);

// The invalid input "Edge.Cuts geometry: " and the kernel's message.
KicadImportError edge_cuts_geometry_error(const std::string& message);

}  // namespace kicad_import::profile
