#pragma once
// The display controls of the text kinds: a label for plain texts, the
// learner's memo for spell pads, a rich edit for RTF texts and the HTML
// control for HTML texts. The engine fills them (texts, fonts, pages); the
// controls report the user's keys and clicks to it.
#include <memory>

#include "element_window/ui/component_viewers.h"

class QKeyEvent;

namespace kv {

// nullptr for the other types.
std::unique_ptr<TComponentViewer> CreateTextViewer(TElWind& window, QWidget* area, uint8_t type);

// A font as a widget shows it: the family, size and style, its colour as the
// text colour of the palette.
void ApplyWidgetFont(QWidget* widget, const TFont& font);

// Enter on selected text in an edited text belongs to the element window,
// whose default bottom button it presses, and makes no line break: true
// when the key was passed on there.
bool PassEnterOnSelection(QWidget* control, const QKeyEvent* key, bool hasSelection);

}  // namespace kv
