/*
 * Lets a person click points on a picture, draws them as rectangles or a convex outline, and
 * exchanges their coordinates as text. The point list is what gets drawn, while the memo holds the
 * text that is copied to or pasted from the clipboard. An accepted click changes the points and
 * rewrites the memo; pasted or typed text reaches the points only through Clone. Handlers that
 * change the points or the colour finish with a redraw, which rebuilds the whole picture. The
 * element window opens the editor modally for image components and reads nothing back, so the
 * coordinates leave by the clipboard.
 */
#include "element_window/ui/hit_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "collection/component_data.h"
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/ui/el_wind_form.h"
#include "registries/object_registry.h"
#include "registries/ui/member_views.h"

namespace kv {

// Image1: the picture with the figure; a click adds a point.
class THitPicture final : public QWidget {
 public:
  explicit THitPicture(THitEditor& editor) : editor_(editor) { setObjectName("Image1"); }
  QImage Drawing;

 protected:
  // An empty picture still asks for 200 by 150 pixels, the size of the white sheet that is drawn
  // when there is no image.
  QSize sizeHint() const override { return Drawing.isNull() ? QSize(200, 150) : Drawing.size(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!Drawing.isNull()) p.drawImage(0, 0, Drawing);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The drawing is painted unscaled at the widget's origin, so the click position is already the
    // image pixel and needs no conversion.
    if (event->button() == Qt::LeftButton) editor_.ImageClick(event->position().toPoint().x(), event->position().toPoint().y());
  }

 private:
  THitEditor& editor_;
};

namespace {

QPushButton* PanelButton(QHBoxLayout* row, const char* caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  // Buttons in a dialog are auto-default otherwise, and Enter could then press one of them.
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

}  // namespace

THitEditor::THitEditor(const QImage& image, QWidget* parent) : QDialog(parent), image_(image) {
  setObjectName("HitEditor");
  setWindowTitle("Hit-Area Editor");
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  // A separate window does not take over its parent's font by itself, so it is copied.
  if (parent) setFont(parent->font());
  auto* column = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  memo_->setMaximumHeight(60);
  column->addWidget(memo_);
  auto* instructions = new QLabel(
      "Instructions: (1) Choose the editing mode: DragMatch or HitTest, (2) define an area by clicking points, (3) "
      "click Copy to copy the coordinates to the clipboard, (4) Close the dialog and (5) paste the coordinates in "
      "ScriptEditor.",
      this);
  instructions->setObjectName("Label1");
  instructions->setAlignment(Qt::AlignCenter);
  instructions->setWordWrap(true);
  column->addWidget(instructions);
  picture_ = new THitPicture(*this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(picture_);
  // The picture must keep its own size. If the scroll area stretched it, clicks could land outside
  // the image.
  scroll->setWidgetResizable(false);
  column->addWidget(scroll, 1);

  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  connect(PanelButton(row, "&Paste", "Paste", panel), &QPushButton::clicked, this, [this] { PasteClick(); });
  QPushButton* clone = PanelButton(row, "C&lone", "Clone", panel);
  clone->setToolTip("Convert coordinates into a hit area");
  connect(clone, &QPushButton::clicked, this, [this] { CloneClick(); });
  connect(PanelButton(row, "Co&py", "Copy", panel), &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(PanelButton(row, "Clea&r", "Clear", panel), &QPushButton::clicked, this, [this] { ClearClick(); });
  mode_ = new QComboBox(panel);
  mode_->setObjectName("ComboBox1");
  mode_->addItems({"HitTest", "DragMatch"});
  row->addWidget(mode_);
  // Connected after the items are added, because filling an empty box already changes its current
  // text. The handler would then redraw while the colour panel does not exist yet.
  connect(mode_, &QComboBox::currentTextChanged, this, [this] { ModeChange(); });
  colorPanel_ = new QFrame(panel);
  colorPanel_->setObjectName("ColorPanel");
  colorPanel_->setFrameShape(QFrame::Panel);
  colorPanel_->setFixedSize(24, 24);
  // Without this the panel would not paint the window colour that the redraw puts in its palette.
  colorPanel_->setAutoFillBackground(true);
  row->addWidget(colorPanel_);
  connect(PanelButton(row, "C&olor", "Color", panel), &QPushButton::clicked, this, [this] { ColorClick(); });
  row->addStretch();
  QPushButton* close = PanelButton(row, "&Close", "Close_", panel);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(panel);
  // The redraw uses both the picture and the colour panel, so it has to wait until they are built.
  Redraw();
  // Leaves room for the controls around the image, with a minimum of 420 by 320. A 600 by 400
  // image gives 640 by 600; a 200 by 100 image gives the minimum.
  resize(std::max(420, image_.width() + 40), std::max(320, image_.height() + 200));
}

// Works on a copy, so the original image stays free of figures. Without an image it starts from a
// white sheet, and with fewer than two points it returns the background alone.
QImage THitEditor::Drawing() const {
  QImage drawing = image_.isNull() ? QImage(200, 150, QImage::Format_RGB32) : image_.convertToFormat(QImage::Format_RGB32);
  if (image_.isNull()) drawing.fill(Qt::white);
  const std::vector<QPoint>& p = points_.Points();
  if (p.size() < 2) return drawing;
  QPainter painter(&drawing);
  painter.setPen(QPen(color_, 4));
  if (points_.Mode() == THitEditMode::DragMatch) {
    // Each pair of points is two opposite corners, and normalizing lets them be clicked in either
    // order. A last point without a partner is not drawn: with three points, only the first two
    // make a rectangle.
    for (size_t i = 0; i + 1 < p.size(); i += 2) painter.drawRect(QRect(p[i], p[i + 1]).normalized());
  } else {
    // The outline comes as pairs of indexes into the point list, one pair for each line to draw.
    for (const auto& [a, b] : ConvexOutline(p)) painter.drawLine(p[a], p[b]);
  }
  return drawing;
}

// The figure is drawn over a fresh copy of the picture, so that a changed
// figure never leaves traces of the old one.
void THitEditor::Redraw() {
  QPalette palette = colorPanel_->palette();
  palette.setColor(QPalette::Window, color_);
  colorPanel_->setPalette(palette);
  picture_->Drawing = Drawing();
  // The scroll area does not size the picture, so it is done here. The update is still needed,
  // since a resize to the same size repaints nothing.
  picture_->resize(picture_->Drawing.size());
  picture_->update();
}

void THitEditor::ImageClick(int x, int y) {
  // A refused click leaves the memo and the picture alone. An accepted one replaces the whole
  // memo, including text that was pasted or typed there.
  if (!points_.Click(x, y)) return;
  memo_->setPlainText(QString::fromStdString(points_.Text()));
  Redraw();
}

void THitEditor::ModeChange() {
  points_.SetMode(mode_->currentText() == "DragMatch" ? THitEditMode::DragMatch : THitEditMode::HitTest);
  memo_->clear();
  Redraw();
}

void THitEditor::CopyClick() { QApplication::clipboard()->setText(memo_->toPlainText()); }

// Fills only the memo; the figure stays as it was until Clone parses the text. An empty clipboard,
// or one without text, keeps the present memo.
void THitEditor::PasteClick() {
  const QString text = QApplication::clipboard()->text();
  if (!text.isEmpty()) memo_->setPlainText(text);
}

void THitEditor::CloneClick() {
  points_.Parse(memo_->toPlainText().toStdString());
  Redraw();
}

void THitEditor::ClearClick() {
  points_.Clear();
  memo_->clear();
  Redraw();
}

void THitEditor::ColorClick() {
  const QColor chosen = QColorDialog::getColor(color_, this, "Color");
  // Cancelling the colour dialog returns an invalid colour, and the old one is kept.
  if (!chosen.isValid()) return;
  color_ = chosen;
  Redraw();
}

// MIEditHitAreaClick: the editor over the image member of the component.
void TElWindForm::ShowHitEditor(int component) {
  TElWind& w = Engine();
  // The range is tested first, so the type is asked only for an existing component.
  if ((component < 1 || component > w.GetComponentNo()) || w.GetType(component) != ctImage) return;
  // This label is never shown; it only receives the loaded picture. Without an image registry or a
  // positive member it stays empty, and the editor opens on the white sheet.
  QLabel holder;
  TLabelImageView view(&holder);
  int32_t member = w.ComponentData->GetImageMember(component);
  if (auto* images = dynamic_cast<TObjectRegistry*>(w.Db().GetRegistry(rkImage)); images && member > 0)
    images->LoadImageMember(view, member, false);
  THitEditor editor(holder.pixmap().toImage(), this);
  editor.setWindowModality(Qt::ApplicationModal);
  editor.exec();
}

}  // namespace kv
