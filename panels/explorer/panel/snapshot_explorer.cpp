// The snapshot tool's scenarios of this module. "component-explorer": the component explorer
// panel in the stand-in CAD host's task pane, opened by the panel host for the stand-in core's
// component-explorer object over the heatsink example, expanded, the fins' material cell
// current so that the information grid lists its parameters. "user-parameters": the
// user-parameter table of the heatsink's parameters (a number in its display units, an
// expression with a reference, a table, a quantity mismatch marked), as a later
// user-parameters panel shows it.
#include <functional>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/explorer/panel/explorer_frame.h"
#include "panels/explorer/panel/standin_explorer_host.h"
#include "panels/explorer/user_params/user_params_logic.h"
#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "platform/host/recording_host.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/host/scripted_services.h"
#include "platform/present/scenarios.h"

namespace {

using namespace component_explorer_panel;

present::Scene OpenExplorerScene(const std::function<void(CComponentsExplorerFrame&)>& then = nullptr) {
  present::Scene scene;
  // Made on the first call and shared by the explorer scenes of one process, so what the core
  // records, such as picked faces, carries over from one scene to the next.
  static host::ScriptedServices services = host::MakeScriptedServices();
  static auto core = boost::make_shared<StandinExplorerHost>(standin_components::Model::Heatsink);
  services.host_object->Answer<IComponentsExplorerHost>(core);
  services.host_object->Answer<IZNQUIComponentsExplorer>(core);
  RegisterExplorerTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  ITabrixCtrl::InitializeData data;
  data.hostObject = services.host_object;
  boost::shared_ptr<IZNQUnknown> exposed;
  // The rectangle is taken before the panel is created and restored afterwards, so the picture
  // keeps the host window's size even if creation changes it.
  RECT hostRect{};
  GetWindowRect(container->HostWindow(), &hostRect);
  Tabrix::CreateTabrix(u"Components", u"IDB_CE_ASSEMBLY", container, data, exposed);
  MoveWindow(container->HostWindow(), hostRect.left, hostRect.top, hostRect.right - hostRect.left,
             hostRect.bottom - hostRect.top, TRUE);
  // Added before the check below, so a scene whose panel was not made still has its window beside
  // the note.
  scene.windows.push_back(container->HostWindow());
  // A missing control, a missing frame or a panel of another type ends as a null frame, which the
  // next check turns into a note.
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"Components", container).get());
  auto* frame = control && control->Frame() ? dynamic_cast<CComponentsExplorerFrame*>(control->Frame()->Stack()->GetPanel(0)) : nullptr;
  if (!frame || !frame->Logic()) {
    scene.notes.push_back("the component explorer was not made");
    return scene;
  }
  frame->LoadContent();
  // The search below sees just the rows the grid has at that moment, so loading and expanding must
  // come first.
  frame->Logic()->ExpandAll();
  FlexGrid::IFlexGrid* left = frame->leftGrid.grid.get();
  // Row 0 holds the column titles and column 0 the component names, so both loops start at 1. The
  // loops do not stop at a match: a second row named "Fins" would be clicked too, and the last
  // click would decide the current cell.
  for (int r = 1; r < left->GetRows(); ++r)
    if (std::wstring(left->GetText(r, 0)) == L"Fins")
      for (int c = 1; c < left->GetCols(); ++c)
        if (std::wstring(left->GetText(0, c)) == L"Solid material") {
          RECT cell{};
          if (left->GetCellRect(r, c, cell)) {
            // The middle of the cell: left 100, right 180, top 40 and bottom 60 give the point
            // 140, 50.
            const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            // SendMessageW returns after the grid has handled the message, so the click is
            // complete before the columns are sized and the flyout step runs.
            SendMessageW(left->GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(left->GetHwnd(), WM_LBUTTONUP, 0, at);
          }
        }
  AutoSizeGrid(left, true, false);
  if (then) then(*frame);
  return scene;
}

// The database item flyout over the information grid, as the logic fills it for a material.
void OpenDatabaseItemFlyout(CComponentsExplorerFrame& frame) {
  auto client = frame.Logic()->GetClientUI();
  client->ShowDBItemSelection(L"Solid material", [](const wchar_t*) {});
  auto* ui = client->GetDBItemSelectionUI();
  // Asked for after the Show call, which opens the flyout; without an interface the scene stays as
  // it is, with no entries.
  if (!ui) return;
  // The returned handle serves as the parent of later items, and 0 puts an item at the top level.
  // So "Metals" gets two children and "Polymers" one.
  const auto metals = ui->InsertTreeItem(L"Metals", 0);
  ui->InsertTreeItem(L"Aluminium 6063", metals);
  const auto copper = ui->InsertTreeItem(L"Copper (pure)", metals);
  const auto polymers = ui->InsertTreeItem(L"Polymers", 0);
  ui->InsertTreeItem(L"Polycarbonate", polymers);
  ui->SelectTreeItem(copper);
  ui->AddComboItem(L"Project materials");
  ui->AddComboItem(L"Engineering database");
  ui->SetComboSelection(1);
}

// The face selection flyout with faces the user picked in the view, one entry selected.
void OpenFaceFlyout(CComponentsExplorerFrame& frame) {
  auto client = frame.Logic()->GetClientUI();
  client->ShowFaceSelection(L"Surface source faces", [](const znq_shared_array<std::wstring>&) {}, 0);
  auto* ui = client->GetFaceSelectionUI();
  if (!ui) return;
  ui->AddFace(L"Face<19>Die");
  ui->AddFace(L"Face<20>Die");
  ui->AddFace(L"Face<7>Fin 1");
  // LB_SETSEL takes a zero-based index, so 1 marks the second entry, and it works on
  // multiple-selection list boxes only. List() is null while the flyout is closed.
  if (HWND list = frame.FaceFlyoutPart()->List()) ::SendMessageW(list, LB_SETSEL, TRUE, 1);
}

// ---- The user-parameter table ----

class Param : public user_params::IZNQUIExcelParam {
 public:
  Param(std::wstring id, std::wstring name, int kind, double value, int quantity)
      : id_(std::move(id)), name_(std::move(name)), kind_(kind), value_(value), quantity_(quantity) {}
  void GetValue(double& v) override { v = value_; }
  void GetQuantity(int& q) override { q = quantity_; }
  // Leaves the vectors as the caller passed them, so the fan curve has a table's kind but no
  // points.
  void GetTable(std::vector<double>&, std::vector<double>&, std::vector<double>&, std::vector<double>&) override {}
  std::wstring GetExpression() override { return expression; }
  std::wstring GetId() override { return id_; }
  std::wstring GetDisplayName() override { return name_; }
  void SetValue(double v) override { value_ = v; }
  // 42 is the code listed as "Number" in the scene below: the fan curve answers 0, the heat power
  // with code 8 answers 1.
  int GetQuantityFlag() override { return quantity_ == 42 ? 0 : 1; }
  int GetKind() override { return kind_; }
  void SetExpression(const std::wstring& t) override { expression = t; }
  void SetTable(const std::vector<double>&, const std::vector<double>&, const std::vector<double>&,
                const std::vector<double>&) override {}
  void SetKind(int k) override { kind_ = k; }
  void SetArrays(const std::vector<std::vector<double>>&) override {}
  void GetArrays(std::vector<std::vector<double>>&) override {}
  void SetQuantity(int q) override { quantity_ = q; }
  void SetName(const std::wstring& n) override { name_ = n; }
  bool IsVisibleInRootAssembly() override { return visible; }
  void SetVisibleInRootAssembly(bool v) override { visible = v; }
  // Not constructor arguments: the scene sets them afterwards, and Table reads the origin directly
  // from the object.
  std::wstring expression, origin;
  bool visible = true;

 private:
  std::wstring id_, name_;
  int kind_;
  double value_;
  int quantity_;
};

struct Units : IUnitsSystem {
  // The codes must agree with those given to SetQuantityTypes. A code not named here, such as 42,
  // gets an empty text.
  std::wstring UnitsText(int q) override { return q == 20 ? L"°C" : q == 8 ? L"W" : q == 10 ? L"mm" : L""; }
};

// The client side of the table logic: it owns the grid and answers the logic's questions, while
// commands such as undo or paste do nothing. Parameters are cast to Param without a check, so the
// logic may be given no other implementation of the interface.
class Table : public user_params_logic::IUserParamsClientUI,
              public CZNQAPIBaseClass<Table>,
              public boost::enable_shared_from_this<Table> {
 public:
  // Must be set before the logic initialises its grid, since GetGrid hands out this pointer
  // without ownership.
  boost::shared_ptr<FlexGrid::IFlexGrid> grid;
  long QueryInterface(boost::any& r) override { return AnswerQuery<IUserParamsClientUI, IZNQUnknown>(r); }
  FlexGrid::IFlexGrid* GetGrid() override { return grid.get(); }
  void GetResourceFolder(std::wstring& f) override { f.clear(); }
  boost::shared_ptr<IUnitsSystem> GetUnitsSystem() override { return boost::make_shared<Units>(); }
  void GetClipboardText(std::wstring& t) override { t.clear(); }
  void ClearClipboard() override {}
  void EnableUndo(bool) override {}
  void EnableRemove(bool) override {}
  void EnableApply(bool) override {}
  void EnableCopy(bool) override {}
  void EnableAdd(bool) override {}
  void EnablePaste(bool) override {}
  bool ConvertValueText(const boost::shared_ptr<IUnitsSystem>&, const std::wstring& in, int q, bool toDisplay,
                        std::wstring& out) override {
    double v = 0;
    // On text that does not parse, the output is left untouched and the caller learns it from the
    // result.
    if (!user_params_logic::ParseWholeNumber(in, v)) return false;
    // Temperatures are stored in kelvin and shown in degrees Celsius: 293.15 becomes 20 for
    // display, and 20 becomes 293.15 on the way back. Other quantities keep their number.
    if (q == 20) v = toDisplay ? v - 273.15 : v + 273.15;
    out = user_params_logic::FormatNumber(v);
    return true;
  }
  bool IsNameTaken(const std::wstring&, const std::wstring&) override { return false; }
  void GetItemName(std::wstring& origin, const ParamPtr& p) override { origin = static_cast<Param&>(*p).origin; }
  bool IsProtected(const ParamPtr&) override { return false; }
  int ShowContextMenu(POINT, const znq_shared_array<MenuCommand>&) override { return -1; }
  bool CopyToClipboard(const std::wstring&) override { return true; }
  void EnableEditInHost(bool) override {}
  void EditInHost(const ParamPtr&) override {}
  void CreateParameter(ParamPtr&) override {}
  int GetDerivedQuantity(const ParamPtr& p, bool& known) override {
    int q = 0;
    p->GetQuantity(q);
    // Parameters from "Enclosure" report a derived quantity of 8 whatever their own is. The
    // ambient temperature has 20, which gives the quantity check its mismatch; for the others
    // nothing is known and their own code comes back.
    known = static_cast<Param&>(*p).origin == L"Enclosure";
    return known ? 8 : q;
  }
  void RefreshOriginFilter() override {}
  void ShowMessage(const std::wstring&) override {}
};

struct Style : user_params_logic::IProductStyle {
  int GetCadType() override { return -1; }
  int GetIconSize() override { return 16; }
};

present::Scene UserParametersScene() {
  present::Scene scene;
  HWND window = CreateWindowExW(0, L"Static", L"User parameters", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 900, 260,
                                nullptr, nullptr, nullptr, nullptr);
  // Static, as is the logic below, because the window in the returned scene still shows the grid
  // they serve.
  static auto table = boost::make_shared<Table>();
  table->grid = FlexGrid::CreateNew();
  table->grid->Create(window, nullptr);
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
  table->grid->Move(0, 0, client.right, client.bottom);
  static boost::shared_ptr<user_params_logic::IUserParamsLogic> logic =
      user_params_logic::CreateUserParamsLogic(table, boost::make_shared<Style>());
  if (!logic || !logic->InitializeGrid()) {
    // The window is not yet in the scene here, so a failure leaves just the note.
    scene.notes.push_back("the user-parameter table was not made");
    return scene;
  }
  logic->SetQuantityTypes({{L"Number", 42}, {L"Temperature", 20}, {L"Power", 8}, {L"Length", 10}});
  auto ambient = boost::make_shared<Param>(L"5B0F6C2E-2D1A-4C59-9D43-7B1E5A4C0F11", L"Ambient", 0, 293.15, 20);
  ambient->origin = L"Enclosure";
  auto power = boost::make_shared<Param>(L"P-POWER", L"Heat Power", 0, 10, 8);
  power->origin = L"Heatsink";
  // The value stays 0 because the content of this kind is the expression, which names another
  // parameter by its id in braces: {P-POWER} is the heat power above.
  auto twice = boost::make_shared<Param>(L"P-TWICE", L"Twice the power", 7, 0, 8);
  twice->origin = L"Heatsink";
  twice->expression = L"2 * {P-POWER} + {0A5D1E33-8F2B-4E7C-A1D9-3C6B2F4E5A77@Enclosure}";
  auto curve = boost::make_shared<Param>(L"P-CURVE", L"Fan curve", 3, 0, 42);
  curve->origin = L"Heatsink";
  std::vector<ParamPtr> list{ambient, power, twice, curve};
  logic->SetParameters(znq_shared_array<ParamPtr>(list.begin(), list.end()), {});
  // The check is switched on and run after the quantity types and parameters are in place, since
  // it compares what they supply.
  logic->EnableQuantityCheck(true);
  logic->CheckQuantities();  // the table fits its columns to their texts itself
  scene.windows.push_back(window);
  return scene;
}

// The initialiser runs during static initialisation and registers the names; the constant exists
// just to make that happen. Each scene is built when its lambda is called.
const bool kExplorerScenariosAdded = [] {
  present::AddScenario("component-explorer", [] { return OpenExplorerScene(); });
  present::AddScenario("component-explorer-database-item", [] { return OpenExplorerScene(OpenDatabaseItemFlyout); });
  present::AddScenario("component-explorer-faces", [] { return OpenExplorerScene(OpenFaceFlyout); });
  present::AddScenario("user-parameters", [] { return UserParametersScene(); });
  return true;
}();

}  // namespace
