#include "calculator/view/picker_window.h"

#include <map>
#include <string>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/view/numaro_window.h"

#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/module.h"

#include <algorithm>
#include <cwchar>

namespace numaro {
namespace {

constexpr const wchar_t* kPickerClass = L"NumaroFormulaPicker";
constexpr int kPickerTreeId = 1002;
constexpr int kPickerKeepOpenId = 1011;
constexpr int kPickerCheckAllId = 1013;
constexpr int kPickerOkId = 1;
constexpr int kPickerShowPictureId = 1004;
constexpr int kPickerPreviewId = 1006;
constexpr int kPickerHelpId = 1014;
constexpr RECT kPickerPreviewRect{370, 10, 650, 410};

struct PickerEntry {
  std::string title;
  bool group = false;
  bool module = false;
};

// The new-formula dialog of one picker window.
struct CQJDlgNewFormula {
  /// Empties both lists of chosen titles.
  void ClearSelection() {
    m_lstFormulaTitles.clear();
    m_lstModuleTitles.clear();
  }

  HWND owner = nullptr;
  bool* module_help = nullptr;  // the owner's help flag: set while the module's entry is previewed
  std::vector<PickerEntry> entries;  // item lParam = index
  std::map<HTREEITEM, bool> recorded;  // each item's check state as last seen
  HBITMAP preview = nullptr;           // the picture shown, owned
  HBITMAP m_bmpKeepOpenOn = nullptr, m_bmpKeepOpenOff = nullptr;  // the keep-open button's pictures, owned; both or neither
  int preview_bitmap = 0;              // the bitmap id the picture was made from
  ULONG_PTR gdiplus = 0;               // the picker's own share of GDI+, which stretches the picture
  // The check boxes as last read from their controls: show the picture (1004), keep open (1011),
  // check all (1013).
  int m_bShowPreview = 0, m_bKeepOpen = 0, m_bCheckAll = 0;
  std::vector<std::string> m_lstFormulaTitles, m_lstModuleTitles;  // what OK collected, until cleared
};

// The preview bitmap of each kind, by its title's string id.
constexpr std::pair<std::int32_t, int> kPreviewBitmaps[] = {
    {61454, 139}, {61459, 155}, {61534, 175}, {61538, 160}, {61466, 176}, {61470, 153}, {61474, 154},
    {61478, 151}, {61604, 187}, {61610, 188}, {61618, 186}, {61503, 158}, {61507, 157}, {61511, 159},
    {61517, 165}, {61522, 177}, {61481, 183}, {61485, 180}, {61490, 164}, {61549, 179}, {61494, 163},
    {61497, 166}, {61500, 181}, {61542, 152}, {61597, 184}, {61601, 185}, {61527, 150}, {61531, 149},
    {61555, 143}, {61559, 170}, {61563, 172}, {61567, 171}, {61594, 161}, {61595, 182}, {61596, 162},
    {module_title_id, 203}};

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM how) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

bool IsChecked(HWND tree, HTREEITEM item) {
  const auto state = static_cast<UINT>(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK));
  return (state >> 12) == 2;
}

void SetChecked(HWND tree, HTREEITEM item, bool checked) {
  TVITEMW it;
  it.mask = TVIF_STATE;
  it.hItem = item;
  it.stateMask = TVIS_STATEIMAGEMASK;
  it.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

LPARAM ItemParam(HWND tree, HTREEITEM item) {
  TVITEMW it;
  it.mask = TVIF_PARAM;
  it.hItem = item;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return it.lParam;
}

// Every item, groups before their kinds.
template <class F>
void ForEachItem(HWND tree, F f) {
  for (HTREEITEM g = Next(tree, nullptr, TVGN_ROOT); g != nullptr; g = Next(tree, g, TVGN_NEXT)) {
    f(g);
    for (HTREEITEM k = Next(tree, g, TVGN_CHILD); k != nullptr; k = Next(tree, k, TVGN_NEXT)) f(k);
  }
}

// The preview bitmap of an entry: a kind's own, anything else the one for no kind.
int PickerPreviewBitmapOfEntry(const PickerEntry* e) {
  if (e == nullptr || e->group) return kPickerNoKindBitmap;
  if (e->module) return PickerPreviewBitmapOf(module_title_id);
  const FormulaKind* kind = FindKindByTitle(e->title);
  return kind != nullptr ? PickerPreviewBitmapOf(kind->title_id) : kPickerNoKindBitmap;
}

// The calculator's resource library, which holds the preview bitmaps.
HMODULE PickerResources() {
  static HMODULE library = LoadLibraryExW(resource_library, nullptr, 0);
  return library;
}

// Shows the preview bitmap of the caret entry: stretched over the picture with bicubic
// smoothing, or at its own size while pictures are best shown at 20 x 20.
void PickerDrawPreview(HWND picker, CQJDlgNewFormula& state) {
  HWND tree = GetDlgItem(picker, kPickerTreeId), preview = GetDlgItem(picker, kPickerPreviewId);
  if (preview == nullptr) return;
  const PickerEntry* entry = nullptr;
  if (HTREEITEM caret = Next(tree, nullptr, TVGN_CARET)) {
    TVITEMW it;
    it.mask = TVIF_PARAM;
    it.hItem = caret;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    entry = &state.entries[static_cast<std::size_t>(it.lParam)];
  }
  state.preview_bitmap = PickerPreviewBitmapOfEntry(entry);
  if (state.module_help != nullptr) *state.module_help = entry != nullptr && entry->module && !entry->group;
  HMODULE library = PickerResources();
  HBITMAP source = library != nullptr ? LoadBitmapW(library, MAKEINTRESOURCEW(state.preview_bitmap)) : nullptr;
  HBITMAP shown = nullptr;
  if (source != nullptr) {
    const auto [best_w, best_h] = znq_res::GetBestBitmapsSize();
    if (best_w != 20 || best_h != 20) {
      RECT area{};
      GetClientRect(preview, &area);
      const int w = std::max<int>(1, area.right), h = std::max<int>(1, area.bottom);
      Gdiplus::Bitmap bits(source, nullptr);
      Gdiplus::Bitmap canvas(w, h, Gdiplus::PixelFormat32bppARGB);
      {
        Gdiplus::Graphics g(&canvas);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.DrawImage(&bits, 0, 0, w, h);
      }
      if (canvas.GetHBITMAP(Gdiplus::Color(0x00FFFFFF), &shown) != Gdiplus::Ok) shown = nullptr;
      DeleteObject(source);
    } else {
      SetWindowLongPtrW(preview, GWL_STYLE, GetWindowLongPtrW(preview, GWL_STYLE) & ~static_cast<LONG_PTR>(SS_CENTERIMAGE));
      shown = source;
    }
  }
  // A bitmap that cannot be loaded leaves the picture empty.
  SendMessageW(preview, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  if (state.preview != nullptr) DeleteObject(state.preview);
  state.preview = shown;
}

// Shows or hides the picture; the window widens to take it or narrows to the tree.
void PickerShowPicture(HWND picker, CQJDlgNewFormula& state, bool show) {
  HWND preview = GetDlgItem(picker, kPickerPreviewId), tree = GetDlgItem(picker, kPickerTreeId);
  if (show) {
    ShowWindow(preview, SW_SHOW);
    PickerDrawPreview(picker, state);
  } else {
    ShowWindow(preview, SW_HIDE);
  }
  RECT frame{}, edge{};
  GetWindowRect(picker, &frame);
  GetWindowRect(show ? preview : tree, &edge);
  SetWindowPos(picker, nullptr, 0, 0, edge.right - frame.left + 20, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Whether a kind item is checked, or (with `caret_counts`) is the caret item; checked groups do
// not count.
bool PickerAnyKind(HWND tree, bool caret_counts) {
  const auto caret = caret_counts ? Next(tree, nullptr, TVGN_CARET) : nullptr;
  for (HTREEITEM g = Next(tree, nullptr, TVGN_ROOT); g != nullptr; g = Next(tree, g, TVGN_NEXT))
    for (HTREEITEM k = Next(tree, g, TVGN_CHILD); k != nullptr; k = Next(tree, k, TVGN_NEXT))
      if (IsChecked(tree, k) || (caret != nullptr && k == caret)) return true;
  return false;
}

// The tree's release: OK goes off, and on again while a kind is checked or is the caret item.
void PickerTreeUpdateOk(HWND picker, HWND tree) {
  HWND ok = GetDlgItem(picker, kPickerOkId);
  EnableWindow(ok, FALSE);
  if (PickerAnyKind(tree, true)) EnableWindow(ok, TRUE);
}

// The dialog's own enabling: on while a kind is checked; only the tree ever turns it off.
void PickerEnableOk(HWND picker) {
  if (PickerAnyKind(GetDlgItem(picker, kPickerTreeId), false)) EnableWindow(GetDlgItem(picker, kPickerOkId), TRUE);
}

// Records every item's check state as it stands (after changes made from outside the tree).
void PickerRecordAll(CQJDlgNewFormula& state, HWND tree) {
  ForEachItem(tree, [&](HTREEITEM item) { state.recorded[item] = IsChecked(tree, item); });
}

// The tree class's own procedure, the same for every picker's tree.
WNDPROC g_picker_tree_base = nullptr;

// The tree under the picker: a check box of a group that changed since it was last
// seen carries its kinds along (the tree toggles on the press; this runs on the release).
LRESULT CALLBACK PickerTreeProc(HWND tree, UINT msg, WPARAM wp, LPARAM lp) {
  HWND picker = GetParent(tree);
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  if (state == nullptr || (msg != WM_KEYUP && msg != WM_LBUTTONUP))
    return CallWindowProcW(g_picker_tree_base, tree, msg, wp, lp);
  HTREEITEM item = nullptr;
  if (msg == WM_KEYUP) {
    if (wp != VK_SPACE) return 0;
    item = Next(tree, nullptr, TVGN_CARET);
  } else {
    TVHITTESTINFO hit{};
    hit.pt.x = static_cast<short>(LOWORD(lp));
    hit.pt.y = static_cast<short>(HIWORD(lp));
    item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }
  if (item == nullptr) return 0;
  const bool now = IsChecked(tree, item);
  if (auto it = state->recorded.find(item); it != state->recorded.end() && it->second != now)
    for (HTREEITEM k = Next(tree, item, TVGN_CHILD); k != nullptr; k = Next(tree, k, TVGN_NEXT)) {
      SetChecked(tree, k, now);
      state->recorded[k] = now;
    }
  state->recorded[item] = now;
  PickerTreeUpdateOk(picker, tree);
  return CallWindowProcW(g_picker_tree_base, tree, msg, wp, lp);
}

// The keep-open button's pictures (pinned and loose) are bitmaps 147 and 148 of the calculator's
// resource library, beside the previews; without both, the button keeps its text, as toolbar
// buttons without a picture do.
constexpr int kPickerKeepOnBitmap = 147, kPickerKeepOffBitmap = 148;

void PickerLoadKeepOpenPictures(CQJDlgNewFormula& state) {
  HMODULE library = PickerResources();
  if (library == nullptr) return;
  HBITMAP on = LoadBitmapW(library, MAKEINTRESOURCEW(kPickerKeepOnBitmap));
  HBITMAP off = LoadBitmapW(library, MAKEINTRESOURCEW(kPickerKeepOffBitmap));
  if (on != nullptr && off != nullptr) {
    state.m_bmpKeepOpenOn = on;
    state.m_bmpKeepOpenOff = off;
    return;
  }
  if (on != nullptr) DeleteObject(on);
  if (off != nullptr) DeleteObject(off);
}

// The button shows the picture of its state.
void PickerShowKeepOpenPicture(HWND picker, const CQJDlgNewFormula& state) {
  if (state.m_bmpKeepOpenOn == nullptr) return;
  SendMessageW(GetDlgItem(picker, kPickerKeepOpenId), BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(state.m_bKeepOpen ? state.m_bmpKeepOpenOn : state.m_bmpKeepOpenOff));
}

// OK: the checked kinds (else the caret item) join the lists of chosen titles, and the owner
// hears of them by a posted message; the owner decides whether the picker closes.
void PickerSend(HWND picker, CQJDlgNewFormula& state) {
  auto [formulas, modules] = PickerChecked(picker);
  if (formulas.empty() && modules.empty()) {
    HWND tree = GetDlgItem(picker, kPickerTreeId);
    if (HTREEITEM caret = Next(tree, nullptr, TVGN_CARET)) {
      const PickerEntry& e = state.entries[static_cast<std::size_t>(ItemParam(tree, caret))];
      // Only an item under the module group is a module; the group's own item is not.
      (e.module && !e.group ? modules : formulas).push_back(e.title);
    }
  }
  state.m_lstFormulaTitles.insert(state.m_lstFormulaTitles.end(), formulas.begin(), formulas.end());
  state.m_lstModuleTitles.insert(state.m_lstModuleTitles.end(), modules.begin(), modules.end());
  PostMessageW(state.owner, kPickerChosenMessage, 1, 0);
}

LRESULT CALLBACK PickerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_COMMAND && state != nullptr) {
    const int id = LOWORD(wp);
    HWND tree = GetDlgItem(h, kPickerTreeId);
    if (id == kPickerCheckAllId) {
      state->m_bCheckAll = SendMessageW(GetDlgItem(h, kPickerCheckAllId), BM_GETCHECK, 0, 0) == 1 ? 1 : 0;
      ForEachItem(tree, [&](HTREEITEM item) { SetChecked(tree, item, state->m_bCheckAll != 0); });
      PickerRecordAll(*state, tree);
      return 0;  // OK follows at the next click, mouse move or notification
    }
    if (id == kPickerKeepOpenId) {
      state->m_bKeepOpen = SendMessageW(GetDlgItem(h, kPickerKeepOpenId), BM_GETCHECK, 0, 0) == 1 ? 1 : 0;
      PickerShowKeepOpenPicture(h, *state);
      return 0;
    }
    if (id == kPickerShowPictureId) {
      state->m_bShowPreview = SendMessageW(GetDlgItem(h, kPickerShowPictureId), BM_GETCHECK, 0, 0) == 1 ? 1 : 0;
      PickerShowPicture(h, *state, state->m_bShowPreview != 0);
      return 0;
    }
    if (id == kPickerOkId) {
      PickerSend(h, *state);
      return 0;
    }
    if (id == 2) {
      PickerClearSelection(h);
      DestroyWindow(h);
      return 0;
    }
    if (id == kPickerHelpId) {
      // The discharge module's page while its entry is the previewed one.
      const bool module = state->module_help != nullptr ? *state->module_help : PickerShowsModule(h);
      ShowHelpTopic(module ? "hlp_calculator_tank_evacuation" : "hlp_calculator");
      return 0;
    }
  }
  if (msg == WM_MOUSEMOVE && state != nullptr) PickerEnableOk(h);
  if (msg == WM_NOTIFY && state != nullptr && lp != 0) {
    // Every notification of a child (the tree's click and focus loss among them) may enable OK.
    PickerEnableOk(h);
    const auto* nm = reinterpret_cast<const NMHDR*>(lp);
    if (nm->idFrom == static_cast<UINT_PTR>(kPickerTreeId) && nm->code == TVN_SELCHANGEDW) {
      PickerDrawPreview(h, *state);
      return 0;
    }
    // A double-click on a kind sends it; on a group the tree expands or collapses it.
    if (nm->idFrom == static_cast<UINT_PTR>(kPickerTreeId) && nm->code == NM_DBLCLK) {
      HWND tree = GetDlgItem(h, kPickerTreeId);
      HTREEITEM caret = Next(tree, nullptr, TVGN_CARET);
      if (caret == nullptr || Next(tree, caret, TVGN_CHILD) != nullptr) return 0;
      PickerSend(h, *state);
      return 1;
    }
  }
  // Every paint shows the caret entry's preview anew, shown or hidden.
  if (msg == WM_PAINT && state != nullptr) PickerDrawPreview(h, *state);
  if (msg == WM_HELP && state != nullptr && state->owner != nullptr)
    return SendMessageW(state->owner, WM_HELP, wp, lp);  // the frame picks the topic
  if (msg == WM_NCDESTROY && state != nullptr) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    if (state->preview != nullptr) DeleteObject(state->preview);
    if (state->m_bmpKeepOpenOn != nullptr) DeleteObject(state->m_bmpKeepOpenOn);
    if (state->m_bmpKeepOpenOff != nullptr) DeleteObject(state->m_bmpKeepOpenOff);
    Gdiplus::GdiplusShutdown(state->gdiplus);
    delete state;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

HWND CreatePickerWindow(HWND owner, bool* module_help) {
  InitCommonControls();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PickerProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kPickerClass;
  RegisterClassExW(&wc);
  HWND h = CreateWindowExW(0, kPickerClass, L"New formula", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 60,
                           380, 520, owner, nullptr, nullptr, nullptr);
  if (h == nullptr) return nullptr;
  auto* state = new CQJDlgNewFormula{};
  state->owner = owner;
  state->module_help = module_help;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&state->gdiplus, &input, nullptr);
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                  TVS_CHECKBOXES,
                              10, 10, 350, 400, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerTreeId)), nullptr,
                              nullptr);
  for (const PickerGroup& group : FormulaPickerTree()) {
    std::wstring name = platform::FromUtf8(group.name);
    TVINSERTSTRUCTW is;
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    is.item.pszText = name.data();
    is.item.state = TVIS_EXPANDED;
    is.item.stateMask = TVIS_EXPANDED;
    is.item.lParam = static_cast<LPARAM>(state->entries.size());
    state->entries.push_back({group.name, true, group.modules});
    auto* parent = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
    for (const std::string& title : group.titles) {
      std::wstring text = platform::FromUtf8(title);
      TVINSERTSTRUCTW kid;
      kid.hParent = parent;
      kid.hInsertAfter = TVI_LAST;
      kid.item.mask = TVIF_TEXT | TVIF_PARAM;
      kid.item.pszText = text.data();
      kid.item.lParam = static_cast<LPARAM>(state->entries.size());
      state->entries.push_back({title, false, group.modules});
      SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&kid));
    }
  }
  PickerLoadKeepOpenPictures(*state);
  const DWORD keep_style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE | (state->m_bmpKeepOpenOn != nullptr ? BS_BITMAP : 0);
  // With its pictures the button shows a picture alone, and a tip names it.
  HWND keep = CreateWindowExW(0, L"Button", state->m_bmpKeepOpenOn != nullptr ? L"" : L"Keep open", keep_style, 10, 420,
                              110, 24, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerKeepOpenId)), nullptr, nullptr);
  if (state->m_bmpKeepOpenOn != nullptr) {
    HWND tips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, h, nullptr, nullptr,
                                nullptr);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = h;
    ti.uId = reinterpret_cast<UINT_PTR>(keep);
    wchar_t tip[] = L"Keep open";
    ti.lpszText = tip;
    if (tips != nullptr) SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  PickerShowKeepOpenPicture(h, *state);
  CreateWindowExW(0, L"Button", L"Check all", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 130, 420, 110, 24, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerCheckAllId)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"Picture", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 250, 420, 110, 24, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerShowPictureId)), nullptr, nullptr);
  // The picture starts hidden: the window is as wide as the tree.
  CreateWindowExW(0, L"Static", L"", WS_CHILD | SS_BITMAP | SS_CENTERIMAGE | WS_BORDER, kPickerPreviewRect.left, kPickerPreviewRect.top,
                  kPickerPreviewRect.right - kPickerPreviewRect.left, kPickerPreviewRect.bottom - kPickerPreviewRect.top,
                  h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerPreviewId)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"Help", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 455, 84, 26, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerHelpId)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 180, 455, 84, 26, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerOkId)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 276, 455, 84, 26, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(2)), nullptr, nullptr);
  // Every state is known from the start, so the first tick of a group already takes
  // its kinds along rather than only being noted.
  PickerRecordAll(*state, tree);
  const auto base = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PickerTreeProc)));
  if (base != &PickerTreeProc) g_picker_tree_base = base;
  EnableWindow(GetDlgItem(h, kPickerOkId), FALSE);
  PickerShowPicture(h, *state, false);  // starts narrow, without the picture
  // The first item is selected, which draws its preview.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Next(tree, nullptr, TVGN_ROOT)));
  return h;
}

bool PickerSetChecked(HWND picker, const std::string& title, bool checked) {
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  if (state == nullptr) return false;
  HWND tree = GetDlgItem(picker, kPickerTreeId);
  bool found = false, inside = false;
  ForEachItem(tree, [&](HTREEITEM item) {
    const PickerEntry& e = state->entries[static_cast<std::size_t>(ItemParam(tree, item))];
    if (e.group) inside = e.title == title;
    if (e.title == title || (inside && !e.group)) {
      SetChecked(tree, item, checked);
      found = true;
    }
  });
  PickerRecordAll(*state, tree);
  PickerEnableOk(picker);
  return found;
}

bool PickerSelect(HWND picker, const std::string& title) {
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  if (state == nullptr) return false;
  HWND tree = GetDlgItem(picker, kPickerTreeId);
  HTREEITEM found = nullptr;
  ForEachItem(tree, [&](HTREEITEM item) {
    if (found == nullptr && state->entries[static_cast<std::size_t>(ItemParam(tree, item))].title == title) found = item;
  });
  if (found == nullptr) return false;
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
  return true;
}

int PickerPreviewBitmap(HWND picker) {
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  return state != nullptr ? state->preview_bitmap : 0;
}

int PickerPreviewBitmapOf(std::int32_t title_id) {
  for (const auto& [title, bitmap] : kPreviewBitmaps)
    if (title == title_id) return bitmap;
  return kPickerNoKindBitmap;
}

std::pair<std::vector<std::string>, std::vector<std::string>> PickerChosenTitles(HWND picker) {
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  if (state == nullptr) return {};
  return {state->m_lstFormulaTitles, state->m_lstModuleTitles};
}

void PickerClearSelection(HWND picker) {
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  if (state != nullptr) state->ClearSelection();
}

bool PickerKeepsOpen(HWND picker) {
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  return state != nullptr && state->m_bKeepOpen != 0;
}

bool PickerShowsModule(HWND picker) {
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  if (state == nullptr) return false;
  HWND tree = GetDlgItem(picker, kPickerTreeId);
  HTREEITEM caret = Next(tree, nullptr, TVGN_CARET);
  if (caret == nullptr) return false;
  const PickerEntry& e = state->entries[static_cast<std::size_t>(ItemParam(tree, caret))];
  return e.module && !e.group;
}

std::pair<std::vector<std::string>, std::vector<std::string>> PickerChecked(HWND picker) {
  std::pair<std::vector<std::string>, std::vector<std::string>> out;
  auto* state = reinterpret_cast<CQJDlgNewFormula*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  if (state == nullptr) return out;
  HWND tree = GetDlgItem(picker, kPickerTreeId);
  // Checked groups count only through their kinds.
  ForEachItem(tree, [&](HTREEITEM item) {
    const PickerEntry& e = state->entries[static_cast<std::size_t>(ItemParam(tree, item))];
    if (e.group || !IsChecked(tree, item)) return;
    (e.module ? out.second : out.first).push_back(e.title);
  });
  return out;
}

}  // namespace numaro
