#include "element_window/el_wind_services.h"

#include "element_window/element_window_host.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

TElWindServices::TElWindServices(TElWind& window) : w_(window), previous_(ElementWindowSeam.Install(this)) {}

TElWindServices::~TElWindServices() { ElementWindowSeam.Install(previous_); }

void TElWindServices::SetMinimized(bool minimized) {
  if (!minimized) w_.View().RestoreFromMinimized();
}

void TElWindServices::LoadTemplate(int32_t member, uint8_t mergeMode) { w_.LoadTemplate(member, mergeMode); }

void TElWindServices::ReportNothingToLearn() { ShowInformation(ShellSeam->TranslatedText(41)); }

void TElWindServices::RunCommand(TElementCommand command) {
  TElementActions& actions = w_.Actions();
  TLearningController& learning = w_.Learning();
  switch (command) {
    case TElementCommand::Memorize: actions.MemorizeCommand(true); break;
    case TElementCommand::Forget: actions.ForgetCommand(true, false); break;
    case TElementCommand::Dismiss: actions.DismissCommand(); break;
    case TElementCommand::Drill: actions.AddToDrill(); break;
    case TElementCommand::JumpInterval: actions.RescheduleCommand(); break;
    case TElementCommand::ForceRepetition: actions.ExecuteRepetitionCommand(); break;
    case TElementCommand::Done: actions.DoneOptions(); break;
    case TElementCommand::LearnBranch: learning.BranchOperation(TBranchCommand::Learn); break;
    case TElementCommand::Postpone: learning.BranchOperation(TBranchCommand::Postpone); break;
    case TElementCommand::RandomReview: learning.RandomReview(); break;
    case TElementCommand::RandomLearning: learning.StartRandomTest(true); break;
    case TElementCommand::RandomTest: learning.StartRandomTest(false); break;
    case TElementCommand::TestRepetitionCycle: learning.TestRepetitionCycle(); break;
    case TElementCommand::RepetitionHistory:
      if (w_.ElementNo != 0) ElementWindowHostSeam->ShowRepetitionHistory(w_.ElementNo);
      break;
    case TElementCommand::NextComponent: w_.SelectComponent(1); break;
    case TElementCommand::PreviousComponent: w_.SelectComponent(255); break;
    case TElementCommand::DeleteComponent: w_.DeleteComponent(w_.CurrentComponent, true); break;
    case TElementCommand::DeleteAllComponents: w_.DeleteComponentsCommand(); break;
    case TElementCommand::SwapQuestionAnswer: w_.SwapQuestionAnswer(); break;
    case TElementCommand::ViewSource: w_.SetSourceView(!w_.SourceView); break;
    case TElementCommand::Escape: w_.ExecuteEsc(); break;
    case TElementCommand::Back: w_.GoBack(); break;
    case TElementCommand::Ahead: w_.GoAhead(); break;
    case TElementCommand::FirstElement: w_.NavigationButtonClick(TNavigationButton::First); break;
    case TElementCommand::LastElement: w_.NavigationButtonClick(TNavigationButton::Last); break;
    case TElementCommand::NextElement: w_.NavigationButtonClick(TNavigationButton::NextElement); break;
    case TElementCommand::PreviousElement: w_.NavigationButtonClick(TNavigationButton::PreviousElement); break;
    case TElementCommand::ParentElement: w_.NavigationButtonClick(TNavigationButton::Parent); break;
    case TElementCommand::Ancestor: w_.ShowAncestors(); break;
    default: break;  // the commands of later parts of the window
  }
}

void TElWindServices::SetCaption(const std::string& title) {
  w_.Caption = title;
  w_.View().SetCaption(title);
}

}  // namespace kv
