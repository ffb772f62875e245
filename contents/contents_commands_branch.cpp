// The knowledge tree's commands on the selected branch (postponing,
// spreading by mercy rescheduling, topic advancement, subsets, the random
// test, templates chosen in their registry) and on the selected element
// through the element window.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/element_state.h"
#include "contents/branch_operations.h"
#include "contents/contents.h"
#include "contents/random_tests.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/queue.h"
#include "foundation/text_utils.h"
#include "platform/message_paths.h"
#include "scheduling/postpone_settings.h"
#include "scheduling/topic_advancement.h"

namespace kv {

void TContents::PostponeBranch(bool dilute) {
  const int32_t element = GetSelectedElement();
  if (element == 0 || view_ == nullptr) return;
  TPostponeData data;
  LoadPostponeSettings(data, element, "Default");
  data.Scope = psBranch;
  data.Dilute = dilute;
  view_->ShowPostponeDialog(data);
}

void TContents::CollectBranch(int32_t top, TQueue& branch) {
  // The top node comes last, after its descendants in tree order.
  CollectBranchSet(db_, top, TBranchOptions{}, branch);
}

void TContents::SpreadBranch() {
  const int32_t top = GetSelectedElement();
  if (top == 0 || view_ == nullptr) return;
  try {
    if (AskYesNo("Do you want to reschedule all descendants of \"" + db_.GetTitleText(top) + "\"") != mrYes) return;
    UnrestoreNode(top);
    TQueue branch("", false);
    CollectBranch(top, branch);
    std::vector<int32_t> elements;
    elements.reserve(static_cast<size_t>(branch.Count()));
    for (int32_t i = 1; i <= branch.Count(); ++i) elements.push_back(branch.GetItem(i));
    view_->ShowMercy(elements);
    MakeVisible(top, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot perform operation on a branch", e);
  }
}

void TContents::AdvanceTopics() {
  const int32_t top = GetSelectedElement();
  if (top == 0 || db_.IsReadOnly()) return;
  int32_t range = 0;
  if (!AskIntervalRange(range)) return;
  // The advancement reads its set from advance.sub: the branch goes there
  // first, so that what advances is what the user selected, not the set a
  // browser left behind.
  if (SaveBranchFile(top, "advance.sub").empty()) return;
  AdvanceTopicReview(db_, range);
}

std::string TContents::SaveBranchFile(int32_t top, const char* name) {
  std::string folder;
  if (!db_.GetSubsetsFolder(folder)) return {};
  const std::string file = (std::filesystem::path(folder) / name).string();
  try {
    TQueue branch("", false);
    CollectBranch(top, branch);
    if (!branch.SaveToFile(file)) return {};
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save node subset to " + file, e);
    return {};
  }
  return file;
}

int32_t TContents::SaveBranchSubset(const std::string& file, bool childrenOnly, bool includeTop) {
  try {
    const int32_t top = GetSelectedElement();
    if (top == 0) return -1;
    TQueue branch("", false);
    CollectBranchSet(db_, top, TBranchOptions{includeTop, !childrenOnly}, branch);
    if (!branch.SaveToFile(file)) return -1;  // said there, with the cause
    return branch.Count();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save node subset to " + file, e);
    return -1;
  }
}

std::string TContents::LastBranchFile() {
  std::string folder;
  if (!db_.GetSubsetsFolder(folder)) return {};
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return (std::filesystem::path(folder) / "last_branch.sub").string();
}

std::string TContents::SaveBranchToLastBranchFile(bool childrenOnly, bool includeTop) {
  if (GetSelectedElement() == 0) return {};
  const std::string file = LastBranchFile();
  if (file.empty() || SaveBranchSubset(file, childrenOnly, includeTop) < 0) return {};
  return file;
}

bool TContents::RefuseChildless(int32_t top, const char* what) {
  if (db_.HasChildren(top)) return false;
  // Neither its branch nor its children hold an element.
  ShowInformation(std::string("The selected element has no children\r\nSelect an element with children to ") + what);
  return true;
}

void TContents::BrowseBranch(bool childrenOnly) {
  const int32_t top = GetSelectedElement();
  if (top == 0 || view_ == nullptr || RefuseChildless(top, "browse them")) return;
  try {
    const std::string file = SaveBranchToLastBranchFile(childrenOnly, false);
    if (!file.empty()) view_->BrowseSubsetFile(file);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot view a branch", e);
  }
}

void TContents::SaveAsSubset() {
  const int32_t top = GetSelectedElement();
  if (top == 0 || RefuseChildless(top, "save its branch")) return;
  const std::string file = AskSubsetFileName(db_);
  if (file.empty()) return;
  const int32_t written = SaveBranchSubset(file, false);
  if (written >= 0)
    ShowInformation("The branch of " + db_.ElementCaption(top) + " (" + CountText(written, "element") +
                    ") was saved to\r\n" + PathForMessage(file));
}

void TContents::RandomTestBranch() {
  if (GetSelectedElement() == 0) return;
  std::string file;
  try {
    file = SaveBranchToLastBranchFile(false, false);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot random test Contents branch", e);
    return;
  }
  // The element window runs the test: this window stays as it is, so that
  // nothing of it goes while the first question lets events through.
  if (!file.empty()) RandomTestSubsetFile(db_, file);
}

void TContents::ChooseBranchTemplate(TBranchOperation operation) {
  if (GetSelectedElement() == 0 || view_ == nullptr || !ContentWritable(BranchOperationName(operation))) return;
  pendingTemplateOperation_ = operation;
  TLinkRequest request;
  request.Request = 6;
  view_->RequestMember(rkTemplate, request);
}

void TContents::MemberAccepted(TRegistryKind kind, const TLinkRequest& request, int32_t member) {
  if (kind == rkTemplate) {
    SubsetOperation.Template = member;
    BranchOperation(pendingTemplateOperation_);
  } else if (kind == rkCategory) {
    MoveToCategoryBranch(request.Context, member);
  }
}

void TContents::DismissSelected() {
  const int32_t element = GetSelectedElement();
  if (element == 0) return;
  IElementWindowServices& window = *ElementWindowSeam;
  window.GoToElement(element);
  const TItemInfo info = db_.ReadItemInfo(element);
  // The element window offers no dismissal of a dismissed element.
  if (info.Status == esDismissed && info.ElementType != etTask) {
    ShowInformation(db_.ElementCaption(element) + " is dismissed already: it takes no part in learning.");
    return;
  }
  window.RunCommand(TElementCommand::Dismiss);
  BringUp(true);
}

void TContents::EditKey(char key) {
  if (WizardActive) return;
  const int32_t element = GetSelectedElement();
  if (element == 0) return;
  // The element is shown at once, not through a posted message: the editing
  // must start on the selected element, not on the one shown before.
  IElementWindowServices& window = *ElementWindowSeam;
  window.ShowElementWindow();
  window.GoToElement(element);
  window.EditFirst(key);
}

}  // namespace kv
