// The element window's navigation bar, the Next button's menu and the
// element menu's "Go to" group: thin over the engine's navigation.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <map>
#include <string>

#include "element_window/el_wind_services.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/element_window_services.h"

namespace kv {

namespace {

// Builds the toolbar at the top of the window and keeps it in step with the engine and the access
// layout. BuildNavigationBar has to come first, then AddNavigationButton for the table's rows,
// then FinishNavigationBar, which needs the Next button in place. Later calls find buttons by
// object name, so the row names tie the table to this code. User choices go out to engine_ or
// ElementWindowSeam, and hints and layout come back through the Set and Apply methods.
QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& text, const char* hint) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(QString::fromUtf8(hint));
  button->setAutoRaise(true);
  // The bar shows and hides its widgets through their actions.
  bar->addWidget(button)->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// A button and its toolbar action share one object name, and the type given to findChild picks the
// button. The result is null when no button has the name.
QToolButton* TElWindForm::NavigationButton(const char* name) const {
  return navigation_->findChild<QToolButton*>(QString::fromLatin1(name));
}

void TElWindForm::BuildNavigationBar() {
  navigation_ = new QToolBar(QStringLiteral("Navigation"), this);
  navigation_->setObjectName(QStringLiteral("NavigationBar"));
  navigation_->setMovable(false);
  addToolBar(Qt::TopToolBarArea, navigation_);
}

QToolButton* TElWindForm::AddNavigationButton(const TElementCommandRow& row) {
  static const std::map<std::string, QStyle::StandardPixmap> icons = {
      {"HomeB", QStyle::SP_MediaSkipBackward}, {"PElementB", QStyle::SP_MediaSeekBackward},
      {"ParentB", QStyle::SP_ArrowUp},         {"NElementB", QStyle::SP_MediaSeekForward},
      {"EndB", QStyle::SP_MediaSkipForward}};
  if (row.Flags & cfSeparatorBefore) navigation_->addSeparator();
  QToolButton* button = AddToolButton(navigation_, row.Name, QString::fromUtf8(row.Caption), row.Hint);
  // A row whose name is not in the map gets no icon and shows its caption.
  if (const auto icon = icons.find(row.Name); icon != icons.end()) button->setIcon(style()->standardIcon(icon->second));
  return button;
}

void TElWindForm::FinishNavigationBar() {
  QToolButton* next = NavigationButton("NextButton");
  nextPopup_ = new QMenu(next);
  nextPopup_->setObjectName(QStringLiteral("NextPopupMenu"));
  auto* modes = new QActionGroup(nextPopup_);
  const std::pair<const char*, const char*> items[4] = {
      {"Next &topic", "Go to the next topic in the knowledge tree"},
      {"Next &element", "Go to the next element in the knowledge tree"},
      {"Next element &number", "Go to the element with the next element number"},
      {"Next &pending element", "Go to the next pending element"}};
  for (uint8_t mode = 0; mode < 4; ++mode) {
    QAction* item = nextPopup_->addAction(QString::fromUtf8(items[mode].first));
    item->setStatusTip(QString::fromUtf8(items[mode].second));
    item->setCheckable(true);
    modes->addAction(item);
    // The mode is captured by value, so each item keeps its own number. That number is the item's
    // position in the array: the third item, "Next element &number", chooses mode 2, so reordering
    // the items changes what they do.
    connect(item, &QAction::triggered, this, [this, mode] { engine_->ChooseNextMode(mode); });
    nextModes_[mode] = item;
  }
  connect(nextPopup_, &QMenu::aboutToShow, this, [this] {
    // The marks are taken from the engine each time the menu opens, so a mode changed elsewhere
    // shows correctly. setChecked does not emit triggered, so this does not choose a mode again.
    for (uint8_t mode = 0; mode < 4; ++mode) nextModes_[mode]->setChecked(mode == engine_->NextMode);
  });
  QToolButton* synch =
      AddToolButton(navigation_, "SynchButton", "Synch", "Synchronize Contents window with the displayed element");
  synch->setCheckable(true);
  // The initial state is set before the signal is connected, so reading it from the seam does not
  // write it straight back.
  synch->setChecked(ElementWindowSeam->SynchButtonDown());
  connect(synch, &QToolButton::toggled, this, [](bool down) { ElementWindowSeam->SetSynchButtonDown(down); });
  // This runs last, when the Next button, its menu and the mode items all exist. The value passed
  // is the one the engine already holds.
  engine_->SetNextMode(engine_->NextMode);
}

// Back, Forward and History follow the history through the command table.
void TElWindForm::ApplyHistoryButtons(const THistoryButtons&) { RefreshCommands(); }

void TElWindForm::SetNextHint(const std::string& hint) {
  // A hint may arrive before the bar is built; it is then dropped.
  if (!navigation_) return;
  const QString text = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
  NavigationButton("NextButton")->setToolTip(text);
  if (QAction* item = CommandAction(TElementCommand::Next)) item->setStatusTip(text);
}

void TElWindForm::ApplyNavigationLayout(const TAccessLayout& layout) {
  if (!navigation_) return;
  // Home, End and the link button follow the command table.
  navigation_->findChild<QAction*>(QStringLiteral("SynchButton"))->setVisible(layout.NavigationExtrasVisible);
  // Above the middle level the Next button drops its menu down; below it is
  // a plain button.
  QToolButton* next = NavigationButton("NextButton");
  // setMenu does not take ownership, so passing null only detaches the menu. nextPopup_ remains a
  // child of the button and can be attached again when the layout changes.
  next->setMenu(layout.DropDownButtons ? nextPopup_ : nullptr);
  // With MenuButtonPopup only the arrow part opens the menu, and a click on the button itself
  // still acts as a plain click.
  next->setPopupMode(layout.DropDownButtons ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
  QToolButton* search = NavigationButton("SearchButton");
  search->setMenu(layout.DropDownButtons ? Menu(TCommandGroup::SearchPopup) : nullptr);
  search->setPopupMode(layout.DropDownButtons ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

void TElWindForm::SetNavigationShown(bool shown) {
  // The frame already matches when the frameless flag equals !shown: for shown = true and a framed
  // window both sides are false, and the method returns without touching the window.
  navigation_->setVisible(shown);
  // Without the navigation the window has no caption bar either.
  if (bool(windowFlags() & Qt::FramelessWindowHint) == !shown) return;
  // Changing a window flag makes Qt hide the window, so its visibility is read beforehand and
  // restored afterwards. A window that was hidden stays hidden.
  const bool visible = isVisible();
  setWindowFlag(Qt::FramelessWindowHint, !shown);
  if (visible) show();
}

// isHidden reads the bar's own state, so a bar does not count as hidden merely because its window
// is not on screen.
bool TElWindForm::NavigationShown() const { return navigation_ && !navigation_->isHidden(); }

// A part that is not shown keeps the default from TWindowParts. The menu, navigation and bottom
// heights are size hints, not current heights, so they do not depend on the window having been
// laid out.
TWindowParts TElWindForm::WindowParts() {
  TWindowParts parts;
  if (!(windowFlags() & Qt::FramelessWindowHint)) parts.Caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  if (QWidget* menu = menuWidget(); menu && !menu->isHidden()) parts.Menu = menu->sizeHint().height();
  if (NavigationShown()) parts.Navigation = navigation_->sizeHint().height();
  if (!bottom_->isHidden()) parts.Bottom = bottom_->sizeHint().height();
  return parts;
}

}  // namespace kv
