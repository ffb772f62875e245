/*
 * Downloads one web address into a file while a local event loop keeps the window alive. The
 * lambdas share the byte count and the tooLarge flag. The size limit, an idle timeout, Cancel and
 * a redirect to another scheme all stop the transfer through abort(), whose finished signal ends
 * the loop. Only then is the outcome judged and the ".part" file renamed or removed.
 */
#include "element_window/ui/network_image_fetcher.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "foundation/progress_box.h"

namespace kv {

namespace {

bool WebScheme(const QUrl& url) { return url.scheme() == "http" || url.scheme() == "https"; }

}  // namespace

TFetchResult TNetworkImageFetcher::Fetch(const std::string& address, const std::string& fileName, int64_t maxBytes,
                                         std::string& error) {
  const QUrl url(QString::fromStdString(address));
  if (!url.isValid() || !WebScheme(url)) {
    error = "Only web addresses (http, https) are downloaded";
    return TFetchResult::Failed;
  }
  const QString part = QString::fromStdString(fileName) + ".part";
  QFile file(part);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = file.errorString().toStdString();
    return TFetchResult::Failed;
  }
  QNetworkAccessManager network;
  QNetworkRequest request(url);
  // This policy refuses a redirect from https to http; the redirected handler below also ends the
  // transfer when a target is neither http nor https.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  QNetworkReply* reply = network.get(request);

  TProgressBox box(false);
  box.Start("Downloading " + address, 0);
  QEventLoop loop;
  QTimer idle;
  idle.setSingleShot(true);
  idle.start(idleTimeoutMs_);
  int64_t written = 0;
  bool tooLarge = false;
  QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& to) {
    if (!WebScheme(to)) reply->abort();
  });
  QObject::connect(reply, &QIODevice::readyRead, &loop, [&] {
    // Each arrival of data restarts the single-shot timer, so the limit is on silence and not on
    // the whole duration.
    idle.start(idleTimeoutMs_);
    const QByteArray chunk = reply->readAll();
    written += chunk.size();
    if (written > maxBytes) {
      tooLarge = true;
      reply->abort();
      return;
    }
    file.write(chunk);
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
    // The total is -1 while the length is unknown; then only the count of received bytes can
    // enforce the limit.
    if (total > 0) {
      if (total > maxBytes) {
        tooLarge = true;
        reply->abort();
        return;
      }
      box.SetTotal(total);
    }
    box.ShowDone(done);
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&idle, &QTimer::timeout, reply, &QNetworkReply::abort);
  // The progress box's Cancel is seen between events.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (box.Break()) reply->abort();
  });
  watch.start(50);
  // A reply that has already finished would not emit finished again, and the loop would never
  // quit.
  if (!reply->isFinished()) loop.exec();
  watch.stop();
  box.Finish();

  const bool cancelled = box.Cancelled();
  bool ok = !tooLarge && !cancelled && reply->error() == QNetworkReply::NoError;
  if (ok) {
    // Takes what was still unread when the loop ended. A body of exactly maxBytes passes; one byte
    // more does not.
    const QByteArray rest = reply->readAll();
    written += rest.size();
    tooLarge = written > maxBytes;
    ok = !tooLarge && file.write(rest) == rest.size() && file.flush();
  }
  file.close();
  if (tooLarge) error = "The file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
  else if (!ok) error = reply->errorString().toStdString();
  reply->deleteLater();
  if (!ok) {
    QFile::remove(part);
    return cancelled ? TFetchResult::Cancelled : TFetchResult::Failed;
  }
  // QFile::rename does not overwrite an existing file, so the old one has to go first.
  QFile::remove(QString::fromStdString(fileName));
  if (!QFile::rename(part, QString::fromStdString(fileName))) {
    error = "Cannot write " + fileName;
    QFile::remove(part);
    return TFetchResult::Failed;
  }
  return TFetchResult::Done;
}

}  // namespace kv
