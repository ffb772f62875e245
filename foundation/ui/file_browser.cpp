/*
 * Lets the person pick files in a dialog with a folder tree, a file list and a preview of the
 * current file. Opening a folder starts an asynchronous listing; when it arrives the first file
 * becomes current, and that change drives the preview, the name field and the status line. The
 * folder, the current file, the loaded picture and the last previewed kind are shared state that
 * these steps read and update. Typed names are judged by DecideTypedName, whose outcome OKClick
 * carries out. Callers reach the dialog through FileDialogsSeam, which fills in the request before
 * running it and copies the results afterwards.
 */
#include "foundation/ui/file_browser.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QAudioOutput>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QMenu>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/bounded_html.h"
#include "foundation/collection_file_summary.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/file_browser_rules.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/path_texts.h"
#include "foundation/rtf_reader.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "foundation/ui/image_control.h"
#include "foundation/ui/msg_dialog.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/sound_output.h"
#include "foundation/ui/window_placement_ui.h"
#include "gui/page_document.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace kv {

// The browser that was constructed last, or null. Its destructor clears it.
TFileBrowser* FileBrowser = nullptr;

namespace {

// Restoring and saving the window's placement must use the same name.
constexpr const char* PlacementName = "FBrowser";

// Paths stay in their stored form inside the window; Qt gets native ones.
QString ToQt(const std::string& stored) { return QString::fromStdString(NativePath(stored)); }
std::string FromQt(const QString& native) { return QStringToAnsi(native); }

std::string Join(const std::string& folder, const std::string& name) { return AddTrailingBackslash(folder) + name; }

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error. The whole file is held in
  // memory, so LoadTextPreview checks the size before it calls this.
  std::ifstream in(FindExistingPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "description|patterns|description|patterns" into its pairs.
std::vector<std::pair<QString, QString>> FilterPairs(const std::string& filter) {
  std::vector<std::pair<QString, QString>> pairs;
  const QStringList parts = AnsiToQString(filter).split('|');
  // A last part without a partner is dropped: "Text|*.txt|Other" gives one pair.
  for (int i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

QToolButton* MediaButton(const char* name, const char* text, const char* hint, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  // Hidden until ShowPlayerPanel shows it for a sound or a video.
  b->setVisible(false);
  return b;
}

// Icons and type names of the lists by a file's name alone. Qt's own
// provider reads a file's first bytes when its name does not tell its type,
// and in a folder such as /proc such a read can hold the window for good.
// Folders keep Qt's icons: telling a folder costs no read.
class TNameIconProvider final : public QAbstractFileIconProvider {
 public:
  using QAbstractFileIconProvider::icon;
  // Tries the type's own icon in the theme, then the icon of its general group, then Qt's plain
  // file icon. The last call reaches the base overload through the using declaration above.
  QIcon icon(const QFileInfo& info) const override {
    if (info.isDir()) return QAbstractFileIconProvider::icon(info);
    const QMimeType mime = ByName(info);
    QIcon byType = QIcon::fromTheme(mime.iconName());
    if (byType.isNull()) byType = QIcon::fromTheme(mime.genericIconName());
    return byType.isNull() ? icon(File) : byType;
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QAbstractFileIconProvider::type(info);
    const QMimeType mime = ByName(info);
    // Types without a readable description show their MIME name, so the text is not left blank.
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

 private:
  QMimeType ByName(const QFileInfo& info) const {
    // Just the name is passed, and only its extension is matched, so the lookup has no need to
    // open the file.
    return mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  }
  QMimeDatabase mimes_;
};

// One for the program's life: the lists' background threads may still ask
// it while a browser window goes.
QAbstractFileIconProvider* NameIcons() {
  static TNameIconProvider provider;
  return &provider;
}

QCheckBox* OptionBox(const char* name, const char* text, const char* hint, bool checked, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  if (hint) box->setToolTip(hint);
  box->setChecked(checked);
  return box;
}

}  // namespace

// Builds the widgets with their starting values before connecting them, so that setting those
// values does not run handlers that need widgets not yet made. Errors are shown here and do not
// leave the constructor.
TFileBrowser::TFileBrowser(QWidget* owner) : QDialog(owner) {
  try {
    FileBrowser = this;
    setObjectName("FileBrowser");
    setWindowTitle("Import file");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    if (KV8Main) setFont(KV8Main->font());
    // Designed at 135 pixels per inch.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Scales the design size to the screen: at 96 pixels per inch 790 by 634 becomes 561 by 450,
    // as integer division drops the fraction.
    resize(790 * dpi / 135, 634 * dpi / 135);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    TopPanel = new QWidget(this);
    auto* top = new QGridLayout(TopPanel);
    top->setContentsMargins(0, 0, 0, 0);
    auto* lookIn = new QLabel("Look &in:", TopPanel);
    DriveBox = new QComboBox(TopPanel);
    DriveBox->setObjectName("DriveBox");
    DriveBox->setToolTip("Change drive");
    lookIn->setBuddy(DriveBox);
    QStringList roots{"/", QDir::homePath()};
    // The root and the home folder come first; volumes that are not ready or are already in the
    // list are passed over.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
      if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath())) roots << volume.rootPath();
    DriveBox->addItems(roots);
    auto* labels = new QWidget(TopPanel);
    // This widget has no layout, since FormResize places the two labels itself, so its height has
    // to be set by hand.
    labels->setMinimumHeight(fontMetrics().height() + 2);
    FolderLabel = new QLabel("Fol&der", labels);
    FileLabel = new QLabel("&File", labels);
    top->addWidget(lookIn, 0, 0);
    top->addWidget(DriveBox, 0, 1);
    top->addWidget(labels, 1, 0, 1, 2);
    top->setColumnStretch(1, 1);
    layout->addWidget(TopPanel);

    Splitter = new QSplitter(Qt::Horizontal, this);
    dirs_ = new QFileSystemModel(this);
    dirs_->setIconProvider(NameIcons());
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirs_->setRootPath("/");
    DirBox = new QTreeView(Splitter);
    DirBox->setObjectName("DirBox");
    DirBox->setModel(dirs_);
    // Leaves just the name column; size, type and date are hidden.
    for (int c = 1; c < dirs_->columnCount(); ++c) DirBox->hideColumn(c);
    DirBox->setHeaderHidden(true);
    FolderLabel->setBuddy(DirBox);

    files_ = new QFileSystemModel(this);
    files_->setIconProvider(NameIcons());
    files_->setFilter(QDir::Files);
    // Files that do not match the mask are left out of the list instead of being shown greyed.
    files_->setNameFilterDisables(false);
    FileBox = new QListView(Splitter);
    FileBox->setObjectName("FileBox");
    // Sorted as the entries arrive, so that "the first entry" is the first
    // by name at once.
    sorted_ = new QSortFilterProxyModel(this);
    // The list shows the proxy's rows, not the model's. An index must be mapped to the source
    // before files_ is asked about it, and a root from files_ must be mapped the other way.
    sorted_->setSourceModel(files_);
    sorted_->setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted_->setDynamicSortFilter(true);
    sorted_->sort(0);
    FileBox->setModel(sorted_);
    FileBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileLabel->setBuddy(FileBox);

    ScrollBox1 = new QWidget(Splitter);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setToolTip("Preview window");
    auto* preview = new QVBoxLayout(ScrollBox1);
    preview->setContentsMargins(0, 0, 0, 0);
    PreviewPages = new QStackedWidget(ScrollBox1);
    // Page 0 stays blank, so switching to index 0 is how the other methods clear the preview.
    PreviewPages->addWidget(new QWidget(PreviewPages));  // nothing previewed
    RichEdit1 = new QTextEdit(PreviewPages);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    // A page's pictures come from its own folder only.
    RichEdit1->setDocument(new TPageDocument(RichEdit1));
    PreviewPages->addWidget(RichEdit1);
    ImageArea = new QScrollArea(PreviewPages);
    Image1 = new QLabel;
    Image1->setObjectName("Image1");
    // The label was made without a parent; the scroll area takes ownership of it here.
    ImageArea->setWidget(Image1);
    ImageArea->setAlignment(Qt::AlignCenter);
    PreviewPages->addWidget(ImageArea);
    VideoBox = nullptr;  // made with the player
    preview->addWidget(PreviewPages, 1);
    MediaPanel = new QWidget(ScrollBox1);
    MediaPanel->setObjectName("MediaPanel");
    auto* media = new QHBoxLayout(MediaPanel);
    media->setContentsMargins(0, 0, 0, 0);
    PlayBtn = MediaButton("PlayBtn", "Play", "Click here to play sound", MediaPanel);
    StopBtn = MediaButton("StopBtn", "Stop", "Click here to stop sound", MediaPanel);
    ProgressBar = new QProgressBar(MediaPanel);
    ProgressBar->setRange(0, 100);
    media->addWidget(PlayBtn);
    media->addWidget(StopBtn);
    media->addWidget(ProgressBar, 1);
    MediaPanel->setVisible(false);
    preview->addWidget(MediaPanel);
    layout->addWidget(Splitter, 1);

    OptionPanel = new QWidget(this);
    auto* options = new QHBoxLayout(OptionPanel);
    options->setContentsMargins(0, 0, 0, 0);
    PreviewBox = OptionBox("PreviewBox", " &Preview", "Show / don't show preview", true, OptionPanel);
    StretchChk = OptionBox("StretchChk", "&Stretch", nullptr, true, OptionPanel);
    HiddenBox = OptionBox("HiddenBox", "&Hidden", "Display hidden files", false, OptionPanel);
    options->addWidget(PreviewBox);
    options->addWidget(StretchChk);
    options->addWidget(HiddenBox);
    options->addStretch();
    layout->addWidget(OptionPanel);

    BottomPanel = new QWidget(this);
    auto* bottom = new QGridLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    LabelPanel = new QWidget(BottomPanel);
    auto* labelColumn = new QVBoxLayout(LabelPanel);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    auto* nameLabel = new QLabel("File &name:", LabelPanel);
    auto* typeLabel = new QLabel("File of &type:", LabelPanel);
    labelColumn->addWidget(nameLabel);
    labelColumn->addWidget(typeLabel);
    FileNameEdit = new QLineEdit("*.*", BottomPanel);
    FileNameEdit->setObjectName("FileNameEdit");
    FileNameEdit->setToolTip("Enter file name and press Enter");
    nameLabel->setBuddy(FileNameEdit);
    FilterBox = new QComboBox(BottomPanel);
    FilterBox->setObjectName("FilterBox");
    FilterBox->setToolTip("File type filter");
    typeLabel->setBuddy(FilterBox);
    OK = new QPushButton("&OK", BottomPanel);
    OK->setObjectName("OK");
    OK->setToolTip("Accept operation");
    OK->setDefault(true);
    Cancel = new QPushButton("&Cancel", BottomPanel);
    Cancel->setObjectName("Cancel");
    Cancel->setToolTip("Cancel operation");
    bottom->addWidget(LabelPanel, 0, 0, 2, 1);
    bottom->addWidget(FileNameEdit, 0, 1);
    bottom->addWidget(FilterBox, 1, 1);
    bottom->addWidget(OK, 0, 2);
    bottom->addWidget(Cancel, 1, 2);
    bottom->setColumnStretch(1, 1);
    layout->addWidget(BottomPanel);

    StatusBar = new QLabel(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setAutoFillBackground(true);
    StatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(StatusBar);

    MediaTimer = new QTimer(this);
    // The interval is in milliseconds. The timer runs from ShowPlayerPanel until ClosePlayer.
    MediaTimer->setInterval(10);

    BrowserMenu = new QMenu(this);
    // Registers each action with the menu and with the window. The shortcuts therefore work
    // wherever the focus is, which is why several handlers below check for the file list first.
    auto addMenuAction = [&](const char* name, const char* text, QKeySequence key, const char* hint) {
      QAction* a = BrowserMenu->addAction(text);
      a->setObjectName(name);
      a->setShortcut(key);
      a->setShortcutContext(Qt::WindowShortcut);
      a->setStatusTip(hint);
      this->addAction(a);  // the keys work without the menu
      return a;
    };
    MIPreview = addMenuAction("MIPreview", "&Preview", Qt::Key_F5, "Preview the file in the preview window");
    MIView = addMenuAction("MIView", "&View", Qt::Key_F3, "View the selected file");
    Edit1 = addMenuAction("Edit1", "&Edit...", Qt::Key_F9, "Edit current file with assocciated program");
    MIRename = addMenuAction("MIRename", "&Rename", Qt::Key_F6, "Rename the selected file");

    // The activated signal comes from the person's choice alone, so SetOpenFolder can change the
    // box's index without being called again.
    connect(DriveBox, &QComboBox::activated, this, [this](int i) {
      SetOpenFolder(FromQt(DriveBox->itemText(i)));
      if (isVisible()) DirBox->setFocus();
    });
    connect(DirBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
              if (index.isValid()) SetOpenFolder(FromQt(dirs_->filePath(index)));
            });
    // The folder tree loads level by level: the open folder is shown once
    // its level is there.
    connect(dirs_, &QFileSystemModel::directoryLoaded, this, [this] { ShowOpenFolderInTree(); });
    connect(files_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
      // The model may still report a folder that was left meanwhile, so the path is compared. The
      // listed_ flag lets just the first report of the open folder select a file; later ones would
      // move the selection.
      if (FromQt(path) == openFolder_ && !listed_) {
        listed_ = true;
        DirBoxChange();
      }
    });
    // Entries arrive in batches after the folder was listed: the first one
    // becomes current as soon as there is one.
    auto firstWhenNone = [this](const QModelIndex& parent) {
      // Acts only when the open folder is listed, has entries and has no current one. Batches that
      // arrive after a file became current leave the choice alone.
      if (!listed_ || parent != FileBox->rootIndex() || CurrentRow() >= 0 || EntryCount() == 0) return;
      DirBoxChange();
    };
    connect(sorted_, &QAbstractItemModel::rowsInserted, this, firstWhenNone);
    connect(sorted_, &QAbstractItemModel::rowsRemoved, this, firstWhenNone);
    connect(FileBox->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
      // CurrentFile is set by this call, so it has to come before the name field is filled from
      // it.
      ViewCurrentFile();
      // Takes what follows the last separator of either kind. Without a separator the search gives
      // npos, and adding 1 makes it 0, so the whole text is used.
      if (!CurrentFile.empty()) FileNameEdit->setText(AnsiToQString(CurrentFile.substr(CurrentFile.find_last_of("\\/") + 1)));
      FileBoxChange();
    });
    connect(FileBox, &QListView::doubleClicked, this, [this] { OKClick(); });
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(FilterBox, &QComboBox::currentIndexChanged, this, [this] { ApplyFilterBox(); });
    connect(PreviewBox, &QCheckBox::clicked, this, [this](bool checked) {
      if (checked) {
        FileBox->setFocus();
        ViewCurrentFile();
      } else {
        // Switching the preview off drops the loaded picture and stops the player, so nothing
        // keeps playing in a pane that FormResize then makes zero wide.
        ClearImage(Image1);
        picture_ = QPixmap();
        PreviewPages->setCurrentIndex(0);
        ClosePlayer();
        StretchChk->setEnabled(false);
      }
      FormResize();
    });
    connect(StretchChk, &QCheckBox::clicked, this, [this] { ApplyStretch(); });
    connect(HiddenBox, &QCheckBox::clicked, this, [this] { ApplyHidden(); });
    connect(PlayBtn, &QToolButton::clicked, this, [this] {
      if (MediaPlayer1) MediaPlayer1->play();
      UpdatePlayerButtons();
    });
    connect(StopBtn, &QToolButton::clicked, this, [this] {
      if (MediaPlayer1) MediaPlayer1->stop();
      DirBox->viewport()->update();
      UpdatePlayerButtons();
    });
    connect(MediaTimer, &QTimer::timeout, this, [this] { MediaTimerTimer(); });
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { FormResize(); });
    connect(MIPreview, &QAction::triggered, this, [this] {
      // Loads any kind of file as text, and with FullPreviewLimit in place of the TextPreviewLimit
      // that the automatic preview uses.
      if (!CurrentFile.empty()) LoadTextPreview(CurrentFile, FullPreviewLimit);
    });
    connect(MIView, &QAction::triggered, this, [this] {
      // The key works in the whole window, so it acts only while the list has the focus. Opening
      // the menu gives the list that focus first, through aboutToShow.
      if (focusWidget() == FileBox && !CurrentFile.empty()) ShellOpenFile(CurrentFile);
    });
    connect(Edit1, &QAction::triggered, this, [this] {
      if (focusWidget() == FileBox && !CurrentFile.empty()) ShellEditFile(CurrentFile);
    });
    connect(MIRename, &QAction::triggered, this, [this] {
      if (focusWidget() == FileBox) RenameCurrentFile();
    });
    connect(BrowserMenu, &QMenu::aboutToShow, this, [this] {
      FileBox->setFocus();
      Edit1->setEnabled(true);
    });

    FileBox->installEventFilter(this);
    // Qt sends a list's mouse events to its viewport and its key events to the list itself, so the
    // filter is needed on both.
    FileBox->viewport()->installEventFilter(this);
    DirBox->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{OK, Cancel, PlayBtn, StopBtn}) w->installEventFilter(this);
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating file browser form", e);
  }
}

TFileBrowser::~TFileBrowser() {
  // A browser created later may have taken the pointer over; it is then left alone.
  if (FileBrowser == this) FileBrowser = nullptr;
}

// ---- the filter, the mask and the folder ----------------------------------------------

void TFileBrowser::SetFilter(const std::string& filter) {
  // Clearing and filling the box would report index changes and apply half-built filters. With
  // signals held back the filter is applied once, after the last item.
  FilterBox->blockSignals(true);
  FilterBox->clear();
  for (const auto& [description, patterns] : FilterPairs(filter)) FilterBox->addItem(description, patterns);
  FilterBox->blockSignals(false);
  ApplyFilterBox();
}

void TFileBrowser::ApplyFilterBox() {
  // The patterns are kept as the item's data while its text is the description. An empty box shows
  // every file.
  ApplyMask(FilterBox->count() > 0 ? FilterBox->currentData().toString() : QString("*"));
}

void TFileBrowser::ApplyMask(const QString& mask) {
  QStringList patterns;
  // Splits at semicolons and trims each part: "*.txt; *.rtf" gives two patterns, and the blank
  // does not become part of the second.
  for (const QString& p : mask.split(';', Qt::SkipEmptyParts)) patterns << p.trimmed();
  // "*.*" names every file, with an extension or not.
  if (patterns.contains("*.*") || patterns.isEmpty()) patterns = QStringList{"*"};
  files_->setNameFilters(patterns);
  // The model filters on its next sort: now, so that the list shows the new
  // entries at once and the first of them becomes current.
  files_->sort(0);
  // While a folder is still loading there is nothing to select; the directoryLoaded handler does
  // it then.
  if (listed_) DirBoxChange();
}

void TFileBrowser::ApplyHidden() {
  QDir::Filters f = QDir::Files;
  // Hidden and system entries are added for files, but for the folder tree below just hidden ones.
  if (HiddenBox->isChecked()) f |= QDir::Hidden | QDir::System;
  files_->setFilter(f);
  dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | (HiddenBox->isChecked() ? QDir::Hidden : QDir::Filters()));
}

void TFileBrowser::SetOpenFolder(const std::string& folder) {
  std::string native = FindExistingPath(folder).string();
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Trailing slashes were removed and the path was converted back to stored form, so that one
  // folder written in two ways compares equal.
  const std::string stored = FromQt(QString::fromStdString(native));
  // Also ends the circle in which the tree reports the folder that this method has just opened.
  if (stored == openFolder_) return;
  openFolder_ = stored;
  // Must be cleared before the new root is set, so that the listing which follows counts as the
  // first one for this folder.
  listed_ = false;
  const QModelIndex root = files_->setRootPath(QString::fromStdString(native));
  FileBox->setRootIndex(sorted_->mapFromSource(root));
  ShowOpenFolderInTree();
  for (int i = 0; i < DriveBox->count(); ++i)
    if (PathIsWithin(FromQt(DriveBox->itemText(i)), stored, true) &&
        DriveBox->itemText(i).size() >= DriveBox->currentText().size())
      DriveBox->setCurrentIndex(i);
  // A folder listed before is not loaded again.
  if (!files_->canFetchMore(root))
    QTimer::singleShot(0, this, [this, stored] {
      // The check waits for the event loop, and by then another folder may be open or
      // directoryLoaded may have done the work. Both are tested so that the first file is not
      // selected twice.
      if (stored == openFolder_ && !listed_) {
        listed_ = true;
        DirBoxChange();
      }
    });
}

void TFileBrowser::ShowOpenFolderInTree() {
  const QModelIndex dir = dirs_->index(ToQt(openFolder_));
  // Nothing can be shown for a path that the tree's model does not know.
  if (!dir.isValid()) return;
  // Every level above has to be open, or the folder would stay out of sight.
  for (QModelIndex up = dir.parent(); up.isValid(); up = up.parent()) DirBox->expand(up);
  // Without this, making the folder current would call SetOpenFolder again through currentChanged.
  DirBox->selectionModel()->blockSignals(true);
  DirBox->setCurrentIndex(dir);
  DirBox->selectionModel()->blockSignals(false);
  DirBox->scrollTo(dir);
}

void TFileBrowser::SetInitialFolder(const std::string& path) {
  try {
    std::string folder = path;
    // The path may name a file, in which case its parent folder is opened. If that is missing too,
    // the "systems" folder beside the program is taken.
    if (folder.empty() || !FolderExists(folder)) folder = ExtractParentFolder(path);
    if (folder.empty() || !FolderExists(folder)) folder = (ProgramFolder() / "systems").string();
    SetOpenFolder(folder);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting intitial directory", e);
  }
}

// ---- the lists -------------------------------------------------------------------------

int TFileBrowser::EntryCount() const { return sorted_->rowCount(FileBox->rootIndex()); }

// The row counts in the sorted list below the open folder, so it is mapped to the model before the
// name is read. After the list changes, the same row can name another file.
std::string TFileBrowser::EntryName(int row) const {
  return FromQt(files_->fileName(sorted_->mapToSource(sorted_->index(row, 0, FileBox->rootIndex()))));
}

std::vector<int> TFileBrowser::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : FileBox->selectionModel()->selectedIndexes())
    if (i.parent() == FileBox->rootIndex() && i.column() == 0) rows.push_back(i.row());
  // The selection model gives no list order, so the rows are sorted to make collecting follow what
  // is on screen.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TFileBrowser::CurrentRow() const {
  const QModelIndex i = FileBox->currentIndex();
  // After a change of folder the view's current index may be invalid or lie under another parent;
  // both give -1.
  return i.isValid() && i.parent() == FileBox->rootIndex() ? i.row() : -1;
}

void TFileBrowser::SelectRow(int row) {
  const QModelIndex i = sorted_->index(row, 0, FileBox->rootIndex());
  // Replaces the whole selection with this row and makes it current. When the current row really
  // changes, the preview follows through currentChanged.
  FileBox->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

void TFileBrowser::DirBoxChange() {
  try {
    if (EntryCount() > 0) {
      SelectRow(0);
      // Row 0 may have been current already, and then no change is signalled, so the preview is
      // refreshed directly.
      ViewCurrentFile();
    } else {
      CurrentFile.clear();
      HidePreview();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing directory", e);
  }
}

void TFileBrowser::FileBoxChange() { FileNameEdit->selectAll(); }

void TFileBrowser::CollectSelectedFiles() {
  try {
    // Appends without clearing. FormShow empties the list when a browser with multiple selection
    // is first shown.
    for (int row : SelectedRows()) SelectedFiles.push_back(Join(openFolder_, EntryName(row)));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot collect file", e);
  }
}

// ---- showing and closing -------------------------------------------------------------------

void TFileBrowser::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can be shown again after it was hidden; placement and starting folder are applied the
  // first time only.
  if (shown_) return;
  shown_ = true;
  RestoreWindowPlacement(this, PlacementName);
  FormShow();
}

// Runs once, after the caller has set InitialFolder, InitialName, FileKind, MustExist and
// MultiSelect. Values set later do not take part in this setup.
void TFileBrowser::FormShow() {
  try {
    SetInitialFolder(InitialFolder);
    ApplyFilterBox();
    if (MultiSelect) SelectedFiles.clear();
    UpdatePlayerButtons();
    ViewCurrentFile();
    setWindowTitle(AnsiToQString(GetKindCaption(FileKind)));
    FileNameEdit->selectAll();
    // Comes after ViewCurrentFile, which writes the current file's name into the same field when
    // MustExist is set.
    if (!InitialName.empty()) FileNameEdit->setText(AnsiToQString(InitialName));
    if (MustExist)
      FileBox->setFocus();
    else
      FileNameEdit->setFocus();
    FormResize();
  } catch (const std::exception& e) {
    ShowExceptionError("Error displaying file browser", e);
  }
}

// Accepting and rejecting both end here, so the player is stopped and the placement saved either
// way. A dialog that was not accepted hands back an empty ResultFile.
void TFileBrowser::done(int result) {
  try {
    if (result != QDialog::Accepted) ResultFile.clear();
    ClosePlayer();
    SaveWindowPlacement(this, PlacementName);
  } catch (const std::exception& e) {
    ReportBug(std::string("Error closing the file browser") + "\r\n" + e.what());
  }
  // Stands outside the try block, so the dialog closes even when the steps above fail.
  QDialog::done(result);
}

void TFileBrowser::OKClick() {
  ResultFile.clear();
  // Enter presses the default button even while the tree has the focus. There it opens the folder
  // and keeps the dialog, instead of accepting a file.
  if (focusWidget() == DirBox) {
    const QModelIndex i = DirBox->currentIndex();
    if (i.isValid()) {
      SetOpenFolder(FromQt(dirs_->filePath(i)));
      DirBox->expand(i);
    }
    return;
  }
  TTypedName typed{FromQt(FileNameEdit->text()), openFolder_, FileKind, MustExist, MultiSelect};
  // The decision is made from the typed text and the dialog's settings; what follows just carries
  // it out. One entry may open a folder, set a mask and change the name field, all without closing
  // the dialog.
  const TNameOutcome out = DecideTypedName(typed);
  if (!out.FolderToOpen.empty()) SetOpenFolder(out.FolderToOpen);
  if (!out.Mask.empty()) ApplyMask(AnsiToQString(out.Mask));
  switch (out.NameField) {
    case TNameOutcome::TNameField::Select:
      FileNameEdit->selectAll();
      break;
    case TNameOutcome::TNameField::Clear:
      FileNameEdit->clear();
      break;
    case TNameOutcome::TNameField::Focus:
      FileNameEdit->setFocus();
      break;
    case TNameOutcome::TNameField::Keep:
      break;
  }
  // The dialog stays open, and ResultFile is still empty from the start of this method.
  if (!out.Accept) return;
  ResultFile = out.ResultFile;
  // Collected before accept, which ends the dialog, so the caller finds the list filled when exec
  // returns.
  if (out.CollectSelection) CollectSelectedFiles();
  accept();
}

void TFileBrowser::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  FormResize();
}

// BrowserLayout decides from the window's size and the preview option which panels fit and how
// wide the lists are. Called for resizing, for moving the splitter and for switching the preview.
void TFileBrowser::FormResize() {
  const TBrowserLayout l = BrowserLayout(width(), height(), PreviewBox->isChecked());
  StatusBar->setVisible(l.StatusBar);
  OptionPanel->setVisible(l.OptionPanel);
  TopPanel->setVisible(l.TopPanel);
  BottomPanel->setVisible(l.BottomPanel);
  LabelPanel->setVisible(l.LabelPanel);
  // In a narrow window the two lists can need more than there is; the preview then gets 0 and not
  // a negative width. With 700 pixels and lists of 200 each, 300 are left.
  const int rest = std::max(0, Splitter->width() - l.FolderListWidth - l.FileListWidth);
  // A moved splitter calls this method, so its signals are held back while the sizes are set here.
  Splitter->blockSignals(true);
  Splitter->setSizes({l.FolderListWidth, l.FileListWidth, PreviewBox->isChecked() ? rest : 0});
  Splitter->blockSignals(false);
  // The labels stand over their lists; "&File" follows the splitter when
  // it stands right of 150 pixels.
  const int fileLeft = FileBox->x();
  if (fileLeft > 150) FileLabel->move(fileLeft, 0);
  FolderLabel->move(DirBox->x(), 0);
  // The preview area may have a new size, so the picture is fitted to it again.
  ApplyStretch();
}

// ---- previews -----------------------------------------------------------------------------

void TFileBrowser::ViewCurrentFile() {
  try {
    if (EntryCount() > 0) {
      int row = CurrentRow();
      if (row < 0) {
        row = 0;
        // This signals a new current row and so runs the method once inside itself. The inner call
        // finds a current row and goes no deeper.
        SelectRow(0);
      }
      CurrentFile = Join(openFolder_, EntryName(row));
      // Gives a first status line from what is known now; PreviewFile repeats it after loading,
      // when a picture's size can be read.
      ShowFileStatus(CurrentFile);
      UpdatePlayerButtons();
      PreviewFile(CurrentFile);
    } else {
      CurrentFile.clear();
      HidePreview();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error viewing current file", e);
  }
}

void TFileBrowser::PreviewFile(const std::string& path) {
  try {
    // When an existing file is wanted the field follows the list. Otherwise a name the person
    // typed is not replaced at this point.
    if (MustExist) FileNameEdit->setText(AnsiToQString(path.substr(path.find_last_of("\\/") + 1)));
    if (!PreviewBox->isChecked()) return;
    // The entry may have been deleted since it was listed, or may not be a plain file.
    if (!FileExistsPlain(path)) {
      HidePreview();
      return;
    }
    const TFileKind kind = GetFileKind(path);
    StretchChk->setEnabled(IsGraphicKind(kind));
    // Moving to a file that makes no sound stops what was playing, even if its kind equals the
    // last one.
    if (!IsSoundKind(kind) && !IsVideoKind(kind)) ClosePlayer();
    // A change of kind drops the old picture and player state. Between files of one kind they are
    // kept until the new file replaces them.
    if (kind != LastPreviewKind) {
      setWindowTitle("Opening file...");
      ClearImage(Image1);
      picture_ = QPixmap();
      ClosePlayer();
    }
    LastPreviewKind = kind;
    switch (PreviewKindOf(kind)) {
      case TPreviewKind::Collection:
        InspectCollectionFile(path);
        break;
      case TPreviewKind::Text:
        PreviewText(path);
        break;
      case TPreviewKind::Image:
        PreviewImage(path);
        break;
      case TPreviewKind::Sound:
        PreviewSound(path);
        break;
      case TPreviewKind::Video:
        PreviewVideo(path);
        break;
      case TPreviewKind::Hide:
        HidePreview();
        break;
      case TPreviewKind::None:
        PreviewPages->setCurrentIndex(0);
        break;
    }
    // The picture has been loaded by now, so its width and height can enter the status line.
    ShowFileStatus(path);
    UpdatePlayerButtons();
    setWindowTitle(AnsiToQString(GetKindCaption(FileKind)));
  } catch (const std::exception& e) {
    ShowExceptionError("Error viewing file:\r\n" + path, e);
  }
}

void TFileBrowser::SetPreviewColors(const QColor& back, const QColor& text, bool bold) {
  QPalette p = RichEdit1->palette();
  p.setColor(QPalette::Base, back);
  p.setColor(QPalette::Text, text);
  RichEdit1->setPalette(p);
  // Starts again from the main window's font each time, so a bold collection warning does not
  // carry over to the next file.
  QFont f = KV8Main ? KV8Main->font() : font();
  f.setBold(bold);
  RichEdit1->setFont(f);
}

void TFileBrowser::PreviewText(const std::string& path) {
  RichEdit1->setUpdatesEnabled(false);
  SetPreviewColors(palette().color(QPalette::Base), palette().color(QPalette::Text), false);
  // Standard exceptions are caught inside this call, so the updates stopped above are switched on
  // again even for a file that cannot be read.
  LoadTextPreview(path, TextPreviewLimit);
  RichEdit1->setUpdatesEnabled(true);
  RichEdit1->update();
}

void TFileBrowser::LoadTextPreview(const std::string& path, uint64_t limit) {
  try {
    RichEdit1->clear();
    // Forgets the folder of the page shown before; just the HTML branch sets a new one. The cast
    // holds because the constructor gave the editor a TPageDocument.
    static_cast<TPageDocument*>(RichEdit1->document())->SetBaseFolder({});
    PreviewPages->setCurrentWidget(RichEdit1);
    const uint64_t size = StoredFileSize(path);
    // A file of exactly the limit is still loaded. A larger one is not read at all, and a text
    // with both sizes is shown instead.
    if (size > limit) {
      RichEdit1->setPlainText(AnsiToQString(TooLargeToPreviewText(path, size, limit)));
      return;
    }
    const std::string bytes = ReadBytes(path);
    const std::string ext = UpperCaseAscii(ExtractExtNoDot(path));
    // RTF is recognised by its contents and tested before the extension, so an RTF file named .htm
    // is still read as RTF.
    if (LooksLikeRtf(bytes))
      RichEdit1->setPlainText(BoundedPlainText(QString::fromStdString(RtfToPlainText(bytes))));
    else if (ext == "HTM" || ext == "HTML") {
      // Has to be set before setHtml, because the page's pictures are looked up while it is being
      // laid out.
      static_cast<TPageDocument*>(RichEdit1->document())
          ->SetBaseFolder(QString::fromStdString(std::filesystem::absolute(path).parent_path().lexically_normal().string()));
      RichEdit1->setHtml(BoundedHtml(StoredToQString(bytes)));  // shown as rich text: no script ever runs
    }
    else
      RichEdit1->setPlainText(BoundedPlainText(StoredToQString(bytes)));
    RichEdit1->moveCursor(QTextCursor::Start);
  } catch (const std::exception&) {
    // A file that cannot be previewed leaves the preview empty.
  }
}

void TFileBrowser::PreviewImage(const std::string& path) {
  try {
    PreviewPages->setCurrentWidget(ImageArea);
    Image1->show();
    // Keeps the picture at full size. ApplyStretch scales from this copy each time, so repeated
    // resizing does not blur it further.
    if (ShowImageFile(Image1, path)) picture_ = Image1->pixmap();
    ApplyStretch();
  } catch (const std::exception& e) {
    ShowExceptionError("Could not load file:\r\n" + path, e);
  }
}

void TFileBrowser::ApplyStretch() {
  if (picture_.isNull()) return;
  const QSize area = ImageArea->viewport()->size();
  // Fits the picture within the area and keeps its proportions: 400 by 200 in an area of 200 by
  // 200 becomes 200 by 100. Smaller pictures are enlarged in the same way.
  if (StretchChk->isChecked() && area.isValid() && !area.isEmpty())
    Image1->setPixmap(picture_.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  else
    Image1->setPixmap(picture_);
  // The scroll area does not resize its widget by itself, so the label has to take the size of its
  // new pixmap.
  Image1->adjustSize();
}

// Makes the player, its audio output and the video page when first needed and keeps them for later
// files. VideoBox is null before this call, so PreviewVideo must call it before using the page.
void TFileBrowser::EnsurePlayer() {
  if (MediaPlayer1) return;
  MediaPlayer1 = new QMediaPlayer(this);
  MediaPlayer1->setAudioOutput(new QAudioOutput(MediaPlayer1));
  VideoBox = new QVideoWidget(PreviewPages);
  VideoBox->setObjectName("VideoBox");
  PreviewPages->addWidget(VideoBox);
  // A file the player cannot read is the file's matter, not a fault.
  connect(MediaPlayer1, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
    ShowInformation("Cannot preview the file:\r\n" + FromQt(MediaPlayer1->source().toLocalFile()) + "\r\n" +
                    FromQt(message));
  });
}

bool TFileBrowser::CanPlaySound() {
  // Without a sound device a file's sound stream has nowhere to go and the
  // player fails ("Internal data stream error"): nothing is made to play
  // it, and the person is told once a dialog.
  if (SoundOutputOrTell(this)) return true;
  // Stops anything left from an earlier file and blanks the preview, so the caller can simply
  // return.
  ClosePlayer();
  PreviewPages->setCurrentIndex(0);
  return false;
}

void TFileBrowser::PreviewSound(const std::string& path) {
  if (!CanPlaySound()) return;
  EnsurePlayer();
  ShowPlayerPanel();
  // Detaches the video page, which an earlier video may have left connected to the same player.
  MediaPlayer1->setVideoOutput(nullptr);
  MediaPlayer1->setSource(QUrl::fromLocalFile(ToQt(path)));
  ProgressBar->setValue(0);
  MediaPlayer1->play();
}

void TFileBrowser::PreviewVideo(const std::string& path) {
  // A video is also refused without a sound device, since its sound stream would make the player
  // fail.
  if (!CanPlaySound()) return;
  EnsurePlayer();
  PreviewPages->setCurrentWidget(VideoBox);
  ShowPlayerPanel();
  // The output is set before the source, so the first frames already have a place to appear.
  MediaPlayer1->setVideoOutput(VideoBox);
  MediaPlayer1->setSource(QUrl::fromLocalFile(ToQt(path)));
  ProgressBar->setValue(0);
  MediaPlayer1->play();
}

void TFileBrowser::ShowPlayerPanel() {
  MediaTimer->start();
  PlayBtn->show();
  StopBtn->show();
  MediaPanel->show();
  MediaPanel->raise();
}

void TFileBrowser::ClosePlayer() {
  try {
    MediaTimer->stop();
    if (MediaPlayer1) {
      MediaPlayer1->stop();
      // An empty source makes the player let go of the file. It also marks the player as idle for
      // UpdatePlayerButtons, while the player itself is kept for reuse.
      MediaPlayer1->setSource(QUrl());
    }
    PlayBtn->hide();
    StopBtn->hide();
    MediaPanel->hide();
  } catch (const std::exception& e) {
    ShowExceptionError("Error closing player", e);
  }
}

void TFileBrowser::UpdatePlayerButtons() {
  try {
    // With no player or no source there is no state to show, and the buttons keep what they had.
    if (!MediaPlayer1 || MediaPlayer1->source().isEmpty()) return;
    const bool playing = MediaPlayer1->playbackState() == QMediaPlayer::PlayingState;
    PlayBtn->setEnabled(!playing);
    StopBtn->setEnabled(playing);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating player buttons", e);
  }
}

void TFileBrowser::MediaTimerTimer() {
  UpdatePlayerButtons();
  // The duration is 0 until the player knows it, and dividing by it must wait. At 30000 of 120000
  // milliseconds the bar shows 25.
  if (MediaPlayer1 && MediaPlayer1->duration() > 0)
    ProgressBar->setValue(static_cast<int>(MediaPlayer1->position() * 100 / MediaPlayer1->duration()));
}

void TFileBrowser::HidePreview() {
  PreviewPages->setCurrentIndex(0);
  ClosePlayer();
}

void TFileBrowser::InspectCollectionFile(const std::string& path) {
  try {
    PreviewPages->setCurrentWidget(RichEdit1);
    const TCollectionFileSummary s = CollectionFilesSeam->InspectCollectionFile(path);
    RichEdit1->setUpdatesEnabled(false);
    QColor back = palette().color(QPalette::Base), text = palette().color(QPalette::Text);
    bool bold = false;
    // The first matching state sets the colour, so a collection that is open shows yellow even if
    // it is also locked.
    if (s.OpenCollection) {
      back = Qt::yellow, text = Qt::black;
    } else if (s.OldFormat) {
      back = QColor(0, 255, 0), text = Qt::black;  // lime
    } else if (s.Locked) {
      back = Qt::red, text = Qt::white, bold = true;
    }
    // Tested last and on its own, so missing folders override every colour chosen above.
    if (s.MissingFolders) back = Qt::red, text = Qt::white, bold = true;
    SetPreviewColors(back, text, bold);
    RichEdit1->setPlainText(AnsiToQString(s.Text));
    RichEdit1->setUpdatesEnabled(true);
    RichEdit1->update();
  } catch (const std::exception& e) {
    ShowExceptionError("This file cannot be inspected\r\n" + path, e);
  }
}

// ---- the status line ----------------------------------------------------------------------

void TFileBrowser::ShowFileStatus(const std::string& path) {
  // Stands for an unknown size, and is passed on for files that are neither pictures nor videos.
  int width = -1, height = -1;
  const TFileKind kind = GetFileKind(path);
  if (IsGraphicKind(kind)) {
    width = picture_.width();
    height = picture_.height();
  } else if (IsVideoKind(kind) && MediaPlayer1) {
    const QSize size = MediaPlayer1->metaData().value(QMediaMetaData::Resolution).toSize();
    // The player may not have read the video's details yet; the size then stays unknown.
    if (size.isValid()) width = size.width(), height = size.height();
  }
  // When no text can be made for the file, the line keeps what it showed before.
  if (const auto text = FileStatusText(path, width, height)) StatusBar->setText(AnsiToQString(*text));
}

// A highlighted message stays until a call without highlighting puts the normal colours back.
// Calling with an empty text and false is how the event filter ends a message.
void TFileBrowser::ShowStatusMessage(const std::string& text, bool highlighted) {
  QPalette p = StatusBar->palette();
  if (highlighted) {
    p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    p.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    StatusBar->setPalette(p);
    StatusBar->setText(AnsiToQString(" " + text));
    return;
  }
  p.setColor(QPalette::Window, palette().color(QPalette::Button));
  p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
  StatusBar->setPalette(p);
  StatusBar->setText(AnsiToQString(text));
  if (!CurrentFile.empty()) ShowFileStatus(CurrentFile);
}

void TFileBrowser::ShowSelectionStatus() {
  if (!MultiSelect) return;
  const std::vector<int> rows = SelectedRows();
  // One selected file is described by its normal status line; the total is for two or more.
  if (rows.size() < 2) {
    if (focusWidget() == FileBox && !CurrentFile.empty()) ShowFileStatus(CurrentFile);
    return;
  }
  uint64_t bytes = 0;
  // Asks the disk for each size whenever the status is shown, so the total follows files that have
  // changed.
  for (int row : rows) bytes += StoredFileSize(Join(openFolder_, EntryName(row)));
  const std::string count = std::to_string(rows.size());
  setWindowTitle(AnsiToQString("Import " + count + " selected files"));
  StatusBar->setText(AnsiToQString(" Selected: " + count + " files, " + FormatByteSize(bytes)));
}

// ---- renaming and deleting ------------------------------------------------------------------

bool TFileBrowser::DeleteListedFile(int row, bool ask) {
  const std::string path = Join(openFolder_, EntryName(row));
  try {
    // The list follows the disk; the next entry (the previous one after the
    // last) becomes current as the entry leaves.
    const TDeletion d = DeleteFileAsked(path, ask);
    if (d.Deleted) raise();
    return d.Deleted;
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting " + path, e);
    return false;
  }
}

void TFileBrowser::DeleteSelectedFiles() {
  std::vector<int> rows = SelectedRows();
  const int current = CurrentRow();
  // With fewer than two files selected, the current file is deleted after a question of its own.
  if (rows.size() < 2) {
    if (current >= 0) DeleteListedFile(current, true);
    return;
  }
  if (AskYesNoCancelDefaultNo("Delete " + std::to_string(rows.size()) + " selected files?") != mrYes) return;
  // The names first: the list follows the disk while the questions are open.
  std::vector<std::string> names;
  for (int row : rows) names.push_back(EntryName(row));
  // Goes from the last name to the first and does not ask again for each file, since the whole
  // group was confirmed above. A file that stays brings up the question whether to go on.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const TDeletion d = DeleteFileAsked(Join(openFolder_, *it), false);
    if (!d.Deleted && AskYesNo("Continue deleting?") != mrYes) break;
  }
}

void TFileBrowser::DeleteSelectedFolder() {
  const QModelIndex index = DirBox->currentIndex();
  if (!index.isValid()) return;
  const std::string folder = FromQt(dirs_->filePath(index));
  // A folder that this check protects is left untouched, and the lists stay where they are.
  if (ProtectsOpenCollection(folder)) return;
  // The lists leave the folder before it goes.
  std::string open = openFolder_;
  while (PathIsWithin(folder, open, true) && !IsRootPath(open)) open = ExtractParentFolder(open);
  // The loop climbs out of the folder to be deleted: with /a/b to go and /a/b/c open it passes
  // /a/b and stops at /a. If no parent is left, the root is opened.
  if (open.empty()) open = "/";
  SetOpenFolder(open);
  DeleteDirectoryTree(folder, true);
}

void TFileBrowser::RenameCurrentFile() {
  const int row = CurrentRow();
  if (row < 0) return;
  const std::string oldName = EntryName(row);
  std::string newName = oldName;
  // Cancelling or leaving the name unchanged ends here, without touching the disk or showing an
  // error.
  if (!MessageBoxSeam->InputQuery("Change filename", "New name:", newName) || newName == oldName) return;
  const std::string newPath = Join(openFolder_, newName);
  bool moved = false;
  try {
    moved = MoveFileChecked(Join(openFolder_, oldName), newPath);
  } catch (const std::exception&) {
    // An exception and a plain refusal are treated alike, so the person sees one message with the
    // wanted path.
    moved = false;
  }
  if (!moved) ShowError("Cannot rename to: " + newPath);
}

// ---- keys and mouse -----------------------------------------------------------------------

bool TFileBrowser::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (watched == FileBox && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      OKClick();
      // If Enter went on from here, it could reach the default button and accept a second time.
      return true;
    }
    if (watched == FileBox && key == Qt::Key_Delete) {
      DeleteSelectedFiles();
      return true;
    }
    if (watched == DirBox && key == Qt::Key_Delete) {
      DeleteSelectedFolder();
      return true;
    }
    return false;
  }
  const bool press = e->type() == QEvent::MouseButtonPress, release = e->type() == QEvent::MouseButtonRelease;
  // The cast to a mouse event below is valid only for presses and releases, so everything else
  // leaves first.
  if (!press && !release) return false;
  const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
  if (watched == FileBox->viewport()) {
    if (press && button == Qt::RightButton) {
      FileBox->setFocus();
      Edit1->setEnabled(true);
      BrowserMenu->popup(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
    } else if (press && button == Qt::LeftButton) {
      ShowStatusMessage("Right mouse button opens a popup menu...", false);
    } else if (release) {
      ShowStatusMessage({}, false);
      // Comes second, because the call above puts back the current file's line and would overwrite
      // the total of a selection.
      ShowSelectionStatus();
    }
    return false;
  }
  if (press) {
    // The explanation shows while the button is held down; the release further down restores the
    // usual line.
    if (watched == OK && button == Qt::LeftButton) ShowStatusMessage("Accept file(s) and exit.", true);
    if (watched == Cancel && button == Qt::LeftButton) ShowStatusMessage("Exit", true);
    if (watched == PlayBtn) ShowStatusMessage("Play file...", true);
    if (watched == StopBtn) ShowStatusMessage("Stop file...", true);
  } else {
    ShowStatusMessage({}, false);
    if (watched == OK || watched == Cancel) ShowSelectionStatus();
  }
  return false;
}

// ---- the file-dialog seam ----------------------------------------------------------------------

namespace {

class TQtFileDialogs final : public IFileDialogs {
 public:
  TFileBrowserResult BrowseFile(const TFileBrowserRequest& r) override {
    TFileBrowser browser(ElWind.data());
    browser.MultiSelect = r.MultiSelect;
    browser.MustExist = r.MustExist;
    browser.FileKind = r.FileKind;
    // Set before exec, as the first showing reads these fields and applies the filter.
    browser.SetFilter(r.Filter);
    browser.InitialName = r.InitialName;
    browser.InitialFolder = r.InitialFolder;
    browser.DefaultExt = r.DefaultExt;
    if (ElWind) CenterFormOver(&browser, ElWind.data());
    TFileBrowserResult result;
    result.Accepted = browser.exec() == QDialog::Accepted;
    // Copied before the browser is destroyed at the end of this function. After a cancel
    // ResultFile is empty.
    result.ResultFile = browser.ResultFile;
    result.SelectedFiles = browser.SelectedFiles;
    return result;
  }
  // On cancel it returns false and leaves folder as the caller passed it.
  bool SelectDirectory(const std::string& start, std::string& folder) override {
    const QString chosen = QFileDialog::getExistingDirectory(ElWind.data(), "Select folder", ToQt(start));
    if (chosen.isEmpty()) return false;
    folder = FromQt(chosen);
    return true;
  }
};

}  // namespace

void InstallFileDialogs() {
  // Static, because the seam is given a pointer that is used after this function has returned.
  static TQtFileDialogs dialogs;
  FileDialogsSeam.Install(&dialogs);
}

}  // namespace kv
