#pragma once
// The program's own modal file dialog: drives, a folder list and a file list
// (on Qt's file system model) beside a preview. Text files show in a
// read-only viewer (RTF through the program's RTF reader, HTML as rich text,
// which never runs script), pictures in an image, sounds and videos play, and
// a collection file is inspected. Files can be renamed, viewed, edited and
// deleted, folders deleted. The picks of file_selection.h show it through
// the file-dialog seam (InstallFileDialogs); what OK does with a typed name
// and the other rules live in file_browser_rules.h.
#include <QDialog>
#include <QPixmap>
#include <string>
#include <vector>

#include "foundation/file_kinds.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QMediaPlayer;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSortFilterProxyModel;
class QSplitter;
class QStackedWidget;
class QTextEdit;
class QTimer;
class QToolButton;
class QTreeView;
class QVideoWidget;

namespace kv {

class TFileBrowser : public QDialog {
  Q_OBJECT

 public:
  explicit TFileBrowser(QWidget* owner = nullptr);
  ~TFileBrowser() override;

  // Set before the window is shown.
  bool MultiSelect = false;
  bool MustExist = true;  // open mode; false: save mode
  TFileKind FileKind = fkOther;
  std::string InitialFolder, InitialName, DefaultExt;
  // The filter box's filter: "description|patterns", pairs joined by "|";
  // "" lists every file.
  void SetFilter(const std::string& filter);

  // Read after OK.
  std::string ResultFile;
  std::vector<std::string> SelectedFiles;

  std::string CurrentFile;  // folder + name of the file list's current entry
  TFileKind LastPreviewKind = fkOther;
  // The folder the lists show.
  const std::string& OpenFolder() const { return openFolder_; }
  void SetOpenFolder(const std::string& folder);

  // Controls, named as the form names them.
  QWidget *TopPanel, *OptionPanel, *BottomPanel, *LabelPanel;
  QComboBox* DriveBox;
  QLabel *FolderLabel, *FileLabel;
  QSplitter* Splitter;  // folder list | file list | preview
  QTreeView* DirBox;
  QListView* FileBox;
  QWidget* ScrollBox1;
  QStackedWidget* PreviewPages;
  QScrollArea* ImageArea;
  QLabel* Image1;
  QTextEdit* RichEdit1;
  QVideoWidget* VideoBox;
  QWidget* MediaPanel;
  QProgressBar* ProgressBar;
  QToolButton *PlayBtn, *StopBtn;
  QCheckBox *PreviewBox, *StretchChk, *HiddenBox;
  QLineEdit* FileNameEdit;
  QComboBox* FilterBox;
  QPushButton *OK, *Cancel;
  QLabel* StatusBar;
  QTimer* MediaTimer;
  QMenu* BrowserMenu;
  QAction *MIPreview, *MIView, *Edit1, *MIRename;
  QMediaPlayer* MediaPlayer1 = nullptr;  // made for the first sound or video

  // Methods of the form.
  void ViewCurrentFile();
  void PreviewFile(const std::string& path);
  void PreviewText(const std::string& path);
  void LoadTextPreview(const std::string& path, uint64_t limit);
  void PreviewImage(const std::string& path);
  void PreviewSound(const std::string& path);
  void PreviewVideo(const std::string& path);
  void ShowPlayerPanel();
  void ClosePlayer();
  void UpdatePlayerButtons();
  void HidePreview();
  void ShowFileStatus(const std::string& path);
  void ShowStatusMessage(const std::string& text, bool highlighted);
  void ShowSelectionStatus();
  void CollectSelectedFiles();
  void SetInitialFolder(const std::string& path);
  void InspectCollectionFile(const std::string& path);
  bool DeleteListedFile(int row, bool ask);
  void DeleteSelectedFiles();
  void DeleteSelectedFolder();
  void RenameCurrentFile();
  // OK: accepts a file or acts on the typed name and stays.
  void OKClick();

  // The entries of the file list, in list order.
  int EntryCount() const;
  std::string EntryName(int row) const;
  std::vector<int> SelectedRows() const;
  // True once the file list shows the open folder's entries.
  bool Listed() const { return listed_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public:
  void done(int result) override;

 private:
  void FormShow();
  void FormResize();
  void DirBoxChange();
  void ShowOpenFolderInTree();
  void FileBoxChange();
  void ApplyMask(const QString& mask);
  void ApplyFilterBox();
  void ApplyHidden();
  void ApplyStretch();
  void SetPreviewColors(const QColor& back, const QColor& text, bool bold);
  void SelectRow(int row);
  int CurrentRow() const;
  bool CanPlaySound();
  void EnsurePlayer();
  void MediaTimerTimer();

  QFileSystemModel* dirs_;
  QFileSystemModel* files_;
  QSortFilterProxyModel* sorted_;
  std::string openFolder_;
  QPixmap picture_;  // the previewed picture at its own size
  QString statusText_;
  bool listed_ = false;
  bool shown_ = false;
  std::string pendingCurrent_;  // the entry to make current once listed
};

// The browser while it exists.
extern TFileBrowser* FileBrowser;

// Puts the file browser and the desktop's folder dialog behind
// FileDialogsSeam (at program start).
void InstallFileDialogs();

}  // namespace kv
