#pragma once
// The "Component Order Editor": a row per component, moved by dragging the
// row headers; the rows carry the number each component had, so the order
// read back names the former numbers from the top.
#include <QDialog>
#include <vector>

#include "element_window/component_order.h"

class QTableWidget;

namespace kv {

class TOrderEditor final : public QDialog {
 public:
  TOrderEditor(QWidget* owner, const std::vector<TOrderRow>& rows);
  QTableWidget* Grid() const { return grid_; }
  // The former numbers from the top row down.
  std::vector<int> Order() const;

 protected:
  void done(int result) override;

 private:
  void Renumber();
  QTableWidget* grid_;
};

}  // namespace kv
