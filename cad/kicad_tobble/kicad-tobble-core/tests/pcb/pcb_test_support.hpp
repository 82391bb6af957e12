#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cad/kicad_tobble/kicad-tobble-core/pcb/cursor.hpp"
#include "cad/kicad_tobble/kicad-tobble-core/sexpr/projection.hpp"

namespace kicad::pcb_file::testing {

// The whole text as one depth-0 form, as the root projection would hand it on.
inline ProjectedForm whole_form(std::string_view source) {
  sexpr::FormSelector selector;
  selector.min_depth = 0;
  selector.max_depth = 0;
  auto forms = sexpr::project_forms(source, selector, {kNoBound, 512, kNoBound, 1 << 20});
  EXPECT_TRUE(forms.has_value()) << (forms ? "" : forms.error().to_string());
  return forms->front();
}

inline Forms children_of(std::string_view source, const ProjectedForm& form) {
  auto children = project_child_forms(source, form, kNoBound, PcbReadLimits{});
  EXPECT_TRUE(children.has_value()) << (children ? "" : children.error().to_string());
  return *children;
}

template <class T>
std::string error_text(const Read<T>& read) {
  return read ? std::string("<no error>") : read.error().message;
}

}  // namespace kicad::pcb_file::testing
