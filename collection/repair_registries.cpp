// The registry step of the repair: the recovery copies, their rebuilding
// from the live registries, and the exchange of the two sets.
#include "collection/repair_registries.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/file_formats.h"
#include "collection/repair_database.h"
#include "foundation/element_window_services.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/font_record.h"
#include "foundation/file_kinds.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/flag_scope.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/file_changes.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

const char* const kRecoveryStems[] = {"RText",    "RFont",     "RLexicon",  "ROLE",     "RImage",   "RSound",
                                      "RVideo",   "RScript",   "RProgram",  "RTemplate", "RTasklist", "RCategory", "RComment"};
const char* const kRecoveryExtensions[] = {".ptr", ".reg", ".mem", ".inf", ".iti", ".lst", ".dat", ".rtf"};

// The k-th new name tried for a member whose name another has: "!" put
// before the name k times, and from the tenth try on "!<k>!" instead, so that
// a name thousands of members share (a damaged names file) does not grow by
// a mark for each of them.
std::string DuplicateName(const std::string& stored, size_t k) {
  constexpr size_t kMostMarks = 9;
  return (k <= kMostMarks ? std::string(k, '!') : "!" + std::to_string(k) + "!") + stored;
}

// Removes the leftover files of an earlier repair's copies of the stems from
// the folder, in any case; a link goes as a link. The folder is listed once,
// not once for each of the hundred names.
void RemoveLeftovers(const fs::path& folder, const std::vector<std::string>& stems) {
  std::vector<std::string> names;
  for (const std::string& stem : stems)
    for (const char* extension : kRecoveryExtensions) names.push_back(stem + extension);
  std::vector<fs::path> leftovers;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameButCase(name, n); }))
      leftovers.push_back(it->path());
  }
  for (const fs::path& path : leftovers)
    if (!RemoveFile(path, ec) && ec) ShowError("Cannot delete " + path.string());
}

}  // namespace

void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void LetGoOfPassedElements(TRDatabase& db, int64_t element) {
  constexpr int64_t kElementsMapped = 65536;
  if (element % kElementsMapped == 0 && db.ElementInfoFile.RecordsMapped()) db.ElementInfoFile.MapRecords(true);
}

TRegistryKind RecoveryRegistryKind(int index) {
  static const TRegistryKind kinds[RecoveryRegistryCount] = {rkText,  rkTranslation, rkFont,   rkOLE,
                                                             rkImage, rkSound,       rkVideo,  rkScript,
                                                             rkProgram, rkTemplate,  rkTasklist, rkCategory,
                                                             rkComment};
  return kinds[index];
}

void AddRepairLine(TRDatabase& db, const std::string& text) {
  if (db.Progress) db.Progress->AddMessage(text, false);
}

void ReportSizeChange(TRDatabase& db, const std::string& name, int64_t reported, int64_t found, bool asError) {
  if (reported == found) return;
  const std::string text = std::string("Changed registry size") + RepairNewLine + "Registry:      " + name +
                           RepairNewLine + "Size reported:    " + std::to_string(reported) + RepairNewLine +
                           "Size found:  " + std::to_string(found);
  if (asError) db.ReportError(text);
  else ShowInformation(std::string("Warning!") + RepairNewLine + text);
}

bool IsBareLanguageName(const std::string& language) {
  if (language.empty()) return false;
  for (unsigned char c : language)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

// ---- the step -------------------------------------------------------------

void TRDatabase::RecoverRegistries() { TRegistryRepair(*this).Run(); }

TRegistryRepair::TRegistryRepair(TRDatabase& db) : db_(db) {}

TRegistryRepair::~TRegistryRepair() {
  // Whatever ended the step, the collection object keeps its live registries.
  SwapRegistries(false);
}

void TRegistryRepair::Run() {
  // Nothing is written or removed in a collection that may not be changed.
  try {
    db_.CheckWriteAccess(TWriteKind::Content);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot rebuild registries", e);
    return;
  }
  IElementWindowServices& window = *ElementWindowSeam;
  const bool synch = window.SynchButtonDown();
  window.SetSynchButtonDown(false);
  try {
    AddRepairLine(db_, std::string("Recovering registries") +
                           (RepairOptions.VerifyFilespace ? " and filespace references" : ""));
    // The live registries open their files per operation from here on, so
    // that none is held while its files are replaced.
    db_.ReleaseRegistryFiles();
    DeleteRecoveryRegistryFiles();
    CreateRecoveryRegistries();
    HoldRegistriesInMemory();
    RebuildRegistries();
    if (db_.Cancelled) db_.FormattedTexts.clear();
    bool stored = false;
    if (!db_.Cancelled) {
      bool elementsOpened = false, treeOpened = false;
      db_.OpenElementInfoFile(elementsOpened);
      db_.OpenContentsFile(treeOpened);
      try {
        AddRepairLine(db_, "Registering components");
        SwapRegistries(true);
        bool registered = RegisterAllComponents();
        if (registered) registered = TransferTemplates();
        SwapRegistries(false);
        // Which texts keep their formatting is known only from every element.
        if (!registered) db_.FormattedTexts.clear();
        // After a failed registration the copies are incomplete: comparing
        // them would only list members not reached.
        if (registered) {
          CompareRegistries();
          // The copies reach their files before the store their templates
          // lead into is installed: without them nothing is installed.
          if (!StoreHeldRegistries()) registrationComplete_ = false;
          stored = FinishNewStore();
        } else {
          std::error_code ec;
          newStore_.reset();
          fs::remove(NewStoreFile(), ec);
        }
      } catch (...) {
        SwapRegistries(false);
        db_.CloseContentsFile(treeOpened);
        db_.CloseElementInfoFile(elementsOpened);
        throw;
      }
      db_.CloseContentsFile(treeOpened);
      db_.CloseElementInfoFile(elementsOpened);
    }
    StoreHeldRegistries();
    window.DestroyComponents();
    SaveRegistryIndexes = true;
    if (!db_.Cancelled && stored) {
      InstallRecoveredRegistries();
    } else if (stored) {
      std::error_code ec;
      fs::remove(NewStoreFile(), ec);
    }
  } catch (const std::exception& e) {
    SwapRegistries(false);
    StoreHeldRegistries();
    SaveRegistryIndexes = true;
    ShowExceptionError("Cannot rebuild registries", e);
    db_.Cancelled = true;
  }
  for (auto& copy : db_.RecoveryRegistries) copy.reset();
  DeleteRecoveryRegistryFiles();
  if (db_.EmptyElements > 0) ShowInformation(std::to_string(db_.EmptyElements) + " empty elements found");
  window.SetSynchButtonDown(synch);
}

// ---- the copies -----------------------------------------------------------

bool TRegistryRepair::TranslationIncluded() const {
  if (!RepairOptions.VerifyTranslation) return false;
  const IRegistry* live = swapped_ ? db_.RecoveryRegistries[rrTranslation].get()
                                   : db_.Registries.TranslationRegistry.get();
  return live != nullptr && IsBareLanguageName(db_.Settings.TranslationLanguage);
}

std::unique_ptr<IRegistry>& TRegistryRepair::LiveField(int index) {
  TCollectionRegistries& r = db_.Registries;
  switch (static_cast<TRecoveryRegistry>(index)) {
    case rrText: return r.TextRegistry;
    case rrTranslation: return r.TranslationRegistry;
    case rrFont: return r.FontRegistry;
    case rrOLE: return r.OLERegistry;
    case rrImage: return r.ImageRegistry;
    case rrSound: return r.SoundRegistry;
    case rrVideo: return r.VideoRegistry;
    case rrScript: return r.ScriptRegistry;
    case rrProgram: return r.ProgramRegistry;
    case rrTemplate: return r.TemplateRegistry;
    case rrTasklist: return r.TasklistRegistry;
    case rrCategory: return r.CategoryRegistry;
    case rrComment: return r.CommentRegistry;
    case RecoveryRegistryCount: break;
  }
  throw std::out_of_range("No recovery registry #" + std::to_string(index));
}

void TRegistryRepair::DeleteRecoveryRegistryFiles() {
  try {
    if (RepairOptions.VerifyTranslation && IsBareLanguageName(db_.Settings.TranslationLanguage))
      RemoveLeftovers(db_.CollectionFile("translat"), {"R" + db_.Settings.TranslationLanguage});
    RemoveLeftovers(db_.CollectionFile("registry"), {std::begin(kRecoveryStems), std::end(kRecoveryStems)});
    db_.ForgetResolvedFiles();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete the files of recovery registries", e);
  }
}

void TRegistryRepair::CreateRecoveryRegistries() {
  if (RepairOptions.VerifyTranslation && db_.Registries.TranslationRegistry &&
      !IsBareLanguageName(db_.Settings.TranslationLanguage))
    ShowError("Cannot verify the translation registry: \"" + db_.Settings.TranslationLanguage +
              "\" is not a plain language name");
  TFlagScope recovery(CreatingRecoveryRegistries, true);
  IRegistryFactory& factory = *RegistryFactorySeam;
  for (int i = 0; i < RecoveryRegistryCount; ++i) {
    if (!LiveField(i)) continue;
    if (i == rrTranslation && !TranslationIncluded()) continue;
    const std::string stem = i == rrText ? "text" : i == rrTranslation ? db_.Settings.TranslationLanguage : "";
    // The text copy feeds no lexicon: the lexicon has a step of its own.
    db_.RecoveryRegistries[i] = factory.CreateRegistry(RecoveryRegistryKind(i), db_.CollectionPath, stem, nullptr);
  }
}

void TRegistryRepair::HoldRegistriesInMemory() {
  for (int i = 0; i < RecoveryRegistryCount; ++i) {
    IRegistry* copy = db_.RecoveryRegistries[i].get();
    IRegistry* live = LiveField(i).get();
    if (!copy || !live) continue;
    copy->HoldFilesInMemory();
    // The live registry is read in order: through windows of its files.
    live->HoldFilesForReading();
  }
}

bool TRegistryRepair::StoreHeldRegistries() {
  bool all = true;
  for (int i = 0; i < RecoveryRegistryCount; ++i) {
    if (IRegistry* live = LiveField(i).get()) live->ReleaseFiles();
    IRegistry* copy = db_.RecoveryRegistries[i].get();
    if (!copy) continue;
    try {
      copy->StoreHeldFiles();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot write the rebuilt " + copy->Name() + " registry", e);
      all = false;
    }
    copy->ReleaseFiles();
  }
  return all;
}

namespace {
// The kinds whose format byte names a file's format or a template's kind
// (or is 0): the texts', comments' and translations' formats are their own.
bool KeepsFormats(TRegistryKind kind) {
  switch (kind) {
    case rkFont: case rkImage: case rkSound: case rkVideo: case rkScript: case rkProgram: case rkTemplate:
    case rkOLE: case rkCategory: case rkTasklist:
      return true;
    case rkNone: case rkText: case rkLexicon: case rkTranslation: case rkPhoneticWord:
    case rkPhoneticTranscription: case rkComment:
      return false;
  }
  return false;
}
}  // namespace

void TRegistryRepair::RebuildRegistries() {
  TFlagScope noLexicon(CompileLexicon, false);
  static const TRecoveryRegistry order[] = {rrText,  rrTranslation, rrTemplate, rrFont,     rrScript,
                                            rrProgram, rrOLE,       rrVideo,    rrImage,    rrSound,
                                            rrTasklist, rrCategory, rrComment};
  for (TRecoveryRegistry i : order) {
    if (db_.Cancelled) return;
    IRegistry* copy = db_.RecoveryRegistries[i].get();
    IRegistry* live = LiveField(i).get();
    if (!copy || !live) continue;
    RebuildRegistry(*live, *copy);
    if (i == rrFont && !db_.Cancelled) {
      MendFontRecords(*copy);
      MendDefaultTextFont();
    }
  }
}

void TRegistryRepair::RebuildRegistry(IRegistry& live, IRegistry& copy) {
  if (db_.Cancelled) return;
  TRegistryFiles liveFiles(&live), copyFiles(&copy);
  const int32_t n = live.CountMemberRecords();
  // Members go at the end one after another: found by name through a table
  // of their own, the name index put in order once they are all there.
  copy.BeginAppending(live);
  const std::string name = live.Name();
  AddRepairLine(db_, "Rebuilding " + name + " registry (" + std::to_string(live.IndexCount()) + " of " +
                         std::to_string(n) + " members)");
  const bool texts = live.Kind() == rkText;
  const bool translations = live.Kind() == rkTranslation;
  const bool comments = live.Kind() == rkComment;
  if (texts) db_.FormattedTexts.assign(static_cast<size_t>(n) + 1, false);
  // A plain text's slot names its font: checked against the live fonts,
  // whose copy keeps their positions.
  IRegistry* fonts = texts ? db_.GetRegistry(rkFont) : nullptr;
  std::optional<TRegistryFiles> fontFiles;
  if (fonts) fontFiles.emplace(fonts);
  if (comments) lostComments_.assign(static_cast<size_t>(n) + 1, false);
  // The tries the last duplicate of each name took: names are only added,
  // so the next duplicate starts past them instead of trying them again.
  std::unordered_map<std::string, size_t> triesOfName;
  for (int32_t p = 1; p <= n; ++p) {
    db_.ProgressDone += 30;
    if (p % 300 == 1) {
      db_.AddProgress(0);
      if (db_.Progress)
        db_.Progress->SetReportText("Rebuilding " + name + " registry at member #" + std::to_string(p) + " of " +
                                    std::to_string(n));
      if (db_.PollCancel()) break;
    }
    bool deleted = live.IsMemberDeleted(p);
    int32_t target = p;
    const bool redirected = live.ResolveRedirection(target, 0) == 1;
    if (redirected) deleted = true;
    int32_t slot = 0, slotData = 0;
    uint8_t format = 0;
    if (!deleted) {
      slot = live.GetMemberSlot(p);
      slotData = live.GetMemberSlotData(p);
      const int32_t named = slot;
      if (RepairOptions.VerifyFilespace) live.CheckMemberStorage(p, slot);
      int32_t q = p;
      format = live.GetMemberFormat(q);
      if (texts && format > 2) format = FormatFromStorage(p, format, slot);
      else if (KeepsFormats(live.Kind()) && FileFormatName(live.Kind(), format) == "-")
        format = FormatOfItsKind(live, p, format, slot);
      // A page whose slot was let go is plain text.
      if (texts && format == 2 && named != 0 && slot == 0) format = 0;
      if (texts && format == 0 && slot != 0 && fonts) slot = LinkedFont(*fonts, p, slot);
    }
    int32_t added = 0;
    std::string stored;
    if (!deleted) {
      int32_t q = p;
      live.GetMemberNameRaw(q, stored);
    }
    // A comment is never empty: one that reads so lost its text with the
    // names file (cut short), and its elements stop naming it.
    const bool lost = comments && !deleted && stored.empty();
    if (lost) lostComments_[static_cast<size_t>(p)] = true;
    if (deleted || lost || (translations && stored == "?")) {
      copy.AppendEmptyMember();
      added = copy.CountMemberRecords();
    } else {
      // Translations may repeat: member p translates text member p.
      const int32_t same = translations ? 0 : copy.AppendedMemberNamed(stored);
      if (same != 0) {
        std::string title = StoredToUtf8(stored);
        MakeTitleLine(title);
        db_.ReportError("Duplicate member name: \"" + title + "\"" + RepairNewLine +
                        "Members #" + std::to_string(p) + " and #" + std::to_string(same));
        size_t& tries = triesOfName[stored];
        std::string renamed;
        do renamed = DuplicateName(stored, ++tries);
        while (copy.AppendedMemberNamed(renamed) != 0);
        stored = std::move(renamed);
      }
      added = copy.AppendNamedMember(StoredToUtf8(stored));
    }
    // The copy only appends: a member anywhere else would put every later
    // member at a wrong position.
    if (added != p)
      throw std::runtime_error("The copy of the " + name + " registry is out of step at member #" +
                               std::to_string(p));
    if (redirected && target != 0) copy.SetRedirection(p, target, 2);
    if (!deleted && !lost) {
      if (slot != 0) copy.SetMemberSlot(p, slot);
      if (slotData != 0) copy.SetMemberSlotData(p, slotData);
      if (format != 0) {
        copy.SetMemberFormat(p, format);
        RebuildTextStorage(p, live, slotData, slot, copy);
      }
    }
  }
  // Nothing is looked up by name in the copy from here on: its name index
  // is sorted, and its names go to their file, the memory they held free
  // for the next copy.
  if (!db_.Cancelled) copy.FinishAppending();
  ReturnFreedMemory();
}

uint8_t TRegistryRepair::FormatFromStorage(int32_t position, uint8_t format, int32_t slot) {
  // Of a text's formats only the page leaves a file of its own: a text whose
  // slot holds one is a page, any other is read as plain text.
  const bool page = slot > 0 && FileExistsPlain(db_.GetFilespacePath(slot, "HTM", fmExisting));
  const uint8_t found = page ? 2 : 0;
  db_.ReportError("Text member #" + std::to_string(position) + " has the format " + std::to_string(format) +
                  ", which no text has" + RepairNewLine + "Set to " + (page ? "HTML" : "plain text") +
                  " by what its storage holds");
  return found;
}

uint8_t TRegistryRepair::FormatOfItsKind(IRegistry& live, int32_t position, uint8_t format, int32_t slot) {
  const TRegistryKind kind = live.Kind();
  uint8_t found = 0;
  std::string by = "as the first format of its kind";
  if (kind == rkImage || kind == rkSound || kind == rkVideo) {
    std::string file;
    TMemberFileStatus status = mfsNone;
    int32_t q = position;
    try {
      live.FindMemberFile(q, fmExisting, file, false, status);
    } catch (const std::exception&) {
      status = mfsNone;  // no file tells the format
    }
    const std::string extension = ExtractExtNoDot(file);
    if (status == mfsPresent && ExtensionToRegistryKind(extension) == kind) {
      found = static_cast<uint8_t>(ExtensionToFileFormat(extension));
      by = "by its file";
    }
  } else if (kind == rkTemplate && slot >= 0) {
    TComponentData data(&db_.View());
    data.LoadComponentData(0, db_.CollectionFile("info\\compon.dat"), slot);
    int question = 0, answer = 0;
    if (data.IsQATemplate(question, answer)) {
      found = 1;
      by = "by its question and answer";
    } else {
      by = "by its components";
    }
    data.DisposeComponents();
  }
  db_.ReportError(RegistryKindName(kind) + " member #" + std::to_string(position) + " has the format " +
                  std::to_string(format) + ", which no member of its kind has" + RepairNewLine + "Set to " +
                  FileFormatName(kind, found) + " " + by);
  return found;
}

void TRegistryRepair::RebuildTextStorage(int32_t position, IRegistry& live, int32_t slotData, int32_t slot,
                                         IRegistry& copy) {
  if (live.Kind() != rkText) return;
  int32_t q = position;
  const uint8_t format = live.GetMemberFormat(q);
  if (format == 2) {
    std::string file;
    TMemberFileStatus status = mfsNone;
    q = position;
    live.FindMemberFile(q, fmExisting, file, false, status);
    if (status != mfsPresent || !FilesFolderExists(file)) db_.FormattedTexts[position] = true;
  } else if (format == 1) {
    db_.FormattedTexts[position] = true;
    std::string temp;
    if (!db_.GetTempFolder(temp)) throw std::runtime_error("No temporary folder for the RTF texts");
    temp = (fs::path(temp) / "temp.rtf").string();
    live.ExtractRTF("", slot, temp, slotData);
    copy.SetMemberSlot(position, 0);
    copy.SetMemberSlotData(position, 0);
    copy.IntegrateRTFFile(position, temp, false);
  }
}

void TRegistryRepair::MendFontRecords(IRegistry& copy) {
  auto* fonts = dynamic_cast<IFontRegistry*>(&copy);
  if (!fonts) return;
  try {
    TRegistryFiles files(&copy);
    const int32_t n = copy.CountMemberRecords();
    const int32_t records = fonts->FontRecordCount();
    std::vector<bool> claimed(static_cast<size_t>(records) + 1, false);
    std::vector<int32_t> without;
    for (int32_t p = 1; p <= n; ++p) {
      if (copy.IsMemberDeleted(p)) continue;
      const int32_t slot = copy.GetMemberSlot(p);
      if (slot >= 1 && slot <= records) claimed[static_cast<size_t>(slot)] = true;
      else without.push_back(p);
    }
    if (without.empty()) return;
    // The records no member claims, with the description a font member
    // made of its record is named by.
    std::vector<std::pair<std::string, int32_t>> unclaimed;
    for (int32_t r = 1; r <= records; ++r) {
      TFontRecord record{};
      if (!claimed[static_cast<size_t>(r)] && fonts->ReadFontRecord(r, record))
        unclaimed.emplace_back(FontRecordToText(record), r);
    }
    const std::string nl = RepairNewLine;
    const auto describe = [&](int32_t p, int32_t slot) {
      return "Font member without its font record" + nl + copy.DescribeMember(p) + nl + "Record: " +
             (slot == 0 ? std::string("none (0)")
                        : "#" + std::to_string(slot) + ", not among the " + std::to_string(records) + " of font.dat");
    };
    // Found by name first: what is left may be one member and one record.
    std::vector<int32_t> unfound;
    for (int32_t p : without) {
      std::string name;
      int32_t at = p;
      copy.GetMemberName(at, name);
      const auto own = std::find_if(unclaimed.begin(), unclaimed.end(), [&](const auto& u) { return u.first == name; });
      if (own == unclaimed.end()) {
        unfound.push_back(p);
        continue;
      }
      db_.ReportError(describe(p, copy.GetMemberSlot(p)) + nl + "Its font found by its name in record #" +
                      std::to_string(own->second));
      copy.SetMemberSlot(p, own->second);
      unclaimed.erase(own);
    }
    for (int32_t p : unfound) {
      const int32_t slot = copy.GetMemberSlot(p);
      int32_t record = 0;
      std::string outcome;
      if (unfound.size() == 1 && unclaimed.size() == 1) {
        record = unclaimed.front().second;
        outcome = "Its font found in record #" + std::to_string(record) + ", the only one no member claims";
      } else {
        TFontRecord font{};
        int32_t none = 0;
        fonts->GetFontRecord(none, font);  // the collection's default font
        record = fonts->WriteFontRecord(-1, font);
        outcome = "Given the collection's default font in the new record #" + std::to_string(record);
      }
      if (record <= 0) {
        db_.ReportError(describe(p, slot) + nl + "No record could be written for it");
        continue;
      }
      copy.SetMemberSlot(p, record);
      db_.ReportError(describe(p, slot) + nl + outcome);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot mend the records of the font registry", e);
  }
}

void TRegistryRepair::SwapRegistries(bool swapped) {
  if (swapped_ == swapped) return;
  for (int i = 0; i < RecoveryRegistryCount; ++i)
    if (db_.RecoveryRegistries[i]) std::swap(LiveField(i), db_.RecoveryRegistries[i]);
  swapped_ = swapped;
  RegistriesSwapped = swapped;
}

}  // namespace kv
