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
#include "collection/file_guard.h"
#include "collection/workload_guard.h"
#include "collection/item_texts.h"
#include "collection/registry_services.h"
#include "foundation/codecs.h"
#include "foundation/conversions.h"
#include "foundation/font_record.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/flag_scope.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/private_temp.h"
#include "registries/registry.h"
#include "scheduling/optimization_record.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// The error_code form does not throw: a missing file, a folder or an unreadable path all give
// false.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The record is initialised first, so fields the older font does not give keep the values
// InitFontRecord sets. The four style switches are joined as bits: bold and underline give fsBold
// | fsUnderline.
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

}  // namespace

// Missing program settings and a missing entry both give an empty string, which Run takes as no
// converter configured.
std::string OlderConverterCommand() {
  TIniFile* settings = ShellSeam->ProgramSettings();
  return settings ? settings->ReadString("Import", "OlderConverter", "") : std::string();
}

bool CheckImportTemplate(TDatabase& db, const TOlderImportOptions& options, TOlderTemplate& result) {
  TOlderTemplate& t = result;
  // The search writes the component numbers straight into the result, so they are meaningful only
  // when it returns true; the classic path below sets every one of them again.
  const auto found = [&](const TComponentData& data) {
    return data.CheckQATemplate(options.Sounds, options.Images, t.Question, t.Answer, t.Sound, t.Image,
                                t.AnswerIsSpell);
  };
  const TComponentData* shown = ElementWindowSeam->ComponentData();
  if (shown && found(*shown)) {
    t.Components.MergeComponentData(*shown, true);
    t.Shown = true;
    return true;
  }
  if (AskYesNo("Import element must contain components such as question, answer, etc.\r\n"
               "   Do you want to create a classic Kelvandor import template?\r\n"
               "   It is shown in place of the displayed components, which stay stored with their element") != mrYes)
    return false;
  t.Components.DisposeComponents();
  // Built in the element window, which shows it; without an element shown
  // the import keeps it to itself.
  if (ElementWindowSeam->CreateClassicImportTemplate(options.Sounds, options.Images) &&
      (shown = ElementWindowSeam->ComponentData()) != nullptr)
    t.Components.MergeComponentData(*shown, true);
  else
    t.Components.SetClassicImportLayout(options.Sounds, options.Images);
  // These numbers follow the order of the classic layout. With sounds and images the sound is 3
  // and the image 4; with images alone the image moves up to 3; a kind not imported gets 0.
  t.Question = 1;
  t.Answer = 2;
  t.Sound = options.Sounds ? 3 : 0;
  t.Image = options.Images ? 3 + (options.Sounds ? 1 : 0) : 0;
  t.AnswerIsSpell = false;
  t.Shown = false;
  return true;
}

// The database and the template are kept as references, so both must outlive the import. The
// template is also changed, as ApplyFonts writes fonts into its components.
TOlderImport::TOlderImport(TDatabase& db, TOlderImportKind kind, TOlderImportOptions options, TOlderTemplate& templ)
    : db_(db), kind_(kind), options_(options), template_(templ) {}

namespace {
// A template built for the import goes with it, unsaved: the fonts given to
// its question and answer give back the uses they counted, or the fonts
// would count one use more than what names them.
struct TBuiltTemplateFonts {
  TOlderTemplate& Template;
  // The errors are caught here because an exception leaving a destructor would end the program. A
  // shown template is left alone, since its element goes on using the fonts.
  ~TBuiltTemplateFonts() {
    if (Template.Shown) return;
    try {
      for (const int component : {Template.Question, Template.Answer})
        if (component > 0) Template.Components.SetComponentFont(component, 0);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot release the fonts of the import template", e);
    }
  }
};
}  // namespace

bool TOlderImport::Run(const std::string& source) {
  // Declared outside the try block, so the fonts are given back on every way out, including the
  // early returns and the caught errors.
  const TBuiltTemplateFonts builtTemplateFonts{template_};
  try {
    db_.CheckWriteAccess(TWriteKind::Content);
    // The run's own folder, away from the collection's files.
    QTemporaryDir work(QString::fromStdString((PrivateTempFolder() / "older-XXXXXX").string()));
    if (!work.isValid()) throw std::runtime_error("Cannot make a folder for the import");
    const fs::path folder = work.path().toStdString();
    fs::path shortName = fs::path(source).filename();
    // The converter is told to write this name: "old.inf" becomes "old.TXT" in the run's folder.
    // The files beside it are later found by the same stem with another extension.
    if (kind_ == TOlderImportKind::Converted) shortName.replace_extension(".TXT");
    const fs::path text = folder / shortName;
    if (kind_ == TOlderImportKind::Converted) {
      const std::string converter = OlderConverterCommand();
      if (converter.empty()) {
        ShowInformation("No converter for Kelvandor 6 or 7 collections is configured");
        return false;
      }
      // The result of the program is not looked at; whether the text exists afterwards decides if
      // the conversion worked. The timeout is passed as a count of milliseconds, 600000 for the
      // ten minutes.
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
    // replace_extension changes the path it is called on, so it works on a temporary copy and text
    // keeps its own name.
    auto beside = [&](const char* extension) { return fs::path(text).replace_extension(extension).string(); };
    // The fonts must come before the items: AddOlderItem copies the template's components into
    // every element, and a font set later would not reach those already made.
    if (options_.Fonts) ApplyFonts(beside(".fnt"));
    const bool read = ImportText(text.string(), fs::path(source).parent_path().string());
    // The curve is applied whether or not the text could be read. It reports its own errors, so a
    // bad curve file does not change the result.
    if (kind_ == TOlderImportKind::Converted) ApplyForgettingCurve(beside(".crv"));
    return read;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot proceed with Import", e);
    return false;
  }
}

bool TOlderImport::ImportText(const std::string& text, const std::string& sourceFolder) {
  try {
    // Kept for MediaMember, which looks for named files beside the user's own text and not in the
    // run's folder, where only the working copy lies.
    sourceFolder_ = sourceFolder;
    if (!Exists(text)) {
      ShowError("File not found: " + text);
      return false;
    }
    // The older first day is taken over only while the collection has no memorized items. Both
    // spellings of the extension are tried, as some file systems tell them apart.
    if (db_.DataRecord.MemorizedItems == 0) {
      std::ifstream dat(fs::path(text).replace_extension(".DAT"));
      if (!dat) dat.open(fs::path(text).replace_extension(".dat"));
      if (dat) db_.DataRecord.FirstDay = ReadOlderFirstDay(dat, db_.DataRecord.FirstDay);
    }
    // A first reader only asks for the item count. It uses up part of its stream, so the import
    // opens the text again and starts from the beginning. A negative count means the text gives
    // none, and the items are counted by a scan.
    std::ifstream probe(text, std::ios::binary);
    int32_t reported = TOlderItemReader(probe).Reported();
    probe.close();
    const bool counted = reported >= 0;
    if (!counted) reported = ScanItemCount(text);
    std::ifstream in(text, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read from the import text file\r\n   " + text);
    // The files the items bring become members without a question each.
    TFlagScope unattended(UnattendedRegistryAdd, true);
    TOlderItemReader reader(in);
    // Every item adds an element, its record, its place, its schedule and
    // its texts: the files stay open for the whole run.
    TElementInfoGuard records(db_);
    TContentsGuard tree(db_);
    TWorkloadGuard workload(db_);
    TRegistryFiles texts(db_.GetRegistry(rkText));
    TRegistryFiles sounds(options_.Sounds ? db_.GetRegistry(rkSound) : nullptr);
    TRegistryFiles images(options_.Images ? db_.GetRegistry(rkImage) : nullptr);
    TProgressBox box;
    box.Start("Importing " + text, reported);
    // The element shown before the import is one step back in the history.
    if (const int32_t shown = ElementWindowSeam->ElementNo(); shown > 0) ElementWindowSeam->AddToHistory(shown);
    bool toldMore = false;
    TOlderItem item;
    while (reader.Next(item)) {
      // Tested before counting, so exactly 64000 items get through and the next one brings the
      // message. The count belongs to the object and is not reset, so a second call goes on from
      // it.
      if (imported_ >= MaxItems) {
        ShowInformation("Only 64000 items can be imported from a Q&A text file at one go");
        break;
      }
      // Counts the items read, not the elements made: an item that fails in AddOlderItem is
      // included.
      ++imported_;
      if (imported_ > reported && !toldMore) {
        // Once: every further item would repeat it.
        toldMore = true;
        ShowInformation("Import Q&A text file contains more items than reported\r\n   Imported=" +
                        std::to_string(imported_) + "\r\n   Reported=" + std::to_string(reported));
      }
      box.ShowDone(imported_);
      // A break by the user ends the loop like the end of the text does: the items added so far
      // stay and are saved below, and the result is true.
      if (box.Break()) break;
      box.SetReportText(item.Question.Text());
      // An error in one item is shown and the next item follows; only errors outside this block
      // end the import.
      try {
        AddOlderItem(item);
      } catch (const std::exception& e) {
        ShowExceptionError("Cannot convert text item", e);
      }
    }
    box.Finish();
    // Reached after the last item, the limit and a user's break alike, while the guards above
    // still hold their files open.
    db_.WriteKnoFile(true);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import items from " + text, e);
    return false;
  }
}

// Makes one element in three steps: a place in the tree, the components with their texts and
// media, then the learning data. The element number comes first because the later steps store
// under it.
void TOlderImport::AddOlderItem(const TOlderItem& item) {
  TCategoryRecord place = CurrentCategoryRecord;
  place.Root = place.Hook;
  const int32_t element = db_.AppendImportedElement(place, etItem);
  if (element <= 0) return;
  if (db_.PendingQueue) db_.PendingQueue->Add(element, false);
  const std::string question = item.Question.Text(), answer = item.Answer.Text();
  // The item is made of the import template's components, the texts and
  // the files of the item in place of the template's.
  TComponentData data(&db_.View());
  data.ParentElement = element;
  data.ResetElementParameters(true);
  data.MergeComponentData(template_.Components, false);
  // Set again after the merge, so that data names the new element whatever the merge leaves in
  // this field.
  data.ParentElement = element;
  data.ClearExtraMarks(false);
  data.RegisterMembers();
  // Component number 0 means that the template has none for this role.
  if (template_.Question) data.SetComponentTextFromString(template_.Question, question);
  if (template_.Answer) data.SetComponentTextFromString(template_.Answer, answer);
  if (options_.Sounds && template_.Sound) {
    // The first 200 bytes of the answer name the sound member, and those of the question name an
    // image. MediaMember gives 0 when there is no usable file; the item is imported all the same.
    data.SetSoundMember(template_.Sound, MediaMember(ParseOlderReference(item.Sound), answer.substr(0, 200), rkSound));
    data.SetComponentTextFromString(template_.Sound, answer);
  }
  if (options_.Images && template_.Image)
    data.SetImageMember(template_.Image, MediaMember(ParseOlderReference(item.Image), question.substr(0, 200), rkImage));
  data.Modified = true;
  data.Save(element);
  // The title is the question, whether or not the template has a component that shows it.
  db_.SetTitleText(element, question);

  const TOlderLearning learning = ParseOlderLearning(item.Learning);
  TItemInfo info = db_.GetItemInfo(element);
  info.ForgettingIndex = 10;
  // Without learning data, or with no repetition done, the item keeps the status it was created
  // with and only its forgetting index is set.
  if (learning.Present && learning.Repetitions > 0) {
    info.Status = esMemorized;
    // The record's fields are narrower than the numbers read, so values are limited before the
    // cast and cannot wrap: 300 repetitions are stored as 255, and an interval of 0 becomes 1.
    info.Repetitions = static_cast<uint8_t>(std::min(learning.Repetitions, 255));
    info.Lapses = static_cast<uint8_t>(std::min(learning.Lapses, 255));
    info.Interval = static_cast<uint16_t>(std::clamp(learning.Interval, 1, 65535));
    info.AFactor = learning.AFactor;
    info.UFactor = learning.UFactor;
    // 0 is left for an item without a date. A date that itself converts to 0 is stored as -1, so
    // the two stay apart.
    int32_t last = 0;
    if (!learning.LastDate.empty()) {
      last = db_.WordDate(DMYToDate(learning.LastDate));
      if (last == 0) last = -1;
    }
    info.LastRepetition = static_cast<int16_t>(std::clamp(last, -32768, 32767));
    // The factor is held in thousandths: 2500 is passed on as 2.5. After a single repetition the
    // first grade is left as it was.
    if (learning.Repetitions > 1) info.FirstGrade = OlderFirstGrade(learning.AFactor / 1000.0);
  }
  // A pending item keeps its place in the queue; a learned one is scheduled.
  if (info.Status == esMemorized) db_.IntegrateElement(element, info);
  else db_.SetItemInfo(element, info);
}

// Settles whether media may come from the folder the text names. A folder the collection already
// has is kept without a question or a comparison. Otherwise the user is asked once per import
// object: a yes stores the folder in the settings, a no refuses every later reference too.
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

// Turns a reference from the text into a member of the sound or image registry, or 0 when there is
// nothing to use. Numbered references become members that carry the older number as their slot;
// named files are added from beside the text.
int32_t TOlderImport::MediaMember(const TOlderReference& ref, const std::string& name, int kind) {
  IRegistry* registry = db_.GetRegistry(kind);
  if (!registry) return 0;
  switch (ref.Kind) {
    case TOlderReferenceKind::None: return 0;
    case TOlderReferenceKind::Shared:
    case TOlderReferenceKind::Stored: {
      if (!AcceptMediaFolder(ref.Folder)) return 0;
      // Only shared numbers up to 60000 are looked up among the members already made. A shared
      // reference with a higher number is treated like a stored one and gets a member each time.
      const bool shared = ref.Kind == TOlderReferenceKind::Shared && ref.Number <= SharedNumbers;
      if (shared) {
        const auto found = sharedMembers_.find(ref.Number);
        if (found != sharedMembers_.end()) return found->second;
      }
      const int32_t member = registry->AddMember(name.empty() ? std::to_string(ref.Number) : name);
      if (member <= 0) return 0;
      registry->SetMemberFormat(member, 3);
      registry->SetMemberSlot(member, ref.Number);
      // Remembered only once the member exists, so a failed attempt is tried again at the next
      // reference.
      if (shared) sharedMembers_[ref.Number] = member;
      return member;
    }
    case TOlderReferenceKind::File: {
      const std::string path = ResolveBesideText(sourceFolder_, ref.File);
      // An empty path means the name was refused for leading out of the text's folder. The user is
      // told once, with the first such name; later ones are skipped silently.
      if (path.empty()) {
        if (!refusedReported_) ShowError("A file named with a full path or with \"..\" is not imported:\r\n" + ref.File);
        refusedReported_ = true;
        return 0;
      }
      // A file that is missing is passed over without a message.
      if (!Exists(path)) return 0;
      return registry->AddObjectFileNoUser(path, name.empty() ? fs::path(path).stem().string() : name);
    }
  }
  return 0;
}

void TOlderImport::ApplyFonts(const std::string& file) {
  try {
    std::ifstream in(file, std::ios::binary);
    // Fonts are optional: a missing file is no error, and the template keeps the fonts it has.
    if (!in) return;
    TOlderFont question, answer;
    if (!ReadOlderFonts(in, question, answer)) return;
    auto* fonts = dynamic_cast<IFontRegistry*>(db_.GetRegistry(rkFont));
    if (!fonts) return;
    const int32_t questionFont = fonts->AddFont(FontRecordOf(question), "Question Font", false);
    const int32_t answerFont = fonts->AddFont(FontRecordOf(answer), "Answer Font", false);
    // The template's question and answer take them; the element shown, when
    // the template is its own, keeps them.
    for (const auto [component, font] : {std::pair{template_.Question, questionFont}, {template_.Answer, answerFont}}) {
      // A role without a component, or a font the registry did not take, is skipped without
      // holding up the other one.
      if (component == 0 || font <= 0) continue;
      template_.Components.SetComponentFont(component, font);
      if (template_.Shown) ElementWindowSeam->SetComponentFont(component, font);
    }
    // Saved once, after both fonts are set in the element window.
    if (template_.Shown) ElementWindowSeam->SaveComponents();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import font", e);
  }
}

void TOlderImport::ApplyForgettingCurve(const std::string& file) {
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const std::vector<int32_t> numbers = ReadForgettingCurve(in);
    // The stored block must be at least as long as the record, or the copies below would run past
    // its end.
    if (numbers.empty() || db_.OptimizationData.size() < sizeof(TOptimizationRecord)) return;
    TOptimizationRecord record;
    // The record is copied out, changed and copied back, as the bytes in the buffer need not be
    // aligned for it. Bytes beyond the record's size stay as they are.
    std::memcpy(&record, db_.OptimizationData.data(), sizeof record);
    auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    // The first 40 numbers fill two rows of 20: number 25 goes to RecallCounts[1][0][5]. A shorter
    // list leaves the remaining counts unchanged.
    for (size_t i = 0; i < numbers.size() && i < 40; ++i) record.RecallCounts[i / 20][0][i % 20] = byte(numbers[i]);
    // Only a list of exactly 41 numbers has its last one taken as the case count; the limit of
    // 60000 fits the 16-bit field.
    if (numbers.size() == 41) record.Cases[0][0] = static_cast<uint16_t>(std::clamp(numbers[40], 0, 60000));
    std::memcpy(db_.OptimizationData.data(), &record, sizeof record);
    // ImportText has already written the file by now, so the changed record needs a write of its
    // own.
    db_.WriteKnoFile(true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import forgetting curve", e);
  }
}

}  // namespace kv
