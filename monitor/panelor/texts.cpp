/*
 * Turns numeric ids into display texts through one built-in map, and hands out plot colours
 * together with their "#RRGGBB" form. A monitor log code takes two steps: SolverLogTextId gives
 * its resource id, and LoadResourceString looks that id up in the same map that serves headers and
 * labels. An id the map lacks ends as empty text on either path. The colour sequence keeps its
 * position between calls, so the result of GetNewColor depends on the calls before it, while the
 * other functions depend on their argument alone.
 */
#include "monitor/panelor/texts.h"

#include <array>
#include <cstdio>
#include <map>

#include "panels/rom/panel_helpers.h"

namespace znq_res {

// Looks the id up in a map that is built on the first call and kept for later ones. Several ids
// may share a text, as 12010, 10046 and 32506 all read "Name", so a text does not lead back to its
// id.
CZNQString LoadResourceString(int id) {
  // Should an id be listed twice, std::map keeps the first entry and drops the later one without
  // notice, so a new id has to be checked against the whole list.
  static const std::map<int, const wchar_t*> texts = {
      // Monitor window, views and menu.
      {61600, L"Goal table"}, {61601, L"Console"}, {61614, L"Log"}, {61615, L"Information"},
      {2208, L"Refinement table"}, {16102, L"Minimum and maximum"}, {10009, L"Goals plot"},
      {61621, L"Parameters"}, {61622, L"Calculation"}, {61623, L"Save results now"},
      {61624, L"Stop and close"}, {61625, L"Close, keep calculating"}, {16028, L"Close"},
      {61626, L"Solver help"}, {61627, L"About the solver"}, {61628, L"Monitor settings"},
      // Goal table.
      {12010, L"Name"}, {61602, L"Current value"}, {16034, L"Progress"}, {16037, L"Criterion"},
      {41058, L"Status"}, {16031, L"Delta"}, {16032, L"Averaged value"}, {16033, L"Minimum"},
      {16036, L"Maximum"}, {16038, L"Achieved"}, {61612, L"Sampling"}, {61613, L"iteration"},
      {61603, L"Not started"}, {61604, L"Running"}, {61605, L"Converging"}, {61606, L"Converged"},
      {61607, L"Diverging"}, {61608, L"Waiting"}, {61609, L"Not in use"}, {61610, L"Finished"},
      {61611, L"Stopped"}, {14069, L"Disabled"},
      // Information view.
      {10046, L"Name"}, {45058, L"Value"}, {5096, L"Status"}, {16987, L"Cells"}, {16988, L"Fluid cells"},
      {16989, L"Solid cells"}, {16990, L"Partial cells"}, {18267, L"Trimmed cells"}, {51601, L"Contact cells"},
      {45002, L"Iterations"}, {61616, L"Last iteration finished"}, {61617, L"Started"}, {10021, L"Travels"},
      {61618, L"Iterations per travel"}, {45048, L"Refinement"}, {61619, L"Relaxation"},
      {5102, L"CPU time"}, {61620, L"Time left"}, {45024, L"Physical time"}, {45174, L"Time step"},
      {6355, L"Solver"}, {14066, L"Processors"}, {13131, L"Warnings"}, {13132, L"Present"},
      {13133, L"None"}, {16207, L"Yes"}, {16208, L"No"}, {61095, L"Notice"}, {48293, L"No notices"},
      // Log, min/max and refinement views.
      {5104, L"Message"}, {5101, L"Iteration"}, {5056, L"Text"}, {16941, L"Minimum"}, {16943, L"Maximum"},
      {45178, L"No values yet"}, {41663, L"OK"}, {13082, L"Cancel"}, {198, L"Help"}, {41667, L"Reset"},
      {32506, L"Name"}, {45023, L"Refinements"}, {10018, L"CPU time"}, {18040, L"Cells refined"},
      {18041, L"Cells merged"}, {16609, L"Irregular cells"},
      // Goals plot.
      {10019, L"Iterations"}, {10020, L"Physical time"}, {45022, L"Travels"},
      // Solver-log texts.
      {5117, L"Mesh generation started"}, {5118, L"Mesh generation normally finished"},
      {5119, L"Preparing data for calculation"}, {18215, L"Calculation started"}, {5121, L"Calculation finished"},
      {18151, L"Results saved"}, {18217, L"Calculation stopped by the user"}, {18218, L"Solver suspended"},
      {18219, L"Solver resumed"}, {5122, L"Goals converged"}, {5125, L"Maximum iterations reached"},
      {5126, L"Maximum CPU time reached"}, {5123, L"Refinement"}, {5127, L"Maximum physical time reached"},
      {5124, L"Warning"}, {18220, L"Solver started"}, {18221, L"Solver finished"}, {18222, L"Mesh loaded"},
      {18223, L"Mesh saved"}, {18224, L"Results loaded"}, {18225, L"Calculation continued from saved results"},
      {18226, L"Intermediate results saved"}, {47631, L"Solver error"}, {18230, L"Not enough memory"},
      {51470, L"Radiation calculation started"}, {51471, L"Radiation calculation finished"},
      {51472, L"View factors calculated"}, {51473, L"View factors loaded"}, {18272, L"Mesh adaptation started"},
      {18273, L"Mesh adaptation finished"}, {18274, L"Cells merged"}, {18275, L"Cells split"},
      {18276, L"Fluid cells made"}, {18277, L"Solid cells made"}, {18278, L"Partial cells made"},
      {18279, L"Disk space is low"}, {18280, L"Results file written"}, {18282, L"Goal criteria met"},
      {18283, L"Goal criteria not met"}, {18284, L"Analysis interval finished"},
      {18285, L"Finishing conditions checked"}, {18287, L"Parameters sent to the solver"},
      {18288, L"Parameters received from the solver"}, {18289, L"Connection to the solver lost"},
      {61711, L"Solver queued"}, {61713, L"Solver waiting for a licence"}, {61712, L"Solver licence obtained"},
      {51507, L"Remote calculation started"}, {51508, L"Remote calculation finished"},
      {51509, L"Remote results received"}, {51510, L"Calculation ended"}};
  // The search adds no entry for an unknown id. Its empty result shows up as a blank header or
  // cell, not as an error.
  auto it = texts.find(id);
  return it == texts.end() ? CZNQString() : CZNQString(it->second);
}

}  // namespace znq_res

namespace znq_controls {

// Steps through the ten colours and begins again after the last, so the eleventh call without a
// restart gives the first colour once more. A restart returns the first colour itself, 0xC07000,
// and the next plain call then gives 0x2020E0.
std::uint32_t GetNewColor(bool restart) {
  // BGR values: blue, red, green, orange, purple, teal, brown, magenta, olive, grey.
  static constexpr std::array<std::uint32_t, 10> sequence = {0xC07000, 0x2020E0, 0x20A020, 0x0090FF, 0xA03080,
                                                              0xA0A000, 0x204080, 0xC000C0, 0x008080, 0x707070};
  // One position serves the whole program: a caller that does not restart goes on where the
  // previous caller stopped.
  static std::size_t next = 0;
  if (restart) next = 0;
  // The position is raised after it is read and is cut to the table's size only here: position 10
  // gives 10 % 10 = 0.
  return sequence[next++ % sequence.size()];
}

}  // namespace znq_controls

namespace Panelor {

// Red lies in the lowest byte of a BGR value and is printed first. 0xC07000 splits into 00, 70 and
// C0 and gives "#0070C0"; the top byte is ignored.
CZNQString ColourText(std::uint32_t bgr) {
  // Holds "#", six hex digits and the terminator exactly. The masks below keep each part to two
  // digits; without them the text could outgrow the buffer.
  wchar_t text[8];
  std::swprintf(text, 8, L"#%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return text;
}

CZNQString GetMonitorStatusText(int code) { return znq_res::LoadResourceString(SolverLogTextId(code)); }

}  // namespace Panelor
