/*
 * Rewrites older registry files into newer record layouts: each upgrade hands ConvertRecords a
 * lambda that copies fields from an old record to their places in the new one. The .inf file made
 * by UpgradeRegistryItiFile is what UpgradeRegistryInfFile reads, so an .iti registry needs both,
 * in that order. Exceptions from a conversion are caught in the upgrade function and reported
 * there. Apart from these, RestoreMpegFileName finds a video file that was saved under its longer
 * extension.
 */
#include "collection/registry_upgrade.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "collection/collection_view.h"
#include "collection/record_conversion.h"
#include "collection/registry_services.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Copies the bytes out because a field in a record buffer need not lie on a 4-byte boundary, such
// as the one at offset 6.
int32_t Get32(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// One record-by-record conversion with its progress box, through the one
// converter of older files.
template <class F>
void ConvertRecords(const fs::path& from, const fs::path& to, size_t oldSize, size_t newSize, int step,
                    const std::string& caption, F convert) {
  TRecordConversion c;
  c.From = from.string();
  c.To = to.string();
  c.OldSize = oldSize;
  c.NewSize = newSize;
  c.RefreshStep = step;
  c.Caption = caption;
  c.Convert = [&](const char* o, char* n, size_t) { convert(o, n); };
  ConvertRecordFile(c);
}

// The extension is appended, not replaced, so a dot within the stem survives: "a.b" gives
// "a.b.inf".
fs::path WithExtension(const std::string& stem, const char* extension) { return fs::path(stem + extension); }

}  // namespace

namespace {

// The measure of OldRegistryTextLength on the open .reg file.
int32_t MeasureOldText(std::istream& reg, int32_t offset) {
  if (offset <= 0) return 0;
  // A measure that ran into the end of the file leaves the stream failed; without this the seek
  // and reads for the next record would fail too.
  reg.clear();
  reg.seekg(int64_t{offset} - 1);
  int32_t count = 0;
  char c;
  while (count < 255 && reg.get(c)) {
    // "abc" followed by a zero byte gives 3 + 6 = 9, while 255 non-zero bytes in a row give 255.
    if (c == 0) return count + 6;
    ++count;
  }
  return count;
}

}  // namespace

int32_t OldRegistryTextLength(const std::string& regFile, int32_t offset) {
  // Offset 0 means no text, so it is answered before the file is opened and a missing file is not
  // reported for it.
  if (offset == 0) return 0;
  try {
    std::ifstream in(regFile, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + regFile);
    return MeasureOldText(in, offset);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get text length", e);
    return 0;
  }
}

void UpgradeRegistryItiFile(const std::string& stem) {
  try {
    std::string upper = WithExtension(stem, ".iti").filename().string();
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // The name is searched, not compared whole, so a stem with something in front, such as
    // "rlexicon", counts as a lexicon too.
    const bool lexicon = upper.find("LEXICON.ITI") != std::string::npos;
    // The names file is opened once for all the records; where it cannot
    // be, every length reads as 0 and that is reported once.
    const std::string reg = stem + ".reg";
    std::ifstream names(reg, std::ios::binary);
    bool unreadableReported = false;
    ConvertRecords(WithExtension(stem, ".iti"), WithExtension(stem, ".inf"), 18, 26, 100, "Creating file " + stem + ".inf",
            [&](const char* o, char* n) {
              const int32_t offset = Get32(o + 6);
              // The exchange stands last so that the flag is set only when a record really needs
              // the file; a record with offset 0 has no text to measure and raises no report.
              if (!names.is_open() && offset != 0 && !std::exchange(unreadableReported, true))
                ShowExceptionError("Cannot get text length", std::runtime_error("Cannot open " + reg));
              const int32_t length = names.is_open() ? MeasureOldText(names, offset) : 0;
              // A lexicon's old value is not carried over: its members start with an empty user
              // chain.
              const int32_t firstUser = lexicon ? 0 : Get32(o + 10);
              std::memcpy(n, o, 5);  // use count, format
              std::memcpy(n + 6, &offset, 4);
              // The length is new at offset 10, so the first user moves from 10 to 14 and the slot
              // from 14 to 18.
              std::memcpy(n + 10, &length, 4);
              std::memcpy(n + 14, &firstUser, 4);
              std::memcpy(n + 18, o + 14, 4);  // slot; slot data stays 0
            });
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create " + stem + ".inf", e);
  }
}

void UpgradeRegistryInfFile(const std::string& stem) {
  // The offsets below are written by hand for this size; a change of the record's size stops the
  // build here.
  static_assert(sizeof(TRegistryMemberRecord) == 30);
  try {
    ConvertRecords(WithExtension(stem, ".inf"), WithExtension(stem, ".mem"), 26, 30, 200, "Creating file " + stem + ".mem",
            [](const char* o, char* n) {
              std::memcpy(n, o, 5);           // use count, format; redirection stays 0
              // The redirection target takes bytes 6 to 9, so the five 4-byte fields after it move
              // up by four and end at 10 + 20 = 30, the full record.
              std::memcpy(n + 10, o + 6, 20);  // text offset, length, first user, slot, slot data
            });
  } catch (const std::exception& e) {
    ShowFatalError("Cannot create " + stem + ".mem", e);
  }
}

void UpgradeFontFile(const std::string& collectionFolder) {
  try {
    ConvertRecords(fs::path(collectionFolder) / "info" / "fonts.dat", fs::path(collectionFolder) / "registry" / "font.dat", 58,
            59, 100, "Creating file \\registry\\font.dat", [](const char* o, char* n) {
              std::memcpy(n, o, 58);
              n[58] = 1;  // character set
            });
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create \\registry\\font.dat", e);
  }
}

void RestoreMpegFileName(std::string& path, int32_t slot, const std::string& extension) {
  // The extension is compared without regard to case. A file already at the path ends the work
  // here, so it is not replaced by a renamed twin.
  if (UpperCaseAscii(extension) != "MPG" || FileExistsPlain(path)) return;
  try {
    // "clip.mpg" gives "clip.mpeg". The result is a new string, so restore can change path while
    // still reading the twin's name.
    const auto twin = [](const std::string& p) { return fs::path(p).replace_extension(".mpeg").string(); };
    // A read-only collection is never written: its file is used under the
    // name it has.
    const auto restore = [](const std::string& from, std::string& to) {
      if (CollectionAccess == amReadOnly) {
        to = ResolveCaseInsensitive(from).string();
        return;
      }
      std::error_code ec;
      fs::rename(ResolveCaseInsensitive(from), to, ec);
    };
    if (FileExistsPlain(twin(path))) return restore(twin(path), path);
    // Nothing lies beside the path, so path moves to the slot's file and keeps that name even when
    // neither spelling exists there.
    path = CollectionViewSeam->GetFilespacePath(slot, "mpg", 0);
    if (!FileExistsPlain(path) && FileExistsPlain(twin(path))) restore(twin(path), path);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot restore the name of " + path, e);
  }
}

}  // namespace kv
