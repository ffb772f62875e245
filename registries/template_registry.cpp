/*
 * Keeps named templates whose components lie in the collection's component store, while the
 * registry member holds the position, size and format of that stretch. Adding, overwriting and
 * deleting all have to keep the use counts of the members named by the components in step with
 * what is stored. New uses are therefore registered before the store is written, and old ones are
 * taken off after the template has stopped naming them. The component store is reached through
 * Host.
 */
#include "registries/template_registry.h"

#include <algorithm>
#include <stdexcept>

#include "collection/collection_view.h"
#include "collection/database.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/stepwise_change.h"

namespace kv {

// The predefined templates need a component store to go into, so an empty registry gets them only
// when a host was passed or a collection object exists; otherwise Host would throw.
TTemplateRegistry::TTemplateRegistry(std::string collectionFolder, ICollectionView* host)
    : TRegistry(rkTemplate, "template", std::move(collectionFolder)), host_(host) {
  Initialize();
  if (CountMemberRecords() == 0 && (host_ != nullptr || Database != nullptr)) AddPredefinedTemplates();
}

ICollectionView& TTemplateRegistry::Host() {
  if (host_) return *host_;
  if (Database == nullptr) throw std::runtime_error("No collection keeps the templates");
  return Database->View();
}

// Names already present are skipped, so a repeated call fills just the gaps. AddTemplate reports
// its own failures and returns 0, in which case the loop goes on with the next number.
void TTemplateRegistry::AddPredefinedTemplates() {
  if (RecoveryCopy()) return;
  try {
    TFilesBracket files(*this);
    TComponentData data(&Host());
    for (int number = 1; number <= 13; ++number) {
      int32_t found = 0;
      if (FindMember(GetStandardTemplateName(number), found)) continue;
      data.SetPredefinedTemplate(number);
      const int32_t position = AddTemplate(GetStandardTemplateName(number), 0, false, data);
      if (position != 0) SetMemberFormat(position, 3);
      data.DisposeComponents();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add predefined templates", e);
  }
}

int32_t TTemplateRegistry::AddPredefinedTemplate(int number) {
  if (number == 0 || RecoveryCopy()) return 0;
  const std::string name = GetStandardTemplateName(number);
  if (name.empty()) return 0;
  int32_t position = 0;
  if (FindMember(name, position)) return position;
  try {
    TComponentData data(&Host());
    data.SetPredefinedTemplate(number);
    position = AddTemplate(name, 0, false, data);
    if (position != 0) SetMemberFormat(position, 3);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add predefined template " + name, e);
    return 0;
  }
}

// Works on a copy, so the caller's data keeps its members and parent element. The name decides
// between replacing a template and adding one.
int32_t TTemplateRegistry::AddTemplate(const std::string& name, int32_t element, bool keepMembers,
                                       const TComponentData& data) {
  try {
    TFilesBracket files(*this);
    ICollectionView& host = Host();
    TComponentData copy(&host);
    copy.MergeComponentData(data, true);
    copy.ParentElement = 0;
    if (!keepMembers) copy.ClearRegistryMembers();
    // Counted before the store is written: a failure further down leaves a use too many, not a
    // stored template whose members are uncounted.
    copy.RegisterMembers();
    const uint8_t type = element == 0 ? 3 : host.GetItemInfo(element).ElementType;
    int32_t position = 0;
    // SaveToComponentFile takes position and size in and gives them back: -1 and 0 stand for a
    // template without a stretch so far, and the results go into the member's slot and slot data.
    int32_t storePosition = -1;
    uint16_t size = 0;
    if (FindMember(name, position)) {
      // The template keeps its position and users; its old components stop
      // counting it once the new ones are stored.
      TComponentData former(&host);
      LoadStoredTemplate(position, former);
      storePosition = GetMemberSlot(position);
      // The slot data is wider than the 16-bit size. Without the clamp 70000 would wrap to 4464;
      // with it the size becomes 65535, and a negative number becomes 0.
      size = static_cast<uint16_t>(std::clamp<int32_t>(GetMemberSlotData(position), 0, 65535));
      copy.Modified = true;
      if (!copy.SaveToComponentFile(0, "", storePosition, size)) throw std::runtime_error("the store refused it");
      SetMemberSlot(position, storePosition);
      former.UnregisterMembers();
    } else {
      copy.Modified = true;
      if (!copy.SaveToComponentFile(0, "", storePosition, size)) throw std::runtime_error("the store refused it");
      // The member is added only after its components are stored, so a refused store leaves no
      // name without content.
      position = AddObjectMember(name, storePosition);
      if (position == 0) throw std::runtime_error("the member was not added");
    }
    SetMemberSlotData(position, size);
    SetMemberFormat(position, type);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add template", e);
    return 0;
  }
}

// The caller must pass as source the components the template has stored now, since their uses are
// taken off at the end; any other source would upset the counts. On success the result is the
// store position, not the member's position.
int32_t OverwriteTemplateData(IRegistry& templates, int32_t member, TComponentData& data, bool allOptions,
                              TComponentData& source) {
  try {
    data.ClearRegistryMembers();
    // Option 4 keeps layout components without content, 3 drops them.
    data.ImportTemplateContent(source, allOptions ? 4 : 3);
    data.ParentElement = 0;
    data.Parameters.Tasklist = 0;
    data.Parameters.Task = 0;
    data.Parameters.Category = 0;
    data.RegisterMembers();
    data.ClearExtraMarks(false);
    data.Modified = true;
    int32_t position = templates.GetMemberSlot(member);
    uint16_t size = static_cast<uint16_t>(std::clamp<int32_t>(templates.GetMemberSlotData(member), 0, 65535));
    if (!data.SaveToComponentFile(0, "", position, size)) throw std::runtime_error("the store refused the template");
    templates.SetMemberSlot(member, position);
    templates.SetMemberSlotData(member, size);
    // The template's former members go once its slot no longer names them:
    // a crash before leaves a use too many, never a text deleted that the
    // stored template still names.
    source.ParentElement = 0;
    source.UnregisterMembers();
    return position;
  } catch (const std::exception& e) {
    // Within a change (the element window's save) the change stops here
    // and reports at its edge.
    StepFailed("Cannot overwrite template data", e);
    return -1;
  }
}

int32_t TTemplateRegistry::OverwriteTemplate(int32_t position, TComponentData& data, bool allOptions,
                                             TComponentData& source) {
  return OverwriteTemplateData(*this, position, data, allOptions, source);
}

// A failed read is reported but not passed on: AddTemplate and DeleteMember carry on with whatever
// data holds, and take off uses for that much only. Without a slot data stays as it came.
void TTemplateRegistry::LoadStoredTemplate(int32_t position, TComponentData& data) {
  try {
    int32_t slot = GetMemberSlot(position);
    if (slot < 0) return;  // store positions count from 0
    data.LoadComponentData(0, "", slot);
  } catch (const std::exception&) {
    ReportAccessError("Error unregistering template");
  }
}

// Without confirm nothing is asked and the template is imposed on its elements. The elements are
// dealt with first, then the member is deleted, and its components' uses go last.
void TTemplateRegistry::DeleteMember(int32_t position, bool confirm) {
  // Refused before the elements are imposed or detached, not after.
  if (!DeletionAllowed() || IsInvalidPosition(position)) return;
  bool impose = true;
  if (confirm) {
    const TTemplateRemoval choice = AskImposeTemplate();
    if (choice == TTemplateRemoval::Cancel) return;
    impose = choice == TTemplateRemoval::Impose;
  }
  // Elements may still use the template when imposing or detaching was stopped midway; it then
  // stays, with its components.
  if (!ReferencesRemoved(position, CollectionViewSeam->ImposeOrDetachTemplate(position, impose))) return;
  TComponentData stored(&Host());
  // Read before the deletion, because a deleted member's slot is -1 and its components could no
  // longer be found.
  LoadStoredTemplate(position, stored);
  TRegistry::DeleteMember(position, confirm);
  // The base class may return without deleting; the template then still names its members, and
  // their uses must stay.
  if (IsMemberDeleted(position)) stored.UnregisterMembers();
}

}  // namespace kv
