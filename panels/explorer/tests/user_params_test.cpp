// The user-parameter logic over a real grid: layout, value texts, references, validation,
// paste, undo, removing and adding rows, quantity changes.
#include <cmath>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "platform/flexgrid/grid.h"
#include "panels/explorer/user_params/user_params_logic.h"
#include "platform/uitest/input.h"
#include "platform/uitest/uitest.h"

namespace {

using namespace user_params_logic;

// A parameter kept in plain public fields, so a test can prepare a state and read back the stored
// number without passing through the logic. Client casts a ParamPtr to this class with
// static_cast, so the parameters handed to the logic have to be of this type, those from
// CreateParameter included.
class Param : public user_params::IZNQUIExcelParam {
 public:
  // Kind 0 keeps its number in value_, kind 7 its formula in expression. The default quantity 42
  // is the id that SetUp lists as Number; the default flag 1 leaves the quantity cell editable.
  Param(std::wstring id, std::wstring name, int kind, double value, int quantity = 42, int flag = 1)
      : id_(std::move(id)), name_(std::move(name)), kind_(kind), value_(value), quantity_(quantity), flag_(flag) {}
  void GetValue(double& v) override { v = value_; }
  void GetQuantity(int& q) override { q = quantity_; }
  void GetTable(std::vector<double>& a, std::vector<double>& b, std::vector<double>& c, std::vector<double>& d) override {
    a = table[0], b = table[1], c = table[2], d = table[3];
  }
  std::wstring GetExpression() override { return expression; }
  std::wstring GetId() override { return id_; }
  std::wstring GetDisplayName() override { return name_; }
  void SetValue(double v) override { value_ = v; }
  int GetQuantityFlag() override { return flag_; }
  int GetKind() override { return kind_; }
  void SetExpression(const std::wstring& t) override { expression = t; }
  void SetTable(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                const std::vector<double>& d) override {
    table[0] = a, table[1] = b, table[2] = c, table[3] = d;
  }
  void SetKind(int k) override { kind_ = k; }
  void SetArrays(const std::vector<std::vector<double>>& a) override { arrays = a; }
  void GetArrays(std::vector<std::vector<double>>& a) override { a = arrays; }
  void SetQuantity(int q) override { quantity_ = q; }
  void SetName(const std::wstring& n) override { name_ = n; }
  bool IsVisibleInRootAssembly() override { return visible; }
  void SetVisibleInRootAssembly(bool v) override { visible = v; }

  std::wstring expression;
  std::vector<double> table[4];
  std::vector<std::vector<double>> arrays;
  bool visible = true;
  std::wstring origin;
  bool isProtected = false;
  std::wstring id_, name_;
  int kind_;
  double value_;
  int quantity_, flag_;
};

struct Units : IUnitsSystem {
  // The blanks matter: " mm " has to come out as "Length ( mm )" in the quantity column, and a
  // text of blanks alone must add no brackets to the name.
  std::wstring UnitsText(int q) override { return q == 20 ? L"°C" : q == 10 ? L" mm " : L"  "; }
};

// The host's side of the logic: it owns the grid, plays clipboard, context menu and unit
// converter, and records the command states and messages for the tests to read. The logic locks a
// weak pointer to it on use, so the fixture's shared pointer is what keeps it alive.
class Client : public IUserParamsClientUI, public CZNQAPIBaseClass<Client>, public boost::enable_shared_from_this<Client> {
 public:
  boost::shared_ptr<FlexGrid::IFlexGrid> grid;
  boost::shared_ptr<IUnitsSystem> units = boost::make_shared<Units>();
  std::wstring clipboard;
  std::vector<std::wstring> messages;
  // The text of the command that ShowContextMenu picks in place of a user.
  std::wstring menuPick;
  std::vector<MenuCommand> lastMenu;
  bool undo = false, apply = false, remove = false;
  // Quantity ids for which ConvertValueText fails in both directions, to test that a change is
  // refused.
  std::set<int> failingQuantities;
  std::set<std::wstring> takenNames;
  int created = 0;

  long QueryInterface(boost::any& r) override { return AnswerQuery<IUserParamsClientUI, IZNQUnknown>(r); }
  FlexGrid::IFlexGrid* GetGrid() override { return grid.get(); }
  // A folder that does not exist, so the logic has to fall back on its built-in texts such as
  // "(table)".
  void GetResourceFolder(std::wstring& f) override { f = L"/no/such/folder"; }
  boost::shared_ptr<IUnitsSystem> GetUnitsSystem() override { return units; }
  void GetClipboardText(std::wstring& t) override { t = clipboard; }
  void ClearClipboard() override { clipboard.clear(); }
  void EnableUndo(bool e) override { undo = e; }
  void EnableRemove(bool e) override { remove = e; }
  void EnableApply(bool e) override { apply = e; }
  void EnableCopy(bool) override {}
  void EnableAdd(bool) override {}
  void EnablePaste(bool) override {}
  // Stored units: kelvin for 20, metres for 10; display: degrees Celsius and millimetres.
  bool ConvertValueText(const boost::shared_ptr<IUnitsSystem>&, const std::wstring& in, int q, bool toDisplay,
                        std::wstring& out) override {
    if (failingQuantities.count(q)) return false;
    double v = 0;
    // A formula is not a number and answers false; ApplyCell then goes on with the text as typed.
    if (!ParseWholeNumber(in, v)) return false;
    // A stored 293.15 shows as 20, and a typed 30 is stored as 303.15.
    if (q == 20) v = toDisplay ? v - 273.15 : v + 273.15;
    // A stored 0.25 shows as 250, and a typed 20 is stored as 0.02.
    if (q == 10) v = toDisplay ? v * 1000 : v / 1000;
    out = FormatNumber(v);
    return true;
  }
  bool IsNameTaken(const std::wstring&, const std::wstring& name) override { return takenNames.count(name) > 0; }
  void GetItemName(std::wstring& origin, const ParamPtr& p) override { origin = static_cast<Param&>(*p).origin; }
  bool IsProtected(const ParamPtr& p) override { return static_cast<Param&>(*p).isProtected; }
  // Keeps the offered items and answers the index of the first one whose text is menuPick, or -1,
  // which the logic treats as a menu closed without a choice.
  int ShowContextMenu(POINT, const znq_shared_array<MenuCommand>& items) override {
    lastMenu.assign(items.begin(), items.end());
    for (std::size_t i = 0; i < lastMenu.size(); ++i)
      if (lastMenu[i].text == menuPick) return static_cast<int>(i);
    return -1;
  }
  bool CopyToClipboard(const std::wstring& t) override {
    clipboard = t;
    return true;
  }
  void EnableEditInHost(bool) override {}
  void EditInHost(const ParamPtr&) override {}
  // The name stays empty here because AddParameter chooses it; the ids run NEW1, NEW2 and so on.
  void CreateParameter(ParamPtr& p) override { p = boost::make_shared<Param>(L"NEW" + std::to_wstring(++created), L"", 0, 0.0); }
  // The derived quantity is known only for the origin "derived" and is then 10, so such a
  // parameter with any other quantity counts as a mismatch.
  int GetDerivedQuantity(const ParamPtr& p, bool& known) override {
    known = static_cast<Param&>(*p).origin == L"derived";
    return 10;
  }
  void RefreshOriginFilter() override {}
  void ShowMessage(const std::wstring& t) override { messages.push_back(t); }
};

class UserParams : public ui::test::Desktop {
 public:
  HWND host = nullptr;
  boost::shared_ptr<Client> client;
  boost::shared_ptr<IUserParamsLogic> logic;
  // The parameters in row order; the one at index i is shown in grid row i + 1. Removing rows
  // through the logic does not touch this list, so a test can compare against it afterwards.
  std::vector<boost::shared_ptr<Param>> params;

  // The grid has to exist on the host window before InitializeGrid, because the logic reaches it
  // through the client. A failed assertion here makes the test body be skipped, while TearDown
  // still runs.
  void SetUp() override {
    ui::test::Desktop::SetUp();
    host = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 900, 500, nullptr, nullptr, nullptr, nullptr);
    client = boost::make_shared<Client>();
    client->grid = FlexGrid::CreateNew();
    client->grid->Create(host, nullptr);
    client->grid->Move(0, 0, 900, 400);
    logic = CreateUserParamsLogic(client, {});
    ASSERT_TRUE(logic);
    ASSERT_TRUE(logic->InitializeGrid());
    // The order counts: the drop-down lists the types in this order, so one step down from
    // Temperature is Length.
    logic->SetQuantityTypes({{L"Number", 42}, {L"Temperature", 20}, {L"Length", 10}});
  }
  // Releases in the reverse order of use: the logic before the grid and client it works with, the
  // grid while its host window still exists, and the base class last.
  void TearDown() override {
    logic.reset();
    client->grid.reset();
    client.reset();
    DestroyWindow(host);
    ui::test::Desktop::TearDown();
  }
  FlexGrid::IFlexGrid& G() { return *client->grid; }
  std::wstring Cell(int r, int c) { return std::wstring(G().GetText(r, c)); }
  // Only appends to the fixture's list; the grid learns of the parameter at the next Show. Until
  // then the returned pointer can still be given an origin, an expression or a flag.
  boost::shared_ptr<Param> Add(std::wstring id, std::wstring name, int kind, double value, int quantity = 42) {
    params.push_back(boost::make_shared<Param>(std::move(id), std::move(name), kind, value, quantity));
    return params.back();
  }
  // Loads the whole list anew, so it can be called again after params has changed. A failed
  // assertion ends only this helper, not the test that called it.
  void Show(znq_shared_array<IUserParamsLogic::External> externals = {}) {
    ASSERT_TRUE(logic->SetParameters(znq_shared_array<ParamPtr>(params.begin(), params.end()), externals));
  }
  // Clicks the middle of the cell through simulated input, so that the grid selects it as it would
  // for a user. Paste then starts from that selection.
  void ClickCell(int r, int c) {
    RECT cell{};
    ASSERT_TRUE(G().GetCellRect(r, c, cell));
    ui::test::Advance(1000);
    ui::test::Input::Click(ui::test::Input::At(G().GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  }
};

TEST_F(UserParams, LayoutHeadersAndWidths) {
  Show();
  ASSERT_EQ(G().GetCols(), 8);
  const std::vector<std::wstring> headers = {L"", L"", L"Name", L"Value", L"Origin", L"Visible in root assembly", L"Quantity", L"Derived"};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(Cell(0, c), headers[c]) << c;
  // Widths follow the client width (twips); the quantity types carry their units.
  RECT r{};
  ASSERT_TRUE(G().GetCellRect(0, 1, r));
  EXPECT_EQ(r.right - r.left, 0) << "no marker column while nothing is marked";
  // This second call adds to the types from SetUp instead of replacing them: row 1 below is still
  // expected to show Temperature.
  logic->SetQuantityTypes({{L"Blank", 99}});
  Add(L"P1", L"Cold", 0, 253.15, 20);
  Add(L"P2", L"Blank one", 0, 1, 99);
  Show();
  EXPECT_EQ(Cell(1, 6), L"Temperature ( °C )");
  EXPECT_EQ(Cell(2, 6), L"Blank") << "a blank units text keeps the bare name";
}

// Each column is its share of the grid's client width: the row numbers a fiftieth (a hundredth
// beside the markers), the markers a hundredth while shown, the texts a sixth, the quantity flag
// an eighth; the check-box column keeps its own width.
TEST_F(UserParams, ColumnWidthsAreTheirSharesOfTheGridsWidth) {
  for (int i = 0; i < 4; ++i) Add(L"P" + std::to_wstring(i), L"N" + std::to_wstring(i), 0, i, i == 3 ? 20 : 42);
  params[3]->origin = L"derived";  // derived as a length where a temperature is expected
  // Both passes use the same logic and grid, so each has to end with the check switched off again:
  // the next one expects the marker column to be hidden at its start.
  for (int pixels : {420, 1800}) {
    SCOPED_TRACE(pixels);
    G().Move(0, 0, pixels, 300);
    Show();
    gridkit::IGridControl* kit = G().GetGrid();
    ASSERT_TRUE(kit);
    const auto width = [&](int c) {
      long w = 0;
      kit->get_ColWidth(c, &w);
      return w;
    };
    const long client = G().GetClientWidth();
    // Read before the markers appear, to be compared once they are shown.
    const long checkBoxColumn = width(5);
    EXPECT_EQ(width(0), client / 50);
    EXPECT_EQ(width(1), 0);
    for (int c : {2, 3, 4, 6}) EXPECT_EQ(width(c), client / 6) << c;
    EXPECT_EQ(width(7), client / 8);
    logic->EnableQuantityCheck(true);
    // Row 4 has quantity 20 where its origin derives 10, so the answer is false and the marker
    // column opens.
    EXPECT_FALSE(logic->CheckQuantities());
    EXPECT_EQ(Cell(4, 1), L"Quantity differs") << "without the product's look the marker is its text alone";
    // Row numbers and markers share the fiftieth that the row numbers had alone, so showing the
    // markers takes no room from the text columns.
    EXPECT_EQ(width(0), client / 100);
    EXPECT_EQ(width(1), client / 100);
    EXPECT_EQ(width(5), checkBoxColumn);
    logic->EnableQuantityCheck(false);
    EXPECT_EQ(width(0), client / 50);
    EXPECT_EQ(width(1), 0);
  }
}

TEST_F(UserParams, ValueTextsNumbersInDisplayUnitsAndSpecialValues) {
  struct Case {
    double value;
    int quantity;
    // The text the value column has to show for the stored value. 0.1 appears with 17 significant
    // digits, enough for a double to survive the way to text and back.
    const wchar_t* shown;
  } cases[] = {{0.1, 42, L"0.10000000000000001"}, {293.15, 20, L"20"}, {0.25, 10, L"250"},
               {INFINITY, 42, L"inf"}, {-INFINITY, 42, L"-inf"}, {NAN, 42, L"nan"}};
  // Id and name are the same for all cases, which is fine here because showing does not validate;
  // the row alone tells them apart.
  for (const auto& c : cases) Add(L"id", L"p", 0, c.value, c.quantity);
  Show();
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Cell(static_cast<int>(i) + 1, 3), cases[i].shown) << i;
  params.clear();
  auto table = Add(L"T", L"Table", 3, 0);
  // Flag 0 stands for a parameter without a physical quantity; OnSelectionChanged turns editing
  // off on its quantity cell.
  table->flag_ = 0;
  Show();
  EXPECT_EQ(Cell(1, 3), L"(table)") << "built-in placeholder without the resource library";
  EXPECT_EQ(Cell(1, 6), L"Number") << "no physical quantity: the number type";
  int row = 0, second = 0;
  std::wstring name;
  EXPECT_EQ(logic->Validate(row, second, name), 0) << "a table parameter validates without the resource library";
}

// A stored expression refers to parameters by id, the grid shows names. Power is unique and shows
// bare, while Size belongs to two parameters and so carries its origin, as in {Fan@Size}. An id
// that matches nothing shows as an unknown item.
TEST_F(UserParams, ReferencesShowNamesAndResolveByIdentity) {
  const std::wstring guid = L"0A5D1E33-8F2B-4E7C-A1D9-3C6B2F4E5A77";
  Add(L"ID-A", L"Power", 0, 1);
  auto b = Add(L"ID-B", L"Size", 0, 2);
  b->origin = L"Fan";
  auto c = Add(L"ID-C", L"Size", 0, 3);
  c->origin = L"Board";
  auto e = Add(L"ID-E", L"Expr", 7, 0);
  e->expression = L"{ID-A}*2 + {ID-B} + {X1} + {" + guid + L"|Length} + {" + guid + L"@Board}";
  // X1 is no row of the grid but an external entry, and it has to resolve in both directions like
  // a parameter.
  Show({{L"X1", L"Ambient"}});
  EXPECT_EQ(Cell(4, 3), L"{Power}*2 + {Fan@Size} + {Ambient} + {unknown item} + {unknown item}");
  // A number given a formula becomes an expression that references by identity.
  ClickCell(1, 3);
  G().SetTextMatrix(1, 3, L"{Board@Size} * {Ambient}");
  client->clipboard = L"{Board@Size} * {Ambient}";
  logic->Paste();
  EXPECT_EQ(params[0]->GetKind(), 7);
  // Board@Size is the parameter with the origin Board, ID-C; ID-B has the same name but comes from
  // Fan.
  EXPECT_EQ(params[0]->expression, L"{ID-C} * {X1}");
  // A bare name two origins share is refused with a message, and nothing changes.
  client->clipboard = L"{Size} + 1";
  ClickCell(4, 3);
  logic->Paste();
  // The paste does not pass through OnValidateEdit, so the one message comes from ApplyCell. The
  // first paste, with its qualified name, gave none.
  EXPECT_EQ(client->messages.size(), 1u);
  EXPECT_EQ(e->expression.substr(0, 8), L"{ID-A}*2");
}

// Validate answers 0 for a valid list and otherwise the code of its finding. The positions it
// reports count from 0 and are not grid rows: equal names at the first and third parameter give
// row 0 and second 2.
TEST_F(UserParams, ValidationCodes) {
  struct Case {
    const char* what;
    std::function<void(UserParams&)> make;
    int code, row, second;
  } cases[] = {
      {"valid", [](UserParams& t) { t.Add(L"A", L"a", 0, 1); }, 0, 0, 0},
      {"no name", [](UserParams& t) { t.Add(L"A", L"a", 0, 1); t.Add(L"B", L"", 0, 1); }, 1, 1, 0},
      {"no value", [](UserParams& t) { t.Add(L"A", L"a", 7, 0); }, 2, 0, 0},
      {"same name, same origin", [](UserParams& t) { t.Add(L"A", L"x", 0, 1); t.Add(L"B", L"y", 0, 1); t.Add(L"C", L"x", 0, 1); }, 3, 0, 2},
      {"bad expression", [](UserParams& t) { t.Add(L"A", L"a", 7, 0)->expression = L"1 +* {nobody}"; }, 4, 0, 0},
      {"name the host uses", [](UserParams& t) { t.Add(L"A", L"taken", 0, 1); }, 5, 0, 0},
      {"quantity differs", [](UserParams& t) { t.Add(L"A", L"a", 0, 1)->origin = L"derived"; }, 6, 0, 0},
  };
  // Stays set for all cases; only the one that uses this name runs into it.
  client->takenNames = {L"taken"};
  for (const auto& c : cases) {
    params.clear();
    c.make(*this);
    Show();
    // Started at -1 so that a Validate which leaves them unwritten fails the comparison, even
    // where 0 is expected.
    int row = -1, second = -1;
    std::wstring name;
    // The quantity check was never switched on here, yet a differing quantity gives code 6:
    // Validate does not depend on EnableQuantityCheck.
    EXPECT_EQ(logic->Validate(row, second, name), c.code) << c.what;
    EXPECT_EQ(row, c.row) << c.what;
    EXPECT_EQ(second, c.second) << c.what;
    if (c.code == 5) {
      EXPECT_EQ(name, L"taken");
    }
  }
  // Same names in different origins pass.
  params.clear();
  Add(L"A", L"x", 0, 1)->origin = L"one";
  Add(L"B", L"x", 0, 1)->origin = L"two";
  Show();
  int row = 0, second = 0;
  std::wstring name;
  EXPECT_EQ(logic->Validate(row, second, name), 0);
  params.clear();
  Show();
  EXPECT_EQ(logic->Validate(row, second, name), 0) << "an empty list";
}

TEST_F(UserParams, PasteLinesAndATwoByTwoPasteUndoneOnce) {
  for (int i = 0; i < 3; ++i) Add(L"ID" + std::to_wstring(i), L"p" + std::to_wstring(i), 0, i);
  Show();
  ClickCell(1, 2);
  // Two lines of two cells, pasted from row 1, column 2: names go to column 2 and values to column
  // 3.
  client->clipboard = L"a\t5\r\nb\t6\r\n";
  logic->Paste();
  EXPECT_EQ(client->clipboard, L"") << "a paste consumes the clipboard";
  EXPECT_EQ(params[0]->GetDisplayName(), L"a");
  EXPECT_EQ(params[1]->GetDisplayName(), L"b");
  EXPECT_EQ(params[0]->value_, 5);
  EXPECT_EQ(params[1]->value_, 6);
  // The paste recorded four cells and a compound entry over them, so this one call takes back all
  // four.
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(params[0]->GetDisplayName(), L"p0");
  EXPECT_EQ(params[1]->GetDisplayName(), L"p1");
  EXPECT_EQ(params[0]->value_, 0);
  EXPECT_EQ(params[1]->value_, 1);
  // The compound used up the cell entries below it, so nothing is left to undo.
  EXPECT_FALSE(logic->Undo());
  // Through the context menu: still exactly one undo; LF-only lines and a trailing TAB.
  client->clipboard = L"c\t\nd\t7";
  client->menuPick = L"Paste";
  ui::test::Input::RightClick(ui::test::Input::At(G().GetHwnd(), 40, 40));
  ClickCell(1, 2);
  client->menuPick = L"Paste";
  RECT cell{};
  G().GetCellRect(1, 2, cell);
  // The menu offers Paste only while the clipboard has text, and a paste empties it, so the two
  // right-clicks together paste at most once.
  ui::test::Input::RightClick(ui::test::Input::At(G().GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  EXPECT_EQ(params[0]->GetDisplayName(), L"c");
  EXPECT_EQ(params[1]->value_, 7);
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(params[0]->GetDisplayName(), L"p0");
  EXPECT_EQ(params[1]->value_, 1);
}

TEST_F(UserParams, PasteKeepsTheEditRules) {
  auto p = Add(L"A", L"guarded", 0, 1);
  p->isProtected = true;
  Show();
  ClickCell(1, 2);
  client->clipboard = L"renamed\t9";
  // Each cell is checked on its own: the refused name is skipped and the 9 beside it still goes
  // in.
  logic->Paste();
  EXPECT_EQ(p->GetDisplayName(), L"guarded") << "a protected parameter keeps its name";
  EXPECT_EQ(p->value_, 9) << "its value may change";
  client->clipboard = L"elsewhere";
  ClickCell(1, 4);
  logic->Paste();
  EXPECT_EQ(Cell(1, 4), L"") << "the origin column is never edited";
}

TEST_F(UserParams, RemoveRowsTwoToFourAndUndoRestoresTheOrder) {
  for (int i = 0; i < 6; ++i) Add(L"ID" + std::to_wstring(i), L"p" + std::to_wstring(i), 0, i);
  Show();
  // Rows 2 to 4: a click on the first, a shift-click on the last.
  ClickCell(2, 2);
  // Shift has to be down during the second click only; left down, it would turn later clicks into
  // extended selections too.
  platform::winapi::InjectKey(VK_SHIFT, true);
  ClickCell(4, 2);
  platform::winapi::InjectKey(VK_SHIFT, false);
  ui::test::Pump();
  int r1, c1, r2, c2;
  G().GetSelection(r1, c1, r2, c2);
  ASSERT_EQ(r1, 2);
  ASSERT_EQ(r2, 4);
  ASSERT_TRUE(logic->RemoveSelected());
  // The header and the three parameters that remain.
  EXPECT_EQ(G().GetRows(), 4);
  EXPECT_EQ(Cell(2, 2), L"p4");
  // The numbers in column 0 follow the position, so p5, once row 6, is now numbered 3.
  EXPECT_EQ(Cell(3, 0), L"3");
  ASSERT_TRUE(logic->Undo());
  ASSERT_EQ(G().GetRows(), 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Cell(i + 1, 2), L"p" + std::to_wstring(i));
  auto list = logic->GetParameters();
  // The very same objects have to return, not copies of them.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i].get(), params[i].get());
}

TEST_F(UserParams, NewParametersTakeTheNextFreeNumber) {
  Add(L"A", L"x", 0, 1);
  Add(L"B", L"Parameter 3", 0, 1);
  Show();
  ASSERT_TRUE(logic->AddParameter());
  // With two parameters the search starts at 3; "Parameter 3" is taken, so 4 is the first free
  // number.
  EXPECT_EQ(logic->GetParameters()[2]->GetDisplayName(), L"Parameter 4");
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(logic->GetParameters().size(), 2u);
}

TEST_F(UserParams, UndoOfAValueRestoresTheStoredNumber) {
  auto t = Add(L"T", L"Ambient", 0, 293.15, 20);
  Show();
  ClickCell(1, 3);
  client->clipboard = L"30";
  logic->Paste();
  EXPECT_DOUBLE_EQ(t->value_, 303.15);
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(t->GetKind(), 0);
  EXPECT_DOUBLE_EQ(t->value_, 293.15) << "the stored value, not the display text read as stored";
  EXPECT_EQ(Cell(1, 3), L"20");
}

TEST_F(UserParams, AppliedMarkFollowsUndo) {
  auto p = Add(L"A", L"a", 0, 1);
  Show();
  ClickCell(1, 2);
  client->clipboard = L"b";
  logic->Paste();
  // A paste of one cell records the cell and a compound, so the mark stands at a depth of two
  // entries.
  logic->MarkApplied();
  EXPECT_FALSE(client->apply);
  client->clipboard = L"c";
  logic->Paste();
  EXPECT_TRUE(client->apply);
  // Takes back both entries of the second paste, from a depth of four to the marked two.
  logic->Undo();
  EXPECT_FALSE(client->apply) << "back at the applied state";
  logic->Undo();
  EXPECT_TRUE(client->apply) << "below it: the mark is gone";
  EXPECT_EQ(p->GetDisplayName(), L"a");
}

TEST_F(UserParams, QuantityChangeKeepsTheShownNumbersOrIsRefused) {
  auto t = Add(L"T", L"Ambient", 0, 293.15, 20);
  auto profile = Add(L"R", L"Profile", 12, 0, 20);
  // The fifth array holds the numbers in the parameter's quantity; the other four must not be
  // converted.
  profile->arrays = {{1}, {2}, {3}, {4}, {273.15, 283.15, 293.15}};
  Show();
  // A pasted type name changes the quantity without converting.
  ClickCell(1, 6);
  client->clipboard = L"Length ( mm )";
  logic->Paste();
  EXPECT_EQ(t->quantity_, 10);
  // The stored number is untouched and now counts as metres, unlike with the drop-down below.
  EXPECT_DOUBLE_EQ(t->value_, 293.15);
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(t->quantity_, 20);
  // The drop-down converts: 20 °C shown stays 20, now millimetres, stored as 0.02 m.
  auto pickNext = [&](int row) {
    ClickCell(row, 6);
    ClickCell(row, 6);  // the current cell opens its editor with the type list
    ui::test::Input::Key(VK_DOWN);
  };
  pickNext(1);
  EXPECT_EQ(t->quantity_, 10);
  // Compared with a tolerance, since 293.15 goes through the shown 20 and back into metres in
  // floating point.
  EXPECT_NEAR(t->value_, 0.02, 1e-12);
  EXPECT_EQ(Cell(1, 3), L"20");
  // The array's numbers are converted in parallel, all of them.
  pickNext(2);
  EXPECT_EQ(profile->quantity_, 10);
  // The last of the three stands for the others: 293.15 shows as 20 and becomes 0.02.
  EXPECT_NEAR(profile->arrays[4][2], 0.02, 1e-12);
  // A converter that fails refuses the change: quantity and numbers stay, the user is told.
  client->failingQuantities = {10};
  auto cold = Add(L"C", L"Cold", 0, 253.15, 20);
  Show();
  const std::size_t told = client->messages.size();
  pickNext(3);
  EXPECT_EQ(cold->quantity_, 20);
  EXPECT_DOUBLE_EQ(cold->value_, 253.15);
  EXPECT_EQ(client->messages.size(), told + 1);
}

}  // namespace
