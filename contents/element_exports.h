#pragma once
// The exports the knowledge tree and the browsers hand over: a branch or a
// set of elements written as text, as question-and-answer text or as a
// learning-process backup, and a set copied into another collection. The
// import and export module does the work; the program installs it here at
// start-up. Without it (tests of this module, a headless run) nothing is
// written.
#include <cstdint>
#include <vector>

#include "foundation/seam.h"

namespace kv {

class IElementExports {
 public:
  virtual ~IElementExports() = default;
  // The branch of root as element text, with the text export options asked.
  virtual void ExportBranchText(int32_t root) { (void)root; }
  // The learning process of root's branch.
  virtual void ExportLearningProcess(int32_t root) { (void)root; }
  // The elements, each after its ancestors, as element text.
  virtual void ExportElementsText(const std::vector<int32_t>& elements) { (void)elements; }
  // The elements as XML learning material.
  virtual void ExportXML(const std::vector<int32_t>& elements) { (void)elements; }
  // Questions and answers (or every text) of the elements.
  virtual void ExportQAText(const std::vector<int32_t>& elements, bool allTexts) {
    (void)elements;
    (void)allTexts;
  }
  // The branch of root, or the elements, copied into another collection
  // the user chooses. The transfer closes this collection (and the window
  // that asked): it starts once the command has returned.
  virtual void TransferBranch(int32_t root) { (void)root; }
  virtual void TransferElements(const std::vector<int32_t>& elements) { (void)elements; }
};

extern TSeam<IElementExports> ElementExportsSeam;

}  // namespace kv
