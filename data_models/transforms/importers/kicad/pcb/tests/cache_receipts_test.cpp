#include "data_models/transforms/importers/kicad/pcb/cache_receipts.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"
#include "data_models/data_models/pcb/contracts/board_io.hpp"

// The import as the cache stores it: encoding a fresh import (board payload and companion) and
// admitting a stored entry against itself and the current source, on a small board imported
// whole. Every refusal case changes one thing of a good entry and expects admission to stop at
// the step that guards it.
namespace kicad_import::companion {
namespace {

namespace pc = pcb::companion;
using Kind = CacheRefusal::Kind;

const std::string kIdentity(64, 'a');

std::string footprint(std::string_view ref, std::string_view at, std::string_view uuid) {
  return "(footprint \"R_0603\" (layer \"F.Cu\") (uuid \"" + std::string(uuid) + "\") (at " +
         std::string(at) +
         ")\n"
         " (property \"Reference\" \"" +
         std::string(ref) +
         "\" (at 0 -1.5 0) (layer \"F.SilkS\") (effects (font (size 1 1) (thickness 0.15))))\n"
         " (pad \"1\" smd rect (at -0.8 0) (size 0.8 0.9) (layers \"F.Cu\" \"F.Paste\" \"F.Mask\") "
         "(net 1 \"GND\"))\n"
         " (pad \"2\" smd rect (at 0.8 0) (size 0.8 0.9) (layers \"F.Cu\" \"F.Paste\" \"F.Mask\") "
         "(net 2 \"VCC\")))\n";
}

std::string via(std::string_view at, std::string_view uuid) {
  return "(via (at " + std::string(at) + ") (size 0.6) (drill 0.3) (layers \"F.Cu\" \"B.Cu\") " +
         "(net 1) (uuid \"" + std::string(uuid) + "\"))\n";
}

// Two components of one footprint (so one definition placed twice) and two vias; the second
// via's position is written with six decimals so that a case can move it by one nanometre without
// moving any later byte.
std::string board_text(std::string_view second_via_at = "20.000000 12.5") {
  return "(kicad_pcb (version 20240108) (generator \"pcbnew\") (general (thickness 1.6))\n"
         "(layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (34 \"B.Paste\" user) "
         "(35 \"F.Paste\" user) (36 \"B.SilkS\" user) (37 \"F.SilkS\" user) (38 \"B.Mask\" user) "
         "(39 \"F.Mask\" user) (44 \"Edge.Cuts\" user))\n"
         "(setup (pad_to_mask_clearance 0))\n"
         "(net 0 \"\") (net 1 \"GND\") (net 2 \"VCC\")\n"
         "(gr_rect (start 0 0) (end 40 30) (stroke (width 0.1) (type default)) (fill none) "
         "(layer \"Edge.Cuts\"))\n" +
         footprint("R1", "10 10", "11111111-1111-4111-8111-111111111111") +
         footprint("R2", "10 20", "22222222-2222-4222-8222-222222222222") +
         via("5 5", "33333333-3333-4333-8333-333333333333") +
         via(second_via_at, "44444444-4444-4444-8444-444444444444") + ")\n";
}

KicadImportOutput import_board(const std::string& text) {
  const ImportInputs inputs{text, {}, std::nullopt, nullptr};
  auto output =
      profiling::import_board_with_stage_timings(inputs, nullptr, nullptr, builtin_import_stages());
  EXPECT_TRUE(output) << (output ? "" : output.error().to_string());
  return output ? std::move(*output) : KicadImportOutput{};
}

// A stored entry whose parts a case may change; `seal` rewrites the companion's size and digest
// of the board so that a change reaches the check it is meant for.
struct Entry {
  std::string source;
  pcb::PcbBoard board;
  pc::Companion companion;

  std::pair<std::string, std::string> seal() const {
    std::string bytes;
    EXPECT_TRUE(pcb::write_pcb_board_json(board, bytes));
    pc::Companion sealed = companion;
    sealed.canonical_bytes = bytes.size();
    sealed.canonical_sha256 = base::sha256_hex(bytes);
    auto text = sealed.serialize();
    EXPECT_TRUE(text);
    return {std::move(bytes), text ? *text : std::string()};
  }
};

Entry good_entry() {
  const std::string source = board_text();
  KicadImportOutput output = import_board(source);
  auto artifacts = encode_cache_receipt(output, kIdentity);
  EXPECT_TRUE(artifacts) << (artifacts ? "" : artifacts.error().message);
  auto board = pcb::read_pcb_board_json(artifacts ? artifacts->board : "");
  auto companion = pc::Companion::deserialize(artifacts ? artifacts->companion : "");
  EXPECT_TRUE(board && companion);
  return {source, board ? std::move(*board) : pcb::PcbBoard{},
          companion ? std::move(*companion) : pc::Companion{}};
}

TEST(CacheReceipts, AFreshImportIsAdmittedAsTheSameImport) {
  const std::string source = board_text();
  KicadImportOutput fresh = import_board(source);
  ASSERT_EQ(fresh.pad_receipts.size(), 4u);
  ASSERT_EQ(fresh.via_receipts.size(), 2u);
  auto artifacts = encode_cache_receipt(fresh, kIdentity);
  ASSERT_TRUE(artifacts) << artifacts.error().message;

  auto admitted = admit_cached_import(source, kIdentity, artifacts->board, artifacts->companion,
                                      pcb::ImportOptions{});
  ASSERT_TRUE(admitted) << admitted.error().message;
  std::string fresh_bytes;
  std::string admitted_bytes;
  ASSERT_TRUE(pcb::write_pcb_board_json(fresh.board, fresh_bytes));
  ASSERT_TRUE(pcb::write_pcb_board_json(admitted->board, admitted_bytes));
  EXPECT_EQ(admitted_bytes, fresh_bytes);
  EXPECT_EQ(admitted->layer_receipts, fresh.layer_receipts);
  EXPECT_EQ(admitted->pad_receipts, fresh.pad_receipts);
  EXPECT_EQ(admitted->via_receipts, fresh.via_receipts);
  EXPECT_EQ(admitted->limitations, fresh.limitations);
  EXPECT_EQ(admitted->diagnostics, fresh.diagnostics);
  EXPECT_EQ(admitted->counts, fresh.counts);
  ASSERT_TRUE(admitted->report && fresh.report);
  EXPECT_EQ(pcb::import_report::report_to_json_value(*admitted->report),
            pcb::import_report::report_to_json_value(*fresh.report));
}

// A reading of the source handed in by the caller stands for admission's own reading only when
// it is the reading of those very bytes under the import's limits and families; any other reading
// is ignored, so the vias are always checked against the source as it is.
TEST(CacheReceipts, AdmissionUsesAGivenSourceReadingOnlyWhenItReadsThatSource) {
  const std::string source = board_text();
  const std::string moved = board_text("20.000001 12.5");
  const std::string copy = source;
  auto artifacts = encode_cache_receipt(import_board(source), kIdentity);
  ASSERT_TRUE(artifacts) << artifacts.error().message;
  const auto read = [](const std::string& text, const kicad::PcbReadLimits& limits,
                       kicad::PcbSourceFamilies families) {
    auto document = kicad::read_kicad_pcb(text, limits, families);
    EXPECT_TRUE(document);
    return document ? std::move(*document) : kicad::TypedPcbDocument{};
  };
  kicad::PcbReadLimits tighter;
  tighter.max_depth -= 1;
  struct Case {
    std::string name;
    const std::string* source;
    kicad::TypedPcbDocument reading;
    std::string refusal;  // empty: admitted
  };
  std::vector<Case> cases;
  cases.push_back({"the source's own reading", &source,
                   read(source, kicad::PcbReadLimits{}, kicad::family::kAll), ""});
  cases.push_back({"a reading of the source before its via moved", &moved,
                   read(source, kicad::PcbReadLimits{}, kicad::family::kAll),
                   "Source via pose or canonical recipe differs"});
  cases.push_back({"a reading of the moved source for the unmoved one", &source,
                   read(moved, kicad::PcbReadLimits{}, kicad::family::kAll), ""});
  cases.push_back({"a reading of an equal copy held elsewhere", &source,
                   read(copy, kicad::PcbReadLimits{}, kicad::family::kAll), ""});
  // Readings of the right bytes whose via list was emptied: used only when limits and families
  // are the import's.
  kicad::TypedPcbDocument no_vias = read(source, kicad::PcbReadLimits{}, kicad::family::kAll);
  no_vias.vias.clear();
  cases.push_back({"the import's reading, its vias gone", &source, no_vias,
                   "Source via receipt census differs"});
  no_vias.limits = tighter;
  cases.push_back({"a reading under other limits, its vias gone", &source, no_vias, ""});
  no_vias.limits = kicad::PcbReadLimits{};
  no_vias.selection = kicad::family::kAll & ~(1u << kicad::family::kVias);
  cases.push_back({"a reading of fewer families, its vias gone", &source, no_vias, ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto admitted = admit_cached_import(*c.source, kIdentity, artifacts->board,
                                        artifacts->companion, pcb::ImportOptions{}, {&c.reading});
    if (c.refusal.empty()) {
      ASSERT_TRUE(admitted) << admitted.error().message;
      EXPECT_EQ(admitted->via_receipts.size(), 2u);
    } else {
      ASSERT_FALSE(admitted);
      EXPECT_EQ(admitted.error().message, c.refusal);
    }
  }
}

// The board payload's digest, when the caller has it already, stands for the one admission would
// compute: it is compared with the companion's just the same.
TEST(CacheReceipts, AdmissionComparesAKnownBoardDigestWithTheCompanion) {
  const std::string source = board_text();
  auto artifacts = encode_cache_receipt(import_board(source), kIdentity);
  ASSERT_TRUE(artifacts) << artifacts.error().message;
  const std::string right = base::sha256_hex(artifacts->board);
  const std::string wrong = base::sha256_hex(artifacts->board + " ");
  auto admitted = admit_cached_import(source, kIdentity, artifacts->board, artifacts->companion,
                                      pcb::ImportOptions{}, {nullptr, right});
  EXPECT_TRUE(admitted) << admitted.error().message;
  auto refused = admit_cached_import(source, kIdentity, artifacts->board, artifacts->companion,
                                     pcb::ImportOptions{}, {nullptr, wrong});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "import cache identity, bytes or options differ");
}

pcb::PcbImportDiagnostic diagnostic(std::string code) {
  pcb::PcbImportDiagnostic d;
  d.code = std::move(code);
  d.severity = pcb::PcbImportSeverity::Warning;
  d.outcome = pcb::PcbImportOutcome::Omitted;
  d.source_kind = "via";
  d.message = "A via was left out.";
  d.authored_locator = "via:1";
  return d;
}

struct AdmissionCase {
  std::string name;
  std::function<void(Entry&)> change;
  Kind kind;
  std::string message;  // exact, or the start of it when it ends with "*"
};

TEST(CacheReceipts, AdmissionStopsAtTheCheckThatGuardsEachFault) {
  const base::UuidV7 stranger = *base::parse_uuid_v7("0190a000-0000-7000-8000-0000000000ff");
  const std::vector<AdmissionCase> cases = {
      {"unchanged", [](Entry&) {}, Kind::Rejected, ""},
      {"companion identity in upper case", [](Entry& e) { e.companion.identity[3] = 'A'; },
       Kind::Rejected, "identity is not a lowercase SHA256"},
      {"unsupported version", [](Entry& e) { e.companion.version = 2; }, Kind::Rejected,
       "unsupported companion version"},
      {"another identity", [](Entry& e) { e.companion.identity = std::string(64, 'b'); },
       Kind::Rejected, "import cache identity, bytes or options differ"},
      {"other options", [](Entry& e) { e.companion.options.profile = pcb::ImportProfile::Viz; },
       Kind::Rejected, "import cache identity, bytes or options differ"},
      {"a census counter too large", [](Entry& e) { e.companion.counts.graphics = 32'000'001; },
       Kind::Rejected, "companion census exceeds cache bounds"},
      {"diagnostics out of order",
       [](Entry& e) {
         e.companion.diagnostics = {diagnostic("KICAD_Z"), diagnostic("KICAD_A")};
       },
       Kind::Rejected, "companion diagnostics are not normalized"},
      {"an empty layer name", [](Entry& e) { e.companion.layers[0].source_name.clear(); },
       Kind::Rejected, "invalid Source layer name"},
      {"a via span backwards",
       [](Entry& e) { e.companion.vias[0].source_end = e.companion.vias[0].source_start - 1; },
       Kind::Rejected, "invalid Source via locator"},
      {"a component without footprint",
       [](Entry& e) { (*e.board.components)[1].footprint_ref.reset(); }, Kind::Rejected,
       "cached imported component has no actual footprint"},
      {"one pad receipt missing", [](Entry& e) { e.companion.pads.pop_back(); }, Kind::Rejected,
       "Source pad receipt census differs"},
      {"two layer receipts for one layer",
       [](Entry& e) { e.companion.layers[1].layer_ref = e.companion.layers[0].layer_ref; },
       Kind::Rejected, "Source layer receipt lacks a unique canonical logical layer"},
      {"a layer without receipt", [](Entry& e) { e.companion.layers.pop_back(); }, Kind::Rejected,
       "Source layer receipt does not cover canonical logical layers"},
      {"a footprint lists a pad twice",
       [](Entry& e) {
         auto& pads = *(*e.board.footprints)[0].pads;
         pads[1].id = pads[0].id;
       },
       Kind::Rejected, "duplicate component/local-pad occurrence"},
      {"one pad receipt twice", [](Entry& e) { e.companion.pads[1] = e.companion.pads[0]; },
       Kind::Rejected, "Source pad receipt lacks its unique component/local member"},
      {"via census", [](Entry& e) { e.companion.counts.vias = 3; }, Kind::Rejected,
       "Source via receipt census differs"},
      {"via index past the source", [](Entry& e) { e.companion.vias[1].source_index = 2; },
       Kind::Rejected, "Source via index is absent"},
      {"via member unknown", [=](Entry& e) { e.companion.vias[0].member_ref = stranger; },
       Kind::Rejected, "canonical via member is absent"},
      {"one via receipt twice", [](Entry& e) { e.companion.vias[1] = e.companion.vias[0]; },
       Kind::Rejected, "Source via identity or occurrence is ambiguous"},
      {"via source identity differs",
       [](Entry& e) { e.companion.vias[0].source_uuid = "something else"; }, Kind::Rejected,
       "Source via identity or occurrence is ambiguous"},
      {"canonical via without position", [](Entry& e) { (*e.board.vias)[0].position.reset(); },
       Kind::Rejected, "canonical imported via lacks its actual position"},
      {"source via moved by one nanometre",
       [](Entry& e) { e.source = board_text("20.000001 12.5"); }, Kind::Rejected,
       "Source via pose or canonical recipe differs"},
      {"via stack unknown", [=](Entry& e) { (*e.board.vias)[0].via_stack_ref = stranger; },
       Kind::Rejected, "canonical via stack is absent"},
      {"source via beyond the nanometre range",
       [](Entry& e) { e.source = board_text("20.000000 9e20"); }, Kind::Failed,
       "invalid native KiCad input: coordinate exceeds supported nm range"},
      {"source no longer reads",
       [](Entry& e) { e.source = e.source.substr(0, e.source.size() / 2); }, Kind::Failed, "*"},
  };
  for (const AdmissionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Entry entry = good_entry();
    c.change(entry);
    const auto [board, companion] = entry.seal();
    auto admitted =
        admit_cached_import(entry.source, kIdentity, board, companion, pcb::ImportOptions{});
    if (c.message.empty()) {
      EXPECT_TRUE(admitted) << admitted.error().message;
      continue;
    }
    ASSERT_FALSE(admitted);
    EXPECT_EQ(admitted.error().kind, c.kind);
    if (c.message.ends_with('*')) {
      EXPECT_TRUE(admitted.error().message.starts_with(c.message.substr(0, c.message.size() - 1)))
          << admitted.error().message;
      EXPECT_FALSE(admitted.error().message.empty());
    } else {
      EXPECT_EQ(admitted.error().message, c.message);
    }
  }
}

TEST(CacheReceipts, AdmissionRefusesStoredBytesThatDoNotMatchTheirCompanion) {
  const Entry entry = good_entry();
  auto [board, companion] = entry.seal();
  struct Case {
    std::string name;
    std::string identity;
    std::string board;
    std::string companion;
    std::string message;
  };
  std::string flipped = board;
  flipped[flipped.size() / 2] ^= 0x01;
  const std::vector<Case> cases = {
      {"identity with an upper-case digit", std::string(63, 'a') + "A", board, companion,
       "identity is not a lowercase SHA256"},
      {"board bytes changed", kIdentity, flipped, companion,
       "import cache identity, bytes or options differ"},
      {"board shorter than announced", kIdentity, board.substr(1), companion,
       "import cache identity, bytes or options differ"},
      {"companion given as an array of ten values", kIdentity, board,
       std::string("[1,\"a\",1,\"a\",{\"profile\":\"viz\"},[],[],[],[0,0,0,0,0,0,0,0,0],[]]"),
       "invalid length 10, expected struct Companion with 11 elements at line 1 column *"},
      {"companion followed by another value", kIdentity, board, companion + " x",
       "trailing characters at line 1 column *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto admitted =
        admit_cached_import(entry.source, c.identity, c.board, c.companion, pcb::ImportOptions{});
    ASSERT_FALSE(admitted);
    EXPECT_EQ(admitted.error().kind, Kind::Rejected);
    if (c.message.ends_with('*')) {
      EXPECT_TRUE(admitted.error().message.starts_with(c.message.substr(0, c.message.size() - 1)))
          << admitted.error().message;
    } else {
      EXPECT_EQ(admitted.error().message, c.message);
    }
  }
}

TEST(CacheReceipts, EncodingRefusesWhatTheCacheCouldNotAdmit) {
  struct Case {
    std::string name;
    std::function<void(KicadImportOutput&)> change;
    std::string identity;
    std::string message;  // empty: encodes
  };
  const std::vector<Case> cases = {
      {"unchanged", [](KicadImportOutput&) {}, kIdentity, ""},
      {"identity not a digest", [](KicadImportOutput&) {}, "abc",
       "identity is not a lowercase SHA256"},
      {"a limitation of exactly 8192 bytes",
       [](KicadImportOutput& o) { o.limitations.push_back(std::string(8192, 'x')); }, kIdentity,
       ""},
      {"a limitation of 8193 bytes",
       [](KicadImportOutput& o) { o.limitations.push_back(std::string(8193, 'x')); }, kIdentity,
       "captured limitations exceed cache bounds"},
      {"4097 diagnostics",
       [](KicadImportOutput& o) { o.diagnostics.resize(4097, diagnostic("KICAD_A")); }, kIdentity,
       "captured diagnostic count exceeds cache bounds"},
      {"report changed after it was built",
       [](KicadImportOutput& o) { o.diagnostics = {diagnostic("KICAD_VIA_OMITTED")}; }, kIdentity,
       "captured report differs from the current owning projection"},
      {"a census counter above its bound",
       [](KicadImportOutput& o) { o.counts.routes = 32'000'001; }, kIdentity,
       "companion census exceeds cache bounds"},
      {"a component without footprint",
       [](KicadImportOutput& o) { (*o.board.components)[0].footprint_ref.reset(); }, kIdentity,
       "cached imported component has no actual footprint"},
      {"a pad receipt missing", [](KicadImportOutput& o) { o.pad_receipts.pop_back(); }, kIdentity,
       "Source pad receipt census differs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KicadImportOutput output = import_board(board_text());
    c.change(output);
    auto artifacts = encode_cache_receipt(output, c.identity);
    if (c.message.empty()) {
      EXPECT_TRUE(artifacts) << artifacts.error().message;
      continue;
    }
    ASSERT_FALSE(artifacts);
    EXPECT_EQ(artifacts.error().kind, Kind::Rejected);
    EXPECT_EQ(artifacts.error().message, c.message);
  }
}

pcb::PcbFootprintDefinition definition(int id, std::size_t pads, std::size_t holes) {
  pcb::PcbFootprintDefinition def;
  def.id = *base::parse_uuid_v7("0190a000-0000-7000-8000-00000000000" + std::to_string(id));
  if (pads > 0) def.pads.emplace(pads);
  if (holes > 0) def.holes.emplace(holes);
  return def;
}

pcb::PcbComponent component(std::optional<base::UuidV7> footprint) {
  pcb::PcbComponent c;
  c.footprint_ref = footprint;
  return c;
}

TEST(CacheReceipts, OccurrencesRunByComponentThenLocalMember) {
  pcb::PcbBoard board;
  board.footprints = {definition(1, 2, 0), definition(2, 0, 1), definition(1, 1, 3)};
  const base::UuidV7 repeated = (*board.footprints)[0].id;
  const base::UuidV7 holes_only = (*board.footprints)[1].id;
  board.components = {component(repeated), component(std::nullopt), component(holes_only),
                      component(repeated),
                      component(*base::parse_uuid_v7("0190a000-0000-7000-8000-000000000009"))};
  const DefinitionPositions positions = footprint_definition_positions(*board.footprints, 0);
  // A repeated id keeps its later definition (index 2: one pad, three holes).
  EXPECT_EQ(positions.at(repeated), 2u);
  EXPECT_EQ(footprint_definitions_by_id(*board.footprints).at(repeated), &(*board.footprints)[2]);
  EXPECT_EQ(component_local_pad_occurrences(board, positions),
            (std::vector<LocalMemberOccurrence>{{0, 2, 0}, {3, 2, 0}}));
  EXPECT_EQ(component_local_hole_occurrences(board, positions),
            (std::vector<LocalMemberOccurrence>{
                {0, 2, 0}, {0, 2, 1}, {0, 2, 2}, {2, 1, 0}, {3, 2, 0}, {3, 2, 1}, {3, 2, 2}}));
  EXPECT_TRUE(component_local_via_occurrences(board, positions).empty());
  EXPECT_EQ(footprint_definition_positions(*board.footprints, 10).at(holes_only), 11u);

  const pcb::PcbBoard empty;
  EXPECT_TRUE(component_local_pad_occurrences(empty, {}).empty());
}

TEST(CacheReceipts, ViaReceiptsCopyTheImportedVias) {
  const base::UuidV7 member = *base::parse_uuid_v7("0190a000-0000-7000-8000-000000000001");
  const std::vector<ViaReceipt> imported = {{std::nullopt, 3, 10, 40, member},
                                            {"u", 4, 41, 90, member}};
  const std::vector<pc::ViaReceipt> expected = {{3, std::nullopt, 10, 40, member},
                                                {4, "u", 41, 90, member}};
  EXPECT_EQ(via_receipts_from_imported_vias(imported), expected);
  EXPECT_TRUE(via_receipts_from_imported_vias({}).empty());
}

}  // namespace
}  // namespace kicad_import::companion
