#pragma once
// The registry window's engine: the members of one registry in the order of
// its current subset, the current member and its preview, the users of a
// member, the type-ahead lookup, the link request of a window that asks for
// a member, and the member commands. The window (registries/ui/registry_form.h)
// draws the list and the preview controls and answers through
// IRegistryWindowView; everything it decides is made here.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/seam.h"
#include "registries/registry_window_commands.h"

namespace kv {

class IImageView;
class IMediaPlayerControl;
class IWebText;
class TRegistry;

// What the titles of the translation and pronunciation windows name.
struct TRegistryTitleFacts {
  int32_t TextMembers = 0;
  int32_t TranslationMembers = 0;
  std::string PhoneticLanguage;  // the collection's pronunciation language
};
// The window's caption title of a kind ("Text Registry", "Image registry" ...).
std::string RegistryKindTitle(TRegistryKind kind, const TRegistryTitleFacts& facts = {});
// The caption: title, " Subset " n when not 0, " (" count " members)".
std::string RegistryCaption(const std::string& title, int subset, int32_t count);
// The name an exported member file is proposed under: the title with ".",
// ":", "/", "\", CR and LF as "_", then "." and the extension.
std::string ExportFileName(const std::string& title, const std::string& extension);

// The place of the list: the first visible index (top) and the current one,
// both 1-based in the current subset.
struct TListPlace {
  int32_t Top = 1;
  int32_t Current = 1;
  bool operator==(const TListPlace&) const = default;
};

enum class TListKey : uint8_t { Home, End, PageUp, PageDown };
// Where a key of the member list moves the place, for rows visible rows and
// count members: Page Up T-R+1, C-R+1; Page Down T+R-1, C+R-1; End
// T=N-R+3, C=N; Home 1, 1; each limited to 1..N.
TListPlace MoveByKey(TListKey key, TListPlace place, int32_t rows, int32_t count);

// Where the focus is when Escape is pressed, and what Escape does there.
enum class TEscapeFocus : uint8_t { ElementList, Editor, MemberList, Combo, Other };
enum class TEscapeAction : uint8_t { FocusList, EmptyAndFocusCombo, EmptyCombo, CloseWindow, FocusCombo };
TEscapeAction EscapeAction(TEscapeFocus focus, bool comboEmpty, bool editorEditing);

// The longest text the find box holds: its caret and selection are kept in
// a byte while a name is looked up.
inline constexpr int MaxFindText = 255;

// What the registry window's find and replace dialogs hand over.
enum class TRegistryFindMode : uint8_t { Search, FindFirst };
struct TRegistryFind {
  std::string Text;  // UTF-8
  bool MatchCase = false;
  bool WholeWord = false;
  bool Down = true;
};

enum class TRegistrySortMode : uint8_t { Frequency, Priority, FileSize };

// A registry search in `current` of `all` members is left to the search
// engine (which reads the whole names file) unless the subset is small for
// the text's length: d = min(2.5^length + 1, 400), the engine when
// current >= all / d.
bool SearchUsesEngine(int32_t all, int32_t current, size_t textLength);
// The sort key of a hit that puts hits in name order, largest first: the
// highest position less the member's index in the whole registry, plus 1.
int32_t NameOrderKey(int32_t highest, int32_t index);
// The priority of a member for the sort: more users first; among equal use
// counts, small files whose users have small ordinals first. fileSize < 0:
// no file.
int32_t PriorityKey(int32_t useCount, double meanOrdinal, int64_t fileSize);
// "n substitution(s) done".
std::string SubstitutionsDone(int32_t count);

// The status labels of the current member.
struct TRegistryLabels {
  std::string Index, Users, Position, Slot, Path;
  bool PathMissing = false;  // a file missing or undefined
  bool Deleted = false;
};

// What a link request names (the request code and the requester's state).
enum class TLinkStatus : uint8_t { Active = 0, Inactive = 1 };
struct TLinkRequest;

// A window that asks for a member for itself (the editors of the category
// and tasklist registry windows, the category wizard) and takes the one
// accepted. It withdraws its requests before it goes
// (WithdrawMemberRequests in registries/ui/registry_form.h).
class IMemberRequester {
 public:
  virtual void MemberAccepted(const TLinkRequest& request, int32_t member) = 0;

 protected:
  ~IMemberRequester() = default;
};

struct TLinkRequest {
  TLinkStatus Status = TLinkStatus::Inactive;
  uint8_t Request = 0;     // the request code (0 to 25)
  int32_t Context = 0;     // the element shown when the request was made
  uint8_t Argument = 0;    // the component number
  int32_t Preset = 0;      // the member shown first
  // Takes the accepted member; none: the element window (LinkTarget).
  IMemberRequester* Requester = nullptr;
};

// Carries out what Accept does for a request code with the accepted member.
// Installed by the element window; a registry window without one refuses.
class IRegistryLinkTarget {
 public:
  virtual ~IRegistryLinkTarget() = default;
  // The caption of an element, for the changed-element message.
  virtual std::string ElementCaption(int32_t element) = 0;
  // The element shown now (0: none) and a visit to another one.
  virtual int32_t ShownElement() = 0;
  virtual void GoToElement(int32_t element) = 0;
  // Links member to component `component` of the shown element (code 5),
  // to every selected component of its kind (code 4), or applies a
  // template (codes 0 to 3 as merge modes). True when something changed.
  virtual bool LinkMember(const TLinkRequest& request, TRegistryKind kind, int32_t member) = 0;
  // A new topic of the current category, appended without its template and
  // shown; commit is handed to the commit of the new element. 0 when none
  // was made.
  virtual int32_t AppendTopic(bool commit) = 0;
  // The image component of the shown element sized to its picture and
  // centred in the paint area.
  virtual void FitImageComponent(int component) = 0;
};

// The registry windows as a window that asks for a member reaches them; the
// registries' window layer implements it and the shell installs it. Without
// it (tests of engines, a headless run) no registry window opens.
class IRegistryWindows {
 public:
  virtual ~IRegistryWindows() = default;
  // Opens the registry window of the kind in link mode for request; false
  // when it did not open (an empty registry), and then no request waits.
  virtual bool OpenLink(TRegistryKind kind, const TLinkRequest& request) {
    (void)kind, (void)request;
    return false;
  }
};
extern TSeam<IRegistryWindows> RegistryWindowsSeam;

class IRegistryWindowView {
 public:
  virtual ~IRegistryWindowView() = default;
  // Count, place, marks or caption changed: redraw the rows.
  virtual void ShowList() = 0;
  // Whole rows the list shows at once.
  virtual int VisibleRows() = 0;
  virtual void ShowUsers(const std::vector<std::pair<std::string, int32_t>>& users, int selected) = 0;
  virtual void ShowLabels(const TRegistryLabels& labels) = 0;
  // The preview controls of the kinds: the page view of texts, the image
  // view, and a plain text for the others.
  virtual IWebText& Web() = 0;
  virtual IImageView& Image() = 0;
  // The player of the sound and video windows.
  virtual IMediaPlayerControl& Player() = 0;
  virtual void ShowPlainPreview(const std::string& utf8) = 0;
  virtual void ClearPreview() = 0;
  // The page view was edited since the member was shown; cleared after a
  // save that went through.
  virtual bool WebModified() = 0;
  virtual void SetWebModified(bool modified) = 0;
  virtual void SetWebReadOnly(bool readOnly) = 0;
  // The page view's document as RTF (for a rich-text member).
  virtual std::string WebRtf() = 0;
  virtual void FocusEditor() = 0;
  virtual void FocusUsers() = 0;
  virtual void CloseWindow() = 0;
  // The find dialog (modeless) for a registry search or a find among the
  // names, and the replace dialog; both preset with the text.
  virtual void OpenFindDialog(TRegistryFindMode mode, const std::string& text) = 0;
  virtual void OpenReplaceDialog(const std::string& text) = 0;
  virtual void CloseFindDialogs() = 0;
  // A sort result is shown: the find box is emptied, disabled and greyed.
  virtual void SetSortedView(bool sorted) = 0;
  virtual void SetFindBoxText(const std::string& utf8) = 0;
  virtual std::string FindBoxText() { return {}; }
  virtual void FocusList() = 0;
  // The category and tasklist windows show the member's record in their
  // editor (0: none).
  virtual void ShowRecordMember(int32_t position) { (void)position; }
  // The template window shows the template in its embedded element window,
  // the one shown before stored first when it changed; false when the window
  // has none. SaveTemplate stores the changes of the template shown. Both
  // throw on a failure.
  virtual bool ShowTemplate(int32_t position) { (void)position; return false; }
  virtual void SaveTemplate() {}
  // "Add pronunciation": the word and transcription added (empty: none).
  virtual void AskPronunciation(std::string& word, std::string& transcription) { word.clear(), transcription.clear(); }
  // The phonetic character picker: the character, a blank when cancelled;
  // the character typed into the find box at its caret (at the end when
  // the caret is at the start), or put in place of the editor's selection.
  virtual char PickPhoneticChar() { return ' '; }
  virtual void TypeIntoFind(char c) { (void)c; }
  virtual void ReplaceEditorSelection(const std::string& text) { (void)text; }
  // The translation memo (HasTranslationMemo): the member's translation, or
  // the lexicon word's transcription, with its own modified flag.
  virtual void ShowTranslation(const std::string& utf8, bool readOnly) { (void)utf8, (void)readOnly; }
  virtual std::string TranslationText() { return {}; }
  virtual bool TranslationModified() { return false; }
  virtual void SetTranslationModified(bool modified) { (void)modified; }
  virtual void FocusTranslation() {}
  virtual void CopyToClipboard(const std::string& utf8) { (void)utf8; }
};

class TRegistryWindow {
 public:
  TRegistryWindow(TRegistryKind kind, IRegistryWindowView& view);

  TRegistryKind Kind() const { return kind_; }
  TRegistry& Registry() const { return *registry_; }
  // Binds the window to the open collection's registry of its kind, empty
  // or not; false (with the kind's name + " registry is empty") when the
  // collection has no registry of that kind.
  bool Setup();

  int32_t Count() const;
  TListPlace Place() const { return place_; }
  int32_t ShownIndex() const { return shown_; }
  // The member at an index (1-based) and its one-line title.
  int32_t PositionAt(int32_t index) const;
  std::string TitleAt(int32_t index) const;
  int32_t CurrentPosition() const;
  bool Marked(int32_t index) const;
  void SetMark(int32_t index, bool marked);
  std::string Caption() const;
  const std::deque<std::string>& History() const { return history_; }

  // Draws the list at top with current as the current member, saving the
  // edits of the member shown first; false when a failed save kept it.
  bool ShowMembers(int32_t top, int32_t current);
  bool ShowCurrent(int32_t index, bool saveEdits, bool addToHistory);
  void MoveBy(TListKey key);
  void GoToPosition(int32_t position);
  // The member nearest to the text (case-insensitive name order).
  void LocateByName(const std::string& text);
  // Redraws after a member was added, renamed or deleted.
  void RefreshList(const std::string& name);
  void AddToHistory(const std::string& title);
  // False with "No item selected" when there is no current member.
  bool CheckSelection();

  // Saves what the preview's editor changed of the loaded member; false
  // when the save failed: the edit stays in the editor, to be saved again.
  bool SaveEdits();

  void Run(TRegistryCommand command);
  TRegistryCommandContext Context() const;
  bool HasTranslationMemo() const { return kv::HasTranslationMemo(Context()); }
  TRegistryCommandState State(TRegistryCommand command) const { return RegistryCommandState(command, Context()); }

  // The users of the current member into the element list.
  void ListCurrentUsers();
  const std::vector<std::pair<std::string, int32_t>>& Users() const { return users_; }
  int32_t ListedIndex() const { return listed_; }
  // Shows user row (0-based) in the element window; false when none.
  bool ViewUser(int row);
  int SelectedUser = -1;  // the element list's row, -1 none

  // Link mode.
  void BeginLink(const TLinkRequest& request);
  void EndLink() { link_.Status = TLinkStatus::Inactive; }
  // Deactivating the window disables Accept until the next request.
  void Deactivate() { acceptEnabled_ = false; }
  bool Linking() const { return link_.Status == TLinkStatus::Active && acceptEnabled_; }
  const TLinkRequest& Link() const { return link_; }
  void Accept();
  static IRegistryLinkTarget* LinkTarget;

  // Subsets, searches and replacements (registry_window_search.cpp,
  // registry_window_subsets.cpp).
  void SwitchSubset(int subset);
  // The find dialog's confirmation: a registry search into the next subset,
  // or in find-first mode the next name that holds the text.
  void SearchMembers(TRegistryFindMode mode, const TRegistryFind& find);
  // From the current member in the find's direction; false when not found.
  bool FindText(const TRegistryFind& find);
  void ReplaceCurrent(const TRegistryFind& find, const std::string& replacement);
  // The number of substitutions made.
  int32_t ReplaceAll(const TRegistryFind& find, const std::string& replacement);
  void SortRegistry(TRegistrySortMode mode);
  // The text the find and replace dialogs share.
  const std::string& SearchText() const { return lastFind_.Text; }
  bool Busy() const { return busy_; }

  // The tools (registry_window_tools.cpp).
  void DeleteUnused();
  void InternalizeFiles();
  std::string SizeStatisticsReport();

 private:
  // The subset the next building command writes; false in the last one.
  bool TakeTargetSubset(int& target);
  void ScanSubset(const TRegistryFind& find, int target);
  void PreviousSubset();
  void NextSubset();
  void DeleteCurrentSubset();
  void LeaveSortedSubset(int below);
  void UseSortedSubset();
  int32_t SortKey(TRegistrySortMode mode, int32_t position);
  void ExtractToSubset();
  void MatchToSubset();
  void SelectFormat();
  void SelectUntranslated();
  void ApplyFilter();
  void ImportText();
  void ExportAsText();
  void Repair();
  void ShowSizeStatistics();

  // Users in the subset browser (registry_window_browse.cpp).
  void BrowseCurrent();
  // The users of the member into <stem>.sub, browsed; false when no
  // browser opened.
  bool BrowseUsers(int32_t position);
  void BrowseSubsetUsers();
  // The subset browser on a file of count elements, captioned with them;
  // an empty file is deleted and reported.
  bool OpenUsersBrowser(const std::string& file, int32_t count);

  // Files and components from members (registry_window_components.cpp).
  // True when the registry may change; otherwise says why the action is
  // refused, before anything is written.
  bool MayChange(const std::string& action);
  void ImportFiles();
  void Insert();
  void GenerateElements();
  // A component for the member in a new topic (newElement) or the shown
  // element; false when none was made.
  bool LinkToNewComponent(int32_t member, bool newElement, bool commit);
  void AddPredefinedTemplates();
  void CopyPath();

  // The current member's file (FindMemberFile in the mode) and its status.
  TMemberFileStatus CurrentMemberFile(int mode, std::string& file);
  // Runs an addition in subset 0, where members join the name index; the
  // window's subset comes back afterwards.
  void InSubsetZero(const std::function<void()>& add);

  // The translation memo.
  void ShowTranslationMemo(int32_t position);
  void SaveTranslationText();

  void ShowPreview(int32_t position);
  // Accept for a request of the element window: checks the linking element.
  void AcceptForElementWindow(int32_t member);
  void ShowTextMember(int32_t position);
  // Gives the player the sound or video member's file and plays it, unless
  // the collection blocks its players.
  void PlayMember(int32_t position);
  void ShowLabelsOf(int32_t index, int32_t position, const std::string& fileName, bool deleted);
  bool SaveTextEdits();
  void Rename();
  void Delete();
  void Add();
  // The name of a member to add, asked and trimmed; false when cancelled or
  // empty.
  bool AskNewMemberName(const char* caption, const char* prompt, std::string& name);
  // A member without user, in subset 0; the list redrawn at it.
  void AddNamedMember(const std::string& name);
  // The list after an addition, on the member added.
  void ShowAddedMember(const std::string& name);
  void AddCategory();
  void AddTasklist();
  void AddPronunciation();
  void InsertPhoneticChar();
  void ExportFile();
  void OverwriteFile();
  void ShowPath();
  void RandomPick();
  void AskPosition();
  void ShowUtf8Codes();
  void MarkAll(bool marked);

  TRegistryKind kind_;
  IRegistryWindowView& view_;
  TRegistry* registry_ = nullptr;
  TListPlace place_;
  int32_t shown_ = -1;    // the index the preview shows; -1 rebuilds it
  int32_t loaded_ = 0;    // the member the editor holds; 0 none
  uint8_t loadedFormat_ = 0;
  int32_t listed_ = 0;    // the index whose users are listed
  std::vector<std::pair<std::string, int32_t>> users_;
  std::vector<uint8_t> marks_;  // by position
  std::deque<std::string> history_;
  TLinkRequest link_;
  bool acceptEnabled_ = false;
  TRegistryFind lastFind_;  // the last find, for Find next
  bool busy_ = false;
};

}  // namespace kv
