/*
 * Drives a real combo box in a small window with synthetic keys, signals and focus events, and
 * compares the combo's text and tag with the calls recorded by the scripted services. The
 * recorders are created before the window, and their log is cleared wherever a test wants to see
 * only what its next step causes.
 */
#include "foundation/ui/combo_binding.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "testing/combo_fixture.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::SendKey;

void Type(QWidget* w, const QString& text) {
  // Qt's key codes for letters equal the capital's character code, so "b" is sent as key B with
  // the text "b".
  for (QChar c : text) SendKey(w, c.toUpper().unicode(), QString(c));
}

struct TCategoryWindow {
  // The combo and the line edit are children of the window and the binding is a child of the
  // combo, so destroying the window frees them all.
  TCategoryWindow() {
    auto* layout = new QVBoxLayout(&window);
    combo = new QComboBox(&window);
    other = new QLineEdit(&window);
    layout->addWidget(combo);
    layout->addWidget(other);
    binding = new TComboBinding(combo, TComboRole::MainCategory);
    binding->AddItem("Biology", 1);
    binding->AddItem("Botany", 2);
    binding->AddItem("Chemistry", 3);
    window.show();
    // Adding the first entry made "Biology" the current text; the tests start from an empty one.
    combo->setEditText("");
  }
  QWidget window;
  QComboBox* combo;
  QLineEdit* other;
  TComboBinding* binding;
};

TEST(ComboBinding, TypingAPrefixAndEnterCompletesAndApplies) {
  testing::TRecordingComboServices services;
  testing::TCountingElementWindow elementWindow;
  TCategoryWindow w;
  services.log.clear();
  // "bot" fits only Botany; "bo" would already tell it from Biology.
  Type(w.combo, "bot");
  EXPECT_EQ(w.combo->currentText(), "bot");
  EXPECT_TRUE(services.log.empty());
  SendKey(w.combo, Qt::Key_Return);
  EXPECT_EQ(w.combo->currentText(), "Botany");
  EXPECT_EQ(w.binding->Tag(), 2);
  EXPECT_EQ(services.log, (std::vector<std::string>{"category 2", "apply category"}));
  EXPECT_EQ(w.combo->count(), 3) << "a typed text never becomes an entry";
  EXPECT_EQ(elementWindow.shown, 1);
}

TEST(ComboBinding, ChoosingFromTheListAppliesAndLeavingRestores) {
  testing::TRecordingComboServices services;
  testing::TCountingElementWindow elementWindow;
  TCategoryWindow w;
  emit w.combo->activated(0);  // the list closed with a click on Biology
  EXPECT_EQ(w.combo->currentText(), "Biology");
  EXPECT_EQ(services.log, (std::vector<std::string>{"category 1", "apply category"}));

  services.log.clear();
  w.combo->setEditText("Bio");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // The tab reason makes this a real leaving, so the unfinished "Bio" is completed and applied
  // again.
  QApplication::sendEvent(w.combo, &out);
  EXPECT_EQ(w.combo->currentText(), "Biology");
  EXPECT_EQ(services.log, (std::vector<std::string>{"category 1", "apply category"}));
  EXPECT_EQ(elementWindow.focused, 1);
}

}  // namespace
}  // namespace kv
