// The header line of a selection box: the picture of its kind and its caption, drawn in the
// box's band above the list.
#include <algorithm>

#include "panels/flyout/flyout_controls.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/flyout/flyout_pictures.h"
#include "platform/gdi/gdi.h"

namespace ParametricStudy::Flyout {

namespace {
// The font the header's caption is drawn and measured in: the dialog's own, else the system's.
HFONT SelectionHeaderFont(HWND dialog) {
  HFONT font = dialog ? reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)) : nullptr;
  return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

int SelectionCaptionHeight(HWND dialog) {
  HDC dc = ::GetDC(dialog);
  HGDIOBJ old = ::SelectObject(dc, SelectionHeaderFont(dialog));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(dialog, dc);
  return metrics.tmHeight > 0 ? static_cast<int>(metrics.tmHeight) : 13;
}
// The picture as the screen's kind of bitmap, which keyed drawing takes: the library's pictures
// come as 24-bit bitmaps. The loaded one is released; null in, null out.
HBITMAP ScreenPicture(HBITMAP loaded) {
  if (!loaded) return nullptr;
  const auto copy = static_cast<HBITMAP>(::CopyImage(loaded, IMAGE_BITMAP, 0, 0, 0));
  ::DeleteObject(loaded);
  return copy;
}
}  // namespace

int SelectionBox::HeaderHeight() const {
  if (m_caption.empty() && !m_picture) return 0;
  const int text = m_caption.empty() ? 0 : SelectionCaptionHeight(m_dialog.m_hWnd);
  return std::max<int>(text, m_pictureSize.cy) + 4;
}

RECT SelectionBox::HeaderRect() const {
  RECT c{};
  if (m_dialog.m_hWnd) m_dialog.GetClientRect(&c);
  const int height = HeaderHeight();
  if (height == 0) return RECT{0, 0, 0, 0};
  return RECT{c.left + 3, c.top + 3, std::max<int>(c.right - 3, c.left + 3), c.top + 3 + height};
}

RECT SelectionBox::PictureRect() const {
  const RECT header = HeaderRect();
  if (!m_picture) return RECT{header.left, header.top, header.left, header.top};
  const int top = header.top + (header.bottom - header.top - m_pictureSize.cy) / 2;
  return RECT{header.left, top, header.left + m_pictureSize.cx, top + m_pictureSize.cy};
}

RECT SelectionBox::CaptionRect() const {
  const RECT header = HeaderRect();
  const RECT picture = PictureRect();
  const int left = m_picture ? picture.right + 4 : header.left;
  return RECT{left, header.top, std::max<int>(header.right, left), header.bottom};
}

void SelectionBox::PaintHeader(HDC dc) const {
  if (m_picture) {
    const RECT at = PictureRect();
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_picture);
    // The picture's white background takes the band's colour: only the drawing shows.
    ::TransparentBlt(dc, at.left, at.top, m_pictureSize.cx, m_pictureSize.cy, memory, 0, 0, m_pictureSize.cx,
                     m_pictureSize.cy, RGB(255, 255, 255));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  if (m_caption.empty()) return;
  RECT text = CaptionRect();
  HGDIOBJ old = ::SelectObject(dc, SelectionHeaderFont(m_dialog.m_hWnd));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(
      dc, m_dialog.m_hWnd && !m_dialog.IsWindowEnabled() ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
  ::DrawTextW(dc, m_caption.c_str(), -1, &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  ::SelectObject(dc, old);
}

long SelectionBox::SetPicture(int kind) {
  const CZNQString name = GetVariationBitmapName(kind);
  if (name.str().empty()) return 11;
  if (!m_content || !m_dialog.m_hWnd) return 3;
  HBITMAP picture = ScreenPicture(LoadFlyoutPicture(name.str().c_str()));
  if (m_picture) ::DeleteObject(m_picture);
  m_picture = picture;
  m_pictureSize = SIZE{0, 0};
  if (m_picture) {
    BITMAP info{};
    ::GetObjectW(m_picture, sizeof(info), &info);
    m_pictureSize = SIZE{info.bmWidth, info.bmHeight};
  }
  RequestLayout();
  m_dialog.Invalidate();
  return m_picture ? 0 : 3;
}

long SelectionBox::SetBackgroundColor(int kind) {
  if (!m_content) return 3;
  m_dialog.SetOwnColor(ColorOfKind(kind));
  m_dialog.Invalidate();
  return 0;
}

long SelectionBox::SetCaption(const wchar_t* text) {
  if (!text) return 11;
  if (!m_content || !m_dialog.m_hWnd) return 3;
  m_caption = text;
  RequestLayout();
  m_dialog.Invalidate();
  return 0;
}

}  // namespace ParametricStudy::Flyout
