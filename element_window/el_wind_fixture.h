#pragma once
// What the element window's tests share: recording component objects and
// view, and a scratch collection with the real registries in which elements
// and templates are built from a short description.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/database.h"
#include "element_window/component_objects.h"
#include "element_window/template_links.h"
#include "element_window/track_sections.h"
#include "element_window/el_wind.h"
#include "element_window/el_wind_services.h"
#include "element_window/rich_edit.h"
#include "element_window/web.h"
#include "foundation/shell_open.h"
#include "registries/registry_factory.h"
#include "testing/fake_media_player.h"
#include "testing/memorized_elements.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"

namespace kv::testing {

class TFakeFrame final : public IComponentFrame {
 public:
  explicit TFakeFrame(uint8_t type) : Type(type) {}
  uint8_t Type;
  int Tag = 0;
  uint8_t State = 255;
  bool Visible = false;
  TRect Rect;
  TPlainTextDocument Memo;  // the memo of text kinds
  TFont Font;
  TColor Color = 0;
  int Focused = 0;

  // What the memo holds, and the user typing a new text into it.
  std::string MemoText() const { return Memo.PlainText(); }
  void TypeIn(const std::string& text) {
    Memo.SetPlainText(text);
    Memo.SetModified(true);
  }

  void SetTag(int component) override { Tag = component; }
  void ApplyState(uint8_t state) override { State = state; }
  void Show() override { Visible = true; }
  void Hide() override { Visible = false; }
  bool IsVisible() const override { return Visible; }
  void SetBounds(const TRect& bounds) override { Rect = bounds; }
  TRect Bounds() const override { return Rect; }
  void BringToFront() override {}
  void SendToBack() override {}
  bool TakeFocus() override { return ++Focused, true; }
  bool HasText() const override { return Type == ctText || Type == ctSpell || Type == ctSound; }
  std::string Text() const override { return Memo.PlainText(); }
  void SetText(const std::string& text) override { Memo.SetPlainText(text); }
  TTextDocument* MemoDocument() override { return HasText() ? &Memo : nullptr; }
  void SetTextFont(const TFont& font) override { Font = font; }
  void SetTextColor(TColor color) override { Color = color; }
};

class TFakeViewer final : public IComponentViewer {
 public:
  explicit TFakeViewer(uint8_t type) : Type(type) {
    if (type == ctRTF) Document = std::make_unique<TRichEdit>();
    else if (type == ctHTML) Document = std::make_unique<TWeb>();
    else if (type == ctSpell) Document = std::make_unique<TPlainTextDocument>();
    if (type == ctSound || type == ctVideo) Media = std::make_unique<TFakeMediaPlayer>();
  }
  std::unique_ptr<TFakeMediaPlayer> Media;  // sounds and videos
  uint8_t PanelKind = 0;
  TPlayerMode ButtonsMode = TPlayerMode::NotReady;  // the panel's buttons were set for
  uint8_t Type;
  std::unique_ptr<TTextDocument> Document;  // rich edit, HTML control or the pad's memo
  std::string Shown;                        // the text a label shows
  TFont Font;
  TAlignment Alignment = taLeftJustify;
  int Tag = 0;
  int Loads = 0, Reloads = 0, Plays = 0, Stops = 0;
  bool Visible = false;
  TRect Rect;
  TColor Color = 0;
  IComponentFrame* Frame = nullptr;
  bool Selection = false;
  bool Back = false;

  void SetTag(int component) override { Tag = component; }
  void Load() override { ++Loads; }
  void ReloadMembers() override { ++Reloads; }
  void SetVisible(bool visible) override { Visible = visible; }
  bool IsVisible() const override { return Visible; }
  void SetBounds(const TRect& bounds) override { Rect = bounds; }
  void BringToFront() override {}
  void SendToBack() override {}
  void ApplyColor(TColor color) override { Color = color; }
  void MoveToFrame(IComponentFrame* frame, bool inFrame) override { Frame = inFrame ? frame : nullptr; }
  bool ClearSelection() override { return std::exchange(Selection, false); }
  bool CanGoBack() const override { return Back; }
  void GoBack() override { Back = false; }
  void Play() override { ++Plays; }
  void Stop() override { ++Stops; }
  int TestMark = -1;  // 1 correct, 0 wrong, -1 unmarked
  void MarkTest(bool correct) override { TestMark = correct ? 1 : 0; }
  void ShowText(const std::string& utf8) override { Shown = utf8; }
  void SetTextFont(const TFont& font) override { Font = font; }
  void SetTextAlignment(TAlignment alignment) override { Alignment = alignment; }
  TTextDocument* TextDocument() override { return Document.get(); }
  IMediaPlayer* MediaPlayer() override { return Media.get(); }
  void SetPanelKind(uint8_t kind) override { PanelKind = kind; }
  void UpdatePlayerButtons(TPlayerMode mode) override { ButtonsMode = mode; }
};

class TFakeView final : public IElementView {
 public:
  std::vector<std::string> Addresses;  // opened in the browser
  void OpenAddress(const std::string& address) override { Addresses.push_back(address); }
  int Width = 800, Height = 600;
  int MarginX = 3, MarginY = 2;
  int ScrollX = 0, ScrollY = 0;
  uint8_t Page = 255;
  std::string Caption;
  TColor Area = clBtnFace;
  bool ShadowShown = false;
  std::string Status;
  bool Warning = false;
  bool UpdatesEnabled = true;
  int Freezes = 0;
  int DefaultButtonFocus = 0;
  int Raised = 0;
  std::optional<TSpellResult> SpellResult;
  std::deque<std::optional<TFont>> FontAnswers;    // nullopt: the dialog is cancelled
  std::deque<std::optional<TColor>> ColorAnswers;
  int TextSearches = 0;

  void GetComponentAreaSize(int& width, int& height) override {
    width = Width;
    height = Height;
  }
  // The next controls asked for cannot be made (a window system out of
  // resources).
  int ViewerFailures = 0;
  std::unique_ptr<IComponentViewer> CreateViewer(int, uint8_t type) override {
    if (ViewerFailures > 0 && ViewerFailures--) throw std::runtime_error("No resources for a new control");
    return std::make_unique<TFakeViewer>(type);
  }
  std::unique_ptr<IComponentFrame> CreateFrame(int, uint8_t type) override {
    return std::make_unique<TFakeFrame>(type);
  }
  void GetFrameMargins(int& dx, int& dy) override {
    dx = MarginX;
    dy = MarginY;
  }
  void GetScrollPosition(int& x, int& y) override {
    x = ScrollX;
    y = ScrollY;
  }
  void SetBottomPage(uint8_t page) override { Page = page; }
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetAreaColor(TColor color) override { Area = color; }
  TColor AreaColor() const override { return Area; }
  void ShowShadow(bool show, const TRect&) override { ShadowShown = show; }
  void SetStatusText(const std::string& text, bool warning) override {
    Status = text;
    Warning = warning;
  }
  bool StatusIsWarning() const override { return Warning; }
  void HideSpellResult() override { SpellResult.reset(); }
  void ShowSpellResult(const TSpellResult& result) override { SpellResult = result; }
  bool SpellResultShown() const override { return SpellResult.has_value(); }
  bool ChooseFont(TFont& font) override { return NextAnswer(FontAnswers, font); }
  bool ChooseColor(TColor& color) override { return NextAnswer(ColorAnswers, color); }
  // The first queued answer of a dialog; none queued: cancelled.
  template <class T>
  static bool NextAnswer(std::deque<std::optional<T>>& answers, T& value) {
    if (answers.empty()) return false;
    const std::optional<T> answer = answers.front();
    answers.pop_front();
    if (answer) value = *answer;
    return answer.has_value();
  }
  void OpenTextSearch(int) override { ++TextSearches; }
  void SetUpdatesEnabled(bool enabled) override {
    UpdatesEnabled = enabled;
    if (!enabled) ++Freezes;
  }
  void SetBusyCursor(bool) override {}
  bool IsMinimized() const override { return false; }
  void RestoreFromMinimized() override {}
  void BringToFront() override { ++Raised; }
  void FocusDefaultButton() override { ++DefaultButtonFocus; }
  void Repaint() override {}
  THistoryButtons HistoryButtons;
  std::string NextHint;
  void ApplyHistoryButtons(const THistoryButtons& buttons) override { HistoryButtons = buttons; }
  void SetNextHint(const std::string& hint) override { NextHint = hint; }
  // The learner's recording player and recorder, and the track-section
  // dialog's answer (nullopt: cancelled).
  TFakeMediaPlayer* UserSound = nullptr;
  TFakeSoundRecorder* Recorder = nullptr;
  bool RecorderFails = false;
  std::unique_ptr<IMediaPlayer> CreateMediaPlayer() override {
    auto player = std::make_unique<TFakeMediaPlayer>();
    UserSound = player.get();
    return player;
  }
  std::unique_ptr<ISoundRecorder> CreateSoundRecorder() override {
    auto recorder = std::make_unique<TFakeSoundRecorder>();
    recorder->Fails = RecorderFails;
    Recorder = recorder.get();
    return recorder;
  }
  std::optional<TTrackSection> SectionAnswer;
  std::string SectionFile;
  bool EditTrackSection(const std::string& file, TTrackSection& section) override {
    SectionFile = file;
    if (!SectionAnswer) return false;
    section = *SectionAnswer;
    return true;
  }
};

// Shown only at answer time (and in the editing states).
inline constexpr TDisplayAt AnswerOnlyDisplay = (1 << emEditing) | (1 << emDragging) | (1 << emPresentation) |
                                                (1 << emFirstAnswer) | (1 << emAnswer) | (1 << emAfterGrading);

// One component of a built element or template.
struct TPart {
  uint8_t Type = ctText;
  std::string Text;  // text member (text kinds and sound captions)
  TRect Bounds{10, 10, 200, 50};
  TDisplayAt DisplayAt = 0xFF;
};

// A scratch collection with the real registries, in which elements and
// templates are built from a short description.
class TElementsFixture : public ::testing::Test {
 protected:
  TElementsFixture() {
    EXPECT_TRUE(Scratch.Open());
    Host = &Scratch.Db.View();
  }

  TDatabase& Db() { return Scratch.Db; }

  // Components into a set (pixel bounds, texts as text members).
  void Fill(TComponentData& data, const std::vector<TPart>& parts) {
    data.Parameters.Scaled = 0;
    for (const TPart& p : parts) {
      const int n = data.ComponentNo + 1;
      ASSERT_TRUE(data.AddComponent(n, p.Type));
      data.SetComponentBounds(n, p.Bounds.Left, p.Bounds.Top, p.Bounds.Width, p.Bounds.Height);
      data.SetDisplayAt(n, p.DisplayAt);
      if (!p.Text.empty()) data.SetComponentText(n, Db().Registries.TextRegistry->AddMember(p.Text), false);
    }
  }
  // An element of the type under the root with the components saved as its
  // own; change may adjust the set before it is saved.
  template <class F>
  int32_t MakeElement(const std::vector<TPart>& parts, TElementType type, const std::string& title, F change) {
    const int32_t e = Scratch.AddElement(type, 1, title);
    if (parts.empty()) return e;
    TComponentData data(Host);
    data.ParentElement = e;
    data.ResetElementParameters(true);
    Fill(data, parts);
    change(data);
    data.Save(e);
    return e;
  }
  int32_t MakeElement(const std::vector<TPart>& parts, TElementType type = etItem, const std::string& title = {}) {
    return MakeElement(parts, type, title, [](TComponentData&) {});
  }
  // A template member holding the components.
  int32_t MakeTemplate(const std::string& name, const std::vector<TPart>& parts) {
    const int32_t member = Db().Registries.TemplateRegistry->AddMember(name);
    TComponentData data(Host);
    data.ParentElement = 0;
    data.ResetElementParameters(true);
    Fill(data, parts);
    data.RegisterMembers();
    data.Modified = true;
    data.SaveAsTemplate(member);
    return member;
  }
  // The element's own stored components.
  std::unique_ptr<TComponentData> Stored(int32_t element) {
    auto data = std::make_unique<TComponentData>(Host);
    data->LoadElement(element);
    return data;
  }
  std::unique_ptr<TComponentData> StoredTemplate(int32_t member) {
    auto data = std::make_unique<TComponentData>(Host);
    LoadTemplateData(Db(), member, *data);
    return data;
  }
  std::string TextOf(const TComponentData& data, int n) { return data.GetRegisteredName(n, true); }

  // A question and an answer shown only at answer time, saved as the
  // element's own components.
  void AddQuestionAndAnswer(int32_t element, const std::string& question, const std::string& answer) {
    TComponentData data(Host);
    data.ParentElement = element;
    data.ResetElementParameters(true);
    Fill(data, {{ctText, question, {20, 20, 400, 40}}, {ctText, answer, {20, 80, 400, 40}, AnswerOnlyDisplay}});
    data.RegisterMembers();
    data.Modified = true;
    data.Save(element);
  }
  // A new item with its question as title, at the end of the pending queue.
  int32_t PendingItem(const std::string& question, int32_t parent = 1) {
    const int32_t e = Scratch.AddPendingElement(etItem, parent);
    Db().SetTitleText(e, question);
    AddQuestionAndAnswer(e, question, "Answer to " + question);
    return e;
  }
  // The grades of the element's stored repetitions, oldest first.
  std::vector<int> StoredGrades(int32_t element) { return testing::StoredGrades(Db(), element); }

  TRegistryFactory Factory;
  TScratchCollection Scratch{0, &Factory};
  ICollectionView* Host = nullptr;
};

// An element window over a recording view, and a recording message bus.
class TElWindFixture : public TElementsFixture {
 protected:
  TElWindFixture() {
    Window = std::make_unique<TElWind>(View, Scratch.Db);
    Services = std::make_unique<TElWindServices>(*Window);
  }
  ~TElWindFixture() override {
    Services.reset();
    Window.reset();
  }

  TElWind& W() { return *Window; }
  TFakeViewer* Viewer(int n) { return dynamic_cast<TFakeViewer*>(W().Viewers[n].get()); }
  TFakeFrame* Frame(int n) { return dynamic_cast<TFakeFrame*>(W().Editors[n].get()); }
  // The stored (unconverted) left bound of a component of the window.
  int StoredLeft(int n) {
    int16_t v = 0;
    std::memcpy(&v, W().ComponentData->Slots[n].Record.data(), sizeof v);
    return v;
  }

  TRecordingMessageBus Bus;
  TFakeView View;
  std::unique_ptr<TElWind> Window;
  std::unique_ptr<TElWindServices> Services;
};

}  // namespace kv::testing
