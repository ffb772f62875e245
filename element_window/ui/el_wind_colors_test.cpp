// The element's background picture and the colours of the element and its
// components, through the element window's menus.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/component_viewers.h"
#include "element_window/ui/el_wind_layout_fixture.h"
#include "registries/registry.h"
#include "registries/ui/registry_form.h"
#include "testing/refused_writes.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;
using testing::Shoot;

constexpr TColor Red = 0x0000FF, Green = 0x00FF00;

class ElWindColorsTest : public testing::TElWindLayoutFixture {
 protected:
  // The colour dialog the next command opens answers with the colour.
  void ChooseInDialog(TColor color) {
    Answer<QColorDialog>([color](QColorDialog& d) {
      d.setCurrentColor(ToQColor(color));
      d.accept();
    });
  }
  bool Checked(C command) {
    form_->RefreshCommands();
    return form_->CommandAction(command)->isChecked();
  }
  int32_t AddBackgroundPicture(const char* name, QColor fill, int slot) {
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(fill);
    EXPECT_TRUE(picture.save(QString::fromStdString((slots_ / (std::to_string(slot) + ".png")).string())));
    auto* images = dynamic_cast<TRegistry*>(Db().Registries.ImageRegistry.get());
    const int32_t member = images->AddObjectMember(name, slot);
    images->SetMemberFormat(member, 5);
    return member;
  }
  QColor PaintedAt(QPoint at) { return form_->ComponentArea()->grab().toImage().pixelColor(at); }
  // An element over the picture of its own, counted among its users, shown.
  int32_t ShowOverOwnPicture(int32_t picture) {
    const int32_t e = MakeElement({{ctText, "Over a picture", {200, 200, 200, 40}}}, etItem, "Pictured",
                                  [&](TComponentData& d) { d.Parameters.BackgroundImage = picture; });
    int32_t member = picture;
    Db().GetRegistry(rkImage)->AddMemberUser(member, e);
    W().GoToElement(e);
    ProcessEvents();
    return e;
  }
};

TEST_F(ElWindColorsTest, ComponentsFollowTheElementColourUntilGivenTheirOwn) {
  const int32_t e = MakeElement({{ctText, "Follows", {10, 10, 200, 40}}, {ctRect, "", {10, 80, 100, 40}}}, etItem,
                                "Coloured", [](TComponentData& d) {
                                  for (int k : {1, 2}) d.SetComponentColor(k, StoredDefaultColor);
                                });
  W().GoToElement(e);
  ProcessEvents();

  ChooseInDialog(Red);
  Choose(C::ElementColor);
  ASSERT_TRUE(answered_);
  EXPECT_EQ(int32_t{W().ComponentData->Parameters.ElementColor}, Red);
  EXPECT_EQ(W().GetComponentColor(1), Red) << "follows the element";
  EXPECT_EQ(PaintedAt({400, 300}), ToQColor(Red));

  // The element's own colour chosen for a component is stored as "follow".
  W().SetCurrentComponent(2);
  EXPECT_TRUE(Checked(C::DefaultColor));
  ChooseInDialog(Red);
  Choose(C::ComponentColor);
  EXPECT_EQ(W().ComponentData->GetComponentColor(2), StoredDefaultColor);
  ChooseInDialog(Green);
  Choose(C::ComponentColor);
  EXPECT_EQ(W().ComponentData->GetComponentColor(2), Green);
  EXPECT_FALSE(Checked(C::DefaultColor));
  Shoot(*form_, "component-colours");

  // A later element colour reaches only the components that follow it.
  ChooseInDialog(Green | 0x800000);
  Choose(C::ElementColor);
  EXPECT_EQ(W().GetComponentColor(1), Green | 0x800000);
  EXPECT_EQ(W().GetComponentColor(2), Green);

  // "Default color" lets it follow again, then fixes the element colour.
  Choose(C::DefaultColor);
  EXPECT_EQ(W().ComponentData->GetComponentColor(2), StoredDefaultColor);
  EXPECT_TRUE(Checked(C::DefaultColor));
  Choose(C::DefaultColor);
  EXPECT_EQ(W().ComponentData->GetComponentColor(2), Green | 0x800000);

  W().SaveComponents();
  EXPECT_EQ(int32_t{Stored(e)->Parameters.ElementColor}, Green | 0x800000);

  // A text's colour is remembered for new texts.
  W().SetCurrentComponent(1);
  ChooseInDialog(Red);
  Choose(C::ComponentColor);
  EXPECT_EQ(Db().Settings.TextBackgroundColor, Red);
}

TEST_F(ElWindColorsTest, TheBackgroundPictureItsArrangementAndTheDefault) {
  const int32_t own = AddBackgroundPicture("Red tile", Qt::red, 7);
  const int32_t fallback = AddBackgroundPicture("Blue tile", Qt::blue, 8);
  const int32_t e = MakeElement({{ctText, "Over a picture", {200, 200, 200, 40}}}, etItem, "Pictured",
                                [&](TComponentData& d) { d.Parameters.BackgroundImage = own; });
  const int32_t plain = MakeElement({{ctText, "Plain", {200, 200, 200, 40}}});
  W().GoToElement(e);
  ProcessEvents();
  EXPECT_FALSE(W().BackgroundFile.empty());
  EXPECT_EQ(PaintedAt({95, 65}), QColor(Qt::red)) << "tiled over the whole element";
  EXPECT_TRUE(Checked(C::ArrangeTile));
  Shoot(*form_, "background-tiled");

  Choose(C::ArrangeCenter);
  EXPECT_EQ(W().ComponentData->Parameters.BackgroundStyle, bsCenter);
  EXPECT_TRUE(Checked(C::ArrangeCenter));
  EXPECT_FALSE(Checked(C::ArrangeTile));
  const QWidget* area = form_->ComponentArea();
  EXPECT_EQ(PaintedAt({area->width() / 2, area->height() / 2}), QColor(Qt::red));
  EXPECT_NE(PaintedAt({5, 5}), QColor(Qt::red));
  Choose(C::ArrangeStretch);
  EXPECT_EQ(PaintedAt({5, 5}), QColor(Qt::red));
  Shoot(*form_, "background-stretched");

  // Deleting it takes the element off the member's users once the data
  // without it is saved, and not before.
  IRegistry* images = Db().GetRegistry(rkImage);
  int32_t member = own;
  images->AddMemberUser(member, e);
  ASSERT_EQ(images->GetUseCount(own), 1);
  Choose(C::BackgroundDelete);
  EXPECT_EQ(int32_t{W().ComponentData->Parameters.BackgroundImage}, 0);
  EXPECT_EQ(images->GetUseCount(own), 1);
  EXPECT_TRUE(W().BackgroundFile.empty());
  Scratch.Box.Answer(mrNo, "Remove unused member from image registry?");
  W().SaveComponents();
  EXPECT_EQ(int32_t{Stored(e)->Parameters.BackgroundImage}, 0);
  EXPECT_EQ(images->GetUseCount(own), 0);

  // Without one of its own an element shows the collection's default,
  // which it cannot delete.
  Db().Settings.Background = fallback;
  W().GoToElement(plain);
  ProcessEvents();
  EXPECT_FALSE(W().BackgroundFile.empty());
  EXPECT_EQ(PaintedAt({5, 5}), QColor(Qt::blue));
  form_->RefreshCommands();
  EXPECT_FALSE(form_->CommandAction(C::BackgroundDelete)->isEnabled());
  W().DeleteBackground();
  EXPECT_EQ(images->GetUseCount(fallback), 0);
  EXPECT_EQ(W().ModifyStatus, 0);

  // An imported picture becomes the element's own.
  testing::TScriptedFileDialogs files;
  QImage picture(10, 10, QImage::Format_RGB32);
  picture.fill(Qt::green);
  const std::string file = (Scratch.Folder.Path() / "meadow.png").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));
  files.Accept(file);
  Scratch.Box.Input("Meadow");
  Scratch.Box.Answer(mrYes, "Leave the original file?");
  Choose(C::BackgroundImport);
  const int32_t imported = int32_t{W().ComponentData->Parameters.BackgroundImage};
  EXPECT_NE(imported, 0);
  EXPECT_EQ(images->GetUseCount(imported), 1);
}

// A background deleted or replaced whose save fails (or is cut off) keeps
// the picture the element had: its member still counts the element, which
// the stored data still names, and the window keeps the change to save.
TEST_F(ElWindColorsTest, APictureLetGoIsKeptUntilTheSaveWithoutItSucceeds) {
  const int32_t own = AddBackgroundPicture("Red tile", Qt::red, 7);
  const int32_t e = ShowOverOwnPicture(own);
  IRegistry* images = Db().GetRegistry(rkImage);
  Choose(C::BackgroundDelete);
  {
    testing::TRefusedWrites refusal(Db().CollectionFile("info\\compon.dat"));
    W().SaveComponents();
  }
  EXPECT_FALSE(Scratch.Box.Errors().empty()) << "the failed save is reported";
  EXPECT_EQ(int32_t{Stored(e)->Parameters.BackgroundImage}, own);
  EXPECT_EQ(images->GetUseCount(own), 1);
  EXPECT_FALSE(images->IsMemberDeleted(own));
  EXPECT_NE(W().ModifyStatus, 0) << "the change waits in the window";

  Scratch.Box.Clear();
  Scratch.Box.Answer(mrNo, "Remove unused member from image registry?");
  W().SaveComponents();
  EXPECT_EQ(int32_t{Stored(e)->Parameters.BackgroundImage}, 0);
  EXPECT_EQ(images->GetUseCount(own), 0);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

// "&Link from registry" opens the image registry at the present background;
// the picture accepted there becomes the element's own.
TEST_F(ElWindColorsTest, ABackgroundLinkedFromTheImageRegistry) {
  const int32_t own = AddBackgroundPicture("Red tile", Qt::red, 7);
  const int32_t other = AddBackgroundPicture("Blue tile", Qt::blue, 8);
  const int32_t e = ShowOverOwnPicture(own);
  IRegistry* images = Db().GetRegistry(rkImage);
  TQtRegistryWindows windows(form_.get());
  Choose(C::BackgroundLink);
  TRegistryForm* picker = RegistryWindow(rkImage);
  ASSERT_NE(picker, nullptr) << "the image registry opens";
  ASSERT_TRUE(picker->Engine().Linking());
  EXPECT_EQ(picker->Engine().Link().Preset, own);
  picker->Engine().GoToPosition(other);
  Scratch.Box.Answer(mrNo, "Remove unused member from image registry?");
  QTest::mouseClick(picker->findChild<QPushButton*>("AcceptButton"), Qt::LeftButton);
  ProcessEvents();
  EXPECT_EQ(RegistryWindow(rkImage), nullptr) << "Accept closes the registry window";
  EXPECT_EQ(int32_t{W().ComponentData->Parameters.BackgroundImage}, other);
  EXPECT_EQ(images->GetUseCount(other), 1);
  EXPECT_EQ(images->GetUseCount(own), 1) << "until the data without it is saved";
  EXPECT_EQ(PaintedAt({5, 5}), QColor(Qt::blue));
  W().SaveComponents();
  EXPECT_EQ(int32_t{Stored(e)->Parameters.BackgroundImage}, other);
  EXPECT_EQ(images->GetUseCount(own), 0);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << testing::JoinedLines(Scratch.Box.Errors());
}

// A picture whose size cannot be read (an empty image) is stretched; the
// stored arrangement becomes stretch too.
TEST_F(ElWindColorsTest, APictureWithoutASizeIsStretched) {
  const int32_t e = MakeElement({{ctText, "Plain", {200, 200, 200, 40}}}, etItem, "Sizeless",
                                [&](TComponentData& d) { d.Parameters.BackgroundStyle = bsCenter; });
  W().GoToElement(e);
  const TBackgroundPlan plan = W().PlanShownBackground(0, 0, 300, 200);
  EXPECT_EQ(plan.Style, bsStretch);
  EXPECT_EQ(W().ComponentData->Parameters.BackgroundStyle, bsStretch);
}

}  // namespace
}  // namespace kv
