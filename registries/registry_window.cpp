/*
 * Presents one registry as a 1-based list in the order of its current subset and decides what the
 * view shows for the current member. A key, a name or a position is turned into an index, which
 * passes through ShowMembers to ShowCurrent; there pending edits are saved before the preview
 * changes, and a failed page save keeps the old member current. An index is a row of the current
 * subset, while a position identifies the member itself, so marks, previews and edits are tied to
 * positions. The two meet in shown_, the index last previewed, and loaded_, the position whose
 * edits would be saved. Setup has to succeed before members are shown, because it binds the
 * registry that the other methods read.
 */
#include "registries/registry_window.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/clock.h"
#include "registries/html_members.h"
#include "registries/member_controls.h"
#include "registries/object_registry.h"
#include "registries/phonetic_registries.h"
#include "registries/registry.h"
#include "registries/text_registry.h"
#include "registries/translation_registry.h"
#include "platform/codepage.h"
#include "collection/collection_view.h"

namespace kv {

namespace fs = std::filesystem;

// One pointer shared by all registry windows. It starts null, so code that uses it has to allow
// for no target being installed.
IRegistryLinkTarget* TRegistryWindow::LinkTarget = nullptr;

namespace {
IRegistryWindows NoRegistryWindows;
}  // namespace
// The seam starts on an object whose OpenLink returns false, so a caller gets a plain refusal
// until a real window layer is installed.
TSeam<IRegistryWindows> RegistryWindowsSeam(&NoRegistryWindows);

namespace {

// With 30 titles kept, adding another one drops the title at the back, which is the oldest.
constexpr size_t HistoryLimit = 30;

// From 1000 on the prefix gives way to the digits: 999 with "Use=" gives "Use=999", 1000 gives
// "1000". Negative values keep the prefix.
std::string Prefixed(const char* prefix, int32_t value) {
  return (value < 1000 ? std::string(prefix) : std::string()) + std::to_string(value);
}

}  // namespace

// The facts matter only to the translation and phonetic kinds; for the others the default facts
// are enough.
std::string RegistryKindTitle(TRegistryKind kind, const TRegistryTitleFacts& facts) {
  switch (kind) {
    case rkText: return "Text Registry";
    case rkFont: return "Font Registry";
    case rkLexicon: return "Search";
    case rkImage: return "Image registry";
    case rkSound: return "Sound registry";
    case rkVideo: return "Video registry";
    case rkScript: return "Script registry";
    case rkProgram: return "Binary registry";
    case rkTemplate: return "Template registry";
    case rkTranslation: {
      // The share of texts translated, with at most two decimals.
      const double percent = facts.TextMembers > 0 ? 100.0 * facts.TranslationMembers / facts.TextMembers : 0;
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.2f", percent);
      // Zeros are stripped only as far as the decimal point, which then goes too. So "33.50"
      // becomes "33.5", "100.00" becomes "100" and not "1", and "0.00" becomes "0". The fixed two
      // decimals guarantee a point that stops the loop.
      std::string shown = buffer;
      while (shown.back() == '0') shown.pop_back();
      if (shown.back() == '.') shown.pop_back();
      return "Translation registry (" + shown + "%)";
    }
    case rkPhoneticWord:
    case rkPhoneticTranscription: return "Phonetic Transcription for " + facts.PhoneticLanguage;
    case rkComment: return "Comments registry";
    case rkOLE: return "OLE Registry";
    case rkCategory: return "Category registry";
    case rkTasklist: return "Tasklist registry";
    case rkNone: break;
  }
  return "Registry";
}

// Title "Text Registry" with subset 2 and 15 members gives "Text Registry Subset 2 (15 members)";
// subset 0 is left unnamed.
std::string RegistryCaption(const std::string& title, int subset, int32_t count) {
  std::string caption = title;
  if (subset != 0) caption += " Subset " + std::to_string(subset);
  return caption + " (" + std::to_string(count) + " members)";
}

// The extension is joined after the replacement, so its dot survives: "a.b/c" with "rtf" gives
// "a_b_c.rtf". An empty extension adds no trailing dot.
std::string ExportFileName(const std::string& title, const std::string& extension) {
  std::string name = title;
  // Every character that could name a folder or end the name is replaced, so
  // the name stays one file in the chosen folder.
  for (char& c : name)
    if (c == '.' || c == ':' || c == '/' || c == '\\' || c == '\r' || c == '\n') c = '_';
  if (name.empty()) name = "_";
  return extension.empty() ? name : name + "." + extension;
}

// Pure arithmetic on the place, limited only at the end. Paging moves by one row less than a page,
// so one row stays in sight: with 20 rows, Page Down from 1 goes to 20. End with 20 rows and 100
// members gives Top 83 and Current 100.
TListPlace MoveByKey(TListKey key, TListPlace p, int32_t rows, int32_t count) {
  const int32_t r = std::max(rows, 1);
  switch (key) {
    case TListKey::Home: p = {1, 1}; break;
    case TListKey::End: p = {count - r + 3, count}; break;
    case TListKey::PageUp: p = {p.Top - r + 1, p.Current - r + 1}; break;
    case TListKey::PageDown: p = {p.Top + r - 1, p.Current + r - 1}; break;
  }
  // An empty list is treated as having one row, which keeps the clamp bounds in order and yields
  // the place 1, 1.
  const int32_t n = std::max(count, 1);
  p.Top = std::clamp(p.Top, 1, n);
  p.Current = std::clamp(p.Current, 1, n);
  return p;
}

// Editing in progress wins over the reported focus. Otherwise the steps lead outwards: from the
// editor to the list, from the list to an emptied combo, and from an empty combo to closing the
// window. A combo that still holds text is only emptied, so closing takes another press.
TEscapeAction EscapeAction(TEscapeFocus focus, bool comboEmpty, bool editorEditing) {
  if (editorEditing) return TEscapeAction::FocusList;
  switch (focus) {
    case TEscapeFocus::ElementList:
    case TEscapeFocus::Editor: return TEscapeAction::FocusList;
    case TEscapeFocus::MemberList: return TEscapeAction::EmptyAndFocusCombo;
    case TEscapeFocus::Combo: return comboEmpty ? TEscapeAction::CloseWindow : TEscapeAction::EmptyCombo;
    case TEscapeFocus::Other: break;
  }
  return TEscapeAction::FocusCombo;
}

// ---------------------------------------------------------------- setup and list

TRegistryWindow::TRegistryWindow(TRegistryKind kind, IRegistryWindowView& view) : kind_(kind), view_(view) {}

bool TRegistryWindow::Setup() {
  IRegistry* registry = Database != nullptr ? Database->Registries.Get(kind_) : nullptr;
  // The cast of a null pointer is null, so no open database, no registry of the kind and a
  // registry of another class all end in the same message. registry_ is then null and Count
  // returns 0.
  registry_ = dynamic_cast<TRegistry*>(registry);
  if (registry_ == nullptr) {
    ShowInformation(RegistryKindName(kind_) + " registry is empty");
    return false;
  }
  // The current subset is state of the registry, not of this window, so it is set back here before
  // the list is first counted.
  registry_->SetSubset(0);
  // A sort result belongs to the window that showed it.
  registry_->KeySorted = false;
  // An empty registry opens too: its window is where members are added and
  // files imported, and its member commands wait for a member.
  marks_.assign(static_cast<size_t>(registry_->HighestPosition()) + 1, 0);
  place_ = {1, 1};
  // The value -1 matches no index, so the first ShowCurrent builds the preview. Setup itself draws
  // nothing.
  shown_ = -1;
  return true;
}

// Follows the registry's current subset, so indexes taken before a subset switch may name other
// members afterwards.
int32_t TRegistryWindow::Count() const {
  return registry_ ? registry_->SubsetCount(registry_->CurrentSubset()) : 0;
}

// Returns 0 for an index outside 1 to Count, and callers use that 0 as "no member".
int32_t TRegistryWindow::PositionAt(int32_t index) const {
  if (!registry_ || index < 1 || index > Count()) return 0;
  return registry_->PositionAtIndex(index);
}

std::string TRegistryWindow::TitleAt(int32_t index) const {
  int32_t position = PositionAt(index);
  if (position == 0) return {};
  std::string name;
  registry_->GetMemberName(position, name);
  return MemberTitleLine(name);
}

int32_t TRegistryWindow::CurrentPosition() const { return PositionAt(place_.Current); }

// Positions beyond the end of marks_ belong to members added since the marks were sized, and they
// count as unmarked.
bool TRegistryWindow::Marked(int32_t index) const {
  const int32_t position = PositionAt(index);
  return position > 0 && static_cast<size_t>(position) < marks_.size() && marks_[position] == 1;
}

// The array grows on demand for members added after Setup. As marks are kept by position, they
// stay with their members when the subset or the order changes.
void TRegistryWindow::SetMark(int32_t index, bool marked) {
  const int32_t position = PositionAt(index);
  if (position <= 0) return;
  if (static_cast<size_t>(position) >= marks_.size()) marks_.resize(static_cast<size_t>(position) + 1, 0);
  marks_[position] = marked ? 1 : 0;
}

std::string TRegistryWindow::Caption() const {
  TRegistryTitleFacts facts;
  // The counts and the language are fetched only for the kinds whose titles use them. A registry
  // that is absent leaves its count at 0.
  if (Database && (kind_ == rkTranslation || kind_ == rkPhoneticWord || kind_ == rkPhoneticTranscription)) {
    if (IRegistry* texts = Database->Registries.TextRegistry.get()) facts.TextMembers = texts->IndexCount();
    if (IRegistry* translations = Database->Registries.TranslationRegistry.get())
      facts.TranslationMembers = translations->IndexCount();
    facts.PhoneticLanguage = Database->Settings.PhoneticLanguage;
  }
  if (!registry_) return RegistryKindTitle(kind_, facts);
  return RegistryCaption(RegistryKindTitle(kind_, facts), registry_->CurrentSubset(), Count());
}

// Top and current are limited separately, and nothing here scrolls to make the current row
// visible, so callers choose a fitting pair. The list is redrawn even when ShowCurrent refuses the
// move, since Top has already changed.
bool TRegistryWindow::ShowMembers(int32_t top, int32_t current) {
  try {
    const int32_t n = std::max(Count(), 1);
    place_.Top = std::clamp(top, 1, n);
    const bool shown = ShowCurrent(current, true, false);
    view_.ShowList();
    return shown;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot update registry list box index", e);
    return false;
  }
}

bool TRegistryWindow::ShowCurrent(int32_t index, bool saveEdits, bool addToHistory) {
  try {
    const int32_t n = Count();
    // Without members there is no index to clamp to, so the state returns to its starting values
    // and loaded_ = 0 tells SaveEdits that nothing is held.
    if (n == 0) {
      view_.ClearPreview();
      loaded_ = 0;
      place_ = {1, 1};
      shown_ = -1;
      return true;
    }
    index = std::clamp(index, 1, n);
    // Showing the same index again does not save. After a rename SaveEdits sets shown_ to -1,
    // which makes the preview below be rebuilt.
    if (saveEdits && shown_ != index && !SaveEdits()) {
      // The edit stays where it was made: the member it belongs to stays
      // current until it is saved or given up.
      const int32_t back = registry_->IndexOfPosition(loaded_);
      if (back > 0) place_.Current = back;
      view_.ShowList();
      return false;
    }
    place_.Current = index;
    // The listed users belong to the member at listed_, so they are cleared once another index
    // becomes current.
    if (place_.Current != listed_) {
      users_.clear();
      listed_ = 0;
      SelectedUser = -1;
      view_.ShowUsers(users_, -1);
    }
    if (addToHistory) AddToHistory(TitleAt(index));
    // The preview is rebuilt only when the index differs from the one shown. Code that changes the
    // member under the same index has to set shown_ to -1 first.
    if (shown_ != place_.Current) ShowPreview(PositionAt(place_.Current));
    shown_ = place_.Current;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot update registry object", e);
    return false;
  }
}

void TRegistryWindow::ShowPreview(int32_t position) {
  // The flag is cleared before loaded_ changes; otherwise an edit of the former member could be
  // taken for one of the new member.
  view_.SetWebModified(false);
  if (position == 0 || registry_->IsMemberDeleted(position)) {
    view_.ClearPreview();
    loaded_ = 0;
    // The marker text goes in as the file name, and the deleted flag keeps ShowLabelsOf from
    // looking for such a file.
    ShowLabelsOf(place_.Current, position, "#deleted member#", true);
    return;
  }
  loaded_ = position;
  std::string file;
  TMemberFileStatus status = mfsNone;
  switch (kind_) {
    // Texts return early because ShowTextMember draws the labels itself, with the file it found
    // for the member's format.
    case rkText:
      ShowTextMember(position);
      ShowTranslationMemo(position);
      return;
    case rkImage:
    case rkSound:
    case rkVideo:
    case rkScript:
    case rkProgram: {
      int32_t p = position;
      registry_->FindMemberFile(p, 0, file, false, status);
      if (kind_ == rkImage) {
        // A picture that cannot be loaded is reported here, so the labels at the end are still
        // drawn.
        try {
          if (auto* images = dynamic_cast<TObjectRegistry*>(registry_)) images->LoadImageMember(view_.Image(), p, false);
        } catch (const std::exception& e) {
          ShowExceptionError("Cannot update image object", e);
        }
      } else {
        // When the file is not present the player is closed, so it does not stay on the medium of
        // the member shown before.
        if (kind_ == rkSound || kind_ == rkVideo) {
          if (status == mfsPresent) PlayMember(position);
          else view_.Player().Close();
        }
        std::string name;
        p = position;
        registry_->GetMemberName(p, name);
        view_.ShowPlainPreview(name);
      }
      break;
    }
    case rkTemplate: {
      try {
        if (!view_.ShowTemplate(position)) {
          std::string name;
          int32_t p = position;
          registry_->GetMemberName(p, name);
          view_.ShowPlainPreview(name);
        }
      } catch (const std::exception& e) {
        ShowExceptionError("Cannot view a template", e);
      }
      // Templates have no file of their own in the labels: each one shows compon.dat in the info
      // folder.
      if (Database) file = (fs::path(Database->GetInfoFolder()) / "compon.dat").string();
      status = mfsPresent;
      break;
    }
    // A translation and its text share the same position in their two registries, so the position
    // is used unchanged to fetch the text.
    case rkTranslation: {
      // The text translated above its translation.
      std::string text;
      int32_t p = position;
      if (IRegistry* texts = Database ? Database->Registries.TextRegistry.get() : nullptr)
        texts->GetMemberName(p, text);
      view_.ShowPlainPreview(text);
      ShowTranslationMemo(position);
      break;
    }
    case rkLexicon: ShowTranslationMemo(position); break;
    case rkNone:
    case rkFont:
    case rkPhoneticWord:
    case rkPhoneticTranscription:
    case rkComment:
    case rkCategory:
    case rkTasklist: view_.ShowRecordMember(position); break;
    case rkOLE: {
      std::string name;
      int32_t p = position;
      registry_->GetMemberName(p, name);
      view_.ShowPlainPreview(name);
      break;
    }
  }
  ShowLabelsOf(place_.Current, position, file, false);
}

// Opening and playing are guarded separately: if the file cannot be assigned, the method returns
// before Play, which would otherwise act on whatever the player held.
void TRegistryWindow::PlayMember(int32_t position) {
  if (Database && Database->Settings.BlockPlayers) return;
  auto* objects = dynamic_cast<TObjectRegistry*>(registry_);
  if (!objects) return;
  try {
    int32_t p = position;
    if (kind_ == rkSound) objects->AssignSoundFile(view_.Player(), p);
    else objects->AssignVideoFile(view_.Player(), p);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open registry player", e);
    return;
  }
  try {
    view_.Player().Play();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot play the selected object", e);
  }
}

void TRegistryWindow::ShowTextMember(int32_t position) {
  auto* texts = dynamic_cast<TTextRegistry*>(registry_);
  std::string file;
  try {
    IWebText& web = view_.Web();
    int32_t p = position;
    // Remembered for SaveTextEdits, which stores format 1 as RTF and the other formats as HTML.
    loadedFormat_ = registry_->GetMemberFormat(p);
    switch (loadedFormat_) {
      case 1: {
        // The member's own rich text, so that an edit is stored back as RTF
        // and its users keep reading the format they link.
        std::string rtf;
        if (texts && texts->GetMemberRtf(position, rtf)) {
          web.ClearDocument();
          web.ShowRtf(rtf);
        } else {
          ShowTextAsHTML(*texts, web, position);
        }
        file = texts ? texts->RtfStorePath().string() : std::string();
        break;
      }
      // Format 2 is read from the member's file, and its path is then shown in the labels.
      case 2: {
        TMemberFileStatus status = mfsNone;
        registry_->FindMemberFile(p, 0, file, false, status);
        web.ClearDocument();
        web.LoadFile(file);
        break;
      }
      default: ShowTextAsHTML(*texts, web, position); break;
    }
    // Set after loading has gone through. If loading throws, the page can still name an earlier
    // member, and SaveTextEdits compares the two before it writes.
    web.LoadedMember = position;
    view_.SetWebReadOnly(CollectionAccess != amFullAccess);
    view_.SetWebModified(false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating text object", e);
  }
  // Outside the try, so the labels follow the current member even when its text could not be
  // shown.
  ShowLabelsOf(place_.Current, position, file, false);
}

void TRegistryWindow::ShowLabelsOf(int32_t index, int32_t position, const std::string& fileName, bool deleted) {
  TRegistryLabels l;
  l.Index = std::to_string(index) + ".";
  l.Deleted = deleted;
  if (!deleted && position > 0) {
    // Use count and slot are read for an existing member only; for a deleted one or position 0
    // both labels stay empty.
    l.Users = Prefixed("Use=", registry_->GetUseCount(position));
    l.Slot = Prefixed("Slot=", registry_->GetMemberSlot(position));
  }
  l.Position = Prefixed("Pos=", position);
  l.Path = "   " + fileName;
  if (!fileName.empty() && !deleted) {
    // The error code overloads keep a missing or unreachable path from throwing while labels are
    // drawn.
    std::error_code ec;
    if (fs::exists(fileName, ec)) {
      // For a path containing "text.rtf" the size comes from the member's slot data, because the
      // length of that store is not the length of one member.
      const auto size = fileName.find("text.rtf") != std::string::npos ? registry_->GetMemberSlotData(position)
                                                                        : static_cast<int64_t>(fs::file_size(fileName, ec));
      l.Path += " (" + std::to_string(size) + " bytes)";
    } else {
      l.Path += " (Not found)";
      l.PathMissing = true;
    }
  }
  view_.ShowLabels(l);
}

// The new place goes through ShowMembers, so a key press also saves pending edits and can be held
// back by a failed save.
void TRegistryWindow::MoveBy(TListKey key) {
  const TListPlace p = MoveByKey(key, place_, view_.VisibleRows(), Count());
  ShowMembers(p.Top, p.Current);
}

// The member is put at the top of the list. One that is not in the current subset has no index
// there, and the place stays as it is.
void TRegistryWindow::GoToPosition(int32_t position) {
  if (!registry_ || position <= 0) return;
  const int32_t index = registry_->IndexOfPosition(position);
  if (index > 0) ShowMembers(index, index);
}

void TRegistryWindow::LocateByName(const std::string& text) {
  if (!registry_) return;
  if (Count() == 0) {
    view_.ClearPreview();
    view_.ShowList();
    return;
  }
  // The find box holds no more, and a longer text never reaches here.
  const std::string name = text.substr(0, MaxFindText);
  int32_t index = 1;
  registry_->FindIndex(name, index);
  // A name sorting before or after all the others may leave an index outside the list, so the
  // nearest end is shown instead.
  index = std::clamp(index, 1, Count());
  ShowMembers(index, index);
}

void TRegistryWindow::RefreshList(const std::string& name) {
  // After an addition or deletion the same index can hold another member, so the preview must not
  // be taken as current.
  shown_ = -1;
  const int32_t n = Count();
  if (n == 0) {
    view_.ClearPreview();
    loaded_ = 0;
    view_.ShowList();
    return;
  }
  // A name is looked up only in subset 0. In other subsets, or without a name, the old place is
  // kept and limited to the new count: place 10 of 10 becomes 9 after one deletion.
  if (registry_->CurrentSubset() != 0 || name.empty())
    ShowMembers(std::min(place_.Top, n), std::min(place_.Current, n));
  else
    LocateByName(name);
  AddToHistory(name);
}

// The newest title stands at the front. One already present, whatever its case, keeps its old
// place and is not moved forward. QString does the comparison so that letters beyond ASCII are
// matched without case too.
void TRegistryWindow::AddToHistory(const std::string& title) {
  if (title.empty()) return;
  const QString t = QString::fromStdString(title);
  for (const std::string& h : history_)
    if (QString::fromStdString(h).compare(t, Qt::CaseInsensitive) == 0) return;
  if (history_.size() >= HistoryLimit) history_.pop_back();
  history_.push_front(title);
}

// An empty list returns false silently; the message appears only when there are members but the
// current index yields none.
bool TRegistryWindow::CheckSelection() {
  if (Count() == 0) return false;
  if (CurrentPosition() != 0) return true;
  ShowError("No item selected");
  return false;
}

// ---------------------------------------------------------------- edits

bool TRegistryWindow::SaveEdits() {
  // The template view keeps track of its own changes, so the modified flags below do not apply. A
  // failure is reported and the move to another member goes on.
  if (loaded_ != 0 && kind_ == rkTemplate) {
    try {
      view_.SaveTemplate();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot modify registry member", e);
    }
    return true;
  }
  if (loaded_ == 0) return true;
  const bool memo = view_.TranslationModified();
  const bool web = view_.WebModified();
  if (!memo && !web) return true;
  // The name is read before and after saving, because saving the page can rename the member and so
  // shift the indexes of the list.
  std::string before;
  int32_t p = loaded_;
  registry_->GetMemberName(p, before);
  if (memo) SaveTranslationText();
  const bool saved = !web || SaveTextEdits();
  std::string after;
  // Set again from loaded_, so the second lookup does not depend on what the first call did with
  // its argument.
  p = loaded_;
  registry_->GetMemberName(p, after);
  // A rename moves the member in the name order: the list follows it.
  if (after != before) shown_ = -1;
  return saved;
}

void TRegistryWindow::ShowTranslationMemo(int32_t position) {
  if (!HasTranslationMemo()) return;
  try {
    std::string text;
    int32_t p = position;
    if (kind_ == rkLexicon) {
      // The phonetic registries hold their texts as stored.
      auto* twins = dynamic_cast<TTwinRegistries*>(Database->Registries.PhoneticRegistries.get());
      std::string word;
      registry_->GetMemberName(p, word);
      // The word is converted to the stored encoding for the lookup and the transcription back to
      // UTF-8 for the view. Without the phonetic registries the memo is shown blank.
      if (twins) text = StoredToUtf8(twins->GetWordTranscription(Utf8ToStored(word)));
    } else if (auto* translations = dynamic_cast<TRegistry*>(Database->Registries.TranslationRegistry.get())) {
      // The translations reach every text they may translate; a registry
      // that may not change is read as far as it goes.
      if (translations->HighestPosition() < position && translations->FullAccess())
        translations->FillUpToPosition(position);
      // A position beyond the translations, or one deleted there, leaves the text empty, so a
      // member without translation shows a blank memo.
      if (position <= translations->HighestPosition() && !translations->IsMemberDeleted(position))
        translations->GetMemberName(p, text);
    }
    view_.ShowTranslation(text, CollectionAccess != amFullAccess);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot show the translation", e);
  }
}

void TRegistryWindow::SaveTranslationText() {
  view_.SetTranslationModified(false);
  try {
    CollectionViewSeam->CheckWriteAccess(TWriteKind::Content);
    const std::string text = view_.TranslationText();
    if (kind_ == rkLexicon) {
      auto* twins = dynamic_cast<TTwinRegistries*>(Database->Registries.PhoneticRegistries.get());
      if (!twins) throw std::runtime_error("the phonetic registries are gone");
      std::string word;
      int32_t p = loaded_;
      registry_->GetMemberName(p, word);
      // Word and transcription are both converted to the stored encoding, the counterpart of the
      // reading in ShowTranslationMemo.
      twins->StoreTranscription(Utf8ToStored(word), Utf8ToStored(TrimMemberName(text)));
    } else {
      auto* translations = dynamic_cast<TRegistry*>(Database->Registries.TranslationRegistry.get());
      if (!translations) throw std::runtime_error("the translation registry is gone");
      // loaded_ is the text's position and serves as the translation's position as well.
      SetTranslation(*translations, loaded_, text);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot modify translation", e);
  }
}

bool TRegistryWindow::SaveTextEdits() {
  auto* texts = dynamic_cast<TTextRegistry*>(registry_);
  IWebText& web = view_.Web();
  if (!texts) return true;
  // The page holds another member than the one expected, and saving it would overwrite the wrong
  // text. The edit is given up and true returned, so the user can move on.
  if (web.LoadedMember != loaded_) {
    view_.SetWebModified(false);
    ShowError("Position mismatch while saving texts in registry\nEdits aborted\nMember expected: " +
              registry_->DescribeMember(loaded_) + "\nMember found: " + registry_->DescribeMember(web.LoadedMember));
    return true;
  }
  try {
    if (CollectionAccess != amFullAccess) throw std::runtime_error("the collection is not open with full access");
    // The name comes from the page being saved and is compared with the stored name once the text
    // has been written.
    const std::string name = PageName(web);
    if (loadedFormat_ == 1) {
      const std::string rtf = view_.WebRtf();
      texts->IntegrateRtf(loaded_, rtf, false);
      // The text is read back and compared in full, so a store that fails without throwing is
      // still reported as a failure.
      std::string stored;
      if (!texts->GetMemberRtf(loaded_, stored) || stored != rtf)
        throw std::runtime_error("the rich text was not stored");
    } else {
      SaveWebHTML(*texts, web, loaded_);
      // A modified flag that is still set after SaveWebHTML is taken as a sign that the page was
      // not written.
      if (view_.WebModified()) throw std::runtime_error("the page was not written");
    }
    std::string old;
    int32_t p = loaded_;
    registry_->GetMemberName(p, old);
    // Renaming comes after the text is stored, so a failed save leaves the old name. A page
    // without a name does not blank the existing one.
    if (!name.empty() && name != old) registry_->RenameMember(loaded_, name, true);
    // Cleared only after text and name have both gone through; an exception before this point ends
    // in the handler, which sets the flag again.
    view_.SetWebModified(false);
    // The element window may be showing this text, so it is marked to load its content again.
    ElementWindowSeam->MarkForReload(true);
    return true;
  } catch (const std::exception& e) {
    // The edit stays in the view: the user may save it again or undo it.
    view_.SetWebModified(true);
    ShowExceptionError("Cannot modify registry member text", e);
    return false;
  }
}

}  // namespace kv
