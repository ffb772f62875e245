#pragma once
// The element data window ("Element data"): the element's data on the left
// (rows can be moved and four of them edited), the results of the repetition
// being graded on the right, over TElementData. Created once, minimized, and
// only hidden when closed.
#include <QWidget>

#include "contents/element_data.h"

class QTableWidget;

namespace kv {

class TParamsForm : public QWidget {
  Q_OBJECT

 public:
  explicit TParamsForm(TDatabase& db, QWidget* parent = nullptr);
  ~TParamsForm() override;

  TElementData& Engine() { return engine_; }
  void ShowElementData(int32_t element);
  void ShowRepetitionData(const TRepetitionData& data);
  void ShowTopicRepetitionData(const TItemInfo& info);
  void ClearData();

  QTableWidget* StringGrid1;  // the element's data
  QTableWidget* StringGrid2;  // the repetition results

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowGrids();

  TDatabase& db_;
  TElementData engine_;
  bool showing_ = false;
};

}  // namespace kv
