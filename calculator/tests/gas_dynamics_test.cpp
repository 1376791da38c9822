#include <gtest/gtest.h>

#include <cmath>

#include "calculator/catalogue.h"
#include "calculator/gas_dynamics.h"

namespace numaro {
namespace {

// Isentropic and normal-shock values for k = 1.4, as tabulated by NACA Report 1135:
// M, p/p0, T/T0, ρ/ρ0, A/A*, and behind a normal shock M2 and p02/p01.
struct NacaRow {
  double mach, p, t, rho, area, m2, recovery;
};
constexpr NacaRow naca[] = {
    {0.5, 0.84302, 0.95238, 0.88517, 1.3398, 0, 0},
    {1.0, 0.52828, 0.83333, 0.63394, 1.0000, 1.0, 1.0},
    {1.5, 0.27240, 0.68966, 0.39498, 1.1762, 0.70109, 0.92979},
    {2.0, 0.12780, 0.55556, 0.23005, 1.6875, 0.57735, 0.72087},
    {3.0, 0.02722, 0.35714, 0.07623, 4.2346, 0.47519, 0.32834},
};

TEST(GasDynamics, VelocityCoefficientFunctionsMatchNacaTables) {
  const double k = 1.4;
  for (const NacaRow& row : naca) {
    const double lambda = gd::lambda_from_mach(row.mach, k);
    EXPECT_NEAR(gd::pi(lambda, k), row.p, 6e-5) << row.mach;
    EXPECT_NEAR(gd::tau(lambda, k), row.t, 6e-5) << row.mach;
    EXPECT_NEAR(gd::epsilon(lambda, k), row.rho, 6e-5) << row.mach;
    EXPECT_NEAR(1.0 / gd::q(lambda, k), row.area, 6e-5 * row.area) << row.mach;
    if (row.m2 == 0) continue;
    // Behind the shock λ2 = 1/λ1, and the recovery is q(λ1)/q(λ2).
    EXPECT_NEAR(gd::mach_from_lambda(1.0 / lambda, k), row.m2, 6e-5) << row.mach;
    EXPECT_NEAR(gd::recovery(lambda, k), row.recovery, 6e-5) << row.mach;
  }
}

TEST(GasDynamics, LambdaMachIdentities) {
  for (double k : {1.1, 1.3, 1.4, 5.0 / 3.0}) {
    EXPECT_DOUBLE_EQ(gd::lambda_from_mach(1.0, k), 1.0);
    for (double m : {0.1, 0.7, 1.0, 2.5, 8.0}) {
      const double l = gd::lambda_from_mach(m, k);
      EXPECT_NEAR(gd::mach_from_lambda(l, k), m, 1e-12 * m);
      // τ(λ) is T/T0 of the Mach form.
      EXPECT_NEAR(gd::tau(l, k), 1.0 / (1.0 + (k - 1) / 2 * m * m), 1e-14);
      // λ² never exceeds (k+1)/(k−1).
      EXPECT_LT(l * l, (k + 1) / (k - 1));
      // z(λ) is symmetric under λ → 1/λ, as across a normal shock.
      EXPECT_NEAR(gd::z(l), gd::z(1.0 / l), 1e-12 * gd::z(l));
    }
    EXPECT_DOUBLE_EQ(gd::q(1.0, k), 1.0);
    EXPECT_DOUBLE_EQ(gd::recovery(1.0, k), 1.0);
  }
}

TEST(GasDynamics, InversesReturnLambda) {
  const double k = 1.4;
  for (double l : {0.2, 0.8, 1.0, 2.0}) {
    EXPECT_NEAR(gd::lambda_from_tau(gd::tau(l, k), k), l, 1e-12);
    EXPECT_NEAR(gd::lambda_from_pi(gd::pi(l, k), k), l, 1e-12);
    EXPECT_NEAR(gd::lambda_from_epsilon(gd::epsilon(l, k), k), l, 1e-12);
  }
}

double SolveKind(const char* cls, double lambda, double k) {
  auto f = MakeFormula(*FindKindByClass(cls), 2);
  f->m_pParams[1]->m_dValue = lambda;
  if (f->m_nCount > 2) f->m_pParams[2]->m_dValue = k;
  f->Solve(2);
  return f->m_pParams[0]->m_dValue;
}

TEST(GasDynamics, CatalogueKindsAtTheirWorkedPoints) {
  struct Case {
    const char* cls;
    double lambda, expected;
  } cases[] = {
      {"CFormula_GDFunc_T", 1.0, 0.8333333333},
      {"CFormula_GDFunc_P", 1.0, 0.5282817877},
      {"CFormula_GDFunc_E", 1.0, 0.6339381453},
      {"CFormula_GDFunc_q", 1.0, 1.0},
      {"CFormula_GDFunc_A", 1.0, 0.9128709292},
      {"CFormula_GDFunc_Y", 0.5, 0.8230126777},
      {"CFormula_GDFunc_Z", 1.0, 2.0},
      {"CFormula_Pressure_Recovery_Coefficient", 1.0, 1.0},
      // λ = 1.5 is M = √3: the report's normal-shock recovery 2.25^3.5 · 0.3^2.5
      {"CFormula_Pressure_Recovery_Coefficient", 1.5, 0.8422518046},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SolveKind(c.cls, c.lambda, 1.4), c.expected, 1e-9) << c.cls << " " << c.lambda;
  }
}

TEST(GasDynamics, NoClosedFormGivesZero) {
  auto f = MakeFormula(*FindKindByClass("CFormula_GDFunc_A"), 2);
  f->m_pParams[0]->m_dValue = 0.5;
  f->m_pParams[1]->m_dValue = 1.2;
  f->m_pParams[2]->m_dValue = 1.4;
  f->Solve(3);  // "_L"
  EXPECT_EQ(f->m_pParams[1]->m_dValue, 0.0);
  f->Solve(4);  // "_k"
  EXPECT_EQ(f->m_pParams[2]->m_dValue, 0.0);
}

}  // namespace
}  // namespace numaro
