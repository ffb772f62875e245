// The older-version import.
#include "exchange/older_import.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/item_texts.h"
#include "collection/registry_services.h"
#include "foundation/codecs.h"
#include "foundation/conversions.h"
#include "foundation/font_record.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/private_temp.h"
#include "scheduling/optimization_record.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

TFontRecord FontRecordOf(const TOlderFont& f) {
  TFontRecord r;
  InitFontRecord(r);
  WriteShortString(r.Name, f.Face);
  r.Size = static_cast<int16_t>(f.Size);
  r.Color = f.Color;
  r.Style = static_cast<uint8_t>((f.Bold ? fsBold : 0) | (f.Italic ? fsItalic : 0) |
                                 (f.Underline ? fsUnderline : 0) | (f.StrikeOut ? fsStrikeOut : 0));
  return r;
}

// The first component of the type in the element's own components; 0 none.
int FindComponent(TComponentData& data, uint8_t type) {
  for (int i = 1; i <= data.ComponentNo; ++i)
    if (data.GetComponentType(i) == type) return i;
  return 0;
}

}  // namespace

std::string OlderConverterCommand() {
  TIniFile* settings = ShellSeam->ProgramSettings();
  return settings ? settings->ReadString("Import", "OlderConverter", "") : std::string();
}

TOlderImport::TOlderImport(TDatabase& db, TOlderImportKind kind, TOlderImportOptions options)
    : db_(db), kind_(kind), options_(options) {}

bool TOlderImport::Run(const std::string& source) {
  try {
    db_.CheckWriteAccess(TWriteKind::Content);
    // The run's own folder, away from the collection's files.
    QTemporaryDir work(QString::fromStdString((PrivateTempFolder() / "older-XXXXXX").string()));
    if (!work.isValid()) throw std::runtime_error("Cannot make a folder for the import");
    const fs::path folder = work.path().toStdString();
    fs::path shortName = fs::path(source).filename();
    if (kind_ == TOlderImportKind::Converted) shortName.replace_extension(".TXT");
    const fs::path text = folder / shortName;
    if (kind_ == TOlderImportKind::Converted) {
      const std::string converter = OlderConverterCommand();
      if (converter.empty()) {
        ShowInformation("No converter for Kelvandor 6 or 7 collections is configured");
        return false;
      }
      RunProgramAndWait(converter, {source, text.string()}, static_cast<int>(OlderConverterTimeout.count()));
    } else {
      fs::copy_file(source, text);
    }
    if (!Exists(text)) {
      ShowInformation("Import from Kelvandor 7 failed. Please note that kv7imprt.exe can only run in older Windows");
      ShowError("Warning! There were problems at import\r\nFile not found: " + text.string() +
                "\r\nPress OK to continue");
      return false;
    }
    auto beside = [&](const char* extension) { return fs::path(text).replace_extension(extension).string(); };
    if (options_.Fonts) ApplyFonts(beside(".fnt"));
    const bool read = ImportText(text.string(), fs::path(source).parent_path().string());
    if (kind_ == TOlderImportKind::Converted) ApplyForgettingCurve(beside(".crv"));
    return read;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot proceed with Import", e);
    return false;
  }
}

bool TOlderImport::ImportText(const std::string& text, const std::string& sourceFolder) {
  try {
    sourceFolder_ = sourceFolder;
    if (!Exists(text)) {
      ShowError("File not found: " + text);
      return false;
    }
    if (db_.DataRecord.MemorizedItems == 0) {
      std::ifstream dat(fs::path(text).replace_extension(".DAT"));
      if (!dat) dat.open(fs::path(text).replace_extension(".dat"));
      if (dat) db_.DataRecord.FirstDay = ReadOlderFirstDay(dat, db_.DataRecord.FirstDay);
    }
    std::ifstream probe(text, std::ios::binary);
    int32_t reported = TOlderItemReader(probe).Reported();
    probe.close();
    const bool counted = reported >= 0;
    if (!counted) reported = ScanItemCount(text);
    std::ifstream in(text, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read from the import text file\r\n   " + text);
    TOlderItemReader reader(in);
    TProgressBox box;
    box.Start("Importing " + text, reported);
    bool toldMore = false;
    TOlderItem item;
    while (reader.Next(item)) {
      if (imported_ >= MaxItems) {
        ShowInformation("Only 64000 items can be imported from a Q&A text file at one go");
        break;
      }
      ++imported_;
      if (imported_ > reported && !toldMore) {
        // Once: every further item would repeat it.
        toldMore = true;
        ShowInformation("Import Q&A text file contains more items than reported\r\n   Imported=" +
                        std::to_string(imported_) + "\r\n   Reported=" + std::to_string(reported));
      }
      box.ShowDone(imported_);
      if (box.Break()) break;
      try {
        AddOlderItem(item);
      } catch (const std::exception& e) {
        ShowExceptionError("Cannot convert text item", e);
      }
    }
    box.Finish();
    db_.WriteKnoFile(true);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import items from " + text, e);
    return false;
  }
}

void TOlderImport::AddOlderItem(const TOlderItem& item) {
  TCategoryRecord place = CurrentCategoryRecord;
  place.Root = place.Hook;
  TItemTexts texts;
  const std::string question = item.Question.Text();
  SetItemTexts(texts, question, item.Answer.Text());
  const int32_t element = db_.AddQAItem(place, texts);
  if (element <= 0) return;
  const TOlderLearning learning = ParseOlderLearning(item.Learning);
  TItemInfo info = db_.GetItemInfo(element);
  info.ForgettingIndex = 10;
  if (learning.Present && learning.Repetitions > 0) {
    info.Status = esMemorized;
    info.Repetitions = static_cast<uint8_t>(std::min(learning.Repetitions, 255));
    info.Lapses = static_cast<uint8_t>(std::min(learning.Lapses, 255));
    info.Interval = static_cast<uint16_t>(std::clamp(learning.Interval, 1, 65535));
    info.AFactor = learning.AFactor;
    info.UFactor = learning.UFactor;
    int32_t last = 0;
    if (!learning.LastDate.empty()) {
      last = db_.WordDate(DMYToDate(learning.LastDate));
      if (last == 0) last = -1;
    }
    info.LastRepetition = static_cast<int16_t>(std::clamp(last, -32768, 32767));
    if (learning.Repetitions > 1) info.FirstGrade = OlderFirstGrade(learning.AFactor / 1000.0);
  }
  // A pending item keeps its place in the queue; a learned one is scheduled.
  if (info.Status == esMemorized) db_.IntegrateElement(element, info);
  else db_.SetItemInfo(element, info);
  if (options_.Sounds && !item.Sound.empty()) AttachMedia(element, item.Sound, item.Answer.Text(), false);
  if (options_.Images && !item.Image.empty()) AttachMedia(element, item.Image, question, true);
}

bool TOlderImport::AcceptMediaFolder(const std::string& folder) {
  std::string& kept = db_.Settings.LastFolders[lfKV7AV];
  if (!kept.empty()) return true;
  if (mediaFolderAnswer_ < 0) {
    mediaFolderAnswer_ = AskYesNo("The imported text names the folder of its sound and image files:\r\n" + folder +
                                  "\r\nShall the collection take its older media files from there?") == mrYes;
    if (mediaFolderAnswer_ == 1) kept = folder;
  }
  return mediaFolderAnswer_ == 1;
}

int32_t TOlderImport::MediaMember(const TOlderReference& ref, const std::string& name, int kind, int32_t element) {
  IRegistry* registry = db_.GetRegistry(kind);
  if (!registry) return 0;
  switch (ref.Kind) {
    case TOlderReferenceKind::None: return 0;
    case TOlderReferenceKind::Shared:
    case TOlderReferenceKind::Stored: {
      if (!AcceptMediaFolder(ref.Folder)) return 0;
      const bool shared = ref.Kind == TOlderReferenceKind::Shared && ref.Number <= SharedNumbers;
      if (shared) {
        const auto found = sharedMembers_.find(ref.Number);
        if (found != sharedMembers_.end()) return found->second;
      }
      const int32_t member = registry->AddMember(name.empty() ? std::to_string(ref.Number) : name);
      if (member <= 0) return 0;
      registry->SetMemberFormat(member, 3);
      registry->SetMemberSlot(member, ref.Number);
      if (shared) sharedMembers_[ref.Number] = member;
      return member;
    }
    case TOlderReferenceKind::File: {
      const std::string path = ResolveBesideText(sourceFolder_, ref.File);
      if (path.empty()) {
        if (!refusedReported_) ShowError("A file named with a full path or with \"..\" is not imported:\r\n" + ref.File);
        refusedReported_ = true;
        return 0;
      }
      if (!Exists(path)) return 0;
      (void)element;
      return registry->AddObjectFileNoUser(path, name.empty() ? fs::path(path).stem().string() : name);
    }
  }
  return 0;
}

void TOlderImport::AttachMedia(int32_t element, const std::string& reference, const std::string& name, bool image) {
  TComponentData data(db_.ComponentData->Database);
  if (!data.LoadElement(element)) return;
  const int component = FindComponent(data, image ? ctImage : ctSound);
  // Without a component to show it the file stays out of the collection.
  if (component == 0) return;
  const int kind = image ? rkImage : rkSound;
  const int32_t member = MediaMember(ParseOlderReference(reference), name.substr(0, 200), kind, element);
  if (member <= 0) return;
  if (image ? data.SetImageMember(component, member) : data.SetSoundMember(component, member)) data.Save(element);
}

void TOlderImport::ApplyFonts(const std::string& file) {
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    TOlderFont question, answer;
    if (!ReadOlderFonts(in, question, answer)) return;
    auto* fonts = dynamic_cast<IFontRegistry*>(db_.GetRegistry(rkFont));
    if (!fonts) return;
    fonts->AddFont(FontRecordOf(question), "Question Font", false);
    fonts->AddFont(FontRecordOf(answer), "Answer Font", false);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import font", e);
  }
}

void TOlderImport::ApplyForgettingCurve(const std::string& file) {
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const std::vector<int32_t> numbers = ReadForgettingCurve(in);
    if (numbers.empty() || db_.OptimizationData.size() < sizeof(TOptimizationRecord)) return;
    TOptimizationRecord record;
    std::memcpy(&record, db_.OptimizationData.data(), sizeof record);
    auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    for (size_t i = 0; i < numbers.size() && i < 40; ++i) record.RecallCounts[i / 20][0][i % 20] = byte(numbers[i]);
    if (numbers.size() == 41) record.Cases[0][0] = static_cast<uint16_t>(std::clamp(numbers[40], 0, 60000));
    std::memcpy(db_.OptimizationData.data(), &record, sizeof record);
    db_.WriteKnoFile(true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import forgetting curve", e);
  }
}

}  // namespace kv
