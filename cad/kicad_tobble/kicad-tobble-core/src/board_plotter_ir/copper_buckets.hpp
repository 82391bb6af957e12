#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/copper_connectivity.hpp"

// Spatial buckets over the copper of a connectivity index, so that a connection test reads
// only the track shapes and terminals near the query instead of all the copper of its net.
namespace kicad {

// An axis-aligned box, min before max on both axes.
struct CopperBox {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;

  bool meets(const CopperBox& other) const {
    return min_x <= other.max_x && other.min_x <= max_x && min_y <= other.max_y &&
           other.min_y <= max_y;
  }
};

// A box that meets the box of every shape these shapes touch: their extent widened by the
// touch tolerance and by a margin for the rounding of the touch arithmetic. A shape with a
// coordinate that is not finite, or so large that the touch arithmetic could overflow, gets
// the box of the whole plane, so it is tested against everything. Absent when the shapes
// touch nothing (no shapes, or only polygons without points).
std::optional<CopperBox> copper_shapes_box(const std::vector<CopperShape>& shapes);

// R-trees over the track copper lists and the terminal lists of an index; a list shorter than
// kMinimumBucket (or too long for 32-bit positions) is left to a plain scan. Built once with the
// index and read only afterwards.
class CopperBuckets {
 public:
  static constexpr std::size_t kMinimumBucket = 16;

  explicit CopperBuckets(const CopperConnectivityIndex& index);
  ~CopperBuckets();
  CopperBuckets(const CopperBuckets&) = delete;
  CopperBuckets& operator=(const CopperBuckets&) = delete;

  // Fills `out` with the positions, within the track copper list of `key`, of the shapes whose
  // boxes meet `box`, and returns true. Returns false, leaving `out` empty, when that list has
  // no bucket or no longer holds `count` shapes (the list changed after bucketing): the caller
  // then scans the list itself.
  bool tracks_near(const NetLayerKey& key, std::size_t count, const CopperBox& box,
                   std::vector<std::uint32_t>& out) const;
  // The same over the terminal list of `net`; a terminal's box covers its copper and its drill.
  bool terminals_near(const NetKey& net, std::size_t count, const CopperBox& box,
                      std::vector<std::uint32_t>& out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kicad
