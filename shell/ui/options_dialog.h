#pragma once
// The Options dialog: seven pages over one TOptionValues record. The
// controls show the record; OK takes it (shell/options.h) and closes only
// when its checks pass. The level and access-mode buttons, the navigation
// toolbar, debugging, the plug-in reset and the default element act at once
// and stay in effect after Cancel.
#include <QDialog>
#include <functional>
#include <string>

#include "collection/contents_services.h"
#include "shell/options.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace kv {

class TDatabase;
class TInterfaceTranslation;
class TProgramIni;

// What the dialog's immediate actions ask of the main window.
struct TOptionsHooks {
  std::function<void(TUserLevel)> SetLevel;
  std::function<void()> ApplyAccess;  // CollectionAccess changed
  // "Full access" asks what raising the level asks (the collection's
  // password); true when granted. None: full access is not given.
  std::function<bool()> RaiseToFullAccess;
  // Plays a member of the sound registry.
  std::function<void(int32_t)> PlaySound;
  // A setting the menus and keys depend on changed ("Trim Shortcuts").
  std::function<void()> RefreshCommands;
  // Another interface language: its table loaded (created when missing).
  std::function<void(const std::string&)> SetInterfaceLanguage;
  // The interface texts the localization table edits; none: no editing.
  TInterfaceTranslation* Translation = nullptr;
};

class TOptionsDialog final : public QDialog, public IElementChoiceCaller {
  Q_OBJECT

 public:
  TOptionsDialog(TDatabase& db, TProgramIni& program, TOptionsHooks hooks, QWidget* owner = nullptr);
  ~TOptionsDialog() override;

  // OK: the dialog stays open when a check fails.
  void accept() override;
  // The default element chosen in the knowledge tree.
  void ElementChosen(const TElementChoice& choice, int32_t element) override;
  // The record as the controls show it now.
  const TOptionValues& Values();

  QTabWidget* PageControl1;
  QPushButton *OKBtn, *CancelBtn, *Help;
  // Learning
  QSlider* FI;
  QLabel* FILabel;
  QCheckBox *RandomizeDrillBtn, *SkipDrillBtn;
  QButtonGroup* SoundMode;
  QLineEdit *SuccessSoundEdit, *FailureSoundEdit;
  QPushButton *PlaySuccess, *PlayFailure;
  QSlider* MidnightShiftBar;
  // Access
  QLineEdit *SecondaryStorageEdit, *PasswordEdit, *DefaultElement;
  QPushButton *SecondaryStorageBtn, *SelectDefaultElement;
  QButtonGroup *Level, *Access;
  QCheckBox *HideNavigation, *HideLevelBox, *DebugBox, *CompileLexiconBox, *LibraryBox;
  // Language
  QComboBox *PhoneticCombo, *LocalizationCombo, *TranslationCombo;
  QPushButton *ChoosePhoneticFont, *Localization, *DeleteTranslation, *ChooseTransFont;
  QLabel* TransFontName;
  QCheckBox* TranslateSoundsBox;
  // Kelvandor
  QComboBox* HelpSystem;
  QLineEdit *BackgroundEdit, *PlugInEdit;
  QPushButton *InstallPlug, *DefaultAlgorithm;
  QSlider* ChildrenLimit;
  QLabel* ChildrenLimitLabel;
  QCheckBox *TrimShortcutsBox, *RemoveFormattingBox, *MarkHTMLBox;
  // Mouse
  QCheckBox *TranslationOnMouseMove, *TranslationOnMiddleClick, *TranscriptionOnMouseMove,
      *TranscriptionOnMiddleClick, *EditTextsOnClick, *ActivateOnMouseMoveBox;
  // Leeches
  QButtonGroup* LeechChoices;
  QCheckBox* UseSemiLeechesBox;
  // Fonts
  QPushButton *InterfaceFontButton, *QuestionFontButton, *AnswerFontButton, *ContentsFontButton, *HighlightFontButton;
  QLabel *InterfaceFontSample, *QuestionFontSample, *AnswerFontSample, *ContentsFontSample, *HighlightFontSample;
  QCheckBox* DefaultFontInHTML;

 private:
  void BuildLearning();
  void BuildAccess();
  void BuildLanguage();
  void BuildKelvandor();
  void BuildMouse();
  void BuildLeeches();
  void BuildFonts();
  // The controls from the record, and the record from the controls.
  void Show(const TOptionValues& v);
  void Collect();
  // The access buttons and what depends on them, as the access is now.
  void ShowAccess();
  // The custom sounds' controls, enabled with the Custom sound mode.
  void EnableCustomSounds(bool custom);
  void ShowDefaultElement();
  void ShowLanguageFonts();
  void EditLocalizationTable();
  void DeleteTranslationFiles();
  void ChooseInterfaceFont();

  TDatabase& db_;
  TProgramIni& program_;
  TOptionsHooks hooks_;
  TOptionValues values_;
  bool filling_ = false;  // the controls are being filled: no immediate action
};

// Tools : Options: the dialog, modal, on the page used last.
void ShowOptions(TDatabase& db, TProgramIni& program, TOptionsHooks hooks, QWidget* owner);

}  // namespace kv
