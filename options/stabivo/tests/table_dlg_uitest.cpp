// The table editor driven by synthesised keys, clicks, pastes and border drags.
#include <gtest/gtest.h>

#include <cstring>

#include "options/stabivo/core_data.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/table_dlg.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/mfc/olectl.h"
#include "platform/uitest/uitest.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace {

using ui::test::DialogDriver;
using ui::test::Input;
using ui::test::Modal;

class TableEditor : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    ASSERT_EQ(gridkit::RegisterGridClass(&cookie_), S_OK);
    mfc::AfxEnableControlContainer();
    SCoreData::Destroy();
  }
  void TearDown() override {
    mfc::AfxDisableControlContainer();
    CoRevokeClassObject(cookie_);
    SCoreData::Destroy();
    Desktop::TearDown();
  }
  DWORD cookie_ = 0;
};

IVSFlexGrid GridOf(const DialogDriver& d) {
  return IVSFlexGrid(mfc::AfxEnableControlContainer()->ControlOf(d.Item(1007)));
}

std::vector<std::wstring> Column(const IVSFlexGrid& g, long col, long from = 0) {
  std::vector<std::wstring> out;
  for (long r = from; r < g.Rows(); ++r) out.push_back(g.TextMatrix(r, col));
  return out;
}

// Types into the cell editor that is open and commits with Enter.
void TypeAndCommit(const std::wstring& text) {
  Input::Type(text);
  Input::Key(VK_RETURN);
}

void SetClipboard(HWND owner, const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(h), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(h);
  SetClipboardData(CF_UNICODETEXT, h);
  CloseClipboard();
}

TEST_F(TableEditor, OpensSortedThenOffersAnEmptyRowAndRefusesZeroAndDuplicates) {
  CDitTableDlg dlg(CADWindowIntegrationSpecifics{}, nullptr);
  dlg.m_values = {30, 10, 20};
  dlg.m_tableMode = 0;
  dlg.m_title = L"Refinement table";
  Modal().ExpectDialog(IDD_CCO_TABLE).Do([](DialogDriver& d) {
    auto g = GridOf(d);
    EXPECT_EQ(Column(g, 0), (std::vector<std::wstring>{L"10", L"20", L"30"}));
    ui::test::Advance(100);
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_TRUE(g.EditWindow()) << "the new last row's editor is open";
    Modal().ExpectMessageBox(UiString(11008)).Answer(IDOK);
    TypeAndCommit(L"0");
    EXPECT_TRUE(g.EditWindow()) << "a refused value keeps the editor open";
    Input::Key('A', Input::kCtrl);  // select the editor's text
    Modal().ExpectMessageBox(UiString(44006)).Answer(IDOK);
    Input::Key(VK_BACK);
    TypeAndCommit(L"20");
    Input::Key('A', Input::kCtrl);
    Input::Key(VK_BACK);
    TypeAndCommit(L"15");
    EXPECT_EQ(Column(g, 0), (std::vector<std::wstring>{L"10", L"15", L"20", L"30", L""}));
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_values, (std::vector<double>{10, 15, 20, 30}));
  Modal().VerifyAndReset();
}

TEST_F(TableEditor, OkKeepsUntouchedValuesAsStoredAndRefusesRowsThatAreNoValues) {
  CDitTableDlg dlg(CADWindowIntegrationSpecifics{}, nullptr);
  dlg.m_values = {1.0 / 3.0, 2.0};
  Modal().ExpectDialog(IDD_CCO_TABLE).Do([](DialogDriver& d) {
    auto g = GridOf(d);
    EXPECT_EQ(g.TextMatrix(0, 0), L"0.333333");
    g.AddItem(L"abc");
    Modal().ExpectMessageBox(UiString(11008)).Answer(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended()) << "an invalid row is refused with a message";
    g.RemoveItem(g.Rows() - 1);
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(dlg.m_values.size(), 2u);
  EXPECT_EQ(dlg.m_values[0], 1.0 / 3.0) << "not the rounded text";
  Modal().VerifyAndReset();
}

TEST_F(TableEditor, PasteAppendsValuesAndStopsAtTheFirstThatIsNone) {
  CDitTableDlg dlg(CADWindowIntegrationSpecifics{}, nullptr);
  Modal().ExpectDialog(IDD_CCO_TABLE).Do([](DialogDriver& d) {
    auto g = GridOf(d);
    ::SetFocus(g.hWnd());
    SetClipboard(d.hwnd(), L"1;2\n\n3 ");
    Input::Key('V', Input::kCtrl);
    EXPECT_EQ(Column(g, 0), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    SetClipboard(d.hwnd(), L"5 x 4");
    Modal().ExpectMessageBox(UiString(11008)).Answer(IDOK);
    Input::Key(VK_INSERT, Input::kCtrl);
    EXPECT_EQ(Column(g, 0), (std::vector<std::wstring>{L"1", L"2", L"3", L"5"}));
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  Modal().VerifyAndReset();
}

TEST_F(TableEditor, IntervalsThatOverlapOrEndBeforeTheyStartAreRefused) {
  struct Case {
    std::vector<double> starts, ends;
    int message;        // 0: accepted
    long selected = -1;  // the interval (below the heading row) selected with the message
  } cases[] = {{{0, 10}, {10, 20}, 0},
               {{0, 5}, {10, 20}, 45130, 1},
               {{5}, {5}, 45129, 0},
               // Barely overlapping: (0, 10) and (9.5, 20); the second row is the one shown.
               {{0, 9.5}, {10, 20}, 45130, 1},
               {{9.5, 0}, {20, 10}, 45130, 1},
               {{0, 10, 30}, {10, 20, 40}, 0},
               {{0, 10, 19.75}, {10, 20, 40}, 45130, 2}};
  for (const auto& c : cases) {
    CDitTableDlg dlg(CADWindowIntegrationSpecifics{}, nullptr);
    dlg.m_tableMode = 2;
    dlg.m_values = c.starts;
    dlg.m_endValues = c.ends;
    Modal().ExpectDialog(IDD_CCO_TABLE).Do([&](DialogDriver& d) {
      auto g = GridOf(d);
      EXPECT_EQ(g.TextMatrix(0, 0), UiString(16147));
      EXPECT_EQ(g.TextMatrix(0, 1), UiString(45128));
      if (c.message) {
        Modal().ExpectMessageBox(UiString(c.message)).Answer(IDOK);
        d.Click(IDOK);
        EXPECT_FALSE(d.Ended());
        const long fixed = g.GetLong(L"FixedRows");
        EXPECT_EQ(g.GetLong(L"Row"), c.selected + fixed);
        EXPECT_EQ(g.GetLong(L"RowSel"), c.selected + fixed);
        EXPECT_EQ(g.GetLong(L"Col"), 0);
        EXPECT_EQ(g.GetLong(L"ColSel"), g.Cols() - 1);
        d.Click(IDCANCEL);
      } else {
        d.Click(IDOK);
      }
    });
    EXPECT_EQ(dlg.DoModal(), c.message ? IDCANCEL : IDOK);
    if (!c.message) {
      EXPECT_EQ(dlg.m_values, c.starts);
      EXPECT_EQ(dlg.m_endValues, c.ends);
    }
    Modal().VerifyAndReset();
  }
}

TEST_F(TableEditor, DraggingTheCornerMovesTheButtonsAndGrowsTheGrid) {
  CDitTableDlg dlg(CADWindowIntegrationSpecifics{}, nullptr);
  dlg.m_values = {1};
  Modal().ExpectDialog(IDD_CCO_TABLE).Do([](DialogDriver& d) {
    auto rect = [&](int id) {
      RECT r{};
      GetWindowRect(d.Item(id), &r);
      return r;
    };
    const RECT ok = rect(IDOK), add = rect(1008), grid = rect(1007);
    RECT w{};
    GetWindowRect(d.hwnd(), &w);
    const POINT corner{w.right - 2, w.bottom - 2};
    Input::Drag({corner, POINT{corner.x + 20, corner.y + 15}, POINT{corner.x + 40, corner.y + 30}});
    EXPECT_EQ(rect(IDOK).left, ok.left + 40);
    EXPECT_EQ(rect(IDOK).top, ok.top);
    EXPECT_EQ(rect(1008).left, add.left + 40);
    EXPECT_EQ(rect(1007).right - rect(1007).left, grid.right - grid.left + 40);
    EXPECT_EQ(rect(1007).bottom - rect(1007).top, grid.bottom - grid.top + 30);
    EXPECT_EQ(rect(1007).left, grid.left);
    // Not smaller than it opened.
    GetWindowRect(d.hwnd(), &w);
    const POINT now{w.right - 2, w.bottom - 2};
    Input::Drag({now, POINT{now.x - 200, now.y - 200}});
    RECT after{};
    GetWindowRect(d.hwnd(), &after);
    EXPECT_GE(after.right - after.left, w.right - w.left - 40);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The first entry is offered through a delayed call; a dialog closed before it runs leaves
// nothing that runs later, and the values stay as they were.
TEST_F(TableEditor, ADialogClosedBeforeTheFirstEntryIsOfferedLeavesNoCallBehind) {
  CDitTableDlg dlg(CADWindowIntegrationSpecifics{}, nullptr);
  dlg.m_values = {10, 20};
  dlg.m_tableMode = 0;
  Modal().ExpectDialog(IDD_CCO_TABLE).Do([](DialogDriver& d) {
    auto g = GridOf(d);
    EXPECT_EQ(g.Rows(), 2) << "no empty row before the delay";
    EXPECT_FALSE(g.EditWindow());
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ui::test::Advance(500);
  EXPECT_EQ(dlg.m_values, (std::vector<double>{10, 20}));
}

}  // namespace
}  // namespace stabivo
