#include "data_models/model_ops/pcb/authoring/uuid_allocator.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pcb::authoring {

UuidV7Allocator::UuidV7Allocator() : source_(&base::generate_uuid_v7) {}

UuidV7Allocator::UuidV7Allocator(Source source) : source_(std::move(source)) {}

base::UuidV7 UuidV7Allocator::next() {
  if (borrowed_) authoring_invariant_failure("UUID allocator is already borrowed");
  borrowed_ = true;
  const base::UuidV7 id = source_();
  borrowed_ = false;
  if (!base::has_uuid_v7_layout(id))
    authoring_invariant_failure("UUID allocator returns version seven");
  return id;
}

void authoring_invariant_failure(const char* what) {
  std::fprintf(stderr, "tarn: internal error: %s\n", what);
  std::abort();
}

}  // namespace pcb::authoring
