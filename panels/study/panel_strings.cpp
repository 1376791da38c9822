/*
 * Turns string numbers into the panel's texts through one read-only table that is built on the
 * first lookup and shared by later ones. PanelText reads the table and makes a visible substitute
 * for a number it does not hold. PanelTextWith starts from PanelText's result and puts a value in
 * place of a mark, so both treat unknown numbers alike. Callers get their own string and may
 * change it without touching the table.
 */
#include "panels/study/panel_strings.h"

#include <map>

namespace ParametricStudy {

namespace {
// The map stores pointers, not copies, so each text must be a literal or something else that lives
// as long as the program. A number must be listed once: a map built from a list keeps a single
// entry per key and drops the other without any error. The order of the entries has no effect on
// lookups, so they can be grouped by use. Texts with a line feed are returned whole, and splitting
// label from tip is left to the caller. Texts with "%d" or "%s", such as 6347 and 7052, are meant
// for PanelTextWith, as PanelText leaves the mark in.
const std::map<int, const wchar_t*>& StudyPanelTexts() {
  // A local static is initialised once, on the first call, even when several threads arrive
  // together; after that the map is const and only read.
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
      {251, L"Edit"}, {244, L"Remove"}, {6430, L"Edit target"}, {6484, L"Edit bounds"},
      {7121, L"Add the goals the optimization is to reach"}, {7051, L"Add goals to see results: press Add goals"},
      {6348, L"Remove %d goals"}, {6442, L"Create projects"},
      {7052, L"Apply \"%s\" to all"}, {7053, L"Check all"}, {7054, L"Uncheck all"},
      {5062, L"Copy"}, {41331, L"Paste"}, {7115, L"The clipboard does not hold values for every parameter."},
      {6502, L"Thermal impedance"}, {6503, L"Structure function"}, {6501, L"S curve"}, {6524, L"Export models..."},
      {12010, L"Quantity"}, {6499, L"Project"}, {5706, L"Power"}, {5100, L"Time"}, {5719, L"Initial temperature"},
      {6515, L"Initial correction"}, {6507, L"Start"}, {6508, L"End"}, {6506, L"Fit"}, {417, L"Extent"},
      {7099, L"Runs at once:"}, {31193, L"All"},
      {7050, L"Add parameters to vary: press Add parameters"},
      {7120, L"Add the parameter the goal optimization varies"}, {6408, L"Add goals to see results"},
      {6305, L"Parameter"}, {6306, L"Value"}, {6307, L"Variation"}, {6308, L"Values"}, {6309, L"Range"},
      {6310, L"Discrete values"}, {6311, L"Min, max, step"}, {6312, L"Min, max, number"}, {6313, L"Step out"},
      {6415, L"Min, max"}, {45149, L"Constant"},
      {6522, L"Calibrated parameter\nMake the selected parameter the calibrated one"},
      {6410, L"Goal"}, {6420, L"Target"}, {6421, L"Constraints"}, {41715, L"Objective"}, {41719, L"Weight"},
      {41707, L"Bounds"},
      {6457, L"Add optimization criteria"}, {6500, L"Measurement"},
      {14080, L"Enter a number."},
      // Toolbar buttons: the label, then the tip's text after a line feed.
      {6411, L"What If Analysis\nCompare the results of scenarios you set up"},
      {6412, L"Goal Optimization\nFind the parameter value that gives a goal its target"},
      {6445, L"Optimization\nFind the parameter values that best meet the criteria"},
      {6447, L"Design of Experiments\nSolve a planned set of experiments and fit a response surface"},
      {6448, L"Characterization\nSweep one parameter over its range"},
      {6491, L"Calibration\nFit model parameters to measured results"},
      {5801, L"External Optimizer\nLet an external optimization engine choose the scenarios"},
      {6404, L"Load\nLoad a study from a file"}, {6405, L"Save\nSave the study to a file"},
      {16364, L"Save all results\nSave the results of every scenario into a folder"},
      {7114, L"Close\nClose the study panel"}, {41703, L"Study name"},
      {6295, L"Add parameters\nAdd parameters from the model"},
      {6518, L"Add CAD variables\nAdd variables of the CAD model"},
      {6296, L"Add dimensions\nAdd dimensions of the CAD model"},
      {6297, L"Add design table\nAdd parameters from the design table"},
      {6298, L"Remove\nRemove the selected parameters"},
      {7118, L"Combine\nVary the selected parameters together"},
      {7119, L"Separate\nVary the selected parameters independently"},
      {6299, L"Edit\nEdit the selected parameter"},
      {6455, L"Save task file\nWrite the task file for the external engine"}, {46020, L"Save task"},
      {6337, L"Run\nSolve the marked scenarios"}, {255, L"Run"},
      {6338, L"Stop\nStop the calculation"}, {6333, L"Computers\nChoose the computers that solve"},
      {6433, L"Cloud\nSolve in the cloud"}, {6332, L"Refresh\nRead the scenarios again"},
      {6334, L"Insert\nInsert a scenario"}, {6335, L"Move left\nMove the selected scenarios left"},
      {6336, L"Move right\nMove the selected scenarios right"},
      {7093, L"System link\nKeep the scenarios linked to the model"},
      {6413, L"Export to spreadsheet\nExport the scenario table"},
      {6414, L"Export experiments\nExport the experiments for the response-surface tool"},
      {6453, L"Hide non-optimal\nShow only the Pareto scenarios"},
      {6474, L"Response surface\nOpen the response-surface viewer"},
      {6331, L"Add goals\nAdd goals of the project"}, {6339, L"Add compare features\nAdd features to compare"},
      {6525, L"Add summary\nAdd a summary cell"}, {6523, L"Remove criterion\nRemove the selected criterion"},
      {6418, L"Target\nEdit the goal's target value"}, {6419, L"Constraints\nEdit the goal's constraints"},
      {6446, L"Bounds\nEdit the goal's bounds"},
      {6493, L"Open measurement\nOpen a file of measured results"}, {6504, L"Measurement\nChoose the curves the chart shows"},
  };
  return texts;
}
}  // namespace

// Does not fail on an unknown number: 9999, which is not in the table, gives "#9999", so a missing
// entry shows up on screen with the number to add.
std::wstring PanelText(int id) {
  const auto& texts = StudyPanelTexts();
  // Uses find because operator[] cannot be called on a const map, and would add an empty entry for
  // an unknown number if it could.
  const auto it = texts.find(id);
  return it != texts.end() ? std::wstring(it->second) : L"#" + std::to_wstring(id);
}

// Fills in one mark by plain text replacement, not by printf-style formatting, so the value is
// always a string, even for "%d", and a percent sign inside it has no special meaning. Number 6347
// with "3" gives "Remove 3 parameters", and 7052 with "Solved" gives Apply "Solved" to all.
std::wstring PanelTextWith(int id, const std::wstring& value) {
  std::wstring text = PanelText(id);
  // Both marks are two characters long, which is the length passed to replace below; a longer mark
  // would need that length changed too.
  for (const wchar_t* mark : {L"%d", L"%s"}) {
    const auto at = text.find(mark);
    // Returning here limits the work to one replacement and keeps the inserted value from being
    // searched for marks in its turn.
    if (at != std::wstring::npos) return text.replace(at, 2, value);
  }
  // Reached when the text has no mark, which includes the "#" substitute for an unknown number and
  // a lone percent sign as in "Error, %"; the value is then dropped.
  return text;
}

}  // namespace ParametricStudy
