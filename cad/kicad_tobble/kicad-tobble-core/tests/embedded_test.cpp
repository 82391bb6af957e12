#include <gtest/gtest.h>
#include <zstd.h>

#include <limits>

#include "base/base64.hpp"
#include "base/sha256.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_document.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_file.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_payload.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/pcb/read_pcb.hpp"

namespace kicad {
namespace {

using embedded_resource::decode_embedded_payload;
using embedded_resource::read_embedded_entry_data;
using embedded_resource::read_embedded_file_entry;
using embedded_resource::scan_embedded_file_form;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::string zstd_base64(std::string_view bytes) {
  std::string compressed(ZSTD_compressBound(bytes.size()), '\0');
  const std::size_t size =
      ZSTD_compress(compressed.data(), compressed.size(), bytes.data(), bytes.size(), 3);
  compressed.resize(size);
  return base::base64_encode(compressed);
}

// A board with one embedded file whose data is split over several atoms like KiCad writes it.
std::string board_with(std::string_view payload, std::string_view checksum) {
  const std::string encoded = zstd_base64(payload);
  const std::size_t half = encoded.size() / 2;
  return "(kicad_pcb\n  (embedded_files\n    (file (name \"model.step\") (type model)\n"
         "      (data |" +
         encoded.substr(0, half) + "\n        " + encoded.substr(half) + "|)\n      (checksum \"" +
         std::string(checksum) + "\")\n    )\n  )\n)\n";
}

std::vector<EmbeddedFileFormRef> file_forms(std::string_view board) {
  sexpr::FormSelector selector;
  selector.paths = std::set<std::vector<std::string>>{{"kicad_pcb", "embedded_files", "file"}};
  auto forms = sexpr::project_forms(board, selector, {kMax, 64, kMax, 256});
  EXPECT_TRUE(forms);
  std::vector<EmbeddedFileFormRef> out;
  for (auto& form : *forms) out.push_back({{kEmbeddedOwnerBoard, 0}, std::move(form)});
  return out;
}

EmbeddedFileEntry entry_of(std::string_view board) {
  const auto forms = file_forms(board);
  EXPECT_EQ(forms.size(), 1u);
  auto entry = read_embedded_file_entry(board, forms.at(0).form, {kEmbeddedOwnerBoard, 0});
  EXPECT_TRUE(entry) << entry.error().to_string();
  return *entry;
}

std::string payload_message(std::string_view board, EmbeddedPayloadLimits limits = {}) {
  auto decoded = decode_embedded_payload(board, entry_of(board), limits);
  if (decoded) return "ok";
  return decoded.error().message;
}

TEST(EmbeddedFileForm, ScansNameTypeChecksumAndData) {
  auto model = scan_embedded_file_form("(model (name a))", false, 0);
  ASSERT_FALSE(model);
  EXPECT_EQ(model.error().message, "Expected embedded file form");
  EXPECT_FALSE(model.error().location);
  EXPECT_FALSE(scan_embedded_file_form("(\"file\" (name a))", false, 0));

  auto names = scan_embedded_file_form("(file (name \"\") (name b) (name c))", false, 0);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->name, "b");
  EXPECT_EQ(scan_embedded_file_form("(file (name a) (name b))", false, 0)->name, "a");

  auto bare = scan_embedded_file_form("(file (name x) (checksum \"\") (checksum AB))", false, 0);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->checksum, "");
  EXPECT_FALSE(bare->has_data);

  auto chunks =
      scan_embedded_file_form("(file (data |ab cd \"e\\\r\nf\" \"\\400\" ||) (data g|))", true, 9);
  ASSERT_TRUE(chunks);
  EXPECT_EQ(chunks->data, "abcde\\\nfg");
  EXPECT_EQ(chunks->encoded_bytes, 9u);
  auto over = scan_embedded_file_form("(file (data |ab cd \"e\\\r\nf\" ||) (data g|))", true, 8);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Embedded resource encoded bytes exceed their limit");
  EXPECT_EQ(over.error().kind, 9);
  EXPECT_TRUE(scan_embedded_file_form("(file (data |abcdefghi|))", true, 9));
}

TEST(EmbeddedFileEntry, RecordsMetadataAndDataState) {
  const std::string board =
      "(kicad_pcb (embedded_files (file (name a) (data | |)) (file (name b) (type \"\") "
      "(checksum \"\")) (file (name c) (type font) (data |QQ==|) (checksum X))))";
  const auto forms = file_forms(board);
  ASSERT_EQ(forms.size(), 3u);
  std::vector<EmbeddedFileEntry> entries;
  for (const auto& ref : forms)
    entries.push_back(*read_embedded_file_entry(board, ref.form, ref.owner));
  EXPECT_EQ(entries[0].data_state, 1);
  EXPECT_EQ(entries[0].encoded_bytes, 0u);
  EXPECT_EQ(entries[0].type, "other");
  EXPECT_EQ(entries[1].data_state, 0);
  EXPECT_EQ(entries[1].type, "other");
  EXPECT_EQ(entries[1].checksum, std::nullopt);
  EXPECT_EQ(entries[2].data_state, 2);
  EXPECT_EQ(entries[2].type, "font");
  EXPECT_EQ(entries[2].checksum, "X");
  EXPECT_EQ(entries[2].span, forms[2].form.span);

  // Data chunks that are all empty decode to no bytes, even without a checksum.
  auto empty = decode_embedded_payload(board, entries[0], {});
  ASSERT_TRUE(empty);
  ASSERT_TRUE(empty->has_value());
  EXPECT_TRUE((*empty)->empty());
  auto absent = decode_embedded_payload(board, entries[1], {});
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());
}

TEST(EmbeddedFileEntry, RereadMustAgreeWithTheEntry) {
  const std::string board = board_with("solid body", "00");
  const EmbeddedFileEntry entry = entry_of(board);
  auto data = read_embedded_entry_data(board, entry, kMax);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->value(), zstd_base64("solid body"));
  EXPECT_TRUE(read_embedded_entry_data(board, entry, entry.encoded_bytes));
  auto limited = read_embedded_entry_data(board, entry, entry.encoded_bytes - 1);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().message,
            "Embedded resource model.step: Embedded resource encoded bytes exceed their limit");
  EXPECT_EQ(limited.error().snippet, "model.step");

  std::string grown = board;
  grown.insert(grown.find("|") + 1, "A");
  auto changed = read_embedded_entry_data(grown, entry, kMax);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().message,
            "Embedded resource model.step: metadata does not match the supplied source");
  EXPECT_EQ(changed.error().kind, 13);

  EmbeddedFileEntry past_end = entry;
  past_end.span.end = board.size() + 1;
  auto outside = read_embedded_entry_data(board, past_end, kMax);
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().message,
            "Embedded resource model.step: source range does not belong to this source");
}

TEST(EmbeddedFileEntry, MembershipComparesOwnerAndSpan) {
  const std::string board = board_with("x", "00");
  std::vector<EmbeddedFileFormRef> forms = file_forms(board);
  EmbeddedFileEntry entry = entry_of(board);
  EXPECT_TRUE(check_embedded_entry_membership(forms, entry));
  entry.owner.footprint_index = 7;  // ignored for board files
  EXPECT_TRUE(check_embedded_entry_membership(forms, entry));

  forms[0].owner = {kEmbeddedOwnerFootprint, 2};
  entry.owner = {kEmbeddedOwnerFootprint, 3};
  auto foreign = check_embedded_entry_membership(forms, entry);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().message,
            "Embedded resource model.step does not belong to this PCB view");
  EXPECT_EQ(foreign.error().stage, 2);
  EXPECT_EQ(foreign.error().kind, 13);
  auto refused = decode_embedded_file_entry(board, forms, entry, {});
  EXPECT_FALSE(refused);
  entry.owner.footprint_index = 2;
  EXPECT_TRUE(encoded_embedded_file_entry(board, forms, entry, {}));
}

TEST(EmbeddedPayload, VerifiesSha256AndMurmurChecksums) {
  const std::string payload = "ISO-10303-21; a small STEP body";
  const std::string sha = base::sha256_hex(payload);
  std::string upper_sha = sha;
  for (char& ch : upper_sha) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
  const std::string mmh3 = embedded_resource::mmh3_128_hex(bytes, false);
  std::string lower_mmh3 = mmh3;
  for (char& ch : lower_mmh3) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));

  EXPECT_EQ(payload_message(board_with(payload, sha)), "ok");
  EXPECT_EQ(payload_message(board_with(payload, upper_sha)), "ok");
  EXPECT_EQ(payload_message(board_with(payload, lower_mmh3)), "ok");
  EXPECT_EQ(payload_message(board_with(payload, embedded_resource::mmh3_128_hex(bytes, true))),
            "ok");
  const std::string board = board_with(payload, sha);
  auto decoded = decode_embedded_payload(board, entry_of(board), {});
  ASSERT_TRUE(decoded && decoded->has_value());
  EXPECT_EQ(std::string((*decoded)->begin(), (*decoded)->end()), payload);

  const std::string short_sha = sha.substr(1);
  EXPECT_EQ(payload_message(board_with(payload, short_sha)),
            "Embedded resource model.step: MMH3-128 checksum mismatch (expected " + short_sha +
                ", actual " + mmh3 + ")");
  std::string wrong_sha = sha;
  wrong_sha[0] = wrong_sha[0] == '0' ? '1' : '0';
  EXPECT_EQ(payload_message(board_with(payload, wrong_sha)),
            "Embedded resource model.step: SHA-256 checksum mismatch (expected " + wrong_sha +
                ", actual " + sha + ")");
  const std::string no_checksum =
      "(kicad_pcb (embedded_files (file (name m) (data |" + zstd_base64(payload) + "|))))";
  EXPECT_EQ(payload_message(no_checksum),
            "Embedded resource m: nonempty embedded payload is missing its checksum");
}

TEST(EmbeddedPayload, Base64IsStrict) {
  struct Case {
    const char* data;
    const char* detail;
  };
  const Case cases[] = {
      {"QR==", "base64 padding is invalid"},
      {"QQ=A", "base64 padding is invalid"},
      {"Q===", "base64 padding is invalid"},
      {"====", "base64 size overflowed"},
      {"QQ", "base64 length is invalid"},
      {"QQ\\nQ", "base64 data is invalid"},
      {"QQ==", "could not decompress payload: Unknown frame descriptor"},
  };
  for (const auto& c : cases) {
    const std::string board = std::string("(kicad_pcb (embedded_files (file (name m) (data \"") +
                              c.data + "\") (checksum X))))";
    EXPECT_EQ(payload_message(board), std::string("Embedded resource m: ") + c.detail) << c.data;
  }
}

TEST(EmbeddedPayload, SizeLimitsAcceptTheirBoundExactly) {
  const std::string payload(1000, 'z');
  const std::string board = board_with(payload, base::sha256_hex(payload));
  const EmbeddedFileEntry entry = entry_of(board);
  const std::size_t compressed =
      *base::base64_decoded_size(*read_embedded_entry_data(board, entry, kMax).value());
  EXPECT_TRUE(decode_embedded_payload(board, entry, {kMax, compressed, 1000}));
  auto too_compressed = decode_embedded_payload(board, entry, {kMax, compressed - 1, 1000});
  ASSERT_FALSE(too_compressed);
  EXPECT_EQ(too_compressed.error().message,
            "Embedded resource model.step: compressed bytes exceed max_compressed_bytes");
  EXPECT_EQ(too_compressed.error().kind, 9);
  auto too_decoded = decode_embedded_payload(board, entry, {kMax, kMax, 999});
  ASSERT_FALSE(too_decoded);
  EXPECT_EQ(too_decoded.error().message,
            "Embedded resource model.step: decoded bytes exceed max_decoded_bytes");
  EXPECT_EQ(too_decoded.error().kind, 9);
}

TEST(EmbeddedPayload, CorruptOrTruncatedFramesAreRefused) {
  const std::string payload(5000, 'q');
  std::string compressed(ZSTD_compressBound(payload.size()), '\0');
  compressed.resize(
      ZSTD_compress(compressed.data(), compressed.size(), payload.data(), payload.size(), 3));
  const auto board_of = [](std::string_view frame) {
    return "(kicad_pcb (embedded_files (file (name m) (data |" + base::base64_encode(frame) +
           "|) (checksum X))))";
  };
  const std::string truncated =
      payload_message(board_of(compressed.substr(0, compressed.size() - 3)));
  EXPECT_TRUE(truncated.starts_with("Embedded resource m: could not decompress payload: "))
      << truncated;
  std::string corrupt = compressed;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  corrupt[corrupt.size() - 1] ^= 0x5A;
  const std::string broken = payload_message(board_of(corrupt));
  EXPECT_TRUE(broken.starts_with("Embedded resource m: ")) << broken;
  EXPECT_NE(broken, "ok");
  // A zstd bomb: a tiny frame that claims and produces far more than the limit.
  const std::string huge(50'000'000, '\0');
  std::string bomb(ZSTD_compressBound(huge.size()), '\0');
  bomb.resize(ZSTD_compress(bomb.data(), bomb.size(), huge.data(), huge.size(), 1));
  EXPECT_EQ(payload_message(board_of(bomb), {kMax, kMax, 1 << 20}),
            "Embedded resource m: decoded bytes exceed max_decoded_bytes");
}

}  // namespace
}  // namespace kicad

namespace kicad {
namespace {

TEST(EmbeddedFileDocument, BoardAndFootprintFilesOfATypedDocument) {
  const std::string payload = "solid model";
  const std::string checksum = base::sha256_hex(payload);
  const std::string data = zstd_base64(payload);
  const std::string board =
      "(kicad_pcb (version 20241229) (generator \"pcbnew\")\n"
      "  (footprint \"A\" (layer \"F.Cu\") (at 0 0)\n"
      "    (embedded_files (file (name \"fp.step\") (type model) (data |" +
      data + "|) (checksum \"" + checksum +
      "\"))))\n"
      "  (embedded_files (file (name \"board.step\") (type model) (data |" +
      data + "|) (checksum \"" + checksum + "\"))))\n";
  const PcbSourceFamilies families = family::bit(family::kFootprints) |
                                     family::bit(family::kEmbeddedFiles) |
                                     family::bit(family::kFootprintEmbeddedFiles);
  auto document = read_kicad_pcb(board, PcbReadLimits{}, families);
  ASSERT_TRUE(document) << document.error().to_string();
  ASSERT_EQ(document->embedded_files.size(), 2u);
  for (const auto& file : document->embedded_files) {
    auto entry = read_embedded_file_entry(board, file.form, embedded_owner_of(file));
    ASSERT_TRUE(entry) << entry.error().to_string();
    auto decoded = decode_embedded_file_entry(*document, *entry, {});
    ASSERT_TRUE(decoded) << decoded.error().to_string();
    EXPECT_EQ(std::string((*decoded)->begin(), (*decoded)->end()), payload);
    EXPECT_EQ(encoded_embedded_file_entry(*document, *entry, {}).value(), data);

    EmbeddedFileEntry foreign = *entry;
    foreign.owner = {kEmbeddedOwnerFootprint, 7};
    auto refused = decode_embedded_file_entry(*document, foreign, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "Embedded resource " + entry->name + " does not belong to this PCB view");
  }
}

}  // namespace
}  // namespace kicad

namespace kicad {
namespace {

// Membership of entries in a board whose files sit in several footprints (two of them holding a
// file of the same name) and at board level between footprints; each case is checked against
// the typed document and against the same forms listed as references.
TEST(EmbeddedFileDocument, MembershipMatchesOwnerAndSpanAmongManyFiles) {
  const auto file = [](std::string_view name) {
    return "(file (name \"" + std::string(name) + "\") (type model) (data |QQ==|) (checksum X))";
  };
  const std::string board =
      "(kicad_pcb (version 20241229) (generator \"pcbnew\")\n"
      "  (footprint \"A\" (layer \"F.Cu\") (embedded_files " +
      file("same.step") + " " + file("a.step") +
      "))\n"
      "  (embedded_files " +
      file("board.step") +
      ")\n"
      "  (footprint \"B\" (layer \"F.Cu\") (embedded_files " +
      file("same.step") +
      "))\n"
      "  (footprint \"C\" (layer \"F.Cu\"))\n"
      "  (footprint \"D\" (layer \"F.Cu\") (embedded_files " +
      file("last.step") + ")))\n";
  const PcbSourceFamilies families = family::bit(family::kFootprints) |
                                     family::bit(family::kEmbeddedFiles) |
                                     family::bit(family::kFootprintEmbeddedFiles);
  auto document = read_kicad_pcb(board, PcbReadLimits{}, families);
  ASSERT_TRUE(document) << document.error().to_string();
  std::vector<EmbeddedFileEntry> entries;
  std::vector<EmbeddedFileFormRef> refs;
  for (const auto& listed : document->embedded_files) {
    entries.push_back(*read_embedded_file_entry(board, listed.form, embedded_owner_of(listed)));
    refs.push_back({embedded_owner_of(listed), listed.form});
  }
  ASSERT_EQ(entries.size(), 5u);
  // In source order: A same.step, A a.step, board.step, B same.step, D last.step.
  const EmbeddedFileEntry& a_same = entries[0];
  const EmbeddedFileEntry& board_file = entries[2];
  const EmbeddedFileEntry& b_same = entries[3];
  const EmbeddedFileEntry& d_last = entries[4];
  ASSERT_EQ(board_file.name, "board.step");
  ASSERT_EQ(b_same.owner, (EmbeddedOwner{kEmbeddedOwnerFootprint, 1}));
  ASSERT_EQ(d_last.owner, (EmbeddedOwner{kEmbeddedOwnerFootprint, 3}));

  const auto with = [](EmbeddedFileEntry entry, auto change) {
    change(entry);
    return entry;
  };
  struct Case {
    const char* what;
    EmbeddedFileEntry entry;
    bool member;
  };
  const Case cases[] = {
      {"first file", a_same, true},
      {"second file of the same footprint", entries[1], true},
      {"board file", board_file, true},
      {"same name in another footprint", b_same, true},
      {"last file", d_last, true},
      {"board file under any index", with(board_file, [](auto& e) { e.owner.footprint_index = 9; }),
       true},
      {"board file claimed by a footprint",
       with(board_file,
            [](auto& e) {
              e.owner = {kEmbeddedOwnerFootprint, 0};
            }),
       false},
      {"footprint file claimed by the board",
       with(a_same,
            [](auto& e) {
              e.owner = {kEmbeddedOwnerBoard, 0};
            }),
       false},
      {"footprint file under the index of a footprint with a same-named file",
       with(b_same, [](auto& e) { e.owner.footprint_index = 0; }), false},
      {"span of a same-named file of another footprint",
       with(a_same, [&](auto& e) { e.span = b_same.span; }), false},
      {"span start one byte late", with(d_last, [](auto& e) { ++e.span.start; }), false},
      {"span end one byte short", with(a_same, [](auto& e) { --e.span.end; }), false},
      {"span before every file",
       with(a_same,
            [](auto& e) {
              e.span = {0, 10};
            }),
       false},
      {"span past every file",
       with(d_last,
            [&](auto& e) {
              e.span = {board.size(), board.size()};
            }),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(check_embedded_entry_membership(*document, c.entry).has_value(), c.member);
    auto by_refs = check_embedded_entry_membership(refs, c.entry);
    EXPECT_EQ(by_refs.has_value(), c.member);
    if (!by_refs) {
      EXPECT_EQ(by_refs.error().message,
                "Embedded resource " + c.entry.name + " does not belong to this PCB view");
    }
  }

  // The same form listed twice under two owners belongs to either.
  std::vector<EmbeddedFileFormRef> twice = {refs[1], refs[1], refs[2]};
  twice[1].owner = {kEmbeddedOwnerFootprint, 5};
  EXPECT_TRUE(check_embedded_entry_membership(twice, entries[1]));
  EXPECT_TRUE(check_embedded_entry_membership(
      twice, with(entries[1], [](auto& e) { e.owner.footprint_index = 5; })));
  EXPECT_FALSE(check_embedded_entry_membership(
      twice, with(entries[1], [](auto& e) { e.owner.footprint_index = 4; })));
}

}  // namespace
}  // namespace kicad
