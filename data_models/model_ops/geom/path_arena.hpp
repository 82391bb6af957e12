#pragma once

// The store of the path operands of one planar boolean batch: every distinct point sequence is
// kept once and named by a 32-bit identifier, so a pad or via outline that a board repeats many
// times costs one hash and one comparison instead of a copy.

#include <cstdint>
#include <expected>
#include <span>
#include <unordered_map>
#include <vector>

#include "data_models/model_ops/geom/geom_types.hpp"

namespace geom {

using PathId = std::uint32_t;

class PathArena {
 public:
  // At most 2^32 paths, so that every identifier fits 32 bits.
  static constexpr std::uint64_t kCapacity = std::uint64_t{1} << 32;

  // The identifier of an equal stored sequence (same count, same points in the same order), or
  // of a newly stored copy; fails with "path arena is full" and leaves the arena unchanged.
  std::expected<PathId, const char*> intern(std::span<const KernelPoint> points);

  // The stored sequence of an identifier, or nullptr when the arena does not hold it.
  const std::vector<KernelPoint>* find(PathId id) const;

  std::uint64_t size() const { return paths_.size(); }

  // The content hash: equal sequences hash equal within and across arenas.
  static std::uint64_t content_hash(std::span<const KernelPoint> points);

 private:
  // Room for tests to lower the capacity; the arena itself never stores more than this.
  friend struct PathArenaTestAccess;
  std::uint64_t capacity_ = kCapacity;
  std::vector<std::vector<KernelPoint>> paths_;
  std::unordered_map<std::uint64_t, std::vector<PathId>> index_;
};

}  // namespace geom
