/*
 * Turns the references in a parameter's label into records and keeps those records and the values
 * they feed up to date. LinkRelation scans a label, adds one record per usable reference through
 * AddBlockRelation or AddCellRelation, and then RelationValue computes the result. A block is
 * found by its header row, while a label names its value cell by the row below, hence the "row -
 * 1" lookups. Each record holds grid positions and raw links to the same objects; RelinkRelations
 * rebuilds the links from the positions. Relations between blocks must stay free of cycles.
 */
#include "calculator/relations.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "calculator/catalogue.h"
#include "calculator/relation_eval.h"

namespace numaro {

CFormula* CNumaroDoc::FindFormula(std::int32_t header_row) const {
  for (const auto& f : formulas)
    if (f->m_nRow == header_row) return f.get();
  return nullptr;
}

CModule* CNumaroDoc::FindModule(std::int32_t header_row) const {
  for (const auto& m : modules)
    if (m->m_nRow == header_row) return m.get();
  return nullptr;
}

CCellText* CNumaroDoc::FindCell(std::int32_t row, std::int32_t col) const {
  for (const auto& c : cells)
    if (c->m_nRow == row && c->m_nCol == col) return c.get();
  return nullptr;
}

// The header row itself does not count: a module at row 10 with a row count of 4 contains rows 11
// to 13.
CModule* CNumaroDoc::FindModuleContaining(std::int32_t row) const {
  for (const auto& m : modules)
    if (row >= m->m_nRow + 1 && row <= m->m_nRow + m->m_nRowCount - 1) return m.get();
  return nullptr;
}

// Null can mean no block at this row or a block without a parameter in this column, so callers
// that must tell the two apart also ask FindFormula and FindModule.
CParameter* CNumaroDoc::BlockParameter(std::int32_t header_row, std::int32_t col) const {
  if (CFormula* f = FindFormula(header_row)) return f->FindParameter(col);
  if (CModule* m = FindModule(header_row)) return m->FindInput(col);
  return nullptr;
}

namespace {
double CellNumber(const CCellText& cell) {
  // SetCellText gives kind 42 to text it overwrites; the number of such a cell is parsed from its
  // text, and other kinds use the stored value. "3,5 kg" gives 3.5, and text that starts with no
  // number gives 0.
  if (cell.m_nUnitKind != 42) return cell.m_dValue;
  std::string text = cell.m_strText;
  std::replace(text.begin(), text.end(), ',', '.');
  double value = 0.0;
  if (std::sscanf(text.c_str(), "%lf", &value) != 1) return 0.0;
  return value;
}
}  // namespace

double CNumaroDoc::RelationValue(std::int32_t header_row, std::int32_t col) const {
  const CParameter* p = BlockParameter(header_row, col);
  if (p == nullptr) return 0.0;
  if (p->m_strLabel.find('=') == std::string::npos) return p->m_dValue;
  std::string text = p->RelationText();
  std::size_t start = 0, end = 0;
  std::int32_t row = 0, ref_col = 0;
  bool referenced = false;
  while (FindNextReference(text, start, end, row, ref_col)) {
    referenced = true;
    double value = 0.0;
    if (ref_col == 1) {
      // The leading number of a formula's value row's title cell, which only the grid holds.
      value = (title_number && FindFormula(row - 1) != nullptr) ? title_number(row) : 0.0;
    } else if (const CParameter* src = BlockParameter(row - 1, ref_col)) {
      // The source's stored value is taken as it is, without evaluating its own label, so sources
      // must be up to date before their targets are computed.
      value = src->m_dValue;
    } else if (FindFormula(row - 1) == nullptr && FindModule(row - 1) == nullptr) {
      if (const CCellText* cell = FindCell(row, ref_col)) value = CellNumber(*cell);
    }
    // Both positions move behind the written value, so the next search does not read it again.
    // With -2 for the first reference, "A4+A6" becomes "(-2)+A6" and the search goes on at "+A6".
    SubstituteReferenceValue(text, start, end, value);
  }
  // Text that is no valid expression leaves this 0 untouched, and it becomes the result.
  double value = 0.0;
  EvaluateExpression(text, value);
  // Constants alone are read in the display unit of the cell they were typed in.
  if (!referenced && constant_to_base) value = constant_to_base(p->m_nUnitKind, value);
  return value;
}

// Records A, B become A, C, B when C is added, so the list is not in order of insertion. The
// insertion invalidates iterators into relations.
void CNumaroDoc::InsertRecord(std::unique_ptr<CRelCells> record) {
  Modified();
  // New records go right after the first one.
  relations.insert(relations.empty() ? relations.end() : relations.begin() + 1, std::move(record));
}

// Cycles are judged between blocks: swapping columns can make any parameter a
// formula's unknown, so every parameter of a block may feed every other.
bool CNumaroDoc::BlockReaches(std::int32_t from_row, std::int32_t target_row) const {
  // Depth-first walk from source to destination rows. The seen set ends the walk even when the
  // records already contain a loop, as they may while HasCycle is checking them.
  std::vector<std::int32_t> stack{from_row};
  std::set<std::int32_t> seen;
  while (!stack.empty()) {
    const std::int32_t row = stack.back();
    stack.pop_back();
    if (row == target_row) return true;
    if (!seen.insert(row).second) continue;
    // Records with a source cell are skipped because a note can lie in a block's header row, where
    // the row number alone would pass for the block.
    for (const auto& r : relations)
      if (r->m_pSrcCell == nullptr && r->m_nSrcRow == row) stack.push_back(r->m_nDstRow);
  }
  return false;
}

bool CNumaroDoc::AddBlockRelation(std::int32_t src_col, std::int32_t dst_col, std::int32_t src_row,
                                std::int32_t dst_row) {
  CFormula* src_f = FindFormula(src_row);
  CModule* src_m = src_f ? nullptr : FindModule(src_row);
  const CParameter* src = BlockParameter(src_row, src_col);
  CFormula* dst_f = FindFormula(dst_row);
  CModule* dst_m = dst_f ? nullptr : FindModule(dst_row);
  if (src == nullptr || BlockParameter(dst_row, dst_col) == nullptr) return false;
  // The search runs from destination to source: if 5 already feeds 9, adding 9 to 5 finds the path
  // from 5 to 9 and is refused. A block feeding itself is refused too, since start and target are
  // then equal.
  if (BlockReaches(dst_row, src_row)) return false;
  auto record = std::make_unique<CRelCells>();
  record->m_nSrcRow = src_row;
  record->m_nSrcCol = src_col;
  record->m_nDstRow = dst_row;
  record->m_nDstCol = dst_col;
  record->m_pSrcFormula = src_f;
  record->m_pSrcModule = src_m;
  record->m_pDstFormula = dst_f;
  record->m_pDstModule = dst_m;
  InsertRecord(std::move(record));
  return true;
}

bool CNumaroDoc::AddCellRelation(std::int32_t src_col, std::int32_t dst_col, std::int32_t src_row,
                               std::int32_t dst_row) {
  // The cell must exist beforehand. No cycle test is needed, because records lead only into block
  // parameters and so nothing feeds a cell.
  CCellText* cell = FindCell(src_row, src_col);
  if (cell == nullptr || BlockParameter(dst_row, dst_col) == nullptr) return false;
  auto record = std::make_unique<CRelCells>();
  record->m_nSrcRow = src_row;
  record->m_nSrcCol = src_col;
  record->m_nDstRow = dst_row;
  record->m_nDstCol = dst_col;
  // The link stays valid when the cell list grows, since the list holds pointers, but the record
  // must go before the cell is destroyed.
  record->m_pSrcCell = cell;
  record->m_pDstFormula = FindFormula(dst_row);
  record->m_pDstModule = record->m_pDstFormula ? nullptr : FindModule(dst_row);
  InsertRecord(std::move(record));
  return true;
}

// Adds to the records the parameter already has, and a reference written twice gives two records.
// The computed value is returned, not stored in the parameter.
double CNumaroDoc::LinkRelation(std::int32_t header_row, std::int32_t col, bool* accepted) {
  Modified();
  if (accepted != nullptr) *accepted = true;
  CParameter* p = BlockParameter(header_row, col);
  if (p == nullptr) return 0.0;
  const std::string text = p->RelationText();
  std::size_t start = 0, end = 0;
  std::int32_t row = 0, ref_col = 0;
  while (FindNextReference(text, start, end, row, ref_col)) {
    // The text is not changed here, so the search has to be moved past the reference by hand or it
    // would find the same one forever.
    start = end;
    // Title cells get no record; RelationValue reads them through title_number.
    if (ref_col == 1) continue;
    if (FindFormula(row - 1) != nullptr || FindModule(row - 1) != nullptr) {
      if (BlockParameter(row - 1, ref_col) == nullptr) continue;
      // Both parameters are known to exist here, so a refusal means a cycle. The whole relation is
      // then undone, including records added earlier in this loop: the label "m=A4+B9" shrinks to
      // "m" and the stored value stays.
      if (!AddBlockRelation(ref_col, col, row - 1, header_row)) {
        RemoveRelationsTo(header_row, col);
        p->m_strLabel = p->m_strLabel.substr(0, p->m_strLabel.find('='));
        if (accepted != nullptr) *accepted = false;
        return p->m_dValue;
      }
    } else {
      // An empty cell is created so that the record has a source; text entered there later then
      // reaches this parameter through SetCellText.
      if (FindCell(row, ref_col) == nullptr) cells.push_back(std::make_unique<CCellText>(row, ref_col, std::string()));
      AddCellRelation(ref_col, col, row, header_row);
    }
  }
  return RelationValue(header_row, col);
}

bool CNumaroDoc::RemoveRelationsTo(std::int32_t header_row, std::int32_t col) {
  Modified();
  const auto before = relations.size();
  std::erase_if(relations, [&](const std::unique_ptr<CRelCells>& r) {
    return r->m_nDstRow == header_row && r->m_nDstCol == col;
  });
  return relations.size() != before;
}

// Returns header row and column of each parameter that lost its relation. A label naming the cell
// twice has two records and is listed twice; cutting it a second time changes nothing.
std::vector<std::pair<std::int32_t, std::int32_t>> CNumaroDoc::DropRelationsFromCell(const CCellText* cell) {
  std::vector<std::pair<std::int32_t, std::int32_t>> targets;
  if (cell == nullptr) return targets;
  // Targets by their links, which hold while rows are being moved about.
  struct Target {
    const void* block;
    std::int32_t col;
    CParameter* parameter;
  };
  // Targets are collected before anything is erased, because erasing destroys the records that
  // lead to them.
  std::vector<Target> dropped;
  for (const auto& r : relations) {
    if (r->m_pSrcCell != cell) continue;
    CParameter* p = r->m_pDstFormula  ? r->m_pDstFormula->FindParameter(r->m_nDstCol)
                    : r->m_pDstModule ? r->m_pDstModule->FindInput(r->m_nDstCol)
                                      : nullptr;
    if (p == nullptr) continue;
    const void* block = r->m_pDstFormula ? static_cast<const void*>(r->m_pDstFormula) : r->m_pDstModule;
    dropped.push_back({block, r->m_nDstCol, p});
    targets.emplace_back(r->m_pDstFormula ? r->m_pDstFormula->m_nRow : r->m_pDstModule->m_nRow, r->m_nDstCol);
  }
  // A label that loses its relation part loses every record it had.
  std::erase_if(relations, [&](const std::unique_ptr<CRelCells>& r) {
    if (r->m_pSrcCell == cell) return true;
    // A record without destination links gives null here and matches no target, as every collected
    // target came from a link that was set.
    const void* block = r->m_pDstFormula ? static_cast<const void*>(r->m_pDstFormula) : r->m_pDstModule;
    for (const Target& t : dropped)
      if (block == t.block && r->m_nDstCol == t.col) return true;
    return false;
  });
  for (const Target& t : dropped)
    t.parameter->m_strLabel = t.parameter->m_strLabel.substr(0, t.parameter->m_strLabel.find('='));
  Modified();
  return targets;
}

void CNumaroDoc::SetCellText(std::int32_t row, std::int32_t col, std::string text) {
  CCellText* cell = FindCell(row, col);
  if (cell == nullptr) {
    Modified();
    cells.push_back(std::make_unique<CCellText>(row, col, std::move(text)));
    cell = cells.back().get();
  } else {
    cell->m_strText = std::move(text);
    // Makes CellNumber read the new text instead of the value stored for the old content.
    cell->m_nUnitKind = 42;
    cell->m_bComputed = false;
  }
  PropagateFromCell(cell);
}

// Computes the direct targets first and hands them to Propagate as starting points. Returns false
// when the cell feeds no parameter.
bool CNumaroDoc::PropagateFromCell(const CCellText* cell) {
  std::vector<Node> seeds;
  for (const auto& r : relations)
    if (r->m_pSrcCell == cell) {
      CParameter* target = BlockParameter(r->m_nDstRow, r->m_nDstCol);
      if (target == nullptr) continue;
      target->m_dValue = RelationValue(r->m_nDstRow, r->m_nDstCol);
      target->m_bDefined = true;
      seeds.push_back({r->m_nDstRow, r->m_nDstCol});
    }
  Propagate(seeds);
  return !seeds.empty();
}

// Positions are taken as correct and all links are rebuilt from them. Returns false when the block
// relations contain a cycle; no record is removed for it.
bool CNumaroDoc::RelinkRelations() {
  // Records that find nothing keep empty links; they change nothing when propagated.
  Modified();
  // References to the source's own row that each target label has left to give out: a
  // block's value cell is named by the row below its header, a free cell by its own row.
  using Named = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
  std::map<Named, int> cell_references;
  // Counts once per target and source position, then returns the stored counter itself so that
  // each record can use up one reference.
  auto references_to_cell = [&](const CRelCells& r) -> int& {
    const Named key{r.m_nDstRow, r.m_nDstCol, r.m_nSrcRow, r.m_nSrcCol};
    if (auto it = cell_references.find(key); it != cell_references.end()) return it->second;
    int count = 0;
    if (const CParameter* target = BlockParameter(r.m_nDstRow, r.m_nDstCol)) {
      const std::string text = target->RelationText();
      std::size_t start = 0, end = 0;
      std::int32_t row = 0, col = 0;
      while (FindNextReference(text, start, end, row, col)) {
        count += row == r.m_nSrcRow && col == r.m_nSrcCol ? 1 : 0;
        start = end;
      }
    }
    return cell_references.emplace(key, count).first->second;
  };
  for (const auto& r : relations) {
    r->m_pDstFormula = FindFormula(r->m_nDstRow);
    r->m_pDstModule = r->m_pDstFormula ? nullptr : FindModule(r->m_nDstRow);
    r->m_pSrcFormula = FindFormula(r->m_nSrcRow);
    r->m_pSrcModule = r->m_pSrcFormula ? nullptr : FindModule(r->m_nSrcRow);
    CCellText* cell = FindCell(r->m_nSrcRow, r->m_nSrcCol);
    bool from_cell = r->m_pSrcFormula == nullptr && r->m_pSrcModule == nullptr;
    if (!from_cell && cell != nullptr) {
      // A note in a block's header row: the cell when the block has no parameter in
      // that column, or when the label still names the cell's own row.
      int& left = references_to_cell(*r);
      // With a header in row 5, a label naming row 5 and row 6 of one column has two records with
      // source row 5. The count is 1, so the first record becomes the note and the second stays
      // with the block.
      from_cell = BlockParameter(r->m_nSrcRow, r->m_nSrcCol) == nullptr || left > 0;
      if (left > 0) --left;
    }
    if (from_cell) {
      // A record has one kind of source, so choosing the cell clears the block links.
      r->m_pSrcFormula = nullptr;
      r->m_pSrcModule = nullptr;
    }
    r->m_pSrcCell = from_cell ? cell : nullptr;
  }
  return !HasCycle();
}

// Uses the test of AddBlockRelation on records already present: a record from 5 to 9 closes a
// cycle when 9 leads back to 5.
bool CNumaroDoc::HasCycle() const {
  for (const auto& r : relations)
    if (r->m_pSrcCell == nullptr && BlockReaches(r->m_nDstRow, r->m_nSrcRow)) return true;
  return false;
}

}  // namespace numaro
