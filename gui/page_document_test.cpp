// Pictures of a page come from its folder only, each name read once, and a
// picture that is not there shows the mark: Qt never goes looking for it.
#include "gui/page_document.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>

#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

QImage Picture(const QVariant& v) { return v.value<QImage>(); }

bool IsRed(const QImage& image) { return !image.isNull() && image.pixelColor(1, 1) == QColor(Qt::red); }

TEST(PageDocument, PicturesComeFromThePagesFolderOnly) {
  TTempFolder folder;
  QImage red(4, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  fs::create_directories(folder.Path() / "page" / "files");
  const auto save = [&](const fs::path& file) { ASSERT_TRUE(red.save(QString::fromStdString(file.string()))); };
  save(folder.Path() / "page" / "files" / "in.png");
  save(folder.Path() / "out.png");
  fs::create_symlink(folder.Path() / "out.png", folder.Path() / "page" / "link.png");
  const QString outside = QString::fromStdString((folder.Path() / "out.png").string());

  TPageDocument document;
  document.SetBaseFolder(QString::fromStdString((folder.Path() / "page").string()));
  EXPECT_TRUE(IsRed(Picture(document.loadResource(QTextDocument::ImageResource, QUrl("files/in.png")))));
  EXPECT_TRUE(IsRed(Picture(document.loadResource(QTextDocument::ImageResource, QUrl("FILES\\\\In.png")))));
  for (const QString& name : {QStringLiteral("../out.png"), outside, QStringLiteral("link.png"),
                              QStringLiteral("https://example.com/out.png"), QStringLiteral("gone.png")}) {
    const QImage shown = Picture(document.loadResource(QTextDocument::ImageResource, QUrl(name)));
    EXPECT_EQ(shown, MissingPictureMark()) << name.toStdString();
  }

  // A picture named from outside shows the mark when the page is laid out
  // and painted, also where Qt would read the file itself.
  document.setHtml(QStringLiteral("<p><img src=\"%1\" width=40 height=40>").arg(outside));
  QImage painted(60, 60, QImage::Format_RGB32);
  painted.fill(Qt::white);
  {
    QPainter p(&painted);
    document.drawContents(&p);
  }
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 60; ++y) ASSERT_NE(painted.pixelColor(x, y), QColor(Qt::red)) << x << "," << y;

  // Without a folder every picture is the mark; a new folder reads afresh.
  document.SetBaseFolder({});
  EXPECT_EQ(Picture(document.loadResource(QTextDocument::ImageResource, QUrl("files/in.png"))), MissingPictureMark());
  document.SetBaseFolder(QString::fromStdString((folder.Path() / "page").string()));
  EXPECT_TRUE(IsRed(Picture(document.loadResource(QTextDocument::ImageResource, QUrl("files/in.png")))));
}

}  // namespace
}  // namespace kv
