// The collection object with its settings file, its component store and its
// repetition history, on a collection on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "collection/component_data.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/learning_queue.h"
#include "collection/repetition_commit.h"
#include "collection/repetition_history.h"
#include "foundation/collection_info.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"
#include "platform/ini_file.h"
#include "testing/immutable_file.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TScratchCollection;

// The folder of the scratch collection, created and closed again.
fs::path CreatedCollection(TScratchCollection& s) {
  // Opening creates the collection and closing ends its use, so a test can change the files before
  // it opens them again. EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that
  // returns a value.
  EXPECT_TRUE(s.Open());
  s.Close();
  return s.Folder.Path() / "scratch";
}

// Type and record bytes of every component.
std::vector<std::pair<uint8_t, std::string>> Records(const TComponentData& data) {
  std::vector<std::pair<uint8_t, std::string>> records;
  for (int c = 1; c <= data.ComponentNo; ++c) {
    const uint8_t type = data.GetComponentType(c);
    // The explicit length keeps zero bytes in the string, so comparing two results compares the
    // whole records.
    records.emplace_back(type, std::string(reinterpret_cast<const char*>(data.GetComponentRecord(c)),
                                           ComponentRecordSize(type)));
  }
  return records;
}

// The globals and windows the settings reach, restored for the next test.
struct TSettingsGlobals {
  // Declare this object before the TScratchCollection: locals are destroyed in reverse order, so
  // the collection is gone before the globals are restored. The members below take their values
  // before this body runs.
  TSettingsGlobals() { ContentsSeam->GetContentsOptions(options); }
  ~TSettingsGlobals() {
    SkipDrill = skip;
    RandomizeDrill = randomize;
    UserLevel = level;
    ElementWindowSeam->SetNavigationMode(navigation);
    ContentsSeam->SetContentsOptions(options);
    // This shift and the subset record are not saved; they go back to fixed starting values,
    // whatever they held before the test.
    MidnightShift = 0;
    SubsetLearning = TSubsetLearnRec{};
  }
  bool skip = SkipDrill, randomize = RandomizeDrill;
  TUserLevel level = UserLevel;
  TNavigationMode navigation = ElementWindowSeam->NavigationMode();
  TContentsOptions options;
};

// Follows the learning values both ways: from the file to the globals at opening, and from the
// globals to the file at closing. The midnight shift comes from the program's settings instead.
TEST(DatabaseSettings, TheLiveLearningValuesAreTakenAtOpeningAndWrittenBackAtClosing) {
  TSettingsGlobals globals;
  TScratchCollection s;
  const fs::path folder = CreatedCollection(s);
  {
    // UpdateFile writes the keys, and the block ends this object before the collection opens the
    // same file.
    TIniFile ini((folder / "collection.ini").string());
    ini.WriteInteger("Learning", "Branch root", 7);
    ini.WriteString("Learning", "Subset title", "Verbs");
    ini.WriteString("Learning", "Subset date", "1.3.2024");
    ini.WriteString("Learning", "Subset file", "verbs.sub");
    ini.WriteInteger("Learning", "Learning mode", 4);
    ini.UpdateFile();
  }
  TIniFile& program = *s.Shell.ProgramSettings();
  program.WriteInteger("Learning", "Midnight shift", 3);
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(SubsetLearning.BranchRoot, 7);
  EXPECT_EQ(SubsetLearning.Title, "Verbs");
  // The day comes first in the short form: 1.3.2024 is the first of March.
  EXPECT_EQ(SubsetLearning.Date, "2024-03-01") << "an older short date is read in the ISO form";
  EXPECT_EQ(SubsetLearning.SubsetFileName, "verbs.sub");
  EXPECT_EQ(SubsetLearning.LearningMode, 4);
  EXPECT_EQ(MidnightShift, 3);

  // What the program changes while the collection is open is what is kept.
  SubsetLearning.Title = "Nouns";
  // The title was changed in the global and not in Settings, so the file can show Nouns only if
  // closing collects the live value.
  s.Close();
  TIniFile ini((folder / "collection.ini").string());
  EXPECT_EQ(ini.ReadString("Learning", "Subset title", ""), "Nouns");

  // A shift out of its range is reported and not used.
  program.WriteInteger("Learning", "Midnight shift", 20);
  // A shift of 20 gives 0, not the 3 of the previous opening, and the opening itself still
  // succeeds.
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(MidnightShift, 0);
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_EQ(s.Box.Errors()[0].rfind("Midnight shift out of range", 0), 0u);
}

// Changes settings in the three places where they live while the collection is open, which are
// Settings itself, the globals and the windows, then checks the file and a second opening.
TEST(DatabaseSettings, ChangedSettingsSurviveClosingAndReopening) {
  TSettingsGlobals globals;
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  ASSERT_NE(CollectionInfoSeam->CollectionIni(), nullptr);
  EXPECT_EQ(CollectionInfoSeam->CollectionIni(), s.Db.CollectionIni.get());
  EXPECT_EQ(s.Db.Settings.SecondaryStoragePath, s.Db.CollectionPath);  // none stored
  s.Db.Settings.QuestionFont.Name = "Courier New";
  s.Db.Settings.QuestionFont.SetSize(14);
  s.Db.Settings.TextBackgroundColor = 0x00FFEEDD;
  s.Db.Settings.LastFolders[4] = "/pictures";
  s.Db.Settings.TranslationFontName = "Gentium";
  SkipDrill = true;
  UserLevel = ulProfessional;
  s.Db.Settings.LeechMode = 3;
  ElementWindowSeam->SetNavigationMode(nmNextTopic);
  // The order is Synch, SynchPar, AutoScroll, Sorted, so Synch and AutoScroll are the two expected
  // to be set after reopening.
  ContentsSeam->SetContentsOptions(TContentsOptions{true, false, true, false});
  // Keys of other parts live in the same file and stay.
  s.Db.CollectionIni->WriteString("HTML", "Title", "My site");
  s.Close();
  EXPECT_EQ(CollectionInfoSeam->CollectionIni(), nullptr);
  const std::string text = TTempFolder::Read(s.Folder.Path() / "scratch/collection.ini");
  EXPECT_NE(text.find("Question Font Name=Courier New"), std::string::npos);
  EXPECT_NE(text.find("Secondary=\r\n"), std::string::npos);  // the collection's own folder stays implicit

  // The values in memory are set back first. Without this the checks after reopening could pass on
  // what was left from before and prove nothing about the file.
  SkipDrill = false;
  UserLevel = ulBeginner;
  ElementWindowSeam->SetNavigationMode(nmNextInTree);
  ContentsSeam->SetContentsOptions(TContentsOptions{});
  s.Db.Settings = TCollectionSettings{};
  s.Db.Settings.QuestionFont = TFont{};
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Db.Settings.QuestionFont.Name, "Courier New");
  EXPECT_EQ(s.Db.Settings.QuestionFont.Size(), 14);
  EXPECT_EQ(s.Db.Settings.TextBackgroundColor, 0x00FFEEDD);
  EXPECT_EQ(s.Db.Settings.LastFolders[4], "/pictures");
  EXPECT_EQ(s.Db.Settings.TranslationFontName, "Gentium");
  EXPECT_TRUE(SkipDrill);
  EXPECT_EQ(UserLevel, ulProfessional);
  EXPECT_EQ(s.Db.Settings.LeechMode, 3);
  EXPECT_EQ(s.Db.Settings.NextElementMode, 0);
  TContentsOptions options;
  ContentsSeam->GetContentsOptions(options);
  EXPECT_TRUE(options.Synch && options.AutoScroll && !options.Sorted);
  EXPECT_EQ(s.Db.Settings.SecondaryStoragePath, s.Db.CollectionPath);
  EXPECT_EQ(s.Db.CollectionIni->ReadString("HTML", "Title", ""), "My site");
}

// Each broken file gets a collection of its own, which must still open and give exactly one
// message. The bad value falls back to a default while valid ones beside it are read.
TEST(DatabaseSettings, ABadOptionalSettingIsReportedAndReplacedByItsDefault) {
  TSettingsGlobals globals;
  struct Case {
    const char* Name;
    const char* Text;
  };
  for (const Case c : {Case{"translation", "[Language]\r\nSystem Translation=../../elsewhere\r\n"},
                       Case{"font size", "[Defaults]\r\nContents Font Size=99999\r\nQuestion Font Name=Gentium\r\n"},
                       Case{"line ends", "[Defaults]\r\r\nQuestion Font Name=Gentium\r\r\n[Learning]\r\r\nSkip drill=1\r\r\n"}}) {
    SCOPED_TRACE(c.Name);
    TScratchCollection s;
    const fs::path folder = CreatedCollection(s);
    // Binary mode keeps the line ends exactly as the case spells them. The temporary stream is
    // closed at the end of the statement, so the file is complete before the opening.
    std::ofstream(folder / "collection.ini", std::ios::binary) << c.Text;
    // Messages from creating the collection must not count towards the one expected below.
    s.Box.Clear();
    ASSERT_TRUE(s.Open()) << (s.Box.Errors().empty() ? "" : s.Box.Errors()[0]);
    EXPECT_EQ(s.Box.Errors().size(), 1u) << "reported once";
    if (std::string(c.Name) == "translation") {
      EXPECT_EQ(s.Db.Settings.TranslationLanguage, "None");
      EXPECT_EQ(s.Db.Registries.TranslationRegistry, nullptr);
    } else {
      EXPECT_EQ(s.Db.Settings.QuestionFont.Name, "Gentium") << "the other settings are read";
    }
    if (std::string(c.Name) == "font size") {
      EXPECT_GT(s.Db.Settings.ContentsFont.Size(), 0);
      EXPECT_LT(s.Db.Settings.ContentsFont.Size(), 100);
    }
  }
}

TEST(DatabaseSettings, TemporarySettingsFilesLeftByACrashGoAtTheNextOpening) {
  TSettingsGlobals globals;
  TScratchCollection s;
  const fs::path folder = CreatedCollection(s);
  // Two forms of temporary name are tried, one with a leading dot and numbers and one plain. The
  // text breaks off inside a key, as an interrupted write would leave it.
  for (const char* stray : {".collection.ini.4711.0.tmp", "collection.ini.tmp"})
    TTempFolder::Write(folder / stray, "[Learning]\r\nSkip dr");
  TTempFolder::Write(folder / "notes.tmp", "kept");  // not the settings' own
  ASSERT_TRUE(s.Open());
  EXPECT_FALSE(fs::exists(folder / ".collection.ini.4711.0.tmp"));
  EXPECT_FALSE(fs::exists(folder / "collection.ini.tmp"));
  EXPECT_TRUE(fs::exists(folder / "notes.tmp"));
  EXPECT_TRUE(s.Box.Errors().empty());
}

TEST(DatabaseSettings, AnOlderSettingsFileMovesToCollectionIniOnOpening) {
  TSettingsGlobals globals;
  TScratchCollection s;
  const fs::path folder = CreatedCollection(s);
  // With collection.ini removed, the values checked below have to come from ks.ini. Its keys must
  // end up in collection.ini, including the Layouts section, which is checked through the open
  // file and again in the text after closing.
  fs::remove(folder / "collection.ini");
  std::ofstream(folder / "ks.ini") << "[Learning]\r\nRandomize drill=0\r\n[Language]\r\nTranslation Font=Gentium\r\n"
                                      "[Layouts]\r\nDefault=Classic\r\n";
  ASSERT_TRUE(s.Open());
  EXPECT_FALSE(RandomizeDrill);
  EXPECT_EQ(s.Db.Settings.TranslationFontName, "Gentium");
  EXPECT_FALSE(fs::exists(folder / "ks.ini"));
  EXPECT_EQ(s.Db.CollectionIni->ReadString("Layouts", "Default", ""), "Classic");
  s.Close();
  const std::string text = TTempFolder::Read(folder / "collection.ini");
  EXPECT_NE(text.find("Randomize drill=0"), std::string::npos);
  EXPECT_NE(text.find("Default=Classic"), std::string::npos);
  EXPECT_TRUE(s.Box.Errors().empty());
}

TEST(DatabaseSettings, AReadOnlyCollectionNeitherWritesNorDeletesASettingsFile) {
  TSettingsGlobals globals;
  TScratchCollection s;
  const fs::path folder = CreatedCollection(s);
  // Taken before the .Kno file is protected, for the comparison after closing.
  const std::string settings = TTempFolder::Read(folder / "collection.ini");
  testing::TImmutableFile protect(s.KnoPath);
  // Stops the test if the protection cannot be set, since the collection would then not open as
  // read-only and the later checks would mean nothing.
  ASSERT_TRUE(protect.Set());

  // The file in use is read but never written back.
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(CollectionAccess, amReadOnly);
  // These changes would show up in the file if closing wrote it.
  s.Db.Settings.TranslationFontName = "Changed";
  s.Db.Settings.LeechMode = 0;
  s.Close();
  EXPECT_EQ(TTempFolder::Read(folder / "collection.ini"), settings);

  // An older file is read where it is: neither moved nor deleted.
  fs::remove(folder / "collection.ini");
  std::ofstream(folder / "system.ini") << "[Learning]\r\nSkip drill=1\r\n";
  // Set to false so that a true value after opening must come from system.ini.
  SkipDrill = false;
  ASSERT_TRUE(s.Open());
  EXPECT_TRUE(SkipDrill);
  s.Close();
  EXPECT_EQ(TTempFolder::Read(folder / "system.ini"), "[Learning]\r\nSkip drill=1\r\n");
  EXPECT_FALSE(fs::exists(folder / "collection.ini"));
}

TEST(DatabaseComponents, ComponentsSavedToTheStoreLoadAfterReopening) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  // Two 16-bit words from CreateComponentFile, 2 x 2 = 4 bytes.
  EXPECT_EQ(s.Db.GetComponentFileSize(), 4u);  // the unused slot of a new store
  const int32_t element = s.AddPendingElement(etItem, 1);
  s.Db.SetTitleText(element, "capital");
  const int32_t text = s.Db.Registries.TextRegistry->AddMember("Paris");
  TComponentData& data = *s.Db.ComponentData;
  data.DisposeComponents();
  data.ResetElementParameters(true);
  data.ParentElement = element;
  data.Parameters.Scaled = 0;  // bounds in pixels: no element window gives an area here
  ASSERT_TRUE(data.AddComponent(1, ctText));
  ASSERT_TRUE(data.SetComponentText(1, text, false));
  data.SetAnswerOnly(1);
  ASSERT_TRUE(data.AddComponent(2, ctImage));
  data.SetComponentBounds(2, 50, 40, 100, 80);
  data.SetElementColor(clRed);
  data.Parameters.Hyperlink = 1;
  data.SetModified(true);
  data.Save(element);
  ASSERT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
  EXPECT_FALSE(data.Modified);
  EXPECT_GT(s.Db.GetComponentFileSize(), 4u);
  EXPECT_TRUE(s.Db.HasComponents(element));

  // What was saved, byte for byte.
  const TElementParameters parameters = data.Parameters;
  // Records copies the bytes, as the line before copies the parameters, because the components are
  // disposed before the comparison.
  const auto records = Records(data);
  ASSERT_EQ(records.size(), 2u);
  s.Close();
  // Empties the object, so that the comparison below depends on what LoadElement reads from the
  // store.
  data.DisposeComponents();

  ASSERT_TRUE(s.Open());
  TComponentData& loaded = *s.Db.ComponentData;
  ASSERT_TRUE(loaded.LoadElement(element));
  EXPECT_EQ(loaded.ParentElement, element);
  EXPECT_FALSE(loaded.Modified);
  EXPECT_EQ(std::memcmp(&loaded.Parameters, &parameters, sizeof parameters), 0);
  EXPECT_EQ(Records(loaded), records);
  EXPECT_EQ(loaded.GetTextMember(1), text);
  EXPECT_TRUE(s.Box.Errors().empty());
}

// Two elements keep their chains in one history. Each chain is found from the HistoryHead of its
// element, and deleting one must leave the other whole.
TEST(DatabaseHistory, TheCollectionObjectOwnsTheOneHistory) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t a = s.AddPendingElement(etItem, 1), b = s.AddPendingElement(etItem, 1);
  for (int32_t e : {a, b}) {
    TItemInfo r = s.Db.GetItemInfo(e);
    // Passed by reference to both additions and stored in the element once, after the second.
    int32_t head = r.HistoryHead;
    TRepetitionRecord first{e, 1, 0, 0, 10, 4, 2500, 0, 10, 1000};
    s.Db.AddRepetitionRecord(first, head);
    // The fifth value is the date and the sixth the grade, which is how 13 and 5 come back below.
    TRepetitionRecord second{e, 2, 0, 3, 13, 5, 2600, 0, 10, 1300};
    s.Db.AddRepetitionRecord(second, head);
    // The item is read again so that SetItemInfo does not put back a copy taken before the two
    // additions; just the head is changed in it.
    r = s.Db.GetItemInfo(e);
    r.HistoryHead = head;
    s.Db.SetItemInfo(e, r);
  }
  // The stored chain, as the retention rebuild reads it.
  TElementHistory stored;
  s.Db.RepetitionHistory().ReadStoredChain(a, s.Db.GetItemInfo(a).HistoryHead, stored);
  EXPECT_EQ(stored.size(), 2u);
  s.Close();

  ASSERT_TRUE(s.Open());
  TElementHistory history;
  int32_t head = s.Db.GetItemInfo(a).HistoryHead;
  s.Db.LoadElementHistory(a, history, head);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].Date, 10);
  EXPECT_EQ(history[1].Date, 13);
  EXPECT_EQ(history[1].Grade, 5);

  s.Db.DeleteRepetitionHistory(a);
  // A head of 0 stands for an element without stored repetitions.
  EXPECT_EQ(int32_t{s.Db.GetItemInfo(a).HistoryHead}, 0);
  history.clear();
  head = s.Db.GetItemInfo(b).HistoryHead;
  s.Db.LoadElementHistory(b, history, head);
  EXPECT_EQ(history.size(), 2u);  // the other chain is untouched

  // A history file held for the session, or left open by a caller, is
  // closed with the collection.
  bool opened = true;
  // opened starts as true, so false shows that the call sets it: the file was already open. After
  // ReleaseLearningFiles has closed it, the same call opens it and gives true.
  s.Db.OpenRepHist(opened);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(s.Db.RepetitionHistory().IsOpen());
  s.Db.ReleaseLearningFiles();
  EXPECT_FALSE(s.Db.RepetitionHistory().IsOpen());
  s.Db.OpenRepHist(opened);
  ASSERT_TRUE(opened);
  // Closes the collection without a CloseRepHist call, although opened is true.
  s.Close();
  EXPECT_FALSE(s.Db.RepetitionHistory().IsOpen());
  EXPECT_TRUE(s.Box.Errors().empty());
}

}  // namespace
}  // namespace kv
