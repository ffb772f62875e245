// The Repair Options dialog driven as a person would: its presets by mode
// and collection, the registry box that governs the translation box,
// "&Detailed", OK and Cancel.
#include "collection/ui/repair_options_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "testing/scratch_collection.h"

namespace kv {
namespace {

using B = TRepairBox;

// The boxes as a person sees them: checked (x), unchecked (.), disabled
// and unchecked (-), in the order of the form.
std::string Shown(const TRecoveryDialog& d) {
  std::string out;
  for (const TRepairBoxRow& row : RepairBoxRows) {
    const QCheckBox* box = d.Box(row.Box);
    out += !box->isEnabled() && !box->isChecked() ? '-' : box->isChecked() ? 'x' : '.';
  }
  return out;
}

void Click(QAbstractButton* button) {
  ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST(RepairOptionsDialog, PresetsByModeAndCollection) {
  // Order: basic, registries, tasklists, filespace, lexicon, translation,
  // rep. history, backup.
  struct TCase {
    int Mode;
    bool Translation, Older;
    const char* Boxes;
    bool Cancel;
  } cases[] = {
      {0, false, false, "x....-..", true},
      {1, true, true, "xx..xxx.", false},
      {1, false, false, "xx..x-x.", true},
      {0, true, false, "x.......", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + (c.Translation ? " translation" : "") + (c.Older ? " older" : ""));
    RepairOptions.VerifyFilespace = RepairOptions.VerifyTasklists = true;  // from an earlier run
    TRepairOptionsForm form(c.Mode, {c.Translation, c.Older});
    TRecoveryDialog dialog(form);
    EXPECT_EQ(Shown(dialog), c.Boxes);
    EXPECT_EQ(dialog.CancelBtn->isEnabled(), c.Cancel);
    EXPECT_EQ(dialog.windowTitle(), "Repair Options");
    EXPECT_EQ(dialog.Box(B::BasicCheckup)->text(), "&Basic checkup");
    EXPECT_EQ(dialog.Box(B::RebuildRegistries)->toolTip(),
              "Rebuild registries and compare them with the old registries (long lasting!)");
  }
  RepairOptions = {};
}

TEST(RepairOptionsDialog, RegistryBoxGovernsTheTranslationBoxAndDetailedLeavesTheLexicon) {
  TRepairOptionsForm form(1, {true, false});
  TRecoveryDialog dialog(form);
  dialog.show();
  ASSERT_EQ(Shown(dialog), "xx..xxx.");
  Click(dialog.Box(B::RebuildRegistries));  // off: translation unchecked and disabled
  EXPECT_EQ(Shown(dialog), "x...x-x.");
  Click(dialog.Box(B::RebuildRegistries));  // on again: enabled, still unchecked
  EXPECT_EQ(Shown(dialog), "xx..x.x.");
  EXPECT_TRUE(dialog.Box(B::VerifyTranslation)->isEnabled());
  Click(dialog.Box(B::RebuildLexicon));
  Click(dialog.CheckAll);
  EXPECT_EQ(Shown(dialog), "xxxx..x.") << "Detailed leaves the lexicon box as it was";
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) dialog.grab().save(QString(folder) + "/repair_options.png");
  Click(dialog.OKBtn);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(RepairOptions.BasicCheckup && RepairOptions.RebuildRegistries && RepairOptions.VerifyTasklists &&
              RepairOptions.VerifyFilespace && RepairOptions.VerifyRepHistory);
  EXPECT_FALSE(RepairOptions.RebuildLexicon || RepairOptions.VerifyTranslation || RepairOptions.MakeBackup);
  RepairOptions = {};
}

TEST(RepairOptionsDialog, CancelKeepsThePresetsAndIsRefusedWhileTheCollectionIsOlder) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  TQtRepairOptionsDialog qt;
  TSeamGuard<IRepairOptionsDialog> installed(RepairOptionsDialogSeam, &qt);
  // A person presses Esc, then (when Esc is refused) OK.
  auto answer = [](bool escapeCloses) {
    QTimer::singleShot(0, [escapeCloses] {
      auto* dialog = qobject_cast<TRecoveryDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->Box(B::VerifyFilespace)->click();
      QTest::keyClick(dialog, Qt::Key_Escape);
      if (!escapeCloses) {
        EXPECT_TRUE(dialog->isVisible());
        dialog->OKBtn->click();
      }
    });
  };
  answer(true);
  EXPECT_FALSE(ShowRepairOptions(0));
  EXPECT_TRUE(RepairOptions.BasicCheckup);
  EXPECT_FALSE(RepairOptions.VerifyFilespace) << "Cancel leaves the options as preset";

  s.Db.OlderStructure = true;
  answer(false);
  EXPECT_TRUE(ShowRepairOptions(1));
  EXPECT_TRUE(RepairOptions.VerifyFilespace && RepairOptions.RebuildRegistries && RepairOptions.RebuildLexicon);
  s.Db.OlderStructure = false;
  RepairOptions = {};
}

}  // namespace
}  // namespace kv
