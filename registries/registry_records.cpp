// Member records and their names: reading and writing the 30-byte records,
// the entries of the .reg file and the names a member shows.
#include "registries/registry.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/scattered_runs.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

namespace {

// The bytes go in as the machine holds them, and IsOwnEntry copies them back the same way, so the
// two must change together.
void Append32(std::string& s, int32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  s.append(b, 4);
}

// The entry ends in 0, the position and 1.
bool IsOwnEntry(const std::string& entry, int32_t position) {
  // The tail alone takes six bytes, so exactly 6 is an entry with an empty name; anything shorter
  // would make the subtraction below wrap.
  if (entry.size() < 6) return false;
  // l is the length of the name. For "Anna" at position 7 the entry has 10 bytes: l is 4, the 0
  // stands at index 4, the position at 5 to 8 and the 1 at index 9.
  const size_t l = entry.size() - 6;
  int32_t owner;
  std::memcpy(&owner, entry.data() + l + 1, 4);
  return entry[l] == 0 && entry[l + 5] == 1 && owner == position;
}

}  // namespace

namespace registry_detail {

// Writes one prepared block over and over, at most 1 MiB at a time, so a long fill needs little
// memory: 2.5 MiB takes three writes. A count of 0 writes nothing; a negative count must not be
// passed.
void WriteFill(TRegistryFile& file, int64_t offset, int64_t count, char fill) {
  const std::vector<char> block(static_cast<size_t>(std::min<int64_t>(count, int64_t{1} << 20)), fill);
  for (int64_t done = 0; done < count;) {
    const auto n = static_cast<size_t>(std::min<int64_t>(count - done, static_cast<int64_t>(block.size())));
    file.Write(offset + done, block.data(), n);
    done += static_cast<int64_t>(n);
  }
}

// Hands f a copy of each record in file order with its position, which counts from 1. The number
// of records is fixed before the first read, and a partial record at the end of the file is left
// out by the division.
void ForEachRecordOf(const TRegistryFile& mem, const std::function<void(int32_t, const TRegistryMemberRecord&)>& f) {
  const int64_t count = mem.Size() / kRecordSize;
  std::vector<char> chunk;
  for (int64_t first = 0; first < count; first += 65536) {
    const int64_t n = std::min<int64_t>(65536, count - first);
    chunk.resize(static_cast<size_t>(n * kRecordSize));
    mem.Read(first * kRecordSize, chunk.data(), chunk.size());
    for (int64_t i = 0; i < n; ++i) {
      TRegistryMemberRecord r;
      std::memcpy(&r, chunk.data() + i * kRecordSize, kRecordSize);
      f(static_cast<int32_t>(first + i + 1), r);
    }
  }
}

// The result keeps the order of the positions asked for, duplicates included, so callers can match
// it by index. Positions are not checked here: callers filter out what lies below 1 or above the
// highest one first.
std::vector<std::pair<int32_t, TRegistryMemberRecord>> ReadRecordsAt(const TRegistryFile& mem,
                                                                     const std::vector<int32_t>& positions) {
  // A few thousand at a time: the buffers stay small (each page new to the
  // process costs a fault).
  constexpr size_t kChunk = 4096;
  std::vector<std::pair<int32_t, TRegistryMemberRecord>> read;
  read.reserve(positions.size());
  std::vector<int64_t> indices;
  std::vector<TRegistryMemberRecord> records;
  for (size_t from = 0; from < positions.size(); from += kChunk) {
    const size_t n = std::min(kChunk, positions.size() - from);
    indices.resize(n);
    // Positions count from 1 and records in the file from 0, so position 1 is read at offset 0.
    for (size_t i = 0; i < n; ++i) indices[i] = int64_t{positions[from + i]} - 1;
    records.resize(n);
    // Neighbouring records come in one read: the callback gets the first index and the count of a
    // run and turns both into bytes.
    ReadScatteredRuns(indices, kRecordSize, records.data(), [&](int64_t first, int64_t count, void* run) {
      mem.Read(first * kRecordSize, run, static_cast<size_t>(count * kRecordSize));
    });
    for (size_t i = 0; i < n; ++i) read.emplace_back(positions[from + i], records[i]);
  }
  return read;
}

}  // namespace registry_detail

// The bytes 0 and 1 mark the tail of an entry, so a name must not bring its own. They are replaced
// before trimming, so that one at the end of the name goes too: "Ann" followed by a 1 becomes "Ann
// ", then "Ann".
std::string StoredMemberName(const std::string& name) {
  std::string s = name;
  for (auto& c : s)
    if (c == 0 || c == 1 || c == 26) c = ' ';
  return TrimMemberName(s);
}

// Only the end is trimmed; leading blanks stay part of the name. A name of nothing but blanks and
// line ends becomes empty.
std::string TrimMemberName(const std::string& name) {
  size_t n = name.size();
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\r' || name[n - 1] == '\n')) --n;
  return name.substr(0, n);
}

std::string MemberTitleLine(const std::string& utf8) {
  // The title line works on the stored form of a text.
  std::string s = Utf8ToStored(utf8);
  MakeTitleLine(s);
  // A line of blanks has no first character to start from and must leave here, since substr would
  // throw on that position. For "  Ann " first is 2 and the last non-blank 4, which gives 3
  // characters.
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return StoredToUtf8(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

void TRegistry::WriteFailed(const std::string& text, const std::exception& e) {
  StepFailed(CapitalStem() + " registry access error!" + kCrlf + "   " + text, e);
}

// An exception while the error is being shown is answered with a plain message instead of being
// passed on, so the caller can still finish its own clean-up, as IsInvalidPosition does after this
// call.
void TRegistry::ReportAccessError(const std::string& text) {
  try {
    ShowError(CapitalStem() + " registry access error!" + kCrlf + "   " + text);
  } catch (...) {
    MessageBoxSeam->PlainMessage("Fatal error!");
  }
}

// Position 0 means no member and is refused without a message. A position out of range is reported
// and set to 0 in the caller's variable, so a caller that passes its own reference loses it; one
// that passes a by-value parameter changes only its copy.
bool TRegistry::IsInvalidPosition(int32_t& position) {
  if (position == 0) return true;
  if (position < 0 || position > highest_) {
    // A damaged registry reported its lost members once as it opened: they
    // read as empty, and the caller keeps its position.
    if (IsLostPosition(position)) return true;
    ReportAccessError(std::string("Accessing registry member that does not exist") + kCrlf +
                      "   Position=" + std::to_string(position) + kCrlf + "   Highest position=" +
                      std::to_string(highest_));
    position = 0;
    ElementWindowSeam->MarkElementModified();
    return true;
  }
  return false;
}

// Sets highest_, the bound that the position checks in this class rely on, and returns it. Whole
// records count: with 30-byte records, 95 bytes give 3. A file whose size cannot be had counts as
// no records.
int32_t TRegistry::CountMemberRecords() {
  if (withoutFiles_) return highest_ = 0;  // what is left is not read
  // Open files are asked for their own size, as changes held in memory may not have reached the
  // disk yet.
  if (filesOpen_) return highest_ = static_cast<int32_t>(memFile_.Size() / kRecordSize);
  std::error_code ec;
  auto size = fs::file_size(FileWithExtension(".mem"), ec);
  highest_ = ec ? 0 : static_cast<int32_t>(size / kRecordSize);
  return highest_;
}

int32_t TRegistry::IndexCount() { return SubsetCount(0); }

// Makes no check of its own: the files must be open and the position within range, or the offset
// computed below is meaningless.
void TRegistry::ReadRecord(int32_t position, TRegistryMemberRecord& record) {
  // A change reads back the record it has just written (a new member and
  // its first user): the last records read or written are kept while the
  // files stay open, since only this object writes them then.
  if (recent_.Find(position - 1, &record)) return;
  // The file is read into a buffer first, so a read that throws leaves both the caller's record
  // and the kept records as they were.
  char buf[kRecordSize];
  memFile_.Read(static_cast<int64_t>(position - 1) * kRecordSize, buf, kRecordSize);
  std::memcpy(&record, buf, kRecordSize);
  recent_.Keep(position - 1, &record);
}

void TRegistry::WriteRecord(int32_t position, const TRegistryMemberRecord& record) {
  char buf[kRecordSize];
  std::memcpy(buf, &record, kRecordSize);
  recent_.Forget(position - 1);  // a failed write leaves the record unknown
  memFile_.Write(static_cast<int64_t>(position - 1) * kRecordSize, buf, kRecordSize);
  // Reached only when the write went through, so the kept records, highest_ and the map of free
  // records follow what the file holds.
  NoteRecordWritten(position, record);
}

// Brings the state derived from the member file up to date with one written record: the kept copy,
// the highest position and, once MapFreeRecords has run, the map and count of free records.
void TRegistry::NoteRecordWritten(int32_t position, const TRegistryMemberRecord& record) {
  recent_.Keep(position - 1, &record);
  if (position > highest_) highest_ = position;
  if (freeKnown_) {
    // Positions the map did not cover start as not free, which agrees with freeCount_, where they
    // have not been counted.
    if (freeMap_.size() < static_cast<size_t>(position)) freeMap_.resize(static_cast<size_t>(position), 0);
    uint8_t& known = freeMap_[static_cast<size_t>(position - 1)];
    const uint8_t free = record.TextOffset == 0 && record.RedirectTo == 0;
    // The difference is -1, 0 or 1: a free record put to use has free 0 and known 1, so the count
    // drops by one; writing it again in the same state changes nothing.
    freeCount_ += free - known;
    known = free;
  }
}

void TRegistry::MapFreeRecords() {
  // One pass over the member file; kept up to date by WriteRecord while the
  // files stay open.
  freeMap_.assign(static_cast<size_t>(memFile_.Size() / kRecordSize), 0);
  freeCount_ = 0;
  ForEachRecordOf(memFile_, [&](int32_t p, const TRegistryMemberRecord& r) {
    const uint8_t free = r.TextOffset == 0 && r.RedirectTo == 0;
    freeMap_[static_cast<size_t>(p - 1)] = free;
    freeCount_ += free;
  });
  // Set only after the whole pass, so a read that throws on the way does not declare a half-filled
  // map complete.
  freeKnown_ = true;
  probingAllocations_ = 0;
}

// Free means neither a text nor a redirection: a record without a text that still redirects to
// another is in use. Without the map the record itself is read, which needs the files open.
bool TRegistry::IsFreeRecord(int32_t position) {
  if (position < 1 || position > highest_) return false;
  if (freeKnown_)
    return static_cast<size_t>(position) <= freeMap_.size() && freeMap_[static_cast<size_t>(position - 1)] != 0;
  TRegistryMemberRecord r;
  ReadRecord(position, r);
  return r.TextOffset == 0 && r.RedirectTo == 0;
}

// An empty result covers a nameless member, a damaged entry and a failed read alike; the failures
// are reported on the way, so callers need no error path for them.
std::string TRegistry::ReadEntry(int32_t position, const TRegistryMemberRecord& record) {
  if (!EntryToRead(position, record)) return {};
  std::string entry(static_cast<size_t>(record.TextLength), '\0');
  try {
    // TextOffset counts from 1, since 0 marks a record without a text; the file counts from 0.
    regFile_.Read(record.TextOffset - 1, entry.data(), entry.size());
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading from a text file", e);
    return {};
  }
  return NameOfEntry(position, std::move(entry));
}

// Decides from the record alone, before any read, whether there is a name to fetch. False means
// the name is empty, and a message goes out only where the record is damaged.
bool TRegistry::EntryToRead(int32_t position, const TRegistryMemberRecord& record) {
  if (record.TextOffset <= 0) return false;
  // Length 6 is just the tail, a valid empty name; the shortest entry worth reading has 7 bytes,
  // one character and the tail.
  if (record.TextLength == 0 || record.TextLength == 6) return false;
  // A length no entry can have is damage of the member record, named so;
  // a short one of 1 to 5 bytes is the older program's known fault.
  if (record.TextLength < 0) {
    ReportLostName(position, "has a damaged length in its member record");
    return false;
  }
  if (record.TextLength < 7) {
    // ReportLostName makes the same test, but asking first spares building this text for every
    // further short entry.
    if (!DamageReported(TRegistryDamage::NamesFile))
      ReportLostName(position, "is shorter than any entry in its member record (TextLen<7 in ExtractTextFromFile: " +
                                   std::to_string(record.TextLength) + ")");
    return false;
  }
  // Checked before a buffer of TextLength bytes is made, so a damaged length cannot ask for more
  // memory than the file has bytes.
  if (!EntryInsideFile(record)) {
    ReportLostName(position, "lies beyond the end of the file");
    return false;
  }
  return true;
}

std::string TRegistry::NameOfEntry(int32_t position, std::string entry) {
  // Another member's entry where the file was cut and written on is not
  // this member's name.
  if (!IsOwnEntry(entry, position)) {
    ReportLostName(position, "has no terminator");
    return {};
  }
  // Cuts the tail off; IsOwnEntry has already required six bytes, so the subtraction cannot wrap.
  entry.resize(entry.size() - 6);
  return entry;
}

void TRegistry::ReportLostName(int32_t position, std::string_view fault) {
  // A name the file lost reads as empty: reported once, as each further
  // lost name has the same cause. The message is built only for that once:
  // built for every member of a file that lost its names, it took most of
  // the reading's time.
  if (DamageReported(TRegistryDamage::NamesFile)) return;
  ReportDamage(TRegistryDamage::NamesFile, "Error in registry text file " + FileWithExtension(".reg").string() +
                                               ": the entry of position " + std::to_string(position) + " " + std::string(fault) +
                                               kCrlf + "Names that the file lost read as empty" + kCrlf +
                                               "Run File > Repair collection (Ctrl+F12)");
}

// Reads many names with few reads. named gets one element for each member, at the same index, and
// a name that cannot be read stays empty there, so callers can rely on the sizes being equal.
void TRegistry::ReadEntries(std::vector<std::pair<int32_t, TRegistryMemberRecord>>& members,
                            std::vector<TNamedMember>& named) {
  named.clear();
  named.reserve(members.size());
  for (const auto& [position, record] : members) named.push_back({position, {}});
  // The entries to read, in file order; the others keep their empty names.
  std::vector<size_t> toRead;
  for (size_t i = 0; i < members.size(); ++i)
    if (EntryToRead(members[i].first, members[i].second)) toRead.push_back(i);
  // Widened to 64 bits because the offset and length of a record can together exceed what 32 bits
  // hold.
  const auto offset = [&](size_t i) { return int64_t{members[i].second.TextOffset} - 1; };
  const auto end = [&](size_t i) { return offset(i) + members[i].second.TextLength; };
  // Indices are sorted, not the members, so the results can be put back in the caller's order.
  std::sort(toRead.begin(), toRead.end(), [&](size_t a, size_t b) { return offset(a) < offset(b); });
  // Runs of up to 4 MB (one longer entry is a run of its own); gaps of up
  // to a few KB between entries (blanked ones, others' names) are read and
  // passed over, a wider one ends the run: names spread over the file (a
  // sample) cost a read each, not the file between them.
  constexpr int64_t kRun = 4 << 20, kGap = 8192;
  std::vector<char> run;
  for (size_t first = 0; first < toRead.size();) {
    const int64_t start = offset(toRead[first]);
    int64_t stop = end(toRead[first]);
    size_t last = first + 1;
    // With entries at 0 to 100, 5000 to 5100 and from 20000, the second joins the run, as 5000 is
    // within 100 + 8192; the third does not, as 20000 is above 5100 + 8192 = 13292, and starts the
    // next run.
    for (; last < toRead.size() && end(toRead[last]) - start <= kRun && offset(toRead[last]) <= stop + kGap; ++last)
      stop = std::max(stop, end(toRead[last]));
    run.resize(static_cast<size_t>(stop - start));
    try {
      regFile_.Read(start, run.data(), run.size());
    } catch (const std::exception& e) {
      ShowExceptionError("Error reading from a text file", e);
      // A failed run costs only its own names, which stay empty; reading goes on with the next
      // run.
      first = last;
      continue;
    }
    for (size_t k = first; k < last; ++k) {
      const size_t i = toRead[k];
      // Each entry is cut from the run by its distance from the start and checked for its owner,
      // just as a single read would be.
      named[i].Name = NameOfEntry(members[i].first, std::string(run.data() + (offset(i) - start),
                                                               static_cast<size_t>(members[i].second.TextLength)));
    }
    first = last;
  }
}

// Adds the entry at the end of the file and points the record at it. The record is changed in
// memory only; the caller has to write it, or nothing refers to the new entry.
void TRegistry::AppendEntry(int32_t position, const std::string& stored, TRegistryMemberRecord& record) {
  std::string entry = StoredMemberName(stored);
  const size_t l = entry.size();
  entry += '\0';
  Append32(entry, position);
  entry += '\1';
  // Taken before the append, while the size is still the start of the new entry. With 100 bytes in
  // the file, "Anna" gets offset 101 and length 10.
  record.TextOffset = static_cast<int32_t>(regFile_.Size() + 1);
  record.TextLength = static_cast<int32_t>(l + 6);
  regFile_.Append(entry.data(), entry.size());
}

// The sum is made in 64 bits so that damaged values cannot wrap. An entry may end exactly at the
// end of the file: offset 101 and length 10 fit a file of 110 bytes.
bool TRegistry::EntryInsideFile(const TRegistryMemberRecord& record) const {
  return record.TextOffset > 0 && record.TextLength > 0 &&
         int64_t{record.TextOffset} - 1 + record.TextLength <= regFile_.Size();
}

// Unlike ReadEntry this reports nothing: a short read or a foreign tail is just a no.
bool TRegistry::OwnsEntry(int32_t position, const TRegistryMemberRecord& record) {
  if (record.TextLength < 6 || !EntryInsideFile(record)) return false;
  std::string entry(static_cast<size_t>(record.TextLength), '\0');
  return regFile_.ReadSome(record.TextOffset - 1, entry.data(), entry.size()) == entry.size() &&
         IsOwnEntry(entry, position);
}

void TRegistry::BlankEntry(int32_t position, const TRegistryMemberRecord& record) {
  // A damaged record must not blank, nor grow the file by, what it never
  // held: not past the end, nor another member's entry.
  if (!OwnsEntry(position, record)) return;
  // The whole entry is overwritten, tail included, so it no longer passes IsOwnEntry. The length
  // stays the same, as the offsets of the entries behind it must go on being right. The record is
  // left to the caller.
  std::string twos(static_cast<size_t>(record.TextLength), '\2');
  regFile_.Write(record.TextOffset - 1, twos.data(), twos.size());
}

// Returns a reference, so a position out of range needs an empty string that outlives the call. A
// name not yet known is read and kept in names_.
const std::string& TRegistry::IndexName(int32_t position) {
  static const std::string kEmpty;
  if (position <= 0 || position > highest_) return kEmpty;
  if (const std::string* known = names_.Find(position)) return *known;
  return names_.Keep(position, SampledName(position));
}

// Uses a name already kept but does not keep what it reads, so passing over many members does not
// fill names_. The record is taken as it stands, without following a redirection.
std::string TRegistry::SampledName(int32_t position) {
  if (position <= 0 || position > highest_) return {};
  if (const std::string* known = names_.Find(position)) return *known;
  TFilesBracket files(*this);
  TRegistryMemberRecord r;
  ReadRecord(position, r);
  return ReadEntry(position, r);
}

// Gives the names in the order asked, with the file read once for all the unknown ones. Positions
// out of range get an empty name without a message.
std::vector<std::string> TRegistry::SampledNames(const std::vector<int32_t>& positions) {
  std::vector<std::string> names(positions.size());
  std::vector<int32_t> unknown;
  for (size_t i = 0; i < positions.size(); ++i) {
    const int32_t p = positions[i];
    if (p <= 0 || p > highest_) continue;
    if (const std::string* known = names_.Find(p))
      names[i] = *known;
    else
      unknown.push_back(p);
  }
  if (unknown.empty()) return names;
  // Sorted and without duplicates, each member is read once and can be found by binary search. For
  // 9, 4, 9 the list is 4, 9, and both nines take the name at index 1.
  std::sort(unknown.begin(), unknown.end());
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  TFilesBracket files(*this);
  std::vector<std::pair<int32_t, TRegistryMemberRecord>> records = ReadRecordsAt(memFile_, unknown);
  std::vector<TNamedMember> named;
  ReadEntries(records, named);
  for (size_t i = 0; i < positions.size(); ++i) {
    // A name that is known but empty passes this test; it was not put in the unknown list, so the
    // search misses it and it stays empty.
    if (!names[i].empty() || positions[i] <= 0 || positions[i] > highest_) continue;
    const auto at = std::lower_bound(unknown.begin(), unknown.end(), positions[i]);
    if (at != unknown.end() && *at == positions[i]) names[i] = named[static_cast<size_t>(at - unknown.begin())].Name;
  }
  return names;
}

void TRegistry::ForgetName(int32_t position) { names_.Forget(position); }

// ---------------------------------------------------------------- reading

void TRegistry::ReadMember(int32_t& position, bool decode, std::string& text) {
  text.clear();
  // In these two kinds a position above the known highest may be a member added since the last
  // count, so the file is counted again. If it is still above, the text stays empty, without the
  // error and the reset that IsInvalidPosition would bring.
  if ((kind_ == rkTranslation || kind_ == rkComment) && position > highest_) {
    CountMemberRecords();
    if (position > highest_) return;
  }
  if (IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    if (!ReadResolvedRecord(position, 0, r)) return;
    if (r.TextOffset <= 0) {
      if (kind_ == rkTranslation) text = "?";
      return;
    }
    // The entry is checked against position, so position and r must belong to the same member
    // here.
    std::string stored = ReadEntry(position, r);
    text = StoredToUtf8(stored);
  } catch (const std::exception& e) {
    // Files kept in memory hold changes not written yet: they stay open.
    if (memFile_.InMemory()) {
      ShowExceptionError("Cannot read item from registry position " + std::to_string(position), e);
      text.clear();
      return;
    }
    // Cleared along with the closing, because CountMemberRecords and others take the flag as leave
    // to use the open files.
    filesOpen_ = false;
    memFile_.Close();
    regFile_.Close();
    lstFile_.Close();
    ShowExceptionError("Cannot read item from registry position " + std::to_string(position) + kCrlf +
                           "Shutting down current registry files",
                       e);
    text.clear();
  }
}

void TRegistry::GetMemberName(int32_t& position, std::string& text) { ReadMember(position, true, text); }

// Gives the stored bytes without turning them into UTF-8. A translation without a text stays empty
// here instead of "?", and a failed read leaves the files open.
void TRegistry::GetMemberNameRaw(int32_t& position, std::string& text) {
  text.clear();
  if (IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    if (!ReadResolvedRecord(position, 0, r)) return;
    text = ReadEntry(position, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read item from registry position " + std::to_string(position), e);
  }
}

void TRegistry::GetMemberTitle(int32_t& position, std::string& text) {
  GetMemberName(position, text);
  text = MemberTitleLine(text);
}

// Made for messages, so it must not raise one for a bad position: the range is tested first and a
// copy is passed on. A position out of range yields the number with empty quotes.
std::string TRegistry::DescribeMember(int32_t position) {
  std::string title;
  int32_t p = position;
  if (p > 0 && p <= highest_) GetMemberTitle(p, title);
  return CapitalStem() + " #" + std::to_string(position) + ": \"" + title + "\"";
}

// On false the record is not filled in, so callers must test the result before using it. Read
// errors are passed on as exceptions, which is why the callers below have their own handlers.
bool TRegistry::GetMemberRecord(int32_t position, TRegistryMemberRecord& record) {
  if (IsInvalidPosition(position)) return false;
  TFilesBracket files(*this);
  ReadRecord(position, record);
  return true;
}

bool TRegistry::IsMemberDeleted(int32_t position) {
  // What damage took is not known to be deleted: references to it are kept.
  if (IsLostPosition(position)) return false;
  // Tested before GetMemberRecord, which would report the position as an error; here being outside
  // simply counts as deleted.
  if (position <= 0 || position > highest_) return true;
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return true;
    // Having no text is enough, even if the record redirects elsewhere; IsFreeRecord is stricter
    // and wants both fields 0.
    return r.TextOffset == 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot verify registry member status at position " + std::to_string(position), e);
    // A member that cannot be read counts as present, so that references to it are not dropped
    // over a read error.
    return false;
  }
}

// Returns 0 for a bad position or a failed read too, so 0 alone does not prove that the member has
// format 0.
uint8_t TRegistry::GetMemberFormat(int32_t& position) {
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return 0;
    return r.Format;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine format for position " + std::to_string(position), e);
    return 0;
  }
}

std::vector<int32_t> TRegistry::MembersOfFormat(const std::vector<int32_t>& positions, uint8_t format) {
  std::vector<int32_t> inside;
  // ReadRecordsAt does not check its positions, so those outside the registry are dropped here,
  // without a message.
  for (const int32_t p : positions)
    if (p >= 1 && p <= highest_) inside.push_back(p);
  std::vector<int32_t> found;
  if (inside.empty()) return found;
  try {
    TFilesBracket files(*this);
    for (const auto& [p, r] : ReadRecordsAt(memFile_, inside))
      if (r.TextOffset != 0 && r.Format == format) found.push_back(p);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine the format of " + std::to_string(inside.size()) + " registry members", e);
    // A failure gives an empty list, not the part found so far.
    return {};
  }
  return found;
}

int32_t TRegistry::GetMemberSlot(int32_t position) {
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return 0;
    // For a template, -1 tells a deleted member from one that has no slot; in other kinds both
    // give 0.
    if (r.TextOffset == 0) return kind_ == rkTemplate ? -1 : 0;
    return r.Slot;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access registry object slot", e);
    return 0;
  }
}

// Serves the getters below through a pointer to the field wanted. Failure and a bad position give
// 0, the same as a field that holds 0.
int32_t TRegistry::ReadMemberField(int32_t position, int32_t TRegistryMemberRecord::*field,
                                   const char* failure) {
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return 0;
    int32_t value;  // the record is packed: copy, never load through the member
    std::memcpy(&value, &(r.*field), sizeof value);
    return value;
  } catch (const std::exception&) {
    ReportAccessError(failure);
    return 0;
  }
}

int32_t TRegistry::GetMemberSlotData(int32_t position) {
  return ReadMemberField(position, &TRegistryMemberRecord::SlotData, "Cannot access slot data");
}

int32_t TRegistry::GetTextOffset(int32_t position) {
  return ReadMemberField(position, &TRegistryMemberRecord::TextOffset,
                         "Cannot access registry text pointer");
}

int32_t TRegistry::GetTextLength(int32_t position) {
  return ReadMemberField(position, &TRegistryMemberRecord::TextLength,
                         "Cannot access registry text length");
}
// ---------------------------------------------------------------- writing the record

void TRegistry::ChangeRecord(int32_t position, const std::string& errorText,
                             const std::function<void(TRegistryMemberRecord&)>& change) {
  // Reads the record, lets change alter it and writes it back whole, so fields the callback does
  // not touch keep their values. Callers must have checked the position. If change throws, nothing
  // is written.
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    change(r);
    WriteRecord(position, r);
  } catch (const std::exception& e) {
    WriteFailed(errorText, e);
  }
}

void TRegistry::SetMemberFormat(int32_t position, uint8_t format) {
  if (position == 0 || IsInvalidPosition(position)) return;
  ChangeRecord(position, "Cannot set registry position format at " + std::to_string(position),
               [&](TRegistryMemberRecord& r) { r.Format = format; });
}

void TRegistry::SetMemberSlot(int32_t position, int32_t slot) {
  // Access is asked first, so without it the call ends quietly, before IsInvalidPosition could
  // show an error.
  if (!FullAccess() || position == 0 || IsInvalidPosition(position)) return;
  ChangeRecord(position,
               "Cannot set registry filespace slot " + std::to_string(slot) + " at " + std::to_string(position),
               [&](TRegistryMemberRecord& r) { r.Slot = slot; });
}

// Slot, slot data and format change in one write, so the file does not hold a page's slot beside
// another format. A slot of 0 takes the page away and returns the member to format 0.
void TRegistry::SetTextPage(int32_t position, int32_t slot) {
  if (!FullAccess() || position == 0 || IsInvalidPosition(position)) return;
  ChangeRecord(position, "Cannot set the page of registry member " + std::to_string(position),
               [&](TRegistryMemberRecord& r) {
                 r.Slot = slot;
                 r.SlotData = 0;
                 r.Format = slot != 0 ? 2 : 0;
               });
}

void TRegistry::MoveObjectToSlot(int32_t position, int32_t slot, const std::string& fileName) {
  if (!FullAccess() || position == 0 || IsInvalidPosition(position)) return;
  const uint8_t format = FileFormatOf(fileName);
  ChangeRecord(position, "Cannot set registry filespace slot " + std::to_string(slot) + " at " + std::to_string(position),
               [&](TRegistryMemberRecord& r) {
                 r.Slot = slot;
                 // Programs keep their Format, which does not hold a file format for them: the
                 // statistics compare it with a comma.
                 if (kind_ != rkProgram) r.Format = format;
               });
}

void TRegistry::SetMemberSlotData(int32_t position, int32_t data) {
  if (!FullAccess() || position == 0 || IsInvalidPosition(position)) return;
  ChangeRecord(position, "Cannot set registry filespace slot data at " + std::to_string(position),
               [&](TRegistryMemberRecord& r) { r.SlotData = data; });
}
// ---------------------------------------------------------------- texts (base: none)

void TRegistry::SetTextFont(int32_t, int32_t, bool, bool) {}
void TRegistry::DropHTMLFile(int32_t) {}
// This version has no RTF store to draw on: the call ends in a message and no file is written.
void TRegistry::ExtractRTF(const std::string& storeFile, int64_t, const std::string&, int64_t) {
  ShowError(std::string("Error extracting RTF file") + kCrlf + storeFile);
}
void TRegistry::IntegrateRTFFile(int32_t position, const std::string& fileName, bool) {
  ShowError(std::string("Cannot integrate RTF file:") + kCrlf + fileName + kCrlf + "Posit=" + std::to_string(position));
}
int32_t TRegistry::ImportRTFFile(const std::string& storeFile, int64_t, int64_t) {
  ShowError("Cannot import from RTF file: " + storeFile);
  // 0 is no valid position, so the caller can tell that no member was added.
  return 0;
}

}  // namespace kv
