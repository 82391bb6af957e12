#include "cad/kicad_tobble/kicad-tobble-core/schematic/form_readers.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <utility>

#include "cad/kicad_tobble/kicad-tobble-core/sexpr/decode_string.hpp"

namespace kicad::schematic_source {

namespace {

constexpr std::uint64_t kHeadBound = 1'048'576;

std::string location_suffix(const SourceLocation& at) {
  return " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column) +
         " (byte " + std::to_string(at.offset) + ")";
}

std::unexpected<KicadSourceIssue> invalid(std::string_view path, std::string message) {
  return std::unexpected(KicadSourceIssue::with_owned_message(
      KicadSourceIssueKind::Schematic, std::string(path), std::move(message)));
}

std::unexpected<KicadSourceIssue> over_limit(std::string_view path, std::string_view message) {
  return std::unexpected(
      KicadSourceIssue::make(KicadSourceIssueKind::ResourceLimit, path, message));
}

// A lexer or projection error as this reader's issue: its message with location and snippet.
std::unexpected<KicadSourceIssue> source_issue(std::string_view path,
                                               const KicadSourceError& error) {
  return invalid(path, error.to_string());
}

const sexpr::ProjectedForm* first_child(std::span<const sexpr::ProjectedForm> children,
                                        std::string_view head) {
  for (const auto& child : children) {
    if (child.depth == 1 && child.head && *child.head == head) return &child;
  }
  return nullptr;
}

}  // namespace

Read<std::string_view> form_text(std::string_view source, const sexpr::ProjectedForm& form,
                                 std::string_view path) {
  auto text = check_form_span(form, source);
  if (!text) return invalid(path, text.error().message + location_suffix(form.start));
  return *text;
}

Read<lexer::Token> read_form_header(lexer::Lexer& lexer, std::string_view path) {
  auto token = lexer::next_token(lexer);
  if (!token) return source_issue(path, token.error());
  if (!*token) return invalid(path, "selected schematic form ended before its header");
  return **token;
}

Read<std::vector<std::string>> read_direct_scalars(std::string_view source,
                                                   const sexpr::ProjectedForm& form,
                                                   std::uint64_t max_count, std::string_view path,
                                                   const SchematicBundleLimits& limits) {
  auto text = form_text(source, form, path);
  if (!text) return std::unexpected(std::move(text).error());
  // Locations count from the form's own opening parenthesis.
  lexer::Lexer lexer(*text);
  auto open = read_form_header(lexer, path);
  if (!open) return std::unexpected(std::move(open).error());
  auto head = read_form_header(lexer, path);
  if (!head) return std::unexpected(std::move(head).error());
  if (open->kind != lexer::TokenKind::OpenParen || !head->is_atom() ||
      head->kind == lexer::TokenKind::QuotedString) {
    return invalid(path, "selected schematic form has an invalid header");
  }
  std::vector<std::string> scalars;
  std::uint64_t depth = 1;
  for (;;) {
    auto token = lexer::next_token(lexer);
    if (!token) return source_issue(path, token.error());
    if (!*token) return scalars;
    const lexer::Token& t = **token;
    if (t.kind == lexer::TokenKind::OpenParen) {
      ++depth;
      continue;
    }
    if (t.kind == lexer::TokenKind::CloseParen) {
      if (depth == 1) return scalars;
      --depth;
      continue;
    }
    if (depth != 1) continue;
    if (scalars.size() >= max_count) {
      return over_limit(path, "direct scalar count exceeds its limit");
    }
    const std::uint64_t bound = limits.max_decoded_string_bytes;
    if (t.text.size() > bound + 2) return over_limit(path, "decoded string exceeds its limit");
    if (t.kind == lexer::TokenKind::QuotedString) {
      auto decoded = sexpr::decode_string_token(t.text);
      if (!decoded || decoded->size() > bound) {
        return over_limit(path, "decoded string exceeds its limit");
      }
      scalars.push_back(std::move(*decoded));
    } else {
      if (t.text.size() > bound) return over_limit(path, "decoded string exceeds its limit");
      scalars.emplace_back(t.text);
    }
  }
}

Read<std::vector<sexpr::ProjectedForm>> select_named_forms(std::string_view form_text,
                                                           std::span<const std::string_view> heads,
                                                           std::string_view path,
                                                           const SchematicBundleLimits& limits,
                                                           std::uint64_t max_selected) {
  sexpr::FormSelector selector;
  selector.heads.emplace(heads.begin(), heads.end());
  selector.min_depth = 0;
  selector.max_depth = 2;
  const sexpr::ProjectionLimits bounds{.max_source_bytes = limits.max_source_bytes,
                                       .max_depth = limits.max_depth,
                                       .max_selected_forms = max_selected,
                                       .max_head_bytes = kHeadBound};
  auto forms = sexpr::project_forms(form_text, selector, bounds);
  if (!forms) return source_issue(path, forms.error());
  return std::move(*forms);
}

Read<std::optional<std::string>> read_child_scalar(std::string_view form_text,
                                                   std::span<const sexpr::ProjectedForm> children,
                                                   std::string_view head, std::string_view path,
                                                   const SchematicBundleLimits& limits) {
  const sexpr::ProjectedForm* child = first_child(children, head);
  if (!child) return std::optional<std::string>();
  auto scalars = read_direct_scalars(form_text, *child, 1, path, limits);
  if (!scalars) return std::unexpected(std::move(scalars).error());
  if (scalars->empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(scalars->front()));
}

Read<YesFlag> read_yes_child(std::string_view form_text,
                             std::span<const sexpr::ProjectedForm> children, std::string_view head,
                             std::string_view path, const SchematicBundleLimits& limits) {
  auto scalar = read_child_scalar(form_text, children, head, path, limits);
  if (!scalar) return std::unexpected(std::move(scalar).error());
  if (!*scalar) return YesFlag::absent;
  return **scalar == "yes" ? YesFlag::yes : YesFlag::no;
}

Read<std::int64_t> read_unit_number(std::string_view form_text,
                                    std::span<const sexpr::ProjectedForm> children,
                                    std::string_view path, const SchematicBundleLimits& limits) {
  auto scalar = read_child_scalar(form_text, children, "unit", path, limits);
  if (!scalar) return std::unexpected(std::move(scalar).error());
  if (!*scalar) return 1;
  const std::string_view text = **scalar;
  // An optional sign, then one or more decimal digits that fit 64 bits.
  const std::size_t sign = !text.empty() && (text.front() == '+' || text.front() == '-') ? 1 : 0;
  const std::string_view digits = text.substr(sign);
  if (!digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    // from_chars reads a "-" but not a "+".
    const std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc() && end == number.data() + number.size()) return value;
  }
  return invalid(path, "invalid unit integer");
}

std::string join_sheet_path(std::string_view parent, std::string_view child, bool trailing) {
  const auto trim = [](std::string_view text) {
    while (text.starts_with('/')) text.remove_prefix(1);
    while (text.ends_with('/')) text.remove_suffix(1);
    return text;
  };
  parent = trim(parent);
  child = trim(child);
  std::string joined;
  if (!parent.empty() && !child.empty()) {
    joined.append(parent).append("/").append(child);
  } else {
    joined = parent.empty() ? child : parent;
  }
  std::string out = "/" + joined;
  if (trailing && !joined.empty()) out += "/";
  return out;
}

std::expected<std::optional<RenderCache>, RenderCacheError> read_owner_render_cache(
    const std::optional<sexpr::ByteSpan>& range, std::string_view source,
    const RenderCacheLimits& limits) {
  if (!range) return std::optional<RenderCache>();
  if (range->end > source.size() || range->end < range->start) {
    return std::unexpected(
        RenderCacheError{.path = "$",
                         .message = "owner render-cache range is outside its source",
                         .kind = RenderCacheErrorKind::InvalidValue});
  }
  auto cache = read_render_cache(source.substr(range->start, range->end - range->start), limits);
  if (!cache) return std::unexpected(std::move(cache).error());
  return std::optional<RenderCache>(std::move(*cache));
}

}  // namespace kicad::schematic_source
