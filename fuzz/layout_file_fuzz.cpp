// Reads a damaged layout.ini as the main window does: the count and the
// names, every entry of every layout (clamped and written back), then a
// layout saved and one deleted. A value read back stays within the screen.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"
#include "shell/window_layouts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    // The Classic entry is narrower than 230 and far below the 1024 screen lines, so this seed
    // reaches the clamping from the start.
    WriteSeed("two", "[Layouts]\r\nNumber=2\r\nLayout1=Last used\r\nLayout2=Classic\r\n[Last used]\r\n"
                     "Dock=[0,0,1280,120,0]\r\nElement=[300,100,700,500,0]\r\nContents=[10,10,300,200,1]\r\n"
                     "Statistics=[0,120,350,800,0]\r\nParameters=[350,700,900,300,0]\r\nPathlist=[25,80,200,150,1]\r\n"
                     "Active toolbar=Read\r\nRead=[900,0,400,40,0]\r\nTools=[0,0,0,0,1]\r\nLeechManager=[5,5,0,0,0]\r\n"
                     "Background=1\r\nToolbar=1\r\nStatusbar=0\r\n[Classic]\r\nElement=[-5,99999,10,10,1]\r\n");
    // Number promises 25 layouts while three are named, and the one toolbar entry has two values
    // instead of five.
    WriteSeed("many", "[Layouts]\r\nNumber=25\r\nLayout1=A\r\nLayout19=B\r\nLayout20=C\r\n[B]\r\nRead=[1,2]\r\n");
  }
  return 0;
}

namespace {

// Traps instead of throwing, so the catch around the reading cannot swallow a broken rule.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  using namespace kv::fuzz;
  const auto file = ResetWorkFolder() / "layout.ini";
  WriteBytes(file, data, size);
  const TScreenSize screen{1280, 1024};
  try {
    TIniFile ini(file.string());
    TLayoutFile layouts(ini);
    Check(layouts.Count() >= 0 && layouts.Count() <= MaxLayouts);
    for (const auto& [n, name] : layouts.List()) {
      // Find has to give some valid number, not n itself, which leaves room for two entries of the
      // same name.
      Check(n >= 1 && n <= MaxLayouts && layouts.Find(name) >= 1);
      for (int w = 0; w < LayoutWindowCount; ++w) {
        const auto p = layouts.ReadWindow(name, static_cast<TLayoutWindow>(w), screen);
        if (!p) continue;
        // On this screen Left may reach 1230 and Top 974, which keeps 50 pixels between a window's
        // corner and the right and bottom edges.
        Check(p->Width >= 230 && p->Width <= screen.Width && p->Left >= 0 && p->Left <= screen.Width - 50);
        Check(p->Top >= 0 && p->Top <= screen.Height - 50 && p->State >= 0 && p->State <= 2);
      }
      for (int t = 0; t < ToolbarCount; ++t) {
        const auto p = layouts.ReadToolbar(name, static_cast<TToolbarKind>(t), screen);
        // Docked toolbars are exempt from the position checks.
        if (p && !p->Docked) Check(p->Width >= 32 && p->X >= 0 && p->Y <= screen.Height - 50);
      }
      const auto [left, top] = layouts.ReadLeechPosition(name, screen);
      Check(left >= 0 && top >= 0);
      // The results are dropped: these two calls only have to get through damaged values.
      layouts.ReadSwitches(name);
      layouts.ReadActiveToolbar(name);
    }
    int def = 1;
    layouts.Save(LastUsedLayout, TLayoutShot{}, false, true, false, screen, def);
    Check(layouts.Count() <= MaxLayouts);
    // The names are listed again because Save may have changed them, and front() needs a list that
    // is not empty.
    const auto names = layouts.List();
    if (!names.empty()) {
      layouts.Delete(names.front().second, def);
      // After the deletion def may be 0 but must not lie beyond MaxLayouts.
      Check(def >= 0 && def <= MaxLayouts);
    }
  } catch (const std::exception&) {
    // A failure reported through the error path ends the reading.
  }
  return 0;
}
