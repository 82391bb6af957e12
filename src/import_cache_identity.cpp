#include "src/import_cache_identity.hpp"

#include <set>

#include "base/json_text.hpp"
#include "base/sha256.hpp"
#include "base/unicode_space.hpp"
#include "base/utf8.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/footprint.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "src/cache_producer.hpp"
#include "src/import_cache_store.hpp"

namespace tarn::import_cache {

namespace {

constexpr std::string_view kCannotInspect =
    "Import cache cannot inspect current model dependencies";

std::string_view trim_ascii_space(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whether a locator names an external STEP file: not an embedded model, and the final path
// component's text after its last full stop is "step" or "stp" in any letter case.
bool is_external_step(std::string_view locator) {
  if (locator.starts_with("kicad-embed://")) return false;
  const std::size_t slash = locator.find_last_of("/\\");
  const std::string_view name =
      slash == std::string_view::npos ? locator : locator.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  return ascii_iequals(extension, "step") || ascii_iequals(extension, "stp");
}

std::string_view status_text(kicad::ExternalModelStatus status) {
  switch (status) {
    case kicad::ExternalModelStatus::Found:
      return "resolved";
    case kicad::ExternalModelStatus::NotFound:
      return "missing";
    case kicad::ExternalModelStatus::UnresolvedVariable:
      return "variable_unresolved";
  }
  return "resolution_failed";
}

void append_optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    base::append_json_string(out, *text);
  } else {
    out += "null";
  }
}

// The typed reading of the board bytes and the external STEP locators it names.
base::Result<BoardReading> read_board(std::string_view board_text, std::string board_sha256) {
  auto document = kicad::read_kicad_pcb(board_text, kicad::PcbReadLimits{}, kicad::family::kAll);
  if (!document) return base::fail(std::string(kCannotInspect));
  BoardReading reading{std::move(board_sha256), {}, std::nullopt};
  for (const kicad::PcbFootprintChildEntry& entry : document->models) {
    auto model =
        kicad::pcb_file::read_footprint_model_form(document->source, entry, document->limits);
    if (!model) return base::fail(std::string(kCannotInspect));
    const std::string_view locator = trim_ascii_space(model->path);
    if (!is_external_step(locator)) continue;
    reading.locators.emplace(locator);
    if (reading.locators.size() > kMaxModelLocators) {
      return base::fail("Import cache model dependency count exceeds its limit");
    }
  }
  reading.document = std::move(*document);
  return reading;
}

// The identity document of `input` whose board bytes gave `board`; the board location is checked
// before the board is read, so the caller gives it.
base::Result<std::string> write_identity_document(const NativeImportInput& input,
                                                  std::string_view producer,
                                                  const std::filesystem::path& board_location,
                                                  const BoardReading& board,
                                                  std::vector<std::string>* model_files) {
  auto search = kicad::validate_external_model_search(input.model_search);
  if (!search) return base::fail(std::move(search).error());

  std::string out = "[";
  base::append_json_string(out, "tarn.captured-kicad-import.v1");
  out += ',';
  base::append_json_string(out, producer);
  out += ',';
  const std::string location = board_location.string();
  if (!base::is_valid_utf8(location)) return base::fail("Import cache requires a UTF-8 location");
  base::append_json_string(out, location);
  out += ',';
  base::append_json_string(out, board.board_sha256);
  out += ',';
  if (input.project_text) {
    base::append_json_string(out, base::sha256_hex(*input.project_text));
  } else {
    out += "null";
  }
  out += ",{\"profile\":";
  base::append_json_string(out, pcb::to_text(input.options.profile));
  out += "},[";
  const std::optional<std::string> project_directory = input.project_directory.string();
  bool first = true;
  for (const std::string& locator : board.locators) {
    if (!first) out += ',';
    first = false;
    out += '[';
    base::append_json_string(out, locator);
    out += ',';
    auto found = kicad::model_resolution::search_external_models(
        *search, locator, project_directory, kMaxModelFileBytes);
    if (!found) {
      out += "\"resolution_failed\",null,null]";
      continue;
    }
    base::append_json_string(out, status_text(found->status));
    out += ',';
    append_optional_string(out, found->file_name);
    out += ',';
    if (model_files != nullptr && found->bytes && found->path) {
      model_files->push_back(found->path->string());
    }
    if (found->bytes) {
      base::append_json_string(
          out, base::sha256_hex(std::string_view(
                   reinterpret_cast<const char*>(found->bytes->data()), found->bytes->size())));
    } else {
      out += "null";
    }
    out += ']';
  }
  out += "]]";
  return out;
}

std::optional<std::filesystem::path> board_location_of(const NativeImportInput& input) {
  if (input.board_path.empty()) return std::nullopt;
  return caches::absolute_lexically(std::filesystem::path(input.board_path));
}

// The identity document with the board read afresh, or with `earlier`'s reading when the board
// bytes still have its digest. `reading_out`, when given, receives the reading used.
base::Result<std::string> identity_document(const NativeImportInput& input,
                                            std::string_view producer, const BoardReading* earlier,
                                            BoardReading* reading_out,
                                            std::vector<std::string>* model_files) {
  const std::optional<std::filesystem::path> board_location = board_location_of(input);
  if (!board_location) return base::fail("Import cache cannot identify the board location");
  std::string digest = base::sha256_hex(input.board_text);
  if (earlier != nullptr && digest == earlier->board_sha256) {
    return write_identity_document(input, producer, *board_location, *earlier, model_files);
  }
  auto board = read_board(input.board_text, std::move(digest));
  if (!board) return base::fail(std::move(board).error());
  auto document = write_identity_document(input, producer, *board_location, *board, model_files);
  if (document && reading_out != nullptr) *reading_out = std::move(*board);
  return document;
}

}  // namespace

base::Result<std::string> input_identity_document(const NativeImportInput& input,
                                                  std::string_view producer,
                                                  std::vector<std::string>* model_files) {
  return identity_document(input, producer, nullptr, nullptr, model_files);
}

base::Result<std::string> build_input_identity(const NativeImportInput& input,
                                               std::vector<std::string>* model_files) {
  const base::Result<std::string>& producer = cache_producer::producer_identity();
  if (!producer) return base::fail(producer.error());
  auto document = input_identity_document(input, *producer, model_files);
  if (!document) return base::fail(std::move(document).error());
  return base::sha256_hex(*document);
}

base::Result<IdentityBuild> build_input_identity_with_reading(const NativeImportInput& input) {
  const base::Result<std::string>& producer = cache_producer::producer_identity();
  if (!producer) return base::fail(producer.error());
  IdentityBuild build;
  auto document = identity_document(input, *producer, nullptr, &build.board, &build.model_files);
  if (!document) return base::fail(std::move(document).error());
  build.identity = base::sha256_hex(*document);
  return build;
}

base::Result<std::string> rebuild_input_identity(const NativeImportInput& input,
                                                 const BoardReading& earlier) {
  const base::Result<std::string>& producer = cache_producer::producer_identity();
  if (!producer) return base::fail(producer.error());
  auto document = identity_document(input, *producer, &earlier, nullptr, nullptr);
  if (!document) return base::fail(std::move(document).error());
  return base::sha256_hex(*document);
}

}  // namespace tarn::import_cache
