#pragma once
// The text registry (kind 1, "text", fed to the lexicon) and the comment
// registry (kind 13, "comment"): a member's name is its plain text; format 0
// plain (Slot: font member), 1 RTF (SlotData bytes of registry/text.rtf from
// 1-based offset Slot), 2 HTML (a file in the filespace).
#include <string>

#include "registries/registry.h"
#include "registries/rich_edit_control.h"

namespace kv {

class TTextRegistry : public TRegistry {
 public:
  // programFolder: where the phonetic registries (kinds 11 and 12) live.
  TTextRegistry(TRegistryKind kind, IRegistry* lexicon, std::string stem, std::string collectionFolder,
                std::string programFolder = {});

  // A recovery copy keeps its texts apart from the live store.
  std::filesystem::path RtfStorePath() const { return Folder() / (RecoveryCopy() ? "Rtext.rtf" : "text.rtf"); }
  std::filesystem::path TempRtfPath() const;

  void CreateRTFStore();
  void IntegrateRTFFile(int32_t position, const std::string& fileName, bool askConvert) override;
  // The core of integrating: the bytes go to the store (appended, or over
  // the old stretch when they fit) and the member becomes format 1.
  // fileName names the source in messages.
  void IntegrateRtf(int32_t position, const std::string& rtf, bool askConvert, const std::string& fileName = {});
  void ExtractRTF(const std::string& storeFile, int64_t offset, const std::string& tempFile, int64_t size) override;
  // The stored RTF of a format-1 member; false (reported) when the member's
  // stretch does not lie inside the store.
  bool GetMemberRtf(int32_t position, std::string& rtf);
  // The plain text of a member: from its RTF for format 1, else its name.
  std::string GetMemberPlainText(int32_t position);
  // The member an edit of a formatted text (a rich text, a page) is written
  // into: the member shown before while no other element uses it; otherwise
  // a new member of the text. Never a member found by its text: its
  // formatting belongs to the elements that use it. 0 for an empty text or
  // when refused (reported). A new member made for a user (> 0) counts it
  // from its record's first write, after beforeUse noted the use.
  int32_t EditedMember(int32_t shown, const std::string& text, int32_t user = 0,
                       const std::function<void(int32_t position)>* beforeUse = nullptr);
  // EditedMember with the member shown renamed to the text.
  int32_t MemberForEdit(int32_t shown, const std::string& text, int32_t user = 0,
                        const std::function<void(int32_t position)>* beforeUse = nullptr);
  // The member a conversion of shown to plain text goes into: shown itself,
  // made plain, while no other element uses it; otherwise a new plain member
  // of its text, and the others keep their formatting. 0 when refused
  // (reported).
  int32_t PlainMember(int32_t shown);
  // An edited RTF (read back from an outside editor) in the member
  // EditedMember gives, named after its text once it holds the RTF; 0 when
  // not stored. fileName names its source in messages.
  int32_t StoreEditedRtf(int32_t shown, const std::string& rtf, const std::string& fileName);
  // An RTF from elsewhere (a file, another collection's store) as a member:
  // the member its plain text names when that holds this very RTF or no
  // formatting yet (a plain text), else a new member beside it. 0 for an
  // empty text. fileName names the source in messages.
  int32_t AddRtf(const std::string& rtf, const std::string& fileName = {});
  int32_t ImportRTFMember(const std::string& fileName);
  int32_t ImportRTFFile(const std::string& storeFile, int64_t offset, int64_t size) override;
  int32_t AddTextFile(const std::string& fileName);

  // Rich-edit controls of RTF components.
  void LoadRTFIntoControl(IRichEdit& richEdit, int32_t position);
  void LoadRTFComponent(IRichEdit& richEdit, int32_t position);
  void SaveRTFFromControl(IRichEdit& richEdit, int32_t position);
  // The control's RTF as the edit of member shown (as StoreEditedRtf).
  int32_t AddRTFFromControl(IRichEdit& control, int32_t shown);
  void SetTextFont(int32_t position, int32_t fontPosition, bool ask, bool force) override;
  // An HTML member becomes plain: its page goes (a member used once frees
  // its slot) and its name is stored again as a plain text.
  void DropHTMLFile(int32_t position) override;
  int32_t AddHTMLMember(const std::string& html) override;
  int32_t AddUsedHTMLMember(const std::string& html, int32_t user,
                            const std::function<void(int32_t position)>& beforeUse) override;
  // Text files by their kind: a plain text names the member, an RTF or HTML
  // file becomes a formatted member; a large file or "_files" folder asks.
  int32_t AddObject(const std::string& fileName, const std::string& name, bool copyIn, int32_t user) override;

  // Replaces OldText by NewText in the member's text (option $20: match
  // case) and renames the member to the result; an RTF member has its text
  // replaced in its RTF too. Returns the number of replacements.
  int32_t ReplaceMemberText(int32_t position, const std::string& text, const std::string& oldText,
                            const std::string& newText, int options) override;
  // Replaces OldText by NewText in the member's RTF and stores it again.
  void ReplaceInRTF(int32_t position, const std::string& oldText, int options, const std::string& newText);
  // Replaces the text outside the tags of a format-2 member's HTML file.
  void ReplaceInHtmlFile(int32_t position, const std::string& oldText, const std::string& newText, bool matchCase);
  // Applies the loaded replace filter to one member.
  bool FilterMember(int32_t position, int32_t element, int32_t& count);

 protected:
  // The RTF store that lost texts members still name (rtf_store_check.cpp).
  void CheckKindFiles() override;
  // Fills the store up to every text a member names, where it may be
  // written; the number of texts that lay (partly) past its end.
  int64_t MendRtfStore();
  void CreateKindFiles() override;

 private:
  // The member named after the edited text once it holds the RTF; 0 when
  // the RTF did not go in.
  int32_t NameEditedRtf(int32_t position, const std::string& text);
};

}  // namespace kv
