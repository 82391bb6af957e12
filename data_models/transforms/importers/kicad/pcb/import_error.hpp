#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/source_error.hpp"
#include "data_models/model_ops/pcb/authoring/authoring_error.hpp"

namespace kicad_import {

using pcb::authoring::BoardAuthoringError;

// The one error of the KiCad board import. Every kind but Located carries a text; Located wraps a
// cause with a context naming the source item it happened in.
class KicadImportError {
 public:
  enum class Kind : std::uint8_t {
    SourceRead,
    UnsupportedMapping,
    InvalidInput,
    ReportConstruction,
    Authoring,
    Located
  };

  static KicadImportError source_read(std::string text);
  static KicadImportError unsupported_mapping(std::string text);
  static KicadImportError invalid_input(std::string text);
  static KicadImportError report_construction(std::string text);
  static KicadImportError authoring(BoardAuthoringError error);
  static KicadImportError located(std::string context, KicadImportError cause);

  // A reader's located error as a source read failure carrying its located text.
  static KicadImportError from_source_error(kicad::KicadSourceError error);
  // The artwork stage's refusal of a board graphic with a net on a layer that is not copper.
  static KicadImportError net_assigned_non_copper_graphic();

  Kind kind() const { return kind_; }
  // The carried text; for Located the context, for Authoring the authoring error's text.
  const std::string& text() const { return text_; }
  // The wrapped cause of a Located error; null for every other kind.
  const KicadImportError* cause() const { return cause_.get(); }

  // The display text: "KiCad source read failed: {text}", "unsupported native KiCad mapping:
  // {text}", "invalid native KiCad input: {text}", "PCB import report construction failed:
  // {text}", the authoring error's text, or "{context}: {cause}".
  std::string to_string() const;

  // Walks through Located wrappers to the innermost error; its text when that is an unsupported
  // mapping, nothing for every other kind.
  std::optional<std::string> unsupported_mapping_reason() const;
  std::optional<std::string> unsupported_message() const { return unsupported_mapping_reason(); }

 private:
  KicadImportError(Kind kind, std::string text,
                   std::shared_ptr<const KicadImportError> cause = nullptr)
      : kind_(kind), text_(std::move(text)), cause_(std::move(cause)) {}

  Kind kind_;
  std::string text_;
  std::shared_ptr<const KicadImportError> cause_;
};

template <class T>
using ImportResult = std::expected<T, KicadImportError>;

// How texts appear inside import messages: a name in double quotes with backslash escapes, and an
// optional one as Some("...") or None.
std::string debug_quoted(std::string_view text);
std::string debug_optional(const std::optional<std::string>& text);
using ImportStatus = std::expected<void, KicadImportError>;

}  // namespace kicad_import
