#include "shell/window_layouts.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

const TScreenSize Screen{1280, 1024};

// A layout file in a folder of the test's own, read again from disk for
// each look.
struct LayoutFileFixture {
  TTempFolder Folder;
  testing::TScriptedMessageBox Box;
  std::string File() const { return (Folder.Path() / "layout.ini").string(); }
  void Write(const std::string& text) const { TTempFolder::Write(Folder.Path() / "layout.ini", text); }
  std::string Read(const std::string& section, const std::string& key) const {
    return TIniFile(File()).ReadString(section, key, "<none>");
  }
};

TLayoutShot NormalShot() {
  TLayoutShot shot;
  for (int w = 0; w < LayoutWindowCount; ++w) shot.Windows[w] = {false, wsNormal, 10 * w, 20 * w, 300 + w, 200 + w};
  shot.ActiveToolbar = "Read";
  shot.Toolbars[static_cast<int>(TToolbarKind::Format)] = {true, 400, 5, 320, 40};
  return shot;
}

TEST(WindowLayouts, SavingWritesEveryEntryInTheListFormAndNumbersTheName) {
  LayoutFileFixture f;
  TIniFile ini(f.File());
  TLayoutFile file(ini);
  int def = 0;
  TLayoutShot shot = NormalShot();
  shot.Windows[static_cast<int>(TLayoutWindow::Statistics)] = {true, wsNormal, 1, 2, 3, 4};  // hidden
  shot.Windows[static_cast<int>(TLayoutWindow::Contents)] = {false, wsMaximized, 1, 2, 3, 4};
  shot.Background = true;
  shot.StatusBar = false;
  ASSERT_TRUE(file.Save("Reading", shot, false, true, false, Screen, def));
  // The first layout ever becomes the default, though saved as custom.
  EXPECT_EQ(def, 1);
  EXPECT_EQ(file.Count(), 1);
  EXPECT_EQ(f.Read("Layouts", "Number"), "1");
  EXPECT_EQ(f.Read("Layouts", "Layout1"), "Reading");
  EXPECT_EQ(f.Read("Reading", "Element"), "[10,20,301,201,0]");
  // Not normal: the default rectangle (70 % x 80 % centred) with the state.
  EXPECT_EQ(f.Read("Reading", "Statistics"), "[192,102,896,819,1]");
  EXPECT_EQ(f.Read("Reading", "Contents"), "[192,102,896,819,2]");
  EXPECT_EQ(f.Read("Reading", "Format"), "[400,5,320,40,0]");
  EXPECT_EQ(f.Read("Reading", "Tools"), "[0,0,0,0,1]");
  EXPECT_EQ(f.Read("Reading", "Active toolbar"), "Read");
  EXPECT_EQ(f.Read("Reading", "LeechManager"), "[0,0,0,0,0]");
  EXPECT_EQ(f.Read("Reading", "Background"), "1");
  EXPECT_EQ(f.Read("Reading", "Toolbar"), "1");
  EXPECT_EQ(f.Read("Reading", "Statusbar"), "0");

  // Saved again: same number; a docked toolbar keeps its floating place;
  // a second name takes the next number.
  shot.Toolbars[static_cast<int>(TToolbarKind::Format)].Floating = false;
  ASSERT_TRUE(file.Save("reading", shot, false, true, false, Screen, def));
  EXPECT_EQ(f.Read("Reading", "Format"), "[400,5,320,40,1]");
  ASSERT_TRUE(file.Save("Writing", shot, true, true, false, Screen, def));
  EXPECT_EQ(def, 2);
  EXPECT_EQ(file.Find("WRITING"), 2);
  EXPECT_EQ(file.Find("Other"), 0);
  // Where the window system places the windows, sizes and states are saved
  // and the stored positions stay.
  shot.Positions = false;
  shot.Windows[static_cast<int>(TLayoutWindow::Element)] = {false, wsNormal, 999, 999, 640, 480};
  shot.Toolbars[static_cast<int>(TToolbarKind::Format)] = {true, 999, 999, 300, 30};
  ASSERT_TRUE(file.Save("Reading", shot, false, true, false, Screen, def));
  EXPECT_EQ(f.Read("Reading", "Element"), "[10,20,640,480,0]");
  EXPECT_EQ(f.Read("Reading", "Format"), "[400,5,300,30,0]");
  // Basic users register the name only.
  ASSERT_TRUE(file.Save("Basic", shot, false, false, false, Screen, def));
  EXPECT_EQ(f.Read("Layouts", "Layout3"), "Basic");
  EXPECT_FALSE(TIniFile(f.File()).SectionExists("Basic"));
  EXPECT_TRUE(f.Box.Errors().empty());
}

TEST(WindowLayouts, With19LayoutsEachIsStillSavedAndOnlyANewNameIsRefused) {
  LayoutFileFixture f;
  std::string text = "[Layouts]\r\nNumber=19\r\nLayout1=Last used\r\n";
  for (int n = 2; n <= 19; ++n) text += "Layout" + std::to_string(n) + "=L" + std::to_string(n) + "\r\n";
  f.Write(text);
  TIniFile ini(f.File());
  TLayoutFile file(ini);
  int def = 4;
  // The automatic "Last used" and a layout the user keeps are written again.
  EXPECT_TRUE(file.Save("Last used", NormalShot(), false, true, false, Screen, def));
  EXPECT_TRUE(file.Save("l3", NormalShot(), true, true, false, Screen, def));
  EXPECT_EQ(def, 3);
  EXPECT_EQ(f.Read("Last used", "Active toolbar"), "Read");
  EXPECT_EQ(f.Read("L3", "Element"), "[10,20,301,201,0]");
  EXPECT_TRUE(f.Box.Texts().empty());
  // A twentieth is refused with a message that says what to do, and leaves
  // the file as it was.
  const std::string before = TTempFolder::Read(f.Folder.Path() / "layout.ini");
  EXPECT_FALSE(file.Save("Twentieth", NormalShot(), true, true, false, Screen, def));
  EXPECT_EQ(def, 3);
  EXPECT_EQ(TTempFolder::Read(f.Folder.Path() / "layout.ini"), before);
  ASSERT_EQ(f.Box.Informations().size(), 1u);
  EXPECT_EQ(f.Box.Informations()[0],
            "Cannot save the layout \"Twentieth\": 19 layouts are stored already\r\n"
            "Delete one with Window > Layout > Layout Manager, then save again");
  EXPECT_EQ(file.Count(), 19);

  // Read-only access writes nothing; the list's own section is no name.
  LayoutFileFixture g;
  TIniFile other(g.File());
  TLayoutFile empty(other);
  EXPECT_FALSE(empty.Save("Last used", NormalShot(), false, true, true, Screen, def));
  EXPECT_FALSE(empty.Save("layouts", NormalShot(), false, true, false, Screen, def));
  EXPECT_EQ(g.Box.Errors().size(), 1u);
  EXPECT_EQ(g.Read("Layouts", "Number"), "<none>");
}

TEST(WindowLayouts, TooManyLayoutsAreReportedAndCountAs19) {
  LayoutFileFixture f;
  f.Write("[Layouts]\nNumber=25\nLayout1=A\n");
  TIniFile ini(f.File());
  TLayoutFile file(ini);
  EXPECT_EQ(file.Count(), 19);
  ASSERT_EQ(f.Box.Errors().size(), 1u);
  EXPECT_EQ(f.Box.Errors()[0], "Too many layouts: 25");
  int def = 0;
  EXPECT_TRUE(file.Save("A", NormalShot(), false, true, false, Screen, def)) << "a stored layout is saved again";
  EXPECT_FALSE(file.Save("B", NormalShot(), false, true, false, Screen, def));
}

TEST(WindowLayouts, EntriesOutOfRangeAreClampedAndWrittenBack) {
  struct Case {
    TLayoutWindow window;
    const char* stored;
    const char* read;  // also what the file holds afterwards
  };
  const Case cases[] = {
      {TLayoutWindow::Element, "[10,20,400,300,0]", "[10,20,400,300,0]"},
      {TLayoutWindow::Element, "[10,20,400,300,1]", "[10,20,400,300,0]"},  // minimized element comes back
      {TLayoutWindow::Statistics, "[10,20,400,300,1]", "[10,20,400,300,1]"},
      {TLayoutWindow::Contents, "[-5,5000,100,9000,2]", "[0,974,230,1024,2]"},
      {TLayoutWindow::Contents, "[5000,0,2000,10,0]", "[1230,0,1280,150,0]"},
      {TLayoutWindow::Dock, "[0,0,1280,60,0]", "[0,0,1280,100,0]"},
      {TLayoutWindow::Dock, "[0,0,1280,400,0]", "[0,0,1280,170,0]"},
      {TLayoutWindow::Pathlist, "[1,2,300,200,7]", "[1,2,300,200,0]"},
  };
  for (const Case& c : cases) {
    LayoutFileFixture f;
    const char* key = LayoutWindowKey(c.window);
    f.Write(std::string("[L]\n") + key + "=" + c.stored + "\n");
    TIniFile ini(f.File());
    TLayoutFile file(ini);
    const std::optional<TWindowPlacement> p = file.ReadWindow("L", c.window, Screen);
    ASSERT_TRUE(p) << c.stored;
    EXPECT_EQ(LayoutEntryText(p->Left, p->Top, p->Width, p->Height, p->State), c.read) << c.stored;
    EXPECT_EQ(f.Read("L", key), c.read) << c.stored;
  }
  LayoutFileFixture f;
  f.Write("[L]\nElement=[1,2]\nRead=[5000,-3,10,20000,0]\nTools=[5000,0,1,1,1]\n");
  TIniFile ini(f.File());
  TLayoutFile file(ini);
  EXPECT_FALSE(file.ReadWindow("L", TLayoutWindow::Element, Screen));  // too few values
  EXPECT_FALSE(file.ReadWindow("L", TLayoutWindow::Dock, Screen));
  const std::optional<TToolbarPlace> read = file.ReadToolbar("L", TToolbarKind::Read, Screen);
  ASSERT_TRUE(read);
  EXPECT_EQ(LayoutEntryText(read->X, read->Y, read->Width, read->Height, read->Docked), "[1230,0,32,1024,0]");
  EXPECT_EQ(f.Read("L", "Read"), "[1230,0,32,1024,0]");
  // A docked toolbar keeps its stored floating place untouched.
  ASSERT_TRUE(file.ReadToolbar("L", TToolbarKind::Tools, Screen)->Docked);
  EXPECT_EQ(f.Read("L", "Tools"), "[5000,0,1,1,1]");
  EXPECT_FALSE(file.ReadToolbar("L", TToolbarKind::Time, Screen));
  // The leech dialog's place: written when missing, clamped.
  EXPECT_EQ(file.ReadLeechPosition("L", Screen), std::make_pair(0, 0));
  EXPECT_EQ(f.Read("L", "LeechManager"), "[0,0,0,0,0]");
  ini.WriteString("L", "LeechManager", "[2000,30,0,0,0]");
  EXPECT_EQ(file.ReadLeechPosition("L", Screen), std::make_pair(1230, 30));
  EXPECT_EQ(f.Read("L", "LeechManager"), "[1230,30,0,0,0]");
  // The switches and the active page default to on and "Tools".
  const TLayoutSwitches on = file.ReadSwitches("L");
  EXPECT_TRUE(on.Background && on.Dock && on.StatusBar);
  EXPECT_EQ(file.ReadActiveToolbar("L"), "Tools");
  EXPECT_TRUE(file.HasLayout("L"));  // it has an "Element" entry, though unreadable
  EXPECT_FALSE(file.HasLayout("M"));
}

TEST(WindowLayouts, DeletingRenumbersAndTheDefaultFollows) {
  struct Case {
    const char* deleted;
    int defaultBefore;
    int defaultAfter;
    const char* order;  // the names 1..count afterwards
  };
  const Case cases[] = {
      // The default deleted: the layout numbered with the new count (the
      // old fourth, now third) becomes it.
      {"B", 2, 3, "ACDE"},
      {"A", 2, 1, "BCDE"},
      {"E", 2, 2, "ABCD"},
      {"C", 5, 4, "ABDE"},
      {"B", 0, 0, "ACDE"},
  };
  for (const Case& c : cases) {
    LayoutFileFixture f;
    f.Write("[Layouts]\nNumber=5\nLayout1=A\nLayout2=B\nLayout3=C\nLayout4=D\nLayout5=E\n[B]\nElement=[1,1,300,300,0]\n");
    TIniFile ini(f.File());
    TLayoutFile file(ini);
    int def = c.defaultBefore;
    ASSERT_TRUE(file.Delete(c.deleted, def)) << c.deleted;
    EXPECT_EQ(def, c.defaultAfter) << c.deleted << c.defaultBefore;
    std::string order;
    for (const auto& [n, name] : file.List()) order += name;
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(file.Count(), 4);
    EXPECT_EQ(f.Read("Layouts", "Number"), "4");
    EXPECT_EQ(f.Read("Layouts", "Layout5"), "<none>");
    EXPECT_FALSE(TIniFile(f.File()).SectionExists("B") && std::string(c.deleted) == "B");
  }
  LayoutFileFixture f;
  f.Write("[Layouts]\nNumber=1\nLayout1=A\n");
  TIniFile ini(f.File());
  TLayoutFile file(ini);
  int def = 1;
  EXPECT_FALSE(file.Delete("Z", def));
  EXPECT_EQ(f.Box.Errors(), std::vector<std::string>{"Cannot find layout: Z"});
  EXPECT_EQ(def, 1);
}

TEST(WindowLayouts, TheHistoryKeepsEachNameOnceWithTheCurrentOnTop) {
  TLayoutHistory h;
  EXPECT_EQ(h.Peek(), "");
  for (const char* name : {"A", "B", "A", "C"}) h.Push(name);
  EXPECT_EQ(h.Pop(), "C");
  EXPECT_EQ(h.Pop(), "A");
  EXPECT_EQ(h.Pop(), "B");
  EXPECT_EQ(h.Pop(), "");
}

TEST(WindowLayouts, BuiltInArrangementsForAScreen) {
  const TStandardPlaces s = StandardPlaces({1920, 1080}, 22, 90, 200, 150);
  EXPECT_EQ(s.Element, (TLayoutRect{560, 270, 800, 540}));
  EXPECT_EQ(s.Contents, (TLayoutRect{10, 10, 300, 200}));
  EXPECT_EQ(s.Pathlist, (TLayoutRect{25, 248, 200, 150}));
  EXPECT_EQ(s.Dock, (TLayoutRect{0, 0, 1920, 90}));
  EXPECT_EQ(StandardPlaces({1024, 768}, 22, 90, 1, 1).Element, (TLayoutRect{256, 192, 512, 384}));

  // 1280 x 1024, dock 100 and status bar 25 visible: H = 899, S = 350
  // (0.33 W = 422 limited), P = 315.
  const TClassicPlaces c = ClassicPlaces({1280, 1024}, 100, 25);
  EXPECT_EQ(c.Statistics, (TLayoutRect{0, 100, 350, 899}));
  EXPECT_EQ(c.Parameters, (TLayoutRect{350, 684, 930, 315}));
  EXPECT_EQ(c.Element, (TLayoutRect{350, 100, 930, 584}));
  // A small screen without dock: S at least 190, H at least screen - 200.
  const TClassicPlaces small = ClassicPlaces({500, 400}, 0, 0);
  EXPECT_EQ(small.Statistics, (TLayoutRect{0, 0, 190, 400}));
  EXPECT_EQ(small.Parameters, (TLayoutRect{190, 250, 310, 150}));
  // A tall dock counts at most 160 for the top, but H stays at least screen - 200.
  EXPECT_EQ(ClassicPlaces({1280, 1024}, 300, 0).Statistics, (TLayoutRect{0, 160, 350, 824}));

  // Warrior: B = round(0.26 x 930) = 242, D = 315, E = 684.
  const TWarriorPlaces w = WarriorPlaces({1280, 1024}, 100, 25);
  EXPECT_EQ(w.Statistics, (TLayoutRect{0, 100, 350, 899}));
  EXPECT_EQ(w.Pathlist, (TLayoutRect{350, 684, 242, 315}));
  EXPECT_EQ(w.Parameters, (TLayoutRect{592, 684, 688, 315}));
  EXPECT_EQ(w.Element, (TLayoutRect{350, 100, 930, 584}));
  EXPECT_EQ(WarriorPlaces({400, 400}, 0, 0).Pathlist.Width, 100);
  // The toolbars move right to end 5 pixels before the edge when they fit.
  EXPECT_EQ(WarriorToolbarLefts(1280, 600, {300, 400, 900}), (std::array<int, 3>{975, 975, 975}));
  EXPECT_EQ(WarriorToolbarLefts(1280, 600, {700, 200, 100}), (std::array<int, 3>{600, 1075, 1175}));
}

TEST(WindowLayouts, ToolbarNamesAreTheCaptionsInAnyCase) {
  EXPECT_EQ(ToolbarByName("compose"), TToolbarKind::Compose);
  EXPECT_EQ(ToolbarByName("Read"), TToolbarKind::Read);
  EXPECT_FALSE(ToolbarByName("Reading"));
  EXPECT_FALSE(ToolbarByName(""));
}

}  // namespace
}  // namespace kv
