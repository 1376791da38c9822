/*
 * Shows the PCB model's layers in a grid and writes picked materials back through the host.
 * Initialize subscribes to the host, sets the grid up and fills names and thicknesses; FillValues
 * and FillChoices fill the remaining columns and run again on the host's signals. An edit passes
 * through OnGridBeforeEdit, which keeps the offered list in m_list, and then OnGridAfterEdit,
 * which reads the picked position against that list. Row 0 holds the headers, so grid row r stands
 * for layer r - 1.
 */
#include "panels/rom/layers_tab.h"

#include <cstdio>

#include "panels/rom/grid_access.h"
#include "panels/rom/panel_helpers.h"
#include "panels/rom/rom_strings.h"
#include "platform/host/host_services.h"
#include "platform/mfc/afx.h"
#include "platform/units/units_converter.h"

namespace rom_panels {

namespace {
constexpr QJUnitsEnum kLayerValueKind = 8;

std::wstring ThicknessText(double metres) {
  char buffer[64];
  // Metres become micrometres with three significant digits: 0.0000175 gives "17.5".
  std::snprintf(buffer, sizeof buffer, "%.3g", metres * 1000000.0);
  return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}
}  // namespace

CLintraLayersTab::~CLintraLayersTab() {
  // The connected handlers capture this; left connected, the host's next signal would call into a
  // destroyed tab.
  for (auto& c : m_subscriptions) c.disconnect();
}

bool CLintraLayersTab::Create(HWND parent) {
  // Makes MFC work with this module's own state while the window is created; the previous state
  // returns when the function ends.
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (!m_grid.Create(mfc::CWnd::FromHandle(parent))) return false;
  m_grid.grid->Show(SW_SHOW);
  return true;
}

gridkit::IGridControl* CLintraLayersTab::Control() const { return m_grid.grid ? m_grid.grid->GetGrid() : nullptr; }

// Asked of the host at each use, so a model the host has since replaced is not kept here.
IZNQUILintra* CLintraLayersTab::Model() const { return m_host ? m_host->GetLintraModel() : nullptr; }

void CLintraLayersTab::Initialize(const boost::shared_ptr<IZNQGUIProject>& project,
                                  const boost::shared_ptr<IZNQUIAdvancedPCBLayersTab>& host) {
  m_host = host;
  m_project = project;
  if (m_host) {
    // Earlier handles stay in the list.
    m_subscriptions.push_back(m_host->ConnectLayerValuesChanged([this] { FillValues(); }));
    m_subscriptions.push_back(m_host->ConnectLayerChoicesChanged([this] { FillChoices(); }));
  }
  auto* grid = m_grid.grid.get();
  // The signals are already connected at this point; without a grid their handlers return at once.
  if (!grid) return;
  CGridRedrawLock lock(grid->GetGrid());
  grid->Setup(1, 0, 0, 1, true, false);
  grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnGridBeforeEdit(row, col, cancel); });
  // Closing the list reports the edit as finished, without waiting for another key.
  grid->SetComboCloseUpHandler([](int, int, bool& finish) { finish = true; });
  grid->SetSelChangeHandler([] {});
  grid->SetAfterEditHandler([this](int row, int col) { OnGridAfterEdit(row, col); });
  grid->SetFixedRows(1);
  grid->SetCols(kColumns);
  grid->SetEditable(2);
  grid->SetExtendLastCol(true);
  // Integer division leaves a rest: 605 pixels over 6 columns give 100 each, and the last column,
  // set to extend, takes up the other 5.
  const int width = grid->GetClientWidth(), cols = grid->GetCols();
  if (cols != 0)
    for (int c = 0; c < cols; ++c) grid->SetColWidth(c, width / cols);
  IZNQUILintra* model = Model();
  const int layers = model ? static_cast<int>(model->GetLayerThicknesses().size()) : 0;
  grid->SetRows(layers + 1);
  const int headers[kColumns] = {32538, 517, 41641, 32525, 518, 41730};
  for (int c = 0; c < kColumns; ++c) grid->SetTextMatrix(0, c, RomText(headers[c]).c_str());
  if (model) {
    const auto thicknesses = model->GetLayerThicknesses();
    for (int i = 0; i < layers; ++i) {
      CZNQString name;
      model->GetLayerName(name, i);
      grid->SetTextMatrix(i + 1, 0, name.c_str());
      grid->SetTextMatrix(i + 1, 1, ThicknessText(thicknesses[static_cast<std::size_t>(i)]).c_str());
    }
  }
  FillValues();
  FillChoices();
}

void CLintraLayersTab::FillValues() {
  auto* grid = m_grid.grid.get();
  IZNQUILintra* model = Model();
  if (!grid || !model) return;
  grid->SetColHidden(5, model->GetLayerValueKinds().empty());
  const auto units = m_project ? m_project->GetUnitsConverter() : boost::shared_ptr<IZNQUIUnitsConverter>();
  for (int r = 1; r < grid->GetRows(); ++r) {
    bool notAvailable = false;
    const double value = model->GetLayerValue(m_project, r - 1, notAvailable);
    if (notAvailable) {
      grid->SetTextMatrix(r, 5, RomText(14032).c_str());
      continue;
    }
    CZNQString text;
    // Without a converter, or when formatting fails, the cell keeps the text it had.
    if (units && units->FormatQuantity(kLayerValueKind, value, text)) grid->SetTextMatrix(r, 5, text.c_str());
  }
}

void CLintraLayersTab::FillChoices() {
  auto* grid = m_grid.grid.get();
  IZNQUILintra* model = Model();
  const auto provider = m_host ? m_host->GetLayerChoiceProvider() : boost::shared_ptr<IZNQLayerChoiceProvider>();
  if (!grid || !model || !provider) return;
  // The model hands out four defaults at once; the three material columns use the first three.
  PCBLayerItem defaults[4];
  model->GetLayerDefaults(defaults[0], defaults[1], defaults[2], defaults[3]);
  for (int r = 1; r < grid->GetRows(); ++r) {
    PCBLayerItem own[3];
    model->GetLayerChoices(r - 1, own[0], own[1], own[2]);
    for (int k = 0; k < 3; ++k) {
      CZNQString name;
      int scratch = 0;
      // An empty item means that the layer has no material of its own, so the default's name is
      // shown with string 519 after it. If the provider has no name for the item, the cell stays
      // as it was.
      const bool useDefault = !own[k];
      if (!provider->GetChoiceName(useDefault ? defaults[k] : own[k], k, scratch, name)) continue;
      const std::wstring text = useDefault ? name.str() + L" " + RomText(519) : name.str();
      grid->SetTextMatrix(r, 2 + k, text.c_str());
    }
  }
}

void CLintraLayersTab::OnGridBeforeEdit(int row, int col, bool& cancel) {
  // Refusal is set first, so that each early return below leaves the cell closed;
  // SetCellChoiceList at the end is what opens it.
  cancel = true;
  // Takes away the list of the cell edited before.
  if (auto* control = Control()) GridPutText(control, gridkit::member::kComboList, L"");
  IZNQUILintra* model = Model();
  const auto provider = m_host ? m_host->GetLayerChoiceProvider() : boost::shared_ptr<IZNQLayerChoiceProvider>();
  if (!model || !provider) return;
  PCBLayerItem defaults[4];
  model->GetLayerDefaults(defaults[0], defaults[1], defaults[2], defaults[3]);
  if (row < 1 || col < 2 || col > 4) return;
  const int kind = col - 2;
  m_list = BuildCellChoiceList(*provider, defaults[kind], kind, RomText(519));
  SetCellChoiceList(Control(), m_list, cancel);
}

void CLintraLayersTab::OnGridAfterEdit(int row, int col) {
  if (row < 1 || col < 2 || col > 4 || !Control()) return;
  IZNQUILintra* model = Model();
  const auto provider = m_host ? m_host->GetLayerChoiceProvider() : boost::shared_ptr<IZNQLayerChoiceProvider>();
  if (!model || !provider) return;
  const int chosen = static_cast<int>(GridGetLong(Control(), gridkit::member::kComboIndex));
  const int kind = col - 2;
  // The commit handler holds its own reference to the host, so it does not depend on this tab. A
  // provider was obtained above, so the host is not null here.
  auto host = m_host;
  // The table is refilled when the host tells the change.
  ApplyCellChoice(*provider, model, m_list, chosen, kind, GetLayerItem(row - 1, kind), SetLayerItem(row - 1, kind),
                  [host] { host->CommitLayerChange(); });
}

// The returned function asks for the model when it is called, not when it is made, and gives an
// empty item when there is no model or the kind is outside 0 to 2.
LayerItemGetter CLintraLayersTab::GetLayerItem(int layer, int kind) {
  auto host = m_host;
  return [host, layer, kind]() -> PCBLayerItem {
    IZNQUILintra* model = host ? host->GetLintraModel() : nullptr;
    PCBLayerItem items[3];
    if (!model || kind < 0 || kind > 2) return {};
    model->GetLayerChoices(layer, items[0], items[1], items[2]);
    return items[kind];
  };
}

LayerItemSetter CLintraLayersTab::SetLayerItem(int layer, int kind) {
  auto host = m_host;
  return [host, layer, kind](PCBLayerItem item) {
    IZNQUILintra* model = host ? host->GetLintraModel() : nullptr;
    PCBLayerItem items[3];
    if (!model || kind < 0 || kind > 2) return;
    // The model stores the three materials together, so the other two are read first and written
    // back: for kind 1, items 0 and 2 go back as they came.
    model->GetLayerChoices(layer, items[0], items[1], items[2]);
    items[kind] = std::move(item);
    model->SetLayerChoices(layer, items[0], items[1], items[2]);
  };
}

}  // namespace rom_panels
