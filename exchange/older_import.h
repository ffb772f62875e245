#pragma once
// The import of the older program versions' collections into the open
// collection: an older collection (.INF) through the converter program the
// user configured, or a question-and-answer text of the older form that the
// user already has. Each item becomes a new item below the hook of the
// current category, with its learning data.
//
// The text and its companion files are read in a folder of their own,
// made for the run and removed after it: a text named like a file of the
// collection never reaches the collection's folders. Files the text names
// are taken beside the text only; a media folder the text names becomes the
// collection's only after the user agreed.
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "collection/component_data.h"
#include "exchange/older_text.h"

namespace kv {

class TDatabase;

enum class TOlderImportKind : uint8_t { Converted = 1, QAText = 2 };

struct TOlderImportOptions {
  bool Sounds = false, Images = false, Fonts = false;
};

// The import template: the components every item is made of, and which of
// them take the question, the answer, the sound and the image (0: none).
struct TOlderTemplate {
  explicit TOlderTemplate(ICollectionView* collection) : Components(collection) {}
  TComponentData Components;
  int Question = 0, Answer = 0, Sound = 0, Image = 0;
  bool AnswerIsSpell = false;
  // The components are the shown element's own (not the classic template
  // built for the import): they keep the imported fonts.
  bool Shown = false;
};

// Takes the element shown in the element window as the import template
// when it has a question and an answer, and a sound and an image component
// where sounds and images are imported. Otherwise the user may have the
// classic template built, which the element window shows in place of the
// element's components for the import; false when the user declines.
bool CheckImportTemplate(TDatabase& db, const TOlderImportOptions& options, TOlderTemplate& result);

// The converter from the program settings ([Import] OlderConverter); ""
// when none is configured.
std::string OlderConverterCommand();
// How long the converter may run.
inline constexpr std::chrono::milliseconds OlderConverterTimeout = std::chrono::minutes(10);

class TOlderImport {
 public:
  static constexpr int32_t MaxItems = 64000;
  static constexpr int32_t SharedNumbers = 60000;

  // templ: the import template (CheckImportTemplate).
  TOlderImport(TDatabase& db, TOlderImportKind kind, TOlderImportOptions options, TOlderTemplate& templ);
  // source: the older collection's .INF file (converted first) or the text.
  // False when nothing could be read.
  bool Run(const std::string& source);
  int32_t Imported() const { return imported_; }

  // The items of text (in the run's own folder); files the text names are
  // looked for in sourceFolder.
  bool ImportText(const std::string& text, const std::string& sourceFolder);

 private:
  void AddOlderItem(const TOlderItem& item);
  int32_t MediaMember(const TOlderReference& ref, const std::string& name, int kind);
  bool AcceptMediaFolder(const std::string& folder);
  void ApplyFonts(const std::string& file);
  void ApplyForgettingCurve(const std::string& file);

  TDatabase& db_;
  TOlderImportKind kind_;
  TOlderImportOptions options_;
  TOlderTemplate& template_;
  std::string sourceFolder_;
  int32_t imported_ = 0;
  int mediaFolderAnswer_ = -1;  // -1 not asked, 0 refused, 1 accepted
  bool refusedReported_ = false;
  std::unordered_map<int32_t, int32_t> sharedMembers_;  // file number -> member
};

}  // namespace kv
