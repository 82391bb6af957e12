#include "data_models/transforms/importers/pcb_support/import_support.hpp"

#include <algorithm>
#include <utility>

#include "base/json_text.hpp"
#include "base/json_write.hpp"
#include "base/sha256.hpp"
#include "data_models/data_models/pcb/contracts/canonical_json.hpp"
#include "data_models/model_ops/geom/semantic/validate_geometry.hpp"

namespace pcb::import_digest {

namespace {

void write_canonical(std::string& out, const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const base::JsonValue& element : value.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        write_canonical(out, element);
      }
      out.push_back(']');
      return;
    }
    case base::JsonValue::Kind::object: {
      std::vector<std::pair<std::string, const base::JsonValue*>> members;
      members.reserve(value.as_object().size());
      for (const auto& [key, member] : value.as_object()) {
        std::string text;
        base::append_json_string(text, key);
        members.emplace_back(std::move(text), &member);
      }
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      out.push_back('{');
      for (std::size_t i = 0; i < members.size(); ++i) {
        // The last member written under one key wins, as in the canonical formatter.
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
        if (out.back() != '{') out.push_back(',');
        out += members[i].first;
        out.push_back(':');
        write_canonical(out, *members[i].second);
      }
      out.push_back('}');
      return;
    }
    default:
      base::write_json_compact(out, value);
  }
}

}  // namespace

std::string record_sha256_hex(const base::JsonValue& record) {
  std::string buffer;
  buffer.reserve(128);
  write_canonical(buffer, record);
  return base::sha256_hex(buffer);
}

base::Result<std::string> area_list_sha256_hex(std::vector<const geom::GeomArea2D*> areas) {
  for (const geom::GeomArea2D* area : areas) {
    const geom::GeomArea2D copy = *area;
    TARN_TRY_STATUS(geom::semantic::validate_geometry(geom::GeomValue(copy)));
  }
  std::string buffer;
  buffer.reserve(128);
  json_compact_writer::write_area_list(buffer, areas);
  return base::sha256_hex(buffer);
}

}  // namespace pcb::import_digest

namespace pcb::contract_catalog {

void index_declarations_by_name(DeclarationIndex& index,
                                std::span<const base::JsonValue> declarations) {
  for (const base::JsonValue& declaration : declarations) {
    if (!declaration.is_object()) continue;
    const base::JsonValue* name = declaration.find("name");
    if (name == nullptr || !name->is_string()) continue;
    index.insert_or_assign(name->as_string(), &declaration);
  }
}

}  // namespace pcb::contract_catalog

namespace pcb::geom_ring {

geom::GeomRing2D straight_ring_from_points(std::vector<geom::KernelPoint> points) {
  geom::GeomRing2D ring;
  ring.segs.assign(points.size(), geom::GeomPathSegmentLine{});
  ring.points = std::move(points);
  return ring;
}

}  // namespace pcb::geom_ring
