#include "element_window/ui/component_viewers.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/ui/component_editor.h"
#include "element_window/ui/object_viewers.h"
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
  uint8_t Stretch = 0;  // 0 none, 1 stretched, 2 proportional

 protected:
  void paintEvent(QPaintEvent*) override {
    if (Image.isNull()) return;
    QPainter p(this);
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
    const std::string file = MemberFile();
    if (!file.empty()) {
      QImageReader reader(QString::fromStdString(file));
      reader.setAutoTransform(true);
      picture->Image = reader.read();
    }
    picture->update();
  }
  bool HasPicture() const { return !static_cast<TPictureControl*>(Control())->Image.isNull(); }
  void MarkTest(bool correct) override {
    auto* picture = static_cast<TPictureControl*>(Control());
    if (picture->Image.isNull()) return;
    DrawImageStatusFrame(picture->Image, false, correct);
    picture->update();
  }
};

// ---------------------------------------------------------------- sound and video

class TPlayerPanel final : public QFrame {
 public:
  TPlayerPanel(QWidget* parent, bool video) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    if (video) {
      // The video's own widget is made when it first plays.
      Screen = new QWidget(this);
      Screen->setObjectName(QStringLiteral("Screen"));
      new QVBoxLayout(Screen);
      Screen->layout()->setContentsMargins(0, 0, 0, 0);
      column->addWidget(Screen, 1);
    } else {
      Caption = new QLabel(this);
      Caption->setWordWrap(true);
      column->addWidget(Caption, 1);
    }
    auto* row = new QHBoxLayout;
    PlayButton = new QToolButton(this);
    PlayButton->setText(QStringLiteral("Play"));
    StopButton = new QToolButton(this);
    StopButton->setText(QStringLiteral("Stop"));
    row->addWidget(PlayButton);
    row->addWidget(StopButton);
    row->addStretch();
    column->addLayout(row);
  }
  QLabel* Caption = nullptr;
  QWidget* Screen = nullptr;
  QVideoWidget* Video = nullptr;
  QToolButton* PlayButton = nullptr;
  QToolButton* StopButton = nullptr;
};

class TPlayerViewer final : public TComponentViewer {
 public:
  TPlayerViewer(TElWind& w, QWidget* area, bool video)
      : TComponentViewer(w, new TPlayerPanel(area, video)), video_(video) {
    QObject::connect(panel()->PlayButton, &QToolButton::clicked, [this] { Play(); });
    QObject::connect(panel()->StopButton, &QToolButton::clicked, [this] { Stop(); });
  }
  void Load() override {
    if (panel()->Caption) panel()->Caption->setText(Utf8(MemberText()));
  }
  // Players are made on first use, so that showing an element opens no
  // device.
  void Play() override {
    if (w_.Db().Settings.BlockPlayers) return;
    const std::string file = MemberFile();
    if (file.empty()) return;
    if (!player_) {
      player_ = new QMediaPlayer(Control());
      auto* output = new QAudioOutput(player_);
      player_->setAudioOutput(output);
      if (video_) {
        panel()->Video = new QVideoWidget(panel()->Screen);
        panel()->Screen->layout()->addWidget(panel()->Video);
        player_->setVideoOutput(panel()->Video);
      }
    }
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
    player_->play();
  }
  void Stop() override {
    if (player_) player_->stop();
  }
  int TextLength() const override {
    return panel()->Caption ? static_cast<int>(panel()->Caption->text().size()) : -1;
  }
  void SetTextFont(const TFont& font) override {
    if (panel()->Caption) ApplyWidgetFont(panel()->Caption, font);
  }
  void SetTextAlignment(TAlignment alignment) override {
    if (!panel()->Caption) return;
    panel()->Caption->setAlignment((alignment == taCenter         ? Qt::AlignHCenter
                                    : alignment == taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignLeft) |
                                   Qt::AlignTop);
  }

 protected:
  bool EditedInMemo() const override { return !video_; }

 private:
  TPlayerPanel* panel() const { return static_cast<TPlayerPanel*>(Control()); }
  bool video_;
  QPointer<QMediaPlayer> player_;
};

}  // namespace

std::unique_ptr<TComponentViewer> CreateComponentViewer(TElWind& window, QWidget* area, uint8_t type) {
  switch (type) {
    case ctText:
    case ctSpell:
    case ctRTF:
    case ctHTML: return CreateTextViewer(window, area, type);
    case ctImage: return std::make_unique<TImageViewer>(window, area);
    case ctSound: return std::make_unique<TPlayerViewer>(window, area, false);
    case ctVideo: return std::make_unique<TPlayerViewer>(window, area, true);
    case ctEllipse:
    case ctRect:
    case ctRRect:
    case ctDownLine:
    case ctUpLine:
    case ctScript:
    case ctProgram:
    case ctOLE: return CreateObjectViewer(window, area, type);
    default: throw std::invalid_argument("No display for component type " + std::to_string(type));
  }
}

}  // namespace kv
