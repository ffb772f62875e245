#pragma once
// The display controls of components, one kind per component type: a
// word-wrapping label for texts, a memo for spell pads, a picture for images,
// a player panel for sounds and videos, painted shapes and lines, a button
// for scripts and programs, a read-only rich-text document for RTF and HTML
// texts, and for OLE objects a placeholder that opens the object's file with
// the desktop's application. Each is a TComponentViewer: the engine's
// component object over one Qt control, which the text, HTML and media kinds
// extend.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "element_window/component_objects.h"

namespace kv {

class TElWind;

// A stored colour as the screen shows it (system colours resolved).
QColor ToQColor(TColor color);

// The component number a control reports in its mouse events; found on the
// control or the nearest parent that carries it, 0 for none.
int ComponentOfWidget(const QWidget* widget);
void SetComponentOfWidget(QWidget* widget, int component);

class TComponentViewer : public IComponentViewer {
 public:
  // The control is made by the subclass with area as its parent, hidden.
  TComponentViewer(TElWind& window, QWidget* control);
  ~TComponentViewer() override;

  QWidget* Control() const { return control_; }
  int Component() const { return component_; }

  void SetTag(int component) override;
  void ReloadMembers() override { Load(); }
  void SetVisible(bool visible) override;
  bool IsVisible() const override { return visible_; }
  void SetBounds(const TRect& bounds) override;
  void BringToFront() override;
  void SendToBack() override;
  void ApplyColor(TColor color) override;
  // Lime or red behind the control.
  void MarkTest(bool correct) override;
  // Controls go into the frame and fill it; texts stay behind it, hidden,
  // while the frame's memo holds their text.
  void MoveToFrame(IComponentFrame* frame, bool inFrame) override;
  bool InFrame() const { return frame_ != nullptr; }

 protected:
  TElWind& w_;
  int component_ = 0;
  // The text member's text of the component (empty without one).
  std::string MemberText() const;
  // The file of the component's main member (empty when it has none).
  std::string MemberFile() const;
  // True for kinds whose frame shows a memo instead of the control.
  virtual bool EditedInMemo() const { return false; }
  void UpdateShown();

 private:
  QPointer<QWidget> control_;
  QPointer<QWidget> area_;
  QPointer<QWidget> frame_;
  TRect bounds_;
  bool visible_ = false;
};

// The component object of a type, with its control in area.
std::unique_ptr<TComponentViewer> CreateComponentViewer(TElWind& window, QWidget* area, uint8_t type);

}  // namespace kv
