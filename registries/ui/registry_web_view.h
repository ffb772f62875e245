#pragma once
// The registry window's page view: a text edit that shows a text member as
// a page (plain, rich or HTML) and gives back what the user edited.
#include <string>

#include "gui/page_document.h"
#include "registries/html_members.h"

class QTextEdit;

namespace kv {

class TRegistryWebView final : public IWebText {
 public:
  // The edit shows its pages in a document of the view's own, whose
  // pictures come only from the page's folder.
  explicit TRegistryWebView(QTextEdit* edit);
  void ClearDocument() override;
  void LoadFile(const std::string& fileName) override;
  void ShowPlainText(const std::string& utf8) override;
  void ShowRtf(const std::string& rtf) override;
  std::string PageText() override;
  // A plain text shown as a page holds no markup: the member stays plain.
  // A text shown simplified (bounded for showing, see bounded_html.h) is
  // not written back: the person is told, and the member keeps the whole
  // text.
  TPageSave SaveToFile(const std::string& fileName) override;
  bool Simplified() const override { return simplified_; }
  std::string Rtf() const;
  bool Modified() const;
  void SetModified(bool modified);

 private:
  QTextEdit* edit_;
  TPageDocument* page_;  // owned by the edit
  bool plain_ = false;
  bool simplified_ = false;  // the text shown is not the text loaded
};

}  // namespace kv
