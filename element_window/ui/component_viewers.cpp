/*
 * Holds the behaviour the component displays share, implements the picture display and picks the
 * display for each component type. A TComponentViewer owns one control, which sits in the
 * component area or, during editing, inside a TComponentEditor. bounds_ and visible_ keep
 * recording what the engine asks for while the control is in the frame, so MoveToFrame and
 * UpdateShown can restore it afterwards. Members are looked up by the number given to SetTag, so
 * the tag has to be set before Load.
 */
#include "element_window/ui/component_viewers.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/ui/component_editor.h"
#include "element_window/ui/object_viewers.h"
#include "element_window/ui/player_panel.h"
#include "element_window/ui/text_viewers.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "foundation/ui/desktop_services.h"
#include "foundation/ui/image_status_frame.h"
#include "platform/codepage.h"

namespace kv {

namespace {

constexpr const char* ComponentProperty = "kvComponent";


}  // namespace

// Red is in the lowest byte: 0xFF8000 becomes red 0, green 128, blue 255.
QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The nearest value wins, even a 0 set on a child, and the search goes no further up.
int ComponentOfWidget(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    const QVariant v = widget->property(ComponentProperty);
    if (v.isValid()) return v.toInt();
  }
  return 0;
}

// Descendants carry their own copy, which would hide a new number on the parent, so a new tag has
// to be written to them too. Children added later find it through their parents.
void SetComponentOfWidget(QWidget* widget, int component) {
  widget->setProperty(ComponentProperty, component);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->setProperty(ComponentProperty, component);
}

// ---------------------------------------------------------------- the common part

TComponentViewer::TComponentViewer(TElWind& window, QWidget* control)
    : w_(window), control_(control), area_(control->parentWidget()) {
  control->hide();
}

// The control is also a Qt child and may have been deleted with its parent; the QPointer is then
// null and the delete does nothing.
TComponentViewer::~TComponentViewer() { delete control_.data(); }

void TComponentViewer::SetTag(int component) {
  component_ = component;
  if (control_) SetComponentOfWidget(control_, component);
}

// Inside a frame the control shows whatever visible_ says, unless the frame's memo stands in for
// it. visible_ counts again once it is back in the area.
void TComponentViewer::UpdateShown() {
  if (!control_) return;
  const bool shown = frame_ ? !EditedInMemo() : visible_;
  control_->setVisible(shown);
}

void TComponentViewer::SetVisible(bool visible) {
  visible_ = visible;
  UpdateShown();
}

void TComponentViewer::SetBounds(const TRect& bounds) {
  bounds_ = bounds;
  // In a frame the editor's FitContent sizes the control, so the bounds are just remembered for
  // its return.
  if (control_ && !frame_) control_->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void TComponentViewer::BringToFront() {
  if (control_) control_->raise();
}

void TComponentViewer::SendToBack() {
  if (control_) control_->lower();
}

void TComponentViewer::ApplyColor(TColor color) {
  if (!control_) return;
  const bool transparent = w_.ComponentData->GetTransparent(component_) != 0;
  QPalette p = control_->palette();
  p.setColor(QPalette::Window, ToQColor(color));
  p.setColor(QPalette::Base, ToQColor(color));
  control_->setPalette(p);
  // A transparent component keeps the colour in its palette but is not filled with it
  // automatically.
  control_->setAutoFillBackground(!transparent);
  control_->update();
}

void TComponentViewer::MarkTest(bool correct) {
  if (!control_) return;
  // A marked choice always shows its colour, transparent or not.
  QPalette p = control_->palette();
  const QColor color = correct ? QColor(0, 255, 0) : QColor(255, 0, 0);
  p.setColor(QPalette::Window, color);
  p.setColor(QPalette::Base, color);
  control_->setPalette(p);
  control_->setAutoFillBackground(true);
  control_->update();
}

void TComponentViewer::MoveToFrame(IComponentFrame* frame, bool inFrame) {
  if (!control_) return;
  auto* editor = dynamic_cast<TComponentEditor*>(frame);
  if (inFrame && editor) {
    frame_ = editor;
    // Viewers edited in a memo record the frame as well, which is what makes UpdateShown hide
    // them, but their control stays in the area.
    if (!EditedInMemo()) editor->Adopt(control_);
  } else if (frame_) {
    if (auto* old = dynamic_cast<TComponentEditor*>(frame_.data()); old && !EditedInMemo()) old->Release(control_);
    frame_ = nullptr;
    // setParent hides the control; UpdateShown at the end shows it again if visible_ says so.
    control_->setParent(area_);
    // ApplyState sets this attribute while dragging; left on, the control would ignore the mouse
    // back in the area.
    control_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    control_->setGeometry(bounds_.Left, bounds_.Top, bounds_.Width, bounds_.Height);
  }
  UpdateShown();
}

std::string TComponentViewer::MemberText() const {
  const int32_t member = w_.ComponentData->GetTextMember(component_);
  IRegistry* texts = w_.Db().GetRegistry(rkText);
  if (member <= 0 || !texts) return {};
  int32_t position = member;
  std::string text;
  texts->GetMemberName(position, text);
  return text;
}

std::string TComponentViewer::MemberFile() const {
  const uint8_t kind = w_.ComponentData->GetComponentRegistryKind(component_);
  int32_t member = w_.ComponentData->GetComponentMember(component_, kind);
  IRegistry* registry = w_.Db().GetRegistry(kind);
  if (member <= 0 || !registry) return {};
  std::string file;
  TMemberFileStatus status = mfsNone;
  registry->GetMemberFile(member, 0, file, false, status);
  // A path is returned just for a file reported as present, so callers need to test for empty and
  // nothing else.
  return status == mfsPresent ? file : std::string();
}

namespace {

// ---------------------------------------------------------------- pictures

class TPictureControl final : public QWidget {
 public:
  using QWidget::QWidget;
  QImage Image;
  QImage Frame;  // a script's frame over the picture; null: none
  uint8_t Stretch = 0;  // 0 none, 1 stretched, 2 proportional

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    PaintImage(p);
    // Drawn after the picture and centred on the control, not on the picture. In a control 300
    // wide, a frame 100 wide starts at 100; one 400 wide would start at -50 and is held at 0.
    if (!Frame.isNull())
      p.drawImage(std::max(0, (width() - Frame.width()) / 2), std::max(0, (height() - Frame.height()) / 2), Frame);
  }
  void PaintImage(QPainter& p) {
    if (Image.isNull()) return;
    if (Stretch == 1) {
      p.drawImage(rect(), Image);
    } else if (Stretch == 2) {
      // A picture of 400x200 in a control of 100x100 is drawn as 100x50 in the top left corner.
      const QSize size = Image.size().scaled(this->size(), Qt::KeepAspectRatio);
      p.drawImage(QRect(QPoint(0, 0), size), Image);
    } else {
      p.drawImage(0, 0, Image);
    }
  }
};

class TImageViewer final : public TComponentViewer {
 public:
  // Load and the methods below cast Control() back to TPictureControl, which holds because it is
  // created here.
  TImageViewer(TElWind& w, QWidget* area) : TComponentViewer(w, new TPictureControl(area)) {}
  bool Reusable() const override { return true; }
  void Load() override {
    auto* picture = static_cast<TPictureControl*>(Control());
    picture->Stretch = w_.ComponentData->GetStretch(component_);
    // Cleared first, so that a reused viewer does not keep the previous component's picture when
    // there is no file.
    picture->Image = QImage();
    picture->Frame = QImage();
    const std::string file = MemberFile();
    if (!file.empty()) {
      QImageReader reader(QString::fromStdString(file));
      // Applies the orientation stored in the file, as cameras write it; QImageReader ignores it
      // by default.
      reader.setAutoTransform(true);
      picture->Image = reader.read();
    }
    picture->update();
  }
  bool HasPicture() const { return !static_cast<TPictureControl*>(Control())->Image.isNull(); }
  bool ShowPictureFile(const std::string& file) override {
    auto* picture = static_cast<TPictureControl*>(Control());
    QImageReader reader(QString::fromStdString(file));
    reader.setAutoTransform(true);
    // A failed read gives a null image, so the old picture disappears and the method returns
    // false.
    picture->Image = reader.read();
    picture->Frame = QImage();
    picture->update();
    return !picture->Image.isNull();
  }
  bool DrawFrameFile(const std::string& file) override {
    auto* picture = static_cast<TPictureControl*>(Control());
    // A file that cannot be read removes the earlier frame; the picture under it stays.
    picture->Frame = QImage(QString::fromStdString(file));
    picture->update();
    return !picture->Frame.isNull();
  }
  // The picture would cover a colour set behind it, so the mark is drawn into the loaded image
  // itself. It stays there until the image is read again by Load or ShowPictureFile.
  void MarkTest(bool correct) override {
    auto* picture = static_cast<TPictureControl*>(Control());
    if (picture->Image.isNull()) return;
    DrawImageStatusFrame(picture->Image, false, correct);
    picture->update();
  }
};

}  // namespace

std::unique_ptr<TComponentViewer> CreateComponentViewer(TElWind& window, QWidget* area, uint8_t type) {
  switch (type) {
    case ctText:
    case ctSpell:
    case ctRTF:
    case ctHTML: return CreateTextViewer(window, area, type);
    case ctImage: return std::make_unique<TImageViewer>(window, area);
    case ctSound: return CreatePlayerViewer(window, area, false);
    case ctVideo: return CreatePlayerViewer(window, area, true);
    case ctEllipse:
    case ctRect:
    case ctRRect:
    case ctDownLine:
    case ctUpLine:
    case ctScript:
    case ctProgram:
    case ctOLE: return CreateObjectViewer(window, area, type);
    // A type without a case ends in an exception, so callers never receive a null viewer from this
    // branch.
    default: throw std::invalid_argument("No display for component type " + std::to_string(type));
  }
}

}  // namespace kv
