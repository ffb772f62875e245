#pragma once
// The "Display At" dialog's check boxes and the set they give: the bits of
// the editing and dragging modes always stay set (those boxes are checked
// and disabled); each of the other six boxes stands for the bit of its mode.
#include <array>
#include <cstdint>

#include "collection/component_data.h"

namespace kv {

struct TDisplayAtBox {
  const char* Caption;
  const char* Name;
  uint8_t Bit;  // TElementMode
};

inline constexpr std::array<TDisplayAtBox, 6> DisplayAtBoxes{{
    {"At &browsing", "Browsing", emPresentation},
    {"On first question", "FirstQuestion", emFirstQuestion},
    {"On first answer", "FirstAnswer", emFirstAnswer},
    {"On &question", "Question", emQuestion},
    {"On &answer", "Answer", emAnswer},
    {"After &grading", "AfterGrading", emAfterGrading},
}};

inline bool DisplayAtBoxChecked(TDisplayAt set, const TDisplayAtBox& box) { return (set >> box.Bit) & 1; }

// 255 with the bit of every unchecked box cleared.
inline TDisplayAt DisplayAtFromBoxes(const std::array<bool, DisplayAtBoxes.size()>& checked) {
  TDisplayAt set = 0xFF;
  for (size_t i = 0; i < DisplayAtBoxes.size(); ++i)
    if (!checked[i]) set = static_cast<TDisplayAt>(set & ~(1u << DisplayAtBoxes[i].Bit));
  return set;
}

}  // namespace kv
