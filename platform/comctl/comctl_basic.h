// The edit, button, static, list and combo family of the common controls, with the up-down and
// the progress bar: class names, styles, messages, notifications and structures, with the
// platform's names and values. Included through comctl.h.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

// ---- Class names ----
inline constexpr wchar_t WC_BUTTONW[] = L"Button";
inline constexpr wchar_t WC_STATICW[] = L"Static";
inline constexpr wchar_t WC_SCROLLBARW[] = L"ScrollBar";
inline constexpr wchar_t WC_EDITW[] = L"Edit";
inline constexpr wchar_t WC_LISTBOXW[] = L"ListBox";
// The combo box registers itself under this name, and GetComboBoxInfo compares a window's class
// with it, ignoring case, before it touches the window's state.
inline constexpr wchar_t WC_COMBOBOXW[] = L"ComboBox";
/// The drop list of a combo box (reachable with GetComboBoxInfo).
inline constexpr wchar_t WC_COMBOLBOXW[] = L"ComboLBox";
inline constexpr wchar_t UPDOWN_CLASSW[] = L"msctls_updown32";
inline constexpr wchar_t PROGRESS_CLASSW[] = L"msctls_progress32";
inline constexpr wchar_t RICHEDIT_CLASSW[] = L"RichEdit20W";
/// A list box whose items carry check boxes (the check style is BS_AUTOCHECKBOX from the start).
inline constexpr wchar_t WC_CHECKLISTBOXW[] = L"CheckListBox";

// ---- Owner draw ----
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
// Set by the combo box in both WM_MEASUREITEM and WM_DRAWITEM for its selection field, so a parent
// can tell that field's owner from other owner-drawn controls.
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODT_TAB = 101;
// The combo box asks for its selection field with this action each time, also when only the focus
// has changed, so the parent has to paint the whole field.
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
// The states are separate bits and are combined. A focused combo box field with hidden cues
// carries 0x1000, 0x200, 0x100, 0x10 and 0x1, together 0x1311, so test single bits instead of
// comparing the whole value.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
inline constexpr UINT ODS_HOTLIGHT = 0x0040;
inline constexpr UINT ODS_INACTIVE = 0x0080;
inline constexpr UINT ODS_NOACCEL = 0x0100;
inline constexpr UINT ODS_NOFOCUSRECT = 0x0200;
// The mark by which a parent tells the selection field from a row of the drop list.
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// Sent by pointer in the lParam of WM_DRAWITEM, with CtlID repeated in wParam. The combo box
// builds it on the stack, so the receiver must not keep the pointer after it returns.
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  // For an empty combo box selection this is -1 converted to UINT. It has to be ruled out before
  // it serves as an index.
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  // In the coordinates of hDC; for a combo box this is the field inside the border, without the
  // drop button.
  RECT rcItem;
  // The value stored with the item. The combo box sends 0 when nothing is selected, which looks
  // the same as an item whose data is 0, so check itemID first.
  ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// Works in both directions: the control fills in the identity and a default size, and the receiver
// of WM_MEASUREITEM overwrites the size.
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;  ///< (UINT)-1: the selection field of a combo box
  UINT itemWidth = 0;
  // The combo box presets this with its text line height plus 2, and keeps that default when the
  // answer is 0.
  UINT itemHeight = 0;
  ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Goes with WM_DELETEITEM. A combo box passes the message from its list on to its own parent
// without changing the structure.
struct DELETEITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  HWND hwndItem = nullptr;
  ULONG_PTR itemData = 0;
};

inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_COMPAREITEM = 0x0039;


// ---- Button ----
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
// The button types from here to BS_OWNERDRAW are consecutive numbers, not flags. BS_AUTOCHECKBOX
// (0x3) contains the bits of both 0x1 and 0x2, so a type has to be compared after masking with
// BS_TYPEMASK.
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_USERBUTTON = 0x8;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_PUSHBOX = 0xA;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
// From here on the values lie above BS_TYPEMASK and can be added to any type.
inline constexpr DWORD BS_LEFTTEXT = 0x20;
inline constexpr DWORD BS_ICON = 0x40;
inline constexpr DWORD BS_BITMAP = 0x80;
inline constexpr DWORD BS_LEFT = 0x100;
inline constexpr DWORD BS_RIGHT = 0x200;
// Both horizontal bits together: 0x100 | 0x200. Code that looks for BS_LEFT alone would also match
// a centred button, so mask with 0x300 and compare.
inline constexpr DWORD BS_CENTER = 0x300;
inline constexpr DWORD BS_TOP = 0x400;
inline constexpr DWORD BS_BOTTOM = 0x800;
// Built like BS_CENTER, from BS_TOP and BS_BOTTOM: 0x400 | 0x800 is 0xC00.
inline constexpr DWORD BS_VCENTER = 0xC00;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr DWORD BS_MULTILINE = 0x2000;
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr DWORD BS_FLAT = 0x8000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;

// The two low bits hold one check state from 0 to 2, while BST_PUSHED and BST_FOCUS are flags
// above them. A checked button that is held down reads 0x1 | 0x4, which is 0x5.
inline constexpr WPARAM BST_UNCHECKED = 0x0;
inline constexpr WPARAM BST_CHECKED = 0x1;
inline constexpr WPARAM BST_INDETERMINATE = 0x2;
inline constexpr WPARAM BST_PUSHED = 0x4;
inline constexpr WPARAM BST_FOCUS = 0x8;

// BN_CLICKED (0) is declared by the window core.
inline constexpr UINT BN_PAINT = 1;
// Button codes overlap those of the other controls: 3 is also CBN_SETFOCUS and LBN_SELCANCEL. A
// WM_COMMAND handler must therefore look at the control before the code.
inline constexpr UINT BN_HILITE = 2;
inline constexpr UINT BN_UNHILITE = 3;
inline constexpr UINT BN_DISABLE = 4;
inline constexpr UINT BN_DOUBLECLICKED = 5;
inline constexpr UINT BN_SETFOCUS = 6;
inline constexpr UINT BN_KILLFOCUS = 7;

// ---- Static ----
inline constexpr DWORD SS_LEFT = 0x0;
// Static types are numbers up to 0x12, to be compared after masking with SS_TYPEMASK. A bit test
// would fail: SS_ICON (0x3) contains the bits of SS_CENTER and SS_RIGHT.
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD SS_GRAYRECT = 0x5;
inline constexpr DWORD SS_WHITERECT = 0x6;
inline constexpr DWORD SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_GRAYFRAME = 0x8;
inline constexpr DWORD SS_WHITEFRAME = 0x9;
inline constexpr DWORD SS_SIMPLE = 0xB;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
inline constexpr DWORD SS_OWNERDRAW = 0xD;
inline constexpr DWORD SS_BITMAP = 0xE;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
inline constexpr DWORD SS_ETCHEDVERT = 0x11;
inline constexpr DWORD SS_ETCHEDFRAME = 0x12;
// Five bits, one more than the button mask, because the etched types begin at 0x10. The flags that
// follow start at 0x80, clear of the mask.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_RIGHTJUST = 0x400;
inline constexpr DWORD SS_REALSIZEIMAGE = 0x800;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;

inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
// The same value as BN_CLICKED, so a click on a static and one on a button differ only in the
// control that sent them.
inline constexpr UINT STN_CLICKED = 0;
inline constexpr UINT STN_DBLCLK = 1;
inline constexpr UINT STN_ENABLE = 2;
inline constexpr UINT STN_DISABLE = 3;

// ---- Edit ----
inline constexpr DWORD ES_LEFT = 0x0;
// Alignment is a small number in the two low bits, with ES_LEFT as 0. Left alignment shows as
// neither bit set and cannot be tested for with a mask alone.
inline constexpr DWORD ES_CENTER = 0x1;
inline constexpr DWORD ES_RIGHT = 0x2;
inline constexpr DWORD ES_MULTILINE = 0x4;
inline constexpr DWORD ES_UPPERCASE = 0x8;
inline constexpr DWORD ES_LOWERCASE = 0x10;
inline constexpr DWORD ES_PASSWORD = 0x20;
inline constexpr DWORD ES_AUTOVSCROLL = 0x40;
// The combo box creates its edit with this style, so that text longer than the field scrolls
// instead of stopping at the edge.
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;
inline constexpr DWORD ES_NOHIDESEL = 0x100;
inline constexpr DWORD ES_READONLY = 0x800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;
// Start goes in wParam and end in lParam. The combo box sends 0 and -1 to select the whole text
// after it has filled the edit.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// A second name for the same message number. A switch that lists both names as cases will not
// compile.
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
inline constexpr UINT EM_GETMARGINS = 0x00D4;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_POSFROMCHAR = 0x00D6;
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;
// The two margin constants are bits and may be combined to set both sides in one message.
inline constexpr WPARAM EC_LEFTMARGIN = 0x1;
inline constexpr WPARAM EC_RIGHTMARGIN = 0x2;
// Stands in the place of a margin width in lParam; it is not a third flag beside the two above.
inline constexpr WORD EC_USEFONTINFO = 0xFFFF;

// Edit codes arrive in the high word of wParam. A combo box catches those of its own edit and
// sends its parent the matching CBN_ code: 0x0100 here becomes CBN_SETFOCUS, 3.
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
// Reaches the parent of a combo box as CBN_EDITCHANGE, and EN_UPDATE as CBN_EDITUPDATE. This also
// happens when the box itself sets the edit's text.
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_UPDATE = 0x0400;
inline constexpr UINT EN_ERRSPACE = 0x0500;
inline constexpr UINT EN_MAXTEXT = 0x0501;

// ---- Rich edit ----
inline constexpr UINT EM_EXGETSEL = WM_USER + 52;
// Messages counted from WM_USER have a meaning only within their window class, so these must go to
// rich edit windows alone.
inline constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
inline constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
inline constexpr UINT EM_EXSETSEL = WM_USER + 55;
inline constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
inline constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
inline constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
inline constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
inline constexpr UINT EM_REDO = WM_USER + 84;
inline constexpr UINT EM_CANREDO = WM_USER + 85;
// An example of such an overlap: WM_USER + 102 is also UDM_GETRANGE, which an up-down control
// would answer in its own way.
inline constexpr UINT EM_SETWORDWRAPMODE = WM_USER + 102;
inline constexpr UINT EM_GETWORDWRAPMODE = WM_USER + 103;

inline constexpr DWORD ENM_NONE = 0x00000000;
// Each ENM_ value is one bit, and they are combined into the mask that EM_SETEVENTMASK sets.
inline constexpr DWORD ENM_CHANGE = 0x00000001;
inline constexpr DWORD ENM_UPDATE = 0x00000002;
inline constexpr DWORD ENM_SCROLL = 0x00000004;
inline constexpr DWORD ENM_KEYEVENTS = 0x00010000;
inline constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
inline constexpr DWORD ENM_SELCHANGE = 0x00080000;

// CFM_ bits go into dwMask and say which attributes count; CFE_ bits go into dwEffects and give
// their state. To switch bold off, set CFM_BOLD in the mask and leave CFE_BOLD out of the effects.
inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_COLOR = 0x40000000;
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFE_BOLD = 0x00000001;
inline constexpr DWORD CFE_ITALIC = 0x00000002;
inline constexpr DWORD CFE_UNDERLINE = 0x00000004;
inline constexpr DWORD CFE_STRIKEOUT = 0x00000008;
// Has the same value as CFM_COLOR. In dwMask that bit says the colour counts, in dwEffects that
// the default colour is used instead of crTextColor.
inline constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
inline constexpr WPARAM SCF_DEFAULT = 0x0000;
inline constexpr WPARAM SCF_SELECTION = 0x0001;
inline constexpr WPARAM SCF_WORD = 0x0002;
inline constexpr WPARAM SCF_ALL = 0x0004;

// A range of character positions in which cpMax is not included. The defaults, 0 and 0, make an
// empty range at the start.
struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

/// Character attributes; yHeight is in twips.
struct CHARFORMATW {
  // Filled in by the initialiser, so a freshly declared structure already has its size. Clearing
  // it with memset would lose the value.
  UINT cbSize = sizeof(CHARFORMATW);
  // 0 names no attribute, so the other fields are ignored until their CFM_ bits are set here.
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  // A twip is a twentieth of a point: 10 points are 200.
  LONG yHeight = 0;
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  // Room for 31 characters and the terminator.
  WCHAR szFaceName[32] = {};
};

struct TEXTRANGEW {
  CHARRANGE chrg;
  // The caller provides the buffer. It needs one character more than cpMax - cpMin, for the
  // terminator.
  LPWSTR lpstrText = nullptr;
};

// ---- List box ----
inline constexpr DWORD LBS_NOTIFY = 0x0001;
// Not the value of CBS_SORT, which is 0x0100. A combo box has to translate its styles one at a
// time when it creates its list.
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
// This and the next style happen to equal their CBS_ counterparts, but the sort, strings and
// integral-height styles do not, so a style word cannot be copied across.
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
inline constexpr DWORD LBS_NOSEL = 0x4000;
// Includes two general window styles, so it is meant for the style argument of window creation and
// not for comparing with the list bits alone.
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
// A wParam of -1 clears the selection. A combo box relies on this when a cancelled drop goes back
// to having nothing selected.
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
// The length leaves out the terminator that LB_GETTEXT writes, so a buffer needs one character
// more than this returns.
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_GETSELITEMS = 0x0191;
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SELITEMRANGE = 0x019B;
inline constexpr UINT LB_SETANCHORINDEX = 0x019C;
inline constexpr UINT LB_GETANCHORINDEX = 0x019D;
inline constexpr UINT LB_SETCARETINDEX = 0x019E;
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
// Takes the item index in wParam, since rows of an owner-drawn variable list may differ. A combo
// box adds up these heights to size its drop list.
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
inline constexpr LRESULT LB_OKAY = 0;
// Equal to CB_ERR, just as LB_OKAY equals CB_OKAY and LB_ERRSPACE equals CB_ERRSPACE. The combo
// box depends on it when it returns list results as its own.
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;

// Cut to 16 bits because a notification code travels in the high word of wParam: -2 becomes
// 0xFFFE, which can be compared directly with HIWORD(wParam).
inline constexpr UINT LBN_ERRSPACE = static_cast<UINT>(-2) & 0xFFFF;
inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr UINT LBN_DBLCLK = 2;
inline constexpr UINT LBN_SELCANCEL = 3;
inline constexpr UINT LBN_SETFOCUS = 4;
inline constexpr UINT LBN_KILLFOCUS = 5;

// Check boxes in a list box (any list box, the drop list of a combo box included). States are
// those of BM_GETCHECK: 0 unchecked, 1 checked, 2 indeterminate.
/// wParam: BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE or BS_AUTO3STATE (0 turns the boxes off).
inline constexpr UINT CLB_SETCHECKSTYLE = 0x01C0;
inline constexpr UINT CLB_GETCHECKSTYLE = 0x01C1;
/// wParam: item; lParam: state. Returns LB_ERR for a bad index; notifies nothing.
inline constexpr UINT CLB_SETCHECK = 0x01C2;
inline constexpr UINT CLB_GETCHECK = 0x01C3;
/// wParam: item; lParam: TRUE to enable. A disabled item is greyed and takes no clicks.
inline constexpr UINT CLB_ENABLEITEM = 0x01C4;
inline constexpr UINT CLB_ISITEMENABLED = 0x01C5;
/// Width of the check column at the left of each item.
inline constexpr UINT CLB_GETCHECKWIDTH = 0x01C6;
/// WM_COMMAND code sent when the user changes a check.
inline constexpr UINT CLBN_CHKCHANGE = 40;

// ---- Combo box ----
inline constexpr DWORD CBS_SIMPLE = 0x0001;
// The three kinds share the two low bits, and CBS_DROPDOWNLIST (3) has both set. Testing for this
// bit alone would match a drop-down list too; mask with 3 and compare.
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
// Unlike a choice by the user, this sends no CBN_SELCHANGE. A wParam of -1 clears the selection
// and empties the field.
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
// The combo box accepts heights from 1 to 255 and returns CB_ERR for others. With -1 in wParam the
// height is that of the selection field, and the closed box is resized to fit.
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_GETTOPINDEX = 0x015B;
inline constexpr UINT CB_SETTOPINDEX = 0x015C;
inline constexpr UINT CB_GETHORIZONTALEXTENT = 0x015D;
inline constexpr UINT CB_SETHORIZONTALEXTENT = 0x015E;
inline constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
// Sets a minimum. The result is the width in effect, which is never less than that of the box
// itself; a simple box returns CB_ERR.
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;
// Limits how many rows the drop list shows when it opens, unless CBS_NOINTEGRALHEIGHT is set. A
// value of 0 or less is refused with FALSE.
inline constexpr UINT CB_SETMINVISIBLE = 0x1701;
inline constexpr UINT CB_GETMINVISIBLE = 0x1702;
inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;

inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_DBLCLK = 2;
inline constexpr UINT CBN_SETFOCUS = 3;
inline constexpr UINT CBN_KILLFOCUS = 4;
inline constexpr UINT CBN_EDITCHANGE = 5;
inline constexpr UINT CBN_EDITUPDATE = 6;
// Sent before the drop list is measured, so a parent can fill the list while handling it.
inline constexpr UINT CBN_DROPDOWN = 7;
inline constexpr UINT CBN_CLOSEUP = 8;
// One of this and CBN_SELENDCANCEL comes before each CBN_CLOSEUP and tells whether the choice
// stands.
inline constexpr UINT CBN_SELENDOK = 9;
inline constexpr UINT CBN_SELENDCANCEL = 10;

/// Control ids of a combo box's own children.
inline constexpr int kComboEditId = 1001;
inline constexpr int kComboListId = 1000;

inline constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
inline constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;

// GetComboBoxInfo fills every field except cbSize. When it returns FALSE the structure has not
// been written to.
struct COMBOBOXINFO {
  DWORD cbSize = sizeof(COMBOBOXINFO);
  RECT rcItem;    ///< the selection field, client coordinates
  RECT rcButton;  ///< the drop button, client coordinates
  DWORD stateButton = 0;
  HWND hwndCombo = nullptr;
  HWND hwndItem = nullptr;  ///< the edit, or the combo box itself for a drop-down list
  HWND hwndList = nullptr;
};
using PCOMBOBOXINFO = COMBOBOXINFO*;

/// The parts of a combo box; FALSE when h is not one.
PLATFORM_WINAPI_API BOOL GetComboBoxInfo(HWND h, PCOMBOBOXINFO info);

// ---- Up-down ----
inline constexpr DWORD UDS_WRAP = 0x0001;
// The up-down styles are single bits and may be combined.
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
inline constexpr DWORD UDS_HOTTRACK = 0x0100;

inline constexpr UINT UDM_SETRANGE = WM_USER + 101;
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;
inline constexpr UINT UDM_SETPOS = WM_USER + 103;
inline constexpr UINT UDM_GETPOS = WM_USER + 104;
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETBASE = WM_USER + 109;
inline constexpr UINT UDM_GETBASE = WM_USER + 110;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;
inline constexpr int UD_MAXVAL = 0x7FFF;
// -32767, not -32768, so the range is symmetric and either limit can change sign within 16 bits.
inline constexpr int UD_MINVAL = -UD_MAXVAL;

// Notification codes are negative numbers kept in an unsigned type: -721 is stored as 4294966575.
// Compare with the constant, not with a signed literal.
inline constexpr UINT UDN_FIRST = static_cast<UINT>(-721);
inline constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

// Sent with UDN_DELTAPOS. hdr has to stay the first member, because the receiver gets an NMHDR
// pointer and casts it to this type. The two integers have no defaults, so the sender must set
// both.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;


// ---- Scroll-bar control (SBS_HORZ / SBS_VERT in winapi's types) ----
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// ---- Progress bar ----
inline constexpr DWORD PBS_SMOOTH = 0x01;
inline constexpr DWORD PBS_VERTICAL = 0x04;
inline constexpr DWORD PBS_MARQUEE = 0x08;

// These reuse low offsets from WM_USER and, like the rich edit and up-down messages, mean
// something only to their own class.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
inline constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
inline constexpr UINT PBM_GETSTEP = WM_USER + 13;
inline constexpr UINT PBM_GETBKCOLOR = WM_USER + 14;
inline constexpr UINT PBM_GETBARCOLOR = WM_USER + 15;
inline constexpr UINT CCM_SETBKCOLOR = 0x2001;
// Another name for CCM_SETBKCOLOR, whose number is not counted from WM_USER like those of its
// neighbours.
inline constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;
// The top byte is set, while a colour made from red, green and blue leaves it 0, so this value
// cannot be mistaken for a real colour.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// Signed limits without defaults; a variable of this type holds no usable range until both are
// set.
struct PBRANGE {
  int iLow;
  int iHigh;
};
