/*
 * Checks that ConvertToRgba turns small images painted in memory into tightly packed R, G, B, A
 * bytes, and that a null image or a missing file ends in an empty pixel buffer.
 */
#include "orbit/texture.h"

#include <gtest/gtest.h>

#include <QImage>

namespace orbitelle {
namespace {

// Odd widths make padded rows, where reading by bytes per pixel alone runs past the buffer.
TEST(TextureTest, EveryDepthBecomesPackedRgba) {
  const struct {
    QImage::Format format;
    const char* name;
  } formats[] = {{QImage::Format_Mono, "1-bit"},        {QImage::Format_Indexed8, "8-bit"},
                 {QImage::Format_Grayscale8, "grey 8"}, {QImage::Format_RGB16, "16-bit"},
                 {QImage::Format_RGB888, "24-bit"},     {QImage::Format_ARGB32, "32-bit"}};
  // Black and white survive conversion to each listed format, so one set of expected values serves
  // them all. A 7-pixel row needs 21 bytes in RGB888 but is stored in 24.
  QImage source(7, 3, QImage::Format_ARGB32);
  source.fill(Qt::white);
  source.setPixel(0, 0, qRgba(0, 0, 0, 255));
  source.setPixel(6, 2, qRgba(0, 0, 0, 255));
  for (const auto& f : formats) {
    const QImage image = source.convertToFormat(f.format);
    const auto rgba = ConvertToRgba(image);
    ASSERT_EQ(rgba.width, 7) << f.name;
    ASSERT_EQ(rgba.height, 3) << f.name;
    ASSERT_EQ(rgba.pixels.size(), 7u * 3 * 4) << f.name;
    // Pixel (6, 2) is the last one: (2 * 7 + 6) * 4 = 80, the start of the final 4 of 84 bytes.
    const auto px = [&](int x, int y) { return &rgba.pixels[(y * 7 + x) * 4]; };
    EXPECT_EQ(px(0, 0)[0], 0) << f.name;
    EXPECT_EQ(px(0, 0)[3], 255) << f.name;
    EXPECT_EQ(px(6, 2)[1], 0) << f.name;
    EXPECT_EQ(px(3, 1)[0], 255) << f.name;
    EXPECT_EQ(px(3, 1)[2], 255) << f.name;
  }
}

TEST(TextureTest, ChannelsKeepTheirOrderAndAlpha) {
  QImage image(1, 1, QImage::Format_ARGB32);
  // Three different values make a swap of red and blue show up.
  image.setPixel(0, 0, qRgba(10, 20, 30, 255));
  const auto rgba = ConvertToRgba(image);
  ASSERT_EQ(rgba.pixels.size(), 4u);
  EXPECT_EQ(rgba.pixels[0], 10);
  EXPECT_EQ(rgba.pixels[1], 20);
  EXPECT_EQ(rgba.pixels[2], 30);
  EXPECT_EQ(rgba.pixels[3], 255);
}

TEST(TextureTest, MissingPictureGivesNothing) {
  EXPECT_TRUE(ConvertToRgba(QImage()).pixels.empty());
  EXPECT_TRUE(LoadRgba("no-such-picture.png").pixels.empty());
}

}  // namespace
}  // namespace orbitelle
