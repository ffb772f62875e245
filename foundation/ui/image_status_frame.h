#pragma once
// The status frame the element window draws on an image component after its
// answer is checked.
class QImage;
class QPixmap;

namespace kv {

// Unless the component suppresses frames, draws onto its picture a frame from
// (1, 1) to (width - 4, height - 4) with a 4-pixel pen, lime when ok, red
// otherwise; the inside stays as it is. A palette picture becomes a true-colour
// one first, as it cannot take the colours otherwise.
void DrawImageStatusFrame(QImage& picture, bool suppressFrame, bool ok);
void DrawImageStatusFrame(QPixmap& picture, bool suppressFrame, bool ok);

}  // namespace kv
