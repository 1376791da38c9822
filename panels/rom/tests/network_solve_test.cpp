// End to end: a network typed into the panel is generated into a reduced-order model by the
// wrapper library and solved steady; its temperatures match numpy's independent solve of the
// same network, and the result column shows them.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "panels/rom/tests/network_fixture.h"
#include "platform/base/text.h"

using namespace romtest;

namespace {
std::string PythonWithNumpy() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import numpy' >/dev/null 2>&1").c_str()) == 0) return p;
  return {};
}
}  // namespace

TEST_F(NetworkPanelTest, AnAssembledNetworkSolvesAsNumpySolvesIt) {
  ASSERT_NE(Open(), nullptr);
  // Four nodes typed into the "*" row, each with capacitance, ambient resistance and power.
  const wchar_t* names[] = {L"Die", L"Case", L"Board", L"Sink"};
  const wchar_t* capacitance[] = {L"0.5", L"4", L"20", L"80"};
  const wchar_t* ambient[] = {L"0", L"0", L"40", L"1.5"};
  const wchar_t* power[] = {L"12", L"0", L"1.5", L"0"};
  for (int i = 0; i < 4; ++i) {
    TypeIntoCell(i + 1, 1, names[i]);
    TypeIntoCell(i + 1, frame->m_colCapacitance, capacitance[i]);
    if (std::wstring(ambient[i]) != L"0") TypeIntoCell(i + 1, frame->m_colParam1233, ambient[i]);
    if (std::wstring(power[i]) != L"0") TypeIntoCell(i + 1, frame->m_colParam504, power[i]);
  }
  ASSERT_EQ(network->Size(), 4u);
  // Links in the lower triangle: Case-Die 0.8, Board-Case 2.5, Sink-Case 0.3, Sink-Board 6.
  TypeIntoCell(2, frame->NodeIndexToColumn(0), L"0.8");
  TypeIntoCell(3, frame->NodeIndexToColumn(1), L"2.5");
  TypeIntoCell(4, frame->NodeIndexToColumn(1), L"0.3");
  TypeIntoCell(4, frame->NodeIndexToColumn(2), L"6");
  ASSERT_DOUBLE_EQ(LinkValue(3, 1), 0.3);
  ASSERT_DOUBLE_EQ(network->Node(0)->power->Value(), 12);
  ASSERT_DOUBLE_EQ(network->Node(3)->ambientResistance->Value(), 1.5);

  const double ambientT = 298.15;
  std::string error;
  ASSERT_TRUE(standin_rom::GenerateAndSolve(*network, platform::WidePath(Folder() / "rom"), ambientT, error)) << error;
  ASSERT_EQ(network->results.size(), 4u);
  frame->RefreshGrid(false);
  EXPECT_NE(Cell(1, frame->m_colResult).find(L"\u00B0C"), std::wstring::npos) << "the result column shows it";

  const std::string python = PythonWithNumpy();
  if (python.empty()) GTEST_SKIP() << "numpy is not installed";
  // The same network written out from the objects, solved by numpy alone.
  std::ostringstream net;
  net.precision(17);
  net << "n=4\nTa=" << ambientT << "\nC=[";
  for (std::size_t i = 0; i < 4; ++i) net << network->Node(i)->capacitance->Value() << ",";
  net << "]\nP=[";
  for (std::size_t i = 0; i < 4; ++i) net << network->Node(i)->power->Value() << ",";
  net << "]\nRa=[";
  for (std::size_t i = 0; i < 4; ++i) net << network->Node(i)->ambientResistance->Value() << ",";
  net << "]\nL=[";
  for (std::size_t k = 0; k < 4; ++k)
    for (std::size_t j = 0; j < k; ++j)
      if (LinkValue(k, j) > 0) net << "(" << k << "," << j << "," << LinkValue(k, j) << "),";
  net << "]\n";
  const auto script = Folder() / "solve.py";
  std::ofstream(script) << net.str() << R"(
import numpy as np
G = np.zeros((n, n)); b = np.array(P, dtype=float)
for k, j, r in L:
    g = 1.0 / r
    G[k, k] += g; G[j, j] += g; G[k, j] -= g; G[j, k] -= g
for i in range(n):
    if Ra[i] > 0:
        G[i, i] += 1.0 / Ra[i]; b[i] += Ta / Ra[i]
for t in np.linalg.solve(G, b):
    print(repr(float(t)))
)";
  const auto out = Folder() / "numpy.txt";
  ASSERT_EQ(std::system((python + " '" + script.string() + "' > '" + out.string() + "'").c_str()), 0);
  std::ifstream in(out);
  for (std::size_t i = 0; i < 4; ++i) {
    double expected = 0;
    ASSERT_TRUE(in >> expected);
    EXPECT_NEAR(network->results[network->Node(i)->GetKey().str()], expected, 1e-9) << i;
  }
}
