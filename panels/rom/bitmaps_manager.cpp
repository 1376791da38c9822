#include "panels/rom/bitmaps_manager.h"

#include <QImage>
#include <cstdlib>
#include <cstring>

#include "platform/base/product_log.h"
#include "platform/gdi/gdi.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/module.h"

namespace {

HBITMAP DibOf(int width, int height, int bits, void** pixels) {
  BITMAPINFO info;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

// A 32-bit picture scaled smoothly to width x height, its alpha kept; null for another kind.
HBITMAP ScaledTo(HBITMAP source, int width, int height) {
  BITMAP info{};
  if (!source || GetObjectW(source, sizeof info, &info) == 0 || info.bmBitsPixel != 32 || !info.bmBits) return nullptr;
  const int h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  const QImage image(static_cast<const uchar*>(info.bmBits), info.bmWidth, h, info.bmWidthBytes, QImage::Format_ARGB32);
  const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
  void* pixels = nullptr;
  HBITMAP copy = DibOf(width, height, 32, &pixels);
  if (!copy || !pixels) return nullptr;
  BITMAP target{};
  GetObjectW(copy, sizeof target, &target);
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * target.bmWidthBytes,
                scaled.constScanLine(y), static_cast<std::size_t>(width) * 4);
  return copy;
}

}  // namespace

HBITMAP LoadResourceImageAsHBitmap(HMODULE module, int kind, const wchar_t* resourceName) {
  if (!module || kind != 5 || !resourceName) return nullptr;
  HRSRC found = FindResourceW(module, resourceName, L"PNG");
  if (!found) return nullptr;
  const auto* bytes = static_cast<const uchar*>(LockResource(LoadResource(module, found)));
  const DWORD size = SizeofResource(module, found);
  if (!bytes || !size) return nullptr;
  const QImage image = QImage::fromData(bytes, static_cast<int>(size), "PNG").convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return nullptr;
  void* pixels = nullptr;
  HBITMAP bitmap = DibOf(image.width(), image.height(), 32, &pixels);
  if (!bitmap || !pixels) return bitmap;
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * image.width() * 4, image.constScanLine(y),
                static_cast<std::size_t>(image.width()) * 4);
  return bitmap;
}

namespace znq_res {

HBITMAP To24BitOnWhite(HBITMAP source) {
  BITMAP info{};
  if (!source || GetObjectW(source, sizeof info, &info) == 0 || info.bmBitsPixel != 32 || !info.bmBits) return nullptr;
  const int width = info.bmWidth, height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  void* pixels = nullptr;
  HBITMAP copy = DibOf(width, height, 24, &pixels);
  if (!copy || !pixels) return nullptr;
  BITMAP target{};
  GetObjectW(copy, sizeof target, &target);
  for (int y = 0; y < height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(info.bmBits) + static_cast<std::size_t>(y) * info.bmWidthBytes;
    auto* out = static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * target.bmWidthBytes;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = in + 4 * x;  // blue, green, red, alpha
      const bool white = p[3] < 151;
      for (int c = 0; c < 3; ++c) out[3 * x + c] = white ? 255 : p[c];
    }
  }
  return copy;
}

HBITMAP BitmapsManager::LoadBitmapW(const wchar_t* name, bool nextSize, bool cache, bool to24Bit) {
  if (!name || !*name) return nullptr;
  if (cache)
    if (const auto it = cache_.find(name); it != cache_.end()) return static_cast<HBITMAP>(it->second.get());
  const int size = nextSize ? GetNextBitmapsSize(width_) : width_;
  const std::wstring resource = look_ < 0 ? FindBitmapNameRC(name) : FindBitmapNameRC(name, look_, size);
  auto load = [this](const std::wstring& n) {
    return loader_ ? loader_(n) : LoadResourceImageAsHBitmap(GetBitmapsResDLL(), 5, n.c_str());
  };
  HBITMAP h = load(resource);
  if (!h && resource != name) h = load(name);
  if (!h) {
    platform::WriteProductLog(2, std::string_view("znq_res::BitmapsManager::LoadBitmapW: Can't load bitmap"));
    return nullptr;
  }
  // A picture asked for by its plain name (no size in it) of another size than the manager's
  // is scaled to it: the grids and bars that draw it keep room for the manager's size only,
  // and drew the rest cut off.
  BITMAP info{};
  if (look_ < 0 && GetObjectW(h, sizeof info, &info) && width_ > 0 && height_ > 0 &&
      (info.bmWidth != width_ || std::abs(info.bmHeight) != height_) && !nextSize) {
    if (HBITMAP scaled = ScaledTo(h, width_, height_)) {
      DeleteObject(h);
      h = scaled;
    }
  }
  if (to24Bit) {
    HBITMAP flat = To24BitOnWhite(h);
    DeleteObject(h);
    if (!flat) return nullptr;
    h = flat;
  }
  std::shared_ptr<void> held(h, [](void* b) { DeleteObject(static_cast<HBITMAP>(b)); });
  if (cache)
    cache_[name] = held;
  else
    owned_.push_back(held);
  return h;
}

BitmapsManager::Loader PanelPicturesLoader() {
  return [](const std::wstring& resource) -> HBITMAP {
    if (HBITMAP h = LoadResourceImageAsHBitmap(GetBitmapsResDLL(), 5, resource.c_str())) return h;
    static HMODULE own = LoadLibraryExW(L"RomPanels_res.dll", nullptr, 0);
    return LoadResourceImageAsHBitmap(own, 5, resource.c_str());
  };
}

}  // namespace znq_res
