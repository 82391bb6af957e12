#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"

#include <unordered_map>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/fast_index.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/header.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/scalars.hpp"

namespace kicad {
namespace {

using pcb_file::kFileStart;
using pcb_file::typed_limit_error;
using namespace family;

constexpr std::uint64_t kHeadCap = 1'048'576;

template <class List, class Entry>
std::expected<void, KicadSourceError> push_family(List& list, Entry&& entry, std::uint64_t limit,
                                                  std::string_view limit_name) {
  if (list.size() >= limit) return std::unexpected(typed_limit_error(limit_name));
  list.push_back(std::forward<Entry>(entry));
  return {};
}

enum class TopHead : std::uint8_t {
  Net,
  Via,
  Arc,
  Zone,
  Segment,
  Property,
  Layers,
  Footprint,
  Group,
  Image,
  Barcode,
  Dimension,
  Generated,
  EmbeddedFiles,
  Variants,
  Table,
  Header,
  Unknown
};

TopHead classify_top_head(std::string_view head) {
  static const std::unordered_map<std::string_view, TopHead> kHeads = {
      {"net", TopHead::Net},
      {"via", TopHead::Via},
      {"arc", TopHead::Arc},
      {"zone", TopHead::Zone},
      {"segment", TopHead::Segment},
      {"property", TopHead::Property},
      {"layers", TopHead::Layers},
      {"footprint", TopHead::Footprint},
      {"module", TopHead::Footprint},
      {"group", TopHead::Group},
      {"image", TopHead::Image},
      {"barcode", TopHead::Barcode},
      {"dimension", TopHead::Dimension},
      {"generated", TopHead::Generated},
      {"embedded_files", TopHead::EmbeddedFiles},
      {"variants", TopHead::Variants},
      {"table", TopHead::Table},
      {"version", TopHead::Header},
      {"generator", TopHead::Header},
      {"generator_version", TopHead::Header},
      {"general", TopHead::Header},
      {"paper", TopHead::Header},
      {"title_block", TopHead::Header},
      {"setup", TopHead::Header},
      {"embedded_fonts", TopHead::Header},
  };
  const auto found = kHeads.find(head);
  return found == kHeads.end() ? TopHead::Unknown : found->second;
}

class TypedRead {
 public:
  // `footprint_children`, when given, holds the already projected children of every
  // footprint form in order; they are moved into the document's lists.
  TypedRead(std::string_view source, const PcbReadLimits& limits, PcbSourceFamilies widened,
            TypedPcbDocument& doc, std::vector<pcb_file::Forms>* footprint_children)
      : source_(source),
        limits_(limits),
        widened_(widened),
        doc_(doc),
        footprint_children_(footprint_children) {}

  std::expected<void, KicadSourceError> run() {
    for (const ProjectedForm& form : doc_.top_level_forms) {
      if (auto read = take(form); !read) return read;
    }
    return {};
  }

 private:
  bool wants(unsigned bit) const { return family::has(widened_, bit); }

  std::expected<void, KicadSourceError> take(const ProjectedForm& form) {
    PcbFamilyCounts& counts = doc_.counts;
    if (!form.head) {
      ++counts.unknown_forms;
      return {};
    }
    const std::string_view head = *form.head;
    const pcb_file::GraphicKind graphic = pcb_file::classify_graphic_head(head);
    if (graphic != pcb_file::GraphicKind::Other) {
      if (!wants(kGraphics)) return {};
      PCB_CHECK(push_family(doc_.graphics, form, limits_.max_graphics, "max_graphics"));
      ++counts.graphics;
      if (head.starts_with("gr_")) ++graphic_count(graphic);
      return {};
    }
    switch (classify_top_head(head)) {
      case TopHead::Net:
        return push_counted(kNets, doc_.nets, form, limits_.max_nets, counts.nets, "max_nets");
      case TopHead::Via:
        return push_counted(kVias, doc_.vias, form, limits_.max_vias, counts.vias, "max_vias");
      case TopHead::Arc:
        return push_counted(kArcs, doc_.arcs, form, limits_.max_arcs, counts.arcs, "max_arcs");
      case TopHead::Zone:
        return push_counted(kZones, doc_.zones, form, limits_.max_zones, counts.zones, "max_zones");
      case TopHead::Segment:
        return push_counted(kSegments, doc_.segments, form, limits_.max_segments, counts.segments,
                            "max_segments");
      case TopHead::Property:
        return push_counted(kBoardProperties, doc_.board_properties, form,
                            limits_.max_board_properties, counts.board_properties,
                            "max_board_properties");
      case TopHead::Group:
        return push_counted(kGroups, doc_.groups, form, limits_.max_groups, counts.groups,
                            "max_groups");
      case TopHead::Image:
        return push_counted(kImages, doc_.images, form, limits_.max_images, counts.images,
                            "max_images");
      case TopHead::Barcode:
        return push_counted(kBarcodes, doc_.barcodes, form, limits_.max_barcodes, counts.barcodes,
                            "max_barcodes");
      case TopHead::Dimension:
        return push_counted(kDimensions, doc_.dimensions, form, limits_.max_dimensions,
                            counts.dimensions, "max_dimensions");
      case TopHead::Generated:
        return push_counted(kGenerated, doc_.generated, form, limits_.max_generated,
                            counts.generated, "max_generated");
      case TopHead::Layers:
        return wants(kLayers) ? take_layers(form) : std::expected<void, KicadSourceError>();
      case TopHead::Footprint: {
        const std::size_t ordinal = footprint_ordinal_++;
        if (!wants(kFootprints)) return {};
        return take_footprint(form,
                              footprint_children_ ? &(*footprint_children_)[ordinal] : nullptr);
      }
      case TopHead::EmbeddedFiles:
        return wants(kEmbeddedFiles) ? take_board_files(form)
                                     : std::expected<void, KicadSourceError>();
      case TopHead::Variants:
        return wants(kVariants) ? take_variants(form) : std::expected<void, KicadSourceError>();
      case TopHead::Table:
        return wants(kTables) ? take_table(form) : std::expected<void, KicadSourceError>();
      case TopHead::Header:
        return {};
      case TopHead::Unknown:
        ++counts.unknown_forms;
        return {};
    }
    return {};
  }

  std::uint64_t& graphic_count(pcb_file::GraphicKind kind) {
    PcbFamilyCounts& c = doc_.counts;
    switch (kind) {
      case pcb_file::GraphicKind::Text:
        return c.graphic_texts;
      case pcb_file::GraphicKind::Line:
        return c.graphic_lines;
      case pcb_file::GraphicKind::Rect:
        return c.graphic_rects;
      case pcb_file::GraphicKind::Arc:
        return c.graphic_arcs;
      case pcb_file::GraphicKind::Circle:
        return c.graphic_circles;
      case pcb_file::GraphicKind::Poly:
        return c.graphic_polys;
      case pcb_file::GraphicKind::Curve:
        return c.graphic_curves;
      default:
        return c.graphic_text_boxes;
    }
  }

  std::expected<void, KicadSourceError> push_counted(unsigned bit, std::vector<ProjectedForm>& list,
                                                     const ProjectedForm& form, std::uint64_t limit,
                                                     std::uint64_t& count,
                                                     std::string_view limit_name) {
    if (!wants(bit)) return {};
    PCB_CHECK(push_family(list, form, limit, limit_name));
    ++count;
    return {};
  }

  std::expected<void, KicadSourceError> take_layers(const ProjectedForm& form) {
    PCB_TRY(rows, pcb_file::project_child_forms(source_, form, limits_.max_layers, limits_));
    layer_total_ += rows.size();
    if (layer_total_ > limits_.max_layers) return std::unexpected(typed_limit_error("max_layers"));
    for (ProjectedForm& row : rows) doc_.layer_rows.push_back(std::move(row));
    doc_.counts.layer_rows = doc_.layer_rows.size();
    return {};
  }

  std::expected<void, KicadSourceError> take_board_files(const ProjectedForm& form) {
    PCB_TRY(children,
            pcb_file::project_child_forms(source_, form, limits_.max_embedded_files, limits_));
    for (ProjectedForm& child : children) {
      if (!child.head || *child.head != "file") continue;
      PCB_CHECK(push_family(doc_.embedded_files, PcbFileEntry{std::nullopt, std::move(child)},
                            limits_.max_embedded_files, "max_embedded_files"));
      ++doc_.counts.embedded_files;
    }
    return {};
  }

  std::expected<void, KicadSourceError> take_variants(const ProjectedForm& form) {
    PCB_TRY(children, pcb_file::project_child_forms(source_, form, limits_.max_variants, limits_));
    for (ProjectedForm& child : children) {
      if (!child.head || *child.head != "variant") continue;
      PCB_CHECK(push_family(doc_.variants, std::move(child), limits_.max_variants, "max_variants"));
    }
    doc_.counts.variants = doc_.variants.size();
    return {};
  }

  std::expected<void, KicadSourceError> take_table(const ProjectedForm& form) {
    if (doc_.tables.size() >= limits_.max_tables) {
      return std::unexpected(typed_limit_error("max_tables"));
    }
    PCB_TRY(children,
            pcb_file::project_child_forms(source_, form, limits_.max_form_items, limits_));
    const std::uint64_t table_index = doc_.tables.size();
    const std::uint64_t first = doc_.table_cells.size();
    if (const ProjectedForm* cells = pcb_file::find_child_form(children, "cells")) {
      PCB_TRY(cell_forms,
              pcb_file::project_child_forms(source_, *cells, limits_.max_table_cells, limits_));
      for (ProjectedForm& cell : cell_forms) {
        if (!cell.head || *cell.head != "table_cell") continue;
        PCB_CHECK(push_family(doc_.table_cells, PcbTableCellEntry{std::move(cell), table_index},
                              limits_.max_table_cells, "max_table_cells"));
      }
    }
    doc_.tables.push_back(PcbTableEntry{form, first, doc_.table_cells.size()});
    ++doc_.counts.tables;
    doc_.counts.table_cells = doc_.table_cells.size();
    return {};
  }

  std::expected<void, KicadSourceError> take_footprint(const ProjectedForm& form,
                                                       pcb_file::Forms* projected) {
    if (doc_.footprints.size() >= limits_.max_footprints) {
      return std::unexpected(typed_limit_error("max_footprints"));
    }
    pcb_file::Forms own;
    if (!projected) {
      PCB_TRY(children,
              pcb_file::project_child_forms(source_, form, limits_.max_footprint_items, limits_));
      own = std::move(children);
    }
    pcb_file::Forms& children = projected ? *projected : own;
    const std::uint64_t index = doc_.footprints.size();
    PcbFootprintEntry entry;
    const bool graphics = wants(kFootprintGraphics);
    const bool non_curve = !graphics && wants(kNonCurveGraphics);
    for (ProjectedForm& child : children) {
      if (!child.head) continue;
      const std::string_view head = *child.head;
      // Each child joins one list at most, after its head was last looked at.
      const auto child_entry = [&] { return PcbFootprintChildEntry{std::move(child), index}; };
      if (head == "pad") {
        ++entry.pad_count;
        if (wants(kPads))
          PCB_CHECK(push_family(doc_.pads, child_entry(), limits_.max_pads, "max_pads"));
      } else if (head == "model") {
        ++entry.model_count;
        if (wants(kModels))
          PCB_CHECK(push_family(doc_.models, child_entry(), limits_.max_models, "max_models"));
      } else if (head == "property") {
        ++entry.property_count;
        if (wants(kFootprintProperties)) {
          PCB_CHECK(push_family(doc_.footprint_properties, child_entry(),
                                limits_.max_footprint_properties, "max_footprint_properties"));
        }
      } else if (head == "fp_text") {
        ++entry.text_count;
        if (wants(kFootprintTexts)) {
          PCB_CHECK(push_family(doc_.footprint_texts, child_entry(), limits_.max_footprint_texts,
                                "max_footprint_texts"));
        }
      } else if (head == "fp_text_box") {
        ++entry.text_box_count;
        if (wants(kFootprintTextBoxes)) {
          PCB_CHECK(push_family(doc_.footprint_text_boxes, child_entry(),
                                limits_.max_footprint_text_boxes, "max_footprint_text_boxes"));
        }
      } else if (head == "embedded_files") {
        PCB_TRY(files,
                pcb_file::project_child_forms(source_, child, limits_.max_embedded_files, limits_));
        for (ProjectedForm& file : files) {
          if (!file.head || *file.head != "file") continue;
          ++entry.embedded_file_count;
          if (!wants(kFootprintEmbeddedFiles)) continue;
          PCB_CHECK(push_family(doc_.embedded_files, PcbFileEntry{index, std::move(file)},
                                limits_.max_embedded_files, "max_embedded_files"));
          ++doc_.counts.footprint_embedded_files;
        }
      } else if (pcb_file::classify_graphic_head(head) != pcb_file::GraphicKind::Other) {
        ++entry.graphic_count;
        const bool keep = graphics || (non_curve && (head == "fp_line" || head == "fp_rect" ||
                                                     head == "fp_poly" || head == "fp_arc" ||
                                                     head == "fp_circle"));
        if (keep) {
          PCB_CHECK(push_family(doc_.footprint_graphics, child_entry(),
                                limits_.max_footprint_graphics, "max_footprint_graphics"));
        }
      }
    }
    entry.form = form;
    doc_.footprints.push_back(std::move(entry));
    PcbFamilyCounts& c = doc_.counts;
    ++c.footprints;
    c.footprint_properties = doc_.footprint_properties.size();
    c.pads = doc_.pads.size();
    c.models = doc_.models.size();
    c.footprint_graphics = doc_.footprint_graphics.size();
    c.footprint_texts = doc_.footprint_texts.size();
    c.footprint_text_boxes = doc_.footprint_text_boxes.size();
    return {};
  }

  std::string_view source_;
  const PcbReadLimits& limits_;
  PcbSourceFamilies widened_;
  TypedPcbDocument& doc_;
  std::vector<pcb_file::Forms>* footprint_children_;
  std::size_t footprint_ordinal_ = 0;
  std::uint64_t layer_total_ = 0;
};

// The exact path: the whole text projected at depths 0 and 1, then the root checks.
std::expected<void, KicadSourceError> project_top_level(std::string_view source,
                                                        const PcbReadLimits& limits,
                                                        TypedPcbDocument& doc) {
  sexpr::FormSelector selector;
  selector.min_depth = 0;
  selector.max_depth = 1;
  const sexpr::ProjectionLimits projection{limits.max_source_bytes, limits.max_depth,
                                           limits.max_top_level_forms + 1, kHeadCap};
  PCB_TRY(forms, sexpr::project_forms(source, selector, projection));
  std::size_t roots = 0;
  for (ProjectedForm& form : forms) {
    if (form.depth == 0) {
      ++roots;
      doc.root = form;
    }
  }
  if (roots != 1) {
    return std::unexpected(
        pcb_file::form_error("Expected exactly one top-level PCB form", kFileStart));
  }
  if (!doc.root.head || *doc.root.head != "kicad_pcb") {
    return std::unexpected(pcb_file::form_error("Expected a kicad_pcb root", doc.root.start));
  }
  doc.top_level_forms.reserve(forms.size() - 1);
  for (ProjectedForm& form : forms) {
    if (form.depth == 1) doc.top_level_forms.push_back(std::move(form));
  }
  if (doc.top_level_forms.size() > limits.max_top_level_forms) {
    return std::unexpected(typed_limit_error("max_top_level_forms"));
  }
  return {};
}

}  // namespace

std::expected<PcbNetDeclaration, KicadSourceError> read_pcb_net_form(std::string_view source,
                                                                     const ProjectedForm& form) {
  PCB_TRY(atoms, pcb_file::read_form_atoms(source, form, pcb_file::kNoBound));
  if (atoms.empty()) return std::unexpected(pcb_file::form_error("Expected net code", form.end));
  PCB_TRY(code, pcb_file::read_integer_atom(atoms[0], form));
  if (atoms.size() < 2) return std::unexpected(pcb_file::form_error("Expected net name", form.end));
  return PcbNetDeclaration{code, pcb_file::atom_text(atoms[1]), form.span};
}

std::expected<PcbNetTable, KicadSourceError> build_pcb_net_table(
    std::string_view source, const std::vector<ProjectedForm>& nets) {
  PcbNetTable table;
  std::vector<std::int64_t> first_appearance;
  for (const ProjectedForm& form : nets) {
    PCB_TRY(declaration, read_pcb_net_form(source, form));
    const auto [it, inserted] =
        table.code_to_name.insert_or_assign(declaration.code, std::move(declaration.name));
    if (inserted) first_appearance.push_back(declaration.code);
  }
  for (const std::int64_t code : first_appearance) {
    const std::string& name = table.code_to_name.at(code);
    if (!name.empty()) table.name_to_code.insert_or_assign(name, code);
  }
  return table;
}

void clear_unselected_counts(PcbFamilyCounts& c, PcbSourceFamilies requested) {
  const auto clear = [&](unsigned bit, std::initializer_list<std::uint64_t*> fields) {
    if (family::has(requested, bit)) return;
    for (std::uint64_t* field : fields) *field = 0;
  };
  clear(kLayers, {&c.layer_rows});
  clear(kNets, {&c.nets});
  clear(kBoardProperties, {&c.board_properties});
  clear(kFootprints, {&c.footprints});
  clear(kFootprintProperties, {&c.footprint_properties});
  clear(kFootprintGraphics, {&c.footprint_graphics});
  clear(kFootprintTexts, {&c.footprint_texts});
  clear(kFootprintTextBoxes, {&c.footprint_text_boxes});
  clear(kPads, {&c.pads});
  clear(kModels, {&c.models});
  clear(kSegments, {&c.segments});
  clear(kVias, {&c.vias});
  clear(kZones, {&c.zones});
  clear(kArcs, {&c.arcs});
  clear(kGraphics,
        {&c.graphics, &c.graphic_texts, &c.graphic_lines, &c.graphic_rects, &c.graphic_arcs,
         &c.graphic_circles, &c.graphic_polys, &c.graphic_curves, &c.graphic_text_boxes});
  clear(kDimensions, {&c.dimensions});
  clear(kGroups, {&c.groups});
  clear(kGenerated, {&c.generated});
  clear(kEmbeddedFiles, {&c.embedded_files});
  clear(kVariants, {&c.variants});
  clear(kImages, {&c.images});
  clear(kBarcodes, {&c.barcodes});
  clear(kTables, {&c.tables, &c.table_cells});
  clear(kFootprintEmbeddedFiles, {&c.footprint_embedded_files});
}

std::expected<TypedPcbDocument, KicadSourceError> read_kicad_pcb(std::string_view source,
                                                                 const PcbReadLimits& limits,
                                                                 PcbSourceFamilies families) {
  if (limits.max_top_level_forms == pcb_file::kNoBound) {
    return std::unexpected(typed_limit_error("max_top_level_forms"));
  }
  TypedPcbDocument doc;
  std::optional<pcb_file::FastBoardIndex> fast = pcb_file::fast_index_board(source, limits);
  if (fast) {
    doc.root = std::move(fast->root);
    doc.top_level_forms = std::move(fast->top_level);
  } else {
    PCB_CHECK(project_top_level(source, limits, doc));
  }
  const PcbSourceFamilies widened = widen_families(families);
  PCB_CHECK(
      TypedRead(source, limits, widened, doc, fast ? &fast->footprint_children : nullptr).run());
  PCB_TRY(table, build_pcb_net_table(source, doc.nets));
  doc.net_table = std::move(table);
  clear_unselected_counts(doc.counts, families);
  doc.source = source;
  doc.limits = limits;
  doc.selection = families;
  doc.general_settings = pcb_file::read_pcb_header_forms(doc);
  return doc;
}

}  // namespace kicad
