/*
 * Turns string numbers into the wide texts that the panels show. One constant table, built on
 * first use, pairs numbers with texts; RomText looks a number up in it, and RomTextWith fills the
 * placeholders of the text that RomText returns. The table does not change once it is built. Both
 * functions return new strings, so a caller may keep or alter the result without touching the
 * table.
 */
#include "panels/rom/rom_strings.h"

#include <map>

namespace rom_panels {

namespace {
// The static local is built at the first call, so code that runs during static initialization can
// already ask for a text. A std::map keeps one entry for a key: if a number were listed twice, one
// of its texts would be lost without an error, so check a new number against the whole table. The
// order of the placeholders in a text fixes the order of the caller's arguments.
const std::map<int, const wchar_t*>& Texts() {
  static const std::map<int, const wchar_t*> texts = {
      // Network and PDoF-ROM grids.
      {5705, L"Name"}, {13154, L"Capacitance"}, {5719, L"Ambient resistance"}, {5706, L"Power"},
      {12063, L"Temperature"}, {16010, L"Goal"}, {61254, L"Goal type"}, {45058, L"Goal value"},
      {10002, L"Goal name"}, {61255, L"Mixed"}, {45068, L"Dependency"},
      {5724, L"Resistance between %s and %s"}, {13603, L"Face"},
      // Selection boxes.
      {5714, L"Faces of the node"}, {5715, L"Parts of the network"}, {51480, L"Parts of the model"},
      // Messages.
      {121, L"Enter a name."}, {5709, L"A node named \"%s\" exists already."},
      {5710, L"The network has no nodes."}, {5711, L"No node has a goal."},
      {5712, L"The node \"%s\" has no link."}, {5720, L"The value of %s of \"%s\" is not valid: %s"},
      {51481, L"The model has no goals."}, {51476, L"The model cannot be loaded from"},
      {5730, L"The compact thermal model cannot be imported:"},
      {5731, L"The file cannot be read: it is not a compact thermal model, or the passphrase does not match."},
      {5732, L"The compact thermal model has more nodes than the network takes"},
      {5733, L"The compact thermal model names a node twice:"},
      {5734, L"The compact thermal model lists its nodes in more than one nodes element."},
      {5735, L"The compact thermal model has no Q5LarCTM/model element."},
      {5736, L"The network refuses the node name"},
      {5737, L"The resistance between \"%s\" and \"%s\" is left out: the network refuses the value \"%s\"."},
      {5738, L"The capacitance of \"%s\" is left out: the network refuses the value \"%s\"."},
      {5739, L"The compact thermal model is imported without %s of its values:"},
      {5740, L"The value \"%s\" is refused: %s"},
      {5746, L"a resistance must be a positive number."},
      // Toolbars and menus.
      {5717, L"Result node"}, {47580, L"Name of the network"}, {51477, L"Name of the model"},
      {48, L"<n>"}, {5722, L"Add node"}, {5723, L"Remove selected nodes"},
      {15105, L"Import compact thermal model"}, {15082, L"Export to spreadsheet"},
      {51488, L"Load model from file"}, {61252, L"Show capacitance"}, {61253, L"Show temperature"},
      {118, L"Insert numbering"}, {6345, L"Remove nodes"}, {5062, L"Copy"}, {5064, L"Copy all"},
      {5728, L"Compact thermal models (*.xCTM;*.xml)|*.xCTM;*.xml|All files (*.*)|*.*"},
      {5729, L"Import compact thermal model"},
      {51474, L"PDoF-ROM files (*.oxupdof)|*.oxupdof|All files (*.*)|*.*"}, {51475, L"Load PDoF-ROM"},
      // The PCB layers tab.
      {516, L"Layers"}, {519, L"(default)"}, {32538, L"Layer"}, {517, L"Thickness [\u00b5m]"}, {41641, L"Material"},
      {32525, L"Copper pattern"}, {518, L"Vias"}, {41730, L"Power"}, {14032, L"Not available"},
      // ROM export.
      {5069, L"Item"}, {5095, L"Value"}, {5096, L"Status"}, {5097, L"Model"}, {18139, L"Output folder"},
      {18324, L"Parameters"}, {18325, L"Nodes"}, {5104, L"Message"}, {5056, L"Time"},
      {12124, L"Output file"}, {12328, L"Output name"}, {41059, L"Choose the output folder"},
      {255, L"Export"}, {18228, L"Output folder"}, {18229, L"The name must not be empty, \".\" or \"..\", "
                                                          L"nor hold control characters or \\ / * : ' ? \" < > |."},
      {5128, L"Stop the calculation?"}, {18231, L"The project has changed. Finish the export settings?"}, {18232, L"The file manager could not be started to show:"}, {18241, L"Writing the model"},
      {61362, L"Stationary"}, {16182, L"Time-dependent"}, {5093, L"Stop"}, {5501, L"Run"},
      {5143, L"Open result"}, {5150, L"Output folder"}, {45147, L"Kind of model"}, {61361, L"Time mode"},
      // Monitor status and log texts shown by the export.
      {18140, L"Ready"}, {18141, L"Generating the model"}, {18142, L"Model written"},
      {18153, L"Finished with warnings"}, {18230, L"Stopped by the user"}, {18162, L"Starting"},
      {18163, L"Reading the project"}, {5105, L"Meshing"}, {5110, L"Solving"}, {5129, L"Stopped"},
      {5115, L"Finished"}, {5117, L"Calculation started"}, {5118, L"Calculation finished"},
      {5119, L"Calculation stopped"}, {18237, L"Export finished"}};
  return texts;
}
}  // namespace

std::wstring RomText(int id) {
  const auto it = Texts().find(id);
  // A number without an entry shows up on the panel instead of failing: RomText(7) gives "#7".
  return it != Texts().end() ? std::wstring(it->second) : L"#" + std::to_wstring(id);
}

// Walks the format once and appends to a separate string, so inserted text is not scanned again: a
// node named "%s" appears as it is. RomTextWith(5724, L"A", L"B") gives "Resistance between A and
// B".
std::wstring RomTextWith(int id, const std::wstring& a, const std::wstring& b, const std::wstring& c) {
  const std::wstring format = RomText(id);
  // Pointers avoid copying the arguments; the default empty strings also live until the call has
  // returned.
  const std::wstring* args[] = {&a, &b, &c};
  std::wstring out;
  int next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // The length test keeps a "%" at the very end from reading past the text; it is copied like
    // other characters. There is no escape: "%%s" gives a "%" followed by the argument.
    if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's') {
      // A fourth placeholder adds nothing but is still removed, and an argument without a
      // placeholder is ignored.
      if (next < 3) out += *args[next++];
      // Steps onto the "s"; the loop's own increment then passes it.
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

}  // namespace rom_panels
