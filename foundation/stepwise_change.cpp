#include "foundation/stepwise_change.h"

#include <cerrno>
#include <cstring>

#include "foundation/errors.h"
#include "platform/file_handle.h"

namespace kv {

namespace {

int depth = 0;
bool halfMade = false;  // the running change wrote (Writing)
bool stopped = false;

// A medium without room refuses every write after this one too.
bool MediumFull(const std::exception& e) {
  if (const auto* file = dynamic_cast<const TFileError*>(&e)) return file->Error() == ENOSPC || file->Error() == EDQUOT;
  // A step that put the file's failure into a message of its own.
  const std::string text = e.what();
  return text.find(std::strerror(ENOSPC)) != std::string::npos ||
         text.find(std::strerror(EDQUOT)) != std::string::npos;
}

// Told once already, by the change that stopped the writes.
bool StoppedBefore(const std::exception& e) { return dynamic_cast<const TWritesStoppedError*>(&e) != nullptr; }

}  // namespace

TStepwiseChange::TStepwiseChange() {
  if (depth++ == 0) halfMade = false;
}

TStepwiseChange::~TStepwiseChange() { --depth; }

void TStepwiseChange::Writing() {
  if (depth > 0) halfMade = true;
}

void TStepwiseChange::Failed(const std::string& what, const std::exception& e, const std::string& kept) {
  if (depth > 1) throw;
  if (StoppedBefore(e)) return;
  if (stopped || (!halfMade && !MediumFull(e))) {
    ShowExceptionError(stopped || kept.empty() ? what : what + "\r\n" + kept, e);
    return;
  }
  stopped = true;
  ShowExceptionError(what + "\r\n" + HalfChangeStopped, e);
}

bool InStepwiseChange() { return depth > 0; }

void StepFailed(const std::string& what, const std::exception& e) {
  if (depth > 0) throw;
  if (StoppedBefore(e)) return;
  ShowExceptionError(what, e);
}

bool WritesStopped() { return stopped; }

void ResumeWrites() { stopped = false; }

}  // namespace kv
