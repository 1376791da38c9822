// Latin-hypercube designs of experiments: N new runs on a lattice of m levels per design
// parameter, feasible for every design constraint, integer parameters on integers, away from
// the existing runs, spread out by simulated annealing of a pairwise inverse-distance cost.
#pragma once
#include <cstdint>
#include <vector>

#include "numerics/constraint.h"

namespace ZOR {

/// What the annealing driver needs of a search space.
class SearchSpace {
 public:
  virtual ~SearchSpace() = default;
  virtual double currentCost() = 0;
  virtual double bestCost() = 0;
  /// Draws and evaluates a move: delta = current - proposed cost (positive improves); true when feasible.
  virtual bool proposeMove(double& delta, double& proposed) = 0;
  /// Draws and evaluates a move as proposeMove does, but may answer only bounds low <= delta <= high of
  /// its delta; exactDelta then gives the delta itself. The default evaluates it exactly.
  virtual bool proposeMoveBounded(double& low, double& high) {
    double proposed = 0.0;
    const bool feasible = proposeMove(lastDelta_, proposed);
    low = high = lastDelta_;
    return feasible;
  }
  /// The delta of the move last proposed with proposeMoveBounded, bit for bit what proposeMove answers.
  virtual double exactDelta() { return lastDelta_; }
  /// Carries out the evaluated move.
  virtual void acceptMove() = 0;
  /// Makes the best state current again.
  virtual bool restoreBest() = 0;

 private:
  double lastDelta_ = 0.0;
};

/// Simulated annealing with an adaptive cooling schedule.
class SimulatedAnnealing {
 public:
  /// The largest number of stages anneal runs, whatever the stall test says.
  static constexpr int kMaxStages = 2000;

  explicit SimulatedAnnealing(SearchSpace* space) : space_(space) {}
  /// One proposal and, when feasible, the acceptance test; returns whether the move was feasible.
  bool trial(double& delta);
  /// The same trial, deciding from bounds of the delta where they suffice: the same acceptances and the
  /// same random draws as trial, without the exact delta of a move that is rejected anyway.
  bool trialBounded();
  /// Temperature at which a fraction chi of worsening moves would be accepted, from L trials.
  void estimateInitialTemperature(int L, double chi);
  /// Stages of L trials until the cost stalls for stallLimit stages (or the stage limit is reached).
  void anneal(int L, int stallLimit, double delta0);
  /// Lowers the stage limit (kMaxStages at most).
  void setStageLimit(int limit) { stageLimit_ = limit < 1 ? 1 : (limit > kMaxStages ? kMaxStages : limit); }

  double temperature() const { return T_; }
  int stages() const { return stages_; }

 private:
  SearchSpace* space_;
  double T_ = 1e-10;
  int stages_ = 0;
  int stageLimit_ = kMaxStages;
  // Pair terms by integer distance, computed once per lattice (the same values as computing each).
  std::vector<double> termTable_;
};

/// A Latin-hypercube design generated at construction; read back with designValue.
class LHD20 : public SearchSpace {
 public:
  /// Generates N runs; status 0 success, 1 no feasible start, 5 an exception ended the generation.
  LHD20(int N, const std::vector<double>& lower, const std::vector<double>& upper,
        const std::vector<int>& integerFlags, const std::vector<Constraint*>& constraints,
        const std::vector<std::vector<double>>& existingRuns, int& status);

  double currentCost() override { return currentCost_; }
  double bestCost() override { return bestCost_; }
  bool proposeMove(double& delta, double& proposed) override;
  bool proposeMoveBounded(double& low, double& high) override;
  double exactDelta() override;
  void acceptMove() override;
  bool restoreBest() override;
  /// Writes the best design to "bestsofar.dat" in the current folder ("%lf " per value).
  virtual void writeBestSoFar();
  /// Every design constraint holds at x.
  virtual bool isPointFeasible(double* x);
  /// Recomputes the slot's cached constraint values; returns its feasibility.
  virtual bool refreshSlotFeasibility(int slot);
  /// Feasibility of the slot's point with parameter d moved by step.
  virtual bool isStepFeasible(int slot, double step, int d);
  /// Moves the slot's cached constraint values by the step.
  virtual void updateCachedValues(int slot, double step, int d);
  /// Rebuilds the lattice for m levels.
  virtual void setLevelCount(int m);
  /// A random permutation of the free levels in every parameter.
  virtual void randomizeDesign();
  /// Exchanges the levels of slots a and b in parameter d.
  virtual void swapSlots(int d, int a, int b);

  /// Value of parameter d of run `run` in the best design.
  double designValue(int run, int d) const;
  int levelCount() const { return m_; }
  int runCount() const { return N_; }
  /// Annealing stages run by the last generation.
  int annealingStages() const { return stages_; }
  /// Pair-term updates the annealing may spend. The stall test ends every design, but after a number
  /// of stages that grows with N (129 for 100 runs in 6 parameters, 221 for 200 in 10, 281 for 400
  /// in 10) at a cost per stage that grows with N^2 d; this budget (about half a minute here) bounds
  /// the time while designs of up to 200 runs in 10 parameters end by the stall test as before.
  static constexpr double kAnnealingWorkBudget = 4e9;

 protected:
  /// For subclasses that add feasibility tests: construct, then call construct() from their constructor.
  LHD20() = default;
  void construct(int N, const std::vector<double>& lower, const std::vector<double>& upper,
                 const std::vector<int>& integerFlags, const std::vector<Constraint*>& constraints,
                 const std::vector<std::vector<double>>& existingRuns, int& status);
  /// The point of a slot in design units.
  std::vector<double> slotPoint(int slot) const;
  int dimensionCount() const { return D_; }
  int slotCount() const { return slotCount_; }

 private:
  int findFeasibleStart();
  void recomputeCost();
  bool evaluateMove(int d, int a, int b);
  double levelValue(int d, int position) const;
  double term(long long distance) const;
  int scaledOf(int d, int level) const;
  void computeExistingLevels();
  void copyToBest();

  int N_ = 0, D_ = 0, E_ = 0, m_ = 0, w_ = 1;
  double p_ = 3.0;
  double side_ = 1.0, h_ = 1.0, h2_ = 1.0;
  std::vector<double> lower_, upper_, scale_, offset_;
  std::vector<int> isInteger_;
  std::vector<Constraint*> constraints_;
  std::vector<std::vector<double>> existing_;
  std::vector<std::vector<int>> existingLevel_;  // [e][d]
  std::vector<std::vector<int>> free_;           // F_d
  std::vector<std::vector<int>> levelOf_, slotOf_, scaledLevel_;
  std::vector<int> neighbourList_;   // [(d * m + level) * 2w + q]
  std::vector<int> neighbourCount_;  // [d * m + level]
  std::vector<double> levelValues_;  // [d * m + position]: levelValue of every lattice position
  std::vector<std::vector<int>> bestLevelOf_, bestScaledLevel_;
  int slotCount_ = 0;
  // Pair tables without a term table (very fine lattices): runs x runs; and runs x existing runs.
  std::vector<std::vector<long long>> distRR_, distRE_;
  std::vector<std::vector<double>> termRR_, termRE_;
  std::vector<long long> propDistA_, propDistB_, propDistAE_, propDistBE_;
  std::vector<double> propTermA_, propTermB_, propTermAE_, propTermBE_;
  // Change of every pair term of the evaluated move (0 for the moved pair itself); proposedCost_ is
  // summed from them in the fixed order when the unit counts below cannot give it.
  std::vector<double> diffA_, diffB_, diffAE_, diffBE_;
  bool exactKnown_ = true;
  bool changesStored_ = true;  // diffA_ and diffB_ hold the evaluated move's changes
  // The changes of the evaluated move in units of the cost's last place (see evaluateMove).
  double perUnit_ = 1.0, units_ = 0.0, unitSize_ = 0.0;
  bool unitTie_ = false;
  void sumProposedCost();
  // The term changes of the moved runs a and b against every run (diffA_, diffB_).
  void pairChangesFromTables(int d, int a, int b, long long la, long long lb);
  void pairChangesFromRows(int d, int a, int b, long long la, long long lb);
  // With a term table: the runs' levels packed two parameters to a word ([pair * N + run]), from which
  // a move computes the moved runs' distance rows before (oldDist) and after (rowDist) it; the terms
  // are looked up.
  int levelPairs_ = 0;
  std::vector<std::int32_t> packedLevels_;
  std::vector<int> oldDistA_, oldDistB_, rowDistA_, rowDistB_;
  double currentCost_ = 0.0, bestCost_ = 0.0, proposedCost_ = 0.0;
  int moveD_ = 0, moveA_ = 0, moveB_ = 0;
  double moveStep_ = 0.0;
  int movesEvaluated_ = 0;
  std::vector<int> updateCounter_;
  std::vector<char> feasible_;
  std::vector<std::vector<double>> cache_;
  int stages_ = 0;
  // Pair terms by integer distance, computed once per lattice (the same values as computing each).
  std::vector<double> termTable_;
};

}  // namespace ZOR
