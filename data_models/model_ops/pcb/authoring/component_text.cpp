#include "data_models/model_ops/pcb/authoring/component_text.hpp"

#include <utility>

#include "base/unicode_space.hpp"
#include "data_models/model_ops/pcb/authoring/batches.hpp"
#include "data_models/model_ops/pcb/authoring/board_items.hpp"
#include "data_models/model_ops/pcb/authoring/text_receipt.hpp"
#include "data_models/model_ops/pcb/authoring/uuid_allocator.hpp"

namespace pcb::text_binding {

namespace {

std::unexpected<authoring::BoardAuthoringError> refused(std::string_view text) {
  return std::unexpected(authoring::BoardAuthoringError::refused(text));
}

authoring::AuthoringResult<std::string> field(const std::optional<std::string>& value) {
  if (!value) return refused("component text realization field is absent");
  return *value;
}

authoring::AuthoringResult<std::string> parameter_text(const ComponentTextContext& component,
                                                       std::string_view key) {
  const PcbParameter* found = nullptr;
  for (const PcbParameter& parameter : component.parameters) {
    if (parameter.key != key) continue;
    if (found) return refused("component text realization parameter is ambiguous");
    found = &parameter;
  }
  if (!found) return refused("component text realization parameter is absent");
  const base::JsonValue& value = found->value;
  if (const bool* flag = value.if_bool()) return std::string(*flag ? "true" : "false");
  if (value.is_number()) return std::string(value.number_text());
  if (const std::string* text = value.if_string()) return *text;
  return refused("component text realization parameter is not scalar text");
}

}  // namespace

SourceAlias classify_source_alias(const PcbSourceSpecialBinding& binding) {
  if (binding.source_system != "kicad") return SourceAlias::Unknown;
  if (binding.expression == "%R" || binding.expression == "${REFERENCE}") {
    return SourceAlias::Reference;
  }
  if (binding.expression == "%V" || binding.expression == "${VALUE}") return SourceAlias::Value;
  return SourceAlias::Unknown;
}

authoring::AuthoringResult<std::string> local_binding_value(const ComponentTextContext& component,
                                                            const PcbTextBinding& binding) {
  if (const auto* local = std::get_if<PcbLocalFieldBinding>(&binding)) {
    switch (local->field) {
      case PcbLocalFieldKind::designator:
        return field(component.refdes);
      case PcbLocalFieldKind::comment:
        return field(component.description);
      case PcbLocalFieldKind::value:
        return field(component.value);
    }
  }
  if (const auto* parameter = std::get_if<PcbLocalParameterBinding>(&binding)) {
    return parameter_text(component, parameter->parameter_key);
  }
  return refused("component text realization requires a local field or parameter binding");
}

authoring::AuthoringResult<std::string> effective_component_text(
    const ComponentTextContext& component, const PcbTextBinding& binding) {
  const auto* source = std::get_if<PcbSourceSpecialBinding>(&binding);
  if (!source) return local_binding_value(component, binding);
  const SourceAlias alias = classify_source_alias(*source);
  const std::optional<std::string>* value = nullptr;
  if (alias == SourceAlias::Reference) value = &component.refdes;
  if (alias == SourceAlias::Value) value = &component.value;
  if (!value || !*value) {
    return refused("component source text requires a known whole-field alias and present value");
  }
  return **value;
}

}  // namespace pcb::text_binding

namespace pcb::authoring {

namespace {

std::unexpected<BoardAuthoringError> refused(std::string_view text) {
  return std::unexpected(BoardAuthoringError::refused(text));
}

}  // namespace

AuthoringResult<PcbLocalRealization> realize_component_text(
    const text_binding::ComponentTextContext& component, const PcbLocalText& text,
    std::span<const PcbEmbeddedFile> board_files, std::span<const PcbEmbeddedFile> footprint_files,
    TextRealizationRequest input, UuidV7Allocator& allocator) {
  if (!input.presented_text) return refused("component text realization requires presented_text");
  auto effective = text_binding::effective_component_text(component, text.binding);
  if (!effective) return std::unexpected(std::move(effective).error());
  if (*effective != *input.presented_text) {
    return refused("component text realization does not match the effective occurrence value");
  }
  if (base::is_blank(input.gen_key))
    return refused("text realization requires a generator identity");
  auto fragments = validate_text_fragments(std::move(input.fragments), text.style.text_composite);
  if (!fragments) return std::unexpected(std::move(fragments).error());
  auto font = resolve_embedded_font_uri(text.style, board_files, footprint_files);
  if (!font) return std::unexpected(std::move(font).error());

  text_receipt::TextRealizationInputs inputs{.binding = &text.binding,
                                             .presented_text = *input.presented_text,
                                             .layout = &text.layout,
                                             .style = &text.style,
                                             .owner_placement = &text.placement,
                                             .coordinate_frame = "footprint",
                                             .generator_key = input.gen_key,
                                             .generator_version = input.generator_version,
                                             .exact_embedded_resource_digest = *font,
                                             .layer = text.layer_key.text(),
                                             .occurrence_scoped = true};
  auto fingerprint = PcbRealizationInputFingerprint::check_pattern(
      text_receipt::build_text_realization_input(inputs));
  if (!fingerprint)
    authoring_invariant_failure("SHA-256 receipt has the generated carrier spelling");
  const bool copper = is_copper_layer_key(text.layer_key.text());
  const UuidV7 id = allocator.next();
  std::vector<PcbLocalRealizationFragment> geom =
      collect_component_text_fragments(allocator, std::move(*fragments), text.layer_key, copper);
  return PcbLocalRealization{.gen_key = std::move(input.gen_key),
                             .generator_version = std::move(input.generator_version),
                             .geom = std::move(geom),
                             .id = id,
                             .input_fingerprint = std::move(*fingerprint),
                             .input_refs = std::vector<UuidV7>{text.id},
                             .metadata = std::move(input.metadata),
                             .native_ctx = std::move(input.native_ctx),
                             .passthrough = std::move(input.passthrough),
                             .presented_text = std::move(input.presented_text)};
}

AuthoringStatus add_component_text_realization(PcbBoardBuilder& board, const UuidV7& component,
                                               const UuidV7& text, TextRealizationRequest input) {
  const std::optional<std::size_t> position = board.component_position(component);
  if (!position) {
    return std::unexpected(
        BoardAuthoringError::about(BoardAuthoringError::Kind::ComponentNotRegistered, component));
  }
  const PcbComponent& record = (*board.board.components)[*position];
  if (!record.footprint_ref) {
    return refused("component text realization requires a reusable footprint");
  }
  const std::optional<std::size_t> footprint = board.footprint_position(*record.footprint_ref);
  if (!footprint) {
    return std::unexpected(BoardAuthoringError::about(
        BoardAuthoringError::Kind::FootprintNotRegistered, *record.footprint_ref));
  }
  const PcbFootprintDefinition& definition = (*board.board.footprints)[*footprint];
  const PcbLocalText* owner = nullptr;
  if (definition.text) {
    for (const PcbLocalText& candidate : *definition.text) {
      if (candidate.id == text) owner = &candidate;
    }
  }
  if (!owner) return refused("component text realization owner does not resolve in its footprint");
  if (record.occurrence_realizations) {
    for (const PcbLocalRealization& existing : *record.occurrence_realizations) {
      if (existing.gen_key != input.gen_key || !existing.input_refs) continue;
      for (const UuidV7& ref : *existing.input_refs) {
        if (ref == text)
          return refused("component text already has a realization from this generator");
      }
    }
  }
  const text_binding::ComponentTextContext context{
      .id = record.id,
      .refdes = record.refdes,
      .value = record.value,
      .description = record.description,
      .parameters = record.parameters ? std::span<const PcbParameter>(*record.parameters)
                                      : std::span<const PcbParameter>()};
  const std::span<const PcbEmbeddedFile> board_files =
      board.board.embedded_files ? std::span<const PcbEmbeddedFile>(*board.board.embedded_files)
                                 : std::span<const PcbEmbeddedFile>();
  const std::span<const PcbEmbeddedFile> footprint_files =
      definition.embedded_files ? std::span<const PcbEmbeddedFile>(*definition.embedded_files)
                                : std::span<const PcbEmbeddedFile>();
  auto realization = realize_component_text(context, *owner, board_files, footprint_files,
                                            std::move(input), board.allocator());
  if (!realization) return std::unexpected(std::move(realization).error());
  PcbComponent& target = (*board.board.components)[*position];
  if (!target.occurrence_realizations) target.occurrence_realizations.emplace();
  target.occurrence_realizations->push_back(std::move(*realization));
  return {};
}

}  // namespace pcb::authoring
