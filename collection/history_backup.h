#pragma once
// The repetition history of a whole collection as a text backup: written
// element by element in element order (each chain newest first), then the
// records no chain reaches; read back by merging each record into its
// element's history, so that importing a backup into the collection it came
// from stores no record twice.
//
// File layout (lines end in CR LF):
//   Repetition history backup
//   Collection=<collection path>
//   Date=<long date>, <long time>
//   <empty>
//   per element with a history: <empty>, its caption, one "Rep=" line per record
//   when some record is reached by no chain: <empty>, "=== Stray repetition
//   positions ===", <empty>, and per such record of a live element: <empty>,
//   "Stray " + caption, its "Rep=" line
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;

// File : Tools : Export : Repetition history. Asks for the file (nothing on
// cancel), writes it, reports the count and opens the file.
void ExportRepetitionHistory(TDatabase& db);
// File : Tools : Import : Repetition history. Asks for the file (nothing on
// cancel), checks its header, merges it and opens the report.
void ImportRepetitionHistory(TDatabase& db);

// The two halves without the file choice. Writing returns the records
// written; failures are reported and end the running pass, the file keeps
// what was written. Reading reports into the progress box and the report
// file "Rep History Import"; a line it cannot place is reported and skipped.
int32_t WriteRepetitionHistoryBackup(TDatabase& db, const std::string& fileName);
void ReadRepetitionHistoryBackup(TDatabase& db, const std::string& fileName);

// Whether a backup's "Collection=" path names the open collection. A path
// written on another system (another folder, Windows separators) names the
// same collection when the collection's name agrees, whatever its case.
bool IsSameCollectionPath(const std::string& backupPath, const std::string& collectionPath);

}  // namespace kv
