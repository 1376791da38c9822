// Propagation run as machine code against the same plans run on the portable path: random
// documents of every formula kind, relations of many shapes and values of every sort give
// the same bits and the same marks, change after change.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "calculator/catalogue.h"
#include "calculator/relations.h"

namespace numaro {
namespace {

int HeaderRow(std::size_t formula) { return 2 + 2 * static_cast<int>(formula); }

// A reference to a formula's parameter in a relation text: the column's letter and the row.
std::string Ref(std::size_t formula, int col) { return std::string(1, static_cast<char>(col + 63)) + std::to_string(HeaderRow(formula)); }

double SomeValue(std::mt19937_64& rng) {
  const double special[] = {0.0,
                            -0.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -1.5,
                            1e300,
                            std::numeric_limits<double>::denorm_min()};
  if (rng() % 10 == 0) return special[rng() % std::size(special)];
  return std::uniform_real_distribution<double>(0.1, 10.0)(rng);
}

// A document made from `seed` alone, so that two calls give two equal documents.
CNumaroDoc RandomDocument(std::uint64_t seed, std::size_t formulas) {
  std::mt19937_64 rng(seed);
  CNumaroDoc doc;
  const auto kinds = AllKinds();
  const std::size_t first_kind = rng() % kinds.size();
  for (std::size_t f = 0; f < formulas; ++f) {
    auto formula = MakeFormula(*kinds[(first_kind + f) % kinds.size()], HeaderRow(f));
    for (int i = 0; i < formula->m_nCount; ++i) {
      CParameter& p = *formula->m_pParams[static_cast<std::size_t>(i)];
      p.m_dValue = SomeValue(rng);
      p.m_bDefined = rng() % 8 != 0;
    }
    doc.formulas.push_back(std::move(formula));
  }
  // Relations of parameters on those of earlier formulas: sums of two (the common case),
  // other sums, products, functions, constants alone, and a column no formula has (reads 0).
  for (std::size_t f = 1; f < formulas; ++f) {
    const CFormula& formula = *doc.formulas[f];
    for (int i = 0; i < formula.m_nCount; ++i) {
      if (rng() % 3 == 0) continue;
      auto any = [&] {
        const std::size_t from = rng() % f;
        const int count = doc.formulas[from]->m_nCount;
        return Ref(from, rng() % 16 == 0 ? 9 : 2 + static_cast<int>(rng() % static_cast<std::uint64_t>(count)));
      };
      const std::string a = any(), b = any(), c = any();
      const std::string shapes[] = {a + "+" + b, a + "+" + b, a + "+" + b, a + "-" + b, a + "+" + b + "-" + c,
                                    a + "+2.5", a,          a + "*" + b, "(" + a + "+" + b + ")/2", "sqrt(" + a + ")+" + b,
                                    "3.25",     a + "/" + b};
      CParameter& p = *formula.m_pParams[static_cast<std::size_t>(i)];
      p.m_strLabel = "X=" + shapes[rng() % std::size(shapes)];
      doc.LinkRelation(HeaderRow(f), p.m_nCol);
    }
  }
  return doc;
}

std::string Differences(const CNumaroDoc& native, const CNumaroDoc& portable) {
  std::string out;
  for (std::size_t f = 0; f < native.formulas.size(); ++f)
    for (std::size_t i = 0; i < static_cast<std::size_t>(native.formulas[f]->m_nCount); ++i) {
      const CParameter& a = *native.formulas[f]->m_pParams[i];
      const CParameter& b = *portable.formulas[f]->m_pParams[i];
      if (std::bit_cast<std::uint64_t>(a.m_dValue) != std::bit_cast<std::uint64_t>(b.m_dValue) ||
          a.m_bDefined != b.m_bDefined)
        out += " formula " + std::to_string(f) + " value " + std::to_string(i) + ": " + std::to_string(a.m_dValue) +
               (a.m_bDefined ? "" : " (undefined)") + " against " + std::to_string(b.m_dValue) +
               (b.m_bDefined ? "" : " (undefined)") + ";";
    }
  return out;
}

TEST(Propagation, MachineCodeGivesTheBitsOfThePortablePath) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    const std::size_t formulas = 4 + seed % 12;
    CNumaroDoc native = RandomDocument(seed, formulas);
    CNumaroDoc portable = RandomDocument(seed, formulas);
    portable.native_plans = false;
    ASSERT_EQ(Differences(native, portable), "");
    std::mt19937_64 rng(seed * 7919);
    for (int change = 0; change < 40; ++change) {
      // Few cells change, so that plans are made once and run again.
      const std::size_t f = rng() % 3 == 0 ? rng() % formulas : rng() % 2;
      const int count = native.formulas[f]->m_nCount;
      const int col = 2 + static_cast<int>(rng() % static_cast<std::uint64_t>(count));
      const double value = SomeValue(rng);
      if (rng() % 5 == 0) {
        // A parameter's mark or value changed in place, no structure changed: the plans stay.
        const std::size_t g = rng() % formulas;
        const std::size_t i = rng() % static_cast<std::size_t>(native.formulas[g]->m_nCount);
        const bool defined = rng() % 2 == 0;
        const double v = SomeValue(rng);
        for (CNumaroDoc* doc : {&native, &portable}) {
          doc->formulas[g]->m_pParams[i]->m_bDefined = defined;
          doc->formulas[g]->m_pParams[i]->m_dValue = v;
        }
      }
      native.SetBlockValue(HeaderRow(f), col, value);
      portable.SetBlockValue(HeaderRow(f), col, value);
      ASSERT_EQ(Differences(native, portable), "") << "seed " << seed << ", change " << change;
    }
  }
}

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every solver that is plain arithmetic, for every unknown it is so for, on a table of values:
// the machine code, which does the solver's operations in registers, against the portable
// path and the solver itself, bit for bit, also where NaNs of other payloads, infinities,
// zeros of either sign, subnormal and extreme numbers meet.
TEST(Propagation, SolversDoneInRegistersGiveTheSolversBits) {
  const double inf = std::numeric_limits<double>::infinity(), most = std::numeric_limits<double>::max();
  const double table[] = {0.0,
                          -0.0,
                          inf,
                          -inf,
                          std::bit_cast<double>(std::uint64_t{0x7FF8'0000'0000'0123}),
                          std::bit_cast<double>(std::uint64_t{0xFFF8'0000'0000'0456}),
                          std::bit_cast<double>(std::uint64_t{0x7FF4'0000'0000'0789}),  // signalling
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::denorm_min(),
                          -3e-310,
                          std::numeric_limits<double>::min(),
                          most,
                          -most,
                          1e154,
                          1e-154,
                          1.0,
                          -1.0,
                          3.0,
                          0.1,
                          -7.25};
  ASSERT_TRUE(FoldOf(*FindKindByClass("CFormula_Volume_Rate"), 0));
  std::mt19937_64 rng(2026);
  for (const FormulaKind* kind : AllKinds())
    for (int unknown = 0; unknown < static_cast<int>(kind->params.size()); ++unknown) {
      if (!FoldOf(*kind, unknown)) continue;
      CNumaroDoc native, portable;
      portable.native_plans = false;
      for (CNumaroDoc* doc : {&native, &portable}) {
        auto f = MakeFormula(*kind, HeaderRow(0));
        std::swap(f->m_pParams[0]->m_nCol, f->m_pParams[static_cast<std::size_t>(unknown)]->m_nCol);  // solved for
        for (int i = 0; i < f->m_nCount; ++i) {
          f->m_pParams[static_cast<std::size_t>(i)]->m_dValue = 1.0;
          f->m_pParams[static_cast<std::size_t>(i)]->m_bDefined = true;
        }
        doc->formulas.push_back(std::move(f));
      }
      const std::size_t count = kind->params.size();
      const std::size_t seed = unknown == 0 ? 1 : 0;  // the parameter set through the document
      const int seed_col = native.formulas[0]->m_pParams[seed]->m_nCol;
      for (int round = 0; round < 400; ++round) {
        std::vector<double> v(count, 0.0);
        for (double& x : v)
          x = round % 4 == 3 ? std::uniform_real_distribution<double>(-1e3, 1e3)(rng) : table[rng() % std::size(table)];
        for (CNumaroDoc* doc : {&native, &portable}) {
          for (std::size_t i = 0; i < count; ++i)
            if (i != seed && static_cast<int>(i) != unknown) doc->formulas[0]->m_pParams[i]->m_dValue = v[i];
          doc->SetBlockValue(HeaderRow(0), seed_col, v[seed]);  // the second run on is machine code
        }
        const double expected = kind->solve(unknown, v.data());
        const auto at = static_cast<std::size_t>(unknown);
        ASSERT_EQ(Bits(native.formulas[0]->m_pParams[at]->m_dValue), Bits(expected))
            << kind->class_name << " for " << unknown << ", round " << round;
        ASSERT_EQ(Bits(portable.formulas[0]->m_pParams[at]->m_dValue), Bits(expected))
            << kind->class_name << " for " << unknown << ", round " << round;
      }
    }
}

// A relation of constants alone ("=20") that a relation record still leads to is compiled with
// the rest of its plan: its number is read in the display unit of its cell on the compiled path
// as on the portable one, run after run.
TEST(Propagation, ConstantsAloneAreReadInTheDisplayUnitOnTheCompiledPath) {
  CNumaroDoc native, portable;
  portable.native_plans = false;
  const FormulaKind& kind = *FindKindByClass("CFormula_Stagnation_Temperature");
  for (CNumaroDoc* doc : {&native, &portable}) {
    for (std::size_t f = 0; f < 2; ++f) {
      auto formula = MakeFormula(kind, HeaderRow(f));
      for (int i = 0; i < formula->m_nCount; ++i) {
        formula->m_pParams[static_cast<std::size_t>(i)]->m_dValue = 300.0;
        formula->m_pParams[static_cast<std::size_t>(i)]->m_bDefined = true;
      }
      doc->formulas.push_back(std::move(formula));
    }
    doc->constant_to_base = [](std::int32_t, double typed) { return typed + 273.15; };  // typed in °C
    doc->formulas[1]->FindParameter(3)->m_strLabel = "T=20";
    ASSERT_TRUE(doc->AddBlockRelation(3, 3, HeaderRow(0), HeaderRow(1)));
  }
  for (int run = 0; run < 6; ++run)
    for (CNumaroDoc* doc : {&native, &portable}) {
      doc->SetBlockValue(HeaderRow(0), 3, 280.0 + run);  // the second run on is machine code
      EXPECT_NEAR(doc->formulas[1]->FindParameter(3)->m_dValue, 293.15, 1e-9)
          << (doc == &native ? "compiled" : "portable") << ", run " << run;
    }
}

}  // namespace
}  // namespace numaro
