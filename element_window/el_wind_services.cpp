#include "element_window/el_wind_services.h"

#include "element_window/el_wind_commands.h"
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

void TElWindServices::StartSetLearning(uint8_t mode) {
  TLearningController& learning = w_.Learning();
  if (mode == lnMaterialReview)
    learning.StartMaterialReview();
  else if (mode == lnTopicReview)
    learning.StartTopicReview();
  else
    learning.StartSubsetLearning();
}

void TElWindServices::RunCommand(TElementCommand command) { RunElementCommand(w_, command); }

TElementCommandState TElWindServices::CommandState(TElementCommand command) {
  return CommandAvailability(command, GatherCommandContext(w_));
}

void TElWindServices::SetCaption(const std::string& title) {
  w_.Caption = title;
  w_.View().SetCaption(title);
}

}  // namespace kv
