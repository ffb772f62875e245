#pragma once
// Operations on whole component sets and on an element's template tie that
// the element window builds on: copying a set, filling a template's layout
// with an element's content, the merged view of an element, overwriting a
// template member's components, and finding the question, answer and title
// components. The registry user lists are touched only where said.
#include <cstdint>
#include <string>

#include "collection/component_data.h"

namespace kv {

class TDatabase;

// Options of ImportTemplateContent: whether the source's links (task,
// category, read-point, hyperlink) are copied and which flag bits apply.
enum TTemplateOption : uint8_t {
  toMerge = 0,         // links; no source extras when the source skips them
  toApply = 1,         // links; no source extras when either side skips them
  toKeepElement = 2,   // links; never add source extras
  toOverwrite = 3,     // no links; delete unmatched template components, no source extras
  toOverwriteAll = 4,  // no links; never add source extras
};

// Makes target a copy of source; with wholeParameters every parameter byte is
// copied, otherwise only the look (colour, autoplay, template flags,
// background, scaling). User lists are not touched.
void CopyComponentSet(TComponentData& target, const TComponentData& source, bool wholeParameters);

// Fills set, a copy of a template, with the content of source (an element's
// own components): each source component goes into the first unused template
// component of its kind (any text kind takes a text), or is appended as a
// source extra when none is free and the option allows it.
void ImportTemplateContent(TComponentData& set, const TComponentData& source, TTemplateOption option);

// Clears the template flags and the template-extra and source-extra marks
// (nothing when onlyWhenEmpty is set and the set has components).
void ClearExtraMarks(TComponentData& set, bool onlyWhenEmpty);

// The first text-bearing (text, spell, sound, RTF, HTML) component shown at
// a question stage; 0 when none.
int FindQuestionComponent(const TComponentData& set);
// The first text-bearing answer component, else the first spell pad or sound
// component; 0 when none.
int FindAnswerComponent(const TComponentData& set);
// The first text, sound, RTF or HTML component whose text made one title line
// equals title; 0 when none.
int FindTitleComponent(const TComponentData& set, const std::string& title);

// The element's template member (0 none or deleted element) and setting it,
// which moves the element from the old member's users to the new one's.
int32_t GetElementTemplate(TDatabase& db, int32_t element);
void SetElementTemplate(TDatabase& db, int32_t element, int32_t member);

// Loads the components of a template member (as element 0); false, with the
// set left empty, when the member holds none.
bool LoadTemplateData(TDatabase& db, int32_t member, TComponentData& data);

// The element's own data, its template's data (empty with default parameters
// when it has none) and the merged view: the template's look filled with the
// element's content, under the element's own background when it has one.
// Merged is not marked modified. Failures are reported
// and leave the element's stored pointers untouched.
void MergeElementComponents(TDatabase& db, int32_t element, TComponentData& own, TComponentData& merged,
                            TComponentData& templateData);

// Overwrites template member's components with data, a layout that receives
// the content of source (the template's previous data): unmatched layout
// components are dropped unless allOptions. The template becomes a user of
// data's members and stops using source's. Returns the store position, -1 on
// failure (reported).
int32_t OverwriteTemplate(TDatabase& db, int32_t member, TComponentData& data, bool allOptions,
                          TComponentData& source);

// A new element of a type as the last child of parent, counted in the
// collection's totals and tied to category (0 none); 0 on failure.
int32_t AddNewElement(TDatabase& db, int32_t category, int32_t parent, uint8_t type);

}  // namespace kv
