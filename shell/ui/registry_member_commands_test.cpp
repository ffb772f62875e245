// The registry window's commands that reach other windows, in the running
// program: Insert and Generate elements make elements whose components use
// the members, and browsing opens the subset browser on a member's users.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "collection/component_data.h"
#include "collection/database.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "foundation/flag_scope.h"
#include "registries/registry.h"
#include "registries/ui/registry_form.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/qt_registry_dialogs.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;
using C = TRegistryCommand;

// Drives a running program through its menus, buttons and keys, then checks the outcome in the
// database and in the windows. Each test calls Start first, then AddPictures, then OpenImages: the
// pictures must be in the registry before a command can use them. AddPictures leaves the member
// numbers in pictures_, by which the tests select a member and ask Users which elements show it.
class RegistryMemberCommands : public MainWindow {
 protected:
  // The level is raised through the menu before any test uses the registry window. A failed ASSERT
  // here leaves only this helper, not the test that called it.
  void Start(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  }
  // Two pictures in the image registry.
  void AddPictures(TProgram& p) {
    IRegistry& images = *p.Db().Registries.ImageRegistry;
    TFlagScope unattended(UnattendedRegistryAdd, true);
    for (const char* name : {"Fern", "Moss"}) {
      const std::filesystem::path file = Folder.Path() / (std::string(name) + ".png");
      // The insert test expects this 60 by 40 size again as the bounds of the new component.
      QImage picture(60, 40, QImage::Format_RGB32);
      picture.fill(Qt::darkGreen);
      ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
      // Numbers are kept in the order of the names: pictures_[0] is Fern, pictures_[1] is Moss.
      pictures_.push_back(images.AddObjectFileNoUser(file.string(), name));
      ASSERT_GT(pictures_.back(), 0);
    }
  }
  // EXPECT is used because ASSERT needs a function that returns void. The wait for activation
  // matters to the tests that send keys to the window.
  TRegistryForm& OpenImages(TProgram& p) {
    p.ClickMenu({"MISearch", "MIImages"});
    TRegistryForm* reg = RegistryWindow(rkImage);
    EXPECT_NE(reg, nullptr);
    reg->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(reg));
    return *reg;
  }
  std::vector<int32_t> Users(TProgram& p, TRegistryKind kind, int32_t member) {
    std::vector<int32_t> users;
    p.Db().Registries.Get(kind)->GetNoOfUser(member, users, false);
    return users;
  }
  std::vector<int32_t> pictures_;
};

TEST_F(RegistryMemberCommands, InsertPutsTheMemberIntoANewTopicOrTheShownElement) {
  TProgram p(Settings(), Bus);
  Start(p);
  AddPictures(p);
  TElWind& w = p.Window->Engine();
  // Taken before the insert, so the checks hold for whatever number of elements the collection
  // starts with.
  const int32_t elements = p.Db().GetElementCount();
  TRegistryForm& reg = OpenImages(p);
  reg.Engine().GoToPosition(pictures_[0]);

  // The answer is queued before the click, because the question comes up while the click is being
  // handled.
  Box.Answer(mrYes, "Create new element?");
  QTest::mouseClick(reg.findChild<QPushButton*>("InsertButton"), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(p.Db().GetElementCount(), elements + 1);
  const int32_t topic = w.ElementNo;
  EXPECT_EQ(topic, elements + 1) << "the element window shows the new element";
  EXPECT_EQ(p.Db().GetItemInfo(topic).ElementType, etTopic);
  ASSERT_EQ(w.GetComponentNo(), 1) << "no template components: the member's alone";
  EXPECT_EQ(w.GetType(1), ctImage);
  EXPECT_EQ(w.ComponentData->GetImageMember(1), pictures_[0]);
  EXPECT_EQ(Users(p, rkImage, pictures_[0]), std::vector<int32_t>{topic});
  // The picture takes its own size, centred.
  const TRect bounds = w.GetComponentBounds(1);
  EXPECT_EQ(bounds.Width, 60);
  EXPECT_EQ(bounds.Height, 40);
  // A second component object on the same database loads the element afresh, so the check reads
  // what was stored and not what the window holds in memory.
  TComponentData saved(p.Db().ComponentData->Database);
  ASSERT_TRUE(saved.LoadElement(topic));
  int left = 0, top = 0, width = 0, height = 0;
  saved.GetComponentBounds(1, left, top, width, height);
  EXPECT_EQ(width, 60) << "stored so";
  EXPECT_EQ(reg.UserLabel->text().toStdString(), "Use=1") << "the labels show the new user";
  Screenshot(*p.Window, "registry-insert");

  // No: the member joins the element shown.
  reg.Engine().GoToPosition(pictures_[1]);
  Box.Answer(mrNo, "Create new element?");
  QTest::mouseClick(reg.findChild<QPushButton*>("InsertButton"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(p.Db().GetElementCount(), elements + 1);
  EXPECT_EQ(w.ElementNo, topic);
  ASSERT_EQ(w.GetComponentNo(), 2);
  EXPECT_EQ(w.ComponentData->GetImageMember(2), pictures_[1]);
  // Cancel makes nothing.
  Box.Answer(mrCancel, "Create new element?");
  QTest::mouseClick(reg.findChild<QPushButton*>("InsertButton"), Qt::LeftButton);
  EXPECT_EQ(w.GetComponentNo(), 2);
  // Yes, No and Cancel were each queued once; none left over means that the question came up for
  // all three clicks.
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(RegistryMemberCommands, GenerateElementsMakesOneTopicPerLiveMember) {
  TProgram p(Settings(), Bus);
  Start(p);
  AddPictures(p);
  // A deleted member makes no element.
  IRegistry& images = *p.Db().Registries.ImageRegistry;
  {
    TFlagScope unattended(UnattendedRegistryAdd, true);
    const std::filesystem::path file = Folder.Path() / "gone.png";
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(file.string()));
    const int32_t gone = images.AddObjectFileNoUser(file.string(), "Gone");
    // The cast reaches DeleteMember on the concrete class; on a reference it throws if the
    // registry is of another type.
    dynamic_cast<TRegistry&>(images).DeleteMember(gone, false);
  }
  const int32_t elements = p.Db().GetElementCount();
  TRegistryForm& reg = OpenImages(p);
  QAction* generate = reg.Action(C::GenerateElements);
  ASSERT_TRUE(generate->isVisible() && generate->isEnabled());
  generate->trigger();
  QApplication::processEvents();
  // Three members were added and one deleted, so 3 - 1 = 2 new elements.
  ASSERT_EQ(p.Db().GetElementCount(), elements + 2);
  for (int32_t i = 0; i < 2; ++i) {
    // Elements follow member order: if the count was 5, Fern is used by element 6 and Moss by
    // element 7.
    const int32_t element = elements + 1 + i;
    EXPECT_EQ(p.Db().GetItemInfo(element).ElementType, etTopic);
    EXPECT_EQ(Users(p, rkImage, pictures_[static_cast<size_t>(i)]), std::vector<int32_t>{element});
  }
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();

  // Without full access nothing is generated.
  CollectionAccess = amLearnOnly;
  reg.RefreshCommands();
  EXPECT_FALSE(generate->isEnabled());
  // Run bypasses the disabled action, so this shows that the command itself refuses as well.
  reg.Engine().Run(C::GenerateElements);
  EXPECT_EQ(p.Db().GetElementCount(), elements + 2);
  // The access mode is a global that outlives this test, so it is put back before the program
  // closes.
  CollectionAccess = amFullAccess;
  EXPECT_TRUE(p.Close());
}

TEST_F(RegistryMemberCommands, BrowsingOpensTheSubsetBrowserOnTheUsers) {
  TProgram p(Settings(), Bus);
  Start(p);
  TQtRegistryDialogs dialogs(p.Main.Browsers(), &p.Main);
  // Locals are destroyed in reverse order: the guard goes before the dialogs object whose address
  // it holds, and that goes before the program whose browsers it uses.
  TSeamGuard<IRegistryDialogs> dialogsGuard(RegistryDialogsSeam, &dialogs);
  AddPictures(p);
  // Two topics show the fern.
  TRegistryForm& reg = OpenImages(p);
  reg.Engine().GoToPosition(pictures_[0]);
  for (int i = 0; i < 2; ++i) {
    Box.Answer(mrYes, "Create new element?");
    QTest::mouseClick(reg.findChild<QPushButton*>("InsertButton"), Qt::LeftButton);
  }
  ASSERT_EQ(Users(p, rkImage, pictures_[0]).size(), 2u);
  reg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&reg));
  // Copied now because browsing closes the registry window, after which reg must not be used.
  const QString caption = reg.windowTitle();
  QTest::keyClick(&reg, Qt::Key_B, Qt::ControlModifier);
  QApplication::processEvents();
  TBrowserForm* browser = p.Main.Browsers().Browser(bkSubset);
  ASSERT_NE(browser, nullptr) << "the subset browser opens";
  EXPECT_EQ(browser->Engine().ElementCount(), 2);
  EXPECT_EQ(browser->windowTitle(), "2 users of " + caption);
  EXPECT_EQ(RegistryWindow(rkImage), nullptr) << "the registry window closes";
  Screenshot(*browser, "registry-browse-current");

  // Browse all: the users of every member of the subset.
  TRegistryForm& again = OpenImages(p);
  QTest::keyClick(&again, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  browser = p.Main.Browsers().Browser(bkSubset);
  ASSERT_NE(browser, nullptr);
  // Moss has no users, so browsing both members gives 2 + 0 = 2, the same count as Fern alone.
  EXPECT_EQ(browser->Engine().ElementCount(), 2);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the title open.
  EXPECT_EQ(browser->windowTitle().toStdString().rfind("2 users of Image registry", 0), 0u);
  EXPECT_EQ(RegistryWindow(rkImage), nullptr);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
