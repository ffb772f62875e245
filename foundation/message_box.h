#pragma once
// The message-box seam. Engine code never shows a widget: it asks this seam.
// The program installs the Qt implementation (TMsgDialog and the platform's
// confirmation, plain and input boxes); tests install a scripted box.
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

// Modal results, numbered as the boxes answer them.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
};

// The variants of the program's own message box.
enum class TMsgKind {
  YesNo,                 // "Question", Yes No, default Yes, Esc ignored
  YesNoCancel,           // "Question", Yes No Cancel Copy, default Yes
  YesNoCancelDefaultNo,  // "Question", Yes No Cancel, default No
  Information,           // "Information", OK Copy
  InformationAt,         // "Information", OK, at a fixed screen position
  InformationLink,       // "Information", OK Info, with a link
  Error,                 // "Error!", OK Copy E-Mail Report
  ErrorLink,             // "Error!", OK Copy E-Mail Report Help, with a link
  Fatal,                 // "Fatal Error!!!", Continue (6) / Abort (7)
};

struct TMsgRequest {
  TMsgKind Kind = TMsgKind::Information;
  std::string Caption;
  std::string Text;  // ANSI text as the engine holds it
  std::string Url;   // InfoURL of the link variants
  int Left = -1;     // FixedLeft/FixedTop; -1 = centred
  int Top = -1;
};

// The two choice dialogs: "Select" (check boxes, answered as letters in the
// case of their boxes) and "Choices" (radio buttons, answered as the key of
// the chosen one). Keys and captions come in pairs, checked in the engine.
enum class TChoiceKind { Checks, Choice };

struct TChoiceRequest {
  TChoiceKind Kind = TChoiceKind::Choice;
  std::string Message;
  std::vector<std::string> Keys;  // one letter each for Checks; upper case = checked
  std::vector<std::string> Captions;
};

// Buttons of the platform's standard confirmation box.
enum TConfirmButtons : unsigned {
  cbYes = 1,
  cbNo = 2,
  cbCancel = 4,
  cbAll = 8,
};

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Shows the program's own box modally and returns its Answer (mrCancel when
  // closed by the window's close button; mrNone for boxes that answer nothing).
  virtual TModalResult Show(const TMsgRequest& request) = 0;
  // The platform's standard confirmation box (AskYesNoCancelAll).
  virtual TModalResult Confirm(const std::string& text, unsigned buttons) = 0;
  // The platform's plain message box: the last resort of the error path.
  virtual void PlainMessage(const std::string& text) = 0;
  // The platform's one-line input box; false when cancelled.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                          std::string& value) = 0;
  // Shows a choice dialog at ChoiceX, ChoiceY (centred when both are 0) and
  // returns its answer; "" when cancelled. A box without dialogs cancels.
  virtual std::string SelectChoices(const TChoiceRequest& request) { return {}; }
};

// Without an installed box (a headless run) messages go to standard error and
// questions get their safest answer: No, or Cancel where Cancel is offered.
extern TSeam<IMessageBox> MessageBoxSeam;

// That safest answer to the program's own box: No, Cancel where offered,
// Continue for a fatal error, nothing for a box that asks nothing.
TModalResult SafestAnswer(TMsgKind kind);

}  // namespace kv
