// ctest: one entry per test
// Answers typed into the pages of two items in the element window and
// saved: one item's answer is a text it shares with another item (the typed
// page goes into a new member), the other's a plain text of its own (it
// becomes a page member); and an answer typed into the text component of a
// third item (a new member of the text). The files are copied at every write, rename and
// unlink as a kill there would leave them, and a few real kills. Each copy
// opens without a question or an error, consistent, every registry counting
// exactly its users; no text member names a page that is not there (it
// would be shown with an error at every showing), no text of the answers
// is left without a user, and each item's answer is the one it had or the
// one typed, and a run to its end keeps the typed ones. A page member whose
// page is gone (an older order of the writes named the page first) is made
// a plain text by the opening after a kill.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "collection/component_data.h"
#include "collection/database.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "element_window/el_wind.h"
#include "element_window/el_wind_fixture.h"
#include "element_window/el_wind_services.h"
#include "element_window/web.h"
#include "collection/session_journal.h"
#include "registries/html_members.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

constexpr const char* kShared = "A shared answer";
constexpr const char* kOwn = "An answer of its own";
constexpr const char* kPlain = "A plain answer";

// The text typed before the answer of an item, in bold.
std::string Typed(const std::string& answer) { return "Typed " + answer; }

class TypedAnswerCrash : public ::testing::Test {
 protected:
  // Two items that share an answer, and one with an answer of its own; each
  // answer an HTML component showing a plain text member. A third item's
  // answer is a text component.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    const int32_t shared = texts.AddMember(kShared), own = texts.AddMember(kOwn);
    Sharing = Item("Sharing", shared);
    Item("Sharing too", shared);
    Owning = Item("Owning", own);
    Plain = Item("Plain", texts.AddMember(kPlain), ctText);
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
  }

  int32_t Item(const std::string& question, int32_t answer, uint8_t type = ctHTML) {
    const int32_t e = S.AddPendingElement(etItem, 1);
    S.Db.SetTitleText(e, question);
    TComponentData data(&S.Db.View());
    data.ParentElement = e;
    data.ResetElementParameters(true);
    data.AddComponent(1, ctText);
    data.SetComponentText(1, S.Db.GetRegistry(rkText)->AddMember(question), false);
    data.AddComponent(2, type);
    data.SetComponentText(2, answer, false);
    data.Modified = true;
    data.Save(e);
    return e;
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }

  // The element window types into each answer and saves it, as leaving
  // the element does.
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      testing::TFakeView view;
      TElWind window(view, S.Db);
      TElWindServices services(window);
      for (const int32_t e : {Sharing, Owning}) {
        window.GoToElement(e);
        auto* viewer = dynamic_cast<testing::TFakeViewer*>(window.Viewers[2].get());
        auto* web = viewer ? dynamic_cast<TWeb*>(viewer->Document.get()) : nullptr;
        if (!web) _exit(4);
        window.SetComponentState(2, emEditing);
        web->SetSelection(0, 0);
        web->InsertText("Typed ");
        web->SelectAll();
        web->ToggleBold();
        window.SetComponentState(2, emPresentation);
        window.SaveComponents();
      }
      window.GoToElement(Plain);
      window.SetComponentState(2, emEditing);
      auto* frame = dynamic_cast<testing::TFakeFrame*>(window.Editors[2].get());
      if (!frame) _exit(4);
      frame->TypeIn(Typed(kPlain));
      window.SetComponentState(2, emPresentation);
      window.SaveComponents();
      window.GoToElement(1);
    });
  }

  // What the collection in the folder shows; empty when it is whole.
  std::string Check(const std::string& folder, bool complete) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    for (int32_t p = 1; p <= texts.CountMemberRecords(); ++p) {
      int32_t at = p;
      if (texts.IsMemberDeleted(p) || texts.GetMemberFormat(at) != 2) continue;
      std::string file;
      TMemberFileStatus status = mfsNone;
      texts.FindMemberFile(at, 0, file, false, status);
      if (status != mfsPresent) faults += "text member #" + std::to_string(p) + " names a page that is not there\n";
    }
    for (const std::string& text :
         {std::string(kShared), std::string(kOwn), std::string(kPlain), Typed(kShared), Typed(kOwn), Typed(kPlain)})
      if (int32_t member = 0; texts.FindMember(text, member) && texts.GetUseCount(member) == 0)
        faults += "the text \"" + text + "\" is left without a user\n";
    for (const auto& [e, was] : {std::pair{Sharing, kShared}, std::pair{Owning, kOwn}, std::pair{Plain, kPlain}}) {
      TComponentData data(&S.Db.View());
      data.LoadElement(e);
      const std::string answer = data.ComponentNo >= 2 ? data.GetRegisteredName(2, true) : "";
      if (answer != was && answer != Typed(was))
        faults += "the answer of #" + std::to_string(e) + " is \"" + answer + "\"\n";
      if (complete && answer != Typed(was)) faults += "the typed answer of #" + std::to_string(e) + " is lost\n";
    }
    S.Close();
    return faults;
  }

  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  int32_t Sharing = 0, Owning = 0, Plain = 0;
  TTempFolder seed_, work_;
};

TEST_F(TypedAnswerCrash, AKillWhileATypedAnswerIsSavedLeavesNoPageMissingAndNoTextUnused) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 10);
  EXPECT_EQ(Check(Runs().Work, true), "");
  const int inconsistent = crash::CheckEveryPassAndKills(
      Runs(), passes, 9, [this](const std::string& folder) { return Check(folder, false); },
      [this](int64_t at) { Run(at, false); });
  std::printf("[ crash ] typed answers saved: %lld passes, %d inconsistent\n", static_cast<long long>(passes),
              inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

// The answer of its own made a page, noted as a save notes it, and its page
// removed: the files as a kill then leaves them open with the journal and
// without it, and either opening makes the member a plain text again.
TEST_F(TypedAnswerCrash, TheOpeningMakesAPageMemberWithoutItsPageAPlainText) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(S.Open());
  auto& texts = dynamic_cast<TTextRegistry&>(*S.Db.GetRegistry(rkText));
  int32_t own = 0;
  ASSERT_TRUE(texts.FindMember(kOwn, own));
  SaveHTMLText(texts, std::string("<p><b>") + kOwn + "</b></p>", own);
  int32_t at = own;
  ASSERT_EQ(texts.GetMemberFormat(at), 2);
  std::string page;
  TMemberFileStatus status = mfsNone;
  texts.FindMemberFile(at, 0, page, false, status);
  ASSERT_EQ(status, mfsPresent);
  NoteMemberUse(&S.Db.View(), Owning, {static_cast<uint8_t>(rkText), own});
  fs::remove(page);
  const fs::path cut = work_ / "cut", whole = work_ / "whole";
  fs::create_directories(cut);
  fs::create_directories(whole);
  crash::CopyCollectionFiles(S.Folder.Path(), cut);
  crash::CopyCollectionFiles(S.Folder.Path(), whole);
  fs::remove(whole / "scratch" / "info" / "session.jnl");
  S.Close();
  for (const fs::path& folder : {cut, whole}) {
    S.KnoPath = (folder / "scratch.Kno").string();
    ASSERT_TRUE(S.Open()) << folder;
    IRegistry& opened = *S.Db.GetRegistry(rkText);
    int32_t p = own;
    EXPECT_EQ(opened.GetMemberFormat(p), 0) << folder;
    EXPECT_NE(TTempFolder::Read(S.Db.CollectionFile("reports\\Recovery.txt"))
                  .find("Text members whose page file was missing, made plain texts: 1"),
              std::string::npos)
        << folder;
    std::string name;
    p = own;
    opened.GetMemberName(p, name);
    EXPECT_EQ(name, kOwn);
    S.Close();
  }
}

}  // namespace
}  // namespace kv
