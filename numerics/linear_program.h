// Linear programs in the form of the design space: variables with lower and upper bounds, rows with a
// right-hand side and a sense, a linear objective. Solved with the simplex solver, which only knows
// non-negative variables and equality rows with slack columns.
#pragma once

#include <vector>

// Value that marks a missing lower bound (exactly -1e10) or upper bound (exactly 1e10).
inline constexpr double kLinearProgramNoBound = 1e10;

// One linear program; solving rewrites its rows into the solver's form once, so a repeated solve gives
// the same answer.
class LinearProgram {
 public:
  // Copies the program: ncons = rows.size(), nvars = objective.size(); kinds[i] == 2 makes row i a lower
  // limit (row . x >= rhs), any other value an upper limit (row . x <= rhs).
  LinearProgram(const std::vector<double>& objective, const std::vector<std::vector<double>>& rows,
                const std::vector<double>& rhs, const std::vector<double>& lower,
                const std::vector<double>& upper, const std::vector<int>& kinds, bool maximise);

  // Solves the program. x receives nvars values (its earlier contents are discarded). True with a solution in
  // x when the program is feasible; false when it is infeasible (status 0, also when the objective is
  // unbounded but no feasible point exists) or the solver failed (status = its code: 1002 unbounded, ...). A
  // variable without lower bound is taken as non-negative.
  bool solveLinearProgram(std::vector<double>& x, int& status);

  int constraintCount() const { return ncons_; }
  int variableCount() const { return nvars_; }

 private:
  void addBoundRows();

  std::vector<double> objective_;
  std::vector<std::vector<double>> rows_;
  std::vector<double> rhs_;
  std::vector<int> kinds_;
  std::vector<double> lower_, upper_;
  bool boundRowsAdded_ = false;
  int ncons_ = 0;
  int nvars_ = 0;
  bool maximise_ = false;
};
