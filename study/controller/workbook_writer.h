// The scenario-table workbook: the sheet the export lays out (labels, scenario columns, fill
// colours, one chart per goal), the writer interface that turns it into a file, and the
// ".xlsx" writer that hands the sheet to the office writer.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CScenarioTable;

/// One cell: a number or a text, and its fill colour (0xBBGGRR) when filled.
struct WorkbookCell {
  std::optional<double> number;
  std::wstring text;
  std::optional<int> fill;
};

/// A column chart of one goal: its values lie in one row over a range of columns.
struct WorkbookChart {
  std::wstring name;
  std::wstring categoryTitle;
  std::wstring valueTitle;
  int row = 0;
  int firstColumn = 0;
  int lastColumn = 0;
  /// Row and columns above are those of the normal orientation; set: they are swapped.
  bool transposed = false;
};

/// One sheet, rows and columns counted from 1.
struct WorkbookSheet {
  std::wstring name;
  std::map<std::pair<int, int>, WorkbookCell> cells;
  std::vector<WorkbookChart> charts;
  WorkbookCell& At(int row, int column) { return cells[{row, column}]; }
};

/// Writes a sheet as a workbook file.
class IWorkbookWriter {
 public:
  virtual ~IWorkbookWriter() = default;
  /// False, with the reason, when the file could not be written (no partial file is left).
  virtual bool Write(const WorkbookSheet& sheet, const std::filesystem::path& path, std::wstring& why) = 0;
};

/// Writes ".xlsx" files through the office writer (one workbook writer in the tree).
class CXlsxWorkbookWriter : public IWorkbookWriter {
 public:
  bool Write(const WorkbookSheet& sheet, const std::filesystem::path& path, std::wstring& why) override;
};

/// What the export takes beside the table.
struct WorkbookLayoutOptions {
  /// The fits' errors as fractions, in the order of their rows (nothing: not available); none:
  /// no fit-error column.
  std::vector<std::optional<double>> fitErrors;
  /// The sheet's column capacity; more scenarios than it less 3 turn the sheet.
  int columnCapacity = 16384;
  /// Rows that are no design point are left out (their numbers are still counted).
  bool hideNonOptimal = false;
};

/// Lays the scenario table out as the export does: labels in column 2 from row 3 (parameters,
/// goals, summary items, response-surface parameters), the fit errors in column 3 when there
/// are any, one column per scenario with its header in row 2, values in display units, solved
/// values only, and one chart per goal; transposed when the scenarios do not fit across.
WorkbookSheet LayOutScenarioTable(CScenarioTable& table, int studyMode,
                                  const WorkbookLayoutOptions& options = {});
