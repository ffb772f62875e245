/*
 * Checks the browser's decisions without opening a window, by comparing returned outcomes, message
 * texts and the state of the disk. Tests that touch files work in a temporary folder, and a
 * scripted message box stands in for the user. An answer has to be scripted before the call that
 * asks the question, and the box keeps the messages shown for later comparison. Typed names come
 * first, then previews and status lines, deletions, and last the layout, which needs numbers only.
 */
#include "foundation/file_browser_rules.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "foundation/message_box.h"
#include "testing/fake_services.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using F = TNameOutcome::TNameField;
using testing::TScriptedMessageBox;

// The folder most typed names are tried in. "a" exists as .txt and .htm, so the order of
// extensions decides, while "notes" exists only as .htm, so the search has to go past the first
// extension.
struct TBrowsedFolder {
  TBrowsedFolder() {
    for (const char* name : {"a.txt", "a.htm", "notes.htm", "learn.kno", "pic.bmp"})
      TTempFolder::Write(folder.Path() / name, "x");
    fs::create_directories(folder.Path() / "sub");
  }
  // MultiSelect is off here; the test that needs it sets it on the result.
  TTypedName Typed(std::string text, TFileKind kind = fkText, bool mustExist = true) const {
    return {std::move(text), folder.Path().string(), kind, mustExist, false};
  }
  // Since / binds tighter than +, a text such as "Cannot find " + b / "missing" gets the finished
  // path.
  std::string operator/(const std::string& name) const { return folder / name; }
  TTempFolder folder;
};

// One table covers the outcomes that need no answer from the user. The cases share one folder and
// one message box, so a new case that shows a message also changes the count checked at the end.
TEST(FileBrowserRules, TypedNames) {
  TBrowsedFolder b;
  TScriptedMessageBox box;
  const struct {
    const char* What;
    TTypedName Typed;
    bool Accept;
    std::string Result, Folder, Mask;
    F Name;
  } cases[] = {
      {"a mask", b.Typed("*.txt"), false, "", "", "*.txt", F::Keep},
      {"a folder opens", b.Typed("sub"), false, "", b / "sub", "", F::Select},
      {"a folder shown in brackets", b.Typed("[sub]", fkText, true), false, "", b / "sub", "", F::Clear},
      {"the parent", b.Typed(".."), false, "", b.folder.Path().parent_path().string(), "", F::Keep},
      {"an existing file", b.Typed("pic.bmp"), true, b / "pic.bmp", "", "", F::Keep},
      {"extensions in the kind's order", b.Typed("a"), true, b / "a.txt", "", "", F::Keep},
      {"the second extension", b.Typed("notes"), true, b / "notes.htm", "", "", F::Keep},
      {"a collection without its extension", b.Typed("learn", fkCollection), true, b / "learn.kno", "", "", F::Keep},
      {"open mode keeps a missing name", b.Typed("missing"), false, "", "", "", F::Focus},
      {"save mode takes a new name", b.Typed("new", fkText, false), true, b / "new", "", "", F::Keep},
      {"a folder part in the open folder", b.Typed("sub/x.txt", fkText, false), true, b / "sub/x.txt", b / "sub", "",
       F::Keep},
      {"a folder part with a mask", b.Typed("sub\\*.htm"), false, "", b / "sub", "*.htm", F::Keep},
      {"a folder below the root", b.Typed("/proc"), false, "", "/proc", "", F::Select},
      {"the root", b.Typed("/"), false, "", "/", "", F::Select},
  };
  for (const auto& c : cases) {
    const TNameOutcome out = DecideTypedName(c.Typed);
    EXPECT_EQ(out.Accept, c.Accept) << c.What;
    // A name that is not accepted leaves its Result column empty, and the result file is then not
    // compared.
    if (c.Accept) {
      EXPECT_EQ(out.ResultFile, c.Result) << c.What;
    }
    EXPECT_EQ(out.FolderToOpen, c.Folder) << c.What;
    EXPECT_EQ(out.Mask, c.Mask) << c.What;
    EXPECT_EQ(out.NameField, c.Name) << c.What;
  }
  // Only the missing name is answered, with what to do instead.
  EXPECT_EQ(box.Informations(), std::vector<std::string>{"Cannot find " + b / "missing" +
                                                         "\r\nType the name of an existing file or folder, or "
                                                         "choose one in the lists"});
  // Counts every message of the whole table, so a case that unexpectedly reports something fails
  // here even when its outcome is right.
  EXPECT_EQ(box.Shown().size(), 1u);
  EXPECT_FALSE(fs::exists(b.folder.Path() / "new")) << "the test of a new name leaves no file";
}

// The same missing folder is typed twice, first declined and then agreed to, so the second half
// relies on the first having created nothing.
TEST(FileBrowserRules, MissingFolderIsCreatedOnlyWhenTheUserSaysSo) {
  TBrowsedFolder b;
  TScriptedMessageBox box;
  box.Answer(mrNo, "Path does not exist\r\n" + b / "new/deep" + "\r\n\r\nCreate?");
  TNameOutcome out = DecideTypedName(b.Typed("new/deep/x.txt", fkText, false));
  EXPECT_FALSE(out.Accept);
  EXPECT_EQ(out.FolderToOpen, "");
  // Looks at "new" and not at "new/deep", so that a parent folder created too early would show as
  // well.
  EXPECT_FALSE(fs::exists(b.folder.Path() / "new"));

  box.Answer(mrYes, "Create?");
  // Open mode this time: the folder is created and opened, yet x.txt is still missing, so the
  // window stays open.
  out = DecideTypedName(b.Typed("new/deep/x.txt", fkText, true));
  EXPECT_TRUE(fs::is_directory(b.folder.Path() / "new/deep"));
  EXPECT_EQ(out.FolderToOpen, b / "new/deep");
  EXPECT_FALSE(out.Accept) << "open mode: the file does not exist";
}

// With multi-select the result is the text as typed, "a.txt", without the folder in front that a
// single selection gets.
TEST(FileBrowserRules, MultiSelectAcceptsTheTypedTextAndUnusableDrivesAreReported) {
  TBrowsedFolder b;
  TScriptedMessageBox box;
  TTypedName multi = b.Typed("a.txt");
  multi.MultiSelect = true;
  const TNameOutcome out = DecideTypedName(multi);
  EXPECT_TRUE(out.Accept && out.CollectSelection);
  EXPECT_EQ(out.ResultFile, "a.txt");

  // The drive is reported by its root alone, not by the whole typed path.
  EXPECT_FALSE(DecideTypedName(b.Typed("Q:\\books\\a.txt")).Accept);
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"Drive cannot be used: Q:\\"});
}

TEST(FileBrowserRules, PreviewsAndStatusLines) {
  EXPECT_EQ(PreviewKindOf(fkCollection), TPreviewKind::Collection);
  for (TFileKind k : {fkText, fkXML, fkScript, fkFilter}) EXPECT_EQ(PreviewKindOf(k), TPreviewKind::Text);
  for (TFileKind k : {fkBMP, fkGIF, fkJPG, fkJPEG, fkWMF, fkPNG}) EXPECT_EQ(PreviewKindOf(k), TPreviewKind::Image);
  for (TFileKind k : {fkMID, fkMP3, fkWAV}) EXPECT_EQ(PreviewKindOf(k), TPreviewKind::Sound);
  for (TFileKind k : {fkAVI, fkMPG, fkWMV}) EXPECT_EQ(PreviewKindOf(k), TPreviewKind::Video);
  EXPECT_EQ(PreviewKindOf(fkSubset), TPreviewKind::Hide);
  EXPECT_EQ(PreviewKindOf(fkTIF), TPreviewKind::None) << "a picture this system cannot read";

  TTempFolder folder;
  TTempFolder::Write(folder.Path() / "a.txt", "hello");
  TTempFolder::Write(folder.Path() / "p.bmp", "x");
  TTempFolder::Write(folder.Path() / "c.kno", "x");
  // A missing file still gives a text, "-", which differs from the empty optional that leaves the
  // line alone.
  EXPECT_EQ(FileStatusText(folder / "missing.txt"), "-");
  const std::string text = FileStatusText(folder / "a.txt").value();
  // Only the start and the end are compared, because the date between them depends on when the
  // test runs. The tail ", 5 bytes" is nine characters, which is the 9 in the next check.
  EXPECT_EQ(text.rfind(" a.txt, ", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 9), ", 5 bytes");
  // The file holds just "x" and is no real picture, so 8x6 can come only from the arguments.
  const std::string picture = FileStatusText(folder / "p.bmp", 8, 6).value();
  EXPECT_EQ(picture.substr(picture.size() - 5), ", 8x6");
  EXPECT_FALSE(FileStatusText(folder / "c.kno").has_value()) << "the collection's inspection stays";

  // KB here means thousands of bytes: 80000 gives 80 KB and the limit of 70000 gives 70 KB.
  EXPECT_EQ(TooLargeToPreviewText("/t/big.txt", 80000, TextPreviewLimit),
            "Warning! File too large to preview!\r\nFile: /t/big.txt\r\nSize: 80 KB\r\nPreview size limit: 70 KB\r\n"
            "Press F5 to preview\r\nPress F3 to open");
}

TEST(FileBrowserRules, DeletingFiles) {
  TTempFolder folder;
  TScriptedMessageBox box;
  testing::TFakeShell shell;
  const std::string a = folder / "a.txt", page = folder / "page.htm", kno = folder / "learn.kno";
  for (const std::string& f : {a, page, kno}) TTempFolder::Write(f, "x");
  TTempFolder::Write(folder.Path() / "page_files/img.gif", "x");

  // Declining must leave the file in place, which the second attempt below then deletes.
  box.Answer(mrNo, "Delete file:\r\n" + a);
  EXPECT_FALSE(DeleteFileAsked(a, true).Deleted);
  EXPECT_TRUE(fs::exists(a));
  box.Answer(mrYes, "Delete file:");
  EXPECT_TRUE(DeleteFileAsked(a, true).Deleted);
  EXPECT_FALSE(fs::exists(a));

  box.Answer(mrYes, "Erase directory?");
  // With ask false, the only answer scripted is the one about the page's folder.
  const TDeletion pageDeletion = DeleteFileAsked(page, false);
  EXPECT_TRUE(pageDeletion.Deleted && pageDeletion.RefreshFolders);
  EXPECT_FALSE(fs::exists(folder.Path() / "page_files")) << "the page's files go with it";

  // A collection goes only through the main window, which declines here.
  EXPECT_FALSE(DeleteFileAsked(kno, true).Deleted);
  EXPECT_TRUE(fs::exists(kno));
}

TEST(FileBrowserRules, FoldersOfTheOpenCollectionAreNotDeleted) {
  TTempFolder folder;
  TScriptedMessageBox box;
  fs::create_directories(folder.Path() / "learn/info");
  fs::create_directories(folder.Path() / "other");
  testing::TFakeCollection collection(folder / "learn");
  // No answer is scripted yet: the refusal comes as an information, not as a question.
  EXPECT_FALSE(DeleteFolderAsked(folder / "learn/info"));
  EXPECT_EQ(box.Informations(), std::vector<std::string>{"Cannot delete directories of the current collection\r\n"
                                                         "   Collection=" + folder / "learn" + ".Kno\r\n"
                                                         "   Directory=" + folder / "learn/info"});
  EXPECT_TRUE(fs::exists(folder.Path() / "learn/info"));
  // A sibling of the collection's folder does not overlap it, so it goes after the usual
  // confirmation.
  box.Answer(mrYes, "Erase directory?");
  EXPECT_TRUE(DeleteFolderAsked(folder / "other"));
  EXPECT_FALSE(fs::exists(folder.Path() / "other"));
}

TEST(FileBrowserRules, LayoutBySize) {
  const TBrowserLayout big = BrowserLayout(790, 634, true);
  EXPECT_TRUE(big.StatusBar && big.OptionPanel && big.TopPanel && big.BottomPanel && big.LabelPanel);
  EXPECT_EQ(big.FileListWidth, 276);
  EXPECT_EQ(big.FolderListWidth, 245);
  // Without a preview the two lists fill the whole width: 474 + 316 = 790. With one they take 276
  // + 245 = 521 and leave 269.
  const TBrowserLayout noPreview = BrowserLayout(790, 634, false);
  EXPECT_EQ(noPreview.FileListWidth, 474);
  EXPECT_EQ(noPreview.FolderListWidth, 316);
  const TBrowserLayout small = BrowserLayout(400, 300, true);
  EXPECT_FALSE(small.StatusBar || small.OptionPanel || small.TopPanel || small.LabelPanel);
  EXPECT_TRUE(small.BottomPanel);
  EXPECT_EQ(small.FileListWidth, 240) << "never narrower";
}

}  // namespace
}  // namespace kv
