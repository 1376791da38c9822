// The options dialog road headless: the entry over a project, the grids, an edit, help, reset,
// and what OK and Cancel write into the project.
#include "platform/testgroup/product_functions_stub.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "options/record/convergence_options.h"
#include "options/stabivo/core_data.h"
#include "options/stabivo/tests/fakes.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/entry.h"
#include "options/stabivo/ui/options_dlg.h"
#include "platform/comctl/comctl.h"
#include "platform/core/product_functions.h"
#include "platform/flexgrid/grid.h"
#include "platform/mfc/olectl.h"
#include "platform/uitest/uitest.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace {

using ui::test::DialogDriver;
using ui::test::Input;
using ui::test::Modal;

struct MemoryNotification : platform::core::IZNQNotificationSettings {
  std::wstring address;
  int writes = 0;
  void SetMailAddress(const wchar_t* a) override { address = a ? a : L"", ++writes; }
  void GetMailAddress(std::wstring& a) override { a = address; }
};

struct MemoryStore : platform::core::IZNQCalculationControlStore {
  std::vector<char> bytes;
  int saves = 0;
  std::shared_ptr<MemoryNotification> mail = std::make_shared<MemoryNotification>();
  bool LoadOptions(std::vector<char>& out) override {
    if (bytes.empty()) return false;
    out = bytes;
    return true;
  }
  bool SaveOptions(const std::vector<char>& in) override {
    bytes = in, ++saves;
    return true;
  }
  std::shared_ptr<platform::core::IZNQNotificationSettings> GetNotification() override { return mail; }
};

struct CountingCalculation : platform::core::IZNQCalculationObject {
  int updates = 0;
  bool IsNewCalculation() override { return true; }
  void Update(bool, int) override { ++updates; }
};

struct Project : stabivo_test::FakeProject {
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<CountingCalculation> calc = std::make_shared<CountingCalculation>();
  int store_returns = 0;
  std::shared_ptr<platform::core::IZNQCalculationControlStore> GetCalculationControl() override { return store; }
  void SetCalculationControl(const std::shared_ptr<platform::core::IZNQCalculationControlStore>&, bool) override {
    ++store_returns;
  }
  std::shared_ptr<platform::core::IZNQCalculationObject> GetCalculation() override { return calc; }
};

struct HelpRecorder : public tarnwell_test::ProductFunctionsStub {
  std::vector<std::wstring> topics;
  std::wstring VersionText() override { return L"2026"; }
  std::wstring ProductName() override { return L"Flow Studio 1"; }
  std::wstring ProductNameBranded() override { return L"Flow Studio 1 Pro"; }
  void ShowHelp(std::uint64_t topic, const std::wstring& name) override {
    topics.push_back(std::to_wstring(topic) + L" " + name);
  }
};

// A click in the middle of a grid cell (the grid's cell rectangle is in twips).
void ClickCell(const IVSFlexGrid& g, long row, long col) {
  const int dpi = platform::winapi::LogPixels();
  const long x = g.CellLong(gridkit::kCellLeft, row, col), y = g.CellLong(gridkit::kCellTop, row, col);
  const long h = g.CellLong(gridkit::kCellHeight, row, col);
  ui::test::Advance(1000);
  Input::Click(Input::At(g.hWnd(), gridkit::TwipsToPixels(x, dpi) + 8, gridkit::TwipsToPixels(y + h / 2, dpi)));
}

class OptionsDialog : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    ASSERT_EQ(gridkit::RegisterGridClass(&cookie_), S_OK);
    mfc::AfxEnableControlContainer();
    SCoreData::Destroy();
    previous_ = platform::core::SetProductDependentFunctionsInterface(&help_);
    stabivo::SConvergenceOptions o;
    o.ResetNumerics(false, 3, false, false);
    o.numerics.p008 = 250;
    stabivo::SGoalNamesInfo row;
    row.checked = true;
    row.valueA = 0.5;
    row.extra = 9;
    o.goals.rows.push_back(row);
    o.goals.names.push_back(CZNQString(L"Max Temperature"));
    o.goals.ids.push_back(CZNQString(L"{G1}"));
    project_->store->bytes = OptionsToBytes(o);
    project_->analysis->comp = false;
    project_->settings->strings[L"\\Results\\Mail|ToDefault"] = L"ops@example.org";
  }
  void TearDown() override {
    platform::core::SetProductDependentFunctionsInterface(previous_);
    mfc::AfxDisableControlContainer();
    CoRevokeClassObject(cookie_);
    SCoreData::Destroy();
    Desktop::TearDown();
  }
  IVSFlexGrid Grid(const DialogDriver& d, int id) {
    return IVSFlexGrid(mfc::AfxEnableControlContainer()->ControlOf(d.Item(id)));
  }
  long FindRow(const IVSFlexGrid& g, const std::wstring& label) {
    for (long r = 0; r < g.Rows(); ++r)
      if (g.TextMatrix(r, 0).find(label) != std::wstring::npos) return r;
    return -1;
  }
  DWORD cookie_ = 0;
  HelpRecorder help_;
  platform::core::IZNQProductDependentFunctions* previous_ = nullptr;
  std::shared_ptr<Project> project_ = std::make_shared<Project>();
};

TEST_F(OptionsDialog, CancelWritesNothingButTheDefaultMailAddress) {
  Modal().ExpectDialog(Dlg::kTemplate).Do([](DialogDriver& d) { d.Click(IDCANCEL); });
  const auto before = project_->store->bytes;
  EXPECT_FALSE(RunConvOptionsDlgModal(project_, false, {}));
  EXPECT_EQ(project_->store->saves, 0);
  EXPECT_EQ(project_->store->bytes, before);
  // The default address was written before the dialog opened.
  EXPECT_EQ(project_->store->mail->writes, 1);
  EXPECT_EQ(project_->store->mail->address, L"ops@example.org");
  EXPECT_TRUE(project_->settings->bools.empty()) << "collapse states are saved on OK only";
  EXPECT_EQ(SCoreData::Instance()->project, nullptr);
  EXPECT_FALSE(RunConvOptionsDlgModal(nullptr, false, {}));
}

TEST_F(OptionsDialog, GridsShowThePagesAndOkWritesTheEditedRecordOnce) {
  project_->analysis = std::make_shared<stabivo_test::FakeAnalysis>();
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = Grid(d, 1004);
    EXPECT_EQ(g.GetLong(L"FixedRows"), 1);
    EXPECT_EQ(g.TextMatrix(0, 0), L"Option");
    // The columns share the width the grid had when it was filled: 0.6 and the rest.
    const long w = g.ColWidth(0) + g.ColWidth(1);
    EXPECT_EQ(g.ColWidth(0), static_cast<long>(w * 0.6));
    const long goal = FindRow(g, L"Max Temperature");
    ASSERT_GT(goal, 0);
    // Steady analysis: the physical-time limit's row (hidden, so never drawn) is the one
    // between the iteration limit and the next shown row.
    const long limit = FindRow(g, L"Maximum iterations");
    ASSERT_GT(limit, 0);
    EXPECT_TRUE(g.GetIndexedBool(L"RowHidden", limit + 1));
    EXPECT_FALSE(g.GetIndexedBool(L"RowHidden", limit));
    const long iterations = FindRow(g, L"Maximum iterations");
    ASSERT_GT(iterations, 0);
    EXPECT_EQ(g.TextMatrix(iterations, 1), L"250");
    // Uncheck "finish when the goals converge" with a click on its check box.
    const long goals = FindRow(g, L"Finish when the goals converge");
    ASSERT_GT(goals, 0);
    EXPECT_EQ(g.CellLong(gridkit::kCellChecked, goals, 1), 1);
    ClickCell(g, goals, 1);
    EXPECT_EQ(g.CellLong(gridkit::kCellChecked, goals, 1), 2);
    // Help of the page shown.
    d.Click(9);
    // The analysis byte is 0 here: the note comes, each placeholder replaced by its own name,
    // and the check still runs.
    Modal().ExpectMessageBox(L"Flow Studio 1 keeps these options for the next calculation of this project (Flow Studio 1 Pro).")
        .Answer(IDOK);
    d.Click(IDOK);
  });
  EXPECT_TRUE(RunConvOptionsDlgModal(project_, true, {}));
  EXPECT_EQ(help_.topics, std::vector<std::wstring>{L"8014 hlp_cco_finishing"});
  EXPECT_EQ(project_->store->saves, 1);
  EXPECT_EQ(project_->store_returns, 1);
  EXPECT_EQ(project_->calc->updates, 1) << "restricted mode updates the calculation once";
  EXPECT_EQ(project_->store->mail->address, L"ops@example.org");
  SConvergenceOptions saved;
  ASSERT_TRUE(LoadConvergenceOptions(project_->store->bytes.data(), project_->store->bytes.size(), saved));
  EXPECT_EQ(saved.numerics.p002, 0) << "the unchecked finishing condition";
  EXPECT_EQ(saved.numerics.p008, 250);
  ASSERT_EQ(saved.goals.rows.size(), 1u);
  EXPECT_EQ(saved.goals.rows[0].extra, 9) << "kept by the goal's identifier";
  EXPECT_EQ(project_->settings->bools.size(), 15u);
  Modal().VerifyAndReset();
}

// A value typed into an option cell with the keyboard reaches the record on OK.
TEST_F(OptionsDialog, AValueTypedIntoACellIsWrittenOnOk) {
  project_->analysis = std::make_shared<stabivo_test::FakeAnalysis>();
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = Grid(d, 1004);
    const long iterations = FindRow(g, L"Maximum iterations");
    ASSERT_GT(iterations, 0);
    ClickCell(g, iterations, 1);
    // Typing on the chosen cell opens its editor with the first key and replaces the value.
    Input::Type(L"375");
    ASSERT_TRUE(g.EditWindow()) << "typing opens the value cell's editor";
    Input::Key(VK_RETURN);
    EXPECT_FALSE(g.EditWindow());
    EXPECT_EQ(g.TextMatrix(iterations, 1), L"375");
    Modal().ExpectMessageBox(L"keeps these options").Answer(IDOK);
    d.Click(IDOK);
  });
  EXPECT_TRUE(RunConvOptionsDlgModal(project_, false, {}));
  SConvergenceOptions saved;
  ASSERT_TRUE(LoadConvergenceOptions(project_->store->bytes.data(), project_->store->bytes.size(), saved));
  EXPECT_EQ(saved.numerics.p008, 375);
  Modal().VerifyAndReset();
}

// Without refinement in the product the dialog has three tabs; the second is the solving page,
// whose grid and help follow the page, not the tab's position.
TEST_F(OptionsDialog, WithoutRefinementThreeTabsAndTheSecondIsSolving) {
  project_->settings->config->refinement = false;
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    EXPECT_EQ(SendMessageW(d.Item(1000), TCM_GETITEMCOUNT, 0, 0), 3);
    RECT tab{};
    SendMessageW(d.Item(1000), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    Input::Click(Input::At(d.Item(1000), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    EXPECT_TRUE(IsWindowVisible(d.Item(1007))) << "the solving page's grid";
    for (int id : {1004, 1005, 1006}) EXPECT_FALSE(IsWindowVisible(d.Item(id))) << id;
    d.Click(9);
    d.Click(IDCANCEL);
  });
  EXPECT_FALSE(RunConvOptionsDlgModal(project_, false, {}));
  EXPECT_EQ(help_.topics, std::vector<std::wstring>{L"8024 hlp_cco_solving"});
  Modal().VerifyAndReset();
}

TEST_F(OptionsDialog, WithRefinementFourTabsAndTheSecondIsRefinement) {
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    EXPECT_EQ(SendMessageW(d.Item(1000), TCM_GETITEMCOUNT, 0, 0), 4);
    RECT tab{};
    SendMessageW(d.Item(1000), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    Input::Click(Input::At(d.Item(1000), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    EXPECT_TRUE(IsWindowVisible(d.Item(1005)));
    d.Click(9);
    d.Click(IDCANCEL);
  });
  EXPECT_FALSE(RunConvOptionsDlgModal(project_, false, {}));
  EXPECT_EQ(help_.topics, std::vector<std::wstring>{L"8015 hlp_cco_refine"});
  Modal().VerifyAndReset();
}

TEST_F(OptionsDialog, TheOkCheckKeepsTheDialogOpenWithItsReason) {
  SConvergenceOptions o;
  o.ResetNumerics(false, 3, false, false);
  o.selectedParams.Clear();  // saving selected parameters without any
  project_->store->bytes = OptionsToBytes(o);
  project_->analysis->td = true;  // the selected-parameter rows are shown for time-dependent runs
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    // The saving page: a click on its tab.
    RECT tab{};
    SendMessageW(d.Item(1000), TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&tab));
    Input::Click(Input::At(d.Item(1000), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    EXPECT_TRUE(IsWindowVisible(d.Item(1006)));
    EXPECT_FALSE(IsWindowVisible(d.Item(1004)));
    auto g = Grid(d, 1006);
    const long save = FindRow(g, L"Save selected parameters");
    ASSERT_GT(save, 0);
    ClickCell(g, save, 1);
    Modal().ExpectMessageBox(L"keeps these options").Answer(IDOK);
    Modal().ExpectMessageBox(UiString(10041)).Answer(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    d.Click(9);  // help of the page shown
    d.Click(IDCANCEL);
  });
  EXPECT_FALSE(RunConvOptionsDlgModal(project_, false, {}));
  EXPECT_EQ(project_->store->saves, 0);
  EXPECT_EQ(help_.topics, std::vector<std::wstring>{L"8023 hlp_cco_saving"});
  Modal().VerifyAndReset();
}

TEST_F(OptionsDialog, ResetToLevelEightShowsItsDefaults) {
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    Modal().ExpectDialog(CDlgReset::kTemplate).Do([](DialogDriver& r) {
      CheckRadioButton(r.hwnd(), 1012, 1013, 1013);
      SendDlgItemMessageW(r.hwnd(), 1014, TBM_SETPOS, TRUE, 8);
      r.Click(IDOK);
    });
    d.Click(1011);
    auto g = Grid(d, 1004);
    const long level = FindRow(g, L"Result resolution level");
    EXPECT_EQ(g.TextMatrix(level, 1), L"7") << "slider 8 is level 7";
    EXPECT_EQ(g.TextMatrix(FindRow(g, L"Maximum iterations"), 1), L"4 000");
    d.Click(IDCANCEL);
  });
  EXPECT_FALSE(RunConvOptionsDlgModal(project_, false, {}));
  EXPECT_EQ(project_->store->saves, 0) << "a reset then cancel writes nothing";
  Modal().VerifyAndReset();
}

}  // namespace
}  // namespace stabivo

namespace stabivo {
namespace {

TEST(OptionGridController, HandlersReportWhatTheyRaiseInsteadOfThrowing) {
  stabivo_test::CapturedBoxes boxes;
  COptionGridController controller(CADWindowIntegrationSpecifics{});
  // No close check set: refused with a reason, no exception through the OK handler.
  bool closed = true;
  EXPECT_NO_THROW(closed = controller.CheckClose());
  EXPECT_FALSE(closed);
  ASSERT_EQ(boxes.texts.size(), 1u);
  // A close check that throws: reported the same way.
  controller.SetCloseCheck([](const auto&, mfc::CWnd*) -> bool { throw std::invalid_argument("bad id"); });
  EXPECT_NO_THROW(closed = controller.CheckClose());
  EXPECT_FALSE(closed);
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_NE(boxes.texts[1].find(L"bad id"), std::wstring::npos);
  // Events on cells that resolve to nothing do nothing.
  EXPECT_FALSE(controller.OnBeforeEdit(0, 1, 1));
  EXPECT_FALSE(controller.OnValidateEdit(3, 0, 0));
}

TEST(OptionGridController, PlainTextIsJudgedTheSameInEveryLocale) {
  for (const wchar_t* ok : {L"key=1", L"x_[2]", L"abc"}) EXPECT_TRUE(COptionCellEditor::IsPlainText(ok)) << ok;
  for (const wchar_t* bad : {L"", L"a b", L"\u00e9t\u00e9", L"tab\there"})
    EXPECT_FALSE(COptionCellEditor::IsPlainText(bad));
}

// A stored record with infinite and undefined numbers (a wall-clock limit of "inf") is shown as
// it is, and OK keeps those numbers and everything else the record held.
TEST_F(OptionsDialog, ARecordWithNonFiniteNumbersIsShownAndKeptOnOk) {
  project_->analysis = std::make_shared<stabivo_test::FakeAnalysis>();
  SConvergenceOptions o;
  ASSERT_TRUE(LoadConvergenceOptions(project_->store->bytes.data(), project_->store->bytes.size(), o));
  o.numerics.p004 = 1;
  o.numerics.p010 = std::numeric_limits<double>::infinity();
  o.numerics.p016 = std::numeric_limits<double>::quiet_NaN();
  o.numerics.p025 = -std::numeric_limits<double>::infinity();
  o.numerics.p033 = 11;  // a unit of no name in the choice list
  project_->store->bytes = OptionsToBytes(o);
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = Grid(d, 1004);
    const long iterations = FindRow(g, L"Maximum iterations");
    ASSERT_GT(iterations, 0);
    EXPECT_EQ(g.TextMatrix(iterations, 1), L"250") << "the stored record, not the defaults";
    EXPECT_GT(FindRow(g, L"Max Temperature"), 0) << "the stored goal list";
    Modal().ExpectMessageBox(L"keeps these options").Answer(IDOK);
    d.Click(IDOK);
  });
  EXPECT_TRUE(RunConvOptionsDlgModal(project_, false, {}));
  SConvergenceOptions saved;
  ASSERT_TRUE(LoadConvergenceOptions(project_->store->bytes.data(), project_->store->bytes.size(), saved));
  EXPECT_EQ(saved.numerics.p008, 250);
  EXPECT_EQ(saved.numerics.p004, 1);
  EXPECT_TRUE(std::isinf(saved.numerics.p010) && saved.numerics.p010 > 0);
  EXPECT_TRUE(std::isnan(saved.numerics.p016));
  EXPECT_TRUE(std::isinf(saved.numerics.p025) && saved.numerics.p025 < 0);
  EXPECT_EQ(saved.numerics.p033, 11);
  ASSERT_EQ(saved.goals.rows.size(), 1u);
  EXPECT_EQ(saved.goals.rows[0].extra, 9);
  Modal().VerifyAndReset();
}

// Stored options that cannot be read are said at once, and OK replaces them only on a yes.
TEST_F(OptionsDialog, OptionsThatCannotBeReadAreReplacedOnlyWithConsent) {
  project_->analysis = std::make_shared<stabivo_test::FakeAnalysis>();
  const std::vector<char> damaged = {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c', 'o', 'r', 'd'};
  struct Case {
    int answer;
    bool written;
  };
  for (const Case c : {Case{IDNO, false}, Case{IDYES, true}}) {
    SCOPED_TRACE(c.answer);
    SCoreData::Destroy();
    project_->store->bytes = damaged;
    project_->store->saves = 0;
    Modal().ExpectMessageBox(L"could not be read").Answer(IDOK);
    Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
      Modal().ExpectMessageBox(L"keeps these options").Answer(IDOK);
      Modal().ExpectMessageBox(L"Replace them").Answer(c.answer);
      d.Click(IDOK);
    });
    EXPECT_EQ(RunConvOptionsDlgModal(project_, false, {}), c.written);
    EXPECT_EQ(project_->store->saves, c.written ? 1 : 0);
    if (!c.written) {
      EXPECT_EQ(project_->store->bytes, damaged);
    }
    SConvergenceOptions saved;
    EXPECT_EQ(LoadConvergenceOptions(project_->store->bytes.data(), project_->store->bytes.size(), saved), c.written);
    Modal().VerifyAndReset();
  }
}

}  // namespace
}  // namespace stabivo
