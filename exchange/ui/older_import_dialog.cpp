// The older-version import dialog.
#include "exchange/ui/older_import_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/ui/program_windows.h"
#include "platform/paths.h"

namespace kv {

// Asks which parts of an older collection to import, picks the file and runs the import over it.
// ShowOlderImportDialog is the way in: it turns the import away early when no converter is set up,
// then runs the dialog modally. The kind given at construction decides the captions, the state of
// the boxes and the file filter. OKClick collects the options, checks the template, asks for the
// file and starts the run; its result stays in imported_, which the caller reads once the dialog
// has closed.
TKV7Import::TKV7Import(TDatabase& db, TOlderImportKind kind, QWidget* owner)
    : QDialog(owner, Qt::Tool), db_(db), kind_(kind) {
  if (QWidget* main = KV8Main) setFont(main->font());
  setObjectName("KV7Import");
  const bool converted = kind == TOlderImportKind::Converted;
  setWindowTitle(converted ? "Importing from Kelvandor 6.x or 7.x" : "Importing Q&A text");
  auto* layout = new QVBoxLayout(this);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::StyledPanel);
  auto* boxes = new QVBoxLayout(bevel);
  SoundBox = new QCheckBox("Import &Sound", bevel);
  SoundBox->setObjectName("SoundBox");
  SoundBox->setToolTip("Include sound files in the import");
  ImageBox = new QCheckBox("Import &Graphics", bevel);
  ImageBox->setObjectName("ImageBox");
  FontBox = new QCheckBox("Import &Fonts", bevel);
  FontBox->setObjectName("FontBox");
  FontBox->setToolTip("Overwrite current template with fonts imported from Kelvandor 7 database");
  // The three choices only matter for a converted collection. For a Q&A text the boxes are
  // unchecked and disabled, so OKClick reads false for sounds, images and fonts alike.
  for (QCheckBox* box : {SoundBox, ImageBox, FontBox}) {
    box->setChecked(converted);
    box->setEnabled(converted);
    boxes->addWidget(box);
  }
  layout->addWidget(bevel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OK = new QPushButton("&OK", this);
  OK->setObjectName("OK");
  OK->setToolTip("Proceed with the import (with or without an import filter)");
  OK->setDefault(true);
  Cancel = new QPushButton("&Cancel", this);
  Cancel->setObjectName("Cancel");
  Cancel->setToolTip("Do not import");
  Cancel->setAutoDefault(false);
  buttons->addWidget(OK);
  buttons->addWidget(Cancel);
  layout->addLayout(buttons);
  connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Cancelling the browser and a failure inside it both come back as an empty name, which OKClick
// takes as "do nothing". Only the failure is reported, and the exception goes no further than
// here.
std::string TKV7Import::ChooseOlderFile() {
  TFileBrowserRequest request;
  request.InitialFolder = ProgramFolder().string();
  if (kind_ == TOlderImportKind::QAText) {
    request.Filter = "Q&A text|*.TXT;*.txt";
    request.DefaultExt = "TXT";
  } else {
    request.Filter = "Kelvandor 7.x files (*.INF)|*.INF;*.inf|Kelvandor 6.x files (*.INF)|*.INF;*.inf";
    request.DefaultExt = "INF";
  }
  try {
    const TFileBrowserResult answer = FileDialogsSeam->BrowseFile(request);
    return answer.Accepted ? answer.ResultFile : std::string();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine import file", e);
    return {};
  }
}

// The order counts: the shown element is stored, the template is checked, and only then is a file
// asked for. Each early return leaves the dialog open with its boxes as they were, so the user can
// try again or cancel.
void TKV7Import::OKClick() {
  TOlderImportOptions options;
  options.Sounds = SoundBox->isChecked();
  options.Images = ImageBox->isChecked();
  options.Fonts = FontBox->isChecked();
  // The element shown is stored first: it may become the import template,
  // and what is typed in it is not lost.
  ElementWindowSeam->DeactivateElement();
  TOlderTemplate importTemplate(&db_.View());
  if (!CheckImportTemplate(db_, options, importTemplate)) return;
  const std::string file = ChooseOlderFile();
  if (file.empty()) return;
  if (ReportMissingFile("import", file)) return;
  TOlderImport run(db_, kind_, options, importTemplate);
  // A run that succeeds but brings in no items counts as not imported. The dialog closes either
  // way.
  imported_ = run.Run(file) && run.Imported() > 0;
  accept();
}

// The answer comes from Imported() and not from the result of exec(), since OKClick also accepts
// after a run that brought nothing in.
bool ShowOlderImportDialog(TDatabase& db, TOlderImportKind kind, QWidget* owner) {
  if (kind == TOlderImportKind::Converted && OlderConverterCommand().empty()) {
    ShowInformation(
        "Kelvandor 6 or 7: not available without a converter\r\n"
        "Collections of Kelvandor 6 and 7 are imported through a converter program. Name it in the program "
        "settings ([Import] OlderConverter=) to use this import; questions and answers of the older versions "
        "kept as text come in through Import : Other Kelvandors");
    return false;
  }
  // The question is put only for a converted import while an audiovisual path is set. Any answer
  // but Yes gives the import up before the dialog is built.
  if (kind == TOlderImportKind::Converted && !db.Settings.LastFolders[lfKV7AV].empty() &&
      AskYesNo("Warning! Path to KV7 AudioVisual files is:\r\n" + db.Settings.LastFolders[lfKV7AV] + "\r\n" +
               "Newly imported sound and images will not be accessible!" + "\r\n" +
               "You can import them to another system instead" + "\r\n" + "Continue?") != mrYes)
    return false;
  TKV7Import dialog(db, kind, owner);
  dialog.exec();
  // A template built for the import is not saved over the element shown
  // (fonts given to it were saved as they came).
  ElementWindowSeam->ForgetChanges();
  if (!dialog.Imported()) ElementWindowSeam->RefreshElement();
  return dialog.Imported();
}

}  // namespace kv
