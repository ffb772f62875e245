// Reads a damaged settings file of the program (kelvandor.ini, or the older
// kv8.ini carried over when it is alone) as the program does at its start:
// every setting with its range, the font, the recent collections and their
// menu entries; writes the settings back, and reads and writes them once
// more: the second writing must leave the file as the first left it. Then
// a collection is put first in the list, others taken out, and the list
// must hold it first and never more than its eleven entries.
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/font_record.h"
#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"
#include "shell/program_settings.h"

namespace {

namespace fs = std::filesystem;

const kv::TProgramSettings& Defaults() {
  static const kv::TProgramSettings defaults = kv::DefaultProgramSettings(1280, 1024, kv::TFont{});
  return defaults;
}

// The file the program leaves: its settings and a list of recent collections.
fs::path WriteSample(const fs::path& folder) {
  kv::TProgramIni program(folder.string(), Defaults());
  program.Settings.InterfaceLanguage = "GERMAN";
  program.Settings.ReportPath = "/home/someone/reports";
  program.Write();
  for (const char* path : {"/home/someone/Biology.Kno", "/media/usb/Languages", "/home/someone/Old/history.kno"})
    kv::AddToPickList(program.Ini(), false, path);
  return folder / kv::ProgramIniName;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  using namespace std::string_literals;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSettingsSeeds(WriteSample, "Statistics", "Report Path");
    WriteSeed("counts", "[Windows]\r\nChoiceX=2147483647\r\nChoiceY=4294967295\r\n[Help]\r\nMode=-2147483648\r\n"
                        "[Learning]\r\nMidnight shift=1\r\nDate offset=0\r\n[Alarm]\r\nTime=nan\r\n[Contents]\r\n"
                        "DragDrop=99999999999999999999\r\nType=-1\r\n[Application]\r\nFont Size=2147483647\r\n");
    WriteSeed("long-name", "[Systems]\r\nSystem1=/home/" + std::string(65536, 'x') + "\r\n[Language]\r\nLocalization=" +
                               std::string(65536, 'y') + "\r\n");
    WriteSeed("nul-and-invalid-utf8", "[Systems]\r\nSystem1=/a\0b\r\nSystem2=/\xC3\x28\xFF\r\n"s +
                                          "[Reading]\r\nRTF filter=\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8\r\nLast=a\rb\r\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  for (const char* name : {kv::ProgramIniName, kv::OldProgramIniName}) {
    const fs::path work = ResetWorkFolder();
    const fs::path file = work / kv::ProgramIniName;
    WriteBytes(work / name, data, size);
    std::string first;
    {
      kv::TProgramIni program(work.string(), Defaults());
      const kv::TPickList list = kv::ReadPickList(program.Ini());
      for (int n = 1; n <= kv::PickListSize; ++n) {
        kv::PickListItem(n, list[n - 1], false);
        kv::PickListItem(n, list[n - 1], true);
      }
      program.Write();
    }
    first = ReadBytes(file);
    {
      kv::TProgramIni again(work.string(), Defaults());
      again.Write();
    }
    if (ReadBytes(file) != first) __builtin_trap();  // the settings changed by being read and written
    {
      kv::TProgramIni program(work.string(), Defaults());
      kv::AddToPickList(program.Ini(), program.ReadOnly(), "/home/someone/Biology.Kno");
      if (kv::GetLastCollectionName(program.Ini()) != "/home/someone/Biology") __builtin_trap();
      kv::RemoveFromPickList(program.Ini(), program.ReadOnly(),
                             [](const std::string& entry) { return entry.find('x') != std::string::npos; });
      kv::RemoveFirstFromPickList(program.Ini(), program.ReadOnly());
      if (program.Ini().ValueExists("Systems", "System12")) __builtin_trap();
    }
  }
  return 0;
}
