// The GDI+ subset: counted start-up, failure statuses of undecodable images, encoders that
// round-trip through files, LockBits, GetHBITMAP onto a background and colour-keyed drawing.
#include "platform/gdi/gdiplus.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/uitest/uitest.h"

namespace {

using namespace Gdiplus;

// Each test runs inside one GDI+ start-up of its own, because a Bitmap made while none is
// outstanding does no more than report GdiplusNotInitialized. The tests share token_, which must
// hold a live start-up again by the time TearDown runs, and dir_, the folder under which File()
// places what they save.
class GdiPlus : public ui::test::Desktop {
 protected:
  // The desktop comes up before GDI+, and TearDown takes the two down in the opposite order.
  void SetUp() override {
    Desktop::SetUp();
    GdiplusStartupInput in;
    ASSERT_EQ(GdiplusStartup(&token_, &in, nullptr), Ok);
    dir_ = Folder();
  }
  void TearDown() override {
    GdiplusShutdown(token_);
    Desktop::TearDown();
  }
  std::wstring File(const char* name) const { return (dir_ / name).wstring(); }
  // The map is returned by value, so a pointer into a temporary one, as in &Encoders().at(...),
  // lasts only to the end of the full expression. Tests that need a CLSID for longer keep the map
  // in a local.
  static std::map<std::wstring, CLSID> Encoders() {
    UINT n = 0, size = 0;
    EXPECT_EQ(GetImageEncodersSize(&n, &size), Ok);
    std::vector<ImageCodecInfo> info(n);
    EXPECT_EQ(GetImageEncoders(n, size, info.data()), Ok);
    std::map<std::wstring, CLSID> out;
    for (const auto& i : info) out[i.MimeType] = i.Clsid;
    return out;
  }
  ULONG_PTR token_ = 0;
  std::filesystem::path dir_;
};

TEST_F(GdiPlus, StartupIsCountedAndImagesNeedIt) {
  // The count is compared with its value on entry, since the fixture's own start-up is already in
  // it.
  const int running = GdiplusStartupCount();
  ULONG_PTR second = 0;
  GdiplusStartupInput in;
  ASSERT_EQ(GdiplusStartup(&second, &in, nullptr), Ok);
  EXPECT_EQ(GdiplusStartupCount(), running + 1);
  GdiplusShutdown(second);
  EXPECT_EQ(GdiplusStartupCount(), running);
  // Gives up the fixture's start-up too, so that the bitmap below is constructed with none of this
  // test's left.
  GdiplusShutdown(token_);
  Bitmap early(4, 4);
  EXPECT_EQ(early.GetLastStatus(), GdiplusNotInitialized);
  // Started again into token_, since TearDown shuts that token down.
  ASSERT_EQ(GdiplusStartup(&token_, &in, nullptr), Ok);
}

TEST_F(GdiPlus, UndecodableImagesAreObjectsWithAFailureStatus) {
  Bitmap source(8, 8);
  ASSERT_EQ(source.GetLastStatus(), Ok);
  const auto png = File("whole.png");
  ASSERT_EQ(source.Save(png.c_str(), &Encoders().at(L"image/png")), Ok);
  std::ifstream in(std::filesystem::path(png), std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 20u);
  const auto cut = File("truncated.png");
  // Twenty bytes end inside the PNG header chunk: 8 of signature, 4 of chunk length, 4 of chunk
  // type and 4 of width, with the height cut off. The temporary stream closes at the end of the
  // statement, so the file is complete on disk before it is loaded.
  std::ofstream(std::filesystem::path(cut), std::ios::binary).write(bytes.data(), 20);
  struct Case {
    std::wstring path;
    Status expect;
  };
  for (const Case& c : {Case{cut, UnknownImageFormat}, Case{File("missing.png"), FileNotFound}}) {
    Bitmap* b = Bitmap::FromFile(c.path.c_str());
    // A failed load still yields an object, which the caller must delete; the reason is in its
    // status, and its size reads as 0.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetLastStatus(), c.expect);
    EXPECT_EQ(b->GetWidth(), 0u);
    Color px;
    EXPECT_NE(b->GetPixel(0, 0, &px), Ok);
    HBITMAP h = nullptr;
    EXPECT_NE(b->GetHBITMAP(Color(255, 255, 255), &h), Ok);
    delete b;
  }
  // 12 is the length of the text without its terminating null.
  Bitmap garbage(reinterpret_cast<const std::uint8_t*>("not an image"), 12);
  EXPECT_EQ(garbage.GetLastStatus(), UnknownImageFormat);
}

// An encoder is found by its MIME type, as the list names it; a type nobody writes finds none.
TEST_F(GdiPlus, AnEncoderIsFoundByItsMimeType) {
  const auto encoders = Encoders();
  for (const wchar_t* mime : {L"image/png", L"image/bmp", L"image/jpeg"}) {
    CLSID found{};
    ASSERT_TRUE(gdi::FindImageEncoder(mime, &found));
    EXPECT_EQ(std::memcmp(&found, &encoders.at(mime), sizeof found), 0);
  }
  CLSID none{};
  EXPECT_FALSE(gdi::FindImageEncoder(L"image/none", &none));
  EXPECT_FALSE(gdi::FindImageEncoder(nullptr, &none));
}

TEST_F(GdiPlus, EncodersRoundTripThroughFiles) {
  Bitmap b(6, 4, PixelFormat24bppRGB);
  // The products stay within a BYTE: x * 40 reaches 200 and y * 60 reaches 180. Three-argument
  // colours are opaque, so the 24-bit format loses nothing of them.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) b.SetPixel(x, y, Color(BYTE(x * 40), BYTE(y * 60), 200));
  const auto encoders = Encoders();
  ASSERT_TRUE(encoders.count(L"image/png") && encoders.count(L"image/bmp") && encoders.count(L"image/jpeg"));
  ULONG quality = 95;
  EncoderParameters params;
  params.Count = 1;
  params.Parameter[0].Guid = EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = EncoderParameterValueTypeLong;
  // The parameter holds the address of quality, not its value, so quality must outlive each Save,
  // and assigning to it later changes what params asks for.
  params.Parameter[0].Value = &quality;
  struct Case {
    const wchar_t* mime;
    const char* file;
    int tolerance;
  };
  // PNG and BMP are lossless and must match exactly, while JPEG may drift by up to 40 a channel.
  // All three are handed the quality parameter, and it must not make the lossless ones fail.
  for (const Case& c :
       {Case{L"image/png", "a.png", 0}, Case{L"image/bmp", "a.bmp", 0}, Case{L"image/jpeg", "a.jpg", 40}}) {
    const auto path = File(c.file);
    ASSERT_EQ(b.Save(path.c_str(), &encoders.at(c.mime), &params), Ok) << c.file;
    Bitmap back(path.c_str());
    ASSERT_EQ(back.GetLastStatus(), Ok) << c.file;
    ASSERT_EQ(back.GetWidth(), 6u);
    ASSERT_EQ(back.GetHeight(), 4u);
    Color want, got;
    // Pixel (5, 3) was set to (200, 180, 200). Were the rows read back upside down, its green
    // would be that of row 0, which is 0, beyond even the JPEG tolerance.
    b.GetPixel(5, 3, &want);
    back.GetPixel(5, 3, &got);
    EXPECT_NEAR(got.GetR(), want.GetR(), c.tolerance) << c.file;
    EXPECT_NEAR(got.GetG(), want.GetG(), c.tolerance) << c.file;
    EXPECT_NEAR(got.GetB(), want.GetB(), c.tolerance) << c.file;
  }
  // One past the top of the 0 to 100 quality scale; params sees the new value through its pointer.
  quality = 101;
  EXPECT_EQ(b.Save(File("bad.jpg").c_str(), &encoders.at(L"image/jpeg"), &params), InvalidParameter);
  CLSID unknown;
  EXPECT_EQ(b.Save(File("x.bin").c_str(), &unknown), UnknownImageFormat);
}

TEST_F(GdiPlus, LockBitsWritesBackAndHbitmapCompositesOnTheBackground) {
  Bitmap b(4, 2);  // 32bppARGB starts transparent
  BitmapData data;
  Rect r(1, 0, 2, 2);
  ASSERT_EQ(b.LockBits(&r, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
  // The stride is that of the locked rectangle, 2 pixels of 4 bytes, and not the 16 bytes of a
  // whole row of the bitmap. Scan0 is therefore pixel (1, 0), the rectangle's corner.
  EXPECT_EQ(data.Stride, 8);
  // The refused call is given the same BitmapData, and Scan0 is used right after it, so a refusal
  // has to leave the first lock's data as it was.
  EXPECT_EQ(b.LockBits(&r, ImageLockModeRead, PixelFormat32bppARGB, &data),
            WrongState);  // one lock at a time
  auto* px = static_cast<std::uint8_t*>(data.Scan0);
  px[0] = 10, px[1] = 20, px[2] = 30, px[3] = 255;  // B, G, R, A of (1, 0)
  ASSERT_EQ(b.UnlockBits(&data), Ok);
  Color c;
  b.GetPixel(1, 0, &c);
  EXPECT_EQ(c.GetValue(), Color(255, 30, 20, 10).GetValue());
  HBITMAP h = nullptr;
  ASSERT_EQ(b.GetHBITMAP(Color(255, 0, 128, 255), &h), Ok);
  QImage img = gdi::ImageOf(h);
  EXPECT_EQ(img.pixelColor(1, 0).rgb() & 0xFFFFFF, 0x1E140Au);  // opaque: its own colour
  EXPECT_EQ(img.pixelColor(0, 0).rgb() & 0xFFFFFF, 0x0080FFu);  // transparent: the background
  DeleteObject(h);
}

// Large pictures: decoded into the buffer the bitmap keeps, locked as ARGB in place, and the
// buffer of one that is gone reused for the next of its size, with that picture's own pixels.
TEST_F(GdiPlus, PicturesAreReadIntoTheBufferTheyKeepAndLockedInPlace) {
  const int w = 2000, h = 1200;
  const std::size_t bytes = std::size_t{w} * h * 4;
  // An ASSERT inside a lambda leaves only the lambda, so a failed save does not stop the test
  // here; the statuses checked after loading do that for the red and blue pictures.
  auto save = [&](const char* name, QRgb fill, QImage::Format format) {
    QImage img(w, h, format);
    img.fill(fill);
    // One odd pixel near the start shows that positions and channel order survive; it is half
    // transparent only where the format has alpha.
    img.setPixel(7, 5, qRgba(1, 2, 3, format == QImage::Format_ARGB32 ? 128 : 255));
    ASSERT_TRUE(img.save(QString::fromStdWString(File(name)), "PNG"));
  };
  save("red.png", qRgb(200, 0, 0), QImage::Format_RGB32);
  save("blue.png", qRgb(0, 0, 200), QImage::Format_RGB32);
  save("clear.png", qRgba(0, 90, 0, 40), QImage::Format_ARGB32);
  save("grey.png", qRgb(77, 77, 77), QImage::Format_Grayscale8);
  const Rect all(0, 0, w, h);
  BitmapData d;
  // Reads through d, so it may be called only between a successful LockBits and its UnlockBits.
  // Pixel (7, 5), for example, lies 5 * 8000 + 7 * 4 = 40028 bytes after Scan0.
  auto bgra = [&](int x, int y) {
    std::uint8_t px[4];
    std::memcpy(px, static_cast<const std::uint8_t*>(d.Scan0) + std::size_t(y) * d.Stride + std::size_t(x) * 4, 4);
    return std::vector<int>{px[0], px[1], px[2], px[3]};
  };
  void* first = nullptr;
  // Takes the place a freed copy would leave, so that an address seen again is the picture's own.
  std::vector<std::uint8_t> hold;
  {
    // This bitmap has to be destroyed at the end of the block, before the blue one is loaded, or
    // its buffer would not be free for reuse.
    Bitmap red(File("red.png").c_str());
    ASSERT_EQ(red.GetLastStatus(), Ok);
    ASSERT_EQ(red.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
    first = d.Scan0;
    EXPECT_EQ(d.Stride, w * 4);
    EXPECT_EQ(bgra(0, 0), (std::vector<int>{0, 0, 200, 255}));  // opaque: alpha 255
    EXPECT_EQ(bgra(7, 5), (std::vector<int>{3, 2, 1, 255}));
    ASSERT_EQ(red.UnlockBits(&d), Ok);
    hold.assign(bytes, 1);
    ASSERT_EQ(red.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
    EXPECT_EQ(d.Scan0, first) << "the pixels were copied to be locked";
    // Besides testing the write, this leaves a mark in the last row that the blue picture must
    // overwrite: the same pixel is read again there.
    static_cast<std::uint8_t*>(d.Scan0)[std::size_t(h - 1) * d.Stride + 4] = 99;  // blue of (1, h - 1)
    ASSERT_EQ(red.UnlockBits(&d), Ok);
    Color c;
    ASSERT_EQ(red.GetPixel(1, h - 1, &c), Ok);
    EXPECT_EQ(c.GetValue(), Color(255, 200, 0, 99).GetValue());
  }
  std::vector<std::uint8_t> hold_too(bytes, 2);  // where a freed picture would be had it gone
  {
    Bitmap blue(File("blue.png").c_str());
    ASSERT_EQ(blue.GetLastStatus(), Ok);
    ASSERT_EQ(blue.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
    EXPECT_EQ(d.Scan0, first) << "the next picture of that size was not decoded into the buffer the last one left";
    EXPECT_EQ(bgra(0, 0), (std::vector<int>{200, 0, 0, 255}));
    EXPECT_EQ(bgra(1, h - 1), (std::vector<int>{200, 0, 0, 255}));  // nothing of the last picture
    ASSERT_EQ(blue.UnlockBits(&d), Ok);
  }
  // Pictures with alpha, and of other formats, come as ARGB all the same.
  Bitmap clear(File("clear.png").c_str()), grey(File("grey.png").c_str());
  Color c;
  ASSERT_EQ(clear.GetPixel(0, 0, &c), Ok);
  // The colour comes back as saved, not multiplied by its alpha: 90 scaled by 40 / 255 would read
  // as about 14.
  EXPECT_EQ(c.GetValue(), Color(40, 0, 90, 0).GetValue());
  ASSERT_EQ(clear.GetPixel(7, 5, &c), Ok);
  EXPECT_EQ(c.GetValue(), Color(128, 1, 2, 3).GetValue());
  ASSERT_EQ(grey.GetPixel(0, 0, &c), Ok);
  EXPECT_EQ(c.GetValue(), Color(255, 77, 77, 77).GetValue());
}

TEST_F(GdiPlus, ColourKeyedDrawImageLeavesKeyedPixelsOut) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(nullptr, 4, 1);
  // The previous bitmap is kept so that it can be selected back in at the end; a bitmap still
  // selected into a DC cannot be deleted.
  HGDIOBJ old = SelectObject(dc, target);
  {
    // The Graphics lives in its own block, so it is gone before the pixels are read through the DC
    // and before the DC is deleted.
    Graphics g(dc);
    SolidBrush white(Color(255, 255, 255));
    ASSERT_EQ(g.FillRectangle(&white, 0, 0, 4, 1), Ok);
    Bitmap src(4, 1, PixelFormat24bppRGB);
    const Color row[4] = {Color(255, 0, 255), Color(0, 0, 255), Color(250, 5, 250), Color(0, 255, 0)};
    for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, row[x]);
    ImageAttributes keyed;
    // A pixel is left out only when all its channels lie within the range. (250, 5, 250) does and
    // is dropped, while (0, 0, 255) has a matching blue but a red of 0, below 240, and is drawn.
    keyed.SetColorKey(Color(240, 0, 240), Color(255, 10, 255));  // magenta and its near shades
    // Even with a smoothing filter, a drawing at 1:1 must not bleed the keyed colour into its
    // neighbours, hence the exact comparisons below.
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    ASSERT_EQ(g.DrawImage(&src, Rect(0, 0, 4, 1), 0, 0, 4, 1, UnitPixel, &keyed), Ok);
  }
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 3, 0), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

// A two-frame animated GIF of one pixel: red for 100 ms, then blue for 200 ms, looping for ever.
const std::vector<std::uint8_t> kTwoFrames = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,  // screen 1 x 1, a two-colour table
    0xFF, 0, 0, 0, 0, 0xFF,                                // red, blue
    0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,  // loop for ever
    0x21, 0xF9, 4, 0, 10, 0, 0, 0,                     // 10/100 s
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,  // colour 0
    0x21, 0xF9, 4, 0, 20, 0, 0, 0,                     // 20/100 s
    0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,  // colour 1
    0x3B};

TEST_F(GdiPlus, AnimatedGifFramesAndTheirDelays) {
  Bitmap gif(kTwoFrames.data(), kTwoFrames.size());
  ASSERT_EQ(gif.GetLastStatus(), Ok);
  GUID dim;
  ASSERT_EQ(gif.GetFrameDimensionsList(&dim, 1), Ok);
  EXPECT_EQ(dim, FrameDimensionTime);
  ASSERT_EQ(gif.GetFrameCount(&FrameDimensionTime), 2u);
  Color px;
  // Frame 0 is the active one after loading, and GetPixel reads whichever frame is active.
  gif.GetPixel(0, 0, &px);
  EXPECT_EQ(px.ToCOLORREF(), RGB(255, 0, 0));
  ASSERT_EQ(gif.SelectActiveFrame(&FrameDimensionTime, 1), Ok);
  gif.GetPixel(0, 0, &px);
  EXPECT_EQ(px.ToCOLORREF(), RGB(0, 0, 255));
  EXPECT_EQ(gif.SelectActiveFrame(&FrameDimensionTime, 2), InvalidParameter);
  // The size covers the PropertyItem and the values its value pointer leads to, so the item is
  // laid over a raw byte buffer and not declared as a plain struct.
  const UINT size = gif.GetPropertyItemSize(PropertyTagFrameDelay);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  ASSERT_EQ(gif.GetPropertyItem(PropertyTagFrameDelay, size, item), Ok);
  // The length is in bytes, 4 for each frame's delay; the delays are in hundredths of a second, so
  // 10 stands for 100 ms.
  ASSERT_EQ(item->length, 2 * sizeof(std::int32_t));
  EXPECT_EQ(static_cast<const std::int32_t*>(item->value)[0], 10);
  EXPECT_EQ(static_cast<const std::int32_t*>(item->value)[1], 20);
  EXPECT_EQ(gif.GetPropertyItem(PropertyTagFrameDelay, size - 1, item), InvalidParameter);
  // A still image has one frame and no delays.
  Bitmap still(2, 2);
  EXPECT_EQ(still.GetFrameCount(&FrameDimensionTime), 1u);
  EXPECT_EQ(still.GetPropertyItemSize(PropertyTagFrameDelay), 0u);
  EXPECT_EQ(still.GetPropertyItem(PropertyTagFrameDelay, 64, item), PropertyNotFound);
}

// What the COM layer will install: here the "stream" is a vector of bytes in disguise.
bool VectorReader(IStream* stream, std::vector<std::uint8_t>* out) {
  *out = *reinterpret_cast<const std::vector<std::uint8_t>*>(stream);
  // Reading succeeds whatever the bytes are; whether they make a picture is left to the decoder,
  // which is where the junk below fails.
  return true;
}

TEST_F(GdiPlus, BitmapsFromAStreamGoThroughTheInstalledReader) {
  // The pointer is no real COM object and may be handed only to VectorReader, which casts it back
  // and copies from it without changing the vector.
  auto* stream = reinterpret_cast<IStream*>(const_cast<std::vector<std::uint8_t>*>(&kTwoFrames));
  // Cleared first, so that the result does not depend on a reader installed earlier.
  gdi::SetStreamReader(nullptr);
  std::unique_ptr<Bitmap> none(Bitmap::FromStream(stream));
  EXPECT_EQ(none->GetLastStatus(), UnknownImageFormat);
  gdi::SetStreamReader(&VectorReader);
  std::unique_ptr<Bitmap> read(Bitmap::FromStream(stream));
  EXPECT_EQ(read->GetLastStatus(), Ok);
  EXPECT_EQ(read->GetFrameCount(&FrameDimensionTime), 2u);
  std::vector<std::uint8_t> junk = {1, 2, 3};
  std::unique_ptr<Bitmap> bad(Bitmap::FromStream(reinterpret_cast<IStream*>(&junk)));
  EXPECT_EQ(bad->GetLastStatus(), UnknownImageFormat);
  // The reader is not tied to a bitmap or to the fixture, so it is taken out here and not left for
  // later tests.
  gdi::SetStreamReader(nullptr);
}

TEST_F(GdiPlus, IconsFromBitmapsKeepTheirTransparency) {
  // GDI+: alpha goes with the pixels.
  Bitmap half(2, 1);
  half.SetPixel(0, 0, Color(255, 0, 128, 0));
  // Black with zero alpha: were the alpha lost on the way to the icon, this pixel would be drawn
  // black over the white canvas.
  half.SetPixel(1, 0, Color(0, 0, 0, 0));
  HICON from_plus = nullptr;
  ASSERT_EQ(half.GetHICON(&from_plus), Ok);
  // GDI: a colour bitmap without alpha and a mask whose set bits are transparent.
  const std::uint8_t colour_bits[] = {0, 0, 200, 0, 0, 0, 200, 0};  // two red pixels, BGRX
  // The leftmost pixel is the highest bit, so 0x40, binary 01000000, marks x = 1. The second byte
  // pads the row to the 16 bits CreateBitmap expects.
  const std::uint8_t mask_bits[] = {0x40, 0};                     // the second pixel transparent
  ICONINFO info;
  info.hbmColor = CreateBitmap(2, 1, 1, 32, colour_bits);
  info.hbmMask = CreateBitmap(2, 1, 1, 1, mask_bits);
  HICON from_gdi = CreateIconIndirect(&info);
  ASSERT_NE(from_gdi, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(nullptr, 4, 1);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all{0, 0, 4, 1};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Zero width and height without DI_DEFAULTSIZE draw an icon at its own size, 2 by 1, so this one
  // covers x 0 and 1 and the next covers 2 and 3.
  DrawIconEx(dc, 0, 0, from_plus, 0, 0, 0, nullptr, DI_NORMAL);
  DrawIconEx(dc, 2, 0, from_gdi, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 0), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  DestroyIcon(from_plus);
  DestroyIcon(from_gdi);
  // CreateIconIndirect makes copies of the two bitmaps, so they remain the test's to delete, apart
  // from the icon.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

}  // namespace
