#include "registries/html_members.h"

#include <filesystem>

#include "collection/registry_services.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/text_utils.h"
#include "registries/text_registry.h"

namespace kv {

namespace {

// The member's page file; empty when it has none.
std::string PageFile(TTextRegistry& texts, int32_t& position, int mode, TMemberFileStatus& status) {
  std::string file;
  texts.GetMemberFile(position, mode, file, true, status);
  return file;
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
    if (format == 2) {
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
    const int32_t stored = StoreWebText(texts, web);
    if (stored != 0) position = stored;
  } catch (const std::exception& e) {
    ShowExceptionError("Error upgrading RTF to HTML", e);
  }
}

int32_t StoreWebText(TTextRegistry& texts, IWebText& web) {
  try {
    std::string text = web.PageText();
    TrimCharSet(text, MakeCharSet(" \r\n"), false, true);
    if (text.empty()) return 0;
    if (UpperCaseAscii(text) == "<BR>" || text.rfind("The page cannot be displayed", 0) == 0) return 0;
    TFilesBracket files(texts);
    int32_t position = 0;
    if (!texts.FindMember(text, position)) {
      const int32_t shown = web.LoadedMember;
      // The member shown before is renamed only while no other element uses
      // it; a shared member keeps its text and this page becomes a new one.
      if (shown > 0 && !texts.IsMemberDeleted(shown) && texts.GetUseCount(shown) <= 1) {
        texts.RenameMember(shown, text, true);
        position = shown;
      } else {
        position = texts.AddMember(text);
      }
    }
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
    int32_t p = position;
    if (texts.GetMemberFormat(p) != 2) {
      texts.SetMemberSlot(position, 0);
      texts.SetMemberSlotData(position, 0);
      texts.SetMemberFormat(position, 2);
    }
    IRegistryStorage& storage = *RegistryStorageSeam;
    int32_t slot = texts.GetMemberSlot(position);
    if (slot == 0) {
      slot = storage.AllocateSlot();
      texts.SetMemberSlot(position, slot);
    }
    storage.MakeSlotFolder(slot);
    TMemberFileStatus status = mfsNone;
    p = position;
    const std::string file = PageFile(texts, p, 1, status);
    if (web.SaveToFile(file)) return;
    // A page without markup is a plain text.
    DeleteFileQuiet(file);
    texts.SetMemberSlot(position, 0);
    texts.SetMemberFormat(position, 0);
    std::string text = web.PageText();
    TrimCharSet(text, MakeCharSet(" \r\n"), false, true);
    std::string name;
    texts.GetMemberName(p, name);
    if (!text.empty() && text != name) texts.RenameMember(position, text, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save HTML file", e);
  }
}

}  // namespace kv
