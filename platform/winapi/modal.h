// Everything modal goes through the process's modal driver: message boxes, popup menus, modal
// dialogs and the file, colour and folder choosers. Three drivers exist: strict (tests script
// the answers; see platform/uitest), headless (the default: default answers, logged) and
// interactive (our own modal loops, for the presenter).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources/templates.h"
#include "platform/winapi/winapi.h"

// ---- Menus ----
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_BITMAP = 0x0004;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_DEFAULT = 0x1000;
// MENUITEMINFOW masks and types.
inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_ID = 0x0002;
inline constexpr UINT MIIM_SUBMENU = 0x0004;
inline constexpr UINT MIIM_CHECKMARKS = 0x0008;
inline constexpr UINT MIIM_TYPE = 0x0010;
inline constexpr UINT MIIM_DATA = 0x0020;
inline constexpr UINT MIIM_STRING = 0x0040;
inline constexpr UINT MIIM_BITMAP = 0x0080;
inline constexpr UINT MIIM_FTYPE = 0x0100;
inline constexpr UINT MFT_STRING = 0x0000;
inline constexpr UINT MFT_SEPARATOR = 0x0800;
inline constexpr UINT MFS_GRAYED = 0x0003;
inline constexpr UINT MFS_CHECKED = 0x0008;
inline constexpr UINT MFS_DEFAULT = 0x1000;
struct MENUITEMINFOW {
  UINT cbSize = sizeof(MENUITEMINFOW);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  LPWSTR dwTypeData = nullptr;
  UINT cch = 0;
  HBITMAP hbmpItem = nullptr;
};
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;

PLATFORM_WINAPI_API HMENU CreatePopupMenu();
PLATFORM_WINAPI_API HMENU CreateMenu();
PLATFORM_WINAPI_API BOOL DestroyMenu(HMENU menu);
/// Appends a command, a separator (MF_SEPARATOR) or a popup (MF_POPUP, id is the HMENU).
PLATFORM_WINAPI_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
PLATFORM_WINAPI_API BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text);
PLATFORM_WINAPI_API BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
PLATFORM_WINAPI_API BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
PLATFORM_WINAPI_API int GetMenuItemCount(HMENU menu);
PLATFORM_WINAPI_API UINT GetMenuItemID(HMENU menu, int position);
PLATFORM_WINAPI_API HMENU GetSubMenu(HMENU menu, int position);
PLATFORM_WINAPI_API int GetMenuStringW(HMENU menu, UINT item, LPWSTR out, int capacity, UINT flags);
PLATFORM_WINAPI_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
/// Returns the previous state (MF_GRAYED / MF_DISABLED bits), or (UINT)-1 for no such item.
PLATFORM_WINAPI_API UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
PLATFORM_WINAPI_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
/// Changes an item in place: new flags, id (or popup) and text.
PLATFORM_WINAPI_API BOOL ModifyMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCWSTR text);
/// Item details by command or position (by_position): MIIM_ masks choose what is read or set.
PLATFORM_WINAPI_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOW* info);
PLATFORM_WINAPI_API BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOW* info);
PLATFORM_WINAPI_API BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOW* info);
/// The pictures shown beside an item in place of the check mark (unchecked, checked).
PLATFORM_WINAPI_API BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
/// A top-level window's menu bar (null: none); SetMenu changes the client area.
PLATFORM_WINAPI_API HMENU GetMenu(HWND h);
PLATFORM_WINAPI_API BOOL SetMenu(HWND h, HMENU menu);
PLATFORM_WINAPI_API BOOL DrawMenuBar(HWND h);
PLATFORM_WINAPI_API BOOL IsMenu(HMENU menu);
/// A menu from a module's RT_MENU template; null when missing or damaged.
PLATFORM_WINAPI_API HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);
/// Runs the menu loop through the modal driver: the owner gets WM_ENTERMENULOOP,
/// WM_INITMENUPOPUP, WM_MENUSELECT and WM_ENTERIDLE(MSGF_MENU), then WM_MENUSELECT(0xFFFF, 0)
/// and WM_EXITMENULOOP. With TPM_RETURNCMD the chosen id is returned and no WM_COMMAND sent;
/// otherwise WM_COMMAND is posted to the owner and the result is non-zero when an item was chosen.
PLATFORM_WINAPI_API BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const void* params);
PLATFORM_WINAPI_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                        const RECT* rect);

// ---- Dialogs ----
/// The default procedure of dialog windows: the dialog procedure first, then the defaults
/// (DM_GETDEFID/DM_SETDEFID, WM_CLOSE as IDCANCEL).
PLATFORM_WINAPI_API LRESULT DefDlgProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp);
/// A modeless dialog from a module's template; null when the template is missing, damaged or a
/// control cannot be made.
PLATFORM_WINAPI_API HWND CreateDialogParamW(HINSTANCE module, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM lp);
/// A modal dialog run by the modal driver; returns what EndDialog gave, or -1 on failure.
PLATFORM_WINAPI_API INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM lp);
/// The same from a template in memory; the driver sees the template's caption and no id.
PLATFORM_WINAPI_API INT_PTR DialogBoxIndirectParamW(HINSTANCE module,
                                                    const platform::resources::DialogTemplate& t, HWND owner,
                                                    DLGPROC proc, LPARAM lp);
PLATFORM_WINAPI_API BOOL EndDialog(HWND dlg, INT_PTR result);
/// Keyboard navigation of a dialog: Tab and Shift+Tab, the arrows within a WS_GROUP group
/// (an unchecked radio button reached so is clicked), Enter for the focused push button or the
/// default button, Escape for IDCANCEL, and mnemonics: Alt+letter, or a bare letter the focused
/// control does not want (WM_GETDLGCODE), focuses the control whose text has "&letter" (a label
/// hands the focus to the control after it; a button is clicked). TRUE: the message was taken.
PLATFORM_WINAPI_API BOOL IsDialogMessageW(HWND dlg, LPMSG msg);
PLATFORM_WINAPI_API HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
/// The dialog whose keyboard navigation a message to window h takes part in: the outermost of
/// h and its parents (up to its top-level window) that is a dialog or a WS_EX_CONTROLPARENT
/// window, so that a panel made of dialogs (a flyout within it) is one tab order. Null: none.
PLATFORM_WINAPI_API HWND KeyboardDialogOf(HWND h);
/// What a host's message loop does with each message before translating it: IsDialogMessageW
/// of KeyboardDialogOf(the message's window). TRUE: the message was taken (dispatched or used).
/// Enter and Escape go to the innermost dialog around the focus that has a default button, or
/// an IDCANCEL button, of its own (a flyout's OK and Cancel within its panel).
PLATFORM_WINAPI_API BOOL IsHostDialogMessage(LPMSG msg);
/// The next (or previous) visible, enabled control of ctl's WS_GROUP group, wrapping around.
PLATFORM_WINAPI_API HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
PLATFORM_WINAPI_API BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
PLATFORM_WINAPI_API UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed);
/// SendMessageW to the dialog's control id; 0 when there is no such control.
PLATFORM_WINAPI_API LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
/// BM_SETCHECK to the button id; FALSE when there is no such control.
PLATFORM_WINAPI_API BOOL CheckDlgButton(HWND dlg, int id, UINT check);
/// BM_GETCHECK of the button id; 0 when there is no such control.
PLATFORM_WINAPI_API UINT IsDlgButtonChecked(HWND dlg, int id);
/// Checks the button `check` and clears the others of first..last (ids, inclusive).
PLATFORM_WINAPI_API BOOL CheckRadioButton(HWND dlg, int first, int last, int check);

// ---- Choosers ----
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
namespace platform::winapi {
/// A check box a file chooser shows under its list (an option that goes with the chosen file).
struct FileCheckBox {
  int id = 0;
  std::wstring text;
  bool checked = false;
};
}  // namespace platform::winapi
struct OPENFILENAMEW {
  DWORD lStructSize = sizeof(OPENFILENAMEW);
  HWND hwndOwner = nullptr;
  LPCWSTR lpstrFilter = nullptr;  ///< pairs of NUL-terminated texts, ending in an empty one
  DWORD nFilterIndex = 1;         ///< 1-based
  LPWSTR lpstrFile = nullptr;
  DWORD nMaxFile = 0;
  LPCWSTR lpstrInitialDir = nullptr;
  LPCWSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  LPCWSTR lpstrDefExt = nullptr;
  /// Check boxes shown with the chooser: their states in, and the user's states out on OK.
  platform::winapi::FileCheckBox* lpCheckBoxes = nullptr;
  UINT nCheckBoxes = 0;
};
/// FALSE on cancel (CommDlgExtendedError then gives 0).
PLATFORM_WINAPI_API BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
PLATFORM_WINAPI_API BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
PLATFORM_WINAPI_API DWORD CommDlgExtendedError();
inline constexpr DWORD CC_RGBINIT = 0x1;
inline constexpr DWORD CC_FULLOPEN = 0x2;
inline constexpr DWORD CC_ANYCOLOR = 0x100;
struct CHOOSECOLORW {
  DWORD lStructSize = sizeof(CHOOSECOLORW);
  HWND hwndOwner = nullptr;
  COLORREF rgbResult = 0;
  COLORREF* lpCustColors = nullptr;
  DWORD Flags = 0;
};
PLATFORM_WINAPI_API BOOL ChooseColorW(CHOOSECOLORW* cc);
struct BROWSEINFOW {
  HWND hwndOwner = nullptr;
  const void* pidlRoot = nullptr;
  LPWSTR pszDisplayName = nullptr;  ///< receives the folder's name (MAX_PATH)
  LPCWSTR lpszTitle = nullptr;
  UINT ulFlags = 0;
};
/// An item list naming a chosen folder: task memory, given back with CoTaskMemFree (platform/com).
using PIDLIST_ABSOLUTE = struct ITEMIDLIST_*;
/// Runs the folder chooser; null on cancel.
PLATFORM_WINAPI_API PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* bi);
PLATFORM_WINAPI_API BOOL SHGetPathFromIDListW(PIDLIST_ABSOLUTE pidl, LPWSTR path);
namespace platform::winapi {
/// Runs the folder chooser opened at `start`; the chosen folder, nothing on cancel.
PLATFORM_WINAPI_API std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& title,
                                                                const std::wstring& start);
}  // namespace platform::winapi

namespace platform::winapi {

/// One menu item as a driver sees it.
struct MenuItem {
  UINT id = 0;
  std::wstring text;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  bool popup = false;
  HMENU submenu = nullptr;         ///< a popup's items
  HBITMAP picture = nullptr;       ///< the item's picture (MIIM_BITMAP), if any
  HBITMAP check_picture = nullptr; ///< shown for the state instead of the check mark, if set
  bool is_default = false;
};
struct MenuRequest {
  HWND owner = nullptr;
  HMENU menu = nullptr;
  UINT flags = 0;
  POINT pt;
  std::vector<MenuItem> items;  ///< the top level of the menu
};
/// Shows a popup menu on the screen and runs it until a choice or dismissal (the interactive
/// driver's menu); installed by the drawing layer, which owns the "#32768" window.
using MenuPresenter = UINT (*)(const MenuRequest& request);
PLATFORM_WINAPI_API void SetMenuPresenter(MenuPresenter presenter);
/// Where the items of a window's menu bar lie, in window coordinates (empty when it has none).
PLATFORM_WINAPI_API std::vector<RECT> MenuBarItemRects(HWND h);
/// The menu bar's row in window coordinates; false when the window has no menu bar.
PLATFORM_WINAPI_API bool MenuBarRect(HWND h, RECT* out);
/// Opens the menu of bar item `index` as a click on it does: WM_INITMENU, then the item's popup
/// below it (or WM_COMMAND for a plain item on the bar).
PLATFORM_WINAPI_API void TrackMenuBar(HWND h, int index);
/// The bar item shown pressed while its menu is open (-1: none).
PLATFORM_WINAPI_API int MenuBarPressedItem(HWND h);
/// The drawing layer's text measurer (width in the menu font), for laying out menu bars.
PLATFORM_WINAPI_API void SetMenuTextMeasurer(int (*measure)(const std::wstring& text));
struct DialogRequest {
  HWND dialog = nullptr;
  HWND owner = nullptr;
  UINT template_id = 0;        ///< 0 when named
  std::wstring template_name;
  std::wstring caption;
};
struct FileRequest {
  bool save = false;
  HWND owner = nullptr;
  std::wstring title, filter, initial_dir, default_ext, file;
  DWORD flags = 0;
  int filter_index = 1;
  std::vector<FileCheckBox> checks{};  ///< the check boxes shown, with their first states
};
struct FileAnswer {
  std::wstring path;
  int filter_index = 1;
  std::vector<FileCheckBox> checks{};  ///< their states on OK; an id left out keeps its state
};
struct ColorRequest {
  HWND owner = nullptr;
  COLORREF initial = 0;
  DWORD flags = 0;
};
struct FolderRequest {
  HWND owner = nullptr;
  std::wstring title;
  std::wstring start;  ///< the folder the chooser opens at; empty: its own choice
};

/// Answers every modal request of the process.
class PLATFORM_WINAPI_API IModalDriver {
 public:
  virtual ~IModalDriver();
  virtual int MessageBox(const platform::MessageBoxRequest& request) = 0;
  /// The chosen command id, 0 when dismissed; called inside the menu loop after WM_ENTERIDLE.
  virtual UINT Menu(const MenuRequest& request) = 0;
  /// Runs a live modal dialog until EndDialog (or ends it itself); called after WM_INITDIALOG.
  virtual void Dialog(const DialogRequest& request) = 0;
  virtual std::optional<FileAnswer> File(const FileRequest& request) = 0;
  virtual std::optional<COLORREF> Color(const ColorRequest& request) = 0;
  virtual std::optional<std::wstring> Folder(const FolderRequest& request) = 0;
};

/// Installs a driver (null: the headless default) and returns the previous one.
PLATFORM_WINAPI_API std::shared_ptr<IModalDriver> SetModalDriver(std::shared_ptr<IModalDriver> driver);
/// The headless default: message boxes give their default button, menus 0, dialogs IDCANCEL,
/// choosers cancel; each is written to the product log.
PLATFORM_WINAPI_API std::shared_ptr<IModalDriver> HeadlessDriver();
/// The interactive driver: dialogs run a real modal loop until they end; message boxes and the
/// file, colour and folder choosers are windows of our own run the same way; popup menus show in
/// the drawing layer's menu window (headless without it).
PLATFORM_WINAPI_API std::shared_ptr<IModalDriver> InteractiveDriver();

/// Creates a dialog from a parsed template (the dialog manager's core).
PLATFORM_WINAPI_API HWND CreateDialogFromTemplate(HINSTANCE module, const platform::resources::DialogTemplate& t,
                                                  HWND owner, DLGPROC proc, LPARAM lp);
/// Makes a template control whose class names a hosted control ("clsid:..." / "progid:...");
/// returns the control window or null. Installed by the MFC layer.
using ControlFactory = std::function<HWND(HWND dialog, const platform::resources::ControlTemplate& c, RECT px)>;
PLATFORM_WINAPI_API void SetControlFactory(ControlFactory factory);
/// The factory installed now (empty when none), so that a module can wrap it for a while.
PLATFORM_WINAPI_API ControlFactory GetControlFactory();
/// True once EndDialog was called for the dialog; its result in *result.
PLATFORM_WINAPI_API bool DialogEnded(HWND dlg, INT_PTR* result = nullptr);
/// The items of a menu as a driver sees them.
PLATFORM_WINAPI_API std::vector<MenuItem> MenuItems(HMENU menu);

}  // namespace platform::winapi
