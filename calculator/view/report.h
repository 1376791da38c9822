// The spreadsheet report of a calculator document: a heading, every free cell and
// every block with its title, labels and values, at the grid's columns and the
// grid's rows plus 2. Values are numbers in base units; a relation's value cell holds
// a live formula over the report's cells where the spreadsheet computes the same, its
// value cached beside it; every text stays text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "calculator/relations.h"

namespace numaro {

/// The spreadsheet's name of column `col` (1 is "A", 27 is "AA").
std::string SpreadsheetColumn(long col);
/// A relation text in the spreadsheet's formula language, its references moved to
/// the report's cells; empty when there is no form of equal meaning.
std::string ReportFormula(std::string_view relation_text);
/// Writes the report workbook to `out`; false with `why` when it cannot be written.
/// A relation whose references all name defined block values, and that evaluates
/// without error, becomes a live formula; any other keeps its value only.
bool WriteReport(const CNumaroDoc& doc, const std::string& document_path, const std::filesystem::path& out,
                 std::string* why = nullptr);

}  // namespace numaro
