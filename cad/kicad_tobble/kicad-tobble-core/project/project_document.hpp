#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"

namespace kicad {

// Bounds of one project file read and of the readers over the document.
struct ProjectLimits {
  std::uint64_t max_source_bytes = 67'108'864;
  std::uint64_t reserved_byte_limit = 67'108'864;
  std::uint64_t max_json_nodes = 8'000'000;
  std::uint64_t max_json_depth = 256;
  std::uint64_t max_text_variables = 1'000'000;
  std::uint64_t max_variants = 1'000'000;
  std::uint64_t max_bus_aliases = 1'000'000;
  std::uint64_t max_bus_alias_members = 8'000'000;
  std::uint64_t max_net_classes = 1'000'000;
  std::uint64_t max_netclass_assignments = 1'000'000;
  std::uint64_t max_netclass_assignment_references = 4'000'000;
  std::uint64_t max_netclass_patterns = 1'000'000;
  std::uint64_t max_net_colors = 1'000'000;
  std::uint64_t reserved_count_limit = 1'000'000;
  std::uint64_t max_typed_string_bytes = 67'108'864;
};

enum class ProjectErrorKind : std::uint8_t {
  NotUtf8 = 0,
  InvalidJson = 1,
  NotAnObject = 2,
  LimitExceeded = 3,
  InvalidValue = 5,
  Io = 6,
};

struct ProjectSourceError {
  std::string message;
  ProjectErrorKind kind = ProjectErrorKind::InvalidJson;

  const std::string& to_string() const { return message; }
};

template <class T>
using ProjectResult = std::expected<T, ProjectSourceError>;

// A parsed project file; built once, then only read.
struct ProjectDocument {
  std::string source;
  base::JsonValue root;  // always an object
  ProjectLimits limits;

  // The value at a dotted member path ("schematic.subpart_first_id"), or null when a name is
  // missing or a value on the way is not an object.
  const base::JsonValue* get_path(std::string_view dotted) const;
};

// The running byte total of the texts one reader call keeps.
struct TypedStringBudget {
  std::uint64_t used = 0;
  std::uint64_t limit = 0;
};

// "project <label> exceed configured limit" (kind LimitExceeded).
ProjectSourceError project_limit_error(std::string_view label);
ProjectSourceError project_overflow_error(std::string message);

ProjectResult<ProjectDocument> parse_project_source_json(std::string_view bytes,
                                                         const ProjectLimits& limits);
// Reads at most max_source_bytes + 1 bytes of the file, then parses as above.
ProjectResult<ProjectDocument> read_project_file(const std::filesystem::path& path,
                                                 const ProjectLimits& limits);
ProjectResult<ProjectDocument> parse_project_json_text(std::string text,
                                                       const ProjectLimits& limits);

// Counts JSON values and nesting without building anything; refuses texts beyond
// max_json_nodes values or min(max_json_depth, 512) open arrays and objects.
ProjectResult<void> prescan_project_json(std::string_view bytes, const ProjectLimits& limits);

// Text of any JSON value: empty for null, false and numbers equal to zero; "true"; a number's
// decimal text as written; a string's content; compact JSON of arrays and objects.
std::string project_value_text(const base::JsonValue& value);

ProjectResult<void> charge_typed_string_bytes(TypedStringBudget& budget, std::uint64_t first,
                                              std::uint64_t second = 0);

// A number member read as a finite double, or as a signed 64-bit integer written without
// fraction or exponent; no value for anything else.
std::optional<double> project_finite_number(const base::JsonValue& value);
std::optional<std::int64_t> project_integer(const base::JsonValue& value);

}  // namespace kicad
