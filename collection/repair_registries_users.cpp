// The registry step of the repair: every live element and template is
// registered again as a user of the members it names, into the recovery
// copies, and its component data goes into info\newcomp.dat.
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/repair_database.h"
#include "collection/repair_registries.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "platform/atomic_replace.h"
#include "platform/file_handle.h"

namespace kv {

namespace fs = std::filesystem;

namespace {
// A member reference of component data that the registry resolved
// otherwise while counting its user (`whose`: the element or template the
// data belongs to).
void ReportResolvedMember(TRDatabase& db, const std::string& whose, const TComponentData::TResolvedMember& r) {
  // Component 0 stands for the parameters, so a reference there reads "named by the parameters of
  // ...", while one in component 3 reads "named by component 3 of ...".
  const std::string named = RegistryKindName(r.Named.Kind) + " #" + std::to_string(r.Named.Member) + " named by " +
                            (r.Component == 0 ? std::string("the parameters") : "component " + std::to_string(r.Component)) +
                            " of " + whose;
  // Now is the member the reference ended up at: with Named 7 and Now 12 the report says that #7
  // was merged into #12, while zero or less is reported as deleted.
  if (r.Now > 0)
    db.ReportError(named + " was merged into " + RegistryKindName(r.Named.Kind) + " #" + std::to_string(r.Now));
  else
    db.ReportError(named + RepairNewLine + "It is deleted" + RepairNewLine + "It is no longer named there");
}
}  // namespace

// The new store is built beside compon.dat because the old slots are still read while the new ones
// are being written.
std::string TRegistryRepair::NewStoreFile() const { return db_.CollectionFile("info\\newcomp.dat"); }
std::string TRegistryRepair::StoreFile() const { return db_.CollectionFile("info\\compon.dat"); }

// Walks the elements from 1 to ElementCount and collects their slots in the new store in
// newPlaces_; the new positions are not put into the element records here. Trouble with one
// element's data is handled inside RegisterElementComponents and the walk goes on. An exception
// that escapes it, or comes from opening the new store, ends the walk, sets Cancelled and makes
// the result false.
bool TRegistryRepair::RegisterAllComponents() {
  TCollectionRegistries& r = db_.Registries;
  // These objects live for the whole walk rather than for one element, and are let go by
  // open.clear() after success and failure alike.
  std::vector<std::unique_ptr<TRegistryFiles>> open;
  for (IRegistry* registry : {r.TextRegistry.get(), r.FontRegistry.get(), r.LexiconRegistry.get(), r.ImageRegistry.get(),
                              r.SoundRegistry.get(), r.VideoRegistry.get(), r.ScriptRegistry.get(),
                              r.ProgramRegistry.get(), r.TemplateRegistry.get(), r.CommentRegistry.get(),
                              r.OLERegistry.get(), r.CategoryRegistry.get(), r.TasklistRegistry.get()})
    open.push_back(std::make_unique<TRegistryFiles>(registry));
  SaveRegistryIndexes = false;
  // One set of buffers serves the whole walk. The member pointers lead to these locals, so they
  // are valid only during the loop and must be null again before the function returns;
  // RegisterElementComponents and KeepFormattedTexts use them without a test.
  TComponentData own(&db_.View()), templ(&db_.View()), merged(&db_.View());
  own_ = &own;
  templ_ = &templ;
  merged_ = &merged;
  // The old store is read through one handle while every element is loaded.
  std::unique_ptr<TComponentStoreReadHold> oldStore;
  try {
    oldStore = std::make_unique<TComponentStoreReadHold>(StoreFile());
  } catch (const std::exception&) {
    // Each load then opens it, and reports what it cannot read.
  }
  try {
    // Written through one handle from here to its installation.
    newStore_ = std::make_unique<TComponentStoreAppender>(NewStoreFile());
    db_.ForgetResolvedFiles();

    // One entry more than there are elements, so that an element number is the index directly;
    // entry 0 stays unused.
    newPlaces_.assign(static_cast<size_t>(db_.ElementCount) + 1, TNewPlace{});
    for (uint32_t n = 1; n <= db_.ElementCount; ++n) {
      const int32_t element = static_cast<int32_t>(n);
      if (!db_.IsDeleted(element)) {
        RegisterElementComponents(element);
      } else if (db_.GetItemInfo(element).ComponentPosition >= 0) {
        // Its data stays behind in the old store: the pointer would lead
        // into the new one.
        newPlaces_[n] = TNewPlace{-1, 0, true};
      }
      LetGoOfPassedElements(db_, n);
      // The progress counter moves by 60 for each element, deleted ones included, but the display
      // is touched only at every 80th element.
      db_.ProgressDone += 60;
      if (n % 80 == 0) {
        db_.AddProgress(0);
        if (db_.Progress)
          db_.Progress->SetReportText("Registering components at element #" + std::to_string(n) + " of " +
                                      std::to_string(db_.ElementCount));
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error registering components", e);
    db_.Cancelled = true;
  }
  // Reached after an exception too, because the handler above falls through to here.
  own_ = templ_ = merged_ = nullptr;
  open.clear();
  if (db_.Cancelled) return false;
  // Set only when the walk reached its end without Cancelled, so an interrupted registration is
  // not taken for a finished one.
  registrationComplete_ = true;
  return true;
}

// Copies a slot byte for byte, without interpreting its components; it is the fallback when the
// data cannot be loaded or written again. False covers a negative position, a wrong marker, a
// short read, a missing new store and any exception, and leaves both output values as the caller
// had them.
bool TRegistryRepair::CarryOverOldSlot(int32_t position, int32_t& newPosition, uint16_t& newSize) {
  try {
    TFileHandle in = TFileHandle::Open(StoreFile(), TOpenMode::Read);
    uint16_t head[2] = {0, 0};
    if (position < 0 || in.ReadSomeAt(position, head, 4) != 4 || head[0] != ComponentSlotMarker) return false;
    // A slot is a 4-byte head, the marker and the data length as two 16-bit values, followed by
    // the data. With a length of 120, 124 bytes are read and appended, but newSize becomes 120:
    // the size kept for an element excludes the head.
    std::vector<uint8_t> slot(4 + static_cast<size_t>(head[1]));
    if (in.ReadSomeAt(position, slot.data(), slot.size()) != slot.size()) return false;
    if (!newStore_) return false;
    newPosition = newStore_->AppendSlot(slot.data(), slot.size());
    newSize = head[1];
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Counts the element as a user of its title, template and comment, then loads its component data,
// corrects the parameters, registers the members named there and appends the result to the new
// store. Needs the buffers and newPlaces_ that RegisterAllComponents sets up.
void TRegistryRepair::RegisterElementComponents(int32_t element) {
  TItemInfo record = db_.GetItemInfo(element);
  // Kept to find out at the end whether anything in the record changed, so that an untouched
  // record is not written again.
  const TItemInfo original = record;
  try {
    IRegistry* texts = db_.Registries.TextRegistry.get();
    IRegistry* templates = db_.Registries.TemplateRegistry.get();
    // A title or template that is deleted is no longer named: the element
    // would show nothing in its place, and no member counts it.
    const auto dropDeleted = [&](const char* what, int32_t named) {
      db_.ReportError(std::string(what) + " #" + std::to_string(named) + " of " + db_.ElementCaption(element) +
                      RepairNewLine + "It is deleted" + RepairNewLine + "The element no longer names it");
    };
    if (record.Title > 0 && texts) {
      // AddMemberUser changes its argument: zero comes back for a deleted member. A local copy is
      // passed so that the report can still give the number the record held.
      int32_t title = record.Title;
      texts->AddMemberUser(title, element);
      if (title == 0) {
        dropDeleted("Title", record.Title);
        record.Title = 0;
      }
    }
    if (record.Template > 0 && templates) {
      int32_t member = record.Template;
      templates->AddMemberUser(member, element);
      if (member == 0) {
        dropDeleted("Template", record.Template);
        record.Template = 0;
      } else if (member != record.Template) {
        AddRepairLine(db_, "Warning: Template redirected at " + db_.ElementCaption(element) + RepairNewLine +
                               "From: " + std::to_string(record.Template) + RepairNewLine + "To: " +
                               std::to_string(member));
        record.Template = member;
        db_.SetItemInfo(element, record);
      }
    }
    if (record.Comment > 0) RegisterComment(element, record);
    // Without component data nothing is loaded or appended, and the element's entry in newPlaces_
    // stays unset. The record is written here because the return skips the comparison at the end.
    if (record.ComponentSize == 0) {
      record.ComponentPosition = -1;
      db_.SetItemInfo(element, record);
      CheckEmptyElement(element, record);
      return;
    }
    TComponentData& own = *own_;
    if (record.ComponentPosition >= 0) {
      // A slot the store cannot read keeps the element's data where it is
      // rather than an empty set in the new store.
      own.DisposeComponents();
      // LoadComponentData signals an unreadable slot by making its position argument negative, so
      // it gets a copy; the handler below still needs the original position to carry the slot
      // over.
      int32_t position = record.ComponentPosition;
      own.LoadComponentData(element, "", position);
      if (position < 0) throw std::runtime_error("its component data cannot be read");
    }
    // The merged set is needed for the component types as they stand once the template is combined
    // with the element's own data; it is never written to the new store.
    if (RemoveFormatting) {
      db_.MergeComponentData(element, own, *merged_, *templ_);
      KeepFormattedTexts(element);
    }
    // Both checks may set references in own.Parameters to zero, so they have to run before the
    // data is appended, or the new store would keep the rejected numbers.
    VerifyTaskReferences(element, record, own.Parameters);
    VerifyCategoryReference(element, own.Parameters.Category);
    if (record.ComponentPosition >= 0) {
      if (own.ComponentNo == 0) CheckEmptyElement(element, record);
      own.ParentElement = element;
      for (const TComponentData::TResolvedMember& r : own.RegisterResolvedMembers())
        ReportResolvedMember(db_, db_.ElementCaption(element), r);
      int32_t position = -1;
      uint16_t size = 0;
      if (!newStore_ || !AppendComponentData(own, element, *newStore_, position, size))
        throw std::runtime_error("its components could not be written to newcomp.dat");
      // Set only after a successful append. The handler reads this flag: if a later step throws,
      // such as writing the record, the slot already written is kept and the old one is not copied
      // over it.
      newPlaces_[element] = TNewPlace{position, size, true};
    }
    if (std::memcmp(&original, &record, sizeof record) != 0) db_.SetItemInfo(element, record);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot register components for " + db_.ElementCaption(element), e);
    TNewPlace& place = newPlaces_[element];
    // The element had data but got no new slot. Its old slot is carried over as it is; if that
    // fails as well, position -1 and size 0 mark it as having no components, since the old
    // position would mean something else in the new store.
    if (record.ComponentPosition >= 0 && !place.Set) {
      place.Set = true;
      if (!CarryOverOldSlot(record.ComponentPosition, place.Position, place.Size)) {
        place.Position = -1;
        place.Size = 0;
        db_.ReportError("Component data lost at " + db_.ElementCaption(element) + RepairNewLine +
                        "Its slot in compon.dat could not be read: the element is left without components");
      }
    }
  }
  // The buffers are shared by the whole walk, so this element's data must not remain in them for
  // the next one.
  own_->DisposeComponents();
  merged_->DisposeComponents();
  templ_->DisposeComponents();
}

// Ends in one of three ways: the number stands, it is replaced by the member it was merged into,
// or it is set to zero with a report. The record is written at once in the last two cases and left
// alone in the first.
void TRegistryRepair::RegisterComment(int32_t element, TItemInfo& record) {
  IRegistry* comments = db_.Registries.CommentRegistry.get();
  if (!comments) return;
  const int32_t named = record.Comment;
  const std::string nl = RepairNewLine;
  const auto drop = [&](const std::string& why) {
    db_.ReportError("Comment #" + std::to_string(named) + " of " + db_.ElementCaption(element) + nl + why + nl +
                    "The element no longer names it");
    record.Comment = 0;
    db_.SetItemInfo(element, record);
  };
  // The range and the lost texts are tested before AddMemberUser, so that a comment about to be
  // dropped gains no user. With 200 members, #200 passes this test and #201 is dropped.
  if (named > comments->CountMemberRecords()) return drop("It lies beyond the comment registry's members");
  // lostComments_ may be shorter than the registry; a number beyond its end counts as not lost.
  if (static_cast<size_t>(named) < lostComments_.size() && lostComments_[static_cast<size_t>(named)])
    return drop("Its text is lost: comment.reg was cut short");
  int32_t member = named;
  comments->AddMemberUser(member, element);
  if (member == named) return;
  if (member <= 0) return drop("It is deleted");
  db_.ReportError("Comment #" + std::to_string(named) + " of " + db_.ElementCaption(element) +
                  " was merged into comment #" + std::to_string(member));
  record.Comment = member;
  db_.SetItemInfo(element, record);
}

// Clears the FormattedTexts flag of texts shown by RTF or HTML components. One such use is enough:
// nothing here sets a flag again when another element uses the same text differently. A failure is
// reported and does not stop the element's registration.
void TRegistryRepair::KeepFormattedTexts(int32_t element) {
  try {
    TComponentData& merged = *merged_;
    for (int i = 1; i <= merged.ComponentNo; ++i) {
      const uint8_t type = merged.GetComponentType(i);
      if (type != ctRTF && type != ctHTML) continue;
      const int32_t member = merged.GetTextMember(i);
      if (member > 0 && static_cast<size_t>(member) < db_.FormattedTexts.size()) db_.FormattedTexts[member] = false;
    }
  } catch (const std::exception&) {
    ShowError("Cannot test text formatting " + db_.ElementCaption(element));
  }
}

// Counts pending and memorized elements without components. The first 10 are listed by number, the
// 11th brings the notice that the list ends, and from the 12th on only the counter moves.
void TRegistryRepair::CheckEmptyElement(int32_t element, TItemInfo& record) {
  if (record.Status != esPending && record.Status != esMemorized) return;
  ++db_.EmptyElements;
  // An element without components is no damage (a title may be all it
  // needs): it is listed and keeps its state and its learning data.
  if (db_.EmptyElements <= 10) {
    ShowInformation("Warning! Empty element #" + std::to_string(element) + " (" + std::to_string(db_.EmptyElements) +
                    ")");
  } else if (db_.EmptyElements == 11) {
    ShowInformation("Warning! Only first 10 empty elements have been listed");
  }
}

// Brings the element type and the task references into agreement. A task element missing either
// reference becomes a topic and loses the other one too: Task 7 with Tasklist 0 ends as a topic
// with both zero. Whether the task really exists is looked up only when VerifyTasklists is chosen.
void TRegistryRepair::VerifyTaskReferences(int32_t element, TItemInfo& record, TElementParameters& parameters) {
  try {
    // Reads the parameters at the moment it is called, so the reports below must be made before
    // the references are set to zero.
    const auto lines = [&] {
      return RepairNewLine + db_.ElementCaption(element) + RepairNewLine + "Tasklist #" +
             std::to_string(parameters.Tasklist) + ": " + db_.GetTasklistName(parameters.Tasklist) + RepairNewLine +
             "TaskNo #" + std::to_string(parameters.Task) + ": " +
             db_.GetTaskDescription(parameters.Tasklist, parameters.Task);
    };
    if (record.ElementType == etTask) {
      if (parameters.Task == 0) {
        db_.ReportError("No task reference in task element #" + std::to_string(element));
        record.ElementType = etTopic;
        parameters.Tasklist = 0;
      } else if (parameters.Tasklist == 0) {
        db_.ReportError("No tasklist reference it task element #" + std::to_string(element));
        record.ElementType = etTopic;
        parameters.Task = 0;
      } else if (RepairOptions.VerifyTasklists) {
        if (!db_.TaskExists(parameters.Tasklist, parameters.Task)) {
          // Dismissed as the user dismisses: out of the schedule and the
          // queues, its repetitions kept.
          db_.ReportError("Dismissing taskless element" + lines() + RepairNewLine + KeptHistoryNote);
          record.ElementType = etTopic;
          parameters.Task = 0;
          parameters.Tasklist = 0;
          if (record.Status != esDismissed) {
            // The order matters: the record is stored first so that DismissElement works on the
            // new type, then read back to pick up what the dismissal changed. Without reading it
            // back, the caller's final SetItemInfo would write the old status over the dismissal.
            db_.SetItemInfo(element, record);
            db_.DismissElement(element);
            record = db_.GetItemInfo(element);
          }
        } else if (!db_.EnsureTaskQueued(parameters.Tasklist, parameters.Task)) {
          // This is a report only: the element stays a task element and keeps both references.
          db_.ReportError("Task not listed with the tasklist" + lines());
        }
      }
    } else if (parameters.Task != 0 || parameters.Tasklist != 0) {
      db_.ReportError("Non-task element includes task references" + lines());
      parameters.Task = 0;
      parameters.Tasklist = 0;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying task reference compatibility", e);
  }
}

// Sets the category to zero when the rebuilt registry lacks it or holds it as deleted, or when the
// element lies outside its branch. Two registries are consulted, and swapped_ tells which of the
// two places holds the live one and which the copy.
void TRegistryRepair::VerifyCategoryReference(int32_t element, int32_t& category) {
  if (category == 0) return;
  // The copy has no category records yet: the branches are the live registry's.
  IRegistry* live = swapped_ ? db_.RecoveryRegistries[rrCategory].get() : db_.Registries.CategoryRegistry.get();
  auto* categories = dynamic_cast<ICategoryRegistry*>(live);
  if (!categories) return;
  // A category the rebuilt registry holds as deleted (its name was lost with
  // the names file) can no longer be named.
  IRegistry* copy = swapped_ ? db_.Registries.CategoryRegistry.get() : db_.RecoveryRegistries[rrCategory].get();
  // The count is compared first, so that IsMemberDeleted is not asked about a number beyond the
  // last member.
  if (copy && (category > copy->CountMemberRecords() || copy->IsMemberDeleted(category))) {
    db_.ReportError("Category #" + std::to_string(category) + " of " + db_.ElementCaption(element) + RepairNewLine +
                    "It is deleted" + RepairNewLine + "The element no longer names it");
    category = 0;
    return;
  }
  std::string description;
  try {
    // Fetched before the branch test so that the handler can name the category if that test
    // throws; the category is then left as it was.
    description = live->DescribeMember(category);
    if (categories->ContainsElement(element, category)) return;
    ShowInformation(std::string("Element does not belong to the indicated category") + RepairNewLine +
                    db_.ElementCaption(element) + RepairNewLine + description);
    category = 0;
  } catch (const std::exception&) {
    ShowError(std::string("Error verifying category") + RepairNewLine + db_.ElementCaption(element) + RepairNewLine +
              description);
  }
}

// Does for templates what the element walk does for elements, and appends to the same new store,
// so RegisterAllComponents must have opened it first. Unlike the elements' places, the new slots
// go straight into the template registry.
bool TRegistryRepair::TransferTemplates() {
  AddRepairLine(db_, "Transferring templates");
  IRegistry* templates = db_.Registries.TemplateRegistry.get();
  if (!templates) return true;
  IRegistry* categories = db_.Registries.CategoryRegistry.get();
  IRegistry* tasklists = db_.Registries.TasklistRegistry.get();
  try {
    TRegistryFiles files(templates);
    TComponentData data(&db_.View());
    const int32_t n = templates->CountMemberRecords();
    // Each template's slot as the old store holds it (position 0 is a slot
    // too); a template without one gets none in the new store either.
    const std::vector<int32_t> templateSlots = db_.CheckTemplateSlots(*templates);
    for (int32_t p = 1; p <= n; ++p) {
      if (templates->IsMemberDeleted(p)) continue;
      const int32_t slot = templateSlots[p];
      if (slot < 0) {
        templates->SetMemberSlot(p, -1);
        templates->SetMemberSlotData(p, 0);
        continue;
      }
      const std::string description = templates->DescribeMember(p);
      data.DisposeComponents();
      // The load may make its argument negative, while the old position in slot is still needed if
      // the data has to be carried over.
      int32_t at = slot;
      data.LoadComponentData(0, "", at);
      int32_t position = -1;
      uint16_t size = 0;
      bool saved = false;
      if (at >= 0) {
        TElementParameters& parameters = data.Parameters;
        if (parameters.Category != 0) {
          db_.ReportError(std::string("Non-zero category number in a template") + RepairNewLine +
                          (categories ? categories->DescribeMember(parameters.Category) : std::string()) +
                          RepairNewLine + description);
          parameters.Category = 0;
        }
        // The task is handled before the tasklist because its report still names the tasklist,
        // which is set to zero in the next step.
        if (parameters.Task != 0) {
          db_.ReportError(std::string("Non-zero task reference in a template") + RepairNewLine +
                          (tasklists ? tasklists->DescribeMember(parameters.Tasklist) : std::string()) +
                          RepairNewLine + "Task #" + std::to_string(parameters.Task));
          parameters.Task = 0;
        }
        if (parameters.Tasklist != 0) {
          db_.ReportError(std::string("Non-zero tasklist reference in a template") + RepairNewLine +
                          (tasklists ? tasklists->DescribeMember(parameters.Tasklist) : std::string()));
          parameters.Tasklist = 0;
        }
        data.ParentElement = 0;
        for (const TComponentData::TResolvedMember& r : data.RegisterResolvedMembers())
          ReportResolvedMember(db_, "the template " + description, r);
        saved = newStore_ && AppendComponentData(data, 0, *newStore_, position, size);
      }
      // Reached when the load failed, the append failed or there is no new store; the last case
      // makes the carrying over fail too, and the template is reported as lost.
      if (!saved) {
        // Carried over as stored, or lost with a report: never a template
        // pointing into the old store.
        if (!CarryOverOldSlot(slot, position, size)) {
          position = -1;
          size = 0;
          db_.ReportError("Template data lost" + std::string(RepairNewLine) + description);
        }
      }
      templates->SetMemberSlot(p, position);
      templates->SetMemberSlotData(p, size);
      data.DisposeComponents();
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error registering components", e);
    // Unlike a single unreadable slot, an exception here stops the transfer for the remaining
    // templates and cancels the repair.
    db_.Cancelled = true;
    return false;
  }
}

}  // namespace kv
