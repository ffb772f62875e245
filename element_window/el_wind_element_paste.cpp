// Whole elements into the element window from their text form: "Paste
// element" from the clipboard and "Transfer element" into another
// collection. The text comes from outside, so it is read whole before
// anything is created, and the files, scripts and programs it names are
// used only as the element-text reader allows (asking the user).
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

#include "collection/database.h"
#include "collection/element_text.h"
#include "collection/filespace_slots.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/message_bus.h"
#include "foundation/shell_services.h"
#include "platform/codepage.h"

namespace kv {

namespace {

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

// The lines from the first "Begin Element #" on; empty when there is none.
std::vector<std::string> ElementBlockLines(const std::string& text) {
  std::vector<std::string> lines = TextLines(text);
  const auto begin = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("Begin Element #") != std::string::npos; });
  lines.erase(lines.begin(), begin);
  return lines;
}

}  // namespace

int32_t TElWind::PasteElementText(const std::string& text) {
  if (Access() != amFullAccess || !CollectionOpen()) return 0;
  // Read and checked whole before anything is created: a text that is no
  // complete element leaves the collection as it was.
  TElementTextSource source;
  TElementTextBlock block;
  try {
    std::vector<std::string> lines = ElementBlockLines(text);
    if (lines.empty()) throw std::runtime_error("The text holds no element");
    block = ParseElementText(db_, lines, source);
    if (!block.Complete) throw std::runtime_error("The element text is incomplete");
    CheckNamedFiles(db_, block.Components, source);
  } catch (const std::exception& e) {
    ShowExceptionError("Error parsing text with element data", e);
    return 0;
  }
  const int32_t element = AddElement(nkItem, false);
  if (element == 0) return 0;
  ApplyElementText(block, source);
  return element;
}

void TElWind::ApplyElementText(TElementTextBlock& block, TElementTextSource& source) {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    ClearElement();
    ComponentData->DisposeComponents();
    TImportTables tables;
    ApplyElementTextBlock(db_, block, ElementNo, source);
    // The copied pages' links to the element itself and to each other's
    // files follow it to its new number and slots.
    if (block.SourceElement > 0) ImportElementMap[block.SourceElement] = ElementNo;
    db_.ConvertQueuedHtmlFiles();
    MarkForReload(true);
    LoadComponents();
    SetElementTitle(block.Title);
    SetMode(emPresentation);
  } catch (const std::exception& e) {
    ShowExceptionError("Error parsing text with element data", e);
  }
}

void TElWind::PasteElement() {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  PasteElementText(QStringToAnsi(clip->text()));
}

void TElWind::TransferElement() {
  if (Access() != amFullAccess || !Shown()) return;
  const std::string text = ElementToText();
  if (text.empty()) return;
  std::string source = db_.KnoPath();
  std::string target = BrowseForCollection(true);
  if (target.empty()) return;
  ShellSeam->OpenCollection(target, 0);
  if (!db_.CollectionOpen || db_.KnoPath() == source) return;
  if (PasteElementText(text) == 0) return;
  RefreshElement();
  if (AskYesNoCancel("Return to the source collection\r\n" + source) == mrYes) ShellSeam->OpenCollection(source, 0);
}

}  // namespace kv
