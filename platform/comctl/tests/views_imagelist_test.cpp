// Image lists: cutting strips into images, masks by colour and by bitmap, drawing.
#include "views_support.h"

namespace views_test {
namespace {

using ImageList = ViewsTest;

// Makes a w by h bitmap of one colour with a single pixel of the key colour in the top row at
// key_x. The caller owns the result and must delete it.
HBITMAP Strip(int w, int h, COLORREF fill, COLORREF key, int key_x) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, w, h);
  HGDIOBJ old = SelectObject(dc, bmp);
  HBRUSH b = CreateSolidBrush(fill);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, b);
  DeleteObject(b);
  SetPixel(dc, key_x, 0, key);
  // The bitmap is taken out of the DC before the DC goes, which leaves it free for use by the
  // image list.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

TEST_F(ImageList, StripsAreCutAndMaskedByColour) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2);
  // A strip 12 wide gives three images of 4. Pixel 5 falls in image 1 at x = 1, since 5 = 4 + 1.
  HBITMAP strip = Strip(12, 4, RGB(10, 20, 30), RGB(255, 0, 255), 5);
  EXPECT_EQ(ImageList_AddMasked(il, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  QImage second = platform::comctl::ImageListImage(il, 1);
  EXPECT_EQ(qAlpha(second.pixel(1, 0)), 0) << "the key colour is transparent";
  EXPECT_EQ(second.pixel(2, 0), qRgba(10, 20, 30, 255));
  // Adding returns the index of the first new image. The strip's three images become 3 to 5, so
  // the keyed pixel is now looked for in image 4.
  EXPECT_EQ(ImageList_Add(il, strip, nullptr), 3);
  EXPECT_EQ(qAlpha(platform::comctl::ImageListImage(il, 4).pixel(1, 0)), 255) << "no mask: opaque";
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(ImageList_GetImageCount(il), 5);
  // An index of -1 removes every image.
  EXPECT_TRUE(ImageList_Remove(il, -1));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_EQ(ImageList_Add(il, nullptr, nullptr), -1);
  DeleteObject(strip);
  ImageList_Destroy(il);
  EXPECT_FALSE(ImageList_Destroy(il)) << "a second destroy is refused";
}

TEST_F(ImageList, DrawingShowsTheBackgroundThroughMaskedPixels) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP strip = Strip(4, 4, RGB(200, 0, 0), RGB(255, 255, 255), 0);
  ASSERT_EQ(ImageList_AddMasked(il, strip, RGB(255, 255, 255)), 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(nullptr, 8, 8);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 8, 8};
  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
  FillRect(dc, &all, green);
  DeleteObject(green);
  ASSERT_TRUE(ImageList_Draw(il, 0, dc, 2, 2, ILD_TRANSPARENT));
  // Drawn at (2, 2), the image covers 2 to 5 both ways. Its keyed pixel 0 lands on (2, 2) and lets
  // the green through, while (3, 2) shows the fill.
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 128, 0)) << "masked pixel";
  EXPECT_EQ(GetPixel(dc, 3, 2), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 6, 6), RGB(0, 128, 0)) << "outside the image";
  // The list holds one image, so index 1 is out of range.
  EXPECT_FALSE(ImageList_Draw(il, 1, dc, 0, 0, ILD_NORMAL));
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  DeleteObject(strip);
  ImageList_Destroy(il);
}

}  // namespace
}  // namespace views_test
