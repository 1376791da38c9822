// The dependency cells of the options dialog over the stand-in core's controls: the time step
// shows its constant, a press on the cell's button opens the product's dependency editor, the
// formula given there makes the cell show that the value follows an expression, and OK writes
// the dependency into the project's analysis and the options record.
#include <gtest/gtest.h>

#include "options/record/convergence_options.h"
#include "options/stabivo/core_data.h"
#include "options/stabivo/tests/fakes.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/entry.h"
#include "options/stabivo/ui/options_dlg.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/product_controls.h"
#include "platform/mfc/olectl.h"
#include "platform/uitest/uitest.h"
#include "standin/dependency_editor/dependency_editor.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace dependency_cells_test {

using ui::test::DialogDriver;
using ui::test::Input;
using ui::test::Modal;

// Runs the options dialog modally against a project held in memory, with the user's actions queued
// through Modal() before the call that opens the window. Analysis hands out this dependency under
// id 1077, the dialog's cell shows it and the editor changes it. On OK the dependency comes back
// through SetDependency, and the options record arrives in Store as bytes that the test loads
// again. The last test leaves the options dialog out and drives the custom table dialog directly.
// The grid class and the control container must be ready before the options dialog opens, which
// the fixture sees to.
struct Dependency : platform::core::IZNQDependency {
  double constant = 0.5;
  std::wstring expression;
  bool UsesDependency() override { return !expression.empty(); }
  double GetConstant() override { return constant; }
  void SetConstant(double v) override { constant = v; }
  std::wstring GetExpression() override { return expression; }
  void SetExpression(const std::wstring& t) override { expression = t; }
  int GetUnit() override { return 22; }
  // Sign -1 demands a value above zero, which the constant 0.5 meets.
  void GetSign(int& s) override { s = -1; }
};

struct Analysis : stabivo_test::FakeAnalysis {
  std::map<int, std::shared_ptr<platform::core::IZNQDependency>> dependencies{
      {1077, std::make_shared<Dependency>()}};
  // Kept apart from `dependencies`, so a test can tell what OK handed back from what was there at
  // the start. After Cancel it must still be empty.
  std::map<int, std::shared_ptr<platform::core::IZNQDependency>> written;
  std::shared_ptr<platform::core::IZNQDependency> GetDependency(int id) override {
    auto it = dependencies.find(id);
    // Only the ids put into the map have a dependency; another id yields null.
    return it == dependencies.end() ? nullptr : it->second;
  }
  void SetDependency(int id, const std::shared_ptr<platform::core::IZNQDependency>& d) override { written[id] = d; }
  unsigned char GetByteValue(int) override { return 1; }  // no note on OK: the check alone decides
};

struct Store : platform::core::IZNQCalculationControlStore {
  struct Mail : platform::core::IZNQNotificationSettings {
    void SetMailAddress(const wchar_t*) override {}
    void GetMailAddress(std::wstring& a) override { a = L"a@b.c"; }
  };
  std::vector<char> bytes;
  // The comma expression copies the bytes and then yields true. While nothing has been saved the
  // copy is skipped, `out` stays untouched and the answer is false, so the dialog starts without a
  // stored record.
  bool LoadOptions(std::vector<char>& out) override { return !bytes.empty() && (out = bytes, true); }
  bool SaveOptions(const std::vector<char>& in) override { return bytes = in, true; }
  std::shared_ptr<platform::core::IZNQNotificationSettings> GetNotification() override {
    return std::make_shared<Mail>();
  }
};

struct Project : stabivo_test::FakeProject {
  std::shared_ptr<Store> store = std::make_shared<Store>();
  std::shared_ptr<platform::core::IZNQCalculationControlStore> GetCalculationControl() override { return store; }
};

class DependencyCells : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    ASSERT_EQ(gridkit::RegisterGridClass(&cookie_), S_OK);
    mfc::AfxEnableControlContainer();
    // Drops the shared object an earlier test may have left, along with the project it could still
    // hold.
    SCoreData::Destroy();
    analysis_->td = true;
    project_->analysis = analysis_;
    // The returned handle is kept for the length of the test; TearDown resets it before the
    // container is disabled.
    controls_ = standin::InstallStandinControls();
  }
  void TearDown() override {
    controls_.reset();
    mfc::AfxDisableControlContainer();
    CoRevokeClassObject(cookie_);
    SCoreData::Destroy();
    Desktop::TearDown();
  }
  // The solving page's grid, shown with a click on its tab.
  static IVSFlexGrid SolvingGrid(const DialogDriver& d) {
    RECT tab{};
    // Tab indexes start at 0, so 2 is the third tab. The rectangle is in the tab control's own
    // client coordinates, which is why the click point is built from the same window: a tab from
    // 100 to 160 is clicked at 130.
    SendMessageW(d.Item(1000), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&tab));
    Input::Click(Input::At(d.Item(1000), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    return IVSFlexGrid(mfc::AfxEnableControlContainer()->ControlOf(d.Item(1007)));
  }
  // The row whose label is exactly `label` (captions of options are indented).
  static long FindRow(const IVSFlexGrid& g, const std::wstring& label) {
    // The search starts at row 0 and gives -1 on a miss. Callers assert a row above 0, which rules
    // out both the miss and the top row.
    for (long r = 0; r < g.Rows(); ++r) {
      std::wstring text = g.TextMatrix(r, 0);
      // A text of blanks alone gives npos here, so all of it is erased and the row can match only
      // an empty label.
      text.erase(0, text.find_first_not_of(L' '));
      if (text == label) return r;
    }
    return -1;
  }
  // Clicks three pixels inside the grid's right edge, halfway down the row. The grid reports cell
  // positions in twips, 1440 to the inch, so they are scaled by the screen's resolution: at 96
  // dpi, a row at 600 twips that is 300 high has its middle at 750 twips, or pixel 50.
  static void PressButtonOf(const IVSFlexGrid& g, long row) {
    const int dpi = platform::winapi::LogPixels();
    const long y = g.CellLong(gridkit::kCellTop, row, 1), h = g.CellLong(gridkit::kCellHeight, row, 1);
    RECT client{};
    GetClientRect(g.hWnd(), &client);
    // Moves the test clock on, so that this press and the earlier click on the tab do not count as
    // a double click.
    ui::test::Advance(1000);
    Input::Click(Input::At(g.hWnd(), client.right - 3, gridkit::TwipsToPixels(y + h / 2, dpi)));
  }
  DWORD cookie_ = 0;
  std::shared_ptr<Analysis> analysis_ = std::make_shared<Analysis>();
  std::shared_ptr<Project> project_ = std::make_shared<Project>();
  std::shared_ptr<void> controls_;
};

TEST_F(DependencyCells, AFormulaGivenInTheEditorReachesTheAnalysisAndTheRecord) {
  // This only queues the script; it runs inside RunConvOptionsDlgModal below, while the dialog is
  // open. Capturing by reference is fine because that call returns before the test's locals go.
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = SolvingGrid(d);
    const long row = FindRow(g, L"Time step");
    ASSERT_GT(row, 0);
    EXPECT_NE(g.TextMatrix(row, 1), L"");
    EXPECT_NE(g.TextMatrix(row, 1), ModuleString(82)) << "a constant shows its value";
    // The editor's script must be waiting before the button is pressed, since the press is what
    // opens the editor. The check straight after the press relies on the editor having closed by
    // then.
    Modal().ExpectDialog(std::wstring(L"Dependency")).Do([](DialogDriver& e) {
      SetDlgItemTextW(e.hwnd(), 1001, L"0.1 * 3");
      e.Click(IDOK);
    });
    PressButtonOf(g, row);
    EXPECT_EQ(g.TextMatrix(row, 1), ModuleString(82));
    d.Click(IDOK);
  });
  EXPECT_TRUE(RunConvOptionsDlgModal(project_, false, {}));
  // Asserted before the lookup below, because operator[] on a map would add a null entry for a
  // missing id and the call through it would crash.
  ASSERT_EQ(analysis_->written.count(1077), 1u);
  EXPECT_EQ(analysis_->written[1077]->GetExpression(), L"0.1 * 3");
  SConvergenceOptions saved;
  // The record is decoded from the saved bytes, so this covers the whole way through the store and
  // not just the dialog's memory.
  ASSERT_TRUE(LoadConvergenceOptions(project_->store->bytes.data(), project_->store->bytes.size(), saved));
  ASSERT_EQ(saved.excelParams.size(), 1u);
  EXPECT_EQ(saved.excelParams[0].textA.str(), L"0.1 * 3");
  EXPECT_EQ(saved.excelParams[0].indexA, 1);
  // indexC carries the 22 that GetUnit() answers.
  EXPECT_EQ(saved.excelParams[0].indexC, 22);
  Modal().VerifyAndReset();
}

TEST_F(DependencyCells, AFormulaThatDoesNotReadIsToldAndTheValueStaysAConstant) {
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = SolvingGrid(d);
    const long row = FindRow(g, L"Time step");
    ASSERT_GT(row, 0);
    Modal().ExpectDialog(std::wstring(L"Dependency")).Do([](DialogDriver& e) {
      SetDlgItemTextW(e.hwnd(), 1001, L"0.1 *");
      // Queued inside the editor's script because the click on OK in the next line raises the
      // message box.
      Modal().ExpectMessageBox(L"cannot be read").Answer(IDOK);
      e.Click(IDOK);
      EXPECT_FALSE(e.Ended());
      // The refused formula leaves the editor open, so the script has to close it with Cancel
      // before the options dialog can go on.
      e.Click(IDCANCEL);
    });
    PressButtonOf(g, row);
    EXPECT_NE(g.TextMatrix(row, 1), ModuleString(82));
    d.Click(IDCANCEL);
  });
  EXPECT_FALSE(RunConvOptionsDlgModal(project_, false, {}));
  EXPECT_TRUE(analysis_->written.empty());
  EXPECT_EQ(analysis_->dependencies[1077]->GetExpression(), L"");
  Modal().VerifyAndReset();
}

// The stand-in core's custom table dialog: name=value lines, each text held to the caller's
// check; a refused line is told and the dialog stays; help goes to the caller's topic.
TEST_F(DependencyCells, TheSolverOptionsTableTakesCheckedNameValueLines) {
  int helps = 0;
  znq_controls::CustomTableRequest request;
  request.title = L"Additional solver options";
  request.columnTitles = {L"Option", L"Value"};
  request.help = [&] { ++helps; };
  // Names and values both pass through this check. "b c" fails it because of its blank, while
  // "x_[2]" passes.
  request.check = [](const std::wstring& t) { return COptionCellEditor::IsPlainText(t); };
  // Entries lie flat, name and value in turn, so {"old", "1"} is shown as the line "old=1".
  std::vector<std::wstring> values{L"old", L"1"};
  Modal().ExpectDialog(std::wstring(L"Additional solver options")).Do([&](DialogDriver& e) {
    wchar_t shown[256] = {};
    GetDlgItemTextW(e.hwnd(), 1001, shown, 256);
    EXPECT_EQ(std::wstring(shown), L"old=1\r\n");
    // Control 9 is IDHELP; the click must reach the caller's help function, which raises `helps`
    // to 1, and must leave the dialog open.
    e.Click(9);
    SetDlgItemTextW(e.hwnd(), 1001, L"a=1\r\nb c=2");
    Modal().ExpectMessageBox(L"b c=2").Answer(IDOK);
    e.Click(IDOK);
    EXPECT_FALSE(e.Ended());
    // The empty middle line is skipped, and the last line counts although no line break follows
    // it. Two lines thus give four entries.
    SetDlgItemTextW(e.hwnd(), 1001, L"a=1\r\n\r\nx_[2]=y");
    e.Click(IDOK);
  });
  EXPECT_TRUE(znq_controls::ShowCustomTableDlg(request, values));
  EXPECT_EQ(values, (std::vector<std::wstring>{L"a", L"1", L"x_[2]", L"y"}));
  EXPECT_EQ(helps, 1);
  // Cancel leaves the entries as they were.
  Modal().ExpectDialog(std::wstring(L"Additional solver options")).Do([](DialogDriver& e) { e.Click(IDCANCEL); });
  EXPECT_FALSE(znq_controls::ShowCustomTableDlg(request, values));
  EXPECT_EQ(values.size(), 4u);
  Modal().VerifyAndReset();
}

}  // namespace dependency_cells_test
}  // namespace stabivo
