#pragma once
// The collection's own settings file, collection.ini in the collection
// folder: every key the collection object reads at opening and writes at
// closing, with its default. Values that belong to windows (the knowledge
// tree's buttons, the element window's Next mode, the registry window) are
// kept here as plain fields; the collection object hands them to the windows.
// Older collections kept these keys in ks.ini or system.ini.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/codecs.h"
#include "foundation/font_record.h"

namespace kv {

class TIniFile;

// What reading and writing need to know of the collection and the program.
struct TSettingsContext {
  int32_t Today = 0;              // learning day
  double ItemBurden = 0;          // of the collection record, for a new day
  double TopicBurden = 0;
  TDateTime Now = 0;
  bool ReadOnly = false;          // read-only .Kno file or collection: nothing is written
  TFont MainFont;                 // the main window's font
  int ScreenWidth = 1024, ScreenHeight = 768;
  TColor ButtonShadowColor = clBtnShadow;
  bool NothingOutstanding = false;  // nothing outstanding and the final drill empty
  std::string CollectionPath;
};

struct TCollectionSettings {
  // Defaults
  TFont QuestionFont, AnswerFont, ContentsFont, HighlighterFont;
  bool UseHTMLFont = true;
  bool MarkHTMLBorders = false;
  int32_t TextFont = 0;
  uint8_t TextAlign = 0;
  bool UseRTL = false;  // section "Default"
  int32_t TextBackgroundColor = -1;
  int32_t Background = 0;
  int32_t BackgroundColor = 0;  // read only: its dialog writes it
  uint8_t SoundDisplayAt = 255;
  // Registry window
  int RegistryX = 0, RegistryY = 0, RegistryW = 0, RegistryH = 0;
  bool RegistryMaximized = false;
  int RegistryMembersWidth = 200, RegistryElementsHeight = 150;
  // Learning
  uint8_t SoundFeedbackMode = 0;
  int32_t SuccessSound = 0, FailureSound = 0;  // unchanged when missing
  bool RandomizeDrill = true;
  bool SkipDrill = false;
  int32_t BranchRoot = 0;
  std::string SubsetTitle, SubsetDate, SubsetFile;
  uint8_t LearningMode = 0;
  uint8_t LeechMode = 1;
  bool HuntSemiLeeches = true;
  // Stats of one learning day
  TDateTime OpeningTime = 0;
  uint16_t StatsDay = 0;
  double StartItemBurden = 0, StartTopicBurden = 0;
  uint16_t DayRepetitions = 0, DayLapses = 0;
  double DayTime = 0, DayRepTime = 0;  // in days
  int32_t MaxOutstanding = 0;
  // Navigation
  bool SynchronizeElementWithContents = false;
  bool SynchronizeItemDataWithContents = false;
  bool AutoScrollContents = false;
  bool AutoSortContents = false;
  bool SynchronizeContentsWithElement = true;
  uint8_t NextElementMode = 1;
  // Append
  int32_t CurrentCategory = 1, CurrentTasklist = 1;
  uint16_t ChildrenLimit = 100;
  // Access
  uint8_t CollectionAccess = 2;
  bool EditOnClick = true;
  bool ActivateOnMouseMove = false;
  int32_t UserLevel = 0;  // unchanged when missing
  bool HideNavigation = false, HideLevel = false, CompileLexicon = false;
  int32_t DefaultElement = 0;
  bool BlockPlayers = false;
  // Storage and paths
  std::string SecondaryStoragePath;
  std::string LastFolders[13];  // Text, HTML, XML, OLE, Image, Sound, Video, Script, Program, OKV, Backup, KV7 AV, Transfer
  std::string CDLabel, ReplaceFilterPath;
  // Language
  std::string TranslationLanguage = "None";
  std::string TranslationFontName;
  uint8_t TranslationFontCharset = 1;
  std::string PhoneticLanguage = "NONE";
  std::string PhoneticFontName = "Arial";
  bool PhoneticOnMouseMove = false, TranslationOnMouseMove = false, TranslateSoundsOnMouseMove = true;
  bool PhoneticOnMiddleClick = false, TranslationOnMiddleClick = false;
  // Search, plug-in, mail
  std::string LastSearchString, LastSearchDefinition;
  std::string PluginPath;
  std::string FAQFile;
  std::string MailUser = "User of Kelvandor";
  // Mercy (read only: the mercy dialog writes them)
  uint8_t MercyImportance = 5, MercyLateness = 1, MercyEasiness = 6, MercyInvestment = 10, MercyRecency = 8;
  int32_t MercyMode = 3;
};

extern const char* const LastFolderKeys[13];
inline constexpr size_t MaxStoredSearchLength = 120;

// The Registry section: the registry window's place and splitters.
void ReadRegistryWindowSettings(const TIniFile& ini, TCollectionSettings& s, const TSettingsContext& context);
void WriteRegistryWindowSettings(TIniFile& ini, const TCollectionSettings& s);
// Reads every key (missing keys give the defaults). A failure ends the
// reading with "Cannot read collection.ini file", keeping what was read.
void ReadCollectionIni(const TIniFile& ini, TCollectionSettings& s, const TSettingsContext& context);
// Writes the keys back; nothing on a read-only collection. A failure gives
// "Cannot write system configuration".
void WriteCollectionIni(TIniFile& ini, TCollectionSettings& s, const TSettingsContext& context);
// Chooses the file at opening: collection.ini, else an older ks.ini or
// system.ini, whose content is first written to collection.ini (whole, with
// the keys other parts keep there) and only then removed; a read-only
// collection keeps the old file and reads it in place. Returns the open
// settings file and fills s.
std::unique_ptr<TIniFile> LoadCollectionIni(const std::string& collectionFolder, TCollectionSettings& s,
                                            const TSettingsContext& context);

}  // namespace kv
