#pragma once
// The script editor's rules: the script member it edits, how many
// components use it, and saving either into that shared member or into a
// clone of it, so that changing a script several components use is global
// only when the user wants it. The window (ui/script_editor.h) stays thin.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/message_box.h"

namespace kv {

class TDatabase;
class TObjectRegistry;

// A command template of the editor's pop-up menu.
struct TScriptTemplate {
  const char* Group;     // the submenu ("" for an item of the menu itself)
  const char* Caption;
  const char* Shortcut;  // nullptr: none
  const char* Text;      // inserted at the caret
};
std::span<const TScriptTemplate> ScriptTemplates();

class TScriptEditing {
 public:
  TScriptEditing(TDatabase& db, int32_t member);

  // The member's script ("" when its file is missing); reads its users.
  std::string Load();
  int32_t Member() const { return member_; }
  int32_t Users() const { return users_; }
  bool CloneEnabled() const { return users_ > 1; }

  // Yes (global), No (a clone) or Cancel; Yes without asking for a script
  // of one user.
  TModalResult AskGlobalChange();
  // The lines into the member, or into a new clone when the user does not
  // want a changed script to be global; false when nothing was saved.
  bool Save(const std::vector<std::string>& lines, bool changed);
  // The lines as a clone that the editor edits from then on.
  bool Clone(const std::vector<std::string>& lines);

 private:
  TDatabase& db_;
  int32_t member_;
  int32_t users_ = 0;
  TObjectRegistry& Registry();
};

}  // namespace kv
