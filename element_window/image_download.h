#pragma once
// Downloading the images of an HTML component ("Download images"): the
// images its page names, each fetched into the collection's temp folder as
// "ImageDownload-<element>-<k>.<EXT>", then either imported as image
// components of the element or copied into a "<page>_files" folder beside
// the page, whose images then point there ("Localize").
//
// Nothing a page says reaches the file system unchecked: a downloaded file is
// named by the element and the list position, a localized one by the last
// part of its address reduced to safe characters (numbered where the page's
// folder holds that name already, whatever its case, so that no file there
// is written over), and both land only in the collection's own folders. Downloads are limited in size; a failed one
// leaves no file, so the page and the element stay as they were.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

namespace kv {

// The largest image taken from outside.
inline constexpr int64_t MaxDownloadedImageBytes = 16 * 1024 * 1024;

// How a download ended.
enum class TFetchResult : uint8_t { Done, Failed, Cancelled };

// The transfer of one address into a file; declared here, where it is
// called, and implemented over the network by the window. Fetch returns when
// the transfer has ended; the file exists only after Done. Only http and
// https addresses are fetched.
class IImageFetcher {
 public:
  virtual ~IImageFetcher() = default;
  virtual TFetchResult Fetch(const std::string& url, const std::string& fileName, int64_t maxBytes,
                             std::string& error) = 0;
};

// How a download run ended: nothing checked ("No images selected"), every
// checked item downloaded, or some failed (reported).
enum class TDownloadRun : uint8_t { NothingChecked, Downloaded, SomeFailed };

// One image of a page: its label and its address (src as the page has it).
struct TPageImage {
  std::string Label;
  std::string Src;
  bool Checked = false;
};

// The images of a page's document, each address once, labelled by the alt
// text (line breaks made "-"), else the file name, else "Image #" + position.
std::vector<TPageImage> ListPageImages(std::string_view html);
// The list's text of an item: label + " --- " + address.
std::string ImageItemText(const TPageImage& image);
// The upper-cased extension of an address when it is one of the picture
// formats taken (JPG, JPEG, GIF, BMP, PNG), else empty.
std::string DownloadExtension(std::string_view src);
// The last part of an address as a file name of safe characters; empty when
// nothing usable is left.
std::string SafeImageFileName(std::string_view src);

class TImageDownload {
 public:
  // The images of a page shown in a component of an element; temporary
  // files go to tempFolder, a localized page's pictures beside htmlFile,
  // which must lie inside pageFolder (the collection's folder of the page's
  // slot).
  TImageDownload(int32_t element, std::string tempFolder, std::string htmlFile, std::string pageFolder);

  std::vector<TPageImage> Images;

  // The temporary file of item k (0-based) with the extension; its file
  // when one was downloaded (whatever the extension), else empty.
  std::string TemporaryFile(size_t k, const std::string& extension) const;
  std::string DownloadedFile(size_t k) const;
  bool AnyChecked() const;
  // "&Import": every checked item downloaded.
  bool AllCheckedDownloaded() const;
  // "Localize": some checked item downloaded; the others keep their
  // addresses, so that one picture that failed holds back none of the rest.
  bool AnyCheckedDownloaded() const;

  // Fetches each checked item not downloaded yet; selected(k) tells the
  // window which one is under way. The items that could not be had are
  // reported together, in one message, when the run ends.
  TDownloadRun DownloadChecked(IImageFetcher& fetcher, const std::function<void(size_t)>& selected);

  // Copies the checked downloads into "<page>_files" beside the page and
  // points the document's images there; the document is then to be saved.
  // The number of images moved, -1 on failure (reported).
  int Localize(QTextDocument& document);

  // "Delete temporary files?": the downloads of an element left behind.
  static void DeleteDownloadedImages(const std::string& tempFolder, int32_t element);

 private:
  std::string Mask(size_t k) const;

  int32_t element_;
  std::string tempFolder_, htmlFile_, collectionFolder_;
};

}  // namespace kv
