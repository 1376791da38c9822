// The product controls library's own grid data and the factory slot a host may fill.
#include "platform/host/grid_data.h"

#include <mutex>
#include <utility>
#include <vector>

namespace znq_controls {
namespace {

// Text and number are independent: setting one doesn't clear the other. The optional members tell
// a number 0, or the colour 0 (black), from one never set.
class GridCell : public IZNQGridCell {
 public:
  void SetText(const std::wstring& text) override { m_text = text; }
  void SetNumber(double number) override { m_number = number; }
  void SetUnitsKind(int kind) override { m_unitsKind = kind; }
  void SetColor(const std::uint32_t* color) override {
    if (color)
      m_color = *color;
    else
      m_color.reset();
  }
  void SetNumeric(int numeric) override { m_numeric = numeric; }
  std::wstring GetText() const override { return m_text; }
  std::optional<double> GetNumber() const override { return m_number; }
  int GetUnitsKind() const override { return m_unitsKind; }
  std::optional<std::uint32_t> GetColor() const override { return m_color; }
  int GetNumeric() const override { return m_numeric; }

 private:
  std::wstring m_text;
  std::optional<double> m_number;
  int m_unitsKind = 0;
  std::optional<std::uint32_t> m_color;
  int m_numeric = 0;
};

class GridRow : public IZNQGridRow {
 public:
  explicit GridRow(std::wstring caption) : m_caption(std::move(caption)) {}
  void AddCell(const std::shared_ptr<IZNQGridCell>& cell) override {
    // A skipped null takes no index: adding a, null, b gives two cells, with b at index 1. The
    // same cell added twice appears twice.
    if (cell) m_cells.push_back(cell);
  }
  std::wstring GetCaption() const override { return m_caption; }
  std::size_t GetCellCount() const override { return m_cells.size(); }
  std::shared_ptr<const IZNQGridCell> GetCell(std::size_t index) const override {
    return index < m_cells.size() ? m_cells[index] : nullptr;
  }

 private:
  std::wstring m_caption;
  std::vector<std::shared_ptr<IZNQGridCell>> m_cells;
};

// NewCell and NewRow only create objects; nothing shows in the grid until the caller passes them
// to AddCell and AddRow. Rows may differ in cell count, as no width is checked.
class GridData : public IZNQGridData {
 public:
  explicit GridData(std::wstring name) : m_name(std::move(name)) {}
  std::shared_ptr<IZNQGridCell> NewCell() override { return std::make_shared<GridCell>(); }
  std::shared_ptr<IZNQGridRow> NewRow(const std::wstring& caption) override {
    return std::make_shared<GridRow>(caption);
  }
  void AddRow(const std::shared_ptr<IZNQGridRow>& row) override {
    if (row) m_rows.push_back(row);
  }
  std::wstring GetName() const override { return m_name; }
  std::size_t GetRowCount() const override { return m_rows.size(); }
  std::shared_ptr<const IZNQGridRow> GetRow(std::size_t index) const override {
    return index < m_rows.size() ? m_rows[index] : nullptr;
  }

 private:
  std::wstring m_name;
  std::vector<std::shared_ptr<IZNQGridRow>> m_rows;
};

struct FactorySlot {
  std::mutex mutex;
  GridDataFactory factory;
};

// Never destroyed, as the controls factory: a module's statics may still restore a factory
// while the process ends.
FactorySlot& Slot() {
  // Made on first use, so static initialisers in other modules can install a factory whatever
  // order they run in.
  static auto* slot = new FactorySlot;
  return *slot;
}

}  // namespace

GridDataFactory SetGridDataFactory(GridDataFactory factory) {
  FactorySlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  // Swapping under the lock returns exactly the factory that was replaced, so a caller can put it
  // back later.
  return std::exchange(slot.factory, std::move(factory));
}

std::shared_ptr<IZNQGridData> CreateGridData(const std::wstring& name) {
  GridDataFactory factory;
  {
    FactorySlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // The copy keeps the factory alive during the call even if another thread installs a new one.
    // A null grid from the factory goes to the caller; there is no fallback to the plain grid.
    factory = slot.factory;
  }
  // Called outside the lock: a factory may make its grid through this library again.
  return factory ? factory(name) : CreatePlainGridData(name);
}

// A wrapping factory must start from here: CreateGridData would call that same factory again,
// without end.
std::shared_ptr<IZNQGridData> CreatePlainGridData(const std::wstring& name) {
  return std::make_shared<GridData>(name);
}

}  // namespace znq_controls
