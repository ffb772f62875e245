#pragma once
// What the algorithm's retention records need of the open collection. The
// scheduling module's services (scheduling_services.h) implement it over the
// collection object and its repetition history; tests install a small fake.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/item_info.h"
#include "collection/repetition_history.h"
#include "foundation/seam.h"

namespace kv {

class ICollectionAccess {
 public:
  virtual ~ICollectionAccess() = default;
  virtual bool CollectionOpen() = 0;
  // A file or folder below the collection folder, named with backslashes
  // ("info\\Ret.dat") and found whatever the case of its names.
  virtual std::filesystem::path CollectionFile(const std::string& relative) = 0;
  // Opened read only: nothing may be written.
  virtual bool ReadOnly() = 0;
  // Collection repair is running: the rebuild's reports are left out.
  virtual bool RepairRunning() = 0;

  virtual int32_t GetElementCount() = 0;
  virtual bool IsDeleted(int32_t element) = 0;
  // 0 topic, 1 item, 2 task.
  virtual int GetElementType(int32_t element) = 0;
  virtual TItemInfo GetItemInfo(int32_t element) = 0;
  virtual std::string ElementCaption(int32_t element) = 0;
  // The date text of a collection day (day 1 is the first day).
  virtual std::string DayText(int32_t day) = 0;

  // The repetition history: the opening pattern (only the call that opened
  // the file closes it), an element's history oldest first, and appending a
  // repetition as the new head of the element's chain.
  virtual void OpenRepHist(uint8_t& opened) = 0;
  virtual void CloseRepHist(uint8_t opened) = 0;
  virtual TElementHistory LoadElementHistory(int32_t element) = 0;
  // True when the element's history shows a repetition on the day; first
  // tells whether it was the item's first repetition.
  virtual bool FindRepetitionOnDay(int32_t element, int32_t day, bool& first) = 0;
};

// Without an installed collection object no collection is open and every
// other call throws.
extern TSeam<ICollectionAccess> CollectionAccessSeam;

}  // namespace kv
