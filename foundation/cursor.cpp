#include "foundation/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace kv {

namespace {
bool HasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
}  // namespace

// One application-wide cursor, not a stack: the hourglass replaces whatever
// override is set, and the arrow removes every override.
void SetWaitCursor() {
  if (!HasGui()) return;
  if (QGuiApplication::overrideCursor())
    QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void SetArrowCursor() {
  if (!HasGui()) return;
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

bool WaitCursorShown() {
  return HasGui() && QGuiApplication::overrideCursor() &&
         QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

}  // namespace kv
