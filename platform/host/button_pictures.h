// Pictures for grid cells: a push button with a centred caption (themed when visual styles are
// on) and a combo box's drop-down arrow, each a bitmap one cell high that the caller owns; and
// the system's message font that such captions and the dialogs' tabs are drawn in.
#pragma once

#include "platform/com/picture.h"
#include "platform/mfc/afx.h"
#include "platform/winapi/winapi.h"
#include "platform/znq/znq_string.h"

/// Draws text centred in the rectangle; the width of the text block (0 for no text or room).
int DrawCenteredText(HDC dc, const wchar_t* text, const RECT& rect);
/// A picture of a push button (themed when visual styles are on) with a centred caption; null
/// without a window, without the theme library or when no bitmap could be made.
IPictureDisp* CreateThemedButtonBitmap(HWND window, int width, int height, bool pressed,
                                       const CZNQString& caption, HFONT font);
/// A picture of a combo box's drop-down arrow; null as above.
IPictureDisp* CreateComboArrowBitmap(HWND window, int width, int height);
/// Attaches the system's message font; false, font untouched, when it cannot be read.
bool CreateSystemUIFont(mfc::CFont& font);
