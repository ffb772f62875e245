#pragma once
// The registry window: the find box and the member list on the left, the
// preview of the current member with the list of its users on the right,
// the status labels and the button panel below, and the command menu built
// from the registry window's command table. One window per registry kind;
// OpenRegistryWindow makes or reveals it.
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "registries/registry_window.h"

class QComboBox;
class QLabel;
class QTableView;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTextEdit;
class QToolBar;

namespace kv {

class TFindDialog;
class TLabelImageView;
class TRegistryReplaceDialog;
class TRecordEditorForm;
class TRegistryMemberModel;
class TRegistryWebView;

// The template window's preview: the element window over a template member,
// embedded in the right panel. The element window's module makes it.
class ITemplatePreview {
 public:
  virtual ~ITemplatePreview() = default;
  // The window, made with the panel as its parent.
  virtual QWidget* Widget() = 0;
  // Stores the template shown so far when it changed, then shows member;
  // throws on a failure.
  virtual void ShowTemplate(int32_t member) = 0;
  // Stores the changes of the template shown.
  virtual void SaveTemplate() = 0;
};

class TRegistryForm final : public QWidget, public IRegistryWindowView {
  Q_OBJECT

 public:
  TRegistryForm(TRegistryKind kind, QWidget* parent = nullptr);
  ~TRegistryForm() override;

  TRegistryWindow& Engine() { return engine_; }
  bool Setup();
  QAction* Action(TRegistryCommand id) const;
  void RefreshCommands();
  // The default button: Accept in link mode, Go to once the users are
  // listed, else List.
  TRegistryCommand DefaultCommand() const;
  void Escape();
  // Link mode for a window that asks for a member: Accept becomes the
  // default button and the window comes to the front.
  void BeginLink(const TLinkRequest& request);
  // The command menu, popped up under the speed bar (Alt+F10).
  void PopUpMenu();

  QComboBox* ComboBox1 = nullptr;
  QTableView* MemberListBox = nullptr;  // one column
  QListWidget* ElementListBox = nullptr;
  QTextEdit* WebView = nullptr;
  QLabel* ImageView = nullptr;
  QPlainTextEdit* Editor = nullptr;
  // The text, translation and lexicon windows' translation memo (the
  // lexicon's: the word's transcription); none in the others.
  QPlainTextEdit* TranslationMemo = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QToolBar* SpeedBar = nullptr;
  QWidget* ButtonPanel = nullptr;
  QWidget* PathPanel = nullptr;
  QLabel *IndexLabel = nullptr, *UserLabel = nullptr, *PositLabel = nullptr, *SlotLabel = nullptr,
         *PathLabel = nullptr;

  // IRegistryWindowView
  void ShowList() override;
  int VisibleRows() override;
  void ShowUsers(const std::vector<std::pair<std::string, int32_t>>& users, int selected) override;
  void ShowLabels(const TRegistryLabels& labels) override;
  IWebText& Web() override;
  IImageView& Image() override;
  IMediaPlayerControl& Player() override;
  void ShowPlainPreview(const std::string& utf8) override;
  void ClearPreview() override;
  bool WebModified() override;
  void SetWebModified(bool modified) override;
  void SetWebReadOnly(bool readOnly) override;
  std::string WebRtf() override;
  void FocusEditor() override;
  void FocusUsers() override;
  void CloseWindow() override;
  void OpenFindDialog(TRegistryFindMode mode, const std::string& text) override;
  void OpenReplaceDialog(const std::string& text) override;
  void CloseFindDialogs() override;
  void SetSortedView(bool sorted) override;
  void SetFindBoxText(const std::string& utf8) override;
  std::string FindBoxText() override;
  void FocusList() override;
  // The find and replace dialogs, made on first use.
  TFindDialog* FindDialog() const { return findDialog_; }
  TRegistryReplaceDialog* ReplaceDialog() const { return replaceDialog_; }
  void ShowRecordMember(int32_t position) override;
  bool ShowTemplate(int32_t position) override;
  void SaveTemplate() override;
  // The template window's embedded element window; none in the others.
  ITemplatePreview* TemplatePreview() const { return templatePreview_.get(); }
  void AskPronunciation(std::string& word, std::string& transcription) override;
  char PickPhoneticChar() override;
  void TypeIntoFind(char c) override;
  void ReplaceEditorSelection(const std::string& text) override;
  void ShowTranslation(const std::string& utf8, bool readOnly) override;
  std::string TranslationText() override;
  bool TranslationModified() override;
  void SetTranslationModified(bool modified) override;
  void FocusTranslation() override;
  void CopyToClipboard(const std::string& utf8) override;

  // The category or tasklist editor of those windows; none in the others.
  TRecordEditorForm* RecordEditor() const { return recordEditor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildCommands();
  void RowChosen(const QModelIndex& index);
  void Typed(const QString& text);
  bool ListKey(QKeyEvent* key);
  bool ComboKey(QKeyEvent* key);
  void RunCommand(TRegistryCommand id);

  TRegistryWindow engine_;
  std::unique_ptr<TRegistryWebView> web_;
  std::unique_ptr<TLabelImageView> image_;
  std::unique_ptr<IMediaPlayerControl> player_;  // made with the first sound or video
  TRegistryMemberModel* model_ = nullptr;
  QSplitter* right_ = nullptr;  // the preview, the translation memo and the users
  QStackedWidget* preview_ = nullptr;
  TRecordEditorForm* recordEditor_ = nullptr;
  std::unique_ptr<ITemplatePreview> templatePreview_;
  std::vector<std::pair<TRegistryCommand, QAction*>> actions_;
  std::vector<std::pair<TRegistryCommand, QPushButton*>> buttons_;
  TFindDialog* findDialog_ = nullptr;
  TRegistryFindMode findMode_ = TRegistryFindMode::Search;
  TRegistryReplaceDialog* replaceDialog_ = nullptr;
  QAction* addKey_ = nullptr;  // Ctrl+A
  int32_t modelCount_ = -1;
  bool syncing_ = false;
};

using TTemplatePreviewMaker = std::unique_ptr<ITemplatePreview> (*)(QWidget* panel);
// Set by the program at start-up; while it is unset, the template window
// shows the template's name.
extern TTemplatePreviewMaker MakeTemplatePreview;

// Makes the player of the sound and video windows over the preview panel (a
// video shows on it); the tests' maker records instead, having no audio
// device.
using TRegistryPlayerMaker = std::unique_ptr<IMediaPlayerControl> (*)(QWidget* panel);
extern TRegistryPlayerMaker MakeRegistryPlayer;

// Opens the registry window of the kind, or reveals the one that is open,
// on an empty registry too; false (with the kind's name + " registry is
// empty") when the collection has no registry of the kind.
bool OpenRegistryWindow(TRegistryKind kind, QWidget* parent);

// The registry windows for the engines (RegistryWindowsSeam), owned by a
// window of the program; installed while it lives.
class TQtRegistryWindows final : public IRegistryWindows {
 public:
  explicit TQtRegistryWindows(QWidget* owner) : owner_(owner), previous_(RegistryWindowsSeam.Install(this)) {}
  ~TQtRegistryWindows() override { RegistryWindowsSeam.Install(previous_); }
  TQtRegistryWindows(const TQtRegistryWindows&) = delete;
  TQtRegistryWindows& operator=(const TQtRegistryWindows&) = delete;
  bool OpenLink(TRegistryKind kind, const TLinkRequest& request) override;

 private:
  QWidget* owner_;
  IRegistryWindows* previous_;
};
// The open registry window of a kind, or none.
TRegistryForm* RegistryWindow(TRegistryKind kind);
// Closes every registry window (the collection closes).
void CloseRegistryWindows();
// True while any registry window is open.
bool AnyRegistryWindowOpen();
// The registry window activated last; when it is gone, the first open one
// by kind becomes current. None when no registry window is open.
TRegistryForm* CurrentRegistryWindow();
// Opens the registry window of the kind on a subset (a search result).
bool OpenRegistrySubset(TRegistryKind kind, int subset, QWidget* parent);
// Opens the registry window of the kind (or reveals it) in link mode for the
// request; a window made for it is placed with its corner at `at` when
// given. False (with the stem + " registry is empty") when the registry has
// no member to link.
bool RequestRegistryMember(TRegistryKind kind, const TLinkRequest& request, QWidget* parent,
                           const QPoint* at = nullptr);
// Ends the link requests of a requester that goes, in every registry window.
void WithdrawMemberRequests(const IMemberRequester* requester);

}  // namespace kv
