#pragma once
// The bottom row of an exchange dialog: "OK", the default button, and
// "Cancel" at its right end, named OKButton and CancelButton. What they do
// is the dialog's to connect.
#include <QBoxLayout>
#include <QPushButton>
#include <QString>

namespace kv {

struct TOkCancelRow {
  QPushButton* Ok = nullptr;
  QPushButton* Cancel = nullptr;
};

inline TOkCancelRow AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, const QString& ok = "OK",
                                   const QString& cancel = "Cancel") {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  TOkCancelRow row{new QPushButton(ok, dialog), new QPushButton(cancel, dialog)};
  row.Ok->setDefault(true);
  row.Ok->setObjectName("OKButton");
  row.Cancel->setAutoDefault(false);
  row.Cancel->setObjectName("CancelButton");
  buttons->addWidget(row.Ok);
  buttons->addWidget(row.Cancel);
  layout->addLayout(buttons);
  return row;
}

}  // namespace kv
