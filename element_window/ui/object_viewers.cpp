/*
 * Provides the displays for shapes, lines, script and program buttons and OLE objects. The factory
 * at the end picks a viewer by component type, and each viewer creates its own widget inside the
 * given area. Load copies the component's stored properties into that widget, while clicks go back
 * to the window's script, program or OLE code.
 */
#include "element_window/ui/object_viewers.h"

#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

#include "collection/component_data.h"
#include "element_window/el_wind.h"
#include "element_window/object_components.h"
#include "element_window/ole_objects.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// Converts from the stored encoding to UTF-8 first, since fromStdString expects UTF-8.
QString StoredText(const std::string& stored) { return QString::fromStdString(StoredToUtf8(stored)); }

// A style value not listed here is painted solid, so unknown stored data still gives a visible
// shape.
Qt::BrushStyle BrushOf(uint8_t style) {
  switch (style) {
    case bsClearBrush: return Qt::NoBrush;
    case bsHorizontalBrush: return Qt::HorPattern;
    case bsVerticalBrush: return Qt::VerPattern;
    case bsCrossBrush: return Qt::CrossPattern;
    default: return Qt::SolidPattern;
  }
}

// Unlisted pen values fall back to a solid line.
Qt::PenStyle PenOf(uint8_t style) {
  switch (style) {
    case psDashPen: return Qt::DashLine;
    case psDotPen: return Qt::DotLine;
    default: return Qt::SolidLine;
  }
}

// Paints one shape or line from its public fields. Changing a field does not repaint, so whoever
// sets one must call update() afterwards.
class TShapeControl final : public QWidget {
 public:
  TShapeControl(QWidget* parent, uint8_t type) : QWidget(parent), type_(type) {}
  QColor Color = Qt::white;
  int PenWidth = 1;
  Qt::PenStyle Pen = Qt::SolidLine;
  Qt::BrushStyle Brush = Qt::SolidPattern;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (type_ == ctDownLine || type_ == ctUpLine) {
      // The pen's half width inside the control, so a wide line is whole.
      const int inset = (PenWidth + 1) / 2;
      // With a width of 9 the inset is 5, so a 120 by 80 control draws its line within 110 by 70.
      const QRect r = rect().adjusted(inset, inset, -inset, -inset);
      // Dashes and dots are drawn one pixel wide only.
      p.setPen(QPen(Color, PenWidth, PenWidth == 1 ? Pen : Qt::SolidLine));
      if (type_ == ctDownLine) p.drawLine(r.topLeft(), r.bottomRight());
      else p.drawLine(r.bottomLeft(), r.topRight());
      return;
    }
    // A one-pixel outline reaches one pixel past the rectangle's width and height; without this
    // the right and bottom edges would be cut off.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(Qt::black);
    p.setBrush(QBrush(Color, Brush));
    if (type_ == ctEllipse) p.drawEllipse(r);
    else if (type_ == ctRRect) p.drawRoundedRect(r, r.width() / 4.0, r.height() / 4.0);
    else p.drawRect(r);
  }

 private:
  uint8_t type_;
};

// Serves both lines and filled shapes; line_ is fixed at construction and decides which stored
// properties Load reads.
class TShapeViewer final : public TComponentViewer {
 public:
  TShapeViewer(TElWind& w, QWidget* area, uint8_t type)
      : TComponentViewer(w, new TShapeControl(area, type)), line_(type == ctDownLine || type == ctUpLine) {
    Control()->setAttribute(Qt::WA_TranslucentBackground);
  }
  void Load() override {
    if (line_) {
      // A stored width of 0 becomes 1, which also lets the dash and dot styles apply, as they need
      // a width of exactly 1.
      shape()->PenWidth = std::max<int>(1, w_.ComponentData->GetLineWidth(component_));
      shape()->Pen = PenOf(w_.ComponentData->GetLineStyle(component_));
    } else {
      shape()->Brush = BrushOf(w_.ComponentData->GetShapeStyle(component_));
    }
    shape()->update();
  }
  bool Reusable() const override { return true; }
  void ApplyColor(TColor color) override {
    shape()->Color = ToQColor(color);
    shape()->update();
  }

 private:
  // The cast holds because the constructor passed a TShapeControl to the base class.
  TShapeControl* shape() const { return static_cast<TShapeControl*>(Control()); }
  bool line_;
};

// The button of a script or a program component.
class TButtonViewer final : public TComponentViewer {
 public:
  TButtonViewer(TElWind& w, QWidget* area) : TComponentViewer(w, new QPushButton(area)) {
    // component_ is read at the time of the click, so a viewer given another component acts on the
    // current one.
    QObject::connect(button(), &QPushButton::clicked, [this] { PlayButtonClick(w_, component_); });
  }
  void Load() override {
    // The caption depends on whether the script is running at this moment, so loading again during
    // a run keeps the right text.
    button()->setText(StoredText(ScriptButtonCaption(w_, component_, w_.ScriptRunning(component_))));
  }
  bool Reusable() const override { return true; }
  // A click on the button (the window hands presses on components to their
  // Play); the element's autoplay plays sounds and videos only.
  void Play() override { PlayButtonClick(w_, component_); }
  void Stop() override {
    // TerminateScripts takes no component, so the check keeps this button from ending a script
    // when its own is not running.
    if (w_.ScriptRunning(component_)) w_.TerminateScripts();
  }
  // A script's button shows whether its script runs.
  void ShowText(const std::string& utf8) override { button()->setText(QString::fromStdString(utf8)); }

 private:
  QPushButton* button() const { return static_cast<QPushButton*>(Control()); }
};

// Shows an OLE object as a text button and passes activation to its TOleObject.
class TOleViewer final : public TComponentViewer {
 public:
  TOleViewer(TElWind& w, QWidget* area) : TComponentViewer(w, new QToolButton(area)), object_(w) {
    button()->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(button(), &QToolButton::clicked, [this] { Play(); });
  }
  // The viewer and its TOleObject each hold the component number; both must change together, or
  // Activate would work on a different component than the one displayed.
  void SetTag(int component) override {
    TComponentViewer::SetTag(component);
    object_.SetComponent(component);
  }
  void Load() override {
    const std::string name = w_.ComponentData->GetRegisteredName(component_, false);
    // A component without a registered name still gets a readable caption.
    button()->setText(name.empty() ? QStringLiteral("OLE object") : QString::fromStdString(name));
    button()->setToolTip(QStringLiteral("Open with its application"));
  }
  bool Reusable() const override { return false; }
  void Play() override { object_.Activate(); }

 private:
  QToolButton* button() const { return static_cast<QToolButton*>(Control()); }
  TOleObject object_;
};

}  // namespace

// The caller owns the returned viewer. Types other than those listed throw, so they must be
// handled before this call.
std::unique_ptr<TComponentViewer> CreateObjectViewer(TElWind& window, QWidget* area, uint8_t type) {
  switch (type) {
    case ctEllipse:
    case ctRect:
    case ctRRect:
    case ctDownLine:
    case ctUpLine: return std::make_unique<TShapeViewer>(window, area, type);
    case ctScript:
    case ctProgram: return std::make_unique<TButtonViewer>(window, area);
    case ctOLE: return std::make_unique<TOleViewer>(window, area);
    default: throw std::invalid_argument("No object display for component type " + std::to_string(type));
  }
}

}  // namespace kv
