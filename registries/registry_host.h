#pragma once
// Services of the collection object, the element window and import/export
// that the registries call. The higher modules install their implementations;
// the fallbacks ask the open collection object, and serve a registry used on
// its own (tools, tests) without one.
#include <cstdint>
#include <ostream>
#include <string>

#include "foundation/font_record.h"
#include "foundation/seam.h"

namespace kv {

class IRegistryHost {
 public:
  virtual ~IRegistryHost() = default;
  // The element as messages name it ("Item #12: title").
  virtual std::string ElementCaption(int32_t element);
  virtual std::string ElementTitle(int32_t element);
  // Element 0 counts as deleted.
  virtual bool IsElementDeleted(int32_t element);
  // The shown element must be saved again (a member it named went away).
  virtual void MarkElementModified() {}
  // Appends a text to the element's comment.
  virtual void AddToElementComment(int32_t element, const std::string& text);
  // The collection's answer font (answer set) or default font; false when
  // there is none to give.
  virtual bool CollectionFont(bool answer, TFontRecord& font);
  // The element window reloads its components (a member changed format).
  virtual void SetReloadPending() {}
};

extern TSeam<IRegistryHost> RegistryHostSeam;

// The replace filter and the translation export's line writers of the
// import/export module.
class IRegistryExchange {
 public:
  virtual ~IRegistryExchange() = default;
  // Applies the loaded replace filter; true when the text changed. May cut a
  // tagged part out (cutText) and name its tag (tagName).
  virtual bool FilterString(std::string& text, int mode, std::string& cutText, std::string& tagName) {
    return false;
  }
  // One block of the translation export for a text/translation member.
  virtual void WriteTranslationTextLine(std::ostream& out, int32_t position, bool flag, int32_t& count, int mode);
  // One block for a lexicon or phonetic-word member.
  virtual void WriteTranslationWordLine(std::ostream& out, int kind, int32_t position, int32_t& count, int mode);
};

extern TSeam<IRegistryExchange> RegistryExchangeSeam;

}  // namespace kv
