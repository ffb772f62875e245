/*
 * Resource requests are answered from one base folder: a name becomes a clean absolute path, which
 * is checked as text, resolved on disk and checked again before anything is read. Pictures are
 * decoded at once and kept by URL, failures included, so a repeated name skips the disk. Other
 * kinds go on to Qt's loader once their path has passed.
 */
#include "gui/page_document.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <filesystem>

#include "platform/paths.h"

namespace kv {

QImage MissingPictureMark() {
  static const QImage mark = [] {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, 15, 15);
    p.setPen(QColor(192, 0, 0));
    p.drawLine(4, 4, 11, 11);
    p.drawLine(11, 4, 4, 11);
    return image;
  }();
  return mark;
}

void TPageDocument::SetBaseFolder(const QString& folder) {
  baseFolder_ = folder;
  // The same name may mean another file in the new folder.
  pictures_.clear();
}

QVariant TPageDocument::loadResource(int type, const QUrl& name) {
  const bool picture = type == QTextDocument::ImageResource;
  if (picture) {
    const auto known = pictures_.constFind(name);
    if (known != pictures_.constEnd()) return *known;
  }
  QVariant found;
  if (!baseFolder_.isEmpty() && (name.isRelative() || name.isLocalFile())) {
    QString relative = name.isLocalFile() ? name.toLocalFile() : name.path();
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Dots are folded before the prefix check: with the folder /a/page, "../out.png" becomes
    // /a/out.png and fails it. The slash added there keeps /a/page2 from passing as /a/page.
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(relative) ? relative : baseFolder_ + "/" + relative);
    // The name first, then the file: a link may not lead out either.
    if (path.startsWith(baseFolder_ + "/")) {
      const std::filesystem::path file = ResolveCaseInsensitive(path.toStdString());
      std::error_code error;
      if (std::filesystem::is_regular_file(file, error) && PathIsInside(baseFolder_.toStdString(), file)) {
        const QString local = QString::fromStdString(file.string());
        if (!picture) return QTextDocument::loadResource(type, QUrl::fromLocalFile(local));
        QFile f(local);
        if (f.open(QIODevice::ReadOnly)) found = f.readAll();
      }
    }
  }
  if (!picture) return found;
  QImage image;
  if (found.userType() == QMetaType::QByteArray) image.loadFromData(found.toByteArray());
  if (image.isNull()) image = MissingPictureMark();
  pictures_.insert(name, image);
  return image;
}

}  // namespace kv
