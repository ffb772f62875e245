// Files becoming members, links, member files in controls, scripts and
// programs.
#include "foundation/shell_open.h"
#include "registries/object_registry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "foundation/file_ops.h"
#include "registries/program_trust.h"
#include "registries/text_registry.h"
#include "testing/fake_services.h"
#include "testing/registry_fixture.h"
#include "testing/recording_desktop.h"
#include "testing/registry_test_host.h"
#include "testing/test_filespace.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// One object plays all three control interfaces, so calls made by different registries land in one
// Log in the order they happened. Paths are cut to their file name, which keeps expected entries
// independent of where the test folder lies.
struct TRecordingControls final : IImageView, IMediaPlayerControl, IOleContainer {
  void ClearPicture() override { Log.push_back("clear"); }
  void LoadPicture(const std::string& file, int format) override {
    Log.push_back("picture " + fs::path(file).filename().string() + " " + std::to_string(format));
  }
  void SetFileName(const std::string& file) override { Log.push_back("play " + fs::path(file).filename().string()); }
  void Play() override { Log.push_back("start"); }
  void Close() override { Log.push_back("close"); }
  // Logs the file's content instead of its name, so a test sees which bytes reached the container.
  void LoadFromFile(const std::string& file) override { Log.push_back("ole " + TTempFolder::Read(file)); }
  void SaveToFile(const std::string& file) override { TTempFolder::Write(file, Object); }
  // An empty Object stands for an empty container: by setting or clearing Object a test chooses
  // whether SaveOleObject writes the member's file or deletes it.
  bool HoldsObject() const override { return !Object.empty(); }
  void SetModified(bool modified) override { Log.push_back(modified ? "modified" : "saved"); }
  std::string Object;
  std::vector<std::string> Log;
};

// Each test builds its registries over the same dir_, with source files under "outside" and
// members in filespace slots. Answers and names are queued in box_ before the call that asks for
// them, and the tests then check what was asked, stored or opened.
class ObjectRegistryTest : public testing::TRegistryFixture {
 protected:
  ObjectRegistryTest() : TRegistryFixture(17) {
    // The settings path must lie in the test's own folder, so that a test works on settings of its
    // own and not on those of an installed program.
    shell_.SettingsPath = (dir_ / "program" / "kelvandor.ini").string();
  }
  fs::path Outside(const std::string& name) const { return dir_ / "outside" / name; }
  std::string Name(TRegistry& r, int32_t p) {
    std::string s;
    r.GetMemberName(p, s);
    return s;
  }
  // The position is taken by value: whatever GetMemberFile does to its argument stays in this
  // helper, and the caller's position can be used again. The status goes back through the
  // reference, so some tests call this for the status alone.
  std::string File(TRegistry& r, int32_t p, TMemberFileStatus& status) {
    std::string file;
    r.GetMemberFile(p, 2, file, false, status);
    return file;
  }
  // A real 8 by 8 bitmap is encoded, since compressing it to JPEG needs pixels that can be
  // decoded. A failing ASSERT_TRUE leaves only this helper, not the test that called it.
  void WriteBitmap(const fs::path& file) {
    fs::create_directories(file.parent_path());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
  }

  // These members are built after the base fixture, so dir_ is ready when collection_ and
  // filespace_ take it.
  testing::TFakeShell shell_;
  testing::TFakeCollection collection_{dir_.string()};
  testing::TTestRegistryHost host_;
  testing::TTestFilespace filespace_{dir_};
  testing::TRecordingDesktop desktop_;
};

// The same bitmap is added twice, first with compression declined and then agreed to. The first
// member keeps format 0 and ".bmp", the second gets format 2 and ".jpg".
TEST_F(ObjectRegistryTest, BitmapsAreCompressedOnlyWhenAgreed) {
  TObjectRegistry images(rkImage, "image", dir_.string());
  WriteBitmap(Outside("photo.bmp"));
  // This file has the name a compressed copy would get beside its source; its unchanged text at
  // the end shows that the conversion wrote elsewhere.
  TTempFolder::Write(Outside("photo.jpg"), "the user's own jpeg");

  box_.Answer(mrNo, "Do you want to compress this file:");
  box_.Input("photo");
  const int32_t kept = images.AddObjectFile(Outside("photo.bmp").string(), "", true, true, 0);
  ASSERT_NE(kept, 0);
  int32_t p = kept;
  EXPECT_EQ(images.GetMemberFormat(p), 0);
  TMemberFileStatus status;
  EXPECT_EQ(fs::path(File(images, kept, status)).extension(), ".bmp");

  EXPECT_EQ(box_.InputPresets().back(), "photo") << "the file's name is offered, not its path";

  box_.Answer(mrYes);
  box_.Input("photo");
  const int32_t compressed = images.AddObjectFile(Outside("photo.bmp").string(), "", true, true, 0);
  ASSERT_NE(compressed, 0);
  EXPECT_EQ(box_.InputPresets().back(), "photo") << "named after the file chosen, not the compressed copy";
  p = compressed;
  EXPECT_EQ(images.GetMemberFormat(p), 2);
  const std::string file = File(images, compressed, status);
  EXPECT_EQ(status, mfsPresent);
  EXPECT_EQ(fs::path(file).extension(), ".jpg");
  // JPEG data starts with the bytes FF D8 FF, so this checks that the content was converted and
  // not merely the extension changed.
  EXPECT_EQ(TTempFolder::Read(file).substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(TTempFolder::Read(Outside("photo.jpg")), "the user's own jpeg") << "never overwritten";
  EXPECT_FALSE(fs::exists(dir_ / "temp" / "photo.jpg")) << "the temporary JPEG goes";
  // No answer left over means that both additions really asked about compression.
  EXPECT_EQ(box_.PendingAnswers(), 0u);
}

TEST_F(ObjectRegistryTest, FilesAreCheckedNamedUniquelyAndRemembered) {
  TObjectRegistry sounds(rkSound, "sound", dir_.string());
  TTempFolder::Write(Outside("empty.wav"), "");
  // Both refusals return position 0 but report differently: an empty file gives an information, a
  // missing one an error.
  EXPECT_EQ(sounds.AddObjectFile(Outside("empty.wav").string(), "", false, true, 0), 0);
  EXPECT_EQ(box_.Informations().back(), "File is empty: " + Outside("empty.wav").string());
  EXPECT_EQ(sounds.AddObjectFile(Outside("none.wav").string(), "", false, true, 0), 0);
  EXPECT_EQ(box_.Errors().back(), "Import file does not exist " + Outside("none.wav").string());

  TTempFolder::Write(Outside("bell.mp3"), "ding");
  box_.Input("bell");
  // The last argument, 7, becomes the member's first user, which is why its use count is 1 below.
  // The second addition passes 0, for no user.
  const int32_t a = sounds.AddObjectFile(Outside("bell.mp3").string(), "", false, true, 7);
  EXPECT_EQ(box_.InputPresets().back(), "bell") << "the file's name is offered, not its path";
  box_.Input("bell");
  const int32_t b = sounds.AddObjectFile(Outside("bell.mp3").string(), "", false, true, 0);
  EXPECT_EQ(Name(sounds, a), "bell");
  EXPECT_EQ(Name(sounds, b).substr(0, 4), "bell");
  EXPECT_GT(Name(sounds, b).size(), 4u) << "a taken name gets random characters";
  EXPECT_EQ(sounds.GetUseCount(a), 1);
  int32_t p = a;
  EXPECT_EQ(sounds.GetMemberFormat(p), 4);
  TMemberFileStatus status;
  EXPECT_EQ(TTempFolder::Read(File(sounds, a, status)), "ding");
  // Outside("") ends in a separator, so parent_path() only drops that and yields the "outside"
  // folder itself, the form in which the last folder is remembered.
  EXPECT_EQ(collection_.LastFolders[lfSound], Outside("").parent_path().string());
}

TEST_F(ObjectRegistryTest, LinkedMembersReachTheOutsideFileForReadingOnly) {
  TObjectRegistry videos(rkVideo, "video", dir_.string());
  TTempFolder::Write(Outside("clip.avi"), "frames");
  box_.Input("clip");
  const int32_t clip = videos.AddLinkedFile(Outside("clip.avi").string());
  ASSERT_NE(clip, 0);
  const int32_t slot = videos.GetMemberSlot(clip);
  std::vector<std::string> files;
  // The wildcard lists whatever the slot holds under any extension, so a copy of the video beside
  // the link would make the count 2.
  CountFiles(filespace_.File(slot, "*").string(), &files);
  ASSERT_EQ(files.size(), 1u) << "the slot holds only the link";
  EXPECT_EQ(fs::path(files[0]).extension(), ".lnk");
  EXPECT_TRUE(videos.IsLinkedMember(clip));
  EXPECT_TRUE(videos.IsExternalMember(clip));
  TMemberFileStatus status;
  // The lookup follows the link: the path returned is the outside file's, not that of the ".lnk"
  // file in the slot.
  EXPECT_EQ(File(videos, clip, status), Outside("clip.avi").string());
  EXPECT_EQ(status, mfsPresent);

  // Deleting the member removes nothing outside the collection.
  videos.DeleteMember(clip, false);
  EXPECT_TRUE(fs::exists(Outside("clip.avi")));
  fs::remove(Outside("clip.avi"));

  box_.Input("gone");
  TTempFolder::Write(Outside("gone.avi"), "frames");
  const int32_t gone = videos.AddLinkedFile(Outside("gone.avi").string());
  // The target exists while it is linked and goes afterwards, so the missing status must come from
  // following the link at lookup time.
  fs::remove(Outside("gone.avi"));
  File(videos, gone, status);
  EXPECT_EQ(status, mfsMissing);
}

TEST_F(ObjectRegistryTest, TextFilesBecomeTextMembersByKind) {
  TTextRegistry texts(rkText, nullptr, "text", dir_.string());
  TTempFolder::Write(Outside("note.txt"), "the whole note\r\n");
  const int32_t note = texts.AddObjectFile(Outside("note.txt").string(), "", false, true, 0);
  // No name is queued for this import: the text itself becomes the member's name, without its
  // closing line break.
  EXPECT_EQ(Name(texts, note), "the whole note");
  int32_t p = note;
  EXPECT_EQ(texts.GetMemberFormat(p), 0);

  // At 300000 bytes the import asks first. Answering No adds nothing and returns 0, and the
  // used-up answer shows that the question came.
  TTempFolder::Write(Outside("big.txt"), std::string(300000, 'x'));
  box_.Answer(mrNo, "Warning! File size is");
  EXPECT_EQ(texts.AddObjectFile(Outside("big.txt").string(), "", false, true, 0), 0);
  EXPECT_EQ(box_.PendingAnswers(), 0u);
}

// One script member goes through refusal, agreement and a change of content, then a library and a
// text file follow. desktop_.Opened counts real starts, so a refused run must leave it as it was.
TEST_F(ObjectRegistryTest, ProgramsRunOnlyWithThisUsersAgreement) {
  TProgramRegistry programs(dir_.string());
  TTempFolder::Write(Outside("tool.sh"), "#!/bin/sh\n");
  box_.Input("tool");
  int32_t tool = programs.AddObjectFile(Outside("tool.sh").string(), "", false, true, 0);
  ASSERT_NE(tool, 0);
  EXPECT_FALSE(programs.IsVerified(tool));

  // A mark stored in the collection spares no question.
  programs.SetVerifiedMark(tool, true);
  box_.Answer(mrNo, "This binary file has not been verified as secure:");
  programs.RunMember(tool);
  EXPECT_TRUE(desktop_.Opened.empty());

  // Agreed once, the same file runs without asking.
  box_.Answer(mrYes, "Run this file only if you are sure it comes from a trusted source");
  programs.RunMember(tool);
  programs.RunMember(tool);
  // A single Yes covers two runs: both reach the desktop, and no answer is left or lacking.
  EXPECT_EQ(desktop_.Opened.size(), 2u);
  EXPECT_EQ(box_.PendingAnswers(), 0u);

  // A changed file is trusted no more.
  TMemberFileStatus status;
  // This overwrites the member's own file in its slot. The agreement belongs to the content, so
  // the question returns, and the No keeps the count at 2.
  TTempFolder::Write(File(programs, tool, status), "#!/bin/sh\nrm -rf ~\n");
  box_.Answer(mrNo);
  programs.RunMember(tool);
  EXPECT_EQ(desktop_.Opened.size(), 2u);

  // A library runs its procedure "Run" after the same agreement.
  TTempFolder::Write(Outside("plugin.dll"), "MZ");
  box_.Input("plugin");
  int32_t library = programs.AddObjectFile(Outside("plugin.dll").string(), "", false, true, 0);
  EXPECT_TRUE(programs.IsDLLMember(library));
  box_.Answer(mrYes);
  programs.RunMember(library);
  ASSERT_EQ(host_.Log.size(), 1u);
  // The procedure name ends the log entry; only the last four characters, " Run", are compared, so
  // the text before them may vary.
  EXPECT_EQ(host_.Log[0].substr(host_.Log[0].size() - 4), " Run");
  // Still 2: the library was run through the host, not opened through the desktop.
  EXPECT_EQ(desktop_.Opened.size(), 2u);

  // A help file is marked verified in the collection when imported.
  TTempFolder::Write(Outside("manual.txt"), "read me");
  box_.Input("manual");
  int32_t manual = programs.AddObjectFile(Outside("manual.txt").string(), "", false, true, 0);
  // The mark is set by the import alone, without SetVerifiedMark, whereas the shell script above
  // came in without it.
  EXPECT_TRUE(programs.IsVerified(manual));
}

TEST_F(ObjectRegistryTest, ScriptsAreSavedTrimmedInTheirSlot) {
  TObjectRegistry scripts(rkScript, "script", dir_.string());
  // Position 0 with createNew set asks for a new member, and SaveScript puts the new position into
  // p.
  int32_t p = 0;
  box_.Input("New ");
  ASSERT_TRUE(scripts.SaveScript({"  play 1", "", "   ", "\twait", "  stop"}, p, true));
  ASSERT_NE(p, 0);
  TMemberFileStatus status;
  // "  play 1" and "  stop" lose their leading spaces, and the empty and the blank line vanish.
  // "\twait" keeps its tab, because only spaces are trimmed. Each remaining line ends in CR LF.
  EXPECT_EQ(TTempFolder::Read(File(scripts, p, status)), "play 1\r\n\twait\r\nstop\r\n");
  int32_t again = p;
  ASSERT_TRUE(scripts.SaveScript({"stop"}, again, false));
  // Saving again replaces the whole file; nothing of the three earlier lines remains.
  EXPECT_EQ(TTempFolder::Read(File(scripts, p, status)), "stop\r\n");

  scripts.AddMemberUser(again, 3);
  scripts.DeleteMember(p, false);
  // With createNew false, a deleted position is not revived or replaced by a new member: the save
  // fails with an error.
  EXPECT_FALSE(scripts.SaveScript({"x"}, p, false));
  // The compared text is exactly 26 characters long; what the message says after it is left open.
  EXPECT_EQ(box_.Errors().back().substr(0, 26), "Overwriting deleted script");
}

// Saving through a link must turn the member into an ordinary one: the text goes into the slot,
// the link goes away and the linked file keeps its content.
TEST_F(ObjectRegistryTest, SavingALinkedScriptNeverWritesTheOutsideFile) {
  TObjectRegistry scripts(rkScript, "script", dir_.string());
  TTempFolder::Write(Outside("run.scr"), "outside\r\n");
  box_.Input("run");
  int32_t p = scripts.AddLinkedFile(Outside("run.scr").string());
  ASSERT_TRUE(scripts.IsLinkedMember(p));
  ASSERT_TRUE(scripts.SaveScript({"  inside"}, p, false));
  EXPECT_EQ(TTempFolder::Read(Outside("run.scr")), "outside\r\n");
  TMemberFileStatus status;
  const std::string file = File(scripts, p, status);
  EXPECT_EQ(TTempFolder::Read(file), "inside\r\n");
  EXPECT_FALSE(scripts.IsLinkedMember(p)) << "the slot holds the script, not the link";
  std::vector<std::string> files;
  CountFiles(filespace_.File(scripts.GetMemberSlot(p), "*").string(), &files);
  // One file means the link was removed, not left lying beside the saved script.
  EXPECT_EQ(files.size(), 1u);
}

TEST_F(ObjectRegistryTest, MemberFilesGoIntoTheirControls) {
  TObjectRegistry images(rkImage, "image", dir_.string());
  TObjectRegistry sounds(rkSound, "sound", dir_.string());
  TObjectRegistry oles(rkOLE, "ole", dir_.string());
  TRecordingControls controls;
  // The member is made directly on slot 11 and its file written by hand, so no import question or
  // conversion comes into play.
  const int32_t image = images.AddObjectMember("pic", 11);
  images.SetMemberFormat(image, 5);
  TTempFolder::Write(filespace_.File(11, "png"), "png");
  int32_t p = image;
  images.LoadImageMember(controls, p, false);
  int32_t none = 0;
  images.LoadImageMember(controls, none, false);
  const int32_t silent = sounds.AddObjectMember("silence", 12);
  p = silent;
  sounds.AssignSoundFile(controls, p);
  // The image with a file is loaded with its format 5, and position 0 clears the picture. The
  // sound member has no file in slot 12, so the player gets an empty name and is closed; no
  // "start" appears.
  EXPECT_EQ(controls.Log, (std::vector<std::string>{"picture 11.png 5", "clear", "play ", "close"}));

  // OLE documents are kept as opaque files in their slots.
  TTempFolder::Write(Outside("sheet.ods"), "cells");
  const int32_t sheet = oles.AddObjectFile(Outside("sheet.ods").string(), "", false, true, 0);
  ASSERT_NE(sheet, 0);
  controls.Log.clear();
  p = sheet;
  oles.LoadOleObject(controls, p);
  // The whole log is compared, so loading must not also report the container as modified or saved.
  EXPECT_EQ(controls.Log, std::vector<std::string>{"ole cells"});
  controls.Object = "edited cells";
  oles.SaveOleObject(controls, p);
  TMemberFileStatus status;
  EXPECT_EQ(TTempFolder::Read(File(oles, sheet, status)), "edited cells");
  // The import copied the document, so saving the edited object changes only the slot's file.
  EXPECT_EQ(TTempFolder::Read(Outside("sheet.ods")), "cells");
  controls.Object.clear();
  oles.SaveOleObject(controls, p);
  File(oles, sheet, status);
  EXPECT_EQ(status, mfsMissing) << "an empty container deletes the file";
}

}  // namespace
}  // namespace kv
