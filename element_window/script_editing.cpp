/*
 * Loads and stores the text of one member of the script registry and supplies the command
 * templates for writing scripts. Load reads the member's file and notes in users_ how many
 * components use it. Save relies on that number to ask whether a changed script should change for
 * all of them, so Load comes first. Clone stores a separate member without asking.
 */
#include "element_window/script_editing.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"
#include "registries/object_registry.h"

namespace kv {

namespace {

// Each entry gives its group, its caption, a shortcut or null, and the text with placeholders in
// angle brackets. No shortcut occurs twice, and a new entry should keep it so.
constexpr TScriptTemplate kTemplates[] = {
    {"&Execute", "&Element", "Ctrl+E", "ELEMENT <Number>"},
    {"&Execute", "&Goto", "Ctrl+G", "GOTO <Label>|<Line>"},
    {"&Execute", "&Label", nullptr, "LABEL <Name>"},
    {"&Execute", "&Message", nullptr, "MESSAGE <Text>"},
    {"&Internet", "&MailTo", nullptr, "MAILTO <Address> <Subject> <Text> <Name>"},
    {"&Internet", "&URL", nullptr, "URL http://<address>"},
    {"&Learn", "Dismiss", nullptr, "DISMISS"},
    {"&Learn", "&Learn", "Ctrl+L", "LEARN"},
    {"&Playing", "Frame", nullptr, "FRAME <Component>|BACKGROUND <Image registry member>"},
    {"&Playing", "&Play", "Ctrl+P", "PLAY <Component> <Registry member>"},
    {"&Playing", "&Start", "Ctrl+T", "START <Component>"},
    {"&Playing", "Stop", nullptr, "STOP"},
    {"&Playing", "&UPlay", nullptr, "UPLAY <Component>"},
    {"&Playing", "&Wait", "Ctrl+W", "WAIT <Ms>"},
    {"&Playing", "Wait&Frame", nullptr, "WAITFRAME <Component> <Frame>"},
    {"&Showing", "&Display", "Ctrl+D", "DISPLAY <Component> <Image registry member>"},
    {"&Showing", "&Font", "Ctrl+F", "FONT <Component> <Font registry member>"},
    {"&Showing", "&Hide", "Ctrl+H", "HIDE <Component>"},
    {"&Showing", "&Move", nullptr, "MOVE <Component> <X> <Y>"},
    {"&Showing", "&Show", "Ctrl+S", "SHOW <Component>"},
    {"&Showing", "&TextOut", "Ctrl+X", "TEXTOUT <Component> '<Text>'"},
    {"&Showing", "Toggle", nullptr, "TOGGLE <Component>"},
    {"&Showing", "&Translate", nullptr, "TRANSLATE <Component>"},
    {"Kelvandor", "&Level", nullptr, "LEVEL Beginner|Basic|Middle|Professional"},
    {"Kelvandor", "&Mode", nullptr, "MODE READ|LEARN|FULL"},
    {"Kelvandor", "&Navigation", nullptr, "NAVIGATION ON|OFF"},
    {"Kelvandor", "Status", nullptr, "STATUS ON|OFF"},
    {"Kelvandor", "Tips", nullptr, "TIPS"},
    {"&Tests", "&DragMatch (multiple)", nullptr, "DRAGMATCH [<Label List>] [<Image list>]"},
    {"&Tests", "DragMatch (&single)", nullptr, "DRAGMATCH <Component> [<Label List>] [<Rectangle List>]"},
    {"&Tests", "DragText&Mode", nullptr, "DRAGTEXTMODE OPAQUE|TRANSPARENT"},
    {"&Tests", "&HitTest", nullptr, "HITTEST <Component> [<list of points: (x1,y1)(x2,y2), etc.>]"},
    {"&Tests", "&WaitGrade", nullptr, "WAITGRADE"},
    {"", "Comment", nullptr, " ;<Comment>"},
};

}  // namespace

// The table is static, so the span stays valid as long as the program runs.
std::span<const TScriptTemplate> ScriptTemplates() { return kTemplates; }

TScriptEditing::TScriptEditing(TDatabase& db, int32_t member) : db_(db), member_(member) {}

TObjectRegistry& TScriptEditing::Registry() {
  // The cast gives null both for a missing registry and for one of another class. Load turns the
  // exception into a message; Save and Clone pass it on to their caller.
  auto* scripts = dynamic_cast<TObjectRegistry*>(db_.GetRegistry(rkScript));
  if (!scripts) throw std::runtime_error("The collection has no script registry");
  return *scripts;
}

std::string TScriptEditing::Load() {
  // Stays 0 on each early return, so that after a failed load AskGlobalChange has no other users
  // to ask about.
  users_ = 0;
  try {
    TObjectRegistry& scripts = Registry();
    std::string file;
    TMemberFileStatus status = mfsNone;
    int32_t p = member_;
    scripts.GetMemberFile(p, 0, file, false, status);
    // A member without a file is an empty script, not an error, and gives no message.
    if (status != mfsPresent) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + file);
    std::ostringstream text;
    text << in.rdbuf();
    users_ = scripts.GetUseCount(member_);
    return text.str();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load the script", e);
    return {};
  }
}

TModalResult TScriptEditing::AskGlobalChange() {
  // With one user or none there is nobody else to affect, and the answer is yes without a
  // question. With three users the text speaks of 2 other components.
  if (users_ < 2) return mrYes;
  const int32_t others = users_ - 1;
  return AskYesNoCancel("Warning! This script is used by " + std::to_string(others) +
                        (users_ == 2 ? " another component" : " other components") +
                        "\r\nDo you want the changes to be global?");
}

bool TScriptEditing::Save(const std::vector<std::string>& lines, bool changed) {
  bool clone = false;
  if (changed) {
    const TModalResult answer = AskGlobalChange();
    // Cancelling returns before anything is written. Yes changes the shared member, No stores the
    // lines as a clone; an unchanged script is saved without the question.
    if (answer != mrYes && answer != mrNo) return false;
    clone = answer == mrNo;
  }
  TObjectRegistry& scripts = Registry();
  const bool saved = scripts.SaveScript(lines, member_, clone);
  // Read anew whether or not saving succeeded, so the next question rests on the present number.
  users_ = scripts.GetUseCount(member_);
  return saved;
}

bool TScriptEditing::Clone(const std::vector<std::string>& lines) {
  if (!Registry().SaveScript(lines, member_, true)) return false;
  // The clone belongs to this component alone, so the next Save asks nothing. After a failure the
  // old count stays.
  users_ = 1;
  return true;
}

}  // namespace kv
