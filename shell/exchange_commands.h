#pragma once
// The File menu's import and export of learning material: element text,
// the learning-process backup and XML. An import runs on the open collection
// and then opens it again, so that every window shows what came in.
#include <cstdint>

namespace kv {

class TDatabase;
class TCollectionCommands;

enum class TExchangeCommand : uint8_t { ImportElementText, ImportLearningBackup, ImportLearningXML, ExportXML };

void RunExchangeCommand(TExchangeCommand command, TDatabase& db, TCollectionCommands& collections);
// The collection opened again after an import, so that every window shows
// what came in.
void ReopenAfterImport(TDatabase& db, TCollectionCommands& collections);

}  // namespace kv
