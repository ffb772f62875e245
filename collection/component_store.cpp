/*
 * Moves component data between memory and a store file of marked slots, named elsewhere by byte
 * position. To save, FillComponentBuffer lays the data out in a TComponentBuffer, SlotBytes puts
 * marker and length in front, and the slot goes to its old place, to the end of the file or into
 * an appender's pending block. To load, LoadFromFile checks marker and length, and ReadPayload
 * takes the fields out in the order they were laid down. Thread-local pointers let both directions
 * find a handle already held open for the same file name. A slot is written before the record that
 * names it.
 */
#include "collection/component_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/session_journal.h"
#include "foundation/errors.h"
#include "foundation/help_pages.h"
#include "foundation/stepwise_change.h"
#include "platform/file_handle.h"

namespace kv {

namespace {

// Makes a buffer the data's current one for a scope.
class TCurrentBuffer {
 public:
  TCurrentBuffer(TComponentBuffer*& current, TComponentBuffer& buffer) : current_(current) { current_ = &buffer; }
  // Goes back to null, not to an earlier buffer, so two such scopes on the same data must not
  // overlap.
  ~TCurrentBuffer() { current_ = nullptr; }
  TCurrentBuffer(const TCurrentBuffer&) = delete;
  TCurrentBuffer& operator=(const TCurrentBuffer&) = delete;

 private:
  TComponentBuffer*& current_;
};

}  // namespace

namespace {
// Every load and save of an element's slot takes a buffer of 40 KB. The
// bytes of the last one that went are kept for the next: an import of
// 100,000 items otherwise asks the heap for a large block twice an item,
// and each such request sweeps the heap's small free blocks together.
thread_local std::unique_ptr<uint8_t[]> spareBytes;
// Size of the block in spareBytes; it counts only while spareBytes is not null.
thread_local size_t spareSize = 0;
}  // namespace

// Takes over the thread's spare block when it is large enough, else asks the heap. A buffer alive
// at the same time as another finds no spare and gets a block of its own.
TComponentBuffer::TComponentBuffer(size_t capacity, int32_t element, ICollectionView* host)
    : allocated_(capacity), capacity_(capacity), element_(element), host_(host) {
  if (spareBytes && spareSize >= capacity) {
    start_ = std::move(spareBytes);
    // The block may be larger than asked for. Its true size is kept for the destructor, while
    // capacity_ stays the limit that writes and loads obey.
    allocated_ = spareSize;
    spareSize = 0;
  } else {
    start_.reset(new uint8_t[capacity]);
  }
}

TComponentBuffer::~TComponentBuffer() {
  // Of two blocks the larger stays as the spare. When this one is not larger, start_ frees it as
  // usual.
  if (spareBytes && spareSize >= allocated_) return;
  spareBytes = std::move(start_);
  spareSize = allocated_;
}

void TComponentBuffer::Write(const void* data, size_t n) {
  // pointer_ never passes capacity_, so the subtraction cannot wrap, as pointer_ + n could for a
  // huge n.
  if (n > capacity_ - pointer_)
    throw std::length_error("Error writing to component buffer: " + std::to_string(n) + " bytes");
  if (n > 0) std::memcpy(start_.get() + pointer_, data, n);
  pointer_ += n;
}

// For use after a load, which puts pointer_ at 0 and loaded_ at the payload length. The limit is
// loaded_ and not capacity_, since the bytes beyond it are left over from earlier use.
void TComponentBuffer::Read(void* data, size_t n) {
  if (n > loaded_ - pointer_) throw std::out_of_range("Component data ends before its last field");
  if (n > 0) std::memcpy(data, start_.get() + pointer_, n);
  pointer_ += n;
}

void TComponentBuffer::Skip(size_t n) {
  if (n > loaded_ - pointer_) throw std::out_of_range("Component data ends before its last field");
  pointer_ += n;
}

std::string TComponentBuffer::DefaultFile() const {
  if (!host_) throw std::runtime_error("No collection is open");
  return host_->CollectionFile("info\\compon.dat");
}

// Without a host there is no file to name. The outcome then looks like any failed load, position
// -1 and length 0, so the caller needs one test only.
uint16_t TComponentBuffer::LoadDefault(int32_t& position) {
  std::string file;
  try {
    file = DefaultFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load the component buffer", e);
    position = -1;
    return 0;
  }
  return LoadFromFile(file, position);
}

namespace {
// The innermost store held for reading on this thread.
thread_local TComponentStoreReadHold* heldStore = nullptr;
}  // namespace

// Holds form a stack through outer_ and must end in the reverse order of their making, on the same
// thread. When the open throws, the body never runs and heldStore keeps its old value.
TComponentStoreReadHold::TComponentStoreReadHold(const std::string& fileName)
    : fileName_(fileName), file_(TFileHandle::Open(fileName, TOpenMode::Read)), outer_(heldStore) {
  heldStore = this;
}

TComponentStoreReadHold::~TComponentStoreReadHold() { heldStore = outer_; }

// Serves the request from the window if it lies wholly inside, else refills the window from offset
// on. A run through the file from a jump reads 4096 bytes, then 8192, then 16384, up to 1 MB after
// eight doublings.
size_t TComponentStoreReadHold::ReadSome(int64_t offset, void* data, size_t n) {
  const int64_t windowEnd = windowStart_ + static_cast<int64_t>(window_.size());
  if (offset < windowStart_ || offset + static_cast<int64_t>(n) > windowEnd) {
    // Reading on from the window doubles it; a jump starts small again.
    const bool onward = offset >= windowStart_ && offset <= windowEnd + static_cast<int64_t>(kLargeWindow);
    windowSize_ = onward ? std::min(windowSize_ * 2, kLargeWindow) : kSmallWindow;
    // A request larger than the window size still has to fit whole: a payload of 40000 bytes with
    // a window of 4096 makes the window 40000 bytes long.
    window_.resize(std::max(windowSize_, n));
    // Cut down to the bytes the file really gave, so that the window's end computed from its size
    // is true near the end of the file as well.
    window_.resize(file_.ReadSomeAt(offset, window_.data(), window_.size()));
    windowStart_ = offset;
  }
  // With 2 bytes left in the file and 4 asked for, this gives 2; at or past the end it gives 0.
  // The caller compares the count with what it asked for.
  const size_t got = static_cast<size_t>(
      std::clamp<int64_t>(windowStart_ + static_cast<int64_t>(window_.size()) - offset, 0, static_cast<int64_t>(n)));
  std::memcpy(data, window_.data() + (offset - windowStart_), got);
  return got;
}

namespace {
// The innermost store held for writing on this thread.
thread_local TComponentStoreWriteHold* heldForWriting = nullptr;

// Looks at the innermost hold only and compares the names as written. An outer hold, or another
// spelling of the same path, is not found, and the caller then opens a handle of its own.
TComponentStoreWriteHold* WriteHoldOf(const std::string& fileName) {
  return heldForWriting != nullptr && heldForWriting->FileName() == fileName ? heldForWriting : nullptr;
}
}  // namespace

TComponentStoreWriteHold::TComponentStoreWriteHold(const std::string& fileName)
    : fileName_(fileName), file_(TFileHandle::Open(fileName, TOpenMode::OpenOrCreate)), outer_(heldForWriting) {
  heldForWriting = this;
}

TComponentStoreWriteHold::~TComponentStoreWriteHold() { heldForWriting = outer_; }

// Reads the four head bytes, checks them, then reads the payload to the start of the buffer. A
// length of 0 is a valid result for an empty slot, so callers must tell failure by position -1 and
// not by the length.
uint16_t TComponentBuffer::LoadFromFile(const std::string& fileName, int32_t& position) {
  pointer_ = 0;
  loaded_ = 0;
  // -1 means that no slot exists, which is no error: nothing is reported.
  if (position == -1) return 0;
  // The handler sets position to -1 before it builds its message, which still has to name the
  // place that was asked for.
  const int32_t asked = position;
  try {
    if (position < 0) throw std::runtime_error("Negative position");
    TFileHandle own;
    TComponentStoreWriteHold* written = WriteHoldOf(fileName);
    // A write hold on the file comes first, then a read hold, and only without either is the file
    // opened here.
    if (written == nullptr && (heldStore == nullptr || heldStore->FileName() != fileName))
      own = TFileHandle::Open(fileName, TOpenMode::Read);
    TComponentStoreReadHold* held = own.IsOpen() || written ? nullptr : heldStore;
    const auto readSome = [&](int64_t at, void* data, size_t n) {
      if (written) return written->File().ReadSomeAt(at, data, n);
      return held ? held->ReadSome(at, data, n) : own.ReadSomeAt(at, data, n);
    };
    uint16_t head[2] = {0, 0};
    if (readSome(position, head, sizeof head) != sizeof head)
      throw std::runtime_error("Position beyond the end of the file");
    // This case reports and returns by itself instead of throwing, because its message carries the
    // element's caption and a help link that the general handler does not give.
    if (head[0] != ComponentSlotMarker) {
      std::string caption = host_ ? host_->ElementCaption(element_) : "Element #" + std::to_string(element_);
      ShowErrorWithLink("Wrong component buffer marker\n   File=" + fileName + "\n   Position=" +
                            std::to_string(position) + "\n   " + caption,
                        ErrorsHelpPage);
      position = -1;
      return 0;
    }
    const uint16_t length = head[1];
    // A length that runs past the file or beyond the buffer is not trusted.
    if (length > capacity_) throw std::runtime_error("The slot's length exceeds the buffer");
    if (readSome(position + 4, start_.get(), length) != length)
      throw std::runtime_error("The slot's length runs past the end of the file");
    // Set only once the whole payload has arrived. After a failed load it is still 0, so a Read of
    // any byte throws instead of giving leftovers.
    loaded_ = length;
    return length;
  } catch (const std::exception&) {
    position = -1;
    ShowError("Cannot load the component buffer\n   File=" + fileName + "\n   Position=" + std::to_string(asked) +
              " set to zero\n   Element=" + std::to_string(element_));
    return 0;
  }
}

// Works on the copies at and newSize and assigns the parameters last, so an exception on the way
// leaves the caller's values alone. It does not check that the payload fits the old slot: a caller
// with a larger payload must pass a negative position, as SaveToComponentFile does, or the next
// slot is overwritten.
bool TComponentBuffer::SaveToFile(const std::string& fileName, int32_t& position, uint16_t& slotSize) {
  std::string file = fileName;
  try {
    if (host_) host_->CheckWriteAccess(TWriteKind::Content);
    if (file.empty()) file = DefaultFile();
    // Built before the file is opened, so a payload that is too long is refused without touching
    // the store.
    const std::vector<uint8_t> slot = SlotBytes();
    const size_t n = slot.size() - 4;
    TComponentStoreWriteHold* held = WriteHoldOf(file);
    TFileHandle own;
    if (!held) own = TFileHandle::Open(file, TOpenMode::OpenOrCreate);
    TFileHandle& fd = held ? held->File() : own;
    const int64_t size = fd.Size();
    int64_t at = position;
    uint16_t newSize = slotSize;
    if (at < 0) {
      at = size;
      newSize = static_cast<uint16_t>(n);
    } else {
      uint16_t marker = 0;
      // Overwriting needs proof that a slot starts here. Without the marker the data goes to the
      // end of the file and the caller gets the new position.
      if (fd.ReadSomeAt(at, &marker, 2) != 2 || marker != ComponentSlotMarker) {
        ShowError("Writing at illegal location to " + file + "\n   Element=" + std::to_string(element_));
        at = size;
        newSize = static_cast<uint16_t>(n);
      }
    }
    // Positions are kept as int32_t, so the end of the slot has to stay within 2147483647.
    if (at + static_cast<int64_t>(slot.size()) > std::numeric_limits<int32_t>::max())
      throw std::length_error("The component file cannot grow beyond 2 GB");
    fd.WriteAt(at, slot.data(), slot.size());
    own.Close();
    // slotSize is the room in the slot, not the payload's length. A payload of 300 bytes written
    // over a slot with room for 500 stores the length 300 but leaves slotSize at 500, so a later
    // payload of 450 still fits in place.
    if (newSize < n) newSize = static_cast<uint16_t>(n);
    position = static_cast<int32_t>(at);
    slotSize = newSize;
    return true;
  } catch (const std::exception& e) {
    StepFailed("Cannot save the component buffer to " + file + "\n   Element=" + std::to_string(element_), e);
    return false;
  }
}

bool TComponentBuffer::AppendTo(TComponentStoreAppender& store, int32_t& position, uint16_t& slotSize) {
  try {
    if (host_) host_->CheckWriteAccess(TWriteKind::Content);
    const std::vector<uint8_t> slot = SlotBytes();
    // The position is valid for the finished file, though the bytes may still wait in the
    // appender's memory. If this throws, neither output has changed.
    position = store.AppendSlot(slot.data(), slot.size());
    slotSize = static_cast<uint16_t>(slot.size() - 4);
    return true;
  } catch (const std::exception& e) {
    StepFailed("Cannot save the component buffer to " + store.FileName() + "\n   Element=" + std::to_string(element_),
               e);
    return false;
  }
}

// Takes the bytes up to pointer_, so it belongs after the last Write. A payload of 300 bytes gives
// 304: two for the marker, two for the length 300, then the payload.
std::vector<uint8_t> TComponentBuffer::SlotBytes() const {
  const size_t n = GetSize();
  if (n > std::numeric_limits<uint16_t>::max())
    throw std::length_error("The component data of " + std::to_string(n) +
                            " bytes exceeds the 65535 bytes a slot can hold");
  std::vector<uint8_t> slot(4 + n);
  const uint16_t head[2] = {ComponentSlotMarker, static_cast<uint16_t>(n)};
  std::memcpy(slot.data(), head, 4);
  if (n > 0) std::memcpy(slot.data() + 4, start_.get(), n);
  return slot;
}

// ---- TComponentStoreAppender -------------------------------------------------------

namespace {
// Written in blocks of this many bytes.
constexpr size_t kAppendBlock = size_t{1} << 20;
}  // namespace

TComponentStoreAppender::TComponentStoreAppender(const std::string& fileName)
    : fileName_(fileName), file_(TFileHandle::Open(fileName, TOpenMode::Create)) {
  // Before an append, pending_ normally holds less than a block, so room for one block and the
  // largest possible slot spares it from moving its bytes.
  pending_.reserve(kAppendBlock + 4 + std::numeric_limits<uint16_t>::max());
  // Takes bytes 0 to 3, so the first slot appended by a caller lies at position 4.
  const uint16_t empty[2] = {ComponentSlotMarker, 0};
  AppendSlot(empty, sizeof empty);
}

// The position is the size before the append, counting bytes that are still pending. The limit is
// tested first, so a refused slot leaves the size and the pending bytes as they were.
int32_t TComponentStoreAppender::AppendSlot(const void* slot, size_t n) {
  if (size_ + static_cast<int64_t>(n) > std::numeric_limits<int32_t>::max())
    throw std::length_error("The component file cannot grow beyond 2 GB");
  const auto at = static_cast<int32_t>(size_);
  const auto* bytes = static_cast<const uint8_t*>(slot);
  pending_.insert(pending_.end(), bytes, bytes + n);
  size_ += static_cast<int64_t>(n);
  if (pending_.size() >= kAppendBlock) Flush();
  return at;
}

void TComponentStoreAppender::Flush() {
  if (pending_.empty()) return;
  // size_ includes the pending bytes, so the block belongs that far before it: with size_ at
  // 3000000 and 1050000 pending, it goes to 1950000. Pending is cleared only after the write, so
  // an exception leaves offset and bytes matching.
  file_.WriteAt(size_ - static_cast<int64_t>(pending_.size()), pending_.data(), pending_.size());
  pending_.clear();
}

void TComponentStoreAppender::Finish() {
  Flush();
  file_.Close();
}

// ---- TComponentData: the store ---------------------------------------------------

void FillComponentBuffer(const TComponentData& data, TComponentBuffer& buffer, int32_t element) {
  const uint16_t parametersSize = ElementParametersSize;
  buffer.Write(&element, 4);
  buffer.Write(&data.ComponentNo, 1);
  buffer.Write(&parametersSize, 2);
  buffer.Write(&data.Parameters, parametersSize);
  for (int i = 1; i <= data.ComponentNo; ++i) {
    const TComponentSlot& s = data.Slots[i];
    const uint16_t size = static_cast<uint16_t>(s.Record.size());
    buffer.Write(&s.Type, 1);
    buffer.Write(&size, 2);
    buffer.Write(s.Record.data(), size);
  }
}

// An empty fileName stands for the default store of the collection. On failure position, slotSize
// and Modified keep their values, so the data can be saved again.
bool TComponentData::SaveToComponentFile(int32_t element, const std::string& fileName, int32_t& position,
                                         uint16_t& slotSize) {
  try {
    TComponentBuffer buffer(ComponentBufferCapacity, element, Database);
    TCurrentBuffer current(Buffer, buffer);
    FillComponentBuffer(*this, buffer, element);
    // A slot is reused only when the payload fits its room. With room for 300 and a payload of
    // 320, -1 sends the data to the end of the file and the old slot's bytes stay where they are.
    int32_t at = slotSize < buffer.GetSize() ? -1 : position;
    uint16_t size = slotSize;
    // A slot written over names other members than before: the notes of
    // the uses that change reach the session's journal first. A new slot
    // at the end is named by no record yet (the record that will name it
    // follows the notes).
    if (at >= 0) WriteHeldSessionNotes(Database);
    // Only a write that succeeded moves the slot and marks the data saved.
    if (!buffer.SaveToFile(fileName, at, size)) return false;
    position = at;
    slotSize = size;
    Modified = false;
    return true;
  } catch (const std::exception& e) {
    StepFailed("Cannot save data to component buffer", e);
    return false;
  }
}

// Needs no session notes, since a new slot overwrites none. Modified is cleared when the appender
// has taken the slot, which may be before it is on disk.
bool AppendComponentData(TComponentData& data, int32_t element, TComponentStoreAppender& store, int32_t& position,
                         uint16_t& slotSize) {
  try {
    TComponentBuffer buffer(ComponentBufferCapacity, element, data.Database);
    FillComponentBuffer(data, buffer, element);
    if (!buffer.AppendTo(store, position, slotSize)) return false;
    data.Modified = false;
    return true;
  } catch (const std::exception& e) {
    StepFailed("Cannot save data to component buffer", e);
    return false;
  }
}

// Writes the slot first and then the item record that names it, so the record never points to a
// slot that was not written. Data without changes counts as saved and touches nothing. A wrong
// ParentElement is only reported, and the save goes on under the number passed in.
bool TComponentData::Save(int32_t element) {
  if (element <= 0) {
    ShowError("ElementNo=" + std::to_string(element) + " at TComponentData.Save");
    return false;
  }
  if (!Modified) return true;
  // After a change stopped nothing is written, as its telling said: the
  // data stays unsaved without a word more.
  if (WritesStopped()) return false;
  if (element != ParentElement)
    ShowError("ElementNo<>ParentElement in TComponentData.Save\nElementNo=" + std::to_string(element) +
              "\nParentElement=" + std::to_string(ParentElement));
  // The slot and the record naming it: inside a change (an addition) a
  // refused write stops that change, which tells it. A refused slot
  // alone leaves the data to save again, as the window keeps it.
  TStepwiseChange change;
  bool slot = false;  // the slot's write is the one refused
  try {
    if (!Database) throw std::runtime_error("No collection is open");
    TItemInfo info = Database->GetItemInfo(element);
    int32_t position = info.ComponentPosition;  // packed fields: no references
    uint16_t slotSize = info.ComponentSize;
    // What the slot names now may count the element until the new data
    // has registered; the slot may be overwritten.
    if (position >= 0) NoteSlotRewrite(Database, element, position);
    slot = true;
    const bool written = SaveToComponentFile(element, "", position, slotSize);
    slot = false;
    if (written) {
      info.ComponentPosition = position;
      info.ComponentSize = slotSize;
      Database->SetItemInfo(element, info);
      // A record that did not take the new slot (its write was refused and
      // reported) still names what the old slot names: nothing is let go.
      const TItemInfo stored = Database->GetItemInfo(element);
      if (stored.ComponentPosition != info.ComponentPosition || stored.ComponentSize != info.ComponentSize)
        return false;
      ReleaseHeld();
      return true;
    }
  } catch (const std::exception& e) {
    // slot is true only after Database was found not null, so the first message can use it. The
    // other message covers a null Database and failures of the item record.
    change.Failed(slot ? "Cannot save the component buffer to " + Database->CollectionFile("info\\compon.dat") +
                             "\n   Element=" + std::to_string(element)
                       : std::string("Cannot save component data"),
                  e);
  }
  return false;
}

// The payload carries element number 0, which ReadPayload accepts for any element. The registry
// gets the position and size only after the slot was written.
void TComponentData::SaveAsTemplate(int32_t templateMember) {
  if (!Modified) return;
  if (ParentElement != 0)
    ShowError("ParentElement<>0 in TComponentData.SaveAsTemplate\nParentElement=" + std::to_string(ParentElement));
  try {
    IRegistry* templates = Database ? Database->GetRegistry(rkTemplate) : nullptr;
    if (!templates) throw std::runtime_error("No template registry");
    int32_t position = templates->GetMemberSlot(templateMember);
    const int32_t data = templates->GetMemberSlotData(templateMember);
    // The registry keeps the size as int32_t: 70000 becomes 65535 and a negative value 0. Room of
    // 0 is less than any payload, so the data then goes to a new slot.
    uint16_t slotSize = static_cast<uint16_t>(std::clamp<int32_t>(data, 0, 65535));
    if (position >= 0) NoteSlotRewrite(Database, 0, position);
    if (SaveToComponentFile(0, "", position, slotSize)) {
      templates->SetMemberSlot(templateMember, position);
      templates->SetMemberSlotData(templateMember, slotSize);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save template component data", e);
  }
}

// Also false for an element whose record holds -1, with nothing reported for that; its data has
// been reset all the same. A position that turns out bad is changed only in the local copy, not in
// the item record.
bool TComponentData::LoadElement(int32_t element) {
  try {
    if (!Database) throw std::runtime_error("No collection is open");
    int32_t position = Database->GetItemInfo(element).ComponentPosition;
    LoadComponentData(element, "", position);
    return position != -1;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load component data for element #" + std::to_string(element), e);
    return false;
  }
}

void TComponentData::LoadComponentData(int32_t element, const std::string& fileName, int32_t& position) {
  held_.clear();  // the stored slot still names them
  countedAhead_ = false;  // saved, or left to the recovery by a refused save
  Modified = false;
  ParentElement = element;
  if (ComponentNo != 0) {
    ShowError("DComponentNo<>0 in LoadComponentData");
    DisposeComponents();
  }
  // Comes before the early return, so that an element without a slot is reset too, and before
  // ReadPayload, which relies on these values where the stored block is shorter.
  ResetElementParameters(true);
  if (position < 0) return;
  try {
    TComponentBuffer buffer(ComponentBufferCapacity, element, Database);
    TCurrentBuffer current(Buffer, buffer);
    const uint16_t length = fileName.empty() ? buffer.LoadDefault(position) : buffer.LoadFromFile(fileName, position);
    // Marked modified so that the next Save does not skip the data. A valid slot of length 0 does
    // not come here: it leaves the data without components and unmodified.
    if (position == -1) {
      ShowError("Wrong component data pointer at element #" + std::to_string(element));
      Modified = true;
      return;
    }
    if (length > 0) ReadPayload(buffer, element, length);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load component data for element #" + std::to_string(element), e);
  }
}

void TComponentData::ReadPayload(TComponentBuffer& buffer, int32_t element, uint16_t) {
  int32_t stored = 0;
  buffer.Read(&stored, 4);
  // 0 on either side is no mismatch: templates are stored under 0, and their data may be loaded
  // for an element or the other way round.
  if (stored != element && stored != 0 && element != 0) {
    ShowError("Element number mismatch in component data\n   Value in compon.dat=" + std::to_string(stored) +
              "\n   Loading to=" + std::to_string(element));
    Modified = true;
  }
  uint8_t count = 0;
  buffer.Read(&count, 1);
  // Only the first MaxComponents are read; the bytes of the others stay unread in the buffer.
  if (count > MaxComponents) {
    ShowError("Component number overflow: " + std::to_string(count) + "\n   Element=" + std::to_string(element));
    count = MaxComponents;
    Modified = true;
  }
  uint16_t parametersSize = 0;
  buffer.Read(&parametersSize, 2);
  size_t surplus = 0;
  if (parametersSize > ElementParametersSize) {
    ShowError("Element parameters size mismatch\n   Expected size=" + std::to_string(ElementParametersSize) +
              "\n   Loaded size=" + std::to_string(parametersSize));
    Modified = true;
    surplus = parametersSize - ElementParametersSize;  // skipped: the stored size is known
    parametersSize = ElementParametersSize;
  } else if (parametersSize < ElementParametersSize) {
    // A block too short to hold Scaled comes from stores that kept pixels.
    Parameters.Scaled = 0;
    Modified = true;
  }
  // Starts as a copy of the current parameters, so a shorter stored block replaces only its first
  // bytes and the rest keep the reset values, with Scaled at 0. A block 6 bytes too long is read
  // up to the expected size, and Skip passes the 6 so that the first component's type is read from
  // the right place.
  uint8_t block[ElementParametersSize];
  std::memcpy(block, &Parameters, sizeof block);
  buffer.Read(block, parametersSize);
  std::memcpy(&Parameters, block, sizeof block);
  buffer.Skip(surplus);
  for (int i = 1; i <= count; ++i) {
    uint8_t type = 0;
    buffer.Read(&type, 1);
    // Without a known type there is no expected record size to check against, so reading stops.
    // The components before this one stay loaded.
    if (type > ctNone) {
      ShowError("Unregistered component type: " + std::to_string(type) + " at element #" + std::to_string(element));
      Modified = true;
      return;
    }
    uint16_t size = 0;
    buffer.Read(&size, 2);
    const uint16_t expected = ComponentRecordSize(type);
    if (size != expected) {
      Modified = true;
      // A longer record ends the load, while a shorter one is accepted: with 40 bytes expected and
      // 32 stored, the defaults set below fill the record and the Read replaces the first 32.
      if (size > expected) {
        ShowError("Component buffer size mismatch\n   Expected size=" + std::to_string(expected) +
                  "\n   Loaded size=" + std::to_string(size) + "\n   Element=" + std::to_string(element));
        return;
      }
    }
    if (AllocateComponent(i, type) == 0) return;
    // Has to come before the Read, which would otherwise lose its bytes to the defaults.
    InitComponentDefaults(i);
    buffer.Read(Slots[i].Record.data(), size);
  }
  // count is the number after the cut to MaxComponents, so a store with too many components is not
  // reported a second time here.
  if (ComponentNo != count) {
    Modified = true;
    ShowCountMismatch("component", count, ComponentNo);
  }
}

}  // namespace kv
