#include "data_models/model_ops/pcb/typed_view/member_views.hpp"

#include <cmath>
#include <type_traits>
#include <variant>

#include "base/json_text.hpp"

namespace pcb::typed_view {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

std::unexpected<std::string> out_of_range() {
  return std::unexpected(std::string(kSourceIndexOutOfRange));
}

template <class T>
const T* entry(const std::optional<std::vector<T>>& list, std::size_t position) {
  if (!list || position >= list->size()) return nullptr;
  return &(*list)[position];
}

bool ascii_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// The identity of a list entry, whether a plain record or a tagged union of records.
template <class T>
const UuidV7& id_of(const T& record) {
  if constexpr (requires { record.as_variant(); }) {
    return std::visit([](const auto& variant) -> const UuidV7& { return variant.id; },
                      record.as_variant());
  } else {
    return record.id;
  }
}

template <class T>
std::size_t count_id(const std::optional<std::vector<T>>& list, const UuidV7& id) {
  std::size_t count = 0;
  if (!list) return count;
  for (const T& record : *list) count += id_of(record) == id ? 1 : 0;
  return count;
}

std::size_t members_with_id(const PcbFootprintDefinition& footprint, MemberKind kind,
                            const UuidV7& id) {
  switch (kind) {
    case MemberKind::pad:
      return count_id(footprint.pads, id);
    case MemberKind::via:
      return count_id(footprint.vias, id);
    case MemberKind::hole:
      return count_id(footprint.holes, id);
    case MemberKind::graphic:
      return count_id(footprint.graphics, id);
    case MemberKind::realization:
      return count_id(footprint.realizations, id);
    case MemberKind::feature:
      break;
  }
  return count_id(footprint.features, id);
}

// The identity texts and placement of a footprint pad; the caller adds owner and provenance.
template <class Pad>
base::Result<PadView> pad_view_of(const Pad& pad) {
  auto placement = member_placement(pad.position, pad.rot_deg);
  if (!placement) return std::unexpected(std::move(placement).error());
  return PadView{.id = uuid_text(pad.id),
                 .padstack_ref = uuid_text(pad.padstack_ref),
                 .net_ref = uuid_text(pad.net_ref),
                 .hole_ref = uuid_text(pad.hole_ref),
                 .placement = *placement};
}

// The owner of a board pad or via: `comp_ref` when present, else `owner_ref`; both present and
// different is refused with `conflict`.
base::Result<std::optional<UuidV7>> member_owner(const std::optional<UuidV7>& comp_ref,
                                                 const std::optional<UuidV7>& owner_ref,
                                                 std::string_view conflict) {
  if (comp_ref && owner_ref && *comp_ref != *owner_ref) return base::fail(std::string(conflict));
  return comp_ref ? comp_ref : owner_ref;
}

NetAssignment assignment_of(const PcbPadNetAssignment& entry) {
  if (!entry.net_ref.net) return {.kind = NetAssignment::Kind::unconnected};
  return {.kind = NetAssignment::Kind::connected, .net = uuid_text(*entry.net_ref.net)};
}

}  // namespace

std::expected<ComponentFootprintView, TypedViewError> resolve_component_footprint(
    const NativePcbSnapshot& snapshot, std::size_t component, std::size_t footprint) {
  const PcbBoard& board = snapshot.board();
  const PcbComponent* placed = entry(board.components, component);
  if (!placed) return std::unexpected(typed_error(std::string(kSourceIndexOutOfRange)));
  const PcbFootprintDefinition* definition = entry(board.footprints, footprint);
  if (!definition) return std::unexpected(typed_error(std::string(kSourceIndexOutOfRange)));
  if (!placed->footprint_ref || *placed->footprint_ref != definition->id) {
    return std::unexpected(typed_error("component footprint mismatch"));
  }
  return snapshot.component_cells[component].get_or_init([&] {
    return ComponentFootprintView{
        .component_id = uuid_text(placed->id),
        .footprint_id = uuid_text(definition->id),
        .placement_side = enum_text(placed->placement_side),
        .layer_bindings = placed->layer_bindings.value_or(std::vector<PcbComponentLayerBinding>{}),
        .x = placed->x,
        .y = placed->y,
        .rotation = placed->rotation};
  });
}

base::Result<geom::GeomAffine2D> member_placement(const std::optional<geom::Coordinate2D>& position,
                                                  std::optional<double> rotation) {
  if (!position) return base::fail("member position is absent");
  const double degrees = rotation.value_or(0.0);
  if (!std::isfinite(degrees)) return base::fail("rotation angle is not finite");
  const double radians = degrees * kRadiansPerDegree;
  const double cosine = std::cos(radians);
  const double sine = std::sin(radians);
  return geom::GeomAffine2D{.a = cosine,
                            .b = sine,
                            .c = -sine,
                            .d = cosine,
                            .tx = static_cast<double>(position->x),
                            .ty = static_cast<double>(position->y)};
}

base::Result<BoardSide> component_placement_side(std::string_view side) {
  std::size_t begin = 0;
  std::size_t end = side.size();
  while (begin < end && ascii_space(side[begin])) ++begin;
  while (end > begin && ascii_space(side[end - 1])) --end;
  std::string lowered(side.substr(begin, end - begin));
  for (char& ch : lowered) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  if (lowered == "top") return BoardSide::top;
  if (lowered == "bottom") return BoardSide::bottom;
  std::string message = "unsupported component placement_side ";
  base::append_json_string(message, side);
  return base::fail(std::move(message));
}

std::optional<std::string> profile_id(const NativePcbSnapshot& snapshot) {
  const auto& profile = snapshot.board().construction.profile;
  if (!profile) return std::nullopt;
  if (const PcbProfile* record = std::get_if<PcbProfile>(&*profile)) return uuid_text(record->id);
  return std::nullopt;
}

base::Result<std::optional<std::string_view>> provenance_text(const JsonMap& metadata,
                                                              std::string_view name) {
  const auto found = metadata.find(std::string(name));
  if (found == metadata.end() || found->second.is_null()) return std::optional<std::string_view>();
  if (!found->second.is_string()) return base::fail("materialization provenance must be a string");
  return std::optional<std::string_view>(found->second.as_string());
}

base::Result<std::optional<MaterializedProvenance>> resolve_member_provenance(
    const NativePcbSnapshot& snapshot, const std::optional<JsonMap>& metadata,
    const std::optional<UuidV7>& owner, MemberKind kind) {
  using Out = std::optional<MaterializedProvenance>;
  if (!metadata) return Out();
  auto component = provenance_text(*metadata, "instantiated_for_component_ref");
  if (!component) return std::unexpected(std::move(component).error());
  auto footprint = provenance_text(*metadata, "instantiated_from_footprint_ref");
  if (!footprint) return std::unexpected(std::move(footprint).error());
  auto member = provenance_text(*metadata, "instantiated_from_member_ref");
  if (!member) return std::unexpected(std::move(member).error());
  if (!*component && !*footprint) return Out();
  if (!*component || !*footprint || !*member || (*component)->empty() || (*footprint)->empty() ||
      (*member)->empty()) {
    return base::fail("incomplete member materialization provenance");
  }
  const auto component_id = base::UuidV7::parse(**component);
  const auto footprint_id = base::UuidV7::parse(**footprint);
  const auto member_id = base::UuidV7::parse(**member);
  if (!component_id || !footprint_id || !member_id) {
    return base::fail("invalid materialization provenance identity");
  }
  if (owner && *owner != *component_id) {
    return base::fail("member ownership conflicts with materialization provenance");
  }
  const canonical_board::BoardIdentityIndex& index = snapshot.identity_index;
  const PcbBoard& board = snapshot.board();
  const auto placed = index.components.find(*component_id);
  if (placed == index.components.end()) return Out();
  const PcbComponent* record = entry(board.components, placed->second);
  if (!record || !record->footprint_ref) return Out();
  if (*record->footprint_ref != *footprint_id) {
    return base::fail("materialized member footprint conflicts with component");
  }
  const auto definition = index.footprints.find(*footprint_id);
  if (definition == index.footprints.end()) return Out();
  const PcbFootprintDefinition* source = entry(board.footprints, definition->second);
  if (!source) return Out();
  if (members_with_id(*source, kind, *member_id) != 1) {
    return base::fail("materialized member source does not resolve uniquely in footprint");
  }
  return Out(MaterializedProvenance{
      .component = **component, .footprint = **footprint, .member = **member});
}

base::Result<PadView> resolve_pad_owner(const NativePcbSnapshot& snapshot, std::size_t pad) {
  const PcbBoardPad* found = entry(snapshot.board().pads, pad);
  if (!found) return out_of_range();
  auto owner =
      member_owner(found->comp_ref, found->owner_ref, "pad comp_ref conflicts with owner_ref");
  if (!owner) return std::unexpected(std::move(owner).error());
  auto provenance = resolve_member_provenance(snapshot, found->metadata, *owner, MemberKind::pad);
  if (!provenance) return std::unexpected(std::move(provenance).error());
  auto view = pad_view_of(*found);
  if (!view) return view;
  view->owner = uuid_text(*owner);
  view->provenance = *provenance;
  return view;
}

base::Result<PadView> footprint_pad_view(const PcbLocalPad& pad) { return pad_view_of(pad); }

base::Result<OccurrencePad> resolve_occurrence_pad(const NativePcbSnapshot& snapshot,
                                                   std::size_t occurrence) {
  if (occurrence >= snapshot.component_pad_occurrences.size()) {
    return base::fail("occurrence pad index out of range");
  }
  const OccurrenceAddress& address = snapshot.component_pad_occurrences[occurrence];
  const PcbBoard& board = snapshot.board();
  const PcbComponent* component = entry(board.components, address.component);
  const PcbFootprintDefinition* footprint = entry(board.footprints, address.footprint);
  const PcbLocalPad* pad = footprint ? entry(footprint->pads, address.index) : nullptr;
  if (!component || !pad) return out_of_range();
  auto view = footprint_pad_view(*pad);
  if (!view) return std::unexpected(std::move(view).error());
  view->owner = uuid_text(component->id);

  OccurrencePad out{.pad_view = std::move(*view), .pad_position = address.index};
  if (component->pad_net_assignments && !component->pad_net_assignments->empty()) {
    const auto& assignments = *component->pad_net_assignments;
    const auto by_id = assignments.find(out.pad_view.id);
    const PcbPadNetAssignment* by_designator = nullptr;
    if (pad->designator && !pad->designator->empty() && *pad->designator != out.pad_view.id) {
      if (const auto found = assignments.find(*pad->designator); found != assignments.end()) {
        by_designator = &found->second;
      }
    }
    if (by_id != assignments.end()) {
      out.net_assignment = assignment_of(by_id->second);
      out.assignment_conflict =
          by_designator && !(assignment_of(*by_designator) == out.net_assignment);
    } else if (by_designator) {
      out.net_assignment = assignment_of(*by_designator);
    }
  }
  auto placed = resolve_component_footprint(snapshot, address.component, address.footprint);
  if (!placed) return std::unexpected(std::move(placed).error().message);
  out.component_view = std::move(*placed);
  return out;
}

base::Result<ViaSourceView> board_via_view(const NativePcbSnapshot& snapshot, std::size_t via) {
  const PcbBoardVia* found = entry(snapshot.board().vias, via);
  if (!found) return out_of_range();
  auto owner =
      member_owner(found->comp_ref, found->owner_ref, "via comp_ref conflicts with owner_ref");
  if (!owner) return std::unexpected(std::move(owner).error());
  ViaSourceView view{.id = uuid_text(found->id),
                     .via_stack_ref = uuid_text(found->via_stack_ref),
                     .hole_ref = uuid_text(found->hole_ref),
                     .net_ref = uuid_text(found->net_ref),
                     .owner = uuid_text(*owner),
                     .source_row = via};
  auto provenance = resolve_member_provenance(snapshot, found->metadata, *owner, MemberKind::via);
  if (!provenance) return std::unexpected(std::move(provenance).error());
  view.ownership = *provenance;
  auto placement = member_placement(found->position, found->rot_deg);
  if (!placement) return std::unexpected(std::move(placement).error());
  view.placement = *placement;
  return view;
}

base::Result<ViaSourceView> occurrence_via_view(const NativePcbSnapshot& snapshot,
                                                std::size_t occurrence) {
  if (occurrence >= snapshot.component_via_occurrences.size()) {
    return base::fail("occurrence via index out of range");
  }
  const OccurrenceAddress& address = snapshot.component_via_occurrences[occurrence];
  const PcbFootprintDefinition* footprint = entry(snapshot.board().footprints, address.footprint);
  if (!footprint) return out_of_range();
  auto placed = resolve_component_footprint(snapshot, address.component, address.footprint);
  if (!placed) return std::unexpected(std::move(placed).error().message);
  const PcbLocalVia* via = entry(footprint->vias, address.index);
  if (!via) return out_of_range();
  ViaSourceView view{.id = uuid_text(via->id),
                     .via_stack_ref = uuid_text(via->via_stack_ref),
                     .hole_ref = uuid_text(via->hole_ref),
                     .net_ref = uuid_text(via->net_ref),
                     .owner = placed->component_id,
                     .footprint_id = uuid_text(footprint->id),
                     .occurrence = true,
                     .source_row = occurrence};
  auto placement = member_placement(via->position, via->rot_deg);
  if (!placement) return std::unexpected(std::move(placement).error());
  view.placement = *placement;
  view.component = std::move(*placed);
  return view;
}

}  // namespace pcb::typed_view
