#include "cad/kicad_tobble/kicad-tobble-core/src/board_plotter_ir/text_justify.hpp"

namespace kicad {

TextJustify parse_justify_words(const std::vector<std::string>& words) {
  TextJustify justify;
  for (const auto& word : words) {
    if (word == "left") {
      justify.horizontal = 0;
    } else if (word == "center") {
      justify.horizontal = 1;
    } else if (word == "right") {
      justify.horizontal = 2;
    } else if (word == "top") {
      justify.vertical = 0;
    } else if (word == "bottom") {
      justify.vertical = 2;
    }
  }
  return justify;
}

}  // namespace kicad
