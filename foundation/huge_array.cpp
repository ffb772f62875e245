#include "foundation/huge_array.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace {

// Blocks from this size on are mapped: pages the system has not handed out
// yet are zero without being written.
constexpr size_t MappedFrom = 16 * 1024;

size_t BlockBytes(int64_t items) { return static_cast<size_t>(items) * sizeof(int32_t); }

int32_t* ZeroedBlock(int64_t items) {
  void* p = nullptr;
  if (items < 1 || items > INT32_MAX) throw std::bad_alloc();
  if (BlockBytes(items) >= MappedFrom) {
    p = ::mmap(nullptr, BlockBytes(items), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
  } else {
    p = std::calloc(static_cast<size_t>(items), sizeof(int32_t));
  }
  if (!p) throw std::bad_alloc();
  return static_cast<int32_t*>(p);
}

void FreeBlock(int32_t* p, int64_t items) {
  if (!p) return;
  if (BlockBytes(items) >= MappedFrom)
    ::munmap(p, BlockBytes(items));
  else
    std::free(p);
}

// The block grown to `items`, the new items zero; nullptr when there is no
// room (the old block then stays).
int32_t* GrownBlock(int32_t* p, int64_t oldItems, int64_t items) {
  if (BlockBytes(oldItems) >= MappedFrom) {
    void* moved = ::mremap(p, BlockBytes(oldItems), BlockBytes(items), MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : static_cast<int32_t*>(moved);
  }
  int32_t* fresh = nullptr;
  try {
    fresh = ZeroedBlock(items);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::memcpy(fresh, p, BlockBytes(oldItems));
  FreeBlock(p, oldItems);
  return fresh;
}

}  // namespace

void THugeArray::NewBlock(int64_t n) {
  int32_t* fresh = ZeroedBlock(n);
  FreeBlock(items_, size_);
  items_ = fresh;
  size_ = static_cast<int32_t>(n);
}

THugeArray::THugeArray(int32_t size) {
  const int64_t n = std::max<int32_t>(size, 1);
  try {
    NewBlock(n);
  } catch (const std::exception&) {
    ShowError("Out of memory!\r\nAllocating " + std::to_string(n * 4) + " bytes");
    NewBlock(1);
  }
}

THugeArray::~THugeArray() { FreeBlock(items_, size_); }

int32_t THugeArray::GetItem(int32_t index) const {
  if (index <= 0) return 0;
  if (index > Size()) {
    ShowFatalError("Reading from beyond HugeArray allocation");
    return 0;
  }
  return items_[static_cast<size_t>(index - 1)];
}

void THugeArray::SetItem(int32_t index, int32_t value) {
  if (index > Size() || index <= 0) {
    // The message is made only when it is needed: this is every queue's
    // inner loop.
    const std::string where = "\r\nIndex=" + std::to_string(index) + "\r\nValue=" + std::to_string(value);
    ShowFatalError(std::string(index > 0 ? "Writing beyond" : "Writing below") + " HugeArray allocation" + where);
    return;
  }
  items_[static_cast<size_t>(index - 1)] = value;
  ceiling_ = std::max(ceiling_, value);
  // An item set just after the part the ceiling holds for joins it: a
  // queue that grows at its end (the new elements of an import, each
  // checked for a duplicate) is never passed over again.
  if (ceilingKnown_ && index == ceilingCount_ + 1) ceilingCount_ = index;
  modified_ = true;
}

void THugeArray::SaveArray(const std::string& fileName, int32_t count, TReplaceSync sync) {
  if (!modified_) return;
  if (count > Size()) {
    ShowError("Saving request beyond memory allocation at THugeArray.SaveArray\r\nFile=" + fileName);
    count = Size();
  }
  count = std::max(count, 0);
  // The whole file is replaced at once, so a crash never leaves a
  // half-written queue behind.
  ReplaceFile(fileName, items_, static_cast<size_t>(count) * 4, sync);
  modified_ = false;
}

bool THugeArray::SaveArrayInPage(const std::string& fileName, int32_t count) {
  if (!modified_) return true;
  count = std::clamp(count, 0, Size());
  if (!RewriteInPage(fileName, items_, static_cast<size_t>(count) * 4)) return false;
  modified_ = false;
  return true;
}

void THugeArray::ReloadArray(const std::string& fileName) {
  try {
    const int64_t size = FileSizeOf(std::filesystem::path(fileName));
    if (size < 0) {
      if (CollectionAccess == amReadOnly) return;
      TFileHandle::Open(fileName, TOpenMode::OpenOrCreate).Close();
      return;
    }
    TFileHandle f = TFileHandle::Open(fileName, TOpenMode::Read);
    const uint64_t capacity = static_cast<uint64_t>(Size()) * 4;
    if (static_cast<uint64_t>(size) > capacity) {
      ShowError("Size of memory image does not match the allocation\r\nFile: " + fileName);
    }
    // Only whole values: trailing bytes beyond a multiple of 4 are not values.
    const uint64_t bytes = std::min<uint64_t>(static_cast<uint64_t>(size), capacity) / 4 * 4;
    ceilingKnown_ = false;
    const size_t got = f.ReadSomeAt(0, items_, bytes);
    if (got % 4 != 0) {
      // A file that shrank while read: keep the bytes of the torn value out.
      const size_t whole = got / 4 * 4;
      std::memset(reinterpret_cast<char*>(items_) + whole, 0, got - whole);
    }
  } catch (const std::exception& e) {
    ShowFatalError("Cannot reload HugeArray from " + fileName, e);
  }
}

void THugeArray::Reset() {
  std::fill_n(items_, size_, 0);
  ceilingKnown_ = false;
}

void THugeArray::DeleteItem(int32_t index, int32_t& count) {
  if (index == 0) {
    ShowError("Deleting at Index=0 from HugeArray");
    return;
  }
  if (index < 0 || index > count || count > Size()) {
    ShowError("Cannot delete HugeArray item at index " + std::to_string(index));
    return;
  }
  int32_t* p = items_;
  std::memmove(p + index - 1, p + index, static_cast<size_t>(count - index) * 4);
  p[count - 1] = 0;
  --count;
  // An item from beyond the part the ceiling was found for moved into it.
  ceilingKnown_ = false;
  modified_ = true;
}

int32_t THugeArray::Locate(int32_t value, int32_t count) const {
  if (count == -1) count = Size();
  if (count < 0 || count > Size()) {
    ShowExceptionError("Cannot locate a value in huge array block\r\nItemNo=" + std::to_string(value) +
                       "\r\nSize=" + std::to_string(count));
    return 0;
  }
  // A queue of 100,000 checked for a duplicate on every addition must not
  // cost a loop step per value: 16 values are compared at a time where the
  // processor can, and the block that holds the value is searched one by one.
  const int32_t* data = items_;
  if (!ceilingKnown_ || count > ceilingCount_) {
    ceiling_ = count > 0 ? *std::max_element(data, data + count) : 0;
    ceilingCount_ = count;
    ceilingKnown_ = true;
  }
  if (value > ceiling_) return 0;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi32(value);
  const auto equal = [&](int32_t at) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), wanted);
  };
  for (; i + 16 <= count; i += 16) {
    const __m128i hits = _mm_or_si128(_mm_or_si128(equal(i), equal(i + 4)), _mm_or_si128(equal(i + 8), equal(i + 12)));
    if (_mm_movemask_epi8(hits) != 0) break;
  }
#endif
  for (; i < count; ++i)
    if (data[i] == value) return i + 1;
  return 0;
}

bool THugeArray::Resize(int64_t newSize) {
  const int32_t oldSize = Size();
  try {
    if (newSize > INT32_MAX || newSize < 1) throw std::length_error("too many items");
    if (newSize == oldSize) return true;
    if (newSize < oldSize) throw std::length_error("an array never shrinks");
    int32_t* grown = GrownBlock(items_, oldSize, newSize);
    if (!grown) throw std::bad_alloc();
    items_ = grown;
    size_ = static_cast<int32_t>(newSize);
    // The new items are 0.
    ceiling_ = std::max(ceiling_, 0);
    return true;
  } catch (const std::exception&) {
    ShowError("Cannot resize HugeArray from " + std::to_string(oldSize) + " to " +
              std::to_string(newSize) + " bytes");
    return false;
  }
}

void THugeArray::Grow(uint16_t extra, bool markModified) {
  if (Resize(int64_t{Size()} + extra) && markModified) modified_ = true;
}

bool THugeArray::EnsureSize(int64_t size) {
  if (size <= Size()) return true;
  const int64_t steps = (size - Size() + HugeArrayStep - 1) / HugeArrayStep;
  return Resize(Size() + steps * HugeArrayStep);
}

void THugeArray::InsertBlock(int32_t index, uint16_t blockSize, int32_t& count) {
  if (index == 0) index = 1;
  try {
    if (index < 0 || count < 0 || count > Size()) throw std::out_of_range("index out of range");
    if (!EnsureSize(int64_t{count} + blockSize)) throw std::bad_alloc();
    int32_t* p = items_;
    if (index <= count) {
      std::memmove(p + index - 1 + blockSize, p + index - 1, static_cast<size_t>(count - index + 1) * 4);
    }
    count += blockSize;
    modified_ = true;
  } catch (const std::exception& e) {
    ShowFatalError("Cannot insert HugeArray block at " + std::to_string(index) +
                       " (size=" + std::to_string(blockSize) + ")",
                   e);
  }
}

void THugeArray::Clear(int32_t& count) {
  NewBlock(1);
  ceilingKnown_ = false;
  count = 0;
  modified_ = true;
}

}  // namespace kv
