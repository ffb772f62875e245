#pragma once
// The network transfer of the image download: one GET over
// QNetworkAccessManager, waited for in a local event loop (the window keeps
// painting) with a progress box whose Cancel ends it. Only http and https
// are fetched; redirects stay on those schemes. The body is written to
// "<file>.part" and renamed to the file only when complete and within the
// size limit, so a failed or cancelled transfer leaves no file.
#include "element_window/image_download.h"

namespace kv {

class TNetworkImageFetcher final : public IImageFetcher {
 public:
  // Milliseconds without data before a transfer is given up.
  explicit TNetworkImageFetcher(int idleTimeoutMs = 30000) : idleTimeoutMs_(idleTimeoutMs) {}
  TFetchResult Fetch(const std::string& url, const std::string& fileName, int64_t maxBytes,
                     std::string& error) override;

 private:
  int idleTimeoutMs_;
};

}  // namespace kv
