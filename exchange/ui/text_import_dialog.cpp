// The import-text dialog.
#include "exchange/ui/text_import_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "exchange/qa_text_import.h"
#include "collection/element_links.h"
#include "exchange/xml_import.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/file_selection.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/window_placement_ui.h"
#include "platform/codepage.h"
#include "registries/ui/registry_form.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// The file of the last import-text dialog of this run.
std::string ImportTextFile;

// The link request by which the template registry answers the dialog.
constexpr uint8_t ImportTemplateRequest = 25;

// Lets the user choose templates and a file, then imports questions and answers or XML material
// into the collection. ShowTextImport picks a file first and opens the dialog on it; OKBtnClick
// prepares the templates and runs the import that fits the kind. The path lives in ImportTextFile,
// shared by both and kept between dialogs; the edit field only mirrors it. A template from the
// registry arrives separately, through a link request that MemberAccepted answers while the dialog
// is open.
const char* const ChoiceCaptions[3] = {"Create default", "Choose from template registry",
                                       "Use the current element as template"};

// Creates the three radio buttons and their group and hands them back through the reference
// parameters. The box is the parent of them all and so deletes them.
QGroupBox* ChoiceBox(const char* caption, const char* name, QButtonGroup*& group, QRadioButton* (&buttons)[3],
                     QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new QRadioButton(ChoiceCaptions[i], box);
    // The index is given as the button's id because Choices casts the checked id straight to
    // TImportTemplateChoice. The captions must therefore stay in the order of that enumeration.
    group->addButton(buttons[i], i);
    layout->addWidget(buttons[i]);
  }
  buttons[0]->setChecked(true);
  return box;
}

}  // namespace

TImportTXTDlg::TImportTXTDlg(TDatabase& db, bool xml, QWidget* owner)
    : QDialog(owner, Qt::Tool), db_(db), xml_(xml) {
  if (QWidget* main = KV8Main) setFont(main->font());
  setWindowTitle(xml ? "Import XML learning material" : "Import Text");
  setObjectName("ImportTXTDlg");
  PlaceWhenShown(this);
  auto* layout = new QVBoxLayout(this);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QVBoxLayout(bevel);
  QAChoiceBox = ChoiceBox("&Question and Answer template", "QAChoiceGroup", QAChoiceGroup, QAChoices, bevel);
  MCTChoiceBox = ChoiceBox("&Multiple Choice Test template", "MCTChoiceGroup", MCTChoiceGroup, MCTChoices, bevel);
  inner->addWidget(QAChoiceBox);
  inner->addWidget(MCTChoiceBox);
  auto* fileRow = new QHBoxLayout;
  ChangeFile = new QPushButton("&Choose file to import", bevel);
  ChangeFile->setObjectName("ChangeFile");
  ChangeFile->setAutoDefault(false);
  Edit1 = new QLineEdit(AnsiToQString(ImportTextFile), bevel);
  Edit1->setObjectName("Edit1");
  // Room for a path of some length.
  Edit1->setMinimumWidth(320);
  fileRow->addWidget(ChangeFile);
  fileRow->addWidget(Edit1, 1);
  inner->addLayout(fileRow);
  DecodeUTFBox = new QCheckBox("Decode UTF-8", bevel);
  DecodeUTFBox->setObjectName("DecodeUTFBox");
  DecodeUTFBox->setToolTip("Convert UTF-8 encoded characters to Unicode for display in HTML");
  DecodeUTFBox->setChecked(true);
  // The box is read only for a text import, so it is greyed out for XML.
  DecodeUTFBox->setEnabled(!xml);
  inner->addWidget(DecodeUTFBox);
  layout->addWidget(bevel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton("&OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  connect(QAChoiceGroup, &QButtonGroup::idClicked, this,
          [this](int id) { ChoiceClicked(TImportTemplateKind::QA, id); });
  connect(MCTChoiceGroup, &QButtonGroup::idClicked, this,
          [this](int id) { ChoiceClicked(TImportTemplateKind::MCT, id); });
  connect(ChangeFile, &QPushButton::clicked, this, [this] { ChangeFileClick(); });
  // textEdited comes only from the user's typing, not from setText. A path set by ChangeFileClick
  // is thus not converted back from the field and stored a second time.
  connect(Edit1, &QLineEdit::textEdited, this, [](const QString& text) { ImportTextFile = QStringToAnsi(text); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // No template member is chosen until the registry answers.
  QATemplateSlot = MCTTemplateSlot = -1;
}

// A request holds a plain pointer to this dialog. Any still waiting has to be withdrawn, or the
// registry could answer a dialog that no longer exists.
TImportTXTDlg::~TImportTXTDlg() { WithdrawMemberRequests(this); }

// A button is checked in both groups from the start, so checkedId gives 0, 1 or 2 and not the -1
// of an empty group.
TImportTemplateChoices TImportTXTDlg::Choices() const {
  TImportTemplateChoices c;
  c.QA = static_cast<TImportTemplateChoice>(QAChoiceGroup->checkedId());
  c.MCT = static_cast<TImportTemplateChoice>(MCTChoiceGroup->checkedId());
  return c;
}

// Only the registry choice needs something at once; the other two are read when OK is pressed. The
// kind travels in Argument and comes back with the answer, which tells MemberAccepted which of the
// two groups asked.
void TImportTXTDlg::ChoiceClicked(TImportTemplateKind kind, int item) {
  if (item != static_cast<int>(TImportTemplateChoice::Registry)) return;
  TLinkRequest request;
  request.Request = ImportTemplateRequest;
  request.Argument = static_cast<uint8_t>(kind);
  request.Requester = this;
  RequestRegistryMember(rkTemplate, request, this);
}

// Stores the member as the template of the kind that asked and shows its name on that group's
// second button, in place of the general caption.
void TImportTXTDlg::MemberAccepted(const TLinkRequest& request, int32_t member) {
  const auto kind = static_cast<TImportTemplateKind>(request.Argument);
  SetImportTemplate(db_, member, kind);
  std::string name;
  if (IRegistry* templates = db_.GetRegistry(rkTemplate)) {
    // GetMemberName is given a copy, so member itself stays as it came.
    int32_t p = member;
    templates->GetMemberName(p, name);
  }
  QRadioButton* shown = kind == TImportTemplateKind::QA ? QAChoices[1] : MCTChoices[1];
  shown->setText(AnsiToQString(name));
  // The user has just been working in the registry window, so the dialog is brought back to the
  // front.
  raise();
  activateWindow();
}

void TImportTXTDlg::ChangeFileClick() {
  const std::string file = BrowseForTextFile(ImportTextFile);
  if (file.empty()) return;
  ImportTextFile = file;
  Edit1->setText(AnsiToQString(file));
}

void TImportTXTDlg::OKBtnClick() {
  std::error_code ec;
  // With the error code a path that cannot be examined gives false instead of an exception. A
  // folder or an empty path is turned down as well.
  if (!fs::is_regular_file(ImportTextFile, ec)) {
    ShowInformation("File not found: " + ImportTextFile);
    accept();
    return;
  }
  IElementWindowServices& window = *ElementWindowSeam;
  // The templates must be in place before either import starts. They are prepared while the
  // element window still has its element, whose data and number are passed along for the third
  // choice.
  PrepareImportTemplates(db_, Choices(), window.ComponentData(), window.ElementNo());
  if (xml_) {
    window.DeactivateElement();
    TXmlImport(db_, false, TTextUpdatePolicy::None, CurrentCategoryRecord.Hook).Run(ImportTextFile);
    window.ActivateElement(true);
  } else {
    // The import returns only whether the file was read, so the number of new items is taken from
    // the collection's total before and after. A total going from 10 to 13 is reported as 3 items.
    const int64_t before = db_.DataRecord.TotalItems;
    const bool read = ImportQAText(db_, ImportTextFile, DecodeUTFBox->isChecked());
    // What came of the file, in so many words (a failure has said why).
    const int64_t made = int64_t{db_.DataRecord.TotalItems} - before;
    if (made == 0 && read)
      ShowInformation("No item was found in " + ImportTextFile +
                      "\r\nEach item is a line beginning with Q: and a line beginning with A:");
    else if (made > 0)
      ShowInformation((made == 1 ? std::string("1 item was") : std::to_string(made) + " items were") +
                      " imported from " + ImportTextFile);
  }
  window.RefreshElement();
  accept();
}

// Text and XML imports each remember a folder of their own in the settings. Cancelling the file
// choice leaves the remembered folder unchanged and opens no dialog.
void ShowTextImport(TDatabase& db, QWidget* owner, bool xml) {
  std::string& folder = db.Settings.LastFolders[xml ? lfXML : lfText];
  const std::string file = BrowseForTextFile(folder);
  if (file.empty()) return;
  folder = fs::path(file).parent_path().string();
  // This has to be set before the dialog is built, because the constructor fills the edit field
  // from it.
  ImportTextFile = file;
  TImportTXTDlg dialog(db, xml, owner);
  dialog.setModal(true);
  dialog.exec();
  // The caption and the tree are brought up to date after every run of the dialog, cancelled ones
  // included.
  ContentsSeam->UpdateCaption();
  ContentsSeam->InvalidateTree();
}

}  // namespace kv
