#include "data_models/model_ops/pcb/authoring/authoring_error.hpp"

#include <utility>

namespace pcb::authoring {

namespace {

using Kind = BoardAuthoringError::Kind;

// The two pieces around the identity of the kinds that name one.
struct IdPieces {
  std::string_view before;
  std::string_view after;
};

IdPieces id_pieces(Kind kind) {
  switch (kind) {
    case Kind::LayerNotRegistered:
      return {"layer ", " is not registered in this construction"};
    case Kind::FootprintNotRegistered:
      return {"footprint ", " is not registered on this board"};
    case Kind::PadNotInFootprint:
      return {"pad ", " is not in the selected footprint"};
    case Kind::PadNotRegistered:
      return {"pad ", " is not registered on this board"};
    case Kind::ComponentNotRegistered:
      return {"component ", " is not registered on this board"};
    case Kind::NetNotRegistered:
      return {"net ", " is not registered on this board"};
    case Kind::LayerNotCopper:
      return {"layer ", " is not a copper layer on this board"};
    case Kind::PadAssignedTwice:
      return {"pad ", " has more than one assignment"};
    case Kind::PadAlreadyRegistered:
      return {"pad ", " is already registered"};
    case Kind::FootprintAlreadyRegistered:
      return {"footprint ", " is already registered"};
    case Kind::GovernedIdentityChanged:
      return {"replacement must preserve governed identity ", ""};
    case Kind::ComponentStillReferenced:
      return {"component ", " is still referenced by board-owned pads"};
    case Kind::FootprintStillReferenced:
      return {"footprint ", " is still referenced by board components"};
    case Kind::SourceEvidenceRequiresAdapter:
      return {"object ", " carries source evidence and requires a source-aware edit adapter"};
    default:
      return {};
  }
}

}  // namespace

BoardAuthoringError BoardAuthoringError::message(std::string text) {
  return BoardAuthoringError(Kind::Message, std::move(text), std::nullopt);
}

BoardAuthoringError BoardAuthoringError::refused(std::string_view text) {
  return BoardAuthoringError(Kind::Refused, std::string(text), std::nullopt);
}

BoardAuthoringError BoardAuthoringError::unstable_identity(std::string_view text) {
  return BoardAuthoringError(Kind::UnstableIdentity, std::string(text), std::nullopt);
}

BoardAuthoringError BoardAuthoringError::invalid_geometry(std::string_view text) {
  return BoardAuthoringError(Kind::InvalidGeometry, std::string(text), std::nullopt);
}

BoardAuthoringError BoardAuthoringError::non_finite_rotation() {
  return BoardAuthoringError(Kind::NonFiniteRotation, "rotation must be finite", std::nullopt);
}

BoardAuthoringError BoardAuthoringError::about(Kind kind, const UuidV7& id) {
  return BoardAuthoringError(kind, std::string(), id);
}

std::string BoardAuthoringError::to_string() const {
  if (!id_) return text_;
  const IdPieces pieces = id_pieces(kind_);
  std::string text(pieces.before);
  text += id_->format_lower_hyphenated();
  text += pieces.after;
  return text;
}

}  // namespace pcb::authoring
