// The user-parameter logic's editing half: grid events, commands, clipboard, quantity changes
// and undo with the applied mark.
#include <cstdint>

#include "controls/flex_grid.h"
#include "panels/explorer/explorer_logic.h"
#include "panels/explorer/user_params/array_conversion.h"
#include "panels/explorer/user_params/user_params_impl.h"

namespace user_params_logic {

namespace {
// The kind of an undo action fixes the type held in its data: kAdded a std::uint64_t row, kCell a
// CellUndo, kRemoved a RemovedUndo, kCompound a std::uint64_t count of the entries below it. Undo
// casts to exactly these types, so a plain int pushed as a row would make it fail.
constexpr int kAdded = 0, kCell = 1, kRemoved = 2, kCompound = 3;

// The kinds whose numbers are read and written as four parallel vectors. Snapshot, Restore and
// ChangeQuantity all decide by this list, so a kind missing here would lose its table on undo.
bool TableLike(int kind) {
  switch (kind) {
    case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 11: case 13: case 14: case 15: case 17:
    case 19: case 22: case 23: case 25: return true;
    default: return false;
  }
}
bool ArrayLike(int kind) { return kind == 12 || kind == 16 || kind == 20; }
}  // namespace

// Takes value and expression whatever the kind, because an edit may turn a number into a formula
// and undo then needs the earlier state whole. Tables and arrays are read only for kinds that have
// them.
ValueState CUserParamsLogic::Snapshot(const ParamPtr& p) {
  ValueState s;
  s.kind = p->GetKind();
  p->GetValue(s.value);
  s.expression = p->GetExpression();
  if (TableLike(s.kind)) p->GetTable(s.table[0], s.table[1], s.table[2], s.table[3]);
  if (ArrayLike(s.kind)) p->GetArrays(s.arrays);
  p->GetQuantity(s.quantity);
  return s;
}

// Writes kind and quantity, then only the content that belongs to the kind. After a number became
// a formula, kind 0 returns and SetValue alone runs.
void CUserParamsLogic::Restore(const ParamPtr& p, const ValueState& s) {
  p->SetKind(s.kind);
  p->SetQuantity(s.quantity);
  if (s.kind == 0) p->SetValue(s.value);
  else if (s.kind == 7) p->SetExpression(s.expression);
  else if (TableLike(s.kind)) p->SetTable(s.table[0], s.table[1], s.table[2], s.table[3]);
  else if (ArrayLike(s.kind)) p->SetArrays(s.arrays);
}

void CUserParamsLogic::UpdateCommandStates() {
  auto ui = client_.lock();
  if (!ui) return;
  int r1, c1, r2, c2;
  ui->GetGrid()->GetSelection(r1, c1, r2, c2);
  // A selection that touches the header row cannot be removed.
  bool removable = r1 > 0 && r2 > 0;
  // One protected parameter in the selection is enough to disable the removal.
  for (int r = std::max(r1, 1); removable && r <= r2 && r <= static_cast<int>(params_.size()); ++r)
    removable = !ui->IsProtected(params_[r - 1]);
  ui->EnableRemove(removable);
  ui->EnableEditInHost(r2 >= 1);
}

// Column 0 holds positions, not identities, so it has to be rewritten after rows are inserted or
// removed.
void CUserParamsLogic::WriteRowNumbers() {
  if (FlexGrid::IFlexGrid* g = Grid())
    for (std::size_t i = 0; i < params_.size(); ++i) g->SetTextMatrix(static_cast<int>(i) + 1, 0, std::to_wstring(i + 1).c_str());
}

// The newest entry is at the back, where Undo takes it. A recorded change also means there is
// something to apply.
void CUserParamsLogic::PushEntry(UndoEntry entry) {
  undo_.push_back(std::move(entry));
  if (auto ui = client_.lock()) {
    ui->EnableUndo(true);
    ui->EnableApply(true);
  }
}

// Has to run before the change, as it keeps the text and state of that moment. For value and
// quantity cells the text is not enough: it is in display units, so a stored 293.15 would come
// back as 20. A snapshot of the parameter goes with it.
void CUserParamsLogic::RecordCell(int row, int col) {
  FlexGrid::IFlexGrid* g = Grid();
  if (!g) return;
  CellUndo undo{std::wstring(g->GetText(row, col)), row, col, std::nullopt};
  if ((col == 3 || col == 6) && row >= 1 && row <= static_cast<int>(params_.size())) undo.value = Snapshot(params_[row - 1]);
  PushEntry(UndoEntry{UndoAction{kCell, undo}});
}

// Refuses unless all conditions hold. PasteCell asks here too, so a rule added here also covers
// pasting.
void CUserParamsLogic::OnBeforeEdit(int row, int col, bool& cancel) {
  cancel = true;
  auto ui = client_.lock();
  if (!ui || row < 1 || row > static_cast<int>(params_.size()) || col == 4) return;
  const ParamPtr& p = params_[row - 1];
  // Of a protected parameter only the value can be edited, and only while it is visible in the
  // root assembly.
  if (ui->IsProtected(p) && !(col == 3 && p->IsVisibleInRootAssembly())) return;
  cancel = false;
  std::wstring list;
  if (col == 7) {
    for (const auto& [flag, label] : column7Labels_) list += label + L"|";
  } else if (col == 6) {
    // Listed in the order of quantityTypes_, because OnComboCloseUp uses the chosen position as an
    // index into it.
    for (const auto& q : quantityTypes_) list += q.name + L"|";
  } else if (col == 3) {
    list = p->GetKind() == 0 || p->GetKind() == 7 ? L"|..." : L"...";
  }
  ui->GetGrid()->SetComboList(row, col, list.c_str());
}

void CUserParamsLogic::OnValidateEdit(int row, int col, bool& cancel) {
  cancel = false;
  FlexGrid::IFlexGrid* g = Grid();
  if (!g) return;
  if (col == 3) {
    // A reference to a name that parameters of several origins carry is refused here, before
    // it could silently pick one of them.
    std::wstring stored, ambiguous;
    // The converted text is not used here; ApplyCell converts again once the edit is accepted.
    if (!ToStoredExpression(std::wstring(g->GetEditText()), stored, ambiguous)) {
      if (auto ui = client_.lock()) ui->ShowMessage(L"\"" + ambiguous + L"\" names parameters of several origins: write origin@name.");
      cancel = true;
      return;
    }
  }
  // Comes last so that a refused edit leaves no undo entry. The cell still has its old text at
  // this point, as the new one is in the editor.
  RecordCell(row, col);
}

// Carries the text of a cell into its parameter, for typed and pasted cells alike. A quantity is
// not handled here: ChangeQuantity or PasteCell sets it.
bool CUserParamsLogic::ApplyCell(int row, int col) {
  auto ui = client_.lock();
  if (!ui || row < 1 || row > static_cast<int>(params_.size())) return false;
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  const ParamPtr& p = params_[row - 1];
  const std::wstring text = g->GetText(row, col);
  bool ok = true;
  if (col == 2) {
    p->SetName(text);
  } else if (col == 3) {
    int quantity = 0;
    p->GetQuantity(quantity);
    std::wstring stored = text, converted, unresolved;
    // With quantity 20 in degrees Celsius, "30" becomes "303.15". A formula does not convert and
    // stays as typed.
    if (ui->ConvertValueText(units_, text, quantity, false, converted)) stored = converted;
    std::wstring expression;
    if (ToStoredExpression(stored, expression, unresolved)) {
      SetValueText(p, expression);
    } else {
      ui->ShowMessage(L"\"" + unresolved + L"\" names parameters of several origins: write origin@name.");
      // The parameter is unchanged, so filling the row from it replaces the refused text.
      FillRow(p, row);
      ok = false;
    }
  } else if (col == 5) {
    const int state = g->GetCellCheckState(row, col);
    p->SetVisibleInRootAssembly(state == 1 || state == 3);
  }
  CheckQuantities();
  UpdateCommandStates();
  if (!filling_) FitValueColumns();  // a longer name typed shows whole
  return ok;
}

void CUserParamsLogic::OnAfterEdit(int row, int col) { ApplyCell(row, col); }

void CUserParamsLogic::OnSelectionChanged(int row, int col) {
  // While locked, a mere change of selection must not switch editing back on.
  if (locked_) return;
  auto ui = client_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  const bool noQuantity = col == 6 && row >= 1 && row <= static_cast<int>(params_.size()) &&
                          params_[row - 1]->GetQuantityFlag() == 0;
  g->SetEditable(noQuantity ? 0 : 2);
  ui->EnableCopy(row >= 0 && col >= 0);
  UpdateCommandStates();
}

// Goes through the number the user sees: 293.15 is shown as 20, and 20 read as millimetres is
// stored as 0.02. ChangeQuantity also runs this on several threads at once for arrays, so the
// client's ConvertValueText has to bear concurrent calls.
bool CUserParamsLogic::ConvertNumber(double& x, int from, int to) {
  auto ui = client_.lock();
  if (!ui) return false;
  std::wstring shown, stored;
  if (!ui->ConvertValueText(units_, FormatNumber(x), from, true, shown)) return false;
  if (!ui->ConvertValueText(units_, shown, to, false, stored)) return false;
  return ParseWholeNumber(stored, x);
}

// Here index is a position in quantityTypes_, not a quantity id; -1 for no choice is refused.
// Kinds without numbers to convert, such as the expression kind 7, change their quantity only.
bool CUserParamsLogic::ChangeQuantity(int row, int index) {
  if (index < 0 || index >= static_cast<int>(quantityTypes_.size()) || row < 1 || row > static_cast<int>(params_.size()))
    return false;
  const ParamPtr& p = params_[row - 1];
  int from = 0;
  p->GetQuantity(from);
  const int to = quantityTypes_[index].id;
  const int kind = p->GetKind();
  bool ok = true;
  // The numbers the user sees stay the same; when they cannot be converted the change is
  // refused whole: new units under old numbers would change every value silently.
  if (kind == 0) {
    double v = 0;
    p->GetValue(v);
    ok = ConvertNumber(v, from, to);
    if (ok) p->SetValue(v);
  } else if (TableLike(kind)) {
    std::vector<double> t[4];
    p->GetTable(t[0], t[1], t[2], t[3]);
    // Only the second vector is in the parameter's quantity; the other three go back as they were
    // read. The work is done on copies, so a failure halfway leaves the parameter untouched.
    for (double& x : t[1])
      if (!(ok = ConvertNumber(x, from, to))) break;
    if (ok) p->SetTable(t[0], t[1], t[2], t[3]);
  } else if (ArrayLike(kind)) {
    std::vector<std::vector<double>> arrays;
    p->GetArrays(arrays);
    if (arrays.size() == 5) {
      ok = ConvertAllInParallel(arrays[4], [&](double& x) { return ConvertNumber(x, from, to); });
      if (ok) p->SetArrays(arrays);
    }
  }
  if (ok) p->SetQuantity(to);
  else if (auto ui = client_.lock()) ui->ShowMessage(L"The values cannot be converted to " + quantityTypes_[index].name + L": the quantity stays.");
  // Needed after a refusal as well, to put the old quantity back in the cell.
  FillRow(p, row);
  return ok;
}

void CUserParamsLogic::OnComboCloseUp(int row, int col) {
  if (col != 6) return;
  FlexGrid::IFlexGrid* g = Grid();
  if (g) ChangeQuantity(row, g->GetComboIndex());
}

void CUserParamsLogic::OnCellButtonClick(int row, int) {
  auto ui = client_.lock();
  if (ui && row > 0 && row <= static_cast<int>(params_.size())) ui->EditInHost(params_[row - 1]);
}

void CUserParamsLogic::EditSelectedInHost() {
  FlexGrid::IFlexGrid* g = Grid();
  if (!g) return;
  int r1, c1, r2, c2;
  g->GetSelection(r1, c1, r2, c2);
  OnCellButtonClick(r1, c1);
}

// The flag makes OnSelectionChanged do nothing, so editing stays off until Unlock.
void CUserParamsLogic::Lock() {
  auto ui = client_.lock();
  if (!ui) return;
  locked_ = true;
  ui->GetGrid()->SetEditable(0);
  for (auto f : {&IUserParamsClientUI::EnableAdd, &IUserParamsClientUI::EnableApply, &IUserParamsClientUI::EnableCopy,
                 &IUserParamsClientUI::EnableEditInHost, &IUserParamsClientUI::EnableRemove, &IUserParamsClientUI::EnableUndo,
                 &IUserParamsClientUI::EnablePaste})
    (ui.get()->*f)(false);
}

void CUserParamsLogic::Unlock() {
  auto ui = client_.lock();
  if (!ui) return;
  // Cleared before OnSelectionChanged is called below, which would otherwise return at once and
  // leave editing, copying and removing disabled.
  locked_ = false;
  ui->EnableAdd(true);
  ui->EnablePaste(true);
  int r1, c1, r2, c2;
  ui->GetGrid()->GetSelection(r1, c1, r2, c2);
  OnSelectionChanged(r2, c2);
  ui->EnableUndo(!undo_.empty());
  // Apply stays off only when the undo depth is exactly the one that was applied.
  ui->EnableApply(!applied_ || undo_.size() != appliedDepth_);
}

// Looks for the object itself, not for an equal id; a parameter that is not listed gives false and
// records nothing.
bool CUserParamsLogic::UpdateParameter(const ParamPtr& parameter) {
  for (std::size_t i = 0; i < params_.size(); ++i)
    if (params_[i].get() == parameter.get()) {
      const int row = static_cast<int>(i) + 1;
      RecordCell(row, 3);
      std::wstring stored, ambiguous;
      ToStoredExpression(GetValueText(parameter), stored, ambiguous);
      SetValueText(parameter, stored);
      FillRow(parameter, row);
      return true;
    }
  return false;
}

// Keeps grid and params_ in step: row r always shows params_[r - 1]. A row of -1 or one just past
// the end appends; with three parameters, row 4 appends and row 2 inserts at index 1. It records
// no undo entry, so that Undo can use it to put removed rows back.
void CUserParamsLogic::InsertParameter(const ParamPtr& p, int row) {
  FlexGrid::IFlexGrid* g = Grid();
  if (!g) return;
  if (row == -1 || row - 1 == static_cast<int>(params_.size())) {
    g->AddItem(p->GetDisplayName().c_str());
    params_.push_back(p);
    row = g->GetRows() - 1;
  } else {
    g->AddItemAt(p->GetDisplayName().c_str(), row);
    params_.insert(params_.begin() + (row - 1), p);
  }
  // The marks go by position, which has just shifted, so all are dropped.
  marked_.assign(params_.size(), false);
  FillRow(p, row);
  WriteRowNumbers();
  UpdateCommandStates();
}

bool CUserParamsLogic::AddParameter() {
  auto ui = client_.lock();
  if (!ui) return false;
  ParamPtr p;
  ui->CreateParameter(p);
  if (!p) return false;
  int n = static_cast<int>(params_.size());
  for (;;) {
    p->SetName(Text(10046) + L" " + std::to_wstring(++n));
    const std::wstring name = p->GetDisplayName();
    // The new parameter is not in params_ yet, so it cannot clash with its own name.
    if (std::none_of(params_.begin(), params_.end(), [&](const ParamPtr& q) { return q->GetDisplayName() == name; })) break;
  }
  // Read before the insertion: the header and two parameters make three rows, and 3 is the row the
  // new one gets.
  const std::uint64_t row = static_cast<std::uint64_t>(ui->GetGrid()->GetRows());
  InsertParameter(p, -1);
  PushEntry(UndoEntry{UndoAction{kAdded, row}});
  ui->RefreshOriginFilter();
  return true;
}

bool CUserParamsLogic::RemoveSelected() {
  auto ui = client_.lock();
  if (!ui) return false;
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  int r1, c1, r2, c2;
  g->GetSelection(r1, c1, r2, c2);
  const int a = std::max(1, r1);
  UndoEntry entry;
  // Each pass removes at row a, since the rows below move up, while v counts the original rows.
  // For rows 2 to 4 it removes row 2 three times and records 2, 3 and 4; inserted again in that
  // order, each parameter lands in its old place.
  for (int v = a; v <= r2 && a <= static_cast<int>(params_.size()); ++v) {
    ParamPtr p = params_[a - 1];
    g->RemoveItem(a);
    params_.erase(params_.begin() + (a - 1));
    entry.push_back(UndoAction{kRemoved, RemovedUndo{p, v}});
  }
  marked_.assign(params_.size(), false);
  WriteRowNumbers();
  // One entry for the whole block, so a single undo brings all rows back.
  PushEntry(std::move(entry));
  UpdateCommandStates();
  ui->RefreshOriginFilter();
  return true;
}

// Writes tabs between cells and line ends between rows, with nothing after the last, for example
// "a", tab, "5" for one row of two cells.
std::wstring CUserParamsLogic::CopyText(int r1, int c1, int r2, int c2) {
  FlexGrid::IFlexGrid* g = Grid();
  std::wstring text;
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) {
      text += std::wstring(g->GetText(r, c));
      if (c != c2) text += L'\t';
    }
    if (r != r2) text += L"\r\n";
  }
  return text;
}

void CUserParamsLogic::CopySelection() {
  auto ui = client_.lock();
  if (!ui) return;
  int r1, c1, r2, c2;
  ui->GetGrid()->GetSelection(r1, c1, r2, c2);
  if (r1 >= 0 && c1 >= 0) ui->CopyToClipboard(CopyText(r1, c1, r2, c2));
}

void CUserParamsLogic::CopyAll() {
  auto ui = client_.lock();
  if (!ui) return;
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  // Starts at row 0 and column 0, so headers and row numbers are copied too.
  ui->CopyToClipboard(CopyText(0, 0, g->GetRows() - 1, g->GetCols() - 1));
}

void CUserParamsLogic::PasteCell(const std::wstring& text, int row, int col) {
  if (row < 1 || col < 1) return;
  auto ui = client_.lock();
  if (!ui) return;
  // A paste is an edit: the rules of the editor hold for it too.
  bool cancel = true;
  OnBeforeEdit(row, col, cancel);
  if (cancel) return;
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  // Before the text is written below, or the old one would be lost.
  RecordCell(row, col);
  if (col == 6) {
    // The name has to match in full, units included, as in "Length ( mm )".
    auto it = std::find_if(quantityTypes_.begin(), quantityTypes_.end(), [&](const QuantityType& q) { return q.name == text; });
    if (it == quantityTypes_.end()) return;
    // Sets the quantity without converting: the stored number stays and gets a new meaning, unlike
    // in ChangeQuantity.
    params_[row - 1]->SetQuantity(it->id);
  }
  if (col == 5) {
    g->SetCellCheckState(row, col, text == L"1" || text == L"3" || text == L"true" ? 1 : 2);
  } else {
    g->SetTextMatrix(row, col, text.c_str());
  }
  ApplyCell(row, col);
}

void CUserParamsLogic::Paste() {
  auto ui = client_.lock();
  if (!ui) return;
  const std::size_t depth = undo_.size();
  std::wstring text;
  ui->GetClipboardText(text);
  ui->ClearClipboard();  // a paste consumes the clipboard
  const auto table = component_explorer_logic::ParseClipboardTable(text);
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  int r1, c1, r2, c2;
  g->GetSelection(r1, c1, r2, c2);
  if (r2 == -1 || c2 == -1) return;
  // Pasting starts at the end corner of the selection and runs down and right from there; lines
  // and cells beyond the edge of the grid are dropped.
  int i = r2;
  filling_ = true;  // the columns are fitted once, after every cell
  for (const auto& line : table) {
    if (i >= g->GetRows()) break;
    int j = c2;
    for (const auto& cell : line) {
      if (j >= g->GetCols()) break;
      PasteCell(cell, i, j++);
    }
    ++i;
  }
  filling_ = false;
  FitValueColumns();
  // Covers the cell entries this paste added. Four pasted cells give a compound of 4, which one
  // undo takes back; a paste that recorded nothing adds no entry.
  if (undo_.size() > depth) PushEntry(UndoEntry{UndoAction{kCompound, std::uint64_t(undo_.size() - depth)}});
}

void CUserParamsLogic::OnContextMenu(POINT point) {
  auto ui = client_.lock();
  if (!ui) return;
  int r1, c1, r2, c2;
  ui->GetGrid()->GetSelection(r1, c1, r2, c2);
  bool removable = r1 > 0 && c1 > 0;
  for (int r = std::max(r1, 1); removable && r <= r2 && r <= static_cast<int>(params_.size()); ++r)
    removable = !ui->IsProtected(params_[r - 1]);
  std::wstring clip;
  ui->GetClipboardText(clip);
  std::vector<IUserParamsClientUI::MenuCommand> items{{Text(6444), L"IDB_A_ADD"}};
  if (removable) items.push_back({Text(184), L"IDB_DB_REMOVE"});
  items.push_back({Text(5062), L"IDB_A_COPY"});
  items.push_back({Text(5064), L"IDB_A_COPY_ALL"});
  if (!clip.empty()) items.push_back({Text(5057), L"IDB_A_PASTE"});
  const int chosen = ui->ShowContextMenu(point, znq_shared_array<IUserParamsClientUI::MenuCommand>(items));
  if (chosen < 0 || chosen >= static_cast<int>(items.size())) return;
  const std::size_t depth = undo_.size();
  // Compared by text, because the position of a command depends on which of the optional ones are
  // listed.
  const std::wstring& t = items[chosen].text;
  if (t == Text(6444)) AddFromContextMenu();
  else if (t == Text(184)) RemoveSelected();
  else if (t == Text(5062)) CopySelection();
  else if (t == Text(5064)) CopyAll();
  else if (t == Text(5057)) Paste();
  // Entries the command added become one; a paste's own compound counts as one entry.
  std::size_t added = 0;
  // Walks down from the newest entry. For a paste of four cells it meets the compound first,
  // counts 1 and skips the four below, so no second compound is put on top. The skip is capped so
  // that it cannot pass the depth before the command.
  for (std::size_t i = undo_.size(); i > depth;) {
    --i;
    ++added;
    for (const auto& a : undo_[i])
      if (a.kind == kCompound) i -= std::min<std::size_t>(i - depth, std::any_cast<std::uint64_t>(a.data));
  }
  if (added > 1) PushEntry(UndoEntry{UndoAction{kCompound, std::uint64_t(added)}});
}

bool CUserParamsLogic::RestoreCell(const CellUndo& undo) {
  if (undo.row < 1 || undo.row > static_cast<int>(params_.size())) return false;
  const ParamPtr& p = params_[undo.row - 1];
  if (undo.col == 2) {
    p->SetName(undo.text);
  } else if (undo.value) {
    Restore(p, *undo.value);  // the stored value itself, no units on the way
  } else if (undo.col == 5) {
    p->SetVisibleInRootAssembly(undo.text.empty() ? p->IsVisibleInRootAssembly() : undo.text != L"0");
  }
  FillRow(p, undo.row);
  return true;
}

void CUserParamsLogic::MarkApplied() {
  // The depth of the undo stack identifies the applied state, so undoing back to it turns Apply
  // off again.
  appliedDepth_ = undo_.size();
  applied_ = true;
  if (auto ui = client_.lock()) ui->EnableApply(false);
}

bool CUserParamsLogic::Undo() {
  auto ui = client_.lock();
  if (!ui || undo_.empty()) return false;
  UndoEntry entry = std::move(undo_.back());
  // Taken off before it is carried out, so that the nested calls of a compound find the entries
  // below it.
  undo_.pop_back();
  if (undo_.empty()) ui->EnableUndo(false);
  if (applied_) {
    ui->EnableApply(undo_.size() != appliedDepth_);
    // Below the mark the applied state is out of reach: new edits may bring back the same depth
    // but not the same content, so the mark is dropped.
    if (undo_.size() < appliedDepth_) applied_ = false;
  } else {
    ui->EnableApply(true);
  }
  FlexGrid::IFlexGrid* g = ui->GetGrid();
  for (const auto& action : entry) {
    try {
      switch (action.kind) {
        case kAdded: {
          const auto row = static_cast<int>(std::any_cast<std::uint64_t>(action.data));
          if (row < 1 || row > static_cast<int>(params_.size())) return false;
          g->RemoveItem(row);
          params_.erase(params_.begin() + (row - 1));
          marked_.assign(params_.size(), false);
          WriteRowNumbers();
          break;
        }
        case kCell:
          // The entry is already off the stack, so a failed restore is not tried again by the next
          // undo.
          if (!RestoreCell(std::any_cast<const CellUndo&>(action.data))) return false;
          break;
        case kRemoved: {
          const auto& r = std::any_cast<const RemovedUndo&>(action.data);
          InsertParameter(r.parameter, r.row);
          break;
        }
        case kCompound:
          // Each nested call takes one entry and updates Apply itself, so the mark is also noticed
          // when the compound passes it.
          for (std::uint64_t k = std::any_cast<std::uint64_t>(action.data); k > 0; --k) Undo();
          break;
        default: return false;
      }
    } catch (const std::bad_any_cast&) {
      return false;
    }
  }
  UpdateCommandStates();
  return true;
}

}  // namespace user_params_logic
