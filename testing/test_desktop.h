#pragma once
// The program's real desktop shell over a desktop of the test's own, for as
// long as the object lives: documents and addresses handed to the desktop
// are caught instead of opened, $VISUAL and $EDITOR are empty, and the
// desktop's applications are only those the test sets up in a temporary
// folder (the system's MIME types stay). Programs the test writes record
// their arguments, so a test sees what was started and with what.
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/shell_open.h"
#include "testing/environment.h"
#include "testing/temp_folder.h"

namespace kv::testing {

class TTestDesktop final : public QObject {
  Q_OBJECT
 public:
  TTestDesktop();
  ~TTestDesktop() override;

  std::vector<QUrl> Opened;  // handed to the desktop, in order

  std::string Path(const std::string& name) const { return folder_ / name; }
  // A file of the test's folder with the mode.
  std::string Put(const std::string& name, const std::string& content, unsigned mode = 0644);
  // A "#!" script (execute bit set) that writes its arguments, one a line,
  // into the file out when it runs.
  std::string Recorder(const std::string& name, const std::string& out);
  // What the recorder wrote into out, waiting up to milliseconds for it;
  // nullopt when nothing came (the program did not run).
  static std::optional<std::string> WaitForFile(const std::string& out, int milliseconds = 5000);
  // The desktop's application for plain text: an entry with the Exec line
  // (terminal: one that runs in a terminal window).
  void SetTextApplication(const std::string& id, const std::string& exec, bool terminal = false);

 public slots:
  void Open(const QUrl& url) { Opened.push_back(url); }

 private:
  TTempFolder folder_;
  std::optional<TEnvironment> visual_, editor_, configHome_, configDirs_, dataHome_, dataDirs_, desktop_;
  std::vector<std::string> textApplications_;
  IDesktopShell* previous_ = nullptr;
};

}  // namespace kv::testing
