#include "element_window/component_set_operations.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

bool IsTextKind(uint8_t type) { return type == ctText || type == ctSpell || type == ctRTF || type == ctHTML; }
bool IsTextBearing(uint8_t type) { return IsTextKind(type) || type == ctSound; }

// Raw field access: template merging copies content between records of
// different kinds by offset and must not move registry users.
template <class V>
V ReadAt(const TComponentSlot& slot, size_t at) {
  V v{};
  if (at + sizeof(V) <= slot.Record.size()) std::memcpy(&v, slot.Record.data() + at, sizeof(V));
  return v;
}
template <class V>
void WriteAt(TComponentSlot& slot, size_t at, V v) {
  if (at + sizeof(V) <= slot.Record.size()) std::memcpy(slot.Record.data() + at, &v, sizeof(V));
}

constexpr size_t MainAt = offsetof(TTextComponentRecord, Text);  // 17 in every member-holding kind
static_assert(MainAt == offsetof(TImageComponentRecord, Image) && MainAt == offsetof(TVideoComponentRecord, Video) &&
              MainAt == offsetof(TOLEComponentRecord, OLE) && MainAt == offsetof(TRTFComponentRecord, Text) &&
              MainAt == offsetof(THTMLComponentRecord, Text) && MainAt == offsetof(TSoundComponentRecord, Sound));

void CopyMember(TComponentSlot& to, const TComponentSlot& from, size_t at) { WriteAt(to, at, ReadAt<int32_t>(from, at)); }
void CopyByte(TComponentSlot& to, const TComponentSlot& from, size_t at) { WriteAt(to, at, ReadAt<uint8_t>(from, at)); }

// Takes source component j's content into component t of the set.
void ImportMatchedComponent(TComponentData& set, const TComponentData& source, int j, int t) {
  TComponentSlot& to = set.Slots[t];
  const TComponentSlot& from = source.Slots[j];
  to.TemplateExtra = false;
  if (from.SourceExtra) {
    set.CopyComponent(source, j, t);
    return;
  }
  switch (to.Type) {
    case ctText:
    case ctSpell:
    case ctVideo:
    case ctOLE: CopyMember(to, from, MainAt); break;
    case ctRTF:
      CopyMember(to, from, MainAt);
      CopyByte(to, from, offsetof(TRTFComponentRecord, ReadOnly));
      break;
    case ctHTML:
      CopyMember(to, from, MainAt);
      CopyByte(to, from, offsetof(THTMLComponentRecord, ReadOnly));
      CopyByte(to, from, offsetof(THTMLComponentRecord, FullHTML));
      break;
    case ctImage:
      if (ReadAt<int32_t>(from, MainAt) != 0) CopyMember(to, from, MainAt);
      CopyByte(to, from, offsetof(TImageComponentRecord, Stretch));
      break;
    case ctSound:
      CopyMember(to, from, offsetof(TSoundComponentRecord, Text));
      CopyMember(to, from, MainAt);
      CopyMember(to, from, offsetof(TSoundComponentRecord, StartPosition));
      CopyMember(to, from, offsetof(TSoundComponentRecord, EndPosition));
      break;
    case ctScript:
    case ctProgram: CopyMember(to, from, offsetof(TScriptComponentRecord, Script)); break;
    default: {  // shapes and lines take the source's place
      int l, tp, w, h;
      source.GetComponentBounds(j, l, tp, w, h);
      set.SetComponentBounds(t, l, tp, w, h);
    }
  }
  to.SourceNumber = static_cast<uint8_t>(j);
  set.SetDisplayAt(t, source.GetDisplayAt(j));
  set.SetHyperlink(t, source.GetComponentHyperlink(j));
  set.SetTestElement(t, source.GetTestElement(j));
}

}  // namespace

void CopyComponentSet(TComponentData& target, const TComponentData& source, bool wholeParameters) {
  try {
    if (target.ComponentNo > 0) target.DisposeComponents();
    target.Modified = true;
    if (wholeParameters) {
      target.Parameters = source.Parameters;
    } else {
      TElementParameters& p = target.Parameters;
      const TElementParameters& s = source.Parameters;
      p.ElementColor = s.ElementColor;
      p.AutoPlay = s.AutoPlay;
      p.TemplateFlags = s.TemplateFlags;
      p.BackgroundImage = s.BackgroundImage;
      p.BackgroundStyle = s.BackgroundStyle;
      p.Scaled = s.Scaled;
    }
    for (int i = 1; i <= source.ComponentNo; ++i) {
      target.CopyComponent(source, i, i);
      target.Slots[i].TemplateExtra = source.Slots[i].TemplateExtra;
      target.Slots[i].SourceExtra = source.Slots[i].SourceExtra;
      target.Slots[i].SourceNumber = source.Slots[i].SourceNumber;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error merging component data", e);
  }
}

void ImportTemplateContent(TComponentData& set, const TComponentData& source, TTemplateOption option) {
  static constexpr std::array<uint8_t, 5> Flags{4, 4 | 8, 2, 1 | 2, 2};
  const uint8_t flags = Flags[option];
  const bool copyLinks = option <= toKeepElement;
  try {
    std::array<bool, MaxComponents + 1> used{};
    for (int i = 1; i <= set.ComponentNo; ++i) set.Slots[i].TemplateExtra = true;
    for (int j = 1; j <= source.ComponentNo; ++j) {
      const uint8_t type = source.GetComponentType(j);
      int receiver = 0;
      if (IsTextKind(type))
        for (int t = 1; t <= set.ComponentNo && receiver == 0; ++t)
          if (!used[t] && IsTextKind(set.GetComponentType(t))) receiver = t;
      for (int t = 1; t <= set.ComponentNo && receiver == 0; ++t)
        if (!used[t] && set.GetComponentType(t) == type) receiver = t;
      if (receiver != 0) {
        ImportMatchedComponent(set, source, j, receiver);
        used[receiver] = true;
        continue;
      }
      const bool skip = (flags & 2) || ((flags & 4) && (source.Parameters.TemplateFlags & 2)) ||
                        ((flags & 8) && (set.Parameters.TemplateFlags & 2));
      if (skip || set.ComponentNo >= MaxComponents) continue;
      const int extra = set.ComponentNo + 1;
      set.CopyComponent(source, j, extra);
      set.Slots[extra].SourceExtra = true;
      set.Slots[extra].TemplateExtra = false;
      set.Slots[extra].SourceNumber = static_cast<uint8_t>(j);
      used[extra] = true;
    }
    if (flags & 1)
      for (int t = set.ComponentNo; t >= 1; --t)
        if (!used[t]) set.DeleteComponent(t);
    if (copyLinks) {
      TElementParameters& p = set.Parameters;
      const TElementParameters& s = source.Parameters;
      p.Tasklist = s.Tasklist;
      p.Task = s.Task;
      p.Category = s.Category;
      p.ReadPointStart = s.ReadPointStart;
      p.ReadPointLength = s.ReadPointLength;
      p.ReadPointComponent = s.ReadPointComponent;
      p.ReadPointScrollTop = s.ReadPointScrollTop;
      p.Hyperlink = s.Hyperlink;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing template content", e);
  }
}

void ClearExtraMarks(TComponentData& set, bool onlyWhenEmpty) {
  if (onlyWhenEmpty && set.ComponentNo > 0) return;
  if (set.Parameters.TemplateFlags != 0) {
    set.Parameters.TemplateFlags = 0;
    set.Modified = true;
  }
  for (int i = 1; i <= set.ComponentNo; ++i) {
    set.Slots[i].TemplateExtra = false;
    set.Slots[i].SourceExtra = false;
  }
}

int FindQuestionComponent(const TComponentData& set) {
  for (int i = 1; i <= set.ComponentNo; ++i)
    if (IsTextBearing(set.GetComponentType(i)) && TComponentData::IsQuestionComponent(set.GetDisplayAt(i))) return i;
  return 0;
}

int FindAnswerComponent(const TComponentData& set) {
  for (int i = 1; i <= set.ComponentNo; ++i)
    if (IsTextBearing(set.GetComponentType(i)) && TComponentData::IsAnswerComponent(set.GetDisplayAt(i))) return i;
  for (int i = 1; i <= set.ComponentNo; ++i) {
    const uint8_t type = set.GetComponentType(i);
    if (type == ctSpell || type == ctSound) return i;
  }
  return 0;
}

int FindTitleComponent(const TComponentData& set, const std::string& title) {
  try {
    for (int i = 1; i <= set.ComponentNo; ++i) {
      const uint8_t type = set.GetComponentType(i);
      if (type != ctText && type != ctSound && type != ctRTF && type != ctHTML) continue;
      if (set.GetTextMember(i) <= 0) continue;
      std::u16string wide, line;
      Utf8OrAnsiToWide(set.GetRegisteredName(i, true), wide);
      MakeTitleLineWide(wide, line);
      if (!line.empty() && WideToUtf8(line) == title) return i;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot locate the title component", e);
  }
  return 0;
}

int32_t GetElementTemplate(TDatabase& db, int32_t element) {
  try {
    const TItemInfo info = db.GetItemInfo(element);
    return info.Status == esDeleted ? 0 : info.Template;
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading template for " + db.ElementCaption(element), e);
    return 0;
  }
}

void SetElementTemplate(TDatabase& db, int32_t element, int32_t member) {
  try {
    TItemInfo info = db.ReadItemInfo(element);
    if (info.Template == member) return;
    if (IRegistry* templates = db.GetRegistry(rkTemplate)) {
      int32_t old = info.Template, user = element;
      if (old > 0) templates->RemoveMemberUser(old, user);
      int32_t m = member;
      if (m > 0) templates->AddMemberUser(m, element);
    }
    info.Template = member;
    db.WriteItemInfo(element, info);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set element template " + std::to_string(element), e);
  }
}

bool LoadTemplateData(TDatabase& db, int32_t member, TComponentData& data) {
  IRegistry* templates = db.GetRegistry(rkTemplate);
  if (member <= 0 || !templates || templates->IsMemberDeleted(member)) return false;
  int32_t slot = templates->GetMemberSlot(member);
  if (slot < 0) return false;
  data.LoadComponentData(0, "", slot);
  return true;
}

void MergeElementComponents(TDatabase& db, int32_t element, TComponentData& own, TComponentData& merged,
                            TComponentData& templateData) {
  try {
    IRegistry* templates = db.GetRegistry(rkTemplate);
    bool opened = false;
    if (templates) templates->OpenFiles(opened);
    try {
      const TItemInfo info = db.GetItemInfo(element);
      int32_t position = info.ComponentPosition;
      own.LoadComponentData(element, "", position);
      own.Modified = false;
      if (info.Template > 0 && LoadTemplateData(db, info.Template, templateData)) {
        CopyComponentSet(merged, templateData, true);
        ImportTemplateContent(merged, own, toApply);
        if (own.Parameters.BackgroundImage != 0) {
          merged.Parameters.BackgroundImage = own.Parameters.BackgroundImage;
          merged.Parameters.BackgroundStyle = own.Parameters.BackgroundStyle;
        }
      } else {
        templateData.DisposeComponents();
        templateData.ResetElementParameters(true);
        CopyComponentSet(merged, own, true);
      }
      merged.ParentElement = element;
      merged.Modified = false;
    } catch (...) {
      if (templates) templates->CloseFiles(opened);
      throw;
    }
    if (templates) templates->CloseFiles(opened);
  } catch (const std::exception& e) {
    ShowExceptionError("Error merging component data", e);
  }
}

int32_t OverwriteTemplate(TDatabase& db, int32_t member, TComponentData& data, bool allOptions,
                          TComponentData& source) {
  try {
    IRegistry* templates = db.GetRegistry(rkTemplate);
    if (!templates) throw std::runtime_error("No template registry");
    data.ClearRegistryMembers();
    ImportTemplateContent(data, source, allOptions ? toOverwriteAll : toOverwrite);
    data.ParentElement = 0;
    data.Parameters.Tasklist = 0;
    data.Parameters.Task = 0;
    data.Parameters.Category = 0;
    data.RegisterMembers();
    source.ParentElement = 0;
    source.UnregisterMembers();
    ClearExtraMarks(data, false);
    data.Modified = true;
    data.SaveAsTemplate(member);
    return templates->GetMemberSlot(member);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot overwrite template data", e);
    return -1;
  }
}

int32_t AddNewElement(TDatabase& db, int32_t category, int32_t parent, uint8_t type) {
  try {
    int32_t element = 0;
    db.AddNewElementRecord(element, static_cast<TElementType>(type), category);
    if (element == 0) return 0;
    db.AddHierarchyElement(element, parent, lmLastChild);
    ++db.DataRecord.TotalElements;
    if (type == etItem) ++db.DataRecord.TotalItems;
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add new item at " + std::to_string(parent), e);
    return 0;
  }
}

}  // namespace kv
