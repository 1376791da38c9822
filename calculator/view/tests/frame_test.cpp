// The calculator's frame: toolbar pictures from the bitmap library at two sizes, the
// status-bar and large-icons commands with their check marks, and the help topics.
#include <gtest/gtest.h>

#include <QImage>

#include <clocale>
#include <cwchar>
#include <filesystem>
#include <unistd.h>
#include <iterator>
#include <fstream>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/document_file.h"
#include "calculator/view/material_window.h"
#include "calculator/view/numaro_window.h"
#include "calculator/view/picker_window.h"
#include "calculator/view/recent_files.h"
#include "platform/base/text.h"
#include "platform/com/dispatch.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/gdi/gdi.h"
#include "platform/host/znq_res.h"
#include "platform/present/desktop.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/uitest.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/winapi.h"

namespace numaro {
namespace {

class NumaroFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own resources stand for the bitmap library: IDB_A_NEW (red) and
    // IDB_DB_HELP (blue), each at 16 and 20 pixels.
    znq_res::SetBitmapsResDLL(GetModuleHandleW(nullptr));
    units_.LoadUnitSystems();
    window_ = CreateCalculatorWindow(doc_, units_);
    ASSERT_NE(window_.frame, nullptr);
    toolbar_ = GetDlgItem(window_.frame, 0xE800);
    status_ = GetDlgItem(window_.frame, 0xE801);
    SetHelpHandler([this](const std::string& topic) { topics_.push_back(topic); });
  }
  void TearDown() override {
    SetHelpHandler(nullptr);
    if (window_.frame != nullptr && IsWindow(window_.frame)) DestroyWindow(window_.frame);
    znq_res::SetBitmapsResDLL(nullptr);
  }
  TBBUTTON Button(int index) const {
    TBBUTTON b;
    SendMessageW(toolbar_, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    return b;
  }
  // The middle pixel of picture i of the toolbar's list.
  COLORREF PictureColour(int i) const {
    auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar_, TB_GETIMAGELIST, 0, 0));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bits = CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ old = SelectObject(dc, bits);
    ImageList_Draw(list, i, dc, 0, 0, ILD_NORMAL);
    const COLORREF c = GetPixel(dc, cx / 2, cy / 2);
    SelectObject(dc, old);
    DeleteObject(bits);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
  }
  int IconSize() const {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar_, TB_GETIMAGELIST, 0, 0)), &cx, &cy);
    return cx;
  }
  UINT MenuState(UINT id) {
    HMENU bar = GetMenu(window_.frame);
    // The states are set when a menu opens.
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      SendMessageW(window_.frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, i)), i);
    return GetMenuState(bar, id, MF_BYCOMMAND);
  }
  // A cell's left, top, width or height (`setting`) in the grid window's pixels.
  int CellPixels(long setting, long r, long c) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(window_.grid->get_Cell(setting, r, c, -1, -1, &v), S_OK);
    VARIANT x;
    VariantInit(&x);
    VariantChangeType(&x, &v, 0, VT_I4);
    VariantClear(&v);
    return static_cast<int>(gridkit::TwipsToPixels(x.lVal, platform::winapi::LogPixels()));
  }
  // The centre of a grid cell in the grid window's pixels.
  POINT CellCentre(long r, long c) {
    return {CellPixels(gridkit::kCellLeft, r, c) + CellPixels(gridkit::kCellWidth, r, c) / 2,
            CellPixels(gridkit::kCellTop, r, c) + CellPixels(gridkit::kCellHeight, r, c) / 2};
  }
  void Command(UINT id) { SendMessageW(window_.frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  // The screen point of a grid cell's centre, where real input goes.
  POINT GridPoint(long r, long c) {
    const POINT p = CellCentre(r, c);
    return ui::test::Input::At(window_.grid_window, p.x, p.y);
  }
  // A mouse message or a key through the input queue, then its handling.
  static void Mouse(UINT msg, POINT p, WPARAM keys = 0) {
    platform::winapi::InjectMouse(msg, p, keys);
    ui::test::Pump();
  }
  static void Key(UINT vk, bool down) {
    platform::winapi::InjectKey(vk, down);
    ui::test::Pump();
  }
  // Text that is no value typed into the value cell (r, c), its refusal answered.
  void RefuseAValueAt(long r, long c) {
    ui::test::Modal().ExpectMessageBox(L"The text is not a value in the current unit.").Answer(IDOK);
    Mouse(WM_MOUSEMOVE, GridPoint(r, c));
    Mouse(WM_LBUTTONDOWN, GridPoint(r, c));
    Mouse(WM_LBUTTONUP, GridPoint(r, c));
    ui::test::Input::Type(L"x");
    ui::test::Input::Key(VK_RETURN);
    ui::test::Modal().VerifyAndReset();
  }

  CNumaroDoc doc_;
  CUnitMain units_;
  CalculatorWindow window_;
  HWND toolbar_ = nullptr, status_ = nullptr;
  std::vector<std::string> topics_;
};

TEST_F(NumaroFrame, ToolbarPicturesComeFromTheBitmapLibraryAndLargeIconsToggle) {
  ASSERT_EQ(SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0), 18);
  // New and Help have pictures; the others, missing from the library, show their texts.
  const TBBUTTON first = Button(0), help = Button(17), open = Button(1), separator = Button(3);
  EXPECT_EQ(first.idCommand, 57600);
  EXPECT_EQ(help.idCommand, 57667);
  EXPECT_EQ(first.iBitmap, 0);
  EXPECT_EQ(help.iBitmap, 1);
  EXPECT_EQ(open.idCommand, 57601);
  EXPECT_EQ(open.iBitmap, -2);
  EXPECT_NE(open.fsStyle & BTNS_SHOWTEXT, 0);
  EXPECT_NE(separator.fsStyle & BTNS_SEP, 0);
  EXPECT_EQ(IconSize(), 16);
  EXPECT_EQ(PictureColour(0), RGB(200, 30, 30));
  EXPECT_EQ(PictureColour(1), RGB(30, 30, 200));
  EXPECT_EQ(MenuState(32800) & MF_CHECKED, 0u);
  Command(32800);
  EXPECT_EQ(IconSize(), 20);
  EXPECT_EQ(PictureColour(1), RGB(30, 30, 200));
  EXPECT_EQ(SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0), 18);
  EXPECT_NE(MenuState(32800) & MF_CHECKED, 0u);
  Command(32800);  // twice: back to the first size
  EXPECT_EQ(IconSize(), 16);
  EXPECT_EQ(MenuState(32800) & MF_CHECKED, 0u);
}

TEST_F(NumaroFrame, StatusBarCommandHidesAndShowsItAndTheGridTakesItsPlace) {
  HWND grid = window_.grid_window;
  RECT before{};
  GetWindowRect(grid, &before);
  EXPECT_TRUE(IsWindowVisible(status_));
  EXPECT_NE(MenuState(0xE801) & MF_CHECKED, 0u);
  Command(0xE801);
  EXPECT_FALSE(IsWindowVisible(status_));
  EXPECT_EQ(MenuState(0xE801) & MF_CHECKED, 0u);
  RECT after{};
  GetWindowRect(grid, &after);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  Command(0xE801);
  EXPECT_TRUE(IsWindowVisible(status_));
  GetWindowRect(grid, &after);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

std::wstring PaneText(HWND status, int pane) {
  wchar_t text[64] = {};
  if (LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, static_cast<WPARAM>(pane), 0)) < 64)
    SendMessageW(status, SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
  return text;
}

TEST_F(NumaroFrame, LockIndicatorsFollowTheKeyboardWhereverTheFocusIs) {
  EXPECT_EQ(SendMessageW(status_, SB_GETPARTS, 0, 0), 4);
  EXPECT_EQ(PaneText(status_, 0), L"Ready");
  struct Case {
    UINT vk;
    int pane;
    const wchar_t* text;
  };
  const Case cases[] = {{0x14, 1, L"CAP"}, {0x90, 2, L"NUM"}, {0x91, 3, L"SCRL"}};
  // Caps Lock, Num Lock and Scroll Lock by their virtual-key codes.
  platform::winapi::ResetInput();
  SetFocus(window_.grid_window);  // the keys go to the grid, not to the frame
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane);
    EXPECT_EQ(PaneText(status_, c.pane), L"");
    platform::winapi::InjectKey(c.vk, true);
    platform::winapi::InjectKey(c.vk, false);
    platform::winapi::Pump();
    EXPECT_EQ(PaneText(status_, c.pane), c.text);
    // Only its own pane lights up.
    for (const Case& other : cases) {
      if (other.pane > c.pane) {
        EXPECT_EQ(PaneText(status_, other.pane), L"");
      }
    }
  }
  // Pressing a lock key again turns its pane off.
  platform::winapi::InjectKey(0x90, true);
  platform::winapi::InjectKey(0x90, false);
  platform::winapi::Pump();
  EXPECT_EQ(PaneText(status_, 2), L"");
  EXPECT_EQ(PaneText(status_, 1), L"CAP");
  // A second frame starts with the keyboard's state; closing it leaves the first one following.
  CNumaroDoc other_doc;
  CalculatorWindow second = CreateCalculatorWindow(other_doc, units_);
  ASSERT_NE(second.frame, nullptr);
  HWND second_status = GetDlgItem(second.frame, 0xE801);
  EXPECT_EQ(PaneText(second_status, 1), L"CAP");
  EXPECT_EQ(PaneText(second_status, 3), L"SCRL");
  DestroyWindow(second.frame);
  SetFocus(window_.grid_window);
  platform::winapi::InjectKey(0x14, true);
  platform::winapi::InjectKey(0x14, false);
  platform::winapi::Pump();
  EXPECT_EQ(PaneText(status_, 1), L"");
  // The indicators sit at the right end and the message pane takes the rest.
  int edges[4] = {};
  SendMessageW(status_, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges));
  RECT client{};
  GetClientRect(window_.frame, &client);
  EXPECT_GT(edges[0], client.right / 2);
  EXPECT_LT(edges[0], edges[1]);
  EXPECT_LT(edges[1], edges[2]);
  platform::winapi::ResetInput();
}

// The picker's OK reaches the frame as a posted message: the frame inserts the kinds, empties
// the picker's lists and closes it unless it is kept open.
TEST_F(NumaroFrame, ThePickersMessageInsertsTheChosenKindsAndClosesItUnlessKeptOpen) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    window_.view->SetCurrent(2, 1);
    Command(32773);
    HWND picker = FindWindowW(L"NumaroFormulaPicker", nullptr);
    ASSERT_NE(picker, nullptr);
    if (keep) SendMessageW(GetDlgItem(picker, 1011), BM_CLICK, 0, 0);
    ASSERT_TRUE(PickerSetChecked(picker, "Mach number", true));
    const std::size_t before = doc_.formulas.size();
    SendMessageW(picker, WM_COMMAND, MAKEWPARAM(1, 0), 0);
    EXPECT_EQ(doc_.formulas.size(), before) << "nothing until the message arrives";
    platform::winapi::Pump();
    EXPECT_EQ(doc_.formulas.size(), before + 1);
    EXPECT_EQ(IsWindow(picker) != FALSE, keep);
    if (keep) {
      EXPECT_TRUE(PickerChosenTitles(picker).first.empty()) << "the lists are emptied";
      DestroyWindow(picker);
    }
  }
}

TEST_F(NumaroFrame, HelpTopicFollowsTheOpenDialog) {
  for (UINT id : {57667u, 57670u, 57669u, 57671u}) Command(id);
  EXPECT_EQ(topics_, std::vector<std::string>(4, "hlp_calculator"));
  topics_.clear();
  SendMessageW(window_.frame, WM_HELP, 0, 0);
  // The picker with the caret on the discharge module: a help request from it.
  window_.view->SetCurrent(2, 1);
  Command(32773);
  HWND picker = FindWindowW(L"NumaroFormulaPicker", nullptr);
  ASSERT_NE(picker, nullptr);
  HWND tree = GetDlgItem(picker, 1002);
  HTREEITEM module = nullptr;  // the discharge module's own item
  for (const PickerGroup& group : FormulaPickerTree()) {
    if (!group.modules) continue;
    for (HTREEITEM g = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); g != nullptr;
         g = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(g)))) {
      wchar_t text[128] = {};
      TVITEMW it{};
      it.mask = TVIF_TEXT;
      it.hItem = g;
      it.pszText = text;
      it.cchTextMax = 128;
      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
      if (platform::ToUtf8(text) == group.name)
        module = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(g)));
    }
  }
  ASSERT_NE(module, nullptr);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(module));
  ASSERT_TRUE(PickerShowsModule(picker));
  SendMessageW(picker, WM_HELP, 0, 0);
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET,
               SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(module)));  // its group
  ASSERT_FALSE(PickerShowsModule(picker));
  SendMessageW(picker, WM_HELP, 0, 0);
  HTREEITEM formula_group = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  if (formula_group == reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(module))))
    formula_group = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(formula_group)));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(formula_group));
  SendMessageW(picker, WM_HELP, 0, 0);
  // The material dialog open: its topic wins.
  HWND material =
      CreateMaterialWindow(window_.frame, {EDB::DataBaseInstance(), 0, material::specific_heat, "Cp"});
  ASSERT_NE(material, nullptr);
  SendMessageW(material, WM_HELP, 0, 0);
  DestroyWindow(material);
  DestroyWindow(picker);
  SendMessageW(window_.frame, WM_HELP, 0, 0);
  EXPECT_EQ(topics_, (std::vector<std::string>{"hlp_calculator", "hlp_calculator_tank_evacuation",
                                               "hlp_calculator", "hlp_calculator",
                                               "hlp_calculator_from_EDB", "hlp_calculator"}));
}

// A header dragged with the mouse on the real grid window: the release (MouseUp) over another
// row moves the block there; a release over the same row moves nothing.
// The discharge module's help topic stays after the picker closed while it previewed the
// module's entry, until another entry is previewed.
TEST_F(NumaroFrame, TheModulesHelpTopicOutlivesThePickerThatShowedIt) {
  auto open = [&] {
    window_.view->SetCurrent(2, 1);
    Command(32773);
    return FindWindowW(L"NumaroFormulaPicker", nullptr);
  };
  HWND picker = open();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(PickerSelect(picker, module_title));
  HWND cancel = GetDlgItem(picker, 2);
  SendMessageW(cancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(cancel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_FALSE(IsWindow(picker));
  SendMessageW(window_.frame, WM_HELP, 0, 0);
  picker = open();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(PickerSelect(picker, "Mach number"));
  SendMessageW(window_.frame, WM_HELP, 0, 0);
  DestroyWindow(picker);
  SendMessageW(window_.frame, WM_HELP, 0, 0);
  EXPECT_EQ(topics_, (std::vector<std::string>{"hlp_calculator_tank_evacuation", "hlp_calculator", "hlp_calculator"}));
}

TEST_F(NumaroFrame, DraggingARowHeaderWithTheMouseMovesTheBlock) {
  FillSampleSheet(*window_.view);
  CFormula* first = doc_.FindFormula(2);
  CFormula* second = doc_.FindFormula(4);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto at = [&](long r, long c) {
    const POINT p = CellCentre(r, c);
    return MAKELPARAM(p.x, p.y);
  };
  HWND grid = window_.grid_window;
  SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at(2, 0));
  SendMessageW(grid, WM_LBUTTONUP, 0, at(2, 0));
  EXPECT_EQ(first->m_nRow, 2);
  SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at(2, 0));
  SendMessageW(grid, WM_MOUSEMOVE, MK_LBUTTON, at(5, 0));
  SendMessageW(grid, WM_LBUTTONUP, 0, at(5, 0));  // onto the second formula's value row: below it
  EXPECT_EQ(second->m_nRow, 2);
  EXPECT_EQ(first->m_nRow, 4);
}

// The command line's database selector reaches the material dialog the frame opens.
// A column narrowed or widened by dragging its header's edge: the rows fit its wrapped text again.
TEST_F(NumaroFrame, ResizingAColumnWithTheMouseRefitsTheRowHeights) {
  FillSampleSheet(*window_.view);
  auto px = [&](long setting, long r, long c) { return CellPixels(setting, r, c); };
  const long note_row = 9;
  window_.view->PutCellText(note_row, 2, "a note long enough to wrap over several lines in a narrow column");
  window_.grid->AutoSize(1, 24, VARIANT_FALSE, 0);
  auto height = [&] {
    long h = 0;
    window_.grid->get_RowHeight(note_row, &h);
    return h;
  };
  HWND grid = window_.grid_window;
  auto drag_edge = [&](int to_width) {
    const int left = px(gridkit::kCellLeft, 0, 2), right = left + px(gridkit::kCellWidth, 0, 2);
    const int y = px(gridkit::kCellHeight, 0, 2) / 2;
    SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(right - 1, y));
    SendMessageW(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(left + to_width, y));
    SendMessageW(grid, WM_LBUTTONUP, 0, MAKELPARAM(left + to_width, y));
  };
  const long fitted = height();
  drag_edge(40);
  const long narrow = height();
  EXPECT_GT(narrow, fitted);
  drag_edge(900);
  EXPECT_LT(height(), fitted);
  // The sheet itself is untouched: the formulas stay where they were.
  EXPECT_NE(doc_.FindFormula(2), nullptr);
  EXPECT_EQ(window_.view->CellText(note_row, 2), "a note long enough to wrap over several lines in a narrow column");
}

// A parameter of the sample sheet that takes a material value, made the current cell.
bool GoToMaterialParameter(CNumaroView& view) {
  for (long row = 2; row < 4; ++row)
    for (long col = 3; col < 8; ++col) {
      view.SetCurrent(row, col);
      if (view.CommandEnabled(command::material)) return true;
    }
  return false;
}

// The material command runs its dialog modally, on the database the command line's selector
// chooses, and the value chosen with OK reaches the parameter in the database's units.
TEST(NumaroFrameDatabase, SelectorChoosesTheMaterialDialogsDatabase) {
  for (const std::int32_t selector : {0, 1}) {
    SCOPED_TRACE(selector);
    CNumaroDoc doc;
    CUnitMain units;
    units.LoadUnitSystems();
    const CalculatorWindow w = CreateCalculatorWindow(doc, units, 900, 420, {}, selector);
    ASSERT_NE(w.frame, nullptr);
    FillSampleSheet(*w.view);
    ASSERT_TRUE(GoToMaterialParameter(*w.view));
    const long row = w.view->Row(), col = w.view->Col();
    CParameter* p = doc.BlockParameter(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col));
    bool air = false, co2 = false, owner_disabled = false;
    std::string chosen;
    ui::test::Modal().ExpectDialog(L"Material").Do([&](ui::test::DialogDriver& d) {
      owner_disabled = !IsWindowEnabled(w.frame);
      CDlgMaterial* dlg = MaterialDialogOf(d.hwnd());
      ASSERT_NE(dlg, nullptr);
      long last = -1;
      for (long r = 2; r < dlg->Rows(); ++r) {
        air = air || dlg->CellText(r, 1).ends_with("\\Air");
        co2 = co2 || dlg->CellText(r, 1).ends_with("\\Carbon dioxide");
        if (!dlg->CellText(r, 3).empty()) last = r;
      }
      ASSERT_GT(last, 1);
      chosen = dlg->CellText(last, 3);
      dlg->Grid()->put_Row(last);
      d.Click(IDOK);
    });
    SendMessageW(w.frame, WM_COMMAND, MAKEWPARAM(command::material, 0), 0);
    ui::test::Modal().VerifyAndReset();
    EXPECT_TRUE(owner_disabled);
    EXPECT_EQ(air, selector == 0);
    EXPECT_EQ(co2, selector == 1);
    EXPECT_NEAR(p->m_dValue, std::stod(chosen), 1e-6 * std::abs(std::stod(chosen)));
    DestroyWindow(w.frame);
  }
}

// The units command runs the unit-system dialog modally: each common quantity with its unit's
// symbol and long name; the system picked with the mouse becomes current on OK, and the sheet
// shows its values in it.
TEST_F(NumaroFrame, UnitsDialogIsModalAndShowsLongNames) {
  FillSampleSheet(*window_.view);
  std::vector<std::wstring> first_row;
  int columns = 0;
  ui::test::Modal().ExpectDialog(L"Unit systems").Do([&](ui::test::DialogDriver& d) {
    HWND rows = d.Item(1018);
    LVCOLUMNW column;
    column.mask = LVCF_WIDTH;
    while (SendMessageW(rows, LVM_GETCOLUMNW, static_cast<WPARAM>(columns),
                        reinterpret_cast<LPARAM>(&column)) != 0)
      ++columns;
    for (int c = 0; c < 3; ++c) {
      wchar_t text[128] = {};
      LVITEMW item;
      item.iSubItem = c;
      item.pszText = text;
      item.cchTextMax = 128;
      SendMessageW(rows, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
      first_row.emplace_back(text);
    }
    // The US system, fifth in the list, clicked.
    HWND systems = d.Item(1017);
    RECT line{};
    SendMessageW(systems, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&line));
    ui::test::Input::Click(
        ui::test::Input::At(systems, (line.left + line.right) / 2, (line.top + line.bottom) / 2));
    ui::test::Input::Click([&] {
      RECT r{};
      GetWindowRect(d.Item(IDOK), &r);
      return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }());
  });
  SendMessageW(window_.frame, WM_COMMAND, MAKEWPARAM(command::units_dialog, 0), 0);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(first_row, (std::vector<std::wstring>{L"Length", L"m", L"metre"}));
  EXPECT_EQ(units_.m_pCurrentSystem, units_.m_pSystems->GetAt(4));
  const CParameter* shown = doc_.BlockParameter(2, 3);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(window_.view->CellText(3, 3), units_.FormatValue(shown->m_nUnitKind, shown->m_dValue));
  EXPECT_NE(units_.FormatValue(shown->m_nUnitKind, shown->m_dValue), [&] {
    CUnitMain si;
    si.LoadUnitSystems();
    return si.FormatValue(shown->m_nUnitKind, shown->m_dValue);
  }());
}


// The sheet's files, the save question and the paste, each through the window's own input: the
// toolbar's buttons, the File menu, the caption's close button and clicks on the grid's cells.
class NumaroFrameInput : public NumaroFrame {
 protected:
  void SetUp() override {
    NumaroFrame::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("numaro_frame_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ui::test::Modal().VerifyAndReset();
  }
  void TearDown() override {
    ui::test::Modal().VerifyAndReset();
    NumaroFrame::TearDown();
    std::filesystem::remove_all(dir_);
  }
  POINT Centre(const RECT& r, HWND relative) const {
    return ui::test::Input::At(relative, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A click on toolbar button `index` (New 0, Open 1, Save 2, Paste 6).
  void ClickButton(int index) {
    RECT r{};
    ASSERT_TRUE(SendMessageW(toolbar_, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    ui::test::Input::Click(Centre(r, toolbar_));
  }
  // A click on the File menu's title in the menu bar; the menu's choice is scripted.
  void ClickFileMenu() {
    const auto items = platform::winapi::MenuBarItemRects(window_.frame);
    ASSERT_FALSE(items.empty());
    RECT wr{};
    GetWindowRect(window_.frame, &wr);
    ui::test::Input::Click(POINT{wr.left + (items[0].left + items[0].right) / 2, wr.top + (items[0].top + items[0].bottom) / 2});
  }
  void ClickClose() {
    platform::winapi::CaptionParts cap;
    ASSERT_TRUE(platform::winapi::CaptionPartsOf(window_.frame, &cap));
    RECT wr{};
    GetWindowRect(window_.frame, &wr);
    ui::test::Input::Click(POINT{wr.left + (cap.close.left + cap.close.right) / 2, wr.top + (cap.close.top + cap.close.bottom) / 2});
  }
  void ClickCell(long r, long c) {
    const POINT p = CellCentre(r, c);
    ui::test::Input::Click(ui::test::Input::At(window_.grid_window, p.x, p.y));
  }
  std::wstring Title() const {
    wchar_t text[256] = {};
    GetWindowTextW(window_.frame, text, 256);
    return text;
  }
  void PutOnClipboard(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(window_.frame));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* p = static_cast<wchar_t*>(GlobalLock(mem));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
  }
  std::filesystem::path dir_;

  // Clicks the title cell of `row`, then takes the kind of `title` from the picker, as a person
  // does.
  void PickAtRow(long row, const std::string& title) {
    ClickCell(row, 1);
    ASSERT_EQ(window_.view->Row(), row);
    Command(32773);
    HWND picker = FindWindowW(L"NumaroFormulaPicker", nullptr);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(PickerSetChecked(picker, title, true)) << title;
    SendMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    platform::winapi::Pump();
    EXPECT_FALSE(IsWindow(picker));
  }
};

// The cursor the grid shows, through the mouse and keys of the input queue: the resource
// library's move, copy and no-drop cursors while a block or a parameter is dragged, its link
// cursor while a link waits for its source, the arrow after each release and after the link.
TEST_F(NumaroFrameInput, TheGridShowsTheDragAndLinkCursorsOfTheResourceLibrary) {
  using ui::test::Modal;
  FillSampleSheet(*window_.view);
  const CFormula* first = doc_.FindFormula(2);
  const GridCursors& cursors = window_.view->Cursors();
  HMODULE library = LoadLibraryExW(resource_library, nullptr, 0);
  ASSERT_NE(library, nullptr);
  const struct {
    HCURSOR shown;
    int id;
  } own[] = {{cursors.move, 135}, {cursors.copy, 134}, {cursors.no_drop, 106}, {cursors.link, 137}};
  for (const auto& o : own) {
    EXPECT_EQ(o.shown, LoadCursorW(library, MAKEINTRESOURCEW(o.id))) << o.id;
    EXPECT_NE(o.shown, nullptr) << o.id;
    // The picture the presenter shows for it.
    std::string png;
    ASSERT_TRUE(platform::winapi::CursorPicture(o.shown, &png)) << o.id;
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(picture.size(), QSize(32, 32)) << o.id;
  }
  std::string none;
  EXPECT_FALSE(platform::winapi::CursorPicture(LoadCursorW(nullptr, IDC_ARROW), &none));
  {
    // On the desktop the frame's window shows the cursor the grid set, as its picture.
    present::DesktopWindow shown(window_.frame);
    SetCursor(cursors.no_drop);
    shown.Sync();
    EXPECT_EQ(shown.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32).pixel(16, 3), qRgb(200, 20, 20));
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    shown.Sync();
    EXPECT_EQ(shown.cursor().shape(), Qt::ArrowCursor);
  }
  EXPECT_EQ(cursors.arrow, LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(cursors.wait, LoadCursorW(nullptr, IDC_WAIT));

  const HCURSOR arrow = cursors.arrow;
  Mouse(WM_MOUSEMOVE, GridPoint(3, 4));
  EXPECT_EQ(GetCursor(), arrow) << "no drag, no link";

  // A block's row header held (formula at row 2): the move cursor over the row headers, the
  // no-drop cursor over the parameters' cells; Ctrl makes it a copy while it is held.
  struct Step {
    const char* what;
    long row, col;
    HCURSOR want;
  };
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0));
  Mouse(WM_LBUTTONDOWN, GridPoint(2, 0));
  EXPECT_EQ(GetCursor(), cursors.move) << "the drag begins";
  const Step header_drag[] = {{"another row's number", 5, 0, cursors.move}, {"another row's title", 6, 1, cursors.move},
                              {"a value cell", 5, 3, cursors.no_drop},      {"the unknown's column", 7, 2, cursors.no_drop},
                              {"the block's own header cell", 2, 3, cursors.move}, {"back on the title column", 3, 1, cursors.move}};
  for (const Step& s : header_drag) {
    Mouse(WM_MOUSEMOVE, GridPoint(s.row, s.col));
    EXPECT_EQ(GetCursor(), s.want) << s.what;
  }
  Key(VK_CONTROL, true);
  EXPECT_EQ(GetCursor(), cursors.copy) << "Ctrl pressed during the drag";
  Key(VK_CONTROL, false);
  EXPECT_EQ(GetCursor(), cursors.move) << "Ctrl released";
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0));
  Mouse(WM_LBUTTONUP, GridPoint(2, 0));
  EXPECT_EQ(GetCursor(), arrow) << "the release";
  EXPECT_EQ(doc_.FindFormula(2), first) << "a release on the row it began moves nothing";
  Mouse(WM_MOUSEMOVE, GridPoint(5, 3));
  EXPECT_EQ(GetCursor(), arrow) << "no drag after the release";

  // A parameter's header cell held: along its own row the move cursor, anywhere else no-drop.
  Mouse(WM_MOUSEMOVE, GridPoint(2, 4));
  Mouse(WM_LBUTTONDOWN, GridPoint(2, 4));
  EXPECT_EQ(GetCursor(), cursors.move);
  const Step column_drag[] = {{"the unknown's header", 2, 2, cursors.move},  {"a cell further right", 2, 6, cursors.move},
                              {"the row below", 3, 4, cursors.no_drop},       {"a row header", 4, 0, cursors.no_drop},
                              {"its own row's title", 2, 1, cursors.no_drop}, {"back on itself", 2, 4, cursors.move}};
  for (const Step& s : column_drag) {
    Mouse(WM_MOUSEMOVE, GridPoint(s.row, s.col));
    EXPECT_EQ(GetCursor(), s.want) << s.what;
  }
  Mouse(WM_LBUTTONUP, GridPoint(2, 4));
  EXPECT_EQ(GetCursor(), arrow);

  // With Ctrl already held when the button goes down, the drag begins as a copy.
  Key(VK_CONTROL, true);
  Mouse(WM_MOUSEMOVE, GridPoint(6, 0));
  Mouse(WM_LBUTTONDOWN, GridPoint(6, 0));
  EXPECT_EQ(GetCursor(), cursors.copy);
  Mouse(WM_LBUTTONUP, GridPoint(6, 0));
  Key(VK_CONTROL, false);
  EXPECT_EQ(GetCursor(), arrow);

  // A value refused: until the next release the drag shows no cursor of its own.
  RefuseAValueAt(3, 4);
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0));
  Mouse(WM_LBUTTONDOWN, GridPoint(2, 0));
  Mouse(WM_MOUSEMOVE, GridPoint(5, 3));
  EXPECT_EQ(GetCursor(), arrow) << "no no-drop cursor after a refused value";
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0));
  Mouse(WM_LBUTTONUP, GridPoint(2, 0));
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0));
  Mouse(WM_LBUTTONDOWN, GridPoint(2, 0));
  Mouse(WM_MOUSEMOVE, GridPoint(5, 3));
  EXPECT_EQ(GetCursor(), cursors.no_drop) << "the release ended the refusal";
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0));
  Mouse(WM_LBUTTONUP, GridPoint(2, 0));

  // Add relation on the stagnation temperature's header cell: the link cursor wherever the mouse
  // goes, also after a click on the fixed rows, until the click that names the source.
  ui::test::Input::Click(GridPoint(6, 3));
  ASSERT_EQ(window_.view->Row(), 6);
  ASSERT_EQ(window_.view->Col(), 3);
  RECT button{};
  const auto index = SendMessageW(toolbar_, TB_COMMANDTOINDEX, command::start_link, 0);
  ASSERT_TRUE(SendMessageW(toolbar_, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)));
  ui::test::Input::Click(Centre(button, toolbar_));
  ASSERT_TRUE(window_.view->LinkMode());
  EXPECT_EQ(GetCursor(), cursors.link) << "link mode begins";
  for (const Step& s : {Step{"a value cell", 3, 5, nullptr}, Step{"a row header", 9, 0, nullptr}, Step{"a free cell", 10, 5, nullptr}}) {
    Mouse(WM_MOUSEMOVE, GridPoint(s.row, s.col));
    EXPECT_EQ(GetCursor(), cursors.link) << s.what;
  }
  ui::test::Input::Click(GridPoint(1, 4));  // a column letter: the link still waits
  EXPECT_TRUE(window_.view->LinkMode());
  Mouse(WM_MOUSEMOVE, GridPoint(3, 5));
  EXPECT_EQ(GetCursor(), cursors.link) << "after a click on the fixed rows";
  Mouse(WM_LBUTTONDOWN, GridPoint(3, 5));
  EXPECT_EQ(GetCursor(), arrow) << "the press asks the grid for its own cursor";
  EXPECT_EQ(window_.view->LinkMode(), true) << "a press alone names no source";
  Mouse(WM_LBUTTONUP, GridPoint(3, 5));
  EXPECT_FALSE(window_.view->LinkMode());
  EXPECT_EQ(GetCursor(), arrow) << "the link is made";
  const std::string label = doc_.FindFormula(6)->FindParameter(3)->m_strLabel;
  EXPECT_NE(label.find("=" + CellReference(5, 3)), std::string::npos) << label;
  Mouse(WM_MOUSEMOVE, GridPoint(4, 4));
  EXPECT_EQ(GetCursor(), arrow);
}

// The Delete key on the grid, through the input queue: a free cell goes from the sheet and its
// cell is emptied; on a formula's value cell the text goes but the value stays in the sheet.
TEST_F(NumaroFrameInput, DeleteKeyRemovesTheFreeCellAndEmptiesAValueCell) {
  using platform::winapi::InjectKey;
  using platform::winapi::InjectMouse;
  FillSampleSheet(*window_.view);
  auto press = [&](long r, long c) {
    const POINT p = CellCentre(r, c);
    const POINT at = ui::test::Input::At(window_.grid_window, p.x, p.y);
    InjectMouse(WM_MOUSEMOVE, at);
    InjectMouse(WM_LBUTTONDOWN, at);
    InjectMouse(WM_LBUTTONUP, at);
    ui::test::Pump();
  };
  auto del = [] {
    InjectKey(VK_DELETE, true);
    InjectKey(VK_DELETE, false);
    ui::test::Pump();
  };
  ASSERT_NE(doc_.FindCell(9, 1), nullptr);
  press(9, 1);
  ASSERT_EQ(window_.view->Row(), 9);
  ASSERT_EQ(window_.view->Col(), 1);
  del();
  EXPECT_EQ(doc_.FindCell(9, 1), nullptr);
  EXPECT_EQ(window_.view->CellText(9, 1), "");

  const CParameter* velocity = doc_.FindFormula(2)->FindParameter(4);
  ASSERT_NE(velocity, nullptr);
  const double value = velocity->m_dValue;
  ASSERT_FALSE(window_.view->CellText(3, 4).empty());
  press(3, 4);
  del();
  EXPECT_EQ(window_.view->CellText(3, 4), "");
  EXPECT_DOUBLE_EQ(velocity->m_dValue, value);
  EXPECT_TRUE(velocity->m_bDefined);
}

// Presses on the grid through the mouse and keys of the input queue: the Shift key lets a
// selection be spanned while it is held; a press with Shift over a sheet row spans the selection
// from the current cell to the mouse cell even when the key went down elsewhere, and begins no
// drag; the right button moves the current cell to the mouse cell, also onto the row numbers.
TEST_F(NumaroFrameInput, ShiftPressSpansTheSelectionAndTheRightButtonMovesTheCurrentCell) {
  FillSampleSheet(*window_.view);
  auto grid = [&](const wchar_t* name) {
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(platform::com::InvokeByName(window_.grid, name, DISPATCH_PROPERTYGET, nullptr, 0, &out), S_OK) << name;
    VARIANT l;
    VariantInit(&l);
    VariantChangeType(&l, &out, 0, VT_I4);
    VariantClear(&out);
    return l.lVal;
  };
  struct Range {
    long row, col, row_sel, col_sel;
    bool operator==(const Range&) const = default;
  };
  auto range = [&] { return Range{grid(L"Row"), grid(L"Col"), grid(L"RowSel"), grid(L"ColSel")}; };
  const HCURSOR arrow = window_.view->Cursors().arrow;
  const std::size_t formulas = doc_.formulas.size();
  const CFormula* first = doc_.FindFormula(2);

  Mouse(WM_MOUSEMOVE, GridPoint(3, 2));
  Mouse(WM_LBUTTONDOWN, GridPoint(3, 2));
  Mouse(WM_LBUTTONUP, GridPoint(3, 2));
  EXPECT_EQ(range(), (Range{3, 2, 3, 2}));
  EXPECT_NE(grid(L"AllowSelection"), 0) << "the layout allows a selection";
  // The key pressed and released on the grid: a selection while it is held, none after.
  Key(VK_SHIFT, true);
  EXPECT_NE(grid(L"AllowSelection"), 0);
  Key(VK_SHIFT, false);
  EXPECT_EQ(grid(L"AllowSelection"), 0);
  // Without the key, a plain press moves the current cell alone.
  Mouse(WM_MOUSEMOVE, GridPoint(5, 4));
  Mouse(WM_LBUTTONDOWN, GridPoint(5, 4));
  Mouse(WM_LBUTTONUP, GridPoint(5, 4));
  EXPECT_EQ(range(), (Range{5, 4, 5, 4}));
  // A press with Shift over a heading row leaves the selection off.
  Mouse(WM_MOUSEMOVE, GridPoint(1, 3));
  Mouse(WM_LBUTTONDOWN, GridPoint(1, 3), MK_SHIFT);
  Mouse(WM_LBUTTONUP, GridPoint(1, 3), MK_SHIFT);
  EXPECT_EQ(grid(L"AllowSelection"), 0);
  EXPECT_EQ(range(), (Range{5, 4, 5, 4}));
  // A press with Shift over a sheet row: the selection spans from the current cell to the mouse
  // cell, and no drag begins, so no drag cursor shows on the way.
  Mouse(WM_MOUSEMOVE, GridPoint(3, 2));
  Mouse(WM_LBUTTONDOWN, GridPoint(3, 2), MK_SHIFT);
  EXPECT_NE(grid(L"AllowSelection"), 0);
  EXPECT_EQ(range(), (Range{5, 4, 3, 2}));
  Mouse(WM_MOUSEMOVE, GridPoint(3, 0), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(GetCursor(), arrow);
  Mouse(WM_LBUTTONUP, GridPoint(3, 0), MK_SHIFT);
  EXPECT_EQ(doc_.formulas.size(), formulas) << "no block was copied or moved";
  EXPECT_EQ(doc_.FindFormula(2), first);

  // The right button: the current cell goes to the mouse cell, the row numbers' column included.
  // Over a sheet cell the context menu opens too (and is dismissed); over the row numbers not.
  struct Press {
    long r, c;
    bool menu;
  };
  for (const Press& p : {Press{4, 3, true}, Press{6, 0, false}}) {
    const long r = p.r, c = p.c;
    SCOPED_TRACE(testing::Message() << r << "," << c);
    if (p.menu) ui::test::Modal().ExpectMenu();
    Mouse(WM_MOUSEMOVE, GridPoint(r, c));
    Mouse(WM_RBUTTONDOWN, GridPoint(r, c));
    Mouse(WM_RBUTTONUP, GridPoint(r, c));
    EXPECT_EQ(range(), (Range{r, c, r, c}));
  }
}

// A click on the grid closes the formula picker unless "Keep open" is pressed in; the click
// goes on to its own work.
TEST_F(NumaroFrameInput, AClickOnTheGridClosesThePickerUnlessKeptOpen) {
  FillSampleSheet(*window_.view);
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    ClickCell(3, 4);
    Command(32773);
    HWND picker = FindWindowW(L"NumaroFormulaPicker", nullptr);
    ASSERT_NE(picker, nullptr);
    if (keep) {
      HWND button = GetDlgItem(picker, 1011);
      RECT r{};
      GetClientRect(button, &r);
      ui::test::Input::Click(Centre(r, button));
      ASSERT_TRUE(PickerKeepsOpen(picker));
    }
    // A cell of row 5 that the picker does not cover.
    RECT over{};
    GetWindowRect(picker, &over);
    long col = 1;
    for (; col < 12; ++col) {
      const POINT p = CellCentre(5, col);
      if (!PtInRect(&over, ui::test::Input::At(window_.grid_window, p.x, p.y))) break;
    }
    ASSERT_LT(col, 12);
    ClickCell(5, col);
    EXPECT_EQ(window_.view->Row(), 5);
    EXPECT_EQ(IsWindow(picker) != FALSE, keep);
    if (IsWindow(picker)) DestroyWindow(picker);
  }
}

// Through the input queue: a right-button release ends a refused value's hold on the drag
// cursors as a left one does; Ctrl is the key the grid saw go down, not a flag of the press; a
// block dragged by its row number onto another row marks the sheet modified even when no block
// moves or is copied.
TEST_F(NumaroFrameInput, ReleasesAndCtrlFollowTheGridsOwnEvents) {
  using platform::winapi::InjectKey;
  using ui::test::Modal;
  FillSampleSheet(*window_.view);
  const GridCursors& cursors = window_.view->Cursors();

  // A refused value, then a right-button press and release on a row number (no menu there).
  RefuseAValueAt(3, 4);
  Mouse(WM_MOUSEMOVE, GridPoint(6, 0));
  Mouse(WM_RBUTTONDOWN, GridPoint(6, 0));
  Mouse(WM_RBUTTONUP, GridPoint(6, 0));
  EXPECT_EQ(GetCursor(), cursors.arrow) << "the right release shows the arrow";
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0));
  Mouse(WM_LBUTTONDOWN, GridPoint(2, 0));
  Mouse(WM_MOUSEMOVE, GridPoint(5, 3), MK_LBUTTON);
  EXPECT_EQ(GetCursor(), cursors.no_drop) << "the right release ended the refusal";
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0), MK_LBUTTON);
  Mouse(WM_LBUTTONUP, GridPoint(2, 0));

  // The press carries Ctrl but the grid never saw the key: the drag is a move.
  const std::size_t formulas = doc_.formulas.size();
  const CFormula* second = doc_.FindFormula(4);
  ASSERT_NE(second, nullptr);
  Mouse(WM_MOUSEMOVE, GridPoint(4, 0), MK_CONTROL);
  Mouse(WM_LBUTTONDOWN, GridPoint(4, 0), MK_CONTROL);
  EXPECT_EQ(GetCursor(), cursors.move);
  Mouse(WM_MOUSEMOVE, GridPoint(2, 0), MK_LBUTTON | MK_CONTROL);
  Mouse(WM_LBUTTONUP, GridPoint(2, 0), MK_CONTROL);
  EXPECT_EQ(doc_.formulas.size(), formulas) << "moved, not copied";
  EXPECT_EQ(second->m_nRow, 2);

  // An empty row's number dragged with Ctrl onto another row: nothing to copy, yet modified.
  const long empty = 12;
  for (long c = 0; c < 8; ++c) ASSERT_TRUE(c == 0 || window_.view->CellText(empty, c).empty()) << c;
  window_.view->SetModifiedFlag(false);
  InjectKey(VK_CONTROL, true);
  ui::test::Pump();
  Mouse(WM_MOUSEMOVE, GridPoint(empty, 0), MK_CONTROL);
  Mouse(WM_LBUTTONDOWN, GridPoint(empty, 0), MK_CONTROL);
  EXPECT_EQ(GetCursor(), cursors.copy);
  Mouse(WM_MOUSEMOVE, GridPoint(empty - 1, 0), MK_LBUTTON | MK_CONTROL);
  Mouse(WM_LBUTTONUP, GridPoint(empty - 1, 0), MK_CONTROL);
  InjectKey(VK_CONTROL, false);
  ui::test::Pump();
  EXPECT_EQ(doc_.formulas.size(), formulas);
  EXPECT_TRUE(window_.view->IsModified());
}

// From a narrow calculator window too, the unit-systems dialog shows every unit of every system
// whole: no empty heading strip, each column as wide as its longest text, all three inside the
// list's client area.
TEST(NumaroUnitsDialog, EveryColumnShowsItsTextsWholeInANarrowWindow) {
  CNumaroDoc doc;
  CUnitMain units;
  units.LoadUnitSystems();
  CalculatorWindow window = CreateCalculatorWindow(doc, units, 360, 300);
  ASSERT_NE(window.frame, nullptr);
  int systems_seen = 0;
  ui::test::Modal().ExpectDialog(L"Unit systems").Do([&](ui::test::DialogDriver& d) {
    HWND rows = d.Item(1018), systems = d.Item(1017);
    EXPECT_TRUE(GetWindowLongPtrW(rows, GWL_STYLE) & LVS_NOCOLUMNHEADER) << "no empty heading strip";
    const int count = static_cast<int>(SendMessageW(systems, LB_GETCOUNT, 0, 0));
    for (int s = 0; s < count; ++s) {
      RECT line{};
      SendMessageW(systems, LB_GETITEMRECT, static_cast<WPARAM>(s), reinterpret_cast<LPARAM>(&line));
      ui::test::Input::Click(ui::test::Input::At(systems, (line.left + line.right) / 2, (line.top + line.bottom) / 2));
      ASSERT_EQ(SendMessageW(systems, LB_GETCURSEL, 0, 0), s);
      ++systems_seen;
      RECT client{};
      GetClientRect(rows, &client);
      int total = 0;
      for (int c = 0; c < 3; ++c) {
        const int width = static_cast<int>(SendMessageW(rows, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
        total += width;
        const int items = static_cast<int>(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < items; ++i) {
          wchar_t text[256] = {};
          LVITEMW item;
          item.iSubItem = c;
          item.pszText = text;
          item.cchTextMax = 256;
          SendMessageW(rows, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
          HDC dc = GetDC(rows);
          HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(rows, WM_GETFONT, 0, 0)));
          SIZE extent{};
          GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &extent);
          SelectObject(dc, old);
          ReleaseDC(rows, dc);
          const int needed = static_cast<int>(extent.cx);
          EXPECT_GE(width, needed) << "system " << s << ", column " << c << ": " << platform::ToUtf8(text);
        }
      }
      EXPECT_LE(total, client.right - client.left) << "system " << s << ": the third column is cut";
    }
    ui::test::Input::Click([&] {
      RECT r{};
      GetWindowRect(d.Item(IDCANCEL), &r);
      return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }());
  });
  SendMessageW(window.frame, WM_COMMAND, MAKEWPARAM(command::units_dialog, 0), 0);
  ui::test::Modal().VerifyAndReset();
  EXPECT_GE(systems_seen, 5);
  DestroyWindow(window.frame);
}

// New, Open and closing the window ask before an edited sheet is given up: Cancel keeps it,
// No gives it up, Yes saves it first; an unedited sheet is given up without a question.
TEST_F(NumaroFrameInput, AnEditedSheetIsGivenUpOnlyAfterTheSaveQuestion) {
  using ui::test::Modal;
  EXPECT_EQ(Title(), L"Untitled - Numaro");
  FillSampleSheet(*window_.view);
  ASSERT_TRUE(window_.view->IsModified());

  Modal().ExpectMessageBox(L"Save changes to Untitled?").Answer(IDCANCEL);
  ClickButton(0);  // New
  Modal().VerifyAndReset();
  EXPECT_NE(doc_.FindFormula(2), nullptr) << "Cancel keeps the sheet";

  Modal().ExpectMessageBox(L"Save changes to Untitled?").Answer(IDCANCEL);
  ClickButton(1);  // Open: no file chooser after Cancel
  Modal().VerifyAndReset();
  EXPECT_NE(doc_.FindFormula(2), nullptr);

  Modal().ExpectMessageBox(L"Save changes to Untitled?").Answer(IDCANCEL);
  ClickClose();
  Modal().VerifyAndReset();
  ASSERT_TRUE(IsWindow(window_.frame)) << "Cancel keeps the window";

  // Yes with the chooser cancelled keeps the sheet too.
  Modal().ExpectMessageBox(L"Save changes to Untitled?").Answer(IDYES);
  Modal().ExpectSaveFile().Cancel();
  ClickButton(0);
  Modal().VerifyAndReset();
  EXPECT_NE(doc_.FindFormula(2), nullptr);

  // Yes saves it under the name chosen, then the new sheet comes.
  const auto saved = dir_ / "sheet.qjc";
  Modal().ExpectMessageBox(L"Save changes to Untitled?").Answer(IDYES);
  Modal().ExpectSaveFile().Answer(platform::WidePath(saved));
  ClickButton(0);
  Modal().VerifyAndReset();
  EXPECT_EQ(doc_.FindFormula(2), nullptr);
  CNumaroDoc back;
  ASSERT_TRUE(back.OnOpenDocument(saved));
  EXPECT_NE(back.FindFormula(2), nullptr);
  EXPECT_EQ(Title(), L"Untitled - Numaro");

  // An unedited sheet: Open asks nothing; the opened sheet's name is in the title.
  Modal().ExpectOpenFile().Answer(platform::WidePath(saved));
  ClickButton(1);
  Modal().VerifyAndReset();
  EXPECT_NE(doc_.FindFormula(2), nullptr);
  EXPECT_EQ(Title(), L"sheet.qjc - Numaro");

  // No gives the edited sheet up; closing then ends the window.
  window_.view->Type(9, 3, "42");
  ASSERT_TRUE(window_.view->IsModified());
  Modal().ExpectMessageBox(L"Save changes to sheet.qjc?").Answer(IDNO);
  ClickClose();
  Modal().VerifyAndReset();
  EXPECT_FALSE(IsWindow(window_.frame));
  CNumaroDoc unchanged;
  ASSERT_TRUE(unchanged.OnOpenDocument(saved));
  EXPECT_EQ(unchanged.FindCell(9, 3), nullptr) << "No saves nothing";
}

// Save (57603) is greyed in the File menu and on the toolbar while the sheet holds no unsaved edit.
TEST_F(NumaroFrameInput, SaveGoesOnlyWhileTheSheetIsModified) {
  using ui::test::Modal;
  auto save_state = [&] {
    HMENU bar = GetMenu(window_.frame);
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      SendMessageW(window_.frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, i)), i);
    const bool menu = (GetMenuState(bar, command::save, MF_BYCOMMAND) & MF_GRAYED) == 0;
    const bool button = SendMessageW(toolbar_, TB_ISBUTTONENABLED, command::save, 0) != 0;
    EXPECT_EQ(menu, button) << "the menu and the toolbar agree";
    return button;
  };
  EXPECT_FALSE(save_state()) << "a new sheet";
  window_.view->Type(9, 3, "42");
  EXPECT_TRUE(save_state()) << "after an edit";
  Modal().ExpectMenu().ChooseText(L"Save as...");
  Modal().ExpectSaveFile().Answer(platform::WidePath(dir_ / "saved.qjc"));
  ClickFileMenu();
  Modal().VerifyAndReset();
  EXPECT_FALSE(save_state()) << "after the save";
  SendMessageW(window_.frame, WM_COMMAND, MAKEWPARAM(32800, 0), 0);  // large icons: the toolbar is rebuilt
  EXPECT_FALSE(save_state()) << "after the toolbar was rebuilt";
  window_.view->Type(9, 3, "43");
  EXPECT_TRUE(save_state());
}

// Open (the toolbar) and Save As (the File menu) both show the sheet's filter, hiding read-only
// files and asking before one is replaced (flags 6).
TEST_F(NumaroFrameInput, OpenAndSaveAsShowTheSheetFilter) {
  using ui::test::Modal;
  const wchar_t* filter = L"Doridozove Dovudurore Files (*.qjc)|*.qjc|";
  Modal().ExpectOpenFile().Cancel();
  ClickButton(1);
  ASSERT_EQ(Modal().Records().size(), 1u);
  EXPECT_EQ(Modal().Records()[0].caption, filter);
  EXPECT_EQ(Modal().Records()[0].flags & 0xFFu, 6u);
  Modal().VerifyAndReset();
  Modal().ExpectMenu().ChooseText(L"Save as...");
  Modal().ExpectSaveFile().Cancel();
  ClickFileMenu();
  ASSERT_EQ(Modal().Records().size(), 2u);
  EXPECT_EQ(Modal().Records()[1].kind, ui::test::ModalRecord::kFile);
  EXPECT_EQ(Modal().Records()[1].caption, filter);
  EXPECT_EQ(Modal().Records()[1].flags & 0xFFu, 6u);
  Modal().VerifyAndReset();
}

// Save As onto a file that exists asks first; No leaves the file as it was.
TEST_F(NumaroFrameInput, SaveAsAsksBeforeReplacingAFile) {
  using ui::test::Modal;
  FillSampleSheet(*window_.view);
  const auto target = dir_ / "kept.qjc";
  {
    std::ofstream out(target, std::ios::binary);
    out << "someone else's file";
  }
  Modal().ExpectMenu().ChooseText(L"Save as...");
  Modal().ExpectSaveFile().Answer(platform::WidePath(target));
  Modal().ExpectMessageBox(L"already exists").Answer(IDNO);
  ClickFileMenu();
  Modal().VerifyAndReset();
  {
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's file");
  }
  EXPECT_TRUE(window_.view->IsModified());
  EXPECT_EQ(Title(), L"Untitled - Numaro");

  Modal().ExpectMenu().ChooseText(L"Save as...");
  Modal().ExpectSaveFile().Answer(platform::WidePath(target));
  Modal().ExpectMessageBox(L"already exists").Answer(IDYES);
  ClickFileMenu();
  Modal().VerifyAndReset();
  CNumaroDoc back;
  ASSERT_TRUE(back.OnOpenDocument(target));
  EXPECT_NE(back.FindFormula(2), nullptr);
  EXPECT_FALSE(window_.view->IsModified());
  EXPECT_EQ(Title(), L"kept.qjc - Numaro");
}

// A table on the clipboard pastes row by row whatever ends its lines: line feeds alone,
// carriage returns and line feeds, carriage returns alone, and a last line without an end.
TEST_F(NumaroFrameInput, PastedRowsEndAtAnyLineEnd) {
  const wchar_t* texts[] = {L"a\tb\nc\td\ne\tf\n", L"a\tb\r\nc\td\r\ne\tf\r\n", L"a\tb\rc\td\re\tf", L"a\tb\nc\td\ne\tf"};
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(platform::ToUtf8(text));
    for (long r = 12; r <= 15; ++r)
      for (long c = 3; c <= 5; ++c) window_.view->Type(r, c, "");
    PutOnClipboard(text);
    ClickCell(12, 3);
    ClickButton(6);  // Paste
    const char* expected[3][2] = {{"a", "b"}, {"c", "d"}, {"e", "f"}};
    for (long r = 0; r < 3; ++r)
      for (long c = 0; c < 2; ++c) {
        EXPECT_EQ(window_.view->CellText(12 + r, 3 + c), expected[r][c]) << r << " " << c;
        const CCellText* cell = doc_.FindCell(static_cast<std::int32_t>(12 + r), static_cast<std::int32_t>(3 + c));
        ASSERT_NE(cell, nullptr) << r << " " << c;
      }
    EXPECT_EQ(window_.view->CellText(15, 3), "") << "no row beyond the table";
    EXPECT_EQ(window_.view->CellText(12, 5), "");
  }
}

// A folder whose name is not ASCII ("温度 Ü"): the chooser's answers become paths by their
// UTF-8 bytes whatever the process locale, so saving, opening and the report all work there.
TEST_F(NumaroFrameInput, SaveOpenAndReportUnderAFolderWithANonAsciiName) {
  using ui::test::Modal;
  // In the "C" locale, where the standard library's own wide conversions of paths throw.
  struct CLocale {
    std::string was = std::setlocale(LC_ALL, nullptr);
    CLocale() { std::setlocale(LC_ALL, "C"); }
    ~CLocale() { std::setlocale(LC_ALL, was.c_str()); }
  } c_locale;
  const auto folder = dir_ / platform::PathFromWide(L"\u6e29\u5ea6 \u00dc");
  std::filesystem::create_directories(folder);
  FillSampleSheet(*window_.view);
  const auto sheet = folder / "sheet.qjc";
  Modal().ExpectSaveFile().Answer(platform::WidePath(sheet));
  ClickButton(2);  // Save
  Modal().VerifyAndReset();
  CNumaroDoc back;
  ASSERT_TRUE(back.OnOpenDocument(sheet));
  EXPECT_NE(back.FindFormula(2), nullptr);
  EXPECT_EQ(Title(), L"sheet.qjc - Numaro");

  const auto report = folder / platform::PathFromWide(L"Bericht \u00fc.xlsx");
  Modal().ExpectMenu().ChooseText(L"Report to a workbook...");
  Modal().ExpectSaveFile().Answer(platform::WidePath(report));
  ClickFileMenu();
  Modal().VerifyAndReset();
  ASSERT_TRUE(std::filesystem::is_regular_file(report)) << "no report written";
  EXPECT_GT(std::filesystem::file_size(report), 0u);

  window_.view->Type(9, 3, "42");
  Modal().ExpectMessageBox(L"Save changes to sheet.qjc?").Answer(IDNO);
  Modal().ExpectOpenFile().Answer(platform::WidePath(sheet));
  ClickButton(1);  // Open
  Modal().VerifyAndReset();
  EXPECT_NE(doc_.FindFormula(2), nullptr);
  EXPECT_EQ(doc_.FindCell(9, 3), nullptr) << "the sheet as saved, without the unsaved edit";
  EXPECT_EQ(Title(), L"sheet.qjc - Numaro");
}

}  // namespace
}  // namespace numaro

namespace numaro {
namespace {

// The File menu's texts from the first recent entry on.
std::vector<std::wstring> RecentEntries(HWND frame) {
  std::vector<std::wstring> out;
  HMENU file = GetSubMenu(GetMenu(frame), 0);
  for (std::size_t i = 0; i < RecentFileList::kSize + 1; ++i) {
    wchar_t text[256] = {};
    if (GetMenuStringW(file, RecentFileList::kFirstCommand + static_cast<UINT>(i), text, 256, MF_BYCOMMAND) > 0)
      out.emplace_back(text);
  }
  return out;
}

TEST(NumaroRecentFiles, SavedAndOpenedSheetsComeFirstInTheFileMenuAndStayThere) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("numaro_recent_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A profile of this run alone: a repeated run must not find the list an earlier one left.
  static int run = 0;
  const std::wstring profile = L"NumaroRecentTest" + std::to_wstring(::getpid()) + L"_" + std::to_wstring(++run);
  ui::test::Modal().VerifyAndReset();
  CNumaroDoc doc;
  CUnitMain units;
  units.LoadUnitSystems();
  CalculatorWindow window = CreateCalculatorWindow(doc, units, 900, 420, {}, 0, profile);
  ASSERT_NE(window.frame, nullptr);
  EXPECT_TRUE(RecentEntries(window.frame).empty()) << "a new profile has no recent files";
  const auto command = [&](UINT id) { SendMessageW(window.frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); };

  // Five sheets saved: the last four, newest first.
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    ui::test::Modal().ExpectSaveFile().Answer(platform::WidePath(dir / (std::string(name) + ".num")));
    command(command::save_as);
  }
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(RecentEntries(window.frame),
            (std::vector<std::wstring>{L"&1 e.num", L"&2 d.num", L"&3 c.num", L"&4 b.num"}));

  // A recent entry opens its sheet and moves to the top.
  command(RecentFileList::kFirstCommand + 2);
  EXPECT_EQ(RecentEntries(window.frame),
            (std::vector<std::wstring>{L"&1 c.num", L"&2 e.num", L"&3 d.num", L"&4 b.num"}));
  DestroyWindow(window.frame);

  // The list outlives the window; a sheet that went away is dropped when chosen.
  window = CreateCalculatorWindow(doc, units, 900, 420, {}, 0, profile);
  ASSERT_NE(window.frame, nullptr);
  EXPECT_EQ(RecentEntries(window.frame).size(), 4u);
  fs::remove(dir / "d.num");
  ui::test::Modal().ExpectMessageBox(L"cannot be read").Answer(IDOK);
  command(RecentFileList::kFirstCommand + 2);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(RecentEntries(window.frame), (std::vector<std::wstring>{L"&1 c.num", L"&2 e.num", L"&3 b.num"}));
  DestroyWindow(window.frame);
  fs::remove_all(dir);
}

// Sets an environment variable for a scope, or takes it away, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = std::string(was);
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (was_) ::setenv(name_, was_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> was_;
};

// A module taken from the picker, as the grid window draws it: its block, from its title row
// over its rows and from column 1 to the last input's column, framed by a black line two pixels
// wide and none inside; its title column tinted and bold in every row; and the cell the picker
// left current is not lost to the block's selection.
TEST_F(NumaroFrameInput, AModuleFromThePickerIsFramedInBlackAndItsTitleColumnTinted) {
  const ScopedVariable plain("Numaro", nullptr);
  // Narrower input columns, as a person would drag them, so the whole block is in view.
  for (long c = 3; c <= 11; ++c) window_.grid->put_ColWidth(c, 750);
  PickAtRow(2, ModuleTitle());
  const CModule* m = doc_.FindModule(2);
  ASSERT_NE(m, nullptr);
  const long first = m->m_nRow, last = m->m_nRow + m->m_nRowCount - 1, last_col = m->m_nInputCount + 2;
  ASSERT_EQ(last_col, 11);
  for (long r = first; r <= last; ++r) {
    SCOPED_TRACE(r);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(window_.grid->get_Cell(gridkit::kCellBackColor, r, 1, -1, -1, &v), S_OK);
    EXPECT_EQ(static_cast<std::uint32_t>(v.lVal), 0xFFE6E6u);
    VariantClear(&v);
    ASSERT_EQ(window_.grid->get_Cell(gridkit::kCellFontBold, r, 1, -1, -1, &v), S_OK);
    EXPECT_TRUE(v.vt == VT_BOOL ? v.boolVal != VARIANT_FALSE : v.lVal != 0);
    VariantClear(&v);
  }
  // The cursor stands where inserting put it, on no spanned selection.
  EXPECT_EQ(window_.view->Row(), first + 1);
  EXPECT_EQ(window_.view->Col(), 1);
  long row_sel = 0, col_sel = 0;
  {
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(platform::com::InvokeByName(window_.grid, L"RowSel", DISPATCH_PROPERTYGET, nullptr, 0, &out), S_OK);
    row_sel = out.lVal;
    ASSERT_EQ(platform::com::InvokeByName(window_.grid, L"ColSel", DISPATCH_PROPERTYGET, nullptr, 0, &out), S_OK);
    col_sel = out.lVal;
  }
  EXPECT_EQ(row_sel, first + 1);
  EXPECT_EQ(col_sel, 1);

  auto px = [&](long setting, long r, long c) { return CellPixels(setting, r, c); };
  const int left = px(gridkit::kCellLeft, first, 1), top = px(gridkit::kCellTop, first, 1);
  const int right = px(gridkit::kCellLeft, first, last_col) + px(gridkit::kCellWidth, first, last_col);
  const int bottom = px(gridkit::kCellTop, last, 1) + px(gridkit::kCellHeight, last, 1);
  RECT client{};
  GetClientRect(window_.grid_window, &client);
  ASSERT_LT(right, client.right) << "the block is wider than the grid's window";
  ASSERT_LT(bottom, client.bottom);
  // Column 2 and the value row hold nothing of the module: no text meets the points there.
  const int mid_x = px(gridkit::kCellLeft, first, 2) + px(gridkit::kCellWidth, first, 2) / 2;
  const int value_row = first + 1;
  const int mid_y = px(gridkit::kCellTop, value_row, 1) + px(gridkit::kCellHeight, value_row, 1) / 2;
  const int col2 = px(gridkit::kCellLeft, first, 2), row2 = px(gridkit::kCellTop, value_row, 1);
  struct Point {
    const char* what;
    int x, y;
    bool black;
  };
  const Point points[] = {
      {"left line", left, mid_y, true},
      {"left line, inner pixel", left + 1, mid_y, true},
      {"inside the left line", left + 2, mid_y, false},
      {"top line", mid_x, top, true},
      {"top line, inner pixel", mid_x, top + 1, true},
      {"inside the top line", mid_x, top + 2, false},
      {"right line", right - 1, mid_y, true},
      {"right line, inner pixel", right - 2, mid_y, true},
      {"inside the right line", right - 3, mid_y, false},
      {"beyond the right line", right, mid_y, false},
      {"bottom line", mid_x, bottom - 1, true},
      {"bottom line, inner pixel", mid_x, bottom - 2, true},
      {"inside the bottom line", mid_x, bottom - 3, false},
      {"below the bottom line", mid_x, bottom, false},
      {"between columns 1 and 2", col2 - 1, mid_y, false},
      {"between columns 1 and 2, right", col2, mid_y, false},
      {"between the title and value rows", mid_x, row2 - 1, false},
      {"between the title and value rows, below", mid_x, row2, false},
  };
  const QImage image = gdi::RenderWindow(window_.grid_window);
  for (const Point& p : points) {
    const QColor c = image.pixelColor(p.x, p.y);
    EXPECT_EQ(c.red() == 0 && c.green() == 0 && c.blue() == 0, p.black)
        << p.what << " at " << p.x << "," << p.y << ": " << c.name().toStdString();
  }
  // The title column of the value row, away from any text, in 0xFFE6E6 (red and green 230,
  // blue 255), not in the selection's colour.
  EXPECT_EQ(image.pixelColor(left + 6, mid_y), QColor(230, 230, 255));

  // A formula below the module dragged by its row number to another row: the sheet is drawn
  // again, frame and all, and the cursor and selection stay the mouse's, not the module's block.
  PickAtRow(last + 1, "Mach number");
  ASSERT_NE(doc_.FindFormula(last + 1), nullptr);
  using platform::winapi::InjectMouse;
  InjectMouse(WM_MOUSEMOVE, GridPoint(last + 1, 0));
  InjectMouse(WM_LBUTTONDOWN, GridPoint(last + 1, 0));
  InjectMouse(WM_MOUSEMOVE, GridPoint(last + 5, 0));
  InjectMouse(WM_LBUTTONUP, GridPoint(last + 5, 0));
  ui::test::Pump();
  ASSERT_EQ(doc_.FindFormula(last + 1), nullptr) << "the formula did not move";
  EXPECT_NE(window_.view->Row(), first);
  {
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(platform::com::InvokeByName(window_.grid, L"RowSel", DISPATCH_PROPERTYGET, nullptr, 0, &out), S_OK);
    row_sel = out.lVal;
    ASSERT_EQ(platform::com::InvokeByName(window_.grid, L"ColSel", DISPATCH_PROPERTYGET, nullptr, 0, &out), S_OK);
    col_sel = out.lVal;
  }
  EXPECT_FALSE(row_sel == last && col_sel == last_col) << "the module's block stayed selected";
  const QImage moved = gdi::RenderWindow(window_.grid_window);
  EXPECT_EQ(moved.pixelColor(left, mid_y), QColor(0, 0, 0)) << "the frame is drawn again";
  EXPECT_NE(moved.pixelColor(mid_x, mid_y), QColor(10, 36, 106)) << "the block is drawn as selected";
}

// The environment variable "Numaro", set to anything, also shows a formula's display expression,
// in bold, in column 1 of its value row; without it that cell stays empty and plain.
TEST_F(NumaroFrameInput, TheNumaroVariableShowsAFormulasDisplayExpressionBelowItsTitle) {
  struct Case {
    const char* value;  // null: not set
    bool shown;
  } cases[] = {{nullptr, false}, {"1", true}, {"", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value ? std::string("set to \"") + k.value + "\"" : std::string("not set"));
    const ScopedVariable variable("Numaro", k.value);
    doc_.formulas.clear();
    window_.view->OnInitialUpdate();
    PickAtRow(2, "Mach number");
    const CFormula* f = doc_.FindFormula(2);
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->m_strDisplayExpression.empty());
    BSTR text = nullptr;
    ASSERT_EQ(window_.grid->get_TextMatrix(f->m_nRow + 1, 1, &text), S_OK);
    const std::wstring shown(text != nullptr ? text : L"", text != nullptr ? SysStringLen(text) : 0);
    SysFreeString(text);
    VARIANT bold;
    VariantInit(&bold);
    ASSERT_EQ(window_.grid->get_Cell(gridkit::kCellFontBold, f->m_nRow + 1, 1, -1, -1, &bold), S_OK);
    const bool is_bold = bold.vt == VT_BOOL ? bold.boolVal != VARIANT_FALSE : bold.lVal != 0;
    if (k.shown) {
      EXPECT_EQ(shown, platform::FromUtf8(f->m_strDisplayExpression));
      EXPECT_TRUE(is_bold);
    } else {
      EXPECT_EQ(shown, L"");
      EXPECT_FALSE(is_bold);
    }
  }
}

}  // namespace
}  // namespace numaro
