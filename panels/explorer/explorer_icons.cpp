/*
 * Finds a picture by name, trying the host's bitmap library before ExplorerBitmaps_res.dll, and
 * converts it into an icon pair for rows or an HBITMAP for menus, with GDI+ started by each entry
 * point before its lookup.
 */
#include "panels/explorer/explorer_icons.h"

#include "panels/explorer/image_helpers.h"
#include "platform/gdi/gdiplus.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/module.h"

HMODULE ExplorerBitmapsModule() {
  // The static is set once, so a failed load stays null and is not tried again.
  static HMODULE module = LoadLibraryExW(L"ExplorerBitmaps_res.dll", nullptr, 0);
  return module;
}

namespace {
IconBitmap LoadPng(const std::wstring& picture) {
  auto bitmap = LoadGdiplusBitmapFromResource(znq_res::GetBitmapsResDLL(), kResourceKindPng, picture.c_str());
  if (!bitmap) bitmap = LoadGdiplusBitmapFromResource(ExplorerBitmapsModule(), kResourceKindPng, picture.c_str());
  return bitmap;
}
}  // namespace

bool LoadExplorerIcon(const std::wstring& picture, IconBitmap& colour, IconBitmap& grey) {
  CGdiplusInitializer gdiplus;
  colour = LoadPng(picture);
  if (!colour) return false;
  grey = MakeGrayscaleBitmap(colour);
  return true;
}

HBITMAP LoadExplorerBitmap(const std::wstring& picture) {
  CGdiplusInitializer gdiplus;
  auto bitmap = LoadPng(picture);
  HBITMAP out = nullptr;
  if (!bitmap || bitmap->GetHBITMAP(Gdiplus::Color(0xFF, 0xFF, 0xFF), &out) != Gdiplus::Ok) return nullptr;
  return out;
}
