/*
 * Stores named window layouts in an ini file and computes the built-in arrangements. Each layout
 * has a section under its own name, while the section Layouts numbers the names from 1 and holds
 * their count, which the constructor loads into count_. Save and Delete keep that numbering,
 * count_ and the caller's collectionDefault in step. The methods that read window, toolbar and
 * leech places fit them to the given screen and write corrected ones back, so reading can change
 * the file. The history is a list of names in memory, and the arrangement functions only calculate
 * from the sizes given.
 */
#include "shell/window_layouts.h"

#include <algorithm>
#include <cmath>

#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"
#include "platform/ini_read_batch.h"

namespace kv {

namespace {

constexpr const char* Section = "Layouts";
// Indexed by the value of TLayoutWindow, so the order must follow that enum. The strings are also
// the keys in stored files: renaming one loses the entries saved under it.
constexpr const char* Keys[LayoutWindowCount] = {"Dock", "Element", "Contents", "Statistics", "Parameters", "Pathlist"};
// Indexed by TToolbarKind; each caption is at once the toolbar's ini key and the name
// ToolbarByName looks for.
constexpr const char* Captions[ToolbarCount] = {"Tools", "Actions", "Format", "Compose", "Time", "Read"};
constexpr const char* LeechKey = "LeechManager";

std::string NameKey(int n) { return "Layout" + std::to_string(n); }

// The values of an entry; false when it is missing or holds fewer than
// four numbers.
bool ReadEntry(const TIniFile& ini, const std::string& section, const std::string& key, std::array<int, 5>& v) {
  const std::string text = ini.ReadString(section, key, "");
  if (text.empty()) return false;
  std::array<int, 16> values{};
  const size_t n = TextToIntArray(text, values);
  // v stays untouched on failure; WriteWindow relies on this to keep its centred default. An entry
  // of four numbers gets 0 as its fifth, which for a toolbar means floating.
  if (n < 4) return false;
  for (size_t i = 0; i < 5; ++i) v[i] = i < n ? values[i] : 0;
  return true;
}

int Round(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace

const char* LayoutWindowKey(TLayoutWindow window) { return Keys[static_cast<int>(window)]; }
const char* ToolbarCaption(TToolbarKind toolbar) { return Captions[static_cast<int>(toolbar)]; }

std::optional<TToolbarKind> ToolbarByName(const std::string& name) {
  for (int i = 0; i < ToolbarCount; ++i)
    if (SameTextAscii(name, Captions[i])) return static_cast<TToolbarKind>(i);
  return std::nullopt;
}

std::string LayoutEntryText(int a, int b, int c, int d, int e) {
  const int v[5] = {a, b, c, d, e};
  return IntArrayToText(v, 5);
}

// ---- the file ------------------------------------------------------------------------------

TLayoutFile::TLayoutFile(TIniFile& ini) : ini_(ini) {
  // Whatever the file says, count_ starts between 0 and MaxLayouts: a negative number counts as
  // none, a larger one is reported and cut down.
  const long long n = ini_.ReadInteger(Section, "Number", 0);
  if (n >= MaxLayouts + 1) {
    ShowError("Too many layouts: " + std::to_string(n));
    count_ = MaxLayouts;
  } else {
    count_ = static_cast<int>(std::max(0LL, n));
  }
}

// Looks through every slot up to MaxLayouts, not just the first count_. Slots are numbered from 1,
// which leaves 0 free to mean not found.
int TLayoutFile::Find(const std::string& name) const {
  for (int n = 1; n <= MaxLayouts; ++n)
    if (SameTextAscii(ini_.ReadString(Section, NameKey(n), ""), name)) return n;
  return 0;
}

std::string TLayoutFile::Name(int number) const { return ini_.ReadString(Section, NameKey(number), ""); }

std::vector<std::pair<int, std::string>> TLayoutFile::List() const {
  // The menus list the names at every refresh of the commands: the file is
  // looked at once for all of them, not once a name.
  TIniReadBatch batch(ini_);
  std::vector<std::pair<int, std::string>> names;
  // Empty slots are skipped but each name keeps its slot number, which Delete needs to see where a
  // layout stood before renumbering.
  for (int n = 1; n <= MaxLayouts; ++n)
    if (std::string name = Name(n); !name.empty()) names.emplace_back(n, std::move(name));
  return names;
}

bool TLayoutFile::Save(const std::string& name, const TLayoutShot& shot, bool asDefault, bool detailed, bool readOnly,
                       const TScreenSize& screen, int& collectionDefault) {
  if (readOnly || name.empty()) return false;
  // The name list's own section cannot hold a layout.
  if (SameTextAscii(name, Section)) {
    ShowError("Cannot save the layout: \"" + name + "\" is a reserved name");
    return false;
  }
  int n = Find(name);
  // A full list still takes every layout it holds; only a new name is
  // refused, before anything of it is written.
  if (n == 0 && count_ >= MaxLayouts) {
    ShowInformation("Cannot save the layout \"" + name + "\": " + std::to_string(MaxLayouts) +
                    " layouts are stored already\r\n" +
                    "Delete one with Window > Layout > Layout Manager, then save again");
    return false;
  }
  // The first layout stored becomes the default even when the caller did not ask for it.
  if (count_ == 0) asDefault = true;
  try {
    // Without detailed only the name and the default are recorded; entries already in the layout's
    // section stay. The entries are written before the name list, so an exception among them
    // leaves the list, count_ and collectionDefault unchanged.
    if (detailed) {
      for (int w = 0; w < LayoutWindowCount; ++w)
        WriteWindow(name, static_cast<TLayoutWindow>(w), shot.Windows[w], screen, shot.Positions);
      ini_.WriteString(name, "Active toolbar", shot.ActiveToolbar);
      for (TToolbarKind t : {TToolbarKind::Read, TToolbarKind::Tools, TToolbarKind::Compose, TToolbarKind::Format,
                             TToolbarKind::Time, TToolbarKind::Actions})
        WriteToolbar(name, t, shot.Toolbars[static_cast<int>(t)], shot.Positions);
      std::array<int, 5> leech{};
      // The shot has no place for the leech window, so a stored one is kept and zeros are written
      // only where there is none.
      if (!ReadEntry(ini_, name, LeechKey, leech)) ini_.WriteString(name, LeechKey, LayoutEntryText(0, 0, 0, 0, 0));
      ini_.WriteBool(name, "Background", shot.Background);
      ini_.WriteBool(name, "Toolbar", shot.Dock);
      ini_.WriteBool(name, "Statusbar", shot.StatusBar);
    }
    if (n == 0) {
      // A new layout takes the slot after the last, so with three stored it becomes Layout4. This
      // counts on the names having no gaps, which Delete ensures by renumbering.
      ++count_;
      ini_.WriteInteger(Section, "Number", count_);
      n = count_;
    }
    if (asDefault) collectionDefault = n;
    ini_.WriteString(Section, NameKey(n), name);
    ini_.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save the layout", e);
    return false;
  }
}

void TLayoutFile::WriteWindow(const std::string& section, TLayoutWindow window, const TWindowShot& shot,
                              const TScreenSize& screen, bool positions) {
  const char* key = LayoutWindowKey(window);
  // The fallback for a window with no usable entry yet is 70% by 80% of the screen, centred: on
  // 1920 x 1080 that is 1344 x 864 at 288, 108.
  const int width = Round(screen.Width * 0.7), height = Round(screen.Height * 0.8);
  std::array<int, 5> v = {(screen.Width - width) / 2, (screen.Height - height) / 2, width, height, shot.State};
  ReadEntry(ini_, section, key, v);
  // Only a visible window in its normal state replaces the stored rectangle. A hidden, minimized
  // or maximized one changes just the state, so its last normal size survives; hidden is stored as
  // minimized.
  v[4] = shot.Hidden ? wsMinimized : shot.State;
  if (!shot.Hidden && shot.State == wsNormal)
    v = {positions ? shot.Left : v[0], positions ? shot.Top : v[1], shot.Width, shot.Height, wsNormal};
  ini_.WriteString(section, key, LayoutEntryText(v[0], v[1], v[2], v[3], v[4]));
}

void TLayoutFile::WriteToolbar(const std::string& section, TToolbarKind toolbar, const TToolbarShot& shot,
                               bool positions) {
  const char* key = ToolbarCaption(toolbar);
  std::array<int, 5> v{};
  if (shot.Floating) {
    ReadEntry(ini_, section, key, v);
    v = {positions ? shot.X : v[0], positions ? shot.Y : v[1], shot.Width, shot.Height, 0};
  } else {
    // Docking keeps the last floating rectangle and only sets the fifth number to 1.
    ReadEntry(ini_, section, key, v);
    v[4] = 1;
  }
  ini_.WriteString(section, key, LayoutEntryText(v[0], v[1], v[2], v[3], v[4]));
}

std::optional<TWindowPlacement> TLayoutFile::ReadWindow(const std::string& name, TLayoutWindow window,
                                                        const TScreenSize& screen) {
  const char* key = LayoutWindowKey(window);
  std::array<int, 5> v{};
  if (!ReadEntry(ini_, name, key, v)) return std::nullopt;
  TWindowPlacement p{v[0], v[1], v[2], v[3], v[4]};
  const bool dock = window == TLayoutWindow::Dock;
  bool changed = false;
  // A state outside the known range would be meaningless to the caller, so it becomes normal and
  // the entry is marked for rewriting.
  if (p.State < wsNormal || p.State > wsMaximized) {
    p.State = wsNormal;
    changed = true;
  }
  // The inner max keeps the upper limit from falling below the lower one on a very small screen.
  changed |= ClampInt(p.Width, 230, std::max(230, screen.Width));
  changed |= dock ? ClampInt(p.Height, 100, 170) : ClampInt(p.Height, 150, std::max(150, screen.Height));
  // At least 50 pixels stay on the screen: a left edge of 1900 on a screen 1920 wide becomes 1870.
  changed |= ClampInt(p.Left, 0, std::max(0, screen.Width - 50));
  changed |= ClampInt(p.Top, 0, std::max(0, screen.Height - 50));
  // The element window is never handed back minimized, though WriteWindow may have stored it so.
  if (window == TLayoutWindow::Element && p.State == wsMinimized) {
    p.State = wsNormal;
    changed = true;
  }
  if (changed) {
    try {
      ini_.WriteString(name, key, LayoutEntryText(p.Left, p.Top, p.Width, p.Height, p.State));
      ini_.UpdateFile();
    } catch (const std::exception& e) {
      // A failed write is only reported; the caller still gets the corrected placement.
      ShowExceptionError("Cannot restore " + std::string(key) + " window in " + name + " layout", e);
    }
  }
  return p;
}

std::optional<TToolbarPlace> TLayoutFile::ReadToolbar(const std::string& name, TToolbarKind toolbar,
                                                      const TScreenSize& screen) {
  const char* key = ToolbarCaption(toolbar);
  std::array<int, 5> v{};
  if (!ReadEntry(ini_, name, key, v)) return std::nullopt;
  TToolbarPlace p{v[0], v[1], v[2], v[3], v[4] != 0};
  // A docked toolbar's numbers are returned as stored, neither fitted to the screen nor written
  // back.
  if (p.Docked) return p;
  bool changed = ClampInt(p.Width, 32, std::max(32, screen.Width));
  changed |= ClampInt(p.Height, 32, std::max(32, screen.Height));
  changed |= ClampInt(p.X, 0, std::max(0, screen.Width - 50));
  changed |= ClampInt(p.Y, 0, std::max(0, screen.Height - 50));
  if (changed) {
    try {
      ini_.WriteString(name, key, LayoutEntryText(p.X, p.Y, p.Width, p.Height, 0));
      ini_.UpdateFile();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot restore toolbar " + std::string(key), e);
    }
  }
  return p;
}

std::pair<int, int> TLayoutFile::ReadLeechPosition(const std::string& name, const TScreenSize& screen) {
  std::array<int, 5> v{};
  const bool present = ReadEntry(ini_, name, LeechKey, v);
  // A missing entry counts as changed, so the position 0, 0 is written and found at the next read.
  bool changed = !present;
  changed |= ClampInt(v[0], 0, std::max(0, screen.Width - 50));
  changed |= ClampInt(v[1], 0, std::max(0, screen.Height - 50));
  if (changed) {
    try {
      ini_.WriteString(name, LeechKey, LayoutEntryText(v[0], v[1], 0, 0, 0));
      ini_.UpdateFile();
    } catch (const std::exception& e) {
      ShowExceptionError("Error restoring leeches dialog", e);
    }
  }
  return {v[0], v[1]};
}

TLayoutSwitches TLayoutFile::ReadSwitches(const std::string& name) const {
  return {ini_.ReadBool(name, "Background", true), ini_.ReadBool(name, "Toolbar", true),
          ini_.ReadBool(name, "Statusbar", true)};
}

std::string TLayoutFile::ReadActiveToolbar(const std::string& name) const {
  return ini_.ReadString(name, "Active toolbar", "Tools");
}

bool TLayoutFile::HasLayout(const std::string& name) const {
  // A detailed Save writes an entry for every window, so the Element key shows that the section
  // holds real places and not just a listed name.
  return !name.empty() && ini_.ValueExists(name, "Element");
}

bool TLayoutFile::Delete(const std::string& name, int& collectionDefault) {
  const int n = Find(name);
  if (n == 0) {
    ShowError("Cannot find layout: " + name);
    return false;
  }
  try {
    count_ = std::max(0, count_ - 1);
    ini_.WriteInteger(Section, "Number", count_);
    if (n == collectionDefault) collectionDefault = count_;
    // Erasing a section of this name would take the whole name list with it.
    if (!SameTextAscii(name, Section)) ini_.EraseSection(name);
    // Must come before List, which then leaves the deleted layout out because its name is empty.
    ini_.WriteString(Section, NameKey(n), "");
    // The rest renumbered from 1 in their order; the default follows its
    // layout.
    const std::vector<std::pair<int, std::string>> rest = List();
    count_ = static_cast<int>(rest.size());
    ini_.WriteInteger(Section, "Number", count_);
    int newDefault = collectionDefault;
    for (int i = 0; i < count_; ++i) {
      ini_.WriteString(Section, NameKey(i + 1), rest[i].second);
      // Matched by the old number: with four layouts and the fourth as default, deleting the
      // second makes the default 3.
      if (rest[i].first == collectionDefault) newDefault = i + 1;
    }
    collectionDefault = newDefault;
    // Without this the moved names would stand twice: deleting B from A, B, C writes C to slot 2
    // while slot 3 still holds it.
    for (int k = count_ + 1; k <= MaxLayouts; ++k) ini_.DeleteKey(Section, NameKey(k));
    ini_.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete layout: " + name, e);
    return false;
  }
}

// ---- the history ------------------------------------------------------------------------------

void TLayoutHistory::Push(const std::string& name) {
  // Each name stands once, the latest at the end: pushing A, B, A leaves B, A. The comparison is
  // exact, unlike the one in Find.
  std::erase(names_, name);
  names_.push_back(name);
}

std::string TLayoutHistory::Pop() {
  if (names_.empty()) return {};
  std::string name = std::move(names_.back());
  names_.pop_back();
  return name;
}

std::string TLayoutHistory::Peek() const { return names_.empty() ? std::string() : names_.back(); }

// ---- the built-in arrangements -----------------------------------------------------------------

TStandardPlaces StandardPlaces(const TScreenSize& screen, int captionHeight, int dockHeight, int pathlistWidth,
                               int pathlistHeight) {
  TStandardPlaces p;
  // Half the screen but at most 800 x 600: on 1920 x 1080 the element window gets 800 x 540 at
  // 560, 270.
  const int w = std::min(screen.Width / 2, 800), h = std::min(screen.Height / 2, 600);
  p.Element = {(screen.Width - w) / 2, (screen.Height - h) / 2, w, h};
  p.Contents = {10, 10, 300, 200};
  p.Pathlist = {25, p.Element.Top - captionHeight, pathlistWidth, pathlistHeight};
  p.Dock = {0, 0, screen.Width, dockHeight};
  return p;
}

namespace {
// T, W, H and S of the classic and warrior arrangements.
struct TColumns {
  // Top edge, full width, height below the top edge and width of the left column. Both callers
  // unpack them by position, so the order matters.
  int T, W, H, S;
};
TColumns Columns(const TScreenSize& screen, int dockHeight, int statusBarHeight) {
  const int t = std::min(dockHeight, 160);
  // However tall the dock and status bar are, the height gives up at most 200 pixels of the
  // screen.
  const int h = std::max(screen.Height - statusBarHeight - dockHeight, screen.Height - 200);
  return {t, screen.Width, h, std::clamp(Round(0.33 * screen.Width), 190, 350)};
}
}  // namespace

TClassicPlaces ClassicPlaces(const TScreenSize& screen, int dockHeight, int statusBarHeight) {
  const auto [t, w, h, s] = Columns(screen, dockHeight, statusBarHeight);
  // On 1024 x 768 with a dock of 120 and a status bar of 20, t is 120, h 628 and s 338. Then p is
  // 220, so the lower right window starts at 528 and the upper one is 408 high.
  const int p = std::clamp(Round(0.35 * h), 150, 350);
  return {{0, t, s, h}, {s, t + h - p, w - s, p}, {s, t, w - s, h - p}};
}

TWarriorPlaces WarriorPlaces(const TScreenSize& screen, int dockHeight, int statusBarHeight) {
  const auto [t, w, h, s] = Columns(screen, dockHeight, statusBarHeight);
  // The bottom strip right of the left column is split in two, b wide and the remainder. With w -
  // s at 686, b is 178 and the other part 508.
  const int b = std::max(Round(0.26 * (w - s)), 100);
  const int d = std::clamp(Round(0.35 * h), 150, 350);
  const int e = t + h - d;
  return {{0, t, s, h}, {s, e, b, d}, {s + b, e, w - s - b, d}, {s, t, w - s, h - d}};
}

std::array<int, 3> WarriorToolbarLefts(int screenWidth, int x, const std::array<int, 3>& widths) {
  std::array<int, 3> lefts{};
  for (size_t i = 0; i < 3; ++i) {
    // A toolbar narrower than the space right of x moves to 5 pixels from the right edge;
    // otherwise it takes the x of the one before. With a screen of 1024, x at 600 and widths 300,
    // 500 and 200, the lefts are 719, 719 and 819.
    if (widths[i] < screenWidth - x) x = screenWidth - widths[i] - 5;
    lefts[i] = x;
  }
  return lefts;
}

}  // namespace kv
