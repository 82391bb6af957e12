#include "cad/kicad_tobble/kicad-tobble-core/project/project_document.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "base/json_parse.hpp"
#include "base/json_write.hpp"
#include "base/utf8.hpp"

namespace kicad {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kDepthCeiling = 512;

std::unexpected<ProjectSourceError> fail(std::string message, ProjectErrorKind kind) {
  return std::unexpected(ProjectSourceError{std::move(message), kind});
}

bool is_ascii_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

std::optional<double> parse_double(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is not finite.
    const auto e = text.find_first_of("eE");
    const bool negative_exponent =
        e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    if (negative_exponent) return text.starts_with('-') ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc{}) return std::nullopt;
  return value;
}

}  // namespace

ProjectSourceError project_limit_error(std::string_view label) {
  return {"project " + std::string(label) + " exceed configured limit",
          ProjectErrorKind::LimitExceeded};
}

ProjectSourceError project_overflow_error(std::string message) {
  return {std::move(message), ProjectErrorKind::LimitExceeded};
}

const base::JsonValue* ProjectDocument::get_path(std::string_view dotted) const {
  const base::JsonValue* current = &root;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = dotted.find('.', start);
    const std::string_view name =
        dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!current->is_object()) return nullptr;
    current = current->find(name);
    if (current == nullptr) return nullptr;
    if (dot == std::string_view::npos) return current;
    start = dot + 1;
  }
}

ProjectResult<void> prescan_project_json(std::string_view bytes, const ProjectLimits& limits) {
  const std::uint64_t depth_bound = std::min(limits.max_json_depth, kDepthCeiling);
  std::uint64_t count = 0;
  std::uint64_t depth = 0;
  const auto count_value = [&]() -> ProjectResult<void> {
    if (count == kMax) {
      return fail("project JSON node count overflows", ProjectErrorKind::LimitExceeded);
    }
    if (count >= limits.max_json_nodes) return std::unexpected(project_limit_error("JSON nodes"));
    ++count;
    return {};
  };
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const char ch = bytes[i];
    if (ch == 'f' || ch == 'n' || ch == 't') {
      if (auto counted = count_value(); !counted) return counted;
      ++i;
      while (i < n && is_ascii_letter(bytes[i])) ++i;
    } else if (ch == '[' || ch == '{') {
      if (auto counted = count_value(); !counted) return counted;
      if (depth == kMax)
        return fail("project JSON depth overflows", ProjectErrorKind::LimitExceeded);
      if (depth >= depth_bound) return std::unexpected(project_limit_error("JSON depth"));
      ++depth;
      ++i;
    } else if (ch == ']' || ch == '}') {
      if (depth > 0) --depth;
      ++i;
    } else if (ch == '"') {
      ++i;
      while (i < n && bytes[i] != '"') i += bytes[i] == '\\' ? 2 : 1;
      if (i < n) ++i;  // closing quote
      std::size_t look = i;
      while (look < n && (bytes[look] == ' ' || bytes[look] == '\t' || bytes[look] == '\n' ||
                          bytes[look] == '\f' || bytes[look] == '\r')) {
        ++look;
      }
      if (look >= n || bytes[look] != ':') {
        if (auto counted = count_value(); !counted) return counted;
      }
    } else if (ch == '-' || (ch >= '0' && ch <= '9')) {
      if (auto counted = count_value(); !counted) return counted;
      while (i < n && bytes[i] != ' ' && bytes[i] != '\t' && bytes[i] != '\n' && bytes[i] != '\r' &&
             bytes[i] != ',' && bytes[i] != ']' && bytes[i] != '}') {
        ++i;
      }
    } else {
      ++i;
    }
  }
  return {};
}

ProjectResult<ProjectDocument> parse_project_json_text(std::string text,
                                                       const ProjectLimits& limits) {
  if (text.size() > limits.max_source_bytes) {
    return fail("project source exceeds max_source_bytes", ProjectErrorKind::LimitExceeded);
  }
  if (auto scanned = prescan_project_json(text, limits); !scanned) {
    return std::unexpected(std::move(scanned).error());
  }
  base::JsonParseLimits json_limits;
  // The pre-scan bounds nesting at 512; the reader's own bound is only a backstop.
  json_limits.max_depth = base::kJsonMaxSupportedDepth;
  json_limits.duplicate_members = base::JsonDuplicateMembers::keep_last;
  auto parsed = base::parse_json_document(text, json_limits);
  if (!parsed) return fail(base::json_error_to_text(parsed.error()), ProjectErrorKind::InvalidJson);
  if (!parsed->is_object()) {
    return fail(".kicad_pro root must be a JSON object", ProjectErrorKind::NotAnObject);
  }
  return ProjectDocument{std::move(text), std::move(*parsed), limits};
}

ProjectResult<ProjectDocument> parse_project_source_json(std::string_view bytes,
                                                         const ProjectLimits& limits) {
  if (limits.max_source_bytes == kMax) {
    return fail("project source limit overflows", ProjectErrorKind::LimitExceeded);
  }
  if (bytes.size() > limits.max_source_bytes) {
    return fail("project source exceeds max_source_bytes", ProjectErrorKind::LimitExceeded);
  }
  const std::size_t valid = base::utf8_valid_prefix_length(bytes);
  if (valid != bytes.size()) {
    return fail("project source is not UTF-8 at byte " + std::to_string(valid),
                ProjectErrorKind::NotUtf8);
  }
  return parse_project_json_text(std::string(bytes), limits);
}

ProjectResult<ProjectDocument> read_project_file(const std::filesystem::path& path,
                                                 const ProjectLimits& limits) {
  if (limits.max_source_bytes == kMax) {
    return fail("project source limit overflows", ProjectErrorKind::LimitExceeded);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return fail("project I/O failed: " + std::string(std::strerror(errno)), ProjectErrorKind::Io);
  std::string bytes;
  const std::uint64_t wanted = limits.max_source_bytes + 1;
  char buffer[65536];
  while (bytes.size() < wanted) {
    const auto chunk =
        static_cast<std::streamsize>(std::min<std::uint64_t>(sizeof buffer, wanted - bytes.size()));
    in.read(buffer, chunk);
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.eof()) break;
    if (!in) {
      return fail("project I/O failed: " + std::string(std::strerror(errno)), ProjectErrorKind::Io);
    }
  }
  return parse_project_source_json(bytes, limits);
}

std::string project_value_text(const base::JsonValue& value) {
  switch (value.kind()) {
    case base::JsonValue::Kind::null:
      return {};
    case base::JsonValue::Kind::boolean:
      return value.as_bool() ? "true" : "";
    case base::JsonValue::Kind::number: {
      const auto number = parse_double(value.number_text());
      if (number && *number == 0.0) return {};
      return std::string(value.number_text());
    }
    case base::JsonValue::Kind::string:
      return value.as_string();
    case base::JsonValue::Kind::array:
    case base::JsonValue::Kind::object:
      return base::json_compact_text(value);
  }
  return {};
}

ProjectResult<void> charge_typed_string_bytes(TypedStringBudget& budget, std::uint64_t first,
                                              std::uint64_t second) {
  for (const std::uint64_t length : {first, second}) {
    if (length > kMax - budget.used) {
      return fail("project typed string bytes overflow", ProjectErrorKind::LimitExceeded);
    }
    budget.used += length;
    if (budget.used > budget.limit) {
      return std::unexpected(project_limit_error("typed string bytes"));
    }
  }
  return {};
}

std::optional<double> project_finite_number(const base::JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  const auto number = parse_double(value.number_text());
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<std::int64_t> project_integer(const base::JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string_view text = value.number_text();
  std::int64_t out = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return out;
}

}  // namespace kicad
