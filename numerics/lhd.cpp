/*
 * Spreads new runs over a lattice of levels and improves the spread by simulated annealing.
 * construct tidies the bounds, keeps the usable existing runs, finds a lattice with enough
 * feasible slots and passes itself to the annealer as the search space. A slot is one index into
 * every parameter's level table: the first N_ slots are the runs, the others hold spare levels. A
 * proposal leaves its distances, terms and step in members, and acceptMove commits them, so no
 * other proposal may come between the two. The best design is stored apart from the current one,
 * and designValue reads that copy.
 */
#include "numerics/lhd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/base/c_locale.h"
#include "numerics/internal/lhd_kernels.h"
#include "numerics/random.h"
#include "numerics/zor_log.h"

namespace ZOR {

using lhd_kernels::addUnits;
using lhd_kernels::termChanges;
using lhd_kernels::UnitSums;

// ---------------------------------------------------------------------------------------------
// Simulated annealing

bool SimulatedAnnealing::trial(double& delta) {
  double proposed = 0.0;
  if (!space_->proposeMove(delta, proposed)) return false;
  // An improvement or a tie passes without a random draw. With T_ = 2 and delta = -4 the move
  // passes when the uniform is at most exp(-2), about 0.135. Below a ratio of -23 the chance is
  // about 1e-10, so the move is refused without a draw. Changing the cutoff changes how many
  // numbers are drawn, and so every later move.
  bool accept = delta >= 0;
  if (!accept && delta / T_ >= -23.0) accept = std::exp(delta / T_) >= randomUniform();
  if (accept) space_->acceptMove();
  return true;
}

bool SimulatedAnnealing::trialBounded() {
  double low = 0.0, high = 0.0;
  if (!space_->proposeMoveBounded(low, high)) return false;
  // trial's rule for an exact delta.
  auto decide = [this](double delta) {
    bool accept = delta >= 0;
    if (!accept && delta / T_ >= -23.0) accept = std::exp(delta / T_) >= randomUniform();
    return accept;
  };
  bool accept;
  // Equal bounds are the exact delta, so the common rule applies with the same number of draws as
  // trial.
  if (low == high) {
    accept = decide(low);
  } else if (low >= 0) {
    accept = true;  // delta >= 0: accepted without a draw
  } else if (high < 0 && high / T_ < -23.0) {
    accept = false;  // rejected without a draw
  } else if (high < 0 && low / T_ >= -23.0) {
    // The draw is certain; the bounds decide unless the uniform falls between their exponentials.
    const double u = randomUniform();
    // The margin of 1e-9 covers rounding in exp and in the bounds. Inside it the exact delta
    // decides against the u already drawn, because a second draw would shift the random sequence
    // away from trial's.
    if (std::exp(low / T_) > u * (1.0 + 1e-9)) {
      accept = true;
    } else if (std::exp(high / T_) < u * (1.0 - 1e-9)) {
      accept = false;
    } else {
      accept = std::exp(space_->exactDelta() / T_) >= u;
    }
  } else {
    // Here the bounds straddle zero or the cutoff, so even whether a draw is due depends on the
    // exact delta. It must be known before any number is drawn.
    accept = decide(space_->exactDelta());
  }
  if (accept) space_->acceptMove();
  return true;
}

void SimulatedAnnealing::estimateInitialTemperature(int L, double chi) {
  // Starting almost at zero temperature lets the first trials accept practically nothing but
  // improvements and ties, until worsening moves have been seen.
  T_ = 1e-10;
  long worse = 0;
  double total = 0.0;
  for (int i = 1; i <= L; ++i) {
    double delta = 0.0;
    // An infeasible trial still advances i, so in the fraction below it counts among the moves
    // that did not worsen the cost.
    if (!trial(delta)) continue;
    if (delta < 0) {
      ++worse;
      total -= delta;
    }
    // While enough moves are not worsening, chi is met without accepting any bad ones. This test
    // also guards the formula below: past it, worse is above zero and the logarithm's denominator
    // is positive.
    if (static_cast<double>(i - worse) / i >= chi) {
      T_ = 1e-10;
    } else {
      // Solves for the T_ at which the mean worsening, accepted with exp(-mean / T_), brings total
      // acceptance to chi. With i = 100, worse = 50 and chi = 0.95, 45 of the 50 must pass, so T_
      // = mean / ln(50 / 45), about 9.5 times the mean.
      T_ = (total / worse) / std::log(worse / ((chi - 1.0) * i + worse));
    }
  }
  // The trials wandered at changing temperatures, so cooling starts from the best state they met.
  space_->restoreBest();
}

void SimulatedAnnealing::anneal(int L, int stallLimit, double delta0) {
  double ref = space_->currentCost();
  double last = ref;
  int stalled = 0;
  stages_ = 0;
  // The stall test compares costs two stages apart. On large designs the cost reaches 1e10 and
  // more, where the rounding of the incremental updates alone exceeds the absolute 1e-4, so the
  // tolerance also scales with the cost, and the number of stages has a hard ceiling.
  while (stalled < stallLimit && stages_ < stageLimit_) {
    ++stages_;
    double sum = 0.0, sumsq = 0.0;
    long feasible = 0;
    for (int t = 0; t < L; ++t) {
      // Infeasible proposals leave the state alone and stay out of the statistics. A stage without
      // a feasible one has zero variance and keeps its temperature.
      if (!trialBounded()) continue;
      const double now = space_->currentCost();
      sum += now;
      sumsq += now * now;
      last = now;
      ++feasible;
    }
    double var = 0.0;
    bool update = true;
    if (feasible > 0) {
      // Mean of squares less square of the mean. When the costs are nearly equal, rounding can
      // make this slightly negative, and the temperature update is then skipped rather than taking
      // the root of a negative number.
      var = sumsq / feasible - (sum / feasible) * (sum / feasible);
      if (var < 0) update = false;
    }
    if (update) {
      const double l = 3.0 * std::sqrt(var);
      // The wider the costs spread within the stage, the slower the cooling. With T_ = 1, a
      // standard deviation of 1 and delta0 = 10, l is 3 and T_ becomes 3 / (3 + ln 11), about
      // 0.56. A spread near zero would drive T_ to nothing, so it is left unchanged.
      if (l > 1e-7) T_ = T_ * l / (l + std::log(1.0 + delta0) * T_);
    }
    // At a cost of 1e10 the relative part gives 0.01 and replaces 1e-4.
    const double tolerance = std::max(1e-4, 1e-12 * std::fabs(ref));
    if (std::fabs(last - ref) < tolerance) {
      ++stalled;
    } else {
      stalled = 0;
      // The reference moves only when the cost has really changed, so a slow drift adds up against
      // the old reference and still ends the stall count.
      ref = last;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Latin-hypercube design

LHD20::LHD20(int N, const std::vector<double>& lower, const std::vector<double>& upper,
             const std::vector<int>& integerFlags, const std::vector<Constraint*>& constraints,
             const std::vector<std::vector<double>>& existingRuns, int& status) {
  construct(N, lower, upper, integerFlags, constraints, existingRuns, status);
}

void LHD20::construct(int N, const std::vector<double>& lower, const std::vector<double>& upper,
                      const std::vector<int>& integerFlags, const std::vector<Constraint*>& constraints,
                      const std::vector<std::vector<double>>& existingRuns, int& status) {
  // A fixed seed on each construction, so equal inputs go through the same sequence of draws.
  seed(31415);
  p_ = 3.0;
  w_ = 1;
  currentCost_ = 0.0;
  moveD_ = moveA_ = moveB_ = 0;
  moveStep_ = 0.0;
  try {
    N_ = N < 0 ? 0 : N;
    D_ = static_cast<int>(lower.size());
    lower_ = lower;
    upper_ = upper;
    isInteger_.assign(D_, 0);
    for (int d = 0; d < D_; ++d) {
      isInteger_[d] = d < static_cast<int>(integerFlags.size()) && integerFlags[d] != 0;
      if (isInteger_[d]) {
        // Integer bounds shrink inwards, for example 0.5 to 3.7 becomes 1 to 3, which can leave an
        // empty range for the test below. That test is written as a negation so that a NaN bound
        // fails it too.
        lower_[d] = ceil10(lower_[d]);
        upper_[d] = floor10(upper_[d]);
      }
      // No integer inside the bounds, or crossed bounds: no design can be made.
      if (!(upper_[d] >= lower_[d])) {
        status = 1;
        return;
      }
    }
    if (D_ == 0) {
      status = 1;
      return;
    }
    scale_.assign(D_, 0.0);
    offset_.assign(D_, 0.0);
    constraints_ = constraints;
    existing_.clear();
    for (const std::vector<double>& run : existingRuns) {
      // Runs with too few values, outside the bounds by more than 1e-8 or breaking a constraint
      // are dropped without an error. E_ counts the remaining ones, and every table of existing
      // runs is sized by it.
      if (static_cast<int>(run.size()) < D_) continue;
      bool inside = true;
      for (int d = 0; d < D_ && inside; ++d)
        inside = run[d] >= lower_[d] - 1e-8 && run[d] <= upper_[d] + 1e-8;
      if (!inside) continue;
      std::vector<double> x(run.begin(), run.begin() + D_);
      if (isPointFeasible(x.data())) existing_.push_back(x);
    }
    E_ = static_cast<int>(existing_.size());

    // This settles the level count, and with it whether a term table exists, so the pair tables
    // can be sized only afterwards.
    if (findFeasibleStart() == 1) {
      status = 1;
      return;
    }
    if (termTable_.empty()) {
      // Without a term table the run-to-run distances and terms are stored in full. With one,
      // distances are recomputed from packed levels on each move and these tables stay
      // unallocated.
      distRR_.assign(N_, std::vector<long long>(N_, 0));
      termRR_.assign(N_, std::vector<double>(N_, 0.0));
    } else {
      levelPairs_ = (D_ + 1) / 2;
      packedLevels_.assign(static_cast<size_t>(levelPairs_) * N_, 0);
      oldDistA_.assign(N_, 0);
      oldDistB_.assign(N_, 0);
    }
    distRE_.assign(N_, std::vector<long long>(E_, 0));
    termRE_.assign(N_, std::vector<double>(E_, 0.0));
    propDistA_.assign(N_, 0);
    propDistB_.assign(N_, 0);
    propTermA_.assign(N_, 0.0);
    propTermB_.assign(N_, 0.0);
    propDistAE_.assign(E_, 0);
    propDistBE_.assign(E_, 0);
    propTermAE_.assign(E_, 0.0);
    propTermBE_.assign(E_, 0.0);
    diffA_.assign(N_, 0.0);
    diffB_.assign(N_, 0.0);
    diffAE_.assign(E_, 0.0);
    diffBE_.assign(E_, 0.0);
    rowDistA_.assign(N_, 0);
    rowDistB_.assign(N_, 0);
    bestCost_ = DBL_MAX;
    // The best copy must exist before annealing starts, because estimateInitialTemperature ends by
    // restoring it even if no move was accepted.
    recomputeCost();
    copyToBest();
    bestCost_ = currentCost_;

    const int L = 20 * w_ * D_ * N_;
    SimulatedAnnealing annealing(this);
    // A trial touches up to two rows of N_ + E_ terms. For 400 runs in 10 parameters without
    // existing runs, L is 80000 and a stage costs about 6.4e7 updates, so the budget allows 62
    // stages. For 100 runs in 6 parameters it allows 1650.
    const double workPerStage = static_cast<double>(L) * 2.0 * (N_ + E_ + 1);
    annealing.setStageLimit(static_cast<int>(std::min<double>(
        SimulatedAnnealing::kMaxStages, std::max(1.0, kAnnealingWorkBudget / workPerStage))));
    annealing.estimateInitialTemperature(L, 0.95);
    annealing.anneal(L, 10, 10.0);
    stages_ = annealing.stages();
    status = 0;
  } catch (const std::bad_alloc&) {
    // Exceptions stop here and become status 5, so callers must test status before using the
    // design.
    zorPrintAlways("bad_alloc Exception in LHD20::construct. No feasible LHD.\n");
    status = 5;
  } catch (...) {
    zorPrintAlways("Exception in LHD20::construct. No feasible LHD.\n");
    status = 5;
  }
}

double LHD20::levelValue(int d, int position) const {
  if (scale_[d] == 0.0) return lower_[d];  // a parameter without range has one value
  // Inverts the scaling set by setLevelCount. For bounds 0 to 10 and 11 levels, position 3 gives
  // 3.0. An integer parameter is then rounded and moved by one if rounding left the bounds.
  double v = (position * h_ - offset_[d]) / scale_[d];
  if (isInteger_[d]) {
    v = roundHalfUp10(v);
    if (v < lower_[d]) v += 1.0;
    if (v > upper_[d]) v -= 1.0;
  }
  return v;
}

int LHD20::scaledOf(int d, int level) const {
  if (!isInteger_[d]) return level;
  // K is the number of integers available. If the lattice has more levels than that, levels wrap
  // modulo K and are stretched over the full width: with K = 3 and m_ = 9, c is 4 and level 5
  // becomes position 8. Slots can therefore share a position while their levels stay distinct.
  const double K = ceil10(upper_[d]) - floor10(lower_[d]) + 1.0;
  if (K <= 1.0) return 0;  // a single integer: every slot holds it
  const double c = (m_ - 1) / (K - 1.0);
  if (c > 1.0) return static_cast<int>(roundHalfUp10(std::fmod(static_cast<double>(level), K) * c));
  return level;
}

double LHD20::term(long long distance) const {
  // distance is a sum of squared level differences. With p_ = 3 the term falls with the sixth
  // power of the real distance.
  if (distance >= 0 && distance < static_cast<long long>(termTable_.size())) return termTable_[distance];
  const double x = h2_ * static_cast<double>(distance);
  // Coinciding points would divide by zero. They count as 0.95 of one squared lattice step, about
  // 1.17 times the term of distance 1, which is high but finite.
  if (x <= 0) return std::pow(0.95 * h2_, -p_);
  return std::pow(x, -p_);
}

std::vector<double> LHD20::slotPoint(int slot) const {
  std::vector<double> x(D_);
  for (int d = 0; d < D_; ++d) x[d] = levelValue(d, scaledLevel_[d][slot]);
  return x;
}

void LHD20::computeExistingLevels() {
  existingLevel_.assign(E_, std::vector<int>(D_, 0));
  for (int e = 0; e < E_; ++e)
    for (int d = 0; d < D_; ++d) {
      int level = static_cast<int>(roundHalfUp10((scale_[d] * existing_[e][d] + offset_[d]) / h_));
      // An existing run may lie outside the bounds by the accepted slack, and the clamp keeps its
      // level a valid index.
      existingLevel_[e][d] = std::clamp(level, 0, m_ - 1);
    }
}

void LHD20::setLevelCount(int m) {
  m_ = m;
  // Chosen so that h2_ is 1 / (D_ * (m - 1)). With 2 parameters and 11 levels h2_ is 0.05, so a
  // squared distance of 5 gives x = 0.25 and a term of 64.
  side_ = m < 2 ? 1.0 : std::sqrt(static_cast<double>(m - 1) / D_);
  h_ = m < 2 ? side_ : side_ / (m - 1);
  h2_ = h_ * h_;
  for (int d = 0; d < D_; ++d) {
    const double range = upper_[d] - lower_[d];
    // A parameter whose bounds coincide gets scale zero, which levelValue checks before dividing.
    scale_[d] = range > 0 ? side_ / range : 0.0;
    offset_[d] = -scale_[d] * lower_[d];
  }
  computeExistingLevels();
  // The value of every lattice position, for the step of each move (the same values levelValue gives).
  levelValues_.assign(static_cast<size_t>(D_) * m, 0.0);
  for (int d = 0; d < D_; ++d)
    for (int l = 0; l < m; ++l) levelValues_[static_cast<size_t>(d) * m + l] = levelValue(d, l);
  termTable_.clear();
  // The largest squared distance possible on the lattice, between opposite corners. Below 2^22
  // entries a table is worth its memory, and an empty table is the signal used everywhere else for
  // the other method.
  const long long largest = static_cast<long long>(D_) * (m - 1) * (m - 1);
  if (largest < (1LL << 22)) {
    termTable_.resize(static_cast<size_t>(largest) + 1);
    for (long long k = 0; k <= largest; ++k) {
      const double x = h2_ * static_cast<double>(k);
      // The formula is repeated here because term() would read the half-filled table, which
      // already has its full size.
      termTable_[k] = x <= 0 ? std::pow(0.95 * h2_, -p_) : std::pow(x, -p_);
    }
  }
  free_.assign(D_, {});
  // Flat neighbour lists: up to 2w levels per (parameter, level), read on every move.
  neighbourList_.assign(static_cast<size_t>(D_) * m * 2 * w_, 0);
  neighbourCount_.assign(static_cast<size_t>(D_) * m, 0);
  levelOf_.assign(D_, {});
  slotOf_.assign(D_, {});
  scaledLevel_.assign(D_, {});
  slotCount_ = m;
  for (int d = 0; d < D_; ++d) {
    std::vector<char> occupied(m, 0);
    // A level held by an existing run is closed to new runs, so the Latin property covers both.
    // Integer parameters are exempt because their positions repeat anyway.
    if (!isInteger_[d])
      for (int e = 0; e < E_; ++e) occupied[existingLevel_[e][d]] = 1;
    for (int l = 0; l < m; ++l)
      if (!occupied[l]) free_[d].push_back(l);
    const int f = static_cast<int>(free_[d].size());
    for (int j = 0; j < f; ++j) {
      // The window slides inwards at the ends, so edge levels also get 2 * w_ neighbours when
      // there are enough. With five free levels and w_ = 1, the first gets the second and third,
      // the middle one those on either side, and the last the third and fourth. free_ must still
      // be in ascending order here, so this comes before any shuffle.
      int start = j - std::min(w_, j);
      start = std::min(start, f - 1 - 2 * w_);
      start = std::max(start, 0);
      const size_t at = static_cast<size_t>(d) * m + free_[d][j];
      int* list = neighbourList_.data() + at * 2 * w_;
      int& count = neighbourCount_[at];
      for (int r = start; r < start + 2 * w_ && r < f - 1; ++r) list[count++] = free_[d][r < j ? r : r + 1];
    }
    slotOf_[d].assign(m, -1);
    levelOf_[d].assign(f, 0);
    scaledLevel_[d].assign(f, 0);
    for (int s = 0; s < f; ++s) {
      levelOf_[d][s] = free_[d][s];
      slotOf_[d][free_[d][s]] = s;
      scaledLevel_[d][s] = scaledOf(d, free_[d][s]);
    }
    // Parameters can differ in their number of free levels. Only slots present in all of them form
    // a complete point.
    slotCount_ = std::min(slotCount_, f);
  }
  const size_t C = constraints_.size();
  cache_.resize(slotCount_);
  for (std::vector<double>& row : cache_) row.resize(C, 0.0);
  feasible_.resize(slotCount_, 0);
  updateCounter_.resize(slotCount_, 0);
}

void LHD20::randomizeDesign() {
  for (int d = 0; d < D_; ++d) {
    shuffle(free_[d]);
    const int f = static_cast<int>(free_[d].size());
    // levelOf_ and slotOf_ must stay inverses of each other, since moves look up a neighbour's
    // slot by its level.
    for (int s = 0; s < f; ++s) {
      levelOf_[d][s] = free_[d][s];
      slotOf_[d][free_[d][s]] = s;
      scaledLevel_[d][s] = scaledOf(d, free_[d][s]);
    }
  }
}

void LHD20::swapSlots(int d, int a, int b) {
  std::swap(levelOf_[d][a], levelOf_[d][b]);
  slotOf_[d][levelOf_[d][a]] = a;
  slotOf_[d][levelOf_[d][b]] = b;
  std::swap(scaledLevel_[d][a], scaledLevel_[d][b]);
}

bool LHD20::isPointFeasible(double* x) {
  for (Constraint* c : constraints_)
    if (!c->isSatisfied(static_cast<const double*>(x))) return false;
  return true;
}

bool LHD20::refreshSlotFeasibility(int slot) {
  std::vector<double> x = slotPoint(slot);
  bool all = true;
  for (size_t c = 0; c < constraints_.size(); ++c) {
    // Every value is stored even after a constraint has failed, because later step tests start
    // from all of them.
    cache_[slot][c] = constraints_[c]->constraintFunction()->value(static_cast<const double*>(x.data()));
    if (all) all = constraints_[c]->isSatisfied(static_cast<const double*>(x.data()));
  }
  return all;
}

bool LHD20::isStepFeasible(int slot, double step, int d) {
  if (constraints_.empty()) return true;
  // The point is the one before the step, with the cached values belonging to it. The design
  // itself is not changed by the test.
  std::vector<double> x = slotPoint(slot);
  for (size_t c = 0; c < constraints_.size(); ++c)
    if (!constraints_[c]->isSatisfiedAfterStep(x.data(), cache_[slot][c], step, d)) return false;
  return true;
}

void LHD20::updateCachedValues(int slot, double step, int d) {
  if (constraints_.empty()) return;
  // slotPoint must still give the old point here, so this has to run before swapSlots.
  std::vector<double> x = slotPoint(slot);
  for (size_t c = 0; c < constraints_.size(); ++c)
    cache_[slot][c] =
        constraints_[c]->constraintFunction()->valueAfterStep(x.data(), cache_[slot][c], step, d);
}

int LHD20::findFeasibleStart() {
  // i counts the draws on this lattice, j those with at least a feasible slots, and S the feasible
  // slots seen. Eleven good draws end the search. No feasible slot, or too many poor draws, calls
  // for a finer lattice.
  const int a = std::max(2 * w_ + 1, N_);
  setLevelCount(a + E_);
  long i = 0, j = 0, S = 0;
  for (;;) {
    randomizeDesign();
    long k = 0;
    for (int s = 0; s < slotCount_; ++s) {
      feasible_[s] = refreshSlotFeasibility(s) ? 1 : 0;
      k += feasible_[s];
    }
    S += k;
    if (k >= a) {
      ++i;
      ++j;
      if (j > 10) break;
    } else if (k > 0 && i < 20 && i - j <= 10) {
      ++i;
    } else {
      // The growth follows the observed yield. With a = 100, i = 11 and S = 600 the factor is
      // about 1.83 and 100 levels become 183. With nothing feasible the count doubles. The cap at
      // 1e9 keeps the conversion to int in range, and the lattice grows by at least one level.
      const double g = S == 0 ? 2.0 : static_cast<double>(a) * i / S;
      const double grown = std::min(static_cast<double>(m_) * g, 1e9);
      const int next = std::max(m_ + 1, static_cast<int>(grown));
      if (next >= 10000) return 1;
      setLevelCount(next);
      i = j = S = 0;
    }
  }
  int feasibleCount = 0;
  for (int s = 0; s < slotCount_; ++s) feasibleCount += feasible_[s];
  if (feasibleCount < slotCount_) {
    // Moves feasible slots to the front by exchanging whole points, in all parameters at once. The
    // last draw had at least N_ feasible slots, so every run starts feasible.
    int lo = 0, hi = slotCount_ - 1;
    while (hi > 0) {
      if (feasible_[lo]) ++lo;
      if (!feasible_[hi]) --hi;
      if (lo >= hi) break;
      if (!feasible_[lo] && feasible_[hi]) {
        for (int d = 0; d < D_; ++d) swapSlots(d, lo, hi);
        std::swap(feasible_[lo], feasible_[hi]);
      }
    }
  }
  // The exchanges moved points but not their cached constraint values, so the cache is rebuilt.
  for (int s = 0; s < slotCount_; ++s) feasible_[s] = refreshSlotFeasibility(s) ? 1 : 0;
  return 0;
}

void LHD20::recomputeCost() {
  currentCost_ = 0.0;
  if (!termTable_.empty()) {
    for (int j = 0; j < N_; ++j)
      for (int p = 0; p < levelPairs_; ++p)
        packedLevels_[static_cast<size_t>(p) * N_ + j] = lhd_kernels::packLevels(
            scaledLevel_[2 * p][j], 2 * p + 1 < D_ ? scaledLevel_[2 * p + 1][j] : 0);
  }
  // Each pair is counted once. Starting from the levels again also discards the rounding gathered
  // by incremental costs.
  for (int j = 0; j < N_; ++j) {
    for (int k = j + 1; k < N_; ++k) {
      long long dist = 0;
      for (int d = 0; d < D_; ++d) {
        const long long diff = scaledLevel_[d][j] - scaledLevel_[d][k];
        dist += diff * diff;
      }
      const double t = term(dist);
      if (termTable_.empty()) {
        distRR_[j][k] = distRR_[k][j] = dist;
        termRR_[j][k] = termRR_[k][j] = t;
      }
      currentCost_ += t;
    }
    for (int e = 0; e < E_; ++e) {
      long long dist = 0;
      for (int d = 0; d < D_; ++d) {
        const long long diff = scaledLevel_[d][j] - existingLevel_[e][d];
        dist += diff * diff;
      }
      distRE_[j][e] = dist;
      termRE_[j][e] = term(dist);
      currentCost_ += termRE_[j][e];
    }
  }
  // Restarts the count that makes acceptMove call this method again.
  movesEvaluated_ = 0;
}

void LHD20::copyToBest() {
  bestLevelOf_ = levelOf_;
  bestScaledLevel_ = scaledLevel_;
}

void LHD20::pairChangesFromTables(int d, int a, int b, long long la, long long lb) {
  const bool bIsRun = b < N_;
  const int* levels = scaledLevel_[d].data();
  const long long* distA = distRR_[a].data();
  const double* termA = termRR_[a].data();
  for (int r = 0; r < N_; ++r) {
    const long long lr = levels[r];
    // Only parameter d changes, so one square is replaced. With la = 2, lb = 5, lr = 4 and an old
    // distance of 30, the new one is 30 - 4 + 1 = 27. The entries for r equal to a or b are not
    // real changes, and evaluateMove clears them.
    const long long da = distA[r] - (la - lr) * (la - lr) + (lb - lr) * (lb - lr);
    propDistA_[r] = da;
    propTermA_[r] = term(da);
    diffA_[r] = propTermA_[r] - termA[r];
  }
  if (!bIsRun) return;
  const long long* distB = distRR_[b].data();
  const double* termB = termRR_[b].data();
  for (int r = 0; r < N_; ++r) {
    const long long lr = levels[r];
    const long long db = distB[r] - (lb - lr) * (lb - lr) + (la - lr) * (la - lr);
    propDistB_[r] = db;
    propTermB_[r] = term(db);
    diffB_[r] = propTermB_[r] - termB[r];
  }
}

void LHD20::pairChangesFromRows(int d, int a, int b, long long la, long long lb) {
  const int n = N_;
  const int* levels = scaledLevel_[d].data();
  const int ia = static_cast<int>(la), ib = static_cast<int>(lb);
  UnitSums sums;
  // The runs' distances before the move, from the levels: a few rows of arithmetic on data that stays in
  // the first-level cache, where keeping a runs x runs table would cost a write to every row of it on
  // each accepted move.
  lhd_kernels::distanceRows(oldDistA_.data(), oldDistB_.data(), packedLevels_.data(), levelPairs_, n, a,
                            b < n ? b : a);
  if (b < n) {
    // Both rows in one pass; the changes themselves are left for sumProposedCost to recompute.
    lhd_kernels::pairTermChanges(rowDistA_.data(), rowDistB_.data(), oldDistA_.data(), oldDistB_.data(), levels,
                                 termTable_.data(), ia, ib, n, a, b, perUnit_, sums);
    changesStored_ = false;
  } else {
    termChanges(diffA_.data(), rowDistA_.data(), oldDistA_.data(), levels, termTable_.data(), ia, ib, n, a, b,
                perUnit_, sums);
    changesStored_ = true;
  }
  units_ = sums.units;
  unitSize_ = sums.size;
  unitTie_ = sums.tie;
}

bool LHD20::evaluateMove(int d, int a, int b) {
  // One of the two slots is a run, so after ordering a is a run for certain and only b can be a
  // spare slot.
  if (b < a) std::swap(a, b);
  moveD_ = d;
  moveA_ = a;
  moveB_ = b;
  const long long la = scaledLevel_[d][a], lb = scaledLevel_[d][b];
  auto valueAt = [this, d](long long position) {
    return position >= 0 && position < m_ ? levelValues_[static_cast<size_t>(d) * m_ + position]
                                          : levelValue(d, static_cast<int>(position));
  };
  moveStep_ = a == b ? 0.0 : valueAt(lb) - valueAt(la);
  const bool bIsRun = b < N_;
  // The cost in units of its last place: cost = whole * unit with whole in [2^52, 2^53). From the
  // exponent field: cost in [2^(e-1023), 2^(e-1022)), so unit = 2^(e-1075).
  std::uint64_t bits = 0;
  std::memcpy(&bits, &currentCost_, sizeof bits);
  const int field = static_cast<int>((bits >> 52) & 0x7ff);
  // The exponent limits keep both the unit and its reciprocal normal doubles, as powerOfTwo
  // requires. A cost of 1.0 has field 1023, so its unit is 2^-52.
  const bool unitsUsable = currentCost_ > 0 && field > 122 && field < 1922;
  auto powerOfTwo = [](int e) {  // 2^e for a normal result
    const std::uint64_t b = static_cast<std::uint64_t>(e + 1023) << 52;
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  };
  const double unit = unitsUsable ? powerOfTwo(field - 1075) : 1.0;
  perUnit_ = unitsUsable ? powerOfTwo(1075 - field) : 1.0;
  const double* table = termTable_.data();
  const long long tableSize = static_cast<long long>(termTable_.size());
  auto lookup = [&](long long k) { return k >= 0 && k < tableSize ? table[k] : term(k); };
  if (tableSize > 0) {
    // Distances within the table (32-bit, exact): rows of the flat pair tables, terms looked up.
    pairChangesFromRows(d, a, b, la, lb);
  } else {
    pairChangesFromTables(d, a, b, la, lb);
    changesStored_ = true;
    UnitSums sums;
    for (int r = 0; r < N_; ++r) {
      if (r == a || (bIsRun && r == b)) continue;
      addUnits(sums, diffA_[r], perUnit_);
      if (bIsRun) addUnits(sums, diffB_[r], perUnit_);
    }
    units_ = sums.units;
    unitSize_ = sums.size;
    unitTie_ = sums.tie;
  }
  if (changesStored_) {
    // Exchanging a parameter between a and b leaves their own distance unchanged, so that pair and
    // the self pairs contribute nothing.
    diffA_[a] = 0.0;
    if (bIsRun) {
      diffA_[b] = 0.0;
      diffB_[a] = 0.0;
      diffB_[b] = 0.0;
    }
  }
  UnitSums existing;
  for (int e = 0; e < E_; ++e) {
    const long long le = existingLevel_[e][d];
    const long long da = distRE_[a][e] - (la - le) * (la - le) + (lb - le) * (lb - le);
    propDistAE_[e] = da;
    propTermAE_[e] = lookup(da);
    diffAE_[e] = propTermAE_[e] - termRE_[a][e];
    addUnits(existing, diffAE_[e], perUnit_);
    if (bIsRun) {
      const long long db = distRE_[b][e] - (lb - le) * (lb - le) + (la - le) * (la - le);
      propDistBE_[e] = db;
      propTermBE_[e] = lookup(db);
      diffBE_[e] = propTermBE_[e] - termRE_[b][e];
      addUnits(existing, diffBE_[e], perUnit_);
    }
  }
  // Adding the changes one by one in the fixed order rounds each partial sum to a whole number of
  // units. While every partial sum stays within the cost's binade, that rounding is the rounding of
  // each change to whole units on its own (no change falling exactly halfway, where the result would
  // depend on the partial sum), so the fixed-order sum is the cost plus the sum of those integers:
  // the same bits, without the chain of dependent additions.
  const double units = units_ + existing.units, size = unitSize_ + existing.size;
  const double whole = currentCost_ * perUnit_;
  const double lowest = 4503599627370496.0, beyond = 9007199254740992.0;  // 2^52, 2^53
  if (unitsUsable && !unitTie_ && !existing.tie && whole - (size + 2.0) >= lowest &&
      whole + size + 2.0 < beyond) {
    proposedCost_ = (whole + units) * unit;
    exactKnown_ = true;
  } else {
    sumProposedCost();
  }
  // Both runs must stay feasible, and b takes the opposite step. A spare slot adds neither cost
  // nor constraints, so it is not tested.
  bool feasible = isStepFeasible(a, moveStep_, d);
  if (feasible && bIsRun) feasible = isStepFeasible(b, -moveStep_, d);
  ++movesEvaluated_;
  return feasible;
}

void LHD20::sumProposedCost() {
  // In the order of the pairs: run by run a's change then b's, then the existing runs.
  const int a = moveA_, b = moveB_;
  const bool bIsRun = b < N_;
  double cost = currentCost_;
  if (!changesStored_) {
    // The same changes the move's kernel counted, from the old and new rows of both runs.
    const double* table = termTable_.data();
    const int* oldA = oldDistA_.data();
    const int* oldB = oldDistB_.data();
    for (int r = 0; r < N_; ++r) {
      if (r == a || r == b) continue;
      cost += table[rowDistA_[r]] - table[oldA[r]];
      cost += table[rowDistB_[r]] - table[oldB[r]];
    }
  } else {
    for (int r = 0; r < N_; ++r) {
      if (r == a || (bIsRun && r == b)) continue;
      cost += diffA_[r];
      if (bIsRun) cost += diffB_[r];
    }
  }
  for (int e = 0; e < E_; ++e) {
    cost += diffAE_[e];
    if (bIsRun) cost += diffBE_[e];
  }
  proposedCost_ = cost;
  exactKnown_ = true;
}

namespace {
// A delta within rounding of zero counts as zero.
double zeroed(double delta) { return delta > -1e-10 && delta < 1e-10 ? 0.0 : delta; }
}  // namespace

bool LHD20::proposeMoveBounded(double& low, double& high) {
  // Picks a parameter, a run and one of that run's neighbouring levels. The list holds levels
  // rather than slots, so it stays valid as designs change, and slotOf_ finds the present holder,
  // which may be a spare slot.
  const int d = randomInt(0, D_ - 1);
  const int a = randomInt(0, N_ - 1);
  const int level = levelOf_[d][a];
  const size_t at = static_cast<size_t>(d) * m_ + level;
  const int q = randomInt(0, neighbourCount_[at] - 1);
  const int b = slotOf_[d][neighbourList_[at * 2 * w_ + q]];
  const bool feasible = evaluateMove(d, a, b);
  low = high = exactDelta();
  return feasible;
}

double LHD20::exactDelta() {
  if (!exactKnown_) sumProposedCost();
  // Positive means the cost falls. Near-zero changes become exact ties, which the annealer accepts
  // without a draw.
  return zeroed(currentCost_ - proposedCost_);
}

bool LHD20::proposeMove(double& delta, double& proposed) {
  // The two results serve as scratch space for the bounds and are overwritten at once.
  const bool feasible = proposeMoveBounded(delta, proposed);
  delta = exactDelta();
  proposed = proposedCost_;
  return feasible;
}

void LHD20::acceptMove() {
  if (!exactKnown_) sumProposedCost();
  const int d = moveD_, a = moveA_, b = moveB_;
  const bool bIsRun = b < N_;
  // Cached constraint values follow the moves step by step, before the swap. After 10000 steps
  // they are recomputed from the new point below, so rounding cannot build up without limit.
  if (updateCounter_[a] < 10000) {
    updateCachedValues(a, moveStep_, d);
    ++updateCounter_[a];
  }
  if (bIsRun && updateCounter_[b] < 10000) {
    updateCachedValues(b, -moveStep_, d);
    ++updateCounter_[b];
  }
  swapSlots(d, a, b);
  if (updateCounter_[a] > 9999) {
    updateCounter_[a] = 0;
    feasible_[a] = refreshSlotFeasibility(a) ? 1 : 0;
  }
  if (bIsRun && updateCounter_[b] > 9999) {
    updateCounter_[b] = 0;
    feasible_[b] = refreshSlotFeasibility(b) ? 1 : 0;
  }
  currentCost_ = proposedCost_;
  // Rounding to ten decimals keeps the order, so a cost that is not below the best is not below it
  // rounded either: the rounded comparison only where it can answer yes.
  if (currentCost_ < bestCost_ && less10(currentCost_, bestCost_)) {
    copyToBest();
    bestCost_ = currentCost_;
  }
  if (movesEvaluated_ > 9999) {
    // Rebuilds the pair data from the swapped levels, so the incremental updates below are
    // skipped.
    recomputeCost();
    return;
  }
  if (!termTable_.empty()) {
    // The exchanged levels in the packed copy (slots beyond the runs have none).
    for (const int slot : {a, b}) {
      if (slot >= N_) continue;
      std::int32_t& word = packedLevels_[static_cast<size_t>(d / 2) * N_ + slot];
      const std::int32_t level = scaledLevel_[d][slot];
      // An even parameter sits in the low half of the word and an odd one in the high half, and
      // the other half is kept. Parameter 3 is the high half of pair 1.
      word = d % 2 == 0 ? lhd_kernels::packLevels(level, (word >> 16) & 0xffff)
                        : lhd_kernels::packLevels(word & 0xffff, level);
    }
  }
  for (int r = 0; r < N_ && termTable_.empty(); ++r) {
    if (r == a || (bIsRun && r == b)) continue;
    distRR_[a][r] = distRR_[r][a] = propDistA_[r];
    termRR_[a][r] = termRR_[r][a] = propTermA_[r];
    if (bIsRun) {
      distRR_[b][r] = distRR_[r][b] = propDistB_[r];
      termRR_[b][r] = termRR_[r][b] = propTermB_[r];
    }
  }
  for (int e = 0; e < E_; ++e) {
    distRE_[a][e] = propDistAE_[e];
    termRE_[a][e] = propTermAE_[e];
    if (bIsRun) {
      distRE_[b][e] = propDistBE_[e];
      termRE_[b][e] = propTermBE_[e];
    }
  }
}

bool LHD20::restoreBest() {
  levelOf_ = bestLevelOf_;
  scaledLevel_ = bestScaledLevel_;
  for (int d = 0; d < D_; ++d)
    for (size_t s = 0; s < levelOf_[d].size(); ++s) slotOf_[d][levelOf_[d][s]] = static_cast<int>(s);
  recomputeCost();
  for (int s = 0; s < slotCount_; ++s) {
    updateCounter_[s] = 0;
    feasible_[s] = refreshSlotFeasibility(s) ? 1 : 0;
  }
  return true;
}

double LHD20::designValue(int run, int d) const {
  // After a failed generation there is no design: answer the lower bound rather than read past the tables.
  if (d < 0 || d >= static_cast<int>(bestScaledLevel_.size()) || run < 0 ||
      run >= static_cast<int>(bestScaledLevel_[d].size()))
    return d >= 0 && d < static_cast<int>(lower_.size()) ? lower_[d] : 0.0;
  return levelValue(d, bestScaledLevel_[d][run]);
}

void LHD20::writeBestSoFar() {
  FILE* f = std::fopen("bestsofar.dat", "wb");
  if (!f) return;
  // Numbers are written with a decimal point whatever the user's locale. Binary mode above keeps
  // the line ends exactly as given.
  platform::CLocaleScope c_locale;
  for (int r = 0; r < N_; ++r) {
    for (int d = 0; d < D_; ++d) std::fprintf(f, "%lf ", designValue(r, d));
    std::fputs("\r\n", f);
  }
  std::fclose(f);
}

}  // namespace ZOR
