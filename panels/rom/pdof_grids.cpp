// The PDoF-ROM grids: row geometry, contents, editing, and the selection binding.
#include <algorithm>

#include "panels/rom/grid_access.h"
#include "panels/rom/panel_helpers.h"
#include "panels/rom/pdof_frame.h"
#include "platform/flexgrid/grid.h"
#include "panels/rom/rom_strings.h"

namespace rom_panels {

// Walks the nodes and counts the rows each one takes: one for a plain node, 1 + n for a face node,
// whose goal types follow its own row. With three goal types, a plain node in row 1 and a face
// node in rows 2 to 5, row 4 gives index 1 and row 6 the third node. The header, a row past the
// last node and a panel without a model give -1.
int CPDoFROMFrame::NodeIndexOfRow(int row) {
  if (!IsDataRow(row) || !m_root.object) return -1;
  const int n = static_cast<int>(m_goalTypes.size());
  int start = 1, index = 0;
  for (const auto& node : m_root.object->GetNodes()) {
    const int last = node->IsFaceNode() ? start + n : start;
    if (last >= row) return index;
    start = last + 1;
    ++index;
  }
  return -1;
}

// Repeats the walk of NodeIndexOfRow, so both must count rows alike. A face node's own row gives
// -1, which callers read as "all goal types", and the rows under it give 0, 1 and so on: with the
// node in row 2, row 4 gives 1. A plain node's single row gives 0. The -1 for a row outside the
// nodes looks the same, so callers look up the node first.
int CPDoFROMFrame::GoalTypeIndexOfRow(int row) {
  if (!IsDataRow(row) || !m_root.object) return -1;
  const int n = static_cast<int>(m_goalTypes.size());
  int start = 1;
  for (const auto& node : m_root.object->GetNodes()) {
    const bool face = node->IsFaceNode();
    const int last = face ? start + n : start;
    if (last >= row) return face ? row - start - 1 : row - start;
    start = last + 1;
  }
  return -1;
}

// Writes both grids from the model. With rebuild the rows are dropped and appended again one by
// one; without it the texts are written over the existing rows, which is right only while the
// number of nodes, goal types and goals is unchanged.
void CPDoFROMFrame::RefreshGrid(bool rebuild) {
  if (!m_vsNodeGrid || !m_vsGoalGrid || !m_root.object) return;
  auto services = Services();
  const auto project = Project();
  {
    // The lock lives in its own block, so it is released before the goals grid takes one.
    CGridRedrawLock lock(m_vsNodeGrid);
    if (rebuild) {
      // Down to the header row alone; rowFor then appends one row per call.
      GridPutLong(m_vsNodeGrid, gridkit::member::kRows, 1);
      GridPutLong(m_vsNodeGrid, gridkit::member::kCols, m_nodeColumnCount);
    }
    if (!services) return;
    const auto nodes = m_root.object->GetNodes();
    long r = m_headerRow + 1;
    // Gives the row to write to. In place it is the row asked for; in a rebuild the argument is
    // ignored and the old row count becomes the index of the new last row. Calls must therefore
    // come in display order, a node first and its goal types after it.
    auto rowFor = [&](long inPlace) {
      if (!rebuild) return inPlace;
      const long row = GridGetLong(m_vsNodeGrid, gridkit::member::kRows);
      GridPutLong(m_vsNodeGrid, gridkit::member::kRows, row + 1);
      m_nodeRowsEnd = static_cast<int>(row + 1);
      return row;
    };
    auto* g = m_nodeGrid.grid.get();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const auto& node = nodes[i];
      const long row = rowFor(r);
      GridSetCellText(m_vsNodeGrid, row, m_colNumber, std::to_wstring(i + 1));
      GridPutCellLong(m_vsNodeGrid, gridkit::kCellAlignment, row, m_colNumber, kAlignCenterCenter);
      znq_shared_array<CZNQString> faceNames, faceIds;
      node->GetFaces(faceNames, faceIds);
      GridSetCellText(m_vsNodeGrid, row, m_colName, node->GetName().str());
      GridPutCellLong(m_vsNodeGrid, gridkit::kCellAlignment, row, m_colName, kAlignLeftCenter);
      // A node that stands for faces shows the face label beside its name.
      GridSetCellPicture(m_vsNodeGrid, row, m_colName,
                         faceIds.empty() ? nullptr
                                         : m_bitmaps.LoadBitmapW(L"IDB_PM_STD_LABEL_SELECTFACE", false, true, true));
      // A column index of -1 means the column is not there, and its parameter is skipped.
      for (const auto& [col, kind] : {std::pair{m_colCapacitance, rom_kinds::kPDoFCapacitance},
                                      std::pair{m_colTemperature, rom_kinds::kPDoFTemperature},
                                      std::pair{m_colParam504, rom_kinds::kNodePower}})
        if (col >= 0) GridSetCellText(m_vsNodeGrid, row, col, node->GetParamText(project, kind).str());
      if (m_colParam504 >= 0) SetDependencyPicture(row, m_colParam504, false);
      const auto pairs = node->GetGoalKinds();
      if (node->IsFaceNode()) {
        GridSetCellText(m_vsNodeGrid, row, m_colGoalType, RomText(61255));
        GridSetCellText(m_vsNodeGrid, row, m_colGoalKind,
                        pairs.empty() ? std::wstring() : m_root.object->GetGoalKindName(pairs[0].second).str());
        // The grey background is more than a look: the before-edit handlers refuse any cell that
        // has this colour, so changing it here opens the cell for editing.
        GridPutCellLong(m_vsNodeGrid, gridkit::kCellBackColor, row, m_colGoalValue, static_cast<long>(m_disabledColor));
        g->SetSubtotalRow(static_cast<int>(row), true, 0);
        // One row per pair of the node. NodeIndexOfRow and GoalTypeIndexOfRow count
        // m_goalTypes.size() rows here, so the two numbers have to agree, or edits would reach the
        // wrong node.
        for (std::size_t j = 0; j < pairs.size(); ++j) {
          const long goalRow = rowFor(row + 1 + static_cast<long>(j));
          g->SetSubtotalRow(static_cast<int>(goalRow), true, 1);
          GridSetCellText(m_vsNodeGrid, goalRow, m_colGoalType,
                          services->GetGoalTypeName(j < m_goalTypes.size() ? m_goalTypes[j] : pairs[j].first).str());
          GridSetCellText(m_vsNodeGrid, goalRow, m_colGoalKind, m_root.object->GetGoalKindName(pairs[j].second).str());
          // The node's row starts with the kind of the first goal type; as soon as one below
          // differs, a common text replaces it. Kinds 1, 1, 2 change it at the third row.
          if (pairs[j].second != pairs[0].second) GridSetCellText(m_vsNodeGrid, row, m_colGoalKind, RomText(61255));
          GridSetCellText(m_vsNodeGrid, goalRow, m_colGoalValue,
                          m_root.object->GetGoalValueText(project, static_cast<long>(i), pairs[j].first, false).str());
          GridPutCellLong(m_vsNodeGrid, gridkit::kCellBackColor, goalRow, m_colGoalValue,
                          static_cast<long>(m_disabledColor));
        }
        // Steps over the node's own row and its goal type rows: a node in row 2 with three pairs
        // puts the next node in row 6.
        r = row + 1 + static_cast<long>(pairs.size());
      } else {
        // A plain node has one row only, so it shows the first goal type alone, the same one that
        // GoalTypeIndexOfRow answers with 0.
        const int type = m_goalTypes.empty() ? 0 : m_goalTypes[0];
        GridSetCellText(m_vsNodeGrid, row, m_colGoalType, services->GetGoalTypeName(type).str());
        GridSetCellText(m_vsNodeGrid, row, m_colGoalKind, m_root.object->GetGoalKindName(node->GetGoalKind(type)).str());
        GridSetCellText(m_vsNodeGrid, row, m_colGoalValue,
                        m_root.object->GetGoalValueText(project, static_cast<long>(i), type, false).str());
        GridPutCellLong(m_vsNodeGrid, gridkit::kCellBackColor, row, m_colGoalValue, static_cast<long>(m_disabledColor));
        g->SetSubtotalRow(static_cast<int>(row), true, 0);
        r = row + 1;
      }
    }
    if (rebuild) {
      m_nodeRowsEnd = static_cast<int>(GridGetLong(m_vsNodeGrid, gridkit::member::kRows) + 1);
      FitNodeColumns();
    }
  }
  CGridRedrawLock lock(m_vsGoalGrid);
  if (rebuild) {
    GridPutLong(m_vsGoalGrid, gridkit::member::kRows, 1);
    GridPutLong(m_vsGoalGrid, gridkit::member::kCols, m_goalColumnCount);
  }
  const auto goals = m_root.GetAll(&IZNQPDoFROM::GetGoals);
  // Values are asked for by one running index in which the goals follow the nodes: with three
  // nodes, the second goal has index 3 + 1 = 4.
  const long nodeCount = static_cast<long>(m_root.object->GetNodes().size());
  for (std::size_t k = 0; k < goals.size(); ++k) {
    long row = m_headerRow + 1 + static_cast<long>(k);
    if (rebuild) {
      row = GridGetLong(m_vsGoalGrid, gridkit::member::kRows);
      GridPutLong(m_vsGoalGrid, gridkit::member::kRows, row + 1);
    }
    GridSetCellText(m_vsGoalGrid, row, m_goalColNumber, std::to_wstring(GoalIndexOfRow(static_cast<int>(row)) + 1));
    GridPutCellLong(m_vsGoalGrid, gridkit::kCellAlignment, row, m_goalColNumber, kAlignCenterCenter);
    GridSetCellText(m_vsGoalGrid, row, m_goalColName, goals[k].object->GetName().str());
    GridPutCellLong(m_vsGoalGrid, gridkit::kCellAlignment, row, m_goalColName, kAlignLeftCenter);
    // The cells draw their pictures without alpha: the pictures come flattened onto white.
    GridSetCellPicture(m_vsGoalGrid, row, m_goalColName, m_bitmaps.LoadBitmapW(L"IDB_DB_POINT_GOAL", false, true, true));
    GridSetCellText(m_vsGoalGrid, row, m_goalColValue,
                    m_root.object->GetGoalValueText(project, nodeCount + GoalIndexOfRow(static_cast<int>(row)), 11, true).str());
    GridPutCellLong(m_vsGoalGrid, gridkit::kCellBackColor, row, m_goalColValue, static_cast<long>(m_disabledColor));
    GridSetCellText(m_vsGoalGrid, row, m_goalColKind, m_root.object->GetGoalKindName(goals[k].object->GetKind()).str());
    GridPutCellLong(m_vsGoalGrid, gridkit::kCellAlignment, row, m_goalColKind, kAlignLeftCenter);
  }
  if (rebuild) {
    m_goalRowsEnd = static_cast<int>(GridGetLong(m_vsGoalGrid, gridkit::member::kRows) + 1);
    FitGoalColumns();
  }
}

namespace {
// A client rectangle starts at 0, so its right edge is the width. Without a grid the rectangle
// stays zeroed and the result is 0.
int ClientWidthOf(FlexGrid::IFlexGrid* grid) {
  RECT client{};
  if (grid) ::GetClientRect(grid->GetHwnd(), &client);
  return client.right;
}
}  // namespace

void CPDoFROMFrame::FitNodeColumns() {
  if (!m_vsNodeGrid || !m_nodeGrid.grid) return;
  // AutoSize sets the widths anew, so the extra room below has to be added after it, and is not
  // added up from one fit to the next.
  m_nodeGrid.grid->AutoSize(true, true);
  // The fitted width counts the text only: the outline bar in the name column needs room too.
  long width = 0;
  if (SUCCEEDED(m_vsNodeGrid->get_ColWidth(m_colName, &width))) m_vsNodeGrid->put_ColWidth(m_colName, width + 360);
  // And the "Fx" square beside a power value.
  if (m_colParam504 >= 0 && SUCCEEDED(m_vsNodeGrid->get_ColWidth(m_colParam504, &width)))
    m_vsNodeGrid->put_ColWidth(m_colParam504, width + GridGetCellLong(m_vsNodeGrid, gridkit::kCellHeight, 0, 0) + 60);
  // A narrow pane: the names end at the edge, and no capacitance shows as a sliver beside them.
  gridkit::FitLeadingColumns(m_nodeGrid.grid->GetHwnd());
  // Remembered after each fit, so that FitColumnsToGrids does nothing until the client width is a
  // different one.
  m_fittedNodeWidth = ClientWidthOf(m_nodeGrid.grid.get());
}

void CPDoFROMFrame::FitGoalColumns() {
  if (!m_vsGoalGrid || !m_goalGrid.grid) return;
  m_goalGrid.grid->AutoSize(true, true);
  // The fitted width counts the text only: the goal point beside it needs its own room.
  long width = 0;
  // 16 pixels for the picture and 6 around it; at 96 dots per inch a pixel is 15 twips, which
  // makes 330 twips more.
  if (m_goalColName >= 0 && SUCCEEDED(m_vsGoalGrid->get_ColWidth(m_goalColName, &width)))
    m_vsGoalGrid->put_ColWidth(m_goalColName, width + gridkit::PixelsToTwips(16 + 6, 96));
  gridkit::FitLeadingColumns(m_goalGrid.grid->GetHwnd());
  m_fittedGoalWidth = ClientWidthOf(m_goalGrid.grid.get());
}

// Each grid is checked on its own, as one can change its width without the other. The stored
// widths start at -1, which no client width equals, so the first call fits both.
void CPDoFROMFrame::FitColumnsToGrids() {
  if (ClientWidthOf(m_nodeGrid.grid.get()) != m_fittedNodeWidth) FitNodeColumns();
  if (ClientWidthOf(m_goalGrid.grid.get()) != m_fittedGoalWidth) FitGoalColumns();
}

void CPDoFROMFrame::OnNodeGridBeforeEdit(int row, int col, bool& cancel) {
  // Cleared first for every cell, so that a list set by an earlier edit does not turn a text cell
  // into a combo box.
  m_nodeGrid.grid->SetComboList(row, col, L"");
  if (static_cast<COLORREF>(GridGetCellLong(m_vsNodeGrid, gridkit::kCellBackColor, row, col)) == m_disabledColor) {
    cancel = true;
    return;
  }
  if (!IsDataRow(row)) return;
  auto node = m_root.Get(&IZNQPDoFROM::GetNode, static_cast<long>(NodeIndexOfRow(row)));
  if (!node.object) return;
  // The parameters belong to the node as a whole. Under a face node they can be edited in the
  // node's own row, where g is -1, but not in the goal type rows. A plain node has g 0 and passes,
  // since it is no face node.
  const int g = GoalTypeIndexOfRow(row);
  if (col == m_colName || col == m_colNumber || col == m_colGoalValue || col == m_colGoalType) {
    cancel = true;
  } else if (node.object->IsFaceNode() && g >= 0 &&
             (col == m_colParam504 || col == m_colCapacitance || col == m_colTemperature)) {
    cancel = true;
  } else if (col == m_colParam504) {
    // A value that comes from a dependency cannot be typed over; without a parameter object the
    // edit goes ahead.
    auto param = node.object->GetParam(rom_kinds::kNodePower);
    cancel = param && param->HasDependency();
  } else if (col == m_colGoalKind) {
    // The entries are listed in the order of the kinds 0, 1, 2, so the chosen index is the kind
    // itself. OnNodeGridAfterEdit relies on this order.
    std::wstring list;
    for (int kind = 0; kind < 3; ++kind) {
      if (!list.empty()) list += L"|";
      list += m_root.object->GetGoalKindName(kind).str();
    }
    m_nodeGrid.grid->SetComboList(row, col, list.c_str());
  }
}

void CPDoFROMFrame::OnNodeGridAfterEdit(int row, int col) {
  // The editor's text comes first, and the cell's own text stands in when the editor has none. If
  // both are empty, the grid is rebuilt and shows the model's value again.
  std::wstring text = m_nodeGrid.grid->GetEditText().str();
  if (text.empty()) text = GridCellText(m_vsNodeGrid, row, col);
  if (text.empty()) {
    RefreshGrid(true);
    return;
  }
  if (!IsDataRow(row)) return;
  auto node = m_root.Get(&IZNQPDoFROM::GetNode, static_cast<long>(NodeIndexOfRow(row)));
  if (!node.object) return;
  const auto project = Project();
  if (col == m_colCapacitance || col == m_colParam504 || col == m_colTemperature) {
    const int kind = col == m_colCapacitance ? rom_kinds::kPDoFCapacitance
                     : col == m_colParam504  ? rom_kinds::kNodePower
                                             : rom_kinds::kPDoFTemperature;
    node.Set(&IZNQPDoFROMNode::SetParamText)(project, CZNQString(text), kind);
    // Read back from the model, so the cell shows the value as the model holds it and not as it
    // was typed.
    GridSetCellText(m_vsNodeGrid, row, col, node.object->GetParamText(project, kind).str());
  } else if (col == m_colGoalKind) {
    const int g = GoalTypeIndexOfRow(row);
    int k = m_nodeGrid.grid->GetComboIndex();
    // Once the editor has closed the grid may no longer know the entry: the text names it.
    for (int kind = 0; k < 0 && kind < 3; ++kind)
      if (m_root.object->GetGoalKindName(kind).str() == text) k = kind;
    if (k < 0) return;
    const auto setKind = node.Set(&IZNQPDoFROMNode::SetGoalKind);
    // An edit in a face node's own row sets every goal type to the chosen kind, and the rows below
    // it are updated one by one to match.
    if (g < 0) {
      for (std::size_t j = 0; j < m_goalTypes.size(); ++j) {
        setKind(m_goalTypes[j], k);
        GridSetCellText(m_vsNodeGrid, row + 1 + static_cast<int>(j), m_colGoalKind,
                        m_root.object->GetGoalKindName(k).str());
      }
    } else if (static_cast<std::size_t>(g) < m_goalTypes.size()) {
      setKind(m_goalTypes[static_cast<std::size_t>(g)], k);
      if (node.object->IsFaceNode()) {
        const auto pairs = node.object->GetGoalKinds();
        const bool same = std::all_of(pairs.begin(), pairs.end(), [k](const auto& p) { return p.second == k; });
        // From a goal type row back to its node's row: row 5 with g 2 gives row 2. That row shows
        // the kind only if all goal types now share it, as in RefreshGrid.
        GridSetCellText(m_vsNodeGrid, row - g - 1, m_colGoalKind,
                        same && !pairs.empty() ? m_root.object->GetGoalKindName(pairs[0].second).str() : RomText(61255));
      }
    }
    // A newly chosen kind name can be longer than the one the column was fitted to.
    FitNodeColumns();
  }
}

void CPDoFROMFrame::OnGoalGridBeforeEdit(int row, int col, bool& cancel) {
  m_goalGrid.grid->SetComboList(row, col, L"");
  if (static_cast<COLORREF>(GridGetCellLong(m_vsGoalGrid, gridkit::kCellBackColor, row, col)) == m_disabledColor) {
    cancel = true;
    return;
  }
  if (!IsDataRow(row)) return;
  if (col == m_goalColName || col == m_goalColNumber || col == m_goalColValue) {
    cancel = true;
  } else if (col == m_goalColKind) {
    std::wstring list;
    for (int kind = 0; kind < 3; ++kind) {
      if (!list.empty()) list += L"|";
      list += m_root.object->GetGoalKindName(kind).str();
    }
    m_goalGrid.grid->SetComboList(row, col, list.c_str());
  }
}

void CPDoFROMFrame::OnGoalGridAfterEdit(int row, int col) {
  std::wstring text = m_goalGrid.grid->GetEditText().str();
  if (text.empty()) text = GridCellText(m_vsGoalGrid, row, col);
  if (text.empty()) {
    RefreshGrid(true);
    return;
  }
  // Of the goals grid only the kind can be changed; an edit in another column ends here.
  if (!IsDataRow(row) || col != m_goalColKind || m_root.object->GetGoals().empty()) return;
  auto goal = m_root.Get(&IZNQPDoFROM::GetGoal, static_cast<long>(GoalIndexOfRow(row)));
  if (goal.object) goal.Set(&IZNQPDoFGoal::SetKind)(m_goalGrid.grid->GetComboIndex());
}

void CPDoFROMFrame::OnGoalGridSelChange() {
  const int row = static_cast<int>(GridGetLong(m_vsGoalGrid, gridkit::member::kRow));
  if (IsDataRow(row)) m_root.Set(&IZNQPDoFROM::SelectGoal)(Project(), static_cast<long>(GoalIndexOfRow(row)));
}

// Brings the boxes and the view in line with the current node: a face node turns to the faces box,
// a plain node to the parts box, and with no node the faces box is emptied and disabled.
void CPDoFROMFrame::OnNodeGridSelChange() {
  // Changing the boxes and the selection from here can lead back into this handler; the nested
  // call returns at once.
  if (m_inSelChange) return;
  ScopedValueGuard guard(m_inSelChange, true);
  // Has to run before the faces box is filled for another node: the marks are found through
  // m_faceItems, which still lists the old faces.
  ClearFaceHighlights();
  auto node = GetCurrentNode();
  if (!node.object) {
    if (m_faceBox) {
      m_faceBox->ResetContent();
      m_faceBox->Enable(false);
    }
    return;
  }
  if (node.object->IsFaceNode()) {
    if (m_faceBox) m_faceBox->Enable(true);
    if (m_faceBox && m_faceBox->IsActive())
      ShowNodeFacesInView();
    else if (m_faceBox)
      m_faceBox->Activate(true);
    return;
  }
  if (m_faceBox) {
    m_faceBox->ResetContent();
    m_faceBox->Enable(false);
  }
  if (m_partBox && m_partBox->IsActive())
    ShowPartsInView();
  else if (m_partBox)
    m_partBox->Activate(true);
}

// A part is named after its owner. A face with a name gets a label, the name in angle brackets and
// the id of its body; everything else, a nameless face included, shows the body's id, which stays
// empty without a body.
std::wstring CPDoFROMFrame::EntityName(const boost::shared_ptr<IZNQHostEntity>& entity) {
  if (!entity) return {};
  if (entity->GetKind() == selection_kinds::kPart) return entity->GetOwnerName().str();
  CZNQString id;
  if (auto body = entity->GetBody()) body->GetSelectionId(id);
  if (entity->GetKind() == selection_kinds::kFace)
    if (auto services = Services()) {
      const auto names = services->GetFaceNames(entity);
      if (!names.empty()) return RomText(13603) + L"<" + names[0].str() + L">" + id.str();
    }
  return id.str();
}

void CPDoFROMFrame::SelectInView(const std::vector<boost::shared_ptr<IZNQHostEntity>>& entities) {
  if (!m_viewSelection) return;
  // Raised while the panel itself changes the selection, so that this can be told from a pick by
  // the user.
  ScopedValueGuard guard(m_syncGuard, true);
  if (entities.empty())
    m_viewSelection->ClearSelection();
  else
    m_viewSelection->Select(entities);
}

// Reads the view's selection into the active box and writes the same list to the model. The parts
// box is asked first, so the faces box is served only while the parts box is not active.
void CPDoFROMFrame::SyncSelectionBoxes(bool force) {
  auto services = Services();
  if (!m_viewSelection || !services) return;
  const auto selection = m_viewSelection->GetSelection();
  // An empty selection counts only when forced; otherwise a click into empty space would wipe the
  // list in the box and the model.
  if (!force && selection.empty()) return;
  if (m_partBox && m_partBox->IsActive()) {
    m_partItems.clear();
    m_partBox->ResetContent();
    znq_shared_array<CZNQString> names, ids;
    for (const auto& item : selection) {
      // Entities of other kinds, and those without a persistent id, are left out of the box and
      // the model alike.
      if (!item || (item->GetKind() != selection_kinds::kPart && item->GetKind() != selection_kinds::kBody)) continue;
      CZNQString id;
      if (!services->GetPersistentId(item, id)) continue;
      const std::wstring name = EntityName(item);
      ids.push_back(id);
      names.push_back(CZNQString(name));
      int data = 0;
      m_partBox->AddItem(name.c_str(), &data);
      // The number AddItem hands back is the key from a box item to its entity; the box handlers
      // look entities up by it.
      m_partItems[data] = item;
    }
    m_root.Set(&IZNQPDoFROM::SetParts)(names, ids);
    return;
  }
  auto node = GetCurrentNode();
  if (!m_faceBox || !m_faceBox->IsActive() || !node.object) return;
  m_faceItems.clear();
  m_faceBox->ResetContent();
  znq_shared_array<CZNQString> names, ids;
  for (const auto& item : selection) {
    if (!item || item->GetKind() != selection_kinds::kFace) continue;
    CZNQString id;
    if (!services->GetPersistentId(item, id)) continue;
    const std::wstring name = EntityName(item);
    ids.push_back(id);
    names.push_back(CZNQString(name));
    int data = 0;
    m_faceBox->AddItem(name.c_str(), &data);
    m_faceItems[data] = item;
  }
  node.Set(&IZNQPDoFROMNode::SetFaces)(names, ids);
  RefreshGrid(false);
  // A forced call only reads back what the panel selected. Faces picked by the user go on, and
  // their parts join the model's parts.
  if (force) return;
  for (const auto& [data, face] : m_faceItems) {
    auto part = face->GetOwner();
    CZNQString id;
    // Two picked faces of one part add it once: the first enters it in m_partItems, where the
    // second finds it.
    if (!part || std::any_of(m_partItems.begin(), m_partItems.end(), [&](const auto& p) { return p.second->IsSame(part); }) ||
        !services->GetPersistentId(part, id))
      continue;
    znq_shared_array<CZNQString> partNames, partIds;
    // Read anew for each part, because SetParts takes the whole list and the previous pass may
    // have made it longer.
    m_root.object->GetParts(partNames, partIds);
    const std::wstring name = EntityName(part);
    partIds.push_back(id);
    partNames.push_back(CZNQString(name));
    m_root.Set(&IZNQPDoFROM::SetParts)(partNames, partIds);
    int item = 0;
    if (m_partBox) m_partBox->AddItem(name.c_str(), &item);
    m_partItems[item] = part;
  }
}

void CPDoFROMFrame::ClearFaceHighlights() {
  for (const auto& [data, entity] : m_faceItems)
    if (entity) entity->Highlight(false);
}

// The parts box must be active when this is called, as SyncSelectionBoxes fills whichever box is.
// An id that finds no entity is not selected.
void CPDoFROMFrame::ShowPartsInView() {
  auto services = Services();
  if (!m_root.object || !services) return;
  znq_shared_array<CZNQString> names, ids;
  m_root.object->GetParts(names, ids);
  std::vector<boost::shared_ptr<IZNQHostEntity>> entities;
  for (const auto& id : ids)
    if (auto e = services->FindEntity(id)) entities.push_back(e);
  SelectInView(entities);
  SyncSelectionBoxes(true);
}

void CPDoFROMFrame::ShowNodeFacesInView() {
  auto services = Services();
  auto node = GetCurrentNode();
  if (!node.object || !node.object->IsFaceNode() || !services) return;
  znq_shared_array<CZNQString> names, ids;
  node.object->GetFaces(names, ids);
  std::vector<boost::shared_ptr<IZNQHostEntity>> entities;
  for (const auto& id : ids)
    if (auto e = services->FindEntity(id)) entities.push_back(e);
  SelectInView(entities);
  // Forced, so that a node without any found face empties the box instead of keeping the faces of
  // the node before.
  SyncSelectionBoxes(true);
}

}  // namespace rom_panels

namespace rom_panels {

void CPDoFROMFrame::OnBoxContentChanged(ParametricStudy::Flyout::SelectionBox& box,
                                        const std::map<int, boost::shared_ptr<IZNQHostEntity>>& items, bool faces) {
  if (faces) {
    ClearFaceHighlights();
    if (!GetCurrentNode().object) return;
  }
  znq_shared_array<int> data;
  box.GetItems(data);
  // Holds its own references to the entities, because the sync below clears the frame's maps and
  // items may be one of them.
  std::vector<boost::shared_ptr<IZNQHostEntity>> left;
  for (const int d : data)
    if (const auto it = items.find(d); it != items.end()) left.push_back(it->second);
  // Equal counts mean that nothing was removed, so the view and the model stay untouched.
  if (left.size() == items.size()) return;
  SelectInView(left);
  SyncSelectionBoxes(true);
}

void CPDoFROMFrame::OnBoxSelectionChanged(ParametricStudy::Flyout::SelectionBox& box,
                                          const std::map<int, boost::shared_ptr<IZNQHostEntity>>& items) {
  // Unmarked before the checks, so a box that is inactive or has no current item leaves none of
  // its entities marked.
  for (const auto& [data, entity] : items) entity->Highlight(false);
  HWND list = box.List();
  if (!box.IsActive() || !list) return;
  // The list box answers with a negative value when there is no such item. The item's data is the
  // key that AddItem gave, not its position, so it stays right after removals.
  const LRESULT current = ::SendMessageW(list, LB_GETCARETINDEX, 0, 0);
  if (current < 0) return;
  const int data = static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(current), 0));
  if (const auto it = items.find(data); it != items.end()) it->second->Highlight(true);
}

}  // namespace rom_panels
