#pragma once

// The records, unions and enumerations of the board contract, each declared once with its JSON
// member table. The tables list members in ascending byte order of their names (the written
// order); literal members ("type", "version", fixed tags) have no storage. Absent optional members
// are std::nullopt and are not written; present lists and maps are written even when empty.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "data_models/data_models/pcb/contracts/enums.hpp"
#include "data_models/data_models/pcb/contracts/geom_json.hpp"
#include "data_models/data_models/pcb/contracts/gfx_json.hpp"
#include "data_models/data_models/pcb/contracts/json_writer.hpp"
#include "data_models/data_models/pcb/contracts/key_strings.hpp"

#define PCB_JSON_FIELDS(Type, ...)                       \
  constexpr auto json_fields(std::type_identity<Type>) { \
    using Self [[maybe_unused]] = Type;                  \
    return ::pcb::json::FieldList<__VA_ARGS__>{};        \
  }
#define PCB_JSON_NO_FIELDS(Type) \
  constexpr auto json_fields(std::type_identity<Type>) { return ::pcb::json::FieldList<>{}; }
#define PCB_FIELD(name) ::pcb::json::Field<#name, &Self::name>
// A member with a catalog note (a contract scalar its C++ type does not name, or list bounds).
#define PCB_FIELD_NOTE(name, ...) \
  ::pcb::json::Field<#name, &Self::name, ::pcb::json::CatalogNote{__VA_ARGS__}>
#define PCB_LITERAL(name, text) ::pcb::json::Literal<#name, text>

namespace pcb {

using UuidV7 = json::text::Uuid;
using JsonValue = base::JsonValue;

// An open map of text to generic values (metadata, native_ctx, passthrough, altium, match,
// attributes, provenance). Its members have no defined order; this map writes them in ascending
// order of their names, which keeps the text and the board digest the same from run to run.
using JsonMap = std::map<std::string, JsonValue>;

// Source-resolved pour settings: itself an open map.
using PcbPourPolicy = JsonMap;

// Nullable members: absent (std::nullopt), explicit null (json::JsonNull) or a value.
using PcbNullableFlag = json::Nullable<bool>;
using PcbNullableIndex = json::Nullable<std::int64_t>;

// The source data of an unsupported feature: a text or an open map, written as the bare value.
using PcbUnsupportedNativeContext = std::variant<std::string, JsonMap>;

// A keepout's filled area or finite-width stroke, written as the bare geometry object.
using PcbKeepoutGeometry = std::variant<geom::GeomArea2D, geom::GeomSweptPath2D>;

// The net of one pad of a placed component: a net identity, or explicitly no net (written as "").
struct PcbAssignedNetRef {
  std::optional<UuidV7> net;
  static PcbAssignedNetRef connected(UuidV7 id) { return {id}; }
  static PcbAssignedNetRef unconnected() { return {}; }
  friend bool operator==(const PcbAssignedNetRef&, const PcbAssignedNetRef&) = default;
};

inline base::Result<PcbAssignedNetRef> read_json_custom(std::type_identity<PcbAssignedNetRef>,
                                                        const JsonValue& value) {
  if (!value.is_string()) return base::fail("invalid type: expected a string");
  if (value.as_string().empty()) return PcbAssignedNetRef::unconnected();
  auto id = base::parse_uuid_v7(value.as_string());
  if (!id) return base::fail(std::move(id).error());
  return PcbAssignedNetRef::connected(*id);
}

template <class W>
bool write_json_custom(W& w, const PcbAssignedNetRef& ref) {
  if (ref.net) return w.uuid(*ref.net);
  return w.raw(std::string_view("\"\""));
}

// Text layout, text style and code-mark appearance are records of the 2D scene's gfx contract;
// the board's text and code-mark records hold them as plain members.
using gfx::GfxCodeMark;
using gfx::GfxTextLayout;
using gfx::GfxTextStyle;

}  // namespace pcb

namespace gfx {

// The strict reader does not read the gfx records yet: their checked colour cannot be made empty
// for the reader to fill. A board holding text or code marks is refused with this message.
template <class G>
requires std::is_same_v<G, GfxTextLayout> || std::is_same_v<G, GfxTextStyle> ||
    std::is_same_v<G, GfxCodeMark>
        base::Result<G> read_json_custom(std::type_identity<G>, const base::JsonValue&) {
  return base::fail("reading gfx text and code-mark records is not supported yet");
}

}  // namespace gfx

namespace pcb {

struct PcbBoardProvenance {
  std::optional<std::string> file_path{};
  std::optional<std::string> project_file_path{};
  std::optional<std::string> source_author{};
  std::optional<std::string> source_backend{};
  std::optional<std::string> source_format{};
  std::optional<std::string> source_tool{};
  std::optional<std::string> source_tool_version{};
};
PCB_JSON_FIELDS(PcbBoardProvenance, PCB_FIELD(file_path), PCB_FIELD(project_file_path),
                PCB_FIELD(source_author), PCB_FIELD(source_backend), PCB_FIELD(source_format),
                PCB_FIELD(source_tool), PCB_FIELD(source_tool_version))

struct PcbGeneration {
  std::optional<PcbComponentGeometryScope> component_geometry_scope{};
};
PCB_JSON_FIELDS(PcbGeneration, PCB_FIELD(component_geometry_scope))

struct PcbObjectGroupAltium {
  std::optional<std::int64_t> native_union_index{};
};
PCB_JSON_FIELDS(PcbObjectGroupAltium, PCB_FIELD(native_union_index))

struct PcbObjectGroup {
  std::optional<PcbObjectGroupAltium> altium{};
  UuidV7 id{};
  std::optional<std::string> key{};
  PcbObjectGroupKind kind{};
  std::vector<UuidV7> members{};
  std::optional<std::string> name{};
};
PCB_JSON_FIELDS(PcbObjectGroup, PCB_FIELD(altium), PCB_FIELD(id), PCB_FIELD(key), PCB_FIELD(kind),
                PCB_FIELD(members), PCB_FIELD(name), PCB_LITERAL(type, "object.group"))

struct PcbEmbeddedFile {
  std::optional<PcbPayloadCompression> compression{};
  std::optional<PcbResourceHash> hash{};
  UuidV7 id{};
  std::optional<std::string> media_type{};
  std::optional<std::string> name{};
  std::optional<std::string> payload{};
  std::optional<PcbPayloadEncoding> payload_encoding{};
  std::optional<std::string> uri{};
};
PCB_JSON_FIELDS(PcbEmbeddedFile, PCB_FIELD(compression), PCB_FIELD(hash), PCB_FIELD(id),
                PCB_FIELD(media_type), PCB_FIELD(name), PCB_FIELD(payload),
                PCB_FIELD(payload_encoding), PCB_LITERAL(type, "pcb.embedded_file"), PCB_FIELD(uri))

struct PcbModelAsset {
  UuidV7 id{};
  PcbModelFormat model_format{};
  std::optional<std::string> name{};
  std::optional<std::string> uri{};
};
PCB_JSON_FIELDS(PcbModelAsset, PCB_FIELD(id), PCB_FIELD(model_format), PCB_FIELD(name),
                PCB_LITERAL(type, "pcb.model_3d.asset"), PCB_FIELD(uri))

struct PcbReferenceLine {
  std::optional<bool> generated{};
  geom::GeomInfLine2D geom{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbReferenceLineRole role{};
};
PCB_JSON_FIELDS(PcbReferenceLine, PCB_FIELD(generated), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(role),
                PCB_LITERAL(type, "pcb.reference_line"))

struct PcbReferencePoint {
  std::optional<bool> generated{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  geom::Coordinate2D point{};
  PcbReferencePointRole role{};
};
PCB_JSON_FIELDS(PcbReferencePoint, PCB_FIELD(generated), PCB_FIELD(id), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(point), PCB_FIELD(role),
                PCB_LITERAL(type, "pcb.reference_point"))

struct PcbUnsupportedFeature {
  std::optional<std::string> code{};
  std::optional<std::string> fallback_action{};
  std::optional<PcbUnsupportedNativeContext> native_ctx{};
  std::optional<std::string> notes{};
  std::optional<std::string> severity{};
  std::optional<std::string> source_cad{};
};
PCB_JSON_FIELDS(PcbUnsupportedFeature, PCB_FIELD(code), PCB_FIELD(fallback_action),
                PCB_FIELD(native_ctx), PCB_FIELD(notes), PCB_FIELD(severity), PCB_FIELD(source_cad))

struct PcbSourceIdentity {
  std::string native_id{};
  std::string source{};
};
PCB_JSON_FIELDS(PcbSourceIdentity, PCB_FIELD(native_id), PCB_FIELD(source))

struct PcbPlacement2D {
  PcbTextFrameAnchor anchor{};
  bool mirrored{};
  geom::Coordinate2D origin{};
  double rot_deg{};
};
PCB_JSON_FIELDS(PcbPlacement2D, PCB_FIELD(anchor), PCB_FIELD(mirrored), PCB_FIELD(origin),
                PCB_FIELD(rot_deg))

struct PcbComponentFieldDisplay {
  PcbComponentFieldKind kind{};
  PcbFieldVisibility visibility{};
};
PCB_JSON_FIELDS(PcbComponentFieldDisplay, PCB_FIELD(kind), PCB_FIELD(visibility))

struct PcbComponentLayerBinding {
  PcbLayerKey layer_key;
  UuidV7 layer_ref{};
};
PCB_JSON_FIELDS(PcbComponentLayerBinding, PCB_FIELD(layer_key), PCB_FIELD(layer_ref))

struct PcbComponentMount {
  std::optional<UuidV7> cavity_ref{};
  std::optional<UuidV7> interface_ref{};
  std::optional<std::string> kind{};
  std::optional<UuidV7> layer_ref{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> offset_nm{};
  std::optional<UuidV7> stackup_instance_ref{};
  std::optional<std::string> surface{};
};
PCB_JSON_FIELDS(PcbComponentMount, PCB_FIELD(cavity_ref), PCB_FIELD(interface_ref), PCB_FIELD(kind),
                PCB_FIELD(layer_ref), PCB_FIELD(metadata), PCB_FIELD(offset_nm),
                PCB_FIELD(stackup_instance_ref), PCB_FIELD(surface))

struct PcbManualMaskExpansion {
  std::optional<std::int64_t> expansion_nm{};
};
PCB_JSON_FIELDS(PcbManualMaskExpansion, PCB_FIELD(expansion_nm), PCB_LITERAL(mode, "manual"))

struct PcbPrimitiveMaskPastePolicy {
  std::optional<PcbManualMaskExpansion> soldermask{};
  std::optional<PcbManualMaskExpansion> solderpaste{};
};
PCB_JSON_FIELDS(PcbPrimitiveMaskPastePolicy, PCB_FIELD(soldermask), PCB_FIELD(solderpaste))

struct PcbLocalCopperArcFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomArc2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalCopperArcFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_key), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.copper_arc"))

struct PcbLocalCopperAreaFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomArea2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalCopperAreaFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_key), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.copper_region"))

struct PcbLocalCopperPathFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomSweptPath2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalCopperPathFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_key), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.copper_path"))

struct PcbLocalGraphicArcFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomArc2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalGraphicArcFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_key), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.graphic_arc"))

struct PcbLocalGraphicAreaFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomArea2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalGraphicAreaFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_key), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.graphic_area"))

struct PcbLocalGraphicPathFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomSweptPath2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalGraphicPathFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_key), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.graphic_swept_path"))

using PcbLocalRealizationFragment =
    json::TaggedUnion<"type", PcbLocalGraphicAreaFragment, PcbLocalGraphicPathFragment,
                      PcbLocalGraphicArcFragment, PcbLocalCopperAreaFragment,
                      PcbLocalCopperPathFragment, PcbLocalCopperArcFragment>;

struct PcbLocalRealization {
  std::optional<std::string> gen_key{};
  std::optional<std::string> generator_version{};
  std::optional<std::vector<PcbLocalRealizationFragment>> geom{};
  UuidV7 id{};
  std::optional<PcbRealizationInputFingerprint> input_fingerprint{};
  std::optional<std::vector<UuidV7>> input_refs{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::string> presented_text{};
};
PCB_JSON_FIELDS(PcbLocalRealization, PCB_FIELD(gen_key), PCB_FIELD(generator_version),
                PCB_FIELD(geom), PCB_FIELD(id), PCB_FIELD(input_fingerprint), PCB_FIELD(input_refs),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(presented_text), PCB_LITERAL(type, "pcb.realization"))

struct PcbPadNetAssignment {
  PcbAssignedNetRef net_ref{};
};
PCB_JSON_FIELDS(PcbPadNetAssignment, PCB_FIELD(net_ref))

struct PcbParameter {
  std::string key{};
  std::optional<std::string> name{};
  JsonValue value{};
};
PCB_JSON_FIELDS(PcbParameter, PCB_FIELD(key), PCB_FIELD(name), PCB_FIELD(value))

struct PcbComponent {
  std::optional<PcbComponentKind> component_kind{};
  std::optional<std::string> description{};
  std::optional<bool> exclude_from_bom{};
  std::optional<bool> exclude_from_pnp{};
  std::optional<std::vector<PcbComponentFieldDisplay>> field_display{};
  std::optional<std::string> footprint{};
  std::optional<UuidV7> footprint_ref{};
  UuidV7 id{};
  std::optional<bool> is_dnp{};
  std::optional<std::vector<PcbComponentLayerBinding>> layer_bindings{};
  std::optional<JsonMap> metadata{};
  std::optional<std::vector<UuidV7>> model_refs{};
  std::optional<PcbComponentMount> mount{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::vector<PcbLocalRealization>> occurrence_realizations{};
  std::optional<std::map<std::string, PcbPadNetAssignment>> pad_net_assignments{};
  std::optional<std::vector<PcbParameter>> parameters{};
  std::optional<UuidV7> part_ref{};
  std::optional<UuidV7> part_version_ref{};
  std::optional<JsonMap> passthrough{};
  PcbLayerSide placement_side{};
  std::optional<std::string> refdes{};
  double rotation{};
  std::optional<PcbSourceIdentity> source_identity{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<std::string> value{};
  std::int64_t x{};
  std::int64_t y{};
};
PCB_JSON_FIELDS(PcbComponent, PCB_FIELD(component_kind), PCB_FIELD(description),
                PCB_FIELD(exclude_from_bom), PCB_FIELD(exclude_from_pnp), PCB_FIELD(field_display),
                PCB_FIELD(footprint), PCB_FIELD(footprint_ref), PCB_FIELD(id), PCB_FIELD(is_dnp),
                PCB_FIELD(layer_bindings), PCB_FIELD(metadata), PCB_FIELD(model_refs),
                PCB_FIELD(mount), PCB_FIELD(native_ctx), PCB_FIELD(occurrence_realizations),
                PCB_FIELD(pad_net_assignments), PCB_FIELD(parameters), PCB_FIELD(part_ref),
                PCB_FIELD(part_version_ref), PCB_FIELD(passthrough), PCB_FIELD(placement_side),
                PCB_FIELD(refdes), PCB_FIELD(rotation), PCB_FIELD(source_identity),
                PCB_FIELD(spec_refs), PCB_LITERAL(type, "pcb.component"), PCB_FIELD(value),
                PCB_FIELD(x), PCB_FIELD(y))

struct PcbLocalCavity {
  std::optional<PcbLayerKey> definition_layer_key{};
  std::optional<std::int64_t> height_nm{};
  UuidV7 id{};
  std::optional<std::string> name{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::string> projection_direction{};
  std::optional<geom::GeomPlanarRegion> region{};
  std::optional<PcbLayerKey> start_layer_key{};
};
PCB_JSON_FIELDS(PcbLocalCavity, PCB_FIELD(definition_layer_key), PCB_FIELD(height_nm),
                PCB_FIELD(id), PCB_FIELD(name), PCB_FIELD(passthrough),
                PCB_FIELD(projection_direction), PCB_FIELD(region), PCB_FIELD(start_layer_key),
                PCB_LITERAL(type, "pcb.cavity"))

struct PcbComponentParameterBinding {
  UuidV7 comp_ref{};
  std::string parameter_key{};
};
PCB_JSON_FIELDS(PcbComponentParameterBinding, PCB_FIELD(comp_ref),
                PCB_LITERAL(kind, "component_parameter"), PCB_FIELD(parameter_key))

struct PcbDesignParameterBinding {
  std::string parameter_key{};
};
PCB_JSON_FIELDS(PcbDesignParameterBinding, PCB_LITERAL(kind, "design_parameter"),
                PCB_FIELD(parameter_key))

struct PcbLiteralCodeBinding {
  std::string value{};
};
PCB_JSON_FIELDS(PcbLiteralCodeBinding, PCB_LITERAL(kind, "literal"), PCB_FIELD(value))

struct PcbSourceSpecialBinding {
  std::string expression{};
  std::string source_system{};
};
PCB_JSON_FIELDS(PcbSourceSpecialBinding, PCB_FIELD(expression),
                PCB_LITERAL(kind, "source_special_string"), PCB_FIELD(source_system))

using PcbCodeMarkBinding =
    json::TaggedUnion<"kind", PcbLiteralCodeBinding, PcbComponentParameterBinding,
                      PcbDesignParameterBinding, PcbSourceSpecialBinding>;

struct PcbLocalCodeMark {
  PcbCodeMarkBinding binding{};
  GfxCodeMark code_mark{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbPlacement2D placement{};
};
PCB_JSON_FIELDS(PcbLocalCodeMark, PCB_FIELD(binding), PCB_FIELD(code_mark), PCB_FIELD(id),
                PCB_FIELD(layer_key), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(passthrough), PCB_FIELD(placement), PCB_LITERAL(type, "pcb.code_mark"))

struct PcbLocalDimension {
  std::optional<std::int64_t> arrow_length_nm{};
  std::optional<std::int64_t> arrow_line_width_nm{};
  std::optional<std::string> arrow_position{};
  std::optional<std::int64_t> arrow_size_nm{};
  std::optional<bool> bold{};
  std::optional<PcbDimensionKind> dimension_kind{};
  std::optional<std::string> display_text_override{};
  std::optional<std::int64_t> extension_line_width_nm{};
  std::optional<std::int64_t> extension_offset_nm{};
  std::optional<std::int64_t> extension_pick_gap_nm{};
  std::optional<std::string> font_name{};
  std::optional<UuidV7> font_ref{};
  std::optional<std::int64_t> height_nm{};
  UuidV7 id{};
  std::optional<bool> is_text_overridden{};
  std::optional<bool> italic{};
  std::optional<PcbLayerKey> layer_key{};
  std::optional<std::int64_t> line_width_nm{};
  std::optional<double> measured_value{};
  std::optional<PcbDimensionObjectKind> object_kind{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<geom::Coordinate2D>> points{};
  std::optional<std::vector<JsonMap>> references{};
  std::optional<std::int64_t> size_nm{};
  std::optional<std::string> text{};
  std::optional<std::string> text_format{};
  std::optional<std::int64_t> text_gap_nm{};
  std::optional<std::int64_t> text_height_nm{};
  std::optional<std::int64_t> text_line_width_nm{};
  std::optional<geom::Coordinate2D> text_position{};
  std::optional<std::string> text_position_mode{};
  std::optional<std::int64_t> text_precision{};
  std::optional<std::string> text_prefix{};
  std::optional<double> text_rotation_deg{};
  std::optional<std::string> text_suffix{};
  std::optional<std::string> text_unit{};
  std::optional<double> text_value{};
  std::optional<std::int64_t> text_width_nm{};
  std::optional<std::string> unit_style{};
  std::optional<bool> use_ttf{};
};
PCB_JSON_FIELDS(PcbLocalDimension, PCB_FIELD(arrow_length_nm), PCB_FIELD(arrow_line_width_nm),
                PCB_FIELD(arrow_position), PCB_FIELD(arrow_size_nm), PCB_FIELD(bold),
                PCB_FIELD(dimension_kind), PCB_FIELD(display_text_override),
                PCB_FIELD(extension_line_width_nm), PCB_FIELD(extension_offset_nm),
                PCB_FIELD(extension_pick_gap_nm), PCB_FIELD(font_name), PCB_FIELD(font_ref),
                PCB_FIELD(height_nm), PCB_FIELD(id), PCB_FIELD(is_text_overridden),
                PCB_FIELD(italic), PCB_FIELD(layer_key), PCB_FIELD(line_width_nm),
                PCB_FIELD(measured_value), PCB_FIELD(object_kind), PCB_FIELD(passthrough),
                PCB_FIELD(points), PCB_FIELD(references), PCB_FIELD(size_nm), PCB_FIELD(text),
                PCB_FIELD(text_format), PCB_FIELD(text_gap_nm), PCB_FIELD(text_height_nm),
                PCB_FIELD(text_line_width_nm), PCB_FIELD(text_position),
                PCB_FIELD(text_position_mode), PCB_FIELD(text_precision), PCB_FIELD(text_prefix),
                PCB_FIELD(text_rotation_deg), PCB_FIELD(text_suffix), PCB_FIELD(text_unit),
                PCB_FIELD(text_value), PCB_FIELD(text_width_nm),
                PCB_LITERAL(type, "pcb.dimension_drawing_object"), PCB_FIELD(unit_style),
                PCB_FIELD(use_ttf))

struct PcbLocalCopperArc {
  geom::GeomArc2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::int64_t line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalCopperArc, PCB_FIELD(geom), PCB_FIELD(id), PCB_LITERAL(kind, "copper_arc"),
                PCB_FIELD(layer_key), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(owner_ref), PCB_FIELD(owner_type), PCB_FIELD(passthrough),
                PCB_FIELD(spec_refs))

struct PcbLocalCopperPath {
  geom::GeomSweptPath2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalCopperPath, PCB_FIELD(geom), PCB_FIELD(id),
                PCB_LITERAL(kind, "copper_path"), PCB_FIELD(layer_key),
                PCB_FIELD(mask_paste_policy), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(net_ref), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough), PCB_FIELD(spec_refs))

struct PcbLocalCopperPour {
  geom::GeomArea2D boundary{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbPourPolicy> pour_policy{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalCopperPour, PCB_FIELD(boundary), PCB_FIELD(id),
                PCB_LITERAL(kind, "copper_pour"), PCB_FIELD(layer_key),
                PCB_FIELD(mask_paste_policy), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(net_ref), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough),
                PCB_FIELD_NOTE(pour_policy, .scalar = json::CatalogScalar::pour_policy),
                PCB_FIELD(spec_refs))

struct PcbLocalCopperPourCutout {
  std::optional<std::vector<UuidV7>> affected_pour_refs{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  geom::GeomArea2D region{};
};
PCB_JSON_FIELDS(PcbLocalCopperPourCutout, PCB_FIELD(affected_pour_refs), PCB_FIELD(id),
                PCB_LITERAL(kind, "copper_pour_cutout"), PCB_FIELD(layer_key), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough), PCB_FIELD(region))

struct PcbLocalCopperRegion {
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  geom::GeomArea2D region{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbLocalCopperRegion, PCB_FIELD(id), PCB_LITERAL(kind, "copper_region"),
                PCB_FIELD(layer_key), PCB_FIELD(mask_paste_policy), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(net_ref), PCB_FIELD(owner_ref),
                PCB_FIELD(owner_type), PCB_FIELD(passthrough), PCB_FIELD(region),
                PCB_FIELD(spec_refs))

struct PcbKeepoutPolicy {
  std::vector<PcbKeepoutTarget> restricted_targets{};
};
PCB_JSON_FIELDS(PcbKeepoutPolicy, PCB_FIELD(restricted_targets))

struct PcbAllLayerScope {};
PCB_JSON_FIELDS(PcbAllLayerScope, PCB_LITERAL(kind, "all_layers"))

struct PcbLocalLayerScope {
  std::vector<PcbLayerKey> layer_keys{};
};
PCB_JSON_FIELDS(PcbLocalLayerScope, PCB_LITERAL(kind, "local_layers"),
                PCB_FIELD_NOTE(layer_keys, .min_items = 1))

using PcbLocalKeepoutScope = json::TaggedUnion<"kind", PcbAllLayerScope, PcbLocalLayerScope>;

struct PcbLocalKeepout {
  PcbKeepoutGeometry geom{};
  UuidV7 id{};
  std::optional<PcbKeepoutPolicy> keepout_policy{};
  PcbLocalKeepoutScope layer_scope{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbLocalKeepout, PCB_FIELD(geom), PCB_FIELD(id), PCB_FIELD(keepout_policy),
                PCB_LITERAL(kind, "keepout"), PCB_FIELD(layer_scope), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough))

using PcbLocalFeature =
    json::TaggedUnion<"kind", PcbLocalCopperPath, PcbLocalCopperArc, PcbLocalCopperRegion,
                      PcbLocalCopperPour, PcbLocalCopperPourCutout, PcbLocalKeepout>;

struct PcbLocalGraphicArc {
  geom::GeomArc2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::int64_t line_width_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbLocalGraphicArc, PCB_FIELD(geom), PCB_FIELD(id),
                PCB_LITERAL(kind, "graphic_arc"), PCB_FIELD(layer_key), PCB_FIELD(line_width_nm),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(owner_ref),
                PCB_FIELD(owner_type), PCB_FIELD(passthrough))

struct PcbLocalGraphicArea {
  geom::GeomArea2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbLocalGraphicArea, PCB_FIELD(geom), PCB_FIELD(id),
                PCB_LITERAL(kind, "graphic_area"), PCB_FIELD(layer_key), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough))

struct PcbLocalGraphicSweptPath {
  geom::GeomSweptPath2D geom{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbLocalGraphicSweptPath, PCB_FIELD(geom), PCB_FIELD(id),
                PCB_LITERAL(kind, "graphic_swept_path"), PCB_FIELD(layer_key), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough))

using PcbLocalGraphic =
    json::TaggedUnion<"kind", PcbLocalGraphicArea, PcbLocalGraphicArc, PcbLocalGraphicSweptPath>;

struct PcbCustomHoleProfile {
  geom::GeomArea2D geom{};
};
PCB_JSON_FIELDS(PcbCustomHoleProfile, PCB_FIELD(geom), PCB_LITERAL(kind, "custom_area"))

struct PcbRoundHoleProfile {
  geom::GeomCircle2D geom{};
};
PCB_JSON_FIELDS(PcbRoundHoleProfile, PCB_FIELD(geom), PCB_LITERAL(kind, "round"))

struct PcbSlotHoleProfile {
  geom::GeomSweptPath2D geom{};
};
PCB_JSON_FIELDS(PcbSlotHoleProfile, PCB_FIELD(geom), PCB_LITERAL(kind, "slot"))

struct PcbSquareHoleProfile {
  geom::GeomRectangle2D geom{};
};
PCB_JSON_FIELDS(PcbSquareHoleProfile, PCB_FIELD(geom), PCB_LITERAL(kind, "square"))

using PcbHoleProfile = json::TaggedUnion<"kind", PcbRoundHoleProfile, PcbSlotHoleProfile,
                                         PcbSquareHoleProfile, PcbCustomHoleProfile>;

struct PcbLocalHoleOperation {
  std::optional<double> angle_deg{};
  std::optional<std::int64_t> depth_nm{};
  std::optional<std::int64_t> dia_nm{};
  UuidV7 id{};
  std::optional<std::string> material{};
  std::optional<std::int64_t> max_stub_length_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  PcbHoleOperationKind operation_kind{};
  std::optional<std::int64_t> oversize_nm{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  std::optional<PcbHoleReferenceMode> reference_mode{};
  std::optional<PcbLayerSide> side{};
  std::optional<PcbLayerKey> start_layer_key{};
  std::optional<PcbLayerKey> stop_layer_key{};
};
PCB_JSON_FIELDS(PcbLocalHoleOperation, PCB_FIELD(angle_deg), PCB_FIELD(depth_nm), PCB_FIELD(dia_nm),
                PCB_FIELD(id), PCB_FIELD(material), PCB_FIELD(max_stub_length_nm),
                PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm), PCB_FIELD(native_ctx),
                PCB_FIELD(operation_kind), PCB_FIELD(oversize_nm), PCB_FIELD(passthrough),
                PCB_FIELD(plus_tol_nm), PCB_FIELD(reference_mode), PCB_FIELD(side),
                PCB_FIELD(start_layer_key), PCB_FIELD(stop_layer_key),
                PCB_LITERAL(type, "pcb.hole_operation"))

struct PcbLocalHole {
  std::optional<std::vector<PcbLocalHoleOperation>> advanced_drill_operations{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<JsonMap> passthrough{};
  PcbHolePlating plating{};
  std::optional<std::int64_t> plus_tol_nm{};
  std::optional<geom::Coordinate2D> position{};
  PcbHoleProcess process{};
  PcbHoleProfile profile{};
  std::optional<double> rot_deg{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<PcbLayerKey> start_layer_key{};
  std::optional<PcbLayerKey> stop_layer_key{};
};
PCB_JSON_FIELDS(PcbLocalHole, PCB_FIELD(advanced_drill_operations), PCB_FIELD(id),
                PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm), PCB_FIELD(native_ctx),
                PCB_FIELD(owner_ref), PCB_FIELD(passthrough), PCB_FIELD(plating),
                PCB_FIELD(plus_tol_nm), PCB_FIELD(position), PCB_FIELD(process), PCB_FIELD(profile),
                PCB_FIELD(rot_deg), PCB_FIELD(spec_refs), PCB_FIELD(start_layer_key),
                PCB_FIELD(stop_layer_key), PCB_LITERAL(type, "pcb.hole"))

struct PcbModelAppearance {
  std::optional<std::string> color{};
};
PCB_JSON_FIELDS(PcbModelAppearance, PCB_FIELD(color))

struct PcbLocalExtrudedModel {
  std::optional<JsonMap> altium{};
  std::optional<PcbModelAppearance> appearance{};
  geom::GeomArea2D body_shape{};
  std::int64_t extrude_max_z_nm{};
  std::int64_t extrude_min_z_nm{};
  std::optional<std::string> extrude_reference{};
  UuidV7 id{};
  std::optional<std::string> name{};
  std::optional<std::int64_t> offset_x_nm{};
  std::optional<std::int64_t> offset_y_nm{};
  std::optional<std::int64_t> offset_z_nm{};
  std::optional<double> opacity{};
  std::optional<PcbLayerKey> placement_layer_key{};
  std::optional<double> pre_rotation_z_deg{};
  std::optional<PcbLayerKey> projection_layer_key{};
  std::optional<double> rotation_x_deg{};
  std::optional<double> rotation_y_deg{};
  std::optional<double> rotation_z_deg{};
  std::optional<double> scale_x{};
  std::optional<double> scale_y{};
  std::optional<double> scale_z{};
  std::optional<bool> visible{};
};
PCB_JSON_FIELDS(PcbLocalExtrudedModel, PCB_FIELD(altium), PCB_FIELD(appearance),
                PCB_FIELD(body_shape), PCB_FIELD(extrude_max_z_nm), PCB_FIELD(extrude_min_z_nm),
                PCB_FIELD(extrude_reference), PCB_FIELD(id), PCB_FIELD(name),
                PCB_FIELD(offset_x_nm), PCB_FIELD(offset_y_nm), PCB_FIELD(offset_z_nm),
                PCB_FIELD(opacity), PCB_FIELD(placement_layer_key), PCB_FIELD(pre_rotation_z_deg),
                PCB_FIELD(projection_layer_key), PCB_FIELD(rotation_x_deg),
                PCB_FIELD(rotation_y_deg), PCB_FIELD(rotation_z_deg), PCB_FIELD(scale_x),
                PCB_FIELD(scale_y), PCB_FIELD(scale_z), PCB_LITERAL(type, "pcb.model_3d.extruded"),
                PCB_FIELD(visible))

struct PcbLocalFileModel {
  std::optional<JsonMap> altium{};
  std::optional<std::string> file_uri{};
  UuidV7 id{};
  std::optional<UuidV7> model_asset_ref{};
  std::optional<PcbModelFormat> model_format{};
  std::optional<std::string> name{};
  std::optional<std::int64_t> offset_x_nm{};
  std::optional<std::int64_t> offset_y_nm{};
  std::optional<std::int64_t> offset_z_nm{};
  std::optional<double> opacity{};
  std::optional<PcbLayerKey> placement_layer_key{};
  std::optional<double> pre_rotation_z_deg{};
  std::optional<PcbLayerKey> projection_layer_key{};
  std::optional<double> rotation_x_deg{};
  std::optional<double> rotation_y_deg{};
  std::optional<double> rotation_z_deg{};
  std::optional<double> scale_x{};
  std::optional<double> scale_y{};
  std::optional<double> scale_z{};
  std::optional<bool> visible{};
};
PCB_JSON_FIELDS(PcbLocalFileModel, PCB_FIELD(altium), PCB_FIELD(file_uri), PCB_FIELD(id),
                PCB_FIELD(model_asset_ref), PCB_FIELD(model_format), PCB_FIELD(name),
                PCB_FIELD(offset_x_nm), PCB_FIELD(offset_y_nm), PCB_FIELD(offset_z_nm),
                PCB_FIELD(opacity), PCB_FIELD(placement_layer_key), PCB_FIELD(pre_rotation_z_deg),
                PCB_FIELD(projection_layer_key), PCB_FIELD(rotation_x_deg),
                PCB_FIELD(rotation_y_deg), PCB_FIELD(rotation_z_deg), PCB_FIELD(scale_x),
                PCB_FIELD(scale_y), PCB_FIELD(scale_z), PCB_LITERAL(type, "pcb.model_3d.file"),
                PCB_FIELD(visible))

using PcbLocalModel = json::TaggedUnion<"type", PcbLocalFileModel, PcbLocalExtrudedModel>;

struct PcbLocalPad {
  std::optional<bool> bottom_solder_opening_explicit{};
  std::optional<std::int64_t> bottom_solder_opening_size_x_nm{};
  std::optional<std::int64_t> bottom_solder_opening_size_y_nm{};
  std::optional<std::string> designator{};
  std::optional<UuidV7> hole_ref{};
  UuidV7 id{};
  std::optional<bool> is_tent_bottom{};
  std::optional<bool> is_tent_top{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  UuidV7 padstack_ref{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> pastemask_expansion_manual_nm{};
  std::optional<geom::Coordinate2D> position{};
  std::optional<double> rot_deg{};
  std::optional<std::int64_t> soldermask_expansion_manual_nm{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<bool> top_solder_opening_explicit{};
  std::optional<std::int64_t> top_solder_opening_size_x_nm{};
  std::optional<std::int64_t> top_solder_opening_size_y_nm{};
};
PCB_JSON_FIELDS(PcbLocalPad, PCB_FIELD(bottom_solder_opening_explicit),
                PCB_FIELD(bottom_solder_opening_size_x_nm),
                PCB_FIELD(bottom_solder_opening_size_y_nm), PCB_FIELD(designator),
                PCB_FIELD(hole_ref), PCB_FIELD(id), PCB_FIELD(is_tent_bottom),
                PCB_FIELD(is_tent_top), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(net_ref), PCB_FIELD(padstack_ref), PCB_FIELD(passthrough),
                PCB_FIELD(pastemask_expansion_manual_nm), PCB_FIELD(position), PCB_FIELD(rot_deg),
                PCB_FIELD(soldermask_expansion_manual_nm), PCB_FIELD(spec_refs),
                PCB_FIELD(top_solder_opening_explicit), PCB_FIELD(top_solder_opening_size_x_nm),
                PCB_FIELD(top_solder_opening_size_y_nm), PCB_LITERAL(type, "pcb.pad"))

struct PcbLocalDrillCut {
  std::optional<std::vector<PcbLocalHoleOperation>> advanced_drill_operations{};
  PcbDottedKey cut_key;
  std::int64_t dia_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  PcbHoleProcess process{};
  std::optional<PcbLayerKey> start_layer_key{};
  std::optional<PcbLayerKey> stop_layer_key{};
};
PCB_JSON_FIELDS(PcbLocalDrillCut, PCB_FIELD(advanced_drill_operations), PCB_FIELD(cut_key),
                PCB_FIELD_NOTE(dia_nm, .scalar = json::CatalogScalar::positive_coordinate_int64),
                PCB_LITERAL(kind, "drill"), PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(plus_tol_nm),
                PCB_FIELD(process), PCB_FIELD(start_layer_key), PCB_FIELD(stop_layer_key))

struct PcbLocalRoutedCut {
  std::optional<std::vector<PcbLocalHoleOperation>> advanced_drill_operations{};
  PcbDottedKey cut_key;
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  geom::GeomPath2D path{};
  std::optional<std::int64_t> plus_tol_nm{};
  PcbHoleProcess process{};
  std::optional<double> rot_deg{};
  std::optional<PcbLayerKey> start_layer_key{};
  std::optional<PcbLayerKey> stop_layer_key{};
  std::optional<std::int64_t> tool_diameter_nm{};
};
PCB_JSON_FIELDS(PcbLocalRoutedCut, PCB_FIELD(advanced_drill_operations), PCB_FIELD(cut_key),
                PCB_LITERAL(kind, "routed"), PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(path),
                PCB_FIELD(plus_tol_nm), PCB_FIELD(process), PCB_FIELD(rot_deg),
                PCB_FIELD(start_layer_key), PCB_FIELD(stop_layer_key), PCB_FIELD(tool_diameter_nm))

struct PcbLocalSlotCut {
  std::optional<std::vector<PcbLocalHoleOperation>> advanced_drill_operations{};
  PcbDottedKey cut_key;
  std::int64_t length_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  PcbHoleProcess process{};
  std::optional<double> rot_deg{};
  std::optional<PcbLayerKey> start_layer_key{};
  std::optional<PcbLayerKey> stop_layer_key{};
  std::int64_t tool_diameter_nm{};
};
PCB_JSON_FIELDS(PcbLocalSlotCut, PCB_FIELD(advanced_drill_operations), PCB_FIELD(cut_key),
                PCB_LITERAL(kind, "slot"), PCB_FIELD(length_nm), PCB_FIELD(metadata),
                PCB_FIELD(minus_tol_nm), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(plus_tol_nm), PCB_FIELD(process), PCB_FIELD(rot_deg),
                PCB_FIELD(start_layer_key), PCB_FIELD(stop_layer_key), PCB_FIELD(tool_diameter_nm))

struct PcbLocalSquareCut {
  std::optional<std::vector<PcbLocalHoleOperation>> advanced_drill_operations{};
  PcbDottedKey cut_key;
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  PcbHoleProcess process{};
  std::optional<double> rot_deg{};
  std::int64_t side_nm{};
  std::optional<PcbLayerKey> start_layer_key{};
  std::optional<PcbLayerKey> stop_layer_key{};
};
PCB_JSON_FIELDS(PcbLocalSquareCut, PCB_FIELD(advanced_drill_operations), PCB_FIELD(cut_key),
                PCB_LITERAL(kind, "square"), PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(plus_tol_nm),
                PCB_FIELD(process), PCB_FIELD(rot_deg), PCB_FIELD(side_nm),
                PCB_FIELD(start_layer_key), PCB_FIELD(stop_layer_key))

using PcbLocalPadstackCut = json::TaggedUnion<"kind", PcbLocalDrillCut, PcbLocalSlotCut,
                                              PcbLocalSquareCut, PcbLocalRoutedCut>;

struct PcbPadstackLand {
  geom::GeomArea2D area{};
  std::optional<std::int64_t> clearance_nm{};
  UuidV7 id{};
  PcbPadstackLayerKey layer_key;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> thermal_gap_nm{};
  std::optional<double> thermal_spoke_angle_deg{};
  std::optional<std::int64_t> thermal_spoke_width_nm{};
  std::optional<geom::GeomAffine2D> xform{};
  std::optional<std::string> zone_connection{};
};
PCB_JSON_FIELDS(PcbPadstackLand, PCB_FIELD(area), PCB_FIELD(clearance_nm), PCB_FIELD(id),
                PCB_LITERAL(kind, "land"), PCB_FIELD(layer_key), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(thermal_gap_nm),
                PCB_FIELD(thermal_spoke_angle_deg), PCB_FIELD(thermal_spoke_width_nm),
                PCB_LITERAL(type, "pcb.padstack_layer"), PCB_FIELD(xform),
                PCB_FIELD(zone_connection))

struct PcbPadstackNoLand {
  UuidV7 id{};
  PcbPadstackLayerKey layer_key;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbPadstackNoLand, PCB_FIELD(id), PCB_LITERAL(kind, "no_land"),
                PCB_FIELD(layer_key), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(passthrough), PCB_LITERAL(type, "pcb.padstack_layer"))

using PcbPadstackLayer = json::TaggedUnion<"kind", PcbPadstackLand, PcbPadstackNoLand>;

struct PcbPadstackOuterLayer {
  std::optional<bool> has_covering{};
  std::optional<bool> has_plugging{};
  std::optional<bool> mask_from_hole_edge{};
  std::optional<std::int64_t> mask_margin_nm{};
  std::optional<PcbSurfaceMode> mask_mode{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbSurfaceMode> paste_mode{};
  PcbSurfaceSide side{};
  std::optional<std::int64_t> solder_paste_margin_nm{};
  std::optional<double> solder_paste_margin_ratio{};
};
PCB_JSON_FIELDS(PcbPadstackOuterLayer, PCB_FIELD(has_covering), PCB_FIELD(has_plugging),
                PCB_FIELD(mask_from_hole_edge), PCB_FIELD(mask_margin_nm), PCB_FIELD(mask_mode),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(paste_mode), PCB_FIELD(side), PCB_FIELD(solder_paste_margin_nm),
                PCB_FIELD(solder_paste_margin_ratio))

struct PcbLocalPadstack {
  std::optional<std::vector<PcbLocalPadstackCut>> cuts{};
  UuidV7 id{};
  std::string key{};
  std::optional<std::vector<PcbPadstackLayer>> layers{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::vector<PcbPadstackOuterLayer>> outer_layers{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbHolePlating> plating{};
};
PCB_JSON_FIELDS(PcbLocalPadstack, PCB_FIELD(cuts), PCB_FIELD(id), PCB_FIELD(key), PCB_FIELD(layers),
                PCB_FIELD(metadata), PCB_FIELD(name), PCB_FIELD(native_ctx),
                PCB_FIELD(outer_layers), PCB_FIELD(passthrough), PCB_FIELD(plating),
                PCB_LITERAL(type, "pcb.padstack"))

struct PcbCommentBinding {
  UuidV7 comp_ref{};
};
PCB_JSON_FIELDS(PcbCommentBinding, PCB_FIELD(comp_ref), PCB_LITERAL(kind, "component_comment"))

struct PcbDesignatorBinding {
  UuidV7 comp_ref{};
};
PCB_JSON_FIELDS(PcbDesignatorBinding, PCB_FIELD(comp_ref),
                PCB_LITERAL(kind, "component_designator"))

struct PcbLocalFieldBinding {
  PcbLocalFieldKind field{};
  std::optional<std::string> preview{};
};
PCB_JSON_FIELDS(PcbLocalFieldBinding, PCB_FIELD(field), PCB_LITERAL(kind, "local_field"),
                PCB_FIELD(preview))

struct PcbLocalParameterBinding {
  std::string parameter_key{};
  std::optional<std::string> preview{};
};
PCB_JSON_FIELDS(PcbLocalParameterBinding, PCB_LITERAL(kind, "local_parameter"),
                PCB_FIELD(parameter_key), PCB_FIELD(preview))

struct PcbUserTextBinding {
  std::string value{};
};
PCB_JSON_FIELDS(PcbUserTextBinding, PCB_LITERAL(kind, "user_text"), PCB_FIELD(value))

struct PcbValueBinding {
  UuidV7 comp_ref{};
};
PCB_JSON_FIELDS(PcbValueBinding, PCB_FIELD(comp_ref), PCB_LITERAL(kind, "component_value"))

using PcbTextBinding =
    json::TaggedUnion<"kind", PcbUserTextBinding, PcbDesignatorBinding, PcbCommentBinding,
                      PcbValueBinding, PcbDesignParameterBinding, PcbLocalFieldBinding,
                      PcbLocalParameterBinding, PcbSourceSpecialBinding>;

struct PcbLocalText {
  PcbTextBinding binding{};
  UuidV7 id{};
  PcbLayerKey layer_key;
  GfxTextLayout layout{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  PcbPlacement2D placement{};
  GfxTextStyle style{};
  std::optional<bool> visible{};
};
PCB_JSON_FIELDS(PcbLocalText, PCB_FIELD(binding), PCB_FIELD(id), PCB_FIELD(layer_key),
                PCB_FIELD(layout), PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(owner_ref),
                PCB_FIELD(owner_type), PCB_FIELD(passthrough), PCB_FIELD(placement),
                PCB_FIELD(style), PCB_LITERAL(type, "pcb.text"), PCB_FIELD(visible))

struct PcbViaSourceEvidence {
  std::optional<double> propagation_delay_ps{};
};
PCB_JSON_FIELDS(PcbViaSourceEvidence, PCB_FIELD(propagation_delay_ps))

struct PcbLocalVia {
  std::optional<PcbViaSourceEvidence> altium{};
  std::optional<bool> bottom_solder_opening_explicit{};
  std::optional<std::int64_t> bottom_solder_opening_size_x_nm{};
  std::optional<std::int64_t> bottom_solder_opening_size_y_nm{};
  std::optional<UuidV7> hole_ref{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> pastemask_expansion_manual_nm{};
  std::optional<geom::Coordinate2D> position{};
  std::optional<double> rot_deg{};
  std::optional<std::int64_t> soldermask_expansion_manual_nm{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<bool> top_solder_opening_explicit{};
  std::optional<std::int64_t> top_solder_opening_size_x_nm{};
  std::optional<std::int64_t> top_solder_opening_size_y_nm{};
  UuidV7 via_stack_ref{};
};
PCB_JSON_FIELDS(PcbLocalVia, PCB_FIELD(altium), PCB_FIELD(bottom_solder_opening_explicit),
                PCB_FIELD(bottom_solder_opening_size_x_nm),
                PCB_FIELD(bottom_solder_opening_size_y_nm), PCB_FIELD(hole_ref), PCB_FIELD(id),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(pastemask_expansion_manual_nm),
                PCB_FIELD(position), PCB_FIELD(rot_deg), PCB_FIELD(soldermask_expansion_manual_nm),
                PCB_FIELD(spec_refs), PCB_FIELD(top_solder_opening_explicit),
                PCB_FIELD(top_solder_opening_size_x_nm), PCB_FIELD(top_solder_opening_size_y_nm),
                PCB_LITERAL(type, "pcb.via"), PCB_FIELD(via_stack_ref))

struct PcbLocalViaSpan {
  PcbLayerKey start_layer_key;
  PcbLayerKey stop_layer_key;
};
PCB_JSON_FIELDS(PcbLocalViaSpan, PCB_FIELD(start_layer_key), PCB_FIELD(stop_layer_key))

struct PcbViaCapping {
  std::optional<bool> is_plated_over{};
  std::optional<PcbViaTreatmentMaterial> material{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbSurfaceSide side{};
  std::optional<UuidV7> source_feature_ref{};
};
PCB_JSON_FIELDS(PcbViaCapping, PCB_FIELD(is_plated_over), PCB_LITERAL(kind, "capping"),
                PCB_FIELD(material), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(passthrough), PCB_FIELD(side), PCB_FIELD(source_feature_ref))

struct PcbViaCovering {
  std::optional<PcbViaTreatmentMaterial> material{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbSurfaceSide side{};
  std::optional<UuidV7> source_feature_ref{};
};
PCB_JSON_FIELDS(PcbViaCovering, PCB_LITERAL(kind, "covering"), PCB_FIELD(material),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(side),
                PCB_FIELD(source_feature_ref))

struct PcbViaFilling {
  std::optional<PcbViaTreatmentMaterial> material{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<UuidV7> source_feature_ref{};
};
PCB_JSON_FIELDS(PcbViaFilling, PCB_LITERAL(kind, "filling"), PCB_FIELD(material),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(source_feature_ref))

struct PcbViaPlugging {
  std::optional<PcbViaTreatmentMaterial> material{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbSurfaceSide side{};
  std::optional<UuidV7> source_feature_ref{};
};
PCB_JSON_FIELDS(PcbViaPlugging, PCB_LITERAL(kind, "plugging"), PCB_FIELD(material),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(side),
                PCB_FIELD(source_feature_ref))

struct PcbViaTenting {
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbSurfaceSide side{};
  std::optional<UuidV7> source_feature_ref{};
};
PCB_JSON_FIELDS(PcbViaTenting, PCB_LITERAL(kind, "tenting"), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(side),
                PCB_FIELD(source_feature_ref))

using PcbViaTreatmentFeature = json::TaggedUnion<"kind", PcbViaTenting, PcbViaCovering,
                                                 PcbViaPlugging, PcbViaFilling, PcbViaCapping>;

struct PcbViaTreatment {
  std::optional<std::vector<PcbViaTreatmentFeature>> features{};
  PcbIpc4761ViaClassification ipc4761_type{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbViaTreatmentSource> source{};
};
PCB_JSON_FIELDS(PcbViaTreatment, PCB_FIELD(features), PCB_FIELD(ipc4761_type), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(source))

struct PcbLocalViaStack {
  UuidV7 id{};
  std::optional<std::string> key{};
  PcbLocalViaSpan local_span;
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  UuidV7 padstack_ref{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<PcbViaTreatment> treatment{};
};
PCB_JSON_FIELDS(PcbLocalViaStack, PCB_FIELD(id), PCB_FIELD(key), PCB_FIELD(local_span),
                PCB_FIELD(metadata), PCB_FIELD(name), PCB_FIELD(native_ctx),
                PCB_FIELD(padstack_ref), PCB_FIELD(passthrough), PCB_FIELD(spec_refs),
                PCB_FIELD(treatment), PCB_LITERAL(type, "pcb.via_stack"))

struct PcbFootprintDefinition {
  std::optional<std::vector<PcbLocalCavity>> cavities{};
  std::optional<std::vector<PcbLocalCodeMark>> code_marks{};
  std::optional<std::string> description{};
  std::optional<std::vector<PcbLocalDimension>> dimension_drawing_objects{};
  std::optional<std::vector<PcbEmbeddedFile>> embedded_files{};
  std::optional<std::vector<PcbLocalFeature>> features{};
  std::optional<std::vector<PcbLocalGraphic>> graphics{};
  std::optional<std::vector<PcbLocalHole>> holes{};
  UuidV7 id{};
  std::optional<std::vector<PcbLocalModel>> models_3d{};
  std::optional<std::string> name{};
  std::optional<std::vector<PcbLocalPad>> pads{};
  std::optional<std::vector<PcbLocalPadstack>> padstacks{};
  std::optional<std::vector<PcbParameter>> parameters{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<geom::GeomPlanarRegion>> planar_regions{};
  std::optional<std::vector<PcbLocalRealization>> realizations{};
  std::optional<std::vector<geom::GeomRing2D>> rings{};
  std::optional<std::vector<PcbLocalText>> text{};
  std::optional<std::vector<PcbLocalViaStack>> via_stacks{};
  std::optional<std::vector<PcbLocalVia>> vias{};
};
PCB_JSON_FIELDS(PcbFootprintDefinition, PCB_FIELD(cavities), PCB_FIELD(code_marks),
                PCB_FIELD(description), PCB_FIELD(dimension_drawing_objects),
                PCB_FIELD(embedded_files), PCB_FIELD(features), PCB_FIELD(graphics),
                PCB_FIELD(holes), PCB_FIELD(id), PCB_FIELD(models_3d), PCB_FIELD(name),
                PCB_FIELD(pads), PCB_FIELD(padstacks), PCB_FIELD(parameters),
                PCB_FIELD(passthrough), PCB_FIELD(planar_regions), PCB_FIELD(realizations),
                PCB_FIELD(rings), PCB_FIELD(text), PCB_LITERAL(type, "pcb.footprint"),
                PCB_FIELD(via_stacks), PCB_FIELD(vias))

struct PcbBoardFileModel {
  std::optional<JsonMap> altium{};
  std::optional<std::string> file_uri{};
  UuidV7 id{};
  std::optional<UuidV7> model_asset_ref{};
  std::optional<PcbModelFormat> model_format{};
  std::optional<std::string> name{};
  std::optional<std::int64_t> offset_x_nm{};
  std::optional<std::int64_t> offset_y_nm{};
  std::optional<std::int64_t> offset_z_nm{};
  std::optional<double> opacity{};
  std::optional<UuidV7> placement_layer_ref{};
  std::optional<double> pre_rotation_z_deg{};
  std::optional<UuidV7> projection_layer_ref{};
  std::optional<double> rotation_x_deg{};
  std::optional<double> rotation_y_deg{};
  std::optional<double> rotation_z_deg{};
  std::optional<double> scale_x{};
  std::optional<double> scale_y{};
  std::optional<double> scale_z{};
  std::optional<bool> visible{};
};
PCB_JSON_FIELDS(PcbBoardFileModel, PCB_FIELD(altium), PCB_FIELD(file_uri), PCB_FIELD(id),
                PCB_FIELD(model_asset_ref), PCB_FIELD(model_format), PCB_FIELD(name),
                PCB_FIELD(offset_x_nm), PCB_FIELD(offset_y_nm), PCB_FIELD(offset_z_nm),
                PCB_FIELD(opacity), PCB_FIELD(placement_layer_ref), PCB_FIELD(pre_rotation_z_deg),
                PCB_FIELD(projection_layer_ref), PCB_FIELD(rotation_x_deg),
                PCB_FIELD(rotation_y_deg), PCB_FIELD(rotation_z_deg), PCB_FIELD(scale_x),
                PCB_FIELD(scale_y), PCB_FIELD(scale_z), PCB_LITERAL(type, "pcb.model_3d.file"),
                PCB_FIELD(visible))

struct PcbBoardExtrudedModel {
  std::optional<JsonMap> altium{};
  std::optional<PcbModelAppearance> appearance{};
  geom::GeomArea2D body_shape{};
  std::int64_t extrude_max_z_nm{};
  std::int64_t extrude_min_z_nm{};
  std::optional<std::string> extrude_reference{};
  UuidV7 id{};
  std::optional<std::string> name{};
  std::optional<std::int64_t> offset_x_nm{};
  std::optional<std::int64_t> offset_y_nm{};
  std::optional<std::int64_t> offset_z_nm{};
  std::optional<double> opacity{};
  std::optional<UuidV7> placement_layer_ref{};
  std::optional<double> pre_rotation_z_deg{};
  std::optional<UuidV7> projection_layer_ref{};
  std::optional<double> rotation_x_deg{};
  std::optional<double> rotation_y_deg{};
  std::optional<double> rotation_z_deg{};
  std::optional<double> scale_x{};
  std::optional<double> scale_y{};
  std::optional<double> scale_z{};
  std::optional<bool> visible{};
};
PCB_JSON_FIELDS(PcbBoardExtrudedModel, PCB_FIELD(altium), PCB_FIELD(appearance),
                PCB_FIELD(body_shape), PCB_FIELD(extrude_max_z_nm), PCB_FIELD(extrude_min_z_nm),
                PCB_FIELD(extrude_reference), PCB_FIELD(id), PCB_FIELD(name),
                PCB_FIELD(offset_x_nm), PCB_FIELD(offset_y_nm), PCB_FIELD(offset_z_nm),
                PCB_FIELD(opacity), PCB_FIELD(placement_layer_ref), PCB_FIELD(pre_rotation_z_deg),
                PCB_FIELD(projection_layer_ref), PCB_FIELD(rotation_x_deg),
                PCB_FIELD(rotation_y_deg), PCB_FIELD(rotation_z_deg), PCB_FIELD(scale_x),
                PCB_FIELD(scale_y), PCB_FIELD(scale_z), PCB_LITERAL(type, "pcb.model_3d.extruded"),
                PCB_FIELD(visible))

struct PcbBoardCodeMark {
  PcbCodeMarkBinding binding{};
  GfxCodeMark code_mark{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbPlacement2D placement{};
};
PCB_JSON_FIELDS(PcbBoardCodeMark, PCB_FIELD(binding), PCB_FIELD(code_mark), PCB_FIELD(id),
                PCB_FIELD(layer_ref), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(passthrough), PCB_FIELD(placement), PCB_LITERAL(type, "pcb.code_mark"))

struct PcbBoardDimension {
  std::optional<std::int64_t> arrow_length_nm{};
  std::optional<std::int64_t> arrow_line_width_nm{};
  std::optional<std::string> arrow_position{};
  std::optional<std::int64_t> arrow_size_nm{};
  std::optional<bool> bold{};
  std::optional<PcbDimensionKind> dimension_kind{};
  std::optional<std::string> display_text_override{};
  std::optional<std::int64_t> extension_line_width_nm{};
  std::optional<std::int64_t> extension_offset_nm{};
  std::optional<std::int64_t> extension_pick_gap_nm{};
  std::optional<std::string> font_name{};
  std::optional<UuidV7> font_ref{};
  std::optional<std::int64_t> height_nm{};
  UuidV7 id{};
  std::optional<bool> is_text_overridden{};
  std::optional<bool> italic{};
  std::optional<UuidV7> layer_ref{};
  std::optional<std::int64_t> line_width_nm{};
  std::optional<double> measured_value{};
  std::optional<JsonMap> metadata{};
  std::optional<PcbDimensionObjectKind> object_kind{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<geom::Coordinate2D>> points{};
  std::optional<std::vector<JsonMap>> references{};
  std::optional<std::int64_t> size_nm{};
  std::optional<std::string> text{};
  std::optional<std::string> text_format{};
  std::optional<std::int64_t> text_gap_nm{};
  std::optional<std::int64_t> text_height_nm{};
  std::optional<std::int64_t> text_line_width_nm{};
  std::optional<geom::Coordinate2D> text_position{};
  std::optional<std::string> text_position_mode{};
  std::optional<std::int64_t> text_precision{};
  std::optional<std::string> text_prefix{};
  std::optional<double> text_rotation_deg{};
  std::optional<std::string> text_suffix{};
  std::optional<std::string> text_unit{};
  std::optional<double> text_value{};
  std::optional<std::int64_t> text_width_nm{};
  std::optional<std::string> unit_style{};
  std::optional<bool> use_ttf{};
};
PCB_JSON_FIELDS(
    PcbBoardDimension, PCB_FIELD(arrow_length_nm), PCB_FIELD(arrow_line_width_nm),
    PCB_FIELD(arrow_position), PCB_FIELD(arrow_size_nm), PCB_FIELD(bold), PCB_FIELD(dimension_kind),
    PCB_FIELD(display_text_override), PCB_FIELD(extension_line_width_nm),
    PCB_FIELD(extension_offset_nm), PCB_FIELD(extension_pick_gap_nm), PCB_FIELD(font_name),
    PCB_FIELD(font_ref), PCB_FIELD(height_nm), PCB_FIELD(id), PCB_FIELD(is_text_overridden),
    PCB_FIELD(italic), PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm), PCB_FIELD(measured_value),
    PCB_FIELD(metadata), PCB_FIELD(object_kind), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
    PCB_FIELD(passthrough), PCB_FIELD(points), PCB_FIELD(references), PCB_FIELD(size_nm),
    PCB_FIELD(text), PCB_FIELD(text_format), PCB_FIELD(text_gap_nm), PCB_FIELD(text_height_nm),
    PCB_FIELD(text_line_width_nm), PCB_FIELD(text_position), PCB_FIELD(text_position_mode),
    PCB_FIELD(text_precision), PCB_FIELD(text_prefix), PCB_FIELD(text_rotation_deg),
    PCB_FIELD(text_suffix), PCB_FIELD(text_unit), PCB_FIELD(text_value), PCB_FIELD(text_width_nm),
    PCB_LITERAL(type, "pcb.dimension_drawing_object"), PCB_FIELD(unit_style), PCB_FIELD(use_ttf))

struct PcbBoardCopperArc {
  geom::GeomArc2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::int64_t line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardCopperArc, PCB_FIELD(geom), PCB_FIELD(id), PCB_LITERAL(kind, "copper_arc"),
                PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(owner_ref), PCB_FIELD(owner_type), PCB_FIELD(passthrough),
                PCB_FIELD(spec_refs))

struct PcbBoardCopperPath {
  geom::GeomSweptPath2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardCopperPath, PCB_FIELD(geom), PCB_FIELD(id),
                PCB_LITERAL(kind, "copper_path"), PCB_FIELD(layer_ref),
                PCB_FIELD(mask_paste_policy), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(net_ref), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough), PCB_FIELD(spec_refs))

struct PcbBoardCopperPour {
  geom::GeomArea2D boundary{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbPourPolicy> pour_policy{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardCopperPour, PCB_FIELD(boundary), PCB_FIELD(id),
                PCB_LITERAL(kind, "copper_pour"), PCB_FIELD(layer_ref),
                PCB_FIELD(mask_paste_policy), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(net_ref), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough),
                PCB_FIELD_NOTE(pour_policy, .scalar = json::CatalogScalar::pour_policy),
                PCB_FIELD(spec_refs))

struct PcbBoardCopperPourCutout {
  std::optional<std::vector<UuidV7>> affected_pour_refs{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  geom::GeomArea2D region{};
};
PCB_JSON_FIELDS(PcbBoardCopperPourCutout, PCB_FIELD(affected_pour_refs), PCB_FIELD(id),
                PCB_LITERAL(kind, "copper_pour_cutout"), PCB_FIELD(layer_ref), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough), PCB_FIELD(region))

struct PcbBoardCopperRegion {
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  geom::GeomArea2D region{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardCopperRegion, PCB_FIELD(id), PCB_LITERAL(kind, "copper_region"),
                PCB_FIELD(layer_ref), PCB_FIELD(mask_paste_policy), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(net_ref), PCB_FIELD(owner_ref),
                PCB_FIELD(owner_type), PCB_FIELD(passthrough), PCB_FIELD(region),
                PCB_FIELD(spec_refs))

struct PcbBoardLayerScope {
  std::vector<UuidV7> layer_refs{};
};
PCB_JSON_FIELDS(PcbBoardLayerScope, PCB_LITERAL(kind, "board_layers"),
                PCB_FIELD_NOTE(layer_refs, .min_items = 1))

using PcbBoardKeepoutScope = json::TaggedUnion<"kind", PcbAllLayerScope, PcbBoardLayerScope>;

struct PcbBoardKeepout {
  PcbKeepoutGeometry geom{};
  UuidV7 id{};
  std::optional<PcbKeepoutPolicy> keepout_policy{};
  PcbBoardKeepoutScope layer_scope{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbBoardKeepout, PCB_FIELD(geom), PCB_FIELD(id), PCB_FIELD(keepout_policy),
                PCB_LITERAL(kind, "keepout"), PCB_FIELD(layer_scope), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough))

using PcbBoardFeature =
    json::TaggedUnion<"kind", PcbBoardCopperPath, PcbBoardCopperArc, PcbBoardCopperRegion,
                      PcbBoardCopperPour, PcbBoardCopperPourCutout, PcbBoardKeepout>;

struct PcbBoardGraphicArc {
  geom::GeomArc2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::int64_t line_width_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbBoardGraphicArc, PCB_FIELD(geom), PCB_FIELD(id),
                PCB_LITERAL(kind, "graphic_arc"), PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(owner_ref),
                PCB_FIELD(owner_type), PCB_FIELD(passthrough))

struct PcbBoardGraphicArea {
  geom::GeomArea2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbBoardGraphicArea, PCB_FIELD(geom), PCB_FIELD(id),
                PCB_LITERAL(kind, "graphic_area"), PCB_FIELD(layer_ref), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough))

struct PcbBoardGraphicSweptPath {
  geom::GeomSweptPath2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbBoardGraphicSweptPath, PCB_FIELD(geom), PCB_FIELD(id),
                PCB_LITERAL(kind, "graphic_swept_path"), PCB_FIELD(layer_ref), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough))

using PcbBoardGraphic =
    json::TaggedUnion<"kind", PcbBoardGraphicArea, PcbBoardGraphicArc, PcbBoardGraphicSweptPath>;

struct PcbBoardHoleOperation {
  std::optional<double> angle_deg{};
  std::optional<std::int64_t> depth_nm{};
  std::optional<std::int64_t> dia_nm{};
  UuidV7 id{};
  std::optional<std::string> material{};
  std::optional<std::int64_t> max_stub_length_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  PcbHoleOperationKind operation_kind{};
  std::optional<std::int64_t> oversize_nm{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  std::optional<PcbHoleReferenceMode> reference_mode{};
  std::optional<PcbLayerSide> side{};
  std::optional<UuidV7> stackup_via_span_ref{};
  std::optional<UuidV7> start_layer_ref{};
  std::optional<UuidV7> stop_layer_ref{};
};
PCB_JSON_FIELDS(PcbBoardHoleOperation, PCB_FIELD(angle_deg), PCB_FIELD(depth_nm), PCB_FIELD(dia_nm),
                PCB_FIELD(id), PCB_FIELD(material), PCB_FIELD(max_stub_length_nm),
                PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm), PCB_FIELD(native_ctx),
                PCB_FIELD(operation_kind), PCB_FIELD(oversize_nm), PCB_FIELD(passthrough),
                PCB_FIELD(plus_tol_nm), PCB_FIELD(reference_mode), PCB_FIELD(side),
                PCB_FIELD(stackup_via_span_ref), PCB_FIELD(start_layer_ref),
                PCB_FIELD(stop_layer_ref), PCB_LITERAL(type, "pcb.hole_operation"))

struct PcbBoardHole {
  std::optional<std::vector<PcbBoardHoleOperation>> advanced_drill_operations{};
  std::optional<UuidV7> comp_ref{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  PcbHolePlating plating{};
  std::optional<std::int64_t> plus_tol_nm{};
  std::optional<geom::Coordinate2D> position{};
  PcbHoleProcess process{};
  PcbHoleProfile profile{};
  std::optional<double> rot_deg{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<UuidV7> start_layer_ref{};
  std::optional<UuidV7> stop_layer_ref{};
};
PCB_JSON_FIELDS(PcbBoardHole, PCB_FIELD(advanced_drill_operations), PCB_FIELD(comp_ref),
                PCB_FIELD(id), PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm), PCB_FIELD(native_ctx),
                PCB_FIELD(owner_ref), PCB_FIELD(owner_type), PCB_FIELD(passthrough),
                PCB_FIELD(plating), PCB_FIELD(plus_tol_nm), PCB_FIELD(position), PCB_FIELD(process),
                PCB_FIELD(profile), PCB_FIELD(rot_deg), PCB_FIELD(spec_refs),
                PCB_FIELD(start_layer_ref), PCB_FIELD(stop_layer_ref),
                PCB_LITERAL(type, "pcb.hole"))

using PcbBoardModel = json::TaggedUnion<"type", PcbBoardFileModel, PcbBoardExtrudedModel>;

struct PcbBoardPad {
  std::optional<bool> bottom_solder_opening_explicit{};
  std::optional<std::int64_t> bottom_solder_opening_size_x_nm{};
  std::optional<std::int64_t> bottom_solder_opening_size_y_nm{};
  std::optional<UuidV7> comp_ref{};
  std::optional<std::string> designator{};
  std::optional<UuidV7> hole_ref{};
  UuidV7 id{};
  std::optional<bool> is_tent_bottom{};
  std::optional<bool> is_tent_top{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  UuidV7 padstack_ref{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> pastemask_expansion_manual_nm{};
  std::optional<geom::Coordinate2D> position{};
  std::optional<double> rot_deg{};
  std::optional<std::int64_t> soldermask_expansion_manual_nm{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<bool> top_solder_opening_explicit{};
  std::optional<std::int64_t> top_solder_opening_size_x_nm{};
  std::optional<std::int64_t> top_solder_opening_size_y_nm{};
};
PCB_JSON_FIELDS(PcbBoardPad, PCB_FIELD(bottom_solder_opening_explicit),
                PCB_FIELD(bottom_solder_opening_size_x_nm),
                PCB_FIELD(bottom_solder_opening_size_y_nm), PCB_FIELD(comp_ref),
                PCB_FIELD(designator), PCB_FIELD(hole_ref), PCB_FIELD(id),
                PCB_FIELD(is_tent_bottom), PCB_FIELD(is_tent_top), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(net_ref), PCB_FIELD(owner_ref),
                PCB_FIELD(owner_type), PCB_FIELD(padstack_ref), PCB_FIELD(passthrough),
                PCB_FIELD(pastemask_expansion_manual_nm), PCB_FIELD(position), PCB_FIELD(rot_deg),
                PCB_FIELD(soldermask_expansion_manual_nm), PCB_FIELD(spec_refs),
                PCB_FIELD(top_solder_opening_explicit), PCB_FIELD(top_solder_opening_size_x_nm),
                PCB_FIELD(top_solder_opening_size_y_nm), PCB_LITERAL(type, "pcb.pad"))

struct PcbBoardDrillCut {
  std::optional<std::vector<PcbBoardHoleOperation>> advanced_drill_operations{};
  PcbDottedKey cut_key;
  std::int64_t dia_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  PcbHoleProcess process{};
  std::optional<UuidV7> start_layer_ref{};
  std::optional<UuidV7> stop_layer_ref{};
};
PCB_JSON_FIELDS(PcbBoardDrillCut, PCB_FIELD(advanced_drill_operations), PCB_FIELD(cut_key),
                PCB_FIELD_NOTE(dia_nm, .scalar = json::CatalogScalar::positive_coordinate_int64),
                PCB_LITERAL(kind, "drill"), PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(plus_tol_nm),
                PCB_FIELD(process), PCB_FIELD(start_layer_ref), PCB_FIELD(stop_layer_ref))

struct PcbBoardRoutedCut {
  std::optional<std::vector<PcbBoardHoleOperation>> advanced_drill_operations{};
  PcbDottedKey cut_key;
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  geom::GeomPath2D path{};
  std::optional<std::int64_t> plus_tol_nm{};
  PcbHoleProcess process{};
  std::optional<double> rot_deg{};
  std::optional<UuidV7> start_layer_ref{};
  std::optional<UuidV7> stop_layer_ref{};
  std::optional<std::int64_t> tool_diameter_nm{};
};
PCB_JSON_FIELDS(PcbBoardRoutedCut, PCB_FIELD(advanced_drill_operations), PCB_FIELD(cut_key),
                PCB_LITERAL(kind, "routed"), PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(path),
                PCB_FIELD(plus_tol_nm), PCB_FIELD(process), PCB_FIELD(rot_deg),
                PCB_FIELD(start_layer_ref), PCB_FIELD(stop_layer_ref), PCB_FIELD(tool_diameter_nm))

struct PcbBoardSlotCut {
  std::optional<std::vector<PcbBoardHoleOperation>> advanced_drill_operations{};
  PcbDottedKey cut_key;
  std::int64_t length_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  PcbHoleProcess process{};
  std::optional<double> rot_deg{};
  std::optional<UuidV7> start_layer_ref{};
  std::optional<UuidV7> stop_layer_ref{};
  std::int64_t tool_diameter_nm{};
};
PCB_JSON_FIELDS(PcbBoardSlotCut, PCB_FIELD(advanced_drill_operations), PCB_FIELD(cut_key),
                PCB_LITERAL(kind, "slot"), PCB_FIELD(length_nm), PCB_FIELD(metadata),
                PCB_FIELD(minus_tol_nm), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(plus_tol_nm), PCB_FIELD(process), PCB_FIELD(rot_deg),
                PCB_FIELD(start_layer_ref), PCB_FIELD(stop_layer_ref), PCB_FIELD(tool_diameter_nm))

struct PcbBoardSquareCut {
  std::optional<std::vector<PcbBoardHoleOperation>> advanced_drill_operations{};
  PcbDottedKey cut_key;
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  PcbHoleProcess process{};
  std::optional<double> rot_deg{};
  std::int64_t side_nm{};
  std::optional<UuidV7> start_layer_ref{};
  std::optional<UuidV7> stop_layer_ref{};
};
PCB_JSON_FIELDS(PcbBoardSquareCut, PCB_FIELD(advanced_drill_operations), PCB_FIELD(cut_key),
                PCB_LITERAL(kind, "square"), PCB_FIELD(metadata), PCB_FIELD(minus_tol_nm),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(plus_tol_nm),
                PCB_FIELD(process), PCB_FIELD(rot_deg), PCB_FIELD(side_nm),
                PCB_FIELD(start_layer_ref), PCB_FIELD(stop_layer_ref))

using PcbBoardPadstackCut = json::TaggedUnion<"kind", PcbBoardDrillCut, PcbBoardSlotCut,
                                              PcbBoardSquareCut, PcbBoardRoutedCut>;

struct PcbBoardPadstack {
  std::optional<std::vector<PcbBoardPadstackCut>> cuts{};
  UuidV7 id{};
  std::string key{};
  std::optional<std::vector<PcbPadstackLayer>> layers{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::vector<PcbPadstackOuterLayer>> outer_layers{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbHolePlating> plating{};
};
PCB_JSON_FIELDS(PcbBoardPadstack, PCB_FIELD(cuts), PCB_FIELD(id), PCB_FIELD(key), PCB_FIELD(layers),
                PCB_FIELD(metadata), PCB_FIELD(name), PCB_FIELD(native_ctx),
                PCB_FIELD(outer_layers), PCB_FIELD(passthrough), PCB_FIELD(plating),
                PCB_LITERAL(type, "pcb.padstack"))

struct PcbBoardCopperArcFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomArc2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardCopperArcFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.copper_arc"))

struct PcbBoardCopperAreaFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomArea2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardCopperAreaFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.copper_region"))

struct PcbBoardCopperPathFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomSweptPath2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardCopperPathFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.copper_path"))

struct PcbBoardGraphicArcFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomArc2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardGraphicArcFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.graphic_arc"))

struct PcbBoardGraphicAreaFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomArea2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardGraphicAreaFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.graphic_area"))

struct PcbBoardGraphicPathFragment {
  PcbRealizationFrame coord_frame{};
  geom::GeomSweptPath2D geom{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  std::optional<std::int64_t> line_width_nm{};
  std::optional<PcbPrimitiveMaskPastePolicy> mask_paste_policy{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<JsonMap> passthrough{};
  PcbRealizationPurpose purpose{};
  std::optional<std::vector<UuidV7>> spec_refs{};
};
PCB_JSON_FIELDS(PcbBoardGraphicPathFragment, PCB_FIELD(coord_frame), PCB_FIELD(geom), PCB_FIELD(id),
                PCB_FIELD(layer_ref), PCB_FIELD(line_width_nm), PCB_FIELD(mask_paste_policy),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(net_ref),
                PCB_FIELD(passthrough), PCB_FIELD(purpose), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.realization_fragment.graphic_swept_path"))

using PcbBoardRealizationFragment =
    json::TaggedUnion<"type", PcbBoardGraphicAreaFragment, PcbBoardGraphicPathFragment,
                      PcbBoardGraphicArcFragment, PcbBoardCopperAreaFragment,
                      PcbBoardCopperPathFragment, PcbBoardCopperArcFragment>;

struct PcbBoardRealization {
  std::optional<std::string> gen_key{};
  std::optional<std::string> generator_version{};
  std::optional<std::vector<PcbBoardRealizationFragment>> geom{};
  UuidV7 id{};
  std::optional<PcbRealizationInputFingerprint> input_fingerprint{};
  std::optional<std::vector<UuidV7>> input_refs{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::string> presented_text{};
};
PCB_JSON_FIELDS(PcbBoardRealization, PCB_FIELD(gen_key), PCB_FIELD(generator_version),
                PCB_FIELD(geom), PCB_FIELD(id), PCB_FIELD(input_fingerprint), PCB_FIELD(input_refs),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(presented_text), PCB_LITERAL(type, "pcb.realization"))

struct PcbBoardText {
  PcbTextBinding binding{};
  UuidV7 id{};
  UuidV7 layer_ref{};
  GfxTextLayout layout{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  PcbPlacement2D placement{};
  GfxTextStyle style{};
  std::optional<bool> visible{};
};
PCB_JSON_FIELDS(PcbBoardText, PCB_FIELD(binding), PCB_FIELD(id), PCB_FIELD(layer_ref),
                PCB_FIELD(layout), PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(owner_ref),
                PCB_FIELD(owner_type), PCB_FIELD(passthrough), PCB_FIELD(placement),
                PCB_FIELD(style), PCB_LITERAL(type, "pcb.text"), PCB_FIELD(visible))

struct PcbBoardVia {
  std::optional<PcbViaSourceEvidence> altium{};
  std::optional<bool> bottom_solder_opening_explicit{};
  std::optional<std::int64_t> bottom_solder_opening_size_x_nm{};
  std::optional<std::int64_t> bottom_solder_opening_size_y_nm{};
  std::optional<UuidV7> comp_ref{};
  std::optional<UuidV7> hole_ref{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_ref{};
  std::optional<UuidV7> owner_ref{};
  std::optional<std::string> owner_type{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> pastemask_expansion_manual_nm{};
  std::optional<geom::Coordinate2D> position{};
  std::optional<double> rot_deg{};
  std::optional<std::int64_t> soldermask_expansion_manual_nm{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<bool> top_solder_opening_explicit{};
  std::optional<std::int64_t> top_solder_opening_size_x_nm{};
  std::optional<std::int64_t> top_solder_opening_size_y_nm{};
  UuidV7 via_stack_ref{};
};
PCB_JSON_FIELDS(PcbBoardVia, PCB_FIELD(altium), PCB_FIELD(bottom_solder_opening_explicit),
                PCB_FIELD(bottom_solder_opening_size_x_nm),
                PCB_FIELD(bottom_solder_opening_size_y_nm), PCB_FIELD(comp_ref),
                PCB_FIELD(hole_ref), PCB_FIELD(id), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(net_ref), PCB_FIELD(owner_ref), PCB_FIELD(owner_type),
                PCB_FIELD(passthrough), PCB_FIELD(pastemask_expansion_manual_nm),
                PCB_FIELD(position), PCB_FIELD(rot_deg), PCB_FIELD(soldermask_expansion_manual_nm),
                PCB_FIELD(spec_refs), PCB_FIELD(top_solder_opening_explicit),
                PCB_FIELD(top_solder_opening_size_x_nm), PCB_FIELD(top_solder_opening_size_y_nm),
                PCB_LITERAL(type, "pcb.via"), PCB_FIELD(via_stack_ref))

struct PcbBoardViaStack {
  UuidV7 id{};
  std::optional<std::string> key{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  UuidV7 padstack_ref{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<PcbViaTreatment> treatment{};
  UuidV7 via_span_ref{};
};
PCB_JSON_FIELDS(PcbBoardViaStack, PCB_FIELD(id), PCB_FIELD(key), PCB_FIELD(metadata),
                PCB_FIELD(name), PCB_FIELD(native_ctx), PCB_FIELD(padstack_ref),
                PCB_FIELD(passthrough), PCB_FIELD(spec_refs), PCB_FIELD(treatment),
                PCB_LITERAL(type, "pcb.via_stack"), PCB_FIELD(via_span_ref))

struct PcbBendLine {
  std::optional<double> angle_deg{};
  std::optional<std::string> comment{};
  std::optional<geom::Coordinate2D> end{};
  std::optional<std::int64_t> fold_index{};
  UuidV7 id{};
  std::optional<std::string> inner_side{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> radius_nm{};
  std::optional<geom::Coordinate2D> start{};
};
PCB_JSON_FIELDS(PcbBendLine, PCB_FIELD(angle_deg), PCB_FIELD(comment), PCB_FIELD(end),
                PCB_FIELD(fold_index), PCB_FIELD(id), PCB_FIELD(inner_side), PCB_FIELD(metadata),
                PCB_FIELD(name), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(radius_nm), PCB_FIELD(start), PCB_LITERAL(type, "pcb.bend_line"))

struct PcbBendArea {
  std::optional<PcbBendLine> bend_line{};
  std::optional<std::string> comment{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<geom::GeomPlanarRegion> outline{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> sequence_number{};
  std::optional<std::string> stackup_key{};
  std::optional<UuidV7> stackup_zone_ref{};
};
PCB_JSON_FIELDS(PcbBendArea, PCB_FIELD(bend_line), PCB_FIELD(comment), PCB_FIELD(id),
                PCB_FIELD(metadata), PCB_FIELD(name), PCB_FIELD(native_ctx), PCB_FIELD(outline),
                PCB_FIELD(passthrough), PCB_FIELD(sequence_number), PCB_FIELD(stackup_key),
                PCB_FIELD(stackup_zone_ref), PCB_LITERAL(type, "pcb.bend_area"))

struct PcbConstructionDatum {
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> offset_nm{};
  std::optional<UuidV7> stackup_instance_ref{};
  std::optional<std::string> surface{};
};
PCB_JSON_FIELDS(PcbConstructionDatum, PCB_FIELD(metadata), PCB_FIELD(offset_nm),
                PCB_FIELD(stackup_instance_ref), PCB_FIELD(surface))

struct PcbReservedFabValue {};
PCB_JSON_NO_FIELDS(PcbReservedFabValue)

struct PcbConstructionFab {
  std::optional<std::vector<PcbReservedFabValue>> documentation_requirements{};
  std::optional<PcbReservedFabValue> lamination{};
  std::optional<std::vector<PcbReservedFabValue>> process_constraints{};
};
PCB_JSON_FIELDS(PcbConstructionFab, PCB_FIELD_NOTE(documentation_requirements, .max_items = 0),
                PCB_FIELD(lamination), PCB_FIELD_NOTE(process_constraints, .max_items = 0))

struct PcbConstructionZone {
  std::optional<std::string> comment{};
  UuidV7 id{};
  std::optional<bool> locked_3d{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> priority{};
  std::optional<geom::GeomPlanarRegion> region{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<std::vector<UuidV7>> zone_layer_refs{};
};
PCB_JSON_FIELDS(PcbConstructionZone, PCB_FIELD(comment), PCB_FIELD(id), PCB_FIELD(locked_3d),
                PCB_FIELD(metadata), PCB_FIELD(name), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(priority), PCB_FIELD(region), PCB_FIELD(spec_refs),
                PCB_LITERAL(type, "pcb.construction_zone"), PCB_FIELD(zone_layer_refs))

struct PcbImpedanceSolverEvidence {};
PCB_JSON_FIELDS(PcbImpedanceSolverEvidence, PCB_LITERAL(source, "source_reported"))

struct PcbImpedanceProfile {
  std::optional<double> calculated_diff_impedance_ohms{};
  std::optional<double> calculated_impedance_ohms{};
  std::optional<std::int64_t> clearance_to_plane_nm{};
  std::optional<std::int64_t> coated_height_1_nm{};
  std::optional<std::int64_t> coated_height_2_nm{};
  std::optional<UuidV7> coating_layer_ref{};
  UuidV7 id{};
  std::optional<double> impedance_error_percent{};
  std::optional<bool> is_coplanar{};
  std::optional<bool> is_differential{};
  std::optional<bool> is_enabled{};
  std::optional<std::string> name{};
  std::optional<std::vector<UuidV7>> reference_layer_refs{};
  std::optional<UuidV7> signal_layer_ref{};
  std::optional<PcbImpedanceSolverEvidence> solver{};
  std::optional<std::string> stackup_key{};
  std::optional<std::string> structure{};
  std::optional<std::int64_t> trace_gap_nm{};
  std::optional<std::int64_t> trace_width_nm{};
};
PCB_JSON_FIELDS(PcbImpedanceProfile, PCB_FIELD(calculated_diff_impedance_ohms),
                PCB_FIELD(calculated_impedance_ohms), PCB_FIELD(clearance_to_plane_nm),
                PCB_FIELD(coated_height_1_nm), PCB_FIELD(coated_height_2_nm),
                PCB_FIELD(coating_layer_ref), PCB_FIELD(id), PCB_FIELD(impedance_error_percent),
                PCB_FIELD(is_coplanar), PCB_FIELD(is_differential), PCB_FIELD(is_enabled),
                PCB_FIELD(name), PCB_FIELD(reference_layer_refs), PCB_FIELD(signal_layer_ref),
                PCB_FIELD(solver), PCB_FIELD(stackup_key), PCB_FIELD(structure),
                PCB_FIELD(trace_gap_nm), PCB_FIELD(trace_width_nm),
                PCB_LITERAL(type, "pcb.impedance_profile"))

struct PcbLayerDefinition {
  std::optional<std::string> color{};
  std::optional<PcbNullableIndex> copper_order{};
  std::optional<PcbLayerFamily> family{};
  UuidV7 id{};
  std::optional<PcbNullableFlag> is_copper{};
  std::optional<PcbNullableFlag> is_enabled{};
  std::optional<PcbLayerKind> kind{};
  PcbLayerKey layer_key;
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> paired_layer_ref{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<std::string>> roles{};
  std::optional<PcbNullableIndex> sequence_number{};
  std::optional<PcbLayerSide> side{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<UuidV7> stackup_layer_ref{};
};
PCB_JSON_FIELDS(PcbLayerDefinition, PCB_FIELD(color), PCB_FIELD(copper_order), PCB_FIELD(family),
                PCB_FIELD(id), PCB_FIELD(is_copper), PCB_FIELD(is_enabled), PCB_FIELD(kind),
                PCB_FIELD(layer_key), PCB_FIELD(metadata), PCB_FIELD(name), PCB_FIELD(native_ctx),
                PCB_FIELD(paired_layer_ref), PCB_FIELD(passthrough), PCB_FIELD(roles),
                PCB_FIELD(sequence_number), PCB_FIELD(side), PCB_FIELD(spec_refs),
                PCB_FIELD(stackup_layer_ref), PCB_LITERAL(type, "pcb.layer_definition"))

struct PcbLayerPair {
  UuidV7 bottom_layer_ref{};
  UuidV7 id{};
  PcbLayerPairRole pair_role{};
  UuidV7 top_layer_ref{};
};
PCB_JSON_FIELDS(PcbLayerPair, PCB_FIELD(bottom_layer_ref), PCB_FIELD(id), PCB_FIELD(pair_role),
                PCB_LITERAL(place_xform, "component_side_affine"), PCB_FIELD(top_layer_ref),
                PCB_LITERAL(type, "pcb.layer_pair"))

struct PcbMaterialAppearance {
  std::optional<std::string> color{};
};
PCB_JSON_FIELDS(PcbMaterialAppearance, PCB_FIELD(color))

struct PcbMaterial {
  std::optional<PcbMaterialAppearance> appearance{};
  std::optional<double> conductivity_s_per_m{};
  std::optional<double> epsilon_r{};
  std::optional<PcbMaterialKind> kind{};
  std::optional<double> loss_tangent{};
  std::string material_key{};
  std::optional<std::string> name{};
};
PCB_JSON_FIELDS(PcbMaterial, PCB_FIELD(appearance), PCB_FIELD(conductivity_s_per_m),
                PCB_FIELD(epsilon_r), PCB_FIELD(kind), PCB_FIELD(loss_tangent),
                PCB_FIELD(material_key), PCB_FIELD(name), PCB_LITERAL(type, "pcb.material"))

struct PcbProfile {
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<geom::GeomPlanarRegion> region{};
};
PCB_JSON_FIELDS(PcbProfile, PCB_FIELD(id), PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(passthrough), PCB_FIELD(region), PCB_LITERAL(type, "pcb.profile"))

using PcbNullableProfile = json::Nullable<PcbProfile>;

struct PcbStackupSublayer {
  std::optional<PcbMaterialAppearance> appearance{};
  UuidV7 id{};
  std::optional<std::string> material_key{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<std::string> name{};
  std::optional<std::int64_t> plus_tol_nm{};
  std::optional<std::string> role{};
  std::optional<std::int64_t> thickness_nm{};
  std::optional<bool> tol_percent{};
};
PCB_JSON_FIELDS(PcbStackupSublayer, PCB_FIELD(appearance), PCB_FIELD(id), PCB_FIELD(material_key),
                PCB_FIELD(minus_tol_nm), PCB_FIELD(name), PCB_FIELD(plus_tol_nm), PCB_FIELD(role),
                PCB_FIELD(thickness_nm), PCB_FIELD(tol_percent),
                PCB_LITERAL(type, "pcb.stackup_sublayer"))

struct PcbStackupLayer {
  std::optional<std::int64_t> coverlay_expansion_nm{};
  UuidV7 id{};
  std::optional<bool> is_stiffener{};
  std::optional<UuidV7> layer_ref{};
  std::optional<std::string> material_key{};
  std::optional<std::string> name{};
  std::optional<std::int64_t> pullback_distance_nm{};
  std::optional<std::string> role{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<std::vector<PcbStackupSublayer>> sublayers{};
  std::optional<std::int64_t> thickness_nm{};
};
PCB_JSON_FIELDS(PcbStackupLayer, PCB_FIELD(coverlay_expansion_nm), PCB_FIELD(id),
                PCB_FIELD(is_stiffener), PCB_FIELD(layer_ref), PCB_FIELD(material_key),
                PCB_FIELD(name), PCB_FIELD(pullback_distance_nm), PCB_FIELD(role),
                PCB_FIELD(spec_refs), PCB_FIELD(sublayers), PCB_FIELD(thickness_nm),
                PCB_LITERAL(type, "pcb.stackup_layer"))

struct PcbViaSpan {
  UuidV7 id{};
  std::optional<bool> is_symmetric{};
  std::optional<bool> mirrored{};
  std::optional<std::string> name{};
  std::optional<PcbViaSpanCategory> span_type{};
  std::optional<UuidV7> start_layer_ref{};
  std::optional<UuidV7> stop_layer_ref{};
  std::optional<std::vector<std::string>> substack_keys{};
};
PCB_JSON_FIELDS(PcbViaSpan, PCB_FIELD(id), PCB_FIELD(is_symmetric), PCB_FIELD(mirrored),
                PCB_FIELD(name), PCB_FIELD(span_type), PCB_FIELD(start_layer_ref),
                PCB_FIELD(stop_layer_ref), PCB_FIELD(substack_keys),
                PCB_LITERAL(type, "pcb.via_span"))

struct PcbStackup {
  std::optional<UuidV7> bottom_layer_ref{};
  std::optional<std::string> copper_finish{};
  std::optional<std::string> edge_connector{};
  std::optional<bool> edge_plating{};
  UuidV7 id{};
  std::optional<std::vector<PcbStackupLayer>> layers{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<std::string> name{};
  std::optional<std::int64_t> plus_tol_nm{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<std::string> stackup_key{};
  std::optional<std::string> stackup_role{};
  std::optional<std::string> stackup_type{};
  std::optional<bool> tol_percent{};
  std::optional<UuidV7> top_layer_ref{};
  std::optional<std::vector<PcbViaSpan>> via_spans{};
  std::optional<std::string> where_measured{};
};
PCB_JSON_FIELDS(PcbStackup, PCB_FIELD(bottom_layer_ref), PCB_FIELD(copper_finish),
                PCB_FIELD(edge_connector), PCB_FIELD(edge_plating), PCB_FIELD(id),
                PCB_FIELD(layers), PCB_FIELD(minus_tol_nm), PCB_FIELD(name), PCB_FIELD(plus_tol_nm),
                PCB_FIELD(spec_refs), PCB_FIELD(stackup_key), PCB_FIELD(stackup_role),
                PCB_FIELD(stackup_type), PCB_FIELD(tol_percent), PCB_FIELD(top_layer_ref),
                PCB_LITERAL(type, "pcb.stackup"), PCB_FIELD(via_spans), PCB_FIELD(where_measured))

struct PcbStackupInstance {
  std::optional<std::string> comment{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::string> role{};
  std::optional<std::string> stackup_key{};
  std::optional<UuidV7> zone_ref{};
};
PCB_JSON_FIELDS(PcbStackupInstance, PCB_FIELD(comment), PCB_FIELD(id), PCB_FIELD(metadata),
                PCB_FIELD(native_ctx), PCB_FIELD(passthrough), PCB_FIELD(role),
                PCB_FIELD(stackup_key), PCB_LITERAL(type, "pcb.stackup_instance"),
                PCB_FIELD(zone_ref))

struct PcbStackupLink {
  std::optional<std::string> comment{};
  std::optional<std::string> continuity{};
  std::optional<UuidV7> from_instance_ref{};
  std::optional<UuidV7> from_layer_ref{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<UuidV7> to_instance_ref{};
  std::optional<UuidV7> to_layer_ref{};
};
PCB_JSON_FIELDS(PcbStackupLink, PCB_FIELD(comment), PCB_FIELD(continuity),
                PCB_FIELD(from_instance_ref), PCB_FIELD(from_layer_ref), PCB_FIELD(id),
                PCB_FIELD(metadata), PCB_FIELD(native_ctx), PCB_FIELD(passthrough),
                PCB_FIELD(to_instance_ref), PCB_FIELD(to_layer_ref),
                PCB_LITERAL(type, "pcb.stackup_link"))

struct PcbStackupZone {
  std::optional<std::string> comment{};
  UuidV7 id{};
  std::optional<std::string> name{};
  std::optional<geom::GeomPlanarRegion> region{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<std::string> stackup_key{};
  std::optional<std::vector<UuidV7>> zone_layer_refs{};
};
PCB_JSON_FIELDS(PcbStackupZone, PCB_FIELD(comment), PCB_FIELD(id), PCB_FIELD(name),
                PCB_FIELD(region), PCB_FIELD(spec_refs), PCB_FIELD(stackup_key),
                PCB_LITERAL(type, "pcb.stackup_zone"), PCB_FIELD(zone_layer_refs))

struct PcbConstruction {
  std::optional<std::vector<PcbBendArea>> bend_areas{};
  std::optional<PcbConstructionDatum> construction_datum{};
  std::optional<std::vector<PcbConstructionZone>> construction_zones{};
  std::optional<PcbConstructionFab> fab{};
  std::optional<std::vector<PcbImpedanceProfile>> impedance_profiles{};
  std::optional<std::vector<PcbLayerPair>> layer_pairs{};
  std::optional<std::vector<PcbLayerDefinition>> layer_registry{};
  std::optional<std::vector<PcbMaterial>> materials_registry{};
  std::optional<UuidV7> primary_stackup_instance_ref{};
  std::optional<std::string> primary_stackup_key{};
  std::optional<PcbNullableProfile> profile{};
  std::optional<std::vector<PcbStackupInstance>> stackup_instances{};
  std::optional<std::vector<PcbStackupLink>> stackup_links{};
  std::optional<std::vector<PcbStackup>> stackup_registry{};
  std::optional<std::vector<PcbStackupZone>> stackup_zones{};
  std::optional<PcbBoardTechnology> technology{};
};
PCB_JSON_FIELDS(PcbConstruction, PCB_FIELD(bend_areas), PCB_FIELD(construction_datum),
                PCB_FIELD(construction_zones), PCB_FIELD(fab), PCB_FIELD(impedance_profiles),
                PCB_FIELD(layer_pairs), PCB_FIELD(layer_registry), PCB_FIELD(materials_registry),
                PCB_FIELD(primary_stackup_instance_ref), PCB_FIELD(primary_stackup_key),
                PCB_FIELD(profile), PCB_FIELD(stackup_instances), PCB_FIELD(stackup_links),
                PCB_FIELD(stackup_registry), PCB_FIELD(stackup_zones), PCB_FIELD(technology),
                PCB_LITERAL(type, "pcb.construction"), PCB_LITERAL(version, "a0"))

struct PcbDifferentialPair {
  UuidV7 id{};
  std::optional<std::vector<UuidV7>> impedance_spec_refs{};
  std::optional<std::vector<UuidV7>> member_net_refs{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::vector<UuidV7>> negative_net_refs{};
  std::optional<UuidV7> net_class_ref{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<UuidV7>> positive_net_refs{};
};
PCB_JSON_FIELDS(PcbDifferentialPair, PCB_FIELD(id), PCB_FIELD(impedance_spec_refs),
                PCB_FIELD(member_net_refs), PCB_FIELD(metadata), PCB_FIELD(name),
                PCB_FIELD(native_ctx), PCB_FIELD(negative_net_refs), PCB_FIELD(net_class_ref),
                PCB_FIELD(passthrough), PCB_FIELD(positive_net_refs),
                PCB_LITERAL(type, "pcb.diff_pair"))

struct PcbFabricationElement {
  std::optional<JsonMap> attributes{};
  std::optional<std::vector<PcbFabricationElement>> children{};
  std::optional<std::string> kind{};
};
PCB_JSON_FIELDS(PcbFabricationElement, PCB_FIELD(attributes), PCB_FIELD(children), PCB_FIELD(kind))

struct PcbFabricationSpec {
  std::optional<std::string> comment{};
  std::optional<std::vector<PcbFabricationElement>> elements{};
  std::optional<UuidV7> id{};
  std::optional<JsonMap> match{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::string> spec_kind{};
  std::optional<std::string> tool_property{};
  std::optional<std::string> type{};
  std::optional<PcbViaTreatment> via_treatment{};
};
PCB_JSON_FIELDS(PcbFabricationSpec, PCB_FIELD(comment), PCB_FIELD(elements), PCB_FIELD(id),
                PCB_FIELD(match), PCB_FIELD(metadata), PCB_FIELD(name), PCB_FIELD(native_ctx),
                PCB_FIELD(passthrough), PCB_FIELD(spec_kind), PCB_FIELD(tool_property),
                PCB_FIELD(type), PCB_FIELD(via_treatment))

struct PcbImpedanceSpec {
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<double> minus_tolerance{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::vector<UuidV7>> pair_layer_refs{};
  std::optional<JsonMap> passthrough{};
  std::optional<double> plus_tolerance{};
  std::optional<double> target_ohms{};
  std::optional<bool> tolerance_is_percent{};
  std::optional<std::string> transmission_type{};
  std::optional<std::string> unit{};
};
PCB_JSON_FIELDS(PcbImpedanceSpec, PCB_FIELD(id), PCB_FIELD(metadata), PCB_FIELD(minus_tolerance),
                PCB_FIELD(name), PCB_FIELD(native_ctx), PCB_FIELD(pair_layer_refs),
                PCB_FIELD(passthrough), PCB_FIELD(plus_tolerance), PCB_FIELD(target_ohms),
                PCB_FIELD(tolerance_is_percent), PCB_FIELD(transmission_type),
                PCB_LITERAL(type, "pcb.impedance_spec"), PCB_FIELD(unit))

struct PcbLandPresence {
  std::optional<UuidV7> component_ref{};
  std::vector<UuidV7> layer_refs{};
  UuidV7 member_ref{};
};
PCB_JSON_FIELDS(PcbLandPresence, PCB_FIELD(component_ref), PCB_FIELD(layer_refs),
                PCB_FIELD(member_ref))

struct PcbNetPinLink {
  std::optional<UuidV7> comp_ref{};
  std::optional<std::string> pin_designator{};
  std::optional<std::string> pin_name{};
};
PCB_JSON_FIELDS(PcbNetPinLink, PCB_FIELD(comp_ref), PCB_FIELD(pin_designator), PCB_FIELD(pin_name))

struct PcbNet {
  std::optional<std::vector<std::string>> aliases{};
  std::optional<UuidV7> diff_pair_ref{};
  std::optional<std::string> diff_pair_role{};
  UuidV7 id{};
  std::optional<std::vector<UuidV7>> impedance_spec_refs{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<UuidV7> net_class_ref{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<PcbNetPinLink>> pin_links{};
};
PCB_JSON_FIELDS(PcbNet, PCB_FIELD(aliases), PCB_FIELD(diff_pair_ref), PCB_FIELD(diff_pair_role),
                PCB_FIELD(id), PCB_FIELD(impedance_spec_refs), PCB_FIELD(metadata), PCB_FIELD(name),
                PCB_FIELD(native_ctx), PCB_FIELD(net_class_ref), PCB_FIELD(passthrough),
                PCB_FIELD(pin_links), PCB_LITERAL(type, "pcb.net"))

struct PcbNetClass {
  std::optional<PcbNetClassKind> class_kind{};
  std::optional<std::string> description{};
  std::optional<std::vector<UuidV7>> diff_pair_refs{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::vector<UuidV7>> net_refs{};
  std::optional<JsonMap> passthrough{};
};
PCB_JSON_FIELDS(PcbNetClass, PCB_FIELD(class_kind), PCB_FIELD(description),
                PCB_FIELD(diff_pair_refs), PCB_FIELD(id), PCB_FIELD(metadata), PCB_FIELD(name),
                PCB_FIELD(native_ctx), PCB_FIELD(net_refs), PCB_FIELD(passthrough),
                PCB_LITERAL(type, "pcb.net_class"))

using PcbReferenceGeometry = json::TaggedUnion<"type", PcbReferenceLine, PcbReferencePoint>;

struct PcbRuleConstraint {
  std::optional<bool> absolute_values{};
  std::optional<bool> allow_multiple{};
  std::optional<bool> allow_side_bottom{};
  std::optional<bool> allow_side_top{};
  std::optional<bool> allow_stacked_microvias{};
  std::optional<bool> allow_unpoured{};
  std::optional<bool> allowed{};
  std::optional<std::vector<UuidV7>> allowed_layer_refs{};
  std::optional<bool> apply_bottom{};
  std::optional<bool> apply_top{};
  std::optional<std::string> bga_direction{};
  std::optional<std::string> bga_via_mode{};
  std::optional<std::int64_t> bottom_expansion_nm{};
  std::optional<bool> check_diff_pair_vs_diff_pair{};
  std::optional<bool> check_nets_in_diff_pair{};
  std::optional<bool> check_others{};
  std::optional<bool> check_xsignals{};
  std::optional<bool> clear_to_exposed_copper{};
  std::optional<std::string> collision_check_mode{};
  std::optional<std::string> confinement_style{};
  std::optional<std::vector<JsonMap>> connection_profiles{};
  PcbConstraintKind constraint_kind{};
  std::optional<std::string> corner_style{};
  std::optional<bool> do_not_check_without_3d_body{};
  std::optional<std::int64_t> drill_pair_type_raw{};
  std::optional<bool> enforce_layer_pair_settings{};
  std::optional<std::int64_t> expansion_nm{};
  std::optional<double> expansion_percent{};
  std::optional<std::string> fanout_direction{};
  std::optional<std::string> fanout_style{};
  std::optional<bool> format_copy{};
  std::optional<bool> from_hole_edge{};
  std::optional<std::int64_t> gap_nm{};
  std::optional<std::int64_t> generic_clearance_nm{};
  std::optional<std::int64_t> grid_tolerance_nm{};
  UuidV7 id{};
  std::optional<bool> ignore_pad_to_pad_clearance_in_footprint{};
  std::optional<bool> is_backdrill{};
  std::optional<bool> is_inverted{};
  std::optional<bool> is_tenting_bottom{};
  std::optional<bool> is_tenting_top{};
  std::optional<bool> lock_components{};
  std::optional<std::int64_t> matched_length_tolerance_nm{};
  std::optional<std::int64_t> max_stub_length_nm{};
  std::optional<std::int64_t> maximum_gap_nm{};
  std::optional<std::int64_t> maximum_height_nm{};
  std::optional<std::int64_t> maximum_hole_nm{};
  std::optional<std::int64_t> maximum_length_nm{};
  std::optional<std::int64_t> maximum_nm{};
  std::optional<double> maximum_percent{};
  std::optional<std::int64_t> maximum_setback_nm{};
  std::optional<std::int64_t> maximum_uncoupled_length_nm{};
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> minimum_annular_ring_nm{};
  std::optional<std::int64_t> minimum_gap_nm{};
  std::optional<std::int64_t> minimum_height_nm{};
  std::optional<std::int64_t> minimum_hole_nm{};
  std::optional<std::int64_t> minimum_length_nm{};
  std::optional<std::int64_t> minimum_nm{};
  std::optional<double> minimum_percent{};
  std::optional<std::int64_t> minimum_setback_nm{};
  std::optional<std::int64_t> minimum_solder_mask_sliver_nm{};
  std::optional<std::int64_t> minus_tol_nm{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::string> order{};
  std::optional<std::int64_t> oversize_nm{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> plus_tol_nm{};
  std::optional<std::int64_t> preferred_gap_nm{};
  std::optional<std::int64_t> preferred_height_nm{};
  std::optional<std::int64_t> preferred_hole_nm{};
  std::optional<std::int64_t> preferred_nm{};
  std::optional<std::vector<JsonMap>> room_outline_vertices{};
  std::optional<std::int64_t> routing_priority_value{};
  std::optional<bool> show_distances{};
  std::optional<std::string> side{};
  std::optional<std::int64_t> silk_to_mask_clearance_nm{};
  std::optional<std::int64_t> silk_to_silk_clearance_nm{};
  std::optional<PcbViaSpanCategory> span_type{};
  std::optional<UuidV7> stackup_via_span_ref{};
  std::optional<UuidV7> start_layer_ref{};
  std::optional<UuidV7> stop_layer_ref{};
  std::optional<std::string> style{};
  std::optional<std::vector<std::string>> substack_keys{};
  std::optional<std::string> target_source_name{};
  std::optional<std::int64_t> testpoint_grid_nm{};
  std::optional<bool> testpoint_under_component{};
  std::optional<std::int64_t> top_expansion_nm{};
  std::optional<std::string> topology{};
  std::optional<bool> use_delay_units{};
  std::optional<bool> use_grid{};
  std::optional<bool> use_paste{};
  std::optional<bool> use_percents{};
  std::optional<bool> use_separate_expansions{};
  std::optional<bool> valid{};
  std::optional<std::int64_t> vertical_clearance_nm{};
  std::optional<std::string> via_grid{};
  std::optional<std::string> via_style{};
  std::optional<std::string> voltage{};
};
PCB_JSON_FIELDS(
    PcbRuleConstraint, PCB_FIELD(absolute_values), PCB_FIELD(allow_multiple),
    PCB_FIELD(allow_side_bottom), PCB_FIELD(allow_side_top), PCB_FIELD(allow_stacked_microvias),
    PCB_FIELD(allow_unpoured), PCB_FIELD(allowed), PCB_FIELD(allowed_layer_refs),
    PCB_FIELD(apply_bottom), PCB_FIELD(apply_top), PCB_FIELD(bga_direction),
    PCB_FIELD(bga_via_mode), PCB_FIELD(bottom_expansion_nm),
    PCB_FIELD(check_diff_pair_vs_diff_pair), PCB_FIELD(check_nets_in_diff_pair),
    PCB_FIELD(check_others), PCB_FIELD(check_xsignals), PCB_FIELD(clear_to_exposed_copper),
    PCB_FIELD(collision_check_mode), PCB_FIELD(confinement_style), PCB_FIELD(connection_profiles),
    PCB_FIELD(constraint_kind), PCB_FIELD(corner_style), PCB_FIELD(do_not_check_without_3d_body),
    PCB_FIELD(drill_pair_type_raw), PCB_FIELD(enforce_layer_pair_settings), PCB_FIELD(expansion_nm),
    PCB_FIELD(expansion_percent), PCB_FIELD(fanout_direction), PCB_FIELD(fanout_style),
    PCB_FIELD(format_copy), PCB_FIELD(from_hole_edge), PCB_FIELD(gap_nm),
    PCB_FIELD(generic_clearance_nm), PCB_FIELD(grid_tolerance_nm), PCB_FIELD(id),
    PCB_FIELD(ignore_pad_to_pad_clearance_in_footprint), PCB_FIELD(is_backdrill),
    PCB_FIELD(is_inverted), PCB_FIELD(is_tenting_bottom), PCB_FIELD(is_tenting_top),
    PCB_FIELD(lock_components), PCB_FIELD(matched_length_tolerance_nm),
    PCB_FIELD(max_stub_length_nm), PCB_FIELD(maximum_gap_nm), PCB_FIELD(maximum_height_nm),
    PCB_FIELD(maximum_hole_nm), PCB_FIELD(maximum_length_nm), PCB_FIELD(maximum_nm),
    PCB_FIELD(maximum_percent), PCB_FIELD(maximum_setback_nm),
    PCB_FIELD(maximum_uncoupled_length_nm), PCB_FIELD(metadata), PCB_FIELD(minimum_annular_ring_nm),
    PCB_FIELD(minimum_gap_nm), PCB_FIELD(minimum_height_nm), PCB_FIELD(minimum_hole_nm),
    PCB_FIELD(minimum_length_nm), PCB_FIELD(minimum_nm), PCB_FIELD(minimum_percent),
    PCB_FIELD(minimum_setback_nm), PCB_FIELD(minimum_solder_mask_sliver_nm),
    PCB_FIELD(minus_tol_nm), PCB_FIELD(name), PCB_FIELD(native_ctx), PCB_FIELD(order),
    PCB_FIELD(oversize_nm), PCB_FIELD(passthrough), PCB_FIELD(plus_tol_nm),
    PCB_FIELD(preferred_gap_nm), PCB_FIELD(preferred_height_nm), PCB_FIELD(preferred_hole_nm),
    PCB_FIELD(preferred_nm), PCB_FIELD(room_outline_vertices), PCB_FIELD(routing_priority_value),
    PCB_FIELD(show_distances), PCB_FIELD(side), PCB_FIELD(silk_to_mask_clearance_nm),
    PCB_FIELD(silk_to_silk_clearance_nm), PCB_FIELD(span_type), PCB_FIELD(stackup_via_span_ref),
    PCB_FIELD(start_layer_ref), PCB_FIELD(stop_layer_ref), PCB_FIELD(style),
    PCB_FIELD(substack_keys), PCB_FIELD(target_source_name), PCB_FIELD(testpoint_grid_nm),
    PCB_FIELD(testpoint_under_component), PCB_FIELD(top_expansion_nm), PCB_FIELD(topology),
    PCB_LITERAL(type, "pcb.rule_constraint"), PCB_FIELD(use_delay_units), PCB_FIELD(use_grid),
    PCB_FIELD(use_paste), PCB_FIELD(use_percents), PCB_FIELD(use_separate_expansions),
    PCB_FIELD(valid), PCB_FIELD(vertical_clearance_nm), PCB_FIELD(via_grid), PCB_FIELD(via_style),
    PCB_FIELD(voltage))

struct PcbRuleScope {
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::string> object_a_expression{};
  std::optional<std::string> object_b_expression{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbRuleQueryLanguage> query_language{};
  std::optional<PcbRuleScopeKind> scope_kind{};
};
PCB_JSON_FIELDS(PcbRuleScope, PCB_FIELD(metadata), PCB_FIELD(native_ctx),
                PCB_FIELD(object_a_expression), PCB_FIELD(object_b_expression),
                PCB_FIELD(passthrough), PCB_FIELD(query_language), PCB_FIELD(scope_kind))

struct PcbRule {
  std::optional<std::string> comment{};
  std::optional<std::vector<PcbRuleConstraint>> constraints{};
  std::optional<bool> enabled{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<std::string> name{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::int64_t> priority{};
  PcbRuleKind rule_kind{};
  std::optional<PcbRuleScope> scope{};
};
PCB_JSON_FIELDS(PcbRule, PCB_FIELD(comment), PCB_FIELD(constraints), PCB_FIELD(enabled),
                PCB_FIELD(id), PCB_FIELD(metadata), PCB_FIELD(name), PCB_FIELD(native_ctx),
                PCB_FIELD(passthrough), PCB_FIELD(priority), PCB_FIELD(rule_kind), PCB_FIELD(scope),
                PCB_LITERAL(type, "pcb.rule"))

struct PcbBoard {
  std::optional<std::vector<PcbBoardCodeMark>> code_marks{};
  std::optional<std::vector<PcbComponent>> components{};
  PcbConstruction construction{};
  std::optional<std::vector<PcbDifferentialPair>> diff_pairs{};
  std::optional<std::vector<PcbBoardDimension>> dimension_drawing_objects{};
  std::optional<std::vector<PcbEmbeddedFile>> embedded_files{};
  std::optional<std::vector<PcbFabricationSpec>> fabrication_specs{};
  std::optional<std::vector<PcbBoardFeature>> features{};
  std::optional<std::vector<PcbFootprintDefinition>> footprints{};
  std::optional<PcbGeneration> generation{};
  std::optional<std::vector<PcbBoardGraphic>> graphics{};
  std::optional<std::vector<PcbObjectGroup>> groups{};
  std::optional<std::vector<PcbBoardHole>> holes{};
  UuidV7 id{};
  std::optional<std::vector<PcbImpedanceSpec>> impedance_specs{};
  std::optional<std::vector<PcbLandPresence>> land_presence{};
  std::optional<std::vector<PcbModelAsset>> model_3d_assets{};
  std::optional<std::vector<PcbBoardModel>> models_3d{};
  std::optional<std::vector<PcbNetClass>> net_classes{};
  std::optional<std::vector<PcbNet>> nets{};
  std::optional<std::vector<PcbBoardPad>> pads{};
  std::optional<std::vector<PcbBoardPadstack>> padstacks{};
  std::optional<PcbBoardProvenance> provenance{};
  std::optional<std::vector<PcbBoardRealization>> realizations{};
  std::optional<std::vector<PcbReferenceGeometry>> reference_geometry{};
  std::optional<std::vector<PcbRule>> rules{};
  std::optional<std::vector<PcbBoardText>> text{};
  std::optional<std::vector<PcbUnsupportedFeature>> unsupported_features{};
  std::optional<std::vector<PcbBoardViaStack>> via_stacks{};
  std::optional<std::vector<PcbBoardVia>> vias{};

  // The compact PCB A0 JSON text of the board.
  base::Result<std::string> to_json_bytes() const;
  // SHA-256 of exactly the bytes of to_json_bytes(), computed without keeping the text.
  base::Result<std::array<std::uint8_t, 32>> digest() const;
};
PCB_JSON_FIELDS(PcbBoard, PCB_FIELD(code_marks), PCB_FIELD(components), PCB_FIELD(construction),
                PCB_FIELD(diff_pairs), PCB_FIELD(dimension_drawing_objects),
                PCB_FIELD(embedded_files), PCB_FIELD(fabrication_specs), PCB_FIELD(features),
                PCB_FIELD(footprints), PCB_FIELD(generation), PCB_FIELD(graphics),
                PCB_FIELD(groups), PCB_FIELD(holes), PCB_FIELD(id), PCB_FIELD(impedance_specs),
                PCB_FIELD(land_presence), PCB_FIELD(model_3d_assets), PCB_FIELD(models_3d),
                PCB_FIELD(net_classes), PCB_FIELD(nets), PCB_FIELD(pads), PCB_FIELD(padstacks),
                PCB_FIELD(provenance), PCB_FIELD(realizations), PCB_FIELD(reference_geometry),
                PCB_FIELD(rules), PCB_FIELD(text), PCB_LITERAL(type, "pcb.board"),
                PCB_FIELD(unsupported_features), PCB_LITERAL(version, "a0"), PCB_FIELD(via_stacks),
                PCB_FIELD(vias))

struct PcbFootprint {
  std::optional<std::vector<PcbLocalCavity>> cavities{};
  std::optional<std::vector<PcbLocalCodeMark>> code_marks{};
  std::optional<std::string> description{};
  std::optional<std::vector<PcbLocalDimension>> dimension_drawing_objects{};
  std::optional<std::vector<PcbEmbeddedFile>> embedded_files{};
  std::optional<std::vector<PcbLocalFeature>> features{};
  std::optional<std::vector<PcbLocalGraphic>> graphics{};
  std::optional<std::vector<PcbLocalHole>> holes{};
  UuidV7 id{};
  std::optional<std::vector<PcbLocalModel>> models_3d{};
  std::optional<std::string> name{};
  std::optional<std::vector<PcbLocalPad>> pads{};
  std::optional<std::vector<PcbLocalPadstack>> padstacks{};
  std::optional<std::vector<PcbParameter>> parameters{};
  std::optional<JsonMap> passthrough{};
  std::optional<std::vector<geom::GeomPlanarRegion>> planar_regions{};
  std::optional<JsonMap> provenance{};
  std::optional<std::vector<PcbLocalRealization>> realizations{};
  std::optional<std::vector<geom::GeomRing2D>> rings{};
  std::optional<std::vector<PcbLocalText>> text{};
  std::optional<std::vector<PcbLocalViaStack>> via_stacks{};
  std::optional<std::vector<PcbLocalVia>> vias{};
};
PCB_JSON_FIELDS(PcbFootprint, PCB_FIELD(cavities), PCB_FIELD(code_marks), PCB_FIELD(description),
                PCB_FIELD(dimension_drawing_objects), PCB_FIELD(embedded_files),
                PCB_FIELD(features), PCB_FIELD(graphics), PCB_FIELD(holes), PCB_FIELD(id),
                PCB_FIELD(models_3d), PCB_FIELD(name), PCB_FIELD(pads), PCB_FIELD(padstacks),
                PCB_FIELD(parameters), PCB_FIELD(passthrough), PCB_FIELD(planar_regions),
                PCB_FIELD(provenance), PCB_FIELD(realizations), PCB_FIELD(rings), PCB_FIELD(text),
                PCB_LITERAL(type, "pcb.footprint"), PCB_LITERAL(version, "a0"),
                PCB_FIELD(via_stacks), PCB_FIELD(vias))

using PcbKeepoutLayerScope =
    json::TaggedUnion<"kind", PcbAllLayerScope, PcbBoardLayerScope, PcbLocalLayerScope>;

}  // namespace pcb

#undef PCB_JSON_FIELDS
#undef PCB_JSON_NO_FIELDS
#undef PCB_FIELD
#undef PCB_FIELD_NOTE
#undef PCB_LITERAL

// Catalog names of the unions declared above as aliases, with their variant names in order.
TARN_CATALOG_UNION(pcb, PcbNullableFlag, "value", "absentValue")
TARN_CATALOG_UNION(pcb, PcbNullableIndex, "value", "absentValue")
TARN_CATALOG_UNION(pcb, PcbNullableProfile, "value", "absentValue")
TARN_CATALOG_UNION(pcb, PcbUnsupportedNativeContext, "text", "object")
TARN_CATALOG_UNION(pcb, PcbKeepoutGeometry, "area", "sweep")
TARN_CATALOG_UNION(pcb, PcbReferenceGeometry, "line", "point")
TARN_CATALOG_UNION(pcb, PcbCodeMarkBinding, "literal", "component", "parameter", "source")
TARN_CATALOG_UNION(pcb, PcbTextBinding, "user", "designator", "comment", "value", "parameter",
                   "localField", "localParameter", "source")
TARN_CATALOG_UNION(pcb, PcbLocalKeepoutScope, "all", "local")
TARN_CATALOG_UNION(pcb, PcbBoardKeepoutScope, "all", "board")
TARN_CATALOG_UNION(pcb, PcbKeepoutLayerScope, "all", "board", "local")
TARN_CATALOG_UNION(pcb, PcbLocalFeature, "path", "arc", "region", "pour", "cutout", "keepout")
TARN_CATALOG_UNION(pcb, PcbBoardFeature, "path", "arc", "region", "pour", "cutout", "keepout")
TARN_CATALOG_UNION(pcb, PcbLocalGraphic, "area", "arc", "path")
TARN_CATALOG_UNION(pcb, PcbBoardGraphic, "area", "arc", "path")
TARN_CATALOG_UNION(pcb, PcbHoleProfile, "round", "slot", "square", "custom")
TARN_CATALOG_UNION(pcb, PcbLocalModel, "file", "extruded")
TARN_CATALOG_UNION(pcb, PcbBoardModel, "file", "extruded")
TARN_CATALOG_UNION(pcb, PcbLocalPadstackCut, "drill", "slot", "square", "routed")
TARN_CATALOG_UNION(pcb, PcbBoardPadstackCut, "drill", "slot", "square", "routed")
TARN_CATALOG_UNION(pcb, PcbPadstackLayer, "land", "noLand")
TARN_CATALOG_UNION(pcb, PcbViaTreatmentFeature, "tenting", "covering", "plugging", "filling",
                   "capping")
TARN_CATALOG_UNION(pcb, PcbLocalRealizationFragment, "graphicArea", "graphicPath", "graphicArc",
                   "copperArea", "copperPath", "copperArc")
TARN_CATALOG_UNION(pcb, PcbBoardRealizationFragment, "graphicArea", "graphicPath", "graphicArc",
                   "copperArea", "copperPath", "copperArc")
