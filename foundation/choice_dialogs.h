#pragma once
// The two choice dialogs every part of the program asks its several-answer
// questions with, behind the message-box seam: "Select" (check boxes) and
// "Choices" (radio buttons).
#include <string>
#include <vector>

namespace kv {

// Shows the Select dialog with one check box per caption. Letter i belongs to
// caption i; an upper-case letter starts checked. OK gives the letters with
// each checked one in upper case and each unchecked one in lower case; Cancel
// gives "". A letter count different from the caption count is reported and
// gives "" without a dialog.
std::string SelectChecks(const std::string& message, const std::string& letters,
                         const std::vector<std::string>& captions);
// The same, centred on the screen instead of where it was last closed.
std::string SelectChecksAtDefault(const std::string& message, const std::string& letters,
                                  const std::vector<std::string>& captions);

// Shows the Choices dialog with one radio button per caption, the first one
// selected, and gives the key of the chosen one; "" when cancelled. Lists of
// different lengths are reported and give "".
std::string SelectChoice(const std::string& message, const std::vector<std::string>& keys,
                         const std::vector<std::string>& captions);
std::string SelectChoiceAtDefault(const std::string& message, const std::vector<std::string>& keys,
                                  const std::vector<std::string>& captions);

// How a template that is being deleted leaves the elements that use it.
enum class TTemplateRemoval { Impose, Detach, Cancel };
// "How to eliminate the template?": I imposes, D detaches; a cancelled
// question is its own answer, so the caller can stop before it changes
// anything.
TTemplateRemoval AskImposeTemplate();

}  // namespace kv
