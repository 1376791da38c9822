// The network grid's commands (remove, copy, paste), the compact-model import command and the
// selection binding with the CAD view.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <boost/algorithm/string/predicate.hpp>

#include "common/services/product_settings.h"
#include "common/services/product_identity.h"
#include "panels/rom/grid_access.h"
#include "panels/rom/network_frame.h"
#include "panels/rom/rom_strings.h"
#include "panels/rom/xctm_reader.h"
#include "platform/base/text.h"
#include "platform/winapi/clipboard_text.h"
#include "platform/winapi/winapi.h"
#include "platform/host/menu_handler.h"

namespace rom_panels {

namespace {
// The clipboard's text, read without taking it off the clipboard; empty when there is none.
std::wstring ClipboardUnicodeText(HWND owner) {
  std::wstring out;
  if (!OpenClipboard(owner)) return out;
  // The text is copied out before the clipboard is closed, because the block belongs to the
  // clipboard and may go once it is released.
  out = platform::winapi::ClipboardBlockText(GetClipboardData(CF_UNICODETEXT));
  CloseClipboard();
  return out;
}

// Puts the text on the clipboard in place of what it held.
void PutClipboardUnicodeText(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // The clipboard needs a movable block, and the terminator counts: two characters take three
  // wchar_t.
  if (HANDLE block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
    if (auto* p = static_cast<wchar_t*>(GlobalLock(block))) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
      GlobalUnlock(block);
      // Once the clipboard accepts the block the system owns it, so it is not freed here.
      SetClipboardData(CF_UNICODETEXT, block);
    }
  }
  CloseClipboard();
}
}  // namespace

void CNetworkAssemblyFrame::OnGridContextMenu(POINT screen) {
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  znq_shared_array<int> rows;
  m_grid.grid->GetSelectedRows(rows, false);
  // Only rows that hold a node can be removed (the "*" row and the header cannot).
  if (std::any_of(rows.begin(), rows.end(), [this](int row) { return RowToNodeIndex(row) >= 0; }))
    menu->AddItem(RomText(6345).c_str(), L"IDB_DB_REMOVE", 6345, false, true, false);
  menu->AddItem(RomText(5062).c_str(), L"IDB_A_COPY", 5062, false, true, false);
  menu->AddItem(RomText(5064).c_str(), L"IDB_A_COPY_ALL", 5064, false, true, false);
  // The menu ids are also the numbers of their strings. Closing the menu without a choice matches
  // no case and does nothing.
  switch (menu->Track(m_grid.grid->GetHwnd(), true, screen.x, screen.y)) {
    case 5062: m_grid.grid->CopySelection(); break;
    case 5064: m_grid.grid->CopyAll(); break;
    case 6345: RemoveSelectedNodes(); break;
    default: break;
  }
}

void CNetworkAssemblyFrame::OnGridKeyDown(short& key, short shift, bool& handled) {
  handled = true;
  // 0x2E is the Delete key and 0x56 is V. The shift state must be exactly 2, Ctrl by itself, so
  // Ctrl+Shift+V does not paste.
  if (key == 0x2E)
    RemoveSelectedNodes();
  else if (key == 0x56 && shift == 2)
    PasteClipboardRows();
}

void CNetworkAssemblyFrame::RemoveSelectedNodes() {
  if (!m_root.object || !m_grid.grid) return;
  znq_shared_array<int> rows;
  m_grid.grid->GetSelectedRows(rows, false);
  // The nodes are taken by identity before anything goes, then removed from the last: a
  // network that renumbers its nodes after each removal still loses exactly these.
  std::vector<std::pair<int, boost::shared_ptr<IZNQNetworkAssemblyNode>>> chosen;
  for (const int row : rows) {
    const int index = RowToNodeIndex(row);
    if (index < 0) continue;
    if (auto node = m_root.object->GetNode(index)) chosen.emplace_back(index, node);
  }
  // Highest index first: with nodes 1 and 3 chosen, removing 3 leaves node 1 at its index, so the
  // quick check below usually succeeds.
  std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const auto remove = m_root.Set(&IZNQNetworkAssembly::RemoveNode);
  for (const auto& [index, node] : chosen) {
    // Most often the node is still where it was taken: only a network that moved it is searched.
    if (m_root.object->GetNode(index) == node) {
      remove(index);
      continue;
    }
    // The list is fetched again at this point because earlier removals may have moved nodes; a
    // node that has gone already is passed over.
    const auto nodes = m_root.object->GetNodes();
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it != nodes.end()) remove(static_cast<int>(it - nodes.begin()));
  }
  // One refresh after the loop is enough, since the loop works on the network and not on grid
  // rows.
  RefreshGrid(true);
  RefreshToolbar();
}

void CNetworkAssemblyFrame::PasteClipboardRows() {
  if (!m_root.object || !m_vsGrid) return;
  // A paste consumes the clipboard.
  const auto lines = CutPastedRows(ClipboardUnicodeText(m_hWnd));
  PutClipboardUnicodeText(m_hWnd, L"");
  const long rowNow = GridGetLong(m_vsGrid, gridkit::member::kRow), rowsNow = GridGetLong(m_vsGrid, gridkit::member::kRows);
  const long colNow = GridGetLong(m_vsGrid, gridkit::member::kCol), cols = GridGetLong(m_vsGrid, gridkit::member::kCols);
  if (rowNow < 0 || rowsNow < 0 || colNow < 0 || cols < 0 || lines.empty()) return;
  // Row 0 is the header, so a paste there starts at row 1. Line i then goes to row start + i, and
  // lines beyond the last node create new ones.
  const int start = rowNow == 0 ? 1 : static_cast<int>(rowNow);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int r = start + static_cast<int>(i);
    UIObjEditor<IZNQNetworkAssemblyNode> node;
    // A row that already has a node keeps it, but its links and faces are cleared first, so the
    // pasted line replaces them instead of mixing with them.
    if (IsNodeRow(r)) {
      node = m_root.Get(&IZNQNetworkAssembly::GetNode, RowToNodeIndex(r));
      if (!node.object) continue;
      // The count is read again for this line, because lines pasted earlier may have added nodes
      // and thus link columns.
      const long colsNow = GridGetLong(m_vsGrid, gridkit::member::kCols);
      for (int c = m_colGoal + 1; c < colsNow; ++c)
        node.Set(&IZNQNetworkAssemblyNode::RemoveLink)(GetColumnNodeKey(c).c_str());
      node.Set(&IZNQNetworkAssemblyNode::SetFaces)(znq_shared_array<CZNQString>(), znq_shared_array<CZNQString>());
    } else {
      // Each pasted line on the "*" row is a node of its own, named "New Node" until the line's
      // name cell names it. The network refuses a name in use: when "New Node" is taken the
      // line's node gets a free name instead, so that no pasted line is lost.
      const std::size_t before = m_root.object->GetNodes().size();
      AddNodeByName(L"New Node");
      // An unchanged node count is the sign that the name was refused.
      if (m_root.object->GetNodes().size() == before) AddNodeByName(m_root.object->GenerateNodeName().c_str());
      node = m_root.Get(&IZNQNetworkAssembly::GetNode, RowToNodeIndex(r));
      // If row r still maps to no node, this line is skipped and the next one is tried.
      if (!node.object) continue;
    }
    const auto& cells = lines[i];
    // Cells are laid out from the name column, whatever column is current: the third cell of a
    // line goes to m_colName + 2.
    for (std::size_t n = 0; n < cells.size(); ++n) {
      const int c = m_colName + static_cast<int>(n);
      const CZNQString cell(cells[n]);
      if (c == m_colName) {
        // An empty or refused name leaves the node with the name it has; the rest of the line is
        // still pasted.
        if (!cell.empty() && CheckNodeName(cell.c_str(), -1)) node.Set(&IZNQNetworkAssemblyNode::SetName)(cell.c_str());
      } else if (c == m_colCapacitance || c == m_colParam1233 || c == m_colParam504) {
        const int kind = c == m_colCapacitance ? rom_kinds::kNodeCapacitance
                         : c == m_colParam504  ? rom_kinds::kNodePower
                                               : rom_kinds::kNodeAmbientResistance;
        auto param = node.Get(&IZNQNetworkAssemblyNode::GetParam, kind);
        double value = 0;
        if (param.object && ParseParamValue(cell, param.object, value)) param.Set(&IZNQUIExcelParam::SetValue)(value);
        // Written back from the parameter, so a cell whose text could not be read shows the value
        // in force and not the pasted text.
        GridSetCellText(m_vsGrid, r, c, FormatParamValue(param.object).str());
      } else if (c == m_colGoal) {
        node.Set(&IZNQNetworkAssemblyNode::SetGoal)(m_root.object->GetGoalByName(cell.c_str()));
      } else if (c > m_colGoal) {
        // The partner keeps its place relative to the block: a line block copied from rows 1,
        // 2, ... and pasted at row s links its lines among themselves.
        const CZNQString key = GetColumnNodeKey(start + c - 1);
        // With start 1 the column is used as it is; with start 4, link column c is looked up as c
        // + 3. A column that gives no key is passed over.
        if (!key.empty()) {
          // An empty cell stands for "no link", so a link that is there is removed.
          if (cell.empty()) {
            node.Set(&IZNQNetworkAssemblyNode::RemoveLink)(key.c_str());
          } else {
            bool created = false;
            // An existing link is kept and gets a new value; created records whether the link came
            // from this paste, which decides below what happens on a bad value.
            auto link = node.object->GetLink(key.c_str());
            if (!link) {
              link = node.Set(&IZNQNetworkAssemblyNode::AddLink)(key.c_str());
              created = true;
            }
            // The link's editor is given the root's changed member, so edits through it are
            // reported the same way as edits made from the root.
            UIObjEditor<IZNQNetworkAssemblyLink> linkEditor(link, m_root.changed);
            auto param = linkEditor.Get(&IZNQNetworkAssemblyLink::GetParam, rom_kinds::kLinkResistance);
            double value = 0;
            const bool read = param.object && ParseParamValue(cell, param.object, value);
            // Zero is not stored. "0" removes the link, old or new; text that cannot be read
            // removes a link made just now but leaves an older one with its former value.
            const bool taken = read && value != 0 && param.Set(&IZNQUIExcelParam::SetValue)(value);
            // A new link whose value is refused would stay a 0 K/W short.
            if ((read && value == 0) || (created && !taken))
              node.Set(&IZNQNetworkAssemblyNode::RemoveLink)(key.c_str());
          }
        }
        RefreshGrid(false);
      }
    }
  }
  RefreshGrid(true);
  RefreshToolbar();
}

// ---- Import ----

namespace {
// A model that is plain XML: read as it is, within the same size limit as the encrypted files.
bool ReadPlainModel(const std::wstring& path, std::string& xml, std::string& error) {
  std::error_code ec;
  const auto file = platform::PathFromWide(path);
  // This form reports failure through ec instead of throwing. The size means nothing when ec is
  // set, which is why ec is tested first.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxXctmFileBytes) {
    error = ec ? "Open file error: cannot read " + file.string() : "Open file error: the file is too large";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  // The buffer is allocated after the limit check, so an oversized file takes no memory. Reading
  // fails if fewer bytes arrive than the size promised; an empty file succeeds with an empty text.
  xml.assign(static_cast<std::size_t>(size), '\0');
  if (!in.read(xml.data(), static_cast<std::streamsize>(size))) {
    error = "Open file error: cannot read " + file.string();
    return false;
  }
  return true;
}
}  // namespace

// The encrypted reader is tried first. If it fails but left a path, a file ending in .xml gets a
// second try as plain text. Either way xml ends up as UTF-8 for the importer, while content holds
// the model or, on failure, the text to show.
void CNetworkAssemblyFrame::OnImportCompactThermalModel() {
  const std::wstring filter = RomText(5728) + L"|||||";
  const std::wstring title = RomText(5729);
  CZNQString folder(services::GetLastFileDialogFolder(title));
  CZNQString content;
  CxCTMEncoder reader;
  std::string xml;
  // A plain XML model is read as it is; an encrypted one is decrypted first.
  bool ok = reader.OpenFile(CZNQString(filter), CZNQString(title), folder, content);
  if (!ok && !reader.m_path.empty()) {
    const std::wstring& path = reader.m_path.str();
    // The ending is compared without regard to case and needs something before it: "a.XML" passes,
    // a bare ".xml" does not.
    if (path.size() > 4 && boost::iequals(path.substr(path.size() - 4), L".xml")) {
      std::string error;
      ok = ReadPlainModel(path, xml, error);
      // content takes the error text when reading fails, so the message below serves both ways of
      // reading.
      content = CZNQString(platform::FromUtf8(ok ? xml : error));
    }
  } else if (ok) {
    xml = platform::ToUtf8(content.str());
  }
  if (!ok) {
    const std::wstring text = RomText(5730) + L" " + content.str();
    ShowProductMessage(text.c_str(), kBoxExclamationTopmost);
    return;
  }
  // An empty model ends the command quietly, before the folder is remembered.
  if (content.empty()) return;
  services::SetLastFileDialogFolder(folder.str(), title);
  // The import runs after the command has returned and the dialog has closed.
  m_importCall.request([this, xml] { ImportCompactThermalModelText(xml); }, std::chrono::milliseconds(1));
}

// Works on the copy of the text held by the delayed call, as the command's own variables are gone
// by then. A failed import shows its message and skips the refresh.
void CNetworkAssemblyFrame::ImportCompactThermalModelText(const std::string& xml) {
  const CtmImportResult result = ImportCompactThermalModel(m_root, xml);
  if (!result.ok) {
    const std::wstring text = RomText(5730) + L" " + result.message;
    ShowProductMessage(text.c_str(), kBoxExclamationTopmost);
    return;
  }
  RefreshGrid(true);
  RefreshToolbar();
  // Makes the row above the "*" row current: with nodes in rows 1 to 5 and "*" in row 6, this is
  // row 5. The refresh comes first so that the rows include the imported nodes.
  GridPutLong(m_vsGrid, gridkit::member::kRow, m_newNodeRow - 1);
  if (m_faceBox) m_faceBox->Activate(true);
  if (!result.skipped.empty()) {
    // The first few reasons; the count says how many there are.
    constexpr std::size_t kShown = 10;
    // With 14 skipped entries the text gives the count 14, then ten reasons and a last line of
    // "...".
    std::wstring text = RomTextWith(5739, std::to_wstring(result.skipped.size()));
    for (std::size_t i = 0; i < result.skipped.size() && i < kShown; ++i) text += L"\n" + result.skipped[i];
    if (result.skipped.size() > kShown) text += L"\n...";
    ShowProductMessage(text.c_str(), kBoxExclamationTopmost);
  }
}

// ---- Selection binding ----

void CNetworkAssemblyFrame::OnGridSelChange() {
  // Selecting the name cell of the "*" row below raises this handler again.
  if (m_inSelChange) return;
  ScopedValueGuard guard(m_inSelChange, true);
  // Must come before the face items are replaced further on; after that the old faces could no
  // longer be found to switch their highlight off.
  ClearFaceHighlights();
  PauseTooltip();
  auto node = GetCurrentNode();
  if (node.object) {
    // An active face box makes the view select the node's faces, and the box is then filled from
    // that selection. An inactive one just lists the stored names and leaves the view's selection
    // alone.
    if (m_faceBox && m_faceBox->IsActive()) {
      ShowNodeFacesInView();
    } else if (m_faceBox) {
      m_faceBox->ResetContent();
      znq_shared_array<CZNQString> names, ids;
      node.object->GetFaces(names, ids);
      int data = 0;
      for (const auto& name : names) m_faceBox->AddItem(name.c_str(), &data);
    }
  } else if (GridGetLong(m_vsGrid, gridkit::member::kRow) == m_newNodeRow) {
    // On the "*" row another column first moves the selection to the name cell; editing starts
    // when column 1 was already current on entry.
    const long col = GridGetLong(m_vsGrid, gridkit::member::kCol);
    if (col != 1) m_vsGrid->Select(m_newNodeRow, 1, m_newNodeRow, 1);
    if (col == 1) m_vsGrid->EditCell();
  }
  if (m_faceBox) {
    m_faceBox->Enable(static_cast<bool>(node.object));
    if (!node.object) m_faceBox->ResetContent();
  }
}

// A part is named by its owner. A face called "Top" on a body with id "B1" gives string 13603
// followed by "<Top>B1"; a face without names, like the other kinds, gives the body's id, which is
// empty when there is no body.
std::wstring CNetworkAssemblyFrame::EntityName(const boost::shared_ptr<IZNQHostEntity>& entity) {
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

// Copies the view's selection into the active box and into the network, the part box taking
// precedence over the face box. Callers that have just set the selection themselves pass force;
// the view's own change event does not.
void CNetworkAssemblyFrame::SyncSelectionBoxes(bool force) {
  auto services = Services();
  if (!m_viewSelection || !services) return;
  const auto selection = m_viewSelection->GetSelection();
  // An empty selection reported by the view is ignored, so a click into empty space does not wipe
  // the stored list. With force it does empty the list.
  if (!force && selection.empty()) return;
  if (m_partBox && m_partBox->IsActive()) {
    // Cleared before the box. If the box reports its own emptying as a change,
    // OnPartBoxContentChanged then finds both counts at 0 and returns.
    m_partItems.clear();
    m_partBox->ResetContent();
    znq_shared_array<CZNQString> names, ids;
    for (const auto& item : selection) {
      if (!item || (item->GetKind() != selection_kinds::kPart && item->GetKind() != selection_kinds::kBody)) continue;
      CZNQString id;
      // The network stores persistent ids, so an entity that has none cannot be kept and is left
      // out of the box too.
      if (!services->GetPersistentId(item, id)) continue;
      const std::wstring name = EntityName(item);
      ids.push_back(id);
      names.push_back(CZNQString(name));
      int data = 0;
      m_partBox->AddItem(name.c_str(), &data);
      // The number left in data by AddItem is the key by which Remaining later finds the entity
      // for a box entry.
      m_partItems[data] = item;
    }
    // names and ids run in parallel, and together they replace the network's whole part list.
    m_root.Set(&IZNQNetworkAssembly::SetParts)(names, ids);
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
  node.Set(&IZNQNetworkAssemblyNode::SetFaces)(names, ids);
  RefreshGrid(false);
  // Faces put into the view by this panel stop here. For faces picked in the view, the loop below
  // also adds their parts to the network.
  if (force) return;
  for (const auto& [data, face] : m_faceItems) {
    auto part = face->GetOwner();
    if (!part) continue;
    // Compared with IsSame and not by pointer, because two entity objects can stand for the same
    // part.
    const bool known = std::any_of(m_partItems.begin(), m_partItems.end(),
                                   [&](const auto& p) { return p.second->IsSame(part); });
    CZNQString id;
    if (known || !services->GetPersistentId(part, id)) continue;
    znq_shared_array<CZNQString> partNames, partIds;
    // The list is set as a whole, so it is read again and extended by one; this keeps the parts
    // added in earlier rounds.
    m_root.object->GetParts(partNames, partIds);
    const std::wstring name = EntityName(part);
    partIds.push_back(id);
    partNames.push_back(CZNQString(name));
    m_root.Set(&IZNQNetworkAssembly::SetParts)(partNames, partIds);
    int item = 0;
    if (m_partBox) m_partBox->AddItem(name.c_str(), &item);
    m_partItems[item] = part;
  }
}

void CNetworkAssemblyFrame::SelectInView(const std::vector<boost::shared_ptr<IZNQHostEntity>>& entities) {
  if (!m_viewSelection) return;
  // Changing the selection can raise OnViewSelectionChanged; the guard makes that handler skip its
  // own sync, and the callers sync with force afterwards.
  ScopedValueGuard guard(m_syncGuard, true);
  if (entities.empty())
    m_viewSelection->ClearSelection();
  else
    m_viewSelection->Select(entities);
}

void CNetworkAssemblyFrame::ShowPartsInView() {
  auto services = Services();
  if (!m_root.object || !services) return;
  znq_shared_array<CZNQString> names, ids;
  m_root.object->GetParts(names, ids);
  std::vector<boost::shared_ptr<IZNQHostEntity>> entities;
  // An id for which the host finds no entity is left out of the selection.
  for (const auto& id : ids)
    if (auto e = services->FindEntity(id)) entities.push_back(e);
  SelectInView(entities);
  SyncSelectionBoxes(true);
}

void CNetworkAssemblyFrame::ShowNodeFacesInView() {
  auto services = Services();
  auto node = GetCurrentNode();
  if (!node.object || !services) return;
  znq_shared_array<CZNQString> names, ids;
  node.object->GetFaces(names, ids);
  std::vector<boost::shared_ptr<IZNQHostEntity>> entities;
  for (const auto& id : ids)
    if (auto e = services->FindEntity(id)) entities.push_back(e);
  SelectInView(entities);
  // With the face box active this fills it from the selection just made and stores the faces in
  // the current node.
  SyncSelectionBoxes(true);
}

void CNetworkAssemblyFrame::ClearFaceHighlights() {
  for (const auto& [data, entity] : m_faceItems)
    if (entity) entity->Highlight(false);
}

void CNetworkAssemblyFrame::OnFaceBoxActivated() {
  ClearFaceHighlights();
  // The filter is set before the faces are selected, so that it already admits them. The part box
  // registers parts and bodies in its turn.
  m_selectionFilter.Register({selection_kinds::kFace});
  ShowNodeFacesInView();
}

void CNetworkAssemblyFrame::OnPartBoxActivated() {
  ClearFaceHighlights();
  m_selectionFilter.Register({selection_kinds::kPart, selection_kinds::kBody});
  ShowPartsInView();
}

namespace {
// Gives the entities whose keys are still in the box, in the box's order; a key unknown to the map
// is dropped.
std::vector<boost::shared_ptr<IZNQHostEntity>> Remaining(ParametricStudy::Flyout::SelectionBox& box,
                                                         const std::map<int, boost::shared_ptr<IZNQHostEntity>>& items) {
  znq_shared_array<int> data;
  box.GetItems(data);
  std::vector<boost::shared_ptr<IZNQHostEntity>> left;
  for (const int d : data)
    if (const auto it = items.find(d); it != items.end()) left.push_back(it->second);
  return left;
}
}  // namespace

void CNetworkAssemblyFrame::OnFaceBoxContentChanged() {
  ClearFaceHighlights();
  if (!m_faceBox || !GetCurrentNode().object) return;
  const auto left = Remaining(*m_faceBox, m_faceItems);
  // Equal counts mean that nothing was deleted. This also ends the round when the box is being
  // refilled by SyncSelectionBoxes. With one of three entries deleted, 2 differs from 3, and the
  // two that are left are selected and stored.
  if (left.size() == m_faceItems.size()) return;
  SelectInView(left);
  SyncSelectionBoxes(true);
}

void CNetworkAssemblyFrame::OnPartBoxContentChanged() {
  if (!m_partBox) return;
  const auto left = Remaining(*m_partBox, m_partItems);
  // The same count test as for faces; it keeps a refill of the box from starting another sync.
  if (left.size() == m_partItems.size()) return;
  SelectInView(left);
  SyncSelectionBoxes(true);
}

void CNetworkAssemblyFrame::OnFaceBoxSelectionChanged() {
  if (!m_faceBox) return;
  // Switched off before the activity test, so no face stays highlighted when the box is inactive
  // or has no list.
  for (const auto& [data, entity] : m_faceItems) entity->Highlight(false);
  HWND list = m_faceBox->List();
  if (!m_faceBox->IsActive() || !list) return;
  const LRESULT current = ::SendMessageW(list, LB_GETCARETINDEX, 0, 0);
  if (current < 0) return;
  // The list entry's item data is the key into m_faceItems; an entry without a match highlights
  // nothing.
  const int data = static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(current), 0));
  if (const auto it = m_faceItems.find(data); it != m_faceItems.end()) it->second->Highlight(true);
}

long CNetworkAssemblyFrame::OnViewSelectionChanged() {
  // Changes made through SelectInView are skipped here, because its callers sync on their own.
  if (!m_syncGuard) SyncSelectionBoxes(false);
  return 0;
}

}  // namespace rom_panels
