#pragma once
// The stand-in of an OLE container: the object is an opaque file, worked on
// as a copy in the collection's temp folder and opened by the desktop's
// handler for the file's kind; saving copies the working file back.
#include <string>

#include "registries/member_controls.h"

namespace kv {

class TDesktopOleContainer final : public IOleContainer {
 public:
  // workFolder: where the working copy lives (the collection's temp folder).
  explicit TDesktopOleContainer(std::string workFolder);
  ~TDesktopOleContainer() override;
  TDesktopOleContainer(const TDesktopOleContainer&) = delete;
  TDesktopOleContainer& operator=(const TDesktopOleContainer&) = delete;

  void LoadFromFile(const std::string& file) override;
  void SaveToFile(const std::string& file) override;
  bool HoldsObject() const override;
  void SetModified(bool modified) override { modified_ = modified; }
  bool Modified() const { return modified_; }
  // Hands the working copy to the desktop's handler (the object's server).
  bool Open();
  // Empties the container.
  void Clear();
  const std::string& WorkingFile() const { return working_; }

 private:
  std::string folder_;
  std::string working_;
  bool modified_ = false;
};

}  // namespace kv
