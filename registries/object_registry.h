#pragma once
// The registries whose members are files in filespace slots: images, sounds,
// videos, scripts, programs and OLE objects (kinds 4 to 8 and 14). Besides
// what every registry does with files, they load their members' files into
// the controls that show them, save scripts and OLE objects, and run
// program members.
#include <cstdint>
#include <string>
#include <vector>

#include "registries/member_controls.h"
#include "registries/registry.h"

namespace kv {

class TObjectRegistry : public TRegistry {
 public:
  TObjectRegistry(TRegistryKind kind, std::string stem, std::string collectionFolder);

  // A deleted member makes position 0; without a present file the picture
  // is cleared.
  void LoadImageMember(IImageView& image, int32_t& position, bool clearDeleted);
  void AssignSoundFile(IMediaPlayerControl& player, int32_t& position);
  void AssignVideoFile(IMediaPlayerControl& player, int32_t& position);
  void LoadOleObject(IOleContainer& container, int32_t& position);
  // The object into the member's file in its slot; an empty container
  // deletes that file.
  void SaveOleObject(IOleContainer& container, int32_t& position);
  // Lines lose their leading spaces and blank lines go; with createNew a new
  // member ("New " + the title, made unique) takes them. False when nothing
  // was saved.
  bool SaveScript(std::vector<std::string> lines, int32_t& position, bool createNew);

 protected:
  // The member's present file (merges and links followed); "" when none.
  std::string PresentFile(int32_t& position, bool clearDeleted);
};

// Program members run only after this user agreed to run that very file;
// the collection's safety mark (Format 44 verified, 88 not) is kept for the
// registry window but never spares the question.
class TProgramRegistry final : public TObjectRegistry {
 public:
  explicit TProgramRegistry(std::string collectionFolder);

  int32_t ImportObject(const std::string& fileName, const std::string& name, bool copyIn) override;
  void SetVerifiedMark(int32_t& position, bool verified);
  bool IsVerified(int32_t& position);
  bool IsDLLMember(int32_t& position);
  // A library runs its procedure "Run"; a program or script starts with no
  // arguments and no shell; any other file is opened as a document.
  void RunMember(int32_t& position);
  void RunProgramMember(int32_t& position);
  void ExecuteDLLMember(int32_t& position, const std::string& procedure);

 private:
  // Asks, naming the file, unless this user trusts its content already.
  bool AgreedToRun(int32_t position, const std::string& file);
};

}  // namespace kv
