// Tips of the question of the day and the routes they name, level by level.
#include "shell/tip_routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "platform/paths.h"
#include "shell/question_of_the_day.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// An open collection with full access and an element shown, at a level.
TMainWindowState AtLevel(TUserLevel level) {
  TMainWindowState state;
  state.Level = level;
  state.Access = amFullAccess;
  state.CollectionOpen = true;
  state.ElementShown = true;
  state.ComponentCount = 2;
  state.TipsFile = true;
  return state;
}

// Menu paths show all the way or not at all, a made-up step is no route,
// and a key counts while its command holds it; keys of no main-window
// command are the element window's.
TEST(TipRoutes, PathsAndKeysAsTheMenusOfALevelOfferThem) {
  struct TCase {
    const char* Text;
    TUserLevel Lowest;  // ulProfessional + 1: at no level
  };
  constexpr auto Never = static_cast<TUserLevel>(ulProfessional + 1);
  const TCase cases[] = {
      {"No route at all.", ulBeginner},
      {"File > Level: Beginner.", ulBeginner},
      {"Run File > Repair collection (Ctrl+F12).", ulMiddle},
      {"Learn > All stages (Ctrl+L).", ulMiddle},
      {"File > Tools > Quick backup (Shift+F12).", ulMiddle},
      {"Press Ctrl+W.", ulMiddle},
      {"Tools > Workload shows it.", ulMiddle},
      {"Tools > Nothing here.", Never},
      {"Nowhere > Workload.", Never},
      {"Learn > All stages > More.", Never},
      {"Ctrl+Shift+P in the element window.", ulMiddle},
      {"Ctrl+Alt+Shift+Q in the element window.", ulBeginner},
  };
  for (const TCase& c : cases)
    for (TUserLevel level : {ulBeginner, ulBasic, ulMiddle, ulProfessional})
      EXPECT_EQ(TipRoutesOffered(c.Text, AtLevel(level)), level >= c.Lowest) << c.Text << " at level " << int(level);

  // Trimmed shortcuts take the options' key away, the collection's "Hide
  // Level" the level menu.
  TMainWindowState trimmed = AtLevel(ulProfessional);
  trimmed.TrimShortcuts = true;
  EXPECT_TRUE(TipRoutesOffered("Tools > Options.", trimmed));
  EXPECT_FALSE(TipRoutesOffered("Tools > Options (Ctrl+Alt+O).", trimmed));
  TMainWindowState hidden = AtLevel(ulBeginner);
  hidden.HideLevel = true;
  EXPECT_FALSE(TipRoutesOffered("File > Level: Beginner.", hidden));
}

// The shipped tips, each with the lowest level whose menus and keys hold
// every route it names: at each level the question of the day shows those
// and only those, the others waiting in the set for a later level.
TEST(TipRoutes, EachShippedTipIsShownFromTheLevelThatHasItsRoutes) {
  const std::map<std::string, TUserLevel> lowest = {
      {"How do I add a new item to my collection?", ulBeginner},
      {"Which key shows the answer while I learn?", ulBeginner},
      {"Which grades count as a lapse?", ulBeginner},
      {"How do I start learning the repetitions of the day?", ulMiddle},
      {"How do I make a copy of my collection before a large change?", ulMiddle},
      {"What do I do when the program says the collection is damaged?", ulMiddle},
      {"Where do I see how many repetitions are due in the coming days?", ulMiddle},
      {"What can I do when too many repetitions are due?", ulMiddle},
      {"Where do I see the figures of my learning process?", ulMiddle},
      {"How do I find an element by its number?", ulMiddle},
      {"How do I find elements that contain a text?", ulMiddle},
      {"How do I open the context menu of the window I work in?", ulBeginner},
      {"How do I arrange the program's windows side by side?", ulMiddle},
      {"Why are some menu entries missing?", ulBeginner},
      {"How do I change the parameters of the shown element?", ulMiddle},
      {"How do I see the repetitions an element has had?", ulMiddle},
      {"How do I free the Ctrl+Alt keys for other programs?", ulMiddle},
      {"What does Remember do in this dialog?", ulBeginner},
  };
  const fs::path shipped = DefaultProgramFolder() / "bin" / "tips.txt";
  ASSERT_TRUE(fs::exists(shipped)) << shipped;
  for (TUserLevel level : {ulBeginner, ulBasic, ulMiddle, ulProfessional}) {
    testing::TScriptedMessageBox box;
    TTempFolder folder;
    const fs::path file = folder.Path() / "tips.txt";
    fs::copy_file(shipped, file);
    bool showTips = true;
    TQuestionOfTheDay q(file.string(), showTips);
    const TMainWindowState state = AtLevel(level);
    q.Offered = [&](const TTip& tip) { return TipRoutesOffered(tip.Question + "\n" + tip.Answer, state); };
    q.Load();
    std::map<std::string, bool> shown;
    while (q.ShowNext()) shown[q.TakeFirst().Question] = true;
    for (const auto& [question, from] : lowest)
      EXPECT_EQ(shown.count(question) == 1, level >= from) << question << " at level " << int(level);
    const auto expected = std::count_if(lowest.begin(), lowest.end(), [&](const auto& t) { return level >= t.second; });
    EXPECT_EQ(shown.size(), static_cast<size_t>(expected)) << "a tip the table does not know, at level " << int(level);
    // The tips of higher levels stay in the file.
    q.Store();
    TQuestionOfTheDay left(file.string(), showTips);
    left.Load();
    std::map<std::string, bool> kept;
    while (left.ShowNext()) kept[left.TakeFirst().Question] = true;
    EXPECT_EQ(shown.size() + kept.size(), lowest.size()) << "at level " << int(level);
  }
}

}  // namespace
}  // namespace kv
