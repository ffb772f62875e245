/*
 * Gives the element window its operations on component sets and templates. The set functions
 * forward to TComponentData, while the template functions go through the database and its template
 * registry. The link between an element and its template is held in two places, the element's item
 * record and the registry's user list, and SetElementTemplate updates both. The functions with a
 * try block report exceptions and return a neutral value or nothing.
 */
#include "element_window/component_set_operations.h"

#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"

namespace kv {

// The set operations themselves belong to the component data of the
// collection; these are the element window's names for them.

void CopyComponentSet(TComponentData& target, const TComponentData& source, bool wholeParameters) {
  target.MergeComponentData(source, wholeParameters);
}

void ImportTemplateContent(TComponentData& set, const TComponentData& source, TTemplateOption option) {
  set.ImportTemplateContent(source, option);
}

void ClearExtraMarks(TComponentData& set, bool onlyWhenEmpty) { set.ClearExtraMarks(onlyWhenEmpty); }

int FindQuestionComponent(const TComponentData& set) { return set.FindQuestionComponent(); }

int FindAnswerComponent(const TComponentData& set) { return set.FindAnswerComponent(); }

int FindTitleComponent(const TComponentData& set, const std::string& title) {
  // Reading a text may follow a redirection, which the lookup records in
  // the set; the element window's copy is its own to change.
  return const_cast<TComponentData&>(set).FindTitleComponent(title);
}

int32_t GetElementTemplate(TDatabase& db, int32_t element) {
  try {
    const TItemInfo info = db.GetItemInfo(element);
    // A deleted element counts as having no template even if its record still names one.
    return info.Status == esDeleted ? 0 : info.Template;
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading template for " + db.ElementCaption(element), e);
    // After the report the caller gets the same 0 as for an element without a template.
    return 0;
  }
}

void SetElementTemplate(TDatabase& db, int32_t element, int32_t member) {
  try {
    TItemInfo info = db.ReadItemInfo(element);
    // Leaving early for an unchanged member avoids removing and adding the same user and rewriting
    // the record.
    if (info.Template == member) return;
    // Zero and negative members have no user list to change: going from 5 to 0 only removes the
    // element from 5, and going from 0 to 5 only adds it. Without a registry the lists are skipped
    // but the record is still written.
    if (IRegistry* templates = db.GetRegistry(rkTemplate)) {
      int32_t old = info.Template, user = element;
      if (old > 0) templates->RemoveMemberUser(old, user);
      int32_t m = member;
      if (m > 0) templates->AddMemberUser(m, element);
    }
    // The record is written last, so an exception from the user list calls leaves the stored
    // template number as it was.
    info.Template = member;
    db.WriteItemInfo(element, info);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set element template " + std::to_string(element), e);
  }
}

bool LoadTemplateData(TDatabase& db, int32_t member, TComponentData& data) {
  IRegistry* templates = db.GetRegistry(rkTemplate);
  // The order of the tests matters: the registry pointer must be known to be non-null before it is
  // asked about the member.
  if (member <= 0 || !templates || templates->IsMemberDeleted(member)) return false;
  int32_t slot = templates->GetMemberSlot(member);
  // A negative slot means there is nothing to load, and returning here leaves data untouched.
  if (slot < 0) return false;
  data.LoadComponentData(0, "", slot);
  return true;
}

void MergeElementComponents(TDatabase& db, int32_t element, TComponentData& own, TComponentData& merged,
                            TComponentData& templateData) {
  db.MergeComponentData(element, own, merged, templateData);
  own.Modified = false;
  // The element's own background stays under a template.
  if (templateData.ComponentNo > 0 && own.Parameters.BackgroundImage != 0) {
    merged.Parameters.BackgroundImage = own.Parameters.BackgroundImage;
    merged.Parameters.BackgroundStyle = own.Parameters.BackgroundStyle;
  }
}

int32_t OverwriteTemplate(TDatabase& db, int32_t member, TComponentData& data, bool allOptions,
                          TComponentData& source) {
  try {
    IRegistry* templates = db.GetRegistry(rkTemplate);
    // Thrown inside the try, so a missing registry is reported and returns -1 like the other
    // failures.
    if (!templates) throw std::runtime_error("No template registry");
    data.ClearRegistryMembers();
    ImportTemplateContent(data, source, allOptions ? toOverwriteAll : toOverwrite);
    // The links to an element, task and category are zeroed before the members are registered and
    // the set is saved, so the template is not stored with ties to one particular element.
    data.ParentElement = 0;
    data.Parameters.Tasklist = 0;
    data.Parameters.Task = 0;
    data.Parameters.Category = 0;
    data.RegisterMembers();
    source.ParentElement = 0;
    source.UnregisterMembers();
    // The import can mark components as extras, so the marks are cleared after it and before the
    // save. Passing false clears them although the set has components.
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
  return db.AddNewElement(category, parent, static_cast<TElementType>(type), lmLastChild);
}

}  // namespace kv
