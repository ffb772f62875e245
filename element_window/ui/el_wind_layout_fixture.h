#pragma once
// The element window at the professional level, with its menu items chosen
// as a click on them does and the modal dialog they open answered from the
// event loop.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <functional>

#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"

namespace kv::testing {

class TElWindLayoutFixture : public TElWindFormFixture {
 protected:
  TElWindLayoutFixture() : level_(UserLevel) { UserLevel = ulProfessional; }
  ~TElWindLayoutFixture() override { UserLevel = level_; }

  // The next modal dialog of type T gets act, while the command that opened
  // it waits.
  template <class T>
  void Answer(std::function<void(T&)> act) {
    answered_ = false;
    poll_ = [this, act] {
      if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget())) {
        answered_ = true;
        act(*d);
        return;
      }
      QTimer::singleShot(5, form_.get(), poll_);
    };
    QTimer::singleShot(0, form_.get(), poll_);
  }
  // The command's item, visible and enabled in its menu, chosen.
  void Choose(TElementCommand command) {
    form_->RefreshCommands();
    QAction* action = form_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(form_->Menu(CommandRow(command).Group)->actions().contains(action));
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
    action->trigger();
    ProcessEvents();
  }

  bool answered_ = false;  // the last dialog awaited came

 private:
  std::function<void()> poll_;
  TUserLevel level_;
};

}  // namespace kv::testing
