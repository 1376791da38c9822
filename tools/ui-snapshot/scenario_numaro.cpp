// The calculator with a few solved formulas.
#include "calculator/view/numaro_window.h"
#include "calculator/catalogue.h"
#include "calculator/view/material_window.h"
#include "calculator/view/picker_window.h"
#include "calculator/view/units_window.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/present/scenarios.h"

namespace {

present::Scene CalculatorScene() {
  // The sheet lives as long as the process: the window refers to it.
  static numaro::CNumaroDoc doc;
  static numaro::CUnitMain units;
  units.LoadUnitSystems();
  const numaro::CalculatorWindow w = numaro::CreateCalculatorWindow(doc, units);
  if (w.frame == nullptr) return {};
  numaro::FillSampleSheet(*w.view);
  return {{w.frame}, {}};
}

// The calculator with the discharge module at the top, framed, and a formula below it.
present::Scene ModuleScene() {
  static numaro::CNumaroDoc doc;
  static numaro::CUnitMain units;
  units.LoadUnitSystems();
  // Wide enough for the whole block at the columns' own widths.
  const numaro::CalculatorWindow w = numaro::CreateCalculatorWindow(doc, units, 1280, 420);
  if (w.frame == nullptr) return {};
  w.view->SetCurrent(2, 1);
  const numaro::CModule* m = w.view->InsertModule();
  if (m == nullptr) return {};
  w.view->SetCurrent(m->m_nRow + m->m_nRowCount, 1);
  w.view->InsertFormula(*numaro::FindKindByClass("CFormulaMa"));
  w.view->SetCurrent(2, 1);
  return {{w.frame}, {}};
}

// The unit-system dialog over the calculator, on the third system.
present::Scene UnitsScene() {
  static numaro::CUnitMain units;
  units.LoadUnitSystems();
  units.SelectUnitSystem(*units.m_pSystems->GetAt(2));
  HWND h = numaro::CreateUnitsWindow(nullptr, units);
  if (h == nullptr) return {};
  return {{h}, {}};
}

// The formula picker with two kinds checked and the picture of one shown.
present::Scene PickerScene() {
  HWND h = numaro::CreatePickerWindow(nullptr);
  if (h == nullptr) return {};
  numaro::PickerSetChecked(h, "Mach number", true);
  numaro::PickerSetChecked(h, "Flow rates", true);
  HWND picture = GetDlgItem(h, 1004);
  SendMessageW(picture, BM_SETCHECK, 1, 0);
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(1004, 0), reinterpret_cast<LPARAM>(picture));
  numaro::PickerSelect(h, "Volume flow rate");
  return {{h}, {}};
}

// The material dialog for a viscosity.
present::Scene MaterialScene() {
  // In the units of a sheet, which reads temperatures in degrees Celsius.
  static numaro::CUnitMain units;
  units.LoadUnitSystems();
  HWND h = numaro::CreateMaterialWindow(
      nullptr, {EDB::DataBaseInstance(), 0, numaro::material::viscosity, "Dynamic viscosity", &units});
  if (h == nullptr) return {};
  return {{h}, {}};
}

const bool registered = [] {
  present::AddScenario("calculator-material", MaterialScene);
  present::AddScenario("calculator-picker", PickerScene);
  present::AddScenario("calculator", CalculatorScene);
  present::AddScenario("calculator-units", UnitsScene);
  present::AddScenario("calculator-module", ModuleScene);
  return true;
}();

}  // namespace
