#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <set>
#include <string>

#include "calculator/catalogue.h"

namespace numaro {
namespace {

bool HasClosedForm(const CParameter& p) { return p.m_strExpression.find("NOT SUPPORT") == std::string::npos; }

void SwapIntoColumnTwo(CFormula& f, CParameter& p) {
  CParameter* unknown = f.FindParameter(2);
  std::swap(unknown->m_nCol, p.m_nCol);
}

TEST(Catalogue, KindsHaveDistinctTitlesClassesAndColumns) {
  ASSERT_EQ(AllKinds().size(), 42u);
  std::set<std::string> titles, classes;
  for (const FormulaKind* kind : AllKinds()) {
    EXPECT_TRUE(titles.insert(kind->title).second) << kind->title;
    EXPECT_TRUE(classes.insert(kind->class_name).second) << kind->class_name;
    EXPECT_EQ(FindKindByClass(kind->class_name), kind);
    const auto f = MakeFormula(*kind, 4);
    ASSERT_GE(f->m_nCount, 1);
    ASSERT_LE(f->m_nCount, max_parameters);
    EXPECT_EQ(f->m_pParams[0]->m_nCol, 2) << kind->class_name;
    std::set<int> cols;
    std::set<std::string> symbols;
    for (int i = 0; i < f->m_nCount; ++i) {
      const auto& p = *f->m_pParams[static_cast<std::size_t>(i)];
      EXPECT_TRUE(cols.insert(p.m_nCol).second) << kind->class_name;
      EXPECT_EQ(p.m_strSymbol.front(), '_');
      for (const std::string& other : symbols)  // no symbol begins another
        EXPECT_FALSE(p.m_strSymbol.starts_with(other) || other.starts_with(p.m_strSymbol))
            << kind->class_name << " " << p.m_strSymbol;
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
    if (f->m_nCount == 1) continue;  // constants: their own test
    for (int i = 1; i < f->m_nCount; ++i) {
      auto& p = *f->m_pParams[static_cast<std::size_t>(i)];
      if (!p.m_bDefined) p.m_dValue = 1.3 + 0.01 * i;
      p.m_bDefined = true;
    }
    ASSERT_TRUE(f->CanSolve(2));
    ASSERT_TRUE(f->Solve(2));
    const double first = f->m_pParams[0]->m_dValue;
    ASSERT_TRUE(std::isfinite(first)) << kind->class_name;
    for (int i = 1; i < f->m_nCount; ++i) {
      auto g = MakeFormula(*kind, 4);
      for (int j = 0; j < f->m_nCount; ++j) {
        g->m_pParams[static_cast<std::size_t>(j)]->m_dValue = f->m_pParams[static_cast<std::size_t>(j)]->m_dValue;
        g->m_pParams[static_cast<std::size_t>(j)]->m_bDefined = true;
      }
      auto& p = *g->m_pParams[static_cast<std::size_t>(i)];
      const double expected = p.m_dValue;
      SwapIntoColumnTwo(*g, p);
      EXPECT_EQ(g->FindParameter(2), &p);
      p.m_dValue = -777.0;
      ASSERT_TRUE(g->Solve(2));
      if (!HasClosedForm(p)) {
        EXPECT_EQ(p.m_dValue, 0.0) << kind->class_name << " " << p.m_strSymbol;
        continue;
      }
      EXPECT_NEAR(p.m_dValue, expected, 1e-9 * std::abs(expected)) << kind->class_name << " " << p.m_strSymbol;
      // Only the unknown changed.
      for (int j = 0; j < f->m_nCount; ++j) {
        if (j == i) continue;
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
      double v[max_parameters];
      for (std::size_t j = 0; j < count; ++j) v[j] = 1.3 + 0.01 * static_cast<double>(j);
      const double with = kind->solve(static_cast<int>(i), v);
      for (const double spoiled : {-777.0, 0.0, std::nan(""), 1e300}) {
        v[i] = spoiled;
        const double again = kind->solve(static_cast<int>(i), v);
        EXPECT_TRUE(again == with || (std::isnan(again) && std::isnan(with)))
            << kind->class_name << " parameter " << i << " read its own old value";
      }
    }
  }
}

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
    EXPECT_TRUE(f->CanSolve(2));
    f->m_pParams[0]->m_dValue = 5.0;
    f->Solve(2);
    EXPECT_EQ(f->m_pParams[0]->m_dValue, c.value);
  }
}

TEST(Catalogue, WorkedValues) {
  auto fo = MakeFormula(*FindKindByClass("CFormulaFo"), 2);
  // k, t, Ro, c, L in list order
  const double in[] = {0, 1, 2, 4, 0.5, 1};
  for (int i = 1; i < 6; ++i) fo->m_pParams[static_cast<std::size_t>(i)]->m_dValue = in[i];
  fo->Solve(2);
  EXPECT_DOUBLE_EQ(fo->m_pParams[0]->m_dValue, 1.0);
  EXPECT_EQ(fo->m_pParams[2]->m_nCol, 7);

  auto kn = MakeFormula(*FindKindByClass("CFormulaKn"), 2);
  kn->m_pParams[1]->m_dValue = 2;
  kn->m_pParams[2]->m_dValue = 100;
  kn->m_pParams[3]->m_dValue = 1.44;
  kn->Solve(2);
  EXPECT_NEAR(kn->m_pParams[0]->m_dValue, 0.03024, 1e-15);

  auto fr = MakeFormula(*FindKindByClass("CFormulaFr"), 2);
  EXPECT_TRUE(fr->m_pParams[2]->m_bDefined);
  fr->m_pParams[1]->m_dValue = 9.80665;
  fr->m_pParams[3]->m_dValue = 1;
  fr->Solve(2);
  EXPECT_DOUBLE_EQ(fr->m_pParams[0]->m_dValue, 9.80665);

  auto shock = MakeFormula(*FindKindByClass("CFormula_Pressure_Shock"), 2);
  shock->m_pParams[0]->m_dValue = 100000;
  shock->m_pParams[2]->m_dValue = std::numbers::pi / 2;
  shock->m_pParams[3]->m_dValue = 2;
  shock->m_pParams[4]->m_dValue = 1.4;
  shock->Solve(3);
  EXPECT_NEAR(shock->m_pParams[1]->m_dValue, 450000, 1e-6);
  shock->Solve(6);
  EXPECT_NEAR(shock->m_pParams[4]->m_dValue, 1.4, 1e-12);

  // Out of domain: stored as the arithmetic gives it.
  auto cp = MakeFormula(*FindKindByClass("CFormulaCp"), 2);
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
    EXPECT_LE(kind->folds.size(), kind->params.size()) << kind->class_name;
    for (std::size_t i = 0; i < kind->folds.size(); ++i) {
      const char* text = kind->folds[i];
      if (text == nullptr || *text == 0) continue;
      const auto fold = FoldOf(*kind, static_cast<int>(i));
      ASSERT_TRUE(fold) << kind->class_name << " " << text;
      EXPECT_EQ(static_cast<std::size_t>(fold->count) * 2 + 1, std::string(text).size()) << text;
    }
    EXPECT_FALSE(FoldOf(*kind, -1));
    EXPECT_FALSE(FoldOf(*kind, static_cast<int>(kind->params.size())));
  }
  const FormulaKind& volume = *FindKindByClass("CFormula_Volume_Rate");
  const auto product = FoldOf(volume, 0);
  ASSERT_TRUE(product);
  EXPECT_EQ(product->first, 1);
  ASSERT_EQ(product->count, 1);
  EXPECT_EQ(product->steps[0].op, '*');
  EXPECT_EQ(product->steps[0].index, 2);

  const char* const texts[] = {"1*2", "", "1*", "1%2", "1*3", "x", "12", "0+1-2*0/1+1+1+1+1+1+1+1+1+1+1+1+1+1"};
  const FormulaKind made{"CMade", 0, "Made", volume.params, volume.solve, texts};
  EXPECT_TRUE(FoldOf(made, 0));
  for (int i = 1; i < static_cast<int>(std::size(texts)); ++i) EXPECT_FALSE(FoldOf(made, i)) << texts[i];
}

TEST(Catalogue, CanSolveCountsDefinedOthers) {
  auto f = MakeFormula(*FindKindByClass("CFormulaMa"), 2);
  EXPECT_FALSE(f->CanSolve(2));
  f->m_pParams[1]->m_bDefined = true;
  EXPECT_FALSE(f->CanSolve(2));
  f->m_pParams[2]->m_bDefined = true;
  EXPECT_TRUE(f->CanSolve(2));
  f->m_pParams[0]->m_bDefined = true;
  EXPECT_TRUE(f->CanSolve(2));
}

TEST(Catalogue, UnitKindsFitTheirQuantities) {
  struct Case {
    const char* cls;
    const char* symbol;
    std::int32_t unit;
    std::int32_t material;
  } cases[] = {
      {"CFormula_Superficial_Velocity", "_Lam", kind::mach, 0},
      {"CFormula_Pressure_Recovery_Coefficient", "_L", kind::mach, 0},
      {"CFormula_Pressure_Recovery_Coefficient", "_k", kind::adiabatic_index, material::adiabatic_index},
      {"CFormula_Thermal_Conductivity", "_k", kind::adiabatic_index, material::adiabatic_index},
      {"CFormulaGr", "_t", kind::temperature_difference, 0},
      {"CFormula_Convective", "_T", kind::temperature_difference, 0},
      {"CFormula_Stagnation_Temperature", "_T#", kind::temperature, 0},
  };
  for (const Case& c : cases) {
    auto f = MakeFormula(*FindKindByClass(c.cls), 2);
    const CParameter* found = nullptr;
    for (int i = 0; i < f->m_nCount; ++i)
      if (f->m_pParams[static_cast<std::size_t>(i)]->m_strSymbol == c.symbol) found = f->m_pParams[static_cast<std::size_t>(i)].get();
    ASSERT_NE(found, nullptr) << c.cls << c.symbol;
    EXPECT_EQ(found->m_nUnitKind, c.unit) << c.cls << c.symbol;
    EXPECT_EQ(found->m_nMaterialProperty, c.material) << c.cls << c.symbol;
  }
}

TEST(Catalogue, DisplayExpressionFollowsTheUnknown) {
  auto f = MakeFormula(*FindKindByClass("CFormulaMa"), 4);
  EXPECT_EQ(f->BuildDisplayExpression(), "A4 = B4/C4");
  std::swap(f->m_pParams[0]->m_nCol, f->m_pParams[1]->m_nCol);
  EXPECT_EQ(f->BuildDisplayExpression(), "A4 = B4*C4");
}

TEST(CellReferences, NotationAndMoves) {
  EXPECT_EQ(CellReference(2, 6), "A5");
  EXPECT_EQ(CellReference(27, 2), "Z1");
  EXPECT_EQ(CellReference(28, 2), "[1");
  CParameter p("Speed=2*b7+A3", "_V", "", 3, 0, kind::velocity);
  EXPECT_FALSE(p.MoveReference(7, 3, 7, 5));  // same row: nothing
  EXPECT_TRUE(p.MoveReference(7, 3, 9, 4));
  EXPECT_EQ(p.m_strLabel, "Speed=2*C9+A3");
  EXPECT_FALSE(p.MoveReference(8, 8, 9, 4));
  EXPECT_TRUE(p.MoveReference(3, 2, 0, 0));
  EXPECT_EQ(p.m_strLabel, "Speed");
}

TEST(Module, BuildsNineInputsAndFiveOutputs) {
  auto m = MakeModule(3);
  EXPECT_EQ(m->m_nInputCount, 9);
  EXPECT_EQ(m->m_nOutputCount, 5);
  EXPECT_EQ(m->m_nRowCount, 3);
  EXPECT_EQ(m->FindInput(3)->m_strSymbol, "_A");
  EXPECT_EQ(m->FindInput(11)->m_strSymbol, "_J");
  EXPECT_EQ(m->FindOutput(3)->m_nUnitKind, kind::time);
  EXPECT_TRUE(m->Solve(2));
}


// Every kind's title string id, in the catalogue's order, and the module's.
TEST(Catalogue, TitleIds) {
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
    ASSERT_FALSE(text.empty()) << kind->class_name << ": no string " << kind->title_id << " in the library";
    EXPECT_EQ(MakeFormula(*kind, 0)->m_strTitle, text);
    EXPECT_EQ(FindKindByTitle(text), kind);
  }
  EXPECT_EQ(ResourceText(module_title_id), "Vessel discharge");
  EXPECT_EQ(MakeModule(0)->m_strTitle, ResourceText(module_title_id));
  EXPECT_TRUE(ResourceText(1).empty());
}

}  // namespace
}  // namespace numaro
