// ctest: one entry per test
// Deletions of elements with component data: a leaf whose components name
// texts, a page, a picture and a sound of its own and a text and a picture
// other elements name too; a branch of three levels deleted leaf by leaf;
// and a folder deleted as an element, which keeps its child and loses its
// components. The files are copied at every write, rename and unlink as a
// kill there would leave them, and a few real kills. Each copy opens
// without a question, consistent, every registry counting exactly its
// users; every live element's components read back what they held before
// (the folder's may be gone as a whole), only the deleted ones may be gone,
// and no text of theirs is left behind without a user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "collection/component_data.h"
#include "collection/database.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "registries/html_members.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// What one component of an element is made of, for the seed.
struct TPart {
  uint8_t Type;
  std::string Text;  // a text, or the page of an HTML component
  int32_t Object = 0;  // the picture or the sound
};

class EraseCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    UnattendedRegistryAdd = true;  // unused pictures and sounds go without a question
    IRegistry& images = *S.Db.GetRegistry(rkImage);
    IRegistry& sounds = *S.Db.GetRegistry(rkSound);
    const auto object = [this](IRegistry& registry, const std::string& name) {
      const std::string file = seedFiles_ / (name + (registry.Kind() == rkImage ? ".png" : ".wav"));
      TTempFolder::Write(file, "the bytes of " + name);
      return registry.AddObjectFileNoUser(file, name);
    };
    const int32_t sharedPicture = object(images, "Shared picture"), ownPicture = object(images, "Leaf picture");
    const int32_t ownSound = object(sounds, "Leaf sound");
    ASSERT_GT(sharedPicture, 0);
    ASSERT_GT(ownPicture, 0);
    ASSERT_GT(ownSound, 0);

    const int32_t keep = Element(etTopic, 1, "Keep", {});
    const int32_t keeper = Element(etItem, keep, "Keeper 1", {{ctText, "Shared text"}, {ctImage, "", sharedPicture}});
    Element(etItem, keep, "Keeper 2", {{ctHTML, "<p>Keeper's <b>page</b></p>"}});
    Leaf = Element(etItem, 1, "Leaf",
                   {{ctText, "Shared text"},
                    {ctText, "Leaf text"},
                    {ctHTML, "<p>Leaf's <i>page</i></p>"},
                    {ctImage, "", ownPicture},
                    {ctImage, "", sharedPicture},
                    {ctSound, "Leaf sound caption", ownSound}});
    Branch = Element(etTopic, 1, "Branch", {{ctText, "Branch text"}});
    const int32_t child = Element(etTopic, Branch, "Child 1", {{ctText, "Child 1 text"}, {ctText, "Shared text"}});
    Deleted = {Leaf, Branch, child, Element(etItem, child, "Grandchild", {{ctText, "Grandchild text"}}),
               Element(etItem, Branch, "Child 2", {{ctHTML, "<p>Child 2's <b>page</b></p>"}, {ctImage, "", sharedPicture}})};
    Folder = Element(etTopic, 1, "Folder", {{ctText, "Folder text"}, {ctHTML, "<p>Folder's <u>page</u></p>"}});
    Element(etItem, Folder, "Kid", {{ctText, "Kid text"}});
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
    ASSERT_EQ(crash::OpeningFaults(S, seed_.Path().string()), "");
    std::string faults;
    Before = crash::LiveElementContents(S.Db, faults);
    S.Close();
    ASSERT_EQ(faults, "");
    for (const int32_t e : {Leaf, Folder, keeper}) ASSERT_FALSE(Before[e].Components.empty());
    // The pictures and the sound read back their files.
    ASSERT_NE(crash::Described(Before[Leaf]).find("the bytes of Leaf sound"), std::string::npos)
        << crash::Described(Before[Leaf]);
    ASSERT_NE(crash::Described(Before[keeper]).find("the bytes of Shared picture"), std::string::npos);
  }

  void TearDown() override { UnattendedRegistryAdd = false; }

  // A pending element with a title and the components, saved.
  int32_t Element(TElementType type, int32_t parent, const std::string& title, const std::vector<TPart>& parts) {
    const int32_t e = S.Db.AddNewElement(0, parent, type, lmLastChild);
    S.Db.PendingQueue->Add(e, false);
    S.Db.SetTitleText(e, title);
    if (parts.empty()) return e;
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    TComponentData data(&S.Db.View());
    data.LoadElement(e);
    data.ParentElement = e;
    for (const TPart& part : parts) {
      const int c = data.ComponentNo + 1;
      data.AddComponent(c, part.Type);
      if (!part.Text.empty()) {
        int32_t text = part.Type == ctHTML ? texts.AddHTMLMember(part.Text) : 0;
        if (text == 0 && !texts.FindMember(part.Text, text)) text = texts.AddMember(part.Text);
        data.SetComponentText(c, text, false);
      }
      if (part.Type == ctImage) data.SetImageMember(c, part.Object);
      if (part.Type == ctSound) data.SetSoundMember(c, part.Object);
      if (!part.Text.empty()) Texts.insert(part.Type == ctHTML ? PageMemberName(part.Text) : part.Text);
    }
    data.Save(e);
    return e;
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      UnattendedRegistryAdd = true;
      S.Db.DeleteElement(Leaf);
      S.Db.DeleteBranch(Branch);
      S.Db.DeleteElement(Folder);
      if (!S.Db.IsDeleted(Leaf) || !S.Db.IsDeleted(Branch) || S.Db.ReadItemInfo(Folder).ComponentPosition != -1)
        _exit(4);
    });
  }

  // What is wrong with the collection in the folder; empty when it is whole.
  // complete: the session ran to its end.
  std::string Check(const std::string& folder, bool complete) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    const std::map<int32_t, crash::TElementContents> now = crash::LiveElementContents(S.Db, faults);
    for (const auto& [e, was] : Before) {
      const auto found = now.find(e);
      const std::string name = "element #" + std::to_string(e) + " (" + was.Title + ")";
      const bool deletable = Deleted.contains(e);
      if (found == now.end()) {
        if (!deletable) faults += name + " is gone\n";
        continue;
      }
      // The folder loses its components as a whole, or not at all.
      const crash::TElementContents& is = found->second;
      const bool cleared = e == Folder && is.Components.empty() && is.Title == was.Title;
      if (!(is == was) && !cleared)
        faults += name + " holds \"" + crash::Described(is) + "\", where it held \"" + crash::Described(was) + "\"\n";
      if (complete && (deletable || (e == Folder && !cleared))) faults += name + " is as it was\n";
    }
    // The texts of the deleted components go with their last user.
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    for (const std::string& text : Texts) {
      int32_t member = 0;
      if (texts.FindMember(text, member) && texts.GetUseCount(member) == 0)
        faults += "the text \"" + text + "\" is left without a user\n";
    }
    S.Close();
    return faults;
  }

  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  int32_t Leaf = 0, Branch = 0, Folder = 0;
  std::set<int32_t> Deleted;  // the leaf and the branch
  std::set<std::string> Texts;  // every text the components name
  std::map<int32_t, crash::TElementContents> Before;
  TTempFolder seed_, work_, seedFiles_;
};

TEST_F(EraseCrash, AKillAtAnyWriteOfADeletionLosesNoComponentOfALiveElement) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 10);
  EXPECT_EQ(Check(Runs().Work, true), "");
  // Every pass is checked in the long run (KV_CRASH_ERASE_EVERY=1); the
  // short one samples them.
  const char* every = std::getenv("KV_CRASH_ERASE_EVERY");
  const int64_t step = every ? std::max(1, std::atoi(every)) : std::max<int64_t>(1, passes / 60);
  int inconsistent = 0, checked = 0, killed = 0;
  for (int64_t at = 1; at <= passes; ++at) {
    const std::string snapshot = crash::SnapshotOf(Runs(), at);
    if (at % step == 0 || at == passes) {
      ++checked;
      const std::string faults = Check(snapshot, false);
      if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "files at pass " << at << ":\n" << faults;
    }
    fs::remove_all(snapshot);
  }
  for (int64_t at = step / 2 + 1; at <= passes; at += 5 * step) {
    ++killed;
    Run(at, false);
    const std::string faults = Check(Runs().Work, false);
    if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "killed at pass " << at << ":\n" << faults;
  }
  std::printf("[ crash ] a leaf, a branch and a folder deleted: %lld passes, %d checked, %d real kills, %d "
              "inconsistent\n",
              static_cast<long long>(passes), checked, killed, inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
