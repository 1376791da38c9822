// The network grid: contents (node rows, the lower-triangular link matrix), value texts, cell
// editing and the link tooltips.
#include <cmath>

#include <boost/algorithm/string/predicate.hpp>

#include "panels/host/tabrix_frame.h"
#include "panels/host/window_text.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/network_frame.h"
#include "panels/rom/rom_strings.h"
#include "platform/com/picture.h"

namespace rom_panels {

namespace {

long Rows(gridkit::IGridControl* g) { return GridGetLong(g, gridkit::member::kRows); }
long Cols(gridkit::IGridControl* g) { return GridGetLong(g, gridkit::member::kCols); }
}  // namespace

CZNQString CNetworkAssemblyFrame::FormatParamValue(const boost::shared_ptr<IZNQUIExcelParam>& param) {
  if (!param) return {};
  if (param->HasDependency()) return CZNQString(RomText(45068));
  double value = 0;
  param->GetValue(value);
  auto services = Services();
  if (!services) return CZNQString(std::to_wstring(value));
  return services->FormatValue(value, param->GetUnitKind());
}

bool CNetworkAssemblyFrame::ParseParamValue(const CZNQString& text, const boost::shared_ptr<IZNQUIExcelParam>& param,
                                            double& value) {
  auto services = Services();
  return param && services && services->ParseValue(text, param->GetUnitKind(), value);
}

void CNetworkAssemblyFrame::SetDependencyPicture(int row, int col, bool pressed) {
  if (!m_vsGrid) return;
  GridPutCellLong(m_vsGrid, gridkit::kCellPictureAlignment, row, col, kPicAlignRightCenter);
  const long twips = GridGetCellLong(m_vsGrid, gridkit::kCellHeight, 0, 0);
  const int h = static_cast<int>(gridkit::TwipsToPixels(twips, 96));
  if (h < 3) return;
  // Every cell shows the same two pictures: they are drawn once per height and shared (the
  // cells only point at them).
  auto& cached = m_fxPictures[{h, pressed}];
  if (!cached.picture) {
    mfc::CFont font;
    CreateSystemUIFont(font);
    IPictureDisp* picture = CreateThemedButtonBitmap(m_grid.grid->GetHwnd(), h - 1, h - 1, pressed, CZNQString(L"Fx"),
                                                     static_cast<HFONT>(font.m_hObject));
    if (!picture) return;
    cached.picture.reset(picture, [](IPictureDisp* p) { p->Release(); });
    IPicture* pic = nullptr;
    if (SUCCEEDED(picture->QueryInterface(IPicture::kIid, reinterpret_cast<void**>(&pic))) && pic) {
      pic->get_Handle(&cached.handle);
      pic->Release();
    }
  }
  if (!cached.handle) return;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I8;
  v.llVal = static_cast<long long>(cached.handle);
  m_vsGrid->put_Cell(gridkit::kCellPicture, row, col, -1, -1, v);
}

void CNetworkAssemblyFrame::RefreshGrid(bool rebuild) {
  if (!m_vsGrid || !m_root.object) return;
  m_vsGrid->AddRef();
  SetGridRedraw(m_vsGrid, true);
  if (rebuild) {
    GridPutLong(m_vsGrid, gridkit::member::kRows, 1);
    GridPutLong(m_vsGrid, gridkit::member::kCols, m_fixedColumnCount);
  }
  const auto nodes = m_root.GetAll(&IZNQNetworkAssembly::GetNodes);
  auto services = Services();
  std::vector<CZNQString> keys;
  keys.reserve(nodes.size());
  for (const auto& n : nodes) keys.push_back(n.object->GetKey());
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const auto& node = nodes[k];
    long row = m_headerRow + 1 + static_cast<long>(k);
    if (rebuild) {
      row = Rows(m_vsGrid);
      GridPutLong(m_vsGrid, gridkit::member::kRows, row + 1);
    }
    GridSetCellText(m_vsGrid, row, m_colNumber, std::to_wstring(k + 1));
    GridPutCellLong(m_vsGrid, gridkit::kCellAlignment, row, m_colNumber, kAlignCenterCenter);
    GridSetCellText(m_vsGrid, row, m_colName, node.object->GetName().str());
    GridPutCellLong(m_vsGrid, gridkit::kCellAlignment, row, m_colName, kAlignLeftCenter);
    znq_shared_array<CZNQString> faceNames, faceIds;
    node.object->GetFaces(faceNames, faceIds);
    // The face label: the product's picture library is outside the system, so the name cell
    // says how many faces the node stands for.
    if (!faceIds.empty())
      GridSetCellText(m_vsGrid, row, m_colName,
                      node.object->GetName().str() + L" [" + std::to_wstring(faceIds.size()) + L"]");
    for (const auto& [col, kind] : {std::pair{m_colCapacitance, rom_kinds::kNodeCapacitance},
                                    std::pair{m_colParam1233, rom_kinds::kNodeAmbientResistance},
                                    std::pair{m_colParam504, rom_kinds::kNodePower}}) {
      if (col < 0) continue;
      GridSetCellText(m_vsGrid, row, col, FormatParamValue(node.object->GetParam(kind)).str());
      GridPutCellLong(m_vsGrid, gridkit::kCellAlignment, row, col, kAlignLeftCenter);
    }
    SetDependencyPicture(static_cast<int>(row), m_colParam504, false);
    double result = 0;
    int unitKind = 0;
    if (m_root.object->GetNodeResult(Project(), static_cast<int>(k), rom_kinds::kResultQuantity, result, unitKind))
      GridSetCellText(m_vsGrid, row, m_colResult,
                      services ? services->FormatValue(result, unitKind).str() : std::to_wstring(result));
    GridPutCellLong(m_vsGrid, gridkit::kCellAlignment, row, m_colResult, kAlignLeftCenter);
    GridPutCellLong(m_vsGrid, gridkit::kCellBackColor, row, m_colResult, static_cast<long>(m_disabledColor));
    GridSetCellText(m_vsGrid, row, m_colGoal, m_root.object->GetGoalName(node.object->GetGoal()).str());
    GridPutCellLong(m_vsGrid, gridkit::kCellAlignment, row, m_colGoal, kAlignLeftCenter);
    long column = m_colGoal + 1 + static_cast<long>(k);
    if (rebuild) {
      column = Cols(m_vsGrid);
      GridPutLong(m_vsGrid, gridkit::member::kCols, column + 1);
    }
    GridSetCellText(m_vsGrid, m_headerRow, column, std::to_wstring(row - m_headerRow));
    // The column of node k is grey from the first node row down to node k's own row.
    m_vsGrid->put_Cell(gridkit::kCellBackColor, m_headerRow + 1, column, row, column,
                       platform::com::VariantOfI4(static_cast<LONG>(m_disabledColor)));
    for (std::size_t j = 0; j < k; ++j) {
      const auto link = node.object->GetLink(keys[j].c_str());
      // A rebuilt row starts empty: only its links need writing (a large network has few links
      // per node, and the matrix is N x N).
      if (rebuild && !link) continue;
      const long cell = m_colGoal + 1 + static_cast<long>(j);
      GridSetCellText(m_vsGrid, row, cell,
                      link ? FormatParamValue(link->GetParam(rom_kinds::kLinkResistance)).str() : std::wstring());
      GridPutCellLong(m_vsGrid, gridkit::kCellAlignment, row, cell, kAlignLeftCenter);
    }
  }
  if (rebuild) {
    m_newNodeRow = static_cast<int>(Rows(m_vsGrid));
    GridPutLong(m_vsGrid, gridkit::member::kRows, m_newNodeRow + 1);
  }
  GridSetCellText(m_vsGrid, m_newNodeRow, m_colNumber, L"*");
  GridPutCellLong(m_vsGrid, gridkit::kCellAlignment, m_newNodeRow, m_colNumber, kAlignLeftCenter);
  m_grid.grid->AutoSize(true, true);
  // The fitted width counts the text only: the "Fx" button beside it needs its own room.
  long width = 0;
  if (m_colParam504 >= 0 && SUCCEEDED(m_vsGrid->get_ColWidth(m_colParam504, &width)))
    m_vsGrid->put_ColWidth(m_colParam504, width + GridGetCellLong(m_vsGrid, gridkit::kCellHeight, 0, 0) + 60);
  SetGridRedraw(m_vsGrid, false);
  m_vsGrid->Release();
}

void CNetworkAssemblyFrame::PauseTooltip() {
  m_hoverEnabled = false;
  m_tooltipPause.request([this] { m_hoverEnabled = true; }, std::chrono::milliseconds(500));
}

void CNetworkAssemblyFrame::OnGridMouseMove(short, short, float x, float) {
  m_mouseX = static_cast<int>(x);
  std::wstring text;
  const int row = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kMouseRow));
  const int col = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kMouseCol));
  HWND editor = nullptr;
  m_vsGrid->get_EditWindow(&editor);
  const int j = ColumnToNodeIndex(col), k = RowToNodeIndex(row);
  if (m_hoverEnabled && row != -1 && col != -1 && !editor && j != -1 && k != -1) {
    auto a = m_root.Get(&IZNQNetworkAssembly::GetNode, j), b = m_root.Get(&IZNQNetworkAssembly::GetNode, k);
    if (a.object && b.object &&
        static_cast<COLORREF>(GridGetCellLong(m_vsGrid, gridkit::kCellBackColor, row, col)) != m_disabledColor)
      text = RomTextWith(5724, a.object->GetName().str() + L" (" + std::to_wstring(j + 1) + L")",
                         b.object->GetName().str() + L" (" + std::to_wstring(k + 1) + L")");
  }
  const std::wstring current = GridGetText(m_vsGrid, gridkit::member::kToolTipText);
  if (!boost::iequals(current, text)) GridPutText(m_vsGrid, gridkit::member::kToolTipText, text);
}

void CNetworkAssemblyFrame::OnGridBeforeEdit(int row, int col, bool& cancel) {
  m_grid.grid->SetComboList(row, col, L"");
  if (static_cast<COLORREF>(GridGetCellLong(m_vsGrid, gridkit::kCellBackColor, row, col)) == m_disabledColor) {
    cancel = true;
    return;
  }
  if (!IsNodeRow(row)) return;
  if (col == m_colNumber || col == m_colResult) {
    cancel = true;
  } else if (col == m_colParam504) {
    auto node = m_root.Get(&IZNQNetworkAssembly::GetNode, RowToNodeIndex(row));
    auto param = node.object ? node.object->GetParam(rom_kinds::kNodePower) : nullptr;
    cancel = param && param->HasDependency();
  } else if (col == m_colGoal) {
    std::wstring list;
    for (int goal = 0; goal < 3; ++goal) {
      if (!list.empty()) list += L"|";
      list += m_root.object->GetGoalName(goal).str();
    }
    m_grid.grid->SetComboList(row, col, list.c_str());
  }
}

void CNetworkAssemblyFrame::OnGridAfterEdit(int row, int col) {
  PauseTooltip();
  // After the edit the cell holds what was typed (the editor's own text is gone with it).
  std::wstring text = m_grid.grid->GetEditText().str();
  if (text.empty()) text = GridCellText(m_vsGrid, row, col);
  if (text.empty()) {
    RefreshGrid(true);
    return;
  }
  if (row == m_newNodeRow && col == m_colName) {
    if (CheckNodeName(text.c_str(), -1))
      AddNodeByName(text.c_str());
    else
      RefreshGrid(true);
    return;
  }
  if (!IsNodeRow(row)) return;
  const int index = RowToNodeIndex(row);
  auto node = m_root.Get(&IZNQNetworkAssembly::GetNode, index);
  if (!node.object) return;
  if (col == m_colName) {
    if (CheckNodeName(text.c_str(), index))
      node.Set(&IZNQNetworkAssemblyNode::SetName)(text.c_str());
    else
      GridSetCellText(m_vsGrid, row, col, node.object->GetName().str());
  } else if (col == m_colCapacitance || col == m_colParam504 || col == m_colParam1233) {
    const int kind = col == m_colCapacitance ? rom_kinds::kNodeCapacitance
                     : col == m_colParam504  ? rom_kinds::kNodePower
                                             : rom_kinds::kNodeAmbientResistance;
    auto param = node.Get(&IZNQNetworkAssemblyNode::GetParam, kind);
    double value = 0;
    if (param.object && ParseParamValue(CZNQString(text), param.object, value))
      param.Set(&IZNQUIExcelParam::SetValue)(value);
    GridSetCellText(m_vsGrid, row, col, FormatParamValue(param.object).str());
  } else if (col == m_colGoal) {
    node.Set(&IZNQNetworkAssemblyNode::SetGoal)(m_grid.grid->GetComboIndex());
  } else if (IsLinkColumn(col)) {
    const CZNQString key = GetColumnNodeKey(col);
    if (key.empty()) return;
    bool created = false;
    UIObjEditor<IZNQNetworkAssemblyLink> link = node.Get(&IZNQNetworkAssemblyNode::GetLink, key.c_str());
    if (!link.object) {
      link = UIObjEditor<IZNQNetworkAssemblyLink>(node.Set(&IZNQNetworkAssemblyNode::AddLink)(key.c_str()), m_root.changed);
      created = true;
    }
    auto param = link.Get(&IZNQNetworkAssemblyLink::GetParam, rom_kinds::kLinkResistance);
    double value = 0;
    const bool read = param.object && ParseParamValue(CZNQString(text), param.object, value);
    if (read && std::fabs(value) >= 1e-15) {
      param.Set(&IZNQUIExcelParam::SetValue)(value);
    } else if (created || (read && std::fabs(value) < 1e-300)) {
      node.Set(&IZNQNetworkAssemblyNode::RemoveLink)(key.c_str());
    } else if (param.object) {
      GridSetCellText(m_vsGrid, row, col, FormatParamValue(param.object).str());
    }
    RefreshGrid(false);
  }
}

void CNetworkAssemblyFrame::OnGridMouseDown(short, short, float, float) {
  const int row = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kMouseRow));
  const int col = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kMouseCol));
  if (!IsNodeRow(row) || col != m_colParam504 || !IsOverCellButton()) return;
  auto node = m_root.Get(&IZNQNetworkAssembly::GetNode, RowToNodeIndex(row));
  if (!node.object) return;
  SetDependencyPicture(row, m_colParam504, true);
  // The host's dependency editor belongs to the product core, which the stand-in does not
  // have: the parameter is left as it is, and the button is drawn released again.
  ++dependencyEditorOpened;
  RefreshGrid(true);
}

}  // namespace rom_panels
