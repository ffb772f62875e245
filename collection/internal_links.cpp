#include "collection/internal_links.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/filespace_slots.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/message_bus.h"
#include "foundation/path_texts.h"
#include "foundation/runnable_files.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// The value after key up to end; false when the text has no such key.
bool ValueAfter(const std::string& text, const char* key, char end, std::string& value) {
  const size_t at = FindIgnoreCase(text, key);
  if (at == std::string::npos) return false;
  const std::string rest = text.substr(at + std::string(key).size());
  value = rest.substr(0, rest.find(end));
  return true;
}

// A whole decimal number that fits 32 bits.
bool ReadLinkNumber(std::string text, int32_t& n) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int64_t v = std::stoll(text);
  if (v > INT32_MAX) return false;
  n = static_cast<int32_t>(v);
  return true;
}

void PostToElementWindow(TUserMessage message, int64_t wParam, int64_t lParam) {
  PostUserMessage(TWindowId::ElementWindow, message, wParam, lParam);
}

}  // namespace

bool HandleInternalHyperlink(const std::string& link) {
  bool result = false;
  try {
    std::string value;
    int32_t n = 0;
    if (ValueAfter(link, "KelvandorElementNo=(", ')', value)) {
      result = true;
      if (!ReadLinkNumber(value, n)) return result;
      PostToElementWindow(UM_GoToElement, 0, n);
    }
    if (ValueAfter(link, "KelvandorElementTitle=(", ')', value)) {
      result = true;
      IRegistry* texts = Database ? Database->Registries.TextRegistry.get() : nullptr;
      int32_t member = 0;
      bool only = false;
      if (texts && texts->FindMember(value, member))
        if (const int32_t element = texts->GetFirstUser(member, only); element != 0)
          PostToElementWindow(UM_GoToElement, 0, element);
    }
    if (ValueAfter(link, "KelvandorRegistryMember=(", ')', value)) {
      result = true;
      const size_t comma = value.find(',');
      if (!ReadLinkNumber(value.substr(0, comma), n)) return result;
      const std::string kind = comma == std::string::npos ? std::string() : LowerCaseAscii(value.substr(comma + 1));
      PostToElementWindow(UM_OpenRegistryLink, StrToRegistryKind(kind), n);
    }
    if (ValueAfter(link, "KelvandorSlotFile=(", ')', value)) {
      result = true;
      if (ReadLinkNumber(value, n)) PostToElementWindow(UM_OpenSlotFile, 0, n);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing internal hyperlink", e);
  }
  return result;
}

bool FileHasInternalLinks(const std::string& file) {
  const std::string text = ReadFileToString(file);
  return FindIgnoreCase(text, SlotLinkOpening) != std::string::npos ||
         FindIgnoreCase(text, ElementLinkOpening) != std::string::npos;
}

void MapImportedSlot(uint8_t registryKind, int32_t member, const std::string& file) {
  try {
    const int64_t n = FileNameToNumber(file);
    if (n <= 0 || n > INT32_MAX || !Database) return;
    IRegistry* registry = Database->GetRegistry(registryKind);
    const int32_t slot = registry ? registry->GetMemberSlot(member) : 0;
    if (slot <= 0) return;
    ImportSlotMap[static_cast<int32_t>(n)] = slot;
    if (registryKind == rkText && FileHasInternalLinks(file) &&
        std::find(ImportHtmlSlots.begin(), ImportHtmlSlots.end(), slot) == ImportHtmlSlots.end())
      ImportHtmlSlots.push_back(slot);
  } catch (const std::exception& e) {
    ShowExceptionError("Error mapping the slot of imported file " + file, e);
  }
}

// ---- opening what a link names ---------------------------------------------------------------

TLinkedFile ClassifyLinkedFile(const std::string& file) {
  const std::string ext = UpperCaseAscii(ExtractExtNoDot(file));
  if (ext == "SCR") return TLinkedFile::Script;
  static const char* const documents[] = {"TXT", "RTF", "HTM", "HTML", "BMP", "GIF", "JPG", "JPEG", "PNG",
                                          "WMF", "WAV", "MP3", "MID", "RMI", "RA",  "M3U", "AVI", "MOV",
                                          "WMV", "MPG", "MPEG", "PDF", "OLE", "DOC", "XLS", "PPT", "ODT"};
  for (const char* d : documents)
    if (ext == d) return TLinkedFile::Document;
  static const char* const programs[] = {"EXE", "COM", "BAT", "CMD", "SH",  "BASH", "CSH", "KSH",     "ZSH",
                                         "PY",  "PYW", "PL",  "RB",  "JS",  "JSE",  "VBS", "VBE",     "WSF",
                                         "WSH", "PS1", "MSI", "JAR", "APP", "RUN",  "BIN", "APPIMAGE", "DESKTOP",
                                         "CPL", "PIF", "HTA", "REG", "SCF", "DLL",  "SO"};
  for (const char* p : programs)
    if (ext == p) return TLinkedFile::Program;
  // Whatever the name says: a file marked executable, or one the desktop would run.
  struct stat st {};
  if (::stat(FindExistingPath(file).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111))
    return TLinkedFile::Program;
  return RunnableKind(file) == TRunnable::Document ? TLinkedFile::Document : TLinkedFile::Program;
}

TLinkOpening OpenLinkedFile(const std::string& file) {
  try {
    std::string target = file;
    if (UpperCaseAscii(ExtractExtNoDot(file)) == "LNK") {
      // The program's own link file: its first line names the file. It is
      // only followed, never written through.
      target = ResolveLinkFile(file);
      if (target.empty()) return TLinkOpening::Failed;
    }
    target = FindExistingPath(target).string();
    std::error_code ec;
    if (!fs::is_regular_file(target, ec)) {
      ShowError("Cannot find file\r\n" + target);
      return TLinkOpening::Failed;
    }
    // A link is text anyone may have written: it opens documents, it never
    // starts a program or a script, whatever the user would answer.
    if (ClassifyLinkedFile(target) != TLinkedFile::Document) {
      ShowError("Cannot open a program or script from a link\r\n" + target);
      return TLinkOpening::Refused;
    }
    return ShellOpenFile(target) > 32 ? TLinkOpening::Opened : TLinkOpening::Failed;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open linked file\r\n" + file, e);
    return TLinkOpening::Failed;
  }
}

TLinkOpening OpenSlotFile(TDatabase& db, int32_t slot) {
  const std::string file = db.GetSlotFileName(slot, fmExisting);
  if (file.empty() || file.find('*') != std::string::npos) {
    ShowError("Cannot find the file of filespace slot #" + std::to_string(slot));
    return TLinkOpening::Failed;
  }
  return OpenLinkedFile(file);
}

TLinkOpening OpenRegistryLink(TDatabase& db, uint8_t registryKind, int32_t member) {
  try {
    IRegistry* registry = db.GetRegistry(registryKind);
    if (!registry) throw std::runtime_error("No registry of kind " + std::to_string(registryKind));
    std::string file;
    TMemberFileStatus status = mfsNone;
    int32_t position = member;
    registry->GetMemberFile(position, fmExisting, file, false, status);
    if (status == mfsNone) return TLinkOpening::ShowMember;
    if (status != mfsPresent) {
      ShowError("Cannot find the file of " + registry->DescribeMember(member));
      return TLinkOpening::Failed;
    }
    return OpenLinkedFile(file);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open registry member #" + std::to_string(member), e);
    return TLinkOpening::Failed;
  }
}

}  // namespace kv
