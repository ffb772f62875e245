// What the element window opens, saves and plays on a person's request: the
// file of a filespace slot a clicked link names, the link of an HTML
// component in a window of its own, a copy of a component's file, and
// components that play. Nothing here runs a program
// or a script by itself: a link to one asks first, naming it, and a message
// (an autoplay, a script) plays sounds and videos only.
#include <QUrl>
#include <filesystem>

#include "collection/database.h"
#include "collection/internal_links.h"
#include "element_window/el_wind.h"
#include "element_window/web.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/message_box.h"
#include "foundation/message_bus.h"
#include "foundation/shell_open.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// The addresses a new window opens: the web's and mail's.
bool IsWebOrMailAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

}  // namespace

void TElWind::OpenHyperlinkInNewWindow() {
  if (!HasCurrentComponent()) return;
  TWeb* web = WebOf(CurrentComponent);
  const std::string link = web ? web->LastLink : std::string();
  if (link.empty()) {
    // No link was followed yet: the page's own file.
    if (GetComponentFile(CurrentComponent).empty()) ShowInformation("No link was clicked in this page");
    else MIViewFileClick();
    return;
  }
  if (HandleInternalHyperlink(link)) return;
  const QUrl url(QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size())));
  if (IsWebOrMailAddress(url)) {
    ShellOpenFile(link);
    return;
  }
  // Else only a document that exists: never another scheme, never a program.
  std::string file;
  if (url.isLocalFile()) file = url.toLocalFile().toStdString();
  else if (url.scheme().size() <= 1) file = link;  // a path (one letter is a drive)
  if (file.empty()) {
    ShowError("Cannot open this address in a new window:\r\n" + link);
    return;
  }
  if (!FileExistsPlain(file)) {
    ShowError("Cannot find file\r\n" + file);
    return;
  }
  if (ClassifyLinkedFile(file) != TLinkedFile::Document) {
    ShowError("This link names a program or a script; it is not opened:\r\n" + file);
    return;
  }
  ShellOpenFile(file);
}

void TElWind::MISaveFileClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  try {
    const std::string file = GetComponentFile(k, false);
    if (file.empty() || !FileExistsPlain(file)) {
      ShowInformation("No file linked");
      return;
    }
    const bool kindFolder = type == ctText || type == ctImage || type == ctSound || type == ctHTML;
    std::string target;
    if (kindFolder) {
      // Starts in the kind's last folder, which then follows the choice; the
      // copy keeps the file's own extension.
      target = BrowseForRegistryFile(file, ComponentData->GetComponentRegistryKind(k), false);
      if (target.empty()) return;
      target = (fs::path(target).replace_extension(fs::path(file).extension())).string();
    } else {
      target = BrowseForNewFile(ProgramFolder().string(), fs::path(file).filename().string(), ksAnyFile);
      if (target.empty()) return;
    }
    if (type == ctSound && Viewers[k]) Viewers[k]->Stop();
    CopyFileChecked(file, target);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save the file of " + DescribeComponent(k), e);
  }
}

void TElWind::PlayComponent(int component) {
  if (!Shown() || !ValidComponent(component) || !Viewers[component]) return;
  const uint8_t type = GetType(component);
  if (type == ctSound || type == ctVideo) Viewers[component]->Play();
  // A script played from a script replaces it; programs start only from
  // their own button.
  if (type == ctScript) LaunchScript(component);
}

}  // namespace kv
