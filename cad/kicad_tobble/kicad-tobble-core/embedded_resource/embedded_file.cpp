#include "cad/kicad_tobble/kicad-tobble-core/embedded_resource/embedded_file.hpp"

#include <limits>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/lexer.hpp"

namespace kicad {
namespace embedded_resource {
namespace {

using lexer::Token;
using lexer::TokenKind;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::string atom_value(const Token& token) {
  if (token.kind == TokenKind::QuotedString) return *sexpr::decode_string_token(token.text);
  return std::string(token.text);
}

std::string_view strip_bars(std::string_view text) {
  while (!text.empty() && text.front() == '|') text.remove_prefix(1);
  while (!text.empty() && text.back() == '|') text.remove_suffix(1);
  return text;
}

std::uint8_t data_state_of(bool has_data, std::uint64_t encoded_bytes) {
  if (!has_data) return 0;
  return encoded_bytes == 0 ? 1 : 2;
}

KicadSourceError resource_error(const std::string& name, std::string_view detail) {
  return make_source_error("Embedded resource " + name + ": " + std::string(detail), std::nullopt,
                           source_stage::kStructure, source_kind::kSpanMismatch, name);
}

bool span_fits(std::string_view source, const sexpr::ByteSpan& span) {
  const auto boundary = [&](std::uint64_t at) {
    return at == source.size() || (static_cast<unsigned char>(source[at]) & 0xC0) != 0x80;
  };
  return span.start <= span.end && span.end <= source.size() && boundary(span.start) &&
         boundary(span.end);
}

}  // namespace

std::expected<EmbeddedFileForm, KicadSourceError> scan_embedded_file_form(
    std::string_view form_text, bool collect, std::uint64_t max_encoded_bytes) {
  EmbeddedFileForm out;
  bool checksum_seen = false;
  std::uint64_t depth = 0;
  bool expect_head = false;
  std::string_view field;
  lexer::Lexer lexer(form_text);
  Token token;
  for (;;) {
    const lexer::Step step = lexer.advance(token);
    if (step == lexer::Step::End) break;
    if (step == lexer::Step::Error) return std::unexpected(lexer.error());
    if (token.kind == TokenKind::OpenParen) {
      if (depth != kMax) ++depth;
      expect_head = true;
      continue;
    }
    if (token.kind == TokenKind::CloseParen) {
      if (depth == 2) field = {};
      if (depth > 0) --depth;
      expect_head = false;
      continue;
    }
    const bool is_head = expect_head;
    expect_head = false;
    if (is_head && depth == 1) {
      if (token.kind != TokenKind::Symbol || token.text != "file") {
        return std::unexpected(make_source_error("Expected embedded file form", std::nullopt,
                                                 source_stage::kStructure,
                                                 source_kind::kInvalidValue));
      }
      continue;
    }
    if (depth != 2) continue;
    if (is_head) {
      field = token.text;
      if (field == "data") out.has_data = true;
      continue;
    }
    if (field == "name") {
      if (out.name.empty()) out.name = atom_value(token);
    } else if (field == "type") {
      if (out.type.empty()) out.type = atom_value(token);
    } else if (field == "checksum") {
      if (!checksum_seen) out.checksum = atom_value(token);
      checksum_seen = true;
    } else if (field == "data") {
      std::string decoded;
      std::string_view chunk;
      if (token.kind == TokenKind::QuotedString) {
        decoded = *sexpr::decode_string_token(token.text);
        chunk = decoded;
      } else {
        chunk = strip_bars(token.text);
      }
      const std::uint64_t total =
          chunk.size() > kMax - out.encoded_bytes ? kMax : out.encoded_bytes + chunk.size();
      if (collect && total > max_encoded_bytes) {
        return std::unexpected(
            make_source_error("Embedded resource encoded bytes exceed their limit", std::nullopt,
                              source_stage::kStructure, source_kind::kLimit));
      }
      out.encoded_bytes = total;
      if (collect) out.data.append(chunk);
    }
  }
  return out;
}

std::expected<EmbeddedFileEntry, KicadSourceError> read_embedded_file_entry(
    std::string_view source, const sexpr::ProjectedForm& form, EmbeddedOwner owner) {
  auto text = check_form_span(form, source);
  if (!text) return std::unexpected(std::move(text).error());
  auto scanned = scan_embedded_file_form(*text, false, kMax);
  if (!scanned) return std::unexpected(std::move(scanned).error());
  EmbeddedFileEntry entry;
  entry.owner = owner;
  entry.name = std::move(scanned->name);
  entry.type = scanned->type.empty() ? "other" : std::move(scanned->type);
  if (scanned->checksum && !scanned->checksum->empty()) entry.checksum = scanned->checksum;
  entry.encoded_bytes = scanned->encoded_bytes;
  entry.span = form.span;
  entry.data_state = data_state_of(scanned->has_data, scanned->encoded_bytes);
  return entry;
}

std::expected<std::optional<std::string>, KicadSourceError> read_embedded_entry_data(
    std::string_view source, const EmbeddedFileEntry& entry, std::uint64_t max_encoded_bytes) {
  if (!span_fits(source, entry.span)) {
    return std::unexpected(
        resource_error(entry.name, "source range does not belong to this source"));
  }
  const std::string_view text = source.substr(entry.span.start, entry.span.end - entry.span.start);
  auto scanned = scan_embedded_file_form(text, true, max_encoded_bytes);
  if (!scanned) {
    KicadSourceError error = std::move(scanned).error();
    error.message = "Embedded resource " + entry.name + ": " + error.message;
    error.snippet = entry.name;
    return std::unexpected(std::move(error));
  }
  const std::string scanned_type = scanned->type.empty() ? "other" : scanned->type;
  const bool checksum_agrees = entry.checksum
                                   ? (scanned->checksum && *scanned->checksum == *entry.checksum)
                                   : (!scanned->checksum || scanned->checksum->empty());
  if (scanned->name != entry.name || scanned_type != entry.type || !checksum_agrees ||
      data_state_of(scanned->has_data, scanned->encoded_bytes) != entry.data_state ||
      scanned->encoded_bytes != entry.encoded_bytes) {
    return std::unexpected(
        resource_error(entry.name, "metadata does not match the supplied source"));
  }
  if (!scanned->has_data) return std::nullopt;
  return std::move(scanned->data);
}

}  // namespace embedded_resource

bool embedded_form_is_entry(const EmbeddedOwner& owner, const sexpr::ByteSpan& span,
                            const EmbeddedFileEntry& entry) {
  if (owner.tag != entry.owner.tag) return false;
  if (entry.owner.tag == kEmbeddedOwnerFootprint &&
      owner.footprint_index != entry.owner.footprint_index) {
    return false;
  }
  return span == entry.span;
}

KicadSourceError foreign_embedded_entry_error(const EmbeddedFileEntry& entry) {
  return make_source_error("Embedded resource " + entry.name + " does not belong to this PCB view",
                           std::nullopt, source_stage::kSemantic, source_kind::kSpanMismatch);
}

std::expected<void, KicadSourceError> check_embedded_entry_membership(
    std::span<const EmbeddedFileFormRef> forms, const EmbeddedFileEntry& entry) {
  const bool listed = embedded_entry_listed(
      forms, entry, [](const EmbeddedFileFormRef& ref) -> const auto& { return ref.form.span; },
      [](const EmbeddedFileFormRef& ref) -> const auto& { return ref.owner; });
  if (!listed) return std::unexpected(foreign_embedded_entry_error(entry));
  return {};
}

}  // namespace kicad
