/*
 * Lists the pictures of an HTML page, downloads the checked ones to a temporary folder and can
 * move them beside the page. ListPageImages gives the list, and a picture's position in it becomes
 * part of its temporary file name, so the list must keep its order from download to use. Whether a
 * picture is downloaded is not stored but seen from the file in the folder. Localize copies those
 * files and rewrites the addresses in the document. DeleteDownloadedImages clears up afterwards,
 * helped by a remembered folder name that saves repeated listings.
 */
#include "element_window/image_download.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "platform/file_handle.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The temporary folder last found without a downloaded image: leaving an
// element there needs no listing of it (one at every element shown cost the
// learning step a read of the folder) until a download writes into it.
std::string folderWithoutDownloads;

// Changes ASCII letters only, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// The attributes of one tag from behind its name to its ">": names in lower
// case, values without their quotes and with the entities of addresses read.
std::map<std::string, std::string> TagAttributes(std::string_view html, size_t& at) {
  // The position is the caller's and moves along; it ends at the ">" of the tag or at the end of
  // the page.
  std::map<std::string, std::string> attributes;
  while (at < html.size() && html[at] != '>') {
    while (at < html.size() && (isspace(static_cast<unsigned char>(html[at])) || html[at] == '/')) ++at;
    std::string name;
    while (at < html.size() && !isspace(static_cast<unsigned char>(html[at])) && html[at] != '=' &&
           html[at] != '>' && html[at] != '/')
      name += Lower(html[at++]);
    while (at < html.size() && isspace(static_cast<unsigned char>(html[at]))) ++at;
    std::string value;
    if (at < html.size() && html[at] == '=') {
      ++at;
      while (at < html.size() && isspace(static_cast<unsigned char>(html[at]))) ++at;
      if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
        const char quote = html[at++];
        // A ">" between quotes belongs to the value. Without a closing quote, the value runs to
        // the end of the page.
        const size_t end = html.find(quote, at);
        value = std::string(html.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? html.size() : end + 1;
      } else {
        while (at < html.size() && !isspace(static_cast<unsigned char>(html[at])) && html[at] != '>')
          value += html[at++];
      }
      ReplaceAll(value, "&amp;", "&");
    }
    // A repeated attribute keeps its last value; a stray "=" gives an empty name, and its value is
    // dropped.
    if (!name.empty()) attributes[name] = value;
    else if (at < html.size() && html[at] != '>') ++at;
  }
  return attributes;
}

std::string FileNamePart(std::string_view src) {
  std::string s(src);
  // The query goes first, because it may contain slashes itself: "a/pic.png?from=b/c" gives
  // "pic.png".
  const size_t cut = s.find_first_of("?#");
  if (cut != std::string::npos) s.resize(cut);
  const size_t slash = s.find_last_of("/\\");
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Claims a new file in folder for a picture named name: that name where it
// is free, else the stem with "-2", "-3" ... before the extension. Names are
// compared whatever their case, since a stored path is found whatever its
// case; taken holds the folder's names (upper-cased) and grows by the one
// claimed. The file is made exclusively, so nothing already there is ever
// written over.
fs::path ClaimFreeFile(const fs::path& folder, const std::string& name, std::set<std::string>& taken) {
  const fs::path wanted(name);
  const std::string stem = wanted.stem().string(), extension = wanted.extension().string();
  for (int n = 1; n <= 10000; ++n) {
    const std::string candidate = n == 1 ? name : stem + "-" + std::to_string(n) + extension;
    // The insertion both tests the name and reserves it. With "a.png" taken, the next candidate is
    // "a-2.png".
    if (!taken.insert(UpperCaseAscii(candidate)).second) continue;
    const fs::path file = folder / candidate;
    try {
      // Leaves an empty file that holds the name until the caller copies the picture over it.
      TFileHandle::Open(file, TOpenMode::CreateExclusive).Close();
      return file;
    } catch (const TFileError& e) {
      // The name appeared in the folder after it was listed, so the next number is tried; other
      // errors are passed on.
      if (e.Error() != EEXIST) throw;
    }
  }
  throw std::runtime_error("No free file name for " + name + " in " + folder.string());
}

}  // namespace

std::vector<TPageImage> ListPageImages(std::string_view html) {
  std::vector<TPageImage> images;
  std::unordered_set<std::string> listed;  // each picture once, however many the page has
  size_t at = 0;
  int index = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    ++at;
    // The character behind "img" must end the tag name, so that a longer name beginning with these
    // letters is not taken for a picture.
    if (!StartsWithNoCase(html.substr(at), "img") || at + 3 >= html.size() ||
        !(isspace(static_cast<unsigned char>(html[at + 3])) || html[at + 3] == '>' || html[at + 3] == '/'))
      continue;
    at += 3;
    auto attributes = TagAttributes(html, at);
    // Counts each picture tag, also those skipped below, so "Image #3" is the third one in the
    // page and not in the list.
    ++index;
    // The reference stays valid when "alt" is looked up below, as inserting into a std::map moves
    // no entries.
    const std::string& src = attributes["src"];
    if (src.empty() || !listed.insert(src).second) continue;
    std::string label = attributes["alt"];
    // A line break of "\r\n" becomes a single "-", which keeps the label on one line.
    for (char& c : label)
      if (c == '\r') c = '-';
    label.erase(std::remove(label.begin(), label.end(), '\n'), label.end());
    if (label.empty()) label = FileNamePart(src);
    if (label.empty()) label = "Image #" + std::to_string(index);
    images.push_back({label, src, false});
  }
  return images;
}

std::string ImageItemText(const TPageImage& image) { return image.Label + " --- " + image.Src; }

std::string DownloadExtension(std::string_view src) {
  const std::string name = FileNamePart(src);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string ext = UpperCaseAscii(name.substr(dot + 1));
  for (const char* taken : {"JPG", "GIF", "JPEG", "BMP", "PNG"})
    if (ext == taken) return ext;
  return {};
}

std::string SafeImageFileName(std::string_view src) {
  // "my pic(1).png" becomes "my_pic_1_.png". Each byte of a UTF-8 letter outside ASCII gives its
  // own underscore.
  std::string name = FileNamePart(src);
  // ASCII letters and digits only, whatever the locale says of other bytes.
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      c = '_';
  // The end of a long name keeps its extension; the dots go after the cut,
  // so that no hidden file, "." or ".." is made.
  if (name.size() > 100) name.erase(0, name.size() - 100);
  while (!name.empty() && name[0] == '.') name.erase(0, 1);
  // An empty result tells Localize to make up a name of its own.
  if (DownloadExtension(name).empty()) return {};
  return name;
}

TImageDownload::TImageDownload(int32_t element, std::string tempFolder, std::string htmlFile,
                               std::string collectionFolder)
    : element_(element),
      tempFolder_(std::move(tempFolder)),
      htmlFile_(std::move(htmlFile)),
      collectionFolder_(std::move(collectionFolder)) {}

// Element 12 and k = 0 give "ImageDownload-12-1.*". The extension stays open, and the dot keeps
// picture 1 apart from picture 10.
std::string TImageDownload::Mask(size_t k) const {
  return (fs::path(tempFolder_) / ("ImageDownload-" + std::to_string(element_) + "-" + std::to_string(k + 1) + ".*"))
      .string();
}

std::string TImageDownload::TemporaryFile(size_t k, const std::string& extension) const {
  // Only the final "*" is replaced, so a file written here is found by the same mask later.
  std::string mask = Mask(k);
  mask.pop_back();
  return mask + extension;
}

std::string TImageDownload::DownloadedFile(size_t k) const { return FindFileByMask(Mask(k)); }

bool TImageDownload::AnyChecked() const {
  for (const TPageImage& image : Images)
    if (image.Checked) return true;
  return false;
}

bool TImageDownload::AllCheckedDownloaded() const {
  // With nothing checked the loop below would find no obstacle and answer true.
  if (!AnyChecked()) return false;
  for (size_t k = 0; k < Images.size(); ++k)
    if (Images[k].Checked && DownloadedFile(k).empty()) return false;
  return true;
}

bool TImageDownload::AnyCheckedDownloaded() const {
  for (size_t k = 0; k < Images.size(); ++k)
    if (Images[k].Checked && !DownloadedFile(k).empty()) return true;
  return false;
}

TDownloadRun TImageDownload::DownloadChecked(IImageFetcher& fetcher, const std::function<void(size_t)>& selected) {
  if (!AnyChecked()) {
    ShowInformation("No images selected");
    return TDownloadRun::NothingChecked;
  }
  // Done before the first file is written; otherwise DeleteDownloadedImages would still take the
  // folder for empty and leave the new files there.
  if (tempFolder_ == folderWithoutDownloads) folderWithoutDownloads.clear();
  std::string failures;
  for (size_t k = 0; k < Images.size(); ++k) {
    const TPageImage& image = Images[k];
    // Pictures already there are skipped, so a second run after a failure tries just the missing
    // ones.
    if (!image.Checked || !DownloadedFile(k).empty()) continue;
    const std::string ext = DownloadExtension(image.Src);
    if (ext.empty()) continue;  // not a picture this program shows
    if (selected) selected(k);
    const std::string target = TemporaryFile(k, ext);
    if (StartsWithNoCase(image.Src, "file:///")) {
      // A picture on this computer: copied only when it is a file there.
      const std::string source = QUrl(QString::fromStdString(image.Src)).toLocalFile().toStdString();
      std::error_code ec;
      if (!fs::is_regular_file(source, ec)) {
        // Failures are collected and shown together at the end, so that one bad address does not
        // stop the others.
        failures += "\r\nCannot find file " + source;
        continue;
      }
      CopyFileChecked(source, target);  // a failure says why itself
      continue;
    }
    std::string error;
    if (fetcher.Fetch(image.Src, target, MaxDownloadedImageBytes, error) == TFetchResult::Failed)
      failures += "\r\nCannot download " + image.Src + (error.empty() ? "" : ": " + error);
  }
  if (failures.empty()) return TDownloadRun::Downloaded;
  ShowError("Some images could not be downloaded; the others can be imported or localized." + failures);
  return TDownloadRun::SomeFailed;
}

int TImageDownload::Localize(QTextDocument& document) {
  try {
    // Both paths are resolved before the comparison, so links and ".." cannot make an outside page
    // look like one of the collection.
    const fs::path page = fs::weakly_canonical(htmlFile_);
    const fs::path collection = fs::weakly_canonical(collectionFolder_);
    // Compares whole path parts: a folder "col2" does not count as lying in "col", as it would in
    // a comparison of characters.
    const auto [end, _] = std::mismatch(collection.begin(), collection.end(), page.begin(), page.end());
    if (collectionFolder_.empty() || end != collection.end())
      throw std::runtime_error("The page is not a file of the collection: " + htmlFile_);
    // "page.htm" gets the folder "page_files" beside it, and the same relative name begins the new
    // addresses.
    const std::string relative = page.stem().string() + "_files";
    const fs::path folder = page.parent_path() / relative;
    std::map<std::string, std::string> moved;  // address -> new address
    std::set<std::string> taken;                // names in the folder, upper-cased
    bool listed = false;
    for (size_t k = 0; k < Images.size(); ++k) {
      if (!Images[k].Checked) continue;
      const std::string downloaded = DownloadedFile(k);
      if (downloaded.empty()) continue;
      std::string name = SafeImageFileName(Images[k].Src);
      if (name.empty()) name = "image-" + std::to_string(k + 1) + fs::path(downloaded).extension().string();
      // The folder is made and listed at the first picture that needs it, so a call with nothing
      // downloaded creates none.
      if (!listed) {
        fs::create_directories(folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
          taken.insert(UpperCaseAscii(entry.path().filename().string()));
        listed = true;
      }
      // Pictures whose addresses end alike each keep a file of their own.
      const fs::path target = ClaimFreeFile(folder, name, taken);
      // The claimed file is removed again after a failed copy, and the address does not enter the
      // map, so the document keeps the old one.
      if (!CopyFileChecked(downloaded, target.string())) {
        std::error_code ec;
        fs::remove(target, ec);
        continue;
      }
      moved[Images[k].Src] = relative + "/" + target.filename().string();
    }
    int count = 0;
    // The document is touched only after the copying is over, so an exception in that part leaves
    // its text as it was.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().isImageFormat()) continue;
        QTextImageFormat format = fragment.charFormat().toImageFormat();
        // The image name in the document must equal the listed address exactly, or the picture
        // keeps its address.
        const auto found = moved.find(format.name().toStdString());
        if (found == moved.end()) continue;
        format.setName(QString::fromStdString(found->second));
        QTextCursor cursor(&document);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
        // Counts the changed places, not the files: a picture shown at two separate places can
        // count twice.
        ++count;
      }
    }
    if (count > 0) document.setModified(true);
    return count;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot localize the images of " + htmlFile_, e);
    // Tells a failure from 0, which means that no address was changed.
    return -1;
  }
}

void TImageDownload::DeleteDownloadedImages(const std::string& tempFolder, int32_t element) {
  try {
    if (tempFolder == folderWithoutDownloads) return;
    // Looks for downloads of any element, because the remembered folder name must hold for all of
    // them.
    if (CountFiles((fs::path(tempFolder) / "ImageDownload-*.*").string()) == 0) {
      folderWithoutDownloads = tempFolder;
      return;
    }
    const std::string mask =
        (fs::path(tempFolder) / ("ImageDownload-" + std::to_string(element) + "-*.*")).string();
    const int64_t count = CountFiles(mask);
    // Other elements still have files here, so the folder is not remembered as empty.
    if (count == 0) return;
    // The hyphen behind the number keeps the files of element 70 out of the mask for element 7.
    // After a "no" the files stay, and the question comes again at the next call.
    if (AskYesNo("Delete temporary files?\r\n" + std::to_string(count) + " downloaded image(s)\r\nPath: " + mask) ==
        mrYes)
      DeleteFilesByMask(mask);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete downloaded images", e);
  }
}

}  // namespace kv
