#pragma once
// The element window with its real widgets over a scratch collection with
// the real registries, offscreen: what the window tests share to show
// elements, click and type into them, and open the collection again.
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "element_window/el_wind_commands.h"
#include "element_window/el_wind_fixture.h"
#include "element_window/ui/component_editor.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/ui/qt_message_bus.h"
#include "registries/registry.h"
#include "testing/slot_folder.h"
#include "testing/widget_input.h"

namespace kv::testing {

// Saves a picture of the window when KV_SCREENSHOTS names a folder.
inline void Shoot(QWidget& w, const char* name) {
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) w.grab().save(QString(folder) + "/" + name + ".png");
}

// A mouse event as the platform sends it while a button is held.
inline void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), QPointF(to->mapToGlobal(at)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(to, &e);
}

class TElWindFormFixture : public TElementsFixture {
 protected:
  TElWindFormFixture() {
    std::filesystem::create_directories(slots_);
    // The collection record counts the slots the stand-in filespace holds,
    // which numbers new ones on from there: the tests plant files in slots
    // below it, which the opening would otherwise find beyond the filespace.
    Scratch.Db.DataRecord.LastSlot = kStandInSlots;
    Scratch.Db.WriteKnoFile(false);
    MakeForm();
  }
  ~TElWindFormFixture() override { form_.reset(); }

  void MakeForm() {
    form_ = std::make_unique<TElWindForm>(Db());
    form_->resize(800, 600);
    form_->show();
    ProcessEvents();
  }
  // Closes the window and the collection and opens both again.
  void Reopen() {
    form_.reset();
    storage_.reset();
    Scratch.Close();
    ASSERT_TRUE(Scratch.Open());
    storage_.emplace(slots_, kStandInSlots);
    MakeForm();
  }
  TElWind& W() { return form_->Engine(); }
  // The menus that hold the command's item, the outermost first.
  std::vector<QMenu*> MenusHolding(TElementCommand command) {
    std::vector<QMenu*> chain;
    for (TCommandGroup g = CommandRow(command).Group; g != TCommandGroup::None; g = GroupRow(g).Parent)
      chain.insert(chain.begin(), form_->Menu(g));
    return chain;
  }
  template <class T>
  T* Control(int n) {
    return dynamic_cast<T*>(form_->ComponentControl(n));
  }
  TComponentEditor* Frame(int n) { return dynamic_cast<TComponentEditor*>(W().Editors[n].get()); }
  void AltClick(QWidget* on, QPoint at = {5, 5}) {
    QTest::mouseClick(on, Qt::LeftButton, Qt::AltModifier, at);
    ProcessEvents();
  }
  QString Page() {
    return form_->findChild<QStackedWidget*>("BottomNotebook")->currentWidget()->objectName();
  }
  int32_t AddPicture() {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_TRUE(picture.save(QString::fromStdString((slots_ / "7.png").string())));
    auto* images = dynamic_cast<TRegistry*>(Db().Registries.ImageRegistry.get());
    const int32_t member = images->AddObjectMember("Red square", 7);
    images->SetMemberFormat(member, 5);
    return member;
  }

  // The filespace lies inside the collection folder, as the program keeps it.
  std::filesystem::path slots_ = std::filesystem::path(Scratch.Db.CollectionPath) / "slots";
  // Over the collection's own view; made again when the collection opens again.
  static constexpr int32_t kStandInSlots = 500;
  std::optional<TSlotFolder> storage_{std::in_place, slots_, kStandInSlots};
  TQtMessageBus bus_;
  TSeamGuard<IMessageBus> busGuard_{MessageBusSeam, &bus_};
  std::unique_ptr<TElWindForm> form_;
};

}  // namespace kv::testing
