/*
 * Builds the modal options dialog in code, page by page, and moves option values between its
 * controls and the collection and program settings. ReadOptions fills values_, Show copies it to
 * the controls, Collect copies the controls back, and accept hands the result to TakeOptions.
 * While filling_ is set, the handlers that would change settings ignore the signals that filling
 * the controls sets off. Not everything waits for OK: several handlers write settings, globals or
 * files as soon as they are used, and Cancel does not undo those. Choosing a default element
 * leaves the dialog for the knowledge tree and comes back through ElementChosen.
 */
#include "shell/ui/options_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <tuple>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "gui/qt_fonts.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "scheduling/plugin_installation.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "shell/collection_password.h"
#include "shell/help_topics.h"
#include "shell/interface_translation.h"
#include "shell/program_settings.h"
#include "shell/ui/translation_table_dialog.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Q and S convert between the UTF-8 of std::string and QString. Text held in the ANSI codepage
// must not pass through Q; see ShowDefaultElement.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The page becomes the parent and so owns the box; the caller keeps a plain pointer. The object
// name lets a control be found by name, apart from its caption.
QCheckBox* Box(QWidget* page, QLayout* layout, const char* name, const char* caption) {
  auto* b = new QCheckBox(caption, page);
  b->setObjectName(name);
  layout->addWidget(b);
  return b;
}

// Radio buttons in a titled group; the ids are the values.
QButtonGroup* Radios(QWidget* page, QLayout* layout, const char* title, std::initializer_list<const char*> names,
                     std::initializer_list<const char*> captions) {
  // Ids count up from 0 in the order of the captions, and callers cast them straight to enums such
  // as TAccessMode or use them as the leech mode. Reordering or inserting a caption therefore
  // changes what is stored: in the access group the third caption has id 2. There must be at least
  // as many names as captions, since the name iterator advances without an end check.
  auto* frame = new QGroupBox(title, page);
  auto* inner = new QVBoxLayout(frame);
  auto* group = new QButtonGroup(frame);
  auto name = names.begin();
  int id = 0;
  for (const char* caption : captions) {
    auto* r = new QRadioButton(caption, frame);
    r->setObjectName(*name++);
    inner->addWidget(r);
    group->addButton(r, id++);
  }
  layout->addWidget(frame);
  return group;
}

// QSlider clamps to this range, so a stored value outside it is shown, and later collected, as the
// nearest end.
QSlider* Bar(QWidget* page, const char* name, int min, int max, int pageStep) {
  auto* s = new QSlider(Qt::Horizontal, page);
  s->setObjectName(name);
  s->setRange(min, max);
  s->setPageStep(pageStep);
  return s;
}

QLineEdit* Edit(QWidget* page, const char* name) {
  auto* e = new QLineEdit(page);
  e->setObjectName(name);
  return e;
}

QPushButton* Button(QWidget* page, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, page);
  b->setObjectName(name);
  return b;
}

QLineEdit* PasswordField(QWidget* page, const char* name) {
  QLineEdit* e = Edit(page, name);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

// Refills the list and then restores the text. An editable combo accepts a text that is not in the
// list; a fixed one, like PhoneticCombo, selects it only if it is there. The language handler
// listens to activated, which only a user's pick emits, so refilling here does not switch the
// language.
void SetCombo(QComboBox* c, const std::vector<std::string>& items, const std::string& text) {
  c->clear();
  for (const std::string& i : items) c->addItem(Q(i));
  c->setCurrentText(Q(text));
}

// A caption whose accelerator goes to the control.
QLabel* Caption(QWidget* page, const char* text, QWidget* buddy) {
  auto* label = new QLabel(text, page);
  label->setBuddy(buddy);
  return label;
}

// The help page of the dialog.
constexpr const char* OptionsHelpTopic = "options";

// The page last used, kept in the program settings.
constexpr const char* PageSection = "Windows";
constexpr const char* PageKey = "Options page";

}  // namespace

// Order matters here. The pages are built first because Show writes to controls of all of them,
// and values_ must be read before Show. hooks_ has to be in place before BuildLanguage, which
// tests it to enable the localization button. The remembered page is checked against the real tab
// count: with seven tabs a stored 9 or -1 opens page 0.
TOptionsDialog::TOptionsDialog(TDatabase& db, TProgramIni& program, TOptionsHooks hooks, QWidget* owner)
    : QDialog(owner), db_(db), program_(program), hooks_(std::move(hooks)) {
  setObjectName("Options");
  setWindowTitle("Options");
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  layout->addWidget(PageControl1);
  BuildLearning();
  BuildAccess();
  BuildLanguage();
  BuildKelvandor();
  BuildMouse();
  BuildLeeches();
  BuildFonts();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = Button(this, "OKBtn", "&OK");
  OKBtn->setDefault(true);
  CancelBtn = Button(this, "CancelBtn", "Cancel");
  Help = Button(this, "Help", "Help");
  for (QPushButton* b : {OKBtn, CancelBtn, Help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // Wide enough for the seven page tabs.
  setMinimumWidth(620);
  connect(OKBtn, &QPushButton::clicked, this, &TOptionsDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TOptionsDialog::reject);
  connect(Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(program_, OptionsHelpTopic); });
  // Sets the font on the dialog itself, so a later application-wide font does not replace it;
  // ChooseInterfaceFont therefore sets it again on each top-level window.
  setFont(ToQFont(program_.Settings.MainFont));
  values_ = ReadOptions(db_, program_.Settings);
  Show(values_);
  const int page = static_cast<int>(program_.Ini().ReadInteger(PageSection, PageKey, 0));
  PageControl1->setCurrentIndex(page >= 0 && page < PageControl1->count() ? page : 0);
}

// Runs after OK and Cancel alike, so the last page is remembered either way. The pending element
// choice is ended first, because it carries this dialog as its Caller and would outlive it.
// Nothing is written when the program settings are read-only. A write error is caught here, since
// an exception leaving a destructor ends the program; it is reported only in debug mode.
TOptionsDialog::~TOptionsDialog() {
  ContentsSeam->EndElementChoiceOf(this);
  if (!program_.ReadOnly()) {
    try {
      program_.Ini().WriteInteger(PageSection, PageKey, PageControl1->currentIndex());
    } catch (const std::exception&) {
      if (DebugMode) ShowError("Error closing Options dialog");
    }
  }
}

void TOptionsDialog::BuildLearning() {
  auto* page = new QWidget;
  page->setObjectName("LearningTab");
  auto* l = new QVBoxLayout(page);
  FILabel = new QLabel(page);
  FILabel->setObjectName("FILabel");
  FI = Bar(page, "FI", MinOptionsForgettingIndex, MaxOptionsForgettingIndex, 4);
  auto* fiCaption = new QLabel("&Forgetting index", page);
  fiCaption->setBuddy(FI);
  l->addWidget(fiCaption);
  auto* row = new QHBoxLayout;
  row->addWidget(FI);
  row->addWidget(FILabel);
  l->addLayout(row);
  // Connected after the range is set, and silent when the value does not change. Show therefore
  // also writes the label itself, or it would stay blank when the stored index equals the slider's
  // minimum.
  connect(FI, &QSlider::valueChanged, this, [this](int n) { FILabel->setText(QString::number(n) + " %"); });
  RandomizeDrillBtn = Box(page, l, "RandomizeDrillBtn", "Always randomize final drill");
  SkipDrillBtn = Box(page, l, "SkipDrillBtn", "Skip final drill");
  SoundMode = Radios(page, l, "Sound Feedback", {"smNoneButton", "smDefaultButton", "smCustomButton"},
                     {"None", "Default", "Custom"});
  auto* sounds = new QFormLayout;
  SuccessSoundEdit = Edit(page, "SuccessSoundEdit");
  FailureSoundEdit = Edit(page, "FailureSoundEdit");
  PlaySuccess = Button(page, "PlaySuccess", "Play");
  PlayFailure = Button(page, "PlayFailure", "Play");
  // Both rows share one handler, which differs only in the success flag. The flag is worked out
  // now by comparing buttons and captured by value; edit is captured by an initializer because a
  // structured binding cannot be captured directly before C++20.
  for (auto [caption, edit, play] : {std::tuple{"Success", SuccessSoundEdit, PlaySuccess},
                                     std::tuple{"Failure", FailureSoundEdit, PlayFailure}}) {
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(play);
    sounds->addRow(caption, row);
    const bool success = play == PlaySuccess;
    connect(play, &QPushButton::clicked, this, [this, edit = edit, success] {
      // Takes the text as it stands in the field, so a sound can be tried before OK. The result 0
      // means there is nothing to play.
      const int32_t member = TakeFeedbackSound(db_, success, S(edit->text()));
      if (member != 0 && hooks_.PlaySound) hooks_.PlaySound(member);
    });
  }
  l->addLayout(sounds);
  // Choosing Custom fills both names from the collection and enables the fields; any other choice
  // empties and disables them. A name typed but not yet taken is lost when the mode is switched
  // away and back.
  connect(SoundMode, &QButtonGroup::idClicked, this, [this](int id) {
    if (filling_) return;
    const bool custom = id == sfCustom;
    EnableCustomSounds(custom);
    SuccessSoundEdit->setText(custom ? Q(FeedbackSoundName(db_, true)) : QString());
    FailureSoundEdit->setText(custom ? Q(FeedbackSoundName(db_, false)) : QString());
  });
  MidnightShiftBar = Bar(page, "MidnightShiftBar", 0, 16, 3);
  l->addWidget(new QLabel("Midnight clock shift (hours)", page));
  l->addWidget(MidnightShiftBar);
  // Shown for information only: ticked, disabled, and read by neither Show nor Collect.
  auto* history = Box(page, l, "RepetitionHistoryBox", "Full repetition &history");
  history->setChecked(true);
  history->setEnabled(false);
  l->addStretch();
  PageControl1->addTab(page, "&Learning");
}

void TOptionsDialog::BuildAccess() {
  auto* page = new QWidget;
  page->setObjectName("DataAccessTab");
  auto* l = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  SecondaryStorageEdit = Edit(page, "SecondaryStorageEdit");
  SecondaryStorageBtn = Button(page, "SecondaryStorageBtn", "...");
  auto* storage = new QHBoxLayout;
  storage->addWidget(SecondaryStorageEdit);
  storage->addWidget(SecondaryStorageBtn);
  form->addRow(Caption(page, "Seco&ndary storage", SecondaryStorageEdit), storage);
  connect(SecondaryStorageBtn, &QPushButton::clicked, this, [this] {
    // The same string is the starting folder and receives the answer. When the dialog is cancelled
    // the field keeps its text. The window is raised afterwards in either case.
    std::string folder = S(SecondaryStorageEdit->text());
    if (FileDialogsSeam->SelectDirectory(folder, folder)) SecondaryStorageEdit->setText(Q(folder));
    raise();
  });
  PasswordEdit = PasswordField(page, "PasswordEdit");
  PasswordEdit->setMaxLength(MaxPasswordLength);
  form->addRow(Caption(page, "&Password", PasswordEdit), PasswordEdit);
  // Changing the password begins with the present one; refused, the field
  // goes back and may be changed again.
  connect(PasswordEdit, &QLineEdit::textEdited, this, [this] {
    // textEdited comes from the user's typing and not from clear or setText. The first keystroke
    // asks for the old password; once confirmed, PasswordChanged stays set and further keystrokes
    // pass without a question. Collect takes the field's text only when that flag is set, so an
    // untouched field does not count as a new empty password.
    if (filling_ || values_.PasswordChanged) return;
    if (ConfirmOldPassword(db_)) {
      values_.PasswordChanged = true;
    } else {
      filling_ = true;
      PasswordEdit->clear();
      filling_ = false;
    }
    activateWindow();
  });
  DefaultElement = Edit(page, "DefaultElement");
  DefaultElement->setReadOnly(true);
  SelectDefaultElement = Button(page, "SelectDefaultElement", "...");
  auto* element = new QHBoxLayout;
  element->addWidget(DefaultElement);
  element->addWidget(SelectDefaultElement);
  form->addRow(Caption(page, "&Default element", SelectDefaultElement), element);
  l->addLayout(form);
  connect(SelectDefaultElement, &QPushButton::clicked, this, [this] {
    // Starts a choice that ends in another window. The present element is remembered as the preset
    // before the value is cleared to 0, so the field reads "Last used" until ElementChosen
    // delivers an element. The tree is restored from its minimized state first so the user can
    // pick in it, and Caller tells the seam whom to answer.
    const int32_t preset = values_.DefaultElement;
    values_.DefaultElement = 0;
    ShowDefaultElement();
    ContentsSeam->SetContentsMinimized(false);
    TElementChoice choice;
    choice.Kind = TElementChoiceKind::DefaultElement;
    choice.Preset = preset;
    choice.Caller = this;
    ContentsSeam->StartElementChoice(choice);
  });
  Level = Radios(page, l, "Access level", {"BeginnerBtn", "BasicBtn", "MiddleBtn", "ProfessionalBtn"},
                 {"Beginner", "&Basic", "Middle", "Professional"});
  // The level changes at once through the hook, not on OK. Clicking the level already in force
  // does nothing, so the hook does not run needlessly.
  connect(Level, &QButtonGroup::idClicked, this, [this](int id) {
    if (filling_ || static_cast<TUserLevel>(id) == UserLevel) return;
    try {
      if (hooks_.SetLevel) hooks_.SetLevel(static_cast<TUserLevel>(id));
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot change the level", e);
    }
    ShowAccess();  // Professional may have raised the access
    raise();
  });
  Access = Radios(page, l, "Access mode", {"ReadOnlyButton", "LearnOnlyButton", "FullAccessButton"},
                  {"&Read only", "L&earn only", "&Full access"});
  // Also takes effect at once. Lowering the access, or staying at full, is granted without asking;
  // going from read only or learn only to full needs the RaiseToFullAccess hook to exist and
  // return true. With no such hook the request counts as refused.
  connect(Access, &QButtonGroup::idClicked, this, [this](int id) {
    if (filling_) return;
    const TAccessMode mode = static_cast<TAccessMode>(id);
    // Refused, the buttons go back to the access the collection still has.
    const bool granted = mode != amFullAccess || CollectionAccess == amFullAccess ||
                         (hooks_.RaiseToFullAccess && hooks_.RaiseToFullAccess());
    if (granted) {
      CollectionAccess = mode;
      if (hooks_.ApplyAccess) hooks_.ApplyAccess();
    }
    // Redraws from CollectionAccess and not from the clicked id, which is how a refused click is
    // turned back. It also updates the plug-in install button on another page.
    ShowAccess();
    activateWindow();
  });
  HideNavigation = Box(page, l, "HideNavigation", "Hide navigation toolbar");
  // Shows or hides the toolbar immediately, as a preview. Collect reads the box as well, so OK
  // still carries the value.
  connect(HideNavigation, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    if (on) ElementWindowSeam->HideNavigation();
    else ElementWindowSeam->ShowNavigation();
  });
  HideLevelBox = Box(page, l, "HideLevelBox", "Hide Level menu");
  DebugBox = Box(page, l, "DebugBox", "Debugging version");
  // Sets the global at once, so debug behaviour begins while the dialog is still open.
  connect(DebugBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) DebugMode = on;
  });
  CompileLexiconBox = Box(page, l, "CompileLexiconBox", "Compile lexicon on-the-fly");
  LibraryBox = Box(page, l, "LibraryBox", "Allow library procedures of programs");
  LibraryBox->setToolTip("Let program members call procedures of libraries in the program's plug-in folder");
  l->addStretch();
  PageControl1->addTab(page, "A&ccess");
}

// The two fonts have no field that Collect could read: their handlers write straight to values_,
// and ShowLanguageFonts displays them. Both font choices wait for OK, whereas switching the
// interface language and deleting a translation happen immediately.
void TOptionsDialog::BuildLanguage() {
  auto* page = new QWidget;
  page->setObjectName("LanguageTab");
  auto* form = new QFormLayout(page);
  // A field with the button that goes with it, on one row.
  auto row = [](QWidget* field, QPushButton* button) {
    auto* r = new QHBoxLayout;
    r->addWidget(field, 1);
    r->addWidget(button);
    return r;
  };
  PhoneticCombo = new QComboBox(page);
  PhoneticCombo->setObjectName("PhoneticCombo");
  ChoosePhoneticFont = Button(page, "ChoosePhoneticFont", "Font");
  form->addRow(Caption(page, "&Phonetic transcription", PhoneticCombo), row(PhoneticCombo, ChoosePhoneticFont));
  LocalizationCombo = new QComboBox(page);
  LocalizationCombo->setObjectName("LocalizationCombo");
  LocalizationCombo->setEditable(true);
  Localization = Button(page, "Localization", "Locali&zation table");
  // EditLocalizationTable uses both hooks without testing them. This disabled state is what keeps
  // it from being reached when either is absent, so any new way of calling it needs the same
  // condition.
  Localization->setEnabled(hooks_.Translation != nullptr && hooks_.SetInterfaceLanguage != nullptr);
  form->addRow(Caption(page, "Local&ization language:", LocalizationCombo), row(LocalizationCombo, Localization));
  TranslationCombo = new QComboBox(page);
  TranslationCombo->setObjectName("TranslationCombo");
  TranslationCombo->setEditable(true);
  DeleteTranslation = Button(page, "DeleteTranslation", "Delete");
  form->addRow(Caption(page, "Collection &translation", TranslationCombo), row(TranslationCombo, DeleteTranslation));
  TransFontName = new QLabel(page);
  TransFontName->setObjectName("TransFontName");
  ChooseTransFont = Button(page, "ChooseTransFont", "&Font");
  form->addRow("Translation font", row(TransFontName, ChooseTransFont));
  TranslateSoundsBox = Box(page, form, "TranslateSoundsBox", "Translate &sounds on mouse move");
  auto* program = new QLineEdit("English", page);
  program->setObjectName("ProgramLanguage");
  program->setEnabled(false);
  form->addRow("Program", program);
  PageControl1->addTab(page, "Lan&guage");

  // The phonetic font keeps only its name; the translation font its name
  // and its character set.
  connect(ChoosePhoneticFont, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(Q(values_.PhoneticFont)), this);
    if (!ok) return;
    values_.PhoneticFont = S(font.family());
    ShowLanguageFonts();
  });
  connect(ChooseTransFont, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(Q(values_.TranslationFont)), this);
    if (!ok) return;
    values_.TranslationFont = S(font.family());
    ShowLanguageFonts();
  });
  // A language picked from the list is switched to at once.
  connect(LocalizationCombo, &QComboBox::activated, this, [this] {
    const std::string language = S(LocalizationCombo->currentText());
    if (filling_ || language == program_.Settings.InterfaceLanguage || !hooks_.SetInterfaceLanguage) return;
    hooks_.SetInterfaceLanguage(language);
    values_.Localization = program_.Settings.InterfaceLanguage;
  });
  connect(Localization, &QPushButton::clicked, this, &TOptionsDialog::EditLocalizationTable);
  connect(DeleteTranslation, &QPushButton::clicked, this, &TOptionsDialog::DeleteTranslationFiles);
}

// An empty translation font name stands for the default and is shown as such. The phonetic font
// has no label and appears only as its button's tooltip.
void TOptionsDialog::ShowLanguageFonts() {
  TransFontName->setText(values_.TranslationFont.empty() ? QString("(default)") : Q(values_.TranslationFont));
  ChoosePhoneticFont->setToolTip(Q(values_.PhoneticFont));
}

// Asks for a name if the one in the combo is no known language, then runs the table editor with
// that language switched in. The switch takes effect at once and remains after Cancel of the
// options dialog.
void TOptionsDialog::EditLocalizationTable() {
  try {
    std::string name = S(LocalizationCombo->currentText().trimmed());
    // A table is made and edited under a language's own name.
    if (!HasInterfaceLanguage(name)) {
      name.clear();
      if (!MessageBoxSeam->InputQuery("Localization language", "Language name", name)) return;
      // Trimmed before the tests, so an answer of blanks counts as empty and becomes "New". NONE
      // stands for no language and has no table, so it ends the command quietly.
      name = S(Q(name).trimmed());
      if (SameTextAscii(name, "NONE")) return;
      if (name.empty()) name = "New";
    }
    if (!IsLanguageName(name) || !HasInterfaceLanguage(name)) {
      ShowInformation("Invalid language name: " + name);
      return;
    }
    LocalizationCombo->setCurrentText(Q(name));
    // The translated texts show at the beginner's level only.
    const TUserLevel level = UserLevel;
    if (hooks_.SetLevel) hooks_.SetLevel(ulBeginner);
    // The language is switched before the table is built, because the table works on the shared
    // translation object.
    hooks_.SetInterfaceLanguage(name);
    {
      // The inner block destroys the table window before the level and the language are set again
      // below.
      TTranslationTable table(*hooks_.Translation, this);
      table.exec();
    }
    if (hooks_.SetLevel) hooks_.SetLevel(level);
    // Sets the language anew from the translation object after editing. The resulting setting goes
    // to values_ and the list, so that accept sees the two as equal; the list is rebuilt because
    // editing may have added a language.
    hooks_.SetInterfaceLanguage(hooks_.Translation->Language);
    values_.Localization = program_.Settings.InterfaceLanguage;
    SetCombo(LocalizationCombo, LocalizationList(), program_.Settings.InterfaceLanguage);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create localization file", e);
  }
}

// Deletes the files of the translation named in the combo and switches the collection to NONE. An
// invalid name, a read-only collection or a "no" to either question returns early and changes
// nothing. For NONE itself, and when no registry file is found, there is nothing to delete but the
// switch to NONE still happens. All of it takes effect at once, without OK.
void TOptionsDialog::DeleteTranslationFiles() {
  try {
    const std::string name = S(TranslationCombo->currentText().trimmed());
    if (!SameTextAscii(name, "NONE")) {
      // Tested before the name becomes part of a path, since the combo is editable and can hold
      // any text.
      if (!IsLanguageName(name)) {
        ShowInformation("Invalid translation name: " + name);
        return;
      }
      const fs::path folder = fs::path(db_.CollectionPath) / "translat";
      const fs::path registry = ResolveCaseInsensitive(folder / (name + ".reg"));
      std::error_code ec;
      // With the error code given, a missing file or folder yields false instead of an exception
      // and leads to the warning below.
      if (fs::is_regular_file(registry, ec)) {
        if (db_.IsReadOnly()) {
          ShowInformation("Cannot delete the translation of a read-only collection");
          return;
        }
        if (AskYesNoCancelDefaultNo("Do you want to delete all translation files of " + name + "\r\n" +
                                    (folder / (name + ".*")).string()) != mrYes ||
            AskYesNoCancelDefaultNo("Sure?") != mrYes)
          return;
        // The registry object is released before its files are removed, so the collection does not
        // go on using a registry whose files are gone.
        db_.Registries.TranslationRegistry.reset();
        // Every file named after the translation, whatever its extension.
        const std::string prefix = UpperCaseAscii(name) + ".";
        // Names are gathered first and removed afterwards, because it is unspecified whether a
        // directory iterator sees changes made during the walk. The prefix includes the dot: for
        // "german" it is "GERMAN.", which matches german.reg and German.txt but not germanic.reg.
        // Only regular files directly in the folder are taken. If a removal fails it throws, and
        // the catch below reports it with the remaining files still in place.
        std::vector<fs::path> files;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
          if (it->is_regular_file() && UpperCaseAscii(it->path().filename().string()).rfind(prefix, 0) == 0)
            files.push_back(it->path());
        for (const fs::path& f : files) fs::remove(f);
      } else {
        ShowInformation("Warning! File not found:\r\n" + registry.string());
      }
    }
    db_.Registries.TranslationRegistry.reset();
    // The collection setting, values_ and the combo must all change together; otherwise the next
    // Collect or OK would bring the deleted name back.
    db_.Settings.TranslationLanguage = "NONE";
    values_.Translation = "NONE";
    SetCombo(TranslationCombo, TranslationList(db_.CollectionPath), "NONE");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete translation registry", e);
  }
}

// Mixes values kept for OK (help system, background, children limit) with commands that act at
// once (the plug-in buttons and the three boxes at the bottom).
void TOptionsDialog::BuildKelvandor() {
  auto* page = new QWidget;
  page->setObjectName("KelvandorTab");
  auto* l = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  HelpSystem = new QComboBox(page);
  HelpSystem->setObjectName("HelpSystem");
  // The position in this list is the stored help mode, so the order must not change: "Internet
  // Help" is 2.
  HelpSystem->addItems({"Microsoft Help (CHM)", "HTML Help", "Internet Help", "Optimize"});
  form->addRow("Help system", HelpSystem);
  BackgroundEdit = Edit(page, "BackgroundEdit");
  form->addRow("Default &background image", BackgroundEdit);
  PlugInEdit = Edit(page, "PlugInEdit");
  // Disabled because it only displays the outcome of the two buttons below; Collect does not read
  // it.
  PlugInEdit->setEnabled(false);
  form->addRow("Plug-In DLL path:", PlugInEdit);
  l->addLayout(form);
  auto* plug = new QHBoxLayout;
  InstallPlug = Button(page, "InstallPlug", "Install");
  DefaultAlgorithm = Button(page, "DefaultAlgorithm", "Restore default");
  plug->addWidget(InstallPlug);
  plug->addWidget(DefaultAlgorithm);
  l->addLayout(plug);
  // An empty file name means the browser was cancelled. The installer receives a callback that
  // resets the collection and decides itself when to call it. On success the field shows the
  // stored setting, otherwise the installer's description of the problem.
  connect(InstallPlug, &QPushButton::clicked, this, [this] {
    const std::string file = BrowseForRegistryFile("", rkProgram, true);
    if (file.empty()) return;
    const TPlugInInstallation installed = InstallAlgorithmPlugIn(db_, file, [this] { db_.ResetCollection(); });
    PlugInEdit->setText(installed.Valid ? Q(installed.Setting) : Q(installed.Description));
  });
  connect(DefaultAlgorithm, &QPushButton::clicked, this, [this] {
    RestoreDefaultAlgorithm(db_);
    PlugInEdit->setText("(none installed)");
  });
  ChildrenLimitLabel = new QLabel(page);
  ChildrenLimitLabel->setObjectName("ChildrenLimitLabel");
  ChildrenLimit = Bar(page, "ChildrenLimit", MinChildrenLimit, MaxChildrenLimit, 25);
  ChildrenLimit->setSingleStep(10);
  connect(ChildrenLimit, &QSlider::valueChanged, this,
          [this](int n) { ChildrenLimitLabel->setText(QString::number(n)); });
  l->addWidget(Caption(page, "C&hildren limit per branch:", ChildrenLimit));
  auto* row = new QHBoxLayout;
  row->addWidget(ChildrenLimit);
  row->addWidget(ChildrenLimitLabel);
  l->addLayout(row);
  TrimShortcutsBox = Box(page, l, "TrimShortcutsBox", "Trim Shortcuts");
  RemoveFormattingBox = Box(page, l, "RemoveFormattingBox", "Remove hidden formatting");
  MarkHTMLBox = Box(page, l, "MarkHTMLBox", "HTML status borders");
  // These act at once and stay after Cancel.
  connect(TrimShortcutsBox, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    program_.Settings.TrimShortcuts = on;
    if (hooks_.RefreshCommands) hooks_.RefreshCommands();
  });
  // Writes the global that is in force and the program setting together, so the two cannot differ.
  connect(RemoveFormattingBox, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    program_.Settings.RemoveFormatting = RemoveFormatting = on;
  });
  // The open element is redrawn so that the borders appear or vanish straight away.
  connect(MarkHTMLBox, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    db_.Settings.MarkHTMLBorders = on;
    ElementWindowSeam->RefreshElement();
  });
  l->addStretch();
  PageControl1->addTab(page, "&Kelvandor");
}

void TOptionsDialog::BuildMouse() {
  auto* page = new QWidget;
  page->setObjectName("MouseTab");
  auto* l = new QVBoxLayout(page);
  auto* translation = new QGroupBox("Translation", page);
  auto* tl = new QVBoxLayout(translation);
  TranslationOnMouseMove = Box(translation, tl, "TranslationOnMouseMove", "On mouse move");
  TranslationOnMiddleClick = Box(translation, tl, "TranslationOnMiddleClick", "On middle button click");
  // The two Ctrl+click boxes show fixed behaviour: they are disabled, have no member, and take no
  // part in Show or Collect.
  auto* fixedCtrl = Box(translation, tl, "TranslationOnCtrlClick", "On Ctrl+click");
  fixedCtrl->setChecked(true);
  fixedCtrl->setEnabled(false);
  l->addWidget(translation);
  auto* phonetic = new QGroupBox("Phonetic transcription", page);
  auto* pl = new QVBoxLayout(phonetic);
  TranscriptionOnMouseMove = Box(phonetic, pl, "TranscriptionOnMouseMove", "On mouse move");
  TranscriptionOnMiddleClick = Box(phonetic, pl, "TranscriptionOnMiddleClick", "On middle button click");
  Box(phonetic, pl, "TranscriptionOnCtrlClick", "On Ctrl+click")->setEnabled(false);
  l->addWidget(phonetic);
  EditTextsOnClick = Box(page, l, "EditTextsOnClick", "Edit on click");
  ActivateOnMouseMoveBox = Box(page, l, "ActivateOnMouseMoveBox", "Activate edited components on mouse move");
  const std::pair<QCheckBox*, TMouseOption> triggers[] = {
      {TranslationOnMouseMove, TMouseOption::TranslationOnMouseMove},
      {TranslationOnMiddleClick, TMouseOption::TranslationOnMiddleClick},
      {TranscriptionOnMouseMove, TMouseOption::TranscriptionOnMouseMove},
      {TranscriptionOnMiddleClick, TMouseOption::TranscriptionOnMiddleClick},
  };
  // The four trigger boxes share one handler. Collect comes first because Show rewrites every
  // control from values_, and without it edits on any page not yet taken would be lost.
  // CheckMouseOption then applies its rules to the values, and Show displays the result; filling_
  // keeps the toggles that Show causes from entering this handler again. The captured option is a
  // copy, as the array is gone after this method.
  for (const auto& [box, option] : triggers)
    connect(box, &QCheckBox::toggled, this, [this, option = option](bool on) {
      if (filling_) return;
      Collect();
      CheckMouseOption(values_, option, on);
      Show(values_);
    });
  l->addStretch();
  PageControl1->addTab(page, "&Mouse");
}

void TOptionsDialog::BuildLeeches() {
  auto* page = new QWidget;
  page->setObjectName("Leeches");
  auto* l = new QVBoxLayout(page);
  LeechChoices = Radios(page, l, "Leech management",
                        {"LeechNone", "LeechWizard", "LeechAutoForget", "LeechAutoPostpone"},
                        {"None", "Wizard", "Auto-forget", "Auto-postpone"});
  UseSemiLeechesBox = Box(page, l, "UseSemiLeechesBox", "Include semi-leeches");
  // Same pattern as the mouse triggers: collect, let the rule adjust values_, then show. The leech
  // mode is the button id, from 0 for None to 3 for Auto-postpone.
  connect(LeechChoices, &QButtonGroup::idClicked, this, [this](int id) {
    if (filling_) return;
    Collect();
    ChooseLeechMode(values_, static_cast<uint8_t>(id));
    Show(values_);
  });
  connect(UseSemiLeechesBox, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    Collect();
    CheckSemiLeeches(values_, on);
    Show(values_);
  });
  l->addStretch();
  PageControl1->addTab(page, "Leeches");
}

// Fonts chosen on this page are stored and applied as soon as the font dialog is accepted, so
// neither values_ nor Collect knows about them. The samples get their fonts here and not in Show.
void TOptionsDialog::BuildFonts() {
  auto* page = new QWidget;
  page->setObjectName("Fonts");
  auto* l = new QVBoxLayout(page);
  // Each font with its sample.
  auto font = [&](const char* name, const char* caption, QPushButton*& button, QLabel*& sample, const QFont& shown) {
    auto* row = new QHBoxLayout;
    button = Button(page, name, caption);
    sample = new QLabel("AaBbYyZz", page);
    sample->setObjectName(QString(name).replace("Button", "Sample"));
    sample->setFont(shown);
    row->addWidget(button);
    row->addWidget(sample, 1);
    l->addLayout(row);
  };
  // The tree's font as the collection keeps it, or as the open tree shows it.
  TFontRecord contents{};
  FontToFontRecord(db_.Settings.ContentsFont, contents);
  // Called after the record is filled from the settings, so the stored font remains if the tree
  // supplies none.
  ContentsSeam->GetContentsFont(contents);
  TFont tree;
  FontRecordToFont(tree, contents);
  font("InterfaceFontButton", "Interface &font", InterfaceFontButton, InterfaceFontSample,
       ToQFont(program_.Settings.MainFont));
  font("QuestionFontButton", "&Question font", QuestionFontButton, QuestionFontSample,
       ToQFont(db_.Settings.QuestionFont));
  font("AnswerFontButton", "&Answer font", AnswerFontButton, AnswerFontSample, ToQFont(db_.Settings.AnswerFont));
  font("ContentsFontButton", "&Contents font", ContentsFontButton, ContentsFontSample, ToQFont(tree));
  font("HighlightFontButton", "&Highlight font", HighlightFontButton, HighlightFontSample,
       ToQFont(db_.Settings.HighlighterFont));
  DefaultFontInHTML = Box(page, l, "DefaultFontInHTML", "Use question and answer fonts in HTML");
  connect(DefaultFontInHTML, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) db_.Settings.UseHTMLFont = on;
  });
  l->addStretch();
  PageControl1->addTab(page, "Fonts");

  connect(InterfaceFontButton, &QPushButton::clicked, this, &TOptionsDialog::ChooseInterfaceFont);
  // The collection's fonts: question, answer and highlighter.
  const std::tuple<QPushButton*, QLabel*, TFont TCollectionSettings::*> collectionFonts[] = {
      {QuestionFontButton, QuestionFontSample, &TCollectionSettings::QuestionFont},
      {AnswerFontButton, AnswerFontSample, &TCollectionSettings::AnswerFont},
      {HighlightFontButton, HighlightFontSample, &TCollectionSettings::HighlighterFont},
  };
  // A pointer to member picks the setting, so one handler serves all three fonts. Pointer and
  // sample are captured by value, because the bindings refer to a local array.
  for (const auto& [button, sample, member] : collectionFonts) {
    connect(button, &QPushButton::clicked, this, [this, member = member, sample = sample] {
      bool ok = false;
      const QFont f = QFontDialog::getFont(&ok, ToQFont(db_.Settings.*member), this);
      if (!ok) return;
      // A QFont carries no colour, so the colour of the old setting is handed on to keep it from
      // being lost.
      db_.Settings.*member = FromQFont(f, (db_.Settings.*member).Color);
      sample->setFont(f);
    });
  }
  // The knowledge tree's font, which the tree and the ancestors list show.
  connect(ContentsFontButton, &QPushButton::clicked, this, [this] {
    // The font is read again at each click, since the tree may have changed it after the page was
    // built.
    TFontRecord record{};
    FontToFontRecord(db_.Settings.ContentsFont, record);
    ContentsSeam->GetContentsFont(record);
    TFont current;
    FontRecordToFont(current, record);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, ToQFont(current), this);
    if (!ok) return;
    db_.Settings.ContentsFont = FromQFont(f, current.Color);
    // The same record is refilled from the new setting and sent to the tree, so the tree shows
    // exactly what was stored.
    FontToFontRecord(db_.Settings.ContentsFont, record);
    ContentsSeam->SetContentsFont(record);
    ContentsFontSample->setFont(f);
  });
}

// Stores the interface font and applies it to the running program at once. The size is limited to
// 6 to 14 points: 20 becomes 14 and 4 becomes 6. A font sized in pixels reports a point size of
// -1, for which 9 is used.
void TOptionsDialog::ChooseInterfaceFont() {
  bool ok = false;
  QFont f = QFontDialog::getFont(&ok, ToQFont(program_.Settings.MainFont), this);
  if (!ok) return;
  // Sizes outside 6..14 points make the windows unusable.
  f.setPointSize(std::clamp(f.pointSize() > 0 ? f.pointSize() : 9, 6, 14));
  program_.Settings.MainFont = FromQFont(f, program_.Settings.MainFont.Color);
  // Every window shows the interface font, except where a control keeps a
  // font of its own (the knowledge tree, the texts of the elements).
  QApplication::setFont(f);
  // The application font does not reach a window that has a font of its own, as this dialog has
  // from its constructor, so each top-level window is set explicitly. The sample below has its own
  // font too and needs the same.
  for (QWidget* window : QApplication::topLevelWidgets()) window->setFont(f);
  InterfaceFontSample->setFont(f);
}

// Copies values to every page with filling_ set, so that the handlers do not take the changes for
// the user's. Call it with values_ only: the default element and the language fonts are shown from
// values_ whatever v is. It ends by clearing filling_ outright, so it must not be called from code
// that still needs the flag set.
void TOptionsDialog::Show(const TOptionValues& v) {
  filling_ = true;
  FI->setValue(v.ForgettingIndex);
  FILabel->setText(QString::number(v.ForgettingIndex) + " %");
  RandomizeDrillBtn->setChecked(v.RandomizeDrill);
  SkipDrillBtn->setChecked(v.SkipDrill);
  // QButtonGroup::button returns null for an id it does not have, so the stored mode must be one
  // of the group's ids, here 0 to 2. The level, access and leech groups rely on the same rule.
  SoundMode->button(v.SoundMode)->setChecked(true);
  SuccessSoundEdit->setText(Q(v.SuccessSound));
  FailureSoundEdit->setText(Q(v.FailureSound));
  EnableCustomSounds(v.SoundMode == sfCustom);
  // The slider limits the value to 0 to 16: a stored 20 would be shown as 16, and Collect would
  // then return 16.
  MidnightShiftBar->setValue(v.MidnightShift);
  SecondaryStorageEdit->setText(Q(v.SecondaryStorage));
  ShowDefaultElement();
  Level->button(v.Level)->setChecked(true);
  Access->button(v.Access)->setChecked(true);
  // AccessFixed greys out all the access buttons, leaving the current mode visible but not
  // changeable.
  for (QAbstractButton* b : Access->buttons()) b->setEnabled(!v.AccessFixed);
  InstallPlug->setEnabled(CollectionAccess == amFullAccess);
  HideNavigation->setChecked(v.HideNavigation);
  HideLevelBox->setChecked(v.HideLevel);
  DebugBox->setChecked(v.DebugMode);
  CompileLexiconBox->setChecked(v.CompileLexicon);
  LibraryBox->setChecked(v.LibraryProcedures);
  // The three lists are built anew on every Show, which also follows a mouse or leech change.
  // Their texts survive because Collect has put them into values_ beforehand.
  SetCombo(PhoneticCombo, PhoneticList(ProgramFolder().string()), v.Phonetic);
  SetCombo(LocalizationCombo, LocalizationList(), v.Localization);
  SetCombo(TranslationCombo, TranslationList(db_.CollectionPath), v.Translation);
  TranslateSoundsBox->setChecked(v.TranslateSounds);
  HelpSystem->setCurrentIndex(v.HelpMode);
  BackgroundEdit->setText(Q(v.Background));
  PlugInEdit->setText(db_.Settings.PluginPath.empty() ? "(none installed)" : Q(db_.Settings.PluginPath));
  ChildrenLimit->setValue(v.ChildrenLimit);
  ChildrenLimitLabel->setText(QString::number(v.ChildrenLimit));
  TrimShortcutsBox->setChecked(v.TrimShortcuts);
  RemoveFormattingBox->setChecked(v.RemoveFormatting);
  MarkHTMLBox->setChecked(v.MarkHTMLBorders);
  TranslationOnMouseMove->setChecked(v.TranslationOnMouseMove);
  TranslationOnMiddleClick->setChecked(v.TranslationOnMiddleClick);
  TranscriptionOnMouseMove->setChecked(v.TranscriptionOnMouseMove);
  TranscriptionOnMiddleClick->setChecked(v.TranscriptionOnMiddleClick);
  EditTextsOnClick->setChecked(v.EditOnClick);
  ActivateOnMouseMoveBox->setChecked(v.ActivateOnMouseMove);
  LeechChoices->button(v.LeechMode)->setChecked(true);
  UseSemiLeechesBox->setChecked(v.SemiLeeches);
  DefaultFontInHTML->setChecked(v.UseHTMLFont);
  ShowLanguageFonts();
  filling_ = false;
}

void TOptionsDialog::EnableCustomSounds(bool custom) {
  for (QWidget* w : std::initializer_list<QWidget*>{SuccessSoundEdit, FailureSoundEdit, PlaySuccess, PlayFailure})
    w->setEnabled(custom);
}

// Puts the access buttons in line with CollectionAccess after a click may have been refused or the
// level may have raised it. The former filling_ is restored, not cleared, so this can also be
// called while filling is under way.
void TOptionsDialog::ShowAccess() {
  const bool filling = filling_;
  filling_ = true;
  Access->button(CollectionAccess)->setChecked(true);
  filling_ = filling;
  // An installation resets the learning process: full access only.
  InstallPlug->setEnabled(CollectionAccess == amFullAccess);
}

void TOptionsDialog::ShowDefaultElement() {
  // Element 0 means that no fixed default is set. The caption is converted by AnsiToQString
  // because Q would read its bytes as UTF-8.
  DefaultElement->setText(values_.DefaultElement == 0 ? QString("Last used")
                                                      : AnsiToQString(db_.ElementCaption(values_.DefaultElement)));
}

// The reverse of Show; a new option has to be added to both, or a mouse or leech change will reset
// it on screen. It depends on Show having run: checkedId gives -1 for a group with no button
// checked, and Show checks one in each. The default element, the two language fonts,
// PasswordChanged and AccessFixed are not read here, as values_ already holds their current state.
void TOptionsDialog::Collect() {
  TOptionValues& v = values_;
  v.ForgettingIndex = FI->value();
  v.RandomizeDrill = RandomizeDrillBtn->isChecked();
  v.SkipDrill = SkipDrillBtn->isChecked();
  v.SoundMode = static_cast<TSoundFeedback>(SoundMode->checkedId());
  v.SuccessSound = S(SuccessSoundEdit->text());
  v.FailureSound = S(FailureSoundEdit->text());
  v.MidnightShift = MidnightShiftBar->value();
  v.SecondaryStorage = S(SecondaryStorageEdit->text());
  // The text counts only after the old password was confirmed. An empty text with PasswordChanged
  // set is thus distinct from no change at all.
  v.Password = v.PasswordChanged ? S(PasswordEdit->text()) : std::string();
  v.Level = static_cast<TUserLevel>(Level->checkedId());
  v.Access = static_cast<TAccessMode>(Access->checkedId());
  v.HideNavigation = HideNavigation->isChecked();
  v.HideLevel = HideLevelBox->isChecked();
  v.DebugMode = DebugBox->isChecked();
  v.CompileLexicon = CompileLexiconBox->isChecked();
  v.LibraryProcedures = LibraryBox->isChecked();
  v.Phonetic = S(PhoneticCombo->currentText());
  v.Localization = S(LocalizationCombo->currentText());
  v.Translation = S(TranslationCombo->currentText());
  v.TranslateSounds = TranslateSoundsBox->isChecked();
  v.HelpMode = HelpSystem->currentIndex();
  v.Background = S(BackgroundEdit->text());
  v.ChildrenLimit = ChildrenLimit->value();
  v.TrimShortcuts = TrimShortcutsBox->isChecked();
  v.RemoveFormatting = RemoveFormattingBox->isChecked();
  v.MarkHTMLBorders = MarkHTMLBox->isChecked();
  v.TranslationOnMouseMove = TranslationOnMouseMove->isChecked();
  v.TranslationOnMiddleClick = TranslationOnMiddleClick->isChecked();
  v.TranscriptionOnMouseMove = TranscriptionOnMouseMove->isChecked();
  v.TranscriptionOnMiddleClick = TranscriptionOnMiddleClick->isChecked();
  v.EditOnClick = EditTextsOnClick->isChecked();
  v.ActivateOnMouseMove = ActivateOnMouseMoveBox->isChecked();
  v.LeechMode = static_cast<uint8_t>(LeechChoices->checkedId());
  v.SemiLeeches = UseSemiLeechesBox->isChecked();
  v.UseHTMLFont = DefaultFontInHTML->isChecked();
}

// Collects first, so the caller sees the controls as they are now. The reference points to values_
// and changes with the next Collect.
const TOptionValues& TOptionsDialog::Values() {
  Collect();
  return values_;
}

// OK. TakeOptions stores the values and says whether the dialog may close. If it says no, the
// dialog stays open with its fields intact for another try, and the interface language is left
// alone.
void TOptionsDialog::accept() {
  Collect();
  const bool closes = TakeOptions(db_, program_.Settings, values_);
  if (closes && values_.Localization != program_.Settings.InterfaceLanguage && hooks_.SetInterfaceLanguage)
    hooks_.SetInterfaceLanguage(values_.Localization);
  // Cleared on both outcomes, before the early return. A second try loses nothing, since Collect
  // reads the field again while PasswordChanged is set.
  values_.Password.clear();
  if (!closes) return;
  // The typed password never stays in the field.
  PasswordEdit->clear();
  // Shows the folder as values_ holds it after TakeOptions, so field and value agree if it was
  // adjusted there.
  SecondaryStorageEdit->setText(Q(values_.SecondaryStorage));
  QDialog::accept();
}

// Receives the answer to the choice begun by the default element button. A choice of another kind
// is a programming error; it is thrown outside the try block, so it reaches the caller instead of
// becoming a message. The element goes to values_ only and is stored on OK.
void TOptionsDialog::ElementChosen(const TElementChoice& choice, int32_t element) {
  if (choice.Kind != TElementChoiceKind::DefaultElement)
    throw std::logic_error("The options dialog asked for a choice of another window");
  try {
    values_.DefaultElement = element;
    ShowDefaultElement();
    // Undoes the restoring of the tree done when the choice began, then brings the dialog back to
    // the front.
    ContentsSeam->SetContentsMinimized(true);
    raise();
    activateWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot select a new default element", e);
  }
}

// Closes the contents window, runs the dialog until it is dismissed, and brings the element window
// back. Errors from building or running the dialog end in a message, so the last step follows a
// failure as well.
void ShowOptions(TDatabase& db, TProgramIni& program, TOptionsHooks hooks, QWidget* owner) {
  try {
    ContentsSeam->CloseContents();
    TOptionsDialog dialog(db, program, std::move(hooks), owner);
    // Modal to the main window only: the knowledge tree stays open to
    // choose the default element in.
    dialog.setWindowModality(Qt::WindowModal);
    // The modality has to be set before this call, because exec makes a dialog without one modal
    // to the whole application, and the tree could then not be clicked. The dialog lives on the
    // stack, so its destructor, which saves the page, runs before the element window is shown.
    dialog.exec();
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating modal dialog box Options", e);
  }
  ElementWindowSeam->ShowElementWindow();
}

}  // namespace kv
