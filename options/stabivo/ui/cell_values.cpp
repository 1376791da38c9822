// The cell editor's value side: what a dependency cell shows, how a value typed into it is
// checked and stored, and where the cell buttons sit.
#include <limits>
#include <string>

#include "options/stabivo/ui/control_site.h"
#include "platform/host/button_pictures.h"
#include "platform/host/product_controls.h"

#include "options/stabivo/core_data.h"
#include "options/stabivo/texts.h"
#include "options/stabivo/ui/option_grid.h"

namespace stabivo {
namespace {

// The unit kind dependency values are shown in.
constexpr int kDependencyUnit = 22;

// The bitmap a picture holds, as the grid takes cell pictures; 0 for none.
long long HandleOf(const std::shared_ptr<IPictureDisp>& picture) {
  // PutPicture passes a null picture through here, so a picture that was never made reaches the
  // grid as handle 0.
  if (!picture) return 0;
  IPicture* pic = nullptr;
  OLE_HANDLE handle = 0;
  // QueryInterface adds a reference, which the Release below gives back. The handle is read out
  // and not duplicated, so the picture object has to stay alive while the grid draws with it; the
  // editor's picture members see to that.
  if (SUCCEEDED(picture->QueryInterface(IPicture::kIid, reinterpret_cast<void**>(&pic))) && pic) {
    pic->get_Handle(&handle);
    pic->Release();
  }
  return static_cast<long long>(handle);
}

std::shared_ptr<IPictureDisp> Owned(IPictureDisp* picture) {
  // Takes over the reference the caller holds, without adding one. The deleter calls Release
  // because a COM object must not be destroyed with delete.
  return picture ? std::shared_ptr<IPictureDisp>(picture, [](IPictureDisp* p) { p->Release(); }) : nullptr;
}

void PutPicture(IVSFlexGrid& grid, long row, long col, const std::shared_ptr<IPictureDisp>& picture) {
  _variant_t alignment(static_cast<long>(gridkit::kAlignRightCenter));
  grid.Cell(gridkit::kCellPictureAlignment, row, col, row, col, alignment);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I8;
  v.llVal = HandleOf(picture);
  grid.Cell(gridkit::kCellPicture, row, col, row, col, v);
}

}  // namespace

void COptionCellEditor::MakePictures(IVSFlexGrid& grid) {
  if (!grid) throw _com_error(E_POINTER);
  const int dpi = platform::winapi::LogPixels();
  // The grid gives the row height in twips, 1440 to the inch: 300 twips at 96 dpi are 20 pixels,
  // so both pictures are asked for with the sizes 20 and 19.
  const int h = static_cast<int>(gridkit::TwipsToPixels(grid.CellLong(gridkit::kCellHeight, 0, 0), dpi));
  // A height of 1 would leave 0 for the second size. Returning here keeps whatever pictures were
  // made before.
  if (h < 2) return;
  dropDownPicture = Owned(CreateComboArrowBitmap(dialogWindow, h, h - 1));
  ellipsisPicture = Owned(ocx_context::CreateEllipsisPicture(dialogWindow, h, h - 1));
}

void COptionCellEditor::ShowDropDownPicture(IVSFlexGrid& grid, long row, long col) {
  PutPicture(grid, row, col, dropDownPicture);
}

void COptionCellEditor::ShowEllipsisPicture(IVSFlexGrid& grid, long row, long col) {
  PutPicture(grid, row, col, ellipsisPicture);
}

void COptionCellEditor::ClearCellPicture(IVSFlexGrid& grid, long row, long col) {
  // An empty variant takes the picture out of the cell, whereas PutPicture stores a 64-bit handle
  // there.
  VARIANT none;
  VariantInit(&none);
  grid.Cell(gridkit::kCellPicture, row, col, row, col, none);
}

bool COptionCellEditor::EditDependency(const std::wstring& idText, const DependencyMap& dependencies,
                                       IVSFlexGrid& grid) {
  const int id = std::stoi(idText);  // an id that does not read is a fault of the item definitions
  auto it = dependencies.find(id);
  if (it == dependencies.end() || !it->second) return false;
  // A click elsewhere in the cell returns false, as an id without a dependency does, so the caller
  // can't tell the two apart.
  if (!IsPointOnCellButton(grid)) return false;
  return ShowDependencyDialog(it->second);
}

bool COptionCellEditor::ShowDependencyDialog(const std::shared_ptr<platform::core::IZNQDependency>& dependency) {
  auto controls = qjcontrols::CreateControls({specifics.value, specifics.flags});
  if (!controls || !dependency) return false;
  SCoreData& core = *SCoreData::Instance();
  // Items 5 and 7 are switches for the numbers in items 6 and 8; a number whose switch is off
  // stays 0. With item 5 on and 2.5 in item 6, x is 2.5; with item 7 on and 3.9 in item 8, n is 3,
  // since the cast drops the fraction.
  double x = 0;
  int n = 0;
  if (dataManager)
    if (auto c = dataManager->Container()) {
      bool on = false;
      double v = 0;
      if (c->GetItemBool(5, on) && on && c->GetItemNumber(6, v)) x = v;
      on = false;
      if (c->GetItemBool(7, on) && on && c->GetItemNumber(8, v)) n = static_cast<int>(v);
    }
  controls->EditDependency(*dependency, core.project.get(), dialogWindow, core.restrictedMode, x, n);
  // True says that the editor was opened, not that the user changed anything in it.
  return true;
}

void COptionCellEditor::ReadDependency(platform::core::IZNQDependency& dependency, ExcelParameter& out) {
  // Every member the object holds, so that a row written back on OK keeps all of them;
  // enabled, textF and textD stay as the caller made them.
  out.value = dependency.GetConstant();
  out.indexA = dependency.UsesDependency() ? 1 : 0;
  out.indexB = dependency.GetSecondIndex();
  out.indexC = dependency.GetUnit();
  std::vector<double> realsA, realsB, realsC;
  std::vector<int> itemTypes;
  dependency.GetLists(realsA, realsB, itemTypes, realsC);
  const auto toShared = [](const auto& list, auto& shared) {
    // Emptied first, so that a record used a second time doesn't gather the lists of both reads.
    shared.clear();
    for (const auto& v : list) shared.push_back(v);
  };
  toShared(realsA, out.realsA);
  toShared(realsB, out.realsB);
  toShared(itemTypes, out.itemTypes);
  toShared(realsC, out.realsC);
  out.textA = CZNQString(dependency.GetExpression());
  out.textB = CZNQString(dependency.GetSecondText());
  out.textC = CZNQString(dependency.GetThirdText());
  out.textE = CZNQString(dependency.GetFourthText());
  out.count = dependency.GetCount();
  out.flagB = dependency.GetFlag();
}

bool COptionCellEditor::ParseOptionValue(platform::core::IZNQDependency* dependency, const std::wstring& text,
                                         bool store) {
  // The checks run from parsing through the maximum to the sign, and the object is written only
  // after the last one passes. With store false this is a pure test of the text.
  if (!dependency) return false;
  SCoreData& core = *SCoreData::Instance();
  double value = 0;
  if (!core.ParseValue(text, dependency->GetUnit(), value)) return false;
  // Without a project the limit stays at the largest double, so no finite value is refused by it.
  double maximum = std::numeric_limits<double>::max();
  if (core.project) dependency->GetMaximum(core.project.get(), maximum);
  if (value > maximum) return false;
  // A sign of 0 refuses negative values and -1 refuses zero as well; the starting value 1 sets no
  // limit. A typed 0 therefore passes under 0 and fails under -1.
  int sign = 1;
  dependency->GetSign(sign);
  if (sign == 0 && value < 0) return false;
  if (sign == -1 && !(value > 0)) return false;
  if (store) {
    dependency->SetConstant(value);
    // Without this the cell would go on showing the dependency text in place of the number just
    // stored.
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
  // The button is taken as a square at the right edge of the grid's client area, as wide as the
  // current row is high. With a client width of 4000 and a height of 300, mouseX from 3701 to 3999
  // hits it. Nothing is converted here, so mouseX has to be in the unit the grid uses for both
  // sizes.
  const long width = grid.GetLong(L"ClientWidth");
  const long height = grid.CellLong(gridkit::kCellHeight, grid.Row(), grid.Col());
  return mouseX < width && mouseX > width - height;
}

}  // namespace stabivo
