// Drawing: device contexts over QImage (QtGui only, no display), the GDI object table (pens,
// brushes, fonts, bitmaps and DIB sections), blits with raster operations, text in the one
// DejaVu face, edges, PNG resources as bitmaps, and painting windows into real surfaces.
// Window DCs discard their drawing unless the window is being rendered (RenderWindow).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/winapi/module.h"
#include "platform/winapi/winapi.h"

// Kept out of this header, which most of the tree includes: the few that handle images include
// <QImage> themselves.
class QImage;

#define PLATFORM_GDI_API __attribute__((visibility("default")))

using HGDIOBJ = void*;
using HPEN = struct HPEN__*;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int DEFAULT_GUI_FONT = 17;
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_NULL = 5;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
/// Destination AND pattern (it has no name of its own).
inline constexpr DWORD kRopPatAnd = 0x00A000C9;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// DrawText.
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_BOTTOM = 0x8;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_EXPANDTABS = 0x40;
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;
inline constexpr UINT DT_EDITCONTROL = 0x2000;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;
/// The "&" marks go, but the access key is not underlined (keyboard cues hidden).
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;

// Edges.
inline constexpr UINT BDR_RAISEDOUTER = 0x1;
inline constexpr UINT BDR_SUNKENOUTER = 0x2;
inline constexpr UINT BDR_RAISEDINNER = 0x4;
inline constexpr UINT BDR_SUNKENINNER = 0x8;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT BF_LEFT = 0x1;
inline constexpr UINT BF_TOP = 0x2;
inline constexpr UINT BF_RIGHT = 0x4;
inline constexpr UINT BF_BOTTOM = 0x8;
inline constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
inline constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
inline constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
inline constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
inline constexpr UINT BF_RECT = 0xF;
/// A diagonal line instead of sides; the two side bits name the corner where it ends.
inline constexpr UINT BF_DIAGONAL = 0x10;
inline constexpr UINT BF_DIAGONAL_ENDTOPRIGHT = BF_DIAGONAL | BF_TOP | BF_RIGHT;
inline constexpr UINT BF_DIAGONAL_ENDTOPLEFT = BF_DIAGONAL | BF_TOP | BF_LEFT;
inline constexpr UINT BF_DIAGONAL_ENDBOTTOMLEFT = BF_DIAGONAL | BF_BOTTOM | BF_LEFT;
inline constexpr UINT BF_DIAGONAL_ENDBOTTOMRIGHT = BF_DIAGONAL | BF_BOTTOM | BF_RIGHT;
inline constexpr UINT BF_MIDDLE = 0x800;
inline constexpr UINT BF_ADJUST = 0x2000;

// System colours (the one table of them; tests compare against it).
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;

struct TEXTMETRICW {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth, tmWeight;
};
struct BITMAPINFOHEADER {
  DWORD biSize = sizeof(BITMAPINFOHEADER);
  LONG biWidth = 0;
  LONG biHeight = 0;  ///< positive: bottom-up rows
  WORD biPlanes = 1;
  WORD biBitCount = 32;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  DWORD bmiColors[1] = {};
};
struct BITMAP {
  LONG bmType, bmWidth, bmHeight, bmWidthBytes;
  WORD bmPlanes, bmBitsPixel;
  LPVOID bmBits;
};
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE, fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};

PLATFORM_GDI_API COLORREF GetSysColor(int index);
PLATFORM_GDI_API HBRUSH GetSysColorBrush(int index);

// Objects.
PLATFORM_GDI_API HGDIOBJ GetStockObject(int index);
PLATFORM_GDI_API HPEN CreatePen(int style, int width, COLORREF color);
PLATFORM_GDI_API HBRUSH CreateSolidBrush(COLORREF color);
/// A brush that tiles a copy of the bitmap from the device's (0, 0). A monochrome bitmap's set
/// bits paint in the DC's background colour, its clear bits in its text colour.
PLATFORM_GDI_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
PLATFORM_GDI_API HFONT CreateFontIndirectW(const LOGFONTW* lf);
PLATFORM_GDI_API HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
/// 24- or 32-bit DIB section; rows are ((w * bpp + 31) >> 5) * 4 bytes, bottom-up for a
/// positive height, BGR(A) order; *bits points at them.
PLATFORM_GDI_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                                          DWORD offset);
/// Returns the previous object of that kind.
PLATFORM_GDI_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
/// Refuses selected and stock objects (FALSE, the object stays alive).
PLATFORM_GDI_API BOOL DeleteObject(HGDIOBJ obj);
PLATFORM_GDI_API int GetObjectW(HGDIOBJ obj, int size, void* out);

// Device contexts.
PLATFORM_GDI_API HDC CreateCompatibleDC(HDC dc);
PLATFORM_GDI_API BOOL DeleteDC(HDC dc);
/// A window's client DC: draws into the window's surface while it is rendered, else nowhere
/// (measuring still works).
PLATFORM_GDI_API HDC GetDC(HWND h);
/// A DC on the whole window, non-client parts included (for WM_NCPAINT).
PLATFORM_GDI_API HDC GetWindowDC(HWND h);
PLATFORM_GDI_API int ReleaseDC(HWND h, HDC dc);
/// Sends WM_ERASEBKGND when the invalid area wants erasing, validates it, and gives the DC.
PLATFORM_GDI_API HDC BeginPaint(HWND h, PAINTSTRUCT* ps);
PLATFORM_GDI_API BOOL EndPaint(HWND h, const PAINTSTRUCT* ps);
PLATFORM_GDI_API COLORREF SetTextColor(HDC dc, COLORREF c);
PLATFORM_GDI_API COLORREF SetBkColor(HDC dc, COLORREF c);
PLATFORM_GDI_API int SetBkMode(HDC dc, int mode);
PLATFORM_GDI_API int GetDeviceCaps(HDC dc, int index);

// Primitives; right and bottom edges are exclusive.
PLATFORM_GDI_API int FillRect(HDC dc, const RECT* r, HBRUSH brush);
PLATFORM_GDI_API int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
PLATFORM_GDI_API BOOL Rectangle(HDC dc, int l, int t, int r, int b);
/// Shapes in the pen's outline and the brush's fill, inside l..r-1, t..b-1 as Rectangle.
PLATFORM_GDI_API BOOL Ellipse(HDC dc, int l, int t, int r, int b);
PLATFORM_GDI_API BOOL RoundRect(HDC dc, int l, int t, int r, int b, int corner_w, int corner_h);
/// A closed polygon filled by the DC's fill mode (ALTERNATE), and an open line through points.
PLATFORM_GDI_API BOOL Polygon(HDC dc, const POINT* points, int count);
PLATFORM_GDI_API BOOL Polyline(HDC dc, const POINT* points, int count);
/// Where logical (0, 0) goes: the viewport origin (device units) and the window origin
/// (logical units), as the platform combines them (device = logical - window + viewport).
PLATFORM_GDI_API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
PLATFORM_GDI_API BOOL GetViewportOrgEx(HDC dc, POINT* out);
PLATFORM_GDI_API BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
PLATFORM_GDI_API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
PLATFORM_GDI_API BOOL GetWindowOrgEx(HDC dc, POINT* out);
/// Saves the DC's objects, colours, modes, origins and clip; RestoreDC(dc, -1) returns to the
/// last saved state, RestoreDC(dc, n) to the n-th (later ones are dropped). SaveDC gives the level.
PLATFORM_GDI_API int SaveDC(HDC dc);
PLATFORM_GDI_API BOOL RestoreDC(HDC dc, int level);
/// A device-dependent bitmap: 1 bit (monochrome, rows padded to 16 bits) or 32 bits (BGRX) a pixel,
/// from the caller's bits or black.
PLATFORM_GDI_API HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits);
PLATFORM_GDI_API BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
/// Draws from the current position up to, not including, (x, y).
PLATFORM_GDI_API BOOL LineTo(HDC dc, int x, int y);
PLATFORM_GDI_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
PLATFORM_GDI_API COLORREF GetPixel(HDC dc, int x, int y);
PLATFORM_GDI_API BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
PLATFORM_GDI_API BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
PLATFORM_GDI_API BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags);
inline constexpr UINT DFC_CAPTION = 1;
inline constexpr UINT DFC_SCROLL = 3;
inline constexpr UINT DFC_BUTTON = 4;
inline constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
inline constexpr UINT DFCS_CAPTIONMIN = 0x0001;
inline constexpr UINT DFCS_CAPTIONMAX = 0x0002;
inline constexpr UINT DFCS_CAPTIONRESTORE = 0x0003;
inline constexpr UINT DFCS_CAPTIONHELP = 0x0004;
inline constexpr UINT DFCS_SCROLLUP = 0x0000;
inline constexpr UINT DFCS_SCROLLDOWN = 0x0001;
inline constexpr UINT DFCS_SCROLLLEFT = 0x0002;
inline constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
inline constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
inline constexpr UINT DFCS_BUTTONPUSH = 0x0010;
inline constexpr UINT DFCS_ADJUSTRECT = 0x2000;
inline constexpr UINT DFCS_INACTIVE = 0x0100;
inline constexpr UINT DFCS_PUSHED = 0x0200;
inline constexpr UINT DFCS_FLAT = 0x4000;
inline constexpr UINT DFCS_HOT = 0x1000;
/// The dotted focus rectangle, drawn by inverting every other pixel of its edge (a second call
/// takes it away again).
PLATFORM_GDI_API BOOL DrawFocusRect(HDC dc, const RECT* r);
/// Push buttons and scroll/combo arrow boxes: a raised (or pushed: sunken, flat: framed) edge
/// filled with the button face, the arrow in button text (grey text when inactive).
/// DFCS_ADJUSTRECT shrinks *r to the area inside the edge.
PLATFORM_GDI_API BOOL DrawFrameControl(HDC dc, RECT* r, UINT type, UINT state);
/// Copies (stretching by nearest pixel) every source pixel except those of the key colour.
PLATFORM_GDI_API BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                                     UINT key);

inline constexpr BYTE AC_SRC_OVER = 0;
inline constexpr BYTE AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
  BYTE BlendOp = AC_SRC_OVER;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;  ///< AC_SRC_ALPHA: the source is 32-bit with premultiplied alpha
};
/// dst = src * k + dst * (1 - a * k), k = SourceConstantAlpha / 255, a the source alpha (or 1).
PLATFORM_GDI_API BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                                 BLENDFUNCTION blend);

using COLOR16 = WORD;
struct TRIVERTEX {
  LONG x, y;
  COLOR16 Red, Green, Blue, Alpha;  ///< 16-bit channels; the high byte is used
};
struct GRADIENT_RECT {
  ULONG UpperLeft, LowerRight;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1, Vertex2, Vertex3;
};
inline constexpr ULONG GRADIENT_FILL_RECT_H = 0;
inline constexpr ULONG GRADIENT_FILL_RECT_V = 1;
inline constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;
/// Rectangles shaded from one vertex colour to the other, left to right or top to bottom; or
/// triangles whose pixels (by their centres) mix the three vertex colours by position.
PLATFORM_GDI_API BOOL GradientFill(HDC dc, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode);

// Text in DejaVu Sans Condensed whatever face is asked for.
PLATFORM_GDI_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
/// TextOutW with ETO_OPAQUE (the rectangle filled with the background colour first), ETO_CLIPPED
/// (the text kept inside it) and per-character advances in dx (null: the font's).
PLATFORM_GDI_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* r, LPCWSTR text, UINT count,
                                  const int* dx);
struct DRAWTEXTPARAMS {
  UINT cbSize = sizeof(DRAWTEXTPARAMS);
  int iTabLength = 0;  ///< in average character widths
  int iLeftMargin = 0;
  int iRightMargin = 0;
  UINT uiLengthDrawn = 0;
};
/// DrawTextW with margins and a tab length; uiLengthDrawn gets the characters handled.
PLATFORM_GDI_API int DrawTextExW(HDC dc, LPWSTR text, int count, RECT* r, UINT format, DRAWTEXTPARAMS* params);
PLATFORM_GDI_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* out);
PLATFORM_GDI_API BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* out);
/// Single-line and word-wrapped text; DT_CALCRECT measures without drawing. DT_EXPANDTABS puts
/// tabs on stops every eight average character widths; DT_END_ELLIPSIS ends a line that does not
/// fit with "..."; DT_EDITCONTROL breaks words longer than the rectangle and leaves out a last
/// line that would show only in part.
PLATFORM_GDI_API int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* r, UINT format);

// Bitmaps from resources: RT_BITMAP (24-bit) or a "PNG" entry composited on white.
PLATFORM_GDI_API HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
// Image types of LoadImageW, STM_SETIMAGE and BM_SETIMAGE.
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;
/// IMAGE_BITMAP (0): a resource bitmap as LoadBitmapW gives it, or with LR_LOADFROMFILE an image
/// file (PNG, BMP, JPEG, GIF) composited on white; IMAGE_ICON (1): LoadIconW's icon, or a file's
/// image with its alpha. File images are scaled smoothly to cx x cy when either is non-zero
/// (zero keeps that extent). Null for other types and unreadable images.
PLATFORM_GDI_API HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
/// IMAGE_BITMAP only: a new bitmap of the screen's format holding the picture, stretched to cx x cy
/// when either is non-zero (zero keeps that extent); the source stays the caller's. Null for other
/// types, a null or empty source, or a size that cannot be made.
PLATFORM_GDI_API HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);

/// Copies scan lines start..start+lines of the bitmap into bits as the header describes them
/// (24 or 32 bits, rows of ((w * bpp + 31) >> 5) * 4 bytes, bottom-up for a positive height,
/// BGR order; the fourth byte is 0 except in 32-bit DIB sections). With bits null, fills in the
/// header (size, 32 bits unless 24 was asked, biSizeImage) instead. Returns the lines copied.
PLATFORM_GDI_API int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi,
                               UINT usage);
/// Writes scan lines into the bitmap from bits laid out as the header says; the lines written.
PLATFORM_GDI_API int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void* bits,
                               const BITMAPINFO* bmi, UINT usage);
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT BI_RGB = 0;

/// Copies the source rectangle onto the destination one, stretching or shrinking by nearest
/// pixel, with the BitBlt raster operations; a negative destination extent mirrors.
PLATFORM_GDI_API BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                                 DWORD rop);

// Regions: sets of pixels (a rectangle's right and bottom edges are outside it). They are GDI
// objects: DeleteObject frees them.
inline constexpr int RGNERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
PLATFORM_GDI_API HRGN CreateRectRgn(int l, int t, int r, int b);
PLATFORM_GDI_API HRGN CreateRectRgnIndirect(const RECT* r);
/// The pixels inside the polygon by the fill mode (ALTERNATE or WINDING); null for fewer than
/// two points or another mode.
PLATFORM_GDI_API HRGN CreatePolygonRgn(const POINT* points, int count, int mode);
/// dst = a op b (RGN_COPY: a); returns the region type of dst, RGNERROR for bad handles.
PLATFORM_GDI_API int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
/// Moves the region; returns its type.
PLATFORM_GDI_API int OffsetRgn(HRGN rgn, int dx, int dy);
PLATFORM_GDI_API BOOL PtInRegion(HRGN rgn, int x, int y);
/// The bounding rectangle (right and bottom exclusive; empty for an empty region); the type.
PLATFORM_GDI_API int GetRgnBox(HRGN rgn, RECT* out);
PLATFORM_GDI_API BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
/// Makes a copy of the region (in the DC's coordinates) the DC's clip region; null removes it.
/// Drawing then reaches only pixels inside it. Returns the clip's type, RGNERROR for bad handles.
PLATFORM_GDI_API int SelectClipRgn(HDC dc, HRGN rgn);
/// Combines the clip region with rgn by mode (RGN_AND, OR, XOR, DIFF, COPY; a DC without a clip
/// region counts as its whole surface); null with RGN_COPY removes it.
PLATFORM_GDI_API int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
/// Narrows the clip to the rectangle (right and bottom exclusive).
PLATFORM_GDI_API int IntersectClipRect(HDC dc, int l, int t, int r, int b);
/// The bounding box of the area drawing can reach, in the DC's coordinates; its type.
PLATFORM_GDI_API int GetClipBox(HDC dc, RECT* out);
/// Paints the region's border, w pixels wide across and h high down, inside the region.
PLATFORM_GDI_API BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);

// Icons: 32-bit images with straight-through alpha, drawn over what lies beneath. An icon is a
// GDI object of its own, so DestroyIcon is needed for every icon made or loaded here.
inline constexpr UINT DI_MASK = 0x1;
inline constexpr UINT DI_IMAGE = 0x2;
inline constexpr UINT DI_NORMAL = 0x3;
/// An "icons" entry of the module's resources; null when there is none or it does not decode.
PLATFORM_GDI_API HICON LoadIconW(HINSTANCE module, LPCWSTR name);
/// Draws the icon at (x, y), scaled to cx x cy (0: its own size); a brush fills beneath first.
PLATFORM_GDI_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH bg,
                                 UINT flags);
PLATFORM_GDI_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
PLATFORM_GDI_API BOOL DestroyIcon(HICON icon);
struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0, yHotspot = 0;
  HBITMAP hbmMask = nullptr;   ///< 1: transparent (used where the colour bitmap has no alpha)
  HBITMAP hbmColor = nullptr;
};
/// An icon made from bitmaps: the colour bitmap's alpha when it has any, else its mask.
PLATFORM_GDI_API HICON CreateIconIndirect(const ICONINFO* info);

// ---- Themes ("UxTheme.dll"): off unless a test switches our flat renderer on ----
using HTHEME = void*;
/// Whether visual styles are on: false by default, so callers take their classic drawing.
PLATFORM_GDI_API BOOL IsThemeActive();
PLATFORM_GDI_API BOOL IsAppThemed();
/// A theme of the class list ("BUTTON", "COMBOBOX;EDIT"): null while themes are off.
PLATFORM_GDI_API HTHEME OpenThemeData(HWND h, LPCWSTR classes);
PLATFORM_GDI_API HRESULT CloseThemeData(HTHEME theme);
/// Push buttons (part 1; states 1 normal, 2 hot, 3 pressed, 4 disabled, 5 default) and combo
/// drop buttons (part 1 of "COMBOBOX"; the same states) in a flat look; other parts as a face.
PLATFORM_GDI_API HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* r,
                                             const RECT* clip);
PLATFORM_GDI_API BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);

namespace gdi {

/// The image of a bitmap (a copy), for tests and tools.
PLATFORM_GDI_API QImage ImageOf(HBITMAP bmp);
/// A 24-bit bitmap of a PNG composited onto bg: c' = (c * a + bg * (255 - a) + 127) / 255.
PLATFORM_GDI_API HBITMAP BitmapFromPng(const std::uint8_t* data, std::size_t size, COLORREF bg);
/// An icon of an image (any format; alpha is kept); null for an empty image.
PLATFORM_GDI_API HICON IconFromImage(const QImage& image);
/// An icon's size; {0, 0} when h is no icon.
PLATFORM_GDI_API SIZE IconSize(HICON h);
/// Live GDI objects (pens, brushes, fonts, bitmaps, DCs), stock objects excluded.
PLATFORM_GDI_API std::size_t ObjectCount();
/// Texts this thread has measured afresh (GetTextExtentPoint32W, DrawTextW), those answered
/// from the remembered widths of their font not counted: a measure of shaping work, for tests.
PLATFORM_GDI_API std::size_t TextMeasureCount();
/// Renders a window and its children into an image: frames, WM_ERASEBKGND and WM_PAINT.
PLATFORM_GDI_API QImage RenderWindow(HWND h);
/// Draws a window's menu bar (the row MenuBarRect gives) into a DC of the whole window.
PLATFORM_GDI_API void DrawMenuBarItems(HWND h, HDC window_dc);
/// The test switch of the theme stand-in: on, OpenThemeData gives handles and our flat renderer
/// draws; every top-level window gets WM_THEMECHANGED when it changes.
PLATFORM_GDI_API void SetThemesOn(bool on);
/// Kept surfaces (the presenter): a top-level window that keeps one has its windows draw into it
/// at any time, so drawing outside WM_PAINT (drag bars, tracking rectangles) shows.
PLATFORM_GDI_API void KeepSurface(HWND top, bool keep = true);
/// Repaints a kept surface when something that shows has changed since its last repaint (the
/// window core's visual serial moved, or its size did); true when the surface changed, by that
/// repaint or by drawing outside painting.
PLATFORM_GDI_API bool RepaintSurface(HWND top);
/// A copy of the kept surface (null when none).
PLATFORM_GDI_API QImage SurfaceOf(HWND top);
/// Draws a scroll bar laid out by platform::winapi::LayoutScrollBar, with the part held down
/// (as ScrollBarHit numbers it; -1 for none) pushed in.
PLATFORM_GDI_API void DrawScrollBar(HDC dc, const platform::winapi::ScrollBarParts& parts, int pressed);
/// Makes sure a Qt GUI application exists (offscreen when no platform is set; fonts need one)
/// and makes the window core wait in its dispatcher on the main thread. Programs that make their
/// own QApplication call it afterwards.
PLATFORM_GDI_API void EnsureGuiApp();

}  // namespace gdi

namespace present {
/// Renders a window with its children and writes it as PNG; false when it cannot be written.
PLATFORM_GDI_API bool SaveWindowPng(HWND h, const std::string& path);
/// One warning per label below root whose text does not fit its rectangle in the control's
/// font: statics (wrapped unless simple or left-no-wrap), buttons (check and radio boxes
/// leave room for the box) and classes whose name ends in "Label". Empty when all fit.
PLATFORM_GDI_API std::vector<std::string> TextOverflows(HWND root);
}  // namespace present
