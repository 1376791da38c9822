// The FMU panel's texts.
#include "panels/fmu/fmu_strings.h"

#include <map>

#include "identity/pathora.h"

namespace fmu_panel {

// Looks up the panel's texts by number in a table built on the first call and kept for later ones.
// Command tips share that table with the other texts, so their keys are the command id plus
// kTipOffset. Without the offset, the tip of command 14003 would collide with
// kTextParameterSelectionTitle, and a map keeps just one text per key; with it the tip sits at
// 1014003. The product name does not come from the table but from the global PrjNameEx.
std::wstring FmuText(int id) {
  static const std::map<int, const wchar_t*> texts{
      {kTextReplaceFmu, L"Replace the imported FMU and its links?"},
      {kTextFmuFilter, L"FMU files (*.fmu)|*.fmu|All files (*.*)|*.*||"},
      {kTextNotFmi2, L"The file is not an FMI 2.0 FMU."},
      {kTextNoCoSimulation, L"The FMU has no co-simulation interface."},
      {kTextNoVariables, L"The FMU's model description or its variables could not be read."},
      {kTextExportParametersTitle, L"FMU inputs and outputs"},
      {kTextTargetCount, L"Outputs of the FMU"},
      {kTextSourceCount, L"Inputs of the FMU"},
      {kTextGoalSelectionTitle, L"Goals"},
      {kTextLinkButton, L"Link"},
      {kTextParameterSelectionTitle, L"Parameters"},
      {kTextRunOptionsTitle, L"Run options"},
      {kTextTargetHeader, L"Receives"},
      {kTextSourceHeader, L"From"},
      {kTextUnresolved, L"These link ends were not found:"},
      {kTextProjectCheck, L"The project is not ready for an FMU export; the FMU is written all the same."},
      {kTextExportFailed, L"The FMU could not be written."},
      {kTextNoExportVariables, L"No link ties a project parameter or goal to the FMU: there is nothing to export."},
      {kTextFmuNotUnpacked, L"The FMU file cannot be unpacked: it is missing, damaged, or holds names outside its folder."},
      {kTextMissingFiles, L"These FMU files were not found:"},
      {kTextExcludeResults, L"Leave the results out"},
      {kTextSecondChoice, L"Solver"},
      {kTextSecondChoiceValue, L"Default"},
      {kTextChoice, L"Run at"},
      {kTextChoiceValue, L"This computer"},
      {kTextThreads, L"Threads"},
      {kTextAutomatic, L"Automatic"},
      {kTipOffset + 13112, L"Import\nImport an FMU file, or set the project FMU's inputs and outputs"},
      {kTipOffset + 14003, L"Params\nChoose the parameters that receive values"},
      {kTipOffset + 6309, L"Goals\nChoose the goals and FMU outputs that supply values"},
      {kTipOffset + 6298, L"Remove\nRemove the links of the selected rows"},
      {kTipOffset + 2357, L"Run\nRun options: how the project runs as an FMU"},
      {kTipOffset + 513, L"Save\nSave the project as an FMU file"},
  };
  // Uses find, not operator[], because the map is const and an unknown id must not add an entry.
  const auto found = texts.find(id);
  return found == texts.end() ? std::wstring() : found->second;
}

// Wraps the global function of the same name; the leading :: in the call is needed, as the plain
// name would find this wrapper instead.
std::wstring PrjNameEx() {
  const wchar_t* name = ::PrjNameEx();
  // Building a std::wstring from a null pointer is undefined, so a null name becomes an empty
  // text.
  return name ? name : L"";
}

}  // namespace fmu_panel
