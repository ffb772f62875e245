#pragma once
// "Repetitions graph": the repetition histories of an element set, read in
// the background of the open window (from a timer, a few elements a turn)
// so that Close stops the reading between two elements.
#include <QDialog>
#include <QImage>
#include <memory>
#include <vector>

#include "analysis/repetitions_graph.h"
#include "contents/repetitions_graph_seam.h"

class QPushButton;
class QTimer;

namespace kv {

class TDatabase;
class TPaintBox;

class TRepGraphDlg : public QDialog {
  Q_OBJECT

 public:
  TRepGraphDlg(TDatabase& db, std::vector<int32_t> elements, QWidget* owner);
  ~TRepGraphDlg() override;

  TPaintBox* PaintBox1;
  QPushButton* CloseBtn;
  const TRepetitionsReader& Reader() const { return reader_; }
  bool Stopped() const { return stopped_; }
  // Reads elements for a while; the timer calls it until all are read.
  void ReadSome();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void Paint(QPainter& canvas);

  TDatabase& db_;
  TRepetitionsReader reader_;
  bool openedHistory_ = false;
  bool stopped_ = false;
  QTimer* timer_;
  // The dots read so far, drawn between the frame and the curves.
  QImage dots_;
};

// The graph as the browsers open it, over the active window.
class TRepetitionsGraphWindow final : public IRepetitionsGraphWindow {
 public:
  explicit TRepetitionsGraphWindow(TDatabase& db) : db_(db) {}
  void ShowRepetitionsGraph(std::vector<int32_t> elements) override;

 private:
  TDatabase& db_;
};

}  // namespace kv
