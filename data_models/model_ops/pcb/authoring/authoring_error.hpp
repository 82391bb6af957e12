#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data_models/data_models/pcb/contracts/pcb_carriers.hpp"

namespace pcb::authoring {

// The refusal of a board-authoring operation. Its text is what a caller shows; a caller that wraps
// it (the KiCad import error) shows that text unchanged.
class BoardAuthoringError {
 public:
  enum class Kind : std::uint8_t {
    Message,                        // an owned text
    Refused,                        // the plain refusal of a request
    UnstableIdentity,               // no stable identity; a cache registrar declines the item
    LayerNotRegistered,             // id
    InvalidGeometry,                // the refusal of a shape or dimension
    NonFiniteRotation,              // nothing
    FootprintNotRegistered,         // id
    PadNotInFootprint,              // id
    PadNotRegistered,               // id
    ComponentNotRegistered,         // id
    NetNotRegistered,               // id
    LayerNotCopper,                 // id
    PadAssignedTwice,               // id
    PadAlreadyRegistered,           // id
    FootprintAlreadyRegistered,     // id
    GovernedIdentityChanged,        // id
    ComponentStillReferenced,       // id
    FootprintStillReferenced,       // id
    SourceEvidenceRequiresAdapter,  // id
  };

  static BoardAuthoringError message(std::string text);
  static BoardAuthoringError refused(std::string_view text);
  static BoardAuthoringError unstable_identity(std::string_view text);
  static BoardAuthoringError invalid_geometry(std::string_view text);
  static BoardAuthoringError non_finite_rotation();
  // One of the kinds that name an identity.
  static BoardAuthoringError about(Kind kind, const UuidV7& id);

  Kind kind() const { return kind_; }
  const std::optional<UuidV7>& id() const { return id_; }

  // The display text; an identity is written as 36 lower-case hexadecimal characters with hyphens.
  std::string to_string() const;

  friend bool operator==(const BoardAuthoringError&, const BoardAuthoringError&) = default;

 private:
  BoardAuthoringError(Kind kind, std::string text, std::optional<UuidV7> id)
      : kind_(kind), text_(std::move(text)), id_(id) {}

  Kind kind_;
  std::string text_;
  std::optional<UuidV7> id_;
};

// The error of every authoring operation, by the name the construction and net Parts use.
using PcbAuthoringError = BoardAuthoringError;

template <class T>
using AuthoringResult = std::expected<T, BoardAuthoringError>;
using AuthoringStatus = std::expected<void, BoardAuthoringError>;

}  // namespace pcb::authoring
