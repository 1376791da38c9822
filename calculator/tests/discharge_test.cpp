#include <gtest/gtest.h>

#include <cmath>

#include "calculator/catalogue.h"
#include "calculator/discharge.h"

namespace numaro {
namespace {

// Air at 100 bar and 300 K in 50 l, through a 5 mm orifice into 1 bar.
DischargeInputs Air(double outputs) { return {100e5, 300.0, 0.029, 0.05, 1e5, 0.8, 0.005, 1.4, outputs}; }

// While the orifice is choked dπ/dt = −C·π^((3k−1)/(2k)), whose solution is
// π(t) = (1 + C·(k−1)/(2k)·t)^(−2k/(k−1)).
double ChokedPi(double c, double k, double t) { return std::pow(1.0 + c * (k - 1) / (2 * k) * t, -2 * k / (k - 1)); }

double WorstChokedError(const DischargeResult& r, const DischargeInputs& in) {
  const double ra = in.pa / in.p0;
  const double choked = ra * std::pow((in.k + 1) / 2, in.k / (in.k - 1));
  double worst = 0;
  for (const DischargeRow& row : r.rows) {
    const double pi = row.p / in.p0;
    if (pi < 1.05 * choked) break;
    worst = std::max(worst, std::abs(pi - ChokedPi(r.rate_constant, in.k, row.t)));
  }
  return worst;
}

TEST(Discharge, FollowsTheChokedClosedFormAtSecondOrder) {
  const DischargeInputs coarse = Air(50), fine = Air(100);
  const DischargeResult a = RunDischarge(coarse), b = RunDischarge(fine);
  ASSERT_TRUE(a.finished && b.finished);
  const double ea = WorstChokedError(a, coarse), eb = WorstChokedError(b, fine);
  EXPECT_LT(ea, 1e-3);
  EXPECT_GT(eb, 0.0);
  EXPECT_NEAR(ea / eb * (b.dt / a.dt) * (b.dt / a.dt), 1.0, 0.35) << ea << " " << eb;
}

TEST(Discharge, EndsWithinATenthOfAPercentOfAmbient) {
  for (double outputs : {0.0, 3.0, 20.0, 400.0}) {
    const DischargeInputs in = Air(outputs);
    const DischargeResult r = RunDischarge(in);
    ASSERT_TRUE(r.finished);
    ASSERT_GE(r.rows.size(), 2u);
    const DischargeRow& last = r.rows.back();
    EXPECT_GE(last.p, in.pa) << outputs;
    EXPECT_LT(last.p - in.pa, in.pa / 1000) << outputs;
    // Only the last row is that close; pressure and mass fall, time rises.
    for (std::size_t i = 1; i < r.rows.size(); ++i) {
      EXPECT_GT(r.rows[i].t, r.rows[i - 1].t);
      EXPECT_LT(r.rows[i].p, r.rows[i - 1].p);
      EXPECT_LT(r.rows[i].m, r.rows[i - 1].m);
      if (i + 1 < r.rows.size()) {
        EXPECT_GE(r.rows[i].p - in.pa, in.pa / 1000);
      }
    }
    // The first row is the initial state: m0 = p0·V/(R·T0).
    EXPECT_NEAR(r.rows[0].m, 100e5 * 0.05 / (8314.0 / 29.0) / 300.0, 1e-9);
  }
}

TEST(Discharge, VesselAtAmbientGivesOneRow) {
  DischargeInputs in = Air(10);
  in.pa = in.p0;
  const DischargeResult r = RunDischarge(in);
  EXPECT_EQ(r.rows.size(), 1u);
}

TEST(Discharge, ModuleRunWritesItsTableAndFrame) {
  CNumaroDoc doc;
  doc.modules.push_back(MakeModule(5));
  CModule& m = *doc.modules[0];
  const DischargeInputs in = Air(4);
  const double v[] = {in.p0, in.T0, in.molar_mass, in.volume, in.pa, in.mu, in.diameter, in.k, in.outputs};
  std::string why;
  EXPECT_FALSE(RunModule(doc, m, &why));
  EXPECT_EQ(why, m.FindInput(3)->m_strLabel);
  for (int i = 0; i < 9; ++i) {
    m.FindInput(3 + i)->m_dValue = v[i];
    m.FindInput(3 + i)->m_bDefined = true;
  }
  doc.cells.push_back(std::make_unique<CCellText>(2, 2, "kept"));
  ASSERT_TRUE(RunModule(doc, m, &why)) << why;
  const std::size_t rows = static_cast<std::size_t>(m.m_nRowCount - 3);
  EXPECT_EQ(doc.cells.size(), 1 + 6 * rows);
  EXPECT_EQ(doc.cells[0]->m_strText, "kept");
  EXPECT_EQ(doc.FindCell(8, 1)->m_strText, "0");
  EXPECT_EQ(doc.FindCell(9, 1)->m_strText, "1");
  EXPECT_EQ(doc.FindCell(8, 4)->m_dValue, in.p0);
  EXPECT_EQ(doc.FindCell(8, 4)->m_nUnitKind, kind::pressure);
  // A second run replaces the table.
  ASSERT_TRUE(RunModule(doc, m, &why));
  EXPECT_EQ(doc.cells.size(), 1 + 6 * rows);
  m.FindInput(10)->m_dValue = 1.0;  // k = 1 leaves the calculation undefined
  EXPECT_FALSE(RunModule(doc, m, &why));
}

// A discharge from 10⁴ times ambient cut into 99 999 output times needs more steps than a pass
// may take: the run is refused as unfinished and leaves the sheet as it was.
TEST(Discharge, AnUnfinishedDischargeIsRefusedAndWritesNothing) {
  CNumaroDoc doc;
  doc.modules.push_back(MakeModule(5));
  CModule& m = *doc.modules[0];
  const double v[] = {1e9, 300.0, 0.029, 0.05, 1e5, 0.8, 0.005, 1.4, 99999};
  for (int i = 0; i < 9; ++i) {
    m.FindInput(3 + i)->m_dValue = v[i];
    m.FindInput(3 + i)->m_bDefined = true;
  }
  std::string why = "before";
  bool unfinished = false;
  EXPECT_FALSE(RunModule(doc, m, &why, &unfinished));
  EXPECT_TRUE(unfinished);
  EXPECT_EQ(why, "");
  EXPECT_EQ(m.m_nRowCount, 3);
  EXPECT_TRUE(doc.cells.empty());
  // An undefined input is not an unfinished discharge.
  m.FindInput(4)->m_bDefined = false;
  EXPECT_FALSE(RunModule(doc, m, &why, &unfinished));
  EXPECT_FALSE(unfinished);
  EXPECT_EQ(why, m.FindInput(4)->m_strLabel);
}

}  // namespace
}  // namespace numaro
