#include "data_models/model_ops/geom/path_arena.hpp"

#include <algorithm>

#include "base/murmur3.hpp"

namespace geom {
namespace {

constexpr std::uint32_t kHashSeed = 0x70617468;  // fixed, so hashes agree across arenas

std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

std::uint64_t PathArena::content_hash(std::span<const KernelPoint> points) {
  // Hashes the count, then every x and y as signed 64-bit values in order.
  std::vector<std::int64_t> words;
  words.reserve(points.size() * 2 + 1);
  words.push_back(static_cast<std::int64_t>(points.size()));
  for (const KernelPoint& p : points) {
    words.push_back(p.x);
    words.push_back(p.y);
  }
  const auto bytes = std::as_bytes(std::span<const std::int64_t>(words));
  const base::Murmur3Hash128 h =
      base::murmur3_x64_128(std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                            kHashSeed);
  return mix(h.h1 ^ h.h2);
}

std::expected<PathId, const char*> PathArena::intern(std::span<const KernelPoint> points) {
  const std::uint64_t hash = content_hash(points);
  const auto found = index_.find(hash);
  if (found != index_.end()) {
    for (const PathId id : found->second) {
      const std::vector<KernelPoint>& stored = paths_[id];
      if (stored.size() == points.size() &&
          std::equal(stored.begin(), stored.end(), points.begin())) {
        return id;
      }
    }
  }
  if (paths_.size() >= capacity_) return std::unexpected("path arena is full");
  const auto id = static_cast<PathId>(paths_.size());
  paths_.emplace_back(points.begin(), points.end());
  index_[hash].push_back(id);
  return id;
}

const std::vector<KernelPoint>* PathArena::find(PathId id) const {
  return id < paths_.size() ? &paths_[id] : nullptr;
}

}  // namespace geom
