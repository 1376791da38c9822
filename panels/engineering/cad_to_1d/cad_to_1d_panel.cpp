// The CAD-to-1D panel's windows: the two grids, the options column, its tolerance and
// fluid-volume dialogs, the bar between the columns, and the commands.
#include "panels/engineering/cad_to_1d/cad_to_1d_panel.h"

#include <algorithm>
#include <string>

#include "common/services/product_settings.h"
#include "controls/flex_grid.h"
#include "panels/engineering/cad_to_1d/options_values.h"
#include "panels/engineering/cad_to_1d/panel_impl.h"
#include "panels/flyout/flyout_dialog.h"
#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/host/menu_handler.h"
#include "platform/winapi/modal.h"

namespace engineering::cad_to_1d {
namespace {


// Gives null while no Impl is stored in the window's user data. Messages that Windows sends during
// creation can arrive in that state, so both window procedures test the result and fall back to
// DefWindowProcW.
CadTo1DPanel::Impl* ImplOf(HWND h) {
  return reinterpret_cast<CadTo1DPanel::Impl*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

// The buffer is one character longer than the text because GetWindowTextW writes a terminator; the
// final resize cuts it off. An empty window gives an empty string.
std::wstring WindowText(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::wstring text(static_cast<std::size_t>(std::max(n, 0)) + 1, L'\0');
  GetWindowTextW(h, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(std::max(n, 0)));
  return text;
}

// LB_GETTEXT takes no buffer size, so the length is asked for first and the buffer made to fit,
// terminator included. A row that does not exist answers LB_ERR (-1) and gives an empty string.
std::wstring ListText(HWND list, int row) {
  const auto n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (n < 0) return {};
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// MoveWindow wants a size where the layouts hold edges: {10, 20, 110, 50} becomes a window of 100
// by 30 at (10, 20).
void Place(HWND h, const RECT& r) { MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE); }

// Declared ahead because the class registration needs their addresses, while their bodies call
// Impl methods defined further down.
LRESULT CALLBACK PanelProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK OptionsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace

void RegisterCadTo1DClasses() {
  // The initialiser of a local static runs once, even with several threads calling, so repeated
  // calls do not register the classes again.
  static const bool done = [] {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PanelProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows accepts a system colour in place of a brush when it is given as its index plus one;
    // the offset keeps index 0 apart from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kPanelClass;
    RegisterClassExW(&wc);
    // The structure is reused with only the changed fields set again. The options column and the
    // dialogs share OptionsProc, so commands from either can end in Impl::OnCommand, which tells
    // them apart by the sender's parent.
    wc.lpfnWndProc = OptionsProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kOptionsClass;
    RegisterClassExW(&wc);
    wc.lpszClassName = kDialogClass;
    RegisterClassExW(&wc);
    return true;
  }();
  (void)done;
}

// The Delete key on a list removes its selected row after the list's own handling.
LRESULT CALLBACK CadTo1DListKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  // The menu opens on the button's release (which then makes no second request) or on the
  // keyboard's request.
  if (msg == WM_CONTEXTMENU) {
    // The position is already in screen coordinates. The casts to short keep the sign, which
    // matters on monitors left of or above the primary one and for the keyboard's request: 0xFFFF
    // in both words becomes (-1, -1), which ShowListMenu looks for.
    reinterpret_cast<CadTo1DPanel::Impl*>(ref)->ShowListMenu(
        h, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
    return 0;
  }
  if (msg == WM_RBUTTONUP) {
    // Unlike WM_CONTEXTMENU, a button message carries client coordinates, hence the conversion
    // before the menu is placed.
    POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ClientToScreen(h, &at);
    reinterpret_cast<CadTo1DPanel::Impl*>(ref)->ShowListMenu(h, at);
    return 0;
  }
  const LRESULT r = DefSubclassProc(h, msg, wp, lp);
  if (msg == WM_KEYDOWN && wp == VK_DELETE) {
    // The subclass reference data is the Impl pointer and the subclass id is the list's control
    // id, so one procedure serves both lists.
    auto* impl = reinterpret_cast<CadTo1DPanel::Impl*>(ref);
    if (id == kFaceList) impl->RemoveSelectedFace();
    if (id == kVolumeList) impl->RemoveSelectedVolume();
  }
  return r;
}


// An unlisted id gives an empty string rather than null, so callers may build a std::wstring from
// the result without a test.
const wchar_t* PanelText(int id) {
  switch (id) {
    case 301: return L"Show fluid bodies";
    case 302: return L"Hide fluid bodies";
    case 315: return L"Faces picked in the CAD view: the inlet first. Delete removes the selected face.";
    case 704: return L"OK";
    case 5062: return L"Copy";
    case 5064: return L"Copy all";
    case 5630: return L"1D network (*.cad2yk)";
    case 5631: return L"Length scale";
    case 5632: return L"Tolerances";
    case 5636: return L"Loose";
    case 5637: return L"Strict";
    case 5638: return L"Centre drift";
    case 5639: return L"Radius variation";
    case 5640: return L"Bend radius ratio";
    case 5641: return L"Area difference";
    case 5642: return L"Shortest length";
    case 5643: return L"Mitre angle";
    case 5644: return L"Cone angle";
    case 5645: return L"Use CAD faces";
    case 5646: return L"Take the faces of the CAD model as they are";
    case 5648: return L"Fluid volumes found: select one to highlight it, Delete removes it";
    case 5649: return L"Fluid volume";
    case 6395: return L"Remove";
    case 6534: return L"Remove components";
    case 6535: return L"Merge components";
    case 7149: return L"Find fluid bodies";
    case 7150: return L"Build network";
    case 7151: return L"Export...";
    case 7160: return L"One";
    case 7161: return L"Seven";
    case 7163: return L"Edit tolerances...";
    case 7179: return L"Fluid volumes...";
    case 41669: return L"CAD to 1D";
    default: return L"";
  }
}

// Uses find, so asking for an id that was never made gives null and adds no entry to the map.
HWND CadTo1DPanel::Impl::Control(int id) const {
  const auto it = controls.find(id);
  return it == controls.end() ? nullptr : it->second;
}

// Pure geometry, with no window touched. The options stand beside the grids, or below them when
// the width cannot hold both minimums and the bar; a minGrids of 0 or less turns stacking off.
// Negative sizes count as 0.
PanelRects LayoutPanel(int width, int height, double outerProportion, int minOptions, int minGrids,
                       int minOptionsHeight) {
  PanelRects r{};
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (minGrids > 0 && width < minOptions + kSplitterBar + minGrids) {
    r.stacked = true;
    // The options get at least minOptionsHeight but never more than the panel has: with a height
    // of 100 and a minimum of 150 they take all 100, and the grids' height is held at 0 instead of
    // going negative.
    const int options = std::min(height, std::max(minOptionsHeight, height - FirstPaneSize(height, 0.5)));
    const int grids = std::max(0, height - options - kSplitterBar);
    const int upper = FirstPaneSize(grids, 0.5);
    r.upper = {0, 0, width, upper};
    r.lower = {0, upper, width, grids};
    r.options = {0, height - options, width, height};
    return r;
  }
  // The options' minimum width wins over the dragged share. When the width is below the bar plus
  // that minimum, the inner result is negative and the grids shrink to 0.
  const int left = std::max(0, std::min(FirstPaneSize(width, outerProportion), width - kSplitterBar - minOptions));
  // The bar gets no more than the width still free, so the options' left edge stays within the
  // panel even at width 0.
  const int bar = std::min(kSplitterBar, width - left);
  const int upper = FirstPaneSize(height, 0.5);
  r.upper = {0, 0, left, upper};
  r.lower = {0, upper, left, height};
  r.options = {left + bar, 0, width, height};
  return r;
}

// Runs on each WM_SIZE of the panel and each step of a bar drag. The minimums are scaled to the
// display's DPI first, because the client size they are compared with is in pixels.
void CadTo1DPanel::Impl::Layout() {
  RECT client{};
  GetClientRect(window, &client);
  const PanelRects r =
      LayoutPanel(client.right, client.bottom, outerProportion, services::ScaleForDpi(kMinOptionsWidth),
                  services::ScaleForDpi(kMinGridsWidth), services::ScaleForDpi(kMinOptionsHeight));
  // Kept for PanelProc, which starts no drag of the bar while the panes are stacked.
  stacked = r.stacked;
  if (upper) upper->Move(r.upper.left, r.upper.top, r.upper.right - r.upper.left, r.upper.bottom - r.upper.top);
  if (lower) lower->Move(r.lower.left, r.lower.top, r.lower.right - r.lower.left, r.lower.bottom - r.lower.top);
  // The flyout lays its content out, which moves the options into it.
  if (flyout && flyout->m_hWnd) {
    Place(flyout->m_hWnd, r.options);
    flyout->LayoutFlyout();
  } else {
    Place(options, r.options);
  }
}

void CadTo1DPanel::Impl::LayoutOptions() {
  RECT client{};
  GetClientRect(options, &client);
  // The qualified name is needed: inside this method a plain LayoutOptions would find the member,
  // which hides the free function.
  const auto rects = cad_to_1d::LayoutOptions(client.right, metrics, oneTolerance, host.mode);
  // Where the other tolerance choice (and the host's option) would put what this layout leaves
  // out: hidden controls keep a size that shows their whole text once they come.
  const auto others = cad_to_1d::LayoutOptions(client.right, metrics, !oneTolerance, 1);
  // While one of the two dialogs is visible, the main controls are still placed but stay hidden,
  // so a resize does not bring them up over the dialog.
  const bool mainShown = !IsWindowVisible(tolerances) && !IsWindowVisible(volumes);
  for (const auto& [id, h] : controls) {
    const auto it = rects.find(id);
    if (it != rects.end())
      Place(h, it->second);
    else if (const auto other = others.find(id); other != others.end())
      Place(h, other->second);
    // Only controls of the current layout are shown; those placed from the other layout are sized
    // but hidden.
    ShowWindow(h, mainShown && it != rects.end() ? SW_SHOW : SW_HIDE);
  }
  // A spin control with an alignment style fits itself to its buddy when the buddy is set. The
  // edit has just been moved, so the buddy is set again, after the loop.
  SendMessageW(Control(kLengthSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Control(kLengthEdit)), 0);
  // The dialogs are laid out even while hidden, so they already have the column's size when a
  // command opens them.
  LayoutTolerances();
  LayoutVolumes();
  InvalidateRect(options, nullptr, TRUE);
}

// Rows from the top; the OK button in the right quarter of the bottom row.
void CadTo1DPanel::Impl::LayoutTolerances() {
  RECT r{};
  GetClientRect(options, &r);
  Place(tolerances, r);
  const int m = metrics.margin, h = metrics.row;
  const int left = m, right = r.right - m, w = right - left;
  // Two halves with one margin between. With a margin of 10 and a client width of 410, the labels
  // run from 10 to 200 and the sliders from 210 to 400. The right half is split likewise: the low
  // caption from 210 to 300, the high one from 310 to 400.
  const int halfLeft = left + (w + m) / 2;
  const int quarter = halfLeft + (right - halfLeft + m) / 2;
  int top = m;
  Place(GetDlgItem(tolerances, kLevelLow), {halfLeft, top, halfLeft + (right - halfLeft - m) / 2, top + h});
  Place(GetDlgItem(tolerances, kLevelHigh), {quarter, top, right, top + h});
  // Label ids go up in steps of two from kToleranceLabels, so label k belongs to slider k. With a
  // margin of 10 and a row of 20, the rows start at 40, 70, 100 and so on, below the captions.
  for (int k = 0; k < 7; ++k) {
    top += h + m;
    Place(GetDlgItem(tolerances, kToleranceLabels + 2 * k), {left, top, left + (w - m) / 2, top + h});
    Place(toleranceSliders[k], {halfLeft, top, right, top + h});
  }
  Place(GetDlgItem(tolerances, kOk), DialogOkRect(r, m, h));
}

void CadTo1DPanel::Impl::LayoutVolumes() {
  RECT r{};
  GetClientRect(options, &r);
  Place(volumes, r);
  const int m = metrics.margin, h = metrics.row;
  const int left = m, right = r.right - m;
  Place(GetDlgItem(volumes, kPicture), {left, m, left + metrics.image, m + metrics.image});
  // The list ends one row and two margins above the bottom, which keeps the OK button's row free:
  // in a height of 300 with a row of 20 and a margin of 10 it runs from 10 to 260.
  Place(volumeList, {left + metrics.image + m, m, right, r.bottom - h - 2 * m});
  Place(GetDlgItem(volumes, kOk), DialogOkRect(r, m, h));
}

void CadTo1DPanel::Impl::ShowMainControls(bool show) {
  // The dialogs must be hidden before LayoutOptions runs, since it reads their visibility to
  // decide whether the main controls may appear.
  if (show) {
    ShowWindow(tolerances, SW_HIDE);
    ShowWindow(volumes, SW_HIDE);
  }
  LayoutOptions();
  if (!show)
    for (const auto& [id, h] : controls) ShowWindow(h, SW_HIDE);
}

double CadTo1DPanel::Impl::ReadLength() {
  // The stored value follows the text even when it is out of range; callers that care test it with
  // IsValidLengthScale.
  lengthScale = ReadLengthScale(WindowText(Control(kLengthEdit)));
  return lengthScale;
}

void CadTo1DPanel::Impl::WriteLength(double value) {
  // Formatting comes first, so when it throws, both the stored value and the edit keep what they
  // had.
  const std::wstring text = FormatLengthScale(value);  // throws beyond single precision
  lengthScale = value;
  SetWindowTextW(Control(kLengthEdit), text.c_str());
}

namespace {
std::int64_t SliderPosition(HWND slider) { return static_cast<std::int64_t>(SendMessageW(slider, TBM_GETPOS, 0, 0)); }
}  // namespace

// The slider order is the field order of ToleranceValues, and it matches the row order in
// LayoutTolerances; a change to one needs the others changed too.
cad_abstraction::ToleranceValues CadTo1DPanel::Impl::GetLevels() const {
  const HWND* s = toleranceSliders;
  return {SliderPosition(s[0]), SliderPosition(s[1]), SliderPosition(s[2]), SliderPosition(s[3]),
          SliderPosition(s[4]), SliderPosition(s[5]), SliderPosition(s[6])};
}

// The seven sliders count only when that choice is selected and the dialog exists; otherwise the
// single slider's position is handed to SameLevels.
cad_abstraction::ToleranceValues CadTo1DPanel::Impl::Levels() const {
  if (!oneTolerance && tolerances) return GetLevels();
  return SameLevels(static_cast<int>(SliderPosition(Control(kLevelSlider))));
}

void CadTo1DPanel::Impl::OnLengthChanged() {
  const bool valid = IsValidLengthScale(ReadLength());
  lengthInvalid = !valid;
  // The repaint makes the edit ask for its colours again, and OptionsProc answers WM_CTLCOLOREDIT
  // according to lengthInvalid.
  InvalidateRect(Control(kLengthEdit), nullptr, TRUE);
  for (int id : {kOneTolerance, kSevenTolerances, kLevelSlider, kEditTolerances, kFindBodies})
    EnableWindow(Control(id), valid ? TRUE : FALSE);
}

void CadTo1DPanel::Impl::OnSpin(int delta) {
  // The step starts from the text as it now stands, not from a stored number. When StepLengthScale
  // gives no value, the text is left alone.
  if (const auto next = StepLengthScale(ReadLength(), delta)) {
    WriteLength(*next);
    OnLengthChanged();  // a user's step: the same rule as typing
  }
}

void CadTo1DPanel::Impl::SelectOneTolerance(bool one) {
  // Set before LayoutOptions, which uses it to choose the controls to show. Both buttons are
  // checked explicitly, so the result does not depend on a click having changed them.
  oneTolerance = one;
  SendMessageW(Control(kOneTolerance), BM_SETCHECK, one ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(Control(kSevenTolerances), BM_SETCHECK, one ? BST_UNCHECKED : BST_CHECKED, 0);
  LayoutOptions();
}

bool CadTo1DPanel::Impl::AddFace(const boost::shared_ptr<IZNQEntity>& entity) {
  CZNQString name;
  if (!entity || !logic || !logic->AddFace(entity, name)) return false;
  const auto row = SendMessageW(Control(kFaceList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // True only when the name landed in row 0, as the first face does in an empty list. A second
  // face at row 1 is added and still gives false, so false does not mean that the face was
  // refused.
  return row == 0;
}

void CadTo1DPanel::Impl::RemoveSelectedFace() {
  const HWND list = Control(kFaceList);
  const auto row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row < 0 || !logic) return;
  // Faces are identified by the row's text, not by its index. The row goes only when the logic has
  // removed the face, which keeps the list and the logic in step.
  if (logic->RemoveFace(CZNQString(ListText(list, static_cast<int>(row)))))
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
}

void CadTo1DPanel::Impl::RemoveSelectedVolume() {
  const auto row = SendMessageW(volumeList, LB_GETCURSEL, 0, 0);
  if (row < 0) return;
  SendMessageW(volumeList, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  // Volumes are identified by row index, not by the number in the text. After the middle one of
  // <1>, <2>, <3> is removed, <3> sits at index 1 until the list is filled again.
  if (logic) logic->RemoveFluidBody(static_cast<std::size_t>(row));
  // Removing the last volume closes the dialog the way a click on OK does. The button is passed as
  // the sender because OnCommand recognises the dialog by the sender's parent.
  if (SendMessageW(volumeList, LB_GETCOUNT, 0, 0) == 0) OnCommand(kOk, 0, GetDlgItem(volumes, kOk));
}

void CadTo1DPanel::Impl::ShowGridMenu(POINT screen) {
  if (!logic || !upper) return;
  const auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  menu->AddItem(PanelText(kCopyItem), L"IDB_A_COPY", kCopyItem, false, true, false);
  menu->AddItem(PanelText(kCopyAllItem), L"IDB_A_COPY_ALL", kCopyAllItem, false, true, false);
  // A selection value of 1 offers removal, 2 offers removal and merging, and other values leave
  // just the two copy commands.
  const int selection = logic->GetComponentSelection();
  if (selection == 1 || selection == 2)
    menu->AddItem(PanelText(kRemoveComponentsItem), L"IDB_DB_REMOVE", kRemoveComponentsItem, false, true, false);
  if (selection == 2) menu->AddItem(PanelText(kMergeComponentsItem), L"", kMergeComponentsItem, false, true, false);
  switch (static_cast<int>(menu->Track(upper->GetHwnd(), true, screen.x, screen.y))) {
    case kCopyItem: upper->CopySelection(); break;
    case kCopyAllItem: upper->CopyAll(); break;
    case kRemoveComponentsItem: logic->RemoveSelectedComponents(); break;
    case kMergeComponentsItem: logic->MergeSelectedComponents(); break;
    default: break;
  }
}

void CadTo1DPanel::Impl::ShowListMenu(HWND list, POINT screen) {
  if (SendMessageW(list, LB_GETCOUNT, 0, 0) <= 0) return;
  const auto row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (screen.x == -1 && screen.y == -1) {
    // From the keyboard: at x 10 and the middle of the selected row.
    RECT item{};
    // With no row selected, the first row's rectangle serves as the anchor, and the menu still
    // opens with its command greyed.
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(std::max<LRESULT>(row, 0)), reinterpret_cast<LPARAM>(&item));
    // A row from 32 to 48 puts the menu at y 40 in the list's client area, which is then converted
    // to the screen.
    screen = POINT{10, (item.top + item.bottom) / 2};
    ClientToScreen(list, &screen);
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuW(menu, MF_STRING | (row < 0 ? MF_GRAYED : 0), kRemoveItem, PanelText(6395));
  SetFocus(list);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, so the
  // removal happens here. Dismissing the menu returns 0 and changes nothing.
  const int chosen =
      static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, list, nullptr));
  DestroyMenu(menu);
  if (chosen != kRemoveItem) return;
  if (list == volumeList)
    RemoveSelectedVolume();
  else
    RemoveSelectedFace();
}

void CadTo1DPanel::Impl::Export() {
  if (!logic) return;
  // In mode 1 the network goes to the host as text, and neither a path nor an opener is involved.
  if (host.mode == 1) {
    if (host.receiveText) host.receiveText(logic->GetOneDimElementsText());
    return;
  }
  std::filesystem::path path;
  // A chooser set by the holder replaces the file dialog. Cancelling the dialog leaves the path
  // empty, and ExportAndOpen is called with it all the same.
  if (chooseExportPath) {
    path = chooseExportPath();
  } else {
    wchar_t file[1024] = {};
    // The dialog expects pairs of caption and pattern, each ended by a null, with one more null
    // closing the list. Appending the nulls one at a time keeps them in the string, and the string
    // must live until the dialog returns.
    const std::wstring filter = std::wstring(PanelText(5630)) + L'\0' + L"*.cad2yk" + L'\0' + L'\0';
    OPENFILENAMEW ofn{};
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = 1024;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = kExportExtension;
    if (GetSaveFileNameW(&ofn)) path = platform::PathFromWide(std::wstring(file));
  }
  const bool installed = host.productInstalled ? host.productInstalled() : IsMorvantInstalledAnywhere();
  const FileOpener opener = host.opener ? host.opener : FileOpener(OpenWithDesktop);
  lastExport = ExportAndOpen(
      path,
      [&] {
        // Success is judged by the error count: if it stood at 3 before the export and at 4 after,
        // the export is reported as failed.
        const int before = errorMessages;
        logic->Export(platform::WidePath(path).c_str());
        return errorMessages == before;
      },
      installed, opener);
}

void CadTo1DPanel::Impl::OnCommand(int id, int code, HWND from) {
  // The sender's parent decides first, because the same ids occur in several places: kRemoveItem
  // from the volumes dialog removes a volume, elsewhere a face. A command without a sender window
  // goes to the main switch.
  if (from && GetParent(from) == volumes) {
    if (id == kVolumeList && code == LBN_SELCHANGE) {
      const auto row = SendMessageW(volumeList, LB_GETCURSEL, 0, 0);
      if (row >= 0 && logic) logic->ShowFluidBody(static_cast<std::size_t>(row), true);
    } else if (id == kOk) {
      // Closing the dialog ends the highlight of the row still selected, before the main controls
      // return.
      const auto row = SendMessageW(volumeList, LB_GETCURSEL, 0, 0);
      if (row >= 0 && logic) logic->ShowFluidBody(static_cast<std::size_t>(row), false);
      ShowMainControls(true);
    } else if (id == kRemoveItem) {
      RemoveSelectedVolume();
    }
    return;
  }
  if (from && GetParent(from) == tolerances) {
    if (id == kOk) ShowMainControls(true);
    return;
  }
  switch (id) {
    case kFindBodies:
      // The host's callbacks are optional, so each is tested before its call.
      if (host.resetSelection) host.resetSelection();
      logic->FindFluidBodies();
      logic->ToggleFluidBodiesView();
      break;
    case kBuildNetwork:
      if (host.resetSelection) host.resetSelection();
      logic->RunConversion();
      break;
    case kExport:
      Export();
      break;
    case kOneTolerance:
      SelectOneTolerance(true);
      break;
    case kSevenTolerances:
      SelectOneTolerance(false);
      break;
    case kEditTolerances:
      // The dialog is shown before the main controls are laid out: LayoutOptions then sees it as
      // visible and does not show those controls just before they are hidden.
      ShowWindow(tolerances, SW_SHOW);
      ShowMainControls(false);
      LayoutTolerances();
      break;
    case kFluidVolumes: {
      // The list is filled afresh on each opening, so the numbers run from 1 without gaps even
      // after removals. Three bodies give "Fluid volume<1>" to "Fluid volume<3>".
      SendMessageW(volumeList, LB_RESETCONTENT, 0, 0);
      const std::size_t n = logic->GetFluidBodyCount();
      for (std::size_t i = 1; i <= n; ++i) {
        const std::wstring row = std::wstring(PanelText(5649)) + L"<" + std::to_wstring(i) + L">";
        SendMessageW(volumeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
      }
      ShowWindow(volumes, SW_SHOW);
      ShowMainControls(false);
      LayoutVolumes();
      break;
    }
    case kLengthEdit:
      // Setting writingLength keeps a change of the text made by the program from being treated as
      // typing.
      if (code == EN_CHANGE && !writingLength) OnLengthChanged();
      break;
    case kFaceList:
      if (code == LBN_SELCHANGE) {
        const HWND list = Control(kFaceList);
        const auto row = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (row < 0) break;
        const auto entity = logic->FindFace(CZNQString(ListText(list, static_cast<int>(row))));
        if (entity && host.selectInHost) host.selectInHost(entity);
      }
      break;
    case kRemoveItem:
      RemoveSelectedFace();
      break;
    default:
      break;
  }
}

namespace {

LRESULT CALLBACK PanelProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* impl = ImplOf(h);
  if (impl) switch (msg) {
      case WM_SIZE:
        impl->Layout();
        return 0;
      case WM_LBUTTONDOWN:
        // Stacked in a narrow pane, the options take what the grids leave: no share to drag.
        if (impl->stacked) return 0;
        impl->dragging = true;
        // With the capture, moves and the release reach this window even when the pointer leaves
        // it during the drag.
        SetCapture(h);
        return 0;
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:
        if (impl->dragging) {
          RECT client{};
          GetClientRect(h, &client);
          // A captured pointer left of the window gives a negative x. The cast keeps its sign and
          // the clamp makes it 0; read as unsigned, -5 would be 65531 and throw the bar to the
          // right edge.
          const int x = static_cast<short>(LOWORD(lp));
          const int left = std::clamp(x, 0, static_cast<int>(client.right));
          // The position is stored as a share rather than in pixels, so the split keeps its
          // proportion when the panel is resized. At x 200 in a width of 800, the parts passed are
          // 200 and 600.
          impl->outerProportion = ProportionOf(left, client.right - left, impl->outerProportion);
          impl->Layout();
          // The release also sets the final position before it ends the drag.
          if (msg == WM_LBUTTONUP) {
            impl->dragging = false;
            ReleaseCapture();
          }
        }
        return 0;
      default:
        break;
    }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK OptionsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* impl = ImplOf(h);
  if (impl) switch (msg) {
      case WM_COMMAND:
        impl->OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
        return 0;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header && header->idFrom == static_cast<UINT_PTR>(kLengthSpin) && header->code == UDN_DELTAPOS) {
          impl->OnSpin(reinterpret_cast<const NMUPDOWN*>(lp)->iDelta);
          return 1;  // the edit's text is ours, not the spin's position
        }
        break;
      }
      case WM_CTLCOLOREDIT:
        // The returned brush fills the edit's background and stays the Impl's property, as Windows
        // does not delete it. The transparent mode lets it show behind the text.
        if (reinterpret_cast<HWND>(lp) == impl->Control(kLengthEdit) && impl->lengthInvalid) {
          SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
          return reinterpret_cast<LRESULT>(impl->invalidBrush);
        }
        break;
      case WM_CTLCOLORLISTBOX:
        // The face list is grey whenever picking is off.
        if (reinterpret_cast<HWND>(lp) == impl->Control(kFaceList) && !impl->picking) {
          SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
          return reinterpret_cast<LRESULT>(impl->greyBrush);
        }
        break;
      case WM_SIZE:
        // The dialogs use this procedure too and are resized from within LayoutOptions. Without
        // the test, their WM_SIZE would start that layout again inside itself.
        if (h == impl->options) impl->LayoutOptions();
        return 0;
      default:
        break;
    }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

}  // namespace engineering::cad_to_1d
