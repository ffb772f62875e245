// Collections deleted from the file browser: the browser window over the
// program's own shell, driven by the Delete key as a person would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QTest>
#include <filesystem>

#include "foundation/file_kinds.h"
#include "foundation/ui/file_browser.h"
#include "shell/shell_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::TShellFixture;

class FileBrowserCollections : public ::testing::Test {
 protected:
  // A browser for collections on the test's folder, its list loaded.
  void Open(TFileBrowser& b) {
    b.InitialFolder = F.Folder.Path().string();
    b.FileKind = fkCollection;
    b.SetFilter(GetBrowserFilterMask(fkCollection));
    b.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.Listed() && b.EntryCount() == 2; }, 15000));
  }
  // Selects the entry and presses Delete in the file list.
  void Delete(TFileBrowser& b, const std::string& name) {
    int row = -1;
    for (int r = 0; r < b.EntryCount(); ++r)
      if (b.EntryName(r) == name) row = r;
    ASSERT_GE(row, 0) << name;
    const QModelIndex index = b.FileBox->model()->index(row, 0, b.FileBox->rootIndex());
    b.FileBox->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    b.FileBox->setFocus();
    QTest::keyClick(b.FileBox, Qt::Key_Delete);
  }
  bool Exists(const std::string& name) { return fs::exists(F.Kno(name)) && fs::exists(F.Base(name)); }
  // Two collections beside each other, "Current" open, and the browser on
  // their folder.
  void StartWithTwoCollections(TFileBrowser& b) {
    ASSERT_TRUE(F.Start());
    ASSERT_TRUE(F.Open(F.Kno("Other")));
    ASSERT_TRUE(F.Open(F.Kno("Current")));
    Open(b);
  }

  TShellFixture F;
};

TEST_F(FileBrowserCollections, AskTwiceAndCancelAtEitherQuestionKeepsTheCollection) {
  TFileBrowser b;
  StartWithTwoCollections(b);
  if (HasFatalFailure()) return;
  const std::string first = "Delete collection?\r\n" + F.Kno("Other");
  const std::string second = "Are you sure you want to delete this folder:\r\n" + F.Base("Other");

  F.Box.Answer(mrCancel, first);
  Delete(b, "Other.Kno");
  EXPECT_TRUE(Exists("Other"));
  F.Box.Answer(mrYes, first);
  F.Box.Answer(mrCancel, second);
  Delete(b, "Other.Kno");
  EXPECT_TRUE(Exists("Other"));
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);

  F.Box.Answer(mrYes, first);
  F.Box.Answer(mrYes, second);
  Delete(b, "Other.Kno");
  EXPECT_FALSE(fs::exists(F.Kno("Other")));
  EXPECT_FALSE(fs::exists(F.Base("Other")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return b.EntryCount() == 1; }, 15000)) << "the list follows the disk";
  EXPECT_TRUE(F.Db().CollectionOpen);
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Current"));
}

TEST_F(FileBrowserCollections, TheOpenCollectionIsNeverDeletedFromTheBrowser) {
  TFileBrowser b;
  StartWithTwoCollections(b);
  if (HasFatalFailure()) return;
  F.Box.Clear();
  Delete(b, "Current.Kno");
  EXPECT_TRUE(Contains(F.Box.Informations(), "Cannot delete directories of the current collection"));
  EXPECT_TRUE(Exists("Current"));
  EXPECT_TRUE(F.Db().CollectionOpen);
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Current"));

  // Nor through a selection of several files, which asks once for the lot.
  b.FileBox->selectAll();
  F.Box.Answer(mrYes, "Delete 2 selected files?");
  F.Box.Answer(mrNo, "Delete collection?\r\n" + F.Kno("Other"));
  F.Box.Answer(mrYes, "Continue deleting?");
  F.Box.Answer(mrNo, "Continue deleting?");
  b.FileBox->setFocus();
  QTest::keyClick(b.FileBox, Qt::Key_Delete);
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
  EXPECT_TRUE(Exists("Current"));
  EXPECT_TRUE(Exists("Other"));
  EXPECT_TRUE(F.Db().CollectionOpen);
}

}  // namespace
}  // namespace kv
