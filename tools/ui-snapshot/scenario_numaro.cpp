// The calculator with a few solved formulas.
#include "calculator/view/numaro_window.h"
#include "platform/present/scenarios.h"

namespace {

present::Scene CalculatorScene() {
  // The sheet lives as long as the process: the window refers to it.
  static numaro::Document doc;
  static numaro::CUnitMain units;
  units.LoadUnitSystems();
  const numaro::CalculatorWindow w = numaro::CreateCalculatorWindow(doc, units);
  if (w.frame == nullptr) return {};
  numaro::FillSampleSheet(*w.view);
  return {{w.frame}, {}};
}

const bool registered = [] {
  present::AddScenario("calculator", CalculatorScene);
  return true;
}();

}  // namespace
