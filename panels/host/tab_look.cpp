#include "panels/host/tab_look.h"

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
