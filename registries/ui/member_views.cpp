/*
 * Forwards picture and media calls to a Qt label and player that are passed in and not deleted
 * here.
 */
#include "registries/ui/member_views.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QUrl>

#include "foundation/ui/image_control.h"
#include "platform/paths.h"

namespace kv {

void TLabelImageView::ClearPicture() { ClearImage(label_); }

void TLabelImageView::LoadPicture(const std::string& file, int formatCode) { LoadImageFile(label_, formatCode, file); }

void TMediaPlayerControl::SetFileName(const std::string& file) {
  player_->stop();
  // An empty name clears the source, as Close does.
  player_->setSource(file.empty() ? QUrl()
                                  : QUrl::fromLocalFile(QString::fromStdString(FindExistingPath(file).string())));
}

void TMediaPlayerControl::Play() {
  // Rewinds first, so playing again starts from the beginning.
  player_->setPosition(0);
  player_->play();
}

void TMediaPlayerControl::Close() {
  player_->stop();
  player_->setSource(QUrl());
}

}  // namespace kv
