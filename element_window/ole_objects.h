#pragma once
// OLE objects on this system: the object is a file embedded in the OLE
// registry. Activating it opens a working copy with the desktop's
// application for its type; when that application saves the copy, the file
// is taken back into the member (with full access only), so the collection's
// own file is never handed to another program. A member linked to a document
// outside the collection opens that document where it is.
#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "registries/desktop_ole_container.h"

namespace kv {

class TElWind;

class TOleObject {
 public:
  explicit TOleObject(TElWind& w);
  void SetComponent(int component) { component_ = component; }

  // The primary verb: the working copy opens with the desktop's application.
  // False when there is no object or it could not be opened (reported).
  bool Activate();
  // The working copy was saved: the file goes back into the member.
  void WorkingCopyChanged();
  // The working copy's file ("" before the first activation).
  std::string WorkingFile() const { return container_ ? container_->WorkingFile() : std::string(); }

 private:
  TElWind& w_;
  int component_ = 0;
  QTemporaryDir folder_;
  std::unique_ptr<TDesktopOleContainer> container_;
  QFileSystemWatcher watcher_;
};

// "Insert OLE object": a file chosen in the browser becomes the object of
// component n, which then opens.
void InsertOLEObject(TElWind& w, int component);
// "OLE properties": the object's name, file, size and type, or "No object
// associated".
void ShowOLEProperties(TElWind& w, int component);

}  // namespace kv
