#pragma once
// "Download images" (TImgDown): the images of an HTML component's page in a
// check list with a preview; "&Download" fetches the checked ones,
// "&Import" makes them image components of the element, "Localize" copies
// them beside the page and points the page there.
#include <QDialog>
#include <memory>

#include "element_window/image_download.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kv {

class TElWind;

class TImageDownloadDialog final : public QDialog {
 public:
  // fetcher: the transfer (the network's when none is given).
  TImageDownloadDialog(TElWind& w, int component, QWidget* parent, IImageFetcher* fetcher = nullptr);
  ~TImageDownloadDialog() override;

  TImageDownload& Download() { return *download_; }

 private:
  void FillList();
  void ReadChecks();
  void UpdateButtons();
  void ShowPreview();
  void DownloadClick();
  void ImportClick();
  void LocalizeClick();

  TElWind& w_;
  int component_;
  std::unique_ptr<IImageFetcher> ownFetcher_;
  IImageFetcher* fetcher_;
  std::unique_ptr<TImageDownload> download_;
  QListWidget* list_;
  QLabel* image_;
  QLabel* size_;
  QPushButton* import_;
  QPushButton* localize_;
};

}  // namespace kv
