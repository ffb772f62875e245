// The running program offscreen: the main window closed from outside a
// modal box (as a window system or another program closes it) while the
// element window waits under the box. The box never outlives what it shows:
// the close waits until the box has gone, then closes the collection.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "collection/component_data.h"
#include "collection/database.h"
#include "element_window/web.h"
#include "foundation/ui/msg_dialog.h"
#include "shell/ui/main_window_fixture.h"

namespace kv::testing {
namespace {

using ClosingUnderBox = MainWindow;

// An item whose answer is a page member that names a page no longer there:
// showing it raises "HTML file not found!", then shows the member's text.
TEST_F(ClosingUnderBox, AClosingWhileABoxIsUpWaitsForTheBoxThenCloses) {
  TProgram p(Settings(), Bus);
  p.Start();
  TDatabase& db = p.Db();
  ASSERT_TRUE(db.CollectionOpen);
  IRegistry& texts = *db.GetRegistry(rkText);
  const int32_t lost = texts.AddMember("A page that is gone");
  texts.SetTextPage(lost, db.AllocateSlot(true));
  const int32_t item = db.AddNewElement(0, 1, etItem, lmLastChild);
  {
    TComponentData data(&db.View());
    data.ParentElement = item;
    data.ResetElementParameters(true);
    data.AddComponent(1, ctHTML);
    data.SetComponentText(1, lost, false);
    data.Modified = true;
    data.Save(item);
  }

  std::string said;
  bool closedUnderTheBox = true;
  {
    TQtMessageBox qtBox;
    TSeamGuard<IMessageBox> real(MessageBoxSeam, &qtBox);
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<TMsgDialog*>(QApplication::activeModalWidget());
      if (!box) {
        ADD_FAILURE() << "no box is up";
        return;
      }
      said = box->MsgLabel->text().toStdString();
      p.Main.close();
      QApplication::processEvents();
      closedUnderTheBox = !db.CollectionOpen || !p.Main.isVisible();
      box->Ok->click();
    });
    p.Window->Engine().GoToElement(item);
  }
  EXPECT_NE(said.find("HTML file not found!"), std::string::npos) << said;
  EXPECT_FALSE(closedUnderTheBox);
  // The element under the box was shown to its end, with the member's text.
  auto* web = dynamic_cast<TWeb*>(p.Window->Engine().Viewers[1]->TextDocument());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->PageText(), "A page that is gone");
  // Then the close that waited.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p.Main.isVisible(); }));
  EXPECT_FALSE(db.CollectionOpen);
}

}  // namespace
}  // namespace kv::testing
