// Text helpers of the panels without windows: clipboard text as a table of cells, a number typed
// into a cell, and the check of a solver computer name typed into the scenario table.
#pragma once

#include <boost/multi_array.hpp>
#include <optional>
#include <string>

#include "platform/znq/znq_string.h"

namespace services {

using TextTable = boost::multi_array<CZNQString, 2>;

/// Rows split at the delimiter (0: line feed), cells at tabs. Rows of only blanks, tabs, CR and
/// LF are skipped; trailing CR and LF are cut from a row, nothing else is trimmed. False at the
/// first row whose cell count differs from the first row's (the rows before it stay).
bool ParseTabSeparatedText(const wchar_t* text, TextTable& table, wchar_t rowDelimiter);

/// The number a typed text holds: blanks around it allowed, nothing else after it; empty for an
/// empty text, trailing characters, or a value that is not finite.
std::optional<double> ParseTypedNumber(const std::wstring& text);

/// The two names of the local computer (UI strings 14012 and 6380 in the live form).
void SetLocalComputerNames(std::wstring first, std::wstring second);
/// True for a local computer name (any letter case); otherwise asks the product core to reach
/// the computer's dispatcher, and shows UI string 7075 (unreachable) or 7076 (refused) formatted
/// with the product name, answering false.
bool ValidateComputerName(const wchar_t* name, int port);

}  // namespace services
