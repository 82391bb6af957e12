#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Pieces of the bridged (keyhole) polygon builder, which turns rings into one polygon per outer
// ring with its holes bridged in.
namespace pcb::bridged_polygon {

// Whether ring `candidate` is one of the immediate holes of ring `outer`: one level deeper and
// contained by it (`containment[a][b]` is set when ring a contains ring b). The depth comparison
// comes first; the matrix is read only when it holds. Positions must be valid for the tables,
// which the builder makes for one ring list.
bool is_immediate_hole(std::size_t candidate, std::size_t outer,
                       std::span<const std::int32_t> depths,
                       std::span<const std::vector<bool>> containment);

}  // namespace pcb::bridged_polygon
