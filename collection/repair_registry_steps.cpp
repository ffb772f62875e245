// Placeholders for the registry, filespace and lexicon steps of the repair,
// which their own files define; the strong definitions replace these at link.
#include "collection/repair_database.h"
#include "foundation/progress_box.h"

namespace kv {

namespace {
void Skipped(TRDatabase& db, const char* step) {
  if (db.Progress != nullptr) db.Progress->AddMessage(std::string("Skipped: ") + step, false);
}
}  // namespace

__attribute__((weak)) void TRDatabase::RecoverRegistries() { Skipped(*this, "rebuilding the registries"); }
__attribute__((weak)) void TRDatabase::VerifyFilespace() { Skipped(*this, "verifying the filespace"); }
__attribute__((weak)) void TRDatabase::RebuildLexicon() { Skipped(*this, "rebuilding the lexicon"); }

}  // namespace kv
