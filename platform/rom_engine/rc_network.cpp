// Sparse assembly and solves of the RC network.
#include "platform/rom_engine/rc_network.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/files/atomic_file.h"

namespace rom_engine {
namespace {

using SpMat = Eigen::SparseMatrix<double>;
using Vec = Eigen::VectorXd;

// Bounds-checked read of a Loads vector. Validate sees only the network, so a Loads with too few
// entries is caught here, while the system is assembled, with a message such as "missing power of
// source 0".
double At(const std::vector<double>& v, size_t i, const char* what) {
  if (i >= v.size()) throw std::invalid_argument(std::string("missing ") + what + " " + std::to_string(i));
  return v[i];
}

// Series conductance 1 / (unitResistance / h + resistance), multiplied through by h so that h = 0
// gives 0 rather than a division by zero. With unitResistance 2, h = 10 and resistance 0.3 it is
// 10 / (2 + 3) = 2 W/K, which matches 0.2 + 0.3 = 0.5 K/W.
double SurfaceConductance(const SurfaceLink& s, const Loads& loads) {
  const double h = At(loads.coefficient, static_cast<size_t>(s.surface), "coefficient of surface");
  return h / (s.unitResistance + h * s.resistance);
}

// Builds K of K * t = b. A link of 0.5 K/W puts +2 on both diagonals and -2 on both off-diagonals,
// so K is symmetric. A surface link touches the diagonal only, because its ambient is a known
// temperature and enters through Forcing.
SpMat Conductance(const RcNetwork& net, const Loads& loads) {
  std::vector<Eigen::Triplet<double>> t;
  t.reserve(net.links.size() * 4 + net.surfaceLinks.size());
  for (const CellLink& l : net.links) {
    const double g = 1.0 / l.resistance;
    t.emplace_back(l.a, l.a, g);
    t.emplace_back(l.b, l.b, g);
    t.emplace_back(l.a, l.b, -g);
    t.emplace_back(l.b, l.a, -g);
  }
  for (const SurfaceLink& s : net.surfaceLinks) t.emplace_back(s.cell, s.cell, SurfaceConductance(s, loads));
  SpMat k(net.CellCount(), net.CellCount());
  // Triplets at the same position are summed, which is what accumulates the links meeting in one
  // cell and any parallel links.
  k.setFromTriplets(t.begin(), t.end());
  return k;
}

// Right-hand side that belongs to Conductance. Both must be built from the same loads, since the
// ambient term here balances the diagonal term there.
Vec Forcing(const RcNetwork& net, const Loads& loads) {
  Vec b = Vec::Zero(net.CellCount());
  for (const SurfaceLink& s : net.surfaceLinks)
    b[s.cell] += SurfaceConductance(s, loads) * At(loads.ambient, static_cast<size_t>(s.surface), "ambient of surface");
  for (size_t i = 0; i < net.sourceCells.size(); ++i) {
    const auto& cells = net.sourceCells[i];
    // A source without cells is skipped before its power is looked up, which also keeps the
    // division below away from zero.
    if (cells.empty()) continue;
    // 7 W over two cells gives 3.5 W to each; a cell listed twice receives two shares.
    const double share = At(loads.power, i, "power of source") / static_cast<double>(cells.size());
    for (int32_t c : cells) b[c] += share;
  }
  return b;
}

std::vector<double> ToStd(const Vec& v) { return std::vector<double>(v.data(), v.data() + v.size()); }

}  // namespace

void RcNetwork::Validate() const {
  const int32_t n = CellCount();
  auto cell = [n](int32_t c, const std::string& where) {
    if (c < 0 || c >= n) throw std::invalid_argument(where + ": cell " + std::to_string(c) + " out of range");
  };
  // Comparisons are written as !(x >= 0) so that NaN fails too. Zero capacity is accepted: such a
  // cell stores no heat.
  for (size_t i = 0; i < capacity.size(); ++i)
    if (!(capacity[i] >= 0) || !std::isfinite(capacity[i]))
      throw std::invalid_argument("capacity of cell " + std::to_string(i) + " must be finite and not negative");
  for (const CellLink& l : links) {
    cell(l.a, "link");
    cell(l.b, "link");
    // The four entries of a self-link would cancel to zero on one diagonal position, so it could
    // not carry any heat.
    if (l.a == l.b) throw std::invalid_argument("link joins cell " + std::to_string(l.a) + " to itself");
    if (!(l.resistance > 0) || !std::isfinite(l.resistance))
      throw std::invalid_argument("link resistance must be finite and positive");
  }
  for (const SurfaceLink& s : surfaceLinks) {
    cell(s.cell, "surface link");
    if (s.surface < 0 || s.surface >= surfaceCount)
      throw std::invalid_argument("surface link: surface " + std::to_string(s.surface) + " out of range");
    // Strictly positive, because SurfaceConductance needs a non-zero denominator even at h = 0 and
    // SurfaceTemperature divides by this value.
    if (!(s.unitResistance > 0) || !std::isfinite(s.unitResistance))
      throw std::invalid_argument("surface link resistance must be finite and positive");
    if (!(s.resistance >= 0) || !std::isfinite(s.resistance))
      throw std::invalid_argument("surface link's cell resistance must be finite and not negative");
  }
  for (const auto& cells : sourceCells)
    for (int32_t c : cells) cell(c, "source");
}

std::vector<double> SolveSteady(const RcNetwork& net, const Loads& loads) {
  net.Validate();
  // Cells that reach no ambient have rows summing to zero, which makes K singular. A coefficient
  // of 0 cuts the path just as a missing surface link does.
  Eigen::SimplicialLDLT<SpMat> solver(Conductance(net, loads));
  if (solver.info() != Eigen::Success)
    throw std::runtime_error("the network has no steady state (a cell group without a path to an ambient)");
  Vec t = solver.solve(Forcing(net, loads));
  if (solver.info() != Eigen::Success || !t.allFinite())
    throw std::runtime_error("the steady solve failed");
  return ToStd(t);
}

// Positive flow leaves the cells. The temperatures need one value per cell and should come from a
// solve with the same loads, or the flows will not balance the sources.
std::vector<double> SurfaceHeatFlow(const RcNetwork& net, const Loads& loads, const std::vector<double>& t) {
  std::vector<double> q(static_cast<size_t>(net.surfaceCount), 0.0);
  for (const SurfaceLink& s : net.surfaceLinks)
    q[s.surface] += SurfaceConductance(s, loads) * (t[s.cell] - loads.ambient[s.surface]);
  return q;
}

// Weights each link's face by 1 / unitResistance, its area. For a cell at 310, ambient 300,
// unitResistance 2, h = 10 and resistance 0.3, the conductance is 2 and q is 20, so the face is at
// 310 - 6 = 304.
std::vector<double> SurfaceTemperature(const RcNetwork& net, const Loads& loads, const std::vector<double>& t) {
  std::vector<double> sum(static_cast<size_t>(net.surfaceCount), 0.0), weight(sum.size(), 0.0);
  for (const SurfaceLink& s : net.surfaceLinks) {
    const double w = 1.0 / s.unitResistance;
    // The face lies behind the cell's own resistance, which the heat leaving it crosses.
    const double q = SurfaceConductance(s, loads) * (t[s.cell] - loads.ambient.at(s.surface));
    sum[s.surface] += w * (t[s.cell] - q * s.resistance);
    weight[s.surface] += w;
  }
  // A surface that no link reaches has zero weight and reports its ambient instead of 0 / 0.
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = weight[i] > 0 ? sum[i] / weight[i] : loads.ambient.at(i);
  return sum;
}

void SolveTransient(const RcNetwork& net, const std::vector<double>& times, double initial, double theta,
                    const std::function<Loads(double)>& loadsAt,
                    const std::function<void(size_t, const std::vector<double>&)>& observer) {
  // The lambda may hold the times by reference because the overload finishes with it before
  // returning.
  SolveTransient(net, times.size(), [&times](size_t i) { return times[i]; }, initial, theta, loadsAt, observer);
}

void SolveTransient(const RcNetwork& net, size_t count, const std::function<double(size_t)>& timeAt, double initial,
                    double theta, const std::function<Loads(double)>& loadsAt,
                    const std::function<void(size_t, const std::vector<double>&)>& observer) {
  net.Validate();
  if (!(theta >= 0 && theta <= 1)) throw std::invalid_argument("theta must lie in [0, 1]");
  const int32_t n = net.CellCount();
  Vec c(n);
  for (int32_t i = 0; i < n; ++i) c[i] = net.capacity[i];
  Vec t = Vec::Constant(n, initial);
  // The network and theta are checked even for an empty grid, but no callback runs. With one point
  // the loads are read once and the observer is not called.
  if (count == 0) return;
  double before = timeAt(0);
  Loads previous = loadsAt(before);
  SpMat kPrev = Conductance(net, previous);
  Vec bPrev = Forcing(net, previous);
  Eigen::SimplicialLDLT<SpMat> solver;
  // No accepted step is negative, so the first step always factorises.
  double factoredStep = -1;
  SpMat factoredK;
  bool analysed = false;
  for (size_t i = 1; i < count; ++i) {
    const double time = timeAt(i);
    const double dt = time - before;
    before = time;
    // Written as a negation so that a NaN time is refused as well.
    if (!(dt > 0)) throw std::invalid_argument("time points must be strictly ascending");
    Loads now = loadsAt(time);
    SpMat k = Conductance(net, now);
    Vec b = Forcing(net, now);
    // Comparing the values is enough: every k is built from the same links, so the positions of
    // its entries do not change. The count is tested first and keeps std::equal within both
    // arrays, as factoredK starts out empty.
    const bool same = dt == factoredStep && k.nonZeros() == factoredK.nonZeros() &&
                      std::equal(k.valuePtr(), k.valuePtr() + k.nonZeros(), factoredK.valuePtr());
    if (!same) {
      // Added as a matrix of its own: a cell without a link has no diagonal entry in k, and
      // writing through the diagonal of a sparse matrix reaches only entries it holds.
      SpMat capacities(n, n);
      capacities.reserve(Eigen::VectorXi::Constant(n, 1));
      for (int32_t j = 0; j < n; ++j) capacities.insert(j, j) = c[j] / dt;
      SpMat a = k * theta + capacities;
      // The pattern is the same for every step, so the symbolic analysis is done once and later
      // changes of dt or k repeat only the numeric part.
      if (!analysed) {
        solver.analyzePattern(a);
        analysed = true;
      }
      solver.factorize(a);
      if (solver.info() != Eigen::Success) throw std::runtime_error("the transient step matrix is singular");
      factoredStep = dt;
      factoredK = k;
    }
    // Solves (C/dt + theta K) t = C/dt t_old + theta b + (1 - theta)(b_old - K_old t_old). One
    // cell with C = 2, 1.5 K/W to 300 K, 4 W, starting at 350 with dt = 1 and theta = 1: 904 /
    // 2.6667 = 339 K.
    Vec rhs = c.cwiseProduct(t) / dt + theta * b + (1 - theta) * bPrev;
    if (theta < 1) rhs -= (1 - theta) * (kPrev * t);
    t = solver.solve(rhs);
    if (!t.allFinite()) throw std::runtime_error("the transient solve diverged");
    observer(i, ToStd(t));
    // Carried over on every step, even when the factorisation was reused. Moving k out is possible
    // because factoredK holds a copy.
    kPrev = std::move(k);
    bPrev = std::move(b);
  }
}

bool ReplaceOutputFile(const std::filesystem::path& file, std::string_view text, std::error_code* error) {
  // Each file has its own crash points, so that a test can stop a save at any one of them.
  const std::string name = file.filename().string();
  // The options keep bare pointers into these strings, so both must live until the replace call
  // returns.
  const std::string midWrite = "rom_engine_mid_write:" + name, beforeRename = "rom_engine_before_rename:" + name;
  platform::files::ReplaceOptions options;
  options.points.mid_write = midWrite.c_str();
  options.points.before_rename = beforeRename.c_str();
  return platform::files::ReplaceFileAtomically(file, text, options, error);
}

namespace {

void Replace(const std::filesystem::path& file, const std::string& text) {
  std::error_code error;
  if (!ReplaceOutputFile(file, text, &error))
    throw std::runtime_error("cannot write " + file.string() + ": " + error.message());
}

}  // namespace

std::string SpiceNetlistText(const RcNetwork& net, const Loads& loads, double initial, double tStep, double tEnd) {
  net.Validate();
  std::ostringstream out;
  out.precision(17);
  out << "* thermal RC network: node voltage = temperature [K], current = heat flow [W]\n";
  // Nodes are numbered from 1 because node 0 is ground in SPICE. Cells without capacity get no C
  // card.
  for (int32_t i = 0; i < net.CellCount(); ++i)
    if (net.capacity[i] > 0) out << "C" << i + 1 << " n" << i + 1 << " 0 " << net.capacity[i] << "\n";
  // One counter runs through cell links and surface links, so that no two resistors share a name.
  size_t r = 0;
  for (const CellLink& l : net.links) out << "R" << ++r << " n" << l.a + 1 << " n" << l.b + 1 << " " << l.resistance << "\n";
  for (const SurfaceLink& s : net.surfaceLinks)
    out << "R" << ++r << " n" << s.cell + 1 << " amb" << s.surface + 1 << " " << 1.0 / SurfaceConductance(s, loads) << "\n";
  for (int32_t s = 0; s < net.surfaceCount; ++s) out << "VAMB" << s + 1 << " amb" << s + 1 << " 0 DC " << loads.ambient.at(s) << "\n";
  size_t q = 0;
  for (size_t s = 0; s < net.sourceCells.size(); ++s) {
    const auto& cells = net.sourceCells[s];
    for (int32_t cell : cells)  // current flows from 0 into the cell node through the source
      out << "I" << ++q << " 0 n" << cell + 1 << " DC " << loads.power.at(s) / static_cast<double>(cells.size()) << "\n";
  }
  // With uic the transient starts from the .ic voltages rather than from a computed operating
  // point.
  if (tEnd > 0) {
    out << ".ic";
    for (int32_t i = 0; i < net.CellCount(); ++i) out << " v(n" << i + 1 << ")=" << initial;
    out << "\n.tran " << tStep << " " << tEnd << " uic\n";
  } else {
    out << ".op\n";
  }
  out << ".end\n";
  return out.str();
}

void WriteSpiceNetlist(const RcNetwork& net, const Loads& loads, double initial, double tStep, double tEnd,
                       const std::filesystem::path& file) {
  Replace(file, SpiceNetlistText(net, loads, initial, tStep, tEnd));
}

std::string ConductanceMatrixText(const RcNetwork& net, const Loads& loads) {
  net.Validate();
  SpMat k = Conductance(net, loads);
  std::ostringstream out;
  out.precision(17);
  // Both triangles of K are written, as "general" requires, with indices from 1.
  out << "%%MatrixMarket matrix coordinate real general\n" << k.rows() << " " << k.cols() << " " << k.nonZeros() << "\n";
  for (int j = 0; j < k.outerSize(); ++j)
    for (SpMat::InnerIterator it(k, j); it; ++it) out << it.row() + 1 << " " << it.col() + 1 << " " << it.value() << "\n";
  return out.str();
}

std::string CapacityMatrixText(const RcNetwork& net) {
  net.Validate();
  std::ostringstream cap;
  cap.precision(17);
  cap << "%%MatrixMarket matrix coordinate real general\n" << net.CellCount() << " " << net.CellCount() << " "
      << net.CellCount() << "\n";
  // Zero capacities are written too, so the number of entries matches the count in the header.
  for (int32_t i = 0; i < net.CellCount(); ++i) cap << i + 1 << " " << i + 1 << " " << net.capacity[i] << "\n";
  return cap.str();
}

void WriteMatrixMarket(const RcNetwork& net, const Loads& loads, const std::filesystem::path& kFile,
                       const std::filesystem::path& cFile) {
  // Both texts are built before either file is touched, so invalid input throws with the old pair
  // still in place.
  const std::string k = ConductanceMatrixText(net, loads);
  const std::string c = CapacityMatrixText(net);
  Replace(kFile, k);
  Replace(cFile, c);
}

}  // namespace rom_engine
