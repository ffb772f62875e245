// Web pages as topics: their HTML, their addresses and their fetching.
#include "exchange/web_page_import.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "foundation/errors.h"
#include "foundation/html_sanitizer.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Used for every line end in the generated HTML; the tests compare these strings exactly.
constexpr const char* LineBreak = "\r\n";

// For text between tags, where quotes stay as they are; PageAttr also turns them into &quot;, so
// that an address can't end its href early.
std::string PageEsc(std::string_view text) { return HtmlEscape(text, false); }
std::string PageAttr(std::string_view text) { return HtmlEscape(text, true); }

bool FetchableUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

}  // namespace

std::string LinkHTML(const std::string& address, const std::string& description, bool live) {
  const std::string a = PageAttr(address), shown = PageEsc(address);
  // An empty description simply leaves nothing before the paragraph; only the live form puts the
  // address in its place.
  if (!live) return PageEsc(description) + "<p>" + LineBreak + "<a href=\"" + a + "\">" + shown + "</a>";
  const std::string name = description.empty() ? address : description;
  return std::string("<center><p><p>") + LineBreak + "Loading a live web page: <br>" + LineBreak + "Name: " + PageEsc(name) +
         "<br>" + LineBreak + "Address: <a href=\"" + a + "\">" + shown + "</a>" + LineBreak + "</center>";
}

std::string ProposedWebAddress(const std::string& clipboardText) {
  const std::string upper = UpperCaseAscii(clipboardText);
  const size_t http = upper.find("HTTP://"), www = upper.find("WWW.");
  if ((http != std::string::npos && http < 3) || (www != std::string::npos && www < 3)) return clipboardText;
  return "http://";
}

bool IsFetchableAddress(const std::string& address) {
  // StrictMode makes a malformed address invalid, where the tolerant mode would try to repair it.
  return FetchableUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

std::vector<std::string> ParseAddressList(std::string_view text) {
  std::vector<std::string> list;
  const QStringList words =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  for (QString word : words) {
    // Quoted or bracketed addresses of a pasted text.
    while (!word.isEmpty() && QStringLiteral("<\"'(").contains(word.front())) word.remove(0, 1);
    while (!word.isEmpty() && QStringLiteral(">\"'),;").contains(word.back())) word.chop(1);
    if (word.startsWith("www.", Qt::CaseInsensitive)) word.prepend("http://");
    const std::string address = word.toStdString();
    if (!IsFetchableAddress(address)) continue;
    if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(address);
  }
  return list;
}

std::string PageTitle(std::string_view html) {
  // The lazy group stops at the first closing tag, and the dot also matches line ends, so a title
  // may run over several lines.
  static const QRegularExpression title("<title[^>]*>(.*?)</title\\s*>",
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = title.match(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  if (!m.hasMatch()) return {};
  std::string text;
  HtmlToUtf8Text(m.captured(1).toStdString(), text);
  // Folds white space after the markup is read: "Rivers &amp;\n Lakes" becomes "Rivers & Lakes".
  return QString::fromStdString(text).simplified().toStdString();
}

std::string PageOfLinksHTML(const std::vector<TWebPage>& pages, std::string& listTitle) {
  listTitle.clear();
  std::string html;
  for (const TWebPage& page : pages) {
    if (listTitle.empty()) listTitle = page.Title;
    // Written once, with the first page, and not changed afterwards. If the first page has no
    // title the heading stays empty, although listTitle takes a later page's title.
    if (html.empty()) html = "Kelvandor Link List: <b>" + PageEsc(listTitle) + "</b><ol>" + LineBreak;
    html += "<li>" + PageEsc(page.Title) + ":<br><a href=\"" + PageAttr(page.Address) + "\">" + PageEsc(page.Address) +
            "</a></li>" + LineBreak;
  }
  return html + LineBreak + "</ol>";
}

TFetchResult FetchWebPage(const std::string& address, int timeoutMs, int64_t maxBytes) {
  TFetchResult result;
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!FetchableUrl(url)) {
    result.Error = "Only http and https addresses are fetched";
    return result;
  }
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  // Each redirect waits until redirectAllowed is emitted, which lets the handler below check the
  // target first.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  // This limit restarts whenever data moves; the timer further down bounds the whole fetch.
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QByteArray body;
  bool tooLarge = false, badRedirect = false;
  QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
    // A relative target such as "/rivers" has no scheme or host until it is resolved against the
    // current address.
    if (FetchableUrl(reply->url().resolved(target))) {
      Q_EMIT reply->redirectAllowed();
    } else {
      badRedirect = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Stops before the body arrives when the server states its length; the check in readyRead
    // covers a missing or wrong length.
    if (length.isValid() && length.toLongLong() > maxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    body += reply->readAll();
    if (body.size() > maxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, reply, [&] { reply->abort(); });
  timer.start(timeoutMs);
  // A reply that has already finished would never quit the loop. User input is held back
  // meanwhile, so the import dialog can't be clicked again during a fetch.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // Collects what arrived after the last readyRead. An aborted or failed reply is not read.
  if (!tooLarge && !badRedirect && reply->error() == QNetworkReply::NoError) body += reply->readAll();
  if (body.size() > maxBytes) tooLarge = true;
  // The two flags are tested before the reply's own error, because abort() sets an error too and
  // its text would hide the real reason.
  if (tooLarge) {
    result.Error = "The page is larger than " + std::to_string(maxBytes / 1024) + " KB";
  } else if (badRedirect) {
    result.Error = "The page moved to an address that is not http or https";
  } else if (reply->error() != QNetworkReply::NoError) {
    result.Error = reply->errorString().toStdString();
  } else {
    result.Ok = true;
    result.Body = body.toStdString();
  }
  // Deleted while the manager and the locals captured by the handlers still exist.
  delete reply;
  return result;
}

int ImportWebPages(const std::vector<std::string>& addresses, TWebImportMode mode, const TWebElementMaker& make) {
  int made = 0;
  std::vector<TWebPage> pages;
  for (size_t i = 0; i < addresses.size(); ++i) {
    TWebPage page{addresses[i], {}, {}};
    const TFetchResult fetched = FetchWebPage(page.Address);
    try {
      // Only a local page needs the body. The other modes carry on after a failed fetch with an
      // empty title. The exception goes to the handler below, which reports it and lets the loop
      // continue.
      if (mode == TWebImportMode::LocalPages && !fetched.Ok) throw std::runtime_error(fetched.Error);
      if (fetched.Ok) {
        page.Title = PageTitle(fetched.Body);
        if (mode == TWebImportMode::LocalPages) page.Html = SanitizeHtml(fetched.Body);
      }
      switch (mode) {
        case TWebImportMode::Links:
        case TWebImportMode::LivePages: {
          const bool live = mode == TWebImportMode::LivePages;
          // The address stands in for a missing title. The colon goes into both the element's
          // title and the description in the HTML.
          const std::string title = (page.Title.empty() ? page.Address : page.Title) + ":";
          // An element counts only when make gives a number other than 0.
          if (make({LinkHTML(page.Address, title, live), (live ? "Live: " : "Link: ") + title, 0, live}) != 0) ++made;
          break;
        }
        case TWebImportMode::LocalPages:
          if (make({page.Html, page.Title.empty() ? page.Address : page.Title, 0, false}) != 0) ++made;
          break;
        // Only collected here; the single element is made after the loop, so this mode adds at
        // most one to the count.
        case TWebImportMode::PageOfLinks: pages.push_back(page); break;
      }
    } catch (const std::exception& e) {
      const char* what = mode == TWebImportMode::LocalPages ? "Error importing document" : "Error importing a link";
      ShowExceptionError(std::string(what) + "\r\n" + page.Address + "\r\n", e);
    }
  }
  if (mode == TWebImportMode::PageOfLinks) {
    std::string listTitle;
    const std::string html = PageOfLinksHTML(pages, listTitle);
    if (make({html, "Link list: " + listTitle, 0, false}) != 0) ++made;
  }
  return made;
}

}  // namespace kv
