// The process menu over a browser's set.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "contents/branch_operations.h"
#include "contents/browser.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/queue.h"
#include "platform/atomic_replace.h"
#include "scheduling/postpone.h"
#include "scheduling/postpone_settings.h"
#include "scheduling/topic_advancement.h"

namespace kv {

// Tries the routes in turn: the browser's own commands, then those that first need a template,
// category or target element chosen elsewhere, and last the operations that can start at once. The
// second group only sends a request here; its run starts later from MemberAccepted or
// ElementChosen.
void TBrowser::RunProcessCommand(TContentsCommand command) {
  using C = TContentsCommand;
  // The learning rows act on the set as the browser's own commands do.
  static constexpr std::pair<C, void (TBrowser::*)()> kOwn[] = {
      {C::Spread, &TBrowser::Spread},
      {C::LearnBranch, &TBrowser::LearnSet},
      {C::ReviewAll, &TBrowser::ReviewSet},
      {C::ReviewTopics, &TBrowser::ReviewSetTopics},
      {C::Postpone, &TBrowser::PostponeSet},
      {C::Dilute, &TBrowser::DiluteSet},
      {C::Advance, &TBrowser::AdvanceBrowserTopics},
  };
  // This table has to be searched first: CommandOperation also knows Spread, as boReschedule, and
  // would otherwise send it through ProcessBrowserElements.
  for (const auto& [id, run] : kOwn)
    if (id == command) {
      (this->*run)();
      return;
    }
  if (command == C::ApplyTemplate || command == C::ReplaceTemplate || command == C::AddTemplate ||
      command == C::MoveToCategory) {
    if (CollectionAccess != amFullAccess || model_.Items() == nullptr || view_ == nullptr) return;
    TLinkRequest request;
    if (command == C::MoveToCategory) {
      request.Request = 8;
      request.Preset = CurrentCategory;
      view_->RequestMember(rkCategory, request);
    } else {
      // The answer in MemberAccepted brings a registry kind and a member but not the command,
      // which is kept here to tell apply, replace and add apart.
      pendingTemplateCommand_ = command;
      request.Request = 6;
      view_->RequestMember(rkTemplate, request);
    }
    return;
  }
  if (command == TContentsCommand::MoveToBranch) {
    if (CollectionAccess != amFullAccess || model_.Items() == nullptr) return;
    TElementChoice choice;
    choice.Kind = TElementChoiceKind::MoveBrowserSet;
    choice.Caller = this;
    ContentsSeam->StartElementChoice(choice);
    return;
  }
  if (const std::optional<TBranchOperation> operation = CommandOperation(command))
    ProcessBrowserElements(command, *operation);
}

// Access and set are checked again because a run can also start from a later answer, after
// RunProcessCommand has returned. For a chosen template or a move AskOperationParameters asks
// nothing, so the Template or MoveTarget stored just before the call reaches the run unchanged.
void TBrowser::ProcessBrowserElements(TContentsCommand command, TBranchOperation operation) {
  if (CollectionAccess != amFullAccess || model_.Items() == nullptr) return;
  // A title for the whole set starts empty: no element of it stands for
  // the rest.
  if (!AskOperationParameters(command, db_, 0)) return;
  TReleaseBlend release;  // a refused run leaves no subset behind
  const std::string question = BrowserConfirmation(operation);
  if (!question.empty() && AskYesNo(question) != mrYes) return;
  try {
    ProcessSubset(db_, model_.Items()->Elements, operation);
    RefreshGrid();
    ContentsSeam->UpdateCaption();
    if (operation == boMove) ContentsSeam->MakeVisible(SubsetOperation.MoveTarget, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot perform operation on the browser", e);
  }
}

void TBrowser::PostponeBrowserElements(bool dilute) {
  if (CollectionAccess != amFullAccess || view_ == nullptr) return;
  // The set goes to the run through postponing.sub; the file is put back
  // as it was once the dialog closes, so that a cancelled dialog leaves
  // nothing behind.
  const std::string path = SubsetPath("postponing.sub");
  std::error_code ec;
  // The old bytes must be read before SaveSetAs writes the file, or there would be nothing to put
  // back.
  const bool existed = std::filesystem::exists(path, ec);
  std::string old;
  if (existed) {
    std::ifstream in(path, std::ios::binary);
    old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string file = SaveSetAs("postponing.sub");
  if (file.empty()) return;
  // The destructor runs on whichever return follows. It catches errors itself, since an exception
  // leaving a destructor would end the program. Its references hold because path and old are
  // declared earlier and so destroyed later.
  struct TPutBack {
    const std::string& Path;
    const std::string& Old;
    bool Existed;
    ~TPutBack() {
      try {
        if (Existed)
          ReplaceFile(Path, Old);
        else
          std::filesystem::remove(Path);
      } catch (const std::exception& e) {
        ShowExceptionError("Cannot restore " + Path, e);
      }
    }
  } putBack{path, old, existed};
  TPostponeData data;
  LoadPostponeSettings(data, 1, "Default");
  data.Scope = psBrowser;
  data.Dilute = dilute;
  data.SubsetName = file;
  // Zeroed first, so that a count above 0 after the dialog comes from this run and not an earlier
  // one.
  PostponeStatistics.Postponed = 0;
  view_->ShowPostpone(data);
  if (Kind == bkOutstandingDays && PostponeStatistics.Postponed > 0) {
    // Postponed elements are no longer due: the set may be rebuilt.
    if (AskYesNoCancel("Reload browser?") == mrYes) OpenChildBrowser(bkOutstandingDays);
    return;
  }
  RefreshGrid();
}

void TBrowser::AdvanceBrowserTopics() {
  if (CollectionAccess != amFullAccess) return;
  int32_t range = 0;
  if (!AskIntervalRange(range)) return;
  // The set is saved before the run, which is handed only the database and the range; an empty
  // name stops the command.
  if (SaveSetAs("advance.sub").empty()) return;
  AdvanceTopicReview(db_, range);
  RefreshGrid();
}

// The target goes into SubsetOperation first because ProcessBrowserElements has no parameter for
// it. The category is 0 when the user chose an element directly.
void TBrowser::MoveBrowserElements(int32_t target, int32_t category) {
  SubsetOperation.MoveTarget = target;
  SubsetOperation.MoveCategory = category;
  ProcessBrowserElements(TContentsCommand::MoveToBranch, boMove);
}

void TBrowser::MemberAccepted(TRegistryKind kind, const TLinkRequest& /*request*/, int32_t member) {
  if (kind == rkTemplate) {
    const std::optional<TBranchOperation> operation = CommandOperation(pendingTemplateCommand_);
    if (!operation) return;
    SubsetOperation.Template = member;
    ProcessBrowserElements(pendingTemplateCommand_, *operation);
  } else if (kind == rkCategory) {
    auto* categories = dynamic_cast<ICategoryRegistry*>(db_.Registries.CategoryRegistry.get());
    TCategoryRecord record{};
    int32_t position = member;
    if (categories) categories->GetCategory(position, record);
    // The category's Hook is the element to move to, so a position of 0 or a Hook that is no valid
    // element ends here, before SubsetOperation is changed.
    if (position == 0 || !db_.IsValidElement(record.Hook)) {
      ShowInformation("Cannot find target category");
      return;
    }
    MoveBrowserElements(record.Hook, member);
  }
}

void TBrowser::ElementChosen(const TElementChoice& choice, int32_t element) {
  switch (choice.Kind) {
    case TElementChoiceKind::MoveBrowserSet: MoveBrowserElements(element, 0); return;
    case TElementChoiceKind::BranchChild: SelectBranchChild(element); return;
    case TElementChoiceKind::ComponentHyperlink:
    case TElementChoiceKind::MoveBranch:
    case TElementChoiceKind::MoveElement:
    case TElementChoiceKind::CategoryRoot:
    case TElementChoiceKind::CategoryHook:
    case TElementChoiceKind::DefaultElement:
    case TElementChoiceKind::HTMLLinkElement:
      // The remaining kinds are named without a default, so that a compiler can warn about a new
      // kind left unhandled. One of them arriving here means a choice went to the wrong caller.
      throw std::logic_error("A browser asked for a choice of another window");
  }
}

}  // namespace kv
