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
PLATFORM_WINAPI_API BOOL EndDialog(HWND dlg, INT_PTR result);
/// Keyboard navigation of a dialog: Tab and Shift+Tab, the arrows within a WS_GROUP group
/// (an unchecked radio button reached so is clicked), Enter for the focused push button or the
/// default button, Escape for IDCANCEL, and mnemonics: Alt+letter, or a bare letter the focused
/// control does not want (WM_GETDLGCODE), focuses the control whose text has "&letter" (a label
/// hands the focus to the control after it; a button is clicked). TRUE: the message was taken.
PLATFORM_WINAPI_API BOOL IsDialogMessageW(HWND dlg, LPMSG msg);
PLATFORM_WINAPI_API HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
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

/// One menu item as a driver sees it.
struct MenuItem {
  UINT id = 0;
  std::wstring text;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  bool popup = false;
};
struct MenuRequest {
  HWND owner = nullptr;
  HMENU menu = nullptr;
  UINT flags = 0;
  POINT pt;
  std::vector<MenuItem> items;  ///< the top level of the menu
};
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
};
struct FileAnswer {
  std::wstring path;
  int filter_index = 1;
};
struct ColorRequest {
  HWND owner = nullptr;
  COLORREF initial = 0;
  DWORD flags = 0;
};
struct FolderRequest {
  HWND owner = nullptr;
  std::wstring title;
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
/// The interactive driver: dialogs run a real modal loop until they end; the rest as headless
/// until the presenter's own windows arrive.
PLATFORM_WINAPI_API std::shared_ptr<IModalDriver> InteractiveDriver();

/// Creates a dialog from a parsed template (the dialog manager's core).
PLATFORM_WINAPI_API HWND CreateDialogFromTemplate(HINSTANCE module, const platform::resources::DialogTemplate& t,
                                                  HWND owner, DLGPROC proc, LPARAM lp);
/// Makes a template control whose class names a hosted control ("clsid:..." / "progid:...");
/// returns the control window or null. Installed by the MFC layer.
using ControlFactory = std::function<HWND(HWND dialog, const platform::resources::ControlTemplate& c, RECT px)>;
PLATFORM_WINAPI_API void SetControlFactory(ControlFactory factory);
/// True once EndDialog was called for the dialog; its result in *result.
PLATFORM_WINAPI_API bool DialogEnded(HWND dlg, INT_PTR* result = nullptr);
/// The items of a menu as a driver sees them.
PLATFORM_WINAPI_API std::vector<MenuItem> MenuItems(HMENU menu);

}  // namespace platform::winapi
