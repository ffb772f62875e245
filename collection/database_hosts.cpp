// The collection object's settings file, its component store and its
// repetition history, and the collection object as the host of component
// data and of the history.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/learning_queue.h"
#include "collection/repetition_commit.h"
#include "collection/repetition_history.h"
#include "collection/scheduling_services.h"
#include "collection/typed_file.h"
#include "foundation/clock.h"
#include "collection/contents_services.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/shell_services.h"
#include "platform/ini_file.h"

namespace kv {

namespace {

class TDatabaseComponentHost final : public IComponentHost {
 public:
  explicit TDatabaseComponentHost(TDatabase& db) : db_(db) {}
  IRegistry* GetRegistry(int kind) override { return db_.GetRegistry(kind); }
  void SetTextFont(int32_t text, int32_t font, bool ask, bool force) override {
    if (IRegistry* texts = db_.GetRegistry(rkText)) texts->SetTextFont(text, font, ask, force);
  }
  uint8_t DefaultTextAlignment() override {
return db_.Settings.TextAlign;
  }
  void GetComponentAreaSize(int& width, int& height) override { ElementWindowSeam->GetComponentAreaSize(width, height); }
  int32_t GetTaskDescriptionMember(int32_t tasklist, int32_t task) override {
    return db_.GetTaskDescriptionMember(tasklist, task);
  }
  int32_t AddElementTask(int32_t element, int32_t tasklist) override { return db_.AddElementTask(element, tasklist); }
  void RemoveTaskRecord(int32_t tasklist, int32_t task) override { db_.RemoveTaskRecord(tasklist, task); }
  std::string CollectionFile(const std::string& relative) override { return db_.CollectionFile(relative); }
  TItemInfo GetItemInfo(int32_t element) override { return db_.GetItemInfo(element); }
  void SetItemInfo(int32_t element, const TItemInfo& info) override { db_.SetItemInfo(element, info); }
  std::string ElementCaption(int32_t element) override { return db_.ElementCaption(element); }

 private:
  TDatabase& db_;
};

class TDatabaseHistoryHost final : public IHistoryHost {
 public:
  explicit TDatabaseHistoryHost(TDatabase& db) : db_(db) {}
  std::string CollectionFile(const std::string& relative) override { return db_.CollectionFile(relative); }
  std::string CollectionPath() override { return db_.CollectionPath; }
  TItemInfo GetItemInfo(int32_t element) override { return db_.GetItemInfo(element); }
  void SetItemInfo(int32_t element, const TItemInfo& info) override { db_.SetItemInfo(element, info); }
  int32_t GetElementCount() override { return db_.GetElementCount(); }
  std::string ElementCaption(int32_t element) override { return db_.ElementCaption(element); }
  bool OlderStructure() override { return db_.OlderStructure; }
  bool IsReadOnly() override { return db_.IsReadOnly(); }
  TDateTime DayToDate(int32_t day) override { return db_.DayToDate(day); }
  std::string DayToString(int32_t day) override { return db_.DayToString(day); }
  int32_t DateTextToDay(const std::string& text, int32_t element) override {
    uint16_t shift = 0;
    return ExchangeSeam->DateTextToDay(text, shift, element, 1);
  }
  double MeasuredForgettingIndex() override { return Real48ToDouble(db_.DataRecord.MeasuredForgettingIndex); }

 private:
  TDatabase& db_;
};

}  // namespace

std::unique_ptr<IComponentHost> MakeDatabaseComponentHost(TDatabase& db) {
  return std::make_unique<TDatabaseComponentHost>(db);
}

std::unique_ptr<IHistoryHost> MakeDatabaseHistoryHost(TDatabase& db) {
  return std::make_unique<TDatabaseHistoryHost>(db);
}

// ---- settings file ---------------------------------------------------------------

TSettingsContext TDatabase::SettingsContext(bool readOnly) {
  TSettingsContext c;
  c.Today = GetToday();
  c.ItemBurden = Real48ToDouble(DataRecord.ItemBurden);
  c.TopicBurden = Real48ToDouble(DataRecord.TopicBurden);
  c.Now = Now();
  c.ReadOnly = readOnly;
  c.CollectionPath = CollectionPath;
  if (qGuiApp) {
    c.MainFont = FromQFont(QGuiApplication::font());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      c.ScreenWidth = screen->size().width();
      c.ScreenHeight = screen->size().height();
    }
  }
  c.NothingOutstanding = GetOutstandingCount(false) == 0 && (!FinalDrillQueue || FinalDrillQueue->Count() == 0);
  return c;
}

void TDatabase::LoadCollectionIni() {
  // A read-only .Kno file or medium: nothing of the folder may change, not
  // even by the migration of an older settings file.
  const bool readOnly = IsKnoFileReadOnly() || ReadOnlyMedium();
  Settings.UserLevel = UserLevel;  // kept when the file has no level
  CollectionIni = kv::LoadCollectionIni(CollectionPath, Settings, SettingsContext(readOnly));
  ApplySettings();
}

void TDatabase::ReadCollectionIni() {
  if (!CollectionIni) return;
  Settings.UserLevel = UserLevel;
  kv::ReadCollectionIni(*CollectionIni, Settings, SettingsContext(IsKnoFileReadOnly() || ReadOnlyMedium()));
  ApplySettings();
}

void TDatabase::WriteCollectionIni() {
  if (!CollectionIni) return;
  CollectSettings();
  kv::WriteCollectionIni(*CollectionIni, Settings, SettingsContext(IsReadOnly()));
}

void TDatabase::ReadRegistryWindowSettings() {
  if (CollectionIni) kv::ReadRegistryWindowSettings(*CollectionIni, Settings, SettingsContext(IsReadOnly()));
}

void TDatabase::WriteRegistryWindowSettings() {
  if (!CollectionIni || IsReadOnly()) return;
  try {
    kv::WriteRegistryWindowSettings(*CollectionIni, Settings);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write system configuration", e);
  }
}

namespace {
// The settings the collection object keeps in fields of its own, in one list
// for both directions: copy(field, setting).
template <class Copy>
void ExchangeFields(TDatabase& db, TCollectionSettings& s, Copy copy) {
  copy(db.QuestionFont, s.QuestionFont);
  copy(db.AnswerFont, s.AnswerFont);
  copy(db.HighlighterFont, s.HighlighterFont);
  copy(db.TextFont, s.TextFont);
  copy(db.TextBackgroundColor, s.TextBackgroundColor);
  copy(db.SoundDisplayAt, s.SoundDisplayAt);
  copy(db.SecondaryStoragePath, s.SecondaryStoragePath);
  for (size_t i = 0; i < std::size(s.LastFolders); ++i) copy(db.LastFolders[i], s.LastFolders[i]);
  copy(db.CDLabel, s.CDLabel);
  copy(db.ReplaceFilterPath, s.ReplaceFilterPath);
  copy(db.TranslationLanguage, s.TranslationLanguage);
  copy(db.TranslationFontName, s.TranslationFontName);
  copy(db.TranslationFontCharset, s.TranslationFontCharset);
  copy(db.PhoneticLanguage, s.PhoneticLanguage);
  copy(db.PhoneticFontName, s.PhoneticFontName);
  copy(db.PluginPath, s.PluginPath);
  copy(RandomizeDrill, s.RandomizeDrill);
  copy(SkipDrill, s.SkipDrill);
  copy(MaxOutstanding, s.MaxOutstanding);
}
}  // namespace

// The settings reach the collection object, the learning globals and the
// windows.
void TDatabase::ApplySettings() {
  ExchangeFields(*this, Settings, [](auto& field, const auto& setting) { field = setting; });
  const TCollectionSettings& s = Settings;
  CollectionAccess = static_cast<TAccessMode>(std::min<int>(s.CollectionAccess, amFullAccess));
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
  ExchangeFields(*this, Settings, [](const auto& field, auto& setting) { setting = field; });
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
    TTypedFile f(2);
    f.Create(file);
    const uint16_t words[2] = {ComponentSlotMarker, 0};
    f.Write(0, &words[0]);
    f.Write(1, &words[1]);
    f.Close();
  } catch (const std::exception& e) {
    ShowFatalError("Cannot create component file\r\n" + file, e);
  }
}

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
void TDatabase::EraseRepHist() { history_->EraseRepHist(); }
void TDatabase::RecoverRepetitionHistory(bool& cancelled) { history_->RecoverRepetitionHistory(cancelled); }

}  // namespace kv
