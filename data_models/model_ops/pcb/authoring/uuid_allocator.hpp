#pragma once

#include <functional>

#include "base/uuid_v7.hpp"

namespace pcb::authoring {

// The identity allocator of one import. Every context of the import holds a reference to the same
// allocator; an allocation takes it exclusively for its duration, so a nested use (a programming
// fault) is caught. Identities come from the process-wide version-7 generator unless a source is
// given (a scratch context hands out one fixed identity).
class UuidV7Allocator {
 public:
  using Source = std::function<base::UuidV7()>;

  UuidV7Allocator();
  explicit UuidV7Allocator(Source source);
  UuidV7Allocator(const UuidV7Allocator&) = delete;
  UuidV7Allocator& operator=(const UuidV7Allocator&) = delete;

  // One new identity, checked for version 7 and the RFC variant; anything else stops the program
  // with "UUID allocator returns version seven".
  base::UuidV7 next();

 private:
  Source source_;
  bool borrowed_ = false;
};

inline base::UuidV7 next_uuid_v7(UuidV7Allocator& allocator) { return allocator.next(); }

// Stops the program for a broken invariant of board authoring, naming it on standard error.
[[noreturn]] void authoring_invariant_failure(const char* what);

}  // namespace pcb::authoring
