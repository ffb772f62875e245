#pragma once
// The program's fonts as Qt draws them.
#include <QFont>

#include "foundation/font_record.h"

namespace kv {

// The stored name first, then the installed font fontconfig matches to it.
QFont ToQFont(const TFont& font);
TFont FromQFont(const QFont& qfont, TColor color = clWindowText);

}  // namespace kv
