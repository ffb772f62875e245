/*
 * Moves RTF between the text document and strings or files. The file routines go through LoadRtf
 * and Rtf, and clearing or loading leaves the document unmodified.
 */
#include "element_window/rich_edit.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "foundation/conversions.h"
#include "gui/rtf_text_document.h"
#include "platform/atomic_replace.h"

namespace kv {

void TRichEdit::Clear() {
  Document().clear();
  SetSimplified(false);
  SetCursor(QTextCursor(&Document()));
  TTextDocument::SetModified(false);
}

void TRichEdit::LoadRtf(const std::string& rtf) {
  // A false result from the reader marks the document as simplified.
  SetSimplified(!LoadRtfIntoDocument(Document(), rtf));
  SetCursor(QTextCursor(&Document()));
  // Comes last, because filling the document may itself count as a change.
  TTextDocument::SetModified(false);
}

std::string TRichEdit::Rtf() const { return DocumentToRtf(Document()); }

void TRichEdit::LoadRtfFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + fileName);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  LoadRtf(bytes.str());
}

void TRichEdit::SaveRtfFile(const std::string& fileName) {
  ReplaceFile(fileName, Rtf());
}

void TRichEdit::SetAllFont(const TFontRecord& record) {
  TFont font;
  FontRecordToFont(font, record);
  TTextDocument::SetAllFont(font);
  // Applying the component's font is no edit of its text.
  TTextDocument::SetModified(false);
}

}  // namespace kv
