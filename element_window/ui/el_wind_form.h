#pragma once
// The element window (form ElWind, caption "Element"): a thin Qt view over
// its engine TElWind. It holds the component area (ScrollBox1 with the paint
// box PaintBox1 in it), the shadow behind the current frame, the spell pad's
// result memo and the bottom notebook with its four pages, makes the
// component objects and frames the engine asks for, and hands the user's
// keys, Alt+clicks and the program's window messages to the engine.
//
// Creating it installs the window in ElementWindowSeam and as the dialogs'
// owner (ElWind) and, when the program's message bus is the Qt one,
// registers it for the element window's messages. The shell creates one at start-up; tests create their own.
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

#include "element_window/component_objects.h"
#include "element_window/el_wind.h"
#include "element_window/el_wind_commands.h"
#include "element_window/layout_dialogs.h"
#include "element_window/learning_controller.h"
#include "element_window/window_commands.h"
#include "element_window/ui/translation_dialog.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolBar;
class QTimer;
class QToolButton;

namespace kv {

class IPendingQueueDialog;
class TDatabase;
class TElWindServices;
class TFindDialog;

// The program's one element window, or the template element window that
// the template registry's window holds in its right panel: that one shows
// template members, has no navigation bar and no bottom notebook, and
// serves none of the element window's seams.
enum class TElWindRole : uint8_t { Element, Template };

class TElWindForm final : public QMainWindow, public IElementView, public ILearningView {
 public:
  explicit TElWindForm(TDatabase& db, QWidget* parent = nullptr, TElWindRole role = TElWindRole::Element);
  ~TElWindForm() override;

  TElWind& Engine() { return *engine_; }
  TElWindRole Role() const { return role_; }
  QWidget* ComponentArea() const { return area_; }
  // The widget of component n's display control (nullptr when none).
  QWidget* ComponentControl(int component) const;

  // IElementView
  void GetComponentAreaSize(int& width, int& height) override;
  std::unique_ptr<IComponentViewer> CreateViewer(int component, uint8_t type) override;
  std::unique_ptr<IComponentFrame> CreateFrame(int component, uint8_t type) override;
  void GetFrameMargins(int& dx, int& dy) override;
  void GetScrollPosition(int& x, int& y) override;
  void SetBottomPage(uint8_t page) override;
  void SetCaption(const std::string& caption) override;
  void SetAreaColor(TColor color) override;
  TColor AreaColor() const override { return areaColor_; }
  void ShowShadow(bool show, const TRect& bounds) override;
  void SetStatusText(const std::string& text, bool warning) override;
  bool StatusIsWarning() const override { return warning_; }
  void HideSpellResult() override;
  void ShowSpellResult(const TSpellResult& result) override;
  bool SpellResultShown() const override;
  int AverageCharWidth() override;
  bool ChooseFont(TFont& font) override;
  bool ChooseColor(TColor& color) override;
  void OpenTextSearch(int component) override;
  void OpenAddress(const std::string& address) override;
  void ShowImageDownload(int component) override;  // image_download_dialog.cpp
  // track_section_dialog.cpp
  std::unique_ptr<IMediaPlayer> CreateMediaPlayer() override;
  std::unique_ptr<ISoundRecorder> CreateSoundRecorder() override;
  bool EditTrackSection(const std::string& file, TTrackSection& section) override;
  void ShowHitEditor(int component) override;      // hit_editor.cpp
  void SetUpdatesEnabled(bool enabled) override;
  void SetBusyCursor(bool busy) override;
  bool IsMinimized() const override { return isMinimized(); }
  void RestoreFromMinimized() override;
  void BringToFront() override;
  void FocusDefaultButton() override;
  void Repaint() override;
  void ScrollIntoView(const TRect& bounds) override;
  void ApplyHistoryButtons(const THistoryButtons& buttons) override;
  void SetNextHint(const std::string& hint) override;
  void RefreshCommands() override;
  void Popup(TPopup menu) override;
  void SetNavigationShown(bool shown) override;
  bool NavigationShown() const override;
  TWindowParts WindowParts() override;
  void ShowTitleEditor(int32_t element, const std::string& title) override;
  ILayoutDialogs* LayoutDialogs() override;
  bool SetBackgroundPicture(const std::string& file) override;
  void SetCreationCursor(bool on) override;
  bool CloseTitleEditor() override;
  void AskPronunciation() override;
  // el_wind_script_view.cpp
  void ScheduleScriptStep(int milliseconds) override;
  void CancelScriptStep() override;
  bool DrawBackgroundFrame(const std::string& file) override;
  int32_t ShowScriptEditor(int32_t member, int component) override;
  TSpellAnswer AskSpelling(const std::string& word, const std::vector<std::string>& suggestions,
                           std::string& replacement) override;            // spell_dialog.cpp
  // el_wind_translation_view.cpp
  bool IsMouseOverComponent(int component) const override;
  void SetUntranslateTimer(bool on) override;
  void ShowTranslationEditor(const TTranslationRequest& request) override;
  // The Translation dialog once opened (nullptr before).
  TTranslationDlg* TranslationDialog() const { return translationDlg_; }

  // ILearningView
  void SetRepetitionCancel(const std::string& caption, const std::string& hint) override;
  void ShowGradeCombo(bool visible, int index) override;
  void SetDatePanel(const std::string& text) override;
  void ApplyButtons(const TDisplayButtons& buttons) override;
  void ApplyAccessLayout(const TAccessLayout& layout) override;
  void FlashWindow(int times, int pauseMs) override;
  void Beep(bool error) override;

  // el_wind_interface_texts.cpp: the learning and navigation buttons and
  // the grade list in the interface language, and in its font with the
  // navigation bar, the date panel and the window itself, while a
  // translation is in use; their own texts and font otherwise.
  void ApplyInterfaceTexts();

  // The two pop-up menus (ElementMenu, ComponentMenu) and their submenus,
  // built from the command table.
  QMenu* ElementMenu() const { return Menu(TCommandGroup::ElementMenu); }
  QMenu* ComponentMenu() const { return Menu(TCommandGroup::ComponentMenu); }
  QMenu* Menu(TCommandGroup group) const;
  // The main window's menus as they are now: the pop-up menus of every
  // element window (the main one and a template's in its registry window)
  // show what they show (element i: TElementCommand i; empty: every entry
  // shows). The level is the program's, so there is one table for all.
  static void FollowMainMenus(std::vector<TMenuOffer> offers);
  // Opens a pop-up menu at a point when, after a refresh, it shows an entry;
  // false when the level and the state leave it none.
  bool OpenPopup(QMenu* menu, const QPoint& at);
  // The action of a command's menu or shortcut row (nullptr for a command
  // without one).
  QAction* CommandAction(TElementCommand command) const;
  // A button of the bottom notebook by its name.
  QPushButton* Button(const char* name) const;
  // The navigation bar (NavigationBar) and its buttons by name.
  QToolBar* NavigationBar() const { return navigation_; }
  QToolButton* NavigationButton(const char* name) const;
  QMenu* NextPopupMenu() const { return nextPopup_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildBottomNotebook();
  // el_wind_form_commands.cpp: the menus, shortcuts and buttons of the
  // command table.
  void BuildCommands();
  QMenu* MenuFor(TCommandGroup group);
  void AddCommandAction(const TElementCommandRow& row);
  // The row's key on its action as "Trim shortcuts" leaves it: on the
  // action, or beside its caption when the key only stands in the menu.
  void ApplyShortcut(QAction* action, const TElementCommandRow& row, bool trimmed);
  void AddCommandButton(const TElementCommandRow& row);
  // el_wind_navigation_bar.cpp
  void BuildNavigationBar();
  QToolButton* AddNavigationButton(const TElementCommandRow& row);
  void FinishNavigationBar();
  void ApplyNavigationLayout(const TAccessLayout& layout);
  void WatchMouse(QWidget* widget);
  bool PageLinkClick(QObject* watched, const QMouseEvent& mouse);
  bool LabelDragEvent(QEvent* event);
  bool ComponentTabEvent(QObject* watched, const QKeyEvent& key);
  void ShowLeechAlert(int32_t element);
  // el_wind_background_paint.cpp
  void PaintBackground(QPainter& painter);
  void PaintBackgroundPicture(QPainter& painter);
  // el_wind_creation_input.cpp: a dropped component tool and the drawing
  // of the new component; true when the event was taken.
  bool CreationEvent(QObject* watched, QEvent* event);
  void PaintCreationLine(QPainter& painter);
  // The mouse entering or moving over a component (translations on mouse
  // move); never takes the event.
  bool MouseOverEvent(QObject* watched, QEvent* event);

  QScrollArea* scroll_ = nullptr;
  QWidget* area_ = nullptr;
  QWidget* shadow_ = nullptr;
  QPlainTextEdit* spellResult_ = nullptr;
  QStackedWidget* bottom_ = nullptr;
  QWidget* bottomPlace_ = nullptr;  // holds bottom_ in the window's column
  void ShowBottomNotebook(bool shown);
  QLabel* topicStatus_ = nullptr;
  QComboBox* gradeCombo_ = nullptr;
  QLabel* datePanel_ = nullptr;
  QToolBar* navigation_ = nullptr;
  QMenu* nextPopup_ = nullptr;
  QAction* nextModes_[4] = {};  // the Next button's modes
  std::map<TCommandGroup, QMenu*> menus_;
  std::vector<std::pair<TElementCommand, QAction*>> actions_;
  // The key of a pop-up entry that the level hides: it works on as the main
  // window's keys of hidden entries do.
  std::map<TElementCommand, QAction*> levelKeys_;
  // A command's button; one of the navigation bar shows and hides through
  // the bar's action that holds it.
  struct TCommandButton {
    TElementCommand Command;
    QAbstractButton* Button;
    QAction* Place;  // nullptr off the navigation bar
    QAction* Key;    // the key its hint names, held by the window; nullptr without one
  };
  std::vector<TCommandButton> buttons_;
  // TitleEdit while open. A guarded pointer: the editor, a child, may go
  // while the window itself is being destroyed.
  QPointer<QWidget> titleEditor_;
  TAccessLayout layout_;
  TColor areaColor_ = clBtnFace;
  // The commands' states are set once a hold of the window ends.
  void RefreshCommandsNow();
  bool refreshHeld_ = false;
  bool refreshWanted_ = false;
  // Runs a key's or a click's work with the commands' states set once, as
  // it ends.
  void RunHeld(const std::function<void()>& work);
  void RunCommand(TElementCommand command);
  void HandleKey(QKeyEvent* event);
  int commandHolds_ = 0;
  bool areaHeld_ = false;  // the area's updates turned off by SetUpdatesEnabled
  // The bottom buttons alone, for the default button while a key works.
  void RefreshButtonsNow();
  void ApplyButtonStates(const TCommandContext& context, bool trimmed);
  // The menus' and the keys' states.
  void ApplyCommandStates(const TCommandContext& context, bool trimmed);
  // What the menus' and the keys' states set last were made of: they are
  // set again only when it changed (a learning step's keys mostly change
  // nothing of it; the few buttons are set each time). A switch the person
  // chooses has its state set again whatever it is made of.
  struct TStatesMadeOf {
    TCommandContext Context;  // its menu offers in Offers
    std::vector<TMenuOffer> Offers;
    bool Trimmed = false;
    friend bool operator==(const TStatesMadeOf&, const TStatesMadeOf&) = default;
  };
  static TStatesMadeOf StatesMadeOf(const TCommandContext& context, bool trimmed);
  std::optional<TStatesMadeOf> commandsMadeOf_;
  // The bottom page asked for while a key works, shown as it ends; -1: none.
  void ShowPendingPage();
  int pendingPage_ = -1;
  QImage background_;  // the element's background picture; null: none
  QImage backgroundFrame_;  // a script's frame over the background; null: none
  QTimer* scriptTimer_ = nullptr;  // the next step of a running script
  QTimer* untranslateTimer_ = nullptr;  // restores what the mouse has left
  QPointer<TTranslationDlg> translationDlg_;
  bool warning_ = false;
  int busy_ = 0;
  std::unique_ptr<TElWind> engine_;
  std::unique_ptr<TElWindServices> services_;
  std::unique_ptr<IPendingQueueDialog> pendingDialog_;
  std::unique_ptr<ILayoutDialogs> layoutDialogs_;  // made when first used
  IPendingQueueDialog* previousPendingDialog_ = nullptr;
  TFindDialog* textSearch_ = nullptr;  // TextSearchDlg, made when first opened
  QTimer* flashTimer_ = nullptr;       // the flashes of the grade feedback still to come
  int flashesLeft_ = 0;
  int dragLabel_ = 0;  // the drag-and-match label being dragged
  TElWindRole role_;
};

}  // namespace kv
