// The picker's window: checked kinds reach the hand-over, groups by their kinds.
#include "platform/testgroup/product_functions_stub.h"
#include "calculator/view/picker_window.h"

#include "calculator/view/numaro_window.h"

#include <QImage>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstring>
#include <map>

#include "calculator/catalogue.h"
#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/core/product_ui_style.h"
#include "platform/host/znq_res.h"

namespace numaro {
namespace {

// The owner as the view is to the picker: it records the messages the picker posts to it, with
// the titles the picker holds when each arrives.
struct Heard {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  std::vector<std::string> formulas, modules;
};
std::vector<Heard> heard;
HWND heard_picker = nullptr;

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kPickerChosenMessage) {
    const auto [f, m] = PickerChosenTitles(heard_picker);
    heard.push_back({msg, wp, lp, f, m});
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

HWND MakeOwner() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &OwnerProc;
  wc.lpszClassName = L"PickerTestOwner";
  RegisterClassExW(&wc);
  heard.clear();
  return CreateWindowExW(0, L"PickerTestOwner", L"Owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Delivers what was posted.
void Deliver() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

TEST(PickerWindow, OkPostsMessage1029ToTheOwnerWithTheCheckedTitlesAndStaysOpen) {
  HWND owner = MakeOwner();
  ASSERT_NE(owner, nullptr);
  HWND picker = heard_picker = CreatePickerWindow(owner);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(kPickerChosenMessage, 1029u);
  EXPECT_TRUE(PickerSetChecked(picker, "Mach number", true));
  EXPECT_TRUE(PickerSetChecked(picker, "Flow rates", true));  // a group: its kinds
  EXPECT_TRUE(PickerSetChecked(picker, module_title, true));
  EXPECT_FALSE(PickerSetChecked(picker, "Enthalpy", true));  // not offered
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(1, 0), 0);
  EXPECT_TRUE(heard.empty()) << "posted, not sent";
  Deliver();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].wp, 1u);
  EXPECT_EQ(heard[0].lp, 0);
  EXPECT_EQ(heard[0].formulas, (std::vector<std::string>{"Mass flow rate", "Volume flow rate", "Mach number"}));
  EXPECT_EQ(heard[0].modules, (std::vector<std::string>{module_title}));
  EXPECT_TRUE(IsWindow(picker)) << "the owner decides whether it closes";
  EXPECT_FALSE(PickerKeepsOpen(picker));
  // A second OK adds to the lists until the owner clears them.
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(1, 0), 0);
  Deliver();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].formulas.size(), 6u);
  PickerClearSelection(picker);
  EXPECT_EQ(PickerChosenTitles(picker), (std::pair<std::vector<std::string>, std::vector<std::string>>{}));
  // Nothing checked: the caret's kind, to the list of its kind.
  PickerSetChecked(picker, "Mach number", false);
  PickerSetChecked(picker, "Flow rates", false);
  PickerSetChecked(picker, module_title, false);
  struct Case {
    std::string caret;
    std::vector<std::string> formulas, modules;
  };
  std::string module_group;
  for (const PickerGroup& group : FormulaPickerTree())
    if (group.modules) module_group = group.name;
  ASSERT_FALSE(module_group.empty());
  // The module group's own item is not under the module group: it goes to the formula list.
  const Case cases[] = {{"Mach number", {"Mach number"}, {}},
                        {module_title, {}, {module_title}},
                        {module_group, {module_group}, {}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(PickerSelect(picker, c.caret));
    SendMessageW(picker, WM_COMMAND, MAKEWPARAM(1, 0), 0);
    Deliver();
    EXPECT_EQ(heard.back().formulas, c.formulas) << c.caret;
    EXPECT_EQ(heard.back().modules, c.modules) << c.caret;
    PickerClearSelection(picker);
  }
  // Cancel closes it.
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(2, 0), 0);
  EXPECT_FALSE(IsWindow(picker));
  DestroyWindow(owner);
  heard_picker = nullptr;
}

TEST(PickerWindow, ADoubleClickSendsAKindButOnlyExpandsAGroup) {
  HWND owner = MakeOwner();
  HWND picker = heard_picker = CreatePickerWindow(owner);
  ASSERT_NE(picker, nullptr);
  HWND tree = GetDlgItem(picker, 1002);
  auto double_click = [&](const std::string& title) {
    ASSERT_TRUE(PickerSelect(picker, title));
    HTREEITEM caret = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    RECT r{};
    std::memcpy(static_cast<void*>(&r), &caret, sizeof caret);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tree, WM_LBUTTONUP, 0, at);
    SendMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(tree, WM_LBUTTONUP, 0, at);
    Deliver();
  };
  double_click("Mach number");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].formulas, (std::vector<std::string>{"Mach number"}));
  PickerClearSelection(picker);
  ASSERT_TRUE(PickerSelect(picker, "Flow rates"));
  HTREEITEM flow = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  const auto expanded = [&] {
    return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(flow), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  };
  const bool before = expanded();
  double_click("Flow rates");
  EXPECT_EQ(heard.size(), 1u) << "a group is not sent";
  EXPECT_NE(expanded(), before);
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(2, 0), 0);
  DestroyWindow(owner);
  heard_picker = nullptr;
}

HTREEITEM TreeNext(HWND tree, HTREEITEM item, WPARAM how) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

std::string TreeText(HWND tree, HTREEITEM item) {
  wchar_t buffer[256] = {};
  TVITEMW it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buffer;
  it.cchTextMax = 256;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return platform::ToUtf8(buffer);
}

HTREEITEM TreeGroup(HWND tree, const std::string& name) {
  for (HTREEITEM g = TreeNext(tree, nullptr, TVGN_ROOT); g != nullptr; g = TreeNext(tree, g, TVGN_NEXT))
    if (TreeText(tree, g) == name) return g;
  return nullptr;
}

bool TreeChecked(HWND tree, HTREEITEM item) {
  return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >> 12) == 2;
}

std::vector<bool> KindsChecked(HWND tree, HTREEITEM group) {
  std::vector<bool> out;
  for (HTREEITEM k = TreeNext(tree, group, TVGN_CHILD); k != nullptr; k = TreeNext(tree, k, TVGN_NEXT))
    out.push_back(TreeChecked(tree, k));
  return out;
}

// A click on the item's check box, as the mouse gives it: the press toggles, the release follows.
void ClickCheckBox(HWND tree, HTREEITEM item) {
  RECT r{};
  std::memcpy(static_cast<void*>(&r), &item, sizeof item);  // the item goes in where the rectangle comes out
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
  const int y = (r.top + r.bottom) / 2;
  for (int x = r.left - 1; x >= 0; --x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.flags == TVHT_ONITEMSTATEICON && hit.hItem == item) {
      SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      SendMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
      return;
    }
  }
  FAIL() << "no check box left of the item";
}

void PressSpace(HWND tree, HTREEITEM item) {
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(tree, WM_KEYUP, VK_SPACE, 0);
}

// The dark pixels inside the item's check box (the 7 x 7 middle of its 13 x 13 box).
int InkInCheckBox(HWND tree, HTREEITEM item) {
  RECT r{};
  std::memcpy(static_cast<void*>(&r), &item, sizeof item);
  if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return -1;
  const int y = (r.top + r.bottom) / 2;
  int left = -1;
  for (int x = r.left - 1; x >= 0; --x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.flags == TVHT_ONITEMSTATEICON && hit.hItem == item) left = x;
    else if (left >= 0) break;
  }
  if (left < 0) return -1;
  const QImage image = gdi::RenderWindow(tree);
  // The box is 13 pixels square, one pixel into the state icon, centred on the row.
  const int bx = left + 1, by = y - 6;
  int ink = 0;
  for (int yy = by + 3; yy < by + 10; ++yy)
    for (int xx = bx + 3; xx < bx + 10; ++xx)
      if (qGray(image.pixel(xx, yy)) < 100) ++ink;
  return ink;
}

TEST(PickerWindow, ATickedBoxShowsATickNotABlock) {
  HWND picker = CreatePickerWindow(nullptr);
  ASSERT_NE(picker, nullptr);
  HWND tree = GetDlgItem(picker, 1002);
  HTREEITEM flow = TreeGroup(tree, "Flow rates");
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(InkInCheckBox(tree, flow), 0) << "an empty box";
  ClickCheckBox(tree, flow);
  ASSERT_TRUE(TreeChecked(tree, flow));
  const int ink = InkInCheckBox(tree, flow);
  EXPECT_GT(ink, 5) << "a mark shows";
  EXPECT_LT(ink, 35) << "a tick leaves most of the box white; a filled block would not";
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(2, 0), 0);
}

TEST(PickerWindow, TickingAGroupInTheTreeTicksItsKinds) {
  for (const bool by_mouse : {true, false}) {
    SCOPED_TRACE(by_mouse ? "mouse" : "space");
    HWND picker = CreatePickerWindow(nullptr);
    ASSERT_NE(picker, nullptr);
    HWND tree = GetDlgItem(picker, 1002), ok = GetDlgItem(picker, 1);
    HTREEITEM flow = TreeGroup(tree, "Flow rates");
    ASSERT_NE(flow, nullptr);
    const auto n = KindsChecked(tree, flow).size();
    ASSERT_GE(n, 2u);
    auto toggle = [&](HTREEITEM item) { by_mouse ? ClickCheckBox(tree, item) : PressSpace(tree, item); };
    toggle(flow);  // the first tick already carries the kinds
    EXPECT_TRUE(TreeChecked(tree, flow));
    EXPECT_EQ(KindsChecked(tree, flow), std::vector<bool>(n, true));
    EXPECT_TRUE(IsWindowEnabled(ok));
    // One kind cleared by hand stays cleared; the group's own box did not change.
    HTREEITEM first = TreeNext(tree, flow, TVGN_CHILD);
    toggle(first);
    EXPECT_FALSE(TreeChecked(tree, first));
    EXPECT_TRUE(TreeChecked(tree, TreeNext(tree, first, TVGN_NEXT)));
    toggle(flow);
    EXPECT_EQ(KindsChecked(tree, flow), std::vector<bool>(n, false));
    // Nothing checked and the caret on a group: nothing to insert.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(flow));
    SendMessageW(tree, WM_KEYUP, VK_SPACE, 0);  // a release alone changes nothing but the state of OK
    EXPECT_FALSE(TreeChecked(tree, flow));
    EXPECT_FALSE(IsWindowEnabled(ok));
    SendMessageW(picker, WM_COMMAND, MAKEWPARAM(2, 0), 0);
  }
}

TEST(PickerWindow, OkWaitsForAKindAndCheckAllIsTakenAsSeen) {
  HWND picker = CreatePickerWindow(nullptr);
  ASSERT_NE(picker, nullptr);
  HWND tree = GetDlgItem(picker, 1002), ok = GetDlgItem(picker, 1);
  EXPECT_FALSE(IsWindowEnabled(ok));
  HTREEITEM flow = TreeGroup(tree, "Flow rates");
  PressSpace(tree, TreeNext(tree, flow, TVGN_CHILD));  // a kind
  EXPECT_TRUE(IsWindowEnabled(ok));
  PressSpace(tree, TreeNext(tree, flow, TVGN_CHILD));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(flow));
  SendMessageW(tree, WM_KEYUP, VK_SPACE, 0);
  EXPECT_FALSE(IsWindowEnabled(ok));
  // After "check all", clearing a group clears its kinds at once. OK follows at the next
  // mouse move.
  SendMessageW(GetDlgItem(picker, 1013), BM_SETCHECK, 1, 0);
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(1013, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(ok));
  SendMessageW(picker, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(IsWindowEnabled(ok));
  PressSpace(tree, flow);
  EXPECT_FALSE(TreeChecked(tree, flow));
  EXPECT_EQ(KindsChecked(tree, flow), std::vector<bool>(KindsChecked(tree, flow).size(), false));
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(2, 0), 0);
}

// The dialog enables OK while a kind is checked, at every mouse move over it and every
// notification of a child (the tree's selection change, click and loss of the focus); it never
// turns OK off: only the tree's own release does.
TEST(PickerWindow, TheDialogEnablesOkOnMovesAndNotificationsAndNeverDisablesIt) {
  HWND picker = CreatePickerWindow(nullptr);
  ASSERT_NE(picker, nullptr);
  HWND tree = GetDlgItem(picker, 1002), ok = GetDlgItem(picker, 1), check_all = GetDlgItem(picker, 1013);
  HWND help = GetDlgItem(picker, 1014);
  auto click = [](HWND button) {
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  };
  auto move = [&] { SendMessageW(picker, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3)); };
  auto leave_tree = [&] {
    SetFocus(tree);
    SetFocus(help);
  };
  EXPECT_FALSE(IsWindowEnabled(ok)) << "opened";
  // Nothing checked: the caret walks onto kinds by the keyboard, the mouse moves, the tree
  // loses the focus; OK stays off.
  SetFocus(tree);
  HTREEITEM caret = nullptr;
  for (int i = 0; i < 2; ++i) {  // the first group's second kind
    SendMessageW(tree, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(tree, WM_KEYUP, VK_DOWN, 0);
    caret = TreeNext(tree, nullptr, TVGN_CARET);
    ASSERT_NE(caret, nullptr);
  }
  ASSERT_NE(TreeNext(tree, caret, TVGN_PARENT), nullptr) << "the caret is on a kind";
  move();
  leave_tree();
  EXPECT_FALSE(IsWindowEnabled(ok)) << "with nothing checked OK stays off";
  // Check all: on at the next mouse move, not at once.
  click(check_all);
  ASSERT_EQ(SendMessageW(check_all, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(ok));
  move();
  EXPECT_TRUE(IsWindowEnabled(ok));
  // Check all cleared: every kind goes, OK stays on through moves and notifications.
  click(check_all);
  EXPECT_TRUE(PickerChecked(picker).first.empty());
  move();
  leave_tree();
  EXPECT_TRUE(IsWindowEnabled(ok)) << "the dialog never turns OK off";
  // The tree's own release on a group turns it off.
  HTREEITEM group = TreeNext(tree, nullptr, TVGN_ROOT);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(group));
  SendMessageW(tree, WM_KEYUP, VK_SPACE, 0);
  EXPECT_FALSE(IsWindowEnabled(ok));
  // A kind checked without a release of the tree: the tree's loss of the focus turns OK on.
  HTREEITEM kind = TreeNext(tree, group, TVGN_CHILD);
  TVITEMW it{};
  it.mask = TVIF_STATE;
  it.hItem = kind;
  it.stateMask = TVIS_STATEIMAGEMASK;
  it.state = INDEXTOSTATEIMAGEMASK(2);
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  ASSERT_TRUE(TreeChecked(tree, kind));
  EXPECT_FALSE(IsWindowEnabled(ok));
  leave_tree();
  EXPECT_TRUE(IsWindowEnabled(ok));
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(2, 0), 0);
}

HTREEITEM TreeKind(HWND tree, const std::string& title) {
  for (HTREEITEM g = TreeNext(tree, nullptr, TVGN_ROOT); g != nullptr; g = TreeNext(tree, g, TVGN_NEXT))
    for (HTREEITEM k = TreeNext(tree, g, TVGN_CHILD); k != nullptr; k = TreeNext(tree, k, TVGN_NEXT))
      if (TreeText(tree, k) == title) return k;
  return nullptr;
}

// The dark pixels of the picture shown, and a digest of where they are.
std::pair<int, std::size_t> PictureInk(HWND picker) {
  auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(GetDlgItem(picker, 1006), STM_GETIMAGE, IMAGE_BITMAP, 0));
  if (bitmap == nullptr) return {0, 0};
  const QImage image = gdi::ImageOf(bitmap);
  int dark = 0;
  std::size_t digest = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        ++dark;
        digest = digest * 31 + static_cast<std::size_t>(x * 1000 + y);
      }
  return {dark, digest};
}

TEST(PickerWindow, PictureShowsTheSelectedEntrysFormulas) {
  HWND picker = CreatePickerWindow(nullptr);
  ASSERT_NE(picker, nullptr);
  HWND tree = GetDlgItem(picker, 1002), box = GetDlgItem(picker, 1004), preview = GetDlgItem(picker, 1006);
  RECT narrow{}, tree_edge{};
  GetWindowRect(picker, &narrow);
  GetWindowRect(tree, &tree_edge);
  EXPECT_EQ(narrow.right - narrow.left, tree_edge.right - narrow.left + 20);
  EXPECT_FALSE(IsWindowVisible(preview));
  SendMessageW(box, BM_SETCHECK, 1, 0);
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  EXPECT_TRUE(IsWindowVisible(preview));
  RECT wide{}, preview_edge{};
  GetWindowRect(picker, &wide);
  GetWindowRect(preview, &preview_edge);
  EXPECT_EQ(wide.right - wide.left, preview_edge.right - wide.left + 20);
  // The first item (a group) is selected from the start: the picture for no kind.
  EXPECT_EQ(PickerPreviewBitmap(picker), 144);
  const auto invitation = PictureInk(picker);
  EXPECT_GT(invitation.first, 0);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(TreeKind(tree, "Volume flow rate")));
  EXPECT_EQ(PickerPreviewBitmap(picker), 149);
  const auto volume = PictureInk(picker);
  EXPECT_GT(volume.first, 0);
  EXPECT_NE(volume.second, invitation.second);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(TreeKind(tree, "Mach number")));
  EXPECT_EQ(PickerPreviewBitmap(picker), 151);
  EXPECT_NE(PictureInk(picker).second, volume.second);
  {
    // The control draws it: dark ink on screen where the picture is.
    const QImage shown = gdi::RenderWindow(preview);
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
  }
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(TreeKind(tree, module_title)));
  EXPECT_EQ(PickerPreviewBitmap(picker), 203);
  EXPECT_TRUE(PickerShowsModule(picker));
  // A group: the invitation again.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(TreeGroup(tree, "Flow rates")));
  EXPECT_EQ(PictureInk(picker).second, invitation.second);
  // Twice: back to the tree's width.
  SendMessageW(box, BM_SETCHECK, 0, 0);
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  RECT again{};
  GetWindowRect(picker, &again);
  EXPECT_EQ(again.right - again.left, narrow.right - narrow.left);
  EXPECT_FALSE(IsWindowVisible(preview));
  SendMessageW(picker, WM_COMMAND, MAKEWPARAM(2, 0), 0);
}

// Every pixel of a bitmap, row by row; empty for none.
std::vector<COLORREF> PickerBitmapPixels(HBITMAP bitmap) {
  std::vector<COLORREF> pixels;
  if (bitmap == nullptr) return pixels;
  BITMAP bm{};
  GetObjectW(bitmap, sizeof bm, &bm);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return pixels;
}

// The keep-open button shows the picture of its state, bitmaps 147 (pinned) and 148 (loose) of
// the calculator's resource library, whether or not a bitmap library is there; pressed in, the
// picker tells its owner to keep it open after OK.
TEST(PickerWindow, KeepOpenButtonShowsItsStatesPictureOfTheCalculatorsResources) {
  HMODULE qjcres = LoadLibraryExW(resource_library, nullptr, 0);
  ASSERT_NE(qjcres, nullptr);
  auto library_picture = [&](int id) {
    HBITMAP b = LoadBitmapW(qjcres, MAKEINTRESOURCEW(id));
    std::vector<COLORREF> pixels = PickerBitmapPixels(b);
    if (b != nullptr) DeleteObject(b);
    return pixels;
  };
  const std::vector<COLORREF> pinned = library_picture(147), loose = library_picture(148);
  ASSERT_FALSE(pinned.empty());
  ASSERT_FALSE(loose.empty());
  EXPECT_NE(pinned, loose);
  // The bitmap library, set or missing, has no say: the test's own resources hold other pictures.
  for (bool bitmap_library : {true, false}) {
    SCOPED_TRACE(bitmap_library);
    znq_res::SetBitmapsResDLL(bitmap_library ? GetModuleHandleW(nullptr) : nullptr);
    HWND picker = CreatePickerWindow(nullptr);
    ASSERT_NE(picker, nullptr);
    HWND keep = GetDlgItem(picker, 1011);
    const LONG_PTR style = GetWindowLongPtrW(keep, GWL_STYLE);
    EXPECT_NE(style & BS_PUSHLIKE, 0);
    EXPECT_NE(style & BS_BITMAP, 0);
    // The picture alone, named by its tip.
    wchar_t text[32] = {};
    GetWindowTextW(keep, text, 32);
    EXPECT_STREQ(text, L"");
    // Among the tip windows, one holds the button's tip.
    HWND tips = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w != nullptr && tips == nullptr;
         w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
      wchar_t tip[64] = {};
      TTTOOLINFOW ti{};
      ti.cbSize = sizeof ti;
      ti.hwnd = picker;
      ti.uId = reinterpret_cast<UINT_PTR>(keep);
      ti.lpszText = tip;
      SendMessageW(w, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
      if (std::wstring(tip) == L"Keep open") tips = w;
    }
    EXPECT_NE(tips, nullptr) << "a tip names the button";
    auto picture = [&] { return PickerBitmapPixels(reinterpret_cast<HBITMAP>(SendMessageW(keep, BM_GETIMAGE, IMAGE_BITMAP, 0))); };
    EXPECT_EQ(picture(), loose);
    SendMessageW(keep, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(keep, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(picture(), pinned);
    EXPECT_TRUE(PickerKeepsOpen(picker));
    SendMessageW(keep, BM_CLICK, 0, 0);
    EXPECT_EQ(picture(), loose);
    EXPECT_FALSE(PickerKeepsOpen(picker));
    DestroyWindow(picker);
  }
  znq_res::SetBitmapsResDLL(nullptr);
  FreeLibrary(qjcres);
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// The help button, pressed with the mouse: the discharge module's page while the module entry is
// the selected one, the calculator's for any other entry.
TEST(PickerWindow, HelpOpensTheModulesPageWhileItsEntryIsShown) {
  std::vector<std::string> topics;
  SetHelpHandler([&](const std::string& topic) { topics.push_back(topic); });
  HWND picker = CreatePickerWindow(nullptr);
  ASSERT_NE(picker, nullptr);
  HWND tree = GetDlgItem(picker, 1002), help = GetDlgItem(picker, 1014);
  ASSERT_NE(help, nullptr);
  auto press = [&] {
    SendMessageW(help, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(help, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  };
  auto select = [&](const std::string& text) {
    for (HTREEITEM g = TreeNext(tree, nullptr, TVGN_ROOT); g != nullptr; g = TreeNext(tree, g, TVGN_NEXT))
      for (HTREEITEM k = TreeNext(tree, g, TVGN_CHILD); k != nullptr; k = TreeNext(tree, k, TVGN_NEXT))
        if (TreeText(tree, k) == text) {
          SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(k));
          return true;
        }
    return false;
  };
  press();
  ASSERT_TRUE(select(module_title));
  press();
  ASSERT_TRUE(select("Mach number"));
  press();
  EXPECT_EQ(topics, (std::vector<std::string>{"hlp_calculator", "hlp_calculator_tank_evacuation", "hlp_calculator"}));
  DestroyWindow(picker);
  SetHelpHandler(nullptr);
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// Each kind's preview bitmap, by its title's string id, as the tree offers them.
TEST(PickerWindow, EveryKindOfTheTreeHasItsOwnPreviewBitmapInTheResourceLibrary) {
  const std::pair<std::int32_t, int> table[] = {
      {61454, 139}, {61459, 155}, {61534, 175}, {61538, 160}, {61466, 176}, {61470, 153}, {61474, 154},
      {61478, 151}, {61604, 187}, {61610, 188}, {61618, 186}, {61503, 158}, {61507, 157}, {61511, 159},
      {61517, 165}, {61522, 177}, {61481, 183}, {61485, 180}, {61490, 164}, {61549, 179}, {61494, 163},
      {61497, 166}, {61500, 181}, {61542, 152}, {61597, 184}, {61601, 185}, {61527, 150}, {61531, 149},
      {61555, 143}, {61559, 170}, {61563, 172}, {61567, 171}, {61594, 161}, {61595, 182}, {61596, 162},
      {61655, 203}};
  HMODULE library = LoadLibraryExW(resource_library, nullptr, 0);
  ASSERT_NE(library, nullptr) << "qjcres beside the test";
  std::map<int, int> seen;
  for (const auto& [title, bitmap] : table) {
    EXPECT_EQ(PickerPreviewBitmapOf(title), bitmap) << title;
    ++seen[bitmap];
  }
  EXPECT_EQ(PickerPreviewBitmapOf(61514), 144) << "a kind outside every group";
  EXPECT_EQ(PickerPreviewBitmapOf(61619), 144) << "a group";
  // Every bitmap is there, once per kind, and the pictures differ.
  std::map<std::size_t, int> digests;
  seen[144] = 1;
  for (const auto& [bitmap, count] : seen) {
    EXPECT_EQ(count, 1) << bitmap;
    HBITMAP b = LoadBitmapW(library, MAKEINTRESOURCEW(bitmap));
    ASSERT_NE(b, nullptr) << bitmap;
    const QImage image = gdi::ImageOf(b);
    DeleteObject(b);
    std::size_t digest = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) digest = digest * 31 + static_cast<std::size_t>(x * 1000 + y);
    EXPECT_EQ(digests[digest]++, 0) << bitmap << " looks like another";
  }
  // Every kind of the tree is one of the table's.
  for (const PickerGroup& group : FormulaPickerTree())
    for (const std::string& title : group.titles) {
      const FormulaKind* kind = FindKindByTitle(title);
      const std::int32_t id = kind != nullptr ? kind->title_id : module_title_id;
      EXPECT_NE(PickerPreviewBitmapOf(id), 144) << title;
    }
}

class Product : public tarnwell_test::ProductFunctionsStub {
 public:
};

class Icons : public IZNQProductUIStyle {
 public:
  explicit Icons(int size) : size_(size) {}
  bool GetColor(int, int& c) override { return c = 0xFFFFFF, true; }
  bool GetFlag(int, bool& f) override { return f = false, true; }
  void GetCadLook(int& l, int& a, int& b) override { l = a = b = 0; }
  void GetIconSize(int& w, int& h) override { w = h = size_; }

 private:
  int size_;
};

// Pictures best shown at 20 x 20 show the bitmap at its own size without centring; any other
// size stretches it over the whole picture.
TEST(PickerWindow, ThePreviewIsStretchedOverThePictureUnlessPicturesAreBestAtTwentyPixels) {
  Product product;
  auto* previous = platform::core::SetProductDependentFunctionsInterface(&product);
  for (const int size : {16, 20, 24}) {
    SCOPED_TRACE(size);
    const auto provider = platform::core::SetProductUIStyleProvider([size] { return boost::make_shared<Icons>(size); });
    EXPECT_EQ(znq_res::GetBestBitmapsSize(), std::make_pair(size, size));
    HWND picker = CreatePickerWindow(nullptr);
    ASSERT_NE(picker, nullptr);
    HWND preview = GetDlgItem(picker, 1006);
    ASSERT_TRUE(PickerSelect(picker, "Mach number"));
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(preview, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    RECT area{};
    GetClientRect(preview, &area);
    HMODULE library = LoadLibraryExW(resource_library, nullptr, 0);
    HBITMAP own = LoadBitmapW(library, MAKEINTRESOURCEW(151));
    BITMAP own_bm{};
    GetObjectW(own, sizeof own_bm, &own_bm);
    DeleteObject(own);
    const bool centred = (GetWindowLongPtrW(preview, GWL_STYLE) & SS_CENTERIMAGE) != 0;
    if (size == 20) {
      EXPECT_EQ(bm.bmWidth, own_bm.bmWidth);
      EXPECT_EQ(bm.bmHeight, own_bm.bmHeight);
      EXPECT_FALSE(centred);
    } else {
      EXPECT_EQ(bm.bmWidth, area.right);
      EXPECT_EQ(bm.bmHeight, area.bottom);
      EXPECT_TRUE(centred);
    }
    DestroyWindow(picker);
    platform::core::SetProductUIStyleProvider(provider);
  }
  platform::core::SetProductDependentFunctionsInterface(previous);
}

}  // namespace
}  // namespace numaro
