#pragma once
// One mail shown whole in a window of the program: every header, the body
// and the attachments' names. The mail's own HTML is shown sanitised; its
// scripts never run, and nothing is fetched or read for it, neither from
// the network nor from a file.
#include <QDialog>

#include "exchange/mail_message.h"

namespace kv {

class TMailViewWindow : public QDialog {
  Q_OBJECT

 public:
  TMailViewWindow(const TMailItem& mail, QWidget* parent);
};

// The mail's page as the window shows it: the headers as a table of
// escaped texts, then the body (the sanitised HTML, else the plain text
// escaped), then the attachments. In UTF-8.
std::string MailViewHTML(const TMailItem& mail);

// Opens a window of its own for the mail (not modal; it closes by itself).
void ShowMailView(const TMailItem& mail, QWidget* parent);

}  // namespace kv
