#pragma once
// The progress seam: what a progress box shows and how it learns of a
// cancellation. The engine's TProgressBox keeps the state; the program
// installs the Qt window's factory, tests a scripted one. Without one (a
// headless run) nothing is shown and nothing cancels.
#include <memory>
#include <string>

#include "foundation/seam.h"

namespace kv {

// Everything a progress box shows, as the engine's 8-bit texts (UTF-8 or the
// ANSI code page).
struct TProgressDisplay {
  std::string Caption = "Progress";
  std::string ReportText = " Please wait ...";
  std::string Passed;
  std::string ToDo;
  std::string Total = "Searching";
  std::string TimePassed = "00:00:00";
  std::string TimeLeft = "00:00:00";
  std::string TimeExpected = "00:00:00";
  std::string CountCaption = "Errors:";
  std::string CountValue;
  std::string Memory;
  double Fraction = 0;      // of the bar, 0..1
  std::string PercentText = "0%";
  bool CancelEnabled = false;
};

class IProgressView {
 public:
  virtual ~IProgressView() = default;
  // Shows the window; cascade is the number of other boxes open, each of
  // which moves it 15 pixels right and 83 down from the centre.
  virtual void Show(int cascade) = 0;
  // Shows the state and repaints at once.
  virtual void Update(const TProgressDisplay& display) = 0;
  // Consumes the pending keyboard and mouse input; true when it held an Esc
  // key press or a click on Cancel.
  virtual bool PollCancel() = 0;
};

class IProgressViewFactory {
 public:
  virtual ~IProgressViewFactory() = default;
  virtual std::unique_ptr<IProgressView> CreateProgressView() = 0;
};

extern TSeam<IProgressViewFactory> ProgressViewSeam;

}  // namespace kv
