// The mesh-export columns: one check box per mesh kind and component, parents following their
// children, a change of a parent pushed down to its children, undo by column snapshots.
#include <set>
#include <tuple>

#include "controls/flex_grid.h"
#include "panels/explorer/handlers/handlers.h"

namespace {

using State = Component::ECellState;
using Snapshot = std::tuple<qjMeshType_e, std::vector<State>>;
// Tags this handler's undo records; CanUndo and Undo answer true to a record of another kind and
// change nothing for it.
constexpr int kMeshUndoKind = 2;

// Column first_ + i belongs to kinds_[i], and the component holds the state that the check box
// only draws. An edit runs in a fixed order: PushSnapshot saves the old states, ReadBack carries
// the cell's state into the component and its children, and Aggregate recomputes the parents.
class ColumnHandlerMeshExport final : public ColumnHandlerBase, public UndoHandler {
 public:
  ColumnHandlerMeshExport(ColumnHandlerClient& client, znq_shared_array<qjMeshType_e> kinds)
      : client_(client), kinds_(std::move(kinds)), enabledText_(client.LoadString(5171)),
        disabledText_(client.LoadString(5172)) {}

  // Appends the columns behind those already in the grid. Without a grid first_ stays -1, and
  // OwnsColumn then disowns each column.
  bool Initialize(const wptree&, const LoadProgress&) override {
    FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
    if (!grid) return false;
    first_ = grid->GetCols();
    grid->SetCols(first_ + Count());
    for (int i = 0; i < Count(); ++i) grid->SetTextMatrix(0, first_ + i, Title(kinds_[i]).c_str());
    return true;
  }
  int GetColumnCount() override { return Count(); }
  int GetFirstColumn() override { return first_; }
  // With first_ 4 and three kinds the owned columns are 4, 5 and 6. The test for a negative first_
  // matters before Initialize: three kinds starting at -1 would otherwise claim columns 0 and 1.
  bool OwnsColumn(int col) override { return first_ >= 0 && col >= first_ && col < first_ + Count(); }
  bool CanEditCell(int, int) override { return true; }

  bool FillCells() override {
    ComponentTree* tree = client_.GetComponents();
    for (int p = 0; p < tree->RowCount(); ++p) {
      Component* c = tree->GetRow(p);
      for (int i = 0; i < Count(); ++i) Draw(c->GetCellState(kinds_[i]), c->row, first_ + i);
    }
    // Needs no propagation, because the loop visits each row itself.
    for (int p = 0; p < tree->RowCount(); ++p) Aggregate(tree->GetRow(p), false);
    return true;
  }

  bool ValidateEdit(int row, int col) override {
    FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
    if (!grid) return false;
    (void)grid->GetCellCheckState(row, col);
    // Has to happen before AfterEdit writes to the components, as the record must hold the states
    // from before the click.
    PushSnapshot(col);
    return true;
  }
  void AfterEdit(int row, int col, bool) override {
    ComponentTree* tree = client_.GetComponents();
    // Grid row 0 is the header, so grid row r shows the component at position r - 1.
    Component* c = tree->GetRow(row - 1);
    ReadBack(c, col);
    Aggregate(c, true);
  }
  // Accepts just the two loaded state texts. Empty text succeeds without touching the cell; other
  // text fails before anything is drawn or recorded.
  bool SetCellText(const std::wstring& text, int row, int col) override {
    if (text.empty()) return true;
    State s;
    if (text == enabledText_) s = Component::Enabled;
    else if (text == disabledText_) s = Component::Disabled;
    else return false;
    // ReadBack takes its state from the cell, so the cell is drawn first: the enabled text draws
    // check value 3, which FromCheck turns back into Enabled. The snapshot that follows still
    // holds the old states, since it reads the components and not the grid.
    Draw(s, row, col);
    PushSnapshot(col);
    // A pasted or imported state takes effect as a click does: drawing alone would be undone
    // by the next redraw from the component's own state.
    Component* c = client_.GetComponents()->GetRow(row - 1);
    ReadBack(c, col);
    Aggregate(c, true);
    return true;
  }
  // Returns true for text that SetCellText refuses too; the cell then keeps its state.
  bool PasteCellText(const std::wstring& text, int row, int col) override {
    (void)SetCellText(text, row, col);
    return true;
  }
  std::wstring GetCellText(int row, int col) override {
    Component* c = client_.GetComponents()->GetRow(row - 1);
    // Also guards the index into kinds_ below, which is valid for owned columns only.
    if (!c || !OwnsColumn(col)) return {};
    switch (c->GetCellState(kinds_[col - first_])) {
      case Component::Enabled: return enabledText_;
      case Component::Disabled: return disabledText_;
      default: return {};
    }
  }
  std::vector<std::wstring> GetColumnNames() override {
    std::vector<std::wstring> out;
    for (auto k : kinds_) out.push_back(Title(k));
    return out;
  }
  // Gives one text per kind, blank ones included, so that positions match GetColumnNames. It
  // differs from GetCellText: Grayed counts as enabled and Mixed or Locked as disabled here, while
  // GetCellText leaves all three blank. Rows with host children stay blank throughout.
  std::vector<std::wstring> GetRowTexts(int row) override {
    std::vector<std::wstring> out;
    Component* c = client_.GetComponents()->GetRow(row - 1);
    for (auto k : kinds_) {
      if (!c || c->HasHostChildren()) {
        out.emplace_back();
        continue;
      }
      switch (c->GetCellState(k)) {
        case Component::Enabled:
        case Component::Grayed: out.push_back(enabledText_); break;
        case Component::None: out.emplace_back(); break;
        default: out.push_back(disabledText_);
      }
    }
    return out;
  }
  void CollectColumnIndices(std::unordered_map<std::wstring, int>& out) override {
    for (int i = 0; i < Count(); ++i) out[Title(kinds_[i])] = first_ + i;
  }

  bool CanUndo(const UndoRecord& record) override {
    if (record.kind != kMeshUndoKind) return true;
    // The pointer form of any_cast yields null for a foreign payload instead of throwing.
    const auto* snap = std::any_cast<Snapshot>(&record.payload);
    if (!snap) return false;
    const auto& [kind, states] = *snap;
    // States are matched to rows by position, so the counts must agree: 12 saved states can't be
    // laid over 13 rows. The kind must also still have a column.
    return static_cast<int>(states.size()) == client_.GetComponents()->RowCount() && Position(kind) >= 0;
  }
  // Restores each row directly, without ReadBack or Aggregate: the snapshot already contains the
  // parents' states, and pushing them down would overwrite children that differed.
  bool Undo(const UndoRecord& record) override {
    if (record.kind != kMeshUndoKind) return true;
    if (!CanUndo(record)) return false;
    const auto& [kind, states] = std::any_cast<const Snapshot&>(record.payload);
    ComponentTree* tree = client_.GetComponents();
    const int i = Position(kind);
    for (int p = 0; p < tree->RowCount(); ++p) {
      Component* c = tree->GetRow(p);
      c->SetCellState(kind, states[p]);
      Draw(states[p], p + 1, first_ + i);
      client_.UpdateComponentRow(c);
    }
    return true;
  }

 private:
  int Count() const { return static_cast<int>(kinds_.size()); }
  int Position(qjMeshType_e kind) const {
    for (int i = 0; i < Count(); ++i)
      if (kinds_[i] == kind) return i;
    return -1;
  }
  std::wstring Title(qjMeshType_e kind) {
    const unsigned id = MeshTypeTitleId(kind);
    return id ? client_.LoadString(id) : std::wstring();
  }
  // None leaves the cell as it is. FromCheck is no exact inverse: Grayed and Mixed are both drawn
  // as 5, which reads back as Disabled.
  void Draw(State s, int row, int col) {
    if (s == Component::None) return;
    FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
    if (!grid) return;
    switch (s) {
      case Component::Enabled: grid->SetCellCheckState(row, col, 3); break;
      case Component::Disabled: grid->SetCellCheckState(row, col, 4); break;
      case Component::Locked:
        grid->SetCellCheckState(row, col, 4);
        grid->SetCellCheckState(row, col, 7);
        break;
      default: grid->SetCellCheckState(row, col, 5);
    }
  }
  // Values not listed, 0 and 7 among them, read as Mixed.
  static State FromCheck(int value) {
    switch (value) {
      case 1:
      case 3: return Component::Enabled;
      case 2:
      case 4:
      case 5: return Component::Disabled;
      case 6: return Component::Grayed;
      default: return Component::Mixed;
    }
  }
  // Saves one kind for all rows in row order, the order Undo relies on. The column must be an
  // owned one, as the index is not checked. The record keeps a pointer to this object.
  void PushSnapshot(int col) {
    const qjMeshType_e kind = kinds_[col - first_];
    std::vector<State> states;
    ComponentTree* tree = client_.GetComponents();
    for (int p = 0; p < tree->RowCount(); ++p) states.push_back(tree->GetRow(p)->GetCellState(kind));
    client_.PushUndo(UndoGroup{UndoRecord{kMeshUndoKind, Snapshot{kind, std::move(states)}, this}});
  }
  void ReadBack(Component* c, int col) {
    FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
    if (!grid || !c) return;
    const qjMeshType_e kind = kinds_[col - first_];
    const State s = FromCheck(grid->GetCellCheckState(c->row, col));
    c->SetCellState(kind, s);
    Draw(s, c->row, col);
    client_.UpdateComponentRow(c);
    c->ForEachChild([&](Component* child) {
      if (child->isFeatureRow) return true;
      // A locked child keeps its state, and this call does not descend into it.
      if (child->GetCellState(kind) == Component::Locked) return false;
      // State and drawing come before the recursion, because ReadBack starts from the child's own
      // cell. Aggregate runs after it, so a child whose own children include a locked one can end
      // up with another state than the one pushed down.
      child->SetCellState(kind, s);
      Draw(s, child->row, col);
      client_.UpdateComponentRow(child);
      ReadBack(child, col);
      Aggregate(child, false);
      return true;
    });
  }
  // Derives the component's state from its direct children, for each kind and not just the edited
  // one. Feature rows don't count, and a locked component is left alone.
  void Aggregate(Component* c, bool propagate) {
    if (!c) return;
    bool stored = false;
    for (int i = 0; i < Count(); ++i) {
      const qjMeshType_e kind = kinds_[i];
      if (c->GetCellState(kind) == Component::Locked) continue;
      std::set<State> states;
      for (auto& child : c->children)
        if (!child->isFeatureRow) states.insert(child->GetCellState(kind));
      // Locked beside Disabled counts as Disabled. Locked beside Enabled stays two states and
      // gives Mixed, as do Enabled, Disabled and Locked together; children that are all Locked
      // give Locked.
      if (states.size() == 2 && states.count(Component::Disabled)) states.erase(Component::Locked);
      // Without children to count, the component keeps its own state.
      if (states.empty()) continue;
      const State s = states.size() == 1 ? *states.begin() : Component::Mixed;
      Draw(s, c->row, first_ + i);
      c->SetCellState(kind, s);
      stored = true;
    }
    if (stored) client_.UpdateComponentRow(c);
    // Climbs to the top level. The row comparison stops at a component that is recorded as its own
    // parent, where the recursion would not end.
    if (propagate && !c->IsTopLevel() && c->parentRow != c->row)
      Aggregate(client_.GetComponents()->GetParent(*c), true);
  }

  // Held by reference, so the client must outlive the handler.
  ColumnHandlerClient& client_;
  znq_shared_array<qjMeshType_e> kinds_;
  std::wstring enabledText_, disabledText_;
  // Stays -1 until Initialize has found a grid.
  int first_ = -1;
};

}  // namespace

std::unique_ptr<ColumnHandler> MakeMeshExportHandler(ColumnHandlerClient& client, znq_shared_array<qjMeshType_e> kinds) {
  return std::make_unique<ColumnHandlerMeshExport>(client, std::move(kinds));
}
