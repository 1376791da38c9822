// The explorer's table exchange: export to a workbook or to tab-separated text, import from a
// workbook or from delimited text, matching columns by header and rows by component name.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "controls/flex_grid.h"
#include "office/tabulon.h"
#include "panels/explorer/explorer_logic_impl.h"
#include "panels/explorer/table_io.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace component_explorer_logic {

namespace {
// The callback's answer is dropped, so a caller that reports through here cannot be cancelled; an
// empty callback is skipped.
void Report(const FractionProgress& progress, double f) {
  if (progress) (void)progress(f);
}
// Binary mode keeps the bytes as stored, with no line-end translation. An empty file still gives
// true and an empty string, since inserting nothing marks the string stream as failed, not the
// file stream.
bool ReadFileBytes(const std::wstring& path, std::string& out) {
  std::ifstream in(platform::PathFromWide(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = std::move(s).str();
  return !in.bad();
}
}  // namespace

// Both exports get their content from this walk, so they agree on columns and order: the header
// row first, then one row for each grid row below the header.
bool CComponentExplorerLogic::WalkExportTable(bool visibleOnly, const std::function<void()>& row,
                                              const std::function<void(std::wstring_view, std::wstring*)>& cell) {
  FlexGrid::IFlexGrid* left = GetLeftGrid();
  if (!left) return false;
  std::vector<ColumnHandler*> contributing;
  // A handler is in or out as a whole, judged by its first column alone. The list is made once, so
  // the header and the rows below have the same handlers in the same order.
  for (auto& h : handlers_)
    if (!visibleOnly || !left->GetColHidden(h->GetFirstColumn())) contributing.push_back(h.get());
  row();
  std::wstring title = ExplorerText(10052);
  cell(title, &title);
  for (ColumnHandler* h : contributing)
    for (auto& name : h->GetColumnNames()) cell(name, &name);
  const int rows = left->GetRows();
  for (int r = 1; r < rows; ++r) {
    row();
    // Grid row 0 is the header, so grid row 1 shows component row 0.
    Component* c = components_->GetRow(r - 1);
    // The name belongs to the component, so null is passed: a callback that moved from it would
    // blank the name in the tree. A row without a component gets an empty name cell.
    cell(c ? std::wstring_view(c->name) : std::wstring_view(), nullptr);
    for (ColumnHandler* h : contributing)
      for (auto& text : h->GetRowTexts(r)) cell(text, &text);
  }
  return true;
}

Table CComponentExplorerLogic::BuildExportTable(bool visibleOnly) {
  Table table;
  if (FlexGrid::IFlexGrid* left = GetLeftGrid()) table.reserve(static_cast<std::size_t>(std::max(left->GetRows(), 1)));
  WalkExportTable(
      visibleOnly, [&] { table.emplace_back(); },
      [&](std::wstring_view text, std::wstring* own) {
        // The view points into the same string as own, so text must not be read after this move.
        if (own) table.back().push_back(std::move(*own));
        else table.back().emplace_back(text);
      });
  return table;
}

bool CComponentExplorerLogic::ExportToExcel(const boost::shared_ptr<IZNQExcelOfficeManager>& workbook,
                                            bool visibleOnly, const FractionProgress& progress) {
  if (!ui_.lock() || !workbook) return false;
  Report(progress, 0);
  workbook->AddSheet();
  workbook->SetSheetName(ExplorerText(10052).c_str());
  const Table table = BuildExportTable(visibleOnly);
  std::size_t widest = 0;
  for (std::size_t r = 0; r < table.size(); ++r) {
    // Sheet positions start at 1 and the column comes first: table[2][3] is written at column 4,
    // row 3.
    for (std::size_t c = 0; c < table[r].size(); ++c)
      workbook->SetCellValue(static_cast<int>(c) + 1, static_cast<int>(r) + 1, CellValue(table[r][c]));
    widest = std::max(widest, table[r].size());
    Report(progress, static_cast<double>(r + 1) / static_cast<double>(table.size()));
  }
  if (!table.empty() && widest > 0) {
    // The range is selected before each formatting call: each call then finds the same record.
    const SExcelCellPos first{1, 1};
    const SExcelCellPos last{static_cast<std::int32_t>(widest), static_cast<std::int32_t>(table.size())};
    workbook->SetCurrentRange(first, last);
    workbook->AutoFitColumns(1, static_cast<int>(widest), 1, static_cast<int>(table.size()));
    workbook->SetAlignment(-4131, -4108);  // left, centred vertically
    workbook->SetCurrentRange(first, last);
    workbook->SetWrapText(true);
    workbook->SetCurrentRange(first, last);
    workbook->SetBorder(1);
  }
  return true;
}

bool CComponentExplorerLogic::ImportFromExcel(const std::wstring& path, const FractionProgress& progress) {
  if (!ui_.lock()) return false;
  Report(progress, 0);
  std::string bytes;
  Table table;
  // Reading and parsing both finish before the first edit, so an unreadable workbook changes
  // nothing. True afterwards means the table was handed over, not that a row matched.
  if (!ReadFileBytes(path, bytes) || !ReadWorkbookTable(bytes, table)) return false;
  ApplyImportTable(table, progress);
  return true;
}

bool CComponentExplorerLogic::ExportToText(const wchar_t* path, bool visibleOnly, const FractionProgress& progress) {
  if (!ui_.lock() || !path) return false;
  Report(progress, 0);
  // Written as the table is walked: a large tree's table is never held whole.
  TabTextWriter writer;
  WalkExportTable(visibleOnly, [&] { writer.BeginRow(); }, [&](std::wstring_view text, std::wstring*) { writer.Cell(text); });
  const std::string bytes = writer.Take();
  // The user's file is replaced only by a complete new one: a failed write keeps the old file.
  // Flushed before the rename, as every save of the user's: a power cut never leaves an empty file.
  platform::files::ReplaceOptions options;
  options.fail_rename = "explorer-text-export";
  if (!platform::files::ReplaceFileAtomically(platform::PathFromWide(path), bytes, options)) return false;
  Report(progress, 1);
  return true;
}

bool CComponentExplorerLogic::ImportFromCsv(const wchar_t* path, const FractionProgress& progress) {
  if (!ui_.lock() || !path) return false;
  Report(progress, 0);
  std::string bytes;
  Table table;
  // The check for an empty table also protects the front() call below.
  if (!ReadFileBytes(path, bytes) || !ReadDelimitedText(bytes, table) || table.empty()) return false;
  for (const auto& row : table)
    if (row.size() != table.front().size()) return false;  // a ragged file is refused whole
  ApplyImportTable(table, progress);
  Report(progress, 1);
  return true;
}

// The first half of the progress covers collecting the headers, the second half the rows. Only
// edits made here count for the undo at the end.
void CComponentExplorerLogic::ApplyImportTable(const Table& table, const FractionProgress& progress) {
  if (!ui_.lock() || table.empty()) return;
  auto ask = [&](double f) { return !progress || progress(f); };
  ask(0);
  std::unordered_map<std::wstring, int> index;
  const double n = static_cast<double>(handlers_.size());
  for (std::size_t e = 0; e < handlers_.size(); ++e) {
    handlers_[e]->CollectColumnIndices(index);
    // With 4 handlers this reports 0.125, 0.25, 0.375 and 0.5. Nothing is edited yet, so a cancel
    // can simply return.
    if (!ask(static_cast<double>(e + 1) * 0.5 / n)) return;
  }
  const auto& header = table.front();
  // -1 marks a column to ignore: an unknown header, or the name column, which finds the row and is
  // not written.
  std::vector<int> mapped(header.size(), -1);
  int namePosition = -1;
  const std::wstring nameTitle = ExplorerText(10052);
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == nameTitle) {
      namePosition = static_cast<int>(i);
    } else if (auto it = index.find(header[i]); it != index.end()) {
      mapped[i] = it->second;
    }
  }
  if (namePosition < 0) return;
  RedrawPause pause(*this);
  const std::size_t depth = undo_.size();
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto& cells = table[i];
    // Both namePosition and mapped are indexed by header position, so a row of another length
    // could be read out of bounds. It is skipped and the import goes on.
    if (cells.size() != header.size()) continue;
    const int row = components_->FindRowByName(cells[namePosition]);
    if (row < 0) continue;
    // Several table columns can map to one grid column; gathering them first gives a single write
    // for each cell, in ascending column order.
    std::map<int, std::wstring> gathered;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      if (mapped[k] < 0) continue;
      auto [it, added] = gathered.emplace(mapped[k], cells[k]);
      // The last non-empty text wins: "5" then "7" gives "7", while "5" then "" keeps "5".
      if (!added && (!cells[k].empty() || it->second.empty())) it->second = cells[k];
    }
    for (const auto& [col, text] : gathered) SetLeftCellText(text, row, col);
    // A table of 5 rows reports 0.6, 0.7, 0.8 and 0.9 here. A cancel breaks instead of returning,
    // so the rows already written still reach the refill and the marker below.
    if (!ask(static_cast<double>(i) * 0.5 / static_cast<double>(table.size()) + 0.5)) break;
  }
  FillChangedSince(depth);
  PushMarkerSince(depth);
  // The final answer decides whether the edits stay, also after a cancel in the loop. The depth
  // check keeps Undo from taking back an earlier action when this import recorded nothing.
  if (!ask(1) && undo_.size() > depth) Undo();
}

}  // namespace component_explorer_logic
