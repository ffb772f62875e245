/*
 * Builds one HTML page from a mail's headers, body and attachment list and shows it in a modeless
 * window. The page is made once, in the constructor, so the mail need not outlive the call.
 * TMailBrowser limits what the page can load while it is displayed.
 */
#include "exchange/ui/mail_view_window.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "exchange/mail_import.h"
#include "foundation/bounded_html.h"
#include "foundation/text_utils.h"
#include "gui/page_document.h"

namespace kv {

namespace {

// Resources of the shown mail: pictures inside it (data: addresses) only;
// any other shows the mark of a missing picture (given nothing, Qt would
// look for the file itself, on this computer).
class TMailBrowser final : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override {
    // QUrl gives the scheme in lower case, so DATA: matches as well.
    if (name.scheme() == "data") return QTextBrowser::loadResource(type, name);
    if (type == QTextDocument::ImageResource) return MissingPictureMark();
    return {};
  }
};

// Header values and file names come from the mail: unescaped, a part in angle brackets, as around
// a sender's address, would be read as a tag and vanish.
std::string Escaped(const std::string& utf8) { return HtmlEscape(utf8, false); }

}  // namespace

std::string MailViewHTML(const TMailItem& mail) {
  std::string html = "<table cellspacing=\"0\" cellpadding=\"1\">";
  for (const auto& [name, value] : mail.Headers)
    html += "<tr><td valign=\"top\"><b>" + Escaped(name) + ":</b></td><td>" + Escaped(value) + "</td></tr>";
  html += "</table><hr>";
  html += MailBodyHTML(mail);
  // Only name and size are listed; the content does not become part of the page.
  if (!mail.Attachments.empty()) {
    html += "<hr><b>Attachments:</b><ul>";
    for (const TMailAttachment& a : mail.Attachments)
      html += "<li>" + Escaped(a.Name) + " (" + std::to_string(a.Content.size()) + " bytes)</li>";
    html += "</ul>";
  }
  return html;
}

TMailViewWindow::TMailViewWindow(const TMailItem& mail, QWidget* parent) : QDialog(parent) {
  setObjectName("MailView");
  setWindowTitle("Mail: " + QString::fromStdString(mail.Subject));
  // The window deletes itself when closed, so it must be made with new, as ShowMailView does, and
  // its pointer must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* text = new TMailBrowser(this);
  text->setObjectName("MailText");
  // A link of the mail leads nowhere from here.
  text->setOpenLinks(false);
  text->setOpenExternalLinks(false);
  text->setHtml(BoundedHtml(QString::fromStdString(MailViewHTML(mail))));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setObjectName("Close");
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text, 1);
  layout->addWidget(buttons);
  resize(680, 540);
}

void ShowMailView(const TMailItem& mail, QWidget* parent) {
  auto* window = new TMailViewWindow(mail, parent);
  window->setModal(false);
  window->show();
}

}  // namespace kv
