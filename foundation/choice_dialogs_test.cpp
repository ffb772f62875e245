/*
 * Runs the choice dialogs against fake message boxes and checks both what they send and what they
 * return. TScriptedMessageBox is given its answers beforehand and keeps the requests and errors
 * for inspection. TPlaceBox, put in with a TSeamGuard, records ChoiceX and ChoiceY at the moment
 * of the call and then moves them as a closing dialog would.
 */
#include "foundation/choice_dialogs.h"

#include <gtest/gtest.h>

#include "foundation/shell_services.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::TScriptedMessageBox;

TEST(ChoiceDialogs, SelectChecksHandsLettersAndCaptionsOverAndKeepsTheLettersOrder) {
  TScriptedMessageBox box;
  box.Choose("ABc");
  EXPECT_EQ(SelectChecks("Select termination options:", "aBc", {"One", "Two", "Three"}), "ABc");
  ASSERT_EQ(box.Choices().size(), 1u);
  const TChoiceRequest& r = box.Choices()[0];
  EXPECT_EQ(r.Kind, TChoiceKind::Checks);
  EXPECT_EQ(r.Message, "Select termination options:");
  // The case must survive the trip, as it carries the starting check marks.
  EXPECT_EQ(r.Keys, (std::vector<std::string>{"a", "B", "c"}));
  EXPECT_EQ(r.Captions, (std::vector<std::string>{"One", "Two", "Three"}));

  box.Choose("");  // cancelled
  EXPECT_EQ(SelectChecks("Again", "aBc", {"One", "Two", "Three"}), "");
}

TEST(ChoiceDialogs, WrongParametersAreReportedWithoutADialog) {
  TScriptedMessageBox box;
  EXPECT_EQ(SelectChecks("Select", "ab", {"One", "Two", "Three"}), "");
  EXPECT_EQ(SelectChoice("Choose", {"A", "B"}, {"One"}), "");
  // Both errors are kept in call order, one for each direction of mismatch: too few letters, then
  // too few captions.
  EXPECT_EQ(box.Errors(), (std::vector<std::string>{"Wrong selection parameters:\r\nab", "Wrong choices parameters"}));
  EXPECT_TRUE(box.Choices().empty());
}

// Notes where the dialog was to open.
class TPlaceBox final : public IMessageBox {
 public:
  TModalResult Show(const TMsgRequest&) override { return mrNone; }
  TModalResult Confirm(const std::string&, unsigned) override { return mrCancel; }
  void PlainMessage(const std::string&) override {}
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  std::string SelectChoices(const TChoiceRequest& r) override {
    // Read before the globals change below, so x and y hold the place in force when the dialog
    // opened.
    x = ChoiceX;
    y = ChoiceY;
    ChoiceX = 300;  // as a dialog closed somewhere else
    ChoiceY = 200;
    return r.Keys.empty() ? "" : r.Keys[0];
  }
  // -1 is neither of the places the test expects, so a call that never reached the box would fail.
  int x = -1, y = -1;
};

TEST(ChoiceDialogs, AtDefaultOpensCentredAndKeepsTheRememberedPlace) {
  TPlaceBox box;
  // Declared after the box, so it is destroyed while the box still exists.
  TSeamGuard<IMessageBox> guard(MessageBoxSeam, &box);
  ChoiceX = 40;
  ChoiceY = 50;
  EXPECT_EQ(SelectChoiceAtDefault("Choose", {"X", "Y"}, {"Ex", "Why"}), "X");
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.y, 0);
  EXPECT_EQ(ChoiceX, 40);
  EXPECT_EQ(ChoiceY, 50);
  SelectChecksAtDefault("Select", "A", {"Ay"});
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(ChoiceX, 40);
  // With no TDefaultPlace around it, this call leaves the box's own 300 and 200 behind.
  SelectChoice("Choose", {"X"}, {"Ex"});
  EXPECT_EQ(box.x, 40) << "the ordinary call opens at the remembered place";
  EXPECT_EQ(ChoiceX, 300);
  // The place is global and would otherwise leak into later tests.
  ChoiceX = ChoiceY = 0;
}

TEST(ChoiceDialogs, AskImposeTemplateTellsCancelApart) {
  struct {
    const char* Answer;
    TTemplateRemoval Result;
  } cases[] = {
      {"I", TTemplateRemoval::Impose},
      {"D", TTemplateRemoval::Detach},
      {"", TTemplateRemoval::Cancel},
  };
  // A fresh box per case makes Choices()[0] that case's own request.
  for (const auto& c : cases) {
    TScriptedMessageBox box;
    box.Choose(c.Answer, "How to eliminate the template?");
    EXPECT_EQ(AskImposeTemplate(), c.Result) << c.Answer;
    EXPECT_EQ(box.Choices()[0].Keys, (std::vector<std::string>{"I", "D"}));
  }
}

}  // namespace
}  // namespace kv
