#pragma once
// Recording stand-ins for the combo services and the element window, for
// tests of the shared combos.
#include <string>
#include <vector>

#include "foundation/combo_helpers.h"
#include "foundation/element_window_services.h"

namespace kv::testing {

// Categories 1 "Biology", 2 "Botany", 3 "Chemistry" (3 is deleted); one
// tasklist per category number.
class TRecordingComboServices final : public IComboServices {
 public:
  TRecordingComboServices() : guard_(ComboServicesSeam, this) {}
  void SetCurrentTasklist(int32_t& id) override { log.push_back("tasklist " + std::to_string(tasklist = id)); }
  void ApplyCurrentTasklist() override { log.push_back("apply tasklist"); }
  std::string CurrentTasklistName() override { return "List " + std::to_string(tasklist); }
  void SelectCategory(int32_t& id) override {
    if (id == 3) id = 0;
    log.push_back("category " + std::to_string(category = id));
  }
  void ApplyCurrentCategory() override { log.push_back("apply category"); }
  std::string CurrentCategoryName() override {
    static const char* names[] = {"", "Biology", "Botany", "Chemistry"};
    return names[category];
  }
  void SetElementCategory(int32_t id) override { log.push_back("element category " + std::to_string(id)); }
  void SetElementTemplate(int32_t id) override { log.push_back("element template " + std::to_string(id)); }
  void LoadSelectedSchedule() override { log.push_back("schedule"); }
  void SetTaskSelectorTexts(const std::string& text) override { log.push_back("task texts " + text); }
  void FocusAfterExit(TComboRole) override { log.push_back("focus"); }

  std::vector<std::string> log;
  int32_t tasklist = 0, category = 0;

 private:
  TSeamGuard<IComboServices> guard_;
};

// Counts how often the element window was brought forward and focused.
class TCountingElementWindow final : public TNoElementWindow {
 public:
  TCountingElementWindow() : guard_(ElementWindowSeam, this) {}
  void ShowElementWindow() override { ++shown; }
  void SetDefaultFocus() override { ++focused; }
  int shown = 0, focused = 0;

 private:
  TSeamGuard<IElementWindowServices> guard_;
};

}  // namespace kv::testing
