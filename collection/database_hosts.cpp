// The collection object's settings file, its component store and its
// repetition history.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/learning_queue.h"
#include "collection/nested_open.h"
#include "collection/repetition_commit.h"
#include "collection/repair_switch.h"
#include "collection/repetition_history.h"
#include "collection/scheduling_services.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/gui_services.h"
#include "foundation/shell_services.h"
#include "platform/ini_file.h"

namespace kv {

// ---- settings file ---------------------------------------------------------------

TSettingsContext TDatabase::SettingsContext(bool readOnly) {
  // Built anew for each call, so the dates and counts in it are those of the moment of reading or
  // writing.
  TSettingsContext c;
  c.Today = GetToday();
  c.ItemBurden = Real48ToDouble(DataRecord.ItemBurden);
  c.TopicBurden = Real48ToDouble(DataRecord.TopicBurden);
  c.Now = Now();
  c.ReadOnly = readOnly;
  c.CollectionPath = CollectionPath;
  // Without desktop facts the font and screen size keep the defaults of TSettingsContext. A width
  // of zero or less leaves the height alone too.
  if (const std::optional<TDesktopFacts> desktop = GuiSeam->DesktopFacts()) {
    c.MainFont = desktop->MainFont;
    if (desktop->ScreenWidth > 0) {
      c.ScreenWidth = desktop->ScreenWidth;
      c.ScreenHeight = desktop->ScreenHeight;
    }
  }
  // True only when both sources are empty. A null final drill queue counts as empty; 0 outstanding
  // elements with 2 in the final drill give false.
  c.NothingOutstanding = GetOutstandingCount(false) == 0 && (!FinalDrillQueue || FinalDrillQueue->Count() == 0);
  return c;
}

void TDatabase::LoadCollectionIni() {
  // A read-only .Kno file or medium: nothing of the folder may change, not
  // even by the migration of an older settings file.
  const bool readOnly = IsKnoFileReadOnly() || ReadOnlyMedium();
  Settings.UserLevel = UserLevel;  // kept when the file has no level
  // The kv:: prefix is needed, since the method's own name hides the free function. The reading
  // and writing methods below do nothing while CollectionIni is null.
  CollectionIni = kv::LoadCollectionIni(CollectionPath, Settings, SettingsContext(readOnly));
  ApplySettings();
}

void TDatabase::ReadCollectionIni() {
  if (!CollectionIni) return;
  Settings.UserLevel = UserLevel;
  kv::ReadCollectionIni(*CollectionIni, Settings, SettingsContext(IsKnoFileReadOnly() || ReadOnlyMedium()));
  ApplySettings();
}

// The mode to store comes from the caller and may differ from the live one. It is set after
// CollectSettings, which would otherwise overwrite it with CollectionAccess.
void TDatabase::WriteCollectionIni(TAccessMode access) {
  if (!CollectionIni) return;
  CollectSettings();
  Settings.CollectionAccess = access;
  kv::WriteCollectionIni(*CollectionIni, Settings, SettingsContext(IsReadOnly()));
}

// Stores the settings even when the collection is in read-only mode; a read-only medium or a null
// CollectionIni stops it. That is why the context is built with false and not with IsReadOnly().
void TDatabase::WriteChosenSettings() {
  if (!CollectionIni || ReadOnlyMedium()) return;
  CollectSettings();  // the access mode as chosen goes into the settings
  // Has to follow CollectSettings, which copies the live access mode. The guard lasts to the end
  // of the method and so covers both writes.
  TAccessModeGuard files(amFullAccess);
  WriteKnoFile(false);
  kv::WriteCollectionIni(*CollectionIni, Settings, SettingsContext(false));
}

void TDatabase::ReadRegistryWindowSettings() {
  if (CollectionIni) kv::ReadRegistryWindowSettings(*CollectionIni, Settings, SettingsContext(IsReadOnly()));
}

// A failure is shown to the user and not passed on to the caller.
void TDatabase::WriteRegistryWindowSettings() {
  if (!CollectionIni || IsReadOnly()) return;
  try {
    kv::WriteRegistryWindowSettings(*CollectionIni, Settings);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write system configuration", e);
  }
}

namespace {
// The settings that live in the learning globals while the collection is
// open, in one list for both directions: copy(live value, setting).
template <class Copy>
void ExchangeLiveValues(TCollectionSettings& s, Copy copy) {
  // In each line the live value comes first and the setting second. ApplySettings assigns to the
  // first, CollectSettings to the second, so a swapped pair would be copied the wrong way in both.
  copy(RandomizeDrill, s.RandomizeDrill);
  copy(SkipDrill, s.SkipDrill);
  copy(MaxOutstanding, s.MaxOutstanding);
  copy(SubsetLearning.BranchRoot, s.BranchRoot);
  copy(SubsetLearning.Title, s.SubsetTitle);
  copy(SubsetLearning.Date, s.SubsetDate);
  copy(SubsetLearning.SubsetFileName, s.SubsetFile);
  copy(SubsetLearning.LearningMode, s.LearningMode);
  copy(CompileLexicon, s.CompileLexicon);
}
}  // namespace

// The settings reach the collection object, the learning globals and the
// windows.
void TDatabase::ApplySettings() {
  ExchangeLiveValues(Settings, [](auto& live, const auto& setting) { live = setting; });
  const TCollectionSettings& s = Settings;
  // The setting may hold a larger number than the enumeration has, so a mode above amFullAccess is
  // lowered to it before the cast.
  CollectionAccess = static_cast<TAccessMode>(std::min<int>(s.CollectionAccess, amFullAccess));
  // Limited at both ends: a level below ulBeginner becomes ulBeginner, one above ulProfessional
  // becomes ulProfessional.
  UserLevel = static_cast<TUserLevel>(std::clamp<int32_t>(s.UserLevel, ulBeginner, ulProfessional));
  TFontRecord contents;
  FontToFontRecord(s.ContentsFont, contents);
  ContentsSeam->SetContentsFont(contents);
  ShellSeam->SetPathListFontName(s.ContentsFont.Name);
  ShellSeam->SetBackgroundColor(static_cast<uint32_t>(s.BackgroundColor));
  ContentsSeam->SetContentsOptions(TContentsOptions{s.SynchronizeElementWithContents,
                                                    s.SynchronizeItemDataWithContents, s.AutoScrollContents,
                                                    s.AutoSortContents});
  ElementWindowSeam->SetSynchButtonDown(s.SynchronizeContentsWithElement);
  ElementWindowSeam->SetNavigationMode(static_cast<TNavigationMode>(std::min<int>(s.NextElementMode, nmNextPending)));
}

// The settings as the collection object and the windows have them now.
void TDatabase::CollectSettings() {
  // The same list as in ApplySettings, copied the other way. Without this step a write would miss
  // what changed in the globals since the last load.
  ExchangeLiveValues(Settings, [](const auto& live, auto& setting) { setting = live; });
  TCollectionSettings& s = Settings;
  s.CollectionAccess = CollectionAccess;
  s.UserLevel = UserLevel;
  s.CurrentCategory = CurrentCategory;
  s.CurrentTasklist = CurrentTasklist;
  TContentsOptions options;
  ContentsSeam->GetContentsOptions(options);
  s.SynchronizeElementWithContents = options.Synch;
  s.SynchronizeItemDataWithContents = options.SynchPar;
  s.AutoScrollContents = options.AutoScroll;
  s.AutoSortContents = options.Sorted;
  s.SynchronizeContentsWithElement = ElementWindowSeam->SynchButtonDown();
  s.NextElementMode = ElementWindowSeam->NavigationMode();
  // The tree window's font, as the window has it now.
  TFontRecord contents;
  // The record starts as the stored font, which gives the comparison its baseline. An equal font
  // leaves s.ContentsFont as it is instead of rebuilding it from the record.
  FontToFontRecord(s.ContentsFont, contents);
  const TFontRecord before = contents;
  ContentsSeam->GetContentsFont(contents);
  if (std::memcmp(&before, &contents, sizeof contents) != 0) FontRecordToFont(s.ContentsFont, contents);
}

// ---- component store -------------------------------------------------------------------

void TDatabase::CreateComponentFile() {
  const std::string file = CollectionFile("info\\compon.dat");
  try {
    std::error_code ec;
    std::filesystem::create_directories(GetInfoFolder(), ec);
    TRecordFile<uint16_t> f;
    f.Create(file);
    // Two 16-bit words, the marker and a zero, make a new store 2 x 2 = 4 bytes long.
    const uint16_t words[2] = {ComponentSlotMarker, 0};
    f.Write(0, words[0]);
    f.Write(1, words[1]);
    f.Close();
  } catch (const std::exception& e) {
    ShowFatalError("Cannot create component file\r\n" + file, e);
  }
}

// Throws when the size cannot be read, so an absent file is not taken for an empty one. The
// largest size returned is 4294967295; one byte more is a range error instead of a wrapped value.
uint32_t TDatabase::GetComponentFileSize() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(CollectionFile("info\\compon.dat"), ec);
  if (ec) throw std::runtime_error("Cannot read the size of " + CollectionFile("info\\compon.dat"));
  if (size > UINT32_MAX) throw std::range_error("Range check error");
  return static_cast<uint32_t>(size);
}

// ---- repetition history -------------------------------------------------------------------

void TDatabase::OpenRepHist(bool& opened) { history_->OpenRepHist(opened); }
void TDatabase::CloseRepHist(bool opened) { history_->CloseRepHist(opened); }
void TDatabase::AddRepetitionRecord(const TRepetitionRecord& record, int32_t& head) {
  history_->AddRepetitionRecord(record, head);
}
// Unlike AddRepetitionRecord this refuses a read-only collection, before anything is written. The
// repetition is counted after the record is added, so an addition that throws is not counted.
void TDatabase::RecordRepetition(const TRepetitionRecord& record, bool silent, int32_t& head) {
  if (IsReadOnly()) throw std::runtime_error("The collection is read-only");
  history_->AddRepetitionRecord(record, head);
  if (!silent) SchedulingServicesSeam->CountRepetition(record);
}
void TDatabase::AddLastRepetitionRecord(int32_t element, TItemInfo& info) {
  history_->AddLastRepetitionRecord(element, info);
}
void TDatabase::LoadElementHistory(int32_t element, TElementHistory& history, int32_t& head) {
  history_->LoadElementHistory(element, history, head);
}
void TDatabase::SaveElementHistory(TElementHistory& history) { history_->SaveElementHistory(history); }
bool TDatabase::FindRepetitionOnDay(int32_t element, int32_t day, bool& first) {
  return history_->FindRepetitionOnDay(element, day, first);
}
void TDatabase::EraseRepHist() {
  // The history is closed and removed: it is no longer held.
  held_.History = false;
  history_->EraseRepHist();
}
// Works in two steps: the history does the recovery with change at hand, then Commit puts the
// result in place using the element records. A cancelled or empty change leaves the method before
// Commit.
void TDatabase::RecoverRepetitionHistory(bool& cancelled) {
  TRepairSwitch change({CollectionPath, CollectionFile("info\\elinfo.dat")});
  history_->RecoverRepetitionHistory(cancelled, change);
  if (cancelled || change.Empty()) return;
  try {
    // The guard comes first because records is built on ElementInfoFile. Locals are destroyed in
    // reverse order, so records is gone before the guard ends.
    TElementInfoGuard guard(*this);
    TElementRecordFile records(ElementInfoFile);
    change.Commit(records);
  } catch (const std::exception& e) {
    ShowError("Cannot replace RepHist.dat with the recovered history\n" + std::string(e.what()) +
              (change.Committed() ? "\nThe next opening of the collection finishes the replacement"
                                  : "\nThe element records keep their old history pointers"));
  }
  // Reached after a failed commit as well, since the catch block reports and does not return.
  history_->FileReplaced();
}

}  // namespace kv
