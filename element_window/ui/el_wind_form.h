#pragma once
// The element window (form ElWind, caption "Element"): a thin Qt view over
// its engine TElWind. It holds the component area (ScrollBox1 with the paint
// box PaintBox1 in it), the shadow behind the current frame, the spell pad's
// result memo and the bottom notebook with its four pages, makes the
// component objects and frames the engine asks for, and hands the user's
// keys, Alt+clicks and the program's window messages to the engine.
//
// Creating it installs the window in ElementWindowSeam and as the dialogs'
// owner (ElWind) and, when the program's message bus is the Qt one,
// registers it for the element window's messages. The shell creates one at start-up; tests create their own.
#include <QMainWindow>
#include <memory>

#include "element_window/component_objects.h"
#include "element_window/el_wind.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace kv {

class TDatabase;
class TElWindServices;
class TFindDialog;

class TElWindForm final : public QMainWindow, public IElementView {
 public:
  explicit TElWindForm(TDatabase& db, QWidget* parent = nullptr);
  ~TElWindForm() override;

  TElWind& Engine() { return *engine_; }
  QWidget* ComponentArea() const { return area_; }
  // The widget of component n's display control (nullptr when none).
  QWidget* ComponentControl(int component) const;

  // IElementView
  void GetComponentAreaSize(int& width, int& height) override;
  std::unique_ptr<IComponentViewer> CreateViewer(int component, uint8_t type) override;
  std::unique_ptr<IComponentFrame> CreateFrame(int component, uint8_t type) override;
  void GetFrameMargins(int& dx, int& dy) override;
  void GetScrollPosition(int& x, int& y) override;
  void SetBottomPage(uint8_t page) override;
  void SetCaption(const std::string& caption) override;
  void SetAreaColor(TColor color) override;
  TColor AreaColor() const override { return areaColor_; }
  void ShowShadow(bool show, const TRect& bounds) override;
  void SetStatusText(const std::string& text, bool warning) override;
  bool StatusIsWarning() const override { return warning_; }
  void HideSpellResult() override;
  void ShowSpellResult(const TSpellResult& result) override;
  bool SpellResultShown() const override;
  int AverageCharWidth() override;
  bool ChooseFont(TFont& font) override;
  bool ChooseColor(TColor& color) override;
  void OpenTextSearch(int component) override;
  void OpenAddress(const std::string& address) override;
  void SetUpdatesEnabled(bool enabled) override;
  void SetBusyCursor(bool busy) override;
  bool IsMinimized() const override { return isMinimized(); }
  void RestoreFromMinimized() override;
  void BringToFront() override;
  void FocusDefaultButton() override;
  void Repaint() override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPushButton* AddButton(QWidget* page, const char* name, const char* caption, const char* hint = nullptr);
  void BuildBottomNotebook();
  void WatchMouse(QWidget* widget);

  QScrollArea* scroll_ = nullptr;
  QWidget* area_ = nullptr;
  QWidget* shadow_ = nullptr;
  QPlainTextEdit* spellResult_ = nullptr;
  QStackedWidget* bottom_ = nullptr;
  QLabel* topicStatus_ = nullptr;
  TColor areaColor_ = clBtnFace;
  bool warning_ = false;
  int busy_ = 0;
  std::unique_ptr<TElWind> engine_;
  std::unique_ptr<TElWindServices> services_;
  TFindDialog* textSearch_ = nullptr;  // TextSearchDlg, made when first opened
};

}  // namespace kv
