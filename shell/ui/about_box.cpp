/*
 * Builds the about box, which doubles as the splash screen, and the two small modal boxes opened
 * from it. The constructor makes the same widgets for both forms, then ShowPicture loads the
 * picture and fixes the window's size around it. ChoosePicture stores a new choice and runs
 * ShowPicture again, so picture and size change together. The show and hide events keep
 * ShownAboutBox up to date, which lets RepaintShownAboutBox work without being handed the box.
 */
#include "shell/ui/about_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "collection/registry_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/help_seam.h"
#include "foundation/program_build.h"
#include "foundation/shell_open.h"
#include "foundation/window_placement.h"
#include "platform/paths.h"
#include "shell/about_picture.h"

namespace kv {

namespace {

constexpr const char* MakerName = "Kelvandor Software";

// The about box while it is shown.
TAboutBox* ShownAboutBox = nullptr;

// The built-in picture: the title on teal.
QPixmap BuiltInPicture() {
  QPixmap p(360, 200);
  p.fill(QColor(0, 128, 128));
  return p;
}

}  // namespace

TAboutBox::TAboutBox(bool splash, QWidget* owner) : QDialog(owner), splash_(splash) {
  setObjectName("AboutBox");
  setWindowTitle(QString("Kelvandor 2004 ") + ProgramEdition);
  setWindowFlags(splash ? Qt::SplashScreen | Qt::FramelessWindowHint : Qt::Dialog | Qt::WindowSystemMenuHint);
  setPalette(QPalette(QColor(0, 128, 128)));
  setAutoFillBackground(true);
  // 180 of 255 is an opacity of about 0.71.
  if (splash) setWindowOpacity(180 / 255.0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel("Kelvandor 2004", this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel("Kelvandor 2004", this);
  Label2->setObjectName("Label2");
  AboutPic = new QLabel(this);
  AboutPic->setObjectName("AboutPic");
  AboutPic->setAlignment(Qt::AlignCenter);
  layout->addWidget(Label1);
  layout->addWidget(AboutPic);
  layout->addWidget(Label2);
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName("BottomPanel");
  auto* bottom = new QGridLayout(BottomPanel);
  Version = new QLabel(QString("Build: ") + ProgramBuild, BottomPanel);
  Version->setObjectName("Version");
  Date = new QLabel(QString("Date: ") + ProgramBuildDate, BottomPanel);
  Date->setObjectName("Date");
  ChangePictureLabel = new QPushButton("Choose picture", BottomPanel);
  ChangePictureLabel->setObjectName("ChangePictureLabel");
  ChangePictureLabel->setFlat(true);
  Reseller = new QPushButton(MakerName, BottomPanel);
  Reseller->setObjectName("Reseller");
  Reseller->setFlat(true);
  ContributionsButton = new QPushButton("Contributions", BottomPanel);
  ContributionsButton->setObjectName("ContributionsButton");
  SpeedButton1 = new QToolButton(BottomPanel);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("...");
  SpeedButton1->setToolTip("Choose picture");
  SpeedButton1->setAutoRaise(true);
  // The build on one line, what the box leads to on the next.
  bottom->addWidget(Version, 0, 0);
  bottom->addWidget(Date, 0, 1, 1, 2);
  bottom->addWidget(ChangePictureLabel, 1, 0);
  bottom->addWidget(Reseller, 1, 1);
  bottom->addWidget(ContributionsButton, 1, 2);
  bottom->addWidget(SpeedButton1, 1, 3);
  layout->addWidget(BottomPanel);
  // The panel is built for the splash too and only hidden there, so the public widget pointers are
  // valid in both forms.
  BottomPanel->setVisible(!splash);
  if (!splash) {
    QFont underlined = Reseller->font();
    underlined.setUnderline(true);
    Reseller->setFont(underlined);
    Reseller->setCursor(Qt::PointingHandCursor);
  }
  // The picture is chosen from the label, the button or anywhere else on the
  // bottom panel.
  connect(ChangePictureLabel, &QPushButton::clicked, this, &TAboutBox::ChoosePicture);
  connect(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::ChoosePicture);
  BottomPanel->installEventFilter(this);
  connect(Reseller, &QPushButton::clicked, this, [this] { ShowAddressDialog(this); });
  connect(ContributionsButton, &QPushButton::clicked, this, [this] { ShowContributions(this); });
  // Comes last because it measures the title labels and the filled bottom panel.
  ShowPicture();
}

// Needed beside hideEvent: when the base destructor hides a box still shown, the override here no
// longer runs, and ShownAboutBox would be left pointing at a destroyed box.
TAboutBox::~TAboutBox() {
  if (ShownAboutBox == this) ShownAboutBox = nullptr;
}

void TAboutBox::showEvent(QShowEvent* event) {
  ShownAboutBox = this;
  QDialog::showEvent(event);
}

void TAboutBox::hideEvent(QHideEvent* event) {
  // The comparison keeps a box hidden late from clearing the pointer of another box shown after
  // it.
  if (ShownAboutBox == this) ShownAboutBox = nullptr;
  QDialog::hideEvent(event);
}

void RepaintShownAboutBox() {
  // repaint() paints before it returns, while update() would wait for the event loop.
  if (ShownAboutBox) ShownAboutBox->repaint();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  // A left release is consumed here by returning true; other buttons and events go on to QDialog
  // unchanged.
  if (watched == BottomPanel && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ChoosePicture();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Falls back to the built-in picture when no file is named or the file does not load, as both
// leave the pixmap null. The size follows the pixmap really shown: the built-in one hands 360 by
// 200 to AboutBoxGeometry, with a panel height of 0 for the splash.
void TAboutBox::ShowPicture() {
  const std::string file = UserAboutPicture(ProgramFolder().string());
  QPixmap picture;
  if (!file.empty()) picture.load(QString::fromStdString(file));
  const bool own = !picture.isNull();
  // The built-in picture carries the title.
  Label1->setVisible(own);
  Label2->setVisible(own);
  AboutPic->setPixmap(own ? picture : BuiltInPicture());
  const QSize size = AboutPic->pixmap().size();
  const int panel = splash_ ? 0 : BottomPanel->sizeHint().height();
  const TAboutGeometry g = AboutBoxGeometry(size.width(), size.height(), !splash_, panel, FrameWidth);
  // AboutBoxGeometry is not told of the title labels, so their heights are added to its result;
  // hidden labels add 0.
  const int titles = own ? Label1->sizeHint().height() + Label2->sizeHint().height() : 0;
  setFixedSize(g.Width, g.Height + titles);
}

void TAboutBox::ChoosePicture() {
  const std::string chosen = BrowseForRegistryFile("", rkImage, true);
  // A chosen file skips the question. An empty result goes on only after Yes, and then the empty
  // name itself is passed to StoreAboutPicture.
  if (chosen.empty() && AskYesNoCancel("Restore the default picture?") != mrYes) return;
  const bool stored = StoreAboutPicture(ProgramFolder().string(), chosen);
  ShowPicture();
  // Only a stored return to the default closes the box; after a new picture it stays open to show
  // it.
  if (stored && chosen.empty()) close();
}

void ShowAboutBox(QWidget* owner) {
  // The box can live on the stack because exec() returns only once it is closed; its child widgets
  // are freed with it.
  TAboutBox box(false, owner);
  box.setModal(true);
  box.exec();
}

void ShowAddressDialog(QWidget* owner) {
  QDialog box(owner);
  box.setObjectName("AddressDlg");
  box.setWindowTitle("Company");
  auto* layout = new QVBoxLayout(&box);
  auto* company = new QPlainTextEdit(&box);
  company->setObjectName("Company");
  company->setReadOnly(true);
  company->setPlainText(QString(MakerName));
  layout->addWidget(company);
  box.setModal(true);
  box.exec();
}

void ShowContributions(QWidget* owner) {
  QDialog box(owner);
  box.setObjectName("Contributions");
  box.setWindowTitle("Contributions");
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(new QLabel("Kelvandor 2004", &box));
  auto* credits = new QPlainTextEdit(&box);
  credits->setReadOnly(true);
  credits->setPlainText("Thanks to everyone who reported faults, wrote tests and translated the interface.");
  layout->addWidget(credits);
  // The contributors' page is one of the program's own help pages.
  auto* page = new QPushButton("Contributors", &box);
  page->setObjectName("Label2");
  page->setFlat(true);
  // HelpPagesSeam is read at the click, not when the box is built. The handler leaves the box
  // open.
  QObject::connect(page, &QPushButton::clicked, &box, [] { HelpPagesSeam->ShowTopic("contributors"); });
  auto* cancel = new QPushButton("Cancel", &box);
  QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
  layout->addWidget(page);
  layout->addWidget(cancel);
  box.setModal(true);
  box.exec();
}

}  // namespace kv
