// Damage where the record files begin or end is reported by the opening,
// once, with the offer of the repair; a sound collection opens in silence.
#include "collection/opening_record_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "collection/contents_record.h"
#include "collection/opening_checks.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/text_components.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

// Writes the bytes at the offset of the collection's file.
void Patch(const fs::path& file, int64_t offset, const void* bytes, size_t size) {
  // Opening for both reading and writing keeps the rest of the file; output alone would empty it.
  // It also doesn't create a missing file: the stream then fails and the write does nothing, so a
  // case whose file may be absent has to make it first.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  f.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}
// The index counts from zero while elements are numbered from one, so the record of element e is
// read at e - 1. R must be a plain structure laid out as in the file, since its bytes are copied
// directly.
template <class R>
R ReadRecord(const fs::path& file, int64_t index) {
  // Starts zeroed, so a read at or past the end of the file gives zeros and not leftover memory.
  R r{};
  std::ifstream f(file, std::ios::binary);
  f.seekg(index * int64_t{sizeof(R)});
  f.read(reinterpret_cast<char*>(&r), sizeof r);
  return r;
}
template <class R>
void WriteRecord(const fs::path& file, int64_t index, const R& r) {
  Patch(file, index * int64_t{sizeof(R)}, &r, sizeof r);
}
// Counts whole records: the division drops a partial one at the end. The last record is therefore
// at the result minus one, and an empty file would give -1.
int64_t Records(const fs::path& file, size_t size) { return static_cast<int64_t>(fs::file_size(file) / size); }

class OpeningRecordChecks : public ::testing::Test {
 public:
  // Builds the sound collection each test starts from: a topic under element 1, four memorized and
  // graded items in it, then three pending items. The commented item is added last, so the cases
  // that alter the last element record work on a pending element.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    Folder = S.AddPendingElement(etTopic, 1);
    for (int i = 0; i < 4; ++i) Items.push_back(S.AddPendingElement(etItem, Folder));
    for (int32_t e : Items) {
      S.Db.CommitElement(e, 2, true);
      // Moves a day on after each commitment, so the four items are not memorized on the same day.
      testing::AdvanceDays(S, 1);
    }
    for (int32_t e : Items) testing::GradeNextDay(S, e, 4);
    Pending = S.AddPendingElement(etItem, Folder);
    S.AddPendingElement(etItem, Folder);
    Commented = S.AddPendingElement(etItem, 1);
    S.Db.SetCommentText(Commented, "A remark of its own");
    // The tests alter the files on disk, so the collection must be closed first. The message box
    // is emptied after that, leaving only what the next opening says.
    S.Close();
    S.Box.Clear();
  }
  // S.Folder is the scratch directory; the fixture's own Folder is the number of the topic
  // element.
  fs::path Info(const char* name) const { return S.Folder.Path() / "scratch" / "info" / name; }

  TScratchCollection S;
  int32_t Folder = 0, Pending = 0, Commented = 0;
  std::vector<int32_t> Items;
};

TEST_F(OpeningRecordChecks, ASoundCollectionOpensWithoutAWord) {
  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(S.Box.Texts().empty());
  std::vector<std::string> damage;
  CheckEndRecords(S.Db, damage);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(damage.empty()) << damage.front();
}

TEST_F(OpeningRecordChecks, DamageAtTheEndsOfTheFilesIsReportedOnceWithTheRepair) {
  // Damage alters the files of the closed collection; Reported is a piece of text that exactly one
  // error of the next opening must contain.
  struct TCase {
    const char* Name;
    std::function<void(OpeningRecordChecks&)> Damage;
    const char* Reported;
  };
  const TCase cases[] = {
      {"the last element's status",
       [](OpeningRecordChecks& t) {
         const fs::path f = t.Info("elinfo.dat");
         TItemInfo r = ReadRecord<TItemInfo>(f, Records(f, sizeof r) - 1);
         r.Status = 9;
         WriteRecord(f, Records(f, sizeof r) - 1, r);
       },
       "(info\\elinfo.dat) is damaged: status 9"},
      {"the root's element record zeroed to a memorized one",
       [](OpeningRecordChecks& t) {
         // Index 0 is element #1. Only the status and the interval change, so the report must come
         // from the two contradicting each other.
         TItemInfo r = ReadRecord<TItemInfo>(t.Info("elinfo.dat"), 0);
         r.Status = esMemorized;
         r.Interval = 0;
         WriteRecord(t.Info("elinfo.dat"), 0, r);
       },
       "The record of element #1 (info\\elinfo.dat) is damaged: memorized with interval 0"},
      {"the history cut short",
       [](OpeningRecordChecks& t) {
         // The last memorized item's latest repetition is the file's last record.
         const fs::path f = t.Info("RepHist.dat");
         const fs::path e = t.Info("elinfo.dat");
         TItemInfo last = ReadRecord<TItemInfo>(e, Records(e, sizeof last) - 1);
         // Must be counted before the file is cut. With 8 records the head becomes 8, and the cut
         // leaves 7, so the last element's history starts beyond the end.
         last.HistoryHead = static_cast<int32_t>(Records(f, sizeof(TRepetitionRecord)));
         WriteRecord(e, Records(e, sizeof last) - 1, last);
         fs::resize_file(f, fs::file_size(f) - sizeof(TRepetitionRecord));
       },
       "repetition history at record"},
      {"two tree records swapped",
       [](OpeningRecordChecks& t) {
         const fs::path f = t.Info("contents.dat");
         const int64_t last = Records(f, sizeof(TContentsRecord)) - 1;
         // Both records are read before either is written. Each stays whole and only its place is
         // wrong, so no single field has an absurd value.
         const auto a = ReadRecord<TContentsRecord>(f, last), b = ReadRecord<TContentsRecord>(f, t.Items[1] - 1);
         WriteRecord(f, last, b);
         WriteRecord(f, t.Items[1] - 1, a);
       },
       "(info\\contents.dat) is damaged"},
      {"the first repetition record's grade",
       [](OpeningRecordChecks& t) {
         auto r = ReadRecord<TRepetitionRecord>(t.Info("RepHist.dat"), 0);
         r.Grade = 77;
         WriteRecord(t.Info("RepHist.dat"), 0, r);
       },
       "Repetition record 1 (info\\RepHist.dat) is damaged: grade 77"},
      {"the pending queue ending in a memorized element",
       [](OpeningRecordChecks& t) {
         const fs::path f = t.Info("intact.dat");
         const int32_t memorized = t.Items[0];
         // Queue entries are four bytes each, so this replaces the last one with an item that
         // SetUp memorized.
         Patch(f, static_cast<int64_t>(fs::file_size(f)) - 4, &memorized, 4);
       },
       "The pending queue (info\\intact.dat) begins or ends with an element that is not pending"},
      // An element changed in the middle of the queue: its first and last
      // elements tell nothing.
      {"an element in the middle of the pending queue changed to a memorized one",
       [](OpeningRecordChecks& t) {
         const int32_t memorized = t.Items[0];
         // Twelve bytes are three entries, the fewest for which the one at offset 4 is neither
         // first nor last. A failure here leaves only the lambda, and the loop goes on with the
         // case.
         ASSERT_GE(fs::file_size(t.Info("intact.dat")), 12u);
         Patch(t.Info("intact.dat"), 4, &memorized, 4);
       },
       "The pending queue (info\\intact.dat) holds 1 elements that are not pending among the "},
      {"the last day of Ret.dat overwritten",
       [](OpeningRecordChecks& t) {
         const fs::path f = t.Info(RetentionFileName);
         TRetentionRecord r;
         r.NewItems = r.Grade5 = r.Grade4 = r.Grade3 = r.Failed = r.Ungraded = UINT16_MAX;
         WriteRecord(f, Records(f, sizeof r) - 1, r);
       },
       "of info\\Ret.dat is damaged"},
      {"new items in BackRet.dat",
       [](OpeningRecordChecks& t) {
         const fs::path f = t.Info(BackRetentionFileName);
         // The temporary stream closes at the end of the statement, so the byte is on disk before
         // the file is resized.
         if (!fs::exists(f)) std::ofstream(f, std::ios::binary).put('\0');
         // Stretches a shorter file to one whole record, filling with zeros, and leaves a longer
         // one as it is.
         fs::resize_file(f, std::max<uintmax_t>(fs::file_size(f), sizeof(TRetentionRecord)));
         TRetentionRecord r = ReadRecord<TRetentionRecord>(f, 0);
         r.NewItems = 3;
         WriteRecord(f, 0, r);
       },
       "The record of day 1 of info\\BackRet.dat is damaged"},
  };
  // The sound state is kept beside the collection's directory. Each case starts from a fresh copy,
  // so the damage of one can't show up in the next.
  const fs::path kept = S.Folder.Path() / "kept";
  fs::copy(S.Folder.Path() / "scratch", kept, fs::copy_options::recursive);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(S.Folder.Path() / "scratch");
    fs::copy(kept, S.Folder.Path() / "scratch", fs::copy_options::recursive);
    c.Damage(*this);
    S.Box.Clear();
    // Declines the repair. The answer is used up only if the question is asked, so no answer left
    // over means the repair was offered.
    S.Box.Answer(mrNo, RepairNowQuestion);
    ASSERT_TRUE(S.Open());
    EXPECT_EQ(S.Box.PendingAnswers(), 0u) << "the repair is offered";
    int said = 0;
    std::string texts;
    for (const std::string& e : S.Box.Errors()) {
      // Counts the errors holding the text: 0 means the damage went unnoticed, 2 that it was told
      // twice. Other errors are allowed and shown on failure.
      said += e.find(c.Reported) != std::string::npos;
      texts += e + "\n";
    }
    EXPECT_EQ(said, 1) << texts;
    S.Close();
  }
}

// The users a comment member lists name it in their records.
TEST_F(OpeningRecordChecks, ACommentMemberListingAnElementThatDoesNotNameItIsReported) {
  ASSERT_TRUE(S.Open());
  IRegistry* comments = S.Db.Registries.CommentRegistry.get();
  ASSERT_NE(comments, nullptr);
  const int32_t p = S.Db.ReadItemInfo(Commented).Comment;
  ASSERT_GT(p, 0);
  // The count of 2 agrees with the list, so counting finds nothing. Items[2] is the one listed
  // user whose record does not name the member, hence the 1 in the expected message.
  comments->SetMemberUsers(p, 2, {Commented, Items[2]}, TLeftWithoutUsers::GoesAsItsKindLets);
  S.Close();
  S.Box.Clear();
  S.Box.Answer(mrNo, RepairNowQuestion);
  ASSERT_TRUE(S.Open());
  const auto errors = S.Box.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("The comment registry lists 1 users of its member #" + std::to_string(p)), std::string::npos)
      << errors[0];
}

// A text titling two elements lists both as users: one lost from its list
// while its count and the titles stay (a link of text.lst zeroed) is told at
// the opening, which counts the titles of the users listed beside their
// components.
TEST_F(OpeningRecordChecks, ATextListThatLostAUserItsTitleNamesIsReported) {
  ASSERT_TRUE(S.Open());
  for (const int32_t e : {Items[0], Items[1]}) S.Db.SetTitleText(e, "Shared title");
  const int32_t m = S.Db.ReadItemInfo(Items[0]).Title;
  ASSERT_GT(m, 0);
  const int32_t other = S.Db.ReadItemInfo(Items[1]).Title;
  // Equal titles must share one text member; with two separate members the list below would not be
  // short of a user.
  ASSERT_EQ(other, m);
  IRegistry* texts = S.Db.GetRegistry(rkText);
  ASSERT_EQ(texts->GetUseCount(m), 2);
  // Keeps the count at 2 but lists one user. Items[0] is dropped although its record still names
  // the text as its title.
  texts->SetMemberUsers(m, 2, {Items[1]}, TLeftWithoutUsers::GoesAsItsKindLets);
  S.Close();
  S.Box.Clear();
  S.Box.Answer(mrNo, RepairNowQuestion);
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(S.Box.PendingAnswers(), 0u) << "the repair is offered";
  std::string shown;
  for (const std::string& e : S.Box.Errors()) shown += e + "\n";
  EXPECT_NE(shown.find("The text registry lists fewer users than it counts for 1 members, the first #" +
                        std::to_string(m)),
            std::string::npos)
      << shown;
}

// Two elements whose components name the same text: one pointing to the
// other's component data shows that element's texts for its own. The
// slot's marker is sound and the text lists both users as before: only the
// element number in the slot tells.
TEST_F(OpeningRecordChecks, AnElementPointingToAnotherElementsComponentDataIsReported) {
  ASSERT_TRUE(S.Open());
  const int32_t shared = S.Db.GetRegistry(rkText)->AddMember("Shared text");
  for (const int32_t e : {Items[0], Items[1]}) testing::AddTextComponent(S.Db, e, shared);
  S.Close();
  const fs::path f = Info("elinfo.dat");
  const TItemInfo other = ReadRecord<TItemInfo>(f, Items[1] - 1);
  TItemInfo pointing = ReadRecord<TItemInfo>(f, Items[0] - 1);
  const int32_t position = other.ComponentPosition;
  ASSERT_GE(position, 0);
  pointing.ComponentPosition = position;
  // The size is copied along with the position, so the pointer describes a whole slot and can't be
  // faulted for its bounds.
  pointing.ComponentSize = other.ComponentSize;
  WriteRecord(f, Items[0] - 1, pointing);
  S.Box.Clear();
  S.Box.Answer(mrNo, RepairNowQuestion);
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(S.Box.PendingAnswers(), 0u) << "the repair is offered";
  const std::string expected = "Element #" + std::to_string(Items[0]) + " (info\\elinfo.dat) points to component data";
  std::string texts;
  for (const std::string& e : S.Box.Errors()) texts += e + "\n";
  EXPECT_NE(texts.find(expected), std::string::npos) << texts;
}

}  // namespace
}  // namespace kv
