#pragma once
// The browser windows of the program, one per kind, of which at most one is
// open: opening a kind that is not open closes the others, opening the open
// kind again gives it a new set. The main window's browsing commands go
// through here.
#include <QPointer>
#include <array>
#include <cstdint>
#include <string>

#include "collection/element_sets.h"

class QWidget;

namespace kv {

class TDatabase;
class TBrowserForm;

inline constexpr int BrowserKindCount = 19;

class TBrowserWindows {
 public:
  // elementData: the element data window, kept beside the browser.
  TBrowserWindows(TDatabase& db, QWidget* elementData = nullptr);
  ~TBrowserWindows();
  TBrowserWindows(const TBrowserWindows&) = delete;
  TBrowserWindows& operator=(const TBrowserWindows&) = delete;

  // Bit k: a browser of kind k is open.
  uint32_t OpenBrowserKinds() const { return openKinds_; }
  bool IsOpen(TBrowserKind kind) const { return (openKinds_ >> kind) & 1u; }
  // The browser of the kind while it is open, else nullptr.
  TBrowserForm* Browser(TBrowserKind kind) const;
  // The browser activated last.
  TBrowserForm* CurrentBrowser() const;

  // Asks what the kind needs before its set can be built (the filter, the
  // subset file, the element range); false when the user cancelled.
  bool PrepareBrowserParameters(TBrowserKind kind, TBrowserParameters& parameters);
  void OpenBrowser(TBrowserKind kind, const TBrowserParameters& parameters);
  // Kind 15 with the file (an empty name asks for one).
  void BrowseSubsetFile(const std::string& fileName);
  // Browses a subset file that holds elements; an empty one is deleted and
  // reported.
  bool BrowseSubsetIfAny(const std::string& fileName);
  // The outstanding elements of the days (kind 3).
  void BrowseDayRange(int32_t firstDay, int32_t lastDay, uint8_t flag);
  void CloseBrowsers();
  void RefreshBrowsers();
  // Redraws the rows of the element in every open browser.
  void RefreshBrowserRows(int32_t element);
  void BringUpFirstBrowser();
  bool BringUpAnyBrowser();

 private:
  TDatabase& db_;
  QPointer<QWidget> elementData_;
  std::array<QPointer<TBrowserForm>, BrowserKindCount> forms_{};
  uint32_t openKinds_ = 0;
  QPointer<TBrowserForm> current_;
};

}  // namespace kv
