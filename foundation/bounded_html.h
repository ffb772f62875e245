#pragma once
// Every page handed to Qt's HTML reader (a text document's or a text
// control's setHtml, a cursor's insertHtml, a fragment made from HTML) goes
// through BoundedHtml first. The reader's time grows with the square of the
// depth a page nests to and its layout doubles its time for each level of
// tables: a megabyte of nested tags would hold the window for many minutes.
// A page within the bound comes back as it is; beyond it, the start tags
// nested too deep are left out and their text stays.
#include <QString>

namespace kv {

QString BoundedHtml(const QString& html);

}  // namespace kv
