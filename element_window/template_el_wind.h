#pragma once
// The element window over a member of the template registry instead of an
// element: the registry window's preview of a template. Its ElementNo stays
// 0; it types and saves the template member.
#include "element_window/el_wind.h"

namespace kv {

class TTemplateElWind final : public TElWind {
 public:
  using TElWind::TElWind;
  // Stores the edits of the template shown, then lets go of its components.
  ~TTemplateElWind() override;

  int32_t TemplateMember = 0;  // 0 = none

  // Stores the template shown so far, then shows member in browsing mode.
  void ShowTemplate(int32_t member);
  // The template's element type (the member's format byte).
  uint8_t GetElementType() override;
  // Stores the components as the member's template data when they changed;
  // only with full access, as every writer of the collection.
  void SaveComponents() override;
  // Writes the member's format byte; never an element record.
  void SetElementType(uint8_t type, bool ask) override;
  bool ShowsTemplate() const override { return TemplateMember > 0; }
};

}  // namespace kv
