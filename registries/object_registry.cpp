/*
 * Puts the files of registry members to use: loads them into image, sound, video and OLE controls,
 * writes OLE objects and scripts back, and runs program members or calls into DLL ones. The
 * loading and running paths go through PresentFile, which turns a position into a path or an empty
 * string, and each caller decides what empty means. The writing paths take the member's own slot
 * file from WritableMemberFile instead, and call ForgetTrust before its content changes. Running
 * passes AgreedToRun first, which asks the user unless IsTrustedFile already accepts the file.
 * Positions travel by reference, so a call may leave the caller's position changed.
 */
#include "registries/object_registry.h"

#include <stdexcept>

#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/shell_open.h"
#include "foundation/text_utils.h"
#include "registries/program_trust.h"
#include "platform/atomic_replace.h"
#include "registries/registry_file.h"
#include "registries/library_calls.h"

namespace kv {

// ---------------------------------------------------------------- controls

TObjectRegistry::TObjectRegistry(TRegistryKind kind, std::string stem, std::string collectionFolder)
    : TRegistry(kind, std::move(stem), std::move(collectionFolder)) {
  // Runs before the TProgramRegistry part of such an object exists: a virtual call made from here
  // cannot reach an override in that class.
  Initialize();
}

// Both tests must hold, the status found by the registry and the file's existence on disk; any
// other outcome gives an empty string, not an error.
std::string TObjectRegistry::PresentFile(int32_t& position, bool clearDeleted) {
  std::string file;
  TMemberFileStatus status;
  GetMemberFile(position, 2, file, clearDeleted, status);
  return status == mfsPresent && FileExistsPlain(file) ? file : std::string();
}

void TObjectRegistry::LoadImageMember(IImageView& image, int32_t& position, bool clearDeleted) {
  // Kept for the error message, since position may be set to 0 or moved before a load fails.
  const int32_t asked = position;
  try {
    TFilesBracket files(*this);
    // A deleted member is shown as no member: the caller's position becomes 0 and the picture is
    // cleared.
    if (position != 0 && IsMemberDeleted(position)) position = 0;
    const std::string file = position == 0 ? std::string() : PresentFile(position, clearDeleted);
    if (file.empty()) {
      image.ClearPicture();
      return;
    }
    TWaitCursor wait;
    image.LoadPicture(file, GetMemberFormat(position));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load new image #" + std::to_string(asked), e);
  }
}

// With no file the player gets an empty name and is then closed; AssignVideoFile stops at the
// empty name.
void TObjectRegistry::AssignSoundFile(IMediaPlayerControl& player, int32_t& position) {
  try {
    const std::string file = position == 0 ? std::string() : PresentFile(position, false);
    player.SetFileName(file);
    if (file.empty()) player.Close();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set new sound from member " + DescribeMember(position), e);
  }
}

void TObjectRegistry::AssignVideoFile(IMediaPlayerControl& player, int32_t& position) {
  try {
    player.SetFileName(position == 0 ? std::string() : PresentFile(position, false));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set new video from member " + DescribeMember(position), e);
  }
}

// With position 0 or no file the container keeps what it holds, whereas LoadImageMember clears its
// picture.
void TObjectRegistry::LoadOleObject(IOleContainer& container, int32_t& position) {
  const int32_t asked = position;
  try {
    if (position == 0) return;
    const std::string file = PresentFile(position, false);
    if (!file.empty()) container.LoadFromFile(file);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load OLE Object #" + std::to_string(asked), e);
  }
}

void TObjectRegistry::SaveOleObject(IOleContainer& container, int32_t& position) {
  if (position == 0) return;
  try {
    // An object still open is closed first, before the container is asked whether it holds
    // anything to save.
    if (container.IsActive()) container.CloseActive();
    ResolveRedirection(position, 0);
    // Written in the member's own slot, never through a link.
    const std::string file = WritableMemberFile(position, "OLE");
    ForgetTrust(file);
    if (container.HoldsObject()) {
      container.SaveToFile(file);
      // Reached only once SaveToFile has returned: if it throws, the link stays.
      DropLinkBeside(file);
    } else {
      DeleteFileQuiet(file);
    }
    // A failed save jumps past this, so the container is not marked as unmodified.
    container.SetModified(false);
  } catch (const std::exception& e) {
    ShowError("Cannot save OLE Object #" + std::to_string(position) + "\r\n" + e.what());
  }
}

// Returns true only once the file is written. Leading spaces are stripped and lines that are empty
// or all spaces are dropped, so "  a b", "" and "c" are stored as "a b" and "c", each ended by CR
// LF; tabs are kept. With createNew, position moves to the new member before the write, so a write
// that then fails leaves that member in place and position on it.
bool TObjectRegistry::SaveScript(std::vector<std::string> lines, int32_t& position, bool createNew) {
  try {
    std::vector<std::string> kept;
    for (std::string& line : lines) {
      const size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos) kept.push_back(line.substr(first));
    }
    if (createNew) {
      std::string title;
      // A copy, so that looking up the title cannot move the caller's position if the user then
      // cancels the name.
      int32_t p = position;
      if (p != 0) GetMemberTitle(p, title);
      std::string name = "New " + title;
      if (!AskUniqueName(name, true)) return false;
      const int32_t created = AddMemberWithNewSlot(name);
      if (created == 0) return false;
      position = created;
    }
    if (IsMemberDeleted(position)) {
      std::string file;
      TMemberFileStatus status;
      int32_t p = position;
      // Looked up only to name the file in the message; nothing is written to a deleted member.
      FindMemberFile(p, 1, file, false, status);
      ShowError("Overwriting deleted script\r\n" + file);
      return false;
    }
    // The script goes to the slot's own file, never to a linked one.
    const std::string file = WritableMemberFile(position, "scr");
    std::string text;
    for (const auto& line : kept) text += line + "\r\n";
    ForgetTrust(file);
    ReplaceFile(file, text.data(), text.size());
    DropLinkBeside(file);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save the script", e);
    return false;
  }
}

// ---------------------------------------------------------------- programs

namespace {

// The whole extension is compared, in upper case: "notes.Txt" matches TXT, while "notes.txt1" does
// not.
bool VerifiedByExtension(const std::string& fileName) {
  static const char* const kSafe[] = {"HLP", "ZIP", "RAR", "INI", "LOG", "TXT", "HTM", "HTML",
                                      "BMP", "JPG", "JPEG", "WAV", "MP3", "MPEG", "MPG"};
  const std::string ext = UpperCaseAscii(ExtractExtNoDot(fileName));
  for (const char* safe : kSafe)
    if (ext == safe) return true;
  return false;
}

}  // namespace

TProgramRegistry::TProgramRegistry(std::string collectionFolder)
    : TObjectRegistry(rkProgram, "program", std::move(collectionFolder)) {}

int32_t TProgramRegistry::ImportObject(const std::string& fileName, const std::string& name, bool copyIn) {
  int32_t position = TRegistry::ImportObject(fileName, name, copyIn);
  // Judged by the name of the file imported, not by the member's slot file; position 0 means
  // nothing was imported, so there is nothing to mark.
  if (position != 0 && VerifiedByExtension(fileName)) SetVerifiedMark(position, true);
  return position;
}

// The mark is kept in the member's format character, ',' or 'X'. IsVerified takes every character
// but ',' as unverified.
void TProgramRegistry::SetVerifiedMark(int32_t& position, bool verified) {
  SetMemberFormat(position, verified ? ',' : 'X');
}

bool TProgramRegistry::IsVerified(int32_t& position) { return GetMemberFormat(position) == ','; }

bool TProgramRegistry::IsDLLMember(int32_t& position) {
  std::string file;
  TMemberFileStatus status;
  GetMemberFile(position, 2, file, false, status);
  // Looser than PresentFile: any status but mfsMissing will do, as only the extension matters
  // here.
  return status != mfsMissing && !file.empty() && UpperCaseAscii(ExtractExtNoDot(file)) == "DLL";
}

void TProgramRegistry::RunMember(int32_t& position) {
  if (IsDLLMember(position)) ExecuteDLLMember(position, "Run");
  else RunProgramMember(position);
}

// The member's verified mark is not consulted, only IsTrustedFile. No and Cancel both refuse and
// record nothing; Yes records the file first and then sets the mark.
bool TProgramRegistry::AgreedToRun(int32_t position, const std::string& file) {
  if (IsTrustedFile(file)) return true;
  if (AskYesNoCancelDefaultNo("This binary file has not been verified as secure:\r\n" + DescribeMember(position) +
                              "\r\nFile: " + file +
                              "\r\nRun this file only if you are sure it comes from a trusted source\r\n"
                              "Do you want to run this file?") != mrYes)
    return false;
  TrustFile(file);
  int32_t p = position;
  SetVerifiedMark(p, true);
  return true;
}

void TProgramRegistry::RunProgramMember(int32_t& position) {
  try {
    const std::string file = PresentFile(position, false);
    // No file and a refusal both end quietly; only an exception brings up a message.
    if (file.empty() || !AgreedToRun(position, file)) return;
    ShellRunFile(file);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot run " + DescribeMember(position), e);
  }
}

void TProgramRegistry::ExecuteDLLMember(int32_t& position, const std::string& procedure) {
  try {
    const std::string file = PresentFile(position, false);
    if (file.empty() || !AgreedToRun(position, file)) return;
    LibraryCallsSeam->CallLibraryProcedure(file, procedure);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot run " + DescribeMember(position), e);
  }
}

}  // namespace kv
