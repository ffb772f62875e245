// The main window's services around the element window: the question of
// the day, the web search, the current
// registry window's menu, the highlighter font, the sounds of grading and
// the Esc procedure.
#include <QApplication>
#include <QAudioOutput>
#include <QFontDialog>
#include <QMediaPlayer>
#include <QToolBar>
#include <QUrl>

#include "collection/database.h"
#include "contents/find_request.h"
#include "contents/ui/find_elements_dialog.h"
#include "element_window/reading_services.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/ui/find_dialog.h"
#include "gui/qt_fonts.h"
#include "registries/ui/registry_form.h"
#include "shell/help_topics.h"
#include "shell/tip_routes.h"
#include "shell/ui/main_window.h"
#include "shell/ui/question_dialog.h"

namespace kv {

void TKV8Main::BuildReadToolbar() {
  reading_ = new QToolBar("Read", this);
  reading_->setObjectName("Reading");
  for (const TMainCommandRow& row : MainCommandRows()) {
    if (row.Toolbar != TMainToolbar::Read) continue;
    reading_->addAction(CommandAction(row.Id));
    reading_->widgetForAction(CommandAction(row.Id))->setObjectName(row.Name);
  }
  addToolBar(reading_);
}

void TKV8Main::ShowQuestionOfTheDay() {
  // The questions are English: none while the interface speaks another
  // language.
  if (ShellSeam->TranslationInUse() || !FileExistsPlain(GetTipsFileName())) return;
  ElementWindowSeam->ShowElementWindow();
  QWidget* owner = QApplication::activeWindow();
  TQODDlg dialog(GetTipsFileName(), shell_->Program().Settings.ShowTips,
                 [this](const std::string& question, const std::string& answer) {
                   // Refused before anything is made: the question stays.
                   TDatabase& db = shell_->Db();
                   if (!db.CollectionOpen || !db.MayWrite(TWriteKind::Content)) {
                     ShowInformation(
                         "The question cannot become an item: open a collection with full access first\r\n"
                         "The question stays in the Question of the Day");
                     return false;
                   }
                   return ReadingServicesSeam->AddQuestionItem(question, answer) != 0;
                 },
                 // A tip names only routes the person has at the level.
                 [this](const TTip& tip) { return TipRoutesOffered(tip.Question + "\n" + tip.Answer, CurrentState()); },
                 owner ? owner : this);
  dialog.raise();
  dialog.exec();
  shell_->SaveProgramSettings();
}

void TKV8Main::SearchWeb() {
  std::string text;
  if (!MessageBoxSeam->InputQuery("Search", "Text to search:", text)) return;
  // Encoded whole with the program's name before it: no text can add a
  // parameter or leave the query.
  ShellOpenFile(WebSearchAddress("Kelvandor " + text));
}

void TKV8Main::PopUpRegistryMenu() {
  TRegistryForm* form = CurrentRegistryWindow();
  if (!form) return;
  form->showNormal();
  form->raise();
  form->activateWindow();
  form->PopUpMenu();
}

void TKV8Main::ChooseHighlighterFont() {
  TDatabase& db = shell_->Db();
  bool ok = false;
  const QFont chosen =
      QFontDialog::getFont(&ok, ToQFont(db.Settings.HighlighterFont), this, "Highlighter font");
  if (ok) db.Settings.HighlighterFont = FromQFont(chosen, db.Settings.HighlighterFont.Color);
}

void TKV8Main::ShowRegistryMember(int64_t kind, int64_t position) {
  if (kind <= rkNone || kind > rkTasklist) return;
  const auto k = static_cast<TRegistryKind>(kind);
  if (!OpenRegistryWindow(k, this)) return;
  TRegistryForm* form = RegistryWindow(k);
  form->Engine().GoToPosition(static_cast<int32_t>(position));
  form->RefreshCommands();
}

void TKV8Main::PlaySoundMember(int32_t member) {
  if (member == 0) return;
  try {
    IRegistry* sounds = shell_->Db().GetRegistry(rkSound);
    if (!sounds) throw std::runtime_error("The collection has no sound registry");
    std::string file;
    TMemberFileStatus status{};
    int32_t position = member;
    sounds->GetMemberFile(position, 0, file, false, status);
    if (!soundPlayer_) {
      soundPlayer_ = new QMediaPlayer(this);
      soundPlayer_->setAudioOutput(new QAudioOutput(soundPlayer_));
    }
    soundPlayer_->stop();
    if (!file.empty() && FileExistsPlain(file)) soundPlayer_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
    if (!soundPlayer_->source().isEmpty()) soundPlayer_->play();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot play sound #" + std::to_string(member), e);
  }
}

void TKV8Main::ProcessEscape() {
  try {
    // An open search dialog takes the Esc and nothing more happens.
    if (findDialog_ && findDialog_->isVisible()) {
      CloseFindElements();
      return;
    }
    if (findTexts_ && findTexts_->isVisible()) {
      findTexts_->hide();
      return;
    }
    QWidget* active = QApplication::activeWindow();
    if (!active || active->objectName() != "ElWind") ElementWindowSeam->ShowElementWindow();
    // The element window's own Esc: its title editor first, else back to
    // presentation.
    Forward(TElementCommand::Escape);
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing Esc code", e);
  }
}

}  // namespace kv
