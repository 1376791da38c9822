#include "panels/host/tab_look.h"

#include <algorithm>
#include <string>

#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"

COLORREF TabCtrlStyleOXU::Mix(COLORREF a, COLORREF b, int p) {
  auto ch = [&](int shift) {
    const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    return static_cast<COLORREF>((p * x + (100 - p) * y) / 100) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

COLORREF TabCtrlStyleOXU::BorderColor() const { return ::GetSysColor(COLOR_BTNSHADOW); }
COLORREF TabCtrlStyleOXU::BackgroundColor() const { return ::GetSysColor(COLOR_BTNFACE); }
COLORREF TabCtrlStyleOXU::EmptyPageColor() const { return ::GetSysColor(12 /* the application workspace */); }
COLORREF TabCtrlStyleOXU::TabTextColor(bool disabled) const {
  return ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
}
COLORREF TabCtrlStyleOXU::ButtonGlyphColor(bool hasSelectedTab) const {
  return ::GetSysColor(hasSelectedTab ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
}
COLORREF TabCtrlStyleOXU::TabBorderColor(bool active) const {
  return ::GetSysColor(active ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
}
COLORREF TabCtrlStyleOXU::TabOuterGradient(bool marked) const {
  return marked ? RGB(206, 227, 255) : ::GetSysColor(COLOR_WINDOW);
}
COLORREF TabCtrlStyleOXU::TabPageSideGradient(bool hovered, bool disabled) const {
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  return Mix(shadow, RGB(255, 255, 255), hovered && !disabled ? 75 : 55);
}
RECT TabCtrlStyleOXU::TabsAreaInset(bool top) const { return top ? RECT{0, 1, 0, 0} : RECT{0, 0, 0, 1}; }
RECT TabCtrlStyleOXU::PageAreaInset(bool top, bool hidden) const {
  if (hidden) return RECT{1, 1, 1, 1};
  return top ? RECT{1, 0, 1, 1} : RECT{1, 1, 1, 0};
}
RECT TabCtrlStyleOXU::TabContentInset(bool top) const { return top ? RECT{3, 4, 3, 2} : RECT{3, 2, 3, 4}; }

bool TabCtrlStyleOXU::ButtonFrame(bool hovered, bool pressed, COLORREF& fill, COLORREF& frame) const {
  if (!hovered && !pressed) return false;
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT), window = ::GetSysColor(COLOR_WINDOW);
  fill = Mix(highlight, window, hovered && pressed ? 22 : 30);
  frame = highlight;
  return true;
}

namespace {

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH brush = ::CreateSolidBrush(c);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void VerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  TRIVERTEX v[2];
  v[0] = {r.left, r.top, static_cast<COLOR16>(GetRValue(top) << 8), static_cast<COLOR16>(GetGValue(top) << 8),
          static_cast<COLOR16>(GetBValue(top) << 8), 0};
  v[1] = {r.right, r.bottom, static_cast<COLOR16>(GetRValue(bottom) << 8),
          static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0};
  GRADIENT_RECT mesh{0, 1};
  ::GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

std::wstring TabText(HWND h, int i) {
  wchar_t buffer[256] = {};
  TCITEMW item;
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 255;
  ::SendMessageW(h, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

}  // namespace

void PaintProductTabs(const ui::TabCtrlBase& tabs, const TabCtrlStyleOXU& style, HDC dc, HFONT normal, HFONT bold) {
  const HWND h = tabs.m_hWnd;
  RECT client;
  ::GetClientRect(h, &client);
  const int count = tabs.TabCount();
  const int selected = static_cast<int>(::SendMessageW(h, TCM_GETCURSEL, 0, 0));
  // The strip's height: the tabs' bottom edge.
  int strip = 0;
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (::SendMessageW(h, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
      strip = std::max<int>(strip, r.bottom);
  }
  // Tabs area: the background, and the line along the edge facing the pages.
  const RECT inset = style.TabsAreaInset(true);
  RECT area{client.left + inset.left, client.top, client.right - inset.right, strip};
  Fill(dc, RECT{client.left, client.top, client.right, strip}, style.BackgroundColor());
  area.top += inset.top;
  const COLORREF inactive = style.TabBorderColor(false), active = style.TabBorderColor(true);
  Line(dc, area.left, strip - 1, area.right, strip - 1, inactive);
  // Which tab is hovered: under the mouse while no button is held.
  int hovered = -1;
  POINT mouse;
  if (::GetCursorPos(&mouse) && !(::GetKeyState(VK_LBUTTON) & 0x8000)) {
    ::ScreenToClient(h, &mouse);
    TCHITTESTINFO hit;
    hit.pt = mouse;
    hovered = static_cast<int>(::SendMessageW(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (!::SendMessageW(h, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
    r.bottom = strip;
    const bool disabled = !tabs.IsTabEnabled(i);
    RECT content = r;
    if (i == selected) {
      // Merged with the page: the page background, lines on the three sides away from it.
      RECT face{r.left, std::max<LONG>(area.top, r.top - 2), r.right, r.bottom};
      Fill(dc, face, style.BackgroundColor());
      Line(dc, face.left, i > 0 ? face.bottom - 2 : face.bottom - 1, face.left, face.top, inactive);
      Line(dc, face.left, face.top, face.right - 1, face.top, inactive);
      Line(dc, face.right - 1, face.top, face.right - 1, face.bottom, inactive);
      content.top = face.top;
    } else {
      const bool hot = i == hovered && !disabled;
      RECT face{r.left, r.top + 2, r.right, r.bottom - 1};
      const COLORREF outer = style.TabOuterGradient(tabs.IsTabMarked(i));
      VerticalGradient(dc, face, outer, style.TabPageSideGradient(i == hovered, disabled));
      const COLORREF border = hot ? active : inactive;
      if (selected < 0 || i < selected) {
        Line(dc, face.left, face.bottom, face.left, face.top, border);
        Line(dc, face.left, face.top, face.right, face.top, border);
        Line(dc, face.left + 1, face.top + 1, face.left + 1, face.bottom, outer);
      } else {
        Line(dc, face.left, face.top, face.right - 1, face.top, border);
        Line(dc, face.right - 1, face.top, face.right - 1, face.bottom, border);
        Line(dc, face.right - 3, face.top + 1, face.right - 3, face.bottom, outer);
      }
      if (i == count - 1) Line(dc, face.right - 1, face.top, face.right - 1, face.bottom, border);
      content.top = face.top;
    }
    const RECT pad = style.TabContentInset(true);
    content.left += pad.left;
    content.top += pad.top;
    content.right -= pad.right;
    content.bottom -= pad.bottom;
    const std::wstring text = TabText(h, i);
    if (content.right > content.left && !text.empty()) {
      // The control's font (the frame makes it the bold title font); without one, the given fonts.
      HFONT font = reinterpret_cast<HFONT>(::SendMessageW(h, WM_GETFONT, 0, 0));
      if (!font) font = i == selected && bold ? bold : (normal ? normal : bold);
      HGDIOBJ old = ::SelectObject(dc, font);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, style.TabTextColor(disabled));
      ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &content,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      ::SelectObject(dc, old);
    }
  }
  // The page area below the strip: framed on the three sides away from the tabs, or the empty
  // colour without a selected tab.
  RECT page{client.left, strip, client.right, client.bottom};
  if (page.bottom > page.top) {
    if (count == 0 || selected < 0) {
      Fill(dc, page, style.EmptyPageColor());
    } else {
      Line(dc, page.left, page.top, page.left, page.bottom - 1, inactive);
      Line(dc, page.left, page.bottom - 1, page.right - 1, page.bottom - 1, inactive);
      Line(dc, page.right - 1, page.top, page.right - 1, page.bottom, inactive);
    }
  }
}

int SystemButtonGlyph(TabSystemButton button, bool flag) {
  switch (button) {
    case TabSystemButton::kClose:
      return 0;
    case TabSystemButton::kMenu:
      return flag ? 2 : 1;
    case TabSystemButton::kScrollLeft:
      return flag ? 3 : 4;
    case TabSystemButton::kScrollRight:
      return flag ? 5 : 6;
  }
  return 0;
}

const char* const* SystemButtonGlyphMask(int glyph) {
  // Our own glyphs: a cross, the menu's arrow (with a bar over it when flagged), and the
  // scroll arrows, solid when the strip can scroll that way and hollow when it cannot.
  static const char* const kGlyphs[7][7] = {
      {"#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"},
      {".......", ".......", "#######", ".#####.", "..###..", "...#...", "......."},
      {"#######", ".......", "#######", ".#####.", "..###..", "...#...", "......."},
      {"....#..", "...##..", "..###..", ".####..", "..###..", "...##..", "....#.."},
      {"....#..", "...##..", "..#.#..", ".#..#..", "..#.#..", "...##..", "....#.."},
      {"..#....", "..##...", "..###..", "..####.", "..###..", "..##...", "..#...."},
      {"..#....", "..##...", "..#.#..", "..#..#.", "..#.#..", "..##...", "..#...."},
  };
  return glyph >= 0 && glyph < 7 ? kGlyphs[glyph] : nullptr;
}

void PaintProductSystemButton(HDC dc, const RECT& r, int glyph, bool hovered, bool pressed, bool hasSelectedTab,
                              const TabCtrlStyleOXU& style) {
  COLORREF fill = 0, frame = 0;
  if (style.ButtonFrame(hovered, pressed, fill, frame)) {
    Fill(dc, r, fill);
    HBRUSH brush = ::CreateSolidBrush(frame);
    ::FrameRect(dc, &r, brush);
    ::DeleteObject(brush);
  }
  const char* const* mask = SystemButtonGlyphMask(glyph);
  if (!mask) return;
  const COLORREF colour = style.ButtonGlyphColor(hasSelectedTab);
  const int x0 = (r.left + r.right - 7) / 2, y0 = (r.top + r.bottom - 7) / 2;
  HBRUSH brush = ::CreateSolidBrush(colour);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      if (mask[y][x] == '#') {
        const RECT dot{x0 + x, y0 + y, x0 + x + 1, y0 + y + 1};
        ::FillRect(dc, &dot, brush);
      }
  ::DeleteObject(brush);
}
