// The explorer's editing events, context menus, commands, clipboard, undo and journal.
#include <algorithm>
#include <limits>

#include "controls/flex_grid.h"
#include "panels/explorer/explorer_logic_impl.h"

namespace component_explorer_logic {

namespace {
// The order is shared by kBitmaps here and by kCaptionIds and captions_, which the constructor
// fills. A new command needs its entry at the same place in each, with the counts of nine raised
// to match.
enum Caption { kAdd, kRemove, kEdit, kCopy, kCopyAll, kPaste, kExpand, kCollapse, kDatabase };
constexpr const wchar_t* kBitmaps[9] = {L"IDB_A_ADD",      L"IDB_DB_REMOVE",      L"IDB_A_EDIT",
                                        L"IDB_A_COPY",     L"IDB_A_COPY_ALL",     L"IDB_A_PASTE",
                                        L"IDB_A_EXPAND_ALL", L"IDB_A_COLLAPSE", L"IDB_DB_EDB"};

wptree CellData(int row, int col, const std::wstring* text = nullptr) {
  wptree data;
  data.put(L"row", row);
  data.put(L"col", col);
  if (text) data.put(L"text", *text);
  return data;
}
}  // namespace

// Splits text into rows at CR LF or LF and into cells at tabs. Empty lines are dropped, so later
// rows move up: a, tab, b, two line breaks, then c gives the rows {a, b} and {c}. A tab at the end
// of a line yields a last empty cell.
std::vector<std::vector<std::wstring>> ParseClipboardTable(const std::wstring& text) {
  std::vector<std::vector<std::wstring>> table;
  std::size_t pos = 0;
  // Once the rest holds no CR LF, no later rest does: searching again for each line would
  // make a long LF-only paste cost the square of its length.
  bool crlf = true;
  while (pos <= text.size()) {
    // As long as a CR LF lies ahead, a lone LF before it stays inside its cell: a, LF, b, CR LF, c
    // gives two rows, the first holding both a and b.
    std::size_t end = crlf ? text.find(L"\r\n", pos) : std::wstring::npos;
    std::size_t skip = 2;
    if (end == std::wstring::npos) {
      crlf = false;
      end = text.find(L'\n', pos);
      skip = 1;
    }
    const bool last = end == std::wstring::npos;
    std::wstring line = text.substr(pos, last ? std::wstring::npos : end - pos);
    if (!line.empty()) {
      std::vector<std::wstring> cells;
      std::size_t start = 0;
      for (;;) {
        std::size_t tab = line.find(L'\t', start);
        cells.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
        if (tab == std::wstring::npos) break;
        start = tab + 1;
      }
      table.push_back(std::move(cells));
    }
    if (last) break;
    pos = end + skip;
  }
  return table;
}

// Column 0 holds the component names and is refused before a handler is looked up. SetLeftCellText
// runs the same test, which keeps typing and pasting under one rule.
void CComponentExplorerLogic::OnLeftBeforeEdit(int row, int col, bool& cancel) {
  ColumnHandler* h = col > 0 ? HandlerOf(col) : nullptr;
  cancel = !(h && h->CanEditCell(row, col));
}

void CComponentExplorerLogic::OnLeftStartEdit(int row, int col, bool& cancel) {
  cancel = false;
  if (ColumnHandler* h = HandlerOf(col)) (void)h->BeforeEdit(row, col);
}

void CComponentExplorerLogic::OnLeftValidateEdit(int row, int col, bool& cancel) {
  auto ui = ui_.lock();
  if (!ui) return;
  const std::wstring text = ui->GetLeftGrid()->GetEditText();
  const wptree data = CellData(row, col, &text);
  JournalScope journal(*this, L"left_grid_validate_edit", &data);
  // Set before the handler runs, so a column without a handler, or a handler that throws, leaves
  // the edit refused.
  cancel = true;
  if (ColumnHandler* h = HandlerOf(col)) cancel = !h->ValidateEdit(row, col);
}

void CComponentExplorerLogic::OnLeftAfterEdit(int row, int col) {
  if (ColumnHandler* h = HandlerOf(col)) h->AfterEdit(row, col, true);
  RefreshInformationGrid();
}

// The old column's handler is told of the leave first and the old provider is dropped before the
// new handler is entered, so nothing that OnEnterCell runs can reach the provider of the cell just
// left.
void CComponentExplorerLogic::OnLeftSelectionChanged(int oldRow, int oldCol, int newRow, int newCol) {
  const wptree data = CellData(newRow, newCol);
  JournalScope journal(*this, L"left_after_cell_sel_change", &data);
  if (ColumnHandler* h = HandlerOf(oldCol)) h->OnLeaveCell(oldRow, oldCol);
  provider_ = nullptr;
  if (ColumnHandler* h = HandlerOf(newCol)) {
    h->OnEnterCell(newRow, newCol);
    provider_ = h->CreateInformationProvider(newRow, newCol);
  } else {
    EnableRemove(false);
  }
  RefreshInformationGrid();
}

void CComponentExplorerLogic::OnLeftComboCloseUp(int row, int col, bool& finishEdit) {
  finishEdit = true;
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  // A negative index means that no item is chosen and gives an empty text. The text goes into the
  // editor because OnLeftValidateEdit reads it from there, not from the list.
  const int index = left->GetComboIndex();
  const std::wstring text = index < 0 ? std::wstring() : std::wstring(left->GetComboItem(index));
  left->SetEditText(text.c_str());
  if (ColumnHandler* h = HandlerOf(col)) h->SetComboText(row, col, text);
}

void CComponentExplorerLogic::OnLeftEditKeyPress(int, int col, short& key) {
  if (solidColumn_ && col == *solidColumn_ && key == 27)
    if (FlexGrid::IFlexGrid* left = GetLeftGrid()) left->FinishEditing(false);
}

void CComponentExplorerLogic::OnRightBeforeEdit(int row, int col, bool& cancel) {
  cancel = !(col != 0 && row >= 1 && provider_ && provider_->BeforeEdit(row, col));
}

// Shared by typing and pasting. Empty text is refused, so an empty cell in a pasted table leaves
// its target value as it was. The journal scope opens before the checks, so a refused value can be
// recorded too.
bool CComponentExplorerLogic::RightValidate(const std::wstring& text, int row, int col) {
  const wptree data = CellData(row, col, &text);
  JournalScope journal(*this, L"right_grid_validate_edit", &data);
  if (!ui_.lock() || text.empty() || !provider_) return false;
  return provider_->SetValue(text, row, col);
}

void CComponentExplorerLogic::OnRightValidateEdit(int row, int col, bool& cancel) {
  FlexGrid::IFlexGrid* right = GetRightGrid();
  if (!right) return;
  cancel = !RightValidate(std::wstring(right->GetEditText()), row, col);
}

void CComponentExplorerLogic::OnRightAfterEdit(int row, int col) {
  if (provider_) provider_->Refresh(row, col);
}

// Walks down from the top and counts what one Undo call each would take back. With depth 0, the
// stack {a, b, marker 2} counts the marker, skips the two entries below it and gives 1; {a, b}
// alone gives 2.
static std::size_t CountLogicalGroups(const std::vector<UndoGroup>& stack, std::size_t depth) {
  // Entries above depth, a marker entry standing for itself and the groups it covers.
  std::size_t count = 0;
  std::size_t i = stack.size();
  while (i > depth) {
    --i;
    ++count;
    std::uint64_t covered = 0;
    for (const auto& r : stack[i])
      if (r.kind == kUndoGroupMarker && r.payload.type() == typeid(std::uint64_t))
        covered += std::any_cast<std::uint64_t>(r.payload);
    // Stops the jump at depth. With i = 3, depth 2 and 5 covered, 5 >= 1 ends the walk, where the
    // plain unsigned difference would wrap round.
    i = covered >= i - depth ? depth : i - static_cast<std::size_t>(covered);
  }
  return count;
}

// Ties everything pushed since depth into one step by a marker that tells Undo how many further
// calls to make, so depth must be taken before the command runs. If three cells pasted from the
// context menu push a group each, the paste adds a marker of 3 and the menu a marker of 1 above
// it.
void CComponentExplorerLogic::PushMarkerSince(std::size_t depth) {
  if (undo_.size() <= depth) return;
  const std::uint64_t n = CountLogicalGroups(undo_, depth);
  PushUndo(UndoGroup{UndoRecord{kUndoGroupMarker, n, nullptr}});
}

void CComponentExplorerLogic::OnLeftContextMenu(POINT screen) {
  auto ui = ui_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* left = ui->GetLeftGrid();
  int r1, c1, r2, c2;
  left->GetSelection(r1, c1, r2, c2);
  const bool one = r1 == r2 && c1 == c2 && r2 >= 0 && c2 >= 0;
  ColumnHandler* cell = one ? HandlerOf(c2) : nullptr;
  std::vector<IComponentExplorerClientUI::MenuCommand> items;
  auto add = [&](int caption) { items.push_back({captions_[caption], kBitmaps[caption]}); };
  std::wstring insert;
  if (addAllowed_) add(kAdd);
  if (removeAllowed_) {
    add(kRemove);
    if (cell && cell->CanEditInHost(r2, c2)) add(kEdit);
  }
  if (!addAllowed_ && !removeAllowed_ && cell) {
    insert = cell->GetInsertCommandText(r2, c2);
    if (!insert.empty()) items.push_back({insert, L"IDB_A_INSERT"});
  }
  bool copyable = true;
  for (int c = c1; c <= c2 && copyable; ++c)
    if (ColumnHandler* h = HandlerOf(c)) copyable = h->CanCopyCell(r2, c);
  if (copyable) {
    add(kCopy);
    add(kCopyAll);
    if (!ui->GetClipboardText().empty()) add(kPaste);
  }
  add(kExpand);
  add(kCollapse);
  const int chosen = ui->ShowContextMenu(screen.x, screen.y, left, znq_shared_array<IComponentExplorerClientUI::MenuCommand>(items));
  if (chosen < 0 || chosen >= static_cast<int>(items.size())) return;
  // The choice is an index into the items offered, not a Caption: with remove allowed but neither
  // add nor edit, copy is item 1 while kCopy is 3. The branches below therefore compare caption
  // texts.
  const std::wstring& caption = items[chosen].caption;
  const std::size_t depth = undo_.size();
  if (addAllowed_ && caption == captions_[kAdd]) AddToSelectedCell();
  else if (!insert.empty() && caption == insert) cell->CreateInHost(r2, c2);
  else if (caption == captions_[kRemove]) RemoveSelectedFeatures();
  else if (caption == captions_[kEdit] && cell) cell->EditInHost(r2, c2);
  else if (caption == captions_[kCopy]) CopyComponents();
  else if (caption == captions_[kCopyAll]) CopyAllComponents();
  else if (caption == captions_[kPaste]) PasteComponents();
  else if (caption == captions_[kExpand]) ExpandAll();
  else if (caption == captions_[kCollapse]) CollapseAll();
  PushMarkerSince(depth);
}

void CComponentExplorerLogic::OnRightContextMenu(POINT screen) {
  auto ui = ui_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* right = ui->GetRightGrid();
  // A single row is the header alone, or the message shown while there is no provider, so there is
  // nothing to copy or to paste into.
  if (right->GetRows() <= 1) return;
  std::vector<IComponentExplorerClientUI::MenuCommand> items;
  auto add = [&](int caption) { items.push_back({captions_[caption], kBitmaps[caption]}); };
  add(kCopy);
  add(kCopyAll);
  if (!ui->GetClipboardText().empty()) add(kPaste);
  if (provider_ && provider_->CanEditInHost()) add(kDatabase);
  const int chosen = ui->ShowContextMenu(screen.x, screen.y, right, znq_shared_array<IComponentExplorerClientUI::MenuCommand>(items));
  if (chosen < 0 || chosen >= static_cast<int>(items.size())) return;
  const std::wstring& caption = items[chosen].caption;
  if (caption == captions_[kCopy]) CopyInformation();
  else if (caption == captions_[kCopyAll]) CopyAllInformation();
  else if (caption == captions_[kPaste]) PasteInformation();
  else if (caption == captions_[kDatabase] && provider_) provider_->EditInHost();
}

void CComponentExplorerLogic::AddToSelectedCell() {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return;
  int r1, c1, r2, c2;
  left->GetSelection(r1, c1, r2, c2);
  if (r1 != r2 || c1 != c2 || r2 < 0 || c2 < 0) return;
  if (ColumnHandler* h = HandlerOf(c2)) h->AddToCell(r2, c2);
}

// Collects what the handlers remove over the selection in one group, so that one Undo covers it.
// The clamps to 1 leave out the header and the names: a selection from (0, 0) to (2, 2) touches
// rows and columns 1 and 2.
bool CComponentExplorerLogic::RemoveSelectedFeatures() {
  JournalScope journal(*this, L"RemoveSelectedFeatures");
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return false;
  int r1, c1, r2, c2;
  left->GetSelection(r1, c1, r2, c2);
  UndoGroup group;
  for (int r = std::max(r1, 1); r <= r2; ++r)
    for (int c = std::max(c1, 1); c <= c2; ++c)
      if (ColumnHandler* h = HandlerOf(c))
        if (!h->RemoveFromCell(r, c, group)) return false;
  PushUndo(std::move(group));
  EnableRemove(false);
  return true;
}

void CComponentExplorerLogic::EditCurrentInHost() {
  if (provider_) provider_->EditInHost();
  else RunHostCommand(L"", 244);
}

// Remove and add exclude each other: add is considered only when remove is off. OnLeftContextMenu
// builds its menu from both flags, so they must change together with the client's commands.
void CComponentExplorerLogic::EnableRemove(bool allowed) {
  removeAllowed_ = allowed;
  auto ui = ui_.lock();
  if (ui) ui->EnableRemove(allowed);
  addAllowed_ = false;
  if (!allowed && ui) {
    int r1, c1, r2, c2;
    ui->GetLeftGrid()->GetSelection(r1, c1, r2, c2);
    // Add needs a single cell below row 1 and right of the names. The first two-resistor column
    // and the first LED column accept it even where the cell itself cannot be edited.
    if (r1 == r2 && c1 == c2 && r2 >= 2 && c2 >= 1) {
      ColumnHandler* h = HandlerOf(c2);
      addAllowed_ = (h && h->CanEditCell(r2, c2)) || (twoResistorColumn_ && c2 == *twoResistorColumn_) ||
                    (ledColumn_ && c2 == *ledColumn_);
    }
  }
  if (ui) ui->EnableAdd(addAllowed_);
}

void CComponentExplorerLogic::EnableCopyPaste(bool enabled) {
  auto ui = ui_.lock();
  if (!ui) return;
  ui->EnableCopy(enabled);
  ui->EnableCopyAll(enabled);
  if (!enabled || !ui->GetClipboardText().empty()) ui->EnablePaste(enabled);
}

// Writes the format that ParseClipboardTable reads back. Values come from the handlers or the
// provider, not from the grid's own text; only column 0 of the right grid is taken as drawn.
std::wstring CComponentExplorerLogic::CopyRange(FlexGrid::IFlexGrid* grid, int r1, int c1, int r2, int c2,
                                                bool skipHidden, bool left) {
  std::wstring out;
  for (int r = r1; r <= r2; ++r) {
    if (skipHidden && grid->GetRowHidden(r)) continue;
    for (int c = c1; c <= c2; ++c) {
      if (skipHidden && grid->GetColHidden(c)) continue;
      if (c == 0) {
        if (left) {
          // Grid row 0 is the header, so row r shows component r - 1. The full name is copied,
          // while the grid shows only the part SetProperties cut from it.
          Component* comp = components_->GetRow(r - 1);
          if (comp) out += comp->name;
        } else {
          out += std::wstring(grid->GetText(r, c));
        }
      } else if (left) {
        if (ColumnHandler* h = HandlerOf(c)) out += h->GetCellText(r, c);
      } else if (provider_) {
        out += provider_->GetCellText(r, c);
      }
      if (c != c2) out += L'\t';
    }
    // A hidden last row leaves a line break at the end, since the test goes by row number.
    // ParseClipboardTable drops the empty line that this makes.
    if (r != r2) out += L"\r\n";
  }
  return out;
}

void CComponentExplorerLogic::CopyComponents() {
  auto ui = ui_.lock();
  if (!ui) return;
  int r1, c1, r2, c2;
  ui->GetLeftGrid()->GetSelection(r1, c1, r2, c2);
  if (r1 < 0 || c1 < 0) return;
  ui->CopyToClipboard(CopyRange(ui->GetLeftGrid(), r1, c1, r2, c2, true, true));
}

void CComponentExplorerLogic::CopyAllComponents() {
  auto ui = ui_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* left = ui->GetLeftGrid();
  ui->CopyToClipboard(CopyRange(left, 1, 0, left->GetRows() - 1, left->GetCols() - 1, false, true));
}

void CComponentExplorerLogic::CopyInformation() {
  auto ui = ui_.lock();
  if (!ui) return;
  int r1, c1, r2, c2;
  ui->GetRightGrid()->GetSelection(r1, c1, r2, c2);
  if (r1 < 0 || c1 < 0) return;
  ui->CopyToClipboard(CopyRange(ui->GetRightGrid(), r1, c1, r2, c2, false, false));
}

void CComponentExplorerLogic::CopyAllInformation() {
  auto ui = ui_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* right = ui->GetRightGrid();
  ui->CopyToClipboard(CopyRange(right, 1, 0, right->GetRows() - 1, right->GetCols() - 1, false, false));
}

// A pass through OnLeftBeforeEdit also proves that the column has a handler, and the paste call at
// the end relies on that without a check of its own.
void CComponentExplorerLogic::SetLeftCellText(const std::wstring& text, int row, int col) {
  bool cancel = true;
  OnLeftBeforeEdit(row, col, cancel);
  if (cancel) return;
  (void)HandlerOf(col)->PasteCellText(text, row, col);
}

void CComponentExplorerLogic::SetRightCellText(const std::wstring& text, int row, int col) {
  bool cancel = true;
  OnRightBeforeEdit(row, col, cancel);
  if (cancel) return;
  if (RightValidate(text, row, col)) OnRightAfterEdit(row, col);
}

void CComponentExplorerLogic::FillAll() {
  RedrawPause pause(*this);
  for (auto& h : handlers_) (void)h->FillCells();
}

bool CComponentExplorerLogic::Refill(const std::vector<const UndoRecord*>& records) {
  if (records.empty()) return true;
  RedrawPause pause(*this);
  // A fill of one column costs as much as its share of a whole load: an edit of one feature
  // kind fills that kind's columns only, each handler once.
  std::vector<UndoHandler*> owners;
  for (const UndoRecord* r : records) {
    // One ownerless record, or one whose change reaches beyond its owner's cells, decides for the
    // whole batch: all handlers are filled and the rest of the list no longer matters.
    if (!r->owner || !r->owner->RefillStaysOwn(*r)) {
      bool ok = true;
      // The fill stands before the test of ok so that it still runs after an earlier handler has
      // failed.
      for (auto& h : handlers_) ok = h->FillCells() && ok;
      return ok;
    }
    if (std::find(owners.begin(), owners.end(), r->owner) == owners.end()) owners.push_back(r->owner);
  }
  bool ok = true;
  for (UndoHandler* owner : owners) ok = owner->FillOwnCells() && ok;
  return ok;
}

// Brings the left grid up to date with the groups above depth. An ownerless record counts as heavy
// and makes Refill fill all columns; markers change no cell and are passed over.
void CComponentExplorerLogic::FillChangedSince(std::size_t depth) {
  // Value edits name the cells they change; anything else fills its columns again.
  std::vector<const UndoRecord*> light, heavy;
  for (std::size_t g = depth; g < undo_.size(); ++g)
    for (const auto& r : undo_[g]) {
      if (r.kind == kUndoGroupMarker) continue;
      if (!r.owner || r.owner->UndoNeedsRefill(r)) heavy.push_back(&r);
      else light.push_back(&r);
    }
  RedrawPause pause(*this);
  (void)Refill(heavy);
  RefreshUnfilled(light, heavy);
}

// Light records must have an owner, since it is used without a check: FillChangedSince sorts
// ownerless records as heavy, and Undo sorts only records that have one.
void CComponentExplorerLogic::RefreshUnfilled(const std::vector<const UndoRecord*>& light,
                                              const std::vector<const UndoRecord*>& heavy) {
  // A handler filled again holds its named cells already.
  for (const UndoRecord* r : light)
    if (std::none_of(heavy.begin(), heavy.end(), [&](const UndoRecord* h) { return h->owner == r->owner; }))
      r->owner->RefreshFor(*r);
}

void CComponentExplorerLogic::PasteComponents() {
  auto ui = ui_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* left = ui->GetLeftGrid();
  int r1, c1, r2, c2;
  left->GetSelection(r1, c1, r2, c2);
  if (r2 < 0 || c2 < 0) return;
  RedrawPause pause(*this);
  // A paste consumes the clipboard.
  const auto table = ParseClipboardTable(ui->GetClipboardText());
  ui->ClearClipboard();
  const std::size_t depth = undo_.size();
  int row = r2;
  // The paste starts at the end of the selection (r2, c2). A hidden row takes no line, but a
  // hidden column swallows its cell: a, b, c pasted over three columns with the second hidden puts
  // a in the first and c in the third.
  for (const auto& line : table) {
    while (row < left->GetRows() && left->GetRowHidden(row)) ++row;
    if (row >= left->GetRows()) break;
    int col = c2;
    for (const auto& cell : line) {
      if (col >= left->GetCols()) break;
      if (!left->GetColHidden(col)) SetLeftCellText(cell, row, col);
      ++col;
    }
    ++row;
  }
  FillChangedSince(depth);
  PushMarkerSince(depth);
}

void CComponentExplorerLogic::PasteInformation() {
  auto ui = ui_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* right = ui->GetRightGrid();
  int r1, c1, r2, c2;
  right->GetSelection(r1, c1, r2, c2);
  if (r2 < 0 || c2 < 0) return;
  const auto table = ParseClipboardTable(ui->GetClipboardText());
  const std::size_t depth = undo_.size();
  int row = r2;
  for (const auto& line : table) {
    if (row >= right->GetRows()) break;
    int col = c2;
    for (const auto& cell : line) {
      if (col >= right->GetCols()) break;
      SetRightCellText(cell, row, col);
      ++col;
    }
    ++row;
  }
  PushMarkerSince(depth);
}

namespace {
// Whether every record of the groups an undo of the top entry would touch can be undone.
bool CanUndoEntries(const std::vector<UndoGroup>& stack, std::size_t top, std::size_t& consumed) {
  // Follows the path of Undo without changing anything. consumed returns the stack entries that
  // the undo would take: for {a, b, marker 2} the marker counts 1, then b and a add one each,
  // which makes 3.
  const UndoGroup& group = stack[top];
  consumed = 1;
  for (auto it = group.rbegin(); it != group.rend(); ++it) {
    if (it->kind == kUndoGroupMarker) {
      if (it->payload.type() != typeid(std::uint64_t)) return false;
      auto n = std::any_cast<std::uint64_t>(it->payload);
      std::size_t below = top - (consumed - 1);
      for (std::uint64_t k = 0; k < n && below > 0; ++k) {
        std::size_t used = 0;
        // A covered entry can be a marker itself; used then holds its whole span, so the next
        // round starts below all of it.
        if (!CanUndoEntries(stack, below - 1, used)) return false;
        consumed += used;
        below -= used;
      }
    } else if (it->owner && !it->owner->CanUndo(*it)) {
      return false;
    }
  }
  return true;
}
}  // namespace

bool CComponentExplorerLogic::Undo() {
  JournalScope journal(*this, L"Undo");
  if (undo_.empty()) return false;
  // All or nothing: a group some record of which cannot be undone stays on the stack untouched.
  std::size_t consumed = 0;
  if (!CanUndoEntries(undo_, undo_.size() - 1, consumed)) {
    if (auto ui = ui_.lock()) ui->ReportError(ExplorerText(41001));
    return false;
  }
  RedrawPause pause(*this);
  // The group leaves the stack before its records run: nested Undo calls for a marker must find
  // the next group on top, and light and heavy point into this local group, which those calls do
  // not touch.
  UndoGroup group = std::move(undo_.back());
  undo_.pop_back();
  if (undo_.empty()) {
    auto ui = ui_.lock();
    if (!ui) return false;
    ui->EnableUndo(false);
  }
  bool ok = true;
  // The columns are filled again only when a record changed more than the cells it names.
  std::vector<const UndoRecord*> light, heavy;
  for (auto it = group.rbegin(); it != group.rend() && ok; ++it) {
    if (it->kind == kUndoGroupMarker) {
      const auto n = std::any_cast<std::uint64_t>(it->payload);
      // Each nested call pops a group and refreshes that group's cells. Redraw stays paused and
      // the journal keeps to one action, since both count their nesting.
      for (std::uint64_t k = 0; k < n; ++k) (void)Undo();
    } else if (it->owner) {
      if (it->owner->UndoNeedsRefill(*it))
        heavy.push_back(&*it);
      else
        light.push_back(&*it);
      ok = it->owner->Undo(*it);
    }
  }
  // After a failure the group may be partly undone, so the sorted records no longer tell which
  // cells are right and the handlers are filled in full.
  if (!ok) {
    for (auto& h : handlers_)
      if (!h->FillCells()) return false;
  } else {
    if (!Refill(heavy)) return false;
    RefreshUnfilled(light, heavy);
  }
  return ok;
}

}  // namespace component_explorer_logic
