// The main window's command table: what each command and menu is by user
// level, access mode and the state of the windows. The window builds its
// menus, buttons and keys from these rows, so this is what the person sees.
#include "shell/main_commands.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

using C = TMainCommand;
using M = TMainMenu;

// The Compose toolbar's bit in TMainWindowState::ToolbarsShown (the toolbars'
// items follow the same order).
constexpr int TToolbarKindIndexCompose = static_cast<int>(C::ToolbarCompose) - static_cast<int>(C::ToolbarTools);

// An open collection with an element shown and something in every queue:
// what is left hidden or disabled here is so by level and access.
TMainWindowState Busy(int level, int access) {
  TMainWindowState s;
  s.Level = static_cast<TUserLevel>(level);
  s.Access = static_cast<TAccessMode>(access);
  s.CollectionOpen = true;
  s.ElementShown = true;
  s.ComponentCount = 2;
  s.QuestionText = s.AnswerText = s.EditableText = true;
  s.Pending = s.Drill = s.Outstanding = s.Memorized = s.Dismissed = 5;
  s.RandomTest = s.LastBrowser = s.SearchResults = s.PhoneticRegistries = true;
  s.ClipBoxHolding = true;
  s.TasklistChosen = true;
  return s;
}

char Letter(const TCommandState& s) { return s.Visible ? (s.Enabled ? 'A' : 'V') : (s.Enabled ? 'H' : '-'); }

// The states at the 4 levels x 3 access modes, level-major (Beginner: read
// only, learn only, full; Basic: ...). A = available, V = visible but
// disabled, H = hidden but enabled, - = hidden and disabled.
template <class F>
std::string Letters(F state) {
  std::string out;
  for (int level = 0; level < 4; ++level) {
    if (level) out += ' ';
    for (int access = 0; access < 3; ++access) out += Letter(state(Busy(level, access)));
  }
  return out;
}

TEST(MainCommands, CommandsByLevelAndAccess) {
  const std::pair<C, const char*> rows[] = {
      {C::RepairCollection, "--H --H VVA VVA"},
      {C::DeleteCollection, "--H --H VVA VVA"},
      {C::CopyCollection, "--H VVA VVA VVA"},
      {C::MergeCollection, "HHH HHH AAA AAA"},
      {C::Properties, "HHH HHH AAA AAA"},
      {C::ResetCollection, "--- --- -AA -AA"},
      {C::ImportRepHistory, "VAA VAA VAA VAA"},
      {C::ExportRepHistory, "AAA AAA AAA AAA"},
      {C::ImportOlder, "--A --A --A --A"},
      {C::SortPendingByOrdinal, "HHH HHH HHH HAA"},
      {C::SortPendingByContents, "HHH HHH HHH HAA"},
      {C::SemiCopy, "--H --H --H VVA"},
      {C::Garbage, "HHH HHH HHH HHA"},
      {C::MoveCollection, "--H --H --H VVA"},
      {C::QuickBackup, "HHH AAA AAA AAA"},
      {C::RenameCollection, "VVA VVA VVA VVA"},
      {C::ViewAsHtml, "AAA AAA AAA AAA"},
      {C::ImportFile, "VVA VVA VVA VVA"},
      {C::ExportXML, "AAA AAA AAA AAA"},
      {C::Options, "AAA AAA AAA AAA"},
      {C::About, "AAA AAA AAA AAA"},
      {C::NextLevel, "HHH HHH HHH AAA"},
      {C::PreviousLevel, "HHH HHH HHH AAA"},
      {C::Exit, "HHH HHH AAA AAA"},
      {C::AddNote, "--H --H VVA VVA"},
      {C::AddArticle, "--H --H VVA VVA"},
      {C::HTMLFile, "--H --H VVA VVA"},
      {C::AddTask, "--H --H --H VVA"},
      {C::HTMLNote, "--H --H --H VVA"},
      {C::ArticleTasklist, "VVA VVA VVA VVA"},  // its menu shows at the professional level
      {C::CreateTasklist, "--H --H --H VVA"},
      {C::EMailCategory, "--H --H --H VVA"},
      {C::ComposeOther, "HHH HHH HHH AAA"},
      {C::DeleteComponents, "HHH HHH HHH AAA"},
      {C::ElementMenu, "VVV VVV AAA AAA"},
      {C::ComponentMenu, "VVV VVV AAA AAA"},
      {C::NextComponent, "--A --A --A --A"},
      {C::PlainText, "--A --A --A --A"},
      {C::FindTexts, "-AA -AA -AA -AA"},
      {C::Mercy, "-AA -AA -AA -AA"},
      {C::RandomReview, "-AA -AA -AA -AA"},
      {C::Memorize, "-AA -AA -AA -AA"},
      {C::RepetitionHistory, "--A --A --A --A"},
      {C::ApplyFilter, "--A --A --A --A"},
      {C::Tasklist, "--H --H --H VVA"},
      {C::ViewReport, "HHH HHH HHH AAA"},
      {C::Hints, "HHH HHH HHH AAA"},
      {C::ClipBox, "HHA HHA HHA HHA"},
      {C::RandomLearning, "VAA VAA VAA VAA"},
      {C::RandomizeRepetitions, "VAA VAA VAA VAA"},
      {C::RandomAll, "VAA VAA VAA VAA"},
      {C::RandomBranch, "VAA VAA VAA VAA"},
      {C::LearnAllStages, "VAA VAA VAA VAA"},
  };
  for (const auto& [command, expected] : rows)
    EXPECT_EQ(Letters([c = command](const TMainWindowState& s) { return MainCommandState(c, s); }), expected)
        << MainCommandRow(command).Name;
}

TEST(MainCommands, MenusByLevelAndAccess) {
  const std::pair<M, const char*> rows[] = {
      {M::Edit, "HHH HHH HHA HHA"},         {M::Search, "HHH HHH HAA HAA"},
      {M::Learn, "HHH HHH HAA HAA"},        {M::View, "HHH HHH AAA AAA"},
      {M::Tools, "--- --- AAA AAA"},        {M::Window, "HHH HHH AAA AAA"},
      {M::Help, "HHH HHH AAA AAA"},         {M::RandomTests, "-HH -HH -HH VAA"},
      {M::Statistics, "--H --H --H VVA"},   {M::Randomize, "--H --H --H VVA"},
      {M::FileTools, "--- --- --A --A"},    {M::Import, "--- --- --- --A"},
      {M::ResetParameters, "HHH HHH HHH HAA"}, {M::Select, "HHH HHH HHH AAA"},
      {M::ViewOther, "HHH HHH HHH AAA"},    {M::EditText, "HHH HHH HHH AAA"},
      {M::Postpone, "VAA VAA VAA VAA"},     {M::GlobalShortcuts, "HHH HHH HHH HHH"},
      {M::AddToTasklist, "HHH HHH HHH AAA"}, {M::Link, "HHH HHH HHH AAA"},
  };
  for (const auto& [menu, expected] : rows)
    EXPECT_EQ(Letters([m = menu](const TMainWindowState& s) { return MainMenuState(m, s); }), expected)
        << MainMenuRow(menu).Name;
}

// The Learn menu and the Randomize submenu by the queues: (pending, drill,
// outstanding) with write access, then read-only.
TEST(MainCommands, LearningByTheQueues) {
  struct Case {
    TAccessMode access;
    int32_t pending, drill, outstanding;
    const char* enabled;  // outstanding, new, drill, all, random learning, cut drills, randomize P, randomize D
  };
  const Case cases[] = {
      {amFullAccess, 0, 0, 0, "--------"},
      {amFullAccess, 1, 0, 0, "-A-A----"},  // one pending: nothing to choose or shuffle
      {amFullAccess, 2, 0, 0, "-A-AA-A-"},
      {amFullAccess, 0, 1, 0, "--AA-A--"},
      {amFullAccess, 0, 2, 0, "--AA-A-A"},
      {amFullAccess, 0, 0, 5, "A--A----"},
      {amLearnOnly, 5, 5, 5, "AAAAAAAA"},
      {amReadOnly, 5, 5, 5, "------AA"},
  };
  const C order[] = {C::LearnOutstanding, C::LearnNew,      C::LearnDrill,       C::LearnAllStages,
                     C::RandomLearning,   C::CutDrills,     C::RandomizePending, C::RandomizeDrill};
  for (const Case& c : cases) {
    TMainWindowState s = Busy(ulProfessional, c.access);
    s.Pending = c.pending;
    s.Drill = c.drill;
    s.Outstanding = c.outstanding;
    std::string got;
    for (C command : order) got += MainCommandState(command, s).Enabled ? 'A' : '-';
    EXPECT_EQ(got, c.enabled) << c.access << " " << c.pending << " " << c.drill << " " << c.outstanding;
  }
}

TEST(MainCommands, AltF11ResumesTheTestThatExistsElseTestsAll) {
  TMainWindowState s = Busy(ulProfessional, amFullAccess);
  s.RandomTest = true;
  EXPECT_TRUE(MainCommandState(C::ResumeTest, s).Enabled);
  EXPECT_TRUE(MainCommandState(C::ResumeTest, s).KeyActive);
  EXPECT_FALSE(MainCommandState(C::RandomAll, s).KeyActive);
  s.RandomTest = false;
  EXPECT_FALSE(MainCommandState(C::ResumeTest, s).Enabled);
  EXPECT_FALSE(MainCommandState(C::ResumeTest, s).KeyActive);
  EXPECT_TRUE(MainCommandState(C::RandomAll, s).KeyActive);
}

TEST(MainCommands, StateOfTheWindowsDecides) {
  TMainWindowState s = Busy(ulProfessional, amFullAccess);
  // The level entries: the current one checked and disabled.
  EXPECT_EQ(MainCommandState(C::Professional, s), (TCommandState{true, false, true, false}));
  EXPECT_EQ(MainCommandState(C::Basic, s), (TCommandState{true, true, false, false}));
  // A forwarded command follows the element window.
  EXPECT_FALSE(MainCommandState(C::Swap, s, {true, false, false}).Enabled);
  EXPECT_TRUE(MainCommandState(C::ViewSource, s, {true, true, true}).Checked);
  // Trimmed shortcuts lose their keys, the others keep them.
  s.TrimShortcuts = true;
  EXPECT_FALSE(MainCommandState(C::AddItem, s).KeyActive);
  EXPECT_TRUE(MainCommandState(C::AddItem, s).Enabled);
  EXPECT_TRUE(MainCommandState(C::Memorize, s).KeyActive);
  // The recent collections listed, and nothing browsable without a collection.
  s.RecentShown = 0b101;
  EXPECT_TRUE(MainCommandState(C::Recent1, s).Visible);
  EXPECT_FALSE(MainCommandState(C::Recent2, s).Visible);
  EXPECT_TRUE(MainCommandState(C::Recent3, s).Visible);
  s.CollectionOpen = false;
  EXPECT_FALSE(MainCommandState(C::BrowseAll, s).Enabled);
  EXPECT_FALSE(MainCommandState(C::GoToElement, s).Enabled);
  // The level menu is hidden from beginners of a collection that hides it.
  s = Busy(ulBasic, amFullAccess);
  s.HideLevel = true;
  EXPECT_FALSE(MainMenuState(M::Level, s).Visible);
  s.Level = ulMiddle;
  EXPECT_TRUE(MainMenuState(M::Level, s).Visible);
  EXPECT_EQ(NextLevel(ulProfessional), ulBeginner);
  EXPECT_EQ(PreviousLevel(ulBeginner), ulProfessional);
}

// Alt+X and Alt+Z act only on a text, RTF or HTML component in editing;
// Alt+Q only on HTML in editing.
TEST(MainCommands, ExtractClozeAndReferenceByTheCurrentComponent) {
  struct Case {
    uint8_t type, state;
    const char* enabled;  // extract, cloze, reference
  };
  const Case cases[] = {
      {0, 0, "AA-"},  {12, 0, "AA-"}, {13, 0, "AAA"},  // text, RTF, HTML in editing
      {13, 2, "---"},                                   // HTML in presentation
      {2, 0, "---"},                                    // an image
      {15, 0, "---"},                                   // no current component
  };
  for (const Case& c : cases) {
    TMainWindowState s = Busy(ulProfessional, amFullAccess);
    s.CurrentType = c.type;
    s.CurrentState = c.state;
    std::string got;
    for (C command : {C::Extract, C::Cloze, C::Reference}) got += MainCommandState(command, s).Enabled ? 'A' : '-';
    EXPECT_EQ(got, c.enabled) << int(c.type) << "/" << int(c.state);
  }
}

// Ctrl+Q is the element window's "Import file" in both windows: the main
// window's key hands the command over and is dead exactly when the element
// window's command is.
TEST(MainCommands, ImportFileKeyFollowsTheElementWindow) {
  const TMainCommandRow& row = MainCommandRow(C::ImportFile);
  EXPECT_TRUE(row.Forwards);
  EXPECT_EQ(row.Forward, TElementCommand::ImportFile);
  EXPECT_STREQ(row.Shortcut, "Ctrl+Q");
  for (const bool elementEnabled : {false, true}) {
    const TCommandState s = MainCommandState(C::ImportFile, Busy(3, amFullAccess), {true, elementEnabled, false});
    EXPECT_EQ(s.Enabled, elementEnabled);
    EXPECT_TRUE(s.KeyActive);
  }
  EXPECT_FALSE(MainCommandState(C::ImportFile, Busy(3, amLearnOnly), {true, true, false}).Enabled);
}

// Alt+F10 pops up one context menu: the knowledge tree's while it is active,
// else an open browser's, else an open registry window's, else the element
// window's; an active registry window answers the key itself.
TEST(MainCommands, AltF10GoesToOneContextMenuByTheWindows) {
  struct Case {
    bool contents, browser, registry, registryActive;
    const char* owner;  // nullptr: none of the main window's
  };
  const Case cases[] = {
      {false, false, false, false, "MIElementMenu"}, {true, true, true, false, "MIContentsMenu"},
      {false, true, true, false, "MIBrowserMenu"},   {false, false, true, false, "MIRegistryMenu"},
      {false, false, true, true, nullptr},
  };
  for (const Case& c : cases) {
    TMainWindowState s = Busy(ulProfessional, amFullAccess);
    s.ContentsActive = c.contents;
    s.BrowserCurrent = c.browser;
    s.RegistryCurrent = c.registry;
    s.RegistryActive = c.registryActive;
    std::vector<std::string> owners;
    for (const TMainCommandRow& row : MainCommandRows()) {
      const TCommandState state = MainCommandState(row.Id, s);
      if (row.Shortcut && std::string(row.Shortcut) == "Alt+F10" && state.KeyActive && state.Enabled)
        owners.push_back(row.Name);
    }
    EXPECT_EQ(owners, c.owner ? std::vector<std::string>{c.owner} : std::vector<std::string>{}) << c.owner;
  }
  // The browser's and the registry's entries are there only with their windows.
  TMainWindowState s = Busy(ulProfessional, amFullAccess);
  EXPECT_FALSE(MainCommandState(C::BrowserMenu, s).Enabled);
  EXPECT_FALSE(MainCommandState(C::RegistryMenu, s).Enabled);
  // The listed layouts: as many as there are, the default checked.
  s.LayoutsListed = 3;
  s.DefaultLayoutListed = 2;
  EXPECT_EQ(MainCommandState(C::Layout2, s), (TCommandState{true, true, true, false}));
  EXPECT_EQ(MainCommandState(C::Layout3, s), (TCommandState{true, true, false, false}));
  EXPECT_FALSE(MainCommandState(C::Layout4, s).Visible);
  // The toolbar items are checked while their toolbar shows.
  s.ToolbarsShown = 1u << static_cast<int>(TToolbarKindIndexCompose);
  EXPECT_TRUE(MainCommandState(C::ToolbarCompose, s).Checked);
  EXPECT_FALSE(MainCommandState(C::ToolbarTools, s).Checked);
}

// Every row has a name of its own and a key Qt reads; no two commands
// available at once share a key (Qt would run neither).
TEST(MainCommands, NamesAndKeysAreUnambiguous) {
  std::set<std::string> names;
  for (const TMainCommandRow& row : MainCommandRows()) {
    EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
    if (row.Shortcut) {
      EXPECT_FALSE(QKeySequence::fromString(row.Shortcut, QKeySequence::PortableText).isEmpty()) << row.Name;
    }
  }
  for (const TMainMenuRow& row : MainMenuRows()) EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
  for (int level = 0; level < 4; ++level)
    for (int access = 0; access < 3; ++access)
      for (bool dragging : {false, true})
        for (bool test : {false, true}) {
          TMainWindowState s = Busy(level, access);
          s.Dragging = dragging;
          // An HTML text in editing in a window with everything open.
          s.CurrentType = 13;
          s.TipsFile = s.RegistryWindowOpen = true;
          s.RandomTest = test;
          std::map<std::string, std::string> taken;
          for (const TMainCommandRow& row : MainCommandRows()) {
            const TCommandState c = MainCommandState(row.Id, s);
            if (!c.Enabled || !c.KeyActive) continue;
            const auto [at, fresh] = taken.emplace(row.Shortcut, row.Name);
            EXPECT_TRUE(fresh) << row.Shortcut << ": " << at->second << " and " << row.Name;
          }
        }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// What the menus offer the element window's pop-up menus: an entry shown
// by level and access, an entry hidden, or only a key or a button.
TEST(MainCommands, ElementCommandOffersFollowTheMenus) {
  using E = TElementCommand;
  using O = TMenuOffer;
  const auto offer = [](TUserLevel level, E command) { return ElementCommandOffers(level)[static_cast<size_t>(command)]; };
  struct Case {
    E command;
    O beginner, middle, professional;
  };
  const Case cases[] = {
      {E::ElementMenu, O::Hidden, O::Hidden, O::Shown},        // Edit > Menus > Element>
      {E::DeleteElement, O::Hidden, O::Shown, O::Shown},       // Edit > Delete element
      {E::Memorize, O::Unlisted, O::Unlisted, O::Unlisted},    // a key of the hidden shortcuts
      {E::CopyElement, O::Unlisted, O::Unlisted, O::Unlisted},  // a toolbar button
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.command);
    EXPECT_EQ(offer(ulBeginner, c.command), c.beginner) << n;
    EXPECT_EQ(offer(ulMiddle, c.command), c.middle) << n;
    EXPECT_EQ(offer(ulProfessional, c.command), c.professional) << n;
  }
  // A beginner's menus show the File menu only: no entry of the element
  // window's.
  const std::vector<O> beginner = ElementCommandOffers(ulBeginner);
  EXPECT_EQ(std::count(beginner.begin(), beginner.end(), O::Shown), 0);
}

}  // namespace
}  // namespace kv
