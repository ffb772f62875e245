#pragma once
// The rich edit of an RTF component: its text document, loaded from and
// saved to RTF through the program's RTF reader and writer. The text
// registry moves RTF in and out of it through files (IRichEdit).
#include <string>

#include "element_window/text_document.h"
#include "registries/rich_edit_control.h"

namespace kv {

class TRichEdit final : public TTextDocument, public IRichEdit {
 public:
  TRichEdit() = default;

  bool AnswerComponent = false;

  // IRichEdit
  void Clear() override;
  void LoadRtfFile(const std::string& fileName) override;
  void SaveRtfFile(const std::string& fileName) override;
  using TTextDocument::PlainText;
  std::string PlainText() override { return TTextDocument::PlainText(); }
  void SetPlainText(const std::string& utf8) override { TTextDocument::SetPlainText(utf8); }
  void SetAllFont(const TFontRecord& font) override;
  using TTextDocument::SetAllFont;
  bool IsAnswerComponent() const override { return AnswerComponent; }
  void SetModified(bool modified) override { TTextDocument::SetModified(modified); }

  // The document as RTF, and an RTF document shown.
  std::string Rtf() const;
  void LoadRtf(const std::string& rtf);
};

}  // namespace kv
