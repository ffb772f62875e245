#pragma once
// The loaded algorithm plug-in (plugin_interface.h): at most one library at a
// time. The built-in algorithm computes every repetition in full; the
// plug-in is told of each graded item and may replace only its new interval.
// Every call reports its own failure and the program goes on with the
// built-in results.
#include <cstdint>
#include <memory>
#include <string>

class QLibrary;

namespace kv {

class TAlgorithmPlugIn {
 public:
  TAlgorithmPlugIn();
  ~TAlgorithmPlugIn();
  TAlgorithmPlugIn(const TAlgorithmPlugIn&) = delete;
  TAlgorithmPlugIn& operator=(const TAlgorithmPlugIn&) = delete;

  bool Loaded() const;
  // The file of the loaded library; empty when none is loaded.
  std::string FileName() const;

  // LoadPlugIn: loads the library at path ("Error loading " + path when it
  // cannot; "Plug-In Library already loaded" when one is) and, with
  // initialize, calls its INITIALIZE with folder. False when nothing was
  // loaded.
  bool Load(const std::string& path, const std::string& folder, bool initialize);
  // UnloadPlugIn: FINALIZE, then the library goes.
  void Unload();
  // ResetPlugInAlgorithm.
  void ResetAlgorithm();
  // InstallPlugIn: true (valid) when the library exports REPETITION; then
  // INSTALL(path). Otherwise it is refused and unloaded.
  bool Install(const std::string& path);
  // GetPlugInDescription: "Unnamed user plug-in" unless DESCRIPTION gives one.
  std::string Description();
  // ShowPlugInStatistics.
  void ShowStatistics();
  // PlugInRepetition: REPETITION(commit, newInterval, grade, element). True
  // when the library's interval was taken. An interval below 1 or above
  // longest is a failure of the library: newInterval keeps the built-in
  // one. Without a loaded library "Plug-In Library not loaded", and for a
  // bad interval the failure, is reported once, not for every graded item,
  // until a library is loaded or unloaded.
  bool Repetition(int32_t element, uint8_t grade, int32_t& newInterval, bool commit, int32_t longest);

 private:
  // The export, or nullptr; without a library "Plug-In Library not loaded"
  // is reported and false returned.
  bool Require();
  void* Resolve(const char* name);

  std::unique_ptr<QLibrary> library_;
  bool notLoadedReported_ = false;
  bool badIntervalReported_ = false;
};

// The plug-in of the running program.
extern TAlgorithmPlugIn AlgorithmPlugIn;

}  // namespace kv
