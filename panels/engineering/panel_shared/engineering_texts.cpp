/*
 * Finds the text for a resource number in up to three steps: the string library, the table of
 * built-in texts, and last the number itself behind a "#". EngText runs all three, while OwnText
 * looks only in the table and also serves as EngText's second step. The table is built once and
 * not changed afterwards, so all lookups share it.
 */
#include "panels/engineering/panel_shared/engineering_texts.h"

#include <map>

#include "panels/host/tabrix_module.h"

namespace engineering {

namespace {

// Built at the first call, so it is ready even for callers that run during program start, and the
// returned reference stays valid between calls. The map keeps one text per number: a second line
// with a number already listed would be dropped without a message, so look for the number before
// adding a text. Where a text has a line break, the title stands before it and the body after it:
// 41663 carries "Apply" with a tip, 41664 the bare word, so the two cannot stand in for each
// other.
const std::map<unsigned, const wchar_t*>& Table() {
  static const std::map<unsigned, const wchar_t*> table{
      // Flux balance buttons: "title\nbody".
      {183, L"Components\nChoose the components of the balance"},
      {16847, L"Parts\nShow the balance of each part"},
      {11009, L"Appearance\nColours and labels of the balance"},
      {45120, L"Parameters\nChoose the balance's parameters"},
      {16849, L"Refresh\nRead the balance again"},
      {16111, L"Image settings\nSize and format of saved images"},
      {16850, L"Save images\nSave the panes as pictures"},
      {16851, L"Export table\nWrite the balance table to a workbook"},
      {16852, L"Export chart\nWrite the pie chart to a workbook"},
      {16804, L"Pie chart\nShow the shares as a pie chart"},
      {16853, L"Table\nShow the balance as a table"},
      {16854, L"Fluid\nHeat exchanged with the fluid"},
      {18247, L"Solid contacts\nHeat through contacts between solids"},
      {18248, L"Openings\nHeat through the boundary openings"},
      {16855, L"Radiation\nHeat exchanged by radiation"},
      {18251, L"Solar\nHeat from solar radiation"},
      {18250, L"Directional radiation\nHeat from directional sources"},
      {16860, L"Voids\nHeat into the void regions"},
      {16866, L"Surface sources\nHeat of the surface sources"},
      {16878, L"Volume sources\nHeat of the volume sources"},
      {16915, L"Electrical contacts\nJoule heat of the contacts"},
      {24017, L"Electrical sources\nJoule heat of the currents"},
      {16980, L"Total energy\nThe total energy balance"},
      {18301, L"Sum\nAdd the selected items together"},
      {16896, L"Separate\nShow the summed items one by one"},
      {5143, L"Open folder\nOpen the folder of the exported files"},
      {16875, L"Zoom to fit\nFit the chart into its pane"},
      // FEM table.
      {15082, L"Export\nWrite the table to a file in the project folder"},
      // Import project from component.
      {252, L"Import"},
      {41021, L"Import\nImport the chosen projects into the active project"},
      {397, L"Component"},
      {32502, L"Assembly"},
      {5552, L"Project"},
      {45318, L"Status"},
      {12156, L"(none)"},
      {281, L"Choose a project"},
      {17233, L"The same project for every instance of this model"},
      {32509, L"Reading the components..."},
      {32510, L"Stopped."},
      {32511, L"No component carries a project."},
      {32515, L"Choose the projects to import."},
      {32516, L"Importing the projects..."},
      {32517, L"The projects are imported."},
      {32518, L"The import was stopped."},
      // Materials priorities.
      {41663, L"Apply\nMake the shown order the project's priorities"},
      {41664, L"Apply"},
      {41758, L"Reload\nRead the materials and their order again"},
      {32501, L"Reload"},
      {41014, L"Stop\nStop reading the materials"},
      {41667, L"Undo\nGo back to the project's earlier priorities"},
      {427, L"Undo"},
      {41659, L"Up\nGive the selected materials a higher priority"},
      {41660, L"Down\nGive the selected materials a lower priority"},
      {41754, L"Check geometry\nOpen the geometry check"},
      {41753, L"Component explorer\nOpen the component explorer"},
      {61714, L"Highlight\nShow the bodies of the selected materials in the model"},
      {41665, L"Priority"},
      {12104, L"Material"},
      {41666, L"Default"},
      {41757, L"Reading the materials..."},
      {41759, L"The materials are read."},
      {12010, L"Name"},
      {41053, L"Properties"},
      {32512, L"Select a material to see its properties"},
      // Mesh plot.
      {16644, L"Entry"},
      {16645, L"Cells"},
      // The panels' own messages (not in the library).
      {15083, L"The table could not be exported."},
  };
  return table;
}

}  // namespace

// A number outside the table gives an empty string, which EngText takes as the sign to fall back
// to the number.
std::wstring OwnText(unsigned id) {
  const auto it = Table().find(id);
  return it == Table().end() ? std::wstring() : std::wstring(it->second);
}

std::wstring EngText(unsigned id) {
  std::wstring text = LoadModuleString(id).GetString();
  // An empty string from the library counts as no string. One that has text wins over the table,
  // so a changed table entry shows only where the library has nothing for that number.
  if (!text.empty()) return text;
  text = OwnText(id);
  // For example, 16645 gives "Cells" from the table when the library has no string for it, and
  // 99999, if the library lacks it too, gives "#99999".
  return text.empty() ? L"#" + std::to_wstring(id) : text;
}

}  // namespace engineering
