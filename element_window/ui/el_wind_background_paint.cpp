// The element's background picture in the paint box, under the components.
#include <QImageReader>
#include <QPainter>

#include "element_window/ui/el_wind_form.h"

namespace kv {

bool TElWindForm::SetBackgroundPicture(const std::string& file) {
  background_ = QImage();
  backgroundFrame_ = QImage();
  if (!file.empty()) {
    QImageReader reader(QString::fromStdString(file));
    reader.setAutoTransform(true);
    background_ = reader.read();
  }
  area_->update();
  return !background_.isNull();
}

void TElWindForm::PaintBackground(QPainter& painter) {
  if (!background_.isNull()) PaintBackgroundPicture(painter);
  if (!backgroundFrame_.isNull())
    painter.drawImage(std::max(0, (area_->width() - backgroundFrame_.width()) / 2),
                      std::max(0, (area_->height() - backgroundFrame_.height()) / 2), backgroundFrame_);
}

void TElWindForm::PaintBackgroundPicture(QPainter& painter) {
  const TBackgroundPlan plan =
      engine_->PlanShownBackground(background_.width(), background_.height(), area_->width(), area_->height());
  const QRect first(plan.First.Left, plan.First.Top, plan.First.Width, plan.First.Height);
  switch (plan.Style) {
    case bsTile:
      // One call covers the same tiles as drawing each: a small picture
      // over a large window stays fast.
      painter.drawTiledPixmap(QRect(0, 0, plan.Columns * first.width(), plan.Rows * first.height()),
                              QPixmap::fromImage(background_));
      break;
    case bsCenter:
    case bsTopLeft:
    case bsStretch: painter.drawImage(first, background_); break;
  }
}

}  // namespace kv
