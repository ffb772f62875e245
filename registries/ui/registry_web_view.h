#pragma once
// The registry window's page view: a text edit that shows a text member as
// a page (plain, rich or HTML) and gives back what the user edited.
#include <string>

#include "registries/html_members.h"

class QTextEdit;

namespace kv {

class TRegistryWebView final : public IWebText {
 public:
  explicit TRegistryWebView(QTextEdit* edit) : edit_(edit) {}
  void ClearDocument() override;
  void LoadFile(const std::string& fileName) override;
  void ShowPlainText(const std::string& utf8) override;
  void ShowRtf(const std::string& rtf) override;
  std::string PageText() override;
  // A plain text shown as a page holds no markup: the member stays plain.
  // A page shown simplified (too large or deep to be shown whole) is not
  // written back: the person is told, and the file keeps the whole page.
  TPageSave SaveToFile(const std::string& fileName) override;
  std::string Rtf() const;
  bool Modified() const;
  void SetModified(bool modified);

 private:
  QTextEdit* edit_;
  bool plain_ = false;
  bool simplified_ = false;  // the page shown is not the page loaded
};

}  // namespace kv
