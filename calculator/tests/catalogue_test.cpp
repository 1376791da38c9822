/*
 * Checks the formula catalogue from two sides: tables of literals fix ids, columns, symbols, texts
 * and presets, while numeric tests make the solvers agree with each other and with hand-worked
 * values. A test usually takes a kind from AllKinds or FindKindByClass, builds a formula with
 * MakeFormula, writes values straight into its parameters and calls Solve with a column. Two
 * indexes run side by side throughout: a parameter's place in the list, which stays fixed, and its
 * column, which can be swapped, column 2 being the unknown by default. Label and title checks also
 * need the resource library, as ResourceText gives an empty string for an id it does not have.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <string_view>

#include "calculator/catalogue.h"

namespace numaro {
namespace {

// Goes by the expression text alone, so an expression with an empty right side, such as "_L = " in
// CFormula_GDFunc_E, still counts as having a closed form and must round-trip.
bool HasClosedForm(const CParameter& p) { return p.m_strExpression.find("NOT SUPPORT") == std::string::npos; }

// Exchanges columns, not list places: p takes column 2 and the parameter that was there takes p's
// old column, so the columns stay distinct. The formula must have a parameter in column 2, since
// the result of FindParameter is used without a test.
void SwapIntoColumnTwo(CFormula& f, CParameter& p) {
  CParameter* unknown = f.FindParameter(2);
  std::swap(unknown->m_nCol, p.m_nCol);
}

// These are the properties that lookups depend on: a class name leads back to one kind, a column
// to one parameter, and the first parameter in the list starts as the unknown in column 2.
TEST(Catalogue, KindsHaveDistinctTitlesClassesAndColumns) {
  ASSERT_EQ(AllKinds().size(), 42u);
  std::set<std::string> titles, classes;
  for (const FormulaKind* kind : AllKinds()) {
    // insert reports false in its second member when the title is already in the set, so a
    // duplicate fails at the second kind that carries it.
    EXPECT_TRUE(titles.insert(kind->title).second) << kind->title;
    EXPECT_TRUE(classes.insert(kind->class_name).second) << kind->class_name;
    EXPECT_EQ(FindKindByClass(kind->class_name), kind);
    const auto f = MakeFormula(*kind, 4);
    ASSERT_GE(f->m_nCount, 1);
    // SolversReadTheOtherParametersOnly keeps its values in an array of max_parameters doubles, so
    // this bound also keeps that array from being overrun.
    ASSERT_LE(f->m_nCount, max_parameters);
    EXPECT_EQ(f->m_pParams[0]->m_nCol, 2) << kind->class_name;
    std::set<int> cols;
    std::set<std::string> symbols;
    for (int i = 0; i < f->m_nCount; ++i) {
      const auto& p = *f->m_pParams[static_cast<std::size_t>(i)];
      EXPECT_TRUE(cols.insert(p.m_nCol).second) << kind->class_name;
      EXPECT_EQ(p.m_strSymbol.front(), '_');
      // Both directions are compared because the shorter symbol may come earlier or later in the
      // list. "_R_" and "_Run" pass together, whereas "_R" and "_Run" would fail, since a text
      // search for "_R" would also hit "_Run".
      for (const std::string& other : symbols)  // no symbol begins another
        EXPECT_FALSE(p.m_strSymbol.starts_with(other) || other.starts_with(p.m_strSymbol))
            << kind->class_name << " " << p.m_strSymbol;
      // Inserted after the loop, or the symbol would be compared with itself and fail.
      symbols.insert(p.m_strSymbol);
    }
  }
}

// Every kind solved for every column that has a closed form: values made
// consistent by solving the first parameter, then each other parameter is
// swapped into the unknown column, spoiled, solved and must come back.
TEST(Catalogue, EveryKindSolvesEveryColumnAndRoundTrips) {
  for (const FormulaKind* kind : AllKinds()) {
    auto f = MakeFormula(*kind, 4);
    // With no second parameter there is nothing to derive the value from and nothing to swap into
    // column 2.
    if (f->m_nCount == 1) continue;  // constants: their own test
    for (int i = 1; i < f->m_nCount; ++i) {
      auto& p = *f->m_pParams[static_cast<std::size_t>(i)];
      // Presets such as 9.80665 keep their value; the rest get 1.31, 1.32 and so on by list place.
      // Distinct values let a mixed-up operand show, and staying above 1 keeps divisors such as
      // _k-1 away from zero.
      if (!p.m_bDefined) p.m_dValue = 1.3 + 0.01 * i;
      p.m_bDefined = true;
    }
    // Needs the flags set in the loop above, as CanSolve looks at whether the other parameters are
    // defined.
    ASSERT_TRUE(f->CanSolve(2));
    ASSERT_TRUE(f->Solve(2));
    const double first = f->m_pParams[0]->m_dValue;
    // An infinite or NaN start value would spoil the inverse solves below, so the test stops here
    // instead of reporting a string of follow-on failures.
    ASSERT_TRUE(std::isfinite(first)) << kind->class_name;
    for (int i = 1; i < f->m_nCount; ++i) {
      // A new formula for each unknown, because the swap and the spoiled value would otherwise
      // carry over into the next round. f itself stays unchanged as the reference.
      auto g = MakeFormula(*kind, 4);
      for (int j = 0; j < f->m_nCount; ++j) {
        // Starts at 0, unlike the loop above: the solved first parameter is now an input like the
        // others.
        g->m_pParams[static_cast<std::size_t>(j)]->m_dValue = f->m_pParams[static_cast<std::size_t>(j)]->m_dValue;
        g->m_pParams[static_cast<std::size_t>(j)]->m_bDefined = true;
      }
      auto& p = *g->m_pParams[static_cast<std::size_t>(i)];
      const double expected = p.m_dValue;
      // Solve is still called with column 2 afterwards; what changes is which parameter sits
      // there, and so which inverse is worked out.
      SwapIntoColumnTwo(*g, p);
      EXPECT_EQ(g->FindParameter(2), &p);
      // A value that no consistent set here contains, so a Solve that returned true without
      // storing anything would be noticed.
      p.m_dValue = -777.0;
      ASSERT_TRUE(g->Solve(2));
      if (!HasClosedForm(p)) {
        // Without a closed form Solve still returns true and stores exactly 0, replacing the -777
        // rather than leaving it in place.
        EXPECT_EQ(p.m_dValue, 0.0) << kind->class_name << " " << p.m_strSymbol;
        continue;
      }
      // The tolerance is relative: for an expected 1.31 it is 1.31e-9, while tiny values such as
      // the preset 5.6686e-08 are held just as tightly in proportion.
      EXPECT_NEAR(p.m_dValue, expected, 1e-9 * std::abs(expected)) << kind->class_name << " " << p.m_strSymbol;
      // Only the unknown changed.
      for (int j = 0; j < f->m_nCount; ++j) {
        if (j == i) continue;
        // Compared exactly, since the inputs were copied and no arithmetic should have touched
        // them.
        EXPECT_EQ(g->m_pParams[static_cast<std::size_t>(j)]->m_dValue,
                  f->m_pParams[static_cast<std::size_t>(j)]->m_dValue);
      }
    }
  }
}

// Propagation hands a solver the values of the formula's parameters without loading the
// unknown's old value first: every solver must compute from the others alone.
TEST(Catalogue, SolversReadTheOtherParametersOnly) {
  for (const FormulaKind* kind : AllKinds()) {
    const auto count = kind->params.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Only the first count entries are filled; the rest stay uninitialised, so a solver must not
      // read past its kind's own parameters.
      double v[max_parameters];
      // The solver is called directly here, without a CFormula, so presets play no part and the
      // values need not satisfy the formula.
      for (std::size_t j = 0; j < count; ++j) v[j] = 1.3 + 0.01 * static_cast<double>(j);
      // The reference result, taken while v[i] still holds an ordinary value. The loop below
      // overwrites only v[i], so any difference comes from the unknown's old value.
      const double with = kind->solve(static_cast<int>(i), v);
      // The NaN is the sharpest probe, since it passes through nearly all arithmetic; 0 brings out
      // a division and 1e300 an overflow or a lost small term.
      for (const double spoiled : {-777.0, 0.0, std::nan(""), 1e300}) {
        v[i] = spoiled;
        const double again = kind->solve(static_cast<int>(i), v);
        // No tolerance is needed, as equal inputs must give equal results. NaN has its own branch
        // because it never equals itself, and it can occur: with _To at 1.30 and _T# at 1.31,
        // sqrt(2*_Cp*(_To-_T#)) has a negative argument.
        EXPECT_TRUE(again == with || (std::isnan(again) && std::isnan(with)))
            << kind->class_name << " parameter " << i << " read its own old value";
      }
    }
  }
}

// A constant's kind has one parameter that serves as both unknown and result, so solving means
// writing the built-in value back over whatever was entered.
TEST(Catalogue, ConstantsRestoreTheirValue) {
  struct Case {
    const char* cls;
    double value;
  } cases[] = {{"CFormula_Avogadro", 6.022045e+23},
               {"CFormula_Universal_Gaz_Constant", 8.31441},
               {"CFormula_Boltsmann", 1.380662e-23}};
  for (const Case& c : cases) {
    auto f = MakeFormula(*FindKindByClass(c.cls), 2);
    EXPECT_TRUE(f->m_pParams[0]->m_bDefined);
    // With no other parameters, there is no undefined input that could hold the solve back.
    EXPECT_TRUE(f->CanSolve(2));
    // Overwrites the preset first; otherwise a Solve that did nothing would pass as well.
    f->m_pParams[0]->m_dValue = 5.0;
    f->Solve(2);
    // Exact equality is right here because the constant is stored, not computed.
    EXPECT_EQ(f->m_pParams[0]->m_dValue, c.value);
  }
}

// Values worked by hand, which catch an error that a round trip misses: a wrong factor used the
// same way in a formula and its inverses would still come back to the start. No input is marked as
// defined, so Solve must work from the values alone, leaving that question to CanSolve.
TEST(Catalogue, WorkedValues) {
  auto fo = MakeFormula(*FindKindByClass("CFormulaFo"), 2);
  // k, t, Ro, c, L in list order
  const double in[] = {0, 1, 2, 4, 0.5, 1};
  for (int i = 1; i < 6; ++i) fo->m_pParams[static_cast<std::size_t>(i)]->m_dValue = in[i];
  fo->Solve(2);
  EXPECT_DOUBLE_EQ(fo->m_pParams[0]->m_dValue, 1.0);
  // List order and column order differ in this kind: _t is third in the list but sits in column 7,
  // so indexing by column would pick the wrong parameter.
  EXPECT_EQ(fo->m_pParams[2]->m_nCol, 7);

  auto kn = MakeFormula(*FindKindByClass("CFormulaKn"), 2);
  kn->m_pParams[1]->m_dValue = 2;
  kn->m_pParams[2]->m_dValue = 100;
  kn->m_pParams[3]->m_dValue = 1.44;
  kn->Solve(2);
  // 1.26*2*sqrt(1.44)/100 = 1.26*2*1.2/100 = 0.03024.
  EXPECT_NEAR(kn->m_pParams[0]->m_dValue, 0.03024, 1e-15);

  auto fr = MakeFormula(*FindKindByClass("CFormulaFr"), 2);
  // Index 2 is _g, preset to 9.80665 and therefore not assigned below. With _V equal to that same
  // number and _L at 1, _V*_V/_g/_L leaves 9.80665.
  EXPECT_TRUE(fr->m_pParams[2]->m_bDefined);
  fr->m_pParams[1]->m_dValue = 9.80665;
  fr->m_pParams[3]->m_dValue = 1;
  fr->Solve(2);
  EXPECT_DOUBLE_EQ(fr->m_pParams[0]->m_dValue, 9.80665);

  auto shock = MakeFormula(*FindKindByClass("CFormula_Pressure_Shock"), 2);
  shock->m_pParams[0]->m_dValue = 100000;
  // A right angle makes sin(_a) equal to 1, so the sine drops out of the hand calculation.
  shock->m_pParams[2]->m_dValue = std::numbers::pi / 2;
  shock->m_pParams[3]->m_dValue = 2;
  shock->m_pParams[4]->m_dValue = 1.4;
  // Solve takes a column, not a list place: column 3 is _P#2 at index 1. The factor is 2.8/2.4*4 -
  // 0.4/2.4 = 4.5, which turns 100000 into 450000.
  shock->Solve(3);
  EXPECT_NEAR(shock->m_pParams[1]->m_dValue, 450000, 1e-6);
  // Column 6 is _k. This depends on the _P#2 stored by the solve before it:
  // (100000-450000)/(450000+100000-8*100000) = -350000/-250000 = 1.4.
  shock->Solve(6);
  EXPECT_NEAR(shock->m_pParams[4]->m_dValue, 1.4, 1e-12);

  // Out of domain: stored as the arithmetic gives it.
  auto cp = MakeFormula(*FindKindByClass("CFormulaCp"), 2);
  // _k at 1 makes the divisor _k-1 zero, so 1*287/0 gives infinity. It is expected in the
  // parameter as it is, neither replaced by 0 nor refused.
  cp->m_pParams[1]->m_dValue = 1.0;
  cp->m_pParams[2]->m_dValue = 287;
  cp->Solve(2);
  EXPECT_TRUE(std::isinf(cp->m_pParams[0]->m_dValue));
}

// A solver's body written out as a fold: every text given reads as one (a text that did not
// would leave its solver to the slower call), covers the kind's parameters only, and a text
// that is not a fold reads as none.
TEST(Catalogue, FoldTextsReadAsFolds) {
  for (const FormulaKind* kind : AllKinds()) {
    // A kind may give fewer texts than it has parameters, or none, but never more, as text i
    // belongs to the solver of parameter i.
    EXPECT_LE(kind->folds.size(), kind->params.size()) << kind->class_name;
    for (std::size_t i = 0; i < kind->folds.size(); ++i) {
      const char* text = kind->folds[i];
      // A null or empty text is how a kind says that this parameter has no fold, so it is passed
      // over rather than failed.
      if (text == nullptr || *text == 0) continue;
      const auto fold = FoldOf(*kind, static_cast<int>(i));
      ASSERT_TRUE(fold) << kind->class_name << " " << text;
      // A fold is one index digit followed by pairs of operator and digit, so n steps take 2n+1
      // characters: "1*2" has one step and three characters. Matching the length shows that the
      // whole text was read, not just a valid beginning.
      EXPECT_EQ(static_cast<std::size_t>(fold->count) * 2 + 1, std::string(text).size()) << text;
    }
    // Parameter numbers just outside either end of the list must give no fold rather than an
    // out-of-range read.
    EXPECT_FALSE(FoldOf(*kind, -1));
    EXPECT_FALSE(FoldOf(*kind, static_cast<int>(kind->params.size())));
  }
  const FormulaKind& volume = *FindKindByClass("CFormula_Volume_Rate");
  // Parameter 0 is _Vol = _V#*_L, that is, start with parameter 1 and multiply by parameter 2. The
  // operands are list places, not columns.
  const auto product = FoldOf(volume, 0);
  ASSERT_TRUE(product);
  EXPECT_EQ(product->first, 1);
  ASSERT_EQ(product->count, 1);
  EXPECT_EQ(product->steps[0].op, '*');
  EXPECT_EQ(product->steps[0].index, 2);

  // The first text is a valid fold and shows that the hand-built kind below works at all; the next
  // two are an empty text and one that ends after its operator.
  const char* const texts[] = {"1*2", "", "1*", "1%2", "1*3", "x", "12", "0+1-2*0/1+1+1+1+1+1+1+1+1+1+1+1+1+1"};
  const FormulaKind made{"CMade", 0, "Made", volume.params, volume.solve, texts};
  EXPECT_TRUE(FoldOf(made, 0));
  for (int i = 1; i < static_cast<int>(std::size(texts)); ++i) EXPECT_FALSE(FoldOf(made, i)) << texts[i];
}

// The flags are set one at a time: with none or one of the two inputs defined the answer is no,
// with both it is yes.
TEST(Catalogue, CanSolveCountsDefinedOthers) {
  auto f = MakeFormula(*FindKindByClass("CFormulaMa"), 2);
  EXPECT_FALSE(f->CanSolve(2));
  f->m_pParams[1]->m_bDefined = true;
  EXPECT_FALSE(f->CanSolve(2));
  f->m_pParams[2]->m_bDefined = true;
  EXPECT_TRUE(f->CanSolve(2));
  // The unknown's own flag must make no difference, so a formula that has been solved once can be
  // solved again.
  f->m_pParams[0]->m_bDefined = true;
  EXPECT_TRUE(f->CanSolve(2));
}

// Every parameter of every formula kind, in list order: its column, label id, symbol,
// expression text (character for character; null where the kind words its own), unit kind,
// material property and preset (kNone: made undefined at 0).
constexpr double kNone = -1.0;
// One expected parameter. Rows are tied to a kind by cls and to a parameter by their order among
// that kind's rows, so no list index is stored.
struct Row {
  const char* cls;
  std::int32_t col, label;
  const char* symbol;
  const char* expression;
  std::int32_t unit, material;
  double preset;
};
// Rows of one kind must follow its parameter list, which is not always column order: CFormulaFo
// has column 7 between 3 and 4. Spacing in the expressions counts too, including the space at the
// end of the _P#2 text in CFormula_Pressure_Shock.
constexpr Row catalogue_rows[] = {
      {"CFormulaRe", 2, 61454, "_A", "_A = _B*_C*_D/_E", 42, 0, kNone},
      {"CFormulaRe", 3, 61455, "_B", "_B = _A*_E/_C/_D", 4, 7, kNone},
      {"CFormulaRe", 4, 61456, "_C", "_C = _A*_E/_B/_D", 19, 0, kNone},
      {"CFormulaRe", 5, 61457, "_D", "_D = _A*_E/_B/_C", 10, 0, kNone},
      {"CFormulaRe", 6, 61458, "_E", "_E = _B*_C*_D/_A", 5, 3, kNone},
      {"CFormulaGr", 2, 61459, "_Gr", "_Gr = _b*_t*_g*_L*_L*_L*_Ro*_Ro/_Mu/_Mu", 42, 0, kNone},
      {"CFormulaGr", 3, 61460, "_b", "_b = _Gr*_Mu*_Mu/_t/_g/_L/_L/_L/_Ro/_Ro", 27, 0, kNone},
      {"CFormulaGr", 4, 61461, "_t", "_t = _Gr*_Mu*_Mu/_b/_g/_L/_L/_L/_Ro/_Ro", 47, 0, kNone},  // the converter's kind 47: see the README
      {"CFormulaGr", 5, 61462, "_g", "_g = _Gr*_Mu*_Mu/_b/_t/_L/_L/_L/_Ro/_Ro", 1, 0, 9.80665},
      {"CFormulaGr", 6, 61463, "_L", "_L = pow((_Gr*_Mu*_Mu/_b/_t/_g/_Ro/_Ro),(1/3))", 10, 0, kNone},
      {"CFormulaGr", 7, 61464, "_Ro", "_Ro = sqrt(_Gr*_Mu*_Mu/_b/_t/_g/_L/_L/_L)", 4, 7, kNone},
      {"CFormulaGr", 8, 61465, "_Mu", "_Mu = sqrt(_b*_t*_g*_L*_L*_L*_Ro*_Ro/_Gr)", 5, 3, kNone},
      {"CFormulaNu", 2, 61534, "_Nu", "_Nu = _h*_x/_k", 42, 0, kNone},
      {"CFormulaNu", 3, 61535, "_h", "_h = _Nu*_k/_x", 38, 0, kNone},
      {"CFormulaNu", 4, 61536, "_x", "_x = _Nu*_k/_h", 10, 0, kNone},
      {"CFormulaNu", 5, 61537, "_k", "_k = _h*_x/_Nu", 21, 0, kNone},
      {"CFormulaSt", 2, 61538, "_St", "_St = _L/_V/_t", 42, 0, kNone},
      {"CFormulaSt", 3, 61539, "_L", "_L = _St*_V*_t", 10, 0, kNone},
      {"CFormulaSt", 4, 61540, "_V", "_V = _L/_St/_t", 19, 0, kNone},
      {"CFormulaSt", 5, 61541, "_t", "_t = _L/_St/_V", 22, 0, kNone},
      {"CFormulaPr", 2, 61466, "_Pr", "_Pr = _Mu*_Cp/_k", 42, 0, kNone},
      {"CFormulaPr", 3, 61467, "_Mu", "_Mu = _Pr*_k/_Cp", 5, 3, kNone},
      {"CFormulaPr", 4, 61468, "_Cp", "_Cp = _Pr*_k/_Mu", 17, 4, kNone},
      {"CFormulaPr", 5, 61469, "_k", "_k = _Mu*_Cp/_Pr", 21, 5, kNone},
      {"CFormulaEu", 2, 61470, "_Eu", "_Eu = _Pa/_Ro/_V/_V", 42, 0, kNone},
      {"CFormulaEu", 3, 61471, "_Pa", "_Pa = _Eu*_Ro*_V*_V", 14, 0, kNone},
      {"CFormulaEu", 4, 61472, "_Ro", "_Ro = _Pa/_Eu/_V/_V", 4, 7, kNone},
      {"CFormulaEu", 5, 61473, "_V", "_V = sqrt(_Pa/_Eu/_Ro)", 19, 0, kNone},
      {"CFormulaFr", 2, 61474, "_Fr", "_Fr = _V*_V/_g/_L", 42, 0, kNone},
      {"CFormulaFr", 3, 61475, "_V", "_V = sqrt(_Fr*_g*_L)", 19, 0, kNone},
      {"CFormulaFr", 4, 61476, "_g", "_g = _V*_V/_Fr/_L", 1, 0, 9.80665},
      {"CFormulaFr", 5, 61477, "_L", "_L = _V*_V/_Fr/_g", 10, 0, kNone},
      {"CFormulaMa", 2, 61478, "_Ma", "_Ma = _V/_a", 33, 0, kNone},
      {"CFormulaMa", 3, 61479, "_V", "_V = _Ma*_a", 19, 0, kNone},
      {"CFormulaMa", 4, 61480, "_a", "_a = _V/_Ma", 19, 0, kNone},
      {"CFormulaFo", 2, 61604, "_Fo", "_Fo = _k*_t/_Ro/_c/_L/_L", 42, 0, kNone},
      {"CFormulaFo", 3, 61605, "_k", "_k = _Fo*_Ro*_c*_L*_L/_t", 21, 5, kNone},
      {"CFormulaFo", 7, 61606, "_t", "_t = _Fo*_Ro*_c*_L*_L/_k", 22, 0, kNone},
      {"CFormulaFo", 4, 61607, "_Ro", "_Ro = _k*_t/_Fo/_c/_L/_L", 4, 7, kNone},
      {"CFormulaFo", 5, 61608, "_c", "_c = _k*_t/_Fo/_Ro/_L/_L)", 17, 4, kNone},
      {"CFormulaFo", 6, 61609, "_L", "_L = sqrt(_k*_t/_Fo/_Ro/_c)", 10, 0, kNone},
      {"CFormulaKn", 2, 61610, "_Kn", "_Kn = 1.26*_M*sqrt(_g)/_Re", 42, 0, kNone},
      {"CFormulaKn", 3, 61611, "_M", "_M = _Kn*_Re/1.26/sqrt(_g)", 33, 0, kNone},
      {"CFormulaKn", 4, 61612, "_Re", "_Re = 1.26*_M*sqrt(_g)/_Kn", 42, 0, kNone},
      {"CFormulaKn", 5, 61613, "_g", "_g = _Kn*_Re/1.26/_M*_Kn*_Re/1.26/_M", 31, 1, kNone},
      {"CFormulaStanton", 2, 61618, "_St", "_St = _A/_Cp/_Ro/_V", 42, 0, kNone},
      {"CFormulaStanton", 3, 61614, "_A", "_A = _St*_Cp*_Ro*_V", 38, 0, kNone},
      {"CFormulaStanton", 4, 61615, "_Cp", "_Cp = _A/_St/_Ro/_V", 17, 4, kNone},
      {"CFormulaStanton", 5, 61616, "_Ro", "_Ro = _A/_St/_Cp/_V", 4, 7, kNone},
      {"CFormulaStanton", 6, 61617, "_V", "_V = _A/_St/_Cp/_Ro", 19, 0, kNone},
      {"CFormulaCp", 2, 61494, "_Cp", "_Cp = _k*_R/(_k-1)", 17, 4, kNone},
      {"CFormulaCp", 3, 61495, "_k", "_k = _Cp/(_Cp-_R)", 31, 1, kNone},
      {"CFormulaCp", 4, 61496, "_R", "_R = _Cp*(_k-1)/_k", 17, 0, kNone},
      {"CFormulaCv", 2, 61497, "_Cv", "_Cv = _R/(_k-1)", 17, 0, kNone},
      {"CFormulaCv", 3, 61498, "_k", "_k = _R/_Cv+1", 31, 1, kNone},
      {"CFormulaCv", 4, 61499, "_R", "_R = _Cv*(_k-1)", 17, 0, kNone},
      {"CFormula_Thermal_Conductivity", 2, 61500, "_k", "_k = _Cp/_Cv", 31, 5, kNone},
      {"CFormula_Thermal_Conductivity", 3, 61501, "_Cp", "_Cp = _k*_Cv", 17, 4, kNone},
      {"CFormula_Thermal_Conductivity", 4, 61502, "_Cv", "_Cv = _Cp/_k", 17, 0, kNone},
      {"CFormula_Gaz_Constant", 2, 61542, "_R_", "_R_ = _Run/_M", 17, 0, kNone},
      {"CFormula_Gaz_Constant", 3, 61543, "_Run", "_Run = _R_*_M", 58, 0, 8.31441},
      {"CFormula_Gaz_Constant", 4, 61544, "_M", "_M = _Run/_R_", 13, 2, kNone},
      {"CFormula_Radiative", 2, 61597, "_q", "_q = _Co*_E*_T*_T*_T*_T", 18, 0, kNone},
      {"CFormula_Radiative", 3, 61598, "_Co", "_Co = _q/_E/_T/_T/_T/_T", 61, 0, 5.6686e-08},
      {"CFormula_Radiative", 4, 61599, "_E", "_E = _q/_Co/_T/_T/_T/_T", 44, 6, kNone},
      {"CFormula_Radiative", 5, 61600, "_T", "_T = pow( _q/_Co/_E , 1/4 )", 43, 0, kNone},
      {"CFormula_Convective", 2, 61601, "_q", "_q = _h*_T", 18, 0, kNone},
      {"CFormula_Convective", 3, 61602, "_h", "_h = _q/_T", 38, 0, kNone},
      {"CFormula_Convective", 4, 61603, "_T", "_T = _q/_h", 47, 0, kNone},  // the converter's kind 47: see the README
      {"CFormula_Enthalpy", 2, 61545, "_h", "_h = _u+_P/_Ro", 42, 0, kNone},
      {"CFormula_Enthalpy", 3, 61546, "_u", "_u = _h-_P/_Ro", 24, 0, kNone},  // the converter's kind 24: see the README
      {"CFormula_Enthalpy", 4, 61547, "_P", "_P = (_h-_u)*_Ro", 14, 0, kNone},
      {"CFormula_Enthalpy", 5, 61548, "_Ro", "_Ro = _P/(_h-_u))", 4, 7, kNone},
      {"CFormula_Entropy", 2, 61586, "_S#", "_S# = _R*ln(pow( (_T#/_To) , (_k/(_k-1)) )*(_Po/_P#))+_So", 42, 0, kNone},
      {"CFormula_Entropy", 3, 61587, "_So", "_So = NOT SUPPORT", 42, 0, kNone},
      {"CFormula_Entropy", 4, 61588, "_T#", "_T# = NOT SUPPORT", 20, 0, kNone},
      {"CFormula_Entropy", 5, 61589, "_To", "_To = NOT SUPPORT", 20, 0, kNone},
      {"CFormula_Entropy", 6, 61590, "_P#", "_P# = NOT SUPPORT", 14, 0, kNone},
      {"CFormula_Entropy", 7, 61591, "_Po", "_Po = NOT SUPPORT", 14, 0, kNone},
      {"CFormula_Entropy", 8, 61592, "_R", "_R = NOT SUPPORT", 42, 0, kNone},
      {"CFormula_Entropy", 9, 61593, "_k", "_k = NOT SUPPORT", 42, 0, kNone},
      {"CFormula_Mass_Rate", 2, 61527, "_m", "_m = _Ro*_V*_L", 12, 0, kNone},
      {"CFormula_Mass_Rate", 3, 61528, "_Ro", "_Ro = _m/_V/_L", 4, 7, kNone},
      {"CFormula_Mass_Rate", 4, 61529, "_V", "_V = _m/_Ro/_L", 19, 0, kNone},
      {"CFormula_Mass_Rate", 5, 61530, "_L", "_L = _m/_Ro/_V", 3, 0, kNone},
      {"CFormula_Volume_Rate", 2, 61531, "_Vol", "_Vol = _V#*_L", 35, 0, kNone},
      {"CFormula_Volume_Rate", 3, 61532, "_V#", "_V# = _Vol/_L", 19, 0, kNone},
      {"CFormula_Volume_Rate", 4, 61533, "_L", "_L = _Vol/_V#", 3, 0, kNone},
      {"CFormula_Stagnation_Temperature", 2, 61503, "_To", "_To = _T#+_V*_V/2/_Cp", 20, 0, kNone},
      {"CFormula_Stagnation_Temperature", 3, 61504, "_T#", "_T# = _To-_V*_V/2/_Cp", 20, 0, kNone},
      {"CFormula_Stagnation_Temperature", 4, 61505, "_V", "_V = sqrt(2*_Cp*(_To-_T#))", 19, 0, kNone},
      {"CFormula_Stagnation_Temperature", 5, 61506, "_Cp", "_Cp = _V*_V/2/(_To-_T#)", 17, 4, kNone},
      {"CFormula_Stagnation_Pressure", 2, 61507, "_Po", "_Po = _P#+_Ro*_V*_V/2", 14, 0, kNone},
      {"CFormula_Stagnation_Pressure", 3, 61508, "_P#", "_P# = _Po-_Ro*_V*_V/2", 14, 0, kNone},
      {"CFormula_Stagnation_Pressure", 4, 61509, "_Ro", "_Ro = (_Po-_P#)*2/_V/_V", 4, 7, kNone},
      {"CFormula_Stagnation_Pressure", 5, 61510, "_V", "_V = sqrt((_Po-_P#)*2/_Ro)", 19, 0, kNone},
      {"CFormula_Stagnation_Pressure_Losses", 2, 61511, "_dPo", "_dPo = _Ro*_V*_V/2", 14, 0, kNone},
      {"CFormula_Stagnation_Pressure_Losses", 3, 61512, "_Ro", "_Ro = 2*_dPo/_V/_V", 4, 7, kNone},
      {"CFormula_Stagnation_Pressure_Losses", 4, 61513, "_V", "_V = sqrt(2*_dPo/_Ro)", 19, 0, kNone},
      {"CFormula_Ram_Effect", 2, 61514, "_h", "_h = _Ro*_V*_V/2", 42, 0, kNone},
      {"CFormula_Ram_Effect", 3, 61515, "_Ro", "_Ro = 2*_h/_V/_V", 4, 7, kNone},
      {"CFormula_Ram_Effect", 4, 61516, "_V", "_V = sqrt(2*_h/_Ro)", 19, 0, kNone},
      {"CFormula_Coefficient_Stagnation_Pressure_Losses", 2, 61517, "_Ksi", "_Ksi = (_Po1-_Po2)/(_Ro*_V*_V/2)", 42, 0, kNone},
      {"CFormula_Coefficient_Stagnation_Pressure_Losses", 3, 61518, "_Po1", "_Po1 = _Ksi*_Ro*_V*_V/2+_Po2", 14, 0, kNone},
      {"CFormula_Coefficient_Stagnation_Pressure_Losses", 4, 61519, "_Po2", "_Po2 = _Po1-_Ksi*_Ro*_V*_V/2", 14, 0, kNone},
      {"CFormula_Coefficient_Stagnation_Pressure_Losses", 5, 61520, "_Ro", "_Ro = 2*(_Po1-_Po2)/_Ksi/_V/_V", 4, 7, kNone},
      {"CFormula_Coefficient_Stagnation_Pressure_Losses", 6, 61521, "_V", "_V = sqrt(2*(_Po1-_Po2)/_Ksi/_Ro)", 19, 0, kNone},
      {"CFormula_Pressure_Coefficient", 2, 61522, "_Cp", "_Cp = (_P#-_Po1)/(_Ro*_V*_V/2)", 42, 0, kNone},
      {"CFormula_Pressure_Coefficient", 3, 61523, "_P#", "_P# = _Cp*_Ro*_V*_V/2+_Po1", 14, 0, kNone},
      {"CFormula_Pressure_Coefficient", 4, 61524, "_Po1", "_Po1 = _P#-_Cp*_Ro*_V*_V/2", 14, 0, kNone},
      {"CFormula_Pressure_Coefficient", 5, 61525, "_Ro", "_Ro = 2*(_P#-_Po1)/_Cp/_V/_V", 4, 7, kNone},
      {"CFormula_Pressure_Coefficient", 6, 61526, "_V", "_V = sqrt(2*(_P#-_Po1)/_Cp/_Ro)", 19, 0, kNone},
      {"CFormulaVel_Of_Sound", 2, 61481, "_a", "_a = sqrt(_k*_R*_T)", 19, 0, kNone},
      {"CFormulaVel_Of_Sound", 3, 61482, "_k", "_k = _a*_a/_R/_T", 31, 1, kNone},
      {"CFormulaVel_Of_Sound", 4, 61483, "_R", "_R = _a*_a/_k/_T", 17, 0, kNone},
      {"CFormulaVel_Of_Sound", 5, 61484, "_T", "_T = _a*_a/_k/_R", 20, 0, kNone},
      {"CFormula_Superficial_Velocity", 2, 61485, "_Lam", "_Lam = _V/sqrt(2*_k*_R*_To / (_k+1))", 19, 0, kNone},
      {"CFormula_Superficial_Velocity", 3, 61486, "_V", "_V = _Lam*sqrt(2*_k*_R*_To / (_k+1))", 19, 0, kNone},
      {"CFormula_Superficial_Velocity", 4, 61487, "_k", "_k = _V*_V/(2*_Lam*_Lam*_R*_To-_V*_V)", 31, 1, kNone},
      {"CFormula_Superficial_Velocity", 5, 61488, "_R", "_R = _V*_V*(_k+1) / (_Lam*_Lam*2*_k*_To)", 17, 0, kNone},
      {"CFormula_Superficial_Velocity", 6, 61489, "_To", "_To = _V*_V*(_k+1) / (_Lam*_Lam*2*_k*_R)", 20, 0, kNone},
      {"CFormula_Critical_Velocity", 2, 61490, "_a", "_a = sqrt(2*_k*_R*_To/(_k+1))", 19, 0, kNone},
      {"CFormula_Critical_Velocity", 3, 61491, "_k", "_k = _a*_a/(2*_R*_To-_a*_a)", 31, 1, kNone},
      {"CFormula_Critical_Velocity", 4, 61492, "_R", "_R = _a*_a*(_k+1)/2/_k/_To", 17, 0, kNone},
      {"CFormula_Critical_Velocity", 5, 61493, "_To", "_To = _a*_a*(_k+1)/2/_k/_R", 20, 0, kNone},
      {"CFormula_Pressure_Shock", 2, 61550, "_P#1", "_P#1 = _P#2/(2*_k/(_k+1)*_M*_M*sin(_a)*sin(_a)-(_k-1)/(_k+1))", 14, 0, kNone},
      {"CFormula_Pressure_Shock", 3, 61551, "_P#2", "_P#2 = _P#1*(2*_k/(_k+1)*_M*_M*sin(_a)*sin(_a)-(_k-1)/(_k+1)) ", 14, 0, kNone},
      {"CFormula_Pressure_Shock", 4, 61552, "_a", nullptr, 2, 0, kNone},
      {"CFormula_Pressure_Shock", 5, 61553, "_M", nullptr, 33, 0, kNone},
      {"CFormula_Pressure_Shock", 6, 61554, "_k", "_k = (_P#1-_P#2)/(_P#2+_P#1-2*_M*_M*sin(_a)*sin(_a)*_P#1)", 31, 1, kNone},
      {"CFormula_Pressure_Recovery_Coefficient", 2, 61583, "_V", "_V = pow((_k+1)/2),(1/(_k-1))*_L*pow((1-(_k-1)/(_k+1)*_L*_L),(1/(_k-1)))/pow((_k+1)/2),(1/(_k-1))/_L)*pow((1-(_k-1)/(_k+1)/_L/_L),(1/(_k-1)))", 42, 0, kNone},
      {"CFormula_Pressure_Recovery_Coefficient", 3, 61584, "_L", "_L = NOT SUPPORT", 19, 0, kNone},
      {"CFormula_Pressure_Recovery_Coefficient", 4, 61585, "_k", "_k = NOT SUPPORT", 21, 5, kNone},
      {"CFormula_GDFunc_q", 2, 61556, "_q", "_q = pow((_k+1)/2),(1/(_k-1))*_L*pow((1-(_k-1)/(_k+1)*_L*_L),(1/(_k-1)))", 42, 0, kNone},
      {"CFormula_GDFunc_q", 3, 61557, "_L", "_L = NOT SUPPORT", 33, 0, kNone},
      {"CFormula_GDFunc_q", 4, 61558, "_k", "_k = NOT SUPPORT", 31, 1, kNone},
      {"CFormula_GDFunc_E", 2, 61560, "_E", "_E = pow((1-(_k-1)/(_k+1)*_L*_L),(1/(_k-1)))", 42, 0, kNone},
      {"CFormula_GDFunc_E", 3, 61561, "_L", "_L = ", 33, 0, kNone},
      {"CFormula_GDFunc_E", 4, 61562, "_k", "_k = NOT SUPPORT", 31, 1, kNone},
      {"CFormula_GDFunc_T", 2, 61564, "_T", "_T = 1-(_k-1)/(_k+1)*_L*_L", 42, 0, kNone},
      {"CFormula_GDFunc_T", 3, 61565, "_L", "_L = ", 33, 0, kNone},
      {"CFormula_GDFunc_T", 4, 61566, "_k", "_k = NOT SUPPORT", 31, 1, kNone},
      {"CFormula_GDFunc_P", 2, 61568, "_P", "_P = pow((1-(_k-1)/(_k+1)*_L*_L),(_k/(_k-1)))", 42, 0, kNone},
      {"CFormula_GDFunc_P", 3, 61569, "_L", "_L = sqrt( (pow (_P,(_k-1)/_k) -1) * 2/(_k-1) )", 33, 0, kNone},
      {"CFormula_GDFunc_P", 4, 61570, "_k", "_k = NOT SUPPORT", 31, 1, kNone},
      {"CFormula_GDFunc_A", 2, 61572, "_A", "_A = sqrt((1-(_k-1)/(_k+1)*_L*_L)", 42, 0, kNone},
      {"CFormula_GDFunc_A", 3, 61573, "_L", "_L = NOT SUPPORT", 33, 0, kNone},
      {"CFormula_GDFunc_A", 4, 61574, "_k", "_k = NOT SUPPORT", 31, 1, kNone},
      {"CFormula_GDFunc_Y", 2, 61576, "_Y", "_Y = pow(((_k+1)/2),(1/(_k-1))*_L/(1-(_k-1)/(_k+1)*_L*_L))", 42, 0, kNone},
      {"CFormula_GDFunc_Y", 3, 61577, "_L", "_L = NOT SUPPORT", 33, 0, kNone},
      {"CFormula_GDFunc_Y", 4, 61578, "_k", "_k = NOT SUPPORT", 31, 1, kNone},
      {"CFormula_GDFunc_Z", 2, 61580, "_Z", "_Z = 1/_L+_L", 42, 0, kNone},
      {"CFormula_GDFunc_Z", 3, 61581, "_L", "_L = NOT SUPPORT", 42, 0, kNone},
      {"CFormula_Avogadro", 2, 61594, "_No", "_No = _No", 59, 0, 6.022045e+23},
      {"CFormula_Universal_Gaz_Constant", 2, 61595, "_Run", "_Run = _Run", 58, 0, 8.31441},
      {"CFormula_Boltsmann", 2, 61596, "_k", "_k = _k", 60, 0, 1.380662e-23},
};

// Walks the table once for each kind and pairs the rows that match with the parameters in turn.
// Together the counters i and listed make the match complete both ways: no parameter without a row
// and no row without a kind.
TEST(Catalogue, EveryParameterAsListed) {
  std::size_t listed = 0;
  for (const FormulaKind* kind : AllKinds()) {
    SCOPED_TRACE(kind->class_name);
    const auto f = MakeFormula(*kind, 2);
    int i = 0;
    for (const Row& row : catalogue_rows) {
      // Wrapped in a string_view so that the characters are compared; two const char pointers
      // would be compared by address.
      if (std::string_view(row.cls) != kind->class_name) continue;
      ++listed;
      // More rows than parameters must stop the test before the index below runs past the list.
      ASSERT_LT(i, f->m_nCount);
      // i moves on here, which is why the kind's own entry for the same parameter is read at i - 1
      // further down.
      const CParameter& p = *f->m_pParams[static_cast<std::size_t>(i++)];
      SCOPED_TRACE(row.symbol);
      EXPECT_EQ(p.m_nCol, row.col);
      EXPECT_EQ(kind->params[static_cast<std::size_t>(i - 1)].label_id, row.label);
      // The label is the library's string of its id, and the built-in text is that string too.
      ASSERT_FALSE(ResourceText(row.label).empty()) << "no string " << row.label << " in the library";
      EXPECT_EQ(p.m_strLabel, ResourceText(row.label));
      EXPECT_STREQ(kind->params[static_cast<std::size_t>(i - 1)].label, ResourceText(row.label).c_str());
      EXPECT_EQ(p.m_strSymbol, row.symbol);
      if (row.expression != nullptr) {
        EXPECT_EQ(p.m_strExpression, row.expression);
      }
      EXPECT_EQ(p.m_nUnitKind, row.unit);
      EXPECT_EQ(p.m_nMaterialProperty, row.material);
      // The marker compares exactly because the same constant is on both sides, and it works as
      // long as no real preset is -1. A parameter with a preset must start defined at that value,
      // any other undefined at 0.
      EXPECT_EQ(p.m_bDefined, row.preset != kNone);
      EXPECT_EQ(p.m_dValue, row.preset != kNone ? row.preset : 0.0);
    }
    // Catches a kind with more parameters than rows, which the check inside the loop cannot see.
    EXPECT_EQ(i, f->m_nCount);
  }
  // A row whose class name matches no kind is skipped silently above and shows up only as a
  // shortfall in this total.
  EXPECT_EQ(listed, std::size(catalogue_rows));
}

// Picks parameters whose symbol alone does not settle the unit: _k is a conductivity in one kind
// and an adiabatic index in another. Using named constants here and plain numbers in
// catalogue_rows ties the two together, for example kind::velocity to 19 and
// kind::temperature_difference to 47.
TEST(Catalogue, UnitKindsFitTheirQuantities) {
  struct Case {
    const char* cls;
    const char* symbol;
    std::int32_t unit;
    std::int32_t material;
  } cases[] = {
      {"CFormula_Superficial_Velocity", "_Lam", kind::velocity, 0},
      {"CFormula_Pressure_Recovery_Coefficient", "_L", kind::velocity, 0},
      {"CFormula_Pressure_Recovery_Coefficient", "_k", kind::thermal_conductivity, material::conductivity},
      {"CFormula_Thermal_Conductivity", "_k", kind::adiabatic_index, material::conductivity},
      {"CFormulaGr", "_t", kind::temperature_difference, 0},
      {"CFormula_Convective", "_T", kind::temperature_difference, 0},
      {"CFormula_Stagnation_Temperature", "_T#", kind::temperature, 0},
  };
  for (const Case& c : cases) {
    auto f = MakeFormula(*FindKindByClass(c.cls), 2);
    // Found by symbol rather than by place, so the cases do not depend on list order; symbols are
    // distinct within a kind, so at most one parameter matches.
    const CParameter* found = nullptr;
    for (int i = 0; i < f->m_nCount; ++i)
      if (f->m_pParams[static_cast<std::size_t>(i)]->m_strSymbol == c.symbol) found = f->m_pParams[static_cast<std::size_t>(i)].get();
    // Has to be an ASSERT, as the pointer is dereferenced right after it.
    ASSERT_NE(found, nullptr) << c.cls << c.symbol;
    EXPECT_EQ(found->m_nUnitKind, c.unit) << c.cls << c.symbol;
    EXPECT_EQ(found->m_nMaterialProperty, c.material) << c.cls << c.symbol;
  }
}

// The text comes from the parameter in column 2, with symbols replaced by the cells they now
// occupy. Header row 4 appears as 4 in those references.
TEST(Catalogue, DisplayExpressionFollowsTheUnknown) {
  auto f = MakeFormula(*FindKindByClass("CFormulaMa"), 4);
  EXPECT_EQ(f->BuildDisplayExpression(), "A4 = B4/C4");
  // Now _V is in column 2 and _Ma in column 3, so the expression used is _V = _Ma*_a, which reads
  // A4 = B4*C4.
  std::swap(f->m_pParams[0]->m_nCol, f->m_pParams[1]->m_nCol);
  EXPECT_EQ(f->BuildDisplayExpression(), "A4 = B4*C4");
}

TEST(CellReferences, NotationAndMoves) {
  // Column 2 is the letter A and the number shown is the row less one, so row 6 gives 5.
  EXPECT_EQ(CellReference(2, 6), "A5");
  EXPECT_EQ(CellReference(27, 2), "Z1");
  // The letter is simply counted on from A, so the column after Z gives the next character, "[",
  // and not a two-letter name.
  EXPECT_EQ(CellReference(28, 2), "[1");
  // The part from "=" on is the relation. Its references name column 3 as b, in lower case on
  // purpose, and column 2 as A, with the numbers given to MoveReference as they are written.
  CParameter p("Speed=2*b7+A3", "_V", "", 3, 0, kind::velocity);
  EXPECT_FALSE(p.MoveReference(7, 3, 7, 5));  // same row: nothing
  // B7 becomes C9: row 7 to 9 and column 3 to 4. The lower-case b is recognised and written back
  // in upper case, while the factor 2 and the other reference stay untouched.
  EXPECT_TRUE(p.MoveReference(7, 3, 9, 4));
  EXPECT_EQ(p.m_strLabel, "Speed=2*C9+A3");
  // Nothing in the label refers to row 8, column 8, so the result is false.
  EXPECT_FALSE(p.MoveReference(8, 8, 9, 4));
  // A move to row 0, column 0 means the referenced cell is gone. The whole relation is cut from
  // the label, including the reference to C9 that was still good.
  EXPECT_TRUE(p.MoveReference(3, 2, 0, 0));
  EXPECT_EQ(p.m_strLabel, "Speed");
}

// The module's inputs and output headings: column, label id, symbol and unit kind, in list
// order; every label is the library's string of its id and no expression text is set.
TEST(Module, InputsAndOutputsAsListed) {
  // Like Row, but without class, expression and preset, which are the same or absent for all of
  // the module's entries.
  struct Entry {
    std::int32_t col, label;
    const char* symbol;
    std::int32_t unit, material;
  };
  constexpr Entry inputs[] = {{3, 61645, "_A", 14, 0}, {4, 61646, "_B", 20, 0}, {5, 61647, "_C", 13, 2},
                              {6, 61648, "_D", 26, 0}, {7, 61649, "_E", 14, 0}, {8, 61650, "_F", 42, 0},
                              {9, 61651, "_G", 10, 0}, {10, 61652, "_I", 31, 1}, {11, 61653, "_J", 42, 0}};
  // Outputs use columns 3 to 7, which inputs use as well, so a column identifies a module
  // parameter only together with the list it is in. The label ids do not run in column order: the
  // first output has the highest.
  constexpr Entry outputs[] = {{3, 61661, "", 22, 0}, {4, 61656, "", 14, 0}, {5, 61657, "", 20, 0},
                               {6, 61658, "", 12, 0}, {7, 61659, "", 11, 0}};
  const auto m = MakeModule(3);
  // An ASSERT inside the lambda leaves only the lambda, so a missing string ends the check of that
  // entry and the loops go on; the trace names the label id concerned.
  auto check = [](const CParameter& p, const Entry& e) {
    SCOPED_TRACE(e.label);
    EXPECT_EQ(p.m_nCol, e.col);
    ASSERT_FALSE(ResourceText(e.label).empty());
    EXPECT_EQ(p.m_strLabel, ResourceText(e.label));
    EXPECT_EQ(p.m_strSymbol, e.symbol);
    EXPECT_EQ(p.m_strExpression, "");
    EXPECT_EQ(p.m_nUnitKind, e.unit);
    EXPECT_EQ(p.m_nMaterialProperty, e.material);
  };
  // Both counts are asserted before the loops, which index the module's lists by the size of the
  // expected tables.
  ASSERT_EQ(m->m_nInputCount, static_cast<int>(std::size(inputs)));
  ASSERT_EQ(m->m_nOutputCount, static_cast<int>(std::size(outputs)));
  for (std::size_t i = 0; i < std::size(inputs); ++i) check(*m->m_pInputs[i], inputs[i]);
  for (std::size_t i = 0; i < std::size(outputs); ++i) check(*m->m_pOutputs[i], outputs[i]);
}

TEST(Module, BuildsNineInputsAndFiveOutputs) {
  auto m = MakeModule(3);
  EXPECT_EQ(m->m_nInputCount, 9);
  EXPECT_EQ(m->m_nOutputCount, 5);
  // By the frame rule of CNumaroDoc::FindModuleContaining, a count of 3 with header row h covers
  // rows h to h + 2.
  EXPECT_EQ(m->m_nRowCount, 3);
  EXPECT_EQ(m->FindInput(3)->m_strSymbol, "_A");
  EXPECT_EQ(m->FindInput(11)->m_strSymbol, "_J");
  // The same column 3 as the input _A above, but looked up among the outputs it gives a different
  // parameter, of unit kind time.
  EXPECT_EQ(m->FindOutput(3)->m_nUnitKind, kind::time);
  // Solve returns true even though no input has been given a value here.
  EXPECT_TRUE(m->Solve(2));
}


// Every kind's title string id, in the catalogue's order, and the module's.
TEST(Catalogue, TitleIds) {
  // Order is part of what is checked, so moving a kind within the catalogue fails even if nothing
  // in it changes. Often the title shares the id of the first parameter's label, as with 61454 for
  // CFormulaRe, but not always: CFormula_Pressure_Shock has 61549 and its first label 61550.
  const std::pair<const char*, std::int32_t> expected[] = {
      {"CFormulaRe", 61454}, {"CFormulaGr", 61459}, {"CFormulaNu", 61534}, {"CFormulaSt", 61538},
      {"CFormulaPr", 61466}, {"CFormulaEu", 61470}, {"CFormulaFr", 61474}, {"CFormulaMa", 61478},
      {"CFormulaFo", 61604}, {"CFormulaKn", 61610}, {"CFormulaStanton", 61618},
      {"CFormula_Stagnation_Temperature", 61503}, {"CFormula_Stagnation_Pressure", 61507},
      {"CFormula_Stagnation_Pressure_Losses", 61511}, {"CFormula_Coefficient_Stagnation_Pressure_Losses", 61517},
      {"CFormula_Pressure_Coefficient", 61522}, {"CFormula_Ram_Effect", 61514}, {"CFormulaVel_Of_Sound", 61481},
      {"CFormula_Superficial_Velocity", 61485}, {"CFormula_Critical_Velocity", 61490},
      {"CFormula_Pressure_Shock", 61549}, {"CFormula_Pressure_Recovery_Coefficient", 61583}, {"CFormulaCp", 61494},
      {"CFormulaCv", 61497}, {"CFormula_Thermal_Conductivity", 61500}, {"CFormula_Gaz_Constant", 61542},
      {"CFormula_Radiative", 61597}, {"CFormula_Convective", 61601}, {"CFormula_Enthalpy", 61545},
      {"CFormula_Entropy", 61586}, {"CFormula_Mass_Rate", 61527}, {"CFormula_Volume_Rate", 61531},
      {"CFormula_GDFunc_q", 61555}, {"CFormula_GDFunc_E", 61559}, {"CFormula_GDFunc_T", 61563},
      {"CFormula_GDFunc_P", 61567}, {"CFormula_GDFunc_A", 61571}, {"CFormula_GDFunc_Y", 61575},
      {"CFormula_GDFunc_Z", 61579}, {"CFormula_Avogadro", 61594}, {"CFormula_Universal_Gaz_Constant", 61595},
      {"CFormula_Boltsmann", 61596}};
  // Equal sizes are required first, because the loop indexes both lists with one counter.
  ASSERT_EQ(AllKinds().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_STREQ(AllKinds()[i]->class_name, expected[i].first);
    EXPECT_EQ(AllKinds()[i]->title_id, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(module_title_id, 61655);
}

// The titles a formula and the module get are the resource library's strings of their ids, and
// a title finds its kind again.
TEST(Catalogue, TitlesComeFromTheResourceLibrary) {
  for (const FormulaKind* kind : AllKinds()) {
    const std::string text = ResourceText(kind->title_id);
    // An empty text means that the id has no string. Stopping here keeps the comparisons below
    // from passing with empty text on both sides.
    ASSERT_FALSE(text.empty()) << kind->class_name << ": no string " << kind->title_id << " in the library";
    EXPECT_EQ(MakeFormula(*kind, 0)->m_strTitle, text);
    // This works only while the library's titles differ from one another; two kinds with the same
    // string could not both be found again.
    EXPECT_EQ(FindKindByTitle(text), kind);
  }
  // One literal text, so that at least one string is checked for its content and not just for
  // being the same in two places.
  EXPECT_EQ(ResourceText(module_title_id), "Vessel discharge");
  EXPECT_EQ(MakeModule(0)->m_strTitle, ResourceText(module_title_id));
  // An id without a string gives empty text, which is the result the checks for missing strings in
  // these tests rely on.
  EXPECT_TRUE(ResourceText(1).empty());
}

}  // namespace
}  // namespace numaro
