#include "element_window/el_wind_services.h"

#include <stdexcept>
#include <string>

#include "collection/collection_view.h"
#include "element_window/el_wind_commands.h"
#include "element_window/html_links.h"
#include "element_window/registry_links.h"
#include "element_window/element_window_host.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

TElWindServices::TElWindServices(TElWind& window)
    : w_(window), previous_(ElementWindowSeam.Install(this)), previousLinkTarget_(TRegistryWindow::LinkTarget) {
  TRegistryWindow::LinkTarget = this;
}

TElWindServices::~TElWindServices() {
  TRegistryWindow::LinkTarget = previousLinkTarget_;
  ElementWindowSeam.Install(previous_);
}

std::string TElWindServices::ElementCaption(int32_t element) { return CollectionViewSeam->ElementCaption(element); }

bool TElWindServices::LinkMember(const TLinkRequest& request, TRegistryKind kind, int32_t member) {
  switch (request.Request) {
    case 0:
    case 1:
    case 2:
    case 3: w_.LoadTemplate(member, request.Request); return true;
    case 4: LinkSelectionToMember(w_, kind, member); return true;
    case 5: EstablishRegistryLink(w_, request.Argument, kind, member); return true;
    case 7:
      if (kind != rkImage) throw std::logic_error("A background is a picture of the image registry");
      w_.SetBackgroundMember(w_.ComponentData->Parameters.BackgroundImage, member);
      return true;
    case 11:
    case 12:
    case 13: LinkHTMLToMember(w_, request, member); return true;
    default: throw std::logic_error("The element window makes no link of request " + std::to_string(request.Request));
  }
}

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
