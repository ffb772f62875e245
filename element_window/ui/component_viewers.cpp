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

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

int ComponentOfWidget(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    const QVariant v = widget->property(ComponentProperty);
    if (v.isValid()) return v.toInt();
  }
  return 0;
}

void SetComponentOfWidget(QWidget* widget, int component) {
  widget->setProperty(ComponentProperty, component);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->setProperty(ComponentProperty, component);
}

// ---------------------------------------------------------------- the common part

TComponentViewer::TComponentViewer(TElWind& window, QWidget* control)
    : w_(window), control_(control), area_(control->parentWidget()) {
  control->hide();
}

TComponentViewer::~TComponentViewer() { delete control_.data(); }

void TComponentViewer::SetTag(int component) {
  component_ = component;
  if (control_) SetComponentOfWidget(control_, component);
}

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
    if (!EditedInMemo()) editor->Adopt(control_);
  } else if (frame_) {
    if (auto* old = dynamic_cast<TComponentEditor*>(frame_.data()); old && !EditedInMemo()) old->Release(control_);
    frame_ = nullptr;
    control_->setParent(area_);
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
    if (!Frame.isNull())
      p.drawImage(std::max(0, (width() - Frame.width()) / 2), std::max(0, (height() - Frame.height()) / 2), Frame);
  }
  void PaintImage(QPainter& p) {
    if (Image.isNull()) return;
    if (Stretch == 1) {
      p.drawImage(rect(), Image);
    } else if (Stretch == 2) {
      const QSize size = Image.size().scaled(this->size(), Qt::KeepAspectRatio);
      p.drawImage(QRect(QPoint(0, 0), size), Image);
    } else {
      p.drawImage(0, 0, Image);
    }
  }
};

class TImageViewer final : public TComponentViewer {
 public:
  TImageViewer(TElWind& w, QWidget* area) : TComponentViewer(w, new TPictureControl(area)) {}
  bool Reusable() const override { return true; }
  void Load() override {
    auto* picture = static_cast<TPictureControl*>(Control());
    picture->Stretch = w_.ComponentData->GetStretch(component_);
    picture->Image = QImage();
    picture->Frame = QImage();
    const std::string file = MemberFile();
    if (!file.empty()) {
      QImageReader reader(QString::fromStdString(file));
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
    picture->Image = reader.read();
    picture->Frame = QImage();
    picture->update();
    return !picture->Image.isNull();
  }
  bool DrawFrameFile(const std::string& file) override {
    auto* picture = static_cast<TPictureControl*>(Control());
    picture->Frame = QImage(QString::fromStdString(file));
    picture->update();
    return !picture->Frame.isNull();
  }
  void MarkTest(bool correct) override {
    auto* picture = static_cast<TPictureControl*>(Control());
    if (picture->Image.isNull()) return;
    DrawImageStatusFrame(picture->Image, false, correct);
    picture->update();
  }
};

// ---------------------------------------------------------------- shapes and lines

class TShapeControl final : public QWidget {
 public:
  TShapeControl(QWidget* parent, uint8_t type) : QWidget(parent), type_(type) {}
  QColor Brush = Qt::white;
  int PenWidth = 1;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (type_ == ctDownLine || type_ == ctUpLine) {
      p.setPen(QPen(Brush, PenWidth));
      if (type_ == ctDownLine) p.drawLine(r.topLeft(), r.bottomRight());
      else p.drawLine(r.bottomLeft(), r.topRight());
      return;
    }
    p.setPen(Qt::black);
    p.setBrush(Brush);
    if (type_ == ctEllipse) p.drawEllipse(r);
    else if (type_ == ctRRect) p.drawRoundedRect(r, r.width() / 4.0, r.height() / 4.0);
    else p.drawRect(r);
  }

 private:
  uint8_t type_;
};

class TShapeViewer final : public TComponentViewer {
 public:
  TShapeViewer(TElWind& w, QWidget* area, uint8_t type) : TComponentViewer(w, new TShapeControl(area, type)) {
    Control()->setAttribute(Qt::WA_TranslucentBackground);
  }
  void Load() override { shape()->PenWidth = std::max<int>(1, w_.ComponentData->GetLineWidth(component_)); }
  bool Reusable() const override { return true; }
  void ApplyColor(TColor color) override {
    shape()->Brush = ToQColor(color);
    shape()->update();
  }

 private:
  TShapeControl* shape() const { return static_cast<TShapeControl*>(Control()); }
};

// ---------------------------------------------------------------- scripts, programs and OLE

class TButtonViewer final : public TComponentViewer {
 public:
  TButtonViewer(TElWind& w, QWidget* area) : TComponentViewer(w, new QPushButton(area)) {
    QObject::connect(static_cast<QPushButton*>(Control()), &QPushButton::clicked, [this] { Play(); });
  }
  void Load() override {
    static_cast<QPushButton*>(Control())->setText(Utf8(w_.ComponentData->GetPlayButtonText(component_)));
  }
  bool Reusable() const override { return true; }
  void Play() override {
    if (w_.GetType(component_) == ctScript) w_.ScriptButtonClick(component_);
    else w_.RunProgram(component_);
  }
  // A script's button shows whether its script runs.
  void ShowText(const std::string& utf8) override { static_cast<QPushButton*>(Control())->setText(Utf8(utf8)); }
};

// The object's file opened with the desktop's application for its type.
class TOleViewer final : public TComponentViewer {
 public:
  TOleViewer(TElWind& w, QWidget* area) : TComponentViewer(w, new QToolButton(area)) {
    button()->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(button(), &QToolButton::clicked, [this] { Play(); });
  }
  void Load() override {
    const std::string name = w_.ComponentData->GetRegisteredName(component_, false);
    button()->setText(name.empty() ? QStringLiteral("OLE object") : Utf8(name));
    button()->setToolTip(QStringLiteral("Open with its application"));
  }
  bool Reusable() const override { return true; }
  void Play() override {
    if (w_.Db().Settings.BlockPlayers) return;
    const std::string file = MemberFile();
    if (file.empty()) {
      ShowError("Cannot find the file of " + w_.DescribeComponent(component_));
      return;
    }
    ShellOpen(file);
  }

 private:
  QToolButton* button() const { return static_cast<QToolButton*>(Control()); }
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
    case ctUpLine: return std::make_unique<TShapeViewer>(window, area, type);
    case ctScript:
    case ctProgram: return std::make_unique<TButtonViewer>(window, area);
    case ctOLE: return std::make_unique<TOleViewer>(window, area);
    default: throw std::invalid_argument("No display for component type " + std::to_string(type));
  }
}

}  // namespace kv
