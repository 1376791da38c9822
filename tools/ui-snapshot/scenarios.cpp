// The scenarios: "demo-dialog" is a dialog made from a template with one of each common
// control, filled the way a program fills its controls in WM_INITDIALOG; "frame-window" is a
// captioned, sizable top-level window with an icon, a menu bar, scroll bars on its lists and an
// edit, a scroll-bar control, a tree with its lines, and the focus and access keys showing as
// they do once the keyboard has been used.
#include "tools/ui-snapshot/scenarios.h"

#include <cwchar>
#include <functional>
#include <map>

#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/core/product_functions.h"
#include "platform/gdi/gdi.h"
#include "platform/resources/templates.h"
#include "platform/winapi/modal.h"
#include "standin/product_functions.h"
#include "ui-snapshot_res.h"

namespace present {
namespace {

// Window data of the demo dialog: its tooltip control.
constexpr wchar_t kTipProp[] = L"DemoTip";
// Together with the dialog's handle this id names the tracking tool. Adding it, changing its text
// and activating it must all use the same pair, or the tooltip control will not find the tool.
constexpr UINT_PTR kValueTool = 1;

// Serves combo boxes and list boxes alike, since CB_ADDSTRING and LB_ADDSTRING both take the
// string in lParam and leave wParam unused.
void Add(HWND h, UINT msg, std::initializer_list<const wchar_t*> items) {
  for (const wchar_t* s : items) SendMessageW(h, msg, 0, reinterpret_cast<LPARAM>(s));
}

// Appends an item after its existing siblings, so the call order is the display order. The
// returned handle is the parent for further calls, which means a parent has to be inserted before
// its children. The expanded state is set at insertion, while the item still has none.
HTREEITEM TreeItem(HWND tree, HTREEITEM parent, const wchar_t* text, bool expanded) {
  TVINSERTSTRUCTW is;
  is.hParent = parent;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_STATE;
  is.item.pszText = const_cast<LPWSTR>(text);
  is.item.state = expanded ? TVIS_EXPANDED : 0;
  is.item.stateMask = TVIS_EXPANDED;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
}

// The value tip follows the trackbar's thumb, just below it.
void ShowValueTip(HWND dlg) {
  // The property exists only once FillDemo has made the tooltip, and the trackbar only if its
  // class is registered. Lacking either, there is nothing to show.
  HWND tip = static_cast<HWND>(GetPropW(dlg, kTipProp));
  HWND track = GetDlgItem(dlg, IDC_RELAXATION);
  if (!tip || !track) return;
  const auto pos = SendMessageW(track, TBM_GETPOS, 0, 0);
  wchar_t text[32];
  // The trackbar holds whole tenths: its range 0 to 10 reads as 0.0 to 1.0, and the starting
  // position 7 as "0.7".
  swprintf(text, 32, L"%.1f", static_cast<double>(pos) / 10.0);
  TOOLINFOW ti;
  ti.hwnd = dlg;
  ti.uId = kValueTool;
  ti.lpszText = text;
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  RECT thumb;
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The thumb's rectangle is in the trackbar's client coordinates, while TTM_TRACKPOSITION wants
  // screen coordinates. Text and position are both set before activation, so the tip first appears
  // with the right value in the right place.
  POINT at{thumb.left, thumb.bottom + 2};
  ClientToScreen(track, &at);
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void FillDemo(HWND dlg) {
  if (HWND bar = GetDlgItem(dlg, IDC_TOOLBAR)) {
    // The toolbar must know the size of TBBUTTON before it is given any buttons.
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    const std::pair<int, const wchar_t*> items[] = {
        {40001, L"Open"}, {40002, L"Save"}, {0, nullptr}, {40003, L"Run"}, {40004, L"Stop"}};
    std::vector<TBBUTTON> buttons;
    for (auto [id, text] : items) {
      TBBUTTON b;
      b.idCommand = id;
      // An entry without text becomes a separator. Button 40004 gets no enabled flag, so the
      // picture also has a greyed button.
      b.iBitmap = text ? I_IMAGENONE : 0;
      b.fsStyle = text ? static_cast<BYTE>(BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT) : BTNS_SEP;
      b.fsState = id == 40004 ? 0 : TBSTATE_ENABLED;
      b.iString = reinterpret_cast<INT_PTR>(text);
      buttons.push_back(b);
    }
    SendMessageW(bar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  }
  HWND spin = GetDlgItem(dlg, IDC_ITERATIONS_SPIN);
  // The range comes before the position, because a position outside the current range is clamped
  // to it.
  SendMessageW(spin, UDM_SETRANGE32, 1, 5000);
  SendMessageW(spin, UDM_SETPOS32, 0, 250);
  HWND fluid = GetDlgItem(dlg, IDC_FLUID);
  Add(fluid, CB_ADDSTRING, {L"Air", L"Water", L"Engine oil"});
  SendMessageW(fluid, CB_SETCURSEL, 0, 0);
  CheckDlgButton(dlg, IDC_TURBULENCE, BST_CHECKED);
  // Clears every button with an id from IDC_STEADY to IDC_TRANSIENT and then checks the steady
  // one, so the ids of the group must lie in one run without other controls between them.
  CheckRadioButton(dlg, IDC_STEADY, IDC_TRANSIENT, IDC_STEADY);
  HWND bounds = GetDlgItem(dlg, IDC_BOUNDARIES);
  Add(bounds, LB_ADDSTRING, {L"Inlet", L"Outlet", L"Walls", L"Symmetry"});
  SendMessageW(bounds, LB_SETCURSEL, 0, 0);
  HWND results = GetDlgItem(dlg, IDC_RESULTS);
  Add(results, LB_ADDSTRING, {L"Pressure", L"Velocity", L"Temperature", L"Heat flux"});
  // The four entries cover the looks of a check list: two checked, one indeterminate and, at index
  // 3, one disabled.
  SendMessageW(results, CLB_SETCHECK, 0, BST_CHECKED);
  SendMessageW(results, CLB_SETCHECK, 1, BST_CHECKED);
  SendMessageW(results, CLB_SETCHECK, 2, BST_INDETERMINATE);
  SendMessageW(results, CLB_ENABLEITEM, 3, FALSE);
  SendMessageW(GetDlgItem(dlg, IDC_PROGRESS), PBM_SETPOS, 60, 0);
  HWND track = GetDlgItem(dlg, IDC_RELAXATION);
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageW(track, TBM_SETTICFREQ, 1, 0);
  SendMessageW(track, TBM_SETPOS, TRUE, 7);
  HWND tabs = GetDlgItem(dlg, IDC_TABS);
  int index = 0;
  for (const wchar_t* text : {L"Mesh", L"Solver", L"Output"}) {
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(tabs, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
  }
  // Selecting a tab by message sends no TCN_SELCHANGE, so the status bar keeps its "Ready" text
  // until the user picks a tab.
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
  HWND tree = GetDlgItem(dlg, IDC_TREE);
  HTREEITEM assembly = TreeItem(tree, TVI_ROOT, L"Assembly", true);
  TreeItem(tree, assembly, L"Housing", false);
  HTREEITEM fan = TreeItem(tree, assembly, L"Fan", false);
  TreeItem(tree, fan, L"Blades", false);
  TreeItem(tree, TVI_ROOT, L"Boundaries", false);
  // Fan is selected but was inserted collapsed, so its child Blades stays hidden behind the expand
  // button, while Assembly shows its children.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(fan));
  // The list view and the header are filled only when their classes exist.
  if (HWND list = GetDlgItem(dlg, IDC_LIST)) {
    index = 0;
    for (auto [text, width] : {std::pair{L"Case", 52}, std::pair{L"Drop", 50}}) {
      LVCOLUMNW column;
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = const_cast<LPWSTR>(text);
      column.cx = width;
      SendMessageW(list, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&column));
    }
    index = 0;
    for (auto [text, drop] : {std::pair{L"Case A", L"412 Pa"}, std::pair{L"Case B", L"388 Pa"},
                              std::pair{L"Case C", L"455 Pa"}}) {
      LVITEMW item;
      item.mask = LVIF_TEXT;
      item.iItem = index;
      item.pszText = const_cast<LPWSTR>(text);
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      // The row has to exist before its second column can be filled, as an insertion sets only the
      // first. The index moves on in the second message, so both messages address the same row.
      item.iSubItem = 1;
      item.pszText = const_cast<LPWSTR>(drop);
      SendMessageW(list, LVM_SETITEMTEXTW, index++, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW selected;
    selected.stateMask = selected.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
  }
  if (HWND header = GetDlgItem(dlg, IDC_HEADER)) {
    index = 0;
    for (auto [text, width] :
         {std::pair{L"Quantity", 100}, std::pair{L"Value", 60}, std::pair{L"Unit", 60}}) {
      HDITEMW item;
      item.mask = HDI_TEXT | HDI_WIDTH;
      item.pszText = const_cast<LPWSTR>(text);
      item.cxy = width;
      SendMessageW(header, HDM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
    }
  }
  HWND notes = GetDlgItem(dlg, IDC_NOTES);
  SetWindowTextW(notes, L"Mesh refined near the fan blades.\r\nCheck the outlet pressure.");
  // The range counts characters from zero and leaves out its end: "Mesh " takes 0 to 4 and
  // "refined" 5 to 11, hence 5 and 12. The format is applied to the selection, so the word is
  // selected first; the empty range afterwards removes the selection, which would otherwise cover
  // the new colour.
  CHARRANGE word{5, 12};  // "refined" in the highlight colour
  SendMessageW(notes, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&word));
  CHARFORMATW format;
  format.dwMask = CFM_COLOR | CFM_BOLD;
  format.dwEffects = CFE_BOLD;
  format.crTextColor = RGB(0, 120, 215);
  SendMessageW(notes, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  CHARRANGE none{0, 0};
  SendMessageW(notes, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
  HWND status = GetDlgItem(dlg, IDC_STATUS);
  RECT client;
  GetClientRect(dlg, &client);
  // Each number is the right edge of a part, and -1 extends the last one to the bar's end. In a
  // client area 400 wide the edges are 180 and 340, leaving about 60 for the last part. The parts
  // must be set before texts are sent to them.
  const int parts[] = {client.right - 220, client.right - 60, -1};
  SendMessageW(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
  SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Ready"));
  SendMessageW(status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"Cells: 12480"));
  SendMessageW(status, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L"NUM"));
  // One tooltip control: hover tips for the buttons, and a tracking tip with the relaxation.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             0, 0, 0, 0, dlg, nullptr, nullptr, nullptr);
  if (!tip) return;
  // ShowValueTip and DemoDialog find the tooltip through this property.
  SetPropW(dlg, kTipProp, tip);
  for (auto [id, text] : {std::pair{IDOK, L"Keeps the settings and closes"},
                          std::pair{IDCANCEL, L"Closes without keeping the settings"}}) {
    TOOLINFOW ti;
    // With TTF_IDISHWND the tool's id is the button's window handle, and TTF_SUBCLASS lets the
    // tooltip watch that button's mouse messages itself, so the dialog has none to relay.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dlg;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg, id));
    ti.lpszText = const_cast<LPWSTR>(text);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  TOOLINFOW value;
  // A tracking tool appears when it is activated, not on hovering, and TTF_ABSOLUTE puts it
  // exactly at the position it is sent. ShowValueTip supplies its text.
  value.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  value.hwnd = dlg;
  value.uId = kValueTool;
  value.lpszText = const_cast<LPWSTR>(L"");
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&value));
}

// Runs a modeless dialog, which is why it closes with DestroyWindow and not EndDialog. The id of
// the closing button is passed to ReportEnd first.
INT_PTR CALLBACK DemoDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      FillDemo(dlg);
      return TRUE;
    case WM_SHOWWINDOW:
      // The tip is placed when the dialog is being shown, not in WM_INITDIALOG; a hide message,
      // with wp zero, leaves it alone.
      if (wp) ShowValueTip(dlg);
      return FALSE;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lp) == GetDlgItem(dlg, IDC_RELAXATION)) ShowValueTip(dlg);
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr->idFrom == IDC_TABS && hdr->code == TCN_SELCHANGE) {
        const auto page = SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0);
        const wchar_t* names[] = {L"Page: Mesh", L"Page: Solver", L"Page: Output"};
        // TCM_GETCURSEL gives -1 when no tab is selected, which must not index the names.
        if (page >= 0 && page < 3)
          SendDlgItemMessageW(dlg, IDC_STATUS, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(names[page]));
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        ReportEnd(LOWORD(wp));
        DestroyWindow(dlg);
        return TRUE;
      }
      if (LOWORD(wp) == 40002) {  // Save: the file chooser, and the chosen file in the status bar
        wchar_t file[1024] = L"";
        OPENFILENAMEW ofn{};
        ofn.hwndOwner = dlg;
        // The filter is a list of strings closed by an empty one: the written \0 ends the pattern
        // and the literal's own terminator ends the list.
        ofn.lpstrFilter = L"Settings (*.txt)\0*.txt\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = 1024;
        // The chooser only yields a path. No file is written here, and a cancelled chooser leaves
        // the status bar as it was.
        if (GetSaveFileNameW(&ofn)) {
          const std::wstring saved = L"Saved as " + std::wstring(file);
          SetDlgItemTextW(dlg, IDC_STATUS, saved.c_str());
        }
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      RemovePropW(dlg, kTipProp);  // the tooltip, owned by the dialog, goes with it
      return FALSE;
    default:
      return FALSE;
  }
}

// The template's controls that are missing from the dialog (a class not registered).
std::vector<std::string> Missing(HWND dlg, int template_id) {
  // Parses the dialog's template again and looks up each of its controls by id in the dialog as
  // made. The results become the scene's notes; a template that cannot be found or parsed gives a
  // single note instead.
  std::vector<std::string> out;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(template_id), RT_DIALOG);
  HGLOBAL data = found ? LoadResource(nullptr, found) : nullptr;
  if (!data) return {"template " + std::to_string(template_id) + " not found"};
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(data));
  std::string error;
  const auto t = platform::resources::ParseDialog({bytes, SizeofResource(nullptr, found)}, &error);
  if (!t) return {error};
  for (const auto& c : t->controls)
    if (!GetDlgItem(dlg, c.id))
      out.push_back("control " + std::to_string(c.id) + " of class \"" + platform::ToUtf8(c.cls) +
                    "\" was not made (class not registered)");
  return out;
}

Scene DemoDialog() {
  // The control classes have to be registered before the dialog is created, because a control of
  // an unknown class cannot be made.
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  HWND dlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_DEMO), nullptr, DemoDialogProc, 0);
  if (!dlg) return {};
  // Shows the dialog without activating it. The WM_SHOWWINDOW this causes puts up the value tip,
  // which the visibility test below relies on.
  ShowWindow(dlg, SW_SHOWNA);
  // The keyboard in use: the check list holds the focus, its frame on the first entry.
  SendMessageW(dlg, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  if (HWND results = GetDlgItem(dlg, IDC_RESULTS)) SetFocus(results);
  Scene scene{{dlg}, Missing(dlg, IDD_DEMO)};
  // The tooltip is a popup window of its own and not a child of the dialog, so it is listed
  // separately.
  if (HWND tip = static_cast<HWND>(GetPropW(dlg, kTipProp)); tip && IsWindowVisible(tip))
    scene.windows.push_back(tip);
  return scene;
}

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == 50009) DestroyWindow(h);  // File > Exit
      return 0;
    case WM_CLOSE:
      ReportEnd(0);
      DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      // Setting a null icon returns the one in use, which frees the window from it before it is
      // destroyed. The system does not destroy an icon given by WM_SETICON.
      if (HICON icon = reinterpret_cast<HICON>(SendMessageW(h, WM_SETICON, ICON_SMALL, 0))) DestroyIcon(icon);
      // Once detached, the menu no longer goes with the window, so it is destroyed here, and its
      // popup menus with it.
      if (HMENU bar = GetMenu(h)) {
        SetMenu(h, nullptr);
        DestroyMenu(bar);
      }
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

// A 16 x 16 icon: a blue square with a white cross, transparent at its corners.
HICON FrameIcon() {
  // Four bytes a pixel in the order blue, green, red, alpha. Alpha stays zero throughout, which
  // leaves transparency to the mask. The pixel at x 3, y 2 starts at byte (2 * 16 + 3) * 4 = 140.
  std::vector<std::uint8_t> bits(16 * 16 * 4, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* px = &bits[static_cast<std::size_t>(y * 16 + x) * 4];
      const bool cross = x == 7 || x == 8 || y == 7 || y == 8;
      px[0] = cross ? 255 : 200;
      px[1] = cross ? 255 : 110;
      px[2] = cross ? 255 : 30;
    }
  // One bit a pixel, so 2 bytes a row and 32 for the 16 rows. A set bit lets the background
  // through.
  const std::uint8_t mask[32] = {0xC0, 0x03, 0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0xC0, 0x03};
  ICONINFO info;
  info.hbmColor = CreateBitmap(16, 16, 1, 32, bits.data());
  info.hbmMask = CreateBitmap(16, 16, 1, 1, mask);
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they remain this function's to delete.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return icon;
}

Scene FrameWindow() {
  // The class is registered on the first run only, and the result is remembered for later runs.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"DemoFrame";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return {};
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu(), view = CreatePopupMenu(), help = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 50001, L"&Open study...\tCtrl+O");
  AppendMenuW(file, MF_STRING, 50002, L"&Save\tCtrl+S");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, 50009, L"E&xit");
  AppendMenuW(view, MF_STRING | MF_CHECKED, 50011, L"&Toolbar");
  AppendMenuW(view, MF_STRING | MF_CHECKED, 50012, L"&Status bar");
  AppendMenuW(help, MF_STRING, 50021, L"&About");
  // Attaching a popup makes it part of the bar, so destroying the bar in WM_DESTROY covers all
  // three.
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  HWND top = CreateWindowExW(0, L"DemoFrame", L"Run monitor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 520, 360,
                             nullptr, bar, nullptr, nullptr);
  if (!top) return {};
  // The window keeps this icon until FrameProc takes it back and destroys it.
  SendMessageW(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FrameIcon()));
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Makes a child of the frame with the shared font, which a control does not take from its
  // parent. The font is a stock object and needs no deleting. For a child window the menu
  // parameter carries the control's id.
  auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
                   DWORD ex = 0) {
    HWND c = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, top,
                             reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  };
  // A label's access key leads to the control that follows it, so each label is created just
  // before the control it names.
  child(WC_STATICW, L"&Runs:", SS_LEFT, 10, 10, 160, 14, 3000);
  HWND runs = child(WC_LISTBOXW, L"", WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 10, 26, 160, 120, 3001, WS_EX_CLIENTEDGE);
  for (int i = 1; i <= 30; ++i) {
    const std::wstring row = L"Run " + std::to_wstring(i) + (i % 3 == 0 ? L" (diverged)" : L" (done)");
    SendMessageW(runs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  // Index 4 is "Run 5 (done)". Selecting may scroll the list, so the top row is set afterwards:
  // index 3 puts Run 4 first, with the selection just below it.
  SendMessageW(runs, LB_SETCURSEL, 4, 0);
  SendMessageW(runs, LB_SETTOPINDEX, 3, 0);
  child(WC_STATICW, L"&Log:", SS_LEFT, 180, 10, 200, 14, 3002);
  std::wstring log;
  // The exponent cycles from 2 to 8: i = 1 gives "iteration 10: residual 1e-3" and i = 7 gives
  // "iteration 70: residual 1e-2".
  for (int i = 1; i <= 25; ++i) log += L"iteration " + std::to_wstring(i * 10) + L": residual 1e-" + std::to_wstring(i % 7 + 2) + L"\r\n";
  child(WC_EDITW, log.c_str(), ES_MULTILINE | ES_READONLY | WS_VSCROLL, 180, 26, 320, 120, 3003, WS_EX_CLIENTEDGE);
  HWND tree = child(WC_TREEVIEWW, L"", TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_TABSTOP, 10, 156, 160, 110,
                    3004, WS_EX_CLIENTEDGE);
  HTREEITEM study = TreeItem(tree, TVI_ROOT, L"Study", true);
  HTREEITEM mesh = TreeItem(tree, study, L"Mesh", true);
  TreeItem(tree, mesh, L"Coarse", false);
  TreeItem(tree, mesh, L"Fine", false);
  // Solver stays collapsed while Study and Mesh are open, so both forms of the expand button
  // appear.
  HTREEITEM solver = TreeItem(tree, study, L"Solver", false);
  TreeItem(tree, solver, L"Steady", false);
  TreeItem(tree, TVI_ROOT, L"Results", false);
  child(WC_BUTTONW, L"Stop at &convergence", BS_AUTOCHECKBOX | WS_TABSTOP, 180, 160, 200, 18, 3005);
  child(WC_STATICW, L"&Zoom:", SS_LEFT, 180, 188, 60, 14, 3006);
  HWND zoom = child(WC_SCROLLBARW, L"", SBS_HORZ, 240, 186, 200, 17, 3007);
  // Range 0 to 100, page 20, position 40. The page sets the thumb's length and limits the position
  // to 100 - 20 + 1 = 81.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 40, 0};
  SendMessageW(zoom, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  HWND apply = child(WC_BUTTONW, L"&Apply", BS_DEFPUSHBUTTON | WS_TABSTOP, 330, 236, 80, 24, 3008);
  child(WC_BUTTONW, L"Close", BS_PUSHBUTTON | WS_TABSTOP, 420, 236, 80, 24, 3009);
  // As after a Tab press: the focus rectangle and the access keys show.
  SetFocus(apply);
  // Clears both hiding flags for the window and its children, so it comes after the last child is
  // made.
  SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  return Scene{{top}, {}};
}

}  // namespace

// These functions have no header of their own, so the declarations must match the definitions in
// namespace and signature.
Scene MfcDemo();  // scenario_mfc.cpp
Scene RemsettaSetup();  // scenario_remsetta.cpp
void AddSheetScenarios();  // scenario_sheets.cpp

void AddToolScenarios() {
  // The scenarios' windows run as in the running product: its functions (its name and version,
  // which boxes are captioned with and texts are filled in with) are there.
  if (!platform::core::GetProductDependentFunctionsInterface()) {
    // A provider that is already set is left in place. This one is static because only its address
    // is handed over, and it must remain valid after the function returns.
    static standin::StandinProductFunctions product;
    platform::core::SetProductDependentFunctionsInterface(&product);
  }
  AddScenario("demo-dialog", DemoDialog);
  AddScenario("frame-window", FrameWindow);
  AddScenario("mfc-demo", MfcDemo);
  AddScenario("remsetta-setup", RemsettaSetup);
  AddSheetScenarios();
}

}  // namespace present
