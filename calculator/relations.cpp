#include "calculator/relations.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "calculator/relation_eval.h"

namespace numaro {

CFormula* Document::FormulaAt(std::int32_t header_row) const {
  for (const auto& f : formulas)
    if (f->m_nRow == header_row) return f.get();
  return nullptr;
}

CModule* Document::ModuleAt(std::int32_t header_row) const {
  for (const auto& m : modules)
    if (m->m_nRow == header_row) return m.get();
  return nullptr;
}

CCellText* Document::CellAt(std::int32_t row, std::int32_t col) const {
  for (const auto& c : cells)
    if (c->m_nRow == row && c->m_nCol == col) return c.get();
  return nullptr;
}

CModule* Document::ModuleContaining(std::int32_t row) const {
  for (const auto& m : modules)
    if (row >= m->m_nRow + 1 && row <= m->m_nRow + m->m_nRowCount) return m.get();
  return nullptr;
}

CParameter* Document::BlockParameter(std::int32_t header_row, std::int32_t col) const {
  if (CFormula* f = FormulaAt(header_row)) return f->FindParameter(col);
  if (CModule* m = ModuleAt(header_row)) return m->FindInput(col);
  return nullptr;
}

namespace {
double CellNumber(const CCellText& cell) {
  if (cell.m_nUnitKind != 42) return cell.m_dValue;
  std::string text = cell.m_strText;
  std::replace(text.begin(), text.end(), ',', '.');
  double value = 0.0;
  if (std::sscanf(text.c_str(), "%lf", &value) != 1) return 0.0;
  return value;
}
}  // namespace

double Document::RelationValue(std::int32_t header_row, std::int32_t col) const {
  const CParameter* p = BlockParameter(header_row, col);
  if (p == nullptr) return 0.0;
  if (p->m_strLabel.find('=') == std::string::npos) return p->m_dValue;
  std::string text = p->RelationText();
  std::size_t start = 0, end = 0;
  std::int32_t row = 0, ref_col = 0;
  while (FindNextReference(text, start, end, row, ref_col)) {
    double value = 0.0;
    if (ref_col == 1) {
      // A title cell's leading number; the grid is the view's, so it counts as 0 here.
      value = 0.0;
    } else if (const CParameter* src = BlockParameter(row - 1, ref_col)) {
      value = src->m_dValue;
    } else if (FormulaAt(row - 1) == nullptr && ModuleAt(row - 1) == nullptr) {
      if (const CCellText* cell = CellAt(row, ref_col)) value = CellNumber(*cell);
    }
    SubstituteReferenceValue(text, start, end, value);
  }
  double value = 0.0;
  EvaluateExpression(text, value);
  return value;
}

void Document::InsertRecord(std::unique_ptr<CRelCells> record) {
  // New records go right after the first one.
  relations.insert(relations.empty() ? relations.end() : relations.begin() + 1, std::move(record));
}

// Cycles are judged between blocks: swapping columns can make any parameter a
// formula's unknown, so every parameter of a block may feed every other.
bool Document::BlockReaches(std::int32_t from_row, std::int32_t target_row) const {
  std::vector<std::int32_t> stack{from_row};
  std::set<std::int32_t> seen;
  while (!stack.empty()) {
    const std::int32_t row = stack.back();
    stack.pop_back();
    if (row == target_row) return true;
    if (!seen.insert(row).second) continue;
    for (const auto& r : relations)
      if (r->m_pSrcCell == nullptr && r->m_nSrcRow == row) stack.push_back(r->m_nDstRow);
  }
  return false;
}

bool Document::AddBlockRelation(std::int32_t src_col, std::int32_t dst_col, std::int32_t src_row,
                                std::int32_t dst_row) {
  CFormula* src_f = FormulaAt(src_row);
  CModule* src_m = src_f ? nullptr : ModuleAt(src_row);
  const CParameter* src = BlockParameter(src_row, src_col);
  CFormula* dst_f = FormulaAt(dst_row);
  CModule* dst_m = dst_f ? nullptr : ModuleAt(dst_row);
  if (src == nullptr || BlockParameter(dst_row, dst_col) == nullptr) return false;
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

bool Document::AddCellRelation(std::int32_t src_col, std::int32_t dst_col, std::int32_t src_row,
                               std::int32_t dst_row) {
  CCellText* cell = CellAt(src_row, src_col);
  if (cell == nullptr || BlockParameter(dst_row, dst_col) == nullptr) return false;
  auto record = std::make_unique<CRelCells>();
  record->m_nSrcRow = src_row;
  record->m_nSrcCol = src_col;
  record->m_nDstRow = dst_row;
  record->m_nDstCol = dst_col;
  record->m_pSrcCell = cell;
  record->m_pDstFormula = FormulaAt(dst_row);
  record->m_pDstModule = record->m_pDstFormula ? nullptr : ModuleAt(dst_row);
  InsertRecord(std::move(record));
  return true;
}

double Document::LinkRelation(std::int32_t header_row, std::int32_t col, bool* accepted) {
  if (accepted != nullptr) *accepted = true;
  CParameter* p = BlockParameter(header_row, col);
  if (p == nullptr) return 0.0;
  const std::string text = p->RelationText();
  std::size_t start = 0, end = 0;
  std::int32_t row = 0, ref_col = 0;
  while (FindNextReference(text, start, end, row, ref_col)) {
    start = end;
    if (ref_col == 1) continue;
    if (FormulaAt(row - 1) != nullptr || ModuleAt(row - 1) != nullptr) {
      if (BlockParameter(row - 1, ref_col) == nullptr) continue;
      if (!AddBlockRelation(ref_col, col, row - 1, header_row)) {
        RemoveRelationsTo(header_row, col);
        p->m_strLabel = p->m_strLabel.substr(0, p->m_strLabel.find('='));
        if (accepted != nullptr) *accepted = false;
        return p->m_dValue;
      }
    } else {
      if (CellAt(row, ref_col) == nullptr) cells.push_back(std::make_unique<CCellText>(row, ref_col, std::string()));
      AddCellRelation(ref_col, col, row, header_row);
    }
  }
  return RelationValue(header_row, col);
}

bool Document::RemoveRelationsTo(std::int32_t header_row, std::int32_t col) {
  const auto before = relations.size();
  std::erase_if(relations, [&](const std::unique_ptr<CRelCells>& r) {
    return r->m_nDstRow == header_row && r->m_nDstCol == col;
  });
  return relations.size() != before;
}

void Document::SetBlockValue(std::int32_t header_row, std::int32_t col, double value) {
  CParameter* p = BlockParameter(header_row, col);
  if (p == nullptr) return;
  p->m_dValue = value;
  p->m_bDefined = true;
  Propagate({{header_row, col}});
}

void Document::SetCellText(std::int32_t row, std::int32_t col, std::string text) {
  CCellText* cell = CellAt(row, col);
  if (cell == nullptr) {
    cells.push_back(std::make_unique<CCellText>(row, col, std::move(text)));
    cell = cells.back().get();
  } else {
    cell->m_strText = std::move(text);
    cell->m_nUnitKind = 42;
  }
  std::vector<Node> seeds;
  for (const auto& r : relations)
    if (r->m_pSrcCell == cell) {
      CParameter* target = BlockParameter(r->m_nDstRow, r->m_nDstCol);
      if (target == nullptr) continue;
      target->m_dValue = RelationValue(r->m_nDstRow, r->m_nDstCol);
      target->m_bDefined = true;
      seeds.push_back({r->m_nDstRow, r->m_nDstCol});
    }
  Propagate(std::move(seeds));
}

void Document::Propagate(std::vector<Node> seeds) {
  // Everything reachable from the changed cells, each once, in dependency order.
  using Key = std::pair<std::int32_t, std::int32_t>;
  std::map<Key, std::vector<const CRelCells*>> from_source, to_target;
  for (const auto& r : relations) {
    if (r->m_pSrcCell != nullptr) continue;
    from_source[{r->m_nSrcRow, r->m_nSrcCol}].push_back(r.get());
    to_target[{r->m_nDstRow, r->m_nDstCol}].push_back(r.get());
  }
  std::map<std::int32_t, CFormula*> formula_at;
  for (const auto& f : formulas) formula_at.try_emplace(f->m_nRow, f.get());
  auto successors_of = [&](Node n) {
    std::vector<Node> out;
    if (auto it = from_source.find({n.row, n.col}); it != from_source.end())
      for (const CRelCells* r : it->second) out.push_back({r->m_nDstRow, r->m_nDstCol});
    if (n.col != 2 && formula_at.contains(n.row)) out.push_back({n.row, 2});
    return out;
  };
  std::map<Key, std::vector<Node>> successors;
  std::vector<Node> stack = seeds;
  while (!stack.empty()) {
    const Node n = stack.back();
    stack.pop_back();
    if (successors.contains({n.row, n.col})) continue;
    auto next = successors_of(n);
    for (const Node& s : next) stack.push_back(s);
    successors.emplace(Key{n.row, n.col}, std::move(next));
  }
  std::map<Key, int> in_degree;
  for (const auto& [key, next] : successors) {
    in_degree.try_emplace(key, 0);
    for (const Node& s : next) ++in_degree[{s.row, s.col}];
  }
  std::vector<Key> ready;
  for (const auto& [key, degree] : in_degree)
    if (degree == 0) ready.push_back(key);
  std::set<Key> seed_keys;
  for (const Node& s : seeds) seed_keys.insert({s.row, s.col});
  std::set<Key> changed = seed_keys;

  while (!ready.empty()) {
    const Key key = ready.back();
    ready.pop_back();
    const auto [row, col] = key;
    if (!seed_keys.contains(key)) {
      CParameter* p = BlockParameter(row, col);
      bool is_target = false;
      if (auto it = to_target.find(key); it != to_target.end())
        for (const CRelCells* r : it->second)
          if (changed.contains({r->m_nSrcRow, r->m_nSrcCol})) is_target = true;
      if (p != nullptr && is_target) {
        p->m_dValue = RelationValue(row, col);
        p->m_bDefined = true;
        changed.insert(key);
      }
      if (col == 2) {
        CFormula* f = formula_at.contains(row) ? formula_at[row] : nullptr;
        bool input_changed = false;
        if (f != nullptr)
          for (int i = 0; i < f->m_nCount; ++i) {
            const std::int32_t c = f->m_pParams[static_cast<std::size_t>(i)]->m_nCol;
            if (c != 2 && changed.contains({row, c})) input_changed = true;
          }
        if (input_changed && f->CanSolve(2)) {
          f->Solve(2);
          f->FindParameter(2)->m_bDefined = true;
          changed.insert(key);
        }
      }
    }
    for (const Node& s : successors[key])
      if (--in_degree[{s.row, s.col}] == 0) ready.push_back({s.row, s.col});
  }
}

bool Document::RelinkRelations() {
  // Records that find nothing keep empty links; they change nothing when propagated.
  for (const auto& r : relations) {
    r->m_pDstFormula = FormulaAt(r->m_nDstRow);
    r->m_pDstModule = r->m_pDstFormula ? nullptr : ModuleAt(r->m_nDstRow);
    r->m_pSrcFormula = FormulaAt(r->m_nSrcRow);
    r->m_pSrcModule = r->m_pSrcFormula ? nullptr : ModuleAt(r->m_nSrcRow);
    r->m_pSrcCell = (r->m_pSrcFormula || r->m_pSrcModule) ? nullptr : CellAt(r->m_nSrcRow, r->m_nSrcCol);
  }
  return !HasCycle();
}

bool Document::HasCycle() const {
  for (const auto& r : relations)
    if (r->m_pSrcCell == nullptr && BlockReaches(r->m_nDstRow, r->m_nSrcRow)) return true;
  return false;
}

}  // namespace numaro
