#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <utility>

#include "calculator/catalogue.h"
#include "calculator/gas_dynamics.h"

namespace numaro {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Isentropic values for k = 1.4, as tabulated by NACA Report 1135: M, p/p0, T/T0, ρ/ρ0,
// A/A*, and behind a normal shock M2. T, P, E and q take the Mach number in L's place.
struct NacaRow {
  double mach, p, t, rho, area, m2;
};
constexpr NacaRow naca[] = {
    {0.5, 0.84302, 0.95238, 0.88517, 1.3398, 0},
    {1.0, 0.52828, 0.83333, 0.63394, 1.0000, 1.0},
    {1.5, 0.27240, 0.68966, 0.39498, 1.1762, 0.70109},
    {2.0, 0.12780, 0.55556, 0.23005, 1.6875, 0.57735},
    {3.0, 0.02722, 0.35714, 0.07623, 4.2346, 0.47519},
};

TEST(GasDynamics, MachFormRatiosMatchNacaTables) {
  const double k = 1.4;
  for (const NacaRow& row : naca) {
    EXPECT_NEAR(gd::pressure_ratio(row.mach, k), row.p, 6e-5) << row.mach;
    EXPECT_NEAR(gd::temperature_ratio(row.mach, k), row.t, 6e-5) << row.mach;
    EXPECT_NEAR(gd::density_ratio(row.mach, k), row.rho, 6e-5) << row.mach;
    EXPECT_NEAR(gd::area_ratio(row.mach, k), row.area, 6e-5 * row.area) << row.mach;
    if (row.m2 == 0) continue;
    // Behind the shock λ2 = 1/λ1.
    const double lambda = gd::lambda_from_mach(row.mach, k);
    EXPECT_NEAR(gd::mach_from_lambda(1.0 / lambda, k), row.m2, 6e-5) << row.mach;
  }
}

TEST(GasDynamics, VelocityCoefficientFormsAgreeWithTheMachForm) {
  for (double k : {1.1, 1.3, 1.4, 5.0 / 3.0}) {
    EXPECT_DOUBLE_EQ(gd::lambda_from_mach(1.0, k), 1.0);
    for (double m : {0.1, 0.7, 1.0, 2.5, 8.0}) {
      const double l = gd::lambda_from_mach(m, k);
      EXPECT_NEAR(gd::mach_from_lambda(l, k), m, 1e-12 * m);
      // a/a0 of the velocity coefficient, squared, is T/T0 of the Mach number.
      EXPECT_NEAR(gd::sound_ratio(l, k) * gd::sound_ratio(l, k), gd::temperature_ratio(m, k), 1e-14);
      // λ² never exceeds (k+1)/(k−1).
      EXPECT_LT(l * l, (k + 1) / (k - 1));
      // z(λ) is symmetric under λ → 1/λ, as across a normal shock.
      EXPECT_NEAR(gd::z(l), gd::z(1.0 / l), 1e-12 * gd::z(l));
    }
    EXPECT_NEAR(gd::area_ratio(1.0, k), 1.0, 1e-15);
  }
}

TEST(GasDynamics, InversesReturnL) {
  for (double k : {1.2, 1.4, 5.0 / 3.0}) {
    for (double l : {0.2, 0.8, 1.0, 2.0, 3.5}) {
      EXPECT_NEAR(gd::l_from_temperature_ratio(gd::temperature_ratio(l, k), k), l, 1e-12 * l) << k;
      EXPECT_NEAR(gd::l_from_pressure_ratio(gd::pressure_ratio(l, k), k), l, 1e-12 * l) << k;
      EXPECT_NEAR(gd::l_from_density_ratio(gd::density_ratio(l, k), k), l, 1e-12 * l) << k;
    }
  }
}

// One solve of one kind: the values in list order, the column asked for and what it holds
// afterwards. The numbers are the kinds' closed forms worked by hand; kNaN and kInf stand
// for the non-finite results of arithmetic outside a relation's domain.
struct SolveCase {
  const char* cls;
  int col;
  double v[6];
  double expected;
};

constexpr double kHalfPi = std::numbers::pi / 2;

constexpr SolveCase solve_cases[] = {
    // Stagnation temperature: "_To" "_T#" "_V" "_Cp".
    {"CFormula_Stagnation_Temperature", 2, {0, 300, 100, 1005}, 304.975124378},
    {"CFormula_Stagnation_Temperature", 3, {310, 0, 100, 1005}, 305.024875622},
    {"CFormula_Stagnation_Temperature", 4, {310, 300, 0, 1005}, 141.774468788},
    {"CFormula_Stagnation_Temperature", 5, {310, 300, 100, 0}, 500},
    {"CFormula_Stagnation_Temperature", 5, {300, 300, 100, 7}, kInf},
    {"CFormula_Stagnation_Temperature", 5, {300, 300, 0, 7}, kNaN},
    // Stagnation pressure: "_Po" "_P#" "_Ro" "_V".
    {"CFormula_Stagnation_Pressure", 2, {0, 101325, 1.2, 50}, 102825},
    {"CFormula_Stagnation_Pressure", 3, {102825, 0, 1.2, 50}, 101325},
    {"CFormula_Stagnation_Pressure", 4, {102000, 101325, 0, 50}, 0.54},
    {"CFormula_Stagnation_Pressure", 5, {102000, 101325, 1.2, 0}, 33.5410196625},
    {"CFormula_Stagnation_Pressure", 5, {101000, 101325, 1.2, 0}, kNaN},
    // Stagnation pressure losses and the ram effect: "_dPo"/"_h" "_Ro" "_V".
    {"CFormula_Stagnation_Pressure_Losses", 2, {0, 1.2, 30}, 540},
    {"CFormula_Stagnation_Pressure_Losses", 3, {700, 0, 30}, 1.55555555556},
    {"CFormula_Stagnation_Pressure_Losses", 4, {700, 1.2, 0}, 34.1565025532},
    {"CFormula_Ram_Effect", 2, {0, 1.2, 30}, 540},
    {"CFormula_Ram_Effect", 3, {700, 0, 30}, 1.55555555556},
    {"CFormula_Ram_Effect", 4, {700, 1.2, 0}, 34.1565025532},
    {"CFormula_Ram_Effect", 3, {700, 1.2, 0}, kInf},
    // Loss coefficient: "_Ksi" "_Po1" "_Po2" "_Ro" "_V".
    {"CFormula_Coefficient_Stagnation_Pressure_Losses", 2, {0, 105000, 101000, 1.2, 40}, 4.16666666667},
    {"CFormula_Coefficient_Stagnation_Pressure_Losses", 3, {0.5, 0, 101000, 1.2, 40}, 101480},
    {"CFormula_Coefficient_Stagnation_Pressure_Losses", 4, {0.5, 105000, 0, 1.2, 40}, 104520},
    {"CFormula_Coefficient_Stagnation_Pressure_Losses", 5, {0.5, 105000, 101000, 0, 40}, 10},
    {"CFormula_Coefficient_Stagnation_Pressure_Losses", 6, {0.5, 105000, 101000, 1.2, 0}, 115.470053838},
    // Pressure coefficient: "_Cp" "_P#" "_Po1" "_Ro" "_V".
    {"CFormula_Pressure_Coefficient", 2, {0, 100000, 101325, 1.2, 30}, -2.4537037037},
    {"CFormula_Pressure_Coefficient", 3, {-0.8, 0, 101325, 1.2, 30}, 100893},
    {"CFormula_Pressure_Coefficient", 4, {-0.8, 100000, 0, 1.2, 30}, 100432},
    {"CFormula_Pressure_Coefficient", 5, {-0.8, 100000, 101325, 0, 30}, 3.68055555556},
    {"CFormula_Pressure_Coefficient", 6, {-0.8, 100000, 101325, 1.2, 0}, 52.5396675538},
    // Speed of sound: "_a" "_k" "_R" "_T".
    {"CFormulaVel_Of_Sound", 2, {0, 1.4, 287, 288.15}, 340.262648553},
    {"CFormulaVel_Of_Sound", 3, {340, 0, 287, 288.15}, 1.39783951569},
    {"CFormulaVel_Of_Sound", 4, {340, 1.4, 0, 288.15}, 286.557100716},
    {"CFormulaVel_Of_Sound", 5, {340, 1.4, 287, 0}, 287.705326033},
    {"CFormulaVel_Of_Sound", 2, {0, 1.4, 287, -10}, kNaN},
    // Velocity coefficient: "_Lam" "_V" "_k" "_R" "_To".
    {"CFormula_Superficial_Velocity", 2, {0, 200, 1.4, 287, 300}, 0.631037291856},
    {"CFormula_Superficial_Velocity", 3, {0.8, 0, 1.4, 287, 300}, 253.550783868},
    {"CFormula_Superficial_Velocity", 4, {0.8, 250, 0, 287, 300}, 1.31005282133},
    {"CFormula_Superficial_Velocity", 5, {0.8, 250, 1.4, 0, 300}, 279.017857143},
    {"CFormula_Superficial_Velocity", 6, {0.8, 250, 1.4, 287, 0}, 291.656296665},
    // Critical velocity: "_a" "_k" "_R" "_To".
    {"CFormula_Critical_Velocity", 2, {0, 1.4, 287, 300}, 316.938479835},
    {"CFormula_Critical_Velocity", 3, {320, 0, 287, 300}, 1.4670487106},
    {"CFormula_Critical_Velocity", 4, {320, 1.4, 0, 300}, 292.571428571},
    {"CFormula_Critical_Velocity", 5, {320, 1.4, 287, 0}, 305.823792932},
    // Oblique shock: "_P#1" "_P#2" "_a" "_M" "_k"; the angle in radians.
    {"CFormula_Pressure_Shock", 2, {0, 450000, kHalfPi, 2, 1.4}, 100000},
    {"CFormula_Pressure_Shock", 2, {0, 300000, 0.7, 2.5, 1.4}, 104913.637504},
    {"CFormula_Pressure_Shock", 3, {100000, 0, kHalfPi, 2, 1.4}, 450000},
    {"CFormula_Pressure_Shock", 3, {100000, 0, 0.7, 2.5, 1.4}, 285949.479151},
    {"CFormula_Pressure_Shock", 4, {100000, 450000, 0, 2, 1.4}, kHalfPi},
    {"CFormula_Pressure_Shock", 4, {100000, 300000, 0, 2.5, 1.4}, 0.719493206215},
    {"CFormula_Pressure_Shock", 4, {100000, 500000, 0, 2, 1.4}, kNaN},
    {"CFormula_Pressure_Shock", 4, {100000, -100000, 0, 2, 1.4}, kNaN},
    {"CFormula_Pressure_Shock", 5, {100000, 450000, kHalfPi, 0, 1.4}, 2},
    {"CFormula_Pressure_Shock", 5, {100000, 300000, 0.7, 0, 1.4}, 2.55737924421},
    {"CFormula_Pressure_Shock", 5, {100000, 300000, -0.7, 0, 1.4}, 2.55737924421},
    {"CFormula_Pressure_Shock", 5, {100000, -100000, 0.7, 0, 1.4}, kNaN},
    {"CFormula_Pressure_Shock", 5, {100000, 300000, 0, 0, 1.4}, kInf},
    {"CFormula_Pressure_Shock", 6, {100000, 450000, kHalfPi, 2, 0}, 1.4},
    {"CFormula_Pressure_Shock", 6, {100000, 300000, 0.7, 2.5, 0}, 1.6839193226},
    // Pressure recovery coefficient: "_V" "_L" "_k"; e1·e2.
    {"CFormula_Pressure_Recovery_Coefficient", 2, {0, 1, 1.4}, 0.4018775720},
    {"CFormula_Pressure_Recovery_Coefficient", 2, {0, 1.5, 1.4}, 0.2547655226},
    {"CFormula_Pressure_Recovery_Coefficient", 2, {0, 2, 1.3}, 0.0765990578827},
    {"CFormula_Pressure_Recovery_Coefficient", 2, {0, 2, 1}, 1},
    {"CFormula_Pressure_Recovery_Coefficient", 2, {0, 0, 1.4}, kNaN},
    {"CFormula_Pressure_Recovery_Coefficient", 3, {0.5, 7, 1.4}, 0.0},
    {"CFormula_Pressure_Recovery_Coefficient", 4, {0.5, 1, 7}, 0.0},
    // T: "_T" "_L" "_k".
    {"CFormula_GDFunc_T", 2, {0, 1, 1.4}, 0.8333333333},
    {"CFormula_GDFunc_T", 2, {0, 2, 1.4}, 0.555555555556},
    {"CFormula_GDFunc_T", 2, {0, 0.5, 1.3}, 0.963855421687},
    {"CFormula_GDFunc_T", 2, {0, 2, 1}, 1},
    {"CFormula_GDFunc_T", 3, {0.5555555555555556, 0, 1.4}, 2},
    {"CFormula_GDFunc_T", 3, {0.9, 0, 1.4}, 0.7453559925},
    {"CFormula_GDFunc_T", 3, {1.2, 0, 1.4}, kNaN},
    {"CFormula_GDFunc_T", 3, {0, 0, 1.4}, kInf},
    {"CFormula_GDFunc_T", 3, {0.5, 0, 1}, kInf},
    {"CFormula_GDFunc_T", 3, {1, 0, 1}, kNaN},
    {"CFormula_GDFunc_T", 4, {0.5, 2, 7}, 0.0},
    // P: "_P" "_L" "_k".
    {"CFormula_GDFunc_P", 2, {0, 1, 1.4}, 0.5282817877},
    {"CFormula_GDFunc_P", 2, {0, 2, 1.4}, 0.127804525463},
    {"CFormula_GDFunc_P", 2, {0, 0.5, 1.3}, 0.85254676343},
    {"CFormula_GDFunc_P", 2, {0, 2, 1}, 1},
    {"CFormula_GDFunc_P", 3, {0.12780452546295096, 0, 1.4}, 2},
    {"CFormula_GDFunc_P", 3, {0.9, 0, 1.4}, 0.390900760086},
    {"CFormula_GDFunc_P", 3, {1.2, 0, 1.4}, kNaN},
    {"CFormula_GDFunc_P", 3, {0, 0, 1.4}, kInf},
    {"CFormula_GDFunc_P", 3, {0.5, 0, 1}, kNaN},
    {"CFormula_GDFunc_P", 4, {0.5, 2, 7}, 0.0},
    // E: "_E" "_L" "_k".
    {"CFormula_GDFunc_E", 2, {0, 1, 1.4}, 0.6339381453},
    {"CFormula_GDFunc_E", 2, {0, 2, 1.4}, 0.230048145833},
    {"CFormula_GDFunc_E", 2, {0, 0.5, 1.3}, 0.884517267059},
    {"CFormula_GDFunc_E", 2, {0, 2, 1}, 1},
    {"CFormula_GDFunc_E", 3, {0.23004814583331168, 0, 1.4}, 2},
    {"CFormula_GDFunc_E", 3, {0.9, 0, 1.4}, 0.463922846552},
    {"CFormula_GDFunc_E", 3, {1.2, 0, 1.4}, kNaN},
    {"CFormula_GDFunc_E", 3, {0, 0, 1.4}, kInf},
    {"CFormula_GDFunc_E", 3, {0.5, 0, 1}, kNaN},
    {"CFormula_GDFunc_E", 4, {0.5, 2, 7}, 0.0},
    // q: "_q" "_L" "_k"; the area ratio.
    {"CFormula_GDFunc_q", 2, {0, 1, 1.4}, 1.0},
    {"CFormula_GDFunc_q", 2, {0, 2, 1.4}, 1.6875},
    {"CFormula_GDFunc_q", 2, {0, 0.5, 1.4}, 1.33984375},
    {"CFormula_GDFunc_q", 2, {0, 3, 1.3}, 5.15977181608},
    {"CFormula_GDFunc_q", 2, {0, 2, 1}, 0.5},
    {"CFormula_GDFunc_q", 2, {0, 0, 1.4}, kInf},
    {"CFormula_GDFunc_q", 3, {1.6875, 7, 1.4}, 0.0},
    {"CFormula_GDFunc_q", 4, {1.6875, 2, 7}, 0.0},
    // A: "_A" "_L" "_k".
    {"CFormula_GDFunc_A", 2, {0, 1, 1.4}, 0.9128709292},
    {"CFormula_GDFunc_A", 2, {0, 2, 1.4}, 0.57735026919},
    {"CFormula_GDFunc_A", 2, {0, 0.5, 1.3}, 0.983560523988},
    {"CFormula_GDFunc_A", 2, {0, 2, 1}, 1},
    {"CFormula_GDFunc_A", 2, {0, 3, 1.25}, 0},
    {"CFormula_GDFunc_A", 2, {0, 3, 1.4}, kNaN},
    {"CFormula_GDFunc_A", 3, {0.5, 1.2, 1.4}, 0.0},
    {"CFormula_GDFunc_A", 4, {0.5, 1.2, 1.4}, 0.0},
    // Y: "_Y" "_L" "_k".
    {"CFormula_GDFunc_Y", 2, {0, 0.5, 1.4}, 0.8230126777},
    {"CFormula_GDFunc_Y", 2, {0, 2, 1.3}, 6.6633293693},
    {"CFormula_GDFunc_Y", 2, {0, 2, 1}, 2},
    {"CFormula_GDFunc_Y", 2, {0, 3, 1.25}, kInf},
    {"CFormula_GDFunc_Y", 3, {0.8, 0.5, 1.4}, 0.0},
    {"CFormula_GDFunc_Y", 4, {0.8, 0.5, 1.4}, 0.0},
    // Z: "_Z" "_L".
    {"CFormula_GDFunc_Z", 2, {0, 1}, 2},
    {"CFormula_GDFunc_Z", 2, {0, 4}, 4.25},
    {"CFormula_GDFunc_Z", 2, {0, 0}, kInf},
    {"CFormula_GDFunc_Z", 3, {2.5, 2}, 0.0},
};

TEST(GasDynamics, EveryKindSolvesEveryColumnByItsClosedForm) {
  for (const SolveCase& c : solve_cases) {
    const FormulaKind* kind = FindKindByClass(c.cls);
    ASSERT_NE(kind, nullptr) << c.cls;
    auto f = MakeFormula(*kind, 2);
    for (int i = 0; i < f->m_nCount; ++i) f->m_pParams[static_cast<std::size_t>(i)]->m_dValue = c.v[i];
    const CParameter* asked = f->FindParameter(c.col);
    ASSERT_NE(asked, nullptr) << c.cls << " column " << c.col;
    EXPECT_TRUE(f->Solve(c.col)) << c.cls;
    const double got = asked->m_dValue;
    const std::string where = std::string(c.cls) + " " + asked->m_strSymbol;
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << where << " gave " << got;
    } else if (std::isinf(c.expected) || c.expected == 0.0) {
      EXPECT_EQ(got, c.expected) << where;
    } else {
      EXPECT_NEAR(got, c.expected, 1e-9 * std::fabs(c.expected)) << where;
    }
    // Only the asked-for parameter changes.
    for (int i = 0; i < f->m_nCount; ++i) {
      const CParameter& p = *f->m_pParams[static_cast<std::size_t>(i)];
      if (&p != asked) {
        EXPECT_EQ(p.m_dValue, c.v[i]) << where << " changed " << p.m_strSymbol;
      }
    }
  }
}

// The table above reaches every column of every compressible-flow kind.
TEST(GasDynamics, SolveTableReachesEveryColumn) {
  const char* const kinds[] = {
      "CFormula_Stagnation_Temperature", "CFormula_Stagnation_Pressure", "CFormula_Stagnation_Pressure_Losses",
      "CFormula_Ram_Effect", "CFormula_Coefficient_Stagnation_Pressure_Losses", "CFormula_Pressure_Coefficient",
      "CFormulaVel_Of_Sound", "CFormula_Superficial_Velocity", "CFormula_Critical_Velocity",
      "CFormula_Pressure_Shock", "CFormula_Pressure_Recovery_Coefficient", "CFormula_GDFunc_q",
      "CFormula_GDFunc_E", "CFormula_GDFunc_T", "CFormula_GDFunc_P", "CFormula_GDFunc_A",
      "CFormula_GDFunc_Y", "CFormula_GDFunc_Z"};
  std::set<std::pair<std::string, int>> reached;
  for (const SolveCase& c : solve_cases) reached.emplace(c.cls, c.col);
  for (const char* cls : kinds) {
    const FormulaKind* kind = FindKindByClass(cls);
    ASSERT_NE(kind, nullptr) << cls;
    for (const ParameterLayout& p : kind->params)
      EXPECT_TRUE(reached.count({cls, p.col})) << cls << " " << p.symbol;
  }
}

// The recovery coefficient is the product e1·e2 of its two powers, not the normal-shock
// ratio q(λ)/q(1/λ), which is 1 at λ = 1.
TEST(GasDynamics, RecoveryIsTheProductOfItsTwoPowers) {
  for (double k : {1.2, 1.4, 5.0 / 3.0}) {
    for (double l : {0.5, 1.0, 1.5, 2.0}) {
      const double n = 1 / (k - 1);
      const double e1 = std::pow(1 - (k - 1) / (k + 1) * l * l, n);
      const double e2 = std::pow(1 - (k - 1) / (k + 1) / l / l, n);
      EXPECT_NEAR(gd::recovery(l, k), e1 * e2, 1e-14) << k << " " << l;
    }
  }
}

}  // namespace
}  // namespace numaro
