// The "Pending queue" dialog with its real edits: typing a placement moves
// the position, a wrong position keeps the dialog open and is set back, OK
// gives the typed position.
#include "scheduling/ui/pending_queue_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "testing/scripted_dialogs.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::Type;

TEST(PendingQueueDialog, PlaceByPercentThenOk) {
  testing::TScriptedMessageBox box;
  TPendingPlacement placement(11, 11);
  TSetPendingDlg dialog(placement);
  dialog.show();
  EXPECT_EQ(dialog.SizeLabel->text(), "Pending queue size: 11");
  EXPECT_EQ(dialog.Position->text(), "11");
  EXPECT_EQ(dialog.Placement->text(), "100");

  Type(dialog.Placement, "50");
  EXPECT_EQ(dialog.Position->text(), "6");
  Type(dialog.Position, "12");
  EXPECT_EQ(dialog.Placement->text(), "0") << "from the \"1\" typed first; \"12\" is no position and leaves it";
  QTest::mouseClick(dialog.Ok, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays";
  EXPECT_EQ(box.Informations(), std::vector<std::string>{"Error in provided data"});
  EXPECT_EQ(dialog.Position->text(), "11") << "set back";

  Type(dialog.Position, "3");
  EXPECT_EQ(dialog.Placement->text(), "20");
  QTest::mouseClick(dialog.Ok, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(placement.Position(), 3);
  EXPECT_TRUE(box.Errors().empty());
}

}  // namespace
}  // namespace kv
