/*
 * Shows the English texts and a language's translation side by side and edits the
 * TInterfaceTranslation passed in by reference. Fill copies the table into the grids and TakeTexts
 * copies the right-hand grid back, so between the two an edit lives only in its cell. OK and
 * Export call TakeTexts before they write. Import and Delete change the table first and then call
 * Fill, which replaces the cells, unsaved edits included. A chosen font goes straight into the
 * table, and Cancel closes the dialog without restoring anything.
 */
#include "shell/ui/translation_table_dialog.h"

#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "gui/qt_fonts.h"
#include "platform/codepage.h"
#include "shell/interface_translation.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The row count is fixed, so row n stands for text n in both grids. AllEditTriggers opens the
// editor as soon as a cell becomes current, with no double click needed.
QTableWidget* Grid(QWidget* owner, const char* name, const char* header, bool editable) {
  auto* grid = new QTableWidget(TranslatedTextCount, 1, owner);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels({header});
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  return grid;
}

// Buttons appear in the row in the order of these calls.
QPushButton* RowButton(QWidget* owner, QLayout* row, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, owner);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

}  // namespace

TTranslationTable::TTranslationTable(TInterfaceTranslation& translation, QWidget* owner)
    : QDialog(owner), translation_(translation) {
  setObjectName("TranslationTable");
  setWindowTitle(QString::fromStdString("Localization table " + translation_.Language + " (" +
                                        TranslationFileName(translation_.Language) + ")"));
  auto* layout = new QVBoxLayout(this);
  auto* grids = new QHBoxLayout;
  StringGrid1 = Grid(this, "StringGrid1", "Original", false);
  StringGrid2 = Grid(this, "StringGrid2", "Translation", true);
  grids->addWidget(StringGrid1);
  grids->addWidget(StringGrid2);
  layout->addLayout(grids);
  auto* bottom = new QHBoxLayout;
  FontName = new QLabel(this);
  FontName->setObjectName("FontName");
  FontBtn = RowButton(this, bottom, "FontBtn", "Font");
  FontBtn->setToolTip("Font used by translated interface buttons");
  bottom->addWidget(FontName);
  bottom->addStretch();
  ImportBtn = RowButton(this, bottom, "ImportBtn", "&Import");
  ExportBtn = RowButton(this, bottom, "ExportBtn", "&Export");
  DeleteBtn = RowButton(this, bottom, "DeleteBtn", "&Delete");
  OKBtn = RowButton(this, bottom, "OKBtn", "&OK");
  OKBtn->setDefault(true);
  CancelBtn = RowButton(this, bottom, "CancelBtn", "Cancel");
  layout->addLayout(bottom);
  resize(640, 520);

  // One row in view and selected in both grids at once.
  auto follow = [this](QTableWidget* from, QTableWidget* to) {
    // Connected both ways, this does not loop: setValue emits valueChanged only when the value
    // really changes.
    connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(), &QScrollBar::setValue);
    connect(from, &QTableWidget::currentCellChanged, this, [this, to](int row) {
      // A row of -1 means no current cell. With syncing_ set, the other grid's answering signal
      // stops here: picking row 5 on the left selects row 5 on the right, and the right's own
      // signal returns at once.
      if (syncing_ || row < 0) return;
      syncing_ = true;
      to->setCurrentCell(row, 0);
      syncing_ = false;
    });
  };
  follow(StringGrid1, StringGrid2);
  follow(StringGrid2, StringGrid1);

  connect(OKBtn, &QPushButton::clicked, this, &TTranslationTable::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TTranslationTable::reject);
  connect(ExportBtn, &QPushButton::clicked, this, &TTranslationTable::Export);
  connect(ImportBtn, &QPushButton::clicked, this, &TTranslationTable::Import);
  connect(DeleteBtn, &QPushButton::clicked, this, &TTranslationTable::Delete);
  connect(FontBtn, &QPushButton::clicked, this, &TTranslationTable::ChooseFont);
  Fill();
  StringGrid2->setFocus();
  // The grids are already linked, so this selects row 0 on the left too.
  StringGrid2->setCurrentCell(0, 0);
}

// May be called again at any time: setItem deletes the item it replaces.
void TTranslationTable::Fill() {
  for (int n = 0; n < TranslatedTextCount; ++n) {
    auto* original = new QTableWidgetItem(AnsiToQString(EnglishTexts()[n]));
    original->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    StringGrid1->setItem(n, 0, original);
    StringGrid2->setItem(n, 0, new QTableWidgetItem(AnsiToQString(translation_.Texts[n])));
  }
  ShowFont();
}

void TTranslationTable::ShowFont() {
  const QFont font = ToQFont(translation_.Font);
  StringGrid2->setFont(font);
  FontName->setText(font.family());
  // Both grids get one height, or equal scroll positions would show different rows. With a section
  // size of 30, a font height of 17 gives max(30, 22) = 30, and one of 40 gives 45. Repeated calls
  // never lower it.
  const int height = std::max(StringGrid1->verticalHeader()->defaultSectionSize(), StringGrid1->fontMetrics().height() + 5);
  for (QTableWidget* grid : {StringGrid1, StringGrid2}) grid->verticalHeader()->setDefaultSectionSize(height);
}

// Needs Fill to have run, since item() is null for a cell never set. The cut is applied to the
// text after its conversion to ANSI.
void TTranslationTable::TakeTexts() {
  for (int n = 0; n < TranslatedTextCount; ++n) {
    translation_.Texts[n] = CutTranslatedText(QStringToAnsi(StringGrid2->item(n, 0)->text()));
  }
}

// Every early return skips QDialog::accept, so the dialog stays open with the edits in the grid.
void TTranslationTable::accept() {
  // A table is kept under a language's name; "None" is not one.
  if (!HasInterfaceLanguage(translation_.Language)) {
    std::string name;
    if (!MessageBoxSeam->InputQuery("Localization language", "Language name", name)) return;
    name = QStringToAnsi(AnsiToQString(name).trimmed());
    // The language check is repeated so that typing "None" is refused as well.
    if (!IsLanguageName(name) || !HasInterfaceLanguage(name)) {
      ShowInformation("Invalid language name: " + name);
      return;
    }
    // Set before Save, which needs the name; a failed Save leaves it in the table.
    translation_.Language = UpperCaseAscii(name);
  }
  TakeTexts();
  try {
    translation_.Save(translation_.Language);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save translation to " + UserTranslationFile(translation_.Language), e);
    return;
  }
  QDialog::accept();
}

void TTranslationTable::Export() {
  std::error_code ec;
  // With an error code the call does not throw; if the folder cannot be made, the file browser
  // opens all the same.
  fs::create_directories(UserTranslationFolder(), ec);
  TFileBrowserRequest request;
  request.MustExist = false;
  request.Filter = "Translation|*.TRA";
  request.DefaultExt = "TRA";
  request.InitialFolder = UserTranslationFolder();
  request.InitialName = translation_.Language;
  const TFileBrowserResult chosen = FileDialogsSeam->BrowseFile(request);
  if (!chosen.Accepted || chosen.ResultFile.empty() || !ConfirmOverwrite(chosen.ResultFile)) return;
  // Taken only after the file is settled, so backing out leaves the table's texts as they were.
  TakeTexts();
  try {
    translation_.SaveTo(chosen.ResultFile);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save translation to " + chosen.ResultFile, e);
  }
}

void TTranslationTable::Import() {
  std::error_code ec;
  fs::create_directories(UserTranslationFolder(), ec);
  TFileBrowserRequest request;
  request.Filter = "Translation|*.TRA";
  request.DefaultExt = "TRA";
  request.InitialFolder = UserTranslationFolder();
  request.InitialName = "*.TRA";
  const TFileBrowserResult chosen = FileDialogsSeam->BrowseFile(request);
  if (!chosen.Accepted || chosen.ResultFile.empty()) return;
  // When loading reports failure, the grids keep their contents and edits.
  if (translation_.LoadFrom(chosen.ResultFile)) Fill();
}

void TTranslationTable::Delete() {
  // Only the user's own table goes; a table shipped with the program stays.
  const std::string file = UserTranslationFile(translation_.Language);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) {
    ShowInformation("There is no table of your own to delete\r\n" + TranslationFileName(translation_.Language));
    return;
  }
  if (AskYesNo("Do you want to delete " + file) != mrYes) return;
  // remove returns false without an error when the file has meanwhile gone, so both results are
  // tested and the cause is added only if there is one.
  if (!fs::remove(file, ec) || ec) {
    ShowError("Cannot delete " + file + (ec ? ": " + ec.message() : std::string()));
    return;
  }
  translation_.SetLanguage("None", true, false);
  // Stays true however the dialog is closed afterwards.
  deleted_ = true;
  Fill();
}

void TTranslationTable::ChooseFont() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, StringGrid2->font(), this);
  if (!ok) return;
  // A QFont carries no colour, so one is supplied here.
  translation_.Font = FromQFont(font, clWindowText);
  ShowFont();
}

}  // namespace kv
