// The transposed grid of network entities over the panel's grid control.
#include "panels/cad_abstraction/grid.h"

#include <algorithm>
#include <unordered_map>

#include "controls/flex_grid.h"
#include "platform/flexgrid/grid_model.h"

namespace cad_abstraction {
namespace {

// Shows network entities as columns of a grid control and reports which are selected.
// SetDescriptions fills the control and `columns_`; the control's selection handler leads through
// OnSelectionChanged to Select, which stores the column range and calls the owner's callback. The
// handler is taken off while the grid rebuilds columns or resets the selection, so those steps do
// not look like user choices. Attach has to come first, and the callback must be set before a
// selection can change.
constexpr int kCaptionWidth = 120;
constexpr int kColumnWidth = 105;
// The wrapper passes cell settings in the grid kit's own numbering.
constexpr int kCellAlignment = gridkit::kCellAlignment;
constexpr int kCentred = gridkit::kAlignCenterCenter;

class Grid : public IGrid, public Raii {
 public:
  Grid(int colour, CZNQString caption0, CZNQString caption1)
      : colour_(colour), caption0_(std::move(caption0)), caption1_(std::move(caption1)) {}

  ~Grid() override {
    // The handler captures this object, so it must be gone before the grid is. The control
    // therefore has to outlive the grid.
    if (control_) control_->SetSelChangeHandler({});
  }

  void Attach(FlexGrid::IFlexGrid* control) override {
    if (!control) return;
    control_ = control;
    control_->Setup(2, 1, 0, 2, true, true);
    control_->SetFixedRows(1);
    control_->SetFrozenCols(1);
    control_->SetTextMatrix(0, 0, caption0_.c_str());
    control_->SetTextMatrix(1, 0, caption1_.c_str());
    control_->SetCellBackColor(1, 0, static_cast<COLORREF>(colour_));
    control_->SetColWidth(0, FlexGrid::XPixelsToTwips(kCaptionWidth));
    // Connected last, so that the setup above does not reach the callback.
    Connect();
  }

  void SetDescriptions(const std::vector<ComponentDescription>& descriptions) override {
    if (!control_ || descriptions.empty()) return;
    auto sorted = descriptions;
    // Column order follows the id: ids 7, 3, 5 land in columns 2 to 3 as 5, 7 after 3 in column 1.
    // Equal ids keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    // Keys are control columns, from 1, since column 0 holds the captions. emplace keeps an entry
    // already there, so Clear comes before a new list.
    for (std::size_t n = 0; n < sorted.size(); ++n) columns_.emplace(static_cast<int>(n) + 1, sorted[n]);
    Disconnect();
    const int count = static_cast<int>(sorted.size());
    control_->SetCols(count + 1);
    for (int i = 1; i <= count; ++i) {
      const auto& d = sorted[static_cast<std::size_t>(i - 1)];
      control_->SetColWidth(i, FlexGrid::XPixelsToTwips(kColumnWidth));
      control_->SetTextMatrix(0, i, std::to_wstring(d.id).c_str());
      control_->SetTextMatrix(1, i, d.text.c_str());
      control_->SetCellBackColor(1, i, static_cast<COLORREF>(colour_));
      control_->SetCellProperty(kCellAlignment, 0, i, 1, i, kCentred);
    }
    Connect();
  }

  void SetSelectionCallback(GridSelectionCallback callback) override { callback_ = std::move(callback); }

  void Clear() override {
    if (!control_) return;
    Disconnect();
    ClearControlSelection();
    first_ = last_ = 0;
    Connect();
    control_->SetCols(1);
    columns_.clear();
  }

  void ClearSelection() override {
    if (!control_) return;
    Disconnect();
    ClearControlSelection();
    // Resetting the stored range as well lets Select report the same columns again when they are
    // picked next.
    first_ = last_ = 0;
    Connect();
  }

  std::function<void()> KeepSelection() override {
    if (!control_) return [] {};
    const int cols = control_->GetCols();
    int row = 0, col = 0, endRow = 0, endCol = 0;
    control_->GetSelection(row, col, endRow, endCol);
    // All columns count as selected when the range runs from 1 to the last one, in either
    // direction.
    if (cols >= 2 && std::min(col, endCol) == 1 && std::max(col, endCol) == cols - 1) {
      return [this] {
        if (!control_) return;
        // The column count is read when the function runs, not when it was made: 3 of 3 selected
        // before a rebuild to 5 columns selects 1 to 5. The function uses this grid, so it must
        // not be called after the grid is destroyed.
        Select(1, control_->GetCols() - 1);
      };
    }
    return [] {};
  }

  int GetSelectionKind() override {
    if (!control_) return 0;
    int row = 0, col = 0, endRow = 0, endCol = 0;
    control_->GetSelection(row, col, endRow, endCol);
    // A range lying wholly in the captions column is no selection. This reads the control
    // directly, not the stored range.
    if (col == 0 && endCol == 0) return 0;
    return col == endCol ? 1 : 2;
  }

  std::vector<ComponentDescription> GetSelectedDescriptions() override {
    std::vector<ComponentDescription> out;
    // 0, 0 is the stored form of "nothing selected".
    if (first_ == 0 && last_ == 0) return out;
    for (int c = first_; c <= last_; ++c) {
      const auto it = columns_.find(c);
      if (it == columns_.end()) continue;
      ComponentDescription d;
      d.id = it->second.id;
      // The text comes from the cell, so it is what the control shows now, while the id comes from
      // the stored description.
      d.text = control_ ? control_->GetText(1, c) : it->second.text;
      out.push_back(d);
    }
    return out;
  }

 private:
  void Connect() {
    control_->SetSelChangeHandler([this] { OnSelectionChanged(); });
  }
  void Disconnect() { control_->SetSelChangeHandler({}); }
  void ClearControlSelection() {
    const int rows = control_->GetRows();
    for (int r = 0; r < rows; ++r) control_->ResetRowSel();
  }

  void OnSelectionChanged() {
    int row = 0, col = 0, endRow = 0, endCol = 0;
    control_->GetSelection(row, col, endRow, endCol);
    // Selections starting in the id row are ignored and the stored range stays as it was.
    if (row == 0) return;
    if (control_->GetSelectionStyle() == 1 && row == 1 && endRow == 1 && col == 0 && endCol == 0) {
      // In this selection style the caption cell of row 1 stands for all columns: with 4 columns
      // the range becomes 1 to 3.
      Select(1, control_->GetCols() - 1);
      return;
    }
    Select(std::min(col, endCol), endCol);
  }

  // Stores the range and tells the logic, unless the range did not change.
  void Select(int first, int last) {
    if (first == first_ && last == last_) return;
    // Stored before the callback runs, because GetSelectedDescriptions reads the range, here and
    // when the callback itself asks for it.
    first_ = first;
    last_ = last;
    const auto selected = GetSelectedDescriptions();
    callback_(this, selected);  // an empty callback is an error of the owner
  }

  GridSelectionCallback callback_;
  std::unordered_map<int, ComponentDescription> columns_;
  int first_ = 0;
  int last_ = 0;
  // Not owned; null until Attach, and most methods do nothing until then.
  FlexGrid::IFlexGrid* control_ = nullptr;
  int colour_;
  CZNQString caption0_;
  CZNQString caption1_;
};

}  // namespace

std::unique_ptr<IGrid> CreateGrid(int colour, const CZNQString& caption0, const CZNQString& caption1) {
  return std::make_unique<Grid>(colour, caption0, caption1);
}

}  // namespace cad_abstraction
