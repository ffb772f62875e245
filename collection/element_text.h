#pragma once
// The text form of elements: blocks opened by "Begin ..." and closed by
// "End ..." lines holding Key=Value lines. It carries one element (its place
// in the tree, record, parameters, components and repetition history) or only
// the parameters and components of one element, which is what a template
// file (.tpl) holds. Members travel by name and by file: a reader finds or
// makes the member in the collection it reads into.
//
// Element text comes from outside (clipboard, mail, template files, imports).
// Its reader therefore uses a file it names only where the file lies in the
// folder the text came from or in the open collection; any other file, and
// every script or program member, is listed to the user and used only when
// the user agrees. The text never changes the collection's secondary storage.
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "collection/component_data.h"
#include "collection/item_info.h"
#include "collection/repetition_record.h"
#include "foundation/line_queue.h"

namespace kv {

class TDatabase;
class TQueue;

// Longest text value; longer texts travel through their registry file.
inline constexpr size_t ElementTextValueLength = 200;
// Texts longer than this also name the registry file that holds them whole.
inline constexpr size_t ElementTextInlineLength = 90;

// What WriteElementText adds besides the element's place and record.
struct TElementTextOptions {
  bool Components = false;  // element parameters and components
  bool History = false;     // the repetition history
};

// Where an element text being read came from and what its files may do.
struct TElementTextSource {
  // The folder of the file the text was read from (empty: clipboard, mail).
  std::string Folder;
  // The Source= value: the collection the text was written in.
  std::string Collection;
  // Old element number -> new one while a transfer or merge translates them.
  // A hash map: the numbers come from the text and are never used to size
  // anything.
  const std::unordered_map<int32_t, int32_t>* ElementMap = nullptr;
  // Set once the named files were checked (and, where needed, confirmed).
  bool FilesChecked = false;
  bool OutsideFilesAllowed = false;
  bool LaunchersAllowed = false;
  // Files lying in the source's filespace are taken where they lie (the
  // destination's secondary storage) rather than copied in.
  bool LeaveFilesInPlace = false;
};

// ---- writers ---------------------------------------------------------------------

std::string BackgroundStyleName(uint8_t code);
// A value on one line of at most 200 characters, line breaks as code 2.
std::string EncodeTextValue(const std::string& text);
std::string DecodeTextValue(const std::string& value);

void ElementInfoToText(TDatabase& db, int32_t element, const TItemInfo& info, std::vector<std::string>& list);
void ElementParametersToText(TDatabase& db, const TElementParameters& parameters, std::vector<std::string>& list);
void ComponentToText(TComponentData& data, int slot, std::vector<std::string>& list);
// Parameters, "ComponentNo=" and one block per component.
void ComponentDataToText(TDatabase& db, TComponentData& data, std::vector<std::string>& list);
// The template file: the component data, indented.
void ComponentDataToTextFile(TDatabase& db, TComponentData& data, std::ostream& file);
// The element block of data.ParentElement.
void WriteElementText(TDatabase& db, TComponentData& data, std::vector<std::string>& list,
                      TElementTextOptions options);

// ---- readers ---------------------------------------------------------------------

// The files and launchers of a text that need the user's consent, each once.
struct TNamedFiles {
  std::vector<std::string> Outside, Launchers;
};
// Adds those the component lines name to found.
void CollectNamedFiles(TDatabase& db, std::span<const std::string> list, const TElementTextSource& source,
                       TNamedFiles& found);
// Asks once about the files found (nothing when there are none); the source
// remembers the answers and that they were given.
void AskAboutNamedFiles(const TNamedFiles& found, TElementTextSource& source);
// Both, for a text of one element.
void CheckNamedFiles(TDatabase& db, std::span<const std::string> list, TElementTextSource& source);
// Reads element parameters and components from the front of the list into
// an empty set. A template read keeps the set's own task and category.
// With fileOption, files lying in a filespace are taken where they lie.
void LoadFromList(TDatabase& db, TComponentData& data, std::vector<std::string>& list, bool isTemplate,
                  bool fileOption, TElementTextSource& source);
// One component block into slot; false when it yields no component.
bool ReadComponent(TDatabase& db, TComponentData& data, std::vector<std::string>& list, int slot, bool fileOption,
                   TElementTextSource& source);
// The largest template file read: far more than 100 components take.
inline constexpr size_t MaxTemplateFileBytes = 8 * 1024 * 1024;
// The lines of a template file as LoadFromList takes them: up to a line
// holding "End Element #", without empty lines and indentation. Throws when
// the file is larger than a template can be.
std::vector<std::string> ReadTemplateLines(std::istream& file);
// Throws, naming the cause, unless the lines hold component data that reads
// whole: a "ComponentNo=" line with a count of 0 to 100, then as many
// component blocks, each opened by "Begin Component #", naming a known
// "Type=" first and closed by "End Component". Reads nothing into the
// collection, so that a caller can check a file before the element it is
// for loses anything.
void CheckTemplateLines(const std::vector<std::string>& lines);
void LoadFromTemplateFile(TDatabase& db, TComponentData& data, std::istream& file, bool isTemplate, bool fileOption,
                          TElementTextSource& source);
int32_t ResolveHyperlink(TDatabase& db, const std::string& value, const TElementTextSource& source);
// A date of the form the text writes ("dd.mm.yy") as a learning day of the
// collection; the century is the one that puts the year nearest to today.
int32_t ElementTextDateToDay(TDatabase& db, const std::string& text);
// One element block as read, before anything of it enters the collection.
struct TElementTextBlock {
  int32_t SourceElement = 0;  // the number of "Begin Element #", 0 when none
  bool Complete = false;      // its "End Element #" line was read
  std::string Source;         // the collection the text was written in
  int32_t Parent = 0;         // the parent's number in that collection
  std::string ParentTitle;
  std::string Title;
  TItemInfo Info{};
  bool History = false;
  TElementHistory Records;
  std::vector<std::string> Components;  // the component data's lines
};
// The number after "Begin Element #"; 0 when the line has none or it is not
// a positive number (such a block is dropped whole).
int32_t ElementBlockNumber(const std::string& line);
// Takes one element block from the list, dropping the lines before it;
// throws when there is none or its number is not positive. The learning
// data keys must come in the writer's order: the first one out of place
// ends them and the later ones keep the defaults of a new item. Bad values
// are written to the report and replaced by defaults. Writes nothing else.
TElementTextBlock ParseElementText(TDatabase& db, std::vector<std::string>& list, TElementTextSource& source);
// The same from a queue of lines, for a reader of many blocks: each takes
// only its own lines, in time linear in them.
TElementTextBlock ParseElementText(TDatabase& db, TLineQueue& list, TElementTextSource& source);
// The block's components become those of element. scripts, when given,
// receives the script members its script components name (each once).
void SaveElementTextComponents(TDatabase& db, TElementTextBlock& block, int32_t element, TElementTextSource& source,
                               std::vector<int32_t>* scripts = nullptr);
// The block's components, learning data and history become those of element.
void ApplyElementTextBlock(TDatabase& db, TElementTextBlock& block, int32_t element, TElementTextSource& source);
// Reads one element block as a new element, the last child of parent: its
// record, components and repetition history. Returns the new element or 0.
int32_t ReadElementText(TDatabase& db, std::vector<std::string>& list, int32_t parent, TElementTextSource& source);
int32_t ReadElementText(TDatabase& db, TLineQueue& list, int32_t parent, TElementTextSource& source);

}  // namespace kv
