#pragma once
// The element window's component objects as its engine sees them. A shown
// component has a display control (its viewer) and, once it has been edited
// or dragged, a frame (its editor). The widgets implement these interfaces;
// the engine holds them in its Viewers and Editors arrays, decides when they
// are created, loaded, shown, moved into a frame and freed, and keeps their
// slot flags in the component data. Tests put recording objects in their
// place. Interfaces carry data, never widget pointers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/component_data.h"
#include "foundation/font_record.h"
#include "element_window/media_player.h"
#include "element_window/navigation.h"
#include "element_window/translation_editor.h"

namespace kv {

class TTextDocument;
struct TTrackSection;

// A rectangle in pixels of the component area (before scrolling).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

class IComponentFrame;
class ILayoutDialogs;

// The display control of one component (browsing and learning states).
class IComponentViewer {
 public:
  virtual ~IComponentViewer() = default;
  // The component number the control reports in its mouse events; set again
  // when components are renumbered.
  virtual void SetTag(int component) = 0;
  // Fills the control from the component's record and registry members.
  virtual void Load() = 0;
  // True when loading refills the whole control (with the text, font,
  // alignment and colour the window applies), so that it may show another
  // element's component of its type.
  virtual bool Reusable() const { return false; }
  // Re-reads the registry contents of the component (texts, fonts, media).
  virtual void ReloadMembers() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual void BringToFront() = 0;
  virtual void SendToBack() = 0;
  // The effective colour of the component (its own or the element's).
  virtual void ApplyColor(TColor color) = 0;
  // Moves the object into the frame (true) or back into this control.
  virtual void MoveToFrame(IComponentFrame* frame, bool inFrame) = 0;
  // Removes a text selection; true when there was one.
  virtual bool ClearSelection() { return false; }
  // Length of the text the control shows; -1 for controls without text.
  virtual int TextLength() const { return -1; }
  // Gives the control the keyboard focus; false when it cannot take it.
  virtual bool TakeFocus() { return false; }
  // The HTML control can go back after following a link.
  virtual bool CanGoBack() const { return false; }
  virtual void GoBack() {}
  // The control's own menu at the mouse (the HTML control's browser menu).
  virtual void ShowOwnMenu() {}
  // Plays the component (sound, video, script, program, OLE server).
  virtual void Play() {}
  virtual void Stop() {}
  // Sound and video panels: their player (nullptr for other kinds), the
  // strip they show (TPanelKind), its buttons by the player's mode, and the
  // slider's range after the section changed.
  virtual IMediaPlayer* MediaPlayer() { return nullptr; }
  virtual void SetPanelKind(uint8_t kind) {}
  virtual void UpdatePlayerButtons(TPlayerMode mode) {}
  virtual void SetupTrackBar() {}
  // Shows the component as a right (lime, or the "correct" frame of an
  // image) or wrong (red) choice of a multiple-choice test.
  virtual void MarkTest(bool correct) {}
  // Text kinds: the text a label or a sound panel shows, its font and its
  // alignment.
  virtual void ShowText(const std::string& utf8) {}
  virtual void SetTextFont(const TFont& font) {}
  virtual void SetTextAlignment(TAlignment alignment) {}
  // The document of a rich edit (RTF), an HTML control (a TWeb) or a spell
  // pad's memo; nullptr for the other kinds.
  virtual TTextDocument* TextDocument() { return nullptr; }
  // Scripts: a picture file shown in place of the component's own (not
  // stored), and one drawn over it at the top left, centred along an axis
  // where it is smaller; false for controls that show no pictures.
  virtual bool ShowPictureFile(const std::string& file) { return false; }
  virtual bool DrawFrameFile(const std::string& file) { return false; }
};

// The frame of a component in editing (0) or dragging (1) state.
class IComponentFrame {
 public:
  virtual ~IComponentFrame() = default;
  virtual void SetTag(int component) = 0;
  // Colours the frame and applies the state to the component kind.
  virtual void ApplyState(uint8_t state) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  // The frame's own rectangle in the scrolled component area.
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual TRect Bounds() const = 0;
  virtual void BringToFront() = 0;
  virtual void SendToBack() = 0;
  virtual bool TakeFocus() { return false; }
  // The text typed into the frame's memo (text, spell-pad and sound
  // components); HasText is false for frames without a memo.
  virtual bool HasText() const { return false; }
  virtual std::string Text() const { return {}; }
  virtual void SetText(const std::string&) {}
  // The memo's document, its font and background colour.
  virtual TTextDocument* MemoDocument() { return nullptr; }
  virtual void SetTextFont(const TFont& font) {}
  virtual void SetTextColor(TColor color) {}
};

// What the spell pad's check shows: the correct text under the pad, in the
// pad's colours (swapped for a wrong answer).
struct TSpellResult {
  std::string Text;
  TFont Font;
  TColor FontColor = clBlack;
  TColor BackColor = clWhite;
  TRect Bounds;
};

// The window around the components.
// Heights of the element window's parts around the component area, in
// pixels; 0 for a part that is not shown.
struct TWindowParts {
  int Caption = 0;     // the caption bar
  int Menu = 0;        // the main window's menu lent to the window
  int Navigation = 0;  // the navigation bar
  int Bottom = 0;      // the bottom notebook
};

class IElementView {
 public:
  virtual ~IElementView() = default;
  // Size of the component area, the reference of scaled bounds.
  virtual void GetComponentAreaSize(int& width, int& height) = 0;
  // The controls of component n of a type, created invisible.
  virtual std::unique_ptr<IComponentViewer> CreateViewer(int component, uint8_t type) = 0;
  virtual std::unique_ptr<IComponentFrame> CreateFrame(int component, uint8_t type) = 0;
  // Frame border (sizing frame minus thin border) and scroll position.
  virtual void GetFrameMargins(int& dx, int& dy) = 0;
  virtual void GetScrollPosition(int& x, int& y) = 0;
  virtual void SetBottomPage(uint8_t page) = 0;  // TBottomPage
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetAreaColor(TColor color) = 0;
  virtual TColor AreaColor() const = 0;
  // The shadow behind the current component in editing or dragging state.
  virtual void ShowShadow(bool show, const TRect& bounds) = 0;
  // The status panel of the Display page; a warning is shown in red and
  // stays until cleared with force.
  virtual void SetStatusText(const std::string& text, bool warning) = 0;
  virtual bool StatusIsWarning() const = 0;
  virtual void HideSpellResult() = 0;
  virtual void ShowSpellResult(const TSpellResult& result) {}
  virtual bool SpellResultShown() const { return false; }
  // Average character width of the main window's font.
  virtual int AverageCharWidth() { return 7; }
  // The font and colour dialogs; false when cancelled.
  virtual bool ChooseFont(TFont& font) { return false; }
  virtual bool ChooseColor(TColor& color) { return false; }
  // The find dialog of a text search in component n.
  virtual void OpenTextSearch(int component) {}
  // A web or mail address, in the desktop's browser or mail program.
  virtual void OpenAddress(const std::string& address) {}
  // The "Download images" dialog on HTML component n, modal.
  virtual void ShowImageDownload(int component) {}
  // The player of the learner's recordings and its recorder (nullptr where
  // the window has none).
  virtual std::unique_ptr<IMediaPlayer> CreateMediaPlayer() { return nullptr; }
  virtual std::unique_ptr<ISoundRecorder> CreateSoundRecorder() { return nullptr; }
  // The track-section dialog on a player of the file, modal; false when
  // cancelled, else section holds what the user marked.
  virtual bool EditTrackSection(const std::string& file, TTrackSection& section) { return false; }
  // The "Hit-Area Editor" over image component n's picture, modal.
  virtual void ShowHitEditor(int component) {}
  // Freezes and releases the window's painting.
  virtual void SetUpdatesEnabled(bool enabled) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual bool IsMinimized() const = 0;
  virtual void RestoreFromMinimized() = 0;
  virtual void BringToFront() = 0;
  // Focuses the default button of the bottom page.
  virtual void FocusDefaultButton() = 0;
  virtual void Repaint() = 0;
  // Scrolls the component area so that the bounds are in sight (a component
  // placed below the others).
  virtual void ScrollIntoView(const TRect& bounds) {}
  // The navigation bar: Back, Forward and History by the visit history, and
  // the Next button's hint by its mode.
  virtual void ApplyHistoryButtons(const THistoryButtons& buttons) {}
  virtual void SetNextHint(const std::string& hint) {}
  // The states of the window's commands may have changed.
  virtual void RefreshCommands() {}
  // Pops the element menu or the current component's menu up at the mouse.
  enum class TPopup : uint8_t { ElementMenu, ComponentMenu };
  virtual void Popup(TPopup menu) {}
  // The alignment, component order and display-at dialogs (nullptr: none).
  virtual ILayoutDialogs* LayoutDialogs() { return nullptr; }
  // The background picture from a file (empty: none); false when the file
  // holds no picture the window can show.
  virtual bool SetBackgroundPicture(const std::string& file) { return false; }
  // The cross cursor of creation mode over the component area, or back.
  virtual void SetCreationCursor(bool on) {}
  // The navigation bar together with the caption bar, or neither.
  virtual void SetNavigationShown(bool shown) {}
  virtual bool NavigationShown() const { return true; }
  virtual TWindowParts WindowParts() { return {}; }
  // The title editor over the window, editing the element's title.
  virtual void ShowTitleEditor(int32_t element, const std::string& title) {}
  // Cancels an open title editor; false when none is open.
  virtual bool CloseTitleEditor() { return false; }
  // The script timer: the next script step after the interval, or none.
  virtual void ScheduleScriptStep(int milliseconds) {}
  virtual void CancelScriptStep() {}
  // A picture file drawn over the background (not stored); false when it
  // holds no picture.
  virtual bool DrawBackgroundFrame(const std::string& file) { return false; }
  // The script editor on a script member, modal; the member it edited in
  // the end (a clone, when it made one).
  virtual int32_t ShowScriptEditor(int32_t member, int component) { return member; }
  // The "Spelling" dialog on a word not in the dictionary, modal; the
  // replacement chosen comes back with Change and ChangeAll.
  enum class TSpellAnswer : uint8_t { Ignore, Change, ChangeAll, Cancel };
  virtual TSpellAnswer AskSpelling(const std::string& word, const std::vector<std::string>& suggestions,
                                   std::string& replacement) {
    return TSpellAnswer::Cancel;
  }
  // Translations on mouse move: whether the mouse pointer is over component
  // n, and the timer (50 ms) that restores components the mouse has left.
  virtual bool IsMouseOverComponent(int component) const { return false; }
  virtual void SetUntranslateTimer(bool on) {}
  // The "Translation" dialog over the component, not modal; an open one
  // stores its edits first.
  virtual void ShowTranslationEditor(const TTranslationRequest& request) {}
  // The "Add pronunciation" dialog, modal: a word and its transcription
  // added to the phonetic registries.
  virtual void AskPronunciation() {}
};

}  // namespace kv
