/*
 * Drives a real TFileBrowser over a small temporary folder and checks what it lists, previews,
 * deletes, renames and hands back. The fixture writes the sample files; a test usually shows the
 * browser with Open, makes an entry current with Choose or fills the name field with Type, and
 * then presses a key or calls OKClick. The lists load in the background, so row counts are read
 * through WaitUntil, which keeps the event loop turning. Where a message box is expected, its
 * answers are queued before the action that raises it. Scripted and fake services are declared
 * before the browser, so they outlive it.
 */
#include "foundation/ui/file_browser.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "foundation/collection_file_summary.h"
#include "foundation/file_browser_rules.h"
#include "foundation/file_selection.h"
#include "foundation/html_sanitizer.h"
#include "foundation/message_box.h"
#include "testing/deep_pages.h"
#include "testing/fake_services.h"
#include "testing/modal_dialogs.h"
#include "testing/placement_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/widget_input.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TScriptedMessageBox;

// Lets the event loop run until the condition holds (the file lists load in
// the background); false after fifteen seconds.
bool WaitUntil(const std::function<bool()>& condition) {
  // The condition is tested before events are processed, so one that already holds returns at once
  // and leaves queued events waiting. The time limit is looked at between rounds only.
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 15000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

using testing::SendKeyPress;

// Paragraph breaks come out as \n, so text that ends with an opened but empty paragraph has a
// trailing \n, as doc.rtf does.
std::string Text(const QTextEdit* edit) { return edit->toPlainText().toStdString(); }

// Each test starts from the same tree: four files of the text kind, one picture and the empty
// folder sub. The expected row counts and row numbers below depend on it, so a text file added in
// SetUp changes them.
class FileBrowserTest : public testing::TPlacementFixture {
 protected:
  void SetUp() override {
    TPlacementFixture::SetUp();
    root = tmp / "files";
    TTempFolder::Write(fs::path(root) / "a.txt", "hello");
    TTempFolder::Write(fs::path(root) / "notes.htm", "<p>Some <b>notes</b><script>alert(1)</script></p>");
    // One unbroken word of 80000 letters, which is both over the preview limit and without a place
    // to wrap a line.
    TTempFolder::Write(fs::path(root) / "big.txt", std::string(80000, 'x'));
    TTempFolder::Write(fs::path(root) / "doc.rtf", "{\\rtf1\\ansi {\\b Bold} text\\par}");
    // The size is checked later: the status line of this picture must end with 8x6.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(QString::fromStdString(root + "/pic.png"), "PNG");
    fs::create_directories(fs::path(root) / "sub");
  }

  // A browser on root, shown, with its list loaded.
  void Open(TFileBrowser& b, TFileKind kind = fkText, bool mustExist = true, bool multi = false) {
    // The settings are made before show(), so the first listing already uses them. The wait also
    // asks for at least one entry, so a folder with no matching file would run into the time
    // limit; tests on such folders wait for Listed() alone. A failed ASSERT leaves this helper
    // only, not the calling test.
    b.InitialFolder = root;
    b.FileKind = kind;
    b.MustExist = mustExist;
    b.MultiSelect = multi;
    b.SetFilter(GetBrowserFilterMask(kind));
    b.show();
    ASSERT_TRUE(WaitUntil([&] { return b.Listed() && b.EntryCount() > 0; }));
  }

  // Makes the named entry current, as a click does.
  void Choose(TFileBrowser& b, const std::string& name) {
    // The rows are searched anew on each round, because the entry may arrive late after a filter
    // change or a file written moments ago. The row is used in the same pass that found it, as a
    // later listing could shift it.
    ASSERT_TRUE(WaitUntil([&] {
      for (int row = 0; row < b.EntryCount(); ++row)
        if (b.EntryName(row) == name) {
          // Rows are counted below the folder on view, so the index needs the list's root index as
          // its parent.
          b.FileBox->setCurrentIndex(b.FileBox->model()->index(row, 0, b.FileBox->rootIndex()));
          return true;
        }
      return false;
    })) << name;
  }

  // A tenth of a second of silence as a WAV file in root.
  void WriteWave(const std::string& name) {
    // Builds 16-bit mono at 8000 samples a second, which is 16000 bytes a second, so 1600 bytes
    // last 0.1 s. The first size counts what follows it: 4 for WAVE, 24 for the format chunk, 8
    // for the data header and then the 1600 bytes, hence 36 + 1600. Numbers are copied in the
    // machine's byte order, which has to be little-endian for a RIFF file.
    std::string wav = "RIFF";
    auto put32 = [&](uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    put32(36 + 1600);
    wav += "WAVEfmt ";
    put32(16), put16(1), put16(1), put32(8000), put32(16000), put16(2), put16(16);
    wav += "data";
    put32(1600);
    wav += std::string(1600, '\0');
    TTempFolder::Write(fs::path(root) / name, wav);
  }

  // Replaces the whole text at once and puts the focus in the name field. Nothing is accepted
  // until the test calls OKClick or clicks the OK button.
  void Type(TFileBrowser& b, const std::string& name) {
    b.FileNameEdit->setText(QString::fromStdString(name));
    b.FileNameEdit->setFocus();
  }

  std::string root;
};

// One browser goes from the listing through each preview the text kind has, so each Choose also
// checks that the preview before it was replaced.
TEST_F(FileBrowserTest, ShowsTheKindsFilesAndPreviewsTheFirst) {
  TFileBrowser b;
  Open(b);
  EXPECT_EQ(b.windowTitle(), "Text files");
  EXPECT_EQ(b.OpenFolder(), root);
  EXPECT_EQ(b.FilterBox->currentText(), "Text files (*.txt; *.htm; *.xml; *.rtf)");
  std::vector<std::string> names;
  // The rows come sorted by name, and neither pic.png nor the folder sub is among them.
  for (int row = 0; row < b.EntryCount(); ++row) names.push_back(b.EntryName(row));
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "big.txt", "doc.rtf", "notes.htm"})) << "only the kind's files";
  // Written after the first listing, so the count goes from 4 to 5 and back to 4 as the box is
  // clicked twice.
  TTempFolder::Write(fs::path(root) / ".hidden.txt", "x");
  b.HiddenBox->click();
  EXPECT_TRUE(WaitUntil([&] { return b.EntryCount() == 5; })) << "hidden files on request";
  b.HiddenBox->click();
  EXPECT_TRUE(WaitUntil([&] { return b.EntryCount() == 4; }));
  // Row 0 is a.txt again once the hidden file has left the list. Its content, hello, gives the 5
  // bytes in the status line.
  b.FileBox->setCurrentIndex(b.FileBox->model()->index(0, 0, b.FileBox->rootIndex()));
  EXPECT_EQ(b.CurrentFile, root + "/a.txt");
  EXPECT_EQ(b.FileNameEdit->text(), "a.txt");
  EXPECT_EQ(b.PreviewPages->currentWidget(), b.RichEdit1);
  EXPECT_EQ(Text(b.RichEdit1), "hello");
  EXPECT_TRUE(b.StatusBar->text().startsWith(" a.txt, ")) << b.StatusBar->text().toStdString();
  EXPECT_TRUE(b.StatusBar->text().endsWith(", 5 bytes"));

  Choose(b, "doc.rtf");
  EXPECT_EQ(Text(b.RichEdit1), "Bold text\n") << "rich text through the program's reader";
  Choose(b, "notes.htm");
  EXPECT_EQ(Text(b.RichEdit1), "Some notes") << "HTML as rich text, without its script";
  Choose(b, "big.txt");
  EXPECT_TRUE(Text(b.RichEdit1).starts_with("Warning! File too large to preview!"));
  // Choosing the file gave only the warning; asking for the preview outright loads it in spite of
  // its size.
  b.MIPreview->trigger();  // F5
  // The file's one long word is shown whole, in pieces Qt lays out in time.
  EXPECT_EQ(QString::fromStdString(Text(b.RichEdit1)).remove(QChar(0x200B)).size(), 80000);
}

// A page nested far deeper than Qt's reader takes in time is previewed
// within the bound, every word of it shown.
TEST_F(FileBrowserTest, DeepPagesPreviewWithinTheBound) {
  const std::string page = testing::NestedLists(5000);
  // The page has to stay below the size limit, or the warning about large files would be shown and
  // the nesting never tried.
  ASSERT_LT(page.size(), TextPreviewLimit);
  TTempFolder::Write(fs::path(root) / "deep.htm", page);
  TFileBrowser b;
  Open(b);
  Choose(b, "deep.htm");
  ASSERT_EQ(b.PreviewPages->currentWidget(), b.RichEdit1);
  // The upper bound shows that the 5000 levels were cut down, the lower one that the lists were
  // not simply flattened. The words from the first level, the last level and the end of the page
  // show that the cut took no text with it.
  EXPECT_LE(testing::DeepestListLevel(*b.RichEdit1->document()), int(MaxHtmlNesting));
  EXPECT_GE(testing::DeepestListLevel(*b.RichEdit1->document()), int(MaxHtmlNesting / 4));
  const std::string text = testing::ReadText(*b.RichEdit1->document()).toStdString();
  for (const char* word : {"w0", "w4999", "bottom"}) EXPECT_NE(text.find(word), std::string::npos) << word;
}

// The same OK takes a typed name in four ways: a mask filters the list, a folder is entered, an
// unknown name keeps the window open, and a file's name closes it with a result.
TEST_F(FileBrowserTest, OkWithTypedNames) {
  TFileBrowser b;
  Open(b);
  Type(b, "*.htm");
  b.OKClick();
  EXPECT_TRUE(b.isVisible()) << "a mask keeps the window open";
  EXPECT_TRUE(WaitUntil([&] { return b.EntryCount() == 1; }));
  EXPECT_EQ(b.EntryName(0), "notes.htm");

  // Typed folders are taken relative to the open one, so sub leads to root/sub and .. leads back
  // to root.
  Type(b, "sub");
  b.OKClick();
  EXPECT_TRUE(b.isVisible());
  EXPECT_EQ(b.OpenFolder(), root + "/sub");
  Type(b, "..");
  b.OKClick();
  EXPECT_EQ(b.OpenFolder(), root);

  Type(b, "missing");
  b.OKClick();
  EXPECT_TRUE(b.isVisible()) << "open mode wants an existing file";
  // No file is called just notes, so the name is completed to notes.htm. With a single selection
  // ResultFile is the full path, unlike the multiple selection further down.
  Type(b, "notes");
  b.OKClick();
  EXPECT_FALSE(b.isVisible());
  EXPECT_EQ(b.result(), QDialog::Accepted);
  EXPECT_EQ(b.ResultFile, root + "/notes.htm") << "the kind's extensions are tried";
}

// One browser is moved from pictures to collections by its filter, which checks that picture page,
// text page, background colour and stretch box follow the current file.
TEST_F(FileBrowserTest, PicturesAndCollectionsPreviewAsTheirKind) {
  // A stand-in summary that marks what the file's name says.
  class TMarks final : public ICollectionFiles {
   public:
    // The marks are looked for in the whole path, not just the file name, so they rely on the
    // temporary folder's path holding none of the three words.
    TCollectionFileSummary InspectCollectionFile(const std::string& path) override {
      // The first member is the text the preview shows, so the expected text below is Name=
      // followed by the full path.
      TCollectionFileSummary s{"Name=" + path};
      s.OpenCollection = path.find("open") != std::string::npos;
      s.OldFormat = path.find("old") != std::string::npos;
      s.Locked = path.find("locked") != std::string::npos;
      return s;
    }
  } marks;
  // The guard points at marks and is declared after it but before the browser. Destruction runs
  // the other way round, so the summary source is there for as long as the browser is.
  TSeamGuard<ICollectionFiles> guard(CollectionFilesSeam, &marks);
  for (const char* name : {"open.kno", "old.kno", "locked.kno", "plain.kno"})
    TTempFolder::Write(fs::path(root) / name, "x");

  TFileBrowser b;
  Open(b, fkBMP);
  EXPECT_EQ(b.windowTitle(), "Graphic files");
  Choose(b, "pic.png");
  EXPECT_EQ(b.PreviewPages->currentWidget(), b.ImageArea);
  EXPECT_FALSE(b.Image1->pixmap().isNull());
  EXPECT_TRUE(b.StatusBar->text().endsWith(", 8x6")) << b.StatusBar->text().toStdString();
  EXPECT_TRUE(b.StretchChk->isEnabled());

  // The list is loaded again for the new filter; Choose waits until the .kno files turn up in it.
  b.SetFilter(GetBrowserFilterMask(fkCollection));
  const struct {
    const char* Name;
    QColor Back;
  } cases[] = {{"open.kno", Qt::yellow}, {"old.kno", QColor(0, 255, 0)}, {"locked.kno", Qt::red}};
  for (const auto& c : cases) {
    Choose(b, c.Name);
    EXPECT_EQ(b.PreviewPages->currentWidget(), b.RichEdit1);
    EXPECT_EQ(Text(b.RichEdit1), "Name=" + root + "/" + c.Name);
    EXPECT_EQ(b.RichEdit1->palette().color(QPalette::Base), c.Back) << c.Name;
    EXPECT_FALSE(b.StretchChk->isEnabled());
  }
  // Comes right after locked.kno, whose background is red, so it shows that a colour is put back
  // to the window's own and not left from the file before.
  Choose(b, "plain.kno");
  EXPECT_EQ(b.RichEdit1->palette().color(QPalette::Base), b.palette().color(QPalette::Base));
}

// Sounds previewed on a machine without a sound device: nothing is made to
// play them (a player without an output failed with "Internal data stream
// error", an error box for each file), and the person is told once.
TEST_F(FileBrowserTest, SoundsWithoutASoundDeviceAreToldOnceAndNotPlayed) {
  // This test and SoundsPlayInThePreview exclude each other: on a given machine one of them runs
  // and the other is skipped.
  if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "This machine has a sound device";
  TScriptedMessageBox box;
  WriteWave("one.wav");
  WriteWave("two.wav");
  TFileBrowser b;
  Open(b, fkWAV);
  // Three changes of file, with a return to the first one, would give three messages if they were
  // counted by file or by selection.
  Choose(b, "one.wav");
  Choose(b, "two.wav");
  Choose(b, "one.wav");
  EXPECT_TRUE(b.findChildren<QMediaPlayer*>().isEmpty());
  EXPECT_TRUE(box.Errors().empty()) << testing::JoinedLines(box.Errors());
  // Has to be an ASSERT, because the next line reads element 0.
  ASSERT_EQ(box.Informations().size(), 1u) << testing::JoinedLines(box.Texts());
  EXPECT_EQ(box.Informations()[0].rfind("No sound device: the sound is not played.", 0), 0u);
  EXPECT_FALSE(b.MediaPanel->isVisible());
}

// Covers both forms of the question: a count for several selected files and the path for a single
// one. A read-only file asks again on its own.
TEST_F(FileBrowserTest, DeletingSelectedFilesAsksOnceAndStopsWhenTold) {
  TScriptedMessageBox box;
  for (const char* name : {"x1.txt", "x2.txt", "x3.txt"}) TTempFolder::Write(fs::path(root) / name, "x");
  fs::permissions(fs::path(root) / "x2.txt", fs::perms::owner_read);
  TFileBrowser b;
  Open(b);
  Type(b, "x*.txt");
  b.OKClick();
  // The mask must have narrowed the list to the three x files before selectAll, or the sample
  // files would be selected and deleted as well.
  ASSERT_TRUE(WaitUntil([&] { return b.EntryCount() == 3; }));
  b.FileBox->selectAll();
  box.Answer(mrCancel, "Delete 3 selected files?");
  SendKeyPress(b.FileBox, Qt::Key_Delete);
  for (const char* name : {"x1.txt", "x2.txt", "x3.txt"})
    EXPECT_TRUE(fs::exists(fs::path(root) / name)) << "Cancel deletes nothing";
  // The answers are used in this order: yes to the whole batch, no to the read-only x2, no to
  // going on. As x3 is gone and x1 is untouched, the deleting runs from the last row up; in the
  // other direction x1 would be the one missing.
  box.Answer(mrYes, "Delete 3 selected files?");
  box.Answer(mrNo, "File is marked as read-only");  // x2 stays ...
  box.Answer(mrNo, "Continue deleting?");           // ... and the deleting stops
  SendKeyPress(b.FileBox, Qt::Key_Delete);
  EXPECT_EQ(box.PendingAnswers(), 0u);
  EXPECT_FALSE(fs::exists(fs::path(root) / "x3.txt"));
  EXPECT_TRUE(fs::exists(fs::path(root) / "x2.txt"));
  EXPECT_TRUE(fs::exists(fs::path(root) / "x1.txt"));
  EXPECT_TRUE(WaitUntil([&] { return b.EntryCount() == 2; })) << "the list follows the disk";

  // One file: asked by name.
  Choose(b, "x1.txt");
  // Leaves exactly one row selected, whatever the batch left behind, so the question names the
  // file and does not give a count.
  b.FileBox->selectionModel()->select(b.FileBox->currentIndex(), QItemSelectionModel::ClearAndSelect);
  box.Answer(mrYes, "Delete file:\r\n" + root + "/x1.txt");
  SendKeyPress(b.FileBox, Qt::Key_Delete);
  EXPECT_FALSE(fs::exists(fs::path(root) / "x1.txt"));
  fs::permissions(fs::path(root) / "x2.txt", fs::perms::owner_all);
}

// The endings .kno and .htm appear in the names of the parent folders only. A check that looked at
// the whole path would treat notes.txt as part of a collection or as a page.
TEST_F(FileBrowserTest, AFileInAFolderNamedLikeACollectionOrAPageIsAnOrdinaryFile) {
  TScriptedMessageBox box;
  testing::TFakeShell shell;  // would decline a collection's deletion
  const fs::path folder = fs::path(root) / "old.kno.d" / "site.htm";
  TTempFolder::Write(folder / "notes.txt", "x");
  // A saved page often keeps its pictures in a folder named like this one. Deleting the text file
  // notes.txt must not take it along.
  TTempFolder::Write(folder / "notes_files/keep.gif", "x");
  TFileBrowser b;
  b.InitialFolder = folder.string();
  b.show();
  // The browser is set up by hand because Open always uses root. Just one entry is awaited: the
  // folder notes_files does not count.
  ASSERT_TRUE(WaitUntil([&] { return b.Listed() && b.EntryCount() == 1; }));
  b.FileBox->setFocus();
  // No entry is chosen first: the only file is already the one the Delete key acts on.
  box.Answer(mrCancel, "Delete file:\r\n" + (folder / "notes.txt").string());
  SendKeyPress(b.FileBox, Qt::Key_Delete);
  EXPECT_TRUE(fs::exists(folder / "notes.txt")) << "Cancel deletes nothing";
  box.Answer(mrYes, "Delete file:\r\n" + (folder / "notes.txt").string());
  SendKeyPress(b.FileBox, Qt::Key_Delete);
  EXPECT_EQ(box.PendingAnswers(), 0u);
  EXPECT_FALSE(fs::exists(folder / "notes.txt"));
  EXPECT_TRUE(fs::exists(folder / "notes_files/keep.gif")) << "a text file has no page folder";
}

TEST_F(FileBrowserTest, FoldersOfTheOpenCollectionCannotBeDeleted) {
  TScriptedMessageBox box;
  fs::create_directories(fs::path(root) / "learn/info");
  // The collection lies in learn while the browser opens learn/info, so the refusal has to cover
  // folders below the collection's own as well.
  testing::TFakeCollection collection(root + "/learn");
  TFileBrowser b;
  b.InitialFolder = root + "/learn/info";
  b.show();
  // The folder is empty, so waiting for an entry would never end well; being listed is enough.
  ASSERT_TRUE(WaitUntil([&] { return b.Listed(); }));
  // No answer is queued, since the refusal is a plain message and no question comes before it.
  SendKeyPress(b.DirBox, Qt::Key_Delete);
  ASSERT_EQ(box.Informations().size(), 1u);
  EXPECT_TRUE(box.Informations()[0].starts_with("Cannot delete directories of the current collection\r\n"));
  EXPECT_TRUE(fs::exists(fs::path(root) / "learn/info"));

  // Another folder goes, once confirmed, and the lists leave it first.
  b.SetOpenFolder(root + "/sub");
  ASSERT_TRUE(WaitUntil([&] { return b.Listed(); }));
  box.Answer(mrCancel, "Erase directory?\r\n   " + root + "/sub");
  SendKeyPress(b.DirBox, Qt::Key_Delete);
  EXPECT_TRUE(fs::exists(fs::path(root) / "sub")) << "Cancel deletes nothing";
  // Opened again so that the second attempt starts from sub, whatever folder the cancelled one
  // left on view.
  b.SetOpenFolder(root + "/sub");
  ASSERT_TRUE(WaitUntil([&] { return b.Listed(); }));
  box.Answer(mrYes, "Erase directory?");
  SendKeyPress(b.DirBox, Qt::Key_Delete);
  EXPECT_FALSE(fs::exists(fs::path(root) / "sub"));
  // With its folder gone, the browser shows the parent.
  EXPECT_EQ(b.OpenFolder(), root);
}

// Renames one file, then accepts two at once. The rename comes first because it changes which file
// is in row 0.
TEST_F(FileBrowserTest, RenameAndMultipleSelection) {
  TScriptedMessageBox box;
  TFileBrowser b;
  Open(b, fkText, true, true);
  Choose(b, "a.txt");
  b.FileBox->setFocus();
  // The new name is queued beforehand, as the rename asks for it while trigger() is still running.
  box.Input("renamed.txt");
  b.MIRename->trigger();  // F6
  EXPECT_TRUE(fs::exists(fs::path(root) / "renamed.txt"));
  EXPECT_FALSE(fs::exists(fs::path(root) / "a.txt"));
  // The rows used below are valid only once the list has caught up with the rename on disk.
  ASSERT_TRUE(WaitUntil([&] {
    for (int row = 0; row < b.EntryCount(); ++row)
      if (b.EntryName(row) == "renamed.txt") return true;
    return false;
  }));

  Choose(b, "doc.rtf");
  // Select adds row 0 to the row Choose has selected. Making row 0 current instead would replace
  // that selection and leave one file.
  b.FileBox->selectionModel()->select(b.FileBox->model()->index(0, 0, b.FileBox->rootIndex()),
                                      QItemSelectionModel::Select);
  b.ShowSelectionStatus();
  EXPECT_EQ(b.windowTitle(), "Import 2 selected files");
  EXPECT_TRUE(b.StatusBar->text().startsWith(" Selected: 2 files, "));
  Type(b, "doc.rtf");
  b.OKClick();
  EXPECT_EQ(b.result(), QDialog::Accepted);
  // With several files ResultFile keeps just what was typed, and the full paths are in
  // SelectedFiles.
  EXPECT_EQ(b.ResultFile, "doc.rtf") << "the typed text";
  EXPECT_EQ(b.SelectedFiles.size(), 2u);
  EXPECT_NE(std::find(b.SelectedFiles.begin(), b.SelectedFiles.end(), root + "/doc.rtf"), b.SelectedFiles.end());
}

// Where there is a sound device to play them on (see below for a machine
// without one).
TEST_F(FileBrowserTest, SoundsPlayInThePreview) {
  if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "No sound device here: sounds are not previewed";
  WriteWave("beep.wav");
  TFileBrowser b;
  Open(b, fkWAV);
  Choose(b, "beep.wav");
  EXPECT_TRUE(b.MediaPanel->isVisible());
  // isVisible() is true only if the parents are visible too, so the buttons are really on screen
  // with the panel.
  EXPECT_TRUE(b.PlayBtn->isVisible() && b.StopBtn->isVisible());
  ASSERT_NE(b.MediaPlayer1, nullptr);
  b.PreviewBox->click();  // preview off: the player closes
  EXPECT_FALSE(b.MediaPanel->isVisible());
  EXPECT_FALSE(b.StretchChk->isEnabled());
}

// The names of the files in a folder that something opened since the watch
// began (the folder itself, opened to list it, does not count).
class TOpenedFiles {
 public:
  // Without IN_NONBLOCK the loop in Names() would hang on its last read, when no event is left.
  // The watch covers the folder's direct entries, not those of its subfolders. The checks are
  // EXPECT because ASSERT returns from the function, which a constructor does not allow.
  explicit TOpenedFiles(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0);
  }
  ~TOpenedFiles() { close(fd_); }
  std::set<std::string> Names() {
    // The events are read in place from this buffer, so it needs their alignment.
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        // Events vary in size: a fixed head, then len bytes of name with padding. The step to the
        // next one therefore adds both.
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        // An event for the watched folder itself carries no name, and IN_ISDIR marks a subfolder;
        // neither is a file being read.
        if (e->len > 0 && !(e->mask & IN_ISDIR)) names_.insert(e->name);
        p += sizeof(inotify_event) + e->len;
      }
    return names_;
  }

 private:
  int fd_;
  // Grows over repeated calls, as a read takes the events out of the queue.
  std::set<std::string> names_;
};

TEST_F(FileBrowserTest, ListingAFolderReadsNoFileContent) {
  // Files whose names say nothing of their kind: a type told from the
  // content would have to read them (in /proc such a read may never end).
  const std::string plain = root + "/plain";
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string(32, '\0');
  TTempFolder::Write(fs::path(plain) / "picture", png);
  TTempFolder::Write(fs::path(plain) / "script", "#!/bin/sh\necho hello\n");
  TTempFolder::Write(fs::path(plain) / "notes.txt", "hello");
  // The watch starts after the three files are written, so the test's own opens are not counted.
  TOpenedFiles opened(plain);
  TFileBrowser b;
  b.PreviewBox->setChecked(false);  // the preview reads the current file, as it should
  b.InitialFolder = plain;
  b.show();
  ASSERT_TRUE(WaitUntil([&] { return b.Listed() && b.EntryCount() == 3; }));
  const QAbstractItemModel* list = b.FileBox->model();
  // A view asks for icons and types only of what it paints. Asking for them here for each row
  // makes sure that none escapes the check.
  for (int row = 0; row < b.EntryCount(); ++row) {
    const QModelIndex i = list->index(row, 0, b.FileBox->rootIndex());
    list->data(i, Qt::DecorationRole);
    list->data(i.siblingAtColumn(2), Qt::DisplayRole);  // the type
  }
  // Paints the whole window, so that what is fetched only for drawing is fetched too; the events
  // this causes run before the names are read.
  b.grab();
  QApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(opened.Names(), std::set<std::string>{}) << "listed by name and status only";
}

// Goes through the public functions that pick a file, with the browser run modally, once accepted
// and once cancelled.
TEST_F(FileBrowserTest, PicksGoThroughTheBrowser) {
  IFileDialogs* before = FileDialogsSeam.Get();
  InstallFileDialogs();
  // Each pick is answered once its browser is up, from its own loop.
  std::string picked;
  // Runs inside the dialog's own event loop while BrowseForNewFile has not yet returned.
  // FileBrowser points at the open browser during that time and is null afterwards.
  const auto save = [&](TFileBrowser& b) {
    EXPECT_EQ(FileBrowser, &b);
    ASSERT_TRUE(WaitUntil([&] { return b.Listed() && b.EntryCount() > 0; }));
    EXPECT_EQ(b.windowTitle(), "Text files");
    EXPECT_EQ(b.focusWidget(), b.FileNameEdit) << "save mode starts in the name field";
    // Typed without an extension and not on disk: the pick comes back as fresh.txt, so the text
    // kind supplies the ending.
    Type(b, "fresh");
    b.OK->click();
  };
  ASSERT_TRUE(testing::WithModalDialog<TFileBrowser>([&] { picked = BrowseForNewFile(root, "", ksText); }, save));
  EXPECT_EQ(picked, root + "/fresh.txt");
  EXPECT_EQ(FileBrowser, nullptr);

  // Preset to a text no pick would give, so the empty result must come from the cancelled browser.
  picked = "unchanged";
  ASSERT_TRUE(testing::WithModalDialog<TFileBrowser>([&] { picked = BrowseForFile(root, ksText); },
                                                     [](TFileBrowser& b) { b.Cancel->click(); }));
  EXPECT_EQ(picked, "");
  // The seam outlives this test, so the dialogs that were installed before are put back for the
  // tests that follow.
  FileDialogsSeam.Install(before);
}

}  // namespace
}  // namespace kv
