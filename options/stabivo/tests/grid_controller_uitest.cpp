// The option grid controller over a description of its own (the tree-dialog library is the
// product's): how rows become grid rows, what cells show, their pictures, and the editing
// events driven by clicks and keys in the options window.
#include <gtest/gtest.h>

#include <limits>

#include "options/stabivo/core_data.h"
#include "options/stabivo/tests/fakes.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/options_dlg.h"
#include "platform/comctl/comctl.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/product_controls.h"
#include "platform/mfc/olectl.h"
#include "platform/uitest/uitest.h"
#include "stabivo_ui_tests_res.h"

namespace stabivo {
namespace grid_controller_test {

using ui::test::DialogDriver;
using ui::test::Input;
using ui::test::Modal;
namespace tdl = znq_tree_dialogs;

// Drives the option grid with clicks and keys over an in-memory page of fakes and compares the
// grid's cells with the fakes' fields; column widths are checked as plain arithmetic. The fixture
// builds a page of eleven rows, gives it to the controller and the controller to the dialog. A
// test scripts what happens in the modal loop before calling DoModal, which returns once the
// script has closed the dialog. Row numbers in the scripts are grid rows, which differ from page
// rows after an excluded row or one with sub-rows. Edits land in the shared fakes, where the tests
// read them.
struct Element : tdl::IZNQ_DlgElement {
  int kind = tdl::Caption, column = 0, span = 1, gridRow = -1, choice = 0, unit = 0, applied = 0;
  std::wstring text, editor, editorValue;
  std::vector<std::wstring> choices;
  std::vector<double> table;
  std::map<std::wstring, std::vector<std::wstring>> strings;
  bool readOnly = false, hidden = false, checked = false;
  double number = 1;
  std::vector<std::shared_ptr<Element>> subs;
  std::wstring confirmKind, confirmMessage;  // a check box that asks before it changes
  int GetKind() override { return kind; }
  std::vector<std::wstring> GetChoices() override { return choices; }
  int GetFirstColumn() override { return column; }
  int GetColumnSpan() override { return span; }
  // A negative span reaches the last column of the page: with 2 columns the header's span of -1
  // gives column 1. A normal span ends at column + span - 1, so column 1 with span 1 also gives 1.
  int GetLastColumn(int columns) override { return span < 0 ? columns - 1 : column + span - 1; }
  bool IsReadOnly() override { return readOnly; }
  bool IsIndented() override { return false; }
  bool IsHidden() override { return hidden; }
  int GetGridRow() override { return gridRow; }
  void SetGridRow(int r) override { gridRow = r; }
  // Counts instead of doing work, so a test can tell from the difference how often the controller
  // applied this element again.
  void Apply(tdl::IZNQ_DataManager&) override { ++applied; }
  void GetEditor(std::wstring& n, std::wstring& v) override { n = editor, v = editorValue; }
  bool GetChecked() override { return checked; }
  void SetChecked(bool on) override { checked = on; }
  int GetChoiceIndex() override { return choice; }
  void SetChoiceIndex(int i) override { choice = i; }
  int GetUnit() override { return unit; }
  std::wstring GetText() override { return text; }
  void SetText(const std::wstring& t) override { text = t; }
  std::wstring GetDisplayText() override { return text; }
  double GetNumber() override { return number; }
  void SetNumber(double v) override { number = v; }
  std::vector<double> GetTableValues() override { return table; }
  void SetTableValues(const std::vector<double>& v) override { table = v; }
  // Reading an unknown key adds an empty list under it and returns that, so an element without
  // stored strings reads as empty.
  std::vector<std::wstring> GetStrings(const std::wstring& k) override { return strings[k]; }
  void SetStrings(const std::wstring& k, const std::vector<std::wstring>& v) override { strings[k] = v; }
  int Item() override { return 0; }
  // Having sub-elements is what makes an element multi-row; the sub-row count and the lookup below
  // work on the same list.
  bool IsMultiRow() override { return !subs.empty(); }
  int GetSubRowCount() override { return static_cast<int>(subs.size()); }
  std::shared_ptr<tdl::IZNQ_DlgElement> GetSubElement(int k) override {
    return k >= 0 && k < GetSubRowCount() ? subs[static_cast<std::size_t>(k)] : nullptr;
  }
  // Returns false, with the outputs untouched, unless a confirmation kind is set. Otherwise it
  // asks for a confirmation of that kind with the stored message; it does not change the checked
  // state itself, that comes through SetChecked.
  bool CheckChange(tdl::IZNQ_DataManager&, bool, bool& confirm, std::wstring& kind_, std::wstring& message) override {
    if (confirmKind.empty()) return false;
    confirm = true, kind_ = confirmKind, message = confirmMessage;
    return true;
  }
};

// A page row. Level 0 is used for the group header and 1 for the rows under it. A hidden row still
// gets a grid row, whereas an excluded one gets none, so the two flags move the later row numbers
// differently.
struct Row : tdl::IZNQ_DlgRow {
  int level = 1;
  bool hidden = false, collapsed = false, excluded = false;
  std::vector<std::shared_ptr<Element>> elements;
  int GetLevel() override { return level; }
  bool IsHidden() override { return hidden; }
  bool IsCollapsed() override { return collapsed; }
  void SetCollapsed(bool c) override { collapsed = c; }
  int GetElementCount() override { return static_cast<int>(elements.size()); }
  std::shared_ptr<tdl::IZNQ_DlgElement> GetElement(int i) override {
    return i >= 0 && i < GetElementCount() ? elements[static_cast<std::size_t>(i)] : nullptr;
  }
  // Finds the first element whose columns cover the given one. For the header at column 0 with
  // span -1 both columns match; for a normal row column 1 skips the caption, since 1 < 0 + 1 is
  // false, and returns the value cell. A column covered by no element gives null.
  std::shared_ptr<tdl::IZNQ_DlgElement> GetElementAt(int column) override {
    for (auto& e : elements)
      if (column >= e->column && (e->span < 0 || column < e->column + e->span)) return e;
    return nullptr;
  }
  bool IsExcluded() override { return excluded; }
};

struct Page : tdl::IZNQ_DlgPage {
  int columns = 2;
  // One share for two columns: the first takes 60 percent and the last takes the remainder.
  std::vector<double> widths{0.6};
  std::vector<std::shared_ptr<Row>> rows;
  int GetColumnCount() override { return columns; }
  std::vector<double> GetColumnWidths() override { return widths; }
  int GetRowCount() override { return static_cast<int>(rows.size()); }
  std::shared_ptr<tdl::IZNQ_DlgRow> GetRow(int i) override {
    return i >= 0 && i < GetRowCount() ? rows[static_cast<std::size_t>(i)] : nullptr;
  }
};

// Serves a single page at index 0 and null for other indexes. It reports no changed values or
// states, so what an edit did is read from the elements themselves.
struct Manager : tdl::IZNQ_DataManager {
  std::shared_ptr<Page> page = std::make_shared<Page>();
  int GetPageCount() override { return 1; }
  std::shared_ptr<tdl::IZNQ_DlgPage> GetPage(int i) override { return i == 0 ? page : nullptr; }
  std::vector<Change> TakeChangedValues() override { return {}; }
  std::vector<Change> TakeChangedStates() override { return {}; }
  void SetConditions(const std::vector<std::wstring>&, const std::vector<bool>&) override {}
  std::shared_ptr<tdl::IZNQ_DlgDataContainer> Container() override { return nullptr; }
};

// A value that is either a constant or an expression. A non-empty expression decides: from then on
// UsesDependency is true, although the constant is still kept.
struct Dependency : platform::core::IZNQDependency {
  double constant = 2;
  std::wstring expression;
  bool UsesDependency() override { return !expression.empty(); }
  double GetConstant() override { return constant; }
  void SetConstant(double v) override { constant = v; }
  std::wstring GetExpression() override { return expression; }
  void SetExpression(const std::wstring& t) override { expression = t; }
  void GetSign(int& s) override { s = 0; }
};

// The product's controls library: records the dependency editor's calls and sets a formula.
struct Controls : qjcontrols::IZNQControls {
  int edits = 0;
  void EditDependency(platform::core::IZNQDependency& d, platform::core::IZNQGUIProject*, HWND parent, bool, double,
                      int) override {
    ++edits;
    // The editor must be given an owner window, since it is opened from within the modal options
    // dialog.
    EXPECT_NE(parent, nullptr);
    // Turns the value from a constant into an expression, which the cell text and the refusal of
    // typed input then have to follow.
    d.SetExpression(L"2 * 3");
  }
};

// Makes an element of span 1 at the given column; the caller sets the rest, such as choices,
// editor or unit.
std::shared_ptr<Element> Cell(int kind, int column, const std::wstring& text = {}) {
  auto e = std::make_shared<Element>();
  e->kind = kind, e->column = column, e->text = text;
  return e;
}

// Appends a row and returns it, so that the caller can still mark it hidden or excluded. The order
// of the calls is the order of the grid rows.
std::shared_ptr<Row> AddRow(Page& page, std::vector<std::shared_ptr<Element>> elements, int level = 1) {
  auto r = std::make_shared<Row>();
  r->level = level;
  r->elements = std::move(elements);
  page.rows.push_back(r);
  return r;
}

// Holds the page, the controller and the dialog for one test. The controller and dialog sit in
// unique_ptrs so that TearDown can destroy them while the control container is still enabled, and
// not later with the other members.
class GridController : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    // The grid class and the control container have to be ready before a test opens the dialog,
    // because its template hosts the grid. The cookie is kept for the revocation in TearDown.
    ASSERT_EQ(gridkit::RegisterGridClass(&cookie_), S_OK);
    mfc::AfxEnableControlContainer();
    // The core data is one shared object; dropping it here and again in TearDown keeps the state
    // of one test out of the next.
    SCoreData::Destroy();
    auto& p = *manager_->page;
    // Page row 0 becomes the fixed title row, so the data rows start at grid row 1.
    AddRow(p, {Cell(tdl::Caption, 0, L"Option"), Cell(tdl::Caption, 1, L"Value")});
    header_ = Cell(tdl::Caption, 0, L"Group");
    header_->span = -1;
    AddRow(p, {header_}, 0);
    choice_ = Cell(tdl::ChoiceList, 1);
    choice_->choices = {L"A", L"B", L"C"};
    AddRow(p, {Cell(tdl::Caption, 0, L"Choice"), choice_});
    // Page row 3 takes no grid row. The next row therefore starts at grid row 3, and its three
    // sub-rows fill 3 to 5.
    auto excluded = AddRow(p, {Cell(tdl::Caption, 0, L"Excluded")});
    excluded->excluded = true;
    // Three sub-rows: a label column and a value column each.
    auto labels = Cell(tdl::Caption, 0), values = values_ = Cell(tdl::Text, 1);
    for (int k = 0; k < 3; ++k) {
      labels->subs.push_back(Cell(tdl::Caption, 0, L"Sub " + std::to_wstring(k)));
      values->subs.push_back(Cell(tdl::Text, 1, L"v" + std::to_wstring(k)));
    }
    AddRow(p, {labels, values});
    hiddenRow_ = AddRow(p, {Cell(tdl::Caption, 0, L"Hidden"), Cell(tdl::Text, 1, L"h")});
    // Keeps its place as grid row 6, so the rows below are numbered 7 for the intervals, 8 for the
    // solver options, 9 for the number, 10 for the switch and 11 for the time step.
    hiddenRow_->hidden = true;
    intervals_ = Cell(tdl::SpecialEditor, 1);
    intervals_->editor = L"table", intervals_->editorValue = L"time_averaged_intervals";
    intervals_->table = {1, 2, 3, 4};
    intervals_->unit = 72;
    AddRow(p, {Cell(tdl::Caption, 0, L"Intervals"), intervals_});
    custom_ = Cell(tdl::SpecialEditor, 1);
    custom_->editor = L"znq_controls::custom_table_dlg";
    AddRow(p, {Cell(tdl::Caption, 0, L"Solver options"), custom_});
    number_ = Cell(tdl::Number, 1);
    number_->unit = 72;
    AddRow(p, {Cell(tdl::Caption, 0, L"Number"), number_});
    check_ = Cell(tdl::CheckBox, 1);
    check_->confirmKind = L"ok_cancel", check_->confirmMessage = L"Really switch this?";
    AddRow(p, {Cell(tdl::Caption, 0, L"Confirmed switch"), check_});
    dependencyCell_ = Cell(tdl::SpecialEditor, 1);
    dependencyCell_->editor = L"dependency", dependencyCell_->editorValue = L"1077";
    AddRow(p, {Cell(tdl::Caption, 0, L"Time step"), dependencyCell_});
    controller_.UseDataManager(manager_);
    // The key equals the editor value "1077" of the time step cell; the text is read as a number
    // and looked up here.
    controller_.SetDependencies({{1077, dependency_}});
    // The dialog gets a plain pointer to a controller owned by the fixture, so the controller must
    // outlive it.
    dialog_.m_controller = &controller_;
    // The factory refers to the fixture through this, hence the previous one is kept and put back
    // in TearDown.
    previousControls_ = qjcontrols::SetControlsFactory([this](const qjcontrols::Placement&) { return controls_; });
  }
  void TearDown() override {
    // The dialog goes first because it points at the controller; both go before the container is
    // disabled and the grid class revoked. The references controller_ and dialog_ must not be used
    // after this.
    dialogHolder_.reset();
    controllerHolder_.reset();  // its cell pictures go with it
    qjcontrols::SetControlsFactory(previousControls_);
    // A test's dialog function refers to local variables of its own body, which are gone by now.
    znq_controls::SetCustomTableDialog(nullptr);
    mfc::AfxDisableControlContainer();
    CoRevokeClassObject(cookie_);
    SCoreData::Destroy();
    Desktop::TearDown();
  }
  // Gets the hosted grid from the window of dialog item 1004. The item has a window only while the
  // dialog is open, so call this inside the script.
  IVSFlexGrid Grid(const DialogDriver& d) { return IVSFlexGrid(mfc::AfxEnableControlContainer()->ControlOf(d.Item(1004))); }
  // Clicks in the middle of a cell's height, near its left end or, with rightEdge, near the right
  // end of the grid's client area. The latter hits the cell only in the last column, which is
  // where the value cells have their button.
  static void ClickCell(const IVSFlexGrid& g, long row, long col, bool rightEdge = false) {
    const int dpi = platform::winapi::LogPixels();
    // The grid reports cell positions in twips, 1440 to the inch, while input needs pixels. A cell
    // with top 300 and height 300 is clicked at 450 twips, which is 30 pixels at 96 dpi.
    const long x = g.CellLong(gridkit::kCellLeft, row, col), y = g.CellLong(gridkit::kCellTop, row, col);
    const long h = g.CellLong(gridkit::kCellHeight, row, col);
    RECT client{};
    GetClientRect(g.hWnd(), &client);
    // Lets time pass first, so that two clicks in a row count as single clicks and not as a double
    // click.
    ui::test::Advance(1000);
    const int px = rightEdge ? client.right - 3 : gridkit::TwipsToPixels(x, dpi) + 8;
    Input::Click(Input::At(g.hWnd(), px, gridkit::TwipsToPixels(y + h / 2, dpi)));
  }
  DWORD cookie_ = 0;
  std::shared_ptr<Manager> manager_ = std::make_shared<Manager>();
  std::shared_ptr<Element> header_, choice_, values_, intervals_, custom_, number_, check_, dependencyCell_;
  std::shared_ptr<Row> hiddenRow_;
  std::shared_ptr<Dependency> dependency_ = std::make_shared<Dependency>();
  std::shared_ptr<Controls> controls_ = std::make_shared<Controls>();
  qjcontrols::ControlsFactory previousControls_;
  std::unique_ptr<COptionGridController> controllerHolder_ =
      std::make_unique<COptionGridController>(CADWindowIntegrationSpecifics{});
  std::unique_ptr<Dlg> dialogHolder_ = std::make_unique<Dlg>(CADWindowIntegrationSpecifics{}, nullptr);
  // Declared after the holders because members are initialised in the order of declaration, and
  // these references need the objects to exist.
  COptionGridController& controller_ = *controllerHolder_;
  Dlg& dialog_ = *dialogHolder_;
};

// Shares are cut to whole units and the last column takes the remainder, so the widths add up to
// the total: 1001 * 0.3 is 300.3, three columns take 300 each and the last gets 1001 - 900 = 101.
TEST(OptionGridColumns, TheLastColumnTakesWhatTheSharesLeave) {
  struct Case {
    long width;
    std::vector<double> fractions;
    int n;
    std::vector<long> widths;
  };
  const Case cases[] = {
      {1001, {0.3, 0.3, 0.3}, 4, {300, 300, 300, 101}},
      {1000, {0.6}, 2, {600, 400}},
      {999, {}, 1, {999}},
      {500, {0.5}, 3, {250, 0, 250}},  // a column without a share gets none
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnWidths(c.width, c.fractions, c.n), c.widths) << c.width;
}

TEST_F(GridController, RowsBecomeGridRowsAndCellsShowTheirValuesAndPictures) {
  // Only registers the script; it runs once DoModal below has opened the dialog, which is why it
  // may capture local state by reference.
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = Grid(d);
    // Title row fixed, header, choice, three sub-rows, hidden, intervals, custom, number, check,
    // dependency: the excluded row has none.
    EXPECT_EQ(g.Rows(), 12);
    EXPECT_EQ(g.GetLong(L"FixedRows"), 1);
    EXPECT_EQ(g.TextMatrix(0, 0), L"Option");
    // Column 1 has no element of its own in the header row; the header's span of -1 carries the
    // group colour across it.
    EXPECT_EQ(g.CellLong(gridkit::kCellBackColor, 1, 1), static_cast<long>(controller_.cellEditor().menuColour));
    for (long r = 0; r < g.Rows(); ++r) EXPECT_NE(g.TextMatrix(r, 0), L"Excluded");
    // The choice index is 0, so the cell shows the first choice, not the element's empty text.
    EXPECT_EQ(g.TextMatrix(2, 1), L"A");
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(g.TextMatrix(3 + k, 0), L"Sub " + std::to_wstring(k));
      EXPECT_EQ(g.TextMatrix(3 + k, 1), L"v" + std::to_wstring(k));
    }
    ElInfo second;
    // Grid row 4 is resolved back to page row 4 and its sub-element: the row starts at grid row 3,
    // and 4 - 3 gives sub-row 1.
    ASSERT_TRUE(controller_.ResolveCell(0, 4, 1, second));
    EXPECT_EQ(second.element->GetText(), L"v1") << "the second grid row of the row is sub-row 1";
    // A hidden row is in the grid with its RowHidden flag set, so the numbers of later rows do not
    // depend on visibility.
    EXPECT_TRUE(g.GetIndexedBool(L"RowHidden", 6));
    // The table holds the starts first and then the ends: of 1, 2, 3, 4 the first half gives 1 and
    // 2, the second 3 and 4, paired as 1 to 3 and 2 to 4.
    EXPECT_EQ(g.TextMatrix(7, 1), L"(1 .. 3, 2 .. 4)");
    EXPECT_EQ(g.TextMatrix(8, 1), UiString(50977));
    EXPECT_EQ(g.TextMatrix(11, 1), L"2") << "the dependency's constant";
    // Pictures: the arrow on the choice, the button on special editors, none elsewhere.
    const long arrow = g.CellLong(gridkit::kCellPicture, 2, 1), button = g.CellLong(gridkit::kCellPicture, 7, 1);
    EXPECT_NE(arrow, 0);
    EXPECT_NE(button, 0);
    EXPECT_NE(arrow, button);
    // Grid rows 7 and 11 have the same kind of element, so they share one picture handle; the
    // number cell in row 9 has none.
    EXPECT_EQ(g.CellLong(gridkit::kCellPicture, 11, 1), button);
    EXPECT_EQ(g.CellLong(gridkit::kCellPicture, 9, 1), 0);
    EXPECT_EQ(g.CellLong(gridkit::kCellPictureAlignment, 2, 1), gridkit::kAlignRightCenter);
    // Three values are no list of intervals: the cell keeps what it showed.
    intervals_->table = {1, 2, 3};
    ElInfo cell;
    ASSERT_TRUE(controller_.ResolveCell(0, 7, 1, cell));
    controller_.ShowValue(cell);
    EXPECT_EQ(g.TextMatrix(7, 1), L"(1 .. 3, 2 .. 4)");
    // A single string makes no name and value pair, so the cell becomes empty. With no strings
    // stored it showed a text of its own.
    custom_->strings[L"adv_solver_options"] = {L"a"};
    ASSERT_TRUE(controller_.ResolveCell(0, 8, 1, cell));
    controller_.ShowValue(cell);
    EXPECT_EQ(g.TextMatrix(8, 1), L"");
    d.Click(IDCANCEL);
  });
  dialog_.DoModal();
  Modal().VerifyAndReset();
}

TEST_F(GridController, EditsAreOfferedCheckedAndStoredByKind) {
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = Grid(d);
    // The choice list offers its choices.
    ClickCell(g, 2, 1);
    // The list is offered when editing starts, so the editor is opened before ComboList is read
    // and closed with Escape afterwards.
    Input::Key(VK_F2);
    EXPECT_EQ(g.GetText(L"ComboList"), L"A|B|C");
    Input::Key(VK_ESCAPE);
    // A negative number is refused, zero taken.
    ClickCell(g, 9, 1);
    Input::Type(L"-1");
    Input::Key(VK_RETURN);
    // Still the initial 1: the refused -1 did not reach SetNumber.
    EXPECT_EQ(number_->number, 1);
    Input::Key(VK_ESCAPE);  // the refused text stays in the editor until given up
    ClickCell(g, 9, 1);
    Input::Type(L"0");
    Input::Key(VK_RETURN);
    EXPECT_EQ(number_->number, 0);
    // The switch asks first: Cancel keeps it off, OK turns it on.
    Modal().ExpectMessageBox(L"Really switch this?").Answer(IDCANCEL);
    // The answer is registered before the click because the click itself opens the message box and
    // returns after it is closed.
    ClickCell(g, 10, 1);
    EXPECT_FALSE(check_->checked);
    // The grid uses 2 for an unchecked box and 0 for a cell without one, so after Cancel the box
    // is still there and empty.
    EXPECT_EQ(g.CellLong(gridkit::kCellChecked, 10, 1), 2);
    Modal().ExpectMessageBox(L"Really switch this?").Answer(IDOK);
    ClickCell(g, 10, 1);
    EXPECT_TRUE(check_->checked);
    // A constant typed into the dependency cell is checked by its sign rule and kept.
    ClickCell(g, 11, 1);
    Input::Type(L"-4");
    Input::Key(VK_RETURN);
    // The refused -4 leaves the constant of 2. Escape then gives up the text, and the 5 typed next
    // is stored.
    EXPECT_EQ(dependency_->constant, 2);
    Input::Key(VK_ESCAPE);
    ClickCell(g, 11, 1);
    Input::Type(L"5");
    Input::Key(VK_RETURN);
    EXPECT_EQ(dependency_->constant, 5);
    d.Click(IDCANCEL);
  });
  dialog_.DoModal();
  Modal().VerifyAndReset();
}

TEST_F(GridController, TheDependencyEditorOpensFromTheCellButtonOnly) {
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = Grid(d);
    ClickCell(g, 11, 1);
    EXPECT_EQ(controls_->edits, 0) << "a click in the cell's left part";
    // Moves the selection to another cell, so that the second click on row 11 starts from the same
    // situation as the first.
    ClickCell(g, 9, 1);
    ClickCell(g, 11, 1, true);
    EXPECT_EQ(controls_->edits, 1);
    // The cell shows a fixed text in place of both the constant and the expression itself.
    EXPECT_EQ(g.TextMatrix(11, 1), ModuleString(82)) << "now defined by its expression";
    // A value defined by an expression is not typed over.
    ClickCell(g, 9, 1);
    ClickCell(g, 11, 1);
    Input::Type(L"7");
    // Typing a character would open an editor in a cell that can be edited; here no edit window
    // appears.
    EXPECT_FALSE(g.EditWindow());
    d.Click(IDCANCEL);
  });
  dialog_.DoModal();
  // The editor changed the shared dependency object directly, so leaving the options dialog with
  // Cancel does not take the expression back.
  EXPECT_EQ(dependency_->expression, L"2 * 3");
  Modal().VerifyAndReset();
}

TEST_F(GridController, TheSolverOptionsTableStoresWhatItsDialogReturns) {
  std::vector<std::wstring> titles;
  bool blankRefused = false;
  // Stands in for the table dialog. It records what the request offers, tries the check function
  // on a text with a blank and one without, and returns true as a user's OK would.
  znq_controls::SetCustomTableDialog([&](const znq_controls::CustomTableRequest& r, std::vector<std::wstring>& v) {
    titles = r.columnTitles;
    blankRefused = !r.check(L"a b") && r.check(L"key=1");
    // The values come back as one flat list, row after row. With two columns, four strings make
    // the rows (a, 1) and (b, 2) shown in the cell.
    v = {L"a", L"1", L"b", L"2"};
    return true;
  });
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = Grid(d);
    ClickCell(g, 8, 1);
    // F4 goes to the cell's editor, so F2 opens one if the click alone did not.
    if (!g.EditWindow()) Input::Key(VK_F2);
    Input::Key(VK_F4);
    EXPECT_EQ(g.TextMatrix(8, 1), L"((a, 1), (b, 2))");
    d.Click(IDCANCEL);
  });
  dialog_.DoModal();
  EXPECT_EQ(titles, (std::vector<std::wstring>{UiString(10046), UiString(45058)}));
  EXPECT_TRUE(blankRefused);
  Modal().VerifyAndReset();
}

TEST_F(GridController, ExpandingAGroupRefreshesItsRowsAndCollapsingOnlyStoresTheState) {
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) {
    auto g = Grid(d);
    // Page row 1 is the level 0 header; the level 1 rows after it, down to the end of the page,
    // form its group.
    auto& group = *manager_->page->rows[1];
    // The +/- box at the left of the group's header row.
    const int dpi = platform::winapi::LogPixels();
    const long x = g.CellLong(gridkit::kCellLeft, 1, 0), y = g.CellLong(gridkit::kCellTop, 1, 0);
    const long h = g.CellLong(gridkit::kCellHeight, 1, 0);
    const auto box = Input::At(g.hWnd(), gridkit::TwipsToPixels(x, dpi) + 5, gridkit::TwipsToPixels(y + h / 2, dpi));
    // Filling the grid may already have applied the elements, so the counts are taken here and
    // only differences are compared.
    const int choice = choice_->applied, number = number_->applied, sub = values_->subs[1]->applied;
    ui::test::Advance(1000);
    Input::Click(box);
    EXPECT_TRUE(group.collapsed);
    EXPECT_EQ(choice_->applied, choice) << "collapsing only stores the state";
    ui::test::Advance(1000);
    Input::Click(box);
    EXPECT_FALSE(group.collapsed);
    EXPECT_EQ(choice_->applied, choice + 1) << "expanding applies every element of the group again";
    EXPECT_EQ(number_->applied, number + 1);
    EXPECT_EQ(values_->subs[1]->applied, sub + 1) << "sub-rows too";
    // Expanding must not simply show the whole group: row 6 has its own hidden flag, while row 2
    // becomes visible again.
    EXPECT_TRUE(g.GetIndexedBool(L"RowHidden", 6)) << "a hidden row of the group stays hidden";
    EXPECT_FALSE(g.GetIndexedBool(L"RowHidden", 2));
    d.Click(IDCANCEL);
  });
  dialog_.DoModal();
  Modal().VerifyAndReset();
}

TEST_F(GridController, AnIdThatDoesNotReadIsReportedNotThrown) {
  stabivo_test::CapturedBoxes boxes;
  // Changed after SetUp but before the dialog opens, so the bad id is met while the grid is being
  // filled. "x12" has no leading digit and cannot be converted to a number.
  dependencyCell_->editorValue = L"x12";
  Modal().ExpectDialog(Dlg::kTemplate).Do([&](DialogDriver& d) { d.Click(IDCANCEL); });
  dialog_.DoModal();
  // The exception ends up as the text of a message box, and the dialog still opened, since its
  // script could press Cancel.
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_NE(boxes.texts.front().find(L"stoi"), std::wstring::npos);
  Modal().VerifyAndReset();
}

}  // namespace grid_controller_test
}  // namespace stabivo
