#include "element_window/el_wind_services.h"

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

}  // namespace kv
