// The registry window's "Apply filter": the filter file is chosen, every
// member of the list is filtered once, and the change is reported.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <filesystem>

#include "exchange/registry_text_exchange.h"
#include "foundation/document_text.h"
#include "foundation/element_window_services.h"
#include "foundation/file_selection.h"
#include "platform/paths.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "registries/ui/registry_form.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs the filter command on the registry window of a scratch collection, with scripted file
// dialogs in place of real ones. A test adds members, sets the answer of the file browser and
// calls ApplyFilter, which opens the window and triggers its action. The outcome is read from the
// window's own list through Names, and from the recorded message boxes and opened files. The
// browser's answer has to be set before ApplyFilter, as the command asks for it while it runs.
class ReplaceFilterRegistry : public ::testing::Test {
 protected:
  ReplaceFilterRegistry() : s_(0, &factory_) {}
  void SetUp() override {
    InstallRegistryExchange();
    ASSERT_TRUE(s_.Open());
    texts_ = dynamic_cast<TTextRegistry*>(s_.Db.Registries.TextRegistry.get());
    ASSERT_NE(texts_, nullptr);
  }
  // Closes the windows and sends their deferred deletes while the collection they show still
  // exists; the members are destroyed only after this.
  void TearDown() override {
    CloseRegistryWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Positions in the window's list count from 1. The window must be open already, so this is
  // called after ApplyFilter.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    TRegistryForm* f = RegistryWindow(rkText);
    for (int32_t i = 1; i <= f->Engine().Count(); ++i) names.push_back(f->Engine().TitleAt(i));
    return names;
  }
  void ApplyFilter() {
    ASSERT_TRUE(OpenRegistryWindow(rkText, nullptr));
    TRegistryForm* f = RegistryWindow(rkText);
    QAction* a = f->Action(TRegistryCommand::ApplyFilter);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    QApplication::processEvents();
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_;
  testing::TScriptedFileDialogs files_;
  testing::TRecordingDesktop desktop_;
  TTextRegistry* texts_ = nullptr;
  TNoElementWindow element_;
  TSeamGuard<IElementWindowServices> elementGuard_{ElementWindowSeam, &element_};
};

// The filter doubles an "a" and removes what stands between the delimiters. "a cat" becomes "aa
// cat", "dog (old)" loses its bracket and the space before it, and "zebra" becomes "zebraa", so
// all three members count as modified.
TEST_F(ReplaceFilterRegistry, EachMemberIsFilteredOnceAndTheChangesAreReported) {
  for (const char* name : {"a cat", "dog (old)", "zebra"}) texts_->AddMember(name);
  const fs::path filter = ProgramFolder() / "filters" / "grow.flt";
  // "a" -> "aa" would never end if a renamed member were met again.
  TTempFolder::Write(filter, "[REPLACE]\na aa\n[DELIMITERS]\n( )\n");
  files_.Accept(filter.string());
  ApplyFilter();
  ASSERT_EQ(files_.Requests().size(), 1u);
  EXPECT_EQ(s_.Db.Settings.ReplaceFilterPath, filter.string());
  EXPECT_EQ(Names(), (std::vector<std::string>{"aa cat", "dog", "zebraa"}));
  ASSERT_FALSE(s_.Box.Informations().empty());
  EXPECT_EQ(s_.Box.Informations().back(), "3 registry members have been modified");
  ASSERT_EQ(desktop_.Opened.size(), 1u) << "the report is shown";
  EXPECT_EQ(fs::path(desktop_.Opened[0]).filename(), "ApplyFilterReport.txt");
  const std::string report = ReadFileToString(desktop_.Opened[0]);
  EXPECT_NE(report.find("Replacing: dog (old)\r\n   with: dog"), std::string::npos) << report;
}

// Cancelling the browser must leave the member as it was and show no message, not even one of zero
// changes.
TEST_F(ReplaceFilterRegistry, NoFilterChosenChangesNothing) {
  texts_->AddMember("a cat");
  files_.CancelBrowser();
  ApplyFilter();
  EXPECT_EQ(Names(), std::vector<std::string>{"a cat"});
  EXPECT_TRUE(s_.Box.Informations().empty());
}

}  // namespace
}  // namespace kv
