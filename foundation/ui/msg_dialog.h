#pragma once
#include <QAction>
// The program's own message box: question, information, error and fatal
// variants of one form, answering with modal results (message_box.h).
// Keys: Esc closes where the variant allows it; Enter and Space click the
// default button; Left and Right move the default between Yes, No, Cancel
// and OK.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "foundation/message_box.h"

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace kv {

// Button mask bits.
enum TMsgButton : uint16_t {
  mbOk = 1,
  mbCopy = 2,
  mbEMail = 4,
  mbReport = 8,
  mbHelp = 16,
  mbInfo = 32,
  mbYes = 64,
  mbNo = 128,
  mbCancel = 256,
};

class TMsgDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TMsgDialog(QWidget* owner = nullptr);
  ~TMsgDialog() override;

  // Sets caption, text, colours, buttons, default and Esc behaviour of the
  // variant the request names, then ShowButtons.
  void Setup(const TMsgRequest& request);
  // Creates the box (owned by the element window when it exists), shows it
  // modally and returns its Answer.
  static TModalResult Run(const TMsgRequest& request);

  void ShowButtons();
  void SetDefaultButton(QToolButton* button);
  void MailMessage(const std::string& address);

  QFrame* Bevel1;
  QLabel* MsgLabel;
  QWidget* ToolBar1;
  QToolButton *Ok, *Yes, *No, *Copy, *EMailBtn, *Report, *Help, *Info, *Cancel;

  uint16_t ButtonMask = 0;
  bool EscCloses = false;
  QToolButton* DefaultButton = nullptr;
  TModalResult Answer = mrCancel;  // a box closed by its close button answers Cancel
  int FixedLeft = -1;
  int FixedTop = -1;
  QString InfoURL;
  int ButtonsWidth = 0;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FormShow();
  void OpenInfoURL();
  void SetLinkText(const QString& text, const char* clickText);
  void SetColors(const QColor& back, const QColor& text, bool bold);
  QToolButton* AddButton(const char* name, const char* caption, const char* hint);
};

// The box while one is shown.
extern TMsgDialog* MsgDialog;

// The message-box seam on Qt: the program's own box for Show, the standard
// boxes for the rest.
class TQtMessageBox final : public IMessageBox {
 public:
  TModalResult Show(const TMsgRequest& request) override;
  TModalResult Confirm(const std::string& text, unsigned buttons) override;
  void PlainMessage(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  // The Select and Choices dialogs (select_dialogs.h).
  std::string SelectChoices(const TChoiceRequest& request) override;
};

// Where SetWindowZOrder puts a window: the markers of the window manager's
// z-order, or behind another window.
enum class TZOrderMarker { Top, Bottom, Topmost, NotTopmost };
// Moves the window in the z-order without moving, sizing or activating it.
void SetWindowZOrder(QWidget* form, TZOrderMarker insertAfter);
void SetWindowZOrder(QWidget* form, QWidget* insertAfter);
// Stay-on-top on or off, unless TopmostDisabled.
void SetFormTopmost(QWidget* form, bool onTop);
// Enables and shows, or disables and hides, a menu item.
void SetMenuItemAvailable(QAction* item, bool value);
// Centres form over other; "Error centering form" on failure.
void CenterFormOver(QWidget* form, QWidget* other);
// Reads the screen size and the system metrics into their globals.
void ReadSystemMetrics();
// What the error path needs at program start: the metrics read, and no
// window made stay-on-top (TopmostDisabled set; a debugging command turns it
// off).
void StartErrorPath();

}  // namespace kv
