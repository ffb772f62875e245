#pragma once
// "Repetition History": one element's repetitions in a grid (rows from
// BuildRepetitionHistoryGrid), with a popup menu to close, copy the grid and
// delete the history. One window at most: asked again while it exists, it
// comes to the front as it is.
#include <QWidget>
#include <array>

#include "collection/history_window.h"

class QAction;
class QMenu;
class QTableWidget;

namespace kv {

class TDatabase;

class TRepHistoryForm : public QWidget {
  Q_OBJECT

 public:
  // Brings the existing window to the front, else opens a new one over the
  // owner showing the element.
  static TRepHistoryForm* ShowRepetitionHistory(QWidget* owner, TDatabase& db, int32_t element);
  // The window while it exists.
  static TRepHistoryForm* Instance() { return instance_; }
  ~TRepHistoryForm() override;

  QTableWidget* StringGrid1;
  QMenu* PopupMenu1;
  QAction* Command(TRepHistoryCommand id) const { return actions_[static_cast<size_t>(id)]; }
  void Run(TRepHistoryCommand id);

 protected:
  // The window no longer exists for ShowRepetitionHistory once it closes.
  void closeEvent(QCloseEvent* event) override;

 private:
  TRepHistoryForm(QWidget* owner, TDatabase& db, int32_t element);
  void ShowHistory();
  void SizeToGrid();

  static TRepHistoryForm* instance_;
  TDatabase& db_;
  int32_t element_;
  TRepHistoryGrid grid_;
  std::array<QAction*, RepHistoryCommands.size()> actions_{};
};

}  // namespace kv
