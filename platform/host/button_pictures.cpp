// Pictures for grid cells.
#include "platform/host/button_pictures.h"

#include <algorithm>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/winapi/module.h"

bool CreateSystemUIFont(mfc::CFont& font) {
  NONCLIENTMETRICSW metrics;
  // The structure's own size: wide characters are 4 bytes here, so not the 504 of a 2-byte layout.
  metrics.cbSize = sizeof(metrics);
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return false;
  font.DeleteObject();
  return font.CreateFontIndirect(&metrics.lfMessageFont) != FALSE;
}

int DrawCenteredText(HDC dc, const wchar_t* text, const RECT& rect) {
  if (!text || !*text || rect.left >= rect.right || rect.top >= rect.bottom) return 0;
  std::wstring t(text);
  if (t.size() > 32000) t.resize(32000);
  const UINT flags = t.find(L'\n') != std::wstring::npos ? 0x2845u : 0x6845u;
  RECT measured = rect;
  ::DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &measured, flags | DT_CALCRECT);
  const int h = std::min(measured.bottom - measured.top, rect.bottom - rect.top);
  RECT out{rect.left, (rect.top + rect.bottom - h) / 2, rect.right, 0};
  out.bottom = out.top + h;
  ::DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &out, flags);
  return measured.right - measured.left;
}

namespace {

// A bitmap drawn by draw on a memory DC, handed to a picture that owns it.
template <class Draw>
IPictureDisp* MakeCellPicture(HWND window, int width, int height, WORD bits, Draw draw) {
  if (!window || !LoadLibraryW(L"UxTheme.dll")) return nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!bitmap) {
    ::DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT r{0, 0, width, height};
  draw(dc, r);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof(PICTDESC);
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bitmap;
  desc.bmp.hpal = nullptr;
  IPictureDisp* picture = nullptr;
  if (OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&picture)) != S_OK) {
    ::DeleteObject(bitmap);
    return nullptr;
  }
  return picture;
}

}  // namespace

IPictureDisp* CreateThemedButtonBitmap(HWND window, int width, int height, bool pressed,
                                       const CZNQString& caption, HFONT font) {
  return MakeCellPicture(window, width, height, 32, [&](HDC dc, RECT r) {
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &r, white);
    ::DeleteObject(white);
    if (HTHEME theme = OpenThemeData(window, L"BUTTON")) {
      DrawThemeBackground(theme, dc, 1, pressed ? 3 : 1, &r, nullptr);
      CloseThemeData(theme);
    } else {
      ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    DrawCenteredText(dc, caption.c_str(), r);
    if (old) ::SelectObject(dc, old);
  });
}

IPictureDisp* CreateComboArrowBitmap(HWND window, int width, int height) {
  return MakeCellPicture(window, width, height, 24, [&](HDC dc, RECT r) {
    if (HTHEME theme = OpenThemeData(window, L"COMBOBOX")) {
      DrawThemeBackground(theme, dc, 1, 1, &r, nullptr);
      CloseThemeData(theme);
    } else {
      ::DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    }
  });
}
