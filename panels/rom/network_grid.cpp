// The network grid: contents (node rows, the lower-triangular link matrix), value texts, cell
// editing and the link tooltips.
#include <cmath>
#include <unordered_map>

#include <boost/algorithm/string/predicate.hpp>

#include "panels/host/tabrix_frame.h"
#include "panels/host/window_text.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/network_frame.h"
#include "panels/rom/rom_strings.h"
#include "platform/flexgrid/grid.h"
#include "platform/com/picture.h"

namespace rom_panels {

namespace {


// Turns a failed HRESULT into a GridComError, so a fill stops at the first write the grid refuses.
// Success codes other than S_OK pass, as FAILED looks only at the failure bit.
void FillCheck(HRESULT hr) {
  if (FAILED(hr)) throw GridComError(hr);
}

// The fill talks to the kit's own interface, not through its dispatch table: a 1000-node
// network writes tens of thousands of cells, and each dispatched call packs its arguments.
void FillText(gridkit::IGridControl* g, long row, long col, const std::wstring& text) {
  BSTR b = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  const HRESULT hr = g->put_TextMatrix(row, col, b);
  ::SysFreeString(b);
  // Checked only after the string is freed: FillCheck may throw, and the BSTR would then leak.
  FillCheck(hr);
}

// One setting of one cell. The two -1 arguments stand where FillColumnLong passes the last row and
// column of its range.
void FillCellLong(gridkit::IGridControl* g, int setting, long row, long col, long value) {
  FillCheck(g->put_Cell(setting, row, col, -1, -1, platform::com::VariantOfI4(static_cast<LONG>(value))));
}

// One setting over the rows first..last of a column, in one call.
void FillColumnLong(gridkit::IGridControl* g, int setting, long first, long last, long col, long value) {
  FillCheck(g->put_Cell(setting, first, col, last, col, platform::com::VariantOfI4(static_cast<LONG>(value))));
}
}  // namespace

// Looks the services up on each call. RefreshGrid fetches them once and uses the other overload
// for its many cells.
CZNQString CNetworkAssemblyFrame::FormatParamValue(const boost::shared_ptr<IZNQUIExcelParam>& param) {
  return FormatParamValue(param, Services());
}

// A dependency wins over the number: such a parameter shows a fixed text, not its current value. A
// null parameter gives an empty text. Without services the value is written plainly with six
// decimals, so 2.5 reads "2.500000".
CZNQString CNetworkAssemblyFrame::FormatParamValue(const boost::shared_ptr<IZNQUIExcelParam>& param,
                                                   const boost::shared_ptr<IZNQRomProjectServices>& services) {
  if (!param) return {};
  if (param->HasDependency()) return CZNQString(RomText(45068));
  double value = 0;
  param->GetValue(value);
  if (!services) return CZNQString(std::to_wstring(value));
  return services->FormatValue(value, param->GetUnitKind());
}

// Reads the text in the parameter's own unit kind, the one FormatParamValue writes with. Without a
// parameter or services it returns false and leaves value untouched.
bool CNetworkAssemblyFrame::ParseParamValue(const CZNQString& text, const boost::shared_ptr<IZNQUIExcelParam>& param,
                                            double& value) {
  auto services = Services();
  return param && services && services->ParseValue(text, param->GetUnitKind(), value);
}

void CNetworkAssemblyFrame::SetDependencyPicture(int row, int col, bool pressed) {
  if (m_vsGrid && m_grid.grid) m_fxPictures.Show(m_vsGrid, m_grid.grid->GetHwnd(), row, col, pressed);
}

void CNetworkAssemblyFrame::SetFaceLabelPicture(long row, bool faces) {
  // A null label means that the cell's picture is to be taken away.
  HBITMAP label = faces ? m_bitmaps.LoadBitmapW(L"IDB_PM_STD_LABEL_SELECTFACE", false, true, true) : nullptr;
  VARIANT held;
  VariantInit(&held);
  FillCheck(m_vsGrid->get_Cell(gridkit::kCellPicture, row, m_colName, -1, -1, &held));
  // A fresh row has no picture to take away: only rows that show or showed one are written.
  if (label || held.lVal != 0) GridSetCellPicture(m_vsGrid, row, m_colName, label);
}

// Fills the grid from the network. With rebuild the grid is also resized and the new-node row
// moves. Without it only the cells are rewritten, so the node count must be the same as at the
// last rebuild: after adding or removing nodes pass true.
void CNetworkAssemblyFrame::RefreshGrid(bool rebuild) {
  if (!m_vsGrid || !m_root.object) return;
  m_vsGrid->AddRef();
  CGridRedrawLock lock(m_vsGrid);
  const auto nodes = m_root.GetAll(&IZNQNetworkAssembly::GetNodes);
  const long count = static_cast<long>(nodes.size());
  if (rebuild) {
    // Emptied, then sized once: rows and link columns grown one at a time would copy the whole
    // N x N matrix for every node.
    FillCheck(m_vsGrid->put_Rows(m_headerRow + 1));
    FillCheck(m_vsGrid->put_Cols(m_fixedColumnCount));
    // NodeIndexToColumn(count) is one past the last node's column, which makes it the column
    // count. With m_colGoal at 6 and 3 nodes, the link columns are 7 to 9 and the grid gets 10
    // columns.
    FillCheck(m_vsGrid->put_Cols(std::max<long>(m_fixedColumnCount, NodeIndexToColumn(static_cast<int>(count)))));
    // The header rows, one row per node and one for entering a new node. With m_headerRow at 0 and
    // 3 nodes that is 5 rows, and the new-node row is 4.
    FillCheck(m_vsGrid->put_Rows(m_headerRow + 1 + count + 1));
    m_newNodeRow = static_cast<int>(m_headerRow + 1 + count);
  }
  auto services = Services();
  std::vector<CZNQString> keys;
  keys.reserve(nodes.size());
  std::unordered_map<std::wstring, long> indexOfKey;
  indexOfKey.reserve(nodes.size());
  for (const auto& n : nodes) {
    keys.push_back(n.object->GetKey());
    // Maps a key to the node's position, so that each link below finds its other end without a
    // search through all nodes. If a key came twice, emplace would keep the first position.
    indexOfKey.emplace(keys.back().str(), static_cast<long>(keys.size()) - 1);
  }
  // ProvideLinkCell reads these two lists by the same index and checks it against the size of the
  // node list only, so they must be refilled together and in the same order.
  m_matrixNodes.clear();
  m_matrixNodes.reserve(nodes.size());
  for (const auto& n : nodes) m_matrixNodes.push_back(n.object);
  m_matrixKeys = std::move(keys);
  // Starts from the digits of the highest node number, as the header cells of the link columns
  // show those numbers: 1000 nodes need at least 4 characters.
  std::size_t linkChars = std::to_wstring(count).size();
  // The widths of link texts by value: links of a network share few values, and each text is
  // wanted only for its length.
  std::unordered_map<double, std::size_t> linkTextChars;
  for (long k = 0; k < count; ++k) {
    const auto& node = nodes[static_cast<std::size_t>(k)];
    const long row = m_headerRow + 1 + k;
    FillText(m_vsGrid, row, m_colNumber, std::to_wstring(k + 1));
    znq_shared_array<CZNQString> faceNames, faceIds;
    node.object->GetFaces(faceNames, faceIds);
    // A node that stands for faces shows the face label beside its name.
    FillText(m_vsGrid, row, m_colName, node.object->GetName().str());
    SetFaceLabelPicture(row, !faceIds.empty());
    for (const auto& [col, kind] : {std::pair{m_colCapacitance, rom_kinds::kNodeCapacitance},
                                    std::pair{m_colParam1233, rom_kinds::kNodeAmbientResistance},
                                    std::pair{m_colParam504, rom_kinds::kNodePower}}) {
      // A column index of -1 means that the grid does not have this column.
      if (col < 0) continue;
      FillText(m_vsGrid, row, col, FormatParamValue(node.object->GetParam(kind), services).str());
    }
    double result = 0;
    int unitKind = 0;
    if (m_root.object->GetNodeResult(Project(), static_cast<int>(k), rom_kinds::kResultQuantity, result, unitKind))
      FillText(m_vsGrid, row, m_colResult,
              services ? services->FormatValue(result, unitKind).str() : std::to_wstring(result));
    FillText(m_vsGrid, row, m_colGoal, m_root.object->GetGoalName(node.object->GetGoal()).str());
    // The link matrix's cells are the network's (ProvideLinkCell): its widest text sizes it.
    for (const auto& key : node.object->GetLinkKeys()) {
      const auto at = indexOfKey.find(key.str());
      // Only links to earlier nodes count, since the cells on and above the diagonal show no text.
      // For the node at k = 2 a link to node 0 is measured and a link to node 3 is skipped, as is
      // a key that belongs to no node.
      if (at == indexOfKey.end() || at->second >= k) continue;
      const auto link = node.object->GetLink(key.c_str());
      const auto param = link ? link->GetParam(rom_kinds::kLinkResistance) : nullptr;
      if (!param) continue;
      double value = 0;
      param->GetValue(value);
      const bool plain = !param->HasDependency();
      // A parameter with a dependency stays out of the map: its text does not follow from its
      // value, and its length would be handed to plain links of the same value.
      const auto known = plain ? linkTextChars.find(value) : linkTextChars.end();
      std::size_t chars = 0;
      if (known != linkTextChars.end()) {
        chars = known->second;
      } else {
        chars = FormatParamValue(param, services).str().size();
        if (plain) linkTextChars.emplace(value, chars);
      }
      linkChars = std::max(linkChars, chars);
    }
  }
  // Cell looks of the node rows, a column at a time.
  if (count > 0) {
    // With no nodes, last would lie before first, hence the test above.
    const long first = m_headerRow + 1, last = m_headerRow + count;
    FillColumnLong(m_vsGrid, gridkit::kCellAlignment, first, last, m_colNumber, kAlignCenterCenter);
    for (const long col : {static_cast<long>(m_colName), static_cast<long>(m_colCapacitance),
                           static_cast<long>(m_colParam1233), static_cast<long>(m_colParam504),
                           static_cast<long>(m_colResult), static_cast<long>(m_colGoal)})
      if (col >= 0) FillColumnLong(m_vsGrid, gridkit::kCellAlignment, first, last, col, kAlignLeftCenter);
    // The grey is more than a look: OnGridBeforeEdit refuses to edit a cell of this colour and
    // OnGridMouseMove gives it no tooltip.
    FillColumnLong(m_vsGrid, gridkit::kCellBackColor, first, last, m_colResult, static_cast<long>(m_disabledColor));
    if (m_colParam504 >= 0 && m_grid.grid)
      m_fxPictures.ShowColumn(m_vsGrid, m_grid.grid->GetHwnd(), first, last, m_colParam504, false);
  }
  // The new-node row carries a star in place of a number. IsNodeRow leaves this row out, so it
  // never maps to a node index.
  FillText(m_vsGrid, m_newNodeRow, m_colNumber, L"*");
  FillCellLong(m_vsGrid, gridkit::kCellAlignment, m_newNodeRow, m_colNumber, kAlignLeftCenter);
  // The matrix columns share one width, from their widest text (an average character's width
  // and a margin each side).
  m_matrixWidth = std::max<long>(600, static_cast<long>(linkChars) * 105 + 240);
  // A widest text of 4 characters gives 4 * 105 + 240 = 660 above; up to 3 characters the floor of
  // 600 holds. Both members must be set before FitNodeColumns, which applies this width to this
  // many columns.
  m_matrixCount = count;
  FitNodeColumns();
  m_vsGrid->Release();
}

// Fits the columns in a fixed order: AutoSize first, then the shared width of the link columns and
// the extra room for the "Fx" button, which would be lost if AutoSize ran after them.
void CNetworkAssemblyFrame::FitNodeColumns() {
  if (!m_vsGrid || !m_grid.grid) return;
  m_grid.grid->AutoSize(true, true);
  for (long k = 0; k < m_matrixCount; ++k) m_vsGrid->put_ColWidth(NodeIndexToColumn(static_cast<int>(k)), m_matrixWidth);
  // The fitted width counts the text only: the "Fx" button beside it needs its own room.
  long width = 0;
  // The button's room is taken from the height of cell (0, 0), plus a margin of 60. It is added to
  // the width AutoSize has just set; without that fresh start each call would widen the column
  // further.
  if (m_colParam504 >= 0 && SUCCEEDED(m_vsGrid->get_ColWidth(m_colParam504, &width)))
    m_vsGrid->put_ColWidth(m_colParam504, width + GridGetCellLong(m_vsGrid, gridkit::kCellHeight, 0, 0) + 60);
  // In a narrow pane the names reach the edge rather than leave a sliver of the capacitances:
  // the scroll bar brings those in whole.
  gridkit::FitLeadingColumns(m_grid.grid->GetHwnd());
  RECT client{};
  ::GetClientRect(m_grid.grid->GetHwnd(), &client);
  // Keeps the client width that this fit was made for.
  m_fittedGridWidth = client.right;
}

// Answers from the lists RefreshGrid last stored, not from a new walk over the nodes, while the
// link values are read at the time of the call. A cell outside the matrix is left as it came in.
void CNetworkAssemblyFrame::ProvideLinkCell(long row, long col, gridkit::VirtualCell& cell) {
  const int j = ColumnToNodeIndex(static_cast<int>(col));
  if (j < 0 || static_cast<std::size_t>(j) >= m_matrixNodes.size()) return;
  if (row == m_headerRow) {
    cell.text = std::to_wstring(j + 1);
    return;
  }
  // The new-node row gives -1 here, so its cells stay blank under the link columns.
  const int k = RowToNodeIndex(static_cast<int>(row));
  if (k < 0 || static_cast<std::size_t>(k) >= m_matrixNodes.size()) return;
  cell.style.alignment = kAlignLeftCenter;
  // In the row of the third node (k = 2) the columns j = 0 and 1 show links, and from j = 2, its
  // own column, the cells are grey.
  if (j >= k) {
    cell.style.back = m_disabledColor;
    return;
  }
  // A link is shown in the row of its later node, as that node holds it.
  const auto& node = m_matrixNodes[static_cast<std::size_t>(k)];
  // Without a link between the two nodes the text stays empty.
  if (auto link = node ? node->GetLink(m_matrixKeys[static_cast<std::size_t>(j)].c_str()) : nullptr)
    cell.text = FormatParamValue(link->GetParam(rom_kinds::kLinkResistance)).str();
}

// Switches the link tooltips off at once and back on half a second later through a deferred call.
void CNetworkAssemblyFrame::PauseTooltip() {
  m_hoverEnabled = false;
  m_tooltipPause.request([this] { m_hoverEnabled = true; }, std::chrono::milliseconds(500));
}

void CNetworkAssemblyFrame::OnGridMouseMove(short, short, float x, float) {
  m_mouseX = static_cast<int>(x);
  // Stays empty unless all the tests below pass, so moving off a link cell also clears the
  // tooltip.
  std::wstring text;
  const int row = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kMouseRow));
  const int col = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kMouseCol));
  HWND editor = nullptr;
  m_vsGrid->get_EditWindow(&editor);
  const int j = ColumnToNodeIndex(col), k = RowToNodeIndex(row);
  // No tooltip while a cell editor is open, during the pause after an edit, or outside the
  // crossing of a node row and a link column.
  if (m_hoverEnabled && row != -1 && col != -1 && !editor && j != -1 && k != -1) {
    auto a = m_root.Get(&IZNQNetworkAssembly::GetNode, j), b = m_root.Get(&IZNQNetworkAssembly::GetNode, k);
    if (a.object && b.object &&
        static_cast<COLORREF>(GridGetCellLong(m_vsGrid, gridkit::kCellBackColor, row, col)) != m_disabledColor)
      text = RomTextWith(5724, a.object->GetName().str() + L" (" + std::to_wstring(j + 1) + L")",
                         b.object->GetName().str() + L" (" + std::to_wstring(k + 1) + L")");
  }
  const std::wstring current = GridGetText(m_vsGrid, gridkit::member::kToolTipText);
  // Written only when it differs from the present tooltip: moves within one cell keep giving the
  // same text.
  if (!boost::iequals(current, text)) GridPutText(m_vsGrid, gridkit::member::kToolTipText, text);
}

void CNetworkAssemblyFrame::OnGridBeforeEdit(int row, int col, bool& cancel) {
  // Cleared first for each cell, so that a list set for a goal cell does not carry over to another
  // one.
  m_grid.grid->SetComboList(row, col, L"");
  if (static_cast<COLORREF>(GridGetCellLong(m_vsGrid, gridkit::kCellBackColor, row, col)) == m_disabledColor) {
    cancel = true;
    return;
  }
  // The new-node row leaves here with cancel as it came in, so that a name can be typed there.
  if (!IsNodeRow(row)) return;
  if (col == m_colNumber || col == m_colResult) {
    cancel = true;
  } else if (col == m_colParam504) {
    auto node = m_root.Get(&IZNQNetworkAssembly::GetNode, RowToNodeIndex(row));
    auto param = node.object ? node.object->GetParam(rom_kinds::kNodePower) : nullptr;
    // A power given by a formula cannot be typed over; its "Fx" button opens the dependency
    // editor.
    cancel = param && param->HasDependency();
  } else if (col == m_colGoal) {
    std::wstring list;
    // Listed in goal order, because OnGridAfterEdit passes the chosen index straight to SetGoal.
    for (int goal = 0; goal < 3; ++goal) {
      if (!list.empty()) list += L"|";
      list += m_root.object->GetGoalName(goal).str();
    }
    m_grid.grid->SetComboList(row, col, list.c_str());
  }
}

// Takes the typed text into the network. Where the text is not accepted, the cell is written again
// from the network, so that the grid does not keep a value the network lacks.
void CNetworkAssemblyFrame::OnGridAfterEdit(int row, int col) {
  PauseTooltip();
  // After the edit the cell holds what was typed (the editor's own text is gone with it).
  std::wstring text = m_grid.grid->GetEditText().str();
  if (text.empty()) text = GridCellText(m_vsGrid, row, col);
  if (text.empty()) {
    // The cell is already blank in the grid; the refill brings the old content back.
    RefreshGrid(true);
    return;
  }
  if (row == m_newNodeRow && col == m_colName) {
    // -1 excepts no node from the check. A rename further down passes the node's own index
    // instead, so that a node may keep its name.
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
    // Done whether or not the text could be read: a good value appears in the standard format, and
    // an unreadable one gives way to the old value.
    GridSetCellText(m_vsGrid, row, col, FormatParamValue(param.object).str());
  } else if (col == m_colGoal) {
    node.Set(&IZNQNetworkAssemblyNode::SetGoal)(m_grid.grid->GetComboIndex());
  } else if (IsLinkColumn(col)) {
    // The link is named by the key of the column's node and belongs to the row's node, as in
    // ProvideLinkCell.
    const CZNQString key = GetColumnNodeKey(col);
    if (key.empty()) return;
    bool created = false;
    UIObjEditor<IZNQNetworkAssemblyLink> link = node.Get(&IZNQNetworkAssemblyNode::GetLink, key.c_str());
    if (!link.object) {
      link = UIObjEditor<IZNQNetworkAssemblyLink>(node.Set(&IZNQNetworkAssemblyNode::AddLink)(key.c_str()), m_root.changed);
      // Remembered because the link is added before its value is known, and has to go again if
      // none can be set.
      created = true;
    }
    auto param = link.Get(&IZNQNetworkAssemblyLink::GetParam, rom_kinds::kLinkResistance);
    double value = 0;
    const bool read = param.object && ParseParamValue(CZNQString(text), param.object, value);
    // The size of the value decides. 2.5 is stored; 0 removes the link; something tiny such as
    // 1e-20 is neither, so an existing link keeps its value and gets its old text back, while a
    // link just added is removed.
    if (read && std::fabs(value) >= 1e-15) {
      if (!param.Set(&IZNQUIExcelParam::SetValue)(value)) {
        // A new link the network does not take the value of would stay a 0 K/W short.
        if (created) node.Set(&IZNQNetworkAssemblyNode::RemoveLink)(key.c_str());
        // The grid shows the network's state again before the message comes up.
        RefreshGrid(false);
        ShowProductMessage(RomTextWith(5740, text, RomText(5746)));
        return;
      }
    } else if (created || (read && std::fabs(value) < 1e-300)) {
      node.Set(&IZNQNetworkAssemblyNode::RemoveLink)(key.c_str());
    } else if (param.object) {
      GridSetCellText(m_vsGrid, row, col, FormatParamValue(param.object).str());
    }
    // The node count has not changed, so no rebuild is needed; the refill measures the link texts
    // anew and adjusts the shared column width.
    RefreshGrid(false);
  }
}

void CNetworkAssemblyFrame::OnGridMouseDown(short, short, float, float) {
  const int row = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kMouseRow));
  const int col = static_cast<int>(GridGetLong(m_vsGrid, gridkit::member::kMouseCol));
  // Only a press on the "Fx" button of a node's power cell goes on.
  if (!IsNodeRow(row) || col != m_colParam504 || !IsOverCellButton()) return;
  auto node = m_root.Get(&IZNQNetworkAssembly::GetNode, RowToNodeIndex(row));
  if (!node.object) return;
  SetDependencyPicture(row, m_colParam504, true);
  auto param = node.Get(&IZNQNetworkAssemblyNode::GetParam, rom_kinds::kNodePower);
  // The goals a dependency may name: every node with a goal, counted among those only.
  std::vector<boost::shared_ptr<IZNQHostFeatureBase>> features{m_root.object};
  std::vector<ZNQGoalInfo> goals;
  const auto services = Services();
  for (const auto& n : m_root.object->GetNodes()) {
    const int goal = n->GetGoal();
    // Goal 2 stands for a node without a goal.
    if (goal == 2) continue;
    ZNQGoalInfo record;
    record.type = 11;
    // The position among the nodes with goals, not the node index: for nodes with the goals 0, 2
    // and 1 the third node gets index 1.
    record.index = static_cast<int>(goals.size());
    record.b = 5;
    record.isMaximum = goal == 0;
    if (services) record.text = services->GetGoalRecordText(record, 0, 134, m_root.object);
    goals.push_back(record);
  }
  ++dependencyEditorOpened;
  if (services && param.object)
    services->EditDependency(param.object, features, goals, [setter = param.Set(&IZNQUIExcelParam::SetDependencyFormula)](
                                                                const CZNQString& formula) {
      return setter(formula.c_str());
    });
  // Writes the power's new text and draws the "Fx" button unpressed again.
  RefreshGrid(true);
}

}  // namespace rom_panels
