/*
 * Lists the images of a component's web page, downloads the checked ones, and imports them or
 * makes the page use local copies. One download object holds the images and their state, and list
 * row i stands for image i in it. The check marks live in the list and are copied to that object
 * before each action. Checking items and finishing a download both refresh the buttons, while
 * moving through the list refreshes the preview. Import and Localize pass the download object to
 * the element window and then close the dialog.
 */
#include "element_window/ui/image_download_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/ui/el_wind_form.h"
#include "element_window/ui/network_image_fetcher.h"
#include "element_window/web.h"
#include "foundation/collection_access.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"

namespace kv {

TImageDownloadDialog::TImageDownloadDialog(TElWind& w, int component, QWidget* parent, IImageFetcher* fetcher)
    : QDialog(parent), w_(w), component_(component), fetcher_(fetcher) {
  // A fetcher passed in stays the caller's and must outlive its use here. With null the dialog
  // makes its own network fetcher and owns it.
  if (!fetcher_) {
    ownFetcher_ = std::make_unique<TNetworkImageFetcher>();
    fetcher_ = ownFetcher_.get();
  }
  setObjectName("ImgDown");
  setWindowTitle("Download images");
  std::string temp;
  w.Db().GetTempFolder(temp);
  download_ = std::make_unique<TImageDownload>(w.ElementNo, temp, w.GetComponentFile(component, false),
                                               w.ComponentSlotFolder(component));

  list_ = new QListWidget(this);
  list_->setObjectName("ListBox1");
  image_ = new QLabel(this);
  image_->setObjectName("Image1");
  image_->setFixedSize(200, 200);
  image_->setAlignment(Qt::AlignCenter);
  size_ = new QLabel("Size: ?", this);
  size_->setObjectName("Size");
  auto* downloadButton = new QPushButton("&Download", this);
  downloadButton->setObjectName("DownloadBtn");
  import_ = new QPushButton("&Import", this);
  import_->setObjectName("ImportBtn");
  auto* selectAll = new QPushButton("Select &All", this);
  selectAll->setObjectName("SelectAll");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  localize_ = new QPushButton("Localize", this);
  localize_->setObjectName("LocalizeBtn");
  localize_->setToolTip("Convert remote images to local images");

  auto* preview = new QVBoxLayout;
  preview->addWidget(image_);
  preview->addWidget(size_);
  preview->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(preview);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {downloadButton, import_, selectAll, localize_, cancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  resize(620, 320);

  connect(downloadButton, &QPushButton::clicked, this, [this] { DownloadClick(); });
  connect(import_, &QPushButton::clicked, this, [this] { ImportClick(); });
  connect(localize_, &QPushButton::clicked, this, [this] { LocalizeClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Each item whose state changes sends its own signal, which updates the buttons, so no extra
  // call is needed.
  connect(selectAll, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(Qt::Checked);
  });
  connect(list_, &QListWidget::itemChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowPreview(); });
  // Filling the list also sets the preview and the buttons, so every widget must exist by now.
  FillList();
}

TImageDownloadDialog::~TImageDownloadDialog() = default;

void TImageDownloadDialog::FillList() {
  TWeb* web = w_.WebOf(component_);
  if (web) download_->Images = ListPageImages(web->WholeHTML());
  // Setting a check state or the current row would otherwise run the handlers for a half-filled
  // list. With the signals blocked, the preview and the buttons are updated once at the end.
  const QSignalBlocker block(list_);
  for (const TPageImage& image : download_->Images) {
    auto* item = new QListWidgetItem(QString::fromStdString(ImageItemText(image)), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
  ShowPreview();
  UpdateButtons();
}

// Relies on rows and images having the same order and count, as they are filled. Sorting the list
// or removing rows would mark the wrong images.
void TImageDownloadDialog::ReadChecks() {
  for (int i = 0; i < list_->count(); ++i)
    download_->Images[static_cast<size_t>(i)].Checked = list_->item(i)->checkState() == Qt::Checked;
}

void TImageDownloadDialog::UpdateButtons() {
  ReadChecks();
  const bool full = CollectionAccess == amFullAccess;
  // Import asks that all checked images are downloaded, while Localize is content with one. With
  // three checked and two downloaded, only Localize is enabled. Both also need full access to the
  // collection.
  import_->setEnabled(download_->AllCheckedDownloaded() && full);
  localize_->setEnabled(download_->AnyCheckedDownloaded() && full);
}

void TImageDownloadDialog::ShowPreview() {
  const int row = list_->currentRow();
  // The row is -1 when nothing is selected, for instance in an empty list. That gives an empty
  // file name, as does an image not downloaded yet, and the preview is cleared.
  const std::string file = row < 0 ? std::string() : download_->DownloadedFile(static_cast<size_t>(row));
  if (file.empty()) {
    image_->clear();
    size_->setText("Size: ?");
    return;
  }
  const QPixmap picture(QString::fromStdString(file));
  // Scaled to fit the 200 by 200 label with its proportions kept: a 400 by 100 picture becomes 200
  // by 50.
  image_->setPixmap(picture.scaled(image_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  std::error_code ec;
  size_->setText(QString::fromStdString("Size: " + FormatByteSize(std::filesystem::file_size(file, ec))));
}

void TImageDownloadDialog::DownloadClick() {
  ReadChecks();
  // The callback selects the row of the image it is given, so the list follows the download.
  const TDownloadRun run = download_->DownloadChecked(*fetcher_, [this](size_t k) {
    list_->setCurrentRow(static_cast<int>(k));
  });
  // Both calls are needed: selecting the row that is already current sends no signal, and a
  // finished download changes no list item.
  ShowPreview();
  UpdateButtons();
  switch (run) {
    case TDownloadRun::Downloaded: ShowInformation("OK"); break;
    // Said already, once.
    case TDownloadRun::NothingChecked:
    case TDownloadRun::SomeFailed: break;
  }
}

void TImageDownloadDialog::ImportClick() {
  ReadChecks();
  // The element window works from the marks just read, and the dialog closes only after it
  // returns.
  w_.ImportDownloadedImages(*download_);
  accept();
}

void TImageDownloadDialog::LocalizeClick() {
  ReadChecks();
  w_.LocalizeDownloadedImages(*download_, component_);
  accept();
}

void TElWindForm::ShowImageDownload(int component) {
  TImageDownloadDialog dialog(Engine(), component, this);
  dialog.setWindowModality(Qt::ApplicationModal);
  // The dialog's result is not used, because an import or localization has already been carried
  // out when it closes.
  dialog.exec();
}

}  // namespace kv
