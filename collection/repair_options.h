#pragma once
// The Repair Options dialog's state and rules, without a widget: the eight
// check boxes of the repair's options, their presets by mode, and what the
// "&Rebuild registries" and "&Detailed" clicks and OK do. The Qt dialog is a
// view of it behind RepairOptionsDialogSeam.
#include <array>
#include <cstdint>
#include <string>

#include "collection/repair_database.h"
#include "foundation/seam.h"

namespace kv {

// The boxes, top to bottom.
enum class TRepairBox : uint8_t {
  BasicCheckup,
  RebuildRegistries,
  VerifyTasklists,
  VerifyFilespace,
  RebuildLexicon,
  VerifyTranslation,
  VerifyRepHistory,
  MakeBackup,
};
inline constexpr int RepairBoxCount = 8;

struct TRepairBoxRow {
  TRepairBox Box;
  const char* Name;  // the control's name
  const char* Caption;
  const char* Hint;
};
extern const std::array<TRepairBoxRow, RepairBoxCount> RepairBoxRows;

class TRepairOptionsForm {
 public:
  // The state of the collection the dialog is shown for.
  struct TContext {
    bool HasTranslation = false;  // the collection has a translation registry
    bool OlderStructure = false;  // it still counts as older: no Cancel
  };
  // Presets the options for the mode (1 after the upgrade of an older
  // structure) and the boxes from them, as the dialog shows them.
  TRepairOptionsForm(int mode, const TContext& context);

  bool Checked(TRepairBox box) const { return checked_[Index(box)]; }
  bool Enabled(TRepairBox box) const { return enabled_[Index(box)]; }
  bool CancelEnabled() const { return cancelEnabled_; }

  // A click on a box: it toggles, with what the click implies.
  void Toggle(TRepairBox box);
  // "&Detailed": the basic, registry, tasklist and filespace checks.
  void CheckAll();
  // OK: the boxes become the options.
  void Ok() const;

 private:
  static size_t Index(TRepairBox box) { return static_cast<size_t>(box); }
  void Set(TRepairBox box, bool on) { checked_[Index(box)] = on; }
  std::array<bool, RepairBoxCount> checked_{};
  std::array<bool, RepairBoxCount> enabled_{};
  bool cancelEnabled_ = true;
  bool hasTranslation_ = false;
};

class IRepairOptionsDialog {
 public:
  virtual ~IRepairOptionsDialog() = default;
  // Shows the form modally; true for OK (form.Ok() was called).
  virtual bool Execute(TRepairOptionsForm& form) = 0;
};

// Without an installed dialog (a headless run) the dialog is cancelled.
extern TSeam<IRepairOptionsDialog> RepairOptionsDialogSeam;

// Presets the options for the mode, shows the dialog for the open
// collection and returns true when it ended with OK.
bool ShowRepairOptions(int mode);

}  // namespace kv
