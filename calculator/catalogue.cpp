// The catalogue's kinds. Each solver reads every value first and computes the
// asked-for parameter from the others in base units; nothing is range-checked,
// so a result outside a relation's domain is stored as the arithmetic gives it.
#include "calculator/catalogue.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>

#include "calculator/gas_dynamics.h"
#include "platform/base/text.h"
#include "platform/winapi/module.h"

namespace numaro {
namespace {

using std::pow;
using std::sqrt;
using P = ParameterLayout;
namespace k = kind;
namespace m = material;

// Returned by the solvers for unknowns they have no expression for. The caller receives an
// ordinary 0.0, so the value alone does not tell "not solvable" from a computed zero.
constexpr double no_closed_form = 0.0;

// ---- Similarity numbers ----
constexpr P re_params[] = {
    {2, 61454, "Reynolds number", "_A", "_A = _B*_C*_D/_E", k::number, 0, {}},
    {3, 61455, "Density", "_B", "_B = _A*_E/_C/_D", k::density, m::density, {}},
    {4, 61456, "Velocity", "_C", "_C = _A*_E/_B/_D", k::velocity, 0, {}},
    {5, 61457, "Length", "_D", "_D = _A*_E/_B/_C", k::length, 0, {}},
    {6, 61458, "Dynamic viscosity", "_E", "_E = _B*_C*_D/_A", k::dynamic_viscosity, m::viscosity, {}},
};
// The index i and the slots of v follow the row order of re_params: v[0] is the Reynolds number
// and v[4] the viscosity, whatever the number in a row's first column. The slot being solved for
// is not read. With density 1000, velocity 2, length 0.05 and viscosity 0.001, case 0 gives
// 1000*2*0.05/0.001 = 100000. An index outside 0 to 3 lands in the default branch, so the caller
// must keep i within the table.
double re_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[2] * v[3] / v[4];
    case 1: return v[0] * v[4] / v[2] / v[3];
    case 2: return v[0] * v[4] / v[1] / v[3];
    case 3: return v[0] * v[4] / v[1] / v[2];
    default: return v[1] * v[2] * v[3] / v[0];
  }
}

// The temperature in Grashof's number is a difference.
constexpr P gr_params[] = {
    {2, 61459, "Grashof number", "_Gr", "_Gr = _b*_t*_g*_L*_L*_L*_Ro*_Ro/_Mu/_Mu", k::number, 0, {}},
    {3, 61460, "Expansion coefficient", "_b", "_b = _Gr*_Mu*_Mu/_t/_g/_L/_L/_L/_Ro/_Ro", k::expansion_coefficient, 0, {}},
    {4, 61461, "Temperature difference", "_t", "_t = _Gr*_Mu*_Mu/_b/_g/_L/_L/_L/_Ro/_Ro", k::temperature_difference, 0, {}},
    {5, 61462, "Gravity", "_g", "_g = _Gr*_Mu*_Mu/_b/_t/_L/_L/_L/_Ro/_Ro", k::acceleration, 0, 9.80665},
    {6, 61463, "Length", "_L", "_L = pow((_Gr*_Mu*_Mu/_b/_t/_g/_Ro/_Ro),(1/3))", k::length, 0, {}},
    {7, 61464, "Density", "_Ro", "_Ro = sqrt(_Gr*_Mu*_Mu/_b/_t/_g/_L/_L/_L)", k::density, m::density, {}},
    {8, 61465, "Dynamic viscosity", "_Mu", "_Mu = sqrt(_b*_t*_g*_L*_L*_L*_Ro*_Ro/_Gr)", k::dynamic_viscosity, m::viscosity, {}},
};
// The locals name the slots of gr_params in order; just one expression is evaluated. With b =
// 0.0034, t = 10, g = 9.80665, l = 0.1, ro = 1.2 and mu = 1.8e-5, case 0 gives about 1.48e6.
double gr_solve(int i, const double* v) {
  const double gr = v[0], b = v[1], t = v[2], g = v[3], l = v[4], ro = v[5], mu = v[6];
  switch (i) {
    case 0: return b * t * g * l * l * l * ro * ro / mu / mu;
    case 1: return gr * mu * mu / t / g / l / l / l / ro / ro;
    case 2: return gr * mu * mu / b / g / l / l / l / ro / ro;
    case 3: return gr * mu * mu / b / t / l / l / l / ro / ro;
    // The exponent must be written with doubles: 1/3 in integers is 0 and would turn every length
    // into 1. pow yields NaN for a negative base with this exponent, so b and t of opposite sign
    // with a positive gr give no length.
    case 4: return pow(gr * mu * mu / b / t / g / ro / ro, 1.0 / 3.0);
    // The density appears squared in the relation, so the non-negative root is returned; the
    // viscosity below is found the same way. A negative quotient gives NaN.
    case 5: return sqrt(gr * mu * mu / b / t / g / l / l / l);
    default: return sqrt(b * t * g * l * l * l * ro * ro / gr);
  }
}

// The order of these rows fixes three things together: the slots of v, the case numbers in
// nu_solve and the digits in k_nu_folds. Moving a row means changing all of them.
constexpr P nu_params[] = {
    {2, 61534, "Nusselt number", "_Nu", "_Nu = _h*_x/_k", k::number, 0, {}},
    {3, 61535, "Heat transfer coefficient", "_h", "_h = _Nu*_k/_x", k::heat_transfer_coefficient, 0, {}},
    {4, 61536, "Length", "_x", "_x = _Nu*_k/_h", k::length, 0, {}},
    {5, 61537, "Thermal conductivity", "_k", "_k = _h*_x/_Nu", k::thermal_conductivity, 0, {}},
};
// With h = 50, x = 0.2 and k = 0.5, case 0 gives 50*0.2/0.5 = 20, and the default branch turns
// that back into k = 50*0.2/20 = 0.5.
double nu_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[2] / v[3];
    case 1: return v[0] * v[3] / v[2];
    case 2: return v[0] * v[3] / v[1];
    default: return v[1] * v[2] / v[0];
  }
}

// The last row is a time and not a frequency, which is why the number divides by it: 1/_t takes
// the place of the frequency in the usual form of the Strouhal number.
constexpr P st_params[] = {
    {2, 61538, "Strouhal number", "_St", "_St = _L/_V/_t", k::number, 0, {}},
    {3, 61539, "Length", "_L", "_L = _St*_V*_t", k::length, 0, {}},
    {4, 61540, "Velocity", "_V", "_V = _L/_St/_t", k::velocity, 0, {}},
    {5, 61541, "Time", "_t", "_t = _L/_St/_V", k::time, 0, {}},
};
// The length is the only unknown found by multiplying; the other three divide it by the two
// remaining values. With length 10, velocity 2 and time 5 the number is 10/2/5 = 1, and case 1
// returns 1*2*5 = 10.
double st_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] / v[2] / v[3];
    case 1: return v[0] * v[2] * v[3];
    case 2: return v[1] / v[0] / v[3];
    default: return v[1] / v[0] / v[2];
  }
}

// Row order matches nu_params in shape: the number, two factors, then the divisor. That is why
// pr_solve and k_pr_folds have the same index pattern as their Nusselt counterparts.
constexpr P pr_params[] = {
    {2, 61466, "Prandtl number", "_Pr", "_Pr = _Mu*_Cp/_k", k::number, 0, {}},
    {3, 61467, "Dynamic viscosity", "_Mu", "_Mu = _Pr*_k/_Cp", k::dynamic_viscosity, m::viscosity, {}},
    {4, 61468, "Specific heat", "_Cp", "_Cp = _Pr*_k/_Mu", k::specific_heat, m::specific_heat, {}},
    {5, 61469, "Thermal conductivity", "_k", "_k = _Mu*_Cp/_Pr", k::thermal_conductivity, m::conductivity, {}},
};
// With viscosity 0.001, specific heat 4180 and conductivity 0.6, case 0 gives 0.001*4180/0.6,
// about 6.97. A zero in the divisor slot is not caught and gives an infinity or NaN under IEEE
// arithmetic.
double pr_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[2] / v[3];
    case 1: return v[0] * v[3] / v[2];
    case 2: return v[0] * v[3] / v[1];
    default: return v[1] * v[2] / v[0];
  }
}

// The velocity is the row that enters squared, so it is the one unknown here that needs a root and
// has no entry in k_eu_folds.
constexpr P eu_params[] = {
    {2, 61470, "Euler number", "_Eu", "_Eu = _Pa/_Ro/_V/_V", k::number, 0, {}},
    {3, 61471, "Pressure", "_Pa", "_Pa = _Eu*_Ro*_V*_V", k::pressure, 0, {}},
    {4, 61472, "Density", "_Ro", "_Ro = _Pa/_Eu/_V/_V", k::density, m::density, {}},
    {5, 61473, "Velocity", "_V", "_V = sqrt(_Pa/_Eu/_Ro)", k::velocity, 0, {}},
};
// The square of the velocity is written as two divisions or two multiplications in a row, in the
// order of the displayed formula. With pressure 100000, density 1000 and velocity 10, case 0 gives
// 100000/1000/10/10 = 1, and the default branch gives sqrt(100000/1/1000) = 10. The root is
// non-negative, so the sign of a velocity is not recovered.
double eu_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] / v[2] / v[3] / v[3];
    case 1: return v[0] * v[2] * v[3] * v[3];
    case 2: return v[1] / v[0] / v[3] / v[3];
    default: return sqrt(v[1] / v[0] / v[2]);
  }
}

// The gravity row carries 9.80665 in the last field, which its neighbours leave empty. fr_solve
// does not read it from the table: it uses whatever stands in v[2].
constexpr P fr_params[] = {
    {2, 61474, "Froude number", "_Fr", "_Fr = _V*_V/_g/_L", k::number, 0, {}},
    {3, 61475, "Velocity", "_V", "_V = sqrt(_Fr*_g*_L)", k::velocity, 0, {}},
    {4, 61476, "Gravity", "_g", "_g = _V*_V/_Fr/_L", k::acceleration, 0, 9.80665},
    {5, 61477, "Length", "_L", "_L = _V*_V/_Fr/_g", k::length, 0, {}},
};
// With velocity 3, gravity 9.80665 and length 1, case 0 gives 9/9.80665, about 0.918. Case 1 is
// the only root: the product of number, gravity and length must not be negative, or the result is
// NaN.
double fr_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[1] / v[2] / v[3];
    case 1: return sqrt(v[0] * v[2] * v[3]);
    case 2: return v[1] * v[1] / v[0] / v[3];
    default: return v[1] * v[1] / v[0] / v[2];
  }
}

// Velocity and speed of sound share one unit kind, so only the row order tells them apart for
// ma_solve: slot 1 is the numerator and slot 2 the divisor.
constexpr P ma_params[] = {
    {2, 61478, "Mach number", "_Ma", "_Ma = _V/_a", k::mach, 0, {}},
    {3, 61479, "Velocity", "_V", "_V = _Ma*_a", k::velocity, 0, {}},
    {4, 61480, "Speed of sound", "_a", "_a = _V/_Ma", k::velocity, 0, {}},
};
// Velocity 680 and speed of sound 340 give 680/340 = 2; the default branch then returns 680/2 =
// 340.
double ma_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] / v[2];
    case 1: return v[0] * v[2];
    default: return v[1] / v[0];
  }
}

// The first column runs 2, 3, 7, 4, 5, 6 here, so it cannot be used to work out an index. The slot
// is the row's position: time is v[2] although its first column says 7. Sorting the rows by that
// column would break fo_solve and k_fo_folds.
constexpr P fo_params[] = {
    {2, 61604, "Fourier number", "_Fo", "_Fo = _k*_t/_Ro/_c/_L/_L", k::number, 0, {}},
    {3, 61605, "Thermal conductivity", "_k", "_k = _Fo*_Ro*_c*_L*_L/_t", k::thermal_conductivity, m::conductivity, {}},
    {7, 61606, "Time", "_t", "_t = _Fo*_Ro*_c*_L*_L/_k", k::time, 0, {}},
    {4, 61607, "Density", "_Ro", "_Ro = _k*_t/_Fo/_c/_L/_L", k::density, m::density, {}},
    {5, 61608, "Specific heat", "_c", "_c = _k*_t/_Fo/_Ro/_L/_L)", k::specific_heat, m::specific_heat, {}},
    {6, 61609, "Length", "_L", "_L = sqrt(_k*_t/_Fo/_Ro/_c)", k::length, 0, {}},
};
// The conductivity is called kk because k is already the alias for the unit-kind namespace. With
// kk = 50, t = 100, ro = 8000, c = 500 and l = 0.1, case 0 gives 5000/8000/500/0.1/0.1 = 0.125,
// and the default branch leads back to sqrt(5000/0.125/8000/500) = 0.1.
double fo_solve(int i, const double* v) {
  const double fo = v[0], kk = v[1], t = v[2], ro = v[3], c = v[4], l = v[5];
  switch (i) {
    case 0: return kk * t / ro / c / l / l;
    case 1: return fo * ro * c * l * l / t;
    case 2: return fo * ro * c * l * l / kk;
    case 3: return kk * t / fo / c / l / l;
    case 4: return kk * t / fo / ro / l / l;
    default: return sqrt(kk * t / fo / ro / c);
  }
}

// The Reynolds number is an input row here with the plain number kind, like the result in the
// first row; kn_solve tells them apart by slot, 0 for the result and 2 for the input.
constexpr P kn_params[] = {
    {2, 61610, "Knudsen number", "_Kn", "_Kn = 1.26*_M*sqrt(_g)/_Re", k::number, 0, {}},
    {3, 61611, "Mach number", "_M", "_M = _Kn*_Re/1.26/sqrt(_g)", k::mach, 0, {}},
    {4, 61612, "Reynolds number", "_Re", "_Re = 1.26*_M*sqrt(_g)/_Kn", k::number, 0, {}},
    {5, 61613, "Adiabatic index", "_g", "_g = _Kn*_Re/1.26/_M*_Kn*_Re/1.26/_M", k::adiabatic_index, m::adiabatic_index, {}},
};
double kn_solve(int i, const double* v) {
  const double kn = v[0], ma = v[1], re = v[2], g = v[3];
  switch (i) {
    case 0: return 1.26 * ma * sqrt(g) / re;
    case 1: return kn * re / 1.26 / sqrt(g);
    case 2: return 1.26 * ma * sqrt(g) / kn;
    // This is the square of kn*re/1.26/ma, spelled out left to right instead of through a helper.
    // From the numbers above, 0.003024*1000/1.26/2 = 1.2, and multiplying by the same chain again
    // gives 1.44.
    default: return kn * re / 1.26 / ma * kn * re / 1.26 / ma;
  }
}

// The number's text id, 61618, is higher than those of its four inputs. Ids need not follow row
// order, since each row stores its own.
constexpr P stanton_params[] = {
    {2, 61618, "Stanton number", "_St", "_St = _A/_Cp/_Ro/_V", k::number, 0, {}},
    {3, 61614, "Heat transfer coefficient", "_A", "_A = _St*_Cp*_Ro*_V", k::heat_transfer_coefficient, 0, {}},
    {4, 61615, "Specific heat", "_Cp", "_Cp = _A/_St/_Ro/_V", k::specific_heat, m::specific_heat, {}},
    {5, 61616, "Density", "_Ro", "_Ro = _A/_St/_Cp/_V", k::density, m::density, {}},
    {6, 61617, "Velocity", "_V", "_V = _A/_St/_Cp/_Ro", k::velocity, 0, {}},
};
// The coefficient in slot 1 is divided by the three remaining values, so it is the only unknown
// found by a product. With 100, 1000, 1.25 and 8 in slots 1 to 4, case 0 gives 100/1000/1.25/8 =
// 0.01.
double stanton_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] / v[2] / v[3] / v[4];
    case 1: return v[0] * v[2] * v[3] * v[4];
    case 2: return v[1] / v[0] / v[3] / v[4];
    case 3: return v[1] / v[0] / v[2] / v[4];
    default: return v[1] / v[0] / v[2] / v[3];
  }
}

// ---- Pressure and stagnation ----
constexpr P stag_t_params[] = {
    {2, 61503, "Stagnation temperature", "_To", "_To = _T#+_V*_V/2/_Cp", k::temperature, 0, {}},
    {3, 61504, "Static temperature", "_T#", "_T# = _To-_V*_V/2/_Cp", k::temperature, 0, {}},
    {4, 61505, "Velocity", "_V", "_V = sqrt(2*_Cp*(_To-_T#))", k::velocity, 0, {}},
    {5, 61506, "Specific heat", "_Cp", "_Cp = _V*_V/2/(_To-_T#)", k::specific_heat, m::specific_heat, {}},
};
// With t = 280, vel = 200 and cp = 1000 the velocity term is 40000/2/1000 = 20, so case 0 gives
// 300 and case 1 takes the same 20 off again. The last two branches work from to - t: with a
// positive cp, a static temperature above the stagnation one gives NaN for the velocity, and equal
// temperatures make the specific heat divide by zero.
double stag_t_solve(int i, const double* v) {
  const double to = v[0], t = v[1], vel = v[2], cp = v[3];
  switch (i) {
    case 0: return t + vel * vel / 2 / cp;
    case 1: return to - vel * vel / 2 / cp;
    case 2: return sqrt(2 * cp * (to - t));
    default: return vel * vel / 2 / (to - t);
  }
}

constexpr P stag_p_params[] = {
    {2, 61507, "Stagnation pressure", "_Po", "_Po = _P#+_Ro*_V*_V/2", k::pressure, 0, {}},
    {3, 61508, "Static pressure", "_P#", "_P# = _Po-_Ro*_V*_V/2", k::pressure, 0, {}},
    {4, 61509, "Density", "_Ro", "_Ro = (_Po-_P#)*2/_V/_V", k::density, m::density, {}},
    {5, 61510, "Velocity", "_V", "_V = sqrt((_Po-_P#)*2/_Ro)", k::velocity, 0, {}},
};
// This is the incompressible relation, with constant density. With p = 100000, ro = 1.2 and vel =
// 100 the dynamic part is 6000, so case 0 gives 106000; case 2 then finds 6000*2/100/100 = 1.2. A
// static pressure above the stagnation pressure gives a negative density, and a NaN velocity when
// the density is positive.
double stag_p_solve(int i, const double* v) {
  const double po = v[0], p = v[1], ro = v[2], vel = v[3];
  switch (i) {
    case 0: return p + ro * vel * vel / 2;
    case 1: return po - ro * vel * vel / 2;
    case 2: return (po - p) * 2 / vel / vel;
    default: return sqrt((po - p) * 2 / ro);
  }
}

// This table and ram_params below are both solved by dynamic_head_solve, so both must keep the
// order result, density, velocity.
constexpr P dpo_params[] = {
    {2, 61511, "Stagnation pressure losses", "_dPo", "_dPo = _Ro*_V*_V/2", k::pressure, 0, {}},
    {3, 61512, "Density", "_Ro", "_Ro = 2*_dPo/_V/_V", k::density, m::density, {}},
    {4, 61513, "Velocity", "_V", "_V = sqrt(2*_dPo/_Ro)", k::velocity, 0, {}},
};
constexpr P ram_params[] = {
    {2, 61514, "Ram effect", "_h", "_h = _Ro*_V*_V/2", k::number, 0, {}},
    {3, 61515, "Density", "_Ro", "_Ro = 2*_h/_V/_V", k::density, m::density, {}},
    {4, 61516, "Velocity", "_V", "_V = sqrt(2*_h/_Ro)", k::velocity, 0, {}},
};
double dynamic_head_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[2] * v[2] / 2;
    case 1: return 2 * v[0] / v[2] / v[2];
    default: return sqrt(2 * v[0] / v[1]);
  }
}

// Slot 1 must be the pressure that is subtracted from and slot 2 the one subtracted: upstream
// minus downstream here, static minus reference in cp_coef_params. loss_solve relies on that
// shared order.
constexpr P ksi_params[] = {
    {2, 61517, "Stagnation pressure loss coefficient", "_Ksi", "_Ksi = (_Po1-_Po2)/(_Ro*_V*_V/2)", k::number, 0, {}},
    {3, 61518, "Upstream stagnation pressure", "_Po1", "_Po1 = _Ksi*_Ro*_V*_V/2+_Po2", k::pressure, 0, {}},
    {4, 61519, "Downstream stagnation pressure", "_Po2", "_Po2 = _Po1-_Ksi*_Ro*_V*_V/2", k::pressure, 0, {}},
    {5, 61520, "Density", "_Ro", "_Ro = 2*(_Po1-_Po2)/_Ksi/_V/_V", k::density, m::density, {}},
    {6, 61521, "Velocity", "_V", "_V = sqrt(2*(_Po1-_Po2)/_Ksi/_Ro)", k::velocity, 0, {}},
};
constexpr P cp_coef_params[] = {
    {2, 61522, "Pressure coefficient", "_Cp", "_Cp = (_P#-_Po1)/(_Ro*_V*_V/2)", k::number, 0, {}},
    {3, 61523, "Static pressure", "_P#", "_P# = _Cp*_Ro*_V*_V/2+_Po1", k::pressure, 0, {}},
    {4, 61524, "Reference pressure", "_Po1", "_Po1 = _P#-_Cp*_Ro*_V*_V/2", k::pressure, 0, {}},
    {5, 61525, "Density", "_Ro", "_Ro = 2*(_P#-_Po1)/_Cp/_V/_V", k::density, m::density, {}},
    {6, 61526, "Velocity", "_V", "_V = sqrt(2*(_P#-_Po1)/_Cp/_Ro)", k::velocity, 0, {}},
};
// Solves k_ksi and k_cpc alike: the coefficient is p1 - p2 over the dynamic pressure. With p1 =
// 106000, p2 = 103000, ro = 1.2 and vel = 100, case 0 gives 3000/6000 = 0.5.
double loss_solve(int i, const double* v) {
  const double c = v[0], p1 = v[1], p2 = v[2], ro = v[3], vel = v[4];
  switch (i) {
    case 0: return (p1 - p2) / (ro * vel * vel / 2);
    case 1: return c * ro * vel * vel / 2 + p2;
    case 2: return p1 - c * ro * vel * vel / 2;
    case 3: return 2 * (p1 - p2) / c / vel / vel;
    // A negative coefficient is fine as long as p1 is below p2 as well, because the two signs
    // cancel: 2*(-3000)/(-0.5)/1.2 = 10000, so the velocity is 100. When the signs disagree and
    // the density is positive, the root is NaN.
    default: return sqrt(2 * (p1 - p2) / c / ro);
  }
}

// ---- Velocities and shocks ----
constexpr P sound_params[] = {
    {2, 61481, "Speed of sound", "_a", "_a = sqrt(_k*_R*_T)", k::velocity, 0, {}},
    {3, 61482, "Adiabatic index", "_k", "_k = _a*_a/_R/_T", k::adiabatic_index, m::adiabatic_index, {}},
    {4, 61483, "Gas constant", "_R", "_R = _a*_a/_k/_T", k::specific_heat, 0, {}},
    {5, 61484, "Temperature", "_T", "_T = _a*_a/_k/_R", k::temperature, 0, {}},
};
// The temperature must be absolute, since it enters as a factor and not as a difference. With kk =
// 1.4, r = 287 and t = 300, case 0 gives sqrt(120540), about 347.2. The other three start from a
// squared, so the sign of a does not matter to them.
double sound_solve(int i, const double* v) {
  const double a = v[0], kk = v[1], r = v[2], t = v[3];
  switch (i) {
    case 0: return sqrt(kk * r * t);
    case 1: return a * a / r / t;
    case 2: return a * a / kk / t;
    default: return a * a / kk / r;
  }
}

// λ = V/a_cr carries the velocity's unit kind.
constexpr P lambda_params[] = {
    {2, 61485, "Velocity coefficient", "_Lam", "_Lam = _V/sqrt(2*_k*_R*_To / (_k+1))", k::velocity, 0, {}},
    {3, 61486, "Velocity", "_V", "_V = _Lam*sqrt(2*_k*_R*_To / (_k+1))", k::velocity, 0, {}},
    {4, 61487, "Adiabatic index", "_k", "_k = _V*_V/(2*_Lam*_Lam*_R*_To-_V*_V)", k::adiabatic_index, m::adiabatic_index, {}},
    {5, 61488, "Gas constant", "_R", "_R = _V*_V*(_k+1) / (_Lam*_Lam*2*_k*_To)", k::specific_heat, 0, {}},
    {6, 61489, "Stagnation temperature", "_To", "_To = _V*_V*(_k+1) / (_Lam*_Lam*2*_k*_R)", k::temperature, 0, {}},
};
// The root in cases 0 and 1 is the critical velocity that critical_solve computes. With kk = 1.4,
// r = 287 and to = 300 its square is 241080/2.4 = 100450, so a velocity of about 316.9 gives a
// coefficient of 1.
double lambda_solve(int i, const double* v) {
  const double l = v[0], vel = v[1], kk = v[2], r = v[3], to = v[4];
  switch (i) {
    case 0: return vel / sqrt(2 * kk * r * to / (kk + 1));
    case 1: return l * sqrt(2 * kk * r * to / (kk + 1));
    // kk stands on both sides of the squared relation; collecting its terms leaves vel*vel over
    // this difference. With l = 1 and the values above, 100450/(172200 - 100450) = 1.4. The
    // difference must stay positive for a meaningful index, and it is zero when vel*vel equals
    // 2*l*l*r*to.
    case 2: return vel * vel / (2 * l * l * r * to - vel * vel);
    case 3: return vel * vel * (kk + 1) / (l * l * 2 * kk * to);
    default: return vel * vel * (kk + 1) / (l * l * 2 * kk * r);
  }
}

// These rows match lambda_params without the coefficient, so the index, gas constant and
// temperature sit one slot lower here than there.
constexpr P critical_params[] = {
    {2, 61490, "Critical velocity", "_a", "_a = sqrt(2*_k*_R*_To/(_k+1))", k::velocity, 0, {}},
    {3, 61491, "Adiabatic index", "_k", "_k = _a*_a/(2*_R*_To-_a*_a)", k::adiabatic_index, m::adiabatic_index, {}},
    {4, 61492, "Gas constant", "_R", "_R = _a*_a*(_k+1)/2/_k/_To", k::specific_heat, 0, {}},
    {5, 61493, "Stagnation temperature", "_To", "_To = _a*_a*(_k+1)/2/_k/_R", k::temperature, 0, {}},
};
// The same relation as lambda_solve with the coefficient fixed at 1. For a*a = 100450 and to =
// 300, case 1 gives 100450/(172200 - 100450) = 1.4 with r = 287, and case 2 gives
// 100450*2.4/2/1.4/300 = 287.
double critical_solve(int i, const double* v) {
  const double a = v[0], kk = v[1], r = v[2], to = v[3];
  switch (i) {
    case 0: return sqrt(2 * kk * r * to / (kk + 1));
    case 1: return a * a / (2 * r * to - a * a);
    case 2: return a * a * (kk + 1) / 2 / kk / to;
    default: return a * a * (kk + 1) / 2 / kk / r;
  }
}

// The angle in slot 2 goes straight into std::sin and comes out of std::asin, so the value held
// there has to be in radians; degrees may exist only as a display unit.
constexpr P shock_params[] = {
    {2, 61550, "Upstream pressure", "_P#1", "_P#1 = _P#2/(2*_k/(_k+1)*_M*_M*sin(_a)*sin(_a)-(_k-1)/(_k+1))", k::pressure, 0, {}},
    {3, 61551, "Downstream pressure", "_P#2", "_P#2 = _P#1*(2*_k/(_k+1)*_M*_M*sin(_a)*sin(_a)-(_k-1)/(_k+1)) ", k::pressure, 0, {}},
    {4, 61552, "Shock angle", "_a", "_a = arcsin(sqrt((_P#2+(_k-1)/(_k+1)*_P#1)*(_k+1)/(2*_k)/_P#1/(_M*_M)))", k::angle, 0, {}},
    {5, 61553, "Mach number", "_M", "_M = sqrt((_P#2+(_k-1)/(_k+1)*_P#1)*(_k+1)/(2*_k)/_P#1/(sin(_a)*sin(_a)))", k::mach, 0, {}},
    {6, 61554, "Adiabatic index", "_k", "_k = (_P#1-_P#2)/(_P#2+_P#1-2*_M*_M*sin(_a)*sin(_a)*_P#1)", k::adiabatic_index, m::adiabatic_index, {}},
};
// "_P#1", "_P#2" and "_k" multiply by sin(a) twice, left to right, as their texts read;
// "_a" and "_M" solve the same relation through X.
double shock_solve(int i, const double* v) {
  // The helper values are computed before the switch, whatever i is, and so may take in the old
  // value of the unknown. That does no harm to the result: bracket leaves out both pressures and
  // serves cases 0 and 1, while x leaves out angle and Mach number and serves cases 2 and 3.
  const double p1 = v[0], p2 = v[1], a = v[2], ma = v[3], kk = v[4];
  const double sin_a = std::sin(a);
  // The pressure ratio p2/p1 across the shock. For kk = 1.4, ma = 2 and a right angle it is
  // 2.8/2.4*4 - 0.4/2.4 = 4.5.
  const double bracket = 2 * kk / (kk + 1) * ma * ma * sin_a * sin_a - (kk - 1) / (kk + 1);
  // The same relation turned round to give (ma*sin a) squared from the pressures. With p2/p1 = 4.5
  // and kk = 1.4 it is (4.5 + 0.4/2.4)*2.4/2.8 = 4, which matches ma = 2 at a right angle.
  const double x = (p2 + (kk - 1) / (kk + 1) * p1) * (kk + 1) / (2 * kk) / p1;
  switch (i) {
    case 0: return p2 / bracket;
    case 1: return p1 * bracket;
    // The arcsine of a non-negative root lies between 0 and a right angle. If the pressures need a
    // stronger shock than ma allows, the argument exceeds 1 and the result is NaN.
    case 2: return std::asin(sqrt(x / (ma * ma)));
    case 3: return sqrt(x / (sin_a * sin_a));
    // The pressure relation is linear in kk once multiplied out by kk + 1, which gives this
    // quotient. With p1 = 1, p2 = 4.5, ma = 2 and a right angle it is -3.5/(5.5 - 8) = 1.4.
    default: return (p1 - p2) / (p2 + p1 - 2 * ma * ma * sin_a * sin_a * p1);
  }
}

// The recovery coefficient is the left-to-right reading of its shown text, unbalanced
// brackets and all: e1·e2 (see gd::recovery). "_L" has the velocity's unit kind and "_k" the
// thermal conductivity's, with its material property.
constexpr P recovery_params[] = {
    {2, 61583, "Pressure recovery coefficient", "_V",
     "_V = pow((_k+1)/2),(1/(_k-1))*_L*pow((1-(_k-1)/(_k+1)*_L*_L),(1/(_k-1)))/pow((_k+1)/2),(1/(_k-1))/_L)*pow((1-(_k-1)/(_k+1)/_L/_L),(1/(_k-1)))",
     k::number, 0, {}},
    {3, 61584, "Velocity coefficient", "_L", "_L = NOT SUPPORT", k::velocity, 0, {}},
    {4, 61585, "Adiabatic index", "_k", "_k = NOT SUPPORT", k::thermal_conductivity, m::conductivity, {}},
};
// Only the coefficient itself is computed, from the velocity coefficient in slot 1 and the index
// in slot 2, in that argument order. The other two rows, whose texts read NOT SUPPORT, yield 0.
double recovery_solve(int i, const double* v) { return i == 0 ? gd::recovery(v[1], v[2]) : no_closed_form; }

// ---- Thermophysics ----
constexpr P cp_params[] = {
    {2, 61494, "Specific heat at constant pressure", "_Cp", "_Cp = _k*_R/(_k-1)", k::specific_heat, m::specific_heat, {}},
    {3, 61495, "Adiabatic index", "_k", "_k = _Cp/(_Cp-_R)", k::adiabatic_index, m::adiabatic_index, {}},
    {4, 61496, "Gas constant", "_R", "_R = _Cp*(_k-1)/_k", k::specific_heat, 0, {}},
};
// With index 1.4 and gas constant 287, case 0 gives 1.4*287/0.4 = 1004.5, and case 1 returns
// 1004.5/(1004.5 - 287) = 1.4. An index of exactly 1, or a specific heat equal to the gas
// constant, makes the divisor zero.
double cp_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[2] / (v[1] - 1);
    case 1: return v[0] / (v[0] - v[2]);
    default: return v[0] * (v[1] - 1) / v[1];
  }
}
// Index and gas constant keep the slots they have in cp_params, so the two solvers read v[1] and
// v[2] alike and differ only in the specific heat in slot 0.
constexpr P cv_params[] = {
    {2, 61497, "Specific heat at constant volume", "_Cv", "_Cv = _R/(_k-1)", k::specific_heat, 0, {}},
    {3, 61498, "Adiabatic index", "_k", "_k = _R/_Cv+1", k::adiabatic_index, m::adiabatic_index, {}},
    {4, 61499, "Gas constant", "_R", "_R = _Cv*(_k-1)", k::specific_heat, 0, {}},
};
// With the same 1.4 and 287, case 0 gives 287/0.4 = 717.5, which is 287 below the 1004.5 of
// cp_solve, as an ideal gas requires. Case 1 adds the 1 back: 287/717.5 + 1 = 1.4.
double cv_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[2] / (v[1] - 1);
    case 1: return v[2] / v[0] + 1;
    default: return v[0] * (v[1] - 1);
  }
}
// k = Cp/Cv is offered the material's thermal conductivity (5), as the kind has always offered it.
constexpr P kratio_params[] = {
    {2, 61500, "Ratio of specific heats", "_k", "_k = _Cp/_Cv", k::adiabatic_index, m::conductivity, {}},
    {3, 61501, "Specific heat at constant pressure", "_Cp", "_Cp = _k*_Cv", k::specific_heat, m::specific_heat, {}},
    {4, 61502, "Specific heat at constant volume", "_Cv", "_Cv = _Cp/_k", k::specific_heat, 0, {}},
};
// The specific heats found by the two solvers above give 1004.5/717.5 = 1.4. The quotient is used
// as it comes, with no check that Cp exceeds Cv.
double kratio_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] / v[2];
    case 1: return v[0] * v[2];
    default: return v[1] / v[0];
  }
}
// The universal constant is a row like the others, with 8.31441 in its last field. It can
// therefore be the unknown, and gas_const_solve uses the value in v[1] instead of a literal.
constexpr P gas_const_params[] = {
    {2, 61542, "Specific gas constant", "_R_", "_R_ = _Run/_M", k::specific_heat, 0, {}},
    {3, 61543, "Universal gas constant", "_Run", "_Run = _R_*_M", k::universal_gas_constant, 0, 8.31441},
    {4, 61544, "Molar mass", "_M", "_M = _Run/_R_", k::molar_mass, m::molar_mass, {}},
};
// The molar mass has to be in kilograms per mole for a result in joules per kilogram and kelvin:
// 8.31441/0.02896 is about 287.1, whereas grams per mole would give a result a thousand times too
// small.
double gas_const_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] / v[2];
    case 1: return v[0] * v[2];
    default: return v[1] / v[0];
  }
}
// Emissivity and temperature follow the constant in slot 1, which holds 5.6686e-08 in its last
// field and can be solved for like the rest.
constexpr P radiative_params[] = {
    {2, 61597, "Radiative heat flux", "_q", "_q = _Co*_E*_T*_T*_T*_T", k::heat_flux, 0, {}},
    {3, 61598, "Stefan-Boltzmann constant", "_Co", "_Co = _q/_E/_T/_T/_T/_T", k::stefan_boltzmann, 0, 5.6686e-08},
    {4, 61599, "Emissivity", "_E", "_E = _q/_Co/_T/_T/_T/_T", k::emissivity, m::emissivity, {}},
    {5, 61600, "Temperature", "_T", "_T = pow( _q/_Co/_E , 1/4 )", k::radiative_temperature, 0, {}},
};
// The temperature must be absolute because its fourth power is taken. With co = 5.6686e-08, e =
// 0.8 and t = 1000, case 0 gives 45348.8.
double radiative_solve(int i, const double* v) {
  const double q = v[0], co = v[1], e = v[2], t = v[3];
  switch (i) {
    case 0: return co * e * t * t * t * t;
    case 1: return q / e / t / t / t / t;
    case 2: return q / co / t / t / t / t;
    // The exponent is written in doubles because 1/4 in integers is 0. A negative quotient gives
    // NaN, and the temperature returned is the non-negative fourth root.
    default: return pow(q / co / e, 1.0 / 4.0);
  }
}
// q = h·ΔT: the temperature is a difference.
constexpr P convective_params[] = {
    {2, 61601, "Convective heat flux", "_q", "_q = _h*_T", k::heat_flux, 0, {}},
    {3, 61602, "Heat transfer coefficient", "_h", "_h = _q/_T", k::heat_transfer_coefficient, 0, {}},
    {4, 61603, "Temperature difference", "_T", "_T = _q/_h", k::temperature_difference, 0, {}},
};
// A coefficient of 25 and a difference of 40 give a flux of 1000. The sign of the difference
// carries over to the flux, so a negative difference is a flow the other way and not an error.
double convective_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[2];
    case 1: return v[0] / v[2];
    default: return v[0] / v[1];
  }
}
// The first row is the sum and the second its first term, so pressure over density is what
// separates them; enthalpy_solve depends on that order for the sign of its differences.
constexpr P enthalpy_params[] = {
    {2, 61545, "Enthalpy", "_h", "_h = _u+_P/_Ro", k::number, 0, {}},
    {3, 61546, "Internal energy", "_u", "_u = _h-_P/_Ro", k::specific_energy, 0, {}},
    {4, 61547, "Pressure", "_P", "_P = (_h-_u)*_Ro", k::pressure, 0, {}},
    {5, 61548, "Density", "_Ro", "_Ro = _P/(_h-_u))", k::density, m::density, {}},
};
// With internal energy 200000, pressure 100000 and density 1.25, the pressure term is 80000 and
// case 0 gives 280000. The last two branches recover that term as v[0] - v[1]; when the two are
// equal the density divides by zero.
double enthalpy_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] + v[2] / v[3];
    case 1: return v[0] - v[2] / v[3];
    case 2: return (v[0] - v[1]) * v[3];
    default: return v[2] / (v[0] - v[1]);
  }
}
// Only the first row has a formula in its text and a branch in entropy_solve. The other seven are
// inputs, and each reference value comes next to the value it is compared with, except that the
// reference entropy comes first.
constexpr P entropy_params[] = {
    {2, 61586, "Entropy", "_S#", "_S# = _R*ln(pow( (_T#/_To) , (_k/(_k-1)) )*(_Po/_P#))+_So", k::number, 0, {}},
    {3, 61587, "Reference entropy", "_So", "_So = NOT SUPPORT", k::number, 0, {}},
    {4, 61588, "Temperature", "_T#", "_T# = NOT SUPPORT", k::temperature, 0, {}},
    {5, 61589, "Reference temperature", "_To", "_To = NOT SUPPORT", k::temperature, 0, {}},
    {6, 61590, "Pressure", "_P#", "_P# = NOT SUPPORT", k::pressure, 0, {}},
    {7, 61591, "Reference pressure", "_Po", "_Po = NOT SUPPORT", k::pressure, 0, {}},
    {8, 61592, "Gas constant", "_R", "_R = NOT SUPPORT", k::number, 0, {}},
    {9, 61593, "Adiabatic index", "_k", "_k = NOT SUPPORT", k::number, 0, {}},
};
double entropy_solve(int i, const double* v) {
  // Leaves before the powers and the logarithm are evaluated, since the seven inputs cannot be
  // solved for.
  if (i != 0) return no_closed_form;
  const double so = v[1], t = v[2], to = v[3], p = v[4], po = v[5], r = v[6], kk = v[7];
  // The exponent is Cp/R written through the index: 1.4/0.4 = 3.5. An index of 1 makes it a
  // division by zero. Temperatures must be absolute, as their ratio is used.
  const double power = pow(t / to, kk / (kk - 1));
  // One logarithm covers both the temperature and the pressure part, so the product must be
  // positive. At the reference state both ratios are 1, the logarithm is 0 and the result is so.
  // Doubling the temperature at equal pressure with r = 287 and index 1.4 adds 287*ln(2^3.5),
  // about 696.3.
  return r * std::log(power * (po / p)) + so;
}

// ---- Flow rates ----
constexpr P mass_rate_params[] = {
    {2, 61527, "Mass flow rate", "_m", "_m = _Ro*_V*_L", k::mass_flow, 0, {}},
    {3, 61528, "Density", "_Ro", "_Ro = _m/_V/_L", k::density, m::density, {}},
    {4, 61529, "Velocity", "_V", "_V = _m/_Ro/_L", k::velocity, 0, {}},
    {5, 61530, "Flow area", "_L", "_L = _m/_Ro/_V", k::area, 0, {}},
};
// Density 1.2, velocity 10 and area 0.5 give 6; each input is then the flow rate divided by the
// other two, for example 6/10/0.5 = 1.2.
double mass_rate_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[2] * v[3];
    case 1: return v[0] / v[2] / v[3];
    case 2: return v[0] / v[1] / v[3];
    default: return v[0] / v[1] / v[2];
  }
}
// Mass flow without the density row, so velocity and area move down to slots 1 and 2.
constexpr P volume_rate_params[] = {
    {2, 61531, "Volume flow rate", "_Vol", "_Vol = _V#*_L", k::volume_flow, 0, {}},
    {3, 61532, "Velocity", "_V#", "_V# = _Vol/_L", k::velocity, 0, {}},
    {4, 61533, "Flow area", "_L", "_L = _Vol/_V#", k::area, 0, {}},
};
// Velocity 10 through area 0.5 gives 5, and 5/0.5 leads back to 10. A zero area or velocity in a
// divisor is passed on to the division.
double volume_rate_solve(int i, const double* v) {
  switch (i) {
    case 0: return v[1] * v[2];
    case 1: return v[0] / v[2];
    default: return v[0] / v[1];
  }
}

// ---- Gas-dynamic functions of L and k (see gas_dynamics.h) ----
constexpr P gdq_params[] = {
    {2, 61556, "q(lambda)", "_q", "_q = pow((_k+1)/2),(1/(_k-1))*_L*pow((1-(_k-1)/(_k+1)*_L*_L),(1/(_k-1)))", k::number, 0, {}},
    {3, 61557, "Velocity coefficient", "_L", "_L = NOT SUPPORT", k::mach, 0, {}},
    {4, 61558, "Adiabatic index", "_k", "_k = NOT SUPPORT", k::adiabatic_index, m::adiabatic_index, {}},
};
// The velocity coefficient is the first argument and the adiabatic index the second, matching rows
// 1 and 2. No inverse is offered: this function rises to a maximum and falls again, so one value
// would fit two velocity coefficients.
double gdq_solve(int i, const double* v) { return i == 0 ? gd::area_ratio(v[1], v[2]) : no_closed_form; }

// The text for "_L" has nothing after the equals sign, yet gde_solve does compute that unknown.
// What can be solved is decided by the solver's branches and not by the displayed texts.
constexpr P gde_params[] = {
    {2, 61560, "epsilon(lambda)", "_E", "_E = pow((1-(_k-1)/(_k+1)*_L*_L),(1/(_k-1)))", k::number, 0, {}},
    {3, 61561, "Velocity coefficient", "_L", "_L = ", k::mach, 0, {}},
    {4, 61562, "Adiabatic index", "_k", "_k = NOT SUPPORT", k::adiabatic_index, m::adiabatic_index, {}},
};
// The inverse takes the ratio from slot 0 and the index from slot 2, skipping slot 1, which holds
// the unknown. The adiabatic index itself has no branch and yields 0.
double gde_solve(int i, const double* v) {
  if (i == 0) return gd::density_ratio(v[1], v[2]);
  return i == 1 ? gd::l_from_density_ratio(v[0], v[2]) : no_closed_form;
}

// Laid out like gde_params: ratio, velocity coefficient, index. The solvers for epsilon, tau and
// pi share this order and differ only in the pair of functions they call.
constexpr P gdt_params[] = {
    {2, 61564, "tau(lambda)", "_T", "_T = 1-(_k-1)/(_k+1)*_L*_L", k::number, 0, {}},
    {3, 61565, "Velocity coefficient", "_L", "_L = ", k::mach, 0, {}},
    {4, 61566, "Adiabatic index", "_k", "_k = NOT SUPPORT", k::adiabatic_index, m::adiabatic_index, {}},
};
// Solves both ways, for the ratio and for the velocity coefficient. With a coefficient of 1 and an
// index of 1.4, the row's text gives 1 - 0.4/2.4, about 0.833.
double gdt_solve(int i, const double* v) {
  if (i == 0) return gd::temperature_ratio(v[1], v[2]);
  return i == 1 ? gd::l_from_temperature_ratio(v[0], v[2]) : no_closed_form;
}

// The exponent _k/(_k-1) is what sets this ratio apart from epsilon, which uses 1/(_k-1); the
// quantity raised to it is tau in both.
constexpr P gdp_params[] = {
    {2, 61568, "pi(lambda)", "_P", "_P = pow((1-(_k-1)/(_k+1)*_L*_L),(_k/(_k-1)))", k::number, 0, {}},
    {3, 61569, "Velocity coefficient", "_L", "_L = sqrt( (pow (_P,(_k-1)/_k) -1) * 2/(_k-1) )", k::mach, 0, {}},
    {4, 61570, "Adiabatic index", "_k", "_k = NOT SUPPORT", k::adiabatic_index, m::adiabatic_index, {}},
};
// Forward and inverse must stay a matching pair in gas_dynamics.h, as the two branches here serve
// as each other's counterpart in the same form.
double gdp_solve(int i, const double* v) {
  if (i == 0) return gd::pressure_ratio(v[1], v[2]);
  return i == 1 ? gd::l_from_pressure_ratio(v[0], v[2]) : no_closed_form;
}

constexpr P gda_params[] = {
    {2, 61572, "a/a0(lambda)", "_A", "_A = sqrt((1-(_k-1)/(_k+1)*_L*_L)", k::number, 0, {}},
    {3, 61573, "Velocity coefficient", "_L", "_L = NOT SUPPORT", k::mach, 0, {}},
    {4, 61574, "Adiabatic index", "_k", "_k = NOT SUPPORT", k::adiabatic_index, m::adiabatic_index, {}},
};
// One direction only: asking for the velocity coefficient or the index returns no_closed_form and
// leaves the inputs unused.
double gda_solve(int i, const double* v) { return i == 0 ? gd::sound_ratio(v[1], v[2]) : no_closed_form; }

constexpr P gdy_params[] = {
    {2, 61576, "y(lambda)", "_Y", "_Y = pow(((_k+1)/2),(1/(_k-1))*_L/(1-(_k-1)/(_k+1)*_L*_L))", k::number, 0, {}},
    {3, 61577, "Velocity coefficient", "_L", "_L = NOT SUPPORT", k::mach, 0, {}},
    {4, 61578, "Adiabatic index", "_k", "_k = NOT SUPPORT", k::adiabatic_index, m::adiabatic_index, {}},
};
// Takes its two inputs in the same slots as the neighbouring functions and, like gda_solve, has no
// inverse branch.
double gdy_solve(int i, const double* v) { return i == 0 ? gd::y(v[1], v[2]) : no_closed_form; }

constexpr P gdz_params[] = {
    {2, 61580, "z(lambda)", "_Z", "_Z = 1/_L+_L", k::number, 0, {}},
    {3, 61581, "Velocity coefficient", "_L", "_L = NOT SUPPORT", k::number, 0, {}},
};
// The table has two rows, so v holds two values and v[2] must not be read here. The sum 1/L + L is
// the same for L and 1/L (2 and 0.5 both give 2.5), so a value does not fix one velocity
// coefficient.
double gdz_solve(int i, const double* v) { return i == 0 ? gd::z(v[1]) : no_closed_form; }

// ---- Constants ----
constexpr P avogadro_params[] = {{2, 61594, "Avogadro's number", "_No", "_No = _No", k::avogadro, 0, 6.022045e+23}};
// The same 8.31441 also stands in universal_solve and in gas_const_params. The three literals are
// independent, so a change of value has to be made in each.
constexpr P universal_params[] = {{2, 61595, "Universal gas constant", "_Run", "_Run = _Run", k::universal_gas_constant, 0, 8.31441}};
constexpr P boltzmann_params[] = {{2, 61596, "Boltzmann's constant", "_k", "_k = _k", k::boltzmann, 0, 1.380662e-23}};
// The constants ignore both arguments: with a single row there is nothing to solve from, and
// solving simply restores the value. Each literal repeats the one in its table's last field and
// must agree with it, or solving would change the value shown.
double avogadro_solve(int, const double*) { return 6.022045e+23; }
double universal_solve(int, const double*) { return 8.31441; }
double boltzmann_solve(int, const double*) { return 1.380662e-23; }

// The empty last initializer leaves folds with no entries, so FoldOf answers nullopt for each
// index of such a kind and the solver function is the only way to its result.
#define NUMARO_KIND(var, cls, id, title, params, fn) constexpr FormulaKind var{cls, id, title, params, fn, {}};
// A kind whose solver is plain arithmetic for some unknowns, written out as FormulaKind::folds.
#define NUMARO_KIND_FOLDS(var, cls, id, title, params, fn) constexpr FormulaKind var{cls, id, title, params, fn, var##_folds};
// One string per row of re_params, in row order. A string is a starting slot followed by pairs of
// operator and slot, applied strictly left to right without precedence: "0*4/2/3" is
// ((v[0]*v[4])/v[2])/v[3], which is case 1 of re_solve. Keep both in the same order of operations,
// since a different order can round differently.
constexpr const char* k_re_folds[] = {"1*2*3/4", "0*4/2/3", "0*4/1/3", "0*4/1/2", "1*2*3/0"};
// The macro builds the name of the strings by appending _folds to the variable's name, so the
// array has to be declared first and be called exactly k_re_folds.
NUMARO_KIND_FOLDS(k_re, "CFormulaRe", 61454, "Reynolds number", re_params, re_solve)
NUMARO_KIND(k_gr, "CFormulaGr", 61459, "Grashof number", gr_params, gr_solve)
constexpr const char* k_nu_folds[] = {"1*2/3", "0*3/2", "0*3/1", "1*2/0"};
// The quoted class name is the key FindKindByClass compares, character for character; renaming it
// makes lookups under the old name return null.
NUMARO_KIND_FOLDS(k_nu, "CFormulaNu", 61534, "Nusselt number", nu_params, nu_solve)
constexpr const char* k_st_folds[] = {"1/2/3", "0*2*3", "1/0/3", "1/0/2"};
NUMARO_KIND_FOLDS(k_st, "CFormulaSt", 61538, "Strouhal number", st_params, st_solve)
constexpr const char* k_pr_folds[] = {"1*2/3", "0*3/2", "0*3/1", "1*2/0"};
NUMARO_KIND_FOLDS(k_pr, "CFormulaPr", 61466, "Prandtl number", pr_params, pr_solve)
constexpr const char* k_eu_folds[] = {"1/2/3/3", "0*2*3*3", "1/0/3/3", ""};
// The empty fourth string marks the velocity, which needs a square root and cannot be written as a
// chain of the four operations. The entry must stay, because the position in the array is the
// index of the unknown.
NUMARO_KIND_FOLDS(k_eu, "CFormulaEu", 61470, "Euler number", eu_params, eu_solve)
constexpr const char* k_fr_folds[] = {"1*1/2/3", "", "1*1/0/3", "1*1/0/2"};
// The gap is in second place here, as the velocity is row 1 of fr_params. A repeated slot such as
// "1*1" is how a square is written.
NUMARO_KIND_FOLDS(k_fr, "CFormulaFr", 61474, "Froude number", fr_params, fr_solve)
constexpr const char* k_ma_folds[] = {"1/2", "0*2", "1/0"};
NUMARO_KIND_FOLDS(k_ma, "CFormulaMa", 61478, "Mach number", ma_params, ma_solve)
constexpr const char* k_fo_folds[] = {"1*2/3/4/5/5", "0*3*4*5*5/2", "0*3*4*5*5/1", "1*2/0/4/5/5", "1*2/0/3/5/5", ""};
// The digits are row positions, so 2 is the time and 3 the density, despite the first column of
// fo_params. The length is left empty because it needs a root.
NUMARO_KIND_FOLDS(k_fo, "CFormulaFo", 61604, "Fourier number", fo_params, fo_solve)
NUMARO_KIND(k_kn, "CFormulaKn", 61610, "Knudsen number", kn_params, kn_solve)
constexpr const char* k_stanton_folds[] = {"1/2/3/4", "0*2*3*4", "1/0/3/4", "1/0/2/4", "1/0/2/3"};
NUMARO_KIND_FOLDS(k_stanton, "CFormulaStanton", 61618, "Stanton number", stanton_params, stanton_solve)
NUMARO_KIND(k_stag_t, "CFormula_Stagnation_Temperature", 61503, "Stagnation temperature", stag_t_params, stag_t_solve)
NUMARO_KIND(k_stag_p, "CFormula_Stagnation_Pressure", 61507, "Stagnation pressure", stag_p_params, stag_p_solve)
NUMARO_KIND(k_dpo, "CFormula_Stagnation_Pressure_Losses", 61511, "Stagnation pressure losses", dpo_params, dynamic_head_solve)
NUMARO_KIND(k_ksi, "CFormula_Coefficient_Stagnation_Pressure_Losses", 61517, "Stagnation pressure loss coefficient", ksi_params, loss_solve)
NUMARO_KIND(k_cpc, "CFormula_Pressure_Coefficient", 61522, "Pressure coefficient", cp_coef_params, loss_solve)
NUMARO_KIND(k_ram, "CFormula_Ram_Effect", 61514, "Ram effect", ram_params, dynamic_head_solve)
constexpr const char* k_sound_folds[] = {"", "0*0/2/3", "0*0/1/3", "0*0/1/2"};
// Only the speed itself needs a root; the three others begin with "0*0", the speed squared.
NUMARO_KIND_FOLDS(k_sound, "CFormulaVel_Of_Sound", 61481, "Speed of sound", sound_params, sound_solve)
NUMARO_KIND(k_lambda, "CFormula_Superficial_Velocity", 61485, "Velocity coefficient", lambda_params, lambda_solve)
NUMARO_KIND(k_critical, "CFormula_Critical_Velocity", 61490, "Critical velocity", critical_params, critical_solve)
NUMARO_KIND(k_shock, "CFormula_Pressure_Shock", 61549, "Pressure across an oblique shock", shock_params, shock_solve)
NUMARO_KIND(k_recovery, "CFormula_Pressure_Recovery_Coefficient", 61583, "Pressure recovery coefficient", recovery_params, recovery_solve)
NUMARO_KIND(k_cp, "CFormulaCp", 61494, "Specific heat at constant pressure", cp_params, cp_solve)
NUMARO_KIND(k_cv, "CFormulaCv", 61497, "Specific heat at constant volume", cv_params, cv_solve)
constexpr const char* k_kratio_folds[] = {"1/2", "0*2", "1/0"};
// The class name is a lookup key and need not describe the relation: this one stands with the
// ratio of specific heats, as its title and table show.
NUMARO_KIND_FOLDS(k_kratio, "CFormula_Thermal_Conductivity", 61500, "Ratio of specific heats", kratio_params, kratio_solve)
constexpr const char* k_gas_folds[] = {"1/2", "0*2", "1/0"};
NUMARO_KIND_FOLDS(k_gas, "CFormula_Gaz_Constant", 61542, "Specific gas constant", gas_const_params, gas_const_solve)
constexpr const char* k_radiative_folds[] = {"1*2*3*3*3*3", "0/2/3/3/3/3", "0/1/3/3/3/3", ""};
// The fourth power is spelled out as slot 3 four times. These five-step strings, like those of
// k_fo, are among the longest, and the step array in SolveFold must have room for them.
NUMARO_KIND_FOLDS(k_radiative, "CFormula_Radiative", 61597, "Radiative heat flux", radiative_params, radiative_solve)
constexpr const char* k_convective_folds[] = {"1*2", "0/2", "0/1"};
NUMARO_KIND_FOLDS(k_convective, "CFormula_Convective", 61601, "Convective heat flux", convective_params, convective_solve)
NUMARO_KIND(k_enthalpy, "CFormula_Enthalpy", 61545, "Enthalpy", enthalpy_params, enthalpy_solve)
NUMARO_KIND(k_entropy, "CFormula_Entropy", 61586, "Entropy", entropy_params, entropy_solve)
constexpr const char* k_mass_folds[] = {"1*2*3", "0/2/3", "0/1/3", "0/1/2"};
NUMARO_KIND_FOLDS(k_mass, "CFormula_Mass_Rate", 61527, "Mass flow rate", mass_rate_params, mass_rate_solve)
constexpr const char* k_volume_folds[] = {"1*2", "0/2", "0/1"};
NUMARO_KIND_FOLDS(k_volume, "CFormula_Volume_Rate", 61531, "Volume flow rate", volume_rate_params, volume_rate_solve)
NUMARO_KIND(k_gdq, "CFormula_GDFunc_q", 61555, "Gas-dynamic function q", gdq_params, gdq_solve)
NUMARO_KIND(k_gde, "CFormula_GDFunc_E", 61559, "Gas-dynamic function epsilon", gde_params, gde_solve)
NUMARO_KIND(k_gdt, "CFormula_GDFunc_T", 61563, "Gas-dynamic function tau", gdt_params, gdt_solve)
NUMARO_KIND(k_gdp, "CFormula_GDFunc_P", 61567, "Gas-dynamic function pi", gdp_params, gdp_solve)
NUMARO_KIND(k_gda, "CFormula_GDFunc_A", 61571, "Gas-dynamic function a/a0", gda_params, gda_solve)
NUMARO_KIND(k_gdy, "CFormula_GDFunc_Y", 61575, "Gas-dynamic function y", gdy_params, gdy_solve)
NUMARO_KIND(k_gdz, "CFormula_GDFunc_Z", 61579, "Gas-dynamic function z", gdz_params, gdz_solve)
NUMARO_KIND(k_avogadro, "CFormula_Avogadro", 61594, "Avogadro's number", avogadro_params, avogadro_solve)
NUMARO_KIND(k_universal, "CFormula_Universal_Gaz_Constant", 61595, "Universal gas constant", universal_params, universal_solve)
NUMARO_KIND(k_boltzmann, "CFormula_Boltsmann", 61596, "Boltzmann's constant", boltzmann_params, boltzmann_solve)
#undef NUMARO_KIND
#undef NUMARO_KIND_FOLDS

constexpr const FormulaKind* all_kinds[] = {
    &k_re, &k_gr, &k_nu, &k_st, &k_pr, &k_eu, &k_fr, &k_ma, &k_fo, &k_kn, &k_stanton,
    &k_stag_t, &k_stag_p, &k_dpo, &k_ksi, &k_cpc, &k_ram, &k_sound, &k_lambda, &k_critical,
    &k_shock, &k_recovery, &k_cp, &k_cv, &k_kratio, &k_gas, &k_radiative, &k_convective,
    &k_enthalpy, &k_entropy, &k_mass, &k_volume, &k_gdq, &k_gde, &k_gdt, &k_gdp, &k_gda,
    &k_gdy, &k_gdz, &k_avogadro, &k_universal, &k_boltzmann};

}  // namespace

// The span views a static array of pointers to static objects, so both it and the pointers stay
// valid for the whole run, and a kind can be identified by its address. The order is that of
// all_kinds.
std::span<const FormulaKind* const> AllKinds() { return all_kinds; }

// Linear search for an exact, case-sensitive match.
const FormulaKind* FindKindByClass(std::string_view class_name) {
  for (const FormulaKind* kd : all_kinds)
    if (class_name == kd->class_name) return kd;
  // Unknown and empty names end up here, so callers must test for null before using the result.
  return nullptr;
}

// Returns the library's string for id as UTF-8, or an empty string when the library did not load,
// the id is not positive or the string is absent. The library handle is a function-local static,
// so a failed load is remembered too and is not tried again.
std::string ResourceText(std::int32_t id) {
  // Loaded once; the library stays mapped for the program's life.
  static HMODULE library = LoadLibraryExW(resource_library, nullptr, 0);
  // Ids of 0 or below are turned away before the cast to UINT, which would make a negative id a
  // huge one.
  if (library == nullptr || id <= 0) return {};
  // LoadStringW cuts a longer text to fit, so at most 1023 characters plus the terminator are
  // kept.
  wchar_t buffer[1024];
  const int n = LoadStringW(library, static_cast<UINT>(id), buffer, static_cast<int>(std::size(buffer)));
  // n counts characters without the terminator, and the string is built from exactly that many. At
  // n = 0 the buffer may hold nothing useful and is not read.
  return n > 0 ? platform::ToUtf8(std::wstring(buffer, static_cast<std::size_t>(n))) : std::string();
}

// An empty resource text counts as missing, so a blank entry in the library cannot blank out a
// title. built_in must not be null, since a std::string is built from it.
std::string ResourceTextOr(std::int32_t id, const char* built_in) {
  std::string text = ResourceText(id);
  return text.empty() ? std::string(built_in) : text;
}

// The library's text wins over the title compiled into the kind, so a title can differ from the
// literals in the table above, for instance when the library is translated.
std::string KindTitle(const FormulaKind& kd) { return ResourceTextOr(kd.title_id, kd.title); }

// Follows the same rule for the module: library text first, built-in title if that is empty.
std::string ModuleTitle() { return ResourceTextOr(module_title_id, module_title); }

// Compares with the titles as KindTitle gives them now, so a title saved under another resource
// library may not be found, and the built-in one matches only where the library has no text.
// Should two titles be equal, the earlier kind in all_kinds wins. Each comparison fetches a string
// again, which makes this slower than FindKindByClass.
const FormulaKind* FindKindByTitle(std::string_view title) {
  for (const FormulaKind* kd : all_kinds)
    if (title == KindTitle(*kd)) return kd;
  return nullptr;
}

// Parses the string for one unknown into a starting slot and a list of steps. nullopt means that
// no valid chain exists for it, so the caller has to use the kind's solver function. For "0*4/2/3"
// the result is first = 0 with the steps *4, /2 and /3, and count = 3.
std::optional<SolveFold> FoldOf(const FormulaKind& kd, int index) {
  // The sign is tested first because a negative index cast to size_t would become very large.
  // Kinds built without folds have size 0 and stop here.
  if (index < 0 || static_cast<std::size_t>(index) >= kd.folds.size()) return std::nullopt;
  const char* text = kd.folds[static_cast<std::size_t>(index)];
  // An empty string is the tables' mark for an unknown that needs more than plain arithmetic.
  if (text == nullptr || *text == 0) return std::nullopt;
  // Accepts one decimal digit that names an existing row, so a parsed fold cannot point past the
  // kind's values. For a table of five rows, 0 to 4 pass. A single digit also means that rows
  // beyond the tenth could not be named.
  const auto value = [&](char c) -> std::optional<std::uint8_t> {
    if (c < '0' || c > '9' || static_cast<std::size_t>(c - '0') >= kd.params.size()) return std::nullopt;
    return static_cast<std::uint8_t>(c - '0');
  };
  SolveFold fold;
  // Reads the starting slot and moves on to the first operator. The string is known not to be
  // empty, so there is a character to read.
  const auto first = value(*text++);
  if (!first) return std::nullopt;
  fold.first = *first;
  // Advances by a pair at a time. The step of two cannot jump over the terminator, because a pair
  // with its second half missing returns from inside the loop.
  for (; *text != 0; text += 2) {
    const char op = text[0];
    // If the string ends right after an operator, text[1] is the terminator, which is still
    // readable; value rejects it as not a digit.
    const auto at = value(text[1]);
    // The room in steps is checked before the write below, so a chain that is too long is refused
    // as a whole instead of being cut short to a wrong formula.
    if ((op != '+' && op != '-' && op != '*' && op != '/') || !at || fold.count == std::size(fold.steps))
      return std::nullopt;
    fold.steps[fold.count++] = {op, *at};
  }
  // A lone digit reaches this point with count still 0 and means the value of that slot unchanged.
  return fold;
}

// The title is looked up at the time of the call and handed over together with the kind, an empty
// string and the row. The caller owns the new formula.
std::unique_ptr<CFormula> MakeFormula(const FormulaKind& kd, std::int32_t row) {
  return std::make_unique<CFormula>(kd, KindTitle(kd), std::string(), row);
}

// The counterpart of MakeFormula for a module: there is no kind to pass, and the title comes from
// ModuleTitle. Ownership goes to the caller.
std::unique_ptr<CModuleG> MakeModule(std::int32_t row) {
  return std::make_unique<CModuleG>(ModuleTitle(), std::string(), row);
}

}  // namespace numaro
