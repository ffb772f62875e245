/*
 * Checks which calls keep the label's picture, which empty it and which errors they report. One
 * label is used throughout, so each step starts from the picture the step before left.
 */
#include "foundation/ui/image_control.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(ImageControl, ShowsPicturesByTheFormatOfTheirExtension) {
  TTempFolder folder;
  testing::TScriptedMessageBox box;
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(folder / "a.png"), "PNG"));
  ASSERT_TRUE(picture.save(QString::fromStdString(folder / "b.jpg"), "JPG"));
  TTempFolder::Write(folder.Path() / "empty.png", "");

  QLabel image;
  EXPECT_TRUE(ShowImageFile(&image, folder / "b.jpg"));
  EXPECT_EQ(image.pixmap().size(), QSize(8, 6));
  // The label still holds b.jpg here, which is how the next line can tell that the file was
  // refused before anything was cleared.
  EXPECT_FALSE(ShowImageFile(&image, folder / "empty.png"));
  EXPECT_EQ(image.pixmap().size(), QSize(8, 6)) << "a wrong file leaves the picture";
  EXPECT_FALSE(ShowImageFile(&image, folder / "missing.png"));
  EXPECT_EQ(box.Errors(), (std::vector<std::string>{"Wrong image file: " + folder / "empty.png",
                                                    "Wrong image file: " + folder / "missing.png"}));

  // Forgets the two errors above, so the checks below see only what LoadImageFile reports.
  box.Clear();
  LoadImageFile(&image, 6, folder / "a.png");
  EXPECT_TRUE(image.pixmap().isNull()) << "code 6 loads nothing";
  EXPECT_TRUE(box.Shown().empty());
  // The label is already empty from the step with code 6, so the error text is what proves that
  // this load was tried and failed.
  LoadImageFile(&image, 2, folder / "a.png");  // a PNG read as JPEG
  EXPECT_TRUE(image.pixmap().isNull());
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"Cannot load image file: " + folder / "a.png"});
  // The same file that failed as JPEG loads once no format is forced on it.
  LoadImageFile(&image, 0, folder / "a.png");
  EXPECT_EQ(image.pixmap().size(), QSize(8, 6)) << "code 0: the picture tells its format";
}

}  // namespace
}  // namespace kv
