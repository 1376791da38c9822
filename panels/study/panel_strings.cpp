#include "panels/study/panel_strings.h"

#include <map>

namespace ParametricStudy {

namespace {
const std::map<int, const wchar_t*>& StudyPanelTexts() {
  static const std::map<int, const wchar_t*> texts = {
      {6292, L"Input Parameters"}, {6407, L"Output Parameters"}, {6293, L"Scenarios"},
      {6456, L"Optimization"}, {6496, L"Calibration"}, {5807, L"Plots"},
      {16093, L"Parameter / Scenario"}, {7124, L"Error, %"},
      {6349, L"Status"}, {6355, L"Computer"}, {14066, L"Max. cores"}, {7113, L"Recalculate"},
      {7101, L"Take previous results"}, {6350, L"Save full results"}, {6351, L"Close monitor"},
      {6454, L"Pareto"}, {6452, L"Pareto point"},
      {6434, L"Target value"}, {6435, L"Discrepancy"},
      {6380, L"Local"}, {6381, L"All"}, {7092, L"Other..."},
      {6358, L"Not calculated"}, {6359, L"Running"}, {6360, L"Solved"}, {7091, L"Stopping"},
      {6361, L"Stopped"}, {6362, L"Failed"}, {6363, L"Mesh failed"}, {6364, L"Refused"},
      {297, L"Could not start"}, {6365, L"Failed"},
      {6459, L"Scenario"}, {6461, L"Experiment"}, {46021, L"Pareto scenario"},
      {6342, L"Delete scenario"}, {32311, L"Delete scenario"}, {32334, L"Delete scenarios"},
      {32333, L"Delete experiment"}, {32335, L"Delete experiments"},
      {32310, L"Remove parameter"}, {6347, L"Remove %d parameters"}, {6409, L"Remove goal"},
      {6348, L"Remove %d goals"}, {6442, L"Create projects"},
      {7052, L"Apply \"%s\" to all"}, {7053, L"Check all"}, {7054, L"Uncheck all"},
      {5062, L"Copy"}, {41331, L"Paste"}, {7115, L"The clipboard does not hold values for every parameter."},
      {6502, L"Structure function"}, {6503, L"S curve"}, {6501, L"Thermal impedance"}, {6524, L"Export models..."},
      {12010, L"Quantity"}, {6499, L"Project"}, {5706, L"Power"}, {5100, L"Time"}, {5719, L"Initial temperature"},
      {6515, L"Initial correction"}, {6507, L"Start"}, {6508, L"End"}, {6506, L"Fit"}, {417, L"Extent"},
      {6308, L"Add a parameter in the input tab"}, {6408, L"Add goals to see results"},
      {6457, L"Add optimization criteria"}, {6500, L"Measurement"},
      {14080, L"Enter a number."},
  };
  return texts;
}
}  // namespace

std::wstring PanelText(int id) {
  const auto& texts = StudyPanelTexts();
  const auto it = texts.find(id);
  return it != texts.end() ? std::wstring(it->second) : L"#" + std::to_wstring(id);
}

std::wstring PanelTextWith(int id, const std::wstring& value) {
  std::wstring text = PanelText(id);
  for (const wchar_t* mark : {L"%d", L"%s"}) {
    const auto at = text.find(mark);
    if (at != std::wstring::npos) return text.replace(at, 2, value);
  }
  return text;
}

}  // namespace ParametricStudy
