#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

// Small services of the KiCad board import: digests of records and of filled areas, the index of
// the contract catalog's declarations, and the straight ring of a point list.
namespace pcb::import_digest {

// 64 lower-case hexadecimal digits of the SHA-256 of the record's canonical text: compact JSON
// with every object's members in ascending byte order of their key text.
std::string record_sha256_hex(const base::JsonValue& record);

// Validates each area in order (the first failure's kernel message is the error), then hashes
// "[" the areas' compact JSON separated by "," "]".
base::Result<std::string> area_list_sha256_hex(std::vector<const geom::GeomArea2D*> areas);

}  // namespace pcb::import_digest

namespace pcb::contract_catalog {

// Declaration name to its declaration, for the object elements with a text "name"; a later
// declaration of the same name replaces the earlier.
using DeclarationIndex = std::unordered_map<std::string, const base::JsonValue*>;

void index_declarations_by_name(DeclarationIndex& index,
                                std::span<const base::JsonValue> declarations);

}  // namespace pcb::contract_catalog

namespace pcb::geom_ring {

// The ring through the points with one line segment per point; nothing is checked.
geom::GeomRing2D straight_ring_from_points(std::vector<geom::KernelPoint> points);

}  // namespace pcb::geom_ring
