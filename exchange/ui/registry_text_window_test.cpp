// Registry texts and translations through the registry window's "Export as
// text" and "Import text", and the translations read back: "???" stays
// untranslated, texts that look like record lines come back whole, and an
// edited text replaces its member.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <filesystem>
#include <sstream>

#include "exchange/registry_text_exchange.h"
#include "exchange/registry_text_import.h"
#include "foundation/document_text.h"
#include "foundation/element_window_services.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "registries/translation_registry.h"
#include "registries/ui/registry_form.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class TPickingShell final : public TNoShell {
 public:
  std::string Picked, Named;
  std::string PickTextFileIn(const std::string&) override { return Picked; }
  void AskTextFileName(const std::string&, const std::string&, std::string& fileName) override { fileName = Named; }
};

class RegistryTextWindow : public ::testing::Test {
 protected:
  RegistryTextWindow() : s_(0, &factory_) {}
  void SetUp() override {
    InstallRegistryExchange();
    ASSERT_TRUE(s_.Open());
    s_.Db.Settings.TranslationLanguage = "German";
    s_.Db.CreateTranslationRegistry();
    ASSERT_NE(s_.Db.Registries.TranslationRegistry, nullptr);
    texts_ = s_.Db.GetRegistry(rkText);
  }
  // The windows must be gone before the fixture's collection is destroyed. processEvents does not
  // carry out deferred deletes outside an event loop, so these are sent explicitly.
  void TearDown() override {
    CloseRegistryWindows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A failed assertion here returns from Run only; the test goes on and fails again at its own
  // checks.
  void Run(TRegistryCommand command) {
    ASSERT_TRUE(OpenRegistryWindow(rkText, nullptr));
    QAction* a = RegistryWindow(rkText)->Action(command);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    QApplication::processEvents();
  }
  std::string Name(int32_t position) {
    std::string name;
    texts_->GetMemberName(position, name);
    return name;
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_;
  TPickingShell shell_;
  TSeamGuard<IShellServices> shellGuard_{ShellSeam, &shell_};
  testing::TRecordingDesktop desktop_;
  TNoElementWindow element_;
  TSeamGuard<IElementWindowServices> elementGuard_{ElementWindowSeam, &element_};
  IRegistry* texts_ = nullptr;
};

// Five members cover the outcomes: "house" gets a changed translation, "cat" has none, and three
// texts contain stars or "(Pos=" like the record lines of the file. The last three would be cut
// short or matched to a wrong member if the reader took their content for record lines.
TEST_F(RegistryTextWindow, TranslationsGoOutAndComeBackMerged) {
  const int32_t house = ReplaceTranslation(*texts_, 0, "house", "Haus");
  const int32_t cat = texts_->AddMember("cat");
  const int32_t header = ReplaceTranslation(*texts_, 0, "***** #1 Text (Pos=9)", "Kopf");
  const int32_t stars = ReplaceTranslation(*texts_, 0, "two\r\nten ********** stars", "zehn");
  const int32_t inner = ReplaceTranslation(*texts_, 0, "a*****b #2 Text (Pos=4)", "innen");
  shell_.Named = (s_.Folder.Path() / "texts.txt").string();
  s_.Box.Answer(mrYes, "Add translations?");
  Run(TRegistryCommand::ExportAsText);
  ASSERT_EQ(desktop_.Opened, std::vector<std::string>{shell_.Named});
  std::string file = ReadFileToString(shell_.Named);
  EXPECT_NE(file.find(" Transl (Pos=" + std::to_string(cat) + ")\r\n???\r\n"), std::string::npos) << file;
  // The translator adds an alternative.
  const size_t haus = file.find("\r\nHaus\r\n");
  ASSERT_NE(haus, std::string::npos) << file;
  // The 8 characters replaced are "Haus" and the line break of two characters on each side of it.
  // Searching with the breaks keeps the match to a whole line.
  file.replace(haus, 8, "\r\nHaus / Heim\r\n");
  std::istringstream in(file);
  TProgressBox box;
  const TRegistryTextCounts n = ImportTranslations(s_.Db, in, box);
  box.Finish();
  // The counts add up to the five members: "house" merged, "cat" untranslated, and the three odd
  // texts unchanged.
  EXPECT_EQ(n.Merged, 1);
  EXPECT_EQ(n.Untranslated, 1) << "\"???\" stays untranslated";
  EXPECT_EQ(n.Unchanged, 3) << "the texts that look like record lines are found again";
  EXPECT_EQ(n.NotFound, 0);
  EXPECT_EQ(GetTranslation(house), "Haus / Heim");
  EXPECT_EQ(GetTranslation(cat), "???");
  EXPECT_EQ(GetTranslation(header), "Kopf");
  EXPECT_EQ(GetTranslation(stars), "zehn");
  EXPECT_EQ(GetTranslation(inner), "innen");
  EXPECT_TRUE(s_.Box.Errors().empty()) << testing::JoinedLines(s_.Box.Errors());
}

// The file holds one edited record, one left as it was and one for a deleted member. Only the
// first may change the registry, and the deleted member must not come back.
TEST_F(RegistryTextWindow, ImportTextReplacesEditedMembersOnly) {
  const int32_t one = texts_->AddMember("first text");
  const int32_t two = texts_->AddMember("second text");
  const int32_t gone = texts_->AddMember("deleted text");
  dynamic_cast<TRegistry&>(*texts_).DeleteMember(gone, false);
  shell_.Picked = (s_.Folder.Path() / "edited.txt").string();
  // Builds one record: the head line with number and position, the text, then a closing line of 21
  // stars and an empty line.
  const auto record = [](int n, int32_t p, const std::string& text) {
    return "***** #" + std::to_string(n) + " Text (Pos=" + std::to_string(p) + ")\r\n" + text + "\r\n" +
           std::string(21, '*') + "\r\n\r\n";
  };
  TTempFolder::Write(shell_.Picked, record(1, one, "first text, edited") + record(2, two, "second text") +
                                        record(3, gone, "never back"));
  Run(TRegistryCommand::ImportText);
  EXPECT_EQ(Name(one), "first text, edited");
  EXPECT_EQ(Name(two), "second text");
  EXPECT_TRUE(texts_->IsMemberDeleted(gone));
  ASSERT_EQ(desktop_.Opened.size(), 1u) << "the report is shown";
  const std::string report = ReadFileToString(desktop_.Opened[0]);
  // The record of the deleted member is not counted, so two texts are imported. Only one of them
  // differs from its member and counts as replaced.
  EXPECT_NE(report.find("Imported texts: 2\r\n   Replaced texts:1"), std::string::npos) << report;
}

// An alternative is dropped when it is contained in another one: "car" goes because "car park"
// holds it, and "hound" is kept once. Empty alternatives and outer spaces go too. "a b" stays
// beside "xa / by", being part of neither "xa" nor "by".
TEST(TranslationMerge, AlternativesAreJoinedOnce) {
  const struct {
    const char *Old, *New, *Merged;
  } cases[] = {
      {"dog / hound", "hound / cur", "dog / hound / cur"},
      {"car", "car park", "car park"},
      {"  a /", "/ b  ", "a / b"},
      // Parts of a kept or of a later alternative go, not those that only
      // span two of them.
      {"ab / b", "a", "ab"},
      {"x / xy", "y / yx", "xy / yx"},
      {"a b", "xa / by", "a b / xa / by"},
  };
  for (const auto& c : cases) EXPECT_EQ(MergeTranslationTexts("text", c.Old, c.New), c.Merged) << c.Old;
}

}  // namespace
}  // namespace kv
