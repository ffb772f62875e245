#pragma once
// "Hit-Area Editor" (THitEditor): the author clicks the polygon of a hit
// test (HitTest mode, up to 5 points) or the label rectangles of a
// drag-and-match test (DragMatch mode, two corners each) on the image, and
// copies their coordinate string into the script.
#include <QColor>
#include <QDialog>
#include <QImage>

#include "element_window/hit_areas.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;

namespace kv {

class THitPicture;

class THitEditor final : public QDialog {
 public:
  THitEditor(const QImage& image, QWidget* parent);

  THitAreaPoints& Points() { return points_; }
  QColor OutlineColor() const { return color_; }
  // The picture with the outline drawn over it, as the editor shows it.
  QImage Drawing() const;

  // The buttons' and the picture's handlers.
  void ImageClick(int x, int y);
  void ModeChange();
  void CopyClick();
  void PasteClick();
  void CloneClick();
  void ClearClick();
  void ColorClick();

 private:
  void Redraw();

  THitAreaPoints points_;
  QImage image_;
  QColor color_ = QColor(0, 128, 128);  // teal
  QPlainTextEdit* memo_;
  QComboBox* mode_;
  QFrame* colorPanel_;
  THitPicture* picture_;
};

}  // namespace kv
