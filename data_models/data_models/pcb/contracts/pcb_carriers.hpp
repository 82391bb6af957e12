#pragma once

// The records, unions and enumerations of the board contract, each declared once with its JSON
// member table. The tables list members in ascending byte order of their names (the written
// order); literal members ("type", "version", fixed tags) have no storage. Absent optional members
// are std::nullopt and are not written; present lists and maps are written even when empty. The
// records' entry points are compiled once, in the board_json_*.cpp units.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/uuid_v7.hpp"
#include "data_models/data_models/gfx/contracts/gfx_json.hpp"
#include "data_models/data_models/pcb/contracts/enums.hpp"
#include "data_models/data_models/pcb/contracts/key_strings.hpp"
#include "data_models/data_models/serialization/fields.hpp"
#include "data_models/model_ops/geom/geom_json.hpp"

namespace pcb {

// The board contract names the serialization engine by what it does for the board.
namespace json = ::serialization;

using UuidV7 = base::UuidV7;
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

base::Result<PcbAssignedNetRef> serial_read_custom(std::type_identity<PcbAssignedNetRef>,
                                                   const JsonValue& value);
std::optional<PcbAssignedNetRef> serial_read_text_custom(std::type_identity<PcbAssignedNetRef>,
                                                         json::TextReader& reader);
bool serial_write_custom(json::JsonWriter& w, const PcbAssignedNetRef& ref);

// Text layout, text style and code-mark appearance are records of the 2D scene's gfx contract;
// the board's text and code-mark records hold them as plain members.
using gfx::GfxCodeMark;
using gfx::GfxTextLayout;
using gfx::GfxTextStyle;

struct PcbBoardProvenance {
  std::optional<std::string> file_path{};
  std::optional<std::string> project_file_path{};
  std::optional<std::string> source_author{};
  std::optional<std::string> source_backend{};
  std::optional<std::string> source_format{};
  std::optional<std::string> source_tool{};
  std::optional<std::string> source_tool_version{};
};
SERIAL_RECORD(PcbBoardProvenance, SERIAL_FIELD(file_path), SERIAL_FIELD(project_file_path),
              SERIAL_FIELD(source_author), SERIAL_FIELD(source_backend),
              SERIAL_FIELD(source_format), SERIAL_FIELD(source_tool),
              SERIAL_FIELD(source_tool_version))

struct PcbGeneration {
  std::optional<PcbComponentGeometryScope> component_geometry_scope{};
};
SERIAL_RECORD(PcbGeneration, SERIAL_FIELD(component_geometry_scope))

struct PcbObjectGroupAltium {
  std::optional<std::int64_t> native_union_index{};
};
SERIAL_RECORD(PcbObjectGroupAltium, SERIAL_FIELD(native_union_index))

struct PcbObjectGroup {
  std::optional<PcbObjectGroupAltium> altium{};
  UuidV7 id{};
  std::optional<std::string> key{};
  PcbObjectGroupKind kind{};
  std::vector<UuidV7> members{};
  std::optional<std::string> name{};
};
SERIAL_RECORD(PcbObjectGroup, SERIAL_FIELD(altium), SERIAL_FIELD(id), SERIAL_FIELD(key),
              SERIAL_FIELD(kind), SERIAL_FIELD(members), SERIAL_FIELD(name),
              SERIAL_LITERAL(type, "object.group"))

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
SERIAL_RECORD(PcbEmbeddedFile, SERIAL_FIELD(compression), SERIAL_FIELD(hash), SERIAL_FIELD(id),
              SERIAL_FIELD(media_type), SERIAL_FIELD(name), SERIAL_FIELD(payload),
              SERIAL_FIELD(payload_encoding), SERIAL_LITERAL(type, "pcb.embedded_file"),
              SERIAL_FIELD(uri))

struct PcbModelAsset {
  UuidV7 id{};
  PcbModelFormat model_format{};
  std::optional<std::string> name{};
  std::optional<std::string> uri{};
};
SERIAL_RECORD(PcbModelAsset, SERIAL_FIELD(id), SERIAL_FIELD(model_format), SERIAL_FIELD(name),
              SERIAL_LITERAL(type, "pcb.model_3d.asset"), SERIAL_FIELD(uri))

struct PcbReferenceLine {
  std::optional<bool> generated{};
  geom::GeomInfLine2D geom{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbReferenceLineRole role{};
};
SERIAL_RECORD(PcbReferenceLine, SERIAL_FIELD(generated), SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(role), SERIAL_LITERAL(type, "pcb.reference_line"))

struct PcbReferencePoint {
  std::optional<bool> generated{};
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  geom::Coordinate2D point{};
  PcbReferencePointRole role{};
};
SERIAL_RECORD(PcbReferencePoint, SERIAL_FIELD(generated), SERIAL_FIELD(id), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(point),
              SERIAL_FIELD(role), SERIAL_LITERAL(type, "pcb.reference_point"))

struct PcbUnsupportedFeature {
  std::optional<std::string> code{};
  std::optional<std::string> fallback_action{};
  std::optional<PcbUnsupportedNativeContext> native_ctx{};
  std::optional<std::string> notes{};
  std::optional<std::string> severity{};
  std::optional<std::string> source_cad{};
};
SERIAL_RECORD(PcbUnsupportedFeature, SERIAL_FIELD(code), SERIAL_FIELD(fallback_action),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(notes), SERIAL_FIELD(severity),
              SERIAL_FIELD(source_cad))

struct PcbSourceIdentity {
  std::string native_id{};
  std::string source{};
};
SERIAL_RECORD(PcbSourceIdentity, SERIAL_FIELD(native_id), SERIAL_FIELD(source))

struct PcbPlacement2D {
  PcbTextFrameAnchor anchor{};
  bool mirrored{};
  geom::Coordinate2D origin{};
  double rot_deg{};
};
SERIAL_RECORD(PcbPlacement2D, SERIAL_FIELD(anchor), SERIAL_FIELD(mirrored), SERIAL_FIELD(origin),
              SERIAL_FIELD(rot_deg))

struct PcbComponentFieldDisplay {
  PcbComponentFieldKind kind{};
  PcbFieldVisibility visibility{};
};
SERIAL_RECORD(PcbComponentFieldDisplay, SERIAL_FIELD(kind), SERIAL_FIELD(visibility))

struct PcbComponentLayerBinding {
  PcbLayerKey layer_key;
  UuidV7 layer_ref{};
};
SERIAL_RECORD(PcbComponentLayerBinding, SERIAL_FIELD(layer_key), SERIAL_FIELD(layer_ref))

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
SERIAL_RECORD(PcbComponentMount, SERIAL_FIELD(cavity_ref), SERIAL_FIELD(interface_ref),
              SERIAL_FIELD(kind), SERIAL_FIELD(layer_ref), SERIAL_FIELD(metadata),
              SERIAL_FIELD(offset_nm), SERIAL_FIELD(stackup_instance_ref), SERIAL_FIELD(surface))

struct PcbManualMaskExpansion {
  std::optional<std::int64_t> expansion_nm{};
};
SERIAL_RECORD(PcbManualMaskExpansion, SERIAL_FIELD(expansion_nm), SERIAL_LITERAL(mode, "manual"))

struct PcbPrimitiveMaskPastePolicy {
  std::optional<PcbManualMaskExpansion> soldermask{};
  std::optional<PcbManualMaskExpansion> solderpaste{};
};
SERIAL_RECORD(PcbPrimitiveMaskPastePolicy, SERIAL_FIELD(soldermask), SERIAL_FIELD(solderpaste))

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
SERIAL_RECORD(PcbLocalCopperArcFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_key), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs), SERIAL_LITERAL(type, "pcb.realization_fragment.copper_arc"))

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
SERIAL_RECORD(PcbLocalCopperAreaFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_key), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs),
              SERIAL_LITERAL(type, "pcb.realization_fragment.copper_region"))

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
SERIAL_RECORD(PcbLocalCopperPathFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_key), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs), SERIAL_LITERAL(type, "pcb.realization_fragment.copper_path"))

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
SERIAL_RECORD(PcbLocalGraphicArcFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_key), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs), SERIAL_LITERAL(type, "pcb.realization_fragment.graphic_arc"))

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
SERIAL_RECORD(PcbLocalGraphicAreaFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_key), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs),
              SERIAL_LITERAL(type, "pcb.realization_fragment.graphic_area"))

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
SERIAL_RECORD(PcbLocalGraphicPathFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_key), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs),
              SERIAL_LITERAL(type, "pcb.realization_fragment.graphic_swept_path"))

using PcbLocalRealizationFragment =
    json::TaggedUnion<"type", PcbLocalGraphicAreaFragment, PcbLocalGraphicPathFragment,
                      PcbLocalGraphicArcFragment, PcbLocalCopperAreaFragment,
                      PcbLocalCopperPathFragment, PcbLocalCopperArcFragment>;
SERIAL_UNION(PcbLocalRealizationFragment)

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
SERIAL_RECORD(PcbLocalRealization, SERIAL_FIELD(gen_key), SERIAL_FIELD(generator_version),
              SERIAL_FIELD(geom), SERIAL_FIELD(id), SERIAL_FIELD(input_fingerprint),
              SERIAL_FIELD(input_refs), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(presented_text),
              SERIAL_LITERAL(type, "pcb.realization"))

struct PcbPadNetAssignment {
  PcbAssignedNetRef net_ref{};
};
SERIAL_RECORD(PcbPadNetAssignment, SERIAL_FIELD(net_ref))

struct PcbParameter {
  std::string key{};
  std::optional<std::string> name{};
  JsonValue value{};
};
SERIAL_RECORD(PcbParameter, SERIAL_FIELD(key), SERIAL_FIELD(name), SERIAL_FIELD(value))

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
SERIAL_RECORD(PcbComponent, SERIAL_FIELD(component_kind), SERIAL_FIELD(description),
              SERIAL_FIELD(exclude_from_bom), SERIAL_FIELD(exclude_from_pnp),
              SERIAL_FIELD(field_display), SERIAL_FIELD(footprint), SERIAL_FIELD(footprint_ref),
              SERIAL_FIELD(id), SERIAL_FIELD(is_dnp), SERIAL_FIELD(layer_bindings),
              SERIAL_FIELD(metadata), SERIAL_FIELD(model_refs), SERIAL_FIELD(mount),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(occurrence_realizations),
              SERIAL_FIELD(pad_net_assignments), SERIAL_FIELD(parameters), SERIAL_FIELD(part_ref),
              SERIAL_FIELD(part_version_ref), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(placement_side), SERIAL_FIELD(refdes), SERIAL_FIELD(rotation),
              SERIAL_FIELD(source_identity), SERIAL_FIELD(spec_refs),
              SERIAL_LITERAL(type, "pcb.component"), SERIAL_FIELD(value), SERIAL_FIELD(x),
              SERIAL_FIELD(y))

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
SERIAL_RECORD(PcbLocalCavity, SERIAL_FIELD(definition_layer_key), SERIAL_FIELD(height_nm),
              SERIAL_FIELD(id), SERIAL_FIELD(name), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(projection_direction), SERIAL_FIELD(region),
              SERIAL_FIELD(start_layer_key), SERIAL_LITERAL(type, "pcb.cavity"))

struct PcbComponentParameterBinding {
  UuidV7 comp_ref{};
  std::string parameter_key{};
};
SERIAL_RECORD(PcbComponentParameterBinding, SERIAL_FIELD(comp_ref),
              SERIAL_LITERAL(kind, "component_parameter"), SERIAL_FIELD(parameter_key))

struct PcbDesignParameterBinding {
  std::string parameter_key{};
};
SERIAL_RECORD(PcbDesignParameterBinding, SERIAL_LITERAL(kind, "design_parameter"),
              SERIAL_FIELD(parameter_key))

struct PcbLiteralCodeBinding {
  std::string value{};
};
SERIAL_RECORD(PcbLiteralCodeBinding, SERIAL_LITERAL(kind, "literal"), SERIAL_FIELD(value))

struct PcbSourceSpecialBinding {
  std::string expression{};
  std::string source_system{};
};
SERIAL_RECORD(PcbSourceSpecialBinding, SERIAL_FIELD(expression),
              SERIAL_LITERAL(kind, "source_special_string"), SERIAL_FIELD(source_system))

using PcbCodeMarkBinding =
    json::TaggedUnion<"kind", PcbLiteralCodeBinding, PcbComponentParameterBinding,
                      PcbDesignParameterBinding, PcbSourceSpecialBinding>;
SERIAL_UNION(PcbCodeMarkBinding)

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
SERIAL_RECORD(PcbLocalCodeMark, SERIAL_FIELD(binding), SERIAL_FIELD(code_mark), SERIAL_FIELD(id),
              SERIAL_FIELD(layer_key), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(placement),
              SERIAL_LITERAL(type, "pcb.code_mark"))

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
SERIAL_RECORD(PcbLocalDimension, SERIAL_FIELD(arrow_length_nm), SERIAL_FIELD(arrow_line_width_nm),
              SERIAL_FIELD(arrow_position), SERIAL_FIELD(arrow_size_nm), SERIAL_FIELD(bold),
              SERIAL_FIELD(dimension_kind), SERIAL_FIELD(display_text_override),
              SERIAL_FIELD(extension_line_width_nm), SERIAL_FIELD(extension_offset_nm),
              SERIAL_FIELD(extension_pick_gap_nm), SERIAL_FIELD(font_name), SERIAL_FIELD(font_ref),
              SERIAL_FIELD(height_nm), SERIAL_FIELD(id), SERIAL_FIELD(is_text_overridden),
              SERIAL_FIELD(italic), SERIAL_FIELD(layer_key), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(measured_value), SERIAL_FIELD(object_kind), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(points), SERIAL_FIELD(references), SERIAL_FIELD(size_nm),
              SERIAL_FIELD(text), SERIAL_FIELD(text_format), SERIAL_FIELD(text_gap_nm),
              SERIAL_FIELD(text_height_nm), SERIAL_FIELD(text_line_width_nm),
              SERIAL_FIELD(text_position), SERIAL_FIELD(text_position_mode),
              SERIAL_FIELD(text_precision), SERIAL_FIELD(text_prefix),
              SERIAL_FIELD(text_rotation_deg), SERIAL_FIELD(text_suffix), SERIAL_FIELD(text_unit),
              SERIAL_FIELD(text_value), SERIAL_FIELD(text_width_nm),
              SERIAL_LITERAL(type, "pcb.dimension_drawing_object"), SERIAL_FIELD(unit_style),
              SERIAL_FIELD(use_ttf))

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
SERIAL_RECORD(PcbLocalCopperArc, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "copper_arc"), SERIAL_FIELD(layer_key),
              SERIAL_FIELD(line_width_nm), SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough), SERIAL_FIELD(spec_refs))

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
SERIAL_RECORD(PcbLocalCopperPath, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "copper_path"), SERIAL_FIELD(layer_key),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(spec_refs))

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
SERIAL_RECORD(PcbLocalCopperPour, SERIAL_FIELD(boundary), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "copper_pour"), SERIAL_FIELD(layer_key),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough), SERIAL_FIELD_AS(pour_policy, pour_policy),
              SERIAL_FIELD(spec_refs))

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
SERIAL_RECORD(PcbLocalCopperPourCutout, SERIAL_FIELD(affected_pour_refs), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "copper_pour_cutout"), SERIAL_FIELD(layer_key),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough), SERIAL_FIELD(region))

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
SERIAL_RECORD(PcbLocalCopperRegion, SERIAL_FIELD(id), SERIAL_LITERAL(kind, "copper_region"),
              SERIAL_FIELD(layer_key), SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough), SERIAL_FIELD(region),
              SERIAL_FIELD(spec_refs))

struct PcbKeepoutPolicy {
  std::vector<PcbKeepoutTarget> restricted_targets{};
};
SERIAL_RECORD(PcbKeepoutPolicy, SERIAL_FIELD(restricted_targets))

struct PcbAllLayerScope {};
SERIAL_RECORD(PcbAllLayerScope, SERIAL_LITERAL(kind, "all_layers"))

struct PcbLocalLayerScope {
  std::vector<PcbLayerKey> layer_keys{};
};
SERIAL_RECORD(PcbLocalLayerScope, SERIAL_LITERAL(kind, "local_layers"),
              SERIAL_FIELD_NOTE(layer_keys, .min_items = 1))

using PcbLocalKeepoutScope = json::TaggedUnion<"kind", PcbAllLayerScope, PcbLocalLayerScope>;
SERIAL_UNION(PcbLocalKeepoutScope)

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
SERIAL_RECORD(PcbLocalKeepout, SERIAL_FIELD(geom), SERIAL_FIELD(id), SERIAL_FIELD(keepout_policy),
              SERIAL_LITERAL(kind, "keepout"), SERIAL_FIELD(layer_scope), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough))

using PcbLocalFeature =
    json::TaggedUnion<"kind", PcbLocalCopperPath, PcbLocalCopperArc, PcbLocalCopperRegion,
                      PcbLocalCopperPour, PcbLocalCopperPourCutout, PcbLocalKeepout>;
SERIAL_UNION(PcbLocalFeature)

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
SERIAL_RECORD(PcbLocalGraphicArc, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "graphic_arc"), SERIAL_FIELD(layer_key),
              SERIAL_FIELD(line_width_nm), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough))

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
SERIAL_RECORD(PcbLocalGraphicArea, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "graphic_area"), SERIAL_FIELD(layer_key), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough))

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
SERIAL_RECORD(PcbLocalGraphicSweptPath, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "graphic_swept_path"), SERIAL_FIELD(layer_key),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough))

using PcbLocalGraphic =
    json::TaggedUnion<"kind", PcbLocalGraphicArea, PcbLocalGraphicArc, PcbLocalGraphicSweptPath>;
SERIAL_UNION(PcbLocalGraphic)

struct PcbCustomHoleProfile {
  geom::GeomArea2D geom{};
};
SERIAL_RECORD(PcbCustomHoleProfile, SERIAL_FIELD(geom), SERIAL_LITERAL(kind, "custom_area"))

struct PcbRoundHoleProfile {
  geom::GeomCircle2D geom{};
};
SERIAL_RECORD(PcbRoundHoleProfile, SERIAL_FIELD(geom), SERIAL_LITERAL(kind, "round"))

struct PcbSlotHoleProfile {
  geom::GeomSweptPath2D geom{};
};
SERIAL_RECORD(PcbSlotHoleProfile, SERIAL_FIELD(geom), SERIAL_LITERAL(kind, "slot"))

struct PcbSquareHoleProfile {
  geom::GeomRectangle2D geom{};
};
SERIAL_RECORD(PcbSquareHoleProfile, SERIAL_FIELD(geom), SERIAL_LITERAL(kind, "square"))

using PcbHoleProfile = json::TaggedUnion<"kind", PcbRoundHoleProfile, PcbSlotHoleProfile,
                                         PcbSquareHoleProfile, PcbCustomHoleProfile>;
SERIAL_UNION(PcbHoleProfile)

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
SERIAL_RECORD(PcbLocalHoleOperation, SERIAL_FIELD(angle_deg), SERIAL_FIELD(depth_nm),
              SERIAL_FIELD(dia_nm), SERIAL_FIELD(id), SERIAL_FIELD(material),
              SERIAL_FIELD(max_stub_length_nm), SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(operation_kind), SERIAL_FIELD(oversize_nm),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(reference_mode),
              SERIAL_FIELD(side), SERIAL_FIELD(start_layer_key), SERIAL_FIELD(stop_layer_key),
              SERIAL_LITERAL(type, "pcb.hole_operation"))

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
SERIAL_RECORD(PcbLocalHole, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(id),
              SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(owner_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(plating),
              SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(position), SERIAL_FIELD(process),
              SERIAL_FIELD(profile), SERIAL_FIELD(rot_deg), SERIAL_FIELD(spec_refs),
              SERIAL_FIELD(start_layer_key), SERIAL_FIELD(stop_layer_key),
              SERIAL_LITERAL(type, "pcb.hole"))

struct PcbModelAppearance {
  std::optional<std::string> color{};
};
SERIAL_RECORD(PcbModelAppearance, SERIAL_FIELD(color))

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
SERIAL_RECORD(PcbLocalExtrudedModel, SERIAL_FIELD(altium), SERIAL_FIELD(appearance),
              SERIAL_FIELD(body_shape), SERIAL_FIELD(extrude_max_z_nm),
              SERIAL_FIELD(extrude_min_z_nm), SERIAL_FIELD(extrude_reference), SERIAL_FIELD(id),
              SERIAL_FIELD(name), SERIAL_FIELD(offset_x_nm), SERIAL_FIELD(offset_y_nm),
              SERIAL_FIELD(offset_z_nm), SERIAL_FIELD(opacity), SERIAL_FIELD(placement_layer_key),
              SERIAL_FIELD(pre_rotation_z_deg), SERIAL_FIELD(projection_layer_key),
              SERIAL_FIELD(rotation_x_deg), SERIAL_FIELD(rotation_y_deg),
              SERIAL_FIELD(rotation_z_deg), SERIAL_FIELD(scale_x), SERIAL_FIELD(scale_y),
              SERIAL_FIELD(scale_z), SERIAL_LITERAL(type, "pcb.model_3d.extruded"),
              SERIAL_FIELD(visible))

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
SERIAL_RECORD(PcbLocalFileModel, SERIAL_FIELD(altium), SERIAL_FIELD(file_uri), SERIAL_FIELD(id),
              SERIAL_FIELD(model_asset_ref), SERIAL_FIELD(model_format), SERIAL_FIELD(name),
              SERIAL_FIELD(offset_x_nm), SERIAL_FIELD(offset_y_nm), SERIAL_FIELD(offset_z_nm),
              SERIAL_FIELD(opacity), SERIAL_FIELD(placement_layer_key),
              SERIAL_FIELD(pre_rotation_z_deg), SERIAL_FIELD(projection_layer_key),
              SERIAL_FIELD(rotation_x_deg), SERIAL_FIELD(rotation_y_deg),
              SERIAL_FIELD(rotation_z_deg), SERIAL_FIELD(scale_x), SERIAL_FIELD(scale_y),
              SERIAL_FIELD(scale_z), SERIAL_LITERAL(type, "pcb.model_3d.file"),
              SERIAL_FIELD(visible))

using PcbLocalModel = json::TaggedUnion<"type", PcbLocalFileModel, PcbLocalExtrudedModel>;
SERIAL_UNION(PcbLocalModel)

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
SERIAL_RECORD(PcbLocalPad, SERIAL_FIELD(bottom_solder_opening_explicit),
              SERIAL_FIELD(bottom_solder_opening_size_x_nm),
              SERIAL_FIELD(bottom_solder_opening_size_y_nm), SERIAL_FIELD(designator),
              SERIAL_FIELD(hole_ref), SERIAL_FIELD(id), SERIAL_FIELD(is_tent_bottom),
              SERIAL_FIELD(is_tent_top), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(padstack_ref), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(pastemask_expansion_manual_nm), SERIAL_FIELD(position),
              SERIAL_FIELD(rot_deg), SERIAL_FIELD(soldermask_expansion_manual_nm),
              SERIAL_FIELD(spec_refs), SERIAL_FIELD(top_solder_opening_explicit),
              SERIAL_FIELD(top_solder_opening_size_x_nm),
              SERIAL_FIELD(top_solder_opening_size_y_nm), SERIAL_LITERAL(type, "pcb.pad"))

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
SERIAL_RECORD(PcbLocalDrillCut, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(cut_key),
              SERIAL_FIELD_AS(dia_nm, positive_coordinate_int64), SERIAL_LITERAL(kind, "drill"),
              SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(process),
              SERIAL_FIELD(start_layer_key), SERIAL_FIELD(stop_layer_key))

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
SERIAL_RECORD(PcbLocalRoutedCut, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(cut_key),
              SERIAL_LITERAL(kind, "routed"), SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(path),
              SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(process), SERIAL_FIELD(rot_deg),
              SERIAL_FIELD(start_layer_key), SERIAL_FIELD(stop_layer_key),
              SERIAL_FIELD(tool_diameter_nm))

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
SERIAL_RECORD(PcbLocalSlotCut, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(cut_key),
              SERIAL_LITERAL(kind, "slot"), SERIAL_FIELD(length_nm), SERIAL_FIELD(metadata),
              SERIAL_FIELD(minus_tol_nm), SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(process), SERIAL_FIELD(rot_deg),
              SERIAL_FIELD(start_layer_key), SERIAL_FIELD(stop_layer_key),
              SERIAL_FIELD(tool_diameter_nm))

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
SERIAL_RECORD(PcbLocalSquareCut, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(cut_key),
              SERIAL_LITERAL(kind, "square"), SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(plus_tol_nm),
              SERIAL_FIELD(process), SERIAL_FIELD(rot_deg), SERIAL_FIELD(side_nm),
              SERIAL_FIELD(start_layer_key), SERIAL_FIELD(stop_layer_key))

using PcbLocalPadstackCut = json::TaggedUnion<"kind", PcbLocalDrillCut, PcbLocalSlotCut,
                                              PcbLocalSquareCut, PcbLocalRoutedCut>;
SERIAL_UNION(PcbLocalPadstackCut)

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
SERIAL_RECORD(PcbPadstackLand, SERIAL_FIELD(area), SERIAL_FIELD(clearance_nm), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "land"), SERIAL_FIELD(layer_key), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(thermal_gap_nm),
              SERIAL_FIELD(thermal_spoke_angle_deg), SERIAL_FIELD(thermal_spoke_width_nm),
              SERIAL_LITERAL(type, "pcb.padstack_layer"), SERIAL_FIELD(xform),
              SERIAL_FIELD(zone_connection))

struct PcbPadstackNoLand {
  UuidV7 id{};
  PcbPadstackLayerKey layer_key;
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
};
SERIAL_RECORD(PcbPadstackNoLand, SERIAL_FIELD(id), SERIAL_LITERAL(kind, "no_land"),
              SERIAL_FIELD(layer_key), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_LITERAL(type, "pcb.padstack_layer"))

using PcbPadstackLayer = json::TaggedUnion<"kind", PcbPadstackLand, PcbPadstackNoLand>;
SERIAL_UNION(PcbPadstackLayer)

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
SERIAL_RECORD(PcbPadstackOuterLayer, SERIAL_FIELD(has_covering), SERIAL_FIELD(has_plugging),
              SERIAL_FIELD(mask_from_hole_edge), SERIAL_FIELD(mask_margin_nm),
              SERIAL_FIELD(mask_mode), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(paste_mode), SERIAL_FIELD(side),
              SERIAL_FIELD(solder_paste_margin_nm), SERIAL_FIELD(solder_paste_margin_ratio))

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
SERIAL_RECORD(PcbLocalPadstack, SERIAL_FIELD(cuts), SERIAL_FIELD(id), SERIAL_FIELD(key),
              SERIAL_FIELD(layers), SERIAL_FIELD(metadata), SERIAL_FIELD(name),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(outer_layers), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(plating), SERIAL_LITERAL(type, "pcb.padstack"))

struct PcbCommentBinding {
  UuidV7 comp_ref{};
};
SERIAL_RECORD(PcbCommentBinding, SERIAL_FIELD(comp_ref), SERIAL_LITERAL(kind, "component_comment"))

struct PcbDesignatorBinding {
  UuidV7 comp_ref{};
};
SERIAL_RECORD(PcbDesignatorBinding, SERIAL_FIELD(comp_ref),
              SERIAL_LITERAL(kind, "component_designator"))

struct PcbLocalFieldBinding {
  PcbLocalFieldKind field{};
  std::optional<std::string> preview{};
};
SERIAL_RECORD(PcbLocalFieldBinding, SERIAL_FIELD(field), SERIAL_LITERAL(kind, "local_field"),
              SERIAL_FIELD(preview))

struct PcbLocalParameterBinding {
  std::string parameter_key{};
  std::optional<std::string> preview{};
};
SERIAL_RECORD(PcbLocalParameterBinding, SERIAL_LITERAL(kind, "local_parameter"),
              SERIAL_FIELD(parameter_key), SERIAL_FIELD(preview))

struct PcbUserTextBinding {
  std::string value{};
};
SERIAL_RECORD(PcbUserTextBinding, SERIAL_LITERAL(kind, "user_text"), SERIAL_FIELD(value))

struct PcbValueBinding {
  UuidV7 comp_ref{};
};
SERIAL_RECORD(PcbValueBinding, SERIAL_FIELD(comp_ref), SERIAL_LITERAL(kind, "component_value"))

using PcbTextBinding =
    json::TaggedUnion<"kind", PcbUserTextBinding, PcbDesignatorBinding, PcbCommentBinding,
                      PcbValueBinding, PcbDesignParameterBinding, PcbLocalFieldBinding,
                      PcbLocalParameterBinding, PcbSourceSpecialBinding>;
SERIAL_UNION(PcbTextBinding)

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
SERIAL_RECORD(PcbLocalText, SERIAL_FIELD(binding), SERIAL_FIELD(id), SERIAL_FIELD(layer_key),
              SERIAL_FIELD(layout), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(placement), SERIAL_FIELD(style), SERIAL_LITERAL(type, "pcb.text"),
              SERIAL_FIELD(visible))

struct PcbViaSourceEvidence {
  std::optional<double> propagation_delay_ps{};
};
SERIAL_RECORD(PcbViaSourceEvidence, SERIAL_FIELD(propagation_delay_ps))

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
SERIAL_RECORD(PcbLocalVia, SERIAL_FIELD(altium), SERIAL_FIELD(bottom_solder_opening_explicit),
              SERIAL_FIELD(bottom_solder_opening_size_x_nm),
              SERIAL_FIELD(bottom_solder_opening_size_y_nm), SERIAL_FIELD(hole_ref),
              SERIAL_FIELD(id), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(pastemask_expansion_manual_nm), SERIAL_FIELD(position),
              SERIAL_FIELD(rot_deg), SERIAL_FIELD(soldermask_expansion_manual_nm),
              SERIAL_FIELD(spec_refs), SERIAL_FIELD(top_solder_opening_explicit),
              SERIAL_FIELD(top_solder_opening_size_x_nm),
              SERIAL_FIELD(top_solder_opening_size_y_nm), SERIAL_LITERAL(type, "pcb.via"),
              SERIAL_FIELD(via_stack_ref))

struct PcbLocalViaSpan {
  PcbLayerKey start_layer_key;
  PcbLayerKey stop_layer_key;
};
SERIAL_RECORD(PcbLocalViaSpan, SERIAL_FIELD(start_layer_key), SERIAL_FIELD(stop_layer_key))

struct PcbViaCapping {
  std::optional<bool> is_plated_over{};
  std::optional<PcbViaTreatmentMaterial> material{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbSurfaceSide side{};
  std::optional<UuidV7> source_feature_ref{};
};
SERIAL_RECORD(PcbViaCapping, SERIAL_FIELD(is_plated_over), SERIAL_LITERAL(kind, "capping"),
              SERIAL_FIELD(material), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(side), SERIAL_FIELD(source_feature_ref))

struct PcbViaCovering {
  std::optional<PcbViaTreatmentMaterial> material{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbSurfaceSide side{};
  std::optional<UuidV7> source_feature_ref{};
};
SERIAL_RECORD(PcbViaCovering, SERIAL_LITERAL(kind, "covering"), SERIAL_FIELD(material),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(side), SERIAL_FIELD(source_feature_ref))

struct PcbViaFilling {
  std::optional<PcbViaTreatmentMaterial> material{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<UuidV7> source_feature_ref{};
};
SERIAL_RECORD(PcbViaFilling, SERIAL_LITERAL(kind, "filling"), SERIAL_FIELD(material),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(source_feature_ref))

struct PcbViaPlugging {
  std::optional<PcbViaTreatmentMaterial> material{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbSurfaceSide side{};
  std::optional<UuidV7> source_feature_ref{};
};
SERIAL_RECORD(PcbViaPlugging, SERIAL_LITERAL(kind, "plugging"), SERIAL_FIELD(material),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(side), SERIAL_FIELD(source_feature_ref))

struct PcbViaTenting {
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  PcbSurfaceSide side{};
  std::optional<UuidV7> source_feature_ref{};
};
SERIAL_RECORD(PcbViaTenting, SERIAL_LITERAL(kind, "tenting"), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(side),
              SERIAL_FIELD(source_feature_ref))

using PcbViaTreatmentFeature = json::TaggedUnion<"kind", PcbViaTenting, PcbViaCovering,
                                                 PcbViaPlugging, PcbViaFilling, PcbViaCapping>;
SERIAL_UNION(PcbViaTreatmentFeature)

struct PcbViaTreatment {
  std::optional<std::vector<PcbViaTreatmentFeature>> features{};
  PcbIpc4761ViaClassification ipc4761_type{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbViaTreatmentSource> source{};
};
SERIAL_RECORD(PcbViaTreatment, SERIAL_FIELD(features), SERIAL_FIELD(ipc4761_type),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(source))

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
SERIAL_RECORD(PcbLocalViaStack, SERIAL_FIELD(id), SERIAL_FIELD(key), SERIAL_FIELD(local_span),
              SERIAL_FIELD(metadata), SERIAL_FIELD(name), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(padstack_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(spec_refs),
              SERIAL_FIELD(treatment), SERIAL_LITERAL(type, "pcb.via_stack"))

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
SERIAL_RECORD(PcbFootprintDefinition, SERIAL_FIELD(cavities), SERIAL_FIELD(code_marks),
              SERIAL_FIELD(description), SERIAL_FIELD(dimension_drawing_objects),
              SERIAL_FIELD(embedded_files), SERIAL_FIELD(features), SERIAL_FIELD(graphics),
              SERIAL_FIELD(holes), SERIAL_FIELD(id), SERIAL_FIELD(models_3d), SERIAL_FIELD(name),
              SERIAL_FIELD(pads), SERIAL_FIELD(padstacks), SERIAL_FIELD(parameters),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(planar_regions), SERIAL_FIELD(realizations),
              SERIAL_FIELD(rings), SERIAL_FIELD(text), SERIAL_LITERAL(type, "pcb.footprint"),
              SERIAL_FIELD(via_stacks), SERIAL_FIELD(vias))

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
SERIAL_RECORD(PcbBoardFileModel, SERIAL_FIELD(altium), SERIAL_FIELD(file_uri), SERIAL_FIELD(id),
              SERIAL_FIELD(model_asset_ref), SERIAL_FIELD(model_format), SERIAL_FIELD(name),
              SERIAL_FIELD(offset_x_nm), SERIAL_FIELD(offset_y_nm), SERIAL_FIELD(offset_z_nm),
              SERIAL_FIELD(opacity), SERIAL_FIELD(placement_layer_ref),
              SERIAL_FIELD(pre_rotation_z_deg), SERIAL_FIELD(projection_layer_ref),
              SERIAL_FIELD(rotation_x_deg), SERIAL_FIELD(rotation_y_deg),
              SERIAL_FIELD(rotation_z_deg), SERIAL_FIELD(scale_x), SERIAL_FIELD(scale_y),
              SERIAL_FIELD(scale_z), SERIAL_LITERAL(type, "pcb.model_3d.file"),
              SERIAL_FIELD(visible))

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
SERIAL_RECORD(PcbBoardExtrudedModel, SERIAL_FIELD(altium), SERIAL_FIELD(appearance),
              SERIAL_FIELD(body_shape), SERIAL_FIELD(extrude_max_z_nm),
              SERIAL_FIELD(extrude_min_z_nm), SERIAL_FIELD(extrude_reference), SERIAL_FIELD(id),
              SERIAL_FIELD(name), SERIAL_FIELD(offset_x_nm), SERIAL_FIELD(offset_y_nm),
              SERIAL_FIELD(offset_z_nm), SERIAL_FIELD(opacity), SERIAL_FIELD(placement_layer_ref),
              SERIAL_FIELD(pre_rotation_z_deg), SERIAL_FIELD(projection_layer_ref),
              SERIAL_FIELD(rotation_x_deg), SERIAL_FIELD(rotation_y_deg),
              SERIAL_FIELD(rotation_z_deg), SERIAL_FIELD(scale_x), SERIAL_FIELD(scale_y),
              SERIAL_FIELD(scale_z), SERIAL_LITERAL(type, "pcb.model_3d.extruded"),
              SERIAL_FIELD(visible))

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
SERIAL_RECORD(PcbBoardCodeMark, SERIAL_FIELD(binding), SERIAL_FIELD(code_mark), SERIAL_FIELD(id),
              SERIAL_FIELD(layer_ref), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(placement),
              SERIAL_LITERAL(type, "pcb.code_mark"))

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
SERIAL_RECORD(PcbBoardDimension, SERIAL_FIELD(arrow_length_nm), SERIAL_FIELD(arrow_line_width_nm),
              SERIAL_FIELD(arrow_position), SERIAL_FIELD(arrow_size_nm), SERIAL_FIELD(bold),
              SERIAL_FIELD(dimension_kind), SERIAL_FIELD(display_text_override),
              SERIAL_FIELD(extension_line_width_nm), SERIAL_FIELD(extension_offset_nm),
              SERIAL_FIELD(extension_pick_gap_nm), SERIAL_FIELD(font_name), SERIAL_FIELD(font_ref),
              SERIAL_FIELD(height_nm), SERIAL_FIELD(id), SERIAL_FIELD(is_text_overridden),
              SERIAL_FIELD(italic), SERIAL_FIELD(layer_ref), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(measured_value), SERIAL_FIELD(metadata), SERIAL_FIELD(object_kind),
              SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(points), SERIAL_FIELD(references), SERIAL_FIELD(size_nm),
              SERIAL_FIELD(text), SERIAL_FIELD(text_format), SERIAL_FIELD(text_gap_nm),
              SERIAL_FIELD(text_height_nm), SERIAL_FIELD(text_line_width_nm),
              SERIAL_FIELD(text_position), SERIAL_FIELD(text_position_mode),
              SERIAL_FIELD(text_precision), SERIAL_FIELD(text_prefix),
              SERIAL_FIELD(text_rotation_deg), SERIAL_FIELD(text_suffix), SERIAL_FIELD(text_unit),
              SERIAL_FIELD(text_value), SERIAL_FIELD(text_width_nm),
              SERIAL_LITERAL(type, "pcb.dimension_drawing_object"), SERIAL_FIELD(unit_style),
              SERIAL_FIELD(use_ttf))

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
SERIAL_RECORD(PcbBoardCopperArc, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "copper_arc"), SERIAL_FIELD(layer_ref),
              SERIAL_FIELD(line_width_nm), SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough), SERIAL_FIELD(spec_refs))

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
SERIAL_RECORD(PcbBoardCopperPath, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "copper_path"), SERIAL_FIELD(layer_ref),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(spec_refs))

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
SERIAL_RECORD(PcbBoardCopperPour, SERIAL_FIELD(boundary), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "copper_pour"), SERIAL_FIELD(layer_ref),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough), SERIAL_FIELD_AS(pour_policy, pour_policy),
              SERIAL_FIELD(spec_refs))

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
SERIAL_RECORD(PcbBoardCopperPourCutout, SERIAL_FIELD(affected_pour_refs), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "copper_pour_cutout"), SERIAL_FIELD(layer_ref),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough), SERIAL_FIELD(region))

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
SERIAL_RECORD(PcbBoardCopperRegion, SERIAL_FIELD(id), SERIAL_LITERAL(kind, "copper_region"),
              SERIAL_FIELD(layer_ref), SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough), SERIAL_FIELD(region),
              SERIAL_FIELD(spec_refs))

struct PcbBoardLayerScope {
  std::vector<UuidV7> layer_refs{};
};
SERIAL_RECORD(PcbBoardLayerScope, SERIAL_LITERAL(kind, "board_layers"),
              SERIAL_FIELD_NOTE(layer_refs, .min_items = 1))

using PcbBoardKeepoutScope = json::TaggedUnion<"kind", PcbAllLayerScope, PcbBoardLayerScope>;
SERIAL_UNION(PcbBoardKeepoutScope)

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
SERIAL_RECORD(PcbBoardKeepout, SERIAL_FIELD(geom), SERIAL_FIELD(id), SERIAL_FIELD(keepout_policy),
              SERIAL_LITERAL(kind, "keepout"), SERIAL_FIELD(layer_scope), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough))

using PcbBoardFeature =
    json::TaggedUnion<"kind", PcbBoardCopperPath, PcbBoardCopperArc, PcbBoardCopperRegion,
                      PcbBoardCopperPour, PcbBoardCopperPourCutout, PcbBoardKeepout>;
SERIAL_UNION(PcbBoardFeature)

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
SERIAL_RECORD(PcbBoardGraphicArc, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "graphic_arc"), SERIAL_FIELD(layer_ref),
              SERIAL_FIELD(line_width_nm), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough))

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
SERIAL_RECORD(PcbBoardGraphicArea, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "graphic_area"), SERIAL_FIELD(layer_ref), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough))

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
SERIAL_RECORD(PcbBoardGraphicSweptPath, SERIAL_FIELD(geom), SERIAL_FIELD(id),
              SERIAL_LITERAL(kind, "graphic_swept_path"), SERIAL_FIELD(layer_ref),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough))

using PcbBoardGraphic =
    json::TaggedUnion<"kind", PcbBoardGraphicArea, PcbBoardGraphicArc, PcbBoardGraphicSweptPath>;
SERIAL_UNION(PcbBoardGraphic)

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
SERIAL_RECORD(PcbBoardHoleOperation, SERIAL_FIELD(angle_deg), SERIAL_FIELD(depth_nm),
              SERIAL_FIELD(dia_nm), SERIAL_FIELD(id), SERIAL_FIELD(material),
              SERIAL_FIELD(max_stub_length_nm), SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(operation_kind), SERIAL_FIELD(oversize_nm),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(reference_mode),
              SERIAL_FIELD(side), SERIAL_FIELD(stackup_via_span_ref), SERIAL_FIELD(start_layer_ref),
              SERIAL_FIELD(stop_layer_ref), SERIAL_LITERAL(type, "pcb.hole_operation"))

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
SERIAL_RECORD(PcbBoardHole, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(comp_ref),
              SERIAL_FIELD(id), SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(plating), SERIAL_FIELD(plus_tol_nm),
              SERIAL_FIELD(position), SERIAL_FIELD(process), SERIAL_FIELD(profile),
              SERIAL_FIELD(rot_deg), SERIAL_FIELD(spec_refs), SERIAL_FIELD(start_layer_ref),
              SERIAL_FIELD(stop_layer_ref), SERIAL_LITERAL(type, "pcb.hole"))

using PcbBoardModel = json::TaggedUnion<"type", PcbBoardFileModel, PcbBoardExtrudedModel>;
SERIAL_UNION(PcbBoardModel)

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
SERIAL_RECORD(PcbBoardPad, SERIAL_FIELD(bottom_solder_opening_explicit),
              SERIAL_FIELD(bottom_solder_opening_size_x_nm),
              SERIAL_FIELD(bottom_solder_opening_size_y_nm), SERIAL_FIELD(comp_ref),
              SERIAL_FIELD(designator), SERIAL_FIELD(hole_ref), SERIAL_FIELD(id),
              SERIAL_FIELD(is_tent_bottom), SERIAL_FIELD(is_tent_top), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(padstack_ref), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(pastemask_expansion_manual_nm), SERIAL_FIELD(position),
              SERIAL_FIELD(rot_deg), SERIAL_FIELD(soldermask_expansion_manual_nm),
              SERIAL_FIELD(spec_refs), SERIAL_FIELD(top_solder_opening_explicit),
              SERIAL_FIELD(top_solder_opening_size_x_nm),
              SERIAL_FIELD(top_solder_opening_size_y_nm), SERIAL_LITERAL(type, "pcb.pad"))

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
SERIAL_RECORD(PcbBoardDrillCut, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(cut_key),
              SERIAL_FIELD_AS(dia_nm, positive_coordinate_int64), SERIAL_LITERAL(kind, "drill"),
              SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(process),
              SERIAL_FIELD(start_layer_ref), SERIAL_FIELD(stop_layer_ref))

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
SERIAL_RECORD(PcbBoardRoutedCut, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(cut_key),
              SERIAL_LITERAL(kind, "routed"), SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(path),
              SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(process), SERIAL_FIELD(rot_deg),
              SERIAL_FIELD(start_layer_ref), SERIAL_FIELD(stop_layer_ref),
              SERIAL_FIELD(tool_diameter_nm))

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
SERIAL_RECORD(PcbBoardSlotCut, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(cut_key),
              SERIAL_LITERAL(kind, "slot"), SERIAL_FIELD(length_nm), SERIAL_FIELD(metadata),
              SERIAL_FIELD(minus_tol_nm), SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(process), SERIAL_FIELD(rot_deg),
              SERIAL_FIELD(start_layer_ref), SERIAL_FIELD(stop_layer_ref),
              SERIAL_FIELD(tool_diameter_nm))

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
SERIAL_RECORD(PcbBoardSquareCut, SERIAL_FIELD(advanced_drill_operations), SERIAL_FIELD(cut_key),
              SERIAL_LITERAL(kind, "square"), SERIAL_FIELD(metadata), SERIAL_FIELD(minus_tol_nm),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(plus_tol_nm),
              SERIAL_FIELD(process), SERIAL_FIELD(rot_deg), SERIAL_FIELD(side_nm),
              SERIAL_FIELD(start_layer_ref), SERIAL_FIELD(stop_layer_ref))

using PcbBoardPadstackCut = json::TaggedUnion<"kind", PcbBoardDrillCut, PcbBoardSlotCut,
                                              PcbBoardSquareCut, PcbBoardRoutedCut>;
SERIAL_UNION(PcbBoardPadstackCut)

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
SERIAL_RECORD(PcbBoardPadstack, SERIAL_FIELD(cuts), SERIAL_FIELD(id), SERIAL_FIELD(key),
              SERIAL_FIELD(layers), SERIAL_FIELD(metadata), SERIAL_FIELD(name),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(outer_layers), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(plating), SERIAL_LITERAL(type, "pcb.padstack"))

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
SERIAL_RECORD(PcbBoardCopperArcFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_ref), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs), SERIAL_LITERAL(type, "pcb.realization_fragment.copper_arc"))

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
SERIAL_RECORD(PcbBoardCopperAreaFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_ref), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs),
              SERIAL_LITERAL(type, "pcb.realization_fragment.copper_region"))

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
SERIAL_RECORD(PcbBoardCopperPathFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_ref), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs), SERIAL_LITERAL(type, "pcb.realization_fragment.copper_path"))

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
SERIAL_RECORD(PcbBoardGraphicArcFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_ref), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs), SERIAL_LITERAL(type, "pcb.realization_fragment.graphic_arc"))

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
SERIAL_RECORD(PcbBoardGraphicAreaFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_ref), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs),
              SERIAL_LITERAL(type, "pcb.realization_fragment.graphic_area"))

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
SERIAL_RECORD(PcbBoardGraphicPathFragment, SERIAL_FIELD(coord_frame), SERIAL_FIELD(geom),
              SERIAL_FIELD(id), SERIAL_FIELD(layer_ref), SERIAL_FIELD(line_width_nm),
              SERIAL_FIELD(mask_paste_policy), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(purpose),
              SERIAL_FIELD(spec_refs),
              SERIAL_LITERAL(type, "pcb.realization_fragment.graphic_swept_path"))

using PcbBoardRealizationFragment =
    json::TaggedUnion<"type", PcbBoardGraphicAreaFragment, PcbBoardGraphicPathFragment,
                      PcbBoardGraphicArcFragment, PcbBoardCopperAreaFragment,
                      PcbBoardCopperPathFragment, PcbBoardCopperArcFragment>;
SERIAL_UNION(PcbBoardRealizationFragment)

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
SERIAL_RECORD(PcbBoardRealization, SERIAL_FIELD(gen_key), SERIAL_FIELD(generator_version),
              SERIAL_FIELD(geom), SERIAL_FIELD(id), SERIAL_FIELD(input_fingerprint),
              SERIAL_FIELD(input_refs), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(presented_text),
              SERIAL_LITERAL(type, "pcb.realization"))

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
SERIAL_RECORD(PcbBoardText, SERIAL_FIELD(binding), SERIAL_FIELD(id), SERIAL_FIELD(layer_ref),
              SERIAL_FIELD(layout), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(owner_ref), SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(placement), SERIAL_FIELD(style), SERIAL_LITERAL(type, "pcb.text"),
              SERIAL_FIELD(visible))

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
SERIAL_RECORD(PcbBoardVia, SERIAL_FIELD(altium), SERIAL_FIELD(bottom_solder_opening_explicit),
              SERIAL_FIELD(bottom_solder_opening_size_x_nm),
              SERIAL_FIELD(bottom_solder_opening_size_y_nm), SERIAL_FIELD(comp_ref),
              SERIAL_FIELD(hole_ref), SERIAL_FIELD(id), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(net_ref), SERIAL_FIELD(owner_ref),
              SERIAL_FIELD(owner_type), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(pastemask_expansion_manual_nm), SERIAL_FIELD(position),
              SERIAL_FIELD(rot_deg), SERIAL_FIELD(soldermask_expansion_manual_nm),
              SERIAL_FIELD(spec_refs), SERIAL_FIELD(top_solder_opening_explicit),
              SERIAL_FIELD(top_solder_opening_size_x_nm),
              SERIAL_FIELD(top_solder_opening_size_y_nm), SERIAL_LITERAL(type, "pcb.via"),
              SERIAL_FIELD(via_stack_ref))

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
SERIAL_RECORD(PcbBoardViaStack, SERIAL_FIELD(id), SERIAL_FIELD(key), SERIAL_FIELD(metadata),
              SERIAL_FIELD(name), SERIAL_FIELD(native_ctx), SERIAL_FIELD(padstack_ref),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(spec_refs), SERIAL_FIELD(treatment),
              SERIAL_LITERAL(type, "pcb.via_stack"), SERIAL_FIELD(via_span_ref))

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
SERIAL_RECORD(PcbBendLine, SERIAL_FIELD(angle_deg), SERIAL_FIELD(comment), SERIAL_FIELD(end),
              SERIAL_FIELD(fold_index), SERIAL_FIELD(id), SERIAL_FIELD(inner_side),
              SERIAL_FIELD(metadata), SERIAL_FIELD(name), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(radius_nm), SERIAL_FIELD(start),
              SERIAL_LITERAL(type, "pcb.bend_line"))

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
SERIAL_RECORD(PcbBendArea, SERIAL_FIELD(bend_line), SERIAL_FIELD(comment), SERIAL_FIELD(id),
              SERIAL_FIELD(metadata), SERIAL_FIELD(name), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(outline), SERIAL_FIELD(passthrough), SERIAL_FIELD(sequence_number),
              SERIAL_FIELD(stackup_key), SERIAL_FIELD(stackup_zone_ref),
              SERIAL_LITERAL(type, "pcb.bend_area"))

struct PcbConstructionDatum {
  std::optional<JsonMap> metadata{};
  std::optional<std::int64_t> offset_nm{};
  std::optional<UuidV7> stackup_instance_ref{};
  std::optional<std::string> surface{};
};
SERIAL_RECORD(PcbConstructionDatum, SERIAL_FIELD(metadata), SERIAL_FIELD(offset_nm),
              SERIAL_FIELD(stackup_instance_ref), SERIAL_FIELD(surface))

struct PcbReservedFabValue {};
SERIAL_RECORD(PcbReservedFabValue)

struct PcbConstructionFab {
  std::optional<std::vector<PcbReservedFabValue>> documentation_requirements{};
  std::optional<PcbReservedFabValue> lamination{};
  std::optional<std::vector<PcbReservedFabValue>> process_constraints{};
};
SERIAL_RECORD(PcbConstructionFab, SERIAL_FIELD_NOTE(documentation_requirements, .max_items = 0),
              SERIAL_FIELD(lamination), SERIAL_FIELD_NOTE(process_constraints, .max_items = 0))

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
SERIAL_RECORD(PcbConstructionZone, SERIAL_FIELD(comment), SERIAL_FIELD(id), SERIAL_FIELD(locked_3d),
              SERIAL_FIELD(metadata), SERIAL_FIELD(name), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(priority), SERIAL_FIELD(region),
              SERIAL_FIELD(spec_refs), SERIAL_LITERAL(type, "pcb.construction_zone"),
              SERIAL_FIELD(zone_layer_refs))

struct PcbImpedanceSolverEvidence {};
SERIAL_RECORD(PcbImpedanceSolverEvidence, SERIAL_LITERAL(source, "source_reported"))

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
SERIAL_RECORD(PcbImpedanceProfile, SERIAL_FIELD(calculated_diff_impedance_ohms),
              SERIAL_FIELD(calculated_impedance_ohms), SERIAL_FIELD(clearance_to_plane_nm),
              SERIAL_FIELD(coated_height_1_nm), SERIAL_FIELD(coated_height_2_nm),
              SERIAL_FIELD(coating_layer_ref), SERIAL_FIELD(id),
              SERIAL_FIELD(impedance_error_percent), SERIAL_FIELD(is_coplanar),
              SERIAL_FIELD(is_differential), SERIAL_FIELD(is_enabled), SERIAL_FIELD(name),
              SERIAL_FIELD(reference_layer_refs), SERIAL_FIELD(signal_layer_ref),
              SERIAL_FIELD(solver), SERIAL_FIELD(stackup_key), SERIAL_FIELD(structure),
              SERIAL_FIELD(trace_gap_nm), SERIAL_FIELD(trace_width_nm),
              SERIAL_LITERAL(type, "pcb.impedance_profile"))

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
SERIAL_RECORD(PcbLayerDefinition, SERIAL_FIELD(color), SERIAL_FIELD(copper_order),
              SERIAL_FIELD(family), SERIAL_FIELD(id), SERIAL_FIELD(is_copper),
              SERIAL_FIELD(is_enabled), SERIAL_FIELD(kind), SERIAL_FIELD(layer_key),
              SERIAL_FIELD(metadata), SERIAL_FIELD(name), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(paired_layer_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(roles),
              SERIAL_FIELD(sequence_number), SERIAL_FIELD(side), SERIAL_FIELD(spec_refs),
              SERIAL_FIELD(stackup_layer_ref), SERIAL_LITERAL(type, "pcb.layer_definition"))

struct PcbLayerPair {
  UuidV7 bottom_layer_ref{};
  UuidV7 id{};
  PcbLayerPairRole pair_role{};
  UuidV7 top_layer_ref{};
};
SERIAL_RECORD(PcbLayerPair, SERIAL_FIELD(bottom_layer_ref), SERIAL_FIELD(id),
              SERIAL_FIELD(pair_role), SERIAL_LITERAL(place_xform, "component_side_affine"),
              SERIAL_FIELD(top_layer_ref), SERIAL_LITERAL(type, "pcb.layer_pair"))

struct PcbMaterialAppearance {
  std::optional<std::string> color{};
};
SERIAL_RECORD(PcbMaterialAppearance, SERIAL_FIELD(color))

struct PcbMaterial {
  std::optional<PcbMaterialAppearance> appearance{};
  std::optional<double> conductivity_s_per_m{};
  std::optional<double> epsilon_r{};
  std::optional<PcbMaterialKind> kind{};
  std::optional<double> loss_tangent{};
  std::string material_key{};
  std::optional<std::string> name{};
};
SERIAL_RECORD(PcbMaterial, SERIAL_FIELD(appearance), SERIAL_FIELD(conductivity_s_per_m),
              SERIAL_FIELD(epsilon_r), SERIAL_FIELD(kind), SERIAL_FIELD(loss_tangent),
              SERIAL_FIELD(material_key), SERIAL_FIELD(name), SERIAL_LITERAL(type, "pcb.material"))

struct PcbProfile {
  UuidV7 id{};
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<JsonMap> passthrough{};
  std::optional<geom::GeomPlanarRegion> region{};
};
SERIAL_RECORD(PcbProfile, SERIAL_FIELD(id), SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(region), SERIAL_LITERAL(type, "pcb.profile"))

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
SERIAL_RECORD(PcbStackupSublayer, SERIAL_FIELD(appearance), SERIAL_FIELD(id),
              SERIAL_FIELD(material_key), SERIAL_FIELD(minus_tol_nm), SERIAL_FIELD(name),
              SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(role), SERIAL_FIELD(thickness_nm),
              SERIAL_FIELD(tol_percent), SERIAL_LITERAL(type, "pcb.stackup_sublayer"))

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
SERIAL_RECORD(PcbStackupLayer, SERIAL_FIELD(coverlay_expansion_nm), SERIAL_FIELD(id),
              SERIAL_FIELD(is_stiffener), SERIAL_FIELD(layer_ref), SERIAL_FIELD(material_key),
              SERIAL_FIELD(name), SERIAL_FIELD(pullback_distance_nm), SERIAL_FIELD(role),
              SERIAL_FIELD(spec_refs), SERIAL_FIELD(sublayers), SERIAL_FIELD(thickness_nm),
              SERIAL_LITERAL(type, "pcb.stackup_layer"))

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
SERIAL_RECORD(PcbViaSpan, SERIAL_FIELD(id), SERIAL_FIELD(is_symmetric), SERIAL_FIELD(mirrored),
              SERIAL_FIELD(name), SERIAL_FIELD(span_type), SERIAL_FIELD(start_layer_ref),
              SERIAL_FIELD(stop_layer_ref), SERIAL_FIELD(substack_keys),
              SERIAL_LITERAL(type, "pcb.via_span"))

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
SERIAL_RECORD(PcbStackup, SERIAL_FIELD(bottom_layer_ref), SERIAL_FIELD(copper_finish),
              SERIAL_FIELD(edge_connector), SERIAL_FIELD(edge_plating), SERIAL_FIELD(id),
              SERIAL_FIELD(layers), SERIAL_FIELD(minus_tol_nm), SERIAL_FIELD(name),
              SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(spec_refs), SERIAL_FIELD(stackup_key),
              SERIAL_FIELD(stackup_role), SERIAL_FIELD(stackup_type), SERIAL_FIELD(tol_percent),
              SERIAL_FIELD(top_layer_ref), SERIAL_LITERAL(type, "pcb.stackup"),
              SERIAL_FIELD(via_spans), SERIAL_FIELD(where_measured))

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
SERIAL_RECORD(PcbStackupInstance, SERIAL_FIELD(comment), SERIAL_FIELD(id), SERIAL_FIELD(metadata),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(role),
              SERIAL_FIELD(stackup_key), SERIAL_LITERAL(type, "pcb.stackup_instance"),
              SERIAL_FIELD(zone_ref))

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
SERIAL_RECORD(PcbStackupLink, SERIAL_FIELD(comment), SERIAL_FIELD(continuity),
              SERIAL_FIELD(from_instance_ref), SERIAL_FIELD(from_layer_ref), SERIAL_FIELD(id),
              SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(to_instance_ref), SERIAL_FIELD(to_layer_ref),
              SERIAL_LITERAL(type, "pcb.stackup_link"))

struct PcbStackupZone {
  std::optional<std::string> comment{};
  UuidV7 id{};
  std::optional<std::string> name{};
  std::optional<geom::GeomPlanarRegion> region{};
  std::optional<std::vector<UuidV7>> spec_refs{};
  std::optional<std::string> stackup_key{};
  std::optional<std::vector<UuidV7>> zone_layer_refs{};
};
SERIAL_RECORD(PcbStackupZone, SERIAL_FIELD(comment), SERIAL_FIELD(id), SERIAL_FIELD(name),
              SERIAL_FIELD(region), SERIAL_FIELD(spec_refs), SERIAL_FIELD(stackup_key),
              SERIAL_LITERAL(type, "pcb.stackup_zone"), SERIAL_FIELD(zone_layer_refs))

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
SERIAL_RECORD(PcbConstruction, SERIAL_FIELD(bend_areas), SERIAL_FIELD(construction_datum),
              SERIAL_FIELD(construction_zones), SERIAL_FIELD(fab), SERIAL_FIELD(impedance_profiles),
              SERIAL_FIELD(layer_pairs), SERIAL_FIELD(layer_registry),
              SERIAL_FIELD(materials_registry), SERIAL_FIELD(primary_stackup_instance_ref),
              SERIAL_FIELD(primary_stackup_key), SERIAL_FIELD(profile),
              SERIAL_FIELD(stackup_instances), SERIAL_FIELD(stackup_links),
              SERIAL_FIELD(stackup_registry), SERIAL_FIELD(stackup_zones), SERIAL_FIELD(technology),
              SERIAL_LITERAL(type, "pcb.construction"), SERIAL_LITERAL(version, "a0"))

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
SERIAL_RECORD(PcbDifferentialPair, SERIAL_FIELD(id), SERIAL_FIELD(impedance_spec_refs),
              SERIAL_FIELD(member_net_refs), SERIAL_FIELD(metadata), SERIAL_FIELD(name),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(negative_net_refs),
              SERIAL_FIELD(net_class_ref), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(positive_net_refs), SERIAL_LITERAL(type, "pcb.diff_pair"))

struct PcbFabricationElement {
  std::optional<JsonMap> attributes{};
  std::optional<std::vector<PcbFabricationElement>> children{};
  std::optional<std::string> kind{};
};
SERIAL_RECORD(PcbFabricationElement, SERIAL_FIELD(attributes), SERIAL_FIELD(children),
              SERIAL_FIELD(kind))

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
SERIAL_RECORD(PcbFabricationSpec, SERIAL_FIELD(comment), SERIAL_FIELD(elements), SERIAL_FIELD(id),
              SERIAL_FIELD(match), SERIAL_FIELD(metadata), SERIAL_FIELD(name),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(spec_kind),
              SERIAL_FIELD(tool_property), SERIAL_FIELD(type), SERIAL_FIELD(via_treatment))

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
SERIAL_RECORD(PcbImpedanceSpec, SERIAL_FIELD(id), SERIAL_FIELD(metadata),
              SERIAL_FIELD(minus_tolerance), SERIAL_FIELD(name), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(pair_layer_refs), SERIAL_FIELD(passthrough),
              SERIAL_FIELD(plus_tolerance), SERIAL_FIELD(target_ohms),
              SERIAL_FIELD(tolerance_is_percent), SERIAL_FIELD(transmission_type),
              SERIAL_LITERAL(type, "pcb.impedance_spec"), SERIAL_FIELD(unit))

struct PcbLandPresence {
  std::optional<UuidV7> component_ref{};
  std::vector<UuidV7> layer_refs{};
  UuidV7 member_ref{};
};
SERIAL_RECORD(PcbLandPresence, SERIAL_FIELD(component_ref), SERIAL_FIELD(layer_refs),
              SERIAL_FIELD(member_ref))

struct PcbNetPinLink {
  std::optional<UuidV7> comp_ref{};
  std::optional<std::string> pin_designator{};
  std::optional<std::string> pin_name{};
};
SERIAL_RECORD(PcbNetPinLink, SERIAL_FIELD(comp_ref), SERIAL_FIELD(pin_designator),
              SERIAL_FIELD(pin_name))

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
SERIAL_RECORD(PcbNet, SERIAL_FIELD(aliases), SERIAL_FIELD(diff_pair_ref),
              SERIAL_FIELD(diff_pair_role), SERIAL_FIELD(id), SERIAL_FIELD(impedance_spec_refs),
              SERIAL_FIELD(metadata), SERIAL_FIELD(name), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(net_class_ref), SERIAL_FIELD(passthrough), SERIAL_FIELD(pin_links),
              SERIAL_LITERAL(type, "pcb.net"))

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
SERIAL_RECORD(PcbNetClass, SERIAL_FIELD(class_kind), SERIAL_FIELD(description),
              SERIAL_FIELD(diff_pair_refs), SERIAL_FIELD(id), SERIAL_FIELD(metadata),
              SERIAL_FIELD(name), SERIAL_FIELD(native_ctx), SERIAL_FIELD(net_refs),
              SERIAL_FIELD(passthrough), SERIAL_LITERAL(type, "pcb.net_class"))

using PcbReferenceGeometry = json::TaggedUnion<"type", PcbReferenceLine, PcbReferencePoint>;
SERIAL_UNION(PcbReferenceGeometry)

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
SERIAL_RECORD(
    PcbRuleConstraint, SERIAL_FIELD(absolute_values), SERIAL_FIELD(allow_multiple),
    SERIAL_FIELD(allow_side_bottom), SERIAL_FIELD(allow_side_top),
    SERIAL_FIELD(allow_stacked_microvias), SERIAL_FIELD(allow_unpoured), SERIAL_FIELD(allowed),
    SERIAL_FIELD(allowed_layer_refs), SERIAL_FIELD(apply_bottom), SERIAL_FIELD(apply_top),
    SERIAL_FIELD(bga_direction), SERIAL_FIELD(bga_via_mode), SERIAL_FIELD(bottom_expansion_nm),
    SERIAL_FIELD(check_diff_pair_vs_diff_pair), SERIAL_FIELD(check_nets_in_diff_pair),
    SERIAL_FIELD(check_others), SERIAL_FIELD(check_xsignals), SERIAL_FIELD(clear_to_exposed_copper),
    SERIAL_FIELD(collision_check_mode), SERIAL_FIELD(confinement_style),
    SERIAL_FIELD(connection_profiles), SERIAL_FIELD(constraint_kind), SERIAL_FIELD(corner_style),
    SERIAL_FIELD(do_not_check_without_3d_body), SERIAL_FIELD(drill_pair_type_raw),
    SERIAL_FIELD(enforce_layer_pair_settings), SERIAL_FIELD(expansion_nm),
    SERIAL_FIELD(expansion_percent), SERIAL_FIELD(fanout_direction), SERIAL_FIELD(fanout_style),
    SERIAL_FIELD(format_copy), SERIAL_FIELD(from_hole_edge), SERIAL_FIELD(gap_nm),
    SERIAL_FIELD(generic_clearance_nm), SERIAL_FIELD(grid_tolerance_nm), SERIAL_FIELD(id),
    SERIAL_FIELD(ignore_pad_to_pad_clearance_in_footprint), SERIAL_FIELD(is_backdrill),
    SERIAL_FIELD(is_inverted), SERIAL_FIELD(is_tenting_bottom), SERIAL_FIELD(is_tenting_top),
    SERIAL_FIELD(lock_components), SERIAL_FIELD(matched_length_tolerance_nm),
    SERIAL_FIELD(max_stub_length_nm), SERIAL_FIELD(maximum_gap_nm), SERIAL_FIELD(maximum_height_nm),
    SERIAL_FIELD(maximum_hole_nm), SERIAL_FIELD(maximum_length_nm), SERIAL_FIELD(maximum_nm),
    SERIAL_FIELD(maximum_percent), SERIAL_FIELD(maximum_setback_nm),
    SERIAL_FIELD(maximum_uncoupled_length_nm), SERIAL_FIELD(metadata),
    SERIAL_FIELD(minimum_annular_ring_nm), SERIAL_FIELD(minimum_gap_nm),
    SERIAL_FIELD(minimum_height_nm), SERIAL_FIELD(minimum_hole_nm), SERIAL_FIELD(minimum_length_nm),
    SERIAL_FIELD(minimum_nm), SERIAL_FIELD(minimum_percent), SERIAL_FIELD(minimum_setback_nm),
    SERIAL_FIELD(minimum_solder_mask_sliver_nm), SERIAL_FIELD(minus_tol_nm), SERIAL_FIELD(name),
    SERIAL_FIELD(native_ctx), SERIAL_FIELD(order), SERIAL_FIELD(oversize_nm),
    SERIAL_FIELD(passthrough), SERIAL_FIELD(plus_tol_nm), SERIAL_FIELD(preferred_gap_nm),
    SERIAL_FIELD(preferred_height_nm), SERIAL_FIELD(preferred_hole_nm), SERIAL_FIELD(preferred_nm),
    SERIAL_FIELD(room_outline_vertices), SERIAL_FIELD(routing_priority_value),
    SERIAL_FIELD(show_distances), SERIAL_FIELD(side), SERIAL_FIELD(silk_to_mask_clearance_nm),
    SERIAL_FIELD(silk_to_silk_clearance_nm), SERIAL_FIELD(span_type),
    SERIAL_FIELD(stackup_via_span_ref), SERIAL_FIELD(start_layer_ref), SERIAL_FIELD(stop_layer_ref),
    SERIAL_FIELD(style), SERIAL_FIELD(substack_keys), SERIAL_FIELD(target_source_name),
    SERIAL_FIELD(testpoint_grid_nm), SERIAL_FIELD(testpoint_under_component),
    SERIAL_FIELD(top_expansion_nm), SERIAL_FIELD(topology),
    SERIAL_LITERAL(type, "pcb.rule_constraint"), SERIAL_FIELD(use_delay_units),
    SERIAL_FIELD(use_grid), SERIAL_FIELD(use_paste), SERIAL_FIELD(use_percents),
    SERIAL_FIELD(use_separate_expansions), SERIAL_FIELD(valid), SERIAL_FIELD(vertical_clearance_nm),
    SERIAL_FIELD(via_grid), SERIAL_FIELD(via_style), SERIAL_FIELD(voltage))

struct PcbRuleScope {
  std::optional<JsonMap> metadata{};
  std::optional<JsonMap> native_ctx{};
  std::optional<std::string> object_a_expression{};
  std::optional<std::string> object_b_expression{};
  std::optional<JsonMap> passthrough{};
  std::optional<PcbRuleQueryLanguage> query_language{};
  std::optional<PcbRuleScopeKind> scope_kind{};
};
SERIAL_RECORD(PcbRuleScope, SERIAL_FIELD(metadata), SERIAL_FIELD(native_ctx),
              SERIAL_FIELD(object_a_expression), SERIAL_FIELD(object_b_expression),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(query_language), SERIAL_FIELD(scope_kind))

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
SERIAL_RECORD(PcbRule, SERIAL_FIELD(comment), SERIAL_FIELD(constraints), SERIAL_FIELD(enabled),
              SERIAL_FIELD(id), SERIAL_FIELD(metadata), SERIAL_FIELD(name),
              SERIAL_FIELD(native_ctx), SERIAL_FIELD(passthrough), SERIAL_FIELD(priority),
              SERIAL_FIELD(rule_kind), SERIAL_FIELD(scope), SERIAL_LITERAL(type, "pcb.rule"))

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
SERIAL_RECORD(PcbBoard, SERIAL_FIELD(code_marks), SERIAL_FIELD(components),
              SERIAL_FIELD(construction), SERIAL_FIELD(diff_pairs),
              SERIAL_FIELD(dimension_drawing_objects), SERIAL_FIELD(embedded_files),
              SERIAL_FIELD(fabrication_specs), SERIAL_FIELD(features), SERIAL_FIELD(footprints),
              SERIAL_FIELD(generation), SERIAL_FIELD(graphics), SERIAL_FIELD(groups),
              SERIAL_FIELD(holes), SERIAL_FIELD(id), SERIAL_FIELD(impedance_specs),
              SERIAL_FIELD(land_presence), SERIAL_FIELD(model_3d_assets), SERIAL_FIELD(models_3d),
              SERIAL_FIELD(net_classes), SERIAL_FIELD(nets), SERIAL_FIELD(pads),
              SERIAL_FIELD(padstacks), SERIAL_FIELD(provenance), SERIAL_FIELD(realizations),
              SERIAL_FIELD(reference_geometry), SERIAL_FIELD(rules), SERIAL_FIELD(text),
              SERIAL_LITERAL(type, "pcb.board"), SERIAL_FIELD(unsupported_features),
              SERIAL_LITERAL(version, "a0"), SERIAL_FIELD(via_stacks), SERIAL_FIELD(vias))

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
SERIAL_RECORD(PcbFootprint, SERIAL_FIELD(cavities), SERIAL_FIELD(code_marks),
              SERIAL_FIELD(description), SERIAL_FIELD(dimension_drawing_objects),
              SERIAL_FIELD(embedded_files), SERIAL_FIELD(features), SERIAL_FIELD(graphics),
              SERIAL_FIELD(holes), SERIAL_FIELD(id), SERIAL_FIELD(models_3d), SERIAL_FIELD(name),
              SERIAL_FIELD(pads), SERIAL_FIELD(padstacks), SERIAL_FIELD(parameters),
              SERIAL_FIELD(passthrough), SERIAL_FIELD(planar_regions), SERIAL_FIELD(provenance),
              SERIAL_FIELD(realizations), SERIAL_FIELD(rings), SERIAL_FIELD(text),
              SERIAL_LITERAL(type, "pcb.footprint"), SERIAL_LITERAL(version, "a0"),
              SERIAL_FIELD(via_stacks), SERIAL_FIELD(vias))

using PcbKeepoutLayerScope =
    json::TaggedUnion<"kind", PcbAllLayerScope, PcbBoardLayerScope, PcbLocalLayerScope>;

}  // namespace pcb

// Catalog names of the unions declared above as aliases, with their variant names in order.
SERIAL_CATALOG_UNION(pcb, PcbNullableFlag, "value", "absentValue")
SERIAL_CATALOG_UNION(pcb, PcbNullableIndex, "value", "absentValue")
SERIAL_CATALOG_UNION(pcb, PcbNullableProfile, "value", "absentValue")
SERIAL_CATALOG_UNION(pcb, PcbUnsupportedNativeContext, "text", "object")
SERIAL_CATALOG_UNION(pcb, PcbKeepoutGeometry, "area", "sweep")
SERIAL_CATALOG_UNION(pcb, PcbReferenceGeometry, "line", "point")
SERIAL_CATALOG_UNION(pcb, PcbCodeMarkBinding, "literal", "component", "parameter", "source")
SERIAL_CATALOG_UNION(pcb, PcbTextBinding, "user", "designator", "comment", "value", "parameter",
                     "localField", "localParameter", "source")
SERIAL_CATALOG_UNION(pcb, PcbLocalKeepoutScope, "all", "local")
SERIAL_CATALOG_UNION(pcb, PcbBoardKeepoutScope, "all", "board")
SERIAL_CATALOG_UNION(pcb, PcbKeepoutLayerScope, "all", "board", "local")
SERIAL_CATALOG_UNION(pcb, PcbLocalFeature, "path", "arc", "region", "pour", "cutout", "keepout")
SERIAL_CATALOG_UNION(pcb, PcbBoardFeature, "path", "arc", "region", "pour", "cutout", "keepout")
SERIAL_CATALOG_UNION(pcb, PcbLocalGraphic, "area", "arc", "path")
SERIAL_CATALOG_UNION(pcb, PcbBoardGraphic, "area", "arc", "path")
SERIAL_CATALOG_UNION(pcb, PcbHoleProfile, "round", "slot", "square", "custom")
SERIAL_CATALOG_UNION(pcb, PcbLocalModel, "file", "extruded")
SERIAL_CATALOG_UNION(pcb, PcbBoardModel, "file", "extruded")
SERIAL_CATALOG_UNION(pcb, PcbLocalPadstackCut, "drill", "slot", "square", "routed")
SERIAL_CATALOG_UNION(pcb, PcbBoardPadstackCut, "drill", "slot", "square", "routed")
SERIAL_CATALOG_UNION(pcb, PcbPadstackLayer, "land", "noLand")
SERIAL_CATALOG_UNION(pcb, PcbViaTreatmentFeature, "tenting", "covering", "plugging", "filling",
                     "capping")
SERIAL_CATALOG_UNION(pcb, PcbLocalRealizationFragment, "graphicArea", "graphicPath", "graphicArc",
                     "copperArea", "copperPath", "copperArc")
SERIAL_CATALOG_UNION(pcb, PcbBoardRealizationFragment, "graphicArea", "graphicPath", "graphicArc",
                     "copperArea", "copperPath", "copperArc")

// The variants of the tagged unions as their messages name them, in the order of their tag texts.
SERIAL_VARIANT_NAMES(pcb, PcbBoardFeature, {0, "CopperPath"}, {1, "CopperArc"}, {2, "CopperRegion"},
                     {3, "CopperPour"}, {4, "CopperPourCutout"}, {5, "Keepout"})
SERIAL_VARIANT_NAMES(pcb, PcbLocalFeature, {0, "CopperPath"}, {1, "CopperArc"}, {2, "CopperRegion"},
                     {3, "CopperPour"}, {4, "CopperPourCutout"}, {5, "Keepout"})
SERIAL_VARIANT_NAMES(pcb, PcbBoardGraphic, {0, "GraphicArea"}, {1, "GraphicArc"},
                     {2, "GraphicSweptPath"})
SERIAL_VARIANT_NAMES(pcb, PcbLocalGraphic, {0, "GraphicArea"}, {1, "GraphicArc"},
                     {2, "GraphicSweptPath"})
SERIAL_VARIANT_NAMES(pcb, PcbBoardRealizationFragment, {0, "PcbRealizationFragmentGraphicArea"},
                     {1, "PcbRealizationFragmentGraphicSweptPath"},
                     {2, "PcbRealizationFragmentGraphicArc"},
                     {3, "PcbRealizationFragmentCopperRegion"},
                     {4, "PcbRealizationFragmentCopperPath"},
                     {5, "PcbRealizationFragmentCopperArc"})
SERIAL_VARIANT_NAMES(pcb, PcbLocalRealizationFragment, {0, "PcbRealizationFragmentGraphicArea"},
                     {1, "PcbRealizationFragmentGraphicSweptPath"},
                     {2, "PcbRealizationFragmentGraphicArc"},
                     {3, "PcbRealizationFragmentCopperRegion"},
                     {4, "PcbRealizationFragmentCopperPath"},
                     {5, "PcbRealizationFragmentCopperArc"})
SERIAL_VARIANT_NAMES(pcb, PcbBoardPadstackCut, {0, "Drill"}, {1, "Slot"}, {2, "Square"},
                     {3, "Routed"})
SERIAL_VARIANT_NAMES(pcb, PcbLocalPadstackCut, {0, "Drill"}, {1, "Slot"}, {2, "Square"},
                     {3, "Routed"})
SERIAL_VARIANT_NAMES(pcb, PcbBoardModel, {0, "PcbModel3dFile"}, {1, "PcbModel3dExtruded"})
SERIAL_VARIANT_NAMES(pcb, PcbLocalModel, {0, "PcbModel3dFile"}, {1, "PcbModel3dExtruded"})
SERIAL_VARIANT_NAMES(pcb, PcbViaTreatmentFeature, {0, "Tenting"}, {1, "Covering"}, {2, "Plugging"},
                     {3, "Filling"}, {4, "Capping"})
SERIAL_VARIANT_NAMES(pcb, PcbHoleProfile, {0, "Round"}, {1, "Slot"}, {2, "Square"},
                     {3, "CustomArea"})
SERIAL_VARIANT_NAMES(pcb, PcbTextBinding, {0, "UserText"}, {1, "ComponentDesignator"},
                     {2, "ComponentComment"}, {3, "ComponentValue"}, {4, "DesignParameter"},
                     {5, "LocalField"}, {6, "LocalParameter"}, {7, "SourceSpecialString"})
SERIAL_VARIANT_NAMES(pcb, PcbCodeMarkBinding, {0, "Literal"}, {1, "ComponentParameter"},
                     {2, "DesignParameter"}, {3, "SourceSpecialString"})
SERIAL_VARIANT_NAMES(pcb, PcbReferenceGeometry, {1, "PcbReferencePoint"}, {0, "PcbReferenceLine"})
SERIAL_VARIANT_NAMES(pcb, PcbPadstackLayer, {0, "Land"}, {1, "NoLand"})
SERIAL_VARIANT_NAMES(pcb, PcbBoardKeepoutScope, {0, "AllLayers"}, {1, "BoardLayers"})
SERIAL_VARIANT_NAMES(pcb, PcbLocalKeepoutScope, {0, "AllLayers"}, {1, "LocalLayers"})
SERIAL_VARIANT_NAMES(pcb, PcbKeepoutLayerScope, {0, "AllLayers"}, {1, "BoardLayers"},
                     {2, "LocalLayers"})
