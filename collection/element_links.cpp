// The links an element keeps in its element parameters: its category and
// its task. What the element creation and import need of them; the
// tasklist files themselves are reached only when tasks are available.
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"

namespace kv {

int32_t TDatabase::GetCategory(int32_t element) {
  try {
    TComponentData data(componentHost_.get());
    return data.LoadElement(element) ? data.Parameters.Category : 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting category data\r\n" + ElementCaption(element), e);
    return 0;
  }
}

void TDatabase::SetCategory(int32_t element, int32_t category) {
  try {
    TComponentData data(componentHost_.get());
    data.LoadElement(element);
    data.ParentElement = element;
    data.SetCategory(category, true);
    data.Save(element);
    if (ElementWindowSeam->ElementNo() == element)
      if (TComponentData* shown = ElementWindowSeam->ComponentData()) shown->Parameters.Category = category;
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting category data\r\n" + ElementCaption(element), e);
  }
}

void TDatabase::StoreCategory(int32_t position, TCategoryRecord& record) {
  auto* categories = dynamic_cast<ICategoryRegistry*>(CategoryRegistry.get());
  if (position != 0 && categories) categories->WriteCategory(position, record);
}

void TDatabase::GetTaskData(int32_t element, int32_t& task, int32_t& tasklist) {
  task = tasklist = 0;
  try {
    TComponentData data(componentHost_.get());
    if (!data.LoadElement(element)) return;
    task = data.Parameters.Task;
    tasklist = data.Parameters.Tasklist;
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting task data\r\n" + ElementCaption(element), e);
  }
}

int32_t TDatabase::AddElementTask(int32_t element, int32_t tasklist) {
  throw std::runtime_error("Tasks of tasklists are not available yet");
}

}  // namespace kv
