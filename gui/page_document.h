#pragma once
// The document of a page shown from a folder (the HTML component, the
// registry window's page view, the file browser's preview): its pictures
// come only from that folder, never from another place or the network, and
// each name is read once a page (a page may use one picture a hundred
// thousand times, or a hundred thousand pictures). A picture that is
// missing, unreadable or refused shows the mark of a missing picture: given
// nothing, Qt's layout would look for the file itself, outside the folder
// and again for each use of the name each time it lays out or paints.
#include <QHash>
#include <QImage>
#include <QString>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace kv {

// The mark shown for a picture that is not there (one image, shared).
QImage MissingPictureMark();

class TPageDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

  // The page's folder: absolute, without a trailing separator; empty: none
  // (every picture then shows the mark).
  void SetBaseFolder(const QString& folder);
  const QString& BaseFolder() const { return baseFolder_; }

  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QString baseFolder_;
  QHash<QUrl, QImage> pictures_;  // what each picture name of the page gave
};

}  // namespace kv
