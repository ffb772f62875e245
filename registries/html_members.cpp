#include "registries/html_members.h"

#include <filesystem>

#include "collection/collection_view.h"
#include "collection/registry_services.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/html_sanitizer.h"
#include "foundation/path_texts.h"
#include "foundation/text_filters.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/atomic_replace.h"
#include "registries/registry_file.h"
#include "registries/text_registry.h"

namespace kv {

namespace {

// The member's page file; empty when it has none.
std::string PageFile(TTextRegistry& texts, int32_t& position, int mode, TMemberFileStatus& status) {
  std::string file;
  texts.GetMemberFile(position, mode, file, true, status);
  return file;
}

// Where a member's page is written: the slot of its page when it is a page
// member with one, else a new slot, which the member names only once the
// page is in its file (NamePage): a kill before leaves the member as it was
// and a slot no member names, never a page member without its page.
struct TPageSlot {
  int32_t Slot = 0;
  bool Fresh = false;
  std::string File;
};

TPageSlot PageSlotOf(TTextRegistry& texts, int32_t position) {
  TPageSlot page;
  int32_t p = position;
  if (texts.GetMemberFormat(p) == 2) page.Slot = texts.GetMemberSlot(position);
  if (page.Slot == 0) {
    page.Slot = CollectionViewSeam->AllocateSlot();
    if (page.Slot == 0) throw std::runtime_error("no filespace slot");  // reported
    page.Fresh = true;
  }
  try {
    page.File = texts.WritableSlotFile(page.Slot, "HTM");
  } catch (...) {
    if (page.Fresh) CollectionViewSeam->AddEmptySlot(page.Slot);
    throw;
  }
  return page;
}

// The page is in its file: the member names it (one write of its record),
// and a link file beside it no longer stands for it.
void NamePage(TTextRegistry& texts, int32_t position, const TPageSlot& page) {
  if (page.Fresh) texts.SetTextPage(position, page.Slot);
  TRegistry::DropLinkBeside(page.File);
}

}  // namespace

void ShowTextAsHTML(TTextRegistry& texts, IWebText& web, int32_t position) {
  std::string text;
  int32_t p = position;
  texts.GetMemberName(p, text);
  web.ClearDocument();
  web.ShowPlainText(text);
}

void LoadHTMLComponent(TTextRegistry& texts, IWebText& web, int32_t& position) {
  if (position == 0) {
    web.ClearDocument();
    return;
  }
  ShowWaitHint("Loading HTM file");
  try {
    TFilesBracket files(texts);
    web.LoadedSlot = 0;
    uint8_t format = texts.GetMemberFormat(position);
    if (format == 1) {
      ConvertRTFToHTML(texts, web, position);
      format = texts.GetMemberFormat(position);
    }
    if (format == 1) {
      // Not stored (a collection that may not be changed): the converted
      // page is shown as it is.
    } else if (format == 2) {
      TMemberFileStatus status = mfsNone;
      int32_t p = position;
      const std::string file = PageFile(texts, p, 2, status);
      if (status == mfsPresent && FileExistsPlain(file)) {
        web.LoadFile(file);
        web.LoadedSlot = texts.GetMemberSlot(position);
      } else {
        ShowError("HTML file not found!\r\nLoading plain text instead\r\n" + texts.DescribeMember(position) +
                  "\r\nLost file: " + file);
        ShowTextAsHTML(texts, web, position);
      }
    } else {
      ShowTextAsHTML(texts, web, position);
    }
    web.LoadedMember = position;
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting HTM component text", e);
  }
  ShowWaitHint("");
}

void ConvertRTFToHTML(TTextRegistry& texts, IWebText& web, int32_t& position) {
  try {
    std::string rtf;
    if (texts.GetMemberRtf(position, rtf)) {
      web.ShowRtf(rtf);
    } else {
      web.ClearDocument();
      web.ShowPlainText(texts.GetMemberPlainText(position));
    }
    web.LoadedMember = position;
    // Only a collection open with full access is changed, and only by the
    // whole text; otherwise the page is only shown.
    if (CollectionAccess != amFullAccess || web.Simplified()) return;
    const int32_t stored = StoreWebText(texts, web);
    if (stored != 0) position = stored;
  } catch (const std::exception& e) {
    ShowExceptionError("Error upgrading RTF to HTML", e);
  }
}

std::string PageName(IWebText& web) {
  std::string text = web.PageText();
  TrimCharSet(text, MakeCharSet(" \r\n"), false, true);
  return text;
}

int32_t StoreWebText(TTextRegistry& texts, IWebText& web, const TTextUser& user) {
  try {
    const std::string text = PageName(web);
    if (text.empty()) return 0;
    if (UpperCaseAscii(text) == "<BR>" || text.rfind("The page cannot be displayed", 0) == 0) return 0;
    TFilesBracket files(texts);
    // The page goes into the member shown while no other element uses it,
    // else into a new one; a member that only has the same text keeps its
    // own page. The member shown, whose page may change in place, is noted
    // first: the opening after a kill looks at it.
    if (user.User > 0 && web.LoadedMember > 0) user.BeforeUse(web.LoadedMember);
    const int32_t position = texts.MemberForEdit(web.LoadedMember, text, user.User, user.User > 0 ? &user.BeforeUse : nullptr);
    if (position == 0) return 0;
    SaveWebHTML(texts, web, position);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving HTML file", e);
    return 0;
  }
}

void SaveWebHTML(TTextRegistry& texts, IWebText& web, int32_t position) {
  try {
    TWaitCursor wait;
    TFilesBracket files(texts);
    ICollectionView& storage = *CollectionViewSeam;
    const TPageSlot page = PageSlotOf(texts, position);
    if (!page.Fresh) {
      TMemberFileStatus status = mfsNone;
      int32_t p = position;
      // Looked up for its deleted marker to go; the page itself is written
      // into the slot's own file, never where a link file points.
      PageFile(texts, p, 1, status);
    }
    switch (web.SaveToFile(page.File)) {
      case TPageSave::Written:
        NamePage(texts, position, page);
        CorrectHTMLReferences(page.File, web.LoadedSlot, web.FilterOnSave, page.Slot);
        return;
      case TPageSave::Failed:
        // Reported; the member keeps the page it had.
        if (page.Fresh) storage.AddEmptySlot(page.Slot);
        return;
      case TPageSave::NoMarkup: break;
    }
    // A page without markup is a plain text: the member says so before its
    // page goes.
    int32_t p = position;
    if (!page.Fresh || texts.GetMemberFormat(p) == 2) texts.SetTextPage(position, 0);
    DeleteFileQuiet(page.File);
    storage.AddEmptySlot(page.Slot);
    const std::string text = PageName(web);
    std::string name;
    p = position;
    texts.GetMemberName(p, name);
    if (!text.empty() && text != name) texts.RenameMember(position, text, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save HTML file", e);
  }
}

// ---------------------------------------------------------------- pages from elsewhere

namespace {

// The member's page in its own slot, where it may be rewritten.
std::string SlotPage(TTextRegistry& texts, int32_t position) {
  std::string file;
  TMemberFileStatus status = mfsNone;
  int32_t p = position;
  texts.FindMemberFile(p, 0, file, false, status);
  if (status != mfsPresent || UpperCaseAscii(file).find(".LNK") != std::string::npos) return {};
  // The page is written back where it is: a slot file linked outside is not.
  texts.CheckInsideCollection(file);
  return file;
}

// The HTML filter with the registries' letters: scripts and inline frames.
std::string FilterPage(const std::string& html) {
  const std::string saved = HtmlFilterOptions;
  HtmlFilterOptions = RegistryHtmlFilterOptions;
  std::string filtered;
  try {
    filtered = FilterHtmlContent(html);
  } catch (...) {
    HtmlFilterOptions = saved;
    throw;
  }
  HtmlFilterOptions = saved;
  return filtered;
}

void WritePage(const std::string& file, const std::string& html) {
  ReplaceFile(NativePath(file), html.data(), html.size());
}

// A member found by the text of a page from elsewhere takes the page only
// while it is a plain text; a rich text keeps its own formatting.
bool TakesPage(TTextRegistry& texts, int32_t position) { return texts.GetMemberFormat(position) == 0; }

}  // namespace

std::string PageMemberName(const std::string& html) {
  std::string cut = html.substr(0, HtmlTextLimit), text;
  HtmlToUtf8Text(cut, text);
  return TrimMemberName(text);
}

void SaveHTMLText(TTextRegistry& texts, const std::string& html, int32_t position) {
  try {
    TFilesBracket files(texts);
    const TPageSlot page = PageSlotOf(texts, position);
    try {
      WritePage(page.File, html);
    } catch (...) {
      if (page.Fresh) CollectionViewSeam->AddEmptySlot(page.Slot);
      throw;
    }
    NamePage(texts, position, page);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write HTML text to a file", e);
  }
}

int32_t AddHTMLMember(TTextRegistry& texts, const std::string& html, const TTextUser& user) {
  try {
    const std::string name = PageMemberName(html);
    if (name.empty()) return 0;
    TFilesBracket files(texts);
    // A member found counts the user before its page changes; one made
    // counts it from its first write.
    const auto found = [&](int32_t position) {
      if (user.User <= 0) return position;
      user.BeforeUse(position);
      texts.AddMemberUser(position, user.User);
      return position;
    };
    int32_t position = 0;
    if (texts.FindMember(name, position) && position > 0) {
      if (texts.GetMemberFormat(position) == 2 && ReadTextMemberHTML(texts, position) == html) return found(position);
      if (!TakesPage(texts, position))
        position = user.User > 0 ? texts.AddNewUsedMember(name, user.User, user.BeforeUse) : texts.AddNewMember(name);
      else
        position = found(position);
    } else {
      position = user.User > 0 ? texts.AddUsedItem(name, user.User, user.BeforeUse) : texts.AddMember(name);
    }
    if (position != 0) SaveHTMLText(texts, html, position);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving HTML text", e);
    return 0;
  }
}

int32_t ImportHTMLFile(TTextRegistry& texts, const std::string& fileName, bool copyIn) {
  try {
    TFilesBracket files(texts);
    std::string name = TrimMemberName(ReadHtmlFileText(fileName));
    if (name.empty()) name = fileName;
    int32_t position = 0;
    const bool found = texts.FindMember(name, position) && position > 0;
    if (found && texts.GetMemberFormat(position) == 2) return position;
    ICollectionView& storage = *CollectionViewSeam;
    const int32_t slot = copyIn ? storage.CopyToFilespace(fileName, 0) : storage.AllocateSlot();
    if (slot == 0) throw std::runtime_error("no filespace slot");
    if (found && TakesPage(texts, position)) texts.SetMemberSlot(position, slot);
    else position = texts.AddObjectMember(name, slot);
    if (position == 0) throw std::runtime_error("the member was not added");
    texts.SetMemberFormat(position, 2);
    FilterMemberHTML(texts, position);
    if (copyIn) IntegrateHTMLFolder(texts, position, fileName);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import HTM file \r\n" + fileName, e);
    return 0;
  }
}

void IntegrateHTMLFolder(TTextRegistry& texts, int32_t position, const std::string& fileName) {
  try {
    if (!FilesFolderExists(fileName)) return;
    const std::string file = SlotPage(texts, position);
    if (file.empty()) {
      std::string lookedUp;
      TMemberFileStatus status = mfsNone;
      int32_t p = position;
      texts.FindMemberFile(p, 2, lookedUp, false, status);
      ShowError("File not found\r\n" + lookedUp + "\r\nPosit=" + std::to_string(position));
      return;
    }
    std::string html = ReadFileToString(file);
    if (ReplaceAllEx(html, ExtractBareFileName(fileName) + "_files/", ExtractBareFileName(file) + "_files/", 0) > 0)
      WritePage(file, html);
    if (!CopyDirectoryTree(GetFilesFolderName(fileName), GetFilesFolderName(file), true))
      throw std::runtime_error("the folder was not copied");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot integrate HTML directory\r\n" + fileName, e);
  }
}

void FilterMemberHTML(TTextRegistry& texts, int32_t position) {
  const std::string file = SlotPage(texts, position);
  if (file.empty()) return;
  const std::string html = ReadFileToString(file);
  // The page from outside is rebuilt from the allow-list (which bounds its
  // nesting as well) before the filter's letters apply.
  const std::string filtered = FilterPage(SanitizeHtml(PageToUtf8(html)));
  if (filtered != html) WritePage(file, filtered);
}

int32_t FindFilesFolderReference(const std::string& html, std::string& reference) {
  reference.clear();
  size_t at = html.find("_files/");
  if (at == std::string::npos) at = html.find("_files\\");
  if (at == std::string::npos) return 0;
  const size_t quote = html.rfind('"', at);
  const size_t start = quote == std::string::npos ? 0 : quote + 1;
  reference = html.substr(start, at + 7 - start);
  for (char& c : reference)
    if (c == '\\') c = '/';
  size_t digits = at;
  while (digits > start && html[digits - 1] >= '0' && html[digits - 1] <= '9') --digits;
  if (digits == at || at - digits > 9) return 0;
  return std::stoi(html.substr(digits, at - digits));
}

bool CorrectFilesFolderReference(std::string& html, int32_t slot) {
  std::string old;
  const int32_t referenced = FindFilesFolderReference(html, old);
  if (referenced == 0 || referenced == slot) return false;
  std::string renewed = CollectionViewSeam->SlotPathFromSlot(slot, referenced) + "_files/";
  for (char& c : renewed)
    if (c == '\\') c = '/';
  if (renewed == old) return false;
  if (ReplaceAllEx(html, old, renewed, 0) > 0) return true;
  std::string backslashed = old;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  return ReplaceAllEx(html, backslashed, renewed, 0) > 0;
}

void CorrectHTMLReferences(const std::string& fileName, int32_t oldSlot, bool filter, int32_t newSlot) {
  try {
    const std::string html = ReadFileToString(fileName);
    std::string changed = html;
    if (oldSlot != newSlot) CorrectFilesFolderReference(changed, newSlot);
    if (filter) changed = FilterPage(changed);
    if (changed != html) WritePage(fileName, changed);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot correct HTML references\r\n" + fileName, e);
  }
}

std::string ReadTextMemberHTML(IRegistry& texts, int32_t position) {
  std::string file;
  TMemberFileStatus status = mfsNone;
  int32_t p = position;
  texts.GetMemberFile(p, 2, file, false, status);
  if (status != mfsPresent || UpperCaseAscii(file).find(".HTM") == std::string::npos) return {};
  return ReadFileToString(file);
}

}  // namespace kv
