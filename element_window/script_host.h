#pragma once
// What a component script can do to the world around it: the shown
// element's components, its media, its tests, the collection, the desktop.
// The element window implements it over its engine; tests use a recording
// fake. The script engine decides what is allowed (an access mode only
// lowered, web and mail addresses only after the user agreed); a host only
// carries out what it is told.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/collection_access.h"

namespace kv {

// What FRAME found of the picture it was to draw.
enum class TScriptFrameResult : uint8_t { Drawn, NotDisplayType, NotInRegistry, NotBMP, FileMissing };

// The drag-and-match test a script sets up (kind 0 none, 1 single: labels
// onto rectangles of one image, 2 multiple: labels onto images). Points
// hold two corners per rectangle of the single form.
struct TScriptDragMatch {
  uint8_t Kind = 0;
  std::vector<int> Labels;
  std::vector<int> Targets;
  std::vector<int> Points;  // x, y pairs
};

class TScriptHost {
 public:
  virtual ~TScriptHost() = default;

  // --- the shown element ---
  virtual int ComponentCount() = 0;
  virtual uint8_t ComponentType(int component) = 0;
  // The title of the member the component shows ("" without one).
  virtual std::string ComponentMemberName(int component) = 0;
  virtual int32_t ElementCount() = 0;
  // The collection's "Block players" setting.
  virtual bool BlockPlayers() = 0;
  // The component the window has current (WAITGRADE without a button).
  virtual int CurrentComponent() = 0;
  // The script component's button: running (stop caption) or idle.
  virtual void SetScriptButtonState(int component, bool running) = 0;

  // --- playing ---
  virtual void PlayComponent(int component) = 0;
  virtual void StopMedia() = 0;
  // False when the component's player is closed; else its position.
  virtual bool PlayerPosition(int component, int64_t& position) = 0;

  // --- showing ---
  // False when the image registry has no member of that name.
  virtual bool DisplayImage(int component, const std::string& member) = 0;
  virtual bool AssignFont(int component, const std::string& member) = 0;
  // Component 0 is the window's background; path names a missing file.
  virtual TScriptFrameResult DrawFrame(int component, const std::string& member, std::string& path) = 0;
  virtual void HideComponent(int component) = 0;
  virtual void ShowComponent(int component) = 0;
  virtual void ToggleComponent(int component) = 0;
  virtual void MoveComponent(int component, int x, int y) = 0;
  // The text a text, sound, RTF or HTML component shows (HTML as a
  // document of the non-executing HTML view).
  virtual void TextOut(int component, const std::string& text) = 0;
  virtual void Translate(int component) = 0;

  // --- tests ---
  virtual void SetDragTextTransparent(bool transparent) = 0;
  virtual void SetDragMatch(const TScriptDragMatch& test) = 0;
  virtual void SetHitTest(int component, const std::vector<int>& points) = 0;
  virtual void WaitForGrade(int component) = 0;

  // --- the element window and the program ---
  virtual void Dismiss() = 0;
  virtual void Learn() = 0;
  virtual void GoToElement(int32_t element) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void ShowNavigation(bool show) = 0;
  virtual void ShowStatusBar(bool show) = 0;
  virtual void SetUserLevel(uint8_t level) = 0;
  virtual void SetAccess(TAccessMode mode) = 0;
  virtual void ShowTips() = 0;

  // --- outside ---
  // The mail program, addresses passed as arguments (never through a shell).
  virtual void SendMail(const std::string& address, const std::string& subject, const std::string& text,
                        const std::string& name) = 0;
  // An http, https or mailto address the user agreed to open.
  virtual void OpenURL(const std::string& address) = 0;

  // The script error box; true for OK (go on), false for Cancel.
  virtual bool ScriptErrorBox(const std::string& text) = 0;
};

}  // namespace kv
