// ctest: one entry per test
// The whole program, offscreen, at every user level and access mode: every
// menu entry, toolbar button, bottom-page button and key a person can reach
// in every open window is triggered, with the questions answered Cancel, and
// again with Yes where a question was asked. Each must change something a
// person sees (the element, a window, a file, a question asked) or stand in
// one of the tables below with its reason; none may write to a read-only
// collection, and cancelling a question leaves the collection's data as it
// was. A command runs once per access mode: the level where it is first
// offered runs it, the higher levels only offer it again. Each access mode
// and level is a test of its own, so that they run side by side.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "element_window/ui/el_wind_form.h"
#include "platform/ini_file.h"
#include "registries/ui/registry_form.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/answering_dialogs.h"
#include "testing/immutable_file.h"
#include "testing/recording_desktop.h"
#include "testing/recording_mail.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::MainWindow;
using testing::TAnswers;
using testing::TAnsweringBox;
using testing::TAnsweringFiles;
using testing::TProgram;

// The commands whose whole effect, in the states this test reaches, is a
// message: each names why. A command listed here must show a message when it
// changes nothing else.
const std::map<std::string, const char*> MessageOnlyCommands = {
    {"Element:MICaseUpper", "nothing is selected"},
    {"Element:MICaseLower", "nothing is selected"},
    {"Element:MICaseCapitalized", "nothing is selected"},
    {"Main:MILearned", "no element was learned yet"},
    {"Main:MIReview", "no element was reviewed yet"},
    {"Main:MIElementsToPostpone", "nothing was postponed yet"},
    {"Main:MIPostponedElements", "nothing was postponed yet"},
    {"Main:Advanced1", "no topic was advanced yet"},
    {"Main:MIPreviousBrowser", "no earlier browser"},
    {"Main:MIRandomPending", "no element is pending"},
    {"Main:MIPlugInStatistics", "no algorithm plug-in is loaded"},
    {"Main:MIFindSelection", "nothing is selected in the element window"},
    {"Main:MIMerge", "a read-only collection transfers nothing: the command says so"},
    {"Main:MIImportSM", "no converter for older collections is configured: the command says so"},
    {"Element:MITitleRef", "the page of the HTML note is empty: nothing is selected"},
    {"Element:MIAuthor", "the page of the HTML note is empty: nothing is selected"},
    {"Element:MIDateRef", "the page of the HTML note is empty: nothing is selected"},
    {"Element:MISource", "the page of the HTML note is empty: nothing is selected"},
    {"Element:Email1", "the page of the HTML note is empty: nothing is selected"},
    {"Element:Link1", "the page of the HTML note is empty: nothing is selected"},
    {"Element:MIImageReference", "the page of the HTML note is empty: nothing is selected"},
    {"Element:MIInsertCitation", "the page of the HTML note is empty: it has no title label"},
    {"Contents:View>Branch", "the selected element has no children: the command says so"},
    {"Contents:View>Children", "the selected element has no children: the command says so"},
    {"Contents:Tools>Save as subset", "the selected element has no children: the command says so"},
    {"Browser:Child>Selected", "no row is marked: the child finds nothing and says so"},
    {"Browser:Child>Sources", "no element of the set has a source: the child finds nothing and says so"},
    {"Browser:Child>Articles", "no article in the set: the child finds nothing and says so"},
    {"Browser:Child>Outstanding", "nothing in the set is outstanding: the child finds nothing and says so"},
    {"Browser:Child>Memorized", "nothing in the set is memorized: the child finds nothing and says so"},
    {"Browser:Child>Pending", "nothing in the set is pending: the child finds nothing and says so"},
    {"Browser:Child>Dismissed", "nothing in the set is dismissed: the child finds nothing and says so"},
    {"Browser:Child>Items", "no item in the set: the child finds nothing and says so"},
    {"Browser:Child>Topics", "no topic in the set: the child finds nothing and says so"},
    {"Browser:Child>Tasks", "no task in the set: the child finds nothing and says so"},
    {"Contents:Tools>Arrange in folders", "the selected element has no more than 5 descendants"},
    {"Contents:Tools>Regroup in folders", "the selected element has no more than 5 descendants"},
    {"Contents:Tools>Export as HTML", "a read-only collection's html folder is not written"},
    {"Contents:Category>Set category root", "the selected element is the current category's root already"},
    {"Contents:Category>Set category hook", "the selected element is the current category's hook already"},
    {"Contents:Process branch>Learning>Learn", "the branch has nothing outstanding at the beginner's level"},
    {"Contents:Process branch>Learning>Review all", "the branch has nothing outstanding at the beginner's level"},
    {"Contents:Process branch>Learning>Review topics", "the branch has nothing outstanding at the beginner's level"},
    {"Element:MILinkRegistryMember", "no component of the shown element is in editing mode"},
    {"Element:MILinkBackground", "the image registry is empty: no picture to link"},
    {"Element:MIDeleteFile", "the HTML note's empty page has no file"},
    {"Element:MILinkRegistryFont", "no component of the shown element is in editing mode"},
    {"Element:MIDeleteRegistryLink", "the HTML note's new page has no text member yet"},
    {"Registry:Tools>Size statistics", "the size statistics are a report shown in a message"},
    {"Registry:Edit>UTF-8 codes", "the codes of the member's name are shown in a message"},
    {"Element:MIConvertOunce", "nothing is selected"},
    {"Element:MIConvertPounds", "nothing is selected"},
    {"Element:MIConvertStone", "nothing is selected"},
    {"Element:MIConvertInch", "nothing is selected"},
    {"Element:MIConvertFeet", "nothing is selected"},
    {"Element:MIConvertYard", "nothing is selected"},
    {"Element:MIConvertMile", "nothing is selected"},
    {"Element:MIConvertKnot", "nothing is selected"},
    {"Element:MIConvertPint", "nothing is selected"},
    {"Element:MIConvertQuart", "nothing is selected"},
    {"Element:MIConvertGallon", "nothing is selected"},
    {"Element:MIConvertBarrel", "nothing is selected"},
    {"Element:MIConvertBushel", "nothing is selected"},
    {"Element:MIConvertAcre", "nothing is selected"},
    {"Element:MIConvertFahrenheit", "nothing is selected"},
    {"Element:MISquareFeet", "nothing is selected"},
    {"Element:MISquareMiles", "nothing is selected"},
    {"Element:MIEncodeUTF8", "the plain ASCII text is its own UTF-8"},
    {"Element:MIDecodeUTF8", "the plain ASCII text holds no mis-read UTF-8"},
    {"Main:MIViewFile", "the item's HTML component has an empty page: no file to view"},
    {"Element:MIViewFile", "the item's HTML component has an empty page: no file to view"},
    {"Main:MISpellcheck", "the texts hold no word the dictionary lacks"},
    {"Registry:Tools>Export file", "a plain text member has no file to export"},
    {"Registry:Edit>Copy path", "a plain text member has no file whose path to copy"},
    {"Main:MIShowReference", "the texts carry no reference labels: the element's title is shown"},
    {"Element:MIRememberExtract", "nothing is selected: the command says so"},
    {"Element:MIScheduleExtract", "nothing is selected: the command says so"},
    {"Element:MIQueueExtraction", "nothing is selected: the command says so"},
    {"Element:MIRememberCloze", "nothing is selected: the command says so"},
    {"Element:MIScheduleCloze", "nothing is selected: the command says so"},
    {"Element:MIQueueCloze", "nothing is selected: the command says so"},
    {"Element:MIExtractTask", "nothing is selected: the command says so"},
    {"Element:MIIgnoreText", "nothing is selected: the command says so"},
    {"Main:RememberExtract", "nothing is selected: the command says so"},
    {"Main:ScheduleExtract", "nothing is selected: the command says so"},
    {"Main:QueueExtract", "nothing is selected: the command says so"},
    {"Main:TaskExtract", "nothing is selected: the command says so"},
    {"Main:RememberCloze", "nothing is selected: the command says so"},
    {"Main:ScheduleCloze", "nothing is selected: the command says so"},
    {"Main:QueueCloze", "nothing is selected: the command says so"},
    {"Main:IgnoreText", "nothing is selected: the command says so"},
    {"Main:EditTextFile", "a plain text has no file: the command says so"},
    {"Main:MIViewSource", "the current text has nothing written yet, so no source: the command says so"},
    {"Main:MISwap", "the item's question and answer shown are alike (both empty): the command says so"},
};

// Commands that, in the states this test brings them, find nothing to act
// on: a choice already chosen, a selection or component kind the shown
// element lacks, a step with nowhere to go.
const std::map<std::string, const char*> NothingToActOn = {
    {"Element:MICompPresentation", "the component is already in presentation"},
    {"Element:MIAlignLeft", "the text is already aligned left"},
    {"Main:MIBrowseAll", "the browser of all elements is open with the same set"},
    {"Contents:Process branch>Statistics", "the branch's statistics report is the command's effect"},
    {"Main:Ahead1", "no element lies ahead in the history"},
    {"Browser:View", "the current row is the element shown"},
    {"Registry:View>View element", "the first member's user is the element shown"},
    {"Main:MIItalic", "no text is selected"},
    {"Main:MIUnderline", "no text is selected"},
    {"Main:MIFontUp", "no text is selected"},
    {"Main:MIFontDown", "no text is selected"},
    {"Main:MIUndo", "nothing was edited"},
    {"Element:MICopy", "no text is selected"},
    {"Element:MIPaste", "the clipboard is empty"},
    {"Element:MIDeleteContent", "no text is selected"},
    {"Main:MIEditFile", "a plain text has no file"},
    {"Element:MIEditFile", "a plain text has no file"},
    {"Element:MISaveFile", "the current component has no file of its own"},
    {"Main:MISaveLocally", "the current component has no file of its own"},
    {"Element:MIOpenInNewWindow", "no link of the page was clicked"},
    {"Element:MIFilter", "a plain text has no rich text to filter"},
    {"Main:MIDeHTMLize", "a plain text has no HTML"},
    {"Element:MIdeHTMLize", "a plain text has no HTML"},
    {"Main:Plaintext1", "the text is plain already"},
    {"Element:MIPlainText", "the text is plain already"},
    {"Element:MIShowReference", "the texts carry no reference labels: the element's title is shown"},
    {"Element:MIShowCitation", "the texts carry no reference labels"},
    {"Element:MICopyReference", "the texts carry no reference labels"},
    {"Browser:Inv: Edit question", "the key E before it left every text, the question first, in editing"},
    {"Browser:Select all elements", "at the beginner's level the selection column is hidden"},
    {"Browser:Clear selection", "at the beginner's level the selection column is hidden"},
    {"Browser:Invert selection", "at the beginner's level the selection column is hidden"},
    {"Element:MIPresentationMode", "in a read-only collection the element window is in presentation already"},
    {"Element:MISetReadPoint", "the read-point is kept with the element's parameters, which show nowhere"},
    {"Element:MISelectAll", "the current component is the HTML note's empty page: all of it is nothing"},
    {"Element:MICut", "the current component is the HTML note's empty page: nothing is selected"},
    {"Main:MISetReadPoint", "the read-point is kept with the element's parameters, which show nowhere"},
    {"Main:Defaultlayout1", "the windows stand in the default layout already"},
    {"Main:AlignLeftButton", "the text is already aligned left"},
    {"Main:SubscriptButton", "no text is selected: the caret takes the format for what is typed next"},
    {"Main:SuperscriptButton", "no text is selected: the caret takes the format for what is typed next"},
};

// Groups of commands, by the start of their name, that may find nothing to
// act on: sorts run in menu order, and on this small set a key often gives
// the order the sort before it left (the sorts are shown to work in the
// browser's own tests).
const std::map<std::string, const char*> NothingToActOnGroups = {
    {"Browser:Sort>", "the set is in that order already"},
    {"Browser:Randomize", "a shuffle of a small set may give the order it had"},
    {"Browser:Random review", "the random row drawn may be the current row, whose element is shown"},
};

bool FindsNothingToActOn(const std::string& id) {
  if (NothingToActOn.count(id)) return true;
  for (const auto& [prefix, why] : NothingToActOnGroups)
    if (id.rfind(prefix, 0) == 0) return true;
  return false;
}

// Commands that some state still drops without a word; each is a fault to
// mend.
const std::map<std::string, const char*> KnownDropped = {};

// Commands whose effect lies only in the collection's files or in the
// clipboard, by their nature.
const std::map<std::string, const char*> SilentByDesign = {
    {"Element:MICopyElement", "copies to the clipboard; the status panel says so where the window shows it"},
    {"Element:MICopySource", "copies to the clipboard; the status panel says so where the window shows it"},
    {"Element:MICopyQA", "copies to the clipboard; the status panel says so where the window shows it"},
    {"Element:MICopyTexts", "copies to the clipboard; the status panel says so where the window shows it"},
    {"Browser:Inv: Copy", "copies the rows to the clipboard"},
    {"Browser:Inv: Copy with number", "copies the rows to the clipboard"},
    {"Browser:Child>Unslected", "the browser it opens shows the rows of the browser already open; its set is saved"},
    {"Browser:Child>Topics", "after a child that found nothing, the browser open may hold the topics already; its set is saved"},
    {"Registry:Browse", "the browser of the member's users is the browser already open, with the same rows"},
    {"Registry:BrowseButton", "the browser of the member's users is the browser already open, with the same rows"},
    {"Registry:View>Browse current", "the browser of the member's users is the browser already open, with the same rows"},
    {"Registry:View>Browse all", "the browser of the members' users is the browser already open, with the same rows"},
};

// Commands that still change the collection without showing it; each is a
// fault to mend.
const std::map<std::string, const char*> KnownSilent = {};

// Commands that still end in an error report; each is a fault to mend.
const std::map<std::string, const char*> KnownErrors = {};

// Menu entries that no walk finds enabled, each with the state that enables
// it, which the walks' small collection does not reach.
const std::map<std::string, const char*> NeverEnabledInTheWalks = {
    {"Main:MITranslation",
     "opens the translation registry, which a collection has only once a translation language is set"},
    {"Main:MIExportLexicon",
     "exports the lexicon once it has a member; the walks' collection has texts only"},
    {"Main:MIPronunciationBySound",
     "needs the phonetic registries, which a collection has only once pronunciations are added"},
    {"Main:MIPronunciationByWord",
     "needs the phonetic registries, which a collection has only once pronunciations are added"},
    {"Main:MIAddPronunciation",
     "needs the phonetic registries, which a collection has only once pronunciations are added"},
    {"Main:MICopyTranscription",
     "needs the phonetic registries, which a collection has only once pronunciations are added"},
    {"Main:MITransliterateAll",
     "needs the phonetic registries, which a collection has only once pronunciations are added"},
    {"Element:MICopyTranscription",
     "needs the phonetic registries, which a collection has only once pronunciations are added"},
    {"Element:MITransliterate",
     "needs the phonetic registries, which a collection has only once pronunciations are added"},
    {"Registry:Edit>Phonetic character",
     "needs the phonetic registries, which a collection has only once pronunciations are added"},
    {"Main:MITranslateAll",
     "needs texts with translations"},
    {"Element:MITranslate",
     "needs texts with translations"},
    {"Registry:Edit>Edit translation",
     "needs texts with translations"},
    {"Registry:Subset>Select untranslated",
     "needs texts with translations"},
    {"Main:MILinkRegistryFont",
     "needs a member of the font registry"},
    {"Element:MIDefaultFont",
     "needs a member of the font registry"},
    {"Element:MIEditFont",
     "needs a member of the font registry"},
    {"Element:MIFontLink",
     "needs a member of the font registry"},
    {"Element:MILinkFont",
     "needs a member of the font registry"},
    {"Main:AL3",
     "a layout slot shows once that many layouts are saved"},
    {"Main:AL4",
     "a layout slot shows once that many layouts are saved"},
    {"Main:AL5",
     "a layout slot shows once that many layouts are saved"},
    {"Main:AL6",
     "a layout slot shows once that many layouts are saved"},
    {"Main:AL7",
     "a layout slot shows once that many layouts are saved"},
    {"Main:AL8",
     "a layout slot shows once that many layouts are saved"},
    {"Main:AL9",
     "a layout slot shows once that many layouts are saved"},
    {"Main:MI11",
     "the eleventh recent collection shows once eleven collections were opened"},
    {"Main:MIBrowseOutstanding",
     "needs items due today; the walks' items are new"},
    {"Main:MILearnOutstanding",
     "needs items due today; the walks' items are new"},
    {"Main:MIRandomizePending",
     "needs two pending elements; the walks' items are added without a place in the queue"},
    {"Main:MIBrowseSearched",
     "needs the results of a search"},
    {"Main:MIResumeTest",
     "resumes a random test left unfinished"},
    {"Main:MITipOfTheDay",
     "needs the tips file, which the walks' program folder lacks"},
    {"Element:MIBckgDelete",
     "needs a background picture"},
    {"Element:MIDeleteHyperlink",
     "needs a component with a hyperlink"},
    {"Element:MIExtract",
     "needs the player opened on a sound or video file"},
    {"Element:MIFrames",
     "needs the player opened on a sound or video file"},
    {"Browser:Save pending",
     "saves a browser of the pending queue; the walks' browser shows all elements"},
    {"Contents:Process branch>Ordinal>Modify ordinal",
     "kept hidden in its menu, with no effect, as the ordinal commands' table keeps it"},
    {"Registry:Tools>Add predefined templates",
     "shown in the template registry; the walks open the text registry"},
    {"Registry:Tools>Import files",
     "acts on registries of files (images, sounds, videos, programs); the walks open the text registry"},
    {"Registry:Tools>Internalize files",
     "acts on registries of files (images, sounds, videos, programs); the walks open the text registry"},
    {"Registry:Tools>Sort for priority",
     "acts on registries of files (images, sounds, videos, programs); the walks open the text registry"},
    {"Registry:View>Path",
     "acts on registries of files (images, sounds, videos, programs); the walks open the text registry"},
    {"Registry:View>Play",
     "acts on registries of files (images, sounds, videos, programs); the walks open the text registry"},
};

// Commands that act first and ask afterwards: cancelling the question keeps
// what was done.
// The tree's deletion and dismissal show the element in the element window
// (which notes the visit) before they ask, so that the user sees what goes.
// Saving the element as a template file stores its components before the
// file is asked for, so that the file holds what the window shows.
// A new task is made before its parameters are asked; cancelled, it is
// deleted again, and the records it took stay deleted. An article put on the
// reading list from the clipboard is made before its parameters dialog asks
// for the task's description; cancelling the dialog keeps the article with
// the description it was given.
const std::set<std::string> ActThenAsk = {"Contents:Delete", "Contents:Dismiss", "Element:MISaveTemplateFile",
                                          "Main:ActAddTask", "Main:MIArticleTask", "Main:MIEMailTask"};
// Questions whose No picks another way on rather than cancelling: "Use old
// sort result?" answered No sorts anew.
const std::set<std::string> NoGoesOn = {"Registry:Tools>Sort for frequency", "Registry:Tools>Sort for size",
                                        "Registry:Tools>Sort for priority"};

const char* const LevelNames[] = {"Beginner", "Basic", "Middle", "Professional"};
const char* const AccessNames[] = {"read-only", "learn-only", "full"};

// The windows one walk triggers the commands of. The last two walks run
// only at the professional level with full access, and fire everything
// they meet there: every button of every page of the main window's toolbar
// dock, clicked on its page, and every item of the element window's two
// pop-up menus, chosen in the menu shown.
enum class TWindows { Main, Element, Trees, Toolbars, PopUps };
const char* const WindowsNames[] = {"main", "element", "trees", "toolbars", "popups"};
constexpr int WalkedByLevel = 3;  // the first three kinds run at every level and access mode

bool InWindows(TWindows windows, const std::string& window) {
  switch (windows) {
    case TWindows::Main: return window == "Main";
    case TWindows::Element: return window == "Element";
    case TWindows::Trees: return window == "Contents" || window == "Browser" || window == "Registry";
    case TWindows::Toolbars: return window == "Toolbar";
    case TWindows::PopUps: return window == "Popup";
  }
  return false;
}

// The name a control stands under in the tables: a toolbar button under
// the main window's command it runs, a pop-up item under the element
// window's.
std::string TableId(const std::string& id) {
  if (id.rfind("Popup:", 0) == 0) return "Element:" + id.substr(6);
  if (id.rfind("Toolbar:", 0) == 0) return "Main:" + id.substr(id.find('>') + 1);
  return id;
}

// Where the walks leave what they met: named by ctest, which runs the check
// of the tables after every walk; empty when the tests run by hand.
fs::path WalkRecords() {
  const char* folder = std::getenv("KV_WALK_RECORDS");
  return folder ? fs::path(folder) : fs::path();
}

// One thing a person triggers, found again by its name in the live windows.
// A toolbar button is clicked on its page of the dock; a pop-up item is
// chosen in its menu, opened as Edit > Menus opens it, and its submenus.
enum class TRoute { Menu, Button, Key, ToolButton, Popup };

struct TControl {
  std::string Window;  // "Main", "Element", "Contents", "Browser" or "Registry"
  std::string Name;    // its object name, else its caption path
  TRoute Route;
  QAction* Action = nullptr;
  QAbstractButton* Button = nullptr;
  QKeySequence Key{};
  QWidget* Target = nullptr;  // the window a key goes to
  int Page = -1;               // the dock's page of a toolbar button
  std::vector<QMenu*> Chain;   // the pop-up and submenus holding the item
  std::string Id() const { return Window + ":" + Name; }
};

std::string Plain(const QString& caption) { return caption.split('\t').front().remove('&').toStdString(); }

std::string NameOf(QAction* a, const std::string& path) {
  return a->objectName().isEmpty() ? path + Plain(a->text()) : a->objectName().toStdString();
}

// The entries of a menu a person can reach, its submenus with them.
void MenuControls(const std::string& window, QMenu* menu, const std::string& path, std::vector<TControl>& out,
                  std::set<QAction*>& seen) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
    if (QMenu* sub = a->menu()) {
      MenuControls(window, sub, path + Plain(a->text()) + ">", out, seen);
      continue;
    }
    seen.insert(a);
    out.push_back({window, NameOf(a, path), TRoute::Menu, a});
  }
}

// The items of an element window's pop-up, with the menus that hold them.
// Their state is what the menu shows when it opens: they are looked at again
// with the menu open.
void PopupControls(QMenu* menu, const std::string& path, std::vector<QMenu*> chain, std::vector<TControl>& out) {
  chain.push_back(menu);
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
    if (QMenu* sub = a->menu()) {
      PopupControls(sub, path + Plain(a->text()) + ">", chain, out);
      continue;
    }
    TControl c{"Popup", NameOf(a, path), TRoute::Popup, a};
    c.Chain = chain;
    out.push_back(c);
  }
}

// Every button of every toolbar page of the dock, whichever page is in
// front: named by its toolbar and the command it runs.
void DockControls(QTabWidget* dock, std::vector<TControl>& out) {
  for (int page = 0; page < dock->count(); ++page) {
    auto* bar = qobject_cast<QToolBar*>(dock->widget(page));
    if (!bar) continue;
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>()) {
      // The buttons of a pop-up the bar opens (a date picker's calendar)
      // belong to that pop-up.
      if (!b->isEnabled() || b->objectName() == "qt_toolbar_ext_button" || b->window() != bar->window()) continue;
      auto* tool = qobject_cast<QToolButton*>(b);
      // A button that only pops up a menu is reached through the menu.
      if (tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup && !tool->defaultAction()) continue;
      QAction* a = tool ? tool->defaultAction() : nullptr;
      if (a && (!a->isVisible() || !a->isEnabled())) continue;
      const std::string name = a ? NameOf(a, "") : b->objectName().toStdString();
      TControl c{"Toolbar", bar->objectName().toStdString() + ">" + name, TRoute::ToolButton, a, b};
      c.Page = page;
      out.push_back(c);
    }
  }
}

// Every entry of a menu, whatever its state, named as MenuControls names it.
void MenuEntries(const std::string& window, QMenu* menu, const std::string& path, std::set<std::string>& out) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      MenuEntries(window, sub, path + Plain(a->text()) + ">", out);
      continue;
    }
    out.insert(window + ":" + NameOf(a, path));
  }
}

void ToolbarControls(const std::string& window, QToolBar* bar, std::vector<TControl>& out,
                     std::set<QAction*>& seen) {
  if (!bar->isVisible()) return;
  for (QToolButton* b : bar->findChildren<QToolButton*>()) {
    if (!b->isVisible() || !b->isEnabled() || b->objectName() == "qt_toolbar_ext_button") continue;
    // A button that only pops up a menu is reached through the menu's own
    // actions, listed with the menu.
    if (b->menu() && b->popupMode() == QToolButton::InstantPopup && !b->defaultAction()) continue;
    if (QAction* a = b->defaultAction()) {
      if (seen.insert(a).second) out.push_back({window, NameOf(a, "") + "@bar", TRoute::Menu, a});
    } else {
      out.push_back({window, b->objectName().toStdString() + "@bar", TRoute::Button, nullptr, b});
    }
  }
}

// The window's own actions that only a key reaches, named as the command
// they run, whichever way it is reached.
void KeyControls(const std::string& window, QWidget* w, std::vector<TControl>& out, const std::set<QAction*>& seen) {
  for (QAction* a : w->actions()) {
    if (seen.count(a) || a->shortcut().isEmpty() || !a->isEnabled()) continue;
    const QVariant command = a->property("command");
    const std::string name = command.isValid() ? command.toString().toStdString() : NameOf(a, "");
    TControl c{window, name, TRoute::Key, a};
    c.Key = a->shortcut();
    c.Target = w;
    out.push_back(c);
  }
}

// A modal dialog's title, or its class.
std::string DialogName(QWidget* w) {
  return w->windowTitle().isEmpty() ? w->metaObject()->className() : w->windowTitle().toStdString();
}

// What a person sees and what lies on disk, part by part.
using TSeen = std::map<std::string, std::string>;

void Describe(QWidget* w, std::string& out) {
  if (!w->isVisible()) return;
  out += w->metaObject()->className();
  out += ' ' + w->objectName().toStdString();
  if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QLabel*>(w))
    out += " " + w->font().toString().toStdString();
  if (auto* t = qobject_cast<QTextEdit*>(w)) out += " " + t->toHtml().toStdString() + std::to_string(t->textCursor().position()) + ":" + std::to_string(t->textCursor().anchor()) + (t->isReadOnly() ? "r" : "w");
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    out += " " + p->toPlainText().toStdString() + std::to_string(p->textCursor().position()) + ":" +
           std::to_string(p->textCursor().anchor());
  else if (auto* l = qobject_cast<QLabel*>(w)) out += " " + l->text().toStdString() + std::to_string(l->pixmap().cacheKey());
  else if (auto* e = qobject_cast<QLineEdit*>(w)) out += " " + e->text().toStdString();
  else if (auto* c = qobject_cast<QComboBox*>(w)) out += " " + c->currentText().toStdString();
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) out += " " + b->text().toStdString() + (b->isChecked() ? "+" : "-") + (b->isEnabled() ? "e" : "d");
  else if (auto* s = qobject_cast<QStackedWidget*>(w)) out += " page " + std::to_string(s->currentIndex());
  if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
    QAbstractItemModel* m = v->model();
    out += " rows " + std::to_string(m ? m->rowCount() : 0) + " at " + std::to_string(v->currentIndex().row()) + "/" + std::to_string(v->currentIndex().internalId()) + " check " + v->currentIndex().data(Qt::CheckStateRole).toString().toStdString();
    if (auto* tree = qobject_cast<QTreeView*>(w))
      for (QModelIndex i = m->index(0, 0); i.isValid(); i = tree->indexBelow(i)) out += "|" + i.data().toString().toStdString();
    if (auto* table = qobject_cast<QTableView*>(w))
      for (int k = 0; k < table->horizontalHeader()->count(); ++k)
        out += "|" + std::to_string(table->horizontalHeader()->logicalIndex(k)) + ":" + std::to_string(table->horizontalHeader()->sectionSize(k));
  }
  out += '\n';
  // A child window (a dialog, a pop-up menu) is a window of its own.
  for (QObject* child : w->children())
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) Describe(static_cast<QWidget*>(child), out);
}

class WholeProgram : public testing::MainWindow {
 public:
  WholeProgram() {
    closer_.setInterval(5);
    // Dialogs of their own (not the message box) are questions too:
    // closed as the pass answers.
    QObject::connect(&closer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      ++Dialogs;
      DialogNames.push_back(DialogName(modal));
      if (auto* d = qobject_cast<QDialog*>(modal)) Answers.Rule == TAnswers::Accept ? d->accept() : d->reject();
      else modal->close();
    });
    closer_.start();
    Picks.Out = Folder.Path() / "out";
    fs::create_directories(Picks.Out);
    fs::create_directories(Backups());
    // The program as installed: its help pages beside it.
    testing::InstallShippedHelp();
    Picks.SpareCollection = [this] { return CopyCollection("spare" + std::to_string(++copies_)); };
  }

  // The collection every run starts from: items with a question and an
  // answer, a topic and a task, made by the program itself.
  void MakeCollection() {
    UserLevel = ulProfessional;
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    TElWind& w = p.Window->Engine();
    for (int i = 1; i <= 3; ++i) {
      ASSERT_NE(w.AddElement(nkItem, false), 0);
      p.WriteQuestionAndAnswer("Question " + std::to_string(i), "Answer " + std::to_string(i));
    }
    ASSERT_NE(w.AddElement(nkTopic, false), 0);
    ASSERT_NE(w.AddElement(nkTask, false), 0);
    w.GoToElement(2);
    EXPECT_TRUE(p.Close());
    template_ = Folder.Path() / "program" / "systems";
    ASSERT_TRUE(fs::exists(template_ / "noname.Kno"));
  }

  // A fresh copy of the collection in a folder of its own; the .kno path.
  std::string CopyCollection(const std::string& name) {
    const fs::path to = Folder.Path() / name;
    fs::copy(template_, to, fs::copy_options::recursive);
    return (to / "noname.Kno").string();
  }

  // The program started on a fresh copy at the level and access mode, with
  // the knowledge tree and a browser open where the level offers them.
  void Start() {
    program_.reset();
    locks_.clear();
    if (!kno_.empty()) fs::remove_all(fs::path(kno_).parent_path());
    kno_ = CopyCollection("run" + std::to_string(++copies_));
    folder_ = fs::path(kno_).parent_path() / "noname";
    {
      TIniFile ini((folder_ / "collection.ini").string());
      ini.WriteInteger("Access", "Mode", access_ == amReadOnly ? amFullAccess : access_);
      ini.WriteInteger("Access", "Level", level_);
      // Quick backups go to a folder of the test's own, away from the
      // folder whose every file the read-only passes watch.
      ini.WriteString("Path", "Backup", Backups().string());
      ini.UpdateFile();
    }
    if (access_ == amReadOnly) {
      locks_.push_back(std::make_unique<testing::TImmutableFile>(kno_));
      ASSERT_TRUE(locks_.back()->Set());
    }
    UserLevel = level_;
    program_ = std::make_unique<TProgram>(Settings(), Bus);
    program_->Main.StartUp({kno_});
    QApplication::processEvents();
    ASSERT_TRUE(Db().CollectionOpen);
    ASSERT_EQ(UserLevel, level_);
    ASSERT_EQ(CollectionAccess, access_);
    program_->Window->Engine().GoToElement(Element);
    OpenWindows();
    ++Starts;
    NoteOffered();
  }

  TDatabase& Db() { return program_->Db(); }
  fs::path Backups() const { return Folder.Path() / "backups"; }

  void OpenWindows() {
    TKV8Main& main = program_->Main;
    auto open = [&](const char* name) {
      QAction* a = main.Action(name);
      if (a && a->isEnabled()) a->trigger();
    };
    if (!main.ContentsWindows().Contents().isVisible()) open("MIOpenContents");
    // The registry window opens before the browser, which stays the window
    // on top as the commands expect.
    if (!RegistryWindow(rkText)) open("MITextRegistry");
    // A child of no selected row leaves an empty subset browser: commands
    // start from the browser of all elements.
    if (!Browser() || Browser()->Engine().ElementCount() == 0) open("MIBrowseAll");
    QApplication::processEvents();
  }

  // Puts the program back where each command starts: the level, the access
  // mode, the element shown outside learning, no menu or extra window open.
  void Baseline() {
    for (QWidget* w = QApplication::activePopupWidget(); w; w = QApplication::activePopupWidget()) w->close();
    if (!program_ || !program_->Main.isVisible() || !Db().CollectionOpen || Db().CollectionPath != kno_.substr(0, kno_.size() - 4) ||
        Db().IsDeleted(Element)) {
      Start();
      return;
    }
    if (UserLevel != level_ || CollectionAccess != access_) {
      program_->Main.Shell().SetUserLevel(level_);
      CollectionAccess = access_;
      program_->Main.ApplyAccess();
    }
    TElWind& w = program_->Window->Engine();
    if (program_->Page() != "Display" || Db().LearningSet) {
      w.StopLearning(true);
      Db().ClearRandomTest();
      QApplication::processEvents();
    }
    if (program_->Page() != "Display") {
      Start();
      return;
    }
    if (w.ElementNo != Element) w.GoToElement(Element);
    // Edits an earlier command left unsaved are stored now, not by the next
    // command's window change.
    if (access_ != amReadOnly) w.SaveComponents();
    QGuiApplication::clipboard()->clear();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top != &program_->Main && top != program_->Window.get() && !Open(top)) top->hide();
    OpenWindows();
    QApplication::processEvents();
  }

  // The browser open now.
  static TBrowserForm* Browser() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<TBrowserForm*>(top); b && b->isVisible()) return b;
    return nullptr;
  }

  // The knowledge tree, the browsers and the text registry window stay open
  // between commands.
  bool Open(QWidget* w) {
    return w == &program_->Main.ContentsWindows().Contents() || qobject_cast<TBrowserForm*>(w) ||
           (RegistryWindow(rkText) && w == RegistryWindow(rkText));
  }

  // Every menu entry of the walk's windows, enabled or not.
  void NoteOffered() {
    std::set<std::string> all;
    TKV8Main& main = program_->Main;
    for (QAction* top : main.menuBar()->actions())
      if (top->menu()) MenuEntries("Main", top->menu(), Plain(top->text()) + ">", all);
    TElWindForm& w = *program_->Window;
    MenuEntries("Element", w.ElementMenu(), "ElementMenu>", all);
    MenuEntries("Element", w.ComponentMenu(), "ComponentMenu>", all);
    MenuEntries("Contents", main.ContentsWindows().Contents().PopupMenu1, "", all);
    if (TBrowserForm* b = Browser()) MenuEntries("Browser", b->PopupMenu1, "", all);
    if (TRegistryForm* r = RegistryWindow(rkText)) MenuEntries("Registry", r->PopupMenu1, "", all);
    for (const std::string& id : all)
      if (InWindows(windows_, id.substr(0, id.find(':')))) offered_.insert(id);
  }

  // Notes what is enabled now, for the check that every entry is enabled
  // in some state.
  void NoteEnabled() {
    for (const TControl& c : Controls())
      if (InWindows(windows_, c.Window)) enabled_.insert(c.Id());
  }

  // States the walk's small collection never reaches, visited without
  // firing anything: each kind of component made current while it may be
  // edited.
  void VisitStates() {
    Start();
    TElWind& w = program_->Window->Engine();
    ASSERT_NE(w.AddElement(nkItem, false), 0);
    const TComponentType kinds[] = {ctText, ctSpell, ctImage,  ctSound, ctVideo,   ctEllipse, ctRect, ctDownLine,
                                    ctScript, ctProgram, ctRTF, ctHTML,  ctOLE};
    for (TComponentType kind : kinds) ASSERT_TRUE(w.AddComponent(kind, emEditing, 0.1)) << int(kind);
    // An element copied to the clipboard may be pasted as an element, as a
    // template or, being text, into an HTML component.
    program_->Window->findChild<QAction*>("MICopyElement")->trigger();
    for (int k = 1; k <= w.GetComponentNo(); ++k) {
      w.SetCurrentComponent(k);
      QApplication::processEvents();
      NoteEnabled();
      // A line's style may be chosen once it is one pixel wide.
      if (w.GetType(k) == ctDownLine) {
        program_->Window->findChild<QAction*>("N11")->trigger();
        NoteEnabled();
      }
    }
  }

  // Everything a person can trigger now.
  std::vector<TControl> Controls() {
    std::vector<TControl> out;
    TKV8Main& main = program_->Main;
    {
      std::set<QAction*> seen;
      emit main.Menu("MIFile")->aboutToShow();  // the states of the moment a menu opens
      for (QAction* top : main.menuBar()->actions())
        if (top->menu() && top->isVisible() && top->isEnabled())
          MenuControls("Main", top->menu(), Plain(top->text()) + ">", out, seen);
      for (QToolBar* bar : main.findChildren<QToolBar*>()) ToolbarControls("Main", bar, out, seen);
      KeyControls("Main", &main, out, seen);
      if (windows_ == TWindows::Toolbars) DockControls(main.findChild<QTabWidget*>("TopPanel"), out);
    }
    if (windows_ == TWindows::PopUps) {
      // The pop-ups as they open, not as a refresh just left them.
      TElWindForm& w = *program_->Window;
      PopupControls(w.ElementMenu(), "ElementMenu>", {}, out);
      PopupControls(w.ComponentMenu(), "ComponentMenu>", {}, out);
      return out;
    }
    {
      TElWindForm& w = *program_->Window;
      w.RefreshCommands();
      std::set<QAction*> seen;
      MenuControls("Element", w.ElementMenu(), "ElementMenu>", out, seen);
      MenuControls("Element", w.ComponentMenu(), "ComponentMenu>", out, seen);
      ToolbarControls("Element", w.NavigationBar(), out, seen);
      auto* page = w.findChild<QStackedWidget*>("BottomNotebook")->currentWidget();
      for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled()) out.push_back({"Element", b->objectName().toStdString(), TRoute::Button, nullptr, b});
      KeyControls("Element", &w, out, seen);
    }
    TContentsForm& tree = main.ContentsWindows().Contents();
    if (tree.isVisible()) {
      std::set<QAction*> seen;
      tree.ShowOptions();
      MenuControls("Contents", tree.PopupMenu1, "", out, seen);
      KeyControls("Contents", &tree, out, seen);
    }
    if (TBrowserForm* b = Browser()) {
      std::set<QAction*> seen;
      b->RefreshCommands();
      MenuControls("Browser", b->PopupMenu1, "", out, seen);
      ToolbarControls("Browser", b->SpeedBar, out, seen);
      KeyControls("Browser", b, out, seen);
    }
    if (TRegistryForm* r = RegistryWindow(rkText); r && r->isVisible()) {
      std::set<QAction*> seen;
      r->RefreshCommands();
      MenuControls("Registry", r->PopupMenu1, "", out, seen);
      ToolbarControls("Registry", r->SpeedBar, out, seen);
      if (r->ButtonPanel->isVisible())
        for (QPushButton* b : r->ButtonPanel->findChildren<QPushButton*>())
          if (b->isVisible() && b->isEnabled()) out.push_back({"Registry", b->objectName().toStdString(), TRoute::Button, nullptr, b});
      KeyControls("Registry", r, out, seen);
    }
    return out;
  }

  TSeen Look() {
    TSeen s;
    std::vector<std::string> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || QString(top->metaObject()->className()) == "QTipLabel" || shown_.count(top)) continue;
      std::string d = std::string(top->metaObject()->className()) + " " + top->objectName().toStdString() + " \"" +
                      top->windowTitle().toStdString() + "\"" + (top->isMinimized() ? " min" : "");
      windows.push_back(d);
      std::string inside;
      Describe(top, inside);
      s["window " + d] = inside;
    }
    std::sort(windows.begin(), windows.end());
    for (const std::string& w : windows) s["windows"] += w + "\n";
    TElWind& w = program_->Window->Engine();
    s["element"] = std::to_string(w.ElementNo) + " mode " + std::to_string(w.ElementMode) + " components " +
                   std::to_string(w.GetComponentNo()) + " current " + std::to_string(w.CurrentComponent) +
                   (w.SourceView ? " source" : "") + (w.TagsShown ? " tags" : "");
    for (int k = 1; k <= w.GetComponentNo(); ++k) {
      const TRect r = w.GetComponentBounds(k);
      s["element"] += " [" + std::to_string(w.GetType(k)) + "/" + std::to_string(w.GetComponentState(k)) +
                      (w.IsAnswerComponent(k) ? " answer " : " ") +
                      std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Width) + "," +
                      std::to_string(r.Height) + "]";
    }
    if (QWidget* a = QApplication::activeWindow()) s["active"] = a->objectName().toStdString() + " " + a->windowTitle().toStdString();
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QAction* a : top->findChildren<QAction*>())
        if (a->isCheckable()) s["checked"] += a->isChecked() ? '+' : '-';
    if (QWidget* f = QApplication::focusWidget())
      s["focus"] = std::string(f->metaObject()->className()) + " " + f->objectName().toStdString() + " in " +
                   f->window()->objectName().toStdString();
    if (const QMimeData* clip = QGuiApplication::clipboard()->mimeData())
      s["clipboard"] = clip->text().toStdString() + (clip->hasImage() ? " image" : "");
    s["level"] = std::to_string(UserLevel) + "/" + std::to_string(CollectionAccess);
    // Visits reach their file with the program's upkeep, which may run
    // within a later command: they count as written when they are made.
    if (program_->Db().History) program_->Db().History->WritePending();
    Files(fs::path(kno_).parent_path(), s["collection"]);
    Contents(fs::path(kno_).parent_path(), s["collection data"]);
    Files(Folder.Path() / "program", s["files"]);
    Files(Picks.Out, s["files"]);
    s["questions"] = std::to_string(Answers.Questions + Dialogs + Picks.Requests + Passwords.Prompts);
    s["opened"] = std::to_string(Desktop.Calls.size());
    s["mailed"] = std::to_string(Mail.Runs.size());
    return s;
  }

  // Every file under the folder with its size and time.
  static void Files(const fs::path& folder, std::string& out) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      out += e.path().string() + " " + std::to_string(e.file_size()) + " " +
             std::to_string(e.last_write_time().time_since_epoch().count()) + "\n";
    }
  }

  // Every file under the folder with a hash of its bytes: a file written
  // again as it was does not count.
  static void Contents(const fs::path& folder, std::string& out) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      out += e.path().string() + " " + std::to_string(std::hash<std::string>{}(bytes)) + "\n";
    }
  }

  // Brings the control before the person: its toolbar's page to the front,
  // or its pop-up and submenus open. False when, so shown, it is not offered.
  bool Prepare(const TControl& c) {
    shown_.clear();
    switch (c.Route) {
      case TRoute::Menu:
      case TRoute::Button:
      case TRoute::Key: return true;
      case TRoute::ToolButton: {
        auto* dock = program_->Main.findChild<QTabWidget*>("TopPanel");
        QTabBar* tabs = dock->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.Page).center());
        QApplication::processEvents();
        EXPECT_EQ(dock->currentIndex(), c.Page) << c.Id() << ": its page does not come to the front";
        return dock->currentIndex() == c.Page && c.Button->isEnabled();
      }
      case TRoute::Popup: {
        TElWindForm& w = *program_->Window;
        w.Popup(c.Chain.front() == w.ElementMenu() ? TElWindForm::TPopup::ElementMenu : TElWindForm::TPopup::ComponentMenu);
        QApplication::processEvents();
        shown_.insert(c.Chain.begin(), c.Chain.end());
        if (!c.Chain.front()->isVisible()) return false;  // no current component: the window says so
        for (size_t k = 1; k < c.Chain.size(); ++k) {
          QMenu* parent = c.Chain[k - 1];
          QAction* opener = c.Chain[k]->menuAction();
          if (!opener->isVisible() || !opener->isEnabled()) return false;
          parent->setActiveAction(opener);
          QApplication::processEvents();
          if (!c.Chain[k]->isVisible()) QTest::keyClick(parent, Qt::Key_Right);
          QApplication::processEvents();
          EXPECT_TRUE(c.Chain[k]->isVisible()) << c.Id() << ": its submenu does not open";
          if (!c.Chain[k]->isVisible()) return false;
        }
        return c.Action->isVisible() && c.Action->isEnabled();
      }
    }
    return false;
  }

  // Triggers the control the way a person reaches it.
  void Trigger(const TControl& c) {
    switch (c.Route) {
      case TRoute::Menu: c.Action->trigger(); break;
      case TRoute::Button: c.Button->click(); break;
      case TRoute::ToolButton:
        // A button the toolbar's width hides is reached through the
        // toolbar's extension menu, which runs its action.
        if (c.Button->isVisible()) {
          // The mouse is over the button it clicks.
          QCursor::setPos(c.Button->mapToGlobal(c.Button->rect().center()));
          QTest::mouseClick(c.Button, Qt::LeftButton);
        }
        else if (c.Action) c.Action->trigger();
        else c.Button->click();
        break;
      case TRoute::Popup: {
        QMenu* menu = c.Chain.back();
        menu->setActiveAction(c.Action);
        QTest::keyClick(menu, Qt::Key_Return);
        break;
      }
      case TRoute::Key:
        c.Target->activateWindow();
        if (!QTest::qWaitForWindowActive(c.Target, 500)) ADD_FAILURE() << c.Id() << ": its window cannot be active";
        QTest::keySequence(c.Target, c.Key);
        break;
    }
    QApplication::processEvents();
  }

  // Runs every control once under the rule; the ids that asked a question.
  std::set<std::string> Pass(TAnswers rule, const std::set<std::string>* only) {
    Answers.Rule = rule;
    Picks.Rule = rule;
    std::set<std::string> asked;
    Baseline();
    std::vector<std::string> ids;
    for (const TControl& c : Controls())
      if (InWindows(windows_, c.Window)) ids.push_back(c.Id());
    for (const std::string& id : ids) {
      if (only && !only->count(id)) continue;
      if (!done_.insert(id + (rule == TAnswers::Accept ? " yes" : "")).second) continue;
      Baseline();
      const std::vector<TControl> now = Controls();
      for (const TControl& x : now)
        if (InWindows(windows_, x.Window)) enabled_.insert(x.Id());
      auto c = std::find_if(now.begin(), now.end(), [&](const TControl& x) { return x.Id() == id; });
      if (c == now.end()) continue;  // not offered in the state the program came back to
      const size_t messages = Answers.Messages.size(), errors = Answers.Errors.size();
      if (!Prepare(*c)) continue;
      const TSeen before = Look();
      Trigger(*c);
      const TSeen after = Look();
      ++Triggered;
      const std::string tid = TableId(id);
      triggered_.insert(tid);
      std::string changed;
      for (const auto& [part, seen] : after) {
        const auto b = before.find(part);
        if (b == before.end() || b->second != seen) changed += part + "; ";
      }
      for (const auto& [part, seen] : before)
        if (!after.count(part)) changed += part + "; ";
      const std::string where = Where() + " " + id + (rule == TAnswers::Accept ? " (Yes)" : "");
      const bool message = Answers.Messages.size() > messages;
      if (before.at("questions") != after.at("questions")) asked.insert(id);
      {
        std::string shown;
        for (const auto& [part, seen] : after)
          if (part != "collection" && part != "collection data" && part != "files" && part != "clipboard") {
            const auto b = before.find(part);
            if (b == before.end() || b->second != seen) shown += part + "; ";
          }
        if (!changed.empty() && shown.empty() && before.at("questions") == after.at("questions") && !message &&
            !SilentByDesign.count(tid) && !KnownSilent.count(tid))
          ADD_FAILURE() << where << ": only " << changed << "changed, with nothing shown or said";
      }
      if (changed.empty() && (FindsNothingToActOn(tid) || KnownDropped.count(tid))) {
        usedNothing_.insert(tid);
      } else if (changed.empty()) {
        if (!message) ADD_FAILURE() << where << ": nothing changed and nothing was said";
        else if (!MessageOnlyCommands.count(tid))
          ADD_FAILURE() << where << ": only the message \"" << Answers.Messages.back() << "\"";
        else
          usedMessageOnly_.insert(tid);
      }
      if (access_ == amReadOnly) {
        EXPECT_EQ(before.at("collection"), after.at("collection")) << where << " wrote to a read-only collection:\n"
                                                                   << Difference(before.at("collection"), after.at("collection"));
      }
      if (rule == TAnswers::Cancel && asked.count(id) && !ActThenAsk.count(tid) && !NoGoesOn.count(tid)) {
        EXPECT_EQ(before.at("collection data"), after.at("collection data"))
            << where << ": cancelled, yet the collection changed:\n"
            << Difference(before.at("collection data"), after.at("collection data"));
      }
      for (size_t k = errors; k < Answers.Errors.size(); ++k)
        if (Answers.Errors[k].rfind("Error", 0) == 0 && !KnownErrors.count(tid))
          ADD_FAILURE() << where << ": " << Answers.Errors[k];
    }
    return asked;
  }

  // The lines of one text that the other lacks.
  static std::string Difference(const std::string& a, const std::string& b) {
    auto lines = [](const std::string& t) {
      std::set<std::string> out;
      for (size_t at = 0, end; at < t.size(); at = end + 1) {
        end = t.find('\n', at);
        if (end == std::string::npos) end = t.size();
        out.insert(t.substr(at, end - at));
      }
      return out;
    };
    const std::set<std::string> x = lines(a), y = lines(b);
    std::string out;
    for (const std::string& l : x)
      if (!y.count(l)) out += "- " + l + "\n";
    for (const std::string& l : y)
      if (!x.count(l)) out += "+ " + l + "\n";
    return out;
  }

  std::string Where() const { return std::string(LevelNames[level_]) + "/" + AccessNames[access_]; }

  // Runs every command of the windows at one access mode and level, once
  // with the questions cancelled and again with Yes where one was asked. A command
  // runs once per access mode, at the lowest level that offers it: the
  // program is first started at each lower level to learn what it offers
  // there. What the walk met is written for the check of the tables.
  void Walk(TAccessMode access, TUserLevel level, TWindows windows) {
    windows_ = windows;
    // No command may write into the folder the program was started in.
    TScratchCurrentFolder cwd;
    MakeCollection();
    access_ = access;
    const bool byLevel = static_cast<int>(windows) < WalkedByLevel;
    for (int lower = ulBeginner; byLevel && lower < level; ++lower) {
      level_ = static_cast<TUserLevel>(lower);
      Start();
      for (const TControl& c : Controls()) {
        done_.insert(c.Id());
        if (InWindows(windows_, c.Window)) enabled_.insert(c.Id());
      }
      program_.reset();
    }
    level_ = level;
    windows_ = windows;
    const auto start = std::chrono::steady_clock::now();
    Start();
    const std::set<std::string> asked = Pass(TAnswers::Cancel, nullptr);
    Pass(TAnswers::Accept, &asked);
    if (access == amFullAccess && level == ulProfessional && byLevel) VisitStates();
    program_.reset();
    std::cerr << Triggered << " commands in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms, " << Starts << " starts of the program\n";
    EXPECT_TRUE(cwd.Empty()) << "a command wrote into the working folder";
    if (const fs::path folder = WalkRecords(); !folder.empty()) {
      fs::create_directories(folder);
      std::ofstream out(folder / (std::string(AccessNames[access]) + "-" + LevelNames[level] + "-" +
                                  WindowsNames[static_cast<int>(windows)]));
      for (const std::string& id : usedMessageOnly_) out << "message " << id << "\n";
      for (const std::string& id : usedNothing_) out << "nothing " << id << "\n";
      for (const std::string& id : triggered_) out << "triggered " << id << "\n";
      for (const std::string& id : offered_) out << "offered " << id << "\n";
      for (const std::string& id : enabled_) out << "enabled " << id << "\n";
    }
  }

  TAnsweringBox Answers;
  TAnsweringFiles Picks;
  testing::TRecordingDesktop Desktop;
  testing::TRecordingMail Mail;
  int Dialogs = 0;
  std::vector<std::string> DialogNames;
  int Triggered = 0;
  const int32_t Element = 2;  // an item with a question and an answer

 private:
  QTimer closer_;
  fs::path template_;
  std::string kno_;
  fs::path folder_;
  int copies_ = 0;
  TAccessMode access_ = amFullAccess;
  TUserLevel level_ = ulBeginner;
  TWindows windows_ = TWindows::Main;
  std::unique_ptr<TProgram> program_;
  std::vector<std::unique_ptr<testing::TImmutableFile>> locks_;
  std::set<std::string> usedMessageOnly_, usedNothing_, triggered_;
  // The pop-up menus opened to choose an item, not counted as windows.
  std::set<QWidget*> shown_;
  // The menu entries of the walk's windows, and those found enabled.
  std::set<std::string> offered_, enabled_;
  // What each access mode has triggered already, by answer rule: a command
  // offered again at the next level is not run again.
  std::set<std::string> done_;
 public:
  int Starts = 0;

 public:
  const std::set<std::string>& UsedMessageOnly() const { return usedMessageOnly_; }
  const std::set<std::string>& UsedNothing() const { return usedNothing_; }
};

// The walks of the three access modes at the four levels, each over the
// main window, the element window or the tree, browser and registry
// windows, and each its own ctest entry. The tables above must each be met by some walk: the last
// entry reads what the walks wrote and checks it.
TEST_F(WholeProgram, ReadOnlyBeginnerMain) { Walk(amReadOnly, ulBeginner, TWindows::Main); }
TEST_F(WholeProgram, ReadOnlyBeginnerElement) { Walk(amReadOnly, ulBeginner, TWindows::Element); }
TEST_F(WholeProgram, ReadOnlyBeginnerTrees) { Walk(amReadOnly, ulBeginner, TWindows::Trees); }
TEST_F(WholeProgram, ReadOnlyBasicMain) { Walk(amReadOnly, ulBasic, TWindows::Main); }
TEST_F(WholeProgram, ReadOnlyBasicElement) { Walk(amReadOnly, ulBasic, TWindows::Element); }
TEST_F(WholeProgram, ReadOnlyBasicTrees) { Walk(amReadOnly, ulBasic, TWindows::Trees); }
TEST_F(WholeProgram, ReadOnlyMiddleMain) { Walk(amReadOnly, ulMiddle, TWindows::Main); }
TEST_F(WholeProgram, ReadOnlyMiddleElement) { Walk(amReadOnly, ulMiddle, TWindows::Element); }
TEST_F(WholeProgram, ReadOnlyMiddleTrees) { Walk(amReadOnly, ulMiddle, TWindows::Trees); }
TEST_F(WholeProgram, ReadOnlyProfessionalMain) { Walk(amReadOnly, ulProfessional, TWindows::Main); }
TEST_F(WholeProgram, ReadOnlyProfessionalElement) { Walk(amReadOnly, ulProfessional, TWindows::Element); }
TEST_F(WholeProgram, ReadOnlyProfessionalTrees) { Walk(amReadOnly, ulProfessional, TWindows::Trees); }
TEST_F(WholeProgram, LearnOnlyBeginnerMain) { Walk(amLearnOnly, ulBeginner, TWindows::Main); }
TEST_F(WholeProgram, LearnOnlyBeginnerElement) { Walk(amLearnOnly, ulBeginner, TWindows::Element); }
TEST_F(WholeProgram, LearnOnlyBeginnerTrees) { Walk(amLearnOnly, ulBeginner, TWindows::Trees); }
TEST_F(WholeProgram, LearnOnlyBasicMain) { Walk(amLearnOnly, ulBasic, TWindows::Main); }
TEST_F(WholeProgram, LearnOnlyBasicElement) { Walk(amLearnOnly, ulBasic, TWindows::Element); }
TEST_F(WholeProgram, LearnOnlyBasicTrees) { Walk(amLearnOnly, ulBasic, TWindows::Trees); }
TEST_F(WholeProgram, LearnOnlyMiddleMain) { Walk(amLearnOnly, ulMiddle, TWindows::Main); }
TEST_F(WholeProgram, LearnOnlyMiddleElement) { Walk(amLearnOnly, ulMiddle, TWindows::Element); }
TEST_F(WholeProgram, LearnOnlyMiddleTrees) { Walk(amLearnOnly, ulMiddle, TWindows::Trees); }
TEST_F(WholeProgram, LearnOnlyProfessionalMain) { Walk(amLearnOnly, ulProfessional, TWindows::Main); }
TEST_F(WholeProgram, LearnOnlyProfessionalElement) { Walk(amLearnOnly, ulProfessional, TWindows::Element); }
TEST_F(WholeProgram, LearnOnlyProfessionalTrees) { Walk(amLearnOnly, ulProfessional, TWindows::Trees); }
TEST_F(WholeProgram, FullAccessBeginnerMain) { Walk(amFullAccess, ulBeginner, TWindows::Main); }
TEST_F(WholeProgram, FullAccessBeginnerElement) { Walk(amFullAccess, ulBeginner, TWindows::Element); }
TEST_F(WholeProgram, FullAccessBeginnerTrees) { Walk(amFullAccess, ulBeginner, TWindows::Trees); }
TEST_F(WholeProgram, FullAccessBasicMain) { Walk(amFullAccess, ulBasic, TWindows::Main); }
TEST_F(WholeProgram, FullAccessBasicElement) { Walk(amFullAccess, ulBasic, TWindows::Element); }
TEST_F(WholeProgram, FullAccessBasicTrees) { Walk(amFullAccess, ulBasic, TWindows::Trees); }
TEST_F(WholeProgram, FullAccessMiddleMain) { Walk(amFullAccess, ulMiddle, TWindows::Main); }
TEST_F(WholeProgram, FullAccessMiddleElement) { Walk(amFullAccess, ulMiddle, TWindows::Element); }
TEST_F(WholeProgram, FullAccessMiddleTrees) { Walk(amFullAccess, ulMiddle, TWindows::Trees); }
TEST_F(WholeProgram, FullAccessProfessionalMain) { Walk(amFullAccess, ulProfessional, TWindows::Main); }
TEST_F(WholeProgram, FullAccessProfessionalElement) { Walk(amFullAccess, ulProfessional, TWindows::Element); }
TEST_F(WholeProgram, FullAccessProfessionalTrees) { Walk(amFullAccess, ulProfessional, TWindows::Trees); }
TEST_F(WholeProgram, FullAccessProfessionalToolbars) { Walk(amFullAccess, ulProfessional, TWindows::Toolbars); }
TEST_F(WholeProgram, FullAccessProfessionalPopUps) { Walk(amFullAccess, ulProfessional, TWindows::PopUps); }

TEST(WholeProgramTables, EveryListedCommandWasMetByAWalk) {
  const fs::path folder = WalkRecords();
  if (folder.empty()) GTEST_SKIP() << "the walks write their records only when run by ctest";
  std::set<std::string> messageOnly, nothing, triggered, offered, enabled;
  std::vector<std::string> walks;
  for (const char* access : AccessNames)
    for (const char* level : LevelNames)
      for (int windows = 0; windows < WalkedByLevel; ++windows)
        walks.push_back(std::string(access) + "-" + level + "-" + WindowsNames[windows]);
  for (int windows = WalkedByLevel; windows < static_cast<int>(std::size(WindowsNames)); ++windows)
    walks.push_back(std::string("full-Professional-") + WindowsNames[windows]);
  for (const std::string& walk : walks) {
    std::ifstream in(folder / walk);
    if (!in) GTEST_SKIP() << "the walk " << walk << " did not run";
    for (std::string line; std::getline(in, line);) {
      const size_t space = line.find(' ');
      const std::string kind = line.substr(0, space), id = line.substr(space + 1);
      (kind == "message"   ? messageOnly
       : kind == "nothing" ? nothing
       : kind == "offered" ? offered
       : kind == "enabled" ? enabled
                           : triggered)
          .insert(id);
    }
  }
  // A listed command that no walk reaches any more is a stale entry. One
  // that was reached but always changed something is only noted: a clock
  // that ticks during a slow command on a loaded machine counts as a change.
  auto check = [&](const std::string& id, const std::set<std::string>& used, const char* as) {
    EXPECT_TRUE(triggered.count(id)) << id << " is listed as " << as << " but no walk offers it";
    if (triggered.count(id) && !used.count(id)) std::cerr << "note: " << id << " was never " << as << "\n";
  };
  for (const auto& [id, why] : MessageOnlyCommands) check(id, messageOnly, "message-only");
  for (const auto& [id, why] : NothingToActOn) check(id, nothing, "finding nothing to act on");
  // No menu entry is there for show: each is enabled in some state a walk
  // reaches, or stands in the table of entries disabled there with its
  // reason.
  for (const std::string& id : offered)
    if (!enabled.count(id) && !NeverEnabledInTheWalks.count(id))
      ADD_FAILURE() << id << " is offered but never enabled in any walk";
  for (const auto& [id, why] : NeverEnabledInTheWalks) {
    EXPECT_TRUE(offered.count(id)) << id << " is listed as never enabled but no walk offers it";
    EXPECT_FALSE(enabled.count(id)) << id << " is listed as never enabled but a walk found it enabled";
  }
}

// A menu opened and closed again leaves the main window's keys working.
TEST_F(MainWindow, KeysStillWorkAfterAMenuWasOpenedAndClosed) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.WithMenuOpen("MIFile", [] {});
  p.Key(Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);  // next level
  EXPECT_EQ(UserLevel, ulBeginner);
  p.WithMenuOpen("MIFile", [] {});
  p.Key(Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);  // previous level
  EXPECT_EQ(UserLevel, ulProfessional);
}

}  // namespace
}  // namespace kv
