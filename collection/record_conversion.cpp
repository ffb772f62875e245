/*
 * Converts records in batches of up to 1024, each batch read, converted and written inside the
 * callback that ReplaceFileAtomically runs. An exception thrown there passes through both
 * functions, so neither the commit nor the deletion of the old file is reached.
 */
#include "collection/record_conversion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "foundation/progress_box.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace fs = std::filesystem;

void ReplaceFileAtomically(const std::string& path, const std::function<void(TFileHandle& file)>& write) {
  TAtomicReplace replace(path);
  write(replace.File());
  replace.Commit();
}

void ConvertRecordFile(const TRecordConversion& c) {
  std::ifstream in(c.From, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + c.From);
  in.seekg(0, std::ios::end);
  // Whole records only: 1050 bytes of 100-byte records count as 10.
  const size_t count = static_cast<size_t>(in.tellg()) / c.OldSize;
  in.seekg(0);
  TProgressBox box;
  box.Start(c.Caption, static_cast<int64_t>(count));
  constexpr size_t BufferRecords = 1024;
  std::vector<char> oldBuffer(BufferRecords * c.OldSize), newBuffer(BufferRecords * c.NewSize);
  ReplaceFileAtomically(c.To, [&](TFileHandle& file) {
    size_t done = 0;
    while (done < count) {
      const size_t n = std::min(BufferRecords, count - done);
      if (!in.read(oldBuffer.data(), static_cast<std::streamsize>(n * c.OldSize)))
        throw std::runtime_error("Cannot read " + c.From);
      // The buffer is reused, so without this a field that Convert leaves alone would carry bytes
      // of the previous batch.
      std::fill(newBuffer.begin(), newBuffer.end(), 0);
      for (size_t i = 0; i < n; ++i) {
        c.Convert(oldBuffer.data() + i * c.OldSize, newBuffer.data() + i * c.NewSize, done + i);
        if ((done + i + 1) % static_cast<size_t>(c.RefreshStep) == 0) box.ShowDone(static_cast<int64_t>(done + i + 1));
      }
      file.Write(newBuffer.data(), n * c.NewSize);
      done += n;
    }
  });
  // Closed before the removal, which Windows can refuse while the stream is open.
  in.close();
  if (c.DeleteOld) fs::remove(c.From);
}

}  // namespace kv
