/*
 * Keeps members whose name is their plain text and whose formatting, if they have any, lies in a
 * shared RTF store or in an HTML file. Edits and imports first pick or create a member record,
 * then store the RTF through IntegrateRtf; an edited RTF member is renamed to its new text only
 * after that. A record's Format decides what Slot and SlotData mean, so the three change together
 * when a member gains or loses formatting. The editing and loading methods share one temporary RTF
 * file. Exceptions caught here are shown to the user and end as 0, false or an unchanged member.
 */
#include "registries/text_registry.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "collection/collection_view.h"
#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/html_replace.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/rtf_reader.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "foundation/rtf_writer.h"
#include "platform/codepage.h"
#include "platform/private_temp.h"
#include "registries/html_members.h"
#include "registries/name_order.h"
#include "registries/registry_exchange.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

using registry_detail::kCrlf;


std::string ReadWholeFile(const std::string& fileName) {
  // Binary mode keeps line ends and every other byte as they are, so the size of the string is the
  // length later kept in SlotData.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + fileName);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces every occurrence (option $20: matching case).
int32_t ReplaceText(std::string& text, const std::string& oldText, const std::string& newText, bool matchCase) {
  return ReplaceAllEx(text, oldText, newText, matchCase ? rfCaseSensitive : 0);
}

bool ContainsLinkFile(const std::string& name) {
  // Upper case makes ".lnk" and ".Lnk" match too. The text is looked for anywhere in the name, not
  // just at its end.
  std::string upper = UpperCp1252(name);
  return upper.find(".LNK") != std::string::npos;
}

}  // namespace

// An empty stem is reported and replaced by "text" before the base class receives it. Initialize
// is called from this body because virtual calls made while the base constructor runs would not
// reach the overrides of this class.
TTextRegistry::TTextRegistry(TRegistryKind kind, IRegistry* lexicon, std::string stem, std::string collectionFolder,
                             std::string programFolder)
    : TRegistry(kind, stem.empty() ? (ReportBug("Filename is empty at TextRegistry.Create"), std::string("text"))
                                   : std::move(stem),
                std::move(collectionFolder), std::move(programFolder)) {
  SetLexicon(lexicon);
  Initialize();
}

fs::path TTextRegistry::TempRtfPath() const {
  // Nothing is created in a read-only collection, not even its temp folder.
  if (CollectionAccess == amReadOnly) return PrivateTempFolder() / "temp.rtf";
  // The temp folder stands beside the registry folder. The file name is fixed, so each extraction
  // or save replaces the previous one and the file has to be read before the next begins.
  return Folder().parent_path() / "temp" / "temp.rtf";
}

void TTextRegistry::CreateKindFiles() {
  // Other kinds start without a store; IntegrateRtf creates it when their first RTF arrives.
  if (Kind() == rkText) CreateRTFStore();
}

void TTextRegistry::CreateRTFStore() {
  try {
    CreateOwnFile(RtfStorePath());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create text.rtf file", e);
  }
}

void TTextRegistry::IntegrateRTFFile(int32_t position, const std::string& fileName, bool askConvert) {
  if (position == 0) {
    ShowError("Posit=0 at IntegrateRTFFile");
    return;
  }
  std::string rtf;
  try {
    rtf = ReadWholeFile(fileName);
  } catch (const std::exception&) {
    ShowError("File locked: " + fileName + kCrlf + "Check if it is not opened in your word processor (e.g. MS Word)");
    return;
  }
  IntegrateRtf(position, rtf, askConvert, fileName);
}

void TTextRegistry::IntegrateRtf(int32_t position, const std::string& rtf, bool askConvert,
                                 const std::string& fileName) {
  if (position == 0) {
    ShowError("Posit=0 at IntegrateRTFFile");
    return;
  }
  if (IsInvalidPosition(position)) return;
  try {
    if (CollectionAccess != amFullAccess)
      throw std::runtime_error("the collection is not open with full access");
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    // With more than one use, the new RTF also changes what the other elements show, hence the
    // reload. A member used once needs none.
    if (askConvert && r.Format == 1 && r.UseCount > 1) ElementWindowSeam->SetReloadPending();
    if (askConvert && r.Format == 2) {
      ElementWindowSeam->SetReloadPending();
      std::string title;
      int32_t p = position;
      GetMemberTitle(p, title);
      // Declining leaves the member at format 2 with its page. NameEditedRtf later sees that
      // format and does not rename it.
      if (AskYesNo(std::string("Do you want to change formatting from HTML to RTF?") + kCrlf + "Text=" + title) != mrYes)
        return;
      DropHTMLFile(position);
      // DropHTMLFile has rewritten the record and may have renamed the member, so the copy read
      // earlier is out of date and writing it back would undo that.
      ReadRecord(position, r);
    }
    TRegistryFile store;
    std::error_code ec;
    if (!fs::exists(RtfStorePath(), ec)) CreateRTFStore();
    store.Open(RtfStorePath(), true, true);
    const int64_t length = static_cast<int64_t>(rtf.size());
    int64_t offset = r.Format == 1 ? r.Slot : 0;
    // Offsets count from 1, and 0 means no old stretch. With Slot 201 and SlotData 300 in a store
    // of 1000 bytes, a new text of 250 bytes goes over the old one at file position 200, while one
    // of 350 bytes gets offset 1001 and is appended at position 1000. An old stretch that runs
    // past the end of the store is not reused.
    if (offset <= 0 || r.SlotData < length || offset - 1 + r.SlotData > store.Size()) offset = store.Size() + 1;
    // The bytes go in before the record is written: if this throws, the record does not point to a
    // stretch that was never stored.
    store.Write(offset - 1, rtf.data(), rtf.size());
    r.Slot = static_cast<int32_t>(offset);
    // The length becomes the new one even when the old stretch was longer, so after 250 bytes
    // replace 300, a later text must fit into 250 to be written in place.
    r.SlotData = static_cast<int32_t>(length);
    r.Format = 1;
    WriteRecord(position, r);
    if (length < 100)
      ShowInformation("Warning! RTF file is only" + std::to_string(length) + " bytes long!");
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Cannot integrate RTF file:") + kCrlf +
                           (fileName.empty() ? TempRtfPath().string() : fileName) + kCrlf +
                           "Posit=" + std::to_string(position),
                       e);
  }
}

void TTextRegistry::ExtractRTF(const std::string& storeFile, int64_t offset, const std::string& tempFile,
                               int64_t size) {
  const std::string store = storeFile.empty() ? RtfStorePath().string() : storeFile;
  try {
    // With no positive offset and size this stays empty, and the temporary file is still replaced,
    // so the text of an earlier extraction does not remain in it.
    std::string bytes;
    if (offset > 0 && size > 0) {
      TRegistryFile f;
      f.Open(store, false, false);
      // Checked before anything is allocated: a damaged size must not ask
      // for more than the store holds.
      const int64_t available = std::max<int64_t>(f.Size() - (offset - 1), 0);
      if (size > available)
        ShowError("Error in RTF store " + store + ": " + std::to_string(size) + " bytes at offset " +
                  std::to_string(offset) + " run past its end");
      // A stretch running past the end is reported but what exists is still extracted: offset 901
      // and size 500 in a store of 1000 bytes give 100 bytes. The second resize drops what could
      // not be read.
      bytes.resize(static_cast<size_t>(std::min(size, available)));
      bytes.resize(f.ReadSome(offset - 1, bytes.data(), bytes.size()));
    }
    const fs::path temp = tempFile.empty() ? TempRtfPath() : fs::path(tempFile);
    fs::create_directories(temp.parent_path());
    ReplaceFile(temp, bytes);
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error extracting RTF file") + kCrlf + store, e);
  }
}

bool TTextRegistry::GetMemberRtf(int32_t position, std::string& rtf) {
  rtf.clear();
  TRegistryMemberRecord r;
  // A member that is not RTF, or has no stretch, gives false without a message; the failures
  // further down are reported.
  if (!GetMemberRecord(position, r) || r.Format != 1 || r.Slot <= 0 || r.SlotData <= 0) return false;
  try {
    std::error_code ec;
    if (!fs::exists(RtfStorePath(), ec)) {
      ReportDamage(TRegistryDamage::KindFile, "Error in RTF store: text.rtf is missing" + std::string(kCrlf) +
                                                  "Run File > Repair collection (Ctrl+F12)");
      return false;
    }
    TRegistryFile f;
    f.Open(RtfStorePath(), false, false);
    // What the store lost is reported once, not at every text that lay there.
    if (static_cast<int64_t>(r.Slot) - 1 + r.SlotData > f.Size()) {
      if (ReportDamage(TRegistryDamage::KindFile, "Error in RTF store: the text of " + DescribeMember(position) +
                                                      " lies past the end of text.rtf" + kCrlf +
                                                      "Run File > Repair collection (Ctrl+F12)"))
        MendRtfStore();  // no new text is then stored where a lost one lay
      return false;
    }
    rtf.resize(static_cast<size_t>(r.SlotData));
    f.Read(r.Slot - 1, rtf.data(), rtf.size());
    // Lying inside the store does not prove that the stretch holds RTF, so the content is checked
    // as well, and rtf is emptied so that no caller sees unusable bytes.
    if (!LooksLikeRtf(rtf)) {
      ReportDamage(TRegistryDamage::KindFile, "Error in RTF store: the text of " + DescribeMember(position) +
                                                  " in text.rtf is lost" + kCrlf + "Run File > Repair collection (Ctrl+F12)");
      rtf.clear();
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error loading RTF file", e);
    rtf.clear();
    return false;
  }
}

std::string TTextRegistry::GetMemberPlainText(int32_t position) {
  int32_t p = position;
  if (GetMemberFormat(p) == 1) {
    std::string rtf;
    // When the RTF cannot be read, the name below serves instead, since it holds the plain text.
    if (GetMemberRtf(p, rtf)) return RtfToPlainText(rtf);
  }
  std::string text;
  GetMemberName(p, text);
  return text;
}

int32_t TTextRegistry::EditedMember(int32_t shown, const std::string& text, int32_t user,
                                    const std::function<void(int32_t)>* beforeUse) {
  if (TrimMemberName(text).empty()) return 0;
  TFilesBracket files(*this);
  // The range test comes first, so the later calls see only positions that have a record. A member
  // 7 with one use is returned itself; with two uses the edit gets a new member and 7 stays as it
  // is for the other element.
  if (shown > 0 && shown <= CountMemberRecords() && !IsMemberDeleted(shown) && GetUseCount(shown) <= 1) return shown;
  // user and beforeUse matter only for a new member; when shown is returned above, no use is
  // added.
  return user > 0 && beforeUse ? AddNewUsedMember(text, user, *beforeUse) : AddNewMember(text);
}

int32_t TTextRegistry::MemberForEdit(int32_t shown, const std::string& text, int32_t user,
                                     const std::function<void(int32_t)>* beforeUse) {
  const int32_t position = EditedMember(shown, text, user, beforeUse);
  // A new member was already created with this text, so only the member shown has to be renamed. A
  // refused rename gives 0.
  if (position == 0 || position != shown) return position;
  return RenameMember(position, text, false) != 0 ? position : 0;
}

int32_t TTextRegistry::PlainMember(int32_t shown) {
  std::string text;
  int32_t p = shown;
  GetMemberName(p, text);
  const int32_t position = EditedMember(shown, text);
  // DropHTMLFile serves RTF members too: it deletes a file only for format 2, but resets Format,
  // Slot and SlotData in either case. A new member has only its name and needs no reset.
  if (position == shown) DropHTMLFile(position);
  return position;
}

int32_t TTextRegistry::NameEditedRtf(int32_t position, const std::string& text) {
  // A page member whose change to RTF the user declined keeps its name and
  // its page.
  int32_t p = position;
  // Position 0 is what EditedMember gives for an empty text or a refusal, so callers can pass its
  // result on without a test of their own.
  if (position == 0 || GetMemberFormat(p) != 1) return 0;
  return RenameMember(position, text, false) != 0 ? position : 0;
}

int32_t TTextRegistry::StoreEditedRtf(int32_t shown, const std::string& rtf, const std::string& fileName) {
  const std::string text = RtfToPlainText(rtf);
  const int32_t position = EditedMember(shown, text);
  if (position != 0) IntegrateRtf(position, rtf, true, fileName);
  return NameEditedRtf(position, text);
}

int32_t TTextRegistry::AddRtf(const std::string& rtf, const std::string& fileName) {
  const std::string name = TrimMemberName(RtfToPlainText(rtf));
  if (name.empty()) return 0;
  TFilesBracket files(*this);
  int32_t position = 0;
  if (FindMember(name, position) && position > 0) {
    int32_t p = position;
    const uint8_t format = GetMemberFormat(p);
    std::string stored;
    // The bytes must be identical for reuse. Otherwise a formatted member, RTF or HTML, stays
    // untouched and a new one is made beside it, while a plain one (format 0) keeps its position
    // and receives the RTF below.
    if (format == 1 && GetMemberRtf(position, stored) && stored == rtf) return position;
    if (format != 0) position = AddNewMember(name);
  } else {
    position = AddMember(name);
  }
  // No question is needed here: the member is either new or was found plain, so there is no page
  // to give up.
  if (position != 0) IntegrateRtf(position, rtf, false, fileName);
  return position;
}

int32_t TTextRegistry::ImportRTFMember(const std::string& fileName) {
  try {
    return AddRtf(ReadWholeFile(fileName), fileName);
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error importing RTF file:") + kCrlf + fileName, e);
    return 0;
  }
}

int32_t TTextRegistry::ImportRTFFile(const std::string& storeFile, int64_t offset, int64_t size) {
  try {
    SetWaitCursor();
    ExtractRTF(storeFile, offset, {}, size);
    // ExtractRTF was given no temporary name, so it wrote to TempRtfPath, and the same file is
    // read back here.
    const int32_t position = AddRtf(ReadWholeFile(TempRtfPath().string()), TempRtfPath().string());
    SetArrowCursor();
    return position;
  } catch (const std::exception&) {
    SetArrowCursor();
    ShowError("Cannot import from RTF file: " + storeFile);
    return 0;
  }
}

int32_t TTextRegistry::AddTextFile(const std::string& fileName) {
  try {
    // The whole content of the file becomes the name of the member, converted to UTF-8 first
    // because names are UTF-8 in the program.
    return AddMember(StoredToUtf8(ReadWholeFile(fileName)));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import from text file: " + fileName, e);
    return 0;
  }
}

void TTextRegistry::LoadRTFIntoControl(IRichEdit& richEdit, int32_t position) {
  try {
    richEdit.Clear();
    TRegistryMemberRecord r;
    // The control has been cleared by now, so a member without a stretch shows as empty. The
    // format is not tested: callers must make sure that it is 1, as LoadRTFComponent does, because
    // in a plain member Slot is a font.
    if (!GetMemberRecord(position, r) || r.Slot == 0) return;
    SetWaitCursor();
    // The empty names stand for this registry's own store and for TempRtfPath, from which the
    // control then loads.
    ExtractRTF({}, r.Slot, {}, r.SlotData);
    richEdit.LoadRtfFile(TempRtfPath().string());
    SetArrowCursor();
  } catch (const std::exception& e) {
    SetArrowCursor();
    ShowExceptionError("Error loading RTF file", e);
  }
}

void TTextRegistry::LoadRTFComponent(IRichEdit& richEdit, int32_t position) {
  if (position == 0) return;
  try {
    TFilesBracket files(*this);
    int32_t p = position;
    if (GetMemberFormat(p) == 1) {
      LoadRTFIntoControl(richEdit, position);
    } else {
      std::string text;
      GetMemberName(p, text);
      richEdit.SetPlainText(text);
      TFontRecord font{};
      if (CollectionViewSeam->CollectionFont(richEdit.IsAnswerComponent(), font)) richEdit.SetAllFont(font);
    }
    // Filling the control is not an edit by the user, so the flag is cleared last, after the text
    // and the font have been set.
    richEdit.SetModified(false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting RTF component text", e);
  }
}

void TTextRegistry::SaveRTFFromControl(IRichEdit& richEdit, int32_t position) {
  try {
    SetWaitCursor();
    fs::create_directories(TempRtfPath().parent_path());
    richEdit.SaveRtfFile(TempRtfPath().string());
    // The normal cursor returns before the integration, which may ask the user whether an HTML
    // member should become RTF.
    SetArrowCursor();
    IntegrateRTFFile(position, TempRtfPath().string(), true);
  } catch (const std::exception&) {
    SetArrowCursor();
    ShowError("Cannot save RTF file");
  }
}

int32_t TTextRegistry::AddRTFFromControl(IRichEdit& control, int32_t shown) {
  const std::string text = control.PlainText();
  const int32_t position = EditedMember(shown, text);
  // The RTF is stored before NameEditedRtf renames the member, so a declined conversion leaves
  // both the name and the page as they were.
  if (position != 0) SaveRTFFromControl(control, position);
  return NameEditedRtf(position, text);
}

void TTextRegistry::SetTextFont(int32_t position, int32_t fontPosition, bool ask, bool force) {
  TRegistryMemberRecord r;
  // Only in a plain member does Slot hold a font. In an RTF member it is a store offset, and
  // writing a font there would lose the text.
  if (!GetMemberRecord(position, r) || r.Format != 0 || r.Slot == fontPosition) return;
  // The question comes only when an existing font would change for several uses; a first font or a
  // member used once goes through without it.
  if (ask && r.Slot != 0 && r.UseCount > 1) {
    std::string title;
    int32_t p = position;
    GetMemberTitle(p, title);
    if (title.size() > 80) title.resize(80);
    std::string oldFont, newFont;
    if (IRegistry* fonts = Database != nullptr ? Database->Registries.FontRegistry.get() : nullptr) {
      int32_t o = r.Slot, n = fontPosition;
      fonts->GetMemberName(o, oldFont);
      fonts->GetMemberName(n, newFont);
    }
    if (AskYesNo(std::string("Change associated font?") + kCrlf + "Text=" + title + kCrlf + "Old font=" + oldFont +
                 kCrlf + "New font=" + newFont) != mrYes)
      return;
  }
  // Without ask and force, only a member that has no font yet receives one. With ask, reaching
  // this line means that the user agreed or that no question was needed.
  if (r.Slot == 0 || ask || force) SetMemberSlot(position, fontPosition);
}

void TTextRegistry::DropHTMLFile(int32_t position) {
  if (IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    // The name is kept in its stored bytes, since the comparison below decides from them whether
    // it has to be stored again.
    const std::string stored = ReadEntry(position, r);
    // A member used once frees its slot and leaves no marker.
    int32_t slot = r.Slot;
    if (r.Format == 2) DeleteObjectFile(slot, r.UseCount <= 1 ? 0 : r.UseCount);
    r.Format = 0;
    r.Slot = 0;
    r.SlotData = 0;
    WriteRecord(position, r);
    // An HTML name may be stored as UTF-8; a plain one takes the code page.
    const std::string decoded = StoredToUtf8(stored);
    if (Utf8ToStored(decoded) != stored) {
      int32_t other = 0;
      // Another member may already bear this name; RenameMember is told so through its last
      // argument. Finding the member itself does not count.
      const bool taken = FindMember(decoded, other) && other != position;
      RenameMember(position, decoded, taken);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot drop the HTML file of " + DescribeMember(position), e);
  }
}

// The kv:: is needed: inside the class the plain name finds this method and hides the free
// function.
int32_t TTextRegistry::AddHTMLMember(const std::string& html) { return kv::AddHTMLMember(*this, html); }
int32_t TTextRegistry::AddUsedHTMLMember(const std::string& html, int32_t user,
                                         const std::function<void(int32_t)>& beforeUse) {
  return kv::AddHTMLMember(*this, html, {user, beforeUse});
}

int32_t TTextRegistry::AddObject(const std::string& fileName, const std::string& name, bool copyIn, int32_t user) {
  // An unattended run skips the question about large files, as nobody is there to answer it.
  if (!UnattendedRegistryAdd && LargeFileDeclined(fileName, 200000)) return 0;
  try {
    int32_t position = 0;
    switch (FileFormatOf(fileName)) {
      case 0: position = AddTextFile(fileName); break;
      case 1: position = ImportRTFMember(fileName); break;
      case 2: position = ImportHTMLFile(*this, fileName, copyIn); break;
      // Only this branch uses the given name; in the others the member is named from the content
      // of the file or by its importer.
      default: position = ImportObject(fileName, name, copyIn); break;
    }
    // The use is counted here for all four branches, and only after the import has given a member.
    if (position != 0 && user != 0) AddMemberUser(position, user);
    return position;
  } catch (const std::exception&) {
    ShowError("Error adding object: " + fileName);
    return 0;
  }
}

int32_t TTextRegistry::ReplaceMemberText(int32_t position, const std::string& text, const std::string& oldText,
                                         const std::string& newText, int options) {
  int32_t p = position;
  const uint8_t format = GetMemberFormat(p);
  // The name is changed first. If nothing was replaced in it, the RTF or the page is not touched
  // either.
  const int32_t count = TRegistry::ReplaceMemberText(position, text, oldText, newText, options);
  if (count == 0) return 0;
  // The formatted form follows the name.
  try {
    if (format == 1) ReplaceInRTF(position, oldText, options, newText);
    if (format == 2) ReplaceInHtmlFile(position, oldText, newText, (options & 0x20) != 0);
  } catch (const std::exception&) {
    ShowError("Error on text registry replace");
  }
  // A failure in the formatted form is reported, but the count is still returned because the name
  // has already changed.
  return count;
}

void TTextRegistry::ReplaceInRTF(int32_t position, const std::string& oldText, int options,
                                 const std::string& newText) {
  try {
    // The whole RTF is read, changed in memory and stored again only if something was replaced. A
    // longer result may then move to the end of the store. As the member is RTF already, the true
    // passed to IntegrateRtf can only mark a reload and asks nothing.
    std::string rtf;
    if (!GetMemberRtf(position, rtf)) return;
    // The text stands in the RTF in its escaped form.
    if (ReplaceText(rtf, RtfEscapeText(oldText), RtfEscapeText(newText), (options & 0x20) != 0) > 0)
      IntegrateRtf(position, rtf, true);
  } catch (const std::exception&) {
    ShowError(std::string("Error on RTF replacement") + kCrlf + DescribeMember(position));
  }
}

void TTextRegistry::ReplaceInHtmlFile(int32_t position, const std::string& oldText, const std::string& newText,
                                      bool matchCase) {
  try {
    int32_t p = position;
    std::string fileName;
    TMemberFileStatus status;
    FindMemberFile(p, 0, fileName, false, status);
    // A page that is not present, or whose name contains ".LNK", keeps its content; only the
    // member's name has changed then.
    if (status != mfsPresent || ContainsLinkFile(fileName)) return;
    // Only the text between the tags changes; the HTML holds the text in the
    // bytes it was written in.
    const std::string html = ReadWholeFile(fileName);
    std::string out;
    if (ReplaceInHTML(html, Utf8ToStored(oldText), Utf8ToStored(newText), out, matchCase ? hfMatchCase : 0) <= 0)
      return;
    // The page is written where it is: a slot file linked outside is not.
    CheckInsideCollection(fileName);
    ReplaceFile(fileName, out.data(), out.size());
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error at HTML replacement") + kCrlf + DescribeMember(position), e);
  }
}

bool TTextRegistry::FilterMember(int32_t position, int32_t element, int32_t& count) {
  try {
    std::string text;
    int32_t p = position;
    GetMemberName(p, text);
    std::string filtered = text, cut, tag;
    // Both conditions count: a filter that reports a hit but leaves the text the same changes
    // nothing and is not counted.
    bool changed = RegistryExchangeSeam->FilterString(filtered, 0, cut, tag) && filtered != text;
    if (changed) {
      if (ProgressBox) ProgressBox->AddMessage(text, false);
      WriteReportLine("Replacing: " + text + kCrlf + "   with: " + filtered);
      // The count is added to, not set, so a caller can pass the same variable for one member
      // after another.
      ++count;
      // The whole text is passed as the old text, so the name becomes the filtered text and a
      // formatted form follows through ReplaceMemberText.
      ReplaceMemberText(position, text, text, filtered, 0);
    }
    // The text cut out by the filter is kept as a tagged comment on the element, even when changed
    // is false. Element 0 means there is none to attach it to.
    if (element != 0 && !cut.empty() && !tag.empty())
      CollectionViewSeam->AddComment(element, "<" + tag + ">" + cut + "</" + tag + ">");
    return changed;
  } catch (const std::exception&) {
    ShowError("Error filtering registry member at #" + std::to_string(position));
    return false;
  }
}

}  // namespace kv
