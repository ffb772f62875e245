#include "shell/tip_routes.h"

#include <QKeySequence>
#include <QString>
#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace kv {

namespace {

using M = TMainMenu;

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A caption as a tip writes it: without its accelerator mark, in lower case.
std::string Plain(const char* caption) {
  std::string plain;
  for (const char* c = caption; *c != '\0'; ++c)
    if (*c != '&') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

// One step of a menu path: a submenu, or a command of a menu.
struct TStep {
  bool IsMenu = false;
  M Menu = M::None;
  TMainCommand Command{};
  size_t Length = 0;  // of its caption in the text
};

// The steps within parent whose caption the text begins with at `at`, the
// longest caption only (a submenu and a command may share it).
std::vector<TStep> StepsAt(std::string_view lowered, size_t at, M parent) {
  std::vector<TStep> steps;
  const auto consider = [&](const TStep& step, const std::string& caption) {
    if (caption.empty() || lowered.compare(at, caption.size(), caption) != 0) return;
    const size_t end = at + caption.size();
    if (end < lowered.size() && IsWordChar(lowered[end])) return;
    if (!steps.empty() && steps.front().Length > caption.size()) return;
    if (!steps.empty() && steps.front().Length < caption.size()) steps.clear();
    steps.push_back(step);
  };
  for (const TMainMenuRow& row : MainMenuRows())
    if (row.Parent == parent && parent != M::None) consider({true, row.Id, {}, Plain(row.Caption).size()}, Plain(row.Caption));
  for (const TMainCommandRow& row : MainCommandRows())
    if (row.Menu == parent && parent != M::None)
      consider({false, M::None, row.Id, Plain(row.Caption).size()}, Plain(row.Caption));
  return steps;
}

// The top-level menu whose caption the text ends with before `end`.
std::vector<TStep> TopMenuBefore(std::string_view lowered, size_t end) {
  std::vector<TStep> steps;
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (row.Parent != M::None) continue;
    const std::string caption = Plain(row.Caption);
    if (caption.size() > end || lowered.compare(end - caption.size(), caption.size(), caption) != 0) continue;
    if (end > caption.size() && IsWordChar(lowered[end - caption.size() - 1])) continue;
    steps.push_back({true, row.Id, {}, caption.size()});
  }
  return steps;
}

constexpr std::string_view Arrow = " > ";

// Whether the path whose first " > " stands at arrow shows all the way.
bool PathOffered(std::string_view lowered, size_t arrow, const TMainWindowState& state,
                 const std::array<bool, MainMenuCount>& shows, size_t& end) {
  std::vector<TStep> steps = TopMenuBefore(lowered, arrow);
  size_t at = arrow;
  end = arrow + Arrow.size();
  while (true) {
    const bool goesOn = lowered.compare(at, Arrow.size(), Arrow) == 0;
    // The steps that show and, where the path goes on, lead somewhere.
    std::vector<M> menus;
    bool shown = false;
    for (const TStep& step : steps) {
      if (step.IsMenu && shows[static_cast<size_t>(step.Menu)]) {
        shown = true;
        menus.push_back(step.Menu);
      } else if (!step.IsMenu && !goesOn && shows[static_cast<size_t>(MainCommandRow(step.Command).Menu)] &&
                 MainCommandState(step.Command, state).Visible) {
        shown = true;
      }
    }
    if (!shown) return false;
    if (!goesOn) return true;
    at += Arrow.size();
    steps.clear();
    for (M menu : menus)
      for (const TStep& step : StepsAt(lowered, at, menu)) steps.push_back(step);
    if (steps.empty()) return false;  // names nothing there
    at += steps.front().Length;
    end = at;
  }
}

// The keys a text names: runs of letters, digits and '+' that begin with a
// modifier and hold a '+', or are a function key.
std::vector<QKeySequence> KeysNamed(std::string_view text) {
  std::vector<QKeySequence> keys;
  for (size_t i = 0; i < text.size();) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && (IsWordChar(text[j]) || (text[j] == '+' && j + 1 < text.size() && IsWordChar(text[j + 1]))))
      ++j;
    const std::string_view token = text.substr(i, j - i);
    const bool modified = token.find('+') != std::string_view::npos &&
                          (token.starts_with("Ctrl+") || token.starts_with("Alt+") || token.starts_with("Shift+"));
    const bool function = token.size() >= 2 && token.size() <= 3 && token[0] == 'F' &&
                          std::all_of(token.begin() + 1, token.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (modified || function)
      keys.push_back(QKeySequence::fromString(QString::fromUtf8(token.data(), qsizetype(token.size())),
                                              QKeySequence::PortableText));
    i = j;
  }
  return keys;
}

bool KeyOffered(const QKeySequence& key, const TMainWindowState& state, const std::array<bool, MainMenuCount>& usable) {
  bool carried = false;
  for (const TMainCommandRow& row : MainCommandRows()) {
    if (!row.Shortcut || QKeySequence::fromString(row.Shortcut, QKeySequence::PortableText) != key) continue;
    carried = true;
    if (MainCommandState(row.Id, state).KeyActive && usable[static_cast<size_t>(row.Menu)]) return true;
  }
  return !carried;
}

}  // namespace

bool TipRoutesOffered(const std::string& text, const TMainWindowState& state) {
  std::string lowered = text;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  const std::array<bool, MainMenuCount> shows = MainMenusShown(state);
  for (size_t arrow = lowered.find(Arrow); arrow != std::string::npos;) {
    size_t end = arrow;
    if (!PathOffered(lowered, arrow, state, shows, end)) return false;
    arrow = lowered.find(Arrow, end);
  }
  const std::array<bool, MainMenuCount> usable = MainMenusUsable(state);
  for (const QKeySequence& key : KeysNamed(text))
    if (!KeyOffered(key, state, usable)) return false;
  return true;
}

}  // namespace kv
