#include "data_models/transforms/importers/kicad/pcb/model_resources.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/base64.hpp"
#include "base/json_text.hpp"
#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_payload.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/unicode_space.hpp"

namespace kicad_import::model_resources {

namespace {

constexpr std::uint64_t kMaxExternalLocators = 4096;
constexpr std::uint64_t kMaxExternalFileBytes = 67'108'864;
constexpr std::uint64_t kMaxExternalBatchBytes = 268'435'456;
constexpr std::uint64_t kMaxEncodedBytes = 402'653'184;

KicadImportError unsupported(std::string text) {
  return KicadImportError::unsupported_mapping(std::move(text));
}
KicadImportError invalid(std::string text) {
  return KicadImportError::invalid_input(std::move(text));
}
KicadImportError located(const kicad::KicadSourceError& error) {
  return KicadImportError::source_read(error.to_string());
}

bool same_source(const ModelResourceSet& set, const kicad::TypedPcbDocument& document) {
  return set.source_data == document.source.data() && set.source_size == document.source.size();
}

ImportStatus check_snapshot(const ModelResourceSet& set, const kicad::TypedPcbDocument& document) {
  if (!same_source(set, document)) {
    return std::unexpected(invalid("model resources belong to a different source snapshot"));
  }
  return {};
}

bool selects(const kicad::TypedPcbDocument& document, unsigned family) {
  return kicad::family::has(document.selection, family);
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The text after the last "."; the whole text without one.
std::string_view after_last_dot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

bool is_embedded_locator(std::string_view locator) { return locator.starts_with(kEmbedPrefix); }

ImportResult<kicad::pcb::KicadFootprintModel> read_form(
    const kicad::TypedPcbDocument& document, const kicad::PcbFootprintChildEntry& entry) {
  auto form = kicad::pcb::read_footprint_model_form(document.source, entry, document.limits);
  if (!form) return std::unexpected(located(form.error()));
  return std::move(*form);
}

pcb::PcbImportDiagnostic resolution_diagnostic(std::string locator, std::string code,
                                               std::string message) {
  pcb::PcbImportDiagnostic diagnostic;
  diagnostic.code = std::move(code);
  diagnostic.severity = pcb::PcbImportSeverity::Warning;
  diagnostic.disposition = pcb::PcbImportDisposition::Recovered;
  diagnostic.outcome = pcb::PcbImportOutcome::Retained;
  diagnostic.source_kind = "kicad.pcb.model";
  diagnostic.message = std::move(message);
  diagnostic.authored_locator = std::move(locator);
  return diagnostic;
}

ImportResult<std::vector<ModelResourceEntry>> read_entries(
    const kicad::TypedPcbDocument& document) {
  std::vector<ModelResourceEntry> entries;
  const bool board_files = selects(document, kicad::family::kEmbeddedFiles);
  const bool footprint_files = selects(document, kicad::family::kFootprintEmbeddedFiles);
  for (const kicad::PcbFileEntry& file : document.embedded_files) {
    const bool owned_by_footprint = file.footprint_index.has_value();
    if (owned_by_footprint ? !footprint_files : !board_files) continue;
    auto read = kicad::embedded_resource::read_embedded_file_entry(document.source, file.form,
                                                                   kicad::embedded_owner_of(file));
    if (!read) return std::unexpected(located(read.error()));
    ModelResourceEntry entry;
    entry.footprint = file.footprint_index;
    entry.name = read->name;
    entry.category = read->type.empty() ? "other" : read->type;
    if (read->checksum && !read->checksum->empty()) entry.checksum = read->checksum;
    entry.payload = read->data_state == 0   ? PayloadState::None
                    : read->data_state == 1 ? PayloadState::Empty
                                            : PayloadState::Present;
    entry.source = std::move(*read);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Compact JSON array of texts.
std::string text_array(std::initializer_list<std::string_view> texts) {
  std::string out = "[";
  for (std::string_view text : texts) {
    if (out.size() > 1) out.push_back(',');
    base::append_json_string(out, text);
  }
  out.push_back(']');
  return out;
}

base::JsonValue triple(double x, double y, double z) {
  base::JsonArray values;
  values.push_back(base::JsonValue::floating(x));
  values.push_back(base::JsonValue::floating(y));
  values.push_back(base::JsonValue::floating(z));
  return base::JsonValue::array(std::move(values));
}

ImportResult<std::int64_t> nanometres(double product) {
  constexpr double kLimit = 9'007'199'254'740'992.0;
  if (!std::isfinite(product) || std::fabs(product) > kLimit) {
    return std::unexpected(invalid("coordinate exceeds supported nm range"));
  }
  return static_cast<std::int64_t>(std::round(product));
}

std::optional<pcb::PcbModelFormat> external_format(std::string_view path) {
  const std::string extension = lower_ascii(after_last_dot(path));
  if (extension == "step" || extension == "stp") return pcb::PcbModelFormat::step;
  if (extension == "wrl" || extension == "wrz") return pcb::PcbModelFormat::wrl;
  return std::nullopt;
}

std::string last_path_segment(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

bool is_step_file_name(std::string_view name) {
  const std::string extension = lower_ascii(after_last_dot(name));
  return extension == "step" || extension == "stp";
}

ImportResult<ModelResourceSet> resolve_model_resources(const kicad::TypedPcbDocument& document,
                                                       const ExternalSearch* search) {
  auto entries = read_entries(document);
  if (!entries) return std::unexpected(std::move(entries).error());
  std::set<std::pair<std::optional<std::uint64_t>, std::string_view>> seen;
  for (const ModelResourceEntry& entry : *entries) {
    if (!seen.emplace(entry.footprint, entry.name).second) {
      return std::unexpected(
          unsupported("ambiguous duplicate embedded resource " + debug_quoted(entry.name)));
    }
  }
  ModelResourceSet set;
  set.source_data = document.source.data();
  set.source_size = document.source.size();
  set.digests.resize(entries->size());
  set.entries = std::move(*entries);
  if (search == nullptr || search->options == nullptr) return set;
  auto options = kicad::validate_external_model_search(*search->options);
  if (!options) return std::unexpected(invalid(std::move(options).error()));
  if (!selects(document, kicad::family::kModels)) return set;

  std::set<std::string, std::less<>> locators;
  std::set<std::string, std::less<>> counted;
  std::uint64_t batch_bytes = 0;
  for (const kicad::PcbFootprintChildEntry& entry : document.models) {
    auto form = read_form(document, entry);
    if (!form) return std::unexpected(std::move(form).error());
    const std::string locator(kicad::trim_unicode_whitespace(form->path));
    if (is_embedded_locator(locator) || !is_step_file_name(locator)) continue;
    if (!locators.insert(locator).second) continue;
    if (locators.size() > kMaxExternalLocators) {
      return std::unexpected(unsupported("external STEP asset count exceeds limit"));
    }
    auto found = kicad::model_resolution::search_external_models(
        *options, locator, search->project_directory, kMaxExternalFileBytes);
    if (!found) {
      set.diagnostics.push_back(resolution_diagnostic(
          locator, "KICAD_MODEL_RESOLUTION_FAILED",
          "External model resource could not be resolved safely; locator and placement are "
          "retained."));
      continue;
    }
    if (found->status != kicad::ExternalModelStatus::Found || !found->bytes) {
      set.diagnostics.push_back(resolution_diagnostic(
          locator, "KICAD_EXTERNAL_MODEL_UNRESOLVED",
          "External 3D model locator was retained without embedded bytes because host "
          "resolution found no file."));
      continue;
    }
    if (!found->file_name) return std::unexpected(invalid("resolved STEP has no name"));
    if (found->path) set.read_files.push_back(found->path->string());
    const std::vector<std::uint8_t>& bytes = *found->bytes;
    const std::string digest = base::digest_hex(base::sha256(bytes));
    const std::string identity =
        "external-resolved:" + text_array({"step", *found->file_name, digest});
    if (counted.insert(identity).second) {
      batch_bytes += bytes.size();
      if (batch_bytes > kMaxExternalBatchBytes) {
        return std::unexpected(unsupported("external STEP bytes exceed batch limit"));
      }
    }
    EmbeddedFileRecord record;
    record.name = *found->file_name;
    auto media = media_type_for_extension("model", *found->file_name);
    if (!media) return std::unexpected(std::move(media).error());
    record.media_type = std::move(*media);
    record.payload = base::base64_encode(bytes);
    record.payload_encoding = pcb::PcbPayloadEncoding::base64;
    record.compression = pcb::PcbPayloadCompression::none;
    auto hash = pcb::PcbResourceHash::check_pattern("sha256:" + digest);
    if (!hash) return std::unexpected(KicadImportError::source_read(hash.error()));
    record.hash = std::move(*hash);
    record.uri = locator;
    set.external_identities.insert_or_assign(locator, identity);
    if (!import_hashmap::get_by_str(set.admitted_files, identity)) {
      set.admitted_files.insert_or_assign(identity, std::move(record));
    }
  }
  return set;
}

ImportResult<std::size_t> check_model_resource_checksums(
    std::span<const ModelResourceEntry> entries, std::uint64_t footprint, std::string_view name) {
  std::optional<std::size_t> remembered;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ModelResourceEntry& entry = entries[i];
    if (entry.footprint != footprint || entry.name != name) continue;
    if (entry.payload == PayloadState::Present) return i;
    if (entry.payload == PayloadState::Empty) {
      return std::unexpected(
          unsupported("explicitly empty footprint model resource " + debug_quoted(name)));
    }
    remembered = i;
    break;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ModelResourceEntry& entry = entries[i];
    if (entry.footprint || entry.name != name) continue;
    if (entry.payload == PayloadState::Empty) {
      return std::unexpected(unsupported("explicitly empty model resource " + debug_quoted(name)));
    }
    if (remembered && entry.checksum && entries[*remembered].checksum &&
        lower_ascii(*entry.checksum) != lower_ascii(*entries[*remembered].checksum)) {
      return std::unexpected(
          unsupported("footprint/board resource checksum conflict for " + debug_quoted(name)));
    }
    return i;
  }
  if (remembered) return *remembered;
  return std::unexpected(
      unsupported("embedded model resource " + debug_quoted(name) + " has no source declaration"));
}

ImportResult<ContentDigest> decoded_embedded_resource(const kicad::TypedPcbDocument& document,
                                                      const ModelResourceEntry& entry,
                                                      bool name_resource) {
  auto decoded =
      kicad::decode_embedded_file_entry(document, entry.source, kicad::EmbeddedPayloadLimits{});
  if (!decoded) {
    std::string text = decoded.error().to_string();
    if (name_resource) text = "embedded resource " + debug_quoted(entry.name) + ": " + text;
    return std::unexpected(KicadImportError::source_read(std::move(text)));
  }
  if (!*decoded) {
    return std::unexpected(
        unsupported(name_resource ? "missing decoded embedded resource " + debug_quoted(entry.name)
                                  : std::string("missing STEP data after resolution")));
  }
  return ContentDigest{.hex = base::digest_hex(base::sha256(**decoded)),
                       .empty = (*decoded)->empty()};
}

ImportResult<ContentDigest> cached_decoded_digest(ModelResourceSet& set,
                                                  const kicad::TypedPcbDocument& document,
                                                  std::size_t entry, bool name_resource) {
  TARN_TRY_STATUS(check_snapshot(set, document));
  if (set.digests[entry]) return *set.digests[entry];
  auto digest = decoded_embedded_resource(document, set.entries[entry], name_resource);
  if (!digest) return std::unexpected(std::move(digest).error());
  set.digests[entry] = *digest;
  return std::move(*digest);
}

ImportResult<std::optional<std::string>> model_resource_identity(
    ModelResourceSet& set, const kicad::TypedPcbDocument& document, std::uint64_t footprint,
    std::string_view locator) {
  TARN_TRY_STATUS(check_snapshot(set, document));
  if (is_embedded_locator(locator)) {
    const std::string_view name = locator.substr(kEmbedPrefix.size());
    if (!is_step_file_name(name)) {
      return std::unexpected(unsupported("non-STEP embedded model " + debug_quoted(locator)));
    }
    auto backing = check_model_resource_checksums(set.entries, footprint, name);
    if (!backing) return std::unexpected(std::move(backing).error());
    const ModelResourceEntry& entry = set.entries[*backing];
    if (entry.payload == PayloadState::None) {
      return "unresolved:" + std::string(name) + ":" + entry.checksum.value_or("");
    }
    auto digest = cached_decoded_digest(set, document, *backing, false);
    if (!digest) return std::unexpected(std::move(digest).error());
    if (digest->empty) return std::unexpected(unsupported("empty decoded STEP data"));
    return "sha256:" + digest->hex;
  }
  const std::string_view trimmed = kicad::trim_unicode_whitespace(locator);
  if (const std::string* identity = import_hashmap::get_by_str(set.external_identities, trimmed)) {
    return *identity;
  }
  return std::optional<std::string>();
}

ImportResult<std::string> media_type_for_extension(std::string_view category,
                                                   std::string_view name) {
  static constexpr std::string_view kCategories[] = {"worksheet", "datasheet", "model", "other",
                                                     "font"};
  if (std::find(std::begin(kCategories), std::end(kCategories), category) ==
      std::end(kCategories)) {
    return std::unexpected(unsupported("embedded resource category " + debug_quoted(category)));
  }
  const std::size_t dot = name.rfind('.');
  const std::string extension =
      dot == std::string_view::npos ? std::string() : lower_ascii(name.substr(dot + 1));
  std::string media = "application/octet-stream";
  if (extension == "ttf" || extension == "ttc")
    media = "font/ttf";
  else if (extension == "otf")
    media = "font/otf";
  else if (extension == "woff")
    media = "font/woff";
  else if (extension == "woff2")
    media = "font/woff2";
  else if (extension == "step" || extension == "stp")
    media = "model/step";
  else if (extension == "wrl" || extension == "wrz")
    media = "model/vrml";
  else if (extension == "pdf")
    media = "application/pdf";
  if ((media.starts_with("font/") && category == "font") ||
      (media.starts_with("model/") && category == "model")) {
    return media;
  }
  return media + "; kicad-type=" + std::string(category);
}

ImportResult<EmbeddedFileRecord> embedded_file_record(const ModelResourceEntry& entry) {
  auto media = media_type_for_extension(entry.category, entry.name);
  if (!media) return std::unexpected(std::move(media).error());
  EmbeddedFileRecord record;
  record.name = entry.name;
  record.media_type = std::move(*media);
  return record;
}

ImportResult<EmbeddedFileRecord> encoded_embedded_resource(
    const kicad::TypedPcbDocument& document, const ModelResourceEntry& entry,
    EmbeddedFileRecord record, const std::optional<ContentDigest>& digest) {
  switch (entry.payload) {
    case PayloadState::None:
      return record;
    case PayloadState::Empty:
      record.payload = "";
      record.payload_encoding = pcb::PcbPayloadEncoding::base64;
      record.compression = pcb::PcbPayloadCompression::none;
      return record;
    case PayloadState::Present:
      break;
  }
  if (!digest) return std::unexpected(invalid("encoded resource verification is absent"));
  auto hash = pcb::PcbResourceHash::check_pattern("sha256:" + digest->hex);
  if (!hash) {
    return std::unexpected(
        invalid("embedded resource " + debug_quoted(entry.name) + " hash: " + hash.error()));
  }
  auto encoded =
      kicad::encoded_embedded_file_entry(document, entry.source, kicad::EmbeddedPayloadLimits{});
  if (!encoded) return std::unexpected(located(encoded.error()));
  if (!*encoded) {
    return std::unexpected(
        unsupported("missing encoded embedded resource " + debug_quoted(entry.name)));
  }
  record.hash = std::move(*hash);
  record.payload = std::move(**encoded);
  record.payload_encoding = pcb::PcbPayloadEncoding::base64;
  record.compression = pcb::PcbPayloadCompression::zstd;
  return record;
}

ImportResult<std::vector<std::vector<EmbeddedFileRecord>>> import_board_model_resources(
    const kicad::TypedPcbDocument& document, std::size_t footprints) {
  auto set = resolve_model_resources(document, nullptr);
  if (!set) return std::unexpected(std::move(set).error());
  std::set<std::size_t> used;
  if (selects(document, kicad::family::kModels)) {
    for (const kicad::PcbFootprintChildEntry& entry : document.models) {
      auto form = read_form(document, entry);
      if (!form) return std::unexpected(std::move(form).error());
      const std::string_view path = form->path;
      if (!is_embedded_locator(path)) continue;
      const std::string_view name = path.substr(kEmbedPrefix.size());
      if (!is_step_file_name(name)) continue;
      auto backing = check_model_resource_checksums(set->entries, form->footprint_index, name);
      if (!backing) return std::unexpected(std::move(backing).error());
      const ModelResourceEntry& backing_entry = set->entries[*backing];
      if (backing_entry.footprint == form->footprint_index &&
          backing_entry.payload == PayloadState::Present) {
        used.insert(*backing);
      }
    }
  }
  std::vector<std::vector<EmbeddedFileRecord>> lists(footprints);
  for (std::size_t i = 0; i < set->entries.size(); ++i) {
    const ModelResourceEntry& entry = set->entries[i];
    if (!entry.footprint) continue;
    if (*entry.footprint >= footprints) {
      return std::unexpected(unsupported("footprint resource owner is out of range"));
    }
    if (used.contains(i)) continue;
    auto record = embedded_file_record(entry);
    if (!record) return std::unexpected(std::move(record).error());
    std::optional<ContentDigest> digest;
    if (entry.payload == PayloadState::Present) {
      auto decoded = decoded_embedded_resource(document, entry, true);
      if (!decoded) return std::unexpected(std::move(decoded).error());
      digest = std::move(*decoded);
    }
    auto complete = encoded_embedded_resource(document, entry, std::move(*record), digest);
    if (!complete) return std::unexpected(std::move(complete).error());
    lists[*entry.footprint].push_back(std::move(*complete));
  }
  for (auto& list : lists) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      if (!a.name || !b.name) return !a.name && b.name;
      return *a.name < *b.name;
    });
  }
  return lists;
}

ImportResult<pcb::authoring::ModelPlacement> model_placement_from_form(
    const kicad::pcb::KicadFootprintModel& form, bool bottom) {
  for (double value : {form.offset.x, form.offset.y, form.offset.z, form.rotate.x, form.rotate.y,
                       form.rotate.z, form.scale.x, form.scale.y, form.scale.z}) {
    if (!std::isfinite(value)) return std::unexpected(invalid("nonfinite model placement"));
  }
  if (form.opacity && !std::isfinite(*form.opacity)) {
    return std::unexpected(invalid("nonfinite model placement"));
  }
  const double side = bottom ? -1.0 : 1.0;
  pcb::authoring::ModelPlacement placement;
  auto x = nanometres(form.offset.x * side * 1'000'000.0);
  if (!x) return std::unexpected(std::move(x).error());
  auto y = nanometres(side * form.offset.y * 1'000'000.0);
  if (!y) return std::unexpected(std::move(y).error());
  auto z = nanometres(form.offset.z * 1'000'000.0);
  if (!z) return std::unexpected(std::move(z).error());
  placement.offset_x_nm = *x;
  placement.offset_y_nm = *y;
  placement.offset_z_nm = *z;
  placement.rotation_x_deg = -form.rotate.x;
  placement.rotation_y_deg = -form.rotate.y;
  if (bottom) {
    double angle = std::fmod(180.0 - form.rotate.z, 360.0);
    if (angle < 0) angle += 360.0;
    placement.rotation_z_deg = angle;
  } else {
    placement.rotation_z_deg = -form.rotate.z;
  }
  placement.scale_x = form.scale.x;
  placement.scale_y = form.scale.y;
  placement.scale_z = form.scale.z;
  placement.opacity = form.opacity;
  if (form.hide) placement.visible = !*form.hide;
  return placement;
}

ImportResult<std::vector<std::vector<base::JsonValue>>> import_footprint_models(
    const kicad::TypedPcbDocument& document, std::span<const std::uint8_t> bottom_sides,
    ModelResourceSet& set) {
  std::vector<std::vector<base::JsonValue>> lists(bottom_sides.size());
  if (!selects(document, kicad::family::kModels)) return lists;
  for (const kicad::PcbFootprintChildEntry& entry : document.models) {
    auto form = read_form(document, entry);
    if (!form) return std::unexpected(std::move(form).error());
    if (form->footprint_index >= bottom_sides.size()) {
      return std::unexpected(invalid("model footprint owner absent"));
    }
    auto placement = model_placement_from_form(*form, bottom_sides[form->footprint_index] != 0);
    if (!placement) return std::unexpected(std::move(placement).error());
    auto identity = model_resource_identity(set, document, form->footprint_index, form->path);
    if (!identity) return std::unexpected(std::move(identity).error());
    base::JsonObject object;
    object.emplace_back("external_path",
                        *identity ? base::JsonValue() : base::JsonValue::string(form->path));
    object.emplace_back("resource_identity",
                        *identity ? base::JsonValue::string(**identity) : base::JsonValue());
    base::JsonArray offset;
    offset.push_back(base::JsonValue::integer(placement->offset_x_nm));
    offset.push_back(base::JsonValue::integer(placement->offset_y_nm));
    offset.push_back(base::JsonValue::integer(placement->offset_z_nm));
    object.emplace_back("offset_nm", base::JsonValue::array(std::move(offset)));
    object.emplace_back("rotation_deg", triple(placement->rotation_x_deg, placement->rotation_y_deg,
                                               placement->rotation_z_deg));
    object.emplace_back("pre_rotation_z_deg", base::JsonValue());
    object.emplace_back("scale",
                        triple(placement->scale_x, placement->scale_y, placement->scale_z));
    object.emplace_back("visible", placement->visible
                                       ? base::JsonValue::boolean(*placement->visible)
                                       : base::JsonValue());
    object.emplace_back("opacity", placement->opacity
                                       ? base::JsonValue::floating(*placement->opacity)
                                       : base::JsonValue());
    object.emplace_back("placement_layer_key", base::JsonValue());
    object.emplace_back("projection_layer_key", base::JsonValue());
    lists[form->footprint_index].push_back(base::JsonValue::object(std::move(object)));
  }
  return lists;
}

namespace {

KicadImportError authoring_error(pcb::authoring::BoardAuthoringError error) {
  return KicadImportError::authoring(std::move(error));
}

ImportStatus attach_board_embedded_resources(ModelResourceSet& set,
                                             pcb::authoring::PcbBoardBuilder& board,
                                             const kicad::TypedPcbDocument& document) {
  TARN_TRY_STATUS(check_snapshot(set, document));
  struct Remembered {
    std::string digest;
    std::string name;
    pcb::authoring::AuthoringHandle file;
  };
  std::vector<Remembered> remembered;
  for (std::size_t i = 0; i < set.entries.size(); ++i) {
    const ModelResourceEntry& entry = set.entries[i];
    if (entry.footprint) continue;
    auto record = embedded_file_record(entry);
    if (!record) return std::unexpected(std::move(record).error());
    std::optional<ContentDigest> digest;
    if (entry.payload == PayloadState::Present) {
      auto decoded = cached_decoded_digest(set, document, i, true);
      if (!decoded) return std::unexpected(std::move(decoded).error());
      digest = std::move(*decoded);
    }
    auto complete = encoded_embedded_resource(document, entry, std::move(*record), digest);
    if (!complete) return std::unexpected(std::move(complete).error());
    const pcb::authoring::AuthoringHandle file =
        pcb::authoring::add_board_embedded_file(board, std::move(*complete));
    if (digest && is_step_file_name(entry.name)) {
      remembered.push_back({digest->hex, entry.name, file});
    }
    set.board_files[i] = BoardFile{.digest = digest ? std::optional(digest->hex) : std::nullopt,
                                   .file = file,
                                   .empty = digest && digest->empty};
    ++set.authored;
  }
  std::stable_sort(remembered.begin(), remembered.end(), [](const auto& a, const auto& b) {
    return a.digest != b.digest ? a.digest < b.digest : a.name < b.name;
  });
  for (Remembered& r : remembered) {
    if (!import_hashmap::get_by_str(set.board_files_by_digest, r.digest)) {
      set.board_files_by_digest.insert_or_assign(r.digest,
                                                 std::pair{r.file, std::optional(r.name)});
    }
  }
  return {};
}

ImportResult<pcb::authoring::AuthoringHandle> embedded_asset(
    pcb::authoring::PcbBoardBuilder& board, const pcb::authoring::AuthoringHandle& file,
    std::optional<std::string> name) {
  auto asset = pcb::authoring::add_embedded_model_asset(board, file, std::move(name));
  if (!asset) return std::unexpected(authoring_error(std::move(asset).error()));
  return *asset;
}

ImportResult<pcb::authoring::AuthoringHandle> resolve_embedded_asset(
    ModelResourceSet& set, pcb::authoring::PcbBoardBuilder& board,
    const kicad::TypedPcbDocument& document, std::uint64_t footprint, std::string_view path) {
  const std::string_view name = path.substr(kEmbedPrefix.size());
  if (!is_step_file_name(name)) {
    return std::unexpected(unsupported("non-STEP embedded model " + std::string(path)));
  }
  auto backing = check_model_resource_checksums(set.entries, footprint, name);
  if (!backing) return std::unexpected(std::move(backing).error());
  const std::size_t resource = *backing;
  if (auto found = set.assets_by_resource.find(resource); found != set.assets_by_resource.end()) {
    return found->second;
  }
  const ModelResourceEntry& entry = set.entries[resource];
  if (entry.category != "model") set.non_model_category.insert(resource);
  if (auto board_file = set.board_files.find(resource); board_file != set.board_files.end()) {
    const BoardFile file = board_file->second;
    if (file.empty) {
      return std::unexpected(unsupported("empty decoded STEP data for " + std::string(name)));
    }
    if (entry.payload == PayloadState::None) set.without_payload.insert(resource);
    if (file.digest) {
      if (const auto* asset = import_hashmap::get_by_str(set.assets_by_key, *file.digest)) {
        set.assets_by_resource[resource] = *asset;
        return *asset;
      }
    }
    pcb::authoring::AuthoringHandle target = file.file;
    std::optional<std::string> target_name = entry.name;
    if (file.digest) {
      if (const auto* shared =
              import_hashmap::get_by_str(set.board_files_by_digest, *file.digest)) {
        target = shared->first;
        target_name = shared->second;
      }
    }
    auto asset = embedded_asset(board, target, std::move(target_name));
    if (!asset) return asset;
    if (file.digest) set.assets_by_key.insert_or_assign(*file.digest, *asset);
    set.assets_by_resource[resource] = *asset;
    return asset;
  }
  if (entry.payload != PayloadState::None) {
    auto digest = cached_decoded_digest(set, document, resource, false);
    if (!digest) return std::unexpected(std::move(digest).error());
    if (digest->empty) return std::unexpected(unsupported("empty decoded STEP data"));
    if (const auto* asset = import_hashmap::get_by_str(set.assets_by_key, digest->hex)) {
      set.assets_by_resource[resource] = *asset;
      return *asset;
    }
    pcb::authoring::AuthoringHandle target;
    std::optional<std::string> target_name;
    if (const auto* shared = import_hashmap::get_by_str(set.board_files_by_digest, digest->hex)) {
      target = shared->first;
      target_name = shared->second;
    } else {
      auto encoded = kicad::encoded_embedded_file_entry(document, entry.source,
                                                        kicad::EmbeddedPayloadLimits{});
      if (!encoded) return std::unexpected(located(encoded.error()));
      if (!*encoded) return std::unexpected(unsupported("missing encoded STEP envelope"));
      auto hash = pcb::PcbResourceHash::check_pattern("sha256:" + digest->hex);
      if (!hash) return std::unexpected(invalid("resource hash: " + hash.error()));
      EmbeddedFileRecord record;
      record.media_type = "model/step";
      record.payload = std::move(**encoded);
      record.payload_encoding = pcb::PcbPayloadEncoding::base64;
      record.compression = pcb::PcbPayloadCompression::zstd;
      record.hash = std::move(*hash);
      target = pcb::authoring::add_board_embedded_file(board, std::move(record));
      ++set.authored;
      set.board_files_by_digest.insert_or_assign(digest->hex,
                                                 std::pair{target, std::optional<std::string>()});
    }
    auto asset = embedded_asset(board, target, std::move(target_name));
    if (!asset) return asset;
    set.assets_by_key.insert_or_assign(digest->hex, *asset);
    set.assets_by_resource[resource] = *asset;
    return asset;
  }
  EmbeddedFileRecord record;
  record.name = entry.name;
  record.media_type = "model/step";
  const pcb::authoring::AuthoringHandle file =
      pcb::authoring::add_board_embedded_file(board, std::move(record));
  ++set.authored;
  auto asset = embedded_asset(board, file, entry.name);
  if (!asset) return asset;
  set.assets_by_resource[resource] = *asset;
  set.without_payload.insert(resource);
  return asset;
}

ImportResult<pcb::authoring::AuthoringHandle> resolve_model_asset(
    ModelResourceSet& set, pcb::authoring::PcbBoardBuilder& board,
    const kicad::TypedPcbDocument& document, std::uint64_t footprint, std::string_view path) {
  TARN_TRY_STATUS(check_snapshot(set, document));
  if (is_embedded_locator(path)) {
    return resolve_embedded_asset(set, board, document, footprint, path);
  }
  const std::string_view trimmed = kicad::trim_unicode_whitespace(path);
  if (const std::string* identity = import_hashmap::get_by_str(set.external_identities, trimmed)) {
    if (const auto* asset = import_hashmap::get_by_str(set.assets_by_key, *identity)) return *asset;
    const EmbeddedFileRecord* admitted = import_hashmap::get_by_str(set.admitted_files, *identity);
    if (!admitted) return std::unexpected(invalid("admitted external model file is absent"));
    const pcb::authoring::AuthoringHandle file =
        pcb::authoring::add_board_embedded_file(board, *admitted);
    auto asset = embedded_asset(board, file, admitted->name);
    if (!asset) return asset;
    set.assets_by_key.insert_or_assign(*identity, *asset);
    ++set.authored;
    return asset;
  }
  const std::optional<pcb::PcbModelFormat> format = external_format(path);
  if (!format) {
    return std::unexpected(
        unsupported("external model path " + std::string(path) + " has an unsupported format"));
  }
  const std::string key = std::string("external:") +
                          (*format == pcb::PcbModelFormat::step ? "step" : "wrl") + ":" +
                          std::string(path);
  if (const auto* asset = import_hashmap::get_by_str(set.assets_by_key, key)) return *asset;
  auto asset = pcb::authoring::add_external_model_asset(board, std::string(path),
                                                        last_path_segment(path), *format);
  if (!asset) return std::unexpected(authoring_error(std::move(asset).error()));
  set.assets_by_key.insert_or_assign(key, *asset);
  ++set.authored;
  return *asset;
}

std::string sorted_names(const ModelResourceSet& set, const std::set<std::size_t>& resources) {
  std::vector<std::string_view> names;
  for (std::size_t i : resources) names.push_back(set.entries[i].name);
  std::sort(names.begin(), names.end());
  std::string out;
  for (std::string_view name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

ImportResult<ModelAppendResult> append_component_models(
    pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
    std::span<const std::optional<ComponentSlot>> slots, ModelResourceSet& set) {
  TARN_TRY_STATUS(attach_board_embedded_resources(set, board, document));
  ModelAppendResult result;
  const bool any_bound =
      std::any_of(slots.begin(), slots.end(), [](const auto& s) { return s.has_value(); });
  if (selects(document, kicad::family::kModels) && any_bound) {
    for (const kicad::PcbFootprintChildEntry& entry : document.models) {
      auto form = read_form(document, entry);
      if (!form) return std::unexpected(std::move(form).error());
      // A form of a footprint without a component (none is bound past the slots) is passed over.
      if (form->footprint_index >= slots.size() || !slots[form->footprint_index]) continue;
      const std::optional<ComponentSlot>& slot = slots[form->footprint_index];
      auto placement = model_placement_from_form(*form, slot->bottom);
      if (!placement) return std::unexpected(std::move(placement).error());
      auto asset = resolve_model_asset(set, board, document, form->footprint_index, form->path);
      if (!asset) return std::unexpected(std::move(asset).error());
      auto model =
          pcb::authoring::add_component_file_model(board, slot->component, *asset, *placement);
      if (!model) return std::unexpected(authoring_error(std::move(model).error()));
      ++result.models;
    }
  }
  if (!set.without_payload.empty()) {
    result.limitations.push_back(
        std::to_string(set.without_payload.size()) +
        " referenced STEP resources have declarations but no payload; unresolved assets and model "
        "placements are retained: " +
        sorted_names(set, set.without_payload) + ".");
  }
  if (!set.non_model_category.empty()) {
    result.limitations.push_back(
        std::to_string(set.non_model_category.size()) +
        " referenced STEP resources use a non-model source category; model/step classification "
        "follows the actual STEP model reference, matching KiCad's name-based resolver. Board "
        "archive categories are retained in the KiCad MIME codec; footprint declaration writeback "
        "and STEP content validation are not claimed.");
  }
  if (result.models > 0) {
    result.limitations.emplace_back(
        "Embedded STEP and unresolved external STEP/VRML models preserve owner-local pose, "
        "visibility and opacity. External locators without admitted STEP bytes remain unresolved; "
        "source path/declaration writeback remains incomplete. Non-promoted footprint resource "
        "declarations remain on their reusable definitions.");
  }
  result.diagnostics = std::move(set.diagnostics);
  set.diagnostics.clear();
  result.resources = set.authored;
  return result;
}

}  // namespace kicad_import::model_resources
