// Helpers shared by the edit, button, static, list, combo, up-down and progress controls:
// notifications to the parent, WM_CTLCOLOR* colours and text in the control's font. Internal
// to platform/comctl.
#pragma once

#include <string>

#include "platform/comctl/comctl.h"
#include "platform/comctl/registrar.h"

namespace platform::comctl::basic {

using platform::comctl::RegisterControlClass;

/// WM_COMMAND(id, code) to the control's parent (or owner); nothing for a top-level window.
void NotifyParent(HWND h, UINT code);
/// The window that receives the control's notifications.
HWND NotifyTarget(HWND h);

/// Sends msg (a WM_CTLCOLOR*) to the parent with the DC's colours preset to the control's
/// defaults; returns the brush to fill with: the parent's answer, or the default one.
/// `to` overrides the window asked (the drop list of a combo box asks the combo box).
HBRUSH CtlColor(HWND h, HDC dc, UINT msg, HWND to = nullptr);
/// The DC a control paints with: BeginPaint's for WM_PAINT, or with `direct` the window's own DC,
/// for painting at once without touching the update region.
HDC StartPaint(HWND h, PAINTSTRUCT* ps, bool direct);
void FinishPaint(HWND h, HDC dc, PAINTSTRUCT* ps, bool direct);

/// Selects the control's font (null: the default GUI font) and returns the previous one.
HGDIOBJ UseFont(HDC dc, HFONT font);
/// Width and height of text in the font.
SIZE MeasureText(HWND h, HFONT font, const std::wstring& text);
/// Height of one line of text in the font.
int LineHeight(HWND h, HFONT font);

/// The window's text.
std::wstring WindowText(HWND h);
/// Case-insensitive comparison for sorting and searching lists.
int CompareNoCase(const std::wstring& a, const std::wstring& b);
/// True when `text` starts with `prefix`, ignoring case.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);

/// Fills a rectangle with a solid colour.
void FillSolid(HDC dc, const RECT& r, COLORREF c);
/// A check box (13 x 13) at (x, y): 0 empty, 1 ticked, 2 indeterminate; greyed when disabled.
void DrawCheckBox(HDC dc, int x, int y, int state, bool disabled, bool radio);

/// The keyboard cues of a control (WM_QUERYUISTATE): DT_HIDEPREFIX while access keys are
/// hidden, and whether a focus rectangle may show.
UINT PrefixFlags(HWND h);
bool ShowsFocus(HWND h);
/// ODS_NOACCEL | ODS_NOFOCUSRECT as the cues stand, for owner-drawn items.
UINT CueItemState(HWND h);

inline constexpr int kCheckSize = 13;

}  // namespace platform::comctl::basic
