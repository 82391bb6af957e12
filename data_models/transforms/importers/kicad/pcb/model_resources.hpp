#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_file.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/model_resolution/model_search.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "data_models/model_ops/pcb/authoring/resources.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_error.hpp"
#include "data_models/transforms/importers/kicad/pcb/import_json.hpp"
#include "data_models/transforms/importers/pcb_support/import_diagnostics.hpp"

// The 3D model resources of a KiCad board: its embedded files (the board's and each footprint's)
// and the external STEP files its model locators name on disk, the identity of every locator, the
// placement of every model form, and the assets, embedded files and file models the board gets
// for them.
namespace kicad_import::model_resources {

inline constexpr std::string_view kEmbedPrefix = "kicad-embed://";

enum class PayloadState : std::uint8_t { None, Empty, Present };

// One embedded file declaration of the board source.
struct ModelResourceEntry {
  std::optional<std::uint64_t> footprint;  // absent for the board's own files
  std::string name;
  std::string category;  // "other" when undeclared or empty
  std::optional<std::string> checksum;
  PayloadState payload = PayloadState::None;
  kicad::EmbeddedFileEntry source;  // what the decoder needs to find the declaration again
};

struct ContentDigest {
  std::string hex;
  bool empty = false;
};

// An embedded file's members other than its identity.
using EmbeddedFileRecord = pcb::authoring::EmbeddedFileRequest;

struct BoardFile {
  std::optional<std::string> digest;
  pcb::authoring::AuthoringHandle file;
  bool empty = false;
};

struct ModelResourceSet {
  const char* source_data = nullptr;  // the source text the set was built from
  std::size_t source_size = 0;
  std::vector<ModelResourceEntry> entries;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  import_hashmap::TextKeyedMap<std::string> external_identities;    // trimmed locator to identity
  import_hashmap::TextKeyedMap<EmbeddedFileRecord> admitted_files;  // identity to record
  std::vector<std::optional<ContentDigest>> digests;                // one slot per entry
  // The external files read, in the order they were first found.
  std::vector<std::string> read_files;
  // Filled by the model append step.
  std::map<std::size_t, BoardFile> board_files;
  import_hashmap::TextKeyedMap<
      std::pair<pcb::authoring::AuthoringHandle, std::optional<std::string>>>
      board_files_by_digest;
  import_hashmap::TextKeyedMap<pcb::authoring::AuthoringHandle> assets_by_key;
  std::map<std::size_t, pcb::authoring::AuthoringHandle> assets_by_resource;
  std::set<std::size_t> without_payload;
  std::set<std::size_t> non_model_category;
  std::uint64_t authored = 0;
};

// What the import hands in to look for external model files.
struct ExternalSearch {
  const kicad::ExternalModelSearch* options = nullptr;
  std::optional<std::string> project_directory;
};

// Whether the text after the last "." (the whole text without one) is "step" or "stp", in any
// ASCII letter case.
bool is_step_file_name(std::string_view name);

ImportResult<ModelResourceSet> resolve_model_resources(const kicad::TypedPcbDocument& document,
                                                       const ExternalSearch* search);

// The entry that backs embedded file `name` for footprint `footprint`.
ImportResult<std::size_t> check_model_resource_checksums(
    std::span<const ModelResourceEntry> entries, std::uint64_t footprint, std::string_view name);

// "sha256:...", "unresolved:<name>:<checksum>", "external-resolved:[...]" or nothing.
ImportResult<std::optional<std::string>> model_resource_identity(
    ModelResourceSet& set, const kicad::TypedPcbDocument& document, std::uint64_t footprint,
    std::string_view locator);

ImportResult<ContentDigest> cached_decoded_digest(ModelResourceSet& set,
                                                  const kicad::TypedPcbDocument& document,
                                                  std::size_t entry, bool name_resource);

// The media type of a file of this category and name.
ImportResult<std::string> media_type_for_extension(std::string_view category,
                                                   std::string_view name);

// Name and media type only.
ImportResult<EmbeddedFileRecord> embedded_file_record(const ModelResourceEntry& entry);

ImportResult<ContentDigest> decoded_embedded_resource(const kicad::TypedPcbDocument& document,
                                                      const ModelResourceEntry& entry,
                                                      bool name_resource);

// The record completed with its payload, encoding, compression and hash.
ImportResult<EmbeddedFileRecord> encoded_embedded_resource(
    const kicad::TypedPcbDocument& document, const ModelResourceEntry& entry,
    EmbeddedFileRecord record, const std::optional<ContentDigest>& digest);

// One list per footprint of the footprint's own embedded files that none of its STEP models uses,
// sorted by name.
ImportResult<std::vector<std::vector<EmbeddedFileRecord>>> import_board_model_resources(
    const kicad::TypedPcbDocument& document, std::size_t footprints);

// A model form's placement in its footprint's frame.
ImportResult<pcb::authoring::ModelPlacement> model_placement_from_form(
    const kicad::pcb::KicadFootprintModel& form, bool bottom);

// One list of model placement objects per footprint, in model form order.
ImportResult<std::vector<std::vector<base::JsonValue>>> import_footprint_models(
    const kicad::TypedPcbDocument& document, std::span<const std::uint8_t> bottom_sides,
    ModelResourceSet& set);

struct ModelAppendResult {
  std::vector<std::string> limitations;
  std::vector<pcb::PcbImportDiagnostic> diagnostics;
  std::uint64_t models = 0;
  std::uint64_t resources = 0;
};

// A bound footprint occurrence: its component and side.
struct ComponentSlot {
  pcb::UuidV7 component{};
  bool bottom = false;
};

// The board's own embedded files, then an asset and a file model for every model form of a bound
// footprint (`slots` by footprint index, absent for footprints without a component).
ImportResult<ModelAppendResult> append_component_models(
    pcb::authoring::PcbBoardBuilder& board, const kicad::TypedPcbDocument& document,
    std::span<const std::optional<ComponentSlot>> slots, ModelResourceSet& set);

}  // namespace kicad_import::model_resources
