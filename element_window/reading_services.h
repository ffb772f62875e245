#pragma once
// What the main window's reading, article and question commands need of the
// element window beyond its command table. The element window installs
// itself in ReadingServicesSeam while it lives; without it (headless runs)
// there is no current component and nothing is added.
#include <cstdint>
#include <string>

#include "foundation/seam.h"

namespace kv {

// What the clipboard holds for a new article.
enum class TPastedText : uint8_t { Article, Mail };

class IReadingServices {
 public:
  virtual ~IReadingServices() = default;
  // The current component's type (TComponentType; 15 when there is none)
  // and its state (TElementMode).
  virtual uint8_t CurrentComponentType() = 0;
  virtual uint8_t CurrentComponentState() = 0;
  // A new article from the clipboard's text: kind 0 a topic seen again
  // tomorrow, 2 a task on the current tasklist. A mail is cleaned for
  // reading (its formatting filtered, a topic named by sender and subject).
  // The new element, or 0.
  virtual int32_t AddClipboardArticle(uint8_t kind, TPastedText text) = 0;
  // A new article of the kind (as above) from an HTML file the user picks;
  // false when none was made. A task whose import fails after its element
  // was made takes that element away again, and only that one.
  virtual bool ImportHTMLArticle(uint8_t kind) = 0;
  // The collection's highlighter font on the selection of the current text.
  virtual void HighlightSelection() = 0;
  // A new item with the current category's item template, its component 1
  // holding the question and 2 the answer, memorized without asking for an
  // interval. The new item, or 0.
  virtual int32_t AddQuestionItem(const std::string& question, const std::string& answer) = 0;
  // A new element of the kind (as above) whose first component is an HTML
  // component holding the page, passed through the sanitizer, under the
  // title; its component read-only when asked. A topic comes back
  // tomorrow. The new element, or 0.
  virtual int32_t AddHTMLElement(const std::string& html, uint8_t kind, const std::string& title, bool readOnly) = 0;
};

extern TSeam<IReadingServices> ReadingServicesSeam;

}  // namespace kv
