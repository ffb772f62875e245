// Member files shown through the Qt controls: a picture read by Qt's image
// reader into a label, a sound handed to a Qt Multimedia player.
#include "registries/ui/member_views.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMediaPlayer>

#include "registries/object_registry.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"
#include "testing/test_filespace.h"

namespace kv {
namespace {

class MemberViewsTest : public testing::TRegistryFixture {
 protected:
  MemberViewsTest() : TRegistryFixture(29) {}
  testing::TTestRegistryHost host_;
  testing::TTestFilespace filespace_{dir_};
};

TEST_F(MemberViewsTest, ImageMembersAreReadIntoTheLabel) {
  TObjectRegistry images(rkImage, "image", dir_.string());
  QImage picture(12, 7, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  std::filesystem::create_directories(filespace_.File(11, "").parent_path());
  ASSERT_TRUE(picture.save(QString::fromStdString(filespace_.File(11, "jpg").string()), "JPG", 80));
  const int32_t member = images.AddObjectMember("blue", 11);
  images.SetMemberFormat(member, 2);

  QLabel label;
  TLabelImageView view(&label);
  int32_t p = member;
  images.LoadImageMember(view, p, false);
  ASSERT_FALSE(label.pixmap().isNull());
  EXPECT_EQ(label.pixmap().size(), QSize(12, 7));
  // A member whose file is gone leaves no picture behind.
  std::filesystem::remove(filespace_.File(11, "jpg"));
  images.LoadImageMember(view, p, false);
  EXPECT_TRUE(label.pixmap().isNull());
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(MemberViewsTest, SoundMembersAreGivenToThePlayer) {
  TObjectRegistry sounds(rkSound, "sound", dir_.string());
  TTempFolder::Write(filespace_.File(12, "wav"), "RIFF");
  const int32_t member = sounds.AddObjectMember("ring", 12);
  QMediaPlayer player;
  TMediaPlayerControl control(&player);
  int32_t p = member;
  sounds.AssignSoundFile(control, p);
  EXPECT_EQ(player.source().toLocalFile().toStdString(), filespace_.File(12, "wav").string());
  int32_t none = 0;
  sounds.AssignSoundFile(control, none);
  EXPECT_TRUE(player.source().isEmpty());
}

}  // namespace
}  // namespace kv
