/*
 * Puts registry texts into a QTextEdit and writes edited pages back as HTML. The loading routines
 * set plain_ and simplified_ to describe what is on screen, and SaveToFile decides from these two
 * flags whether the file is written. Loading ends by clearing the document's modified flag, so
 * edits made afterwards show up in Modified().
 */
#include "registries/ui/registry_web_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextEdit>

#include "foundation/bounded_html.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "gui/rtf_text_document.h"

namespace kv {

TRegistryWebView::TRegistryWebView(QTextEdit* edit) : edit_(edit), page_(new TPageDocument(edit)) {
  edit_->setDocument(page_);
}

void TRegistryWebView::ClearDocument() {
  page_->SetBaseFolder({});
  edit_->clear();
  plain_ = false;
  simplified_ = false;
  LoadedMember = 0;
  LoadedSlot = 0;
}

void TRegistryWebView::LoadFile(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  plain_ = false;
  simplified_ = false;
  // The previous page's folder goes before the open is tried, so a failed open does not leave it
  // in force.
  page_->SetBaseFolder({});
  if (!file.open(QIODevice::ReadOnly)) {
    edit_->setPlainText(QString::fromStdString("Cannot find file: " + fileName));
    SetModified(false);
    return;
  }
  // Pictures of the page are found beside its file; a page larger than is
  // ever shown is read to that size only.
  page_->SetBaseFolder(QDir::cleanPath(QFileInfo(file).absolutePath()));
  const TPageStart start = ReadPageStart(fileName, MaxShownPage);
  const QString page = QString::fromStdString(start.Utf8);
  const QString shown = BoundedHtml(page, TTextExtent::Shown, start.Rest);
  // Compared before setHtml: the edit rewrites markup, so its toHtml() would differ from the page
  // even when nothing was cut.
  simplified_ = shown != page;
  edit_->setHtml(shown);
  SetModified(false);
}

void TRegistryWebView::ShowPlainText(const std::string& utf8) {
  page_->SetBaseFolder({});
  const QString text = QString::fromStdString(utf8);
  const QString shown = BoundedPlainText(text);
  edit_->setPlainText(shown);
  plain_ = true;
  simplified_ = shown != text;
  SetModified(false);
}

void TRegistryWebView::ShowRtf(const std::string& rtf) {
  page_->SetBaseFolder({});
  // A false result counts as simplified, which makes SaveToFile refuse the text.
  simplified_ = !LoadRtfIntoDocument(*edit_->document(), rtf);
  plain_ = false;
  SetModified(false);
}

std::string TRegistryWebView::PageText() { return edit_->toPlainText().toStdString(); }

TPageSave TRegistryWebView::SaveToFile(const std::string& fileName) {
  // Tested before plain_: a bounded plain text has both flags set and must end in Failed with the
  // message, not in NoMarkup.
  if (simplified_) {
    // The file keeps the whole text; the edits of its simplified view go.
    ShowInformation(kSimplifiedPageNotEditable);
    SetModified(false);
    return TPageSave::Failed;
  }
  if (plain_) {
    SetModified(false);
    return TPageSave::NoMarkup;
  }
  // A failed write returns before the modified flag is cleared, so the edits still count as
  // unsaved.
  if (!WriteStringToTextFile(fileName, edit_->toHtml().toStdString())) return TPageSave::Failed;
  SetModified(false);
  return TPageSave::Written;
}

std::string TRegistryWebView::Rtf() const { return DocumentToRtf(*edit_->document()); }
bool TRegistryWebView::Modified() const { return edit_->document()->isModified(); }
void TRegistryWebView::SetModified(bool modified) { edit_->document()->setModified(modified); }

}  // namespace kv
