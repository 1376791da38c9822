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
Document RandomDocument(std::uint64_t seed, std::size_t formulas) {
  std::mt19937_64 rng(seed);
  Document doc;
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

std::string Differences(const Document& native, const Document& portable) {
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
    Document native = RandomDocument(seed, formulas);
    Document portable = RandomDocument(seed, formulas);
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
        for (Document* doc : {&native, &portable}) {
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

}  // namespace
}  // namespace numaro
