#pragma once

// The IR 2D scene: the one form of every drawing the program makes. A scene is a keyed, bounded
// surface of paint layers, each an ordered list of nodes of seven kinds (group, area, path, text,
// code mark, image, scene instance), with the raster images its image nodes show. Lengths and
// coordinates are integer nanometres in the canonical plane, Y up.
//
// Records hold data only, with public members named as their JSON members and declared in
// ascending byte order of those names. Constant tags ("type", "kind") are not stored: the record
// type implies them. An optional member is absent or holds a value; absence is never replaced by a
// default, and an absent list stays apart from an empty one. Records that hold geometry are
// compared through their canonical text. The field tables stand beside the records in
// ir2d_json.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data_models/data_models/gfx/contracts/gfx_records.hpp"
#include "data_models/data_models/ir_2d/contracts/ir2d_scalars.hpp"
#include "data_models/data_models/serialization/enum_rows.hpp"
#include "data_models/model_ops/geom/geom_types.hpp"

namespace ir2d {

using geom::Coordinate2D;
using geom::GeomAffine2D;
using geom::GeomArea2D;
using geom::GeomBounds2D;
using geom::GeomRectangle2D;

// ---- Enumerations --------------------------------------------------------------------------

#define IR2D_IMAGE_MIME_TYPE_ROWS(X) X(png, "image/png") X(jpeg, "image/jpeg") X(webp, "image/webp")
SERIAL_ENUM(Ir2DImageMimeType, int, IR2D_IMAGE_MIME_TYPE_ROWS)
#define IR2D_OBJECT_LINK_ROLE_ROWS(X) \
  X(primary, "primary") X(contributor, "contributor") X(selectionTarget, "selection_target")
SERIAL_ENUM(Ir2DObjectLinkRole, int, IR2D_OBJECT_LINK_ROLE_ROWS)
#define IR2D_ANCHOR_ROLE_ROWS(X) \
  X(connection, "connection") X(snap, "snap") X(label, "label") X(origin, "origin")
SERIAL_ENUM(Ir2DAnchorRole, int, IR2D_ANCHOR_ROLE_ROWS)
// Horizontal placement of text relative to its authored anchor.
#define IR2D_TEXT_HORIZONTAL_ANCHOR_ROWS(X) X(left, "left") X(center, "center") X(right, "right")
SERIAL_ENUM(Ir2DTextHorizontalAnchor, int, IR2D_TEXT_HORIZONTAL_ANCHOR_ROWS)
// Vertical placement of text relative to its authored anchor.
#define IR2D_TEXT_VERTICAL_ANCHOR_ROWS(X) \
  X(top, "top") X(middle, "middle") X(bottom, "bottom") X(baseline, "baseline")
SERIAL_ENUM(Ir2DTextVerticalAnchor, int, IR2D_TEXT_VERTICAL_ANCHOR_ROWS)

// ---- What nodes carry beside their drawing -------------------------------------------------

// How a viewer treats a node; among nodes hit at one point the higher priority is picked first.
struct Ir2DInteractionPolicy {
  bool hit_testable = false;
  bool hoverable = false;
  std::int32_t pick_priority = 0;
  bool selectable = false;
  friend bool operator==(const Ir2DInteractionPolicy&, const Ir2DInteractionPolicy&) = default;
};

// A link from a node or an anchor to one board object; `occurrence_ref` names the placed
// occurrence of a selection target owned by a reusable definition.
struct Ir2DObjectLink {
  Ir2DUuidV7 object_ref;
  Ir2DObjectTypeToken object_type;
  std::optional<Ir2DUuidV7> occurrence_ref;
  Ir2DObjectLinkRole role = Ir2DObjectLinkRole::primary;
  friend bool operator==(const Ir2DObjectLink&, const Ir2DObjectLink&) = default;
};

// A named point of a node.
struct Ir2DAnchor {
  Ir2DKey key;
  std::optional<std::vector<Ir2DObjectLink>> object_links;
  Coordinate2D point;
  Ir2DAnchorRole role = Ir2DAnchorRole::connection;
  friend bool operator==(const Ir2DAnchor&, const Ir2DAnchor&) = default;
};

// A centre line kept as authored, never cut into chords early: an open path or an analytic arc.
struct Ir2DPathGeometry : std::variant<geom::GeomPath2D, geom::GeomArc2D> {
  using std::variant<geom::GeomPath2D, geom::GeomArc2D>::variant;
  using Variant = std::variant<geom::GeomPath2D, geom::GeomArc2D>;
  const Variant& as_variant() const { return *this; }
};

struct Ir2DHitArea {
  static constexpr std::string_view kind_tag = "area";
  GeomArea2D geometry;
};

struct Ir2DHitPath {
  static constexpr std::string_view kind_tag = "path";
  Ir2DPathGeometry geometry;
};

struct Ir2DHitPoint {
  static constexpr std::string_view kind_tag = "point";
  Coordinate2D point;
  friend bool operator==(const Ir2DHitPoint&, const Ir2DHitPoint&) = default;
};

// Explicit geometry for hit tests.
struct Ir2DHitGeometry : std::variant<Ir2DHitArea, Ir2DHitPath, Ir2DHitPoint> {
  using std::variant<Ir2DHitArea, Ir2DHitPath, Ir2DHitPoint>::variant;
  using Variant = std::variant<Ir2DHitArea, Ir2DHitPath, Ir2DHitPoint>;
  const Variant& as_variant() const { return *this; }
};

// Which algorithm realized a text or a code mark, and with which generator version.
struct Ir2DRealizationSelector {
  gfx::GfxRealizationAlgorithmKey algorithm_key =
      gfx::GfxRealizationAlgorithmKey::genericStrokeText;
  Ir2DKey generator_version;
  friend bool operator==(const Ir2DRealizationSelector&, const Ir2DRealizationSelector&) = default;
};

// ---- Nodes ---------------------------------------------------------------------------------
// Every node kind carries the common members (anchors, bounds, default_visible, hit_geometry,
// interaction, key, object_links, xform) among its own, all in ascending order of their names.

struct Ir2DNode;

// A group of nodes; its opacity applies once to the composed group, and absence means opaque.
struct Ir2DGroupNode {
  static constexpr std::string_view kind_tag = "group";
  std::optional<std::vector<Ir2DAnchor>> anchors;
  GeomBounds2D bounds;
  std::vector<Ir2DNode> children;
  std::optional<GeomArea2D> clip;
  std::optional<bool> default_visible;
  std::optional<std::vector<Ir2DHitGeometry>> hit_geometry;
  std::optional<Ir2DInteractionPolicy> interaction;
  Ir2DKey key;
  std::optional<std::vector<Ir2DObjectLink>> object_links;
  std::optional<Ir2DOpacity> opacity;
  std::optional<GeomAffine2D> xform;
};

// A closed area shape, filled and outlined.
struct Ir2DAreaNode {
  static constexpr std::string_view kind_tag = "area";
  std::optional<std::vector<Ir2DAnchor>> anchors;
  gfx::GfxAppearance appearance;
  GeomBounds2D bounds;
  std::optional<bool> default_visible;
  GeomArea2D geometry;
  std::optional<std::vector<Ir2DHitGeometry>> hit_geometry;
  std::optional<Ir2DInteractionPolicy> interaction;
  Ir2DKey key;
  std::optional<std::vector<Ir2DObjectLink>> object_links;
  std::optional<GeomAffine2D> xform;
};

// A centre line with an appearance and an optional marker at each end.
struct Ir2DPathNode {
  static constexpr std::string_view kind_tag = "path";
  std::optional<std::vector<Ir2DAnchor>> anchors;
  gfx::GfxAppearance appearance;
  GeomBounds2D bounds;
  std::optional<bool> default_visible;
  std::optional<gfx::GfxMarker> end_marker;
  Ir2DPathGeometry geometry;
  std::optional<std::vector<Ir2DHitGeometry>> hit_geometry;
  std::optional<Ir2DInteractionPolicy> interaction;
  Ir2DKey key;
  std::optional<std::vector<Ir2DObjectLink>> object_links;
  std::optional<gfx::GfxMarker> start_marker;
  std::optional<GeomAffine2D> xform;
};

// A text placed at an authored anchor, laid out and styled.
struct Ir2DTextNode {
  static constexpr std::string_view kind_tag = "text";
  Coordinate2D anchor;
  std::optional<std::vector<Ir2DAnchor>> anchors;
  GeomBounds2D bounds;
  std::optional<bool> default_visible;
  std::optional<std::vector<Ir2DHitGeometry>> hit_geometry;
  Ir2DTextHorizontalAnchor horizontal_anchor = Ir2DTextHorizontalAnchor::left;
  std::optional<Ir2DInteractionPolicy> interaction;
  Ir2DKey key;
  gfx::GfxTextLayout layout;
  std::optional<std::vector<Ir2DObjectLink>> object_links;
  Ir2DRealizationSelector realization;
  gfx::GfxTextStyle style;
  std::string text;  // any text, the empty one included
  Ir2DTextVerticalAnchor vertical_anchor = Ir2DTextVerticalAnchor::baseline;
  std::optional<GeomAffine2D> xform;
};

// A barcode or 2D code of a payload, placed at an authored anchor.
struct Ir2DCodeMarkNode {
  static constexpr std::string_view kind_tag = "code_mark";
  Coordinate2D anchor;
  std::optional<std::vector<Ir2DAnchor>> anchors;
  GeomBounds2D bounds;
  gfx::GfxCodeMark code_mark;
  std::optional<bool> default_visible;
  std::optional<std::vector<Ir2DHitGeometry>> hit_geometry;
  std::optional<Ir2DInteractionPolicy> interaction;
  Ir2DKey key;
  std::optional<std::vector<Ir2DObjectLink>> object_links;
  Ir2DKey payload;  // the encoded data: a non-empty text
  Ir2DRealizationSelector realization;
  std::optional<GeomAffine2D> xform;
};

// One image asset of the scene, named by its key, drawn into a rectangle.
struct Ir2DImageNode {
  static constexpr std::string_view kind_tag = "image";
  std::optional<std::vector<Ir2DAnchor>> anchors;
  Ir2DKey asset_key;
  GeomBounds2D bounds;
  std::optional<bool> default_visible;
  GeomRectangle2D destination;
  std::optional<std::vector<Ir2DHitGeometry>> hit_geometry;
  std::optional<Ir2DInteractionPolicy> interaction;
  Ir2DKey key;
  std::optional<std::vector<Ir2DObjectLink>> object_links;
  std::optional<Ir2DOpacity> opacity;
  std::optional<GeomAffine2D> xform;
};

// Another scene placed inside this one, optionally clipped and limited to some of its layers.
struct Ir2DSceneInstanceNode {
  static constexpr std::string_view kind_tag = "scene_instance";
  std::optional<std::vector<Ir2DAnchor>> anchors;
  GeomBounds2D bounds;
  std::optional<bool> default_visible;
  std::optional<std::vector<Ir2DHitGeometry>> hit_geometry;
  std::optional<std::vector<Ir2DKey>> included_layer_keys;
  std::optional<Ir2DInteractionPolicy> interaction;
  Ir2DKey key;
  std::optional<std::vector<Ir2DObjectLink>> object_links;
  Ir2DKey scene_key;
  std::optional<GeomArea2D> source_clip;
  std::optional<GeomAffine2D> xform;
};

using Ir2DNodeVariant = std::variant<Ir2DGroupNode, Ir2DAreaNode, Ir2DPathNode, Ir2DTextNode,
                                     Ir2DCodeMarkNode, Ir2DImageNode, Ir2DSceneInstanceNode>;

// One node of any kind; the alternative that holds it is the node's kind.
struct Ir2DNode : Ir2DNodeVariant {
  using Ir2DNodeVariant::Ir2DNodeVariant;
  using Variant = Ir2DNodeVariant;
  const Variant& as_variant() const { return *this; }
};

// ---- The scene -----------------------------------------------------------------------------

struct Ir2DPaintLayer {
  std::optional<bool> default_visible;
  Ir2DKey key;
  std::optional<std::string> name;  // display name, the empty one included
  std::vector<Ir2DNode> nodes;
};

struct Ir2DImageAsset {
  Ir2DBase64 data_base64;
  Ir2DKey key;
  Ir2DImageMimeType mime_type = Ir2DImageMimeType::png;
  friend bool operator==(const Ir2DImageAsset&, const Ir2DImageAsset&) = default;
};

struct Ir2DScene {
  static constexpr std::string_view type_tag = "ir_2d.scene";
  static constexpr std::string_view version_tag = "a0";
  GeomBounds2D bounds;
  std::optional<std::vector<Ir2DImageAsset>> images;
  Ir2DKey key;
  std::vector<Ir2DPaintLayer> paint_layers;
};

}  // namespace ir2d
