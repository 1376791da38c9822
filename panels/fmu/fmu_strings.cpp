// The FMU panel's texts.
#include "panels/fmu/fmu_strings.h"

#include <map>

#include "identity/pathora.h"

namespace fmu_panel {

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
  };
  const auto found = texts.find(id);
  return found == texts.end() ? std::wstring() : found->second;
}

std::wstring PrjNameEx() {
  const wchar_t* name = ::PrjNameEx();
  return name ? name : L"";
}

}  // namespace fmu_panel
