#pragma once
// The File menu's import and export of learning material: element text,
// the learning-process backup and XML. An import runs on the open collection
// and then opens it again, so that every window shows what came in.
#include <cstdint>
#include <memory>
#include <vector>

#include "contents/element_exports.h"

namespace kv {

class TDatabase;
class TCollectionCommands;

enum class TExchangeCommand : uint8_t { ImportElementText, ImportLearningBackup, ImportLearningXML, ExportXML };

void RunExchangeCommand(TExchangeCommand command, TDatabase& db, TCollectionCommands& collections);
// The collection opened again after an import, so that every window shows
// what came in.
void ReopenAfterImport(TDatabase& db, TCollectionCommands& collections);

// The knowledge tree's and the browsers' exports, done by the import and
// export module on the open collection; installed while it lives.
class TElementExports final : public IElementExports {
 public:
  TElementExports(TDatabase& db, TCollectionCommands& collections);
  ~TElementExports() override;
  TElementExports(const TElementExports&) = delete;
  TElementExports& operator=(const TElementExports&) = delete;

  void ExportBranchText(int32_t root) override;
  void ExportLearningProcess(int32_t root) override;
  void ExportElementsText(const std::vector<int32_t>& elements) override;
  void ExportXML(const std::vector<int32_t>& elements) override;
  void ExportQAText(const std::vector<int32_t>& elements, bool allTexts) override;
  void TransferBranch(int32_t root) override;
  void TransferElements(const std::vector<int32_t>& elements) override;

 private:
  TDatabase& db_;
  TCollectionCommands& collections_;
  IElementExports* previous_;
  // Cleared when this object goes: a transfer queued before does not run.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kv
