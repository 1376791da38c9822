// The cell editor's value side: what a dependency cell shows, how a value typed into it is
// checked and stored, and where the cell buttons sit.
#include <limits>

#include "options/stabivo/core_data.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/option_grid.h"

namespace stabivo {
namespace {

// The unit kind dependency values are shown in.
constexpr int kDependencyUnit = 22;

}  // namespace

bool COptionCellEditor::ParseOptionValue(platform::core::IZNQDependency* dependency, const std::wstring& text,
                                         bool store) {
  if (!dependency) return false;
  SCoreData& core = *SCoreData::Instance();
  double value = 0;
  if (!core.ParseValue(text, dependency->GetUnit(), value)) return false;
  double maximum = std::numeric_limits<double>::max();
  if (core.project) dependency->GetMaximum(core.project.get(), maximum);
  if (value > maximum) return false;
  int sign = 1;
  dependency->GetSign(sign);
  if (sign == 0 && value < 0) return false;
  if (sign == -1 && !(value > 0)) return false;
  if (store) {
    dependency->SetConstant(value);
    dependency->SetUsesDependency(false);
  }
  return true;
}

void COptionCellEditor::FormatDependencyValue(platform::core::IZNQDependency* dependency, std::wstring& text) {
  if (!dependency) return;
  if (dependency->UsesDependency()) {
    text = ModuleString(82);
    return;
  }
  text = SCoreData::Instance()->FormatValue(dependency->GetConstant(), kDependencyUnit, true);
}

bool COptionCellEditor::IsPointOnCellButton(IVSFlexGrid& grid) {
  const long width = grid.GetLong(L"ClientWidth");
  const long height = grid.CellLong(gridkit::kCellHeight, grid.GetLong(L"Row"), grid.GetLong(L"Col"));
  return mouseX < width && mouseX > width - height;
}

}  // namespace stabivo
