/*
 * Makes the controls that show the text components of an element and links each of them to the
 * engine, TElWind. Content flows from the engine into the control, either by direct calls such as
 * ShowText or through the document that TextDocument() returns; keys, clicks and focus flow back
 * through callbacks and handlers that name the component. Viewers with a document attach a view to
 * it, and on destruction they detach that view first, then delete the control, and lose the
 * document last.
 */
#include "element_window/ui/text_viewers.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <functional>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/rich_edit.h"
#include "element_window/ui/text_document_view.h"
#include "element_window/web.h"
#include "element_window/web_keys.h"
#include "foundation/bounded_html.h"
#include "foundation/conversions.h"
#include "foundation/message_bus.h"
#include "foundation/shell_services.h"
#include "gui/qt_fonts.h"

namespace kv {

// The colour holds red in its lowest byte: 0x4080FF gives red 255, green 128 and blue 64. Both
// palette roles are set because a label draws with WindowText and a text edit with Text.
void ApplyWidgetFont(QWidget* widget, const TFont& font) {
  widget->setFont(ToQFont(font));
  QPalette p = widget->palette();
  const TColor rgb = ColorToRGB(font.Color);
  const QColor color(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::Text, color);
  widget->setPalette(p);
}

namespace {

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

// Ctrl and Alt leave the key to the control. Shift does not, and the key arrives at the window
// without it. The event is posted, so the window handles it after the control's own key handler
// has returned; Qt deletes it then.
bool PassEnterOnSelection(QWidget* control, const QKeyEvent* key, bool hasSelection) {
  if (!IsEnter(key) || !hasSelection || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  QCoreApplication::postEvent(control->window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  return true;
}

namespace {


Qt::Alignment QtAlignment(TAlignment alignment) {
  switch (alignment) {
    case taCenter: return Qt::AlignHCenter;
    case taRightJustify: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

// ---------------------------------------------------------------- plain texts

class TLabelViewer final : public TComponentViewer {
 public:
  TLabelViewer(TElWind& w, QWidget* area) : TComponentViewer(w, new QLabel(area)) {
    label()->setWordWrap(true);
    label()->setTextFormat(Qt::PlainText);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  void Load() override {}
  bool Reusable() const override { return true; }
  // A label lays its text out whole at every change of its size: it shows
  // a long text's beginning (the text is edited in the frame's memo).
  void ShowText(const std::string& utf8) override {
    label()->setText(BoundedPlainText(QString::fromStdString(utf8), MaxLabelText));
  }
  void SetTextFont(const TFont& font) override { ApplyWidgetFont(label(), font); }
  // Only the horizontal part comes from the component; the text stays at the top, as the
  // constructor set it.
  void SetTextAlignment(TAlignment alignment) override { label()->setAlignment(QtAlignment(alignment) | Qt::AlignTop); }
  // Counts what the label holds after ShowText has bounded it, which for a long text is less than
  // the component's full text.
  int TextLength() const override { return static_cast<int>(label()->text().size()); }

 protected:
  bool EditedInMemo() const override { return true; }

 private:
  QLabel* label() const { return static_cast<QLabel*>(Control()); }
};

// ---------------------------------------------------------------- spell pads

// The learner's memo: Enter checks the typed answer.
class TPadEdit final : public QPlainTextEdit {
 public:
  TPadEdit(QWidget* parent, std::function<void(bool)> enter) : QPlainTextEdit(parent), enter_(std::move(enter)) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // The callback runs before the memo gets the key, so the answer it finds does not yet have the
    // line break of this Enter.
    if (IsEnter(e) && e->modifiers() == Qt::NoModifier) enter_(true);
    QPlainTextEdit::keyPressEvent(e);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    QPlainTextEdit::keyReleaseEvent(e);
    // A held key sends repeated releases; they are skipped, so the engine hears of one release,
    // when the key really goes up.
    if (IsEnter(e) && e->modifiers() == Qt::NoModifier && !e->isAutoRepeat()) enter_(false);
  }

 private:
  std::function<void(bool)> enter_;
};

class TSpellViewer final : public TComponentViewer {
 public:
  // The lambda uses members that are not built yet at this point, which works because it runs at a
  // key press, after construction. The pad works on the memo's own document, so the memo must
  // exist before it.
  TSpellViewer(TElWind& w, QWidget* area)
      : TComponentViewer(w, new TPadEdit(area,
                                         [this](bool pressed) {
                                           if (pressed) w_.SpellPadEnter(component_);
                                           else w_.SpellPadEnterReleased(component_);
                                         })),
        pad_(edit()->document()),
        view_(edit()) {
    pad_.AttachView(&view_);
  }
  ~TSpellViewer() override {
    pad_.AttachView(nullptr);
    // The control's callback holds this viewer, so the control must not outlive it.
    delete Control();
  }
  void Load() override {}
  TTextDocument* TextDocument() override { return &pad_; }
  void SetTextFont(const TFont& font) override { ApplyWidgetFont(edit(), font); }
  bool TakeFocus() override {
    edit()->setFocus();
    return true;
  }
  int TextLength() const override { return pad_.CharacterCount(); }

 protected:
  bool EditedInMemo() const override { return true; }

 private:
  QPlainTextEdit* edit() const { return static_cast<QPlainTextEdit*>(Control()); }
  TPlainTextDocument pad_;
  TEditDocumentView<QPlainTextEdit> view_;
};

// ---------------------------------------------------------------- RTF texts

class TRichTextEdit final : public QTextEdit {
 public:
  TRichTextEdit(QWidget* parent, std::function<void()> entered) : QTextEdit(parent), entered_(std::move(entered)) {}

 protected:
  // The base class takes the focus first, so the engine is told of an edit that already has it.
  void focusInEvent(QFocusEvent* e) override {
    QTextEdit::focusInEvent(e);
    entered_();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!PassEnterOnSelection(this, e, textCursor().hasSelection())) QTextEdit::keyPressEvent(e);
  }

 private:
  std::function<void()> entered_;
};

// The control of a rich document: a text edit over the document, which it
// shows and whose selection it keeps.
template <class Document>
class TDocumentViewer : public TComponentViewer {
 public:
  TDocumentViewer(TElWind& w, QTextEdit* edit) : TComponentViewer(w, edit), view_(edit) {
    edit->setDocument(&document_.Document());
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    edit->setFrameShape(QFrame::NoFrame);
  }
  ~TDocumentViewer() override {
    document_.AttachView(nullptr);
    delete Control();  // before the document it shows
  }
  void Load() override {}
  TTextDocument* TextDocument() override { return &document_; }
  bool ClearSelection() override { return document_.CollapseSelection(); }
  int TextLength() const override { return document_.CharacterCount(); }
  bool TakeFocus() override {
    edit()->setFocus();
    return true;
  }

 protected:
  QTextEdit* edit() const { return static_cast<QTextEdit*>(Control()); }
  Document document_;
  TEditDocumentView<QTextEdit> view_;
};

class TRichEditViewer final : public TDocumentViewer<TRichEdit> {
 public:
  TRichEditViewer(TElWind& w, QWidget* area)
      : TDocumentViewer(w, new TRichTextEdit(area, [this] { w_.RichEditEnter(component_); })) {
    edit()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    document_.AttachView(&view_);
    document_.SetReadOnly(true);
  }
};

// ---------------------------------------------------------------- HTML texts

class TWebViewer;

// Offers keys and clicks to its viewer first, and what the viewer does not take goes on to
// QTextEdit. The handlers are defined below TWebViewer because they call its methods.
class TWebEdit final : public QTextEdit {
 public:
  TWebEdit(QWidget* parent, TWebViewer& owner) : QTextEdit(parent), owner_(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  TWebViewer& owner_;
};

class TWebViewer final : public TDocumentViewer<TWeb> {
 public:
  // The edit gets this viewer while the viewer is still being built, and merely keeps the
  // reference until the first event.
  TWebViewer(TElWind& w, QWidget* area) : TDocumentViewer(w, new TWebEdit(area, *this)) {
    web_.SetHost(&w.WebHost());
    // Set before the view is attached, so that a border the document reports from then on reaches
    // ShowBorder.
    view_.OnBorder = [this](int border) { ShowBorder(border); };
    web_.AttachView(&view_);
    edit()->setReadOnly(true);
  }
  bool CanGoBack() const override { return web_.CanGoBack(); }
  void GoBack() override { web_.GoBack(); }
  void ShowOwnMenu() override { BrowserMenu(QCursor::pos()); }

  // The browser's menu, unless the element window shows its component menu
  // for the page (full access, OwnMenu): a right click has opened that one.
  void ContextMenu(QContextMenuEvent* e) {
    if (CollectionAccess == amFullAccess && web_.OwnMenu) {
      // The mouse case needs nothing more here, but the menu key brings no right click, so the
      // component is made current and its menu opened from here.
      if (e->reason() != QContextMenuEvent::Mouse) {
        w_.SetCurrentComponent(component_);
        w_.View().Popup(IElementView::TPopup::ComponentMenu);
      }
      e->accept();
      return;
    }
    BrowserMenu(e->globalPos());
  }

  // True when the click was taken here.
  bool MousePress(QMouseEvent* e) {
    // The order of the tests decides what a click means. A link is followed first, even on a
    // read-only page, unless the page is being edited, when a click has to place the cursor in the
    // link's text. Next, pages that can't be edited leave the click to the control. What remains
    // may start editing.
    const bool left = e->button() == Qt::LeftButton;
    if (left && !web_.Editing) {
      const QString link = edit()->anchorAt(e->position().toPoint());
      if (!link.isEmpty()) {
        web_.FollowLink(link.toStdString(), e->modifiers() & Qt::ShiftModifier);
        return true;
      }
    }
    if (web_.NavigatedAway || web_.ReadOnly()) return false;
    if (web_.Editing) {
      w_.SetCurrentComponent(component_);
      return false;
    }
    // Ctrl with the click keeps the page from going into editing. The method still returns false
    // after EditComponent, so the same click also reaches the control and places the cursor.
    if (left && !(e->modifiers() & Qt::ControlModifier) && CollectionAccess == amFullAccess && w_.Db().Settings.EditOnClick) {
      w_.SetCurrentComponent(component_);
      w_.EditComponent(component_);
    }
    return false;
  }

  // True when the key was taken here.
  bool KeyPress(QKeyEvent* e) {
    // Gathers the key and the state of the page for DecideWebKey, which alone chooses the action;
    // this method just carries it out. A new shortcut therefore needs its rule there and, unless
    // taking the key is enough, a case here.
    TWebKey key;
    key.Key = VirtualKey(e->key());
    key.Ctrl = e->modifiers() & Qt::ControlModifier;
    key.Shift = e->modifiers() & Qt::ShiftModifier;
    key.Alt = e->modifiers() & Qt::AltModifier;
    key.Editing = web_.Editing;
    key.TrimShortcuts = ShellSeam->TrimShortcuts();
    key.SelectionLength = web_.SelLength();
    using A = TWebKeyAction;
    const int k = component_;
    switch (DecideWebKey(key)) {
      // The control handles these itself; returning true would swallow typed characters.
      case A::Type:
      case A::Ignore:
      case A::ToWindow: return false;
      case A::LeaveEditing: w_.SetComponentState(k, emPresentation); return true;
      case A::DeleteComponent: w_.DeleteComponent(k, true); return true;
      // Commands about the whole element go out as messages with the element's number, rather than
      // as calls made from inside this control's key handler.
      case A::ParentElement: PostUserMessage(TWindowId::ElementWindow, UM_ParentElement, 0, w_.ElementNo); return true;
      case A::Back: PostUserMessage(TWindowId::ElementWindow, UM_Back, 0, w_.ElementNo); return true;
      case A::Forward: PostUserMessage(TWindowId::ElementWindow, UM_Forward, 0, w_.ElementNo); return true;
      case A::SearchText:
        w_.TextSearchActive = true;
        w_.MISearchTextClick();
        return true;
      case A::FindText: w_.TextSearchActive = true; return true;
      case A::ClassicLayout:
      case A::DefaultLayout:
      case A::SaveLayoutAs: w_.SetMode(emPresentation); return true;
      case A::Filter: PostUserMessage(TWindowId::ElementWindow, UM_Filter, 0, w_.ElementNo); return true;
      case A::ViewSource: w_.MIViewSourceClick(); return true;
      case A::ExecuteRepetition:
        PostUserMessage(TWindowId::ElementWindow, UM_ExecuteRepetition, 0, w_.ElementNo);
        return true;
      case A::FontUp: w_.SetFontSize(1); return true;
      case A::FontDown: w_.SetFontSize(-1); return true;
      default: return true;  // shortcuts of the main window and of learning
    }
  }

 private:
  // Translates Qt's key codes into the ones DecideWebKey compares. Letters need no table, since Qt
  // numbers A to Z by their capital ASCII codes, as the virtual keys do: F is 70 in both, with or
  // without Shift. Keys not listed, such as the digits, become 0.
  static int VirtualKey(int qtKey) {
    switch (qtKey) {
      case Qt::Key_Return:
      case Qt::Key_Enter: return vkReturn;
      case Qt::Key_Backspace: return vkBack;
      case Qt::Key_Shift: return vkShift;
      case Qt::Key_Control: return vkControl;
      case Qt::Key_Escape: return vkEscape;
      case Qt::Key_Left: return vkLeft;
      case Qt::Key_Up: return vkUp;
      case Qt::Key_Right: return vkRight;
      case Qt::Key_Down: return vkDown;
      case Qt::Key_Insert: return vkInsert;
      case Qt::Key_Delete: return vkDelete;
      case Qt::Key_F3: return vkF3;
      case Qt::Key_F5: return vkF5;
      case Qt::Key_F6: return vkF6;
      case Qt::Key_BracketRight: return vkCloseBracket;
      case Qt::Key_BracketLeft: return vkOpenBracket;
      default: return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z ? qtKey : 0;
    }
  }
  // The page's own menu at the point: the control's standard items and,
  // with full access, "Kelvandor menu", which gives right clicks the
  // component menu again.
  void BrowserMenu(QPoint at) {
    // createStandardContextMenu expects a place in the document, not in the visible part. With the
    // page scrolled down by 300, a click 40 below the top edge is at 340, and the menu fits the
    // link or text found there.
    const QPoint inPage = edit()->viewport()->mapFromGlobal(at) +
                          QPoint(edit()->horizontalScrollBar()->value(), edit()->verticalScrollBar()->value());
    QMenu* menu = edit()->createStandardContextMenu(inPage);
    menu->setObjectName(QStringLiteral("BrowserMenu"));
    // popup returns at once and nothing here keeps the menu, so it has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (CollectionAccess == amFullAccess) {
      menu->addSeparator();
      QAction* own = menu->addAction(QStringLiteral("Kelvandor menu"));
      own->setObjectName(QStringLiteral("MIKelvandorMenu"));
      // With the menu as its context, the connection goes away together with the menu.
      QObject::connect(own, &QAction::triggered, menu, [this] { web_.OwnMenu = true; });
    }
    menu->popup(at);
  }
  // Border 2 gives yellow, for example; 0 and numbers outside 1 to 3 remove the border. The range
  // is tested before the array is read, so any number may be passed.
  void ShowBorder(int border) {
    static const char* const colors[] = {nullptr, "silver", "yellow", "blue"};
    const char* color = border > 0 && border <= 3 ? colors[border] : nullptr;
    edit()->setStyleSheet(color ? QStringLiteral("QTextEdit { border: 1px solid %1; }").arg(QLatin1String(color))
                                : QStringLiteral("QTextEdit { border: none; }"));
  }
  TWeb& web_ = document_;
};

void TWebEdit::mousePressEvent(QMouseEvent* e) {
  if (!owner_.MousePress(e)) QTextEdit::mousePressEvent(e);
}

void TWebEdit::keyPressEvent(QKeyEvent* e) {
  if (!owner_.KeyPress(e)) QTextEdit::keyPressEvent(e);
}

void TWebEdit::contextMenuEvent(QContextMenuEvent* e) { owner_.ContextMenu(e); }

}  // namespace

// Each call makes a new viewer, which the caller owns, with its control as a child of area.
std::unique_ptr<TComponentViewer> CreateTextViewer(TElWind& window, QWidget* area, uint8_t type) {
  switch (type) {
    case ctText: return std::make_unique<TLabelViewer>(window, area);
    case ctSpell: return std::make_unique<TSpellViewer>(window, area);
    case ctRTF: return std::make_unique<TRichEditViewer>(window, area);
    case ctHTML: return std::make_unique<TWebViewer>(window, area);
    default: return nullptr;
  }
}

}  // namespace kv
