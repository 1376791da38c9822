// Helpers shared by the bar, list, tree, tab and tip controls: notifications to the owner, the
// control font and small drawing steps. Internal to the controls library.
#pragma once

#include <string>

#include "platform/comctl/comctl.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::views {

/// Fills the header and sends WM_NOTIFY to `to` (null: the control's parent); returns its result.
LRESULT Notify(HWND ctl, UINT code, NMHDR* hdr, HWND to = nullptr);
/// Sends WM_COMMAND(MAKEWPARAM(id, code), ctl) to `to` (null: the parent).
void Command(HWND ctl, WORD id, WORD code, HWND to = nullptr);

/// The font a control draws with: the one given by WM_SETFONT, else DEFAULT_GUI_FONT.
HFONT FontOr(HFONT f);
/// Width and height of one line of text in the font.
SIZE TextSize(HFONT font, const std::wstring& text);
/// Line height of the font (tmHeight).
int LineHeight(HFONT font);

/// Draws a single line, vertically centred in r, in the given colour; the DC's font, colour and
/// background mode are restored afterwards.
void DrawLabel(HDC dc, HFONT font, const std::wstring& text, RECT r, COLORREF color, UINT align = DT_LEFT);
/// Fills r with a system colour.
void FillSys(HDC dc, const RECT& r, int color);
/// Fills r with a colour.
void FillColor(HDC dc, const RECT& r, COLORREF c);

/// The text of a LPWSTR argument: empty for null or a callback marker.
std::wstring TextArg(const wchar_t* p);
/// Copies text into a caller's buffer of cch characters (NUL-terminated, truncated); returns
/// the characters copied.
int CopyOut(const std::wstring& text, wchar_t* out, int cch);

/// Point from the packed coordinates of a mouse message.
inline POINT PointOf(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

}  // namespace platform::comctl::views
