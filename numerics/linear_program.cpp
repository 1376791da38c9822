// Turns a bounded linear program into the simplex solver's equality form: upper bounds become rows,
// lower bounds shift the variables, every row gets a slack column, negative right-hand sides are negated.
#include "numerics/linear_program.h"

#include <cstddef>
#include <utility>

#include "numerics/simplex.h"

LinearProgram::LinearProgram(const std::vector<double>& objective,
                             const std::vector<std::vector<double>>& rows, const std::vector<double>& rhs,
                             const std::vector<double>& lower, const std::vector<double>& upper,
                             const std::vector<int>& kinds, bool maximise)
    : objective_(objective),
      rows_(rows),
      rhs_(rhs),
      kinds_(kinds),
      lower_(lower),
      upper_(upper),
      ncons_(static_cast<int>(rows.size())),
      nvars_(static_cast<int>(objective.size())),
      maximise_(maximise) {
  // Keep every row as long as the objective and give every row a right-hand side and a kind, so a short
  // list from a caller cannot make the solve read past its end.
  for (auto& row : rows_) row.resize(static_cast<std::size_t>(nvars_), 0.0);
  rhs_.resize(rows_.size(), 0.0);
  kinds_.resize(rows_.size(), 0);
  lower_.resize(static_cast<std::size_t>(nvars_), -kLinearProgramNoBound);
  upper_.resize(static_cast<std::size_t>(nvars_), kLinearProgramNoBound);
}

void LinearProgram::addBoundRows() {
  // The rows are rewritten once; a second solve reuses them.
  if (boundRowsAdded_) return;
  boundRowsAdded_ = true;
  for (int i = 0; i < nvars_; ++i) {
    if (upper_[i] == kLinearProgramNoBound) continue;
    std::vector<double> row(static_cast<std::size_t>(nvars_), 0.0);
    row[i] = 1.0;
    rows_.push_back(std::move(row));
    rhs_.push_back(upper_[i]);
    kinds_.push_back(0);
  }
  ncons_ = static_cast<int>(rows_.size());
  for (int i = 0; i < nvars_; ++i) {
    if (lower_[i] == -kLinearProgramNoBound) continue;
    for (int k = 0; k < ncons_; ++k) rhs_[k] -= rows_[k][i] * lower_[i];
  }
}

namespace {
// An artificial variable left basic with a positive value: A x = b has no non-negative solution.
bool hasArtificialLeft(const std::vector<SimplexRowResult>& results) {
  for (const SimplexRowResult& r : results) {
    if (r.column == -1 && r.value > 1e-6) return true;
  }
  return false;
}
}  // namespace

bool LinearProgram::solveLinearProgram(std::vector<double>& x, int& status) {
  status = 0;
  // Non-basic variables sit at their lower bound: x starts from zeros whatever the caller passed in.
  x.assign(static_cast<std::size_t>(nvars_), 0.0);
  addBoundRows();
  const int m = ncons_;
  const int n = nvars_ + ncons_;
  std::vector<SimplexColumn*> columns;
  if (!allocateSimplexColumns(columns, m, n, status)) {
    freeSimplexColumns(columns);
    return false;
  }
  std::vector<double> b(static_cast<std::size_t>(m), 0.0);
  for (int j = 0; j < nvars_; ++j) columns[j]->cost = maximise_ ? objective_[j] : -objective_[j];
  for (int i = 0; i < m; ++i) {
    b[i] = rhs_[i];
    for (int j = 0; j < nvars_; ++j) columns[j]->coefficients[i] = rows_[i][j];
    columns[nvars_ + i]->coefficients[i] = kinds_[i] == 2 ? -1.0 : 1.0;
    if (b[i] < 0.0) {
      b[i] = -b[i];
      for (int j = 0; j < n; ++j) columns[j]->coefficients[i] = -columns[j]->coefficients[i];
    }
  }
  std::vector<SimplexRowResult> results;
  std::vector<double> duals;
  double objective = 0.0;
  bool solved = solveSimplex(columns, m, n, b, results, duals, objective, status);
  if (!solved && status == kSimplexUnbounded) {
    // The big-M start can run away along a ray of a program that has no feasible point at all. Decide
    // feasibility alone (zero costs cannot be unbounded): an infeasible program is infeasible, not
    // unbounded.
    for (int j = 0; j < nvars_; ++j) columns[j]->cost = 0.0;
    int feasibilityStatus = 0;
    if (solveSimplex(columns, m, n, b, results, duals, objective, feasibilityStatus) &&
        hasArtificialLeft(results)) {
      status = 0;
    }
  }
  freeSimplexColumns(columns);
  if (!solved) return false;
  if (hasArtificialLeft(results)) {
    status = 0;
    return false;
  }
  for (const SimplexRowResult& r : results) {
    if (r.column >= 0 && r.column < nvars_) x[r.column] = r.value;
  }
  for (int j = 0; j < nvars_; ++j) {
    if (lower_[j] != -kLinearProgramNoBound) x[j] += lower_[j];
  }
  return true;
}
