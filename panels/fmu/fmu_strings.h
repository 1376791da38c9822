// The texts of the FMU panel, by the ids the panel asks them by.
#pragma once

#include <string>

namespace fmu_panel {

// The styles of the panel's messages (the exclamation icon is the warning one).
inline constexpr unsigned kStyleExclamation = 0x00000030;
inline constexpr unsigned kStyleTaskModal = 0x00002000;

inline constexpr int kTextReplaceFmu = 61686;
inline constexpr int kTextFmuFilter = 13113;
inline constexpr int kTextNotFmi2 = 13114;
inline constexpr int kTextNoCoSimulation = 13115;
inline constexpr int kTextNoVariables = 13116;
inline constexpr int kTextExportParametersTitle = 13121;
inline constexpr int kTextTargetCount = 13122;
inline constexpr int kTextSourceCount = 13123;
inline constexpr int kTextGoalSelectionTitle = 127;
inline constexpr int kTextLinkButton = 13130;
inline constexpr int kTextParameterSelectionTitle = 14003;
inline constexpr int kTextRunOptionsTitle = 2357;
inline constexpr int kTextTargetHeader = 10025;
inline constexpr int kTextSourceHeader = 6309;
inline constexpr int kTextUnresolved = 32280;
inline constexpr int kTextProjectCheck = 5610;
inline constexpr int kTextExportFailed = 17211;
inline constexpr int kTextNoExportVariables = 17212;
inline constexpr int kTextFmuNotUnpacked = 17213;
inline constexpr int kTextMissingFiles = 17214;
inline constexpr int kTextExcludeResults = 11027;
inline constexpr int kTextSecondChoice = 5105;
inline constexpr int kTextSecondChoiceValue = 13124;
inline constexpr int kTextChoice = 6355;
inline constexpr int kTextChoiceValue = 14012;
inline constexpr int kTextThreads = 6356;
inline constexpr int kTextAutomatic = 6381;
// Tips of the toolbar's commands: the command id plus this.
inline constexpr int kTipOffset = 1000000;

/// The text of an id; an unknown id gives an empty text.
std::wstring FmuText(int id);
/// The product name with its year, the caption of the panel's messages.
std::wstring PrjNameEx();

}  // namespace fmu_panel
