/*
 * Carries the options dialog's values between the dialog and the places that hold them: the
 * collection's settings and data record, the program's settings and a few program-wide variables.
 * ReadOptions fills a TOptionValues, the two check functions and ChooseLeechMode keep it free of
 * contradictions while the user edits, and TakeOptions stores it on OK. Sounds and the background
 * travel as names and are turned into registry members on the way back. The lists for the language
 * boxes are built from the files in the collection's and the program's folders and from the
 * interface languages. Restoring the default algorithm stands apart and acts at once.
 */
#include "shell/options.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/learning_queue.h"
#include "collection/registry_services.h"
#include "collection/repetition_commit.h"
#include "collection/scheduling_services.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/collection_password.h"
#include "shell/interface_translation.h"
#include "shell/program_settings.h"

namespace kv {

namespace fs = std::filesystem;

// Keeps two rules: a mouse gesture shows either the translation or the transcription, and each of
// these texts answers to one gesture. Checking translation on middle click, for example, clears
// translation on mouse move and transcription on middle click, while transcription on mouse move
// may stay.
void CheckMouseOption(TOptionValues& v, TMouseOption option, bool checked) {
  using O = TMouseOption;
  // Indexed by the option's value, so the order here must follow the order of TMouseOption.
  bool* flags[] = {&v.TranslationOnMouseMove, &v.TranslationOnMiddleClick, &v.TranscriptionOnMouseMove,
                   &v.TranscriptionOnMiddleClick};
  *flags[static_cast<int>(option)] = checked;
  // Clearing an option cannot create a conflict, so the others stay as they are.
  if (!checked) return;
  switch (option) {
    case O::TranslationOnMiddleClick:
      v.TranslationOnMouseMove = v.TranscriptionOnMiddleClick = false;
      break;
    case O::TranscriptionOnMiddleClick:
      v.TranslationOnMiddleClick = v.TranscriptionOnMouseMove = false;
      break;
    case O::TranslationOnMouseMove:
      v.TranslationOnMiddleClick = v.TranscriptionOnMouseMove = false;
      break;
    case O::TranscriptionOnMouseMove:
      v.TranslationOnMouseMove = v.TranscriptionOnMiddleClick = false;
      break;
  }
}

// The two automatic modes exclude semi-leeches, so choosing one clears that box. CheckSemiLeeches
// keeps the same rule from the other side. A mode above the last one is taken as lcAutoPostpone.
void ChooseLeechMode(TOptionValues& v, uint8_t mode) {
  v.LeechMode = std::min<uint8_t>(mode, lcAutoPostpone);
  if (v.LeechMode == lcAutoForget || v.LeechMode == lcAutoPostpone) v.SemiLeeches = false;
}

void CheckSemiLeeches(TOptionValues& v, bool checked) {
  v.SemiLeeches = checked;
  // Here the box wins and the automatic mode gives way to the wizard; a mode that is not automatic
  // is kept.
  if (checked && (v.LeechMode == lcAutoForget || v.LeechMode == lcAutoPostpone)) v.LeechMode = lcWizard;
}

namespace {

// Gives an empty name for member 0, for a negative member and for a registry that is not there, so
// callers need no check of their own.
std::string MemberName(TDatabase& db, int kind, int32_t member) {
  IRegistry* registry = member > 0 ? db.GetRegistry(kind) : nullptr;
  if (!registry) return {};
  std::string name;
  registry->GetMemberName(member, name);
  return name;
}

// The member of that name; 0 when there is none.
int32_t FindMemberByName(TDatabase& db, int kind, const std::string& name) {
  IRegistry* registry = name.empty() ? nullptr : db.GetRegistry(kind);
  int32_t position = 0;
  // The position counts only when FindMember reports a match.
  if (registry && registry->FindMember(name, position)) return position;
  return 0;
}

// A path of one character is left alone, so the root "/" does not become empty and get read as no
// choice.
std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

bool FolderExists(const std::string& path) {
  // With an error code, a path that cannot be examined counts as missing instead of throwing out
  // of the dialog's OK.
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// Step five of OK. The key is written at once only where the choice stands.
void TakeSecondaryStorage(TDatabase& db, TOptionValues& v) {
  const std::string base = db.CollectionPath;
  std::string path = WithoutTrailingSeparator(v.SecondaryStorage);
  // An empty field means the collection's own folder.
  if (path.empty()) path = base;
  if (!FolderExists(path)) {
    switch (AskYesNoCancel("Warning! Secondary storage path does not exist:\r\n" + path + "\r\n" +
                           "Invalidate the choice?")) {
      case mrCancel:
        // Cancel takes the path into the settings but returns before the key is written.
        db.Settings.SecondaryStoragePath = path;
        return;
      case mrYes:
        // Yes drops the typed path for the collection's folder and empties the dialog's field; No
        // goes on with the missing folder. Both then reach the common storing below.
        path = base;
        v.SecondaryStorage.clear();
        break;
      default: break;
    }
  } else if (path != base && !FolderExists((fs::path(path) / "elements").string())) {
    // Any answer but Yes leaves the former storage in place, in the settings as well as in the
    // file.
    if (AskYesNo("Warning! Secondary storage Elements directory does not exist:\r\n" + path + "\\elements" + "\r\n" +
                 "Keep the setting?") != mrYes)
      return;
  }
  db.Settings.SecondaryStoragePath = path;
  // The collection's own folder is written as an empty value, matching the empty field ReadOptions
  // shows for it.
  if (db.CollectionIni && !db.IsKnoFileReadOnly())
    db.CollectionIni->WriteString("Storage", "Secondary", path == base ? "" : path);
}

void TakeLanguages(TDatabase& db, TProgramSettings& program, const TOptionValues& v) {
  TCollectionSettings& s = db.Settings;
  // Only a real change of language creates the registry again; a name differing just in case
  // counts as the same and keeps its stored spelling.
  if (!SameTextAscii(v.Translation, s.TranslationLanguage)) {
    s.TranslationLanguage = v.Translation;
    if (!db.IsReadOnly()) db.CreateTranslationRegistry();
  }
  s.TranslationFontName = v.TranslationFont;
  s.TranslationFontCharset = v.TranslationCharset;
  s.TranslateSoundsOnMouseMove = v.TranslateSounds;
  // Both sides are compared in capitals, and the capitals are what is stored.
  const std::string phonetic = UpperCaseAscii(v.Phonetic);
  if (phonetic != UpperCaseAscii(s.PhoneticLanguage)) {
    s.PhoneticLanguage = phonetic;
    if (!db.IsReadOnly()) db.CreatePhoneticRegistries();
  }
  s.PhoneticFontName = v.PhoneticFont;
}

}  // namespace

std::string FeedbackSoundName(TDatabase& db, bool success) {
  return MemberName(db, rkSound, success ? db.Settings.SuccessSound : db.Settings.FailureSound);
}

// Unlike the silent lookup in TakeOptions, this tells the user when the name is unknown. The
// setting then keeps its member, and 0 is returned.
int32_t TakeFeedbackSound(TDatabase& db, bool success, const std::string& name) {
  const int32_t member = FindMemberByName(db, rkSound, name);
  if (member == 0) {
    ShowInformation("Item not found in sound registry\r\n" + name);
    return 0;
  }
  (success ? db.Settings.SuccessSound : db.Settings.FailureSound) = member;
  return member;
}

TOptionValues ReadOptions(TDatabase& db, const TProgramSettings& program) {
  const TCollectionSettings& s = db.Settings;
  TOptionValues v;
  // A stored value outside the dialog's range is shown as the nearest limit, and an OK then stores
  // that limit.
  v.ForgettingIndex = std::clamp<int>(db.DataRecord.DefaultForgettingIndex, MinOptionsForgettingIndex,
                                      MaxOptionsForgettingIndex);
  v.RandomizeDrill = RandomizeDrill;
  v.SkipDrill = SkipDrill;
  v.SoundMode = static_cast<TSoundFeedback>(std::min<int>(s.SoundFeedbackMode, sfCustom));
  // In the other modes both names stay empty. TakeOptions finds no member for an empty name and so
  // leaves the stored sounds alone.
  if (v.SoundMode == sfCustom) {
    v.SuccessSound = FeedbackSoundName(db, true);
    v.FailureSound = FeedbackSoundName(db, false);
  }
  v.MidnightShift = program.MidnightShift;
  v.SecondaryStorage = s.SecondaryStoragePath == db.CollectionPath ? "" : s.SecondaryStoragePath;
  v.DefaultElement = s.DefaultElement;
  v.Level = UserLevel;
  v.Access = CollectionAccess;
  // With the collection's file read only, the access mode is marked as fixed.
  v.AccessFixed = db.CollectionOpen && db.IsKnoFileReadOnly();
  v.HideNavigation = s.HideNavigation;
  v.HideLevel = s.HideLevel;
  v.DebugMode = program.DebugMode;
  v.LibraryProcedures = program.LibraryProcedures;
  v.CompileLexicon = CompileLexicon;
  v.Phonetic = UpperCaseAscii(s.PhoneticLanguage);
  v.PhoneticFont = s.PhoneticFontName;
  v.Localization = program.InterfaceLanguage;
  v.Translation = s.TranslationLanguage;
  v.TranslationFont = s.TranslationFontName;
  v.TranslationCharset = s.TranslationFontCharset;
  v.TranslateSounds = s.TranslateSoundsOnMouseMove;
  v.HelpMode = program.HelpMode;
  v.Background = MemberName(db, rkImage, s.Background);
  v.ChildrenLimit = std::clamp<int>(s.ChildrenLimit, MinChildrenLimit, MaxChildrenLimit);
  v.TrimShortcuts = program.TrimShortcuts;
  v.RemoveFormatting = program.RemoveFormatting;
  v.MarkHTMLBorders = s.MarkHTMLBorders;
  v.TranslationOnMouseMove = s.TranslationOnMouseMove;
  v.TranslationOnMiddleClick = s.TranslationOnMiddleClick;
  v.TranscriptionOnMouseMove = s.PhoneticOnMouseMove;
  v.TranscriptionOnMiddleClick = s.PhoneticOnMiddleClick;
  v.EditOnClick = s.EditOnClick;
  v.ActivateOnMouseMove = s.ActivateOnMouseMove;
  v.LeechMode = std::min<uint8_t>(s.LeechMode, lcAutoPostpone);
  v.SemiLeeches = s.HuntSemiLeeches;
  v.UseHTMLFont = s.UseHTMLFont;
  return v;
}

namespace {

// The program's copy of the current category's record (which the tree's
// category commands edit) goes back to the registry; only with full access,
// and never over a member that is gone.
void WriteBackCurrentCategory(TDatabase& db) {
  // The member number must be above 0, and the access must allow content to be written.
  if (CurrentCategory <= 0 || !MayWrite(TWriteKind::Content, db.IsReadOnly())) return;
  // The cast gives null both for an absent registry and for one of another kind.
  auto* categories = dynamic_cast<ICategoryRegistry*>(db.Registries.CategoryRegistry.get());
  if (categories == nullptr || categories->IsMemberDeleted(CurrentCategory) ||
      !db.IsValidHook(CurrentCategoryRecord.Hook, false))
    return;
  categories->WriteCategory(CurrentCategory, CurrentCategoryRecord);
}

}  // namespace

// Returns false only when the repeated password is not confirmed; problems met later are shown to
// the user and the rest is still taken. It changes v too: the password is wiped, and an
// invalidated storage path is emptied.
bool TakeOptions(TDatabase& db, TProgramSettings& program, TOptionValues& v) {
  // A new password is typed again first; cancelled, nothing is taken.
  if (v.PasswordChanged && !v.Password.empty() && !VerifyNewPassword(v.Password)) return false;
  TCollectionSettings& s = db.Settings;
  // What the collection's files allow is written: an access mode chosen in
  // this dialog governs what comes after its OK, not the OK itself.
  const bool mayWrite = db.CollectionIni && !db.IsKnoFileReadOnly();
  db.DataRecord.DefaultForgettingIndex =
      static_cast<uint8_t>(std::clamp(v.ForgettingIndex, MinOptionsForgettingIndex, MaxOptionsForgettingIndex));
  // A name not found keeps the sound there was.
  if (const int32_t m = FindMemberByName(db, rkSound, v.SuccessSound); m != 0) {
    s.SuccessSound = m;
    if (mayWrite) db.CollectionIni->WriteInteger("Learning", "Success sound", m);
  }
  if (const int32_t m = FindMemberByName(db, rkSound, v.FailureSound); m != 0) {
    s.FailureSound = m;
    if (mayWrite) db.CollectionIni->WriteInteger("Learning", "Failure sound", m);
  }
  s.SoundFeedbackMode = v.SoundMode;
  if (mayWrite) db.CollectionIni->WriteInteger("Learning", "Sound mode", v.SoundMode);
  // The program-wide variable and the collection's setting are set together. ReadOptions reads the
  // variable, so setting only one would let the dialog and the collection drift apart.
  // CompileLexicon below is handled the same way.
  RandomizeDrill = s.RandomizeDrill = v.RandomizeDrill;
  SkipDrill = s.SkipDrill = v.SkipDrill;
  // Limits the shift to 0 to 16, so 20 is stored as 16.
  program.MidnightShift = std::clamp(v.MidnightShift, 0, 16);
  TakeSecondaryStorage(db, v);
  s.HideNavigation = v.HideNavigation;
  s.HideLevel = v.HideLevel;
  if (v.PasswordChanged && !SetCollectionPassword(db, v.Password.substr(0, MaxPasswordLength)))
    ShowError("Cannot change the password of " + db.CollectionPath);
  // Cleared whether or not the change succeeded, so that a second OK with the same values does not
  // set the password again and its text does not stay in v.
  v.PasswordChanged = false;
  v.Password.clear();
  CompileLexicon = s.CompileLexicon = v.CompileLexicon;
  s.ChildrenLimit = static_cast<uint16_t>(std::clamp(v.ChildrenLimit, MinChildrenLimit, MaxChildrenLimit));
  WriteBackCurrentCategory(db);
  // Creating a registry may throw. The error is shown and the options below are still taken, but
  // what TakeLanguages had left to do, such as the phonetic language after a failed translation
  // registry, is skipped.
  try {
    TakeLanguages(db, program, v);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set language options", e);
  }
  s.TranslationOnMouseMove = v.TranslationOnMouseMove;
  s.TranslationOnMiddleClick = v.TranslationOnMiddleClick;
  s.PhoneticOnMouseMove = v.TranscriptionOnMouseMove;
  s.PhoneticOnMiddleClick = v.TranscriptionOnMiddleClick;
  s.EditOnClick = v.EditOnClick;
  s.ActivateOnMouseMove = v.ActivateOnMouseMove;
  if (mayWrite) db.CollectionIni->WriteBool("Access", "Activate on mouse move", v.ActivateOnMouseMove);
  // A new default background shows behind the element at once.
  if (const int32_t background = FindMemberByName(db, rkImage, v.Background); background != s.Background) {
    // An empty or unknown name gives 0 and so removes the background, unlike the sounds, which
    // keep their old member.
    s.Background = background;
    ElementWindowSeam->RefreshElement();
  }
  s.DefaultElement = v.DefaultElement;
  program.TrimShortcuts = v.TrimShortcuts;
  program.RemoveFormatting = v.RemoveFormatting;
  program.DebugMode = v.DebugMode;
  program.LibraryProcedures = v.LibraryProcedures;
  program.HelpMode = std::clamp(v.HelpMode, 0, 3);
  s.MarkHTMLBorders = v.MarkHTMLBorders;
  s.UseHTMLFont = v.UseHTMLFont;
  s.HuntSemiLeeches = v.SemiLeeches;
  s.LeechMode = std::min<uint8_t>(v.LeechMode, lcAutoPostpone);
  // Comes after the last assignment to program, so that the finished settings are applied
  // together.
  ApplyProgramSettings(program);
  // A read-only mode chosen here keeps the closing from writing them.
  if (mayWrite && db.IsReadOnly()) db.WriteChosenSettings();
  SchedulingServicesSeam->UpdateStatistics();
  return true;
}

namespace {

// The names (without extension) of the files in folder whose extension is
// ext, whatever the case of either.
std::vector<std::string> NamesWithExtension(const std::string& folder, const std::string& ext) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that does not exist sets the error code, the loop never starts, and the list comes
  // back empty.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path p = it->path();
    if (SameTextAscii(p.extension().string(), ext)) names.push_back(p.stem().string());
  }
  // Directory order is not defined, so sorting gives the boxes a steady order; it compares bytes,
  // which puts capitals before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> TranslationList(const std::string& collectionFolder) {
  std::vector<std::string> list{"None"};
  for (const std::string& name : NamesWithExtension((fs::path(collectionFolder) / "translat").string(), ".reg"))
    list.push_back(name);
  return list;
}

// For a pair LATIN1.reg and LATIN2.reg the list holds LATIN once, taken from the first file. The
// leading entry is in capitals, as are the phonetic names ReadOptions hands over.
std::vector<std::string> PhoneticList(const std::string& programFolder) {
  std::vector<std::string> list{"NONE"};
  for (const std::string& name : NamesWithExtension((fs::path(programFolder) / "PHONETIC").string(), ".reg")) {
    // The two files of a pair end in 1 and 2; the pair is named once.
    if (name.empty() || name.back() == '2') continue;
    list.push_back(name.substr(0, name.size() - 1));
  }
  return list;
}

// English and None are offered in any case; a further language appears only when
// HasInterfaceLanguage accepts it.
std::vector<std::string> LocalizationList() {
  std::vector<std::string> list{"English", "None"};
  for (const std::string& name : TranslationLanguages())
    if (HasInterfaceLanguage(name)) list.push_back(name);
  return list;
}

}  // namespace kv

namespace kv {

void RestoreDefaultAlgorithm(TDatabase& db) {
  // An empty path stands for the built-in algorithm, so a second call only informs the user and
  // unloads nothing.
  if (db.Settings.PluginPath.empty()) {
    ShowInformation("Algorithm KV-10 already restored");
    return;
  }
  SchedulingServicesSeam->UnloadPlugIn();
  db.Settings.PluginPath.clear();
  ShellSeam->SetPluginInUse(false);
  ShowInformation("Algorithm KV-10 restored");
}

}  // namespace kv
