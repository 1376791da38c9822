#include "calculator/view/picker_window.h"

#include <map>

#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"

namespace numaro {
namespace {

constexpr const wchar_t* kPickerClass = L"NumaroFormulaPicker";
constexpr int kPickerTreeId = 1002;
constexpr int kPickerKeepOpenId = 1011;
constexpr int kPickerCheckAllId = 1013;
constexpr int kPickerOkId = 1;

struct PickerEntry {
  std::string title;
  bool group = false;
  bool module = false;
};

struct PickerState {
  HWND owner = nullptr;
  PickerChosen on_chosen = nullptr;
  std::vector<PickerEntry> entries;  // item lParam = index
  std::map<HTREEITEM, bool> recorded;  // each item's check state as last seen
};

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

// OK goes only while a kind is checked or is the caret item.
void PickerUpdateOk(HWND picker, HWND tree) {
  bool any = false;
  const auto caret = Next(tree, nullptr, TVGN_CARET);
  for (HTREEITEM g = Next(tree, nullptr, TVGN_ROOT); g != nullptr && !any; g = Next(tree, g, TVGN_NEXT))
    for (HTREEITEM k = Next(tree, g, TVGN_CHILD); k != nullptr && !any; k = Next(tree, k, TVGN_NEXT))
      any = IsChecked(tree, k) || k == caret;
  EnableWindow(GetDlgItem(picker, kPickerOkId), any ? TRUE : FALSE);
}

// Records every item's check state as it stands (after changes made from outside the tree).
void PickerRecordAll(PickerState& state, HWND tree) {
  ForEachItem(tree, [&](HTREEITEM item) { state.recorded[item] = IsChecked(tree, item); });
}

// The tree class's own procedure, the same for every picker's tree.
WNDPROC g_picker_tree_base = nullptr;

// The tree under the picker: a check box of a group that changed since it was last
// seen carries its kinds along (the tree toggles on the press; this runs on the release).
LRESULT CALLBACK PickerTreeProc(HWND tree, UINT msg, WPARAM wp, LPARAM lp) {
  HWND picker = GetParent(tree);
  auto* state = reinterpret_cast<PickerState*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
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
  PickerUpdateOk(picker, tree);
  return CallWindowProcW(g_picker_tree_base, tree, msg, wp, lp);
}

LRESULT CALLBACK PickerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<PickerState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_COMMAND && state != nullptr) {
    const int id = LOWORD(wp);
    HWND tree = GetDlgItem(h, kPickerTreeId);
    if (id == kPickerCheckAllId) {
      const bool all = SendMessageW(GetDlgItem(h, kPickerCheckAllId), BM_GETCHECK, 0, 0) == 1;
      ForEachItem(tree, [&](HTREEITEM item) { SetChecked(tree, item, all); });
      PickerRecordAll(*state, tree);
      PickerUpdateOk(h, tree);
      return 0;
    }
    if (id == kPickerOkId) {
      const auto [formulas, modules] = PickerChecked(h);
      const bool keep = SendMessageW(GetDlgItem(h, kPickerKeepOpenId), BM_GETCHECK, 0, 0) == 1;
      if (state->on_chosen != nullptr) state->on_chosen(state->owner, formulas, modules);
      if (!keep) DestroyWindow(h);
      return 0;
    }
    if (id == 2) {
      DestroyWindow(h);
      return 0;
    }
  }
  if (msg == WM_HELP && state != nullptr && state->owner != nullptr)
    return SendMessageW(state->owner, WM_HELP, wp, lp);  // the frame picks the topic
  if (msg == WM_NCDESTROY && state != nullptr) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    delete state;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

HWND CreatePickerWindow(HWND owner, PickerChosen on_chosen) {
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
  auto* state = new PickerState{owner, on_chosen, {}, {}};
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
  CreateWindowExW(0, L"Button", L"Keep open", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 420, 110, 24, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerKeepOpenId)), nullptr, nullptr);
  CreateWindowExW(0, L"Button", L"Check all", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 130, 420, 110, 24, h,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPickerCheckAllId)), nullptr, nullptr);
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
  PickerUpdateOk(h, tree);
  return h;
}

bool PickerSetChecked(HWND picker, const std::string& title, bool checked) {
  auto* state = reinterpret_cast<PickerState*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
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
  PickerUpdateOk(picker, tree);
  return found;
}

bool PickerShowsModule(HWND picker) {
  auto* state = reinterpret_cast<PickerState*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
  if (state == nullptr) return false;
  HWND tree = GetDlgItem(picker, kPickerTreeId);
  HTREEITEM caret = Next(tree, nullptr, TVGN_CARET);
  return caret != nullptr && state->entries[static_cast<std::size_t>(ItemParam(tree, caret))].module;
}

std::pair<std::vector<std::string>, std::vector<std::string>> PickerChecked(HWND picker) {
  std::pair<std::vector<std::string>, std::vector<std::string>> out;
  auto* state = reinterpret_cast<PickerState*>(GetWindowLongPtrW(picker, GWLP_USERDATA));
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
