// Internal hyperlinks: the messages a clicked link posts, the files of
// imports mapped to their new slots, and the opening of linked files, where
// nothing runs without the user's consent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "collection/database.h"
#include "collection/filespace_slots.h"
#include "collection/internal_links.h"
#include "foundation/message_box.h"
#include "foundation/shell_open.h"
#include "testing/scratch_collection.h"
#include "testing/recording_desktop.h"
#include "testing/scripted_dialogs.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TPostedMessage;

class InternalLinks : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s.Open()); }
  std::vector<std::tuple<TUserMessage, int64_t, int64_t>> Posted() {
    std::vector<std::tuple<TUserMessage, int64_t, int64_t>> v;
    for (const TPostedMessage& m : bus.Posted()) {
      EXPECT_EQ(m.Target, TWindowId::ElementWindow);
      v.emplace_back(m.Message, m.WParam, m.LParam);
    }
    bus.Clear();
    return v;
  }
  fs::path At(const std::string& relative) { return fs::path(s.Db.CollectionPath) / relative; }
  testing::TScratchCollection s;
  testing::TRecordingMessageBus bus;
  testing::TRecordingDesktop desktop;
};

TEST_F(InternalLinks, AClickedLinkPostsTheMessageOfEachKey) {
  const int32_t e = s.AddElement(etTopic, 1, "Photosynthesis");
  using P = std::vector<std::tuple<TUserMessage, int64_t, int64_t>>;
  EXPECT_TRUE(HandleInternalHyperlink("KelvandorElementNo=(12)"));
  EXPECT_EQ(Posted(), (P{{UM_GoToElement, 0, 12}}));
  EXPECT_TRUE(HandleInternalHyperlink("x KelvandorElementTitle=(Photosynthesis) y"));
  EXPECT_EQ(Posted(), (P{{UM_GoToElement, 0, e}}));
  EXPECT_TRUE(HandleInternalHyperlink("KelvandorElementTitle=(Nothing of the kind)"));
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(HandleInternalHyperlink("KelvandorRegistryMember=(5,Image)"));
  EXPECT_EQ(Posted(), (P{{UM_OpenRegistryLink, rkImage, 5}}));
  EXPECT_TRUE(HandleInternalHyperlink("kelvandorslotfile=(311)"));
  EXPECT_EQ(Posted(), (P{{UM_OpenSlotFile, 0, 311}}));
  // Every key acts; a value that is not a number ends the handling silently.
  EXPECT_TRUE(HandleInternalHyperlink("KelvandorElementNo=(3) KelvandorSlotFile=(4)"));
  EXPECT_EQ(Posted(), (P{{UM_GoToElement, 0, 3}, {UM_OpenSlotFile, 0, 4}}));
  EXPECT_TRUE(HandleInternalHyperlink("KelvandorElementNo=(three) KelvandorSlotFile=(4)"));
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(HandleInternalHyperlink("KelvandorRegistryMember=(x,image) KelvandorSlotFile=(4)"));
  EXPECT_TRUE(Posted().empty());
  EXPECT_FALSE(HandleInternalHyperlink("https://example.org/"));
  EXPECT_TRUE(s.Box.Shown().empty());
}

TEST_F(InternalLinks, ImportedFilesMapTheirOldSlotsToTheNewOnes) {
  TImportTables tables;
  auto& texts = s.Registries.Members(rkText);
  const int32_t html = s.Db.Registries.TextRegistry->AddMember("page"), plain = s.Db.Registries.TextRegistry->AddMember("plain");
  texts[html - 1].Slot = 40;
  const std::string linked = s.Folder / "import/17.htm", unlinked = s.Folder / "import/18.htm";
  TTempFolder::Write(linked, R"x(<A HREF="KelvandorElementNo=(2)">2</a>)x");
  TTempFolder::Write(unlinked, "<p>no links</p>");
  MapImportedSlot(rkText, html, linked);
  MapImportedSlot(rkText, html, linked);
  MapImportedSlot(rkText, html, unlinked);
  MapImportedSlot(rkText, plain, s.Folder / "import/19.htm");  // no slot
  MapImportedSlot(rkText, html, s.Folder / "import/page.htm");   // no number
  MapImportedSlot(rkText, html, s.Folder / "import/2000000000.htm");  // a huge number is only a key
  EXPECT_EQ(ImportSlotMap, (std::unordered_map<int32_t, int32_t>{{17, 40}, {18, 40}, {2000000000, 40}}));
  EXPECT_EQ(ImportHtmlSlots, std::vector<int32_t>{40}) << "queued once";
  EXPECT_TRUE(FileHasInternalLinks(linked));
  EXPECT_FALSE(FileHasInternalLinks(unlinked));
}

// A link opens documents only: whatever the user would answer, a program or
// a script named by a link never runs.
TEST_F(InternalLinks, DocumentsOpenAndProgramsAndScriptsNeverRun) {
  const std::string picture = At("elements/5.jpg").string(), tool = At("elements/6.sh").string(),
                    script = At("elements/7.scr").string(), loose = At("elements/8").string();
  for (const std::string& f : {picture, tool, script}) TTempFolder::Write(f, "x");
  TTempFolder::Write(loose + ".dat", "x");
  ::chmod((loose + ".dat").c_str(), 0755);
  EXPECT_EQ(ClassifyLinkedFile(picture), TLinkedFile::Document);
  EXPECT_EQ(ClassifyLinkedFile(tool), TLinkedFile::Program);
  EXPECT_EQ(ClassifyLinkedFile(script), TLinkedFile::Script);
  EXPECT_EQ(ClassifyLinkedFile(loose + ".dat"), TLinkedFile::Program) << "an executable file";

  EXPECT_EQ(OpenSlotFile(s.Db, 5), TLinkOpening::Opened);
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{picture});
  const std::string program = At("elements/11").string();
  TTempFolder::Write(program, "#!/bin/sh\n");
  ::chmod(program.c_str(), 0755);
  for (const std::string& f : {tool, script, loose + ".dat", program}) {
    EXPECT_EQ(OpenLinkedFile(f), TLinkOpening::Refused) << f;
    EXPECT_EQ(s.Box.Errors().back(), "Cannot open a program or script from a link\r\n" + f);
  }
  EXPECT_EQ(OpenSlotFile(s.Db, 6), TLinkOpening::Refused);
  EXPECT_EQ(OpenSlotFile(s.Db, 7), TLinkOpening::Refused);
  EXPECT_EQ(desktop.Opened.size(), 1u);
  EXPECT_TRUE(desktop.Started.empty());

  // A link file in a slot is followed for reading only, and to a document only.
  const std::string link = At("elements/9.lnk").string();
  TTempFolder::Write(link, picture + "\r\nignored");
  EXPECT_EQ(OpenSlotFile(s.Db, 9), TLinkOpening::Opened);
  EXPECT_EQ(desktop.Opened.back(), picture);
  EXPECT_EQ(TTempFolder::Read(link), picture + "\r\nignored");
  TTempFolder::Write(link, program + "\r\n");
  EXPECT_EQ(OpenSlotFile(s.Db, 9), TLinkOpening::Refused);

  EXPECT_EQ(OpenSlotFile(s.Db, 10), TLinkOpening::Failed);
  EXPECT_EQ(s.Box.Errors().back(), "Cannot find the file of filespace slot #10");
  EXPECT_EQ(s.Box.PendingAnswers(), 0u);
  EXPECT_TRUE(desktop.Started.empty());
}

// A registry whose members' files lie where a test puts them.
class TFileRegistry final : public testing::TMemoryRegistry {
 public:
  using TMemoryRegistry::TMemoryRegistry;
  std::string File;
  TMemberFileStatus Status = mfsPresent;
  void GetMemberFile(int32_t&, int, std::string& fileName, bool, TMemberFileStatus& status) override {
    fileName = File;
    status = Status;
  }
};

TEST_F(InternalLinks, RegistryLinksOpenTheMembersFile) {
  std::vector<testing::TMemoryRegistry::TMember> store{{"program", {}}};
  auto programs = std::make_unique<TFileRegistry>(rkProgram, s.Db.CollectionPath, "program", store);
  TFileRegistry& registry = *programs;
  s.Db.Registries.ProgramRegistry = std::move(programs);
  registry.File = At("elements/3.exe").string();
  TTempFolder::Write(registry.File, "MZ");
  EXPECT_EQ(OpenRegistryLink(s.Db, rkProgram, 1), TLinkOpening::Refused);
  EXPECT_TRUE(desktop.Opened.empty());
  registry.Status = mfsNone;
  EXPECT_EQ(OpenRegistryLink(s.Db, rkProgram, 1), TLinkOpening::ShowMember);
  registry.Status = mfsMissing;
  EXPECT_EQ(OpenRegistryLink(s.Db, rkProgram, 1), TLinkOpening::Failed);
  EXPECT_EQ(s.Box.Errors().back(), "Cannot find the file of program #1: \"program\"");
}

}  // namespace
}  // namespace kv
