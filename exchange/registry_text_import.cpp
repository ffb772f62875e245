// Reading registry text, translation and transcription files.
#include "exchange/registry_text_import.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "collection/database.h"
#include "exchange/registry_text_format.h"
#include "exchange/text_import_lines.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/substring_index.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "registries/phonetic_registries.h"
#include "registries/translation_registry.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// Reads record files back into the registries. Each line is classified, content lines are gathered
// into a text, and the closing line of a record triggers the change. Replacement texts find their
// member by the position in the header, whereas translations and transcriptions are read as pairs
// and find theirs by the text itself. The outer functions check write access, open the report and
// show the progress box around that work. For a translation import the language's registry must be
// in place before the file is read, because the pairs are merged into whatever registry is open.
std::string TitleLine(std::string s) {
  MakeTitleLine(s);
  return s;
}

// Used for the log only; the texts that are stored are never shortened.
std::string ShortenedName(std::string s) {
  ShortenAnsiString(s, 70);
  return s;
}

// Only the end is trimmed, because the text is then looked up as a member and blanks at its
// beginning count in that search.
void TrimTextEnd(std::string& s) {
  static const TCharSet ends = MakeCharSet("\r\n ");
  TrimCharSet(s, ends, false, true);
}

void TrimBoth(std::string& s) {
  static const TCharSet ends = MakeCharSet("\r\n ");
  TrimCharSet(s, ends, true, true);
}

// Breaks are put between lines, not after them, so "a", "" and "b" give "a\r\n\r\nb" with nothing
// to trim at the end.
void Append(std::string& target, const std::string& line) {
  if (!target.empty()) target += "\r\n";
  target += line;
}

// Reads the lines, with the progress shown and a cancel honoured; false
// when cancelled.
template <class F>
bool ForEachLine(std::istream& in, TProgressBox& box, F take) {
  std::string line;
  int64_t read = 0;
  while (NextImportLine(in, line)) {
    // The 2 stands for the line end that the reader took off. In a file with bare LF the figure
    // runs a little ahead, which affects only the progress shown.
    read += static_cast<int64_t>(line.size()) + 2;
    box.ShowDone(read);
    // The line just read is dropped on a cancel. Records completed before it stay changed, and the
    // importers still write their statistics.
    if (box.Break()) return false;
    take(line);
  }
  return true;
}

std::string MemberText(IRegistry& registry, int32_t position) {
  std::string text;
  int32_t p = position;
  registry.GetMemberName(p, text);
  return text;
}

// Positions count from 1. A header that names no position gives 0 and fails here, as does a
// position past the last record or one of a deleted member.
bool IsMember(IRegistry& registry, int32_t position) {
  return position > 0 && position <= registry.CountMemberRecords() && !registry.IsMemberDeleted(position);
}

// Placeholders for a missing translation or transcription; a stored one is overwritten instead of
// being merged with the new text.
bool Unknown(const std::string& s) { return s == "?" || s == "???"; }

}  // namespace

// Old "cat / dog" and added "dog / bird" give "cat / dog / bird": the first "dog" goes because a
// later one holds it. Parts count as well as whole alternatives: "house" disappears next to "house
// cat", whichever of the two comes first. The parameter `text` serves only the log.
std::string MergeTranslationTexts(const std::string& text, const std::string& old, const std::string& added) {
  // The alternatives trimmed. None holds a '/' or begins or ends with a
  // blank or a line break, so one occurs in a text of alternatives joined
  // by slashes exactly where it occurs in one of them: each is looked for
  // in an index of those after it and one of those kept, which keeps the
  // merge linear in the texts (a search of each in the rest was quadratic).
  const std::string all = old + " / " + added;
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t slash = all.find('/', from);
    std::string part = all.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    TrimBoth(part);
    parts.push_back(std::move(part));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  // An alternative that occurs again in a later one goes: the later ones
  // indexed back to front, each reversed.
  std::vector<bool> later(parts.size(), false);
  TSubstringIndex after;
  for (size_t i = parts.size(); i-- > 0;) {
    // A text occurs in another exactly when its reverse occurs in the other's reverse, so the
    // answer is the same as for the texts read forwards.
    const std::string reversed(parts[i].rbegin(), parts[i].rend());
    later[i] = after.Contains(reversed);
    // The slash keeps neighbours apart. No alternative holds one, so none can match across the
    // border of two others.
    after.Append("/" + reversed);
  }
  std::string result;
  TSubstringIndex kept;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // The first index rules out what a later alternative contains, the second what an earlier kept
    // one contains; empty parts, as from "a //b", are passed over.
    if (part.empty() || later[i] || kept.Contains(part)) continue;
    if (!result.empty()) result += " / ";
    result += part;
    kept.Append("/" + part);
  }
  static const TCharSet ends = MakeCharSet("\r\n /");
  TrimCharSet(result, ends, true, true);
  // The merge also works with no progress box open; only the log entry is left out then.
  if (ProgressBox)
    ProgressBox->AddMessage("Merging\r\n   Text: " + ShortenedName(text) + "\r\n   Old: " + ShortenedName(old) +
                                "\r\n   New: " + ShortenedName(added) + "\r\n   Merged: " + result,
                            false);
  return result;
}

// A header sets the member, content lines build its new text and the closing line carries out the
// change. An exception ends the whole import and is shown, and the counts reached so far are
// returned.
TRegistryTextCounts ImportRegistryTexts(IRegistry& registry, std::istream& in, TProgressBox& box) {
  TRegistryTextCounts n;
  try {
    const int kind = registry.Kind();
    const bool unique = kind != rkTranslation && kind != rkComment;
    // False outside a record, so that lines before the first header and the empty line after a
    // closing line are not taken for text.
    bool collecting = false;
    int32_t position = 0;
    std::string text;
    ForEachLine(in, box, [&](std::string& line) {
      TRecordHeader header;
      switch (ClassifyRecordLine(line, header)) {
        case TRecordLine::Header:
          position = header.Position;
          collecting = true;
          return;
        case TRecordLine::End:
          // A record without a live member is passed over and not counted, but its text is still
          // cleared below, or it would run into the next record.
          if (IsMember(registry, position)) {
            const std::string old = MemberText(registry, position);
            if (old != text) {
              registry.RenameMember(position, text, unique);
              ++n.Replaced;
              box.AddMessage("Replacing:\r\n   Old=" + TitleLine(old) + "\r\n   New=" + TitleLine(text), false);
              box.SetCounter("Replaced:", n.Replaced);
            }
            // Counts each record that found its member, changed or not: five records of which two
            // differ give 5 imported and 2 replaced.
            ++n.Imported;
          }
          text.clear();
          collecting = false;
          return;
        case TRecordLine::Content:
          if (collecting) Append(text, line);
          return;
      }
    });
    box.AddMessage("\r\nSTATISTICS\r\n   Imported texts: " + std::to_string(n.Imported) +
                       "\r\n   Replaced texts:" + std::to_string(n.Replaced),
                   false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing registry texts", e);
  }
  return n;
}

namespace {

// One text with its translation (or word with its transcription).
class TPairReader {
 public:
  // Both texts of a pair must stand before one closing line, since that line hands them to `merge`
  // and empties them. The position in the header is not used here.
  template <class F>
  void Read(std::istream& in, TProgressBox& box, F merge) {
    ForEachLine(in, box, [&](std::string& line) {
      TRecordHeader header;
      switch (ClassifyRecordLine(line, header)) {
        // Any part but Text selects the second text, so the same reader serves translations and
        // transcriptions.
        case TRecordLine::Header: second_ = header.Part != TRecordPart::Text; return;
        case TRecordLine::End:
          merge(first_, secondText_);
          first_.clear();
          secondText_.clear();
          return;
        // The empty line that follows a closing line lands in a text just emptied and leaves it
        // empty, so the next record does not begin with a break.
        case TRecordLine::Content: Append(second_ ? secondText_ : first_, line); return;
      }
    });
  }

 private:
  // Where content lines go; only a header changes it, not the end of a record.
  bool second_ = false;
  std::string first_, secondText_;
};

// Handles one pair and catches its exceptions itself, so a bad record is logged and the reader
// goes on to the next. `position` is declared outside the try block for the error message.
void MergeTranslation(TDatabase& db, IRegistry& texts, std::string text, std::string translation,
                      TRegistryTextCounts& n, TProgressBox& box) {
  int32_t position = 0;
  try {
    TrimBoth(translation);
    // Tested before the lookup, so an untranslated text is counted as such whether or not the
    // registry knows it, and a stored translation is left alone.
    if (translation == "???") {
      ++n.Untranslated;
      return;
    }
    TrimTextEnd(text);
    // A text the registry does not have is only logged; this import adds no members to the text
    // registry.
    if (!texts.FindMember(text, position) || position <= 0) {
      box.AddMessage("Text not found: " + TitleLine(text) + "\r\n   Transl: " + translation, true);
      ++n.NotFound;
      return;
    }
    const std::string stored = GetTranslation(position);
    if (stored == translation) {
      ++n.Unchanged;
      return;
    }
    std::string result = translation;
    if (!Unknown(stored)) {
      result = MergeTranslationTexts(text, stored, translation);
      ++n.Merged;
    } else {
      ++n.Imported;
    }
    ReplaceTranslation(texts, position, text, result);
  } catch (const std::exception& e) {
    box.AddMessage("Error adding translation\r\nText: " + text + "\r\nTransl: " + translation +
                       "\r\nPosit: " + std::to_string(position) + "\r\n" + e.what(),
                   true);
  }
}

// Works like MergeTranslation except for an unknown word, which is added together with its
// transcription and counted as imported.
void MergeTranscription(TTwinRegistries& twins, std::string word, std::string transcription, TRegistryTextCounts& n,
                        TProgressBox& box) {
  int32_t position = 0;
  try {
    TrimBoth(transcription);
    if (transcription == "???") {
      ++n.Untranslated;
      return;
    }
    TrimTextEnd(word);
    if (!twins.WordRegistry().FindMember(word, position) || position <= 0) {
      twins.AddPair(word, transcription);
      ++n.Imported;
      box.AddMessage("New transcription: " + TitleLine(word) + "\r\n   Text: " + transcription, false);
      box.SetCounter("New", n.Imported);
      return;
    }
    const std::string stored = twins.GetTranscriptionOf(position);
    if (stored == transcription) {
      ++n.Unchanged;
      return;
    }
    std::string result = transcription;
    // An empty stored transcription is treated like a placeholder, so the new one counts as
    // imported and not as merged.
    if (!stored.empty() && !Unknown(stored)) {
      result = MergeTranslationTexts(word, stored, transcription);
      ++n.Merged;
    } else {
      ++n.Imported;
    }
    twins.StoreTranscription(word, result);
  } catch (const std::exception& e) {
    box.AddMessage("Error adding transcription\r\nText: " + word + "\r\nTranscr: " + transcription +
                       "\r\nPosit: " + std::to_string(position) + "\r\n" + e.what(),
                   true);
  }
}

// `last` is the label for the Untranslated count, which the two callers word differently.
std::string Statistics(const char* what, const char* last, const TRegistryTextCounts& n) {
  return std::string("\r\nSTATISTICS\r\n   Imported ") + what + ": " + std::to_string(n.Imported) + "\r\n   Merged " +
         what + ": " + std::to_string(n.Merged) + "\r\n   Texts not found: " + std::to_string(n.NotFound) +
         "\r\n   Unchanged: " + std::to_string(n.Unchanged) + "\r\n   " + last + ":" + std::to_string(n.Untranslated);
}

}  // namespace

TRegistryTextCounts ImportTranslations(TDatabase& db, std::istream& in, TProgressBox& box) {
  TRegistryTextCounts n;
  try {
    IRegistry* texts = db.GetRegistry(rkText);
    // Both registries are checked before the first line is read, so a collection without them
    // gives one error and not one for each record.
    if (!texts || !db.GetRegistry(rkTranslation)) throw std::runtime_error("The collection has no translation registry");
    TPairReader reader;
    reader.Read(in, box, [&](std::string& text, std::string& translation) {
      MergeTranslation(db, *texts, text, translation, n, box);
    });
    box.AddMessage(Statistics("translations", "Untranslated texts", n), false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing translation text", e);
  }
  return n;
}

TRegistryTextCounts ImportTranscriptions(TDatabase& db, std::istream& in, TProgressBox& box) {
  TRegistryTextCounts n;
  try {
    // The cast gives null for a missing registry as well as for one of another class, so the
    // single test below covers both.
    auto* twins = dynamic_cast<TTwinRegistries*>(db.Registries.PhoneticRegistries.get());
    if (!twins) throw std::runtime_error("The pronunciation registries are not open");
    TPairReader reader;
    reader.Read(in, box, [&](std::string& word, std::string& transcription) {
      MergeTranscription(*twins, word, transcription, n, box);
    });
    box.AddMessage(Statistics("transcriptions", "Unmatched texts", n), false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing translation text", e);
  }
  return n;
}

void ImportRegistryTextFile(TDatabase& db, IRegistry& registry) {
  const std::string file = ShellSeam->PickTextFileIn((fs::path(db.CollectionPath) / "reports").string());
  if (file.empty()) return;
  try {
    db.CheckWriteAccess(TWriteKind::Content);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + file);
    // Without a report the import does not start, and no error is shown from here.
    if (!OpenReportFile("Import registry text", true)) return;
    {
      // The box has a block of its own, so it is gone before the report is closed.
      TProgressBox box;
      box.Start("Importing registry text", static_cast<int64_t>(fs::file_size(file)));
      if (registry.Kind() == rkPhoneticWord)
        ImportTranscriptions(db, in, box);
      else
        ImportRegistryTexts(registry, in, box);
    }
    CloseReportFile(true);
  } catch (const std::exception& e) {
    // An exception may come before the report was opened, for instance from the write check, and
    // then there is nothing to close.
    if (ReportToFile) CloseReportFile(false);
    ShowExceptionError("Error importing registry texts", e);
  }
}

// Needs no input from the user, as the file name is given. The translation registry must already
// be the one the file is meant for.
void ImportTextToRegistry(TDatabase& db, const std::string& fileName) {
  try {
    db.CheckWriteAccess(TWriteKind::Content);
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + fileName);
    if (!OpenReportFile("imptrans", true)) return;
    {
      TProgressBox box;
      box.Start("Importing text registry", static_cast<int64_t>(fs::file_size(fileName)));
      ImportTranslations(db, in, box);
      box.AddMessage("OK", false);
    }
    CloseReportFile(true);
  } catch (const std::exception& e) {
    if (ReportToFile) CloseReportFile(false);
    ShowExceptionError("Error importing text to registry", e);
  }
}

namespace {

// The language names the registry's files: a bare name, never a path.
bool IsBareName(const std::string& name) {
  // Refuses "a/b", "C:x" and ".." but lets "a..b" pass. The name is joined to the translat folder
  // and also selects files to delete, so it is tested before either.
  return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

// Removes every regular file whose name without its last extension equals the language, ignoring
// ASCII case: for "german" both "German.reg" and "german.idx" go. Subfolders are left alone, and
// file errors are not reported.
void DeleteLanguageFiles(const fs::path& folder, const std::string& language) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && SameTextAscii(entry.path().stem().string(), language)) fs::remove(entry.path(), ec);
}

}  // namespace

void ImportTranslationText(TDatabase& db) {
  try {
    db.CheckWriteAccess(TWriteKind::Content);
    std::string language = db.Settings.TranslationLanguage;
    if (!MessageBoxSeam->InputQuery("Translation Language", "Filename:", language)) return;
    if (language.empty() || SameTextAscii(language, "NONE")) return;
    if (!IsBareName(language)) {
      ShowError("Cannot use the translation language " + language + "\r\nA language is a name, not a path");
      return;
    }
    const fs::path folder = fs::path(db.CollectionPath) / "translat";
    std::error_code ec;
    if (fs::exists(folder / (language + ".reg"), ec)) {
      const TModalResult merge = AskYesNoCancel("Registry " + language + " already exists\r\n" +
                                                "Do you want to merge the new data with the old registry");
      if (merge == mrCancel) return;
      // Yes falls through and keeps the old registry for the merge. No needs a second
      // confirmation, because the deletion cannot be taken back.
      if (merge == mrNo) {
        if (AskYesNo("Do you want to delete original " + language + " registry") != mrYes) return;
        // The open registry is released first, so that it no longer works on files that are about
        // to be deleted.
        db.Registries.TranslationRegistry.reset();
        DeleteLanguageFiles(folder, language);
      }
    }
    db.Registries.TranslationRegistry.reset();
    // CreateTranslationRegistry is given no name, so the setting has to change before the call.
    db.Settings.TranslationLanguage = language;
    db.CreateTranslationRegistry();
    const std::string file = ShellSeam->PickTextFileIn(folder.string());
    // Leaving without a file does not undo the steps above: the chosen language stays set and its
    // registry open.
    if (file.empty()) return;
    ImportTextToRegistry(db, file);
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing text to registry", e);
  }
}

}  // namespace kv
