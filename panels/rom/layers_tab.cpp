#include "panels/rom/layers_tab.h"

#include "panels/rom/grid_access.h"
#include "panels/rom/panel_helpers.h"
#include "panels/rom/rom_strings.h"
#include "platform/mfc/afx.h"

namespace rom_panels {

bool CLintraLayersTab::Create(HWND parent) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (!m_grid.Create(mfc::CWnd::FromHandle(parent))) return false;
  m_grid.grid->Show(SW_SHOW);
  m_grid.grid->SetBeforeEditHandler([this](int row, int col, bool& cancel) { OnGridBeforeEdit(row, col, cancel); });
  m_grid.grid->SetAfterEditHandler([this](int row, int col) { OnGridAfterEdit(row, col); });
  return true;
}

gridkit::IGridControl* CLintraLayersTab::Control() const { return m_grid.grid ? m_grid.grid->GetGrid() : nullptr; }

void CLintraLayersTab::SetData(const boost::shared_ptr<IZNQUIAdvancedPCBLayersTab>& layers) {
  m_layers = layers;
  Fill();
}

std::wstring CLintraLayersTab::ItemText(const LayerItem& item, int kind) {
  if (!m_layers || !m_layers->GetCatalogue()) return {};
  auto& catalogue = *m_layers->GetCatalogue();
  CZNQString name;
  int extra = 0;
  if (item) return catalogue.GetName(item, kind, extra, name) ? name.str() : std::wstring();
  auto* table = m_layers->GetLayerTable();
  if (!table) return {};
  LayerItem defaults[3];
  int fourth = 0;
  table->GetDefaultItems(defaults, fourth);
  if (!catalogue.GetName(defaults[kind], kind, extra, name)) return {};
  return name.str() + L" " + RomText(519);
}

void CLintraLayersTab::Fill() {
  auto* grid = m_grid.grid.get();
  if (!grid) return;
  CGridRedrawLock lock(grid->GetGrid());
  auto* table = m_layers ? m_layers->GetLayerTable() : nullptr;
  const int rows = table ? table->GetRowCount() : 0;
  grid->Setup(1 + rows, kColumns, 0, 1, true, false);
  grid->SetFixedRows(1);
  grid->SetFixedCols(0);
  grid->SetEditable(2);
  const int headers[kColumns] = {5741, 5741, 5742, 5743, 5744, 5745};
  grid->SetTextMatrix(0, 0, L"#");
  for (int c = 1; c < kColumns; ++c) grid->SetTextMatrix(0, c, RomText(headers[c]).c_str());
  for (int r = 0; r < rows; ++r) {
    grid->SetTextMatrix(r + 1, 0, std::to_wstring(r + 1).c_str());
    grid->SetTextMatrix(r + 1, 1, table->GetLayerName(r).str().c_str());
    LayerItem items[3];
    table->GetRowItems(r, items);
    for (int kind = 0; kind < 3; ++kind)
      grid->SetTextMatrix(r + 1, 2 + kind, ItemText(items[kind], kind).c_str());
    grid->SetTextMatrix(r + 1, 5, table->GetThicknessText(r).str().c_str());
  }
  grid->AutoSize(true, false);
  // The fitted width counts the text only: an item cell's drop-down button needs its own room.
  auto* control = grid->GetGrid();
  const long button = GridGetCellLong(control, gridkit::kCellHeight, 0, 0) + 60;
  for (int c = 2; c <= 4; ++c) {
    long width = 0;
    if (SUCCEEDED(control->get_ColWidth(c, &width))) control->put_ColWidth(c, width + button);
  }
}

void CLintraLayersTab::OnGridBeforeEdit(int row, int col, bool& cancel) {
  cancel = true;
  if (auto* control = Control()) GridPutText(control, gridkit::member::kComboList, L"");
  auto* table = m_layers ? m_layers->GetLayerTable() : nullptr;
  if (!table) return;
  LayerItem defaults[3];
  int fourth = 0;
  table->GetDefaultItems(defaults, fourth);
  if (row >= 1 && col >= 2 && col <= 4) SetCellChoiceList(defaults[col - 2], col - 2, cancel);
}

void CLintraLayersTab::OnGridAfterEdit(int row, int col) {
  if (row < 1 || col < 2 || col > 4 || !Control()) return;
  const int chosen = static_cast<int>(GridGetLong(Control(), gridkit::member::kComboIndex));
  const int kind = col - 2;
  ApplyCellChoice(kind, GetRowItem(row, kind), SetRowItem(row, kind), chosen);
  Fill();
}

void CLintraLayersTab::SetCellChoiceList(const LayerItem& defaultItem, int kind, bool& cancel) {
  if (!m_layers || !m_layers->GetCatalogue()) return;
  m_list = BuildCellChoiceList(*m_layers->GetCatalogue(), defaultItem, kind, RomText(519));
  rom_panels::SetCellChoiceList(Control(), m_list, cancel);
}

void CLintraLayersTab::ApplyCellChoice(int kind, const LayerItemGetter& getter, const LayerItemSetter& setter,
                                       int chosen) {
  if (!m_layers || !m_layers->GetCatalogue()) return;
  auto layers = m_layers;
  rom_panels::ApplyCellChoice(*layers->GetCatalogue(), layers->GetLayerTable(), m_list, chosen, kind, getter, setter,
                              [layers] { layers->NotifyChanged(); });
}

LayerItemGetter CLintraLayersTab::GetRowItem(int row, int kind) {
  auto layers = m_layers;
  return [layers, row, kind]() -> LayerItem {
    auto* table = layers ? layers->GetLayerTable() : nullptr;
    LayerItem items[3];
    if (!table || kind < 0 || kind > 2 || !table->GetRowItems(row - 1, items)) return {};
    return items[kind];
  };
}

LayerItemSetter CLintraLayersTab::SetRowItem(int row, int kind) {
  auto layers = m_layers;
  return [layers, row, kind](const LayerItem& item) {
    auto* table = layers ? layers->GetLayerTable() : nullptr;
    LayerItem items[3];
    if (!table || kind < 0 || kind > 2 || !table->GetRowItems(row - 1, items)) return;
    items[kind] = item;
    table->SetRowItems(row - 1, items);
  };
}

}  // namespace rom_panels
