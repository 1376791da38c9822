// The calculator document's four lists and the relations between their cells:
// relation values in base units, relation records with their cycle test, and
// propagation of a change to every dependent parameter once, in dependency order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "calculator/formula.h"
#include "calculator/relation_eval.h"

namespace numaro {

class CNumaroDoc {
 public:
  CNumaroDoc();
  ~CNumaroDoc();
  CNumaroDoc(CNumaroDoc&&) noexcept;
  CNumaroDoc& operator=(CNumaroDoc&&) noexcept;

  std::vector<std::unique_ptr<CFormula>> formulas;
  std::vector<std::unique_ptr<CModule>> modules;
  std::vector<std::unique_ptr<CCellText>> cells;
  std::vector<std::unique_ptr<CRelCells>> relations;
  /// The number a title cell of grid row `row` starts with ("@" references); the
  /// view that holds the grid sets it. Without it such references count as 0.
  std::function<double(std::int32_t row)> title_number;
  /// A relation of constants alone ("=20") is typed in the display unit of the cell it is
  /// typed in: this turns such a value of a unit kind into the base unit that values are kept
  /// in. The view sets it; without it the value is taken as it is.
  std::function<double(std::int32_t unit_kind, double typed)> constant_to_base;
  /// Propagations worked out once run as machine code where the processor and system allow;
  /// false keeps them on the portable path. Both give the same values.
  bool native_plans = true;

  /// Writes the document's file bytes to `path`, replacing the file whole (never a truncated or
  /// half-written file, even when the process is killed); false when it cannot be written.
  bool OnSaveDocument(const std::filesystem::path& path) const;
  /// Reads the file at `path` into the document (emptied first), its relations re-linked; on
  /// refusal the document is left empty and `why` says what was wrong.
  bool OnOpenDocument(const std::filesystem::path& path, std::string* why = nullptr);

  CFormula* FindFormula(std::int32_t header_row) const;
  CModule* FindModule(std::int32_t header_row) const;
  CCellText* FindCell(std::int32_t row, std::int32_t col) const;
  /// The module whose frame holds `row` below its header: a module with header h and
  /// row count n takes rows h .. h + n − 1, the same count for every row operation.
  CModule* FindModuleContaining(std::int32_t row) const;
  /// The parameter in `col` of the formula or module whose header row is `header_row`.
  CParameter* BlockParameter(std::int32_t header_row, std::int32_t col) const;

  /// The value, in base units, that the relation of a block parameter's label gives;
  /// its own value when the label has none. References read base values.
  double RelationValue(std::int32_t header_row, std::int32_t col) const;
  /// Records a relation from block (srcRow, srcCol) to block (dstRow, dstCol);
  /// false when either is missing or the record would close a cycle.
  bool AddBlockRelation(std::int32_t src_col, std::int32_t dst_col, std::int32_t src_row, std::int32_t dst_row);
  /// Records a relation from the free cell (srcRow, srcCol) to a block parameter.
  bool AddCellRelation(std::int32_t src_col, std::int32_t dst_col, std::int32_t src_row, std::int32_t dst_row);
  /// Records a relation for every reference of the parameter's label and returns
  /// its value. A cyclic reference is refused: nothing is recorded for it, the
  /// label loses its relation and the result is false in `accepted`.
  double LinkRelation(std::int32_t header_row, std::int32_t col, bool* accepted = nullptr);
  /// Removes every record whose target is (header row, col).
  bool RemoveRelationsTo(std::int32_t header_row, std::int32_t col);
  /// Removes the records whose source is the free cell `cell`, before the cell goes:
  /// each target loses the relation part of its label and every other record it had.
  /// Returns the targets (header row, column), for a view to draw them again.
  std::vector<std::pair<std::int32_t, std::int32_t>> DropRelationsFromCell(const CCellText* cell);

  /// Stores a value into a block parameter (marks it defined) and propagates:
  /// every dependent parameter is re-evaluated once, each formula solving its
  /// column 2 once its inputs are final.
  void SetBlockValue(std::int32_t header_row, std::int32_t col, double value);
  /// Sets a free cell's text (creating the cell) and propagates from it.
  void SetCellText(std::int32_t row, std::int32_t col, std::string text);
  /// Re-evaluates the targets of the records whose source is the free cell, then everything that
  /// follows them; false when the cell is no record's source.
  bool PropagateFromCell(const CCellText* cell);

  /// Re-derives every record's links from rows and columns (empty where nothing is
  /// found); false when the records form a cycle, as only a hostile file can. A free
  /// cell in a block's header row shares its row number with the block's value cell;
  /// the target's label tells them apart, as it names the cell's own row.
  bool RelinkRelations();
  /// True when the block relations form a cycle (a block following itself included).
  bool HasCycle() const;
  /// Forgets the propagation orders worked out so far. Call after changing rows,
  /// labels or the lists directly; the operations above call it themselves.
  void Modified() { ++revision_; }

 private:
  struct Node {
    std::int32_t row;
    std::int32_t col;
    bool operator==(const Node&) const = default;
  };
  struct Plan;
  struct PlanStep;
  bool BlockReaches(std::int32_t from_row, std::int32_t target_row) const;
  void Propagate(std::span<const Node> seeds);
  /// The current plan for the seeds, or null; drops the plans that are no longer current.
  Plan* FindPlan(std::span<const Node> seeds);
  Plan& AddPlan(std::span<const Node> seeds);
  std::unique_ptr<Plan> MakePlan(std::span<const Node> seeds);
  void RunPlan(Plan& plan);
  void RunSteps(Plan& plan, std::size_t first);
  void RunRelation(Plan& plan, const PlanStep& step);
  bool RunSolve(Plan& plan, const PlanStep& step);
  static void LoadStep(Plan& plan, const PlanStep& step);
  static void StoreStep(Plan& plan, const PlanStep& step, double value);
  bool PlanCurrent(const Plan& plan) const;
  std::uint64_t revision_ = 0;
  std::vector<std::unique_ptr<Plan>> plans_;
  void InsertRecord(std::unique_ptr<CRelCells> record);
};

}  // namespace numaro
