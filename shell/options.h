#pragma once
// The options of the Options dialog as one record, read from the open
// collection and the program settings, the rules that tie some of them
// together while the user changes them, and OK: the checks (password,
// secondary storage) and the taking of every value, in that order.
//
// The password is never shown: its field starts empty. The first change of
// the field asks for the present password; OK asks for a new one again and
// stores it, or, emptied after that first change, removes the password.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/collection_access.h"
#include "foundation/shell_services.h"

namespace kv {

class TDatabase;
struct TProgramSettings;

inline constexpr int MinOptionsForgettingIndex = 3, MaxOptionsForgettingIndex = 20;
inline constexpr int MinChildrenLimit = 5, MaxChildrenLimit = 500;
inline constexpr int MaxPasswordLength = 10;

enum TSoundFeedback : uint8_t { sfNone = 0, sfDefault = 1, sfCustom = 2 };

struct TOptionValues {
  // Learning
  int ForgettingIndex = 10;
  bool RandomizeDrill = true, SkipDrill = false;
  TSoundFeedback SoundMode = sfNone;
  std::string SuccessSound, FailureSound;  // sound registry member names
  int MidnightShift = 0;
  // Access
  std::string SecondaryStorage;  // empty: the collection's own folder
  bool PasswordChanged = false;  // the present password was given
  std::string Password;          // at most MaxPasswordLength characters
  int32_t DefaultElement = 0;  // 0: the last used
  TUserLevel Level = ulBeginner;
  TAccessMode Access = amFullAccess;
  bool AccessFixed = false;  // the collection file is read-only
  bool HideNavigation = false, HideLevel = false, DebugMode = false, CompileLexicon = false;
  bool LibraryProcedures = false;
  // Language
  std::string Phonetic = "NONE", PhoneticFont = "Arial";
  std::string Localization = "None";
  std::string Translation = "None", TranslationFont;
  uint8_t TranslationCharset = 1;
  bool TranslateSounds = true;
  // Kelvandor
  int HelpMode = 2;
  std::string Background;  // image registry member name; empty: none
  int ChildrenLimit = 100;
  bool TrimShortcuts = false, RemoveFormatting = true, MarkHTMLBorders = false;
  // Mouse
  bool TranslationOnMouseMove = false, TranslationOnMiddleClick = false;
  bool TranscriptionOnMouseMove = false, TranscriptionOnMiddleClick = false;
  bool EditOnClick = true, ActivateOnMouseMove = false;
  // Leeches
  uint8_t LeechMode = 1;  // None, Wizard, Auto-forget, Auto-postpone
  bool SemiLeeches = true;
  // Fonts
  bool UseHTMLFont = true;
};

// The four mouse triggers of translation and transcription.
enum class TMouseOption : uint8_t {
  TranslationOnMouseMove,
  TranslationOnMiddleClick,
  TranscriptionOnMouseMove,
  TranscriptionOnMiddleClick,
};
// Ticking one trigger unticks the other trigger of its kind and the same
// trigger of the other kind: a move or a click does only one thing.
void CheckMouseOption(TOptionValues& v, TMouseOption option, bool checked);

enum TLeechChoice : uint8_t { lcNone = 0, lcWizard = 1, lcAutoForget = 2, lcAutoPostpone = 3 };
// Semi-leeches are only hunted through the wizard.
void ChooseLeechMode(TOptionValues& v, uint8_t mode);
void CheckSemiLeeches(TOptionValues& v, bool checked);

// The custom feedback sounds. The name of the success (or failure) sound;
// Play: the member of that name becomes that sound, its number returned to
// be played; a name not found is reported and gives 0.
std::string FeedbackSoundName(TDatabase& db, bool success);
int32_t TakeFeedbackSound(TDatabase& db, bool success, const std::string& name);

// The current values of the open collection (and of the program settings).
TOptionValues ReadOptions(TDatabase& db, const TProgramSettings& program);

// OK. False when a check failed and the dialog stays open; then nothing
// was taken. Values marked as applied at once (the level, the access mode)
// are the dialog's to apply while it is open.
bool TakeOptions(TDatabase& db, TProgramSettings& program, TOptionValues& v);

// The language lists: "None" and the collection's translation registries;
// "NONE" and the phonetic pairs of the program folder (named without their
// trailing 1); "English", "None" and the localization tables (the user's and
// the shipped ones).
std::vector<std::string> TranslationList(const std::string& collectionFolder);
std::vector<std::string> PhoneticList(const std::string& programFolder);
std::vector<std::string> LocalizationList();

}  // namespace kv

namespace kv {
// "Restore default": the plug-in goes and the program's own algorithm is
// used; the text shown tells which happened.
void RestoreDefaultAlgorithm(TDatabase& db);
}  // namespace kv
