/*
 * Puts the element window's layout questions to the user and hands back the answers. Alignment and
 * component order are asked by dialogs that live only for the call; anything but acceptance
 * returns std::nullopt, so a caller can tell a cancelled dialog from an answer. The form makes the
 * object at the first request and reuses it afterwards.
 */
#include "element_window/ui/layout_dialogs_ui.h"

#include "element_window/ui/align_dialog.h"
#include "element_window/ui/display_at_dialog.h"
#include "element_window/ui/el_wind_form.h"
#include "element_window/ui/order_editor.h"

namespace kv {

namespace {

class TLayoutDialogs final : public ILayoutDialogs {
 public:
  TLayoutDialogs(QWidget* window, QWidget* area) : window_(window), area_(area) {}

  std::optional<TAlignRequest> AskAlignment() override {
    TAlignDlg dialog(window_);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Request();
  }
  TAlignArea AlignArea() override { return {window_->width(), window_->height(), area_->height()}; }
  std::optional<std::vector<int>> AskComponentOrder(const std::vector<TOrderRow>& rows) override {
    TOrderEditor editor(window_, rows);
    if (editor.exec() != QDialog::Accepted) return std::nullopt;
    return editor.Order();
  }
  TDisplayAt AskDisplayAt(TDisplayAt set, const std::string& caption) override {
    return ShowDisplayAtDialog(window_, set, caption);
  }

 private:
  // Neither widget is owned here, so both must outlive this object.
  QWidget* window_;
  QWidget* area_;
};

}  // namespace

std::unique_ptr<ILayoutDialogs> MakeLayoutDialogs(QWidget* window, QWidget* area) {
  return std::make_unique<TLayoutDialogs>(window, area);
}

ILayoutDialogs* TElWindForm::LayoutDialogs() {
  if (!layoutDialogs_) layoutDialogs_ = MakeLayoutDialogs(this, area_);
  return layoutDialogs_.get();
}

}  // namespace kv
