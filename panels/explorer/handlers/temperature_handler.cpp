// The component temperature column: read-only, in the current display units.
#include "controls/flex_grid.h"
#include "panels/explorer/handlers/handlers.h"

namespace {

constexpr int kTemperatureUnit = 20;

// GetCellText formats the value afresh at each call, while FillCells writes the text into the grid
// once per fill. Both go through Format, so they agree on which components have a text.
class ColumnHandlerTemperature final : public ColumnHandlerBase {
 public:
  explicit ColumnHandlerTemperature(ColumnHandlerClient& client) : client_(client), title_(client.LoadString(12063)) {}

  // Takes the next free column on the right. Without a grid column_ stays -1 and OwnsColumn
  // answers false.
  bool Initialize(const wptree&, const LoadProgress&) override {
    FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
    if (!grid) return false;
    column_ = grid->GetCols();
    grid->SetCols(column_ + 1);
    grid->SetTextMatrix(0, column_, title_.c_str());
    return true;
  }
  // Filling and exporting share one mapping: grid row r shows the component at position r - 1.
  bool FillCells() override {
    FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
    if (!grid) return false;
    ComponentTree* tree = client_.GetComponents();
    for (int p = 0; p < tree->RowCount(); ++p) {
      std::wstring text;
      // A row without a usable temperature is skipped, not blanked: whatever its cell held stays
      // there.
      if (Format(tree->GetRow(p), text)) grid->SetTextMatrix(p + 1, column_, text.c_str());
    }
    return true;
  }
  int GetColumnCount() override { return 1; }
  bool OwnsColumn(int col) override { return column_ >= 0 && col == column_; }
  int GetFirstColumn() override { return column_; }
  bool BeforeEdit(int, int) override { return false; }
  bool CanCopyCell(int, int) override { return false; }
  // Nothing of this column can be removed: the remove command must not stay on from a cell before.
  void OnEnterCell(int, int) override { client_.EnableRemove(false); }
  std::wstring GetCellText(int row, int) override {
    std::wstring text;
    return Format(client_.GetComponents()->GetRow(row - 1), text) ? text : std::wstring();
  }
  std::vector<std::wstring> GetColumnNames() override { return {title_}; }
  // One element, to match the single title of GetColumnNames.
  std::vector<std::wstring> GetRowTexts(int row) override { return {GetCellText(row, column_)}; }
  void CollectColumnIndices(std::unordered_map<std::wstring, int>& out) override { out[title_] = column_; }

 private:
  // The text counts only when the result is true. GetCellText therefore returns a new empty string
  // on failure instead of what the client may have left in the buffer.
  bool Format(const Component* c, std::wstring& text) {
    if (!c || !c->temperature) return false;
    // Starts as false, so a value the client doesn't confirm is treated as not formatted.
    bool ok = false;
    client_.FormatValue(kTemperatureUnit, *c->temperature, text, ok);
    return ok;
  }
  ColumnHandlerClient& client_;
  std::wstring title_;
  int column_ = -1;
};

}  // namespace

std::unique_ptr<ColumnHandler> MakeTemperatureHandler(ColumnHandlerClient& client) {
  return std::make_unique<ColumnHandlerTemperature>(client);
}
