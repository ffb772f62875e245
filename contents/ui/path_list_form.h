#pragma once
// The ancestors window ("Ancestors"): a small tool window listing the path
// from the root to an element over TPathList. A click shows a line's
// element, a double click brings up the knowledge tree on it, and the menu
// postpones a line's branch. Made once; filled only while visible.
#include <QWidget>

#include "contents/path_list.h"

class QListWidget;
class QMenu;

namespace kv {

class TPathListForm final : public QWidget {
 public:
  explicit TPathListForm(TDatabase& db, QWidget* parent = nullptr);

  TPathList& Engine() { return engine_; }
  // UpdatePathList and RefreshPathList.
  void UpdatePathList(int32_t element, bool focus);
  void RefreshPathList();
  // Shown in its normal state, in front, on the element's path.
  void ShowFor(int32_t element);
  void SetListFont(const QFont& font);

  QListWidget* ListBox1 = nullptr;
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Fill(bool focus);

  TPathList engine_;
};

}  // namespace kv
