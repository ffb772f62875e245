/*
 * Turns a user level and an access mode into the visible and enabled flags of a menu entry. The
 * answer depends on the arguments alone, so callers must ask again whenever the level, the access
 * or the shown element changes. The level entries get their flags by comparison with the current
 * level, and stepping through the levels wraps around.
 */
#include "shell/menu_availability.h"

namespace kv {

TMenuState MenuState(TMenuItem item, TUserLevel level, TAccessMode access, bool hasComponents) {
  // Levels count from 0 (Beginner) to 3 (Professional), so L > 1 means Middle and above.
  const int L = level;
  const bool full = access == amFullAccess;
  const bool writable = access != amReadOnly;
  // Of the three shorthands, visible leaves a hidden entry enabled, enabled leaves a disabled one
  // shown, and available ties both flags together.
  auto visible = [](bool v) { return TMenuState{v, true}; };
  auto enabled = [](bool e) { return TMenuState{true, e}; };
  auto available = [](bool a) { return TMenuState{a, a}; };
  using M = TMenuItem;
  switch (item) {
    case M::Recover: return enabled(full);
    case M::Edit: return visible(full && L > 1);
    case M::Search:
    case M::Learn: return visible(writable && L > 1);
    case M::View:
    case M::Window:
    case M::HelpMenu:
    case M::Merge:
    case M::Exit: return visible(L > 1);
    case M::Tools:
    case M::Properties: return available(L > 1);
    case M::FindSubstring:
    case M::Mercy:
    case M::RandomReview:
    case M::Memorize: return available(writable);
    // Access decides whether they work; the opening Tools menu shows them
    // only above Middle.
    case M::RandomTests: return {L > 2, writable};
    case M::Tasklist:
    case M::StatisticsMenu:
    case M::Randomize: return {L > 2, full};
    case M::ApplyFilter:
    case M::NextComponent:
    case M::RepetitionHistory:
    case M::PlainText:
    case M::ImportOlder:
    case M::TranslationImport: return available(full);
    case M::FileTools: return available(L > 1 && full);
    case M::DeleteCollection: return {L > 1, full};
    case M::Copy: return {L > 0, full};
    case M::Reset: return available(L > 1 && writable);
    case M::Import:
    case M::Export: return available(L == 3 && full);
    case M::ResetParameters:
    case M::SortPending:
    case M::SortByHierarchy: return visible(L == 3 && writable);
    case M::SemiCopy:
    case M::Report:
    case M::NextLevel:
    case M::PreviousLevel:
    case M::NewTask:
    case M::AddToTasklist:
    case M::CreateTasklist:
    case M::EditText:
    case M::Menus:
    case M::ComposeOther:
    case M::EMail:
    case M::HTMLNote: return visible(L == 3);
    case M::Garbage: return visible(L == 3 && full);
    case M::ClipBox: return visible(full);
    case M::ElementMenuButton:
    case M::ComponentMenuButton: return enabled(L > 1);
    case M::Hints:
    case M::Select:
    case M::ViewOther: return visible(L > 2);
    case M::Note:
    case M::AddArticle: return visible(L >= 2);
    // The level alone decides visibility: Professional without components sees the entry greyed.
    case M::DeleteComponents: return {L == 3, hasComponents};
  }
  // Reached only by a value without a case, which stays visible and enabled.
  return {};
}

TLevelActionState LevelActionState(TUserLevel action, TUserLevel current) {
  return {action == current, action != current};
}

// Adding 3 steps back without going negative: Beginner gives (0 + 3) % 4 = 3, Professional.
TUserLevel NextLevel(TUserLevel level) { return static_cast<TUserLevel>((level + 1) % 4); }
TUserLevel PreviousLevel(TUserLevel level) { return static_cast<TUserLevel>((level + 3) % 4); }

}  // namespace kv
