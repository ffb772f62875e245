#pragma once
// The components (at most 100) and element parameters of one element or
// template, in memory. Each component keeps its record as the exact bytes of
// its compon.dat layout; the accessors read and write fields at the offsets of
// the record structs below.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/collection_view.h"
#include "collection/item_info.h"
#include "collection/registry_services.h"
#include "foundation/font_record.h"

namespace kv {

enum TComponentType : uint8_t {
  ctText = 0,
  ctSpell = 1,
  ctImage = 2,
  ctSound = 3,
  ctVideo = 4,
  ctEllipse = 5,
  ctRect = 6,
  ctRRect = 7,
  ctDownLine = 8,
  ctUpLine = 9,
  ctScript = 10,
  ctProgram = 11,
  ctRTF = 12,
  ctHTML = 13,
  ctOLE = 14,
  ctNone = 15,
};

// The element window's modes; bit n of a display set stands for mode n.
enum TElementMode : uint8_t {
  emEditing = 0,
  emDragging = 1,
  emPresentation = 2,
  emFirstQuestion = 3,
  emFirstAnswer = 4,
  emQuestion = 5,
  emAnswer = 6,
  emAfterGrading = 7,
};
using TDisplayAt = uint8_t;

// Text alignment of the class library.
enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

inline constexpr int MaxComponents = 100;
// The colour component records and element parameters store for "no colour
// of its own" (the window's or the text's colour applies).
inline constexpr TColor StoredDefaultColor = -1;

#pragma pack(push, 1)
struct TElementParameters {
  int32_t ElementColor;
  uint8_t AutoPlay;
  uint8_t TemplateFlags;
  int32_t BackgroundImage;
  uint8_t BackgroundStyle;  // 0 tile, 1 center, 2 top-left, 3 stretch
  int32_t Tasklist;
  int32_t Task;
  int32_t Category;
  uint8_t Scaled;
  int32_t ReadPointStart;
  uint16_t ReadPointLength;
  uint8_t ReadPointComponent;
  int32_t Hyperlink;
  int32_t ReadPointScrollTop;
};

// Every record starts with the bounds and the display set.
#define KV_COMPONENT_HEADER \
  int16_t Left;             \
  int16_t Top;              \
  int16_t Width;            \
  int16_t Height;           \
  uint8_t DisplayAt

struct TTextComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t Reserved1[4];
  int32_t Text;
  uint8_t Center;
  int32_t Color;
  int32_t Font;
  uint8_t Reserved2;
  uint8_t ClickPlay;
  uint8_t TestElement;
  uint8_t Transparent;
};
struct TSpellComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t Reserved1[4];
  int32_t Text;
  uint8_t Reserved2[2];
  int32_t Color;
  int32_t Font;
  uint8_t Reserved3;
  uint8_t CaseSensitive;
  uint8_t Reserved4;
};
struct TImageComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t Reserved1[4];
  int32_t Image;
  uint8_t Stretch;  // 0 none, 1 stretched, 2 proportional
  uint8_t ClickPlay;
  uint8_t TestElement;
  uint8_t Transparent;
};
struct TSoundComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t Reserved1[4];
  int32_t Sound;
  int32_t Text;
  int32_t Font;
  uint8_t Center;
  uint8_t Flag30;
  int32_t Color;
  int32_t StartPosition;
  int32_t EndPosition;
  uint8_t Continuous;
  uint8_t Flag44;
  uint8_t Transparent;
  uint8_t PlayAt;
  uint8_t Panel;
};
struct TVideoComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t Continuous;
  uint8_t Reserved1[3];
  int32_t Video;
  uint8_t Flag21;
  int32_t StartPosition;
  int32_t EndPosition;
  uint8_t Panel;
};
struct TShapeComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t Reserved1[3];
  uint8_t ClickPlay;
  int32_t Color;
  uint8_t Reserved2;
  uint8_t Style;
  uint8_t Reserved3[4];
};
struct TLineComponentRecord {
  KV_COMPONENT_HEADER;
  uint8_t Reserved1[8];
  int32_t Color;
  uint8_t Reserved2;
  uint8_t PenWidth;  // the line's Width
  uint8_t PenStyle;  // the line's Style
};
struct TScriptComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Script;
  int32_t Color;
  uint8_t PlayButtonText[21];  // short string of 20
  uint8_t StopButtonText[21];
  uint8_t Reserved1[4];
};
struct TProgramComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Program;
  int32_t Color;
  uint8_t PlayButtonText[21];
  uint8_t Reserved1[25];
};
struct TRTFComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t Reserved1[4];
  int32_t Text;
  int32_t Color;
  uint8_t ReadOnly;
  uint8_t ClickPlay;
  uint8_t TestElement;
  uint8_t Reserved2;
};
struct THTMLComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t ReadOnly;
  uint8_t FullHTML;
  uint16_t Font;  // only positions below 65535 are stored
  int32_t Text;
  uint8_t Reserved1;
  uint8_t ClickPlay;
  uint8_t TestElement;
  uint8_t Reserved2;
};
struct TOLEComponentRecord {
  KV_COMPONENT_HEADER;
  int32_t Hyperlink;
  uint8_t Reserved1[4];
  int32_t OLE;
  uint8_t Reserved2[5];
  uint8_t ClickPlay;
  uint8_t TestElement;
  uint8_t Reserved3;
};
#undef KV_COMPONENT_HEADER
#pragma pack(pop)

static_assert(sizeof(TElementParameters) == 39);
static_assert(sizeof(TTextComponentRecord) == 34);
static_assert(sizeof(TSpellComponentRecord) == 34);
static_assert(sizeof(TImageComponentRecord) == 25);
static_assert(sizeof(TSoundComponentRecord) == 48);
static_assert(sizeof(TVideoComponentRecord) == 31);
static_assert(sizeof(TShapeComponentRecord) == 27);
static_assert(sizeof(TLineComponentRecord) == 24);
static_assert(sizeof(TScriptComponentRecord) == 63);
static_assert(sizeof(TProgramComponentRecord) == 63);
static_assert(sizeof(TRTFComponentRecord) == 29);
static_assert(sizeof(THTMLComponentRecord) == 25);
static_assert(sizeof(TOLEComponentRecord) == 29);

inline constexpr uint16_t ElementParametersSize = sizeof(TElementParameters);
inline constexpr uint16_t MaxComponentRecordSize = 63;

// 0 for ctNone and codes above 14.
uint16_t ComponentRecordSize(uint8_t type);
// "" above 14.
std::string ComponentTypeName(uint8_t type);
uint8_t ComponentTypeToRegistryKind(uint8_t type);
uint8_t RegistryKindToComponentType(uint8_t kind);
bool ComponentUsesRegistryKind(uint8_t type, uint8_t kind);
std::string RegistryKindName(int kind);
uint8_t StrToRegistryKind(const std::string& name);
TAlignment CenterToAlignment(uint8_t center);
uint8_t AlignmentToCenter(TAlignment alignment);

// A registry member that component data names.
struct TNamedMember {
  uint8_t Kind = rkNone;
  int32_t Member = 0;  // 0: none
  // Where the component record or the parameter block holds it; -1: in
  // neither (a record too short for the field).
  int Offset = -1;
};
// The members one component record or one parameter block names (at most
// three). The one rule of which field names which registry: registering,
// unregistering and recounting the users of members all follow it.
struct TNamedMembers {
  std::array<TNamedMember, 3> At{};
  int Count = 0;
  const TNamedMember* begin() const { return At.data(); }
  const TNamedMember* end() const { return At.data() + Count; }
};
// The record of a component of the type, of `size` bytes (a shorter record
// names no member in the fields it lacks).
TNamedMembers ComponentRecordMembers(uint8_t type, const uint8_t* record, size_t size);
// The font member an HTML component's record names (0: none, or a record
// too short for the field): a setting of its viewer, never a counted use,
// so nothing but the font registry itself tells a damaged one.
int32_t HtmlRecordFont(const uint8_t* record, size_t size);
// The background image, the tasklist and the category of an element (its
// task's description lies in the tasklist, not here).
TNamedMembers ParameterMembers(const TElementParameters& parameters);

// Bookkeeping of one component slot.
struct TComponentSlot {
  uint8_t Type = ctNone;
  std::vector<uint8_t> Record;  // empty for an empty slot
  uint16_t RecordSize = 0;
  uint8_t State = emPresentation;
  bool HasViewer = false;
  bool HasEditor = false;
  bool ObjectLoaded = false;
  bool ObjectDisplayed = false;
  bool Translated = false;  // showing a translation or transcription: never saved
  uint8_t SourceNumber = 0;
  bool TemplateExtra = false;
  bool SourceExtra = false;
};

class TComponentBuffer;

// The text of a component as stored, and whether it is HTML.
struct TComponentText {
  std::string Text;
  bool Html = false;
};

class TComponentData {
 public:
  // The collection whose registries, element records and store the data
  // uses; nullptr: none (nothing is linked or stored).
  explicit TComponentData(ICollectionView* database);
  ~TComponentData();
  TComponentData(const TComponentData&) = delete;
  TComponentData& operator=(const TComponentData&) = delete;

  int32_t ParentElement = 0;
  uint8_t ComponentNo = 0;
  ICollectionView* Database;
  bool Modified = false;
  TElementParameters Parameters{};
  // Slots[1] .. Slots[100]; Slots[0] is never used.
  std::array<TComponentSlot, MaxComponents + 1> Slots;
  TComponentBuffer* Buffer = nullptr;

  // ---- set operations ----
  bool AddComponent(int slot, uint8_t type);
  uint16_t AllocateComponent(int slot, uint8_t type);
  void InitComponentDefaults(int slot);
  // Removes the component and moves the ones above it down, so that the
  // components stay numbered 1 to ComponentNo without a gap.
  void DeleteComponent(int slot);
  void DisposeComponents();
  void CopyComponent(const TComponentData& source, int sourceNumber, int targetSlot);
  void AppendComponentData(const TComponentData& source);
  int AppendComponentRecord(uint8_t type, const void* record);
  void SetModified(bool flag) { Modified = flag; }
  std::string ComponentCaption(int number) const;
  bool IsComponentVisible(int component) const;
  static bool IsAnswerComponent(TDisplayAt set);
  static bool IsQuestionComponent(TDisplayAt set);

  // ---- record fields ----
  uint8_t GetComponentType(int component) const;
  const uint8_t* GetComponentRecord(int component) const;
  TDisplayAt GetDisplayAt(int component) const;
  void SetDisplayAt(int component, TDisplayAt set);
  void SetAnswerOnly(int component);
  void SetShownWhileLearning(int component);
  TDisplayAt GetPlayAt(int component) const;
  void SetPlayAt(int component, TDisplayAt set);
  int32_t GetComponentColor(int component) const;
  void SetComponentColor(int component, int32_t color);
  uint8_t GetTransparent(int component) const;
  void SetTransparent(int component, uint8_t flag);
  TAlignment GetAlignment(int component) const;
  void SetAlignment(int component, TAlignment alignment);
  uint8_t GetClickPlay(int component) const;
  void SetClickPlay(int component, uint8_t flag);
  uint8_t GetTestElement(int component) const;
  void SetTestElement(int component, uint8_t value);
  int32_t GetComponentHyperlink(int component) const;
  void SetHyperlink(int component, int32_t element);
  int32_t GetTextMember(int component) const;
  bool SetComponentText(int component, int32_t member, bool adoptFont);
  // Gives a text field of an element's component that names no member yet
  // the member of the text (a page for a text with markup), its use noted
  // and counted at once (a new member's record written once); false, with
  // nothing done, where the component has no such field or names a member
  // already.
  bool SetFirstComponentText(int component, IRegistry& texts, const std::string& text);
  // The text field names a member whose use by the element is counted
  // already (made for it); the member named before is let go as
  // SetComponentText lets it go. False when nothing changed.
  bool AdoptComponentText(int component, int32_t member);
  // What a registry is told of a use before it counts it: the use noted in
  // the session journal.
  void NoteTextUse(int32_t member);
  int32_t GetFontMember(int component) const;
  bool SetComponentFont(int component, int32_t member);
  int32_t GetImageMember(int component) const;
  bool SetImageMember(int component, int32_t member);
  int32_t GetSoundMember(int component) const;
  bool SetSoundMember(int component, int32_t member);
  int32_t GetVideoMember(int component) const;
  bool SetVideoMember(int component, int32_t member);
  int32_t GetScriptMember(int component) const;
  bool SetScriptMember(int component, int32_t member);
  int32_t GetProgramMember(int component) const;
  bool SetProgramMember(int component, int32_t member);
  int32_t GetOLEMember(int component) const;
  bool SetOLEMember(int component, int32_t member);
  uint8_t GetStretch(int component) const;
  void SetStretch(int component, uint8_t stretch);
  uint8_t GetCaseSensitive(int component) const;
  void SetCaseSensitive(int component, uint8_t flag);
  uint8_t GetPanel(int component) const;
  void SetPanel(int component, uint8_t panel);
  uint8_t GetContinuous(int component) const;
  void SetContinuous(int component, uint8_t flag);
  void GetPlayRange(int component, int32_t& start, int32_t& end) const;
  void SetPlayRange(int component, int32_t start, int32_t end);
  std::string GetPlayButtonText(int component) const;
  void SetPlayButtonText(int component, const std::string& text);
  std::string GetStopButtonText(int component) const;
  void SetStopButtonText(int component, const std::string& text);
  uint8_t GetLineWidth(int component) const;
  void SetLineWidth(int component, uint8_t width);
  uint8_t GetLineStyle(int component) const;
  void SetLineStyle(int component, uint8_t style);
  uint8_t GetShapeStyle(int component) const;
  void SetShapeStyle(int component, uint8_t style);
  uint8_t GetReadOnly(int component) const;
  void SetReadOnly(int component, uint8_t flag);
  uint8_t GetHTMLFlag(int component) const;
  void SetHTMLFlag(int component, uint8_t flag);

  // ---- members by registry kind ----
  int32_t GetComponentMember(int component, int kind) const;
  bool SetComponentMember(int component, int32_t member, int kind);
  IRegistry* GetComponentRegistry(int component) const;
  uint8_t GetComponentRegistryKind(int component) const;
  std::string GetRegisteredName(int component, bool raw) const;
  void SwapTexts(int a, int b);
  void SwapFonts(int a, int b);

  // ---- bounds ----
  void GetComponentBounds(int component, int& left, int& top, int& width, int& height) const;
  int GetLeft(int component) const;
  int GetTop(int component) const;
  int GetWidth(int component) const;
  int GetHeight(int component) const;
  bool SetComponentBounds(int component, int left, int top, int width, int height);
  void SetBoundsPercent(int component, int left, int top, int width, int height);

  // ---- element parameters ----
  void SetElementColor(int32_t color);
  uint8_t GetAutoPlay() const { return Parameters.AutoPlay; }
  void SetAutoPlay(uint8_t flag);
  void ResetElementParameters(bool fullReset);
  void ClearReadPoint();
  void SetTask(int32_t task, int32_t tasklist, bool updateUsers);
  int32_t AddNewTask(int32_t tasklist, bool updateUsers);
  void ClearTask(bool updateUsers);
  void SetCategory(int32_t category, bool updateUsers);
  // The element's own background picture becomes the image member (0:
  // none); the former one is let go as a component's member is (held while
  // HoldReleases).
  void SetBackgroundImage(int32_t member);

  // ---- slot state (does not mark Modified) ----
  uint8_t GetComponentState(int component) const { return SlotAt(component).State; }
  void SetComponentState(int component, uint8_t state) { SlotAt(component).State = state; }
  bool HasViewer(int component) const { return SlotAt(component).HasViewer; }
  void SetHasViewer(int component, bool flag) { SlotAt(component).HasViewer = flag; }
  bool HasEditor(int component) const { return SlotAt(component).HasEditor; }
  void SetHasEditor(int component, bool flag) { SlotAt(component).HasEditor = flag; }
  bool IsObjectLoaded(int component) const { return SlotAt(component).ObjectLoaded; }
  void SetObjectLoaded(int component, bool flag) { SlotAt(component).ObjectLoaded = flag; }
  bool IsObjectDisplayed(int component) const { return SlotAt(component).ObjectDisplayed; }
  void SetObjectDisplayed(int component, bool flag) { SlotAt(component).ObjectDisplayed = flag; }
  bool IsTranslated(int component) const { return SlotAt(component).Translated; }
  void SetTranslated(int component, bool flag) { SlotAt(component).Translated = flag; }
  bool IsTemplateExtra(int component) const { return SlotAt(component).TemplateExtra; }
  bool IsSourceExtra(int component) const { return SlotAt(component).SourceExtra; }

  // ---- registry users ----
  // Set for the data an element window edits: a member it stops naming (a
  // text or picture replaced, a component removed) keeps counting the
  // element until the slot that no longer names it is saved (Save, or the
  // window's ReleaseHeld after saving), so that a crash before never leaves
  // the stored slot naming a member deleted for want of users. Data loaded
  // anew gives up what it held: the stored slot still names those members.
  bool HoldReleases = false;
  void ReleaseHeld();
  // A use counted since the data was loaded or its slot last saved (a text
  // typed, a member linked): no stored slot names it until a save succeeds
  // (the session's journal noted it first).
  bool UsesCountedAhead() const { return countedAhead_; }
  void RegisterMembers();
  // A reference the registry resolved to another member while counting its
  // user: to the one a member was merged into, or to none (0) for a member
  // deleted.
  struct TResolvedMember {
    int Component = 0;  // 0: the element's parameters
    TNamedMember Named;
    int32_t Now = 0;
  };
  // RegisterMembers for data whose references may be stale: each reference
  // the registry resolves otherwise is set to what it resolved to, so that
  // the data no longer names a member that does not count it. The
  // references so changed.
  std::vector<TResolvedMember> RegisterResolvedMembers();
  void UnregisterMembers();
  void RegisterComponentMembers(int component);
  void UnregisterComponentMembers(int component);
  void ClearRegistryMembers();

  // ---- whole-set operations (component_operations.cpp) ----
  // Makes the set a copy of the source; without whole parameters only the
  // look is taken, so that the set keeps its task, category, read point and
  // hyperlink. Registry users are left to the caller.
  void MergeComponentData(const TComponentData& source, bool wholeParameters);
  static void CopyLookParameters(TElementParameters& target, const TElementParameters& source);
  // Builds a built-in layout (kinds 1 to 13) into an empty set.
  void SetPredefinedTemplate(int kind);
  void SetRTFItemLayout();
  void SetClassicLayout();
  void SetItemPictureLayout();
  void SetOcclusionLayout();
  void SetRTFArticleLayout();
  void SetTaskLayout();
  void SetMultipleChoiceLayout(int choices);
  void SetSoundLayout();
  void SetSpellingLayout();
  void SetPronunciationLayout();
  void SetArticleLayout();
  void SetArticlePictureLayout();
  void SetItemLayout();
  // The classic import template of the older versions' items: question and
  // answer text components one above the other, a sound component below
  // them with sound, an image component on the right with image.
  void SetClassicImportLayout(bool sound, bool image);
  // Fills this set, a copy of a template, with the content of an element's
  // own components (options 0 to 4).
  void ImportTemplateContent(const TComponentData& source, int option);
  void MatchSourceComponent(const TComponentData& source, int sourceNumber, unsigned flags,
                            std::vector<bool>& used);
  void ImportMatchedComponent(const TComponentData& source, int sourceNumber, int templateComponent);
  void ClearExtraMarks(bool onlyWhenEmpty);
  // Layout recognition; component numbers are 0 when not found.
  bool IsMCTTemplate(int& question, int& choices) const;
  bool CheckQATemplate(bool needSound, bool needImage, int& question, int& answer, int& sound, int& image,
                       bool& answerIsSpell) const;
  bool IsQATemplate(int& question, int& answer) const;
  int FindQuestionComponent() const;
  int FindAnswerComponent() const;
  int FindTitleComponent(const std::string& title);
  // Question and answer texts.
  void ExtractQuestionAnswer(std::string& question, std::string& answer);
  // The two as stored, reference blocks removed, each with whether it is
  // HTML (what the component shows as a page) or plain text.
  void GetQuestionAnswerSource(TComponentText& question, TComponentText& answer);
  // Whether the component's text is shown as a page: an HTML component, or
  // a text member that keeps one.
  bool IsHtmlTextComponent(int component);
  void SetQuestionAnswer(const std::string& question, const std::string& answer);
  void GetQuestionAnswerTexts(std::vector<std::string>& list, int mode, bool addElementNumber, bool markLineBreaks);
  // Texts of components (decoded names of their text members).
  std::string GetComponentText(int component);
  std::string GetComponentRawText(int component);
  std::string GetComponentPlainText(int component);
  void SetComponentTextFromString(int component, const std::string& text);
  void GetExtraTexts(std::string& text);
  int64_t GetTextsSize();
  void DownScaleComponents();

  // ---- the store (compon.dat) ----
  // Writes the element's components when modified and updates its record;
  // true when the record names the data (nothing needed saving, or the slot
  // and the record were written).
  bool Save(int32_t element);
  // Writes the data as one slot; position and slot size change only when the
  // write succeeded, and only then is the data marked saved. False on failure.
  bool SaveToComponentFile(int32_t element, const std::string& fileName, int32_t& position,
                           uint16_t& slotSize);
  void LoadComponentData(int32_t element, const std::string& fileName, int32_t& position);
  bool LoadElement(int32_t element);
  void SaveAsTemplate(int32_t templateMember);

 private:
  TComponentSlot& SlotAt(int component);
  const TComponentSlot& SlotAt(int component) const;
  bool SetMainMember(int component, int32_t member, uint8_t type, int kind);
  void MoveUser(int kind, int32_t oldMember, int32_t newMember);
  void AddUser(int kind, int32_t member);
  void RemoveUser(int kind, int32_t member);
  // Hands each registry member a component refers to to use(kind, member).
  void ForComponentMembers(int component, void (TComponentData::*use)(int, int32_t));
  void ReadPayload(TComponentBuffer& buffer, int32_t element, uint16_t length);
  struct THeldRelease {
    int Kind;
    int32_t Member, User;
  };
  std::vector<THeldRelease> held_;
  bool countedAhead_ = false;  // UsesCountedAhead
};

}  // namespace kv
