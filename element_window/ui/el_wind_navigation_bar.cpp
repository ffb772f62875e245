// The element window's navigation bar, the Next button's menu and the
// element menu's "Go to" group: thin over the engine's navigation.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "element_window/el_wind_services.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/element_window_services.h"

namespace kv {

namespace {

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

QToolButton* TElWindForm::NavigationButton(const char* name) const {
  return navigation_->findChild<QToolButton*>(QString::fromLatin1(name));
}

void TElWindForm::BuildNavigationBar() {
  using B = TNavigationButton;
  navigation_ = new QToolBar(QStringLiteral("Navigation"), this);
  navigation_->setObjectName(QStringLiteral("NavigationBar"));
  navigation_->setMovable(false);
  addToolBar(Qt::TopToolBarArea, navigation_);
  auto on = [this](QToolButton* button, std::function<void()> run) {
    connect(button, &QToolButton::clicked, this, std::move(run));
  };

  on(AddToolButton(navigation_, "ContentsButton", "Contents", "View or modify the knowledge tree (Alt+C)"),
     [this] { engine_->ShowContents(true); });
  on(AddToolButton(navigation_, "BackButton", "<", "Go to the previously visited element (Alt+Left)"),
     [this] { engine_->GoBack(); });
  on(AddToolButton(navigation_, "ForwardButton", ">", "Backtrack the steps of revisited elements (Alt+Right)"),
     [this] { engine_->GoForward(); });
  on(AddToolButton(navigation_, "HistoryButton", "History", "Show the list of most recently visited elements"),
     [this] { engine_->BrowseHistory(); });

  QToolButton* next = AddToolButton(navigation_, "NextButton", "Next", "");
  on(next, [this] { engine_->NavigationButtonClick(B::Next); });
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
    connect(item, &QAction::triggered, this, [this, mode] { engine_->ChooseNextMode(mode); });
    nextModes_[mode] = item;
  }
  connect(nextPopup_, &QMenu::aboutToShow, this, [this] {
    for (uint8_t mode = 0; mode < 4; ++mode) nextModes_[mode]->setChecked(mode == engine_->NextMode);
  });

  const struct {
    const char* Name;
    QStyle::StandardPixmap Icon;
    const char* Hint;
    B Button;
  } moves[] = {
      {"HomeB", QStyle::SP_MediaSkipBackward, "Go to the first element (Ctrl+Home)", B::First},
      {"PElementB", QStyle::SP_MediaSeekBackward, "Go to the previous element (Alt+PgUp)", B::PreviousElement},
      {"ParentB", QStyle::SP_ArrowUp, "Go to the parent (Ctrl+Up)", B::Parent},
      {"NElementB", QStyle::SP_MediaSeekForward, "Go to the next element (Alt+PgDn)", B::NextElement},
      {"EndB", QStyle::SP_MediaSkipForward, "Go to the last element (Ctrl+End)", B::Last},
  };
  navigation_->addSeparator();
  for (const auto& m : moves) {
    QToolButton* button = AddToolButton(navigation_, m.Name, {}, m.Hint);
    button->setIcon(style()->standardIcon(m.Icon));
    on(button, [this, b = m.Button] { engine_->NavigationButtonClick(b); });
  }
  navigation_->addSeparator();
  on(AddToolButton(navigation_, "HyperlinkBtn", "Link", "Go to the element this one links to"),
     [this] { engine_->FollowElementHyperlink(); });
  QToolButton* synch =
      AddToolButton(navigation_, "SynchButton", "Synch", "Synchronize Contents window with the displayed element");
  synch->setCheckable(true);
  synch->setChecked(ElementWindowSeam->SynchButtonDown());
  connect(synch, &QToolButton::toggled, this, [](bool down) { ElementWindowSeam->SetSynchButtonDown(down); });
  engine_->SetNextMode(engine_->NextMode);
}

void TElWindForm::BuildGoToMenu(QMenu* goTo) {
  using B = TNavigationButton;
  const auto alt = Qt::ALT, ctrl = Qt::CTRL;
  // PgDn and PgUp reach the window's key handler; the menu only names them.
  nextItem_ = AddAction(goTo, "Next\tPgDn", {}, "Move to the next element as defined on a pop-up menu (right click the button)",
                        [this] { engine_->NextCommand(true); });
  AddAction(goTo, "Previous \tPgUp", {}, "Opposite to Next (right-click the Next button to change the mode)",
            [this] { engine_->NextCommand(false); });
  auto move = [this](B button) { return [this, button] { engine_->NavigationButtonClick(button); }; };
  AddAction(goTo, "Next element", alt | Qt::Key_PageDown, "Go to the next element in the knowledge hierarchy",
            move(B::NextElement));
  AddAction(goTo, "Previous element", alt | Qt::Key_PageUp, "Go to the previous element in the knowledge hierarchy",
            move(B::PreviousElement));
  AddAction(goTo, "First element", alt | Qt::Key_Home, "Go to the master node of the collection", move(B::First));
  AddAction(goTo, "Last element", alt | Qt::Key_End, "Go to the last element", move(B::Last));
  AddAction(goTo, "Parent element", ctrl | Qt::Key_Up, "Go to the parent of the currently displayed element",
            move(B::Parent));
  AddAction(goTo, "Back", alt | Qt::Key_Left, "Return to the recently visited element", [this] { engine_->GoBack(); });
  AddAction(goTo, "Forward", alt | Qt::Key_Right,
            "Move forwards on the history list (i.e. list of recently visited elements)",
            [this] { engine_->GoForward(); });
  AddAction(goTo, "&Ancestor", alt | Qt::Key_P, "Open the pathlist to select an ancestor of the current element",
            [this] { engine_->ShowAncestors(); });
  nextItem_->setStatusTip(NavigationButton("NextButton")->toolTip());
}

void TElWindForm::ApplyHistoryButtons(const THistoryButtons& b) {
  if (!navigation_) return;
  NavigationButton("BackButton")->setEnabled(b.Back);
  NavigationButton("ForwardButton")->setEnabled(b.Forward);
  NavigationButton("HistoryButton")->setEnabled(b.History);
}

void TElWindForm::SetNextHint(const std::string& hint) {
  if (!navigation_) return;
  const QString text = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
  NavigationButton("NextButton")->setToolTip(text);
  if (nextItem_) nextItem_->setStatusTip(text);
}

void TElWindForm::ApplyNavigationLayout(const TAccessLayout& layout) {
  if (!navigation_) return;
  for (const char* name : {"HomeB", "EndB", "SynchButton", "HyperlinkBtn"})
    navigation_->findChild<QAction*>(QString::fromLatin1(name))->setVisible(layout.NavigationExtrasVisible);
  // Above the middle level the Next button drops its menu down; below it is
  // a plain button.
  QToolButton* next = NavigationButton("NextButton");
  next->setMenu(layout.DropDownButtons ? nextPopup_ : nullptr);
  next->setPopupMode(layout.DropDownButtons ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
  engine_->UpdateHistoryButtons();
}

}  // namespace kv
