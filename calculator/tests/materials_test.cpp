#include <gtest/gtest.h>

#include "calculator/catalogue.h"
#include "calculator/materials.h"

namespace numaro {
namespace {

TEST(Materials, TableInterpolation) {
  struct Case {
    const char* table;
    double t, expected;
  } cases[] = {
      {"300\\1.5\\400\\2.5", 350, 2.0},   {"300\\1.5\\400\\2.5", 250, 1.5}, {"300\\1.5\\400\\2.5", 300, 1.5},
      {"300\\1.5\\400\\2.5", 400, 2.5},   {"300\\1.5\\400\\2.5", 500, 2.5}, {"300\\1.5\\", 900, 1.5},
      {"300\\1.5\\\\400\\2.5", 390, 1.5}, {"300\\1.5\\400", 390, 1.5},      {"300", 300, 0.0},
      {"", 300, 0.0},                     {"300\\1\\300\\2\\400\\3", 350, 2.5}, {"300\\1\\300\\2\\400\\3", 300, 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(InterpolateTable(c.t, c.table), c.expected) << c.table << " @" << c.t;
  std::vector<double> x, y;
  EXPECT_FALSE(ParseTableText("300\\1.5\\400", x, y));
  EXPECT_EQ(x.size(), 1u);
  EXPECT_TRUE(ParseTableText("300\\1.5\\\\400\\2.5", x, y));
}

// The command line's selector: 1 chooses the second database, every other number the first.
TEST(Materials, SelectorChoosesTheDatabase) {
  struct Case {
    std::int32_t selector;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {{0, "gas-air", "gas-co2"}, {1, "gas-co2", "gas-air"}, {2, "gas-air", "gas-co2"},
                        {-1, "gas-air", "gas-co2"}};
  for (const Case& c : cases) {
    const MaterialDatabase& db = BuiltInMaterials(c.selector);
    EXPECT_NE(db.Find(ItemKind::gas, c.present), nullptr) << c.selector;
    EXPECT_EQ(db.Find(ItemKind::gas, c.absent), nullptr) << c.selector;
  }
  EXPECT_EQ(&BuiltInMaterials(0), &BuiltInMaterials());
  // Its tables read as the first one's do.
  const MaterialItem* co2 = BuiltInMaterials(1).Find(ItemKind::gas, "gas-co2");
  ASSERT_NE(co2, nullptr);
  EXPECT_NEAR(*PropertyValue(*co2, material::viscosity, 350.0), 1.72e-5, 1e-9);
}

TEST(Materials, KindsAnswerTheirProperties) {
  EXPECT_EQ(PropertyAnswer(ItemKind::gas, material::density), Answer::none);
  EXPECT_EQ(PropertyAnswer(ItemKind::liquid, material::adiabatic_index), Answer::none);
  EXPECT_EQ(PropertyAnswer(ItemKind::radiative, material::conductivity), Answer::none);
  EXPECT_EQ(PropertyAnswer(ItemKind::gas, material::adiabatic_index), Answer::constant);
  EXPECT_EQ(PropertyAnswer(ItemKind::solid, material::density), Answer::constant);
  EXPECT_EQ(PropertyAnswer(ItemKind::solid, material::specific_heat), Answer::constant_or_table);
  EXPECT_EQ(PropertyAnswer(ItemKind::radiative, material::emissivity), Answer::constant);
}

// Every catalogue parameter that takes a material property has that property's unit kind.
TEST(Materials, MaterialParametersHaveTheirPropertysUnitKind) {
  for (const FormulaKind* k : AllKinds()) {
    auto f = MakeFormula(*k, 2);
    for (int i = 0; i < f->m_nCount; ++i) {
      const auto& p = *f->m_pParams[static_cast<std::size_t>(i)];
      if (p.m_nMaterialProperty == 0) continue;
      EXPECT_EQ(p.m_nUnitKind, PropertyUnitKind(p.m_nMaterialProperty)) << k->class_name << " " << p.m_strSymbol;
    }
  }
}

}  // namespace
}  // namespace numaro
