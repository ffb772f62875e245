#pragma once
// A change of the open collection that writes several files (a grade, an
// addition, a deletion, a forget) runs in the scope of a TStepwiseChange and
// stops at the first write that fails, whichever file refuses it.
//
// While a change runs, a step whose write fails throws on (StepFailed)
// instead of reporting and going on, so that nothing after the failed
// write is tried; the change reports once, at its edge (Failed), with the
// cause the file layer gave ("Operation not permitted", "No space left on
// device"). Changes nest: an inner one passes the failure on, and the
// outermost reports.
//
// A change that fails after its first write (Writing) leaves the files as a
// kill at that write would; so does any change on a full medium, which
// refuses every write after. From then on nothing is written to the
// collection until it is opened again (WritesStopped: MayWrite and
// CheckWriteAccess refuse, and so does every writer that asks them), and
// the session marker stays at closing, so that the next opening sets right
// what the change left, as after a kill.
#include <exception>
#include <stdexcept>
#include <string>

namespace kv {

// Said when a change stopped at a write that failed, and of every write
// tried after it.
inline constexpr const char* HalfChangeStopped =
    "The change stopped at the write that failed. Nothing more is written to this collection until it is opened "
    "again; the opening then sets right what the change left";

// The refusal of a write tried after a change stopped (CheckWriteAccess).
// The change that stopped told it once, saying that nothing more is
// written: a change refused so is refused quietly, its state left for the
// next opening.
class TWritesStoppedError : public std::runtime_error {
 public:
  TWritesStoppedError() : std::runtime_error(HalfChangeStopped) {}
};

class TStepwiseChange {
 public:
  TStepwiseChange();
  ~TStepwiseChange();
  TStepwiseChange(const TStepwiseChange&) = delete;
  TStepwiseChange& operator=(const TStepwiseChange&) = delete;
  // The first write of the change comes next: a failure from here on
  // leaves the change half made.
  static void Writing();
  // Called in the change's catch: an inner change rethrows the exception
  // being handled; the outermost reports it once and, when the change was
  // half made or the medium is full, stops the writes. A change refused
  // because the writes were stopped says nothing. kept: said with a change
  // that stopped before its first write, the writes going on, of what its
  // caller keeps to write again.
  void Failed(const std::string& what, const std::exception& e, const std::string& kept = {});
};

// True while a change runs.
bool InStepwiseChange();
// Called in the catch of a step that may belong to a change: inside one it
// rethrows the exception being handled, else it reports it (a step refused
// because the writes were stopped says nothing).
void StepFailed(const std::string& what, const std::exception& e);

// A change stopped halfway since the collection was opened.
bool WritesStopped();
// The collection is opened (again): its writes go on.
void ResumeWrites();

}  // namespace kv
