// The collection object's services for making and filling elements from
// outside data: new elements, imported items and question-and-answer texts,
// integration of imported records, the merged form of an element with its
// template, copies of component data, and small services of import, export
// and the element window.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/erasure_batch.h"
#include "collection/file_guard.h"
#include "collection/learning_bounds.h"
#include "collection/workload_guard.h"
#include "foundation/clock.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/exchange_services.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace {

}  // namespace

// ---- new elements ---------------------------------------------------------------------

int32_t TDatabase::AddNewElement(int32_t category, int32_t target, TElementType type, TLinkMode mode) {
  return AddNewElement(category, target, type, mode, nullptr);
}

int32_t TDatabase::AddNewElement(int32_t category, int32_t target, TElementType type, TLinkMode mode,
                                 const std::function<void(int32_t)>& fill) {
  // The element's record, what fill makes it name, its place in the tree and
  // its category: a write refused among them stops the addition there, and
  // the next opening takes the element out again, as after a kill.
  TStepwiseChange change;
  try {
    CheckWriteAccess(TWriteKind::Content);
    TElementInfoGuard info(*this);
    // A place the tree refuses is refused before anything is written.
    CheckNewTreePlace(target, mode);
    change.Writing();
    int32_t element = 0;
    AddNewElementRecord(element, type, category);
    if (element <= 0) return 0;
    if (fill) fill(element);
    if (!AddHierarchyElement(element, target, mode)) return 0;
    DataRecord.TotalElements = ChangedCount(DataRecord.TotalElements, 1);
    if (type == etItem) DataRecord.TotalItems = ChangedCount(DataRecord.TotalItems, 1);
    if (category == -1) category = GetCategory(target);
    if (category > 0) SetCategory(element, category);
    return element;
  } catch (const std::exception& e) {
    change.Failed("Cannot add new item at " + Num(target), e);
    return 0;
  }
}

int32_t TDatabase::AppendImportedElement(TCategoryRecord& category, TElementType type) {
  try {
    StoreCategory(0, category);
    const int32_t hook = category.Hook;
    if (!IsValidElement(hook)) {
      ShowError("Import append hook does not exists\r\n" + Num(hook));
      return 0;
    }
    return AddNewElement(0, hook, type, lmLastChild);
  } catch (const std::exception& e) {
    ShowExceptionError("Error appending an element", e);
    return 0;
  }
}

int32_t TDatabase::AddQAItem(TCategoryRecord& category, const TItemTexts& texts) {
  try {
    const int32_t element = AppendImportedElement(category, etItem);
    if (element <= 0) return 0;
    if (PendingQueue) PendingQueue->Add(element, false);
    BuildComponentsFromTexts(element, texts);
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding Q&A item", e);
    return 0;
  }
}

namespace {
// Loads a template's components stored in compon.dat at a position; false
// (reported by the store) when they cannot be read.
bool LoadTemplateSlot(TComponentData& data, int32_t element, int32_t position) {
  int32_t at = position;
  data.LoadComponentData(element, "", at);
  return at != -1 && data.ComponentNo > 0;
}
}  // namespace

void TDatabase::BuildComponentsFromTexts(int32_t element, TItemTexts texts) {
  try {
    NormalizeItemTexts(texts);
    const int n = texts.AnswerCount;
    TComponentData data(view_.get());
    data.ParentElement = element;
    int question = 1;
    if (n < 2) {
      int answer = 2;
      bool loaded = QATemplateMode != 0 && LoadTemplateSlot(data, element, QATemplateSlot);
      if (loaded && !data.IsQATemplate(question, answer)) {
        data.DisposeComponents();
        loaded = false;
      }
      if (!loaded) {
        data.ResetElementParameters(true);
        data.SetItemLayout();
        question = 1;
        answer = 2;
      }
      data.ParentElement = element;
      data.RegisterMembers();
      data.SetComponentTextFromString(answer, texts.Answers[0]);
    } else {
      int choices = 0;
      bool loaded = MCTTemplateMode != 0 && QAChoiceCount >= n && LoadTemplateSlot(data, element, MCTTemplateSlot);
      if (!loaded) data.SetMultipleChoiceLayout(n);
      data.ParentElement = element;
      data.RegisterMembers();
      if (!data.IsMCTTemplate(question, choices) || choices < n) {
        data.UnregisterMembers();
        data.DisposeComponents();
        data.ResetElementParameters(true);
        data.SetMultipleChoiceLayout(n);
        question = 1;
      }
      // The right answer goes to a random place among the choices.
      const int k = static_cast<int>(RandomReal() * n);
      if (k != 0) std::swap(texts.Answers[0], texts.Answers[k]);
      for (int i = 0; i < n; ++i) {
        data.SetComponentTextFromString(question + 1 + i, texts.Answers[i]);
        data.SetTestElement(question + 1 + i, 1);
      }
      data.SetTestElement(question + 1 + k, 2);
    }
    data.SetComponentTextFromString(question, texts.Question);
    data.Modified = true;
    data.Save(element);
    std::string title;
    HtmlToAnsiText(texts.Question, title);
    SetTitleText(element, title);
  } catch (const std::exception& e) {
    ShowExceptionError("Error loading component data from import texts", e);
  }
}

// ---- integration of imported records -----------------------------------------------------

void TDatabase::IntegrateElement(int32_t element, TItemInfo imported) {
  TStepwiseChange change;
  try {
    TElementInfoGuard info(*this);
    TWorkloadGuard workload(*this);
    const TItemInfo current = ReadItemInfo(element);
    if (imported.Status != esPending && imported.Status != esMemorized && imported.Status != esDismissed) {
      // A deleted record is not taken over: the element keeps its own state,
      // and a pending one (a new element of a text import) waits in the
      // pending queue.
      if (current.Status == esPending && PendingQueue) PendingQueue->Add(element, false);
      return;
    }
    BoundImportedLearningData(*this, element, imported);
    // The item count follows the element's type.
    if (current.ElementType == etItem && imported.ElementType != etItem)
      DataRecord.TotalItems = ChangedCount(DataRecord.TotalItems, -1);
    if (current.ElementType != etItem && imported.ElementType == etItem)
      DataRecord.TotalItems = ChangedCount(DataRecord.TotalItems, 1);
    imported.Title = current.Title;
    imported.ComponentPosition = current.ComponentPosition;
    imported.ComponentSize = current.ComponentSize;
    imported.Comment = current.Comment;
    imported.Template = current.Template;
    change.Writing();
    if (current.Status == esPending && PendingQueue) PendingQueue->Remove(element);
    if (current.Status == esMemorized) RemoveFromSchedule(element);
    switch (imported.Status) {
      case esPending:
        WriteItemInfo(element, imported);
        if (PendingQueue) PendingQueue->Add(element, false);
        break;
      case esMemorized: {
        // A memorized element has been repeated at least once; a record that
        // comes without its history (element text without it, XML) keeps
        // the last repetition it implies, as a repetition whose grade is
        // unknown.
        if (imported.Repetitions == 0) imported.Repetitions = 1;
        if (imported.HistoryHead == 0) AddLastRepetitionRecord(element, imported);
        int32_t day = imported.LastRepetition + imported.Interval;
        if (day < 1) {
          day = 1;
          const int32_t interval = 1 - imported.LastRepetition;
          if (imported.Interval > 0) {
            const double factor = static_cast<double>(imported.UFactor) * interval / imported.Interval;
            imported.UFactor = static_cast<uint16_t>(std::clamp<int64_t>(RoundHalfEven(factor), 1000, 60000));
          }
          imported.Interval = static_cast<uint16_t>(std::min<int32_t>(interval, 65535));
        }
        if (day < DataRecord.FirstWorkloadDay) DataRecord.FirstWorkloadDay = static_cast<uint16_t>(day);
        imported.NextScheduled = 0;
        WriteItemInfo(element, imported);
        ScheduleElement(element, day);
        break;
      }
      case esDismissed: WriteItemInfo(element, imported); break;
    }
  } catch (const std::exception& e) {
    change.Failed("Cannot integrate " + ElementCaption(element), e);
  }
}

// ---- merged component data -------------------------------------------------------------------

namespace {
// Drops the task tie of an element that is not a task.
void VerifyNewTaskStatus(TComponentData& data, const TItemInfo& info) {
  if (info.ElementType == etTask) return;
  if (data.Parameters.Task != 0 || data.Parameters.Tasklist != 0) {
    data.Parameters.Task = 0;
    data.Parameters.Tasklist = 0;
  }
}
}  // namespace

void TDatabase::MergeComponentData(int32_t element, TComponentData& own, TComponentData& merged,
                                   TComponentData& templ) {
  try {
    TRegistryFiles templateFiles(Registries.TemplateRegistry.get());
    const TItemInfo info = GetItemInfo(element);
    own.DisposeComponents();
    if (info.ComponentPosition == -1) {
      own.ParentElement = element;
      own.ResetElementParameters(true);
    } else {
      // A slot that cannot be read is reported by the store; the record keeps
      // its pointer so that the repair can still find the data.
      int32_t position = info.ComponentPosition;
      own.LoadComponentData(element, "", position);
      if (position == -1) own.ResetElementParameters(true);
    }
    int32_t member = info.Template;
    if (member != 0 && Registries.TemplateRegistry) {
      Registries.TemplateRegistry->ResolveRedirection(member, element);
      if (member != 0 && Registries.TemplateRegistry->IsMemberDeleted(member)) member = 0;
    } else {
      member = 0;
    }
    templ.DisposeComponents();
    if (member != 0) {
      int32_t slot = Registries.TemplateRegistry->GetMemberSlot(member);
      templ.LoadComponentData(0, "", slot);
      if (slot == -1) templ.ResetElementParameters(true);
      merged.MergeComponentData(templ, true);
      merged.ImportTemplateContent(own, 1);
      // The element's own background stands above its template's, so that
      // a background set while the element uses a template is shown.
      if (own.Parameters.BackgroundImage != 0) {
        merged.Parameters.BackgroundImage = own.Parameters.BackgroundImage;
        merged.Parameters.BackgroundStyle = own.Parameters.BackgroundStyle;
      }
    } else {
      templ.ParentElement = element;
      templ.ResetElementParameters(true);
      merged.MergeComponentData(own, true);
    }
    VerifyNewTaskStatus(merged, info);
    merged.ParentElement = element;
    merged.Modified = false;
  } catch (const std::exception& e) {
    ShowExceptionError("Error merging component data", e);
  }
}

void TDatabase::GetQuestionAndAnswer(int32_t n, std::string& question, std::string& answer) {
  question.clear();
  answer.clear();
  if (n < 1 || n > GetElementCount() || IsDeleted(n)) return;
  try {
    TComponentData own(view_.get()), merged(view_.get()), templ(view_.get());
    MergeComponentData(n, own, merged, templ);
    if (merged.ComponentNo > 0) merged.ExtractQuestionAnswer(question, answer);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get question and answer of " + ElementCaption(n), e);
  }
}

void TDatabase::UpdateElementTexts(int32_t element, const std::string& question, const std::string& answer) {
  if (element < 1 || element > GetElementCount() || IsDeleted(element)) return;
  try {
    const bool shown = ElementWindowSeam->ElementNo() == element;
    if (shown) ElementWindowSeam->RefreshElement();
    TComponentData own(view_.get()), merged(view_.get()), templ(view_.get());
    MergeComponentData(element, own, merged, templ);
    if (merged.ComponentNo > 0) {
      merged.SetQuestionAnswer(question, answer);
      merged.Modified = true;
      merged.Save(element);
    }
    if (shown) ElementWindowSeam->RefreshElement();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot update the texts of " + ElementCaption(element), e);
  }
}

// ---- copies of component data -------------------------------------------------------------------

void TDatabase::CopyComponentData(int32_t source, int32_t destination, bool withTask) {
  try {
    TElementInfoGuard guard(*this);
    const TItemInfo from = ReadItemInfo(source);
    int32_t newTask = 0, tasklist = 0;
    if (withTask && from.ElementType == etTask) {
      int32_t task = 0;
      GetTaskData(source, task, tasklist);
      if (tasklist != 0) newTask = AddElementTask(destination, tasklist);
    }
    const TItemInfo before = ReadItemInfo(destination);
    TItemInfo to = before;
    TComponentData data(view_.get());
    int32_t position = from.ComponentPosition;
    data.LoadComponentData(source, "", position);
    data.ParentElement = destination;
    if (data.Parameters.Hyperlink == 0) data.Parameters.Hyperlink = source;
    data.ClearReadPoint();
    data.Parameters.Tasklist = newTask != 0 ? tasklist : 0;
    data.Parameters.Task = 0;
    data.RegisterMembers();
    data.Parameters.Task = newTask;
    data.Modified = true;
    if (from.ComponentPosition == -1) {
      to.ComponentPosition = -1;
    } else {
      int32_t at = -1;
      uint16_t size = 0;
      if (!data.SaveToComponentFile(destination, "", at, size))
        throw std::runtime_error("The component data could not be written");
      to.ComponentPosition = at;
      to.ComponentSize = size;
    }
    to.Ordinal = from.Ordinal;
    if (to.ElementType == from.ElementType) to.AFactor = from.AFactor;
    to.ForgettingIndex = from.ForgettingIndex;
    // The copy joins the user list of the source's template before its
    // record names it, and leaves its old template and slot once the
    // record no longer names them: a crash between leaves a use too many,
    // never a member deleted that the record still names.
    if (to.Template != from.Template && Registries.TemplateRegistry && from.Template != 0) {
      int32_t member = from.Template;
      Registries.TemplateRegistry->AddMemberUser(member, destination);
    }
    to.Template = from.Template;
    WriteItemInfo(destination, to);
    LetGoOnceWritten(*this, destination, before, to);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot copy element component data\r\nSource=" + Num(source) +
                           "\r\nDestin=" + Num(destination),
                       e);
  }
}

int32_t TDatabase::GetReference(int32_t element) {
  try {
    TComponentData data(view_.get());
    if (!data.LoadElement(element)) return 0;
    return data.Parameters.Hyperlink;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get the reference of " + ElementCaption(element), e);
    return 0;
  }
}

bool TDatabase::IsUnlinkedArticle(int32_t element) {
  const uint8_t type = GetElementType(element);
  return (type == etTopic || type == etTask) && GetReference(element) == 0;
}

// ---- fonts ------------------------------------------------------------------------------------------

void TDatabase::AssignTranslationFont(TFont& font) {
  if (Settings.TranslationFontName.empty()) return;
  font.Name = Settings.TranslationFontName;
  font.Charset = Settings.TranslationFontCharset;
}

void TDatabase::SetDefaultFont(const TFont& font, bool answer) { (answer ? Settings.AnswerFont : Settings.QuestionFont) = font; }

// ---- lexicon export -------------------------------------------------------------------------------

void TDatabase::ExportLexiconToText() {
  try {
    if (!Registries.LexiconRegistry) throw std::runtime_error("The collection has no lexicon");
    std::string folder;
    GetReportsFolder(folder);
    std::string fileName;
    ShellSeam->AskTextFileName(folder, "lexicon.txt", fileName);
    if (fileName.empty()) return;  // the user cancelled the choice
    std::ostringstream out;  // the file is written whole at the end
    TRegistryFiles files(Registries.LexiconRegistry.get());
    const int32_t count = Registries.LexiconRegistry->CountMemberRecords();
    TProgressBox box;
    box.Start("Exporting lexicon to " + fileName, count);
    bool interrupted = false;
    for (int32_t p = 1; p <= count; ++p) {
      if (p % 50 == 0) {
        box.ShowDone(p);
        if (box.Break()) {
          interrupted = true;
          break;
        }
      }
      if (Registries.LexiconRegistry->IsMemberDeleted(p)) continue;
      int32_t position = p;
      std::string text;
      Registries.LexiconRegistry->GetMemberName(position, text);
      out << "Q: \r\nA: " << text << "\r\n\r\n";
    }
    if (interrupted) out << "\r\nLexicon export interrupted\r\n";
    ReplaceFile(fileName, out.str());
    ShowFinishedFile(fileName);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save the lexicon text file", e);
  }
}

// ---- small services -------------------------------------------------------------------------------

int32_t TDatabase::GetContentsRecordCount() {
  TContentsGuard guard(*this);
  return static_cast<int32_t>(ContentsFile.RecordCount());
}

void TDatabase::GetTitleList(TQueue& queue, std::vector<std::string>& list) {
  TRegistryFiles texts(Registries.TextRegistry.get());
  TElementInfoGuard info(*this);
  for (int32_t i = 1; i <= queue.Count(); ++i) list.push_back(GetTitleText(queue.GetItem(i)));
}

bool TDatabase::CollectOutstandingDays(TQueue& queue, int32_t firstDay, bool mayCancel, int kind, int32_t lastDay) {
  if (lastDay < firstDay) return true;
  for (int32_t day = firstDay; day <= lastDay; ++day)
    if (!CollectOutstandingForDay(queue, day, mayCancel, kind)) return false;
  return true;
}

}  // namespace kv
