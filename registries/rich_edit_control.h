#pragma once
// The rich-edit control of an RTF component as the text registry moves text
// in and out of it. The element window's control implements it; every
// transfer of RTF goes through a file (the collection's temp.rtf, or one in
// the program's private temporary folder when the collection is read-only).
#include <string>

#include "foundation/font_record.h"

namespace kv {

class IRichEdit {
 public:
  virtual ~IRichEdit() = default;
  virtual void Clear() = 0;
  // Replaces the content by the RTF document in the file.
  virtual void LoadRtfFile(const std::string& fileName) = 0;
  // Writes the content as an RTF document.
  virtual void SaveRtfFile(const std::string& fileName) = 0;
  // The content as plain UTF-8 text, paragraphs ending in CR LF.
  virtual std::string PlainText() = 0;
  virtual void SetPlainText(const std::string& utf8) = 0;
  // Gives the whole text the font, leaving no selection.
  virtual void SetAllFont(const TFontRecord& font) = 0;
  // Shown at the answer modes only.
  virtual bool IsAnswerComponent() const = 0;
  virtual void SetModified(bool modified) = 0;
};

}  // namespace kv
