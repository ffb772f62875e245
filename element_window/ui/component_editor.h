#pragma once
// The frame of a component in editing or dragging state (TComponentEditor):
// a borderless child of the component area that sits over the component, is
// sized with its border and, in dragging state, moved by dragging its inside.
// Text, spell-pad and sound components are edited in a memo inside it; the
// display controls of the other kinds move into it.
#include <QFrame>
#include <QPointer>
#include <memory>

#include "element_window/component_objects.h"
#include "element_window/text_document.h"
#include "element_window/ui/text_document_view.h"

class QPlainTextEdit;

namespace kv {

class TElWind;

class TComponentEditor final : public QFrame, public IComponentFrame {
 public:
  // Width of the sizing border around the component.
  static constexpr int Border = 4;

  TComponentEditor(TElWind& window, QWidget* area, uint8_t type);

  uint8_t ComponentType() const { return type_; }
  int CompNo() const { return compNo_; }
  uint8_t State() const { return state_; }
  QPlainTextEdit* Memo() const { return memo_; }
  // A display control that moves into the frame and back.
  void Adopt(QWidget* control);
  void Release(QWidget* control);

  void SetTag(int component) override;
  void ApplyState(uint8_t state) override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  bool IsVisible() const override { return isVisible(); }
  void SetBounds(const TRect& bounds) override;
  TRect Bounds() const override;
  void BringToFront() override { raise(); }
  void SendToBack() override { lower(); }
  bool TakeFocus() override;
  bool HasText() const override { return memo_ != nullptr; }
  std::string Text() const override;
  void SetText(const std::string& text) override;
  TTextDocument* MemoDocument() override { return memoText_.get(); }
  void SetTextFont(const TFont& font) override;
  void SetTextColor(TColor color) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum TEdge { eLeft = 1, eTop = 2, eRight = 4, eBottom = 8 };
  int EdgesAt(const QPoint& at) const;
  void FitContent();
  void SetFrameColor(uint8_t state);

  TElWind& w_;
  uint8_t type_;
  int compNo_ = 0;
  uint8_t state_ = 255;
  QPlainTextEdit* memo_ = nullptr;
  std::unique_ptr<TEditDocumentView<QPlainTextEdit>> memoView_;
  std::unique_ptr<TPlainTextDocument> memoText_;  // the memo's document
  QPointer<QWidget> object_;
  // The drag under way: the edges being moved (0: the whole frame).
  bool dragging_ = false;
  int edges_ = 0;
  QPoint pressedAt_;
  QRect startGeometry_;
};

}  // namespace kv
