// The RC network against closed forms, against its own energy balance, and (where installed)
// against a circuit simulator and a stiff ODE integrator on the exported network.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rom_engine/rc_network.h"

namespace fs = std::filesystem;
using rom_engine::Loads;
using rom_engine::RcNetwork;

namespace {

// n cells in a row, cell i linked to i+1 by r; the last cell to the ambient through rAmb at h = 1;
// the source heats the first cell.
RcNetwork Rod(int n, double c, double r, double rAmb) {
  // Heat enters at cell 0 and can leave only at cell n - 1, so in the steady state the full power
  // crosses every link. That is what gives the tests their closed forms.
  RcNetwork net;
  net.capacity.assign(n, c);
  // With n = 1 the loop adds nothing, and the single cell is both heated and cooled.
  for (int i = 0; i + 1 < n; ++i) net.links.push_back({i, i + 1, r});
  // The link's own resistance keeps its default of 0, so the path to ambient is simply rAmb / h.
  net.surfaceLinks.push_back({n - 1, 0, rAmb});
  net.surfaceCount = 1;
  net.sourceCells = {{0}};
  return net;
}

fs::path TempDir(const std::string& name) {
  // The process id keeps test runs in parallel processes apart; the removal clears what an earlier
  // process with the same id may have left.
  fs::path p = fs::temp_directory_path() / ("rom_engine_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// The shell's "command -v" exits with 0 when it can resolve the name, without running the tool.
bool Have(const std::string& command) { return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0; }

// Returns what the command writes to standard output, or an empty string if it cannot be started.
// Error output is included only when the command itself redirects it, and the exit status is not
// reported.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The first interpreter that has scipy: the user's, else the system's.
std::string PythonWithScipy() {
  // Tries the import itself, since an interpreter may be present without the package. An empty
  // result tells the caller to skip.
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import scipy' >/dev/null 2>&1").c_str()) == 0) return p;
  return {};
}

}  // namespace

struct SteadyCase {
  const char* what;
  int cells;
  double r, rAmb, h, ambient, power;
};

TEST(RcNetworkTest, SteadyTemperaturesFollowTheSeriesResistance) {
  const SteadyCase cases[] = {
      {"one cell", 1, 1.0, 2.0, 1.0, 300.0, 5.0},        // T = Tamb + P*Ramb
      {"coefficient scales the ambient link", 1, 1.0, 2.0, 4.0, 300.0, 5.0},
      {"two cells in series", 2, 0.5, 2.0, 1.0, 280.0, 3.0},
      {"ten cells", 10, 0.1, 1.0, 2.0, 250.0, 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RcNetwork net = Rod(c.cells, 1.0, c.r, c.rAmb);
    const Loads loads{{c.h}, {c.ambient}, {c.power}};
    const auto t = rom_engine::SolveSteady(net, loads);
    // For the ten cells this is 1 / 2 = 0.5 K/W, so the last cell is at 250 + 10 * 0.5 = 255 and
    // the first at 250 + 10 * (0.5 + 9 * 0.1) = 264.
    const double rToAmbient = c.rAmb / c.h;
    // The last cell sits P*Ramb above ambient; each link upstream adds P*r.
    for (int i = 0; i < c.cells; ++i)
      EXPECT_NEAR(t[i], c.ambient + c.power * (rToAmbient + (c.cells - 1 - i) * c.r), 1e-9) << "cell " << i;
    EXPECT_NEAR(rom_engine::SurfaceHeatFlow(net, loads, t)[0], c.power, 1e-9);  // energy balance
  }
}

TEST(RcNetworkTest, SteadyEnergyBalanceOfABranchedNetwork) {
  RcNetwork net;
  net.capacity.assign(5, 1.0);
  // Links 0-1, 1-3, 3-4 and 4-0 close a loop, so heat has parallel paths and the simple series
  // formula does not apply.
  net.links = {{0, 1, 0.3}, {1, 2, 0.7}, {1, 3, 0.2}, {3, 4, 1.1}, {0, 4, 2.0}};
  net.surfaceLinks = {{2, 0, 0.5}, {4, 1, 0.25}, {3, 1, 3.0}};
  net.surfaceCount = 2;
  net.sourceCells = {{0, 1}, {4}};
  const Loads loads{{10.0, 3.0}, {290.0, 310.0}, {7.0, 2.5}};
  const auto t = rom_engine::SolveSteady(net, loads);
  const auto q = rom_engine::SurfaceHeatFlow(net, loads, t);
  // The ambients differ, so the split between the surfaces depends on the network. Only the sum is
  // fixed by the sources: 7 + 2.5 = 9.5 W.
  EXPECT_NEAR(q[0] + q[1], 9.5, 1e-9);
}

TEST(RcNetworkTest, RefusesNetworksWithBadIndicesOrValues) {
  RcNetwork net = Rod(2, 1.0, 1.0, 1.0);
  // The rod has cells 0 and 1 only, so index 5 is out of range.
  net.links.push_back({0, 5, 1.0});
  EXPECT_THROW(rom_engine::SolveSteady(net, Loads{{1}, {300}, {1}}), std::invalid_argument);
  net = Rod(2, 1.0, 1.0, 1.0);
  // Zero resistance would mean an infinite conductance.
  net.links[0].resistance = 0;
  EXPECT_THROW(rom_engine::SolveSteady(net, Loads{{1}, {300}, {1}}), std::invalid_argument);
  net = Rod(2, 1.0, 1.0, 1.0);
  // The network itself is valid here; the missing power is noticed while the right-hand side is
  // assembled.
  EXPECT_THROW(rom_engine::SolveSteady(net, Loads{{1}, {300}, {}}), std::invalid_argument);  // a source without power
}

// One cell: T(t) = Tss + (T0 - Tss) exp(-t / (C R)).
double OneCellError(double theta, int steps) {
  const double c = 2.0, r = 1.5, p = 4.0, amb = 300.0, t0 = 350.0, end = 3.0;
  RcNetwork net = Rod(1, c, 1.0, r);
  std::vector<double> times;
  // Each time is computed from its index rather than by adding steps, so rounding does not build
  // up and the last point is exactly the end time.
  for (int i = 0; i <= steps; ++i) times.push_back(end * i / steps);
  double last = 0;
  rom_engine::SolveTransient(net, times, t0, theta, [&](double) { return Loads{{1.0}, {amb}, {p}}; },
                             [&](size_t, const std::vector<double>& t) { last = t[0]; });
  // Steady value 300 + 4 * 1.5 = 306. The time constant is 2 * 1.5 = 3, equal to the end time, so
  // the exact result is 306 + 44 / e, about 322.19.
  const double tss = amb + p * r;
  return std::abs(last - (tss + (t0 - tss) * std::exp(-end / (c * r))));
}

TEST(RcNetworkTest, TransientFollowsTheTimeConstantWithTheSchemesOrder) {
  struct Case {
    double theta;
    double order;
  } cases[] = {{1.0, 1.0}, {0.5, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theta);
    // Halving the step divides the error by 2 to the power of the order, about 2 for theta 1 and 4
    // for theta 0.5, so the base-2 logarithm of the ratio gives the order itself.
    const double e1 = OneCellError(c.theta, 40), e2 = OneCellError(c.theta, 80), e3 = OneCellError(c.theta, 160);
    EXPECT_NEAR(std::log2(e1 / e2), c.order, 0.1);
    EXPECT_NEAR(std::log2(e2 / e3), c.order, 0.1);
  }
  EXPECT_LT(OneCellError(0.5, 1000), 1e-5);
}

TEST(RcNetworkTest, TransientEnergyBalanceHoldsStepByStep) {
  // Implicit Euler conserves exactly: stored heat change = input - outflow at the new state.
  const RcNetwork net = Rod(6, 0.7, 0.4, 1.2);
  // Steps of 0.5, 0.5, 1 and 2 cover both a repeated step, which can reuse the factorisation, and
  // changed steps, which cannot.
  std::vector<double> times{0, 0.5, 1.0, 2.0, 4.0};
  const double amb = 300, p = 6;
  std::vector<double> previous(6, 300.0);
  size_t seen = 0;
  rom_engine::SolveTransient(net, times, 300.0, 1.0, [&](double) { return Loads{{1.0}, {amb}, {p}}; },
                             [&](size_t i, const std::vector<double>& t) {
                               double stored = 0;
                               for (size_t k = 0; k < t.size(); ++k) stored += 0.7 * (t[k] - previous[k]);
                               // Only the last cell meets the ambient, through 1.2 K/W at a
                               // coefficient of 1.
                               const double out = (t[5] - amb) / 1.2;
                               EXPECT_NEAR(stored / (times[i] - times[i - 1]), p - out, 1e-9);
                               // Must follow the check, which needs the state before this step.
                               previous = t;
                               ++seen;
                             });
  // The balance is checked inside the observer, so without this count a solve that never called it
  // would pass. Five time points give four calls, as the initial state is not reported.
  EXPECT_EQ(seen, 4u);
}

// A cell that no link touches keeps its temperature: its heat capacity alone is on its row, and
// the step must not write outside what the conductance matrix holds.
TEST(RcNetworkTest, ACellWithoutLinksKeepsItsTemperatureInATransient) {
  RcNetwork net = Rod(2, 1.0, 1.0, 1.0);
  // Its row holds only 3 / 0.5 = 6 on the diagonal and the right-hand side is 6 * 320, so the
  // solve returns 320.
  net.capacity.push_back(3.0);  // a third cell, linked to nothing
  std::vector<double> times{0, 0.5, 1.0};
  std::vector<double> last;
  rom_engine::SolveTransient(net, times, 320.0, 1.0, [&](double) { return Loads{{1.0}, {300}, {2}}; },
                             [&](size_t, const std::vector<double>& t) { last = t; });
  ASSERT_EQ(last.size(), 3u);
  EXPECT_DOUBLE_EQ(last[2], 320.0);
  // Shows that the solve did advance the linked cells, so the unchanged third cell is not just the
  // initial state handed back.
  EXPECT_NE(last[0], 320.0);
}

// A 20-cell rod solved here and by the outside reference tools on the exported files.
class RodAgainstPeers : public ::testing::Test {
 protected:
  static constexpr int kCells = 20;
  const double c = 5.0, r = 0.05, rAmb = 0.2, amb = 300.0, p = 20.0, t0 = 300.0, end = 20.0;
  // Members are initialised in the order of their declaration, so the rod must stay below the
  // constants it is built from.
  RcNetwork net = Rod(kCells, c, r, rAmb);
  // Final cell temperatures from the Crank-Nicolson scheme with equal steps; 2000 steps over 20 s
  // are 0.01 s each.
  std::vector<double> Ours(int steps) {
    std::vector<double> times;
    for (int i = 0; i <= steps; ++i) times.push_back(end * i / steps);
    std::vector<double> last;
    rom_engine::SolveTransient(net, times, t0, 0.5, [&](double) { return Loads{{1.0}, {amb}, {p}}; },
                               [&](size_t, const std::vector<double>& t) { last = t; });
    return last;
  }
};

TEST_F(RodAgainstPeers, AgreesWithTheCircuitSimulatorOnTheNetlist) {
  if (!Have("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  const fs::path dir = TempDir("spice");
  // The step of 0.01 matches the one used by Ours(2000) below.
  rom_engine::WriteSpiceNetlist(net, Loads{{1.0}, {amb}, {p}}, t0, 0.01, end, dir / "rod.cir");
  // Ask for the first and last node at the end time.
  std::ofstream ctl(dir / "rod.cir", std::ios::app);
  ctl.close();
  std::string text;
  {
    std::ifstream in(dir / "rod.cir");
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // The search runs from the back to find the closing card, and the control block goes in before
  // it. Nodes count from 1, so n1 and n20 are cells 0 and 19.
  text.replace(text.rfind(".end"), 4,
               ".control\nset noaskquit\nrun\nlet last = length(time) - 1\nprint v(n1)[last] v(n20)[last]\n.endc\n.end");
  // The stream is closed at the end of the statement, so the simulator reads the complete file.
  std::ofstream(dir / "rod.cir") << text;
  const std::string out = Capture("cd '" + dir.string() + "' && ngspice -b rod.cir 2>&1");
  auto value = [&](const std::string& key) {
    const size_t at = out.find(key);
    EXPECT_NE(at, std::string::npos) << out;
    // Reads the number after the first equals sign that follows the key. A missing key has already
    // failed the test, and returning 0 avoids searching from an invalid position.
    return at == std::string::npos ? 0.0 : std::stod(out.substr(out.find('=', at) + 1));
  };
  const auto ours = Ours(2000);
  EXPECT_NEAR(value("v(n1)[last]"), ours[0], 0.05);
  EXPECT_NEAR(value("v(n20)[last]"), ours[19], 0.05);
  fs::remove_all(dir);
}

TEST_F(RodAgainstPeers, AgreesWithAStiffIntegratorOnTheMatrixFiles) {
  const std::string python = PythonWithScipy();
  if (python.empty()) GTEST_SKIP() << "python3 with scipy is not installed";
  const fs::path dir = TempDir("scipy");
  rom_engine::WriteMatrixMarket(net, Loads{{1.0}, {amb}, {p}}, dir / "K.mtx", dir / "C.mtx");
  // The matrix files hold only K and C, so the script builds the load vector itself: 20 W in cell
  // 0 and 300 / 0.2 from the ambient in cell 19. These numbers, the start temperature and the end
  // time repeat the fixture's constants and must change with them.
  std::ofstream(dir / "check.py") << "import numpy as np, scipy.io, scipy.integrate\n"
                                     "K = scipy.io.mmread('K.mtx').tocsr(); C = scipy.io.mmread('C.mtx').diagonal()\n"
                                     "b = np.zeros(20); b[0] = 20.0; b[19] += 300.0 / 0.2\n"
                                     "f = lambda t, T: (b - K @ T) / C\n"
                                     "s = scipy.integrate.solve_ivp(f, (0, 20), np.full(20, 300.0), method='BDF', rtol=1e-9, atol=1e-9)\n"
                                     "print(repr(s.y[0, -1]), repr(s.y[19, -1]))\n";
  std::istringstream in(Capture("cd '" + dir.string() + "' && " + python + " check.py"));
  double first = 0, last = 0;
  ASSERT_TRUE(in >> first >> last);
  const auto ours = Ours(2000);
  EXPECT_NEAR(first, ours[0], 1e-4);
  EXPECT_NEAR(last, ours[19], 1e-4);
  fs::remove_all(dir);
}
