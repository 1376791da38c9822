// The product's tab look: a flat, light strip in system colours, a vertical gradient on
// unselected tabs and a light-blue tint on marked ones. The colours and insets the tab kit asks
// its style for; a marked tab differs only in its gradient, not in its text.
#pragma once

#include "platform/kits/tab_ctrl.h"

class TabCtrlStyleOXU : public ui::TabStyleDefault {
 public:
  std::wstring ItemText(const std::wstring& text, bool) const override { return text; }

  /// mix(a, b, p): p percent of a and the rest of b, per channel, in integers.
  static COLORREF Mix(COLORREF a, COLORREF b, int p);
  COLORREF BorderColor() const;
  COLORREF BackgroundColor() const;
  /// The page area without a tab or without a selected tab.
  COLORREF EmptyPageColor() const;
  COLORREF TabTextColor(bool disabled) const;
  COLORREF LabelColor(bool disabled) const override { return TabTextColor(disabled); }
  COLORREF ButtonGlyphColor(bool hasSelectedTab) const;
  COLORREF TabBorderColor(bool active) const;
  /// The gradient of an unselected tab: at its outer edge, and at the edge facing the pages.
  COLORREF TabOuterGradient(bool marked) const;
  COLORREF TabPageSideGradient(bool hovered, bool disabled) const;
  /// Insets (left, top, right, bottom) for tabs on the top edge or on the bottom edge.
  RECT TabsAreaInset(bool tabsOnTop) const;
  RECT PageAreaInset(bool tabsOnTop, bool singleTabStripHidden) const;
  RECT TabContentInset(bool tabsOnTop) const;
  int BorderWidth() const { return 0; }
  /// The frame colours of a system button: nothing when neither hovered nor pressed.
  bool ButtonFrame(bool hovered, bool pressed, COLORREF& fill, COLORREF& frame) const;
};

/// Paints a tab strip of tabs on the top edge in the product's look (tabs area, selected and
/// unselected tabs with their gradient and lines, labels, the page frame) onto dc. The labels
/// take the control's font (else bold for the selected tab, normal for the others); the hovered
/// tab is the one under the mouse while no button is held.
void PaintProductTabs(const ui::TabCtrlBase& tabs, const TabCtrlStyleOXU& style, HDC dc, HFONT normal, HFONT bold);

/// The small buttons of a tab strip.
enum class TabSystemButton { kClose, kMenu, kScrollLeft, kScrollRight };
/// The glyph image of a system button: close 0; menu 1, or 2 with the menu flag; scroll left 3
/// when the strip can scroll left, else 4; scroll right 5 when it can scroll right, else 6.
int SystemButtonGlyph(TabSystemButton button, bool flag);
/// The glyph's mask: 7 rows of 7 pixels, '#' where the glyph colour goes; empty for an unknown
/// image.
const char* const* SystemButtonGlyphMask(int glyph);
/// Draws a system button in the product's look: its frame while hovered or pressed, then the
/// glyph through its mask in the glyph colour, centred in r.
void PaintProductSystemButton(HDC dc, const RECT& r, int glyph, bool hovered, bool pressed, bool hasSelectedTab,
                              const TabCtrlStyleOXU& style);
